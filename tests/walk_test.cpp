// Tests of the closer-walk counter and the random graph generator, run as processes.
// The counter is checked against a model written here: Dijkstra on a matrix, then exact route
// counts over the steps to strictly nearer nodes.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const long long LIMIT = 2147483647;
const char *REPEAT = "!adj[a][b] && !adj[b][a]";
const char *RANGE = "a!=b && a >= 1 && a <= n && b >= 1 && b <= n";
const char *TOO_MANY = "Q <= 2147483647";

struct Edge { long long a, b, d; };
struct Graph { int n = 0; std::vector<Edge> edges; };

std::string text(const Graph &g) {
    std::string s = std::to_string(g.n) + " " + std::to_string(g.edges.size()) + "\n";
    for (const Edge &e : g.edges)
        s += std::to_string(e.a) + " " + std::to_string(e.b) + " " + std::to_string(e.d) + "\n";
    return s;
}

// Graph text as walk_gen writes it, terminator included.
Graph parse(const std::string &s) {
    std::istringstream in(s);
    Graph g;
    size_t m = 0;
    in >> g.n >> m;
    g.edges.resize(m);
    for (Edge &e : g.edges) in >> e.a >> e.b >> e.d;
    return g;
}

// Hubs 1, 3, ..., k+1, 2 in a row; each consecutive pair of hubs joined by two two-edge paths.
Graph diamonds(int k) {
    Graph g;
    g.n = 3 * k + 1;
    auto hub = [k](int i) { return i == 0 ? 1 : i == k ? 2 : i + 2; };
    for (int i = 0; i < k; i++)
        for (int s = 0; s < 2; s++) {
            int mid = k + 2 + 2 * i + s;
            g.edges.push_back({hub(i), mid, 1});
            g.edges.push_back({mid, hub(i + 1), 1});
        }
    return g;
}

// Routes saturate here; anything at or above it is only "too many".
const uint64_t CAP = uint64_t(1) << 62;

uint64_t model_count(const Graph &g) {
    int n = g.n;
    if (n < 2) return 0;
    std::vector<std::vector<long long>> w(n + 1, std::vector<long long>(n + 1, 0));
    for (const Edge &e : g.edges) w[e.a][e.b] = w[e.b][e.a] = e.d;
    const long long INF = LLONG_MAX;
    std::vector<long long> dist(n + 1, INF);
    std::vector<bool> done(n + 1, false);
    dist[2] = 0;
    std::vector<int> order;
    for (;;) {
        int u = -1;
        for (int v = 1; v <= n; v++)
            if (!done[v] && dist[v] != INF && (u < 0 || dist[v] < dist[u])) u = v;
        if (u < 0) break;
        done[u] = true;
        order.push_back(u);
        for (int v = 1; v <= n; v++)
            if (w[u][v] && dist[u] + w[u][v] < dist[v]) dist[v] = dist[u] + w[u][v];
    }
    // ways[v]: routes from v down to node 2, in order of increasing distance.
    std::vector<uint64_t> ways(n + 1, 0);
    ways[2] = 1;
    for (int v : order)
        for (int u = 1; u <= n && v != 2; u++)
            if (w[v][u] && dist[u] < dist[v]) ways[v] = std::min(CAP, ways[v] + ways[u]);
    return ways[1];
}

// What walk_count prints for a count: exact below 2^53, where every partial sum is exact too.
bool line_known(uint64_t c) { return c < (uint64_t(1) << 53); }

void expect_abort(const Result &r, const char *condition) {
    EXPECT_EQ(r.signal, SIGABRT) << r;
    EXPECT_NE(r.err.find(std::string("`") + condition + "'"), std::string::npos) << r;
}

void expect_refusal(const Result &r, const std::string &tool_name, const std::string &what) {
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.err.rfind(tool_name + ": ", 0), 0u) << r;
    EXPECT_NE(r.err.find(what), std::string::npos) << r;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r;
    EXPECT_EQ(r.err.back(), '\n') << r;
}

// Runs walk_count on graphs followed by the terminator and compares each line with the model;
// a count above the limit must be the last graph and must end the run on its assertion.
void expect_model(const std::vector<Graph> &graphs) {
    std::string in, out;
    bool aborts = false;
    for (size_t i = 0; i < graphs.size(); i++) {
        in += text(graphs[i]);
        uint64_t c = model_count(graphs[i]);
        if (c > uint64_t(LIMIT)) {
            ASSERT_EQ(i + 1, graphs.size()) << "a count above the limit ends the run";
            aborts = true;
        }
        out += std::to_string(c) + "\n";
    }
    in += "0\n";
    Result r = run_tool("walk_count", in);
    EXPECT_FALSE(sanitizer_report(r)) << r;
    if (!aborts) {
        EXPECT_EQ(r.status, 0) << r;
        EXPECT_EQ(r.out, out);
        return;
    }
    expect_abort(r, TOO_MANY);
    uint64_t c = model_count(graphs.back());
    if (line_known(c)) {
        EXPECT_EQ(r.out, out);
    } else {
        ASSERT_GE(r.out.size(), 2u) << r;
        // The last line is a count printed in floating point; everything before it is exact.
        size_t cut = r.out.rfind('\n', r.out.size() - 2);
        std::string head = cut == std::string::npos ? "" : r.out.substr(0, cut + 1);
        std::string last = r.out.substr(head.size());
        EXPECT_EQ(head, out.substr(0, head.size()));
        EXPECT_GT(std::strtod(last.c_str(), nullptr), double(LIMIT)) << r;
        EXPECT_EQ(last.find_first_not_of("0123456789\n"), std::string::npos) << r;
    }
}

Result gen(const std::vector<std::string> &args) {
    RunOptions o;
    o.args = args;
    o.timeout = 30;
    return run(tool("walk_gen"), "", o);
}

Result gen(int n, int m) { return gen({std::to_string(n), std::to_string(m)}); }

// ---------------------------------------------------------------- walk_count: fixed inputs

struct Case {
    const char *name, *in, *out;
    int status;         // -1: ends on an assertion
    const char *err;    // the assertion condition, or a piece of the refusal line; "" for none
};

#define SQUARE "4 4\n1 3 1\n3 2 1\n1 4 1\n4 2 1\n"

const Case cases[] = {
    {"square_has_two_routes", SQUARE "0\n", "2\n", 0, ""},
    {"edge_between_equally_near_nodes_is_no_step", "4 5\n1 3 1\n3 2 1\n1 4 1\n4 2 1\n3 4 5\n0\n", "2\n", 0, ""},
    {"direct_edge_and_detour_both_count", "3 3\n1 2 2\n1 3 1\n3 2 1\n0\n", "2\n", 0, ""},
    {"start_not_reachable", "3 1\n2 3 1\n0\n", "0\n", 0, ""},
    {"farther_node_is_never_visited", "5 5\n1 3 1\n3 2 1\n1 4 1\n4 2 1\n1 5 1\n0\n", "2\n", 0, ""},
    {"start_improved_while_queued", "3 3\n2 1 10\n2 3 1\n3 1 1\n0\n", "2\n", 0, ""},
    {"one_node", "1 0\n0\n", "0\n", 0, ""},
    {"no_nodes_then_reading_goes_on", "0 0\n1 0\n2 1\n2 1 7\n0\n", "0\n0\n1\n", 0, ""},
    {"empty_input", "", "", 0, ""},
    {"terminator_only", "0", "", 0, ""},
    {"negative_node_count_has_no_nodes", "-3 0\n2 1\n1 2 3\n0\n", "0\n1\n", 0, ""},
    {"node_count_1000_is_served", "1000 1\n1000 2 4\n1000 2\n1 1000 4\n1000 2 4\n0\n", "0\n1\n", 0, ""},
    {"length_at_the_32bit_unreached_mark", "2 1\n1 2 2000000000\n0\n", "1\n", 0, ""},
    {"sums_beyond_32bit", "3 3\n1 3 2147483647\n3 2 2147483647\n1 2 2147483647\n0\n", "1\n", 0, ""},
    {"chain_beyond_32bit", "4 3\n2 3 2000000000\n3 4 2000000000\n4 1 2000000000\n0\n", "1\n", 0, ""},
    // End of input without the terminator.
    {"no_terminator", SQUARE, "2\nbad eof 4 4\n", 2, ""},
    {"lone_number_at_the_end", SQUARE "7\n", "2\nbad eof 7 4\n", 2, ""},
    {"lone_number_only", "7", "bad eof 7 0\n", 2, ""},
    {"header_count_not_a_number", "1 0\n5 x\n", "0\nbad eof 5 0\n", 2, ""},
    // The three assertions; answers printed before them stay.
    {"pair_repeated_swapped", "1 0\n3 2\n1 2 1\n2 1 4\n0\n", "0\n", -1, REPEAT},
    {"pair_repeated_same_order", "3 2\n3 2 1\n3 2 1\n0\n", "", -1, REPEAT},
    {"pair_repeated_in_a_large_graph", "1000 2\n999 1000 1\n1000 999 1\n0\n", "", -1, REPEAT},
    {"equal_end_nodes", "1 0\n3 1\n2 2 1\n0\n", "0\n", -1, RANGE},
    {"node_zero", "3 1\n0 2 1\n0\n", "", -1, RANGE},
    {"node_above_n", "3 1\n1 4 1\n0\n", "", -1, RANGE},
    {"node_above_the_table", "3 1\n1 5000 1\n0\n", "", -1, RANGE},
    {"node_negative", "3 1\n-7 2 1\n0\n", "", -1, RANGE},
    {"edge_under_negative_node_count", "-3 1\n1 2 1\n0\n", "", -1, RANGE},
    // Refusals: no answer for the refused graph, earlier answers stay.
    {"node_count_above_1000", "1 0\n1001 0\n0\n", "0\n", 2, "node count 1001"},
    {"node_count_far_above_1000", "2000000000 1\n1 2 1\n0\n", "", 2, "node count"},
    {"zero_length", "1 0\n2 1\n1 2 0\n0\n", "0\n", 2, "edge length 0"},
    {"negative_length", "2 1\n1 2 -5\n0\n", "", 2, "edge length -5"},
    {"records_end_early", "1 0\n4 4\n1 3 1\n3 2 1\n", "0\n", 2, "edge record 3 of 4"},
    {"record_cut_in_the_middle", "4 4\n1 3 1\n3 2", "", 2, "edge record 2 of 4"},
    {"node_not_a_number", "4 2\n1 3 1\nx 2 1\n0\n", "", 2, "edge record 2 of 2"},
    {"length_not_a_number", "4 2\n1 3 1\n3 2 y\n0\n", "", 2, "edge record 2 of 2"},
    {"length_with_a_fraction", "2 1\n1 2 1.5\n0\n", "", 2, "edge record 1 of 1"},
    {"length_with_trailing_letters", "2 1\n1 2 7x\n0\n", "", 2, "edge record 1 of 1"},
    // Past 32 bits "%d" would wrap 4294967297 to a length of 1.
    {"length_past_32_bits", "1 0\n2 1\n1 2 4294967297\n0\n", "0\n", 2, "outside the signed 32-bit range"},
    {"node_count_past_32_bits", "4294967299 0\n0\n", "", 2, "outside the signed 32-bit range"},
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class WalkCount : public testing::TestWithParam<Case> {};

TEST_P(WalkCount, Case) {
    const Case &c = GetParam();
    Result r = run_tool("walk_count", c.in);
    EXPECT_FALSE(sanitizer_report(r)) << r;
    EXPECT_EQ(r.out, c.out) << r;
    if (c.status == -1) {
        expect_abort(r, c.err);
    } else if (c.status == 2 && *c.err) {
        expect_refusal(r, "walk_count", c.err);
    } else {
        EXPECT_EQ(r.status, c.status) << r;
        EXPECT_EQ(r.err, "") << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, WalkCount, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- walk_count: diamond chains

class Diamonds : public testing::TestWithParam<int> {};

TEST_P(Diamonds, TwoToThePowerOfTheChainLength) {
    int k = GetParam();
    Graph g = diamonds(k);
    ASSERT_EQ(g.n, 3 * k + 1);
    ASSERT_EQ(g.edges.size(), size_t(4 * k));
    Result r = run_tool("walk_count", text(g) + "0\n");
    EXPECT_FALSE(sanitizer_report(r)) << r;
    long long routes = 1LL << k;
    EXPECT_EQ(r.out, std::to_string(routes) + "\n") << r;
    if (routes <= LIMIT)
        EXPECT_EQ(r.status, 0) << r;
    else
        expect_abort(r, TOO_MANY);
}

INSTANTIATE_TEST_SUITE_P(Chains, Diamonds, testing::Values(3, 30, 31),
                         [](const testing::TestParamInfo<int> &i) { return "k" + std::to_string(i.param); });

TEST(Diamonds, EveryLengthInOneInput) {
    std::string in, out;
    for (int k = 1; k <= 31; k++) {
        in += text(diamonds(k));
        out += std::to_string(1LL << k) + "\n";
    }
    Result r = run_tool("walk_count", in + "0\n");
    EXPECT_EQ(r.out, out) << r;
    expect_abort(r, TOO_MANY);
}

// ---------------------------------------------------------------- walk_count against the model

// Many small random graphs with short lengths, so that equal distances are common.
std::vector<Graph> small_graphs(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::vector<Graph> out;
    for (int t = 0; t < count; t++) {
        Graph g;
        g.n = rng() % 13;
        std::vector<std::pair<int, int>> pairs;
        for (int a = 1; a <= g.n; a++)
            for (int b = a + 1; b <= g.n; b++) pairs.push_back(rng() % 2 ? std::make_pair(a, b) : std::make_pair(b, a));
        std::shuffle(pairs.begin(), pairs.end(), rng);
        pairs.resize(pairs.empty() ? 0 : rng() % (pairs.size() + 1));
        int top = t % 3 == 0 ? 1000000000 : 3;
        for (auto [a, b] : pairs) g.edges.push_back({a, b, 1 + (long long)(rng() % top)});
        out.push_back(g);
    }
    return out;
}

TEST(Model, ManySmallGraphsInOneInput) { expect_model(small_graphs(7, 600)); }

TEST(Model, GraphsReadAfterALargeOneLeaveNothingBehind) {
    Result big = gen(1000, 2500);
    ASSERT_EQ(big.status, 0) << big;
    Graph large = parse(big.out);
    ASSERT_LE(model_count(large), uint64_t(LIMIT)) << "pick a large graph with a count within the limit";
    std::vector<Graph> graphs;
    for (const Graph &g : small_graphs(11, 60)) {
        graphs.push_back(large);
        graphs.push_back(g);
    }
    expect_model(graphs);
}

TEST(Model, SeveralGraphsGiveTheAnswersTheyGiveAlone) {
    Result big = gen(1000, 2500);
    ASSERT_EQ(big.status, 0) << big;
    std::string large = text(parse(big.out));
    const std::string parts[] = {large, SQUARE, "1 0\n", "3 1\n2 3 1\n", text(diamonds(3)), "0 0\n",
                                 "2 1\n1 2 5\n", large, "3 3\n2 1 10\n2 3 1\n3 1 1\n", "1 0\n"};
    std::string all, alone;
    for (const std::string &p : parts) {
        Result r = run_tool("walk_count", p + "0\n");
        ASSERT_EQ(r.status, 0) << r;
        alone += r.out;
        all += p;
    }
    Result r = run_tool("walk_count", all + "0\n");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out, alone);
}

struct Size { int n, m; };

void PrintTo(const Size &s, std::ostream *os) { *os << s.n << " " << s.m; }

class GeneratedGraph : public testing::TestWithParam<Size> {};

TEST_P(GeneratedGraph, AgreesWithTheModel) {
    Result g = gen(GetParam().n, GetParam().m);
    ASSERT_EQ(g.status, 0) << g;
    expect_model({parse(g.out)});
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedGraph,
                         testing::Values(Size{2, 1}, Size{5, 10}, Size{12, 20}, Size{40, 80}, Size{60, 1000}, Size{100, 150},
                                         Size{100, 4950}, Size{300, 500}, Size{300, 3000}, Size{1000, 1200},
                                         Size{1000, 2500}, Size{1000, 5000}, Size{1000, 40000}),
                         [](const testing::TestParamInfo<Size> &i) {
                             return "n" + std::to_string(i.param.n) + "_m" + std::to_string(i.param.m);
                         });

// Node 2 reaches x_1 .. x_K directly (length 3i for x_i) and along a chain of unit edges. The
// direct edges are read from x_K down, so every pass of the queue improves every node still
// above its distance: about K*K/2 improvements. Node 1 is x_K; each x_i steps to x_(i-1) or
// straight to node 2, so there are K routes and each depends on every distance.
Graph relabel_chain(int K) {
    Graph g;
    g.n = K + 1;
    auto x = [K](int i) { return i == 0 ? 2 : i == K ? 1 : i + 2; };
    for (int i = K; i >= 1; i--) g.edges.push_back({2, x(i), 3LL * i});
    for (int i = 2; i <= K; i++) g.edges.push_back({x(i - 1), x(i), 1});
    return g;
}

// Complete graph on x_0 = node 2, x_1 .. x_K with length (j-i)^2 between x_i and x_j, listed
// from the far end: a queue that appends a node each time it improves, waiting or not, would
// take well over a million entries. Distances are the ranks, so the routes from x_r number
// 2^(r-1). Node 1 sits at rank `start`.
Graph relabel_squares(int K, int start) {
    Graph g;
    g.n = K + 1;
    auto x = [&](int i) {
        if (i == 0) return 2;
        if (i == start) return 1;
        return i < start ? i + 2 : i + 1;
    };
    for (int i = K; i >= 0; i--)
        for (int j = K; j > i; j--) g.edges.push_back({x(i), x(j), 1LL * (j - i) * (j - i)});
    return g;
}

TEST(Model, DistancesImprovedManyTimes) {
    EXPECT_EQ(model_count(relabel_chain(999)), 999u);
    expect_model({relabel_chain(999)});
    EXPECT_EQ(model_count(relabel_squares(400, 31)), uint64_t(1) << 30);
    expect_model({relabel_chain(50), relabel_squares(400, 31)});
}

TEST(Model, DistancesImprovedManyTimesAndTooManyRoutes) {
    // Every count on the way is a power of two, so even 2^399 is printed exactly.
    Result r = run_tool("walk_count", text(relabel_squares(400, 400)) + "0\n");
    EXPECT_FALSE(sanitizer_report(r)) << r;
    char want[200];
    std::snprintf(want, sizeof want, "%.0f\n", std::ldexp(1.0, 399));
    EXPECT_EQ(r.out, want) << r;
    expect_abort(r, TOO_MANY);
}

// ---------------------------------------------------------------- walk_gen

// The graph text walk_gen must write for n and m: the same draws from random() in the same order.
std::string gen_model(int n, int m) {
    srandom(1);  // the state an unseeded process starts with
    std::set<std::pair<int, int>> used;
    std::string s = std::to_string(n) + " " + std::to_string(m) + "\n";
    for (int i = 0; i < m; i++) {
        int a, b;
        do {
            a = random() % n;
            b = random() % n;
        } while (a == b || used.count({a, b}) || used.count({b, a}));
        used.insert({a, b});
        int len = random() % 10000 + 1;
        s += std::to_string(a + 1) + " " + std::to_string(b + 1) + " " + std::to_string(len) + "\n";
    }
    return s + "0\n";
}

class WalkGen : public testing::TestWithParam<Size> {};

TEST_P(WalkGen, WritesOneValidGraphInTheDrawOrder) {
    auto [n, m] = GetParam();
    Result r = gen(n, m);
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.err, "");
    // Layout, independently of the model: header, m records, the terminator, nothing else.
    std::istringstream in(r.out);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, std::to_string(n) + " " + std::to_string(m));
    std::set<std::pair<int, int>> pairs;
    for (int i = 0; i < m; i++) {
        ASSERT_TRUE(std::getline(in, line)) << "record " << i;
        int a = 0, b = 0, d = 0;
        char tail;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d%c", &a, &b, &d, &tail), 3) << line;
        ASSERT_EQ(line, std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d));
        EXPECT_TRUE(a >= 1 && a <= n && b >= 1 && b <= n && a != b) << line;
        EXPECT_TRUE(d >= 1 && d <= 10000) << line;
        EXPECT_TRUE(pairs.insert({std::min(a, b), std::max(a, b)}).second) << "repeated pair " << line;
    }
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "0");
    EXPECT_FALSE(std::getline(in, line));
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out, gen_model(n, m));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WalkGen,
                         testing::Values(Size{5, 0}, Size{0, 0}, Size{2, 1}, Size{3, 3}, Size{4, 6}, Size{50, 1225},
                                         Size{1000, 5000}, Size{1001, 3000}, Size{1001, 0}),
                         [](const testing::TestParamInfo<Size> &i) {
                             return "n" + std::to_string(i.param.n) + "_m" + std::to_string(i.param.m);
                         });

TEST(WalkGenRun, BothOrientationsOccur) {
    Graph g = parse(gen(30, 200).out);
    int forward = 0;
    for (const Edge &e : g.edges) forward += e.a < e.b;
    EXPECT_GT(forward, 0);
    EXPECT_LT(forward, 200);
}

TEST(WalkGenRun, SameArgumentsSameText) {
    Result a = gen(100, 300), b = gen(100, 300), c = gen({"100", "300", "ignored"}), d = gen({"100abc", "300"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out, c.out);
    EXPECT_EQ(a.out, d.out);
    EXPECT_EQ(gen({"none", "0"}).out, "0 0\n0\n");
}

struct Refusal { const char *name; std::vector<std::string> args; };

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class WalkGenRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(WalkGenRefuses, Arguments) {
    Result r = gen(GetParam().args);
    EXPECT_FALSE(r.timed_out) << r;
    EXPECT_FALSE(sanitizer_report(r)) << r;
    EXPECT_EQ(r.out, "") << r;
    expect_refusal(r, "walk_gen", "");
}

INSTANTIATE_TEST_SUITE_P(Arguments, WalkGenRefuses,
                         testing::Values(Refusal{"no_arguments", {}}, Refusal{"one_argument", {"5"}},
                                         Refusal{"negative_nodes", {"-1", "0"}}, Refusal{"negative_edges", {"5", "-1"}},
                                         Refusal{"edge_on_one_node", {"1", "1"}}, Refusal{"edge_on_no_nodes", {"0", "1"}},
                                         Refusal{"more_edges_than_pairs", {"4", "7"}},
                                         Refusal{"more_edges_than_pairs_of_1001", {"1001", "500501"}},
                                         Refusal{"nodes_1002", {"1002", "0"}}, Refusal{"nodes_far_too_many", {"2000000000", "1"}}),
                         [](const testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// The hand-written tests stand in walk_cases alone: each by its name, a valid input of its own,
// and together, in order, the start of many-cases.
TEST(WalkCases, HandWrittenTestsByNameOpenManyCases) {
    std::string all;
    std::vector<std::string> seen;
    for (const char *name : {"square", "level-edge", "direct-and-around", "unreachable", "farther-node", "distance-improves",
                             "no-edges", "one-edge"}) {
        RunOptions o;
        o.args = {"hand", "--name", name};
        Result r = run(tool("walk_cases"), "", o);
        ASSERT_EQ(r.status, 0) << name << r;
        ASSERT_GE(r.out.size(), 2u);
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "0\n") << name;
        EXPECT_EQ(run_tool("walk_validate", r.out).status, 42) << name;
        EXPECT_EQ(std::find(seen.begin(), seen.end(), r.out), seen.end()) << name;
        seen.push_back(r.out);
        all += r.out.substr(0, r.out.size() - 2);
    }
    RunOptions o;
    o.args = {"many-cases"};
    EXPECT_EQ(run(tool("walk_cases"), "", o).out.substr(0, all.size()), all);
    for (std::vector<std::string> args : {std::vector<std::string>{"hand", "--name", "squares"}, {"hand"},
                                          {"hand", "--name", "square", "--count", "1"}}) {
        o.args = args;
        Result r = run(tool("walk_cases"), "", o);
        EXPECT_EQ(r.out, "") << r;
        expect_refusal(r, "walk_cases", "");
    }
}

}  // namespace
