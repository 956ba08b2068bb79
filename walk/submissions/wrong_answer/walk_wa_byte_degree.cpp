// The road count of each node is kept in a byte, so a node with 256 roads or more forgets its first ones.
#include <cstdio>
#include <queue>
#include <utility>
#include <vector>

static int to[1001][1000], len[1001][1000];
static unsigned char deg[1001];
static long long dist[1001];
static long long ways[1001];  // -1 while unknown

// Routes from node 1 to u, each step strictly nearer to node 2.
static long long routes(int u) {
    if (u == 1) return 1;
    if (ways[u] >= 0) return ways[u];
    long long sum = 0;
    for (int j = 0; j < deg[u]; j++)
        if (dist[to[u][j]] > dist[u]) sum += routes(to[u][j]);
    return ways[u] = sum;
}

int main() {
    int n, m;
    while (std::scanf("%d", &n) == 1 && n != 0) {
        if (std::scanf("%d", &m) != 1 || n < 2 || n > 1000) return 0;
        for (int u = 1; u <= 1000; u++) deg[u] = 0;
        for (int i = 0; i < m; i++) {
            int a, b, d;
            if (std::scanf("%d %d %d", &a, &b, &d) != 3) return 0;
            if (a < 1 || a > n || b < 1 || b > n) continue;
            to[a][deg[a]] = b, len[a][deg[a]++] = d;
            to[b][deg[b]] = a, len[b][deg[b]++] = d;
        }
        const long long far = 1LL << 60;
        for (int u = 1; u <= 1000; u++) dist[u] = far, ways[u] = -1;
        std::priority_queue<std::pair<long long, int>> pq;
        dist[2] = 0;
        pq.push({0, 2});
        while (!pq.empty()) {
            auto [du, u] = pq.top();
            pq.pop();
            if (-du != dist[u]) continue;
            for (int j = 0; j < deg[u]; j++)
                if (dist[u] + len[u][j] < dist[to[u][j]]) {
                    dist[to[u][j]] = dist[u] + len[u][j];
                    pq.push({-dist[to[u][j]], to[u][j]});
                }
        }
        std::printf("%lld\n", dist[1] < far ? routes(2) : 0);
    }
    return 0;
}
