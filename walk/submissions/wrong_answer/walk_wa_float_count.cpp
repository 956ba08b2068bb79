// The route counts are summed in single precision, which holds every whole number only up to 2^24.
#include <algorithm>
#include <cstdio>
#include <queue>
#include <utility>
#include <vector>

// For each graph, a Dijkstra search from node 2 fills dist, then one pass over the reached nodes
// carries route counts from node 1 to node 2. That pass needs final distances, since they fix both
// its order and which roads count.
static std::vector<std::pair<int, int>> adj[1001];
static long long dist[1001];
static float ways[1001];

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
        for (int u = 1; u <= 1000; u++) dist[u] = far, ways[u] = 0;
        std::priority_queue<std::pair<long long, int>> pq;
        dist[2] = 0;
        pq.push({0, 2});
        while (!pq.empty()) {
            auto [du, u] = pq.top();
            pq.pop();
            if (-du != dist[u]) continue;
            for (auto [v, w] : adj[u])
                if (dist[u] + w < dist[v]) {
                    dist[v] = dist[u] + w;
                    pq.push({-dist[v], v});
                }
        }
        // Walks from node 1 are pushed outward in order of falling distance to node 2.
        std::vector<int> order;
        for (int u = 1; u <= n; u++)
            if (dist[u] < far) order.push_back(u);
        // Farthest first, so ways[u] is complete before it is passed on; ties may fall in either
        // order, because equal distances never feed each other.
        std::sort(order.begin(), order.end(), [](int x, int y) { return dist[x] > dist[y]; });
        // Nodes farther than node 1 keep 0 and add nothing. With unit roads 1-3, 3-2, 1-4 and 4-2,
        // nodes 3 and 4 each get 1 and node 2 gets 2.
        if (dist[1] < far) ways[1] = 1;
        for (int u : order)
            for (auto [v, w] : adj[u])
                if (dist[v] < dist[u]) ways[v] += ways[u];
        std::printf("%.0f\n", static_cast<double>(ways[2]));
    }
    return 0;
}
