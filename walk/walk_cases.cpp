// walk_cases: the built test inputs of the closer-walks problem, one input (graphs, then the
// lone 0) on stdout.
//   walk_cases diamonds --count K   K diamonds in a row (1..333): hubs 1, 3, 6, .., 2, two paths of
//                                   length 2 between neighbouring hubs, so 2^K walks from 1 to 2
//   walk_cases chain --nodes N      one path 1 - 3 - 4 - .. - N - 2 (2..1000) of edges 10000 long
//   walk_cases many-cases           every graph of the hand-written tests (tests/*.in), diamonds 3,
//                                   diamonds 30 and the 1000-node chain, in the order of the plan
//   walk_cases random --seed TEXT --count C
//                                   C random graphs of 2 to 7 nodes, each pair an edge by half, of
//                                   lengths 1 to 3 (ties between routes are common), from
//                                   generate.h's stream seeded with seed_of(TEXT)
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

// The graphs of the hand-written tests, as their files hold them: many-cases repeats them.
static const Graph square = {4, {{1, 3, 1}, {3, 2, 1}, {1, 4, 1}, {4, 2, 1}}};
static const std::vector<Graph> hand = {
    {4, {{1, 3, 1}, {3, 2, 1}, {1, 4, 1}, {4, 2, 1}, {3, 4, 5}}},  // level-edge
    {3, {{1, 2, 2}, {1, 3, 1}, {3, 2, 1}}},                        // direct-and-around
    {3, {{2, 3, 1}}},                                              // unreachable
    {5, {{1, 3, 1}, {3, 2, 1}, {1, 4, 1}, {4, 2, 1}, {1, 5, 1}}},  // farther-node
    {3, {{2, 1, 10}, {2, 3, 1}, {3, 1, 1}}},                       // distance-improves
    {2, {}},                                                       // no-edges
    {2, {{2, 1, 10000}}},                                          // one-edge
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
    } else if (what == "many-cases") {
        Options(TOOL, argc, argv, 2).end();
        print(square);
        for (auto &g : hand) print(g);
        print(diamonds(3));
        print(diamonds(30));
        print(chain(1000));
    } else if (what == "random") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        long long count = o.number("count", 0, 100000);
        o.end();
        for (long long i = 0; i < count; ++i) print(random_graph(rng));
    } else {
        generator_refuse(TOOL, "usage: walk_cases diamonds --count K | chain --nodes N | many-cases | "
                               "random --seed TEXT --count C");
    }
    std::printf("0\n");
    return generator_done(TOOL);
}
