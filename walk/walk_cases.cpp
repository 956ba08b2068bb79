// walk_cases: the built test inputs of the closer-walks problem, one input (graphs, then the
// lone 0) on stdout.
//   walk_cases diamonds --count K   K diamonds in a row (1..333): hubs 1, 3, 6, .., 2, two paths of
//                                   length 2 between neighbouring hubs, so 2^K walks from 1 to 2
//   walk_cases chain --nodes N      one path 1 - 3 - 4 - .. - N - 2 (2..1000) of edges 10000 long
//   walk_cases hand --name NAME     the hand-written test of that name (square, level-edge,
//                                   direct-and-around, unreachable, farther-node,
//                                   distance-improves, no-edges, one-edge)
//   walk_cases many-cases           every graph of the hand-written tests, diamonds 3, diamonds 30
//                                   and the 1000-node chain, in the order of the plan
//   walk_cases random --seed TEXT --count C
//                                   C random graphs of 2 to 7 nodes, each pair an edge by half, of
//                                   lengths 1 to 3 (ties between routes are common), from
//                                   generate.h's stream seeded with seed_of(TEXT)
//   walk_cases long-searches        four graphs of 1000 nodes whose searches take 457750, 457750,
//                                   84138 and 457750 queue entries: a queue kept from graph to
//                                   graph fills 10^6 entries while node 2 on the last one queues
//                                   its 999 neighbours, and the last count (999) needs them all
//   walk_cases squares              a probe's input past the length limit: a complete graph on
//                                   601 nodes whose roads grow as the square of the rank gap,
//                                   where a queue that takes a node again while it waits holds
//                                   over 10^6 entries; its count, 5, needs node 5 at distance 3
//   walk_cases extreme --seed TEXT  graphs of 1000 nodes at the ends of the limits, one after
//                                   another on the same top node numbers, so that each leaves its
//                                   roads behind for a solution that clears its tables in part: a
//                                   star whose nodes 1 and 2 have 999 roads each, of lengths 1 to
//                                   10000; route counts of 2^31 - 1 (the largest the problem
//                                   allows), 2^24 + 1 (the first that single precision rounds), a
//                                   drawn odd count above 2^24 and 2^31 - 1 again; then the
//                                   smallest graph and 1000 nodes without a road. The seed draws
//                                   the node numbers, the order and direction of the roads, the
//                                   star's lengths and the drawn count
// Bad arguments: one line on stderr, exit 2. Linear in the output.
#include "generate.h"

#include <array>
#include <string>
#include <vector>

static const char *const TOOL = "walk_cases";

struct Graph {
    int n;
    std::vector<std::array<int, 3>> edges;  // a, b, length
};

// The hand-written tests, by name: the plan makes each with `hand`, and many-cases repeats them.
static const std::vector<std::pair<std::string, Graph>> hand = {
    {"square", {4, {{1, 3, 1}, {3, 2, 1}, {1, 4, 1}, {4, 2, 1}}}},
    {"level-edge", {4, {{1, 3, 1}, {3, 2, 1}, {1, 4, 1}, {4, 2, 1}, {3, 4, 5}}}},
    {"direct-and-around", {3, {{1, 2, 2}, {1, 3, 1}, {3, 2, 1}}}},
    {"unreachable", {3, {{2, 3, 1}}}},
    {"farther-node", {5, {{1, 3, 1}, {3, 2, 1}, {1, 4, 1}, {4, 2, 1}, {1, 5, 1}}}},
    {"distance-improves", {3, {{2, 1, 10}, {2, 3, 1}, {3, 1, 1}}}},
    {"no-edges", {2, {}}},
    {"one-edge", {2, {{2, 1, 10000}}}},
};

static Graph diamonds(int k) {
    Graph g{3 * k + 1, {}};
    int next = 3, hub = 1;
    for (int i = 0; i < k; ++i) {
        int to = i == k - 1 ? 2 : next++;
        int m1 = next++, m2 = next++;
        g.edges.push_back({hub, m1, 1});
        g.edges.push_back({m1, to, 1});
        g.edges.push_back({hub, m2, 1});
        g.edges.push_back({m2, to, 1});
        hub = to;
    }
    return g;
}

static Graph chain(int n) {
    Graph g{n, {}};
    for (int v = 1; v < n; ++v) g.edges.push_back({v == 1 ? 1 : v + 1, v == n - 1 ? 2 : v + 2, 10000});
    return g;
}

static Graph random_graph(Rng &rng) {
    Graph g{static_cast<int>(rng.range(2, 7)), {}};
    for (int a = 1; a <= g.n; ++a)
        for (int b = a + 1; b <= g.n; ++b)
            if (rng.range(0, 1)) g.edges.push_back({a, b, static_cast<int>(rng.range(1, 3))});
    return g;
}

// Exactly `count` routes (1..2^31 - 1) on nodes taken from `free`: node 1, one road to a start
// hub, then per binary digit of the count after its first a diamond to the next hub, which
// doubles the routes, and for a 1 a road from the start hub straight to that hub, which adds one.
// The last hub is node 2. A straight road is as long as the diamond paths it skips, so it keeps
// every distance and is a step nearer. Up to 3 * 30 nodes besides 1 and 2.
static Graph ladder(long long count, std::vector<int> &free, Rng &rng) {
    int digits = 0;
    while (count >> (digits + 1)) ++digits;
    auto take = [&free] {
        int v = free.back();
        free.pop_back();
        return v;
    };
    std::vector<int> hub(static_cast<size_t>(digits) + 1);
    for (int j = 0; j < digits; ++j) hub[static_cast<size_t>(j)] = take();
    hub[static_cast<size_t>(digits)] = 2;
    Graph g{1000, {{1, hub[0], 1}}};
    for (int j = 0; j < digits; ++j) {
        int from = hub[static_cast<size_t>(j)], to = hub[static_cast<size_t>(j) + 1];
        for (int k = 0; k < 2; ++k) {
            int middle = take();
            g.edges.push_back({from, middle, 1});
            g.edges.push_back({middle, to, 1});
        }
        if (count >> (digits - 1 - j) & 1) g.edges.push_back({hub[0], to, 2 * (j + 1)});
    }
    shuffle(rng, g.edges);
    for (auto &e : g.edges)
        if (rng.range(0, 1)) std::swap(e[0], e[1]);
    return g;
}

// Nodes 1 and 2 joined directly and through each of the 998 others, all lengths drawn.
static Graph star(Rng &rng) {
    Graph g{1000, {{1, 2, 10000}}};
    for (int v = 3; v <= 1000; ++v) {
        g.edges.push_back({1, v, static_cast<int>(rng.range(1, 10000))});
        g.edges.push_back({v, 2, static_cast<int>(rng.range(1, 10000))});
    }
    shuffle(rng, g.edges);
    return g;
}

// Chain nodes x_1 .. x_k (nodes 3 ..) joined by roads 1 long, x_i also by a road of 2i + 1 to
// node 2. The first-in-first-out search queues the direct roads from x_k down, so each round
// improves every chain node still above its distance i + 2: about k^2 / 2 entries. Node 1 hangs
// off x_k by a road of 1 and reaches node 2 directly by one longer than that way but shorter
// than x_k's own road, so x_k counts (k + 1 routes) only once every improvement has reached it.
static Graph long_search(int k) {
    Graph g{1000, {}};
    for (int i = k; i >= 1; --i) g.edges.push_back({2, i + 2, 2 * i + 1});
    for (int i = 1; i < k; ++i) g.edges.push_back({i + 2, i + 3, 1});
    g.edges.push_back({1, k + 2, 1});
    g.edges.push_back({1, 2, (3 * k + 5) / 2});
    return g;
}

// x_0 = node 2 and x_1 .. x_k (nodes 3 ..), x_i and x_j joined by a road of (j - i)^2, listed
// from the far end: x_i's distance is i, and the direct roads improve in many small steps.
// Node 1 lies 4 from node 2 and joins x_3 by a road too long to change a distance, so it has
// 2^2 + 1 routes only while x_3 is nearer than 4.
static Graph squares(int k) {
    Graph g{k + 2, {}};
    auto x = [](int i) { return i == 0 ? 2 : i + 2; };
    for (int i = k; i >= 0; --i)
        for (int j = k; j > i; --j) g.edges.push_back({x(i), x(j), (j - i) * (j - i)});
    g.edges.push_back({1, 2, 4});
    g.edges.push_back({1, x(3), 2000000});
    return g;
}

// Node numbers from the top of the range, in drawn order: each ladder takes its nodes from them.
static std::vector<int> top_nodes(Rng &rng) {
    std::vector<int> v;
    for (int u = 901; u <= 1000; ++u) v.push_back(u);
    shuffle(rng, v);
    return v;
}

static void print(const Graph &g) {
    std::printf("%d %zu\n", g.n, g.edges.size());
    for (auto &e : g.edges) std::printf("%d %d %d\n", e[0], e[1], e[2]);
}

int main(int argc, char **argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "diamonds") {
        Options o(TOOL, argc, argv, 2);
        int count = static_cast<int>(o.number("count", 1, 333));
        o.end();
        print(diamonds(count));
    } else if (what == "chain") {
        Options o(TOOL, argc, argv, 2);
        int nodes = static_cast<int>(o.number("nodes", 2, 1000));
        o.end();
        print(chain(nodes));
    } else if (what == "hand") {
        Options o(TOOL, argc, argv, 2);
        std::string name = o.text("name");
        o.end();
        const Graph *g = nullptr;
        for (auto &h : hand)
            if (h.first == name) g = &h.second;
        if (!g) generator_refuse(TOOL, "--name is none of the hand-written tests (see the usage at the top of walk_cases.cpp)");
        print(*g);
    } else if (what == "many-cases") {
        Options(TOOL, argc, argv, 2).end();
        for (auto &h : hand) print(h.second);
        print(diamonds(3));
        print(diamonds(30));
        print(chain(1000));
    } else if (what == "long-searches") {
        Options(TOOL, argc, argv, 2).end();
        for (int k : {998, 998, 427, 998}) print(long_search(k));
    } else if (what == "squares") {
        Options(TOOL, argc, argv, 2).end();
        print(squares(600));
    } else if (what == "random") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        long long count = o.number("count", 0, 100000);
        o.end();
        for (long long i = 0; i < count; ++i) print(random_graph(rng));
    } else if (what == "extreme") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        o.end();
        print(star(rng));
        long long drawn = rng.range(16777217, 2147483647) | 1;
        for (long long count : {2147483647LL, 16777217LL, drawn, 2147483647LL}) {
            std::vector<int> free = top_nodes(rng);
            print(ladder(count, free, rng));
        }
        print(Graph{2, {{1, 2, 1}}});
        print(Graph{1000, {}});
    } else {
        generator_refuse(TOOL, "usage: walk_cases hand --name NAME | diamonds --count K | chain --nodes N | many-cases | "
                               "long-searches | squares | random --seed TEXT --count C | extreme --seed TEXT");
    }
    std::printf("0\n");
    return generator_done(TOOL);
}
