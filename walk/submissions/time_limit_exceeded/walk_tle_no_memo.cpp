// Counts the walks by a recursion without memo, so each walk is followed one at a time.
#include <cstdio>
#include <queue>
#include <utility>
#include <vector>

// For each graph, a Dijkstra search from node 2 fills dist, then walks climbs from node 2 towards
// node 1 along roads that strictly raise dist. Both work on the shared adj and dist, so the queue
// must be empty before the recursion starts.
static std::vector<std::pair<int, int>> adj[1001];
static long long dist[1001];

static long long walks(int u) {
    if (u == 1) return 1;
    long long sum = 0;
    // The strict test makes the recursion end, as no node can recur on a path; a dead end adds 0.
    for (auto [v, w] : adj[u])
        if (dist[v] > dist[u]) sum += walks(v);
    return sum;
}

int main() {
    int n, m;
    while (std::scanf("%d", &n) == 1 && n != 0) {
        if (std::scanf("%d", &m) != 1 || n < 2 || n > 1000) return 0;
        for (int u = 1; u <= 1000; u++) adj[u].clear();
        for (int i = 0; i < m; i++) {
            int a, b, d;
            if (std::scanf("%d %d %d", &a, &b, &d) != 3) return 0;
            if (a < 1 || a > n || b < 1 || b > n) continue;
            adj[a].push_back({b, d});
            adj[b].push_back({a, d});
        }
        const long long far = 1LL << 60;
        for (int u = 1; u <= 1000; u++) dist[u] = far;
        std::priority_queue<std::pair<long long, int>> pq;
        dist[2] = 0;
        pq.push({0, 2});
        while (!pq.empty()) {
            auto [du, u] = pq.top();
            pq.pop();
            // Distances are negated so the max-heap yields the nearest node; an entry improved
            // since its push is skipped.
            if (-du != dist[u]) continue;
            for (auto [v, w] : adj[u])
                if (dist[u] + w < dist[v]) {
                    dist[v] = dist[u] + w;
                    pq.push({-dist[v], v});
                }
        }
        std::printf("%lld\n", dist[1] < far ? walks(2) : 0LL);
    }
    return 0;
}
