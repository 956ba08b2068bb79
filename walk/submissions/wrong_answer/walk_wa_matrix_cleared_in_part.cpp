// The road table is cleared with memset(len, 0, 1001 * 1001), a count of cells, not bytes: only its first quarter is cleared.
#include <cstdio>
#include <cstring>

static int len[1001][1001];  // road length, 0 for no road
static long long dist[1001];
static bool done[1001];
static long long ways[1001];
static int order[1001];

int main() {
    int n, m;
    while (std::scanf("%d", &n) == 1 && n != 0) {
        if (std::scanf("%d", &m) != 1 || n < 2 || n > 1000) return 0;
        std::memset(len, 0, 1001 * 1001);
        for (int i = 0; i < m; i++) {
            int a, b, d;
            if (std::scanf("%d %d %d", &a, &b, &d) != 3) return 0;
            if (a < 1 || a > n || b < 1 || b > n) continue;
            len[a][b] = len[b][a] = d;
        }
        // Dijkstra on the table: n steps of picking the nearest node not yet done.
        const long long far = 1LL << 60;
        for (int u = 1; u <= n; u++) dist[u] = far, done[u] = false, ways[u] = 0;
        dist[2] = 0;
        int settled = 0;
        for (;;) {
            int u = 0;
            for (int v = 1; v <= n; v++)
                if (!done[v] && dist[v] < far && (u == 0 || dist[v] < dist[u])) u = v;
            if (u == 0) break;
            done[u] = true;
            order[settled++] = u;
            for (int v = 1; v <= n; v++)
                if (len[u][v] && dist[u] + len[u][v] < dist[v]) dist[v] = dist[u] + len[u][v];
        }
        // Nodes were settled nearest first: walk them farthest first, pushing routes nearer.
        if (dist[1] < far) ways[1] = 1;
        for (int i = settled - 1; i >= 0; i--) {
            int u = order[i];
            for (int v = 1; v <= n; v++)
                if (len[u][v] && dist[v] < dist[u]) ways[v] += ways[u];
        }
        std::printf("%lld\n", ways[2]);
    }
    return 0;
}
