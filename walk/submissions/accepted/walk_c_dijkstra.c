/* Finds every crossing's distance to work with Dijkstra's algorithm (a linear scan for the nearest
 * open crossing, n is at most 1000), then counts the ways to work in order of distance: the ways
 * from a crossing are the sums of those from its strictly closer neighbours. Counts are kept modulo
 * 2^64, so crossings that no way from home passes may wrap, while the answer, below 2^31, is exact. */
#include <stdio.h>
#include <stdlib.h>

#define MAXN 1001
#define MAXE 1000000

static int head[MAXN], nxt[MAXE], to[MAXE], len[MAXE];
static int dist[MAXN], done[MAXN], order[MAXN];
static unsigned long long ways[MAXN];

static int by_dist(const void *a, const void *b) {
    int x = dist[*(const int *)a], y = dist[*(const int *)b];
    return (x > y) - (x < y);
}

int main(void) {
    int n, m;
    while (scanf("%d", &n) == 1 && n != 0) {
        if (scanf("%d", &m) != 1) return 1;
        for (int v = 1; v <= n; v++) head[v] = -1;
        for (int i = 0; i < m; i++) {
            int a, b, d;
            if (scanf("%d %d %d", &a, &b, &d) != 3) return 1;
            to[2 * i] = b, len[2 * i] = d, nxt[2 * i] = head[a], head[a] = 2 * i;
            to[2 * i + 1] = a, len[2 * i + 1] = d, nxt[2 * i + 1] = head[b], head[b] = 2 * i + 1;
        }
        const int inf = 2000000000;
        for (int v = 1; v <= n; v++) dist[v] = inf, done[v] = 0;
        dist[2] = 0;
        for (;;) {
            int u = -1;
            for (int v = 1; v <= n; v++)
                if (!done[v] && dist[v] < inf && (u < 0 || dist[v] < dist[u])) u = v;
            if (u < 0) break;
            done[u] = 1;
            for (int e = head[u]; e >= 0; e = nxt[e])
                if (dist[u] + len[e] < dist[to[e]]) dist[to[e]] = dist[u] + len[e];
        }
        int k = 0;
        for (int v = 1; v <= n; v++)
            if (dist[v] < inf) order[k++] = v;
        qsort(order, (size_t)k, sizeof order[0], by_dist);
        for (int i = 0; i < k; i++) {
            int u = order[i];
            unsigned long long w = u == 2;
            for (int e = head[u]; e >= 0; e = nxt[e])
                if (dist[to[e]] < dist[u]) w += ways[to[e]];
            ways[u] = w;
        }
        printf("%llu\n", dist[1] < inf ? ways[1] : 0ULL);
    }
    return 0;
}
