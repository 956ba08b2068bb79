/*
 * Supplies the test material for a set of small programming problems, gathered in one table that
 * is built on first use. Each entry ties together the names of the programs involved, a function
 * producing the regular tests, a function that breaks a valid input in various ways, and probes
 * with their expected results. Entries that name a second solving program also carry a random case
 * maker, an assembler that joins cases into one input, and a step that proposes simpler cases.
 * Random data comes from generators seeded by fixed names, so the order of draws shapes the tests.
 * Lookups go through the table and hand out pointers into it.
 */
#include "problems.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

// Returns the text unchanged when the pattern is absent, with no error. The fault builders below
// therefore depend on the valid input really containing the text they look for.
std::string replace_first(std::string s, const std::string &from, const std::string &to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Drops the last line (the terminator of the problems that have one).
std::string drop_last_line(const std::string &s) {
    // The search starts one character before the end so that it skips the final newline and finds
    // the one closing the line before. "1960\n0\n" becomes "1960\n", and a text of one line
    // becomes empty.
    if (s.size() < 2) return "";
    size_t at = s.rfind('\n', s.size() - 2);
    return at == std::string::npos ? "" : s.substr(0, at + 1);
}

// The end text is appended as it stands, so it must bring its own newline. Input formats closed by
// a zero line pass "0\n"; tiling, which simply stops at the end of the file, passes nothing.
std::string lines_of(const std::vector<std::string> &v, const std::string &end = "") {
    std::string s;
    for (auto &x : v) s += x + "\n";
    return s + end;
}

// Faults every layout refuses, whatever the problem.
std::vector<Derived> common_faults(const std::string &valid) {
    // Expects text that ends in a newline, since the first fault cuts the last character blindly.
    // The space, carriage return and zero faults touch the first line only, leaving the rest valid
    // so that a single defect is tested.
    return {
        {"no-final-newline", valid.substr(0, valid.size() - 1)},
        {"trailing-junk", valid + "x\n"},
        {"trailing-space", replace_first(valid, "\n", " \n")},
        {"leading-zero", "0" + valid},
        {"crlf", replace_first(valid, "\n", "\r\n")},
    };
}

// Takes the first list by value, so it can be extended and returned without touching the caller's
// copy.
std::vector<Derived> plus(std::vector<Derived> a, const std::vector<Derived> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- boards ----

std::string board_text(const std::vector<std::string> &boards) {
    // Each board is nine characters, row after row. An empty line separates boards but does not
    // follow the last one, and an empty list gives just "0\n".
    std::string s = std::to_string(boards.size()) + "\n";
    for (size_t i = 0; i < boards.size(); ++i) {
        if (i) s += "\n";
        for (int r = 0; r < 3; ++r) s += boards[i].substr(3 * r, 3) + "\n";
    }
    return s;
}

// A position of a random game cut off at a random move: mostly reachable boards.
std::string random_game(Rng &rng) {
    std::string b(9, '.');
    int moves = static_cast<int>(rng.range(0, 9));
    char player = 'X';
    auto line = [&](char p) {
        static const int l[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
        for (auto &w : l)
            if (b[w[0]] == p && b[w[1]] == p && b[w[2]] == p) return true;
        return false;
    };
    // A finished line stops play even if moves remain, because no legal game goes on after a win.
    // Before move m exactly m cells are filled and m is at most 8, so the list of empty cells
    // below has at least one entry to draw from.
    for (int m = 0; m < moves && !line('X') && !line('O'); ++m) {
        std::vector<int> empty;
        for (int i = 0; i < 9; ++i)
            if (b[i] == '.') empty.push_back(i);
        b[empty[rng.range(0, static_cast<int64_t>(empty.size()) - 1)]] = player;
        player = player == 'X' ? 'O' : 'X';
    }
    return b;
}

std::string random_board(Rng &rng) {
    // Half of the boards come from play. The other half fill each cell independently, which brings
    // in boards with impossible mark counts or two winners that play cannot produce.
    if (rng.range(0, 1)) return random_game(rng);
    std::string b(9, '.');
    for (auto &c : b) c = ".XO"[rng.range(0, 2)];
    return b;
}

// Mixes hand-picked boards, the output of the generator program, every possible board and random
// ones. A generator that fails raises an exception, so no test set is built from partial output.
std::vector<Test> ttt_tests(const ToolRunner &run) {
    std::vector<Test> t;
    t.push_back({"sample", "two-boards", board_text({"XXXOO....", "O........"})});
    t.push_back({"secret", "reachable", board_text({".........", "XXXOO....", "OOOXX.X..", "XXXXOOXOO", "XOXXOOOXX", "X.O.X.O.X"})});
    t.push_back({"secret", "unreachable", board_text({"XXXOOO...", "O........", "XX.......", "XXXOO.O..", "OOOXX.XX."})});
    t.push_back({"secret", "no-boards", "0\n"});
    t.push_back({"secret", "empty-board", board_text({"........."})});
    RunResult gen = run("ttt_gen", {});
    if (gen.status != 0) throw std::runtime_error("ttt_gen ended with " + gen.ending());
    t.push_back({"secret", "generator", gen.out});
    std::vector<std::string> all;
    // There are 3^9 = 19683 ways to fill nine cells. The code is read as a base 3 number with the
    // lowest digit in cell 0: code 5 has digits 2 and 1, giving "OX.......".
    for (int code = 0; code < 19683; ++code) {
        std::string b(9, '.');
        for (int i = 0, c = code; i < 9; ++i, c /= 3) b[i] = ".XO"[c % 3];
        all.push_back(b);
    }
    t.push_back({"secret", "all-boards", board_text(all)});
    Rng rng(seed_of("ttt-random"));
    std::vector<std::string> games;
    for (int i = 0; i < 2000; ++i) games.push_back(random_board(rng));
    t.push_back({"secret", "random", board_text(games)});
    return t;
}

// ---- closer walks ----

struct Graph {
    // Nodes are numbered from 1 to n, and each edge holds its two end nodes followed by its
    // length. The text is one case without the closing zero line, so several cases can be joined
    // before a single "0\n" is added.
    int n;
    std::vector<std::array<int, 3>> e;
    std::string text() const {
        std::string s = std::to_string(n) + " " + std::to_string(e.size()) + "\n";
        for (auto &x : e) s += std::to_string(x[0]) + " " + std::to_string(x[1]) + " " + std::to_string(x[2]) + "\n";
        return s;
    }
};

Graph diamonds(int k) {
    // Hubs 1, 3.., 2 in order; between two hubs two paths through their own middle nodes.
    Graph g{3 * k + 1, {}};
    int next = 3;
    int hub = 1;
    for (int i = 0; i < k; ++i) {
        // The last diamond must end in node 2, the destination, so number 2 is kept out of the
        // running counter, which starts at 3.
        int to = i == k - 1 ? 2 : next++;
        int m1 = next++, m2 = next++;
        g.e.push_back({hub, m1, 1});
        g.e.push_back({m1, to, 1});
        g.e.push_back({hub, m2, 1});
        g.e.push_back({m2, to, 1});
        hub = to;
    }
    return g;
}

std::vector<Test> walk_tests(const ToolRunner &run) {
    // Two routes of length 2 lead from node 1 to node 2, through 3 and through 4. The next graphs
    // build on it: one joins 3 and 4, which are equally far from node 2, and the other hangs node
    // 5 behind node 1, farther from 2 than the start is.
    const Graph square{4, {{1, 3, 1}, {3, 2, 1}, {1, 4, 1}, {4, 2, 1}}};
    Graph cross = square;
    cross.e.push_back({3, 4, 5});
    Graph far = square;
    far.n = 5;
    far.e.push_back({1, 5, 1});
    std::vector<std::pair<std::string, Graph>> hand = {
        {"level-edge", cross},
        {"direct-and-around", {3, {{1, 2, 2}, {1, 3, 1}, {3, 2, 1}}}},
        {"unreachable", {3, {{2, 3, 1}}}},
        {"farther-node", far},
        {"distance-improves", {3, {{2, 1, 10}, {2, 3, 1}, {3, 1, 1}}}},
        {"no-edges", {2, {}}},
        {"one-edge", {2, {{2, 1, 10000}}}},
        {"diamonds-3", diamonds(3)},
        {"diamonds-30", diamonds(30)},
    };
    Graph chain{1000, {}};  // 1 - 3 - 4 - ... - 1000 - 2 with the longest lengths
    // The numbering skips 2 until the end: v = 1 gives the edge 1-3, v = 2 gives 3-4 and v = 999
    // gives 1000-2. The 999 edges add up to a distance of 9990000.
    for (int v = 1; v < 1000; ++v) chain.e.push_back({v == 1 ? 1 : v + 1, v == 999 ? 2 : v + 2, 10000});
    hand.push_back({"longest-chain", chain});

    std::vector<Test> t;
    t.push_back({"sample", "square", square.text() + "0\n"});
    std::string all;
    for (auto &h : hand) {
        t.push_back({"secret", h.first, h.second.text() + "0\n"});
        all += h.second.text();
    }
    // Runs graphs of very different sizes in one input, so distances or counts left over from an
    // earlier case would show up in a later answer.
    t.push_back({"secret", "many-cases", square.text() + all + "0\n"});
    // Dense graphs overflow the count; the build keeps only the graphs whose count fits.
    const int sizes[][2] = {{2, 1},      {3, 3},      {5, 4},       {5, 10},      {10, 9},     {10, 20},
                            {10, 45},    {30, 60},    {50, 100},    {100, 150},   {100, 500},  {200, 300},
                            {300, 1000}, {500, 600},  {500, 2000},  {800, 1200},  {1000, 999}, {1000, 1100},
                            {1000, 1500}, {1000, 3000}, {1000, 10000}, {1000, 50000}, {20, 190},   {40, 780},
                            {100, 4950}, {1000, 200000}};
    for (auto &s : sizes) {
        RunResult gen = run("walk_gen", {std::to_string(s[0]), std::to_string(s[1])});
        if (gen.status != 0) throw std::runtime_error("walk_gen ended with " + gen.ending());
        // Only generated graphs set the last field, since their counts are not known beforehand;
        // the hand-made ones are expected to stay.
        Test g{"secret", "gen-" + std::to_string(s[0]) + "-" + std::to_string(s[1]), gen.out, true};
        t.push_back(g);
    }
    return t;
}

// ---- crossing ----

std::string people(const std::vector<int> &times) {
    // With nobody in the group the result is "0\n" alone, without an empty line for the times.
    std::string s = std::to_string(times.size()) + "\n";
    for (size_t i = 0; i < times.size(); ++i) s += (i ? " " : "") + std::to_string(times[i]);
    return times.empty() ? s : s + "\n";
}

std::vector<Test> crossing_tests(const ToolRunner &) {
    std::vector<std::vector<int>> groups = {
        {}, {7}, {3, 9}, {1, 2, 3}, {4, 4, 4, 4, 4}, {100, 100}, {1, 1, 100, 100, 100, 100}, {1, 50, 51, 99, 100},
        {1, 100, 100, 100}, {10, 1, 9, 2, 8, 3}, std::vector<int>(1000, 100), std::vector<int>(1000, 1),
    };
    Rng rng(seed_of("crossing-random"));
    for (int n : {3, 4, 5, 6, 7, 8, 10, 15, 20, 50, 100, 300, 1000}) {
        std::vector<int> g;
        for (int i = 0; i < n; ++i) g.push_back(static_cast<int>(rng.range(1, 100)));
        groups.push_back(g);
    }
    std::vector<int> every;
    // 37 shares no factor with 100, so each run of 100 steps yields every time from 1 to 100 once,
    // in scattered order: 38, 75, 12 and so on. The 1000 people hold each time ten times.
    for (int i = 1; i <= 1000; ++i) every.push_back((i * 37) % 100 + 1);
    groups.push_back(every);

    // The judge finds a test's files by its run name, so crossing tests are tNN.
    std::vector<Test> t;
    t.push_back({"sample", "t01", people({1, 2, 5, 10})});
    for (size_t i = 0; i < groups.size(); ++i) {
        char name[32];
        // The sample is t01, so group 0 becomes t02. Names follow the position in the list, which
        // means that inserting a group anywhere but at the end renames all groups after it.
        std::snprintf(name, sizeof name, "t%02zu", i + 2);
        t.push_back({"secret", name, people(groups[i])});
    }
    return t;
}

// ---- tilings, factorial word sizes ----

std::vector<Test> tiling_tests(const ToolRunner &) {
    // Covers each width from 0 to 30 in order, then the odd widths alone, then repeats and random
    // order, so that answers depending on earlier queries would be noticed.
    std::vector<std::string> every, odd;
    for (int n = 0; n <= 30; ++n) every.push_back(std::to_string(n));
    for (int n = 1; n <= 29; n += 2) odd.push_back(std::to_string(n));
    Rng rng(seed_of("tiling-random"));
    std::vector<std::string> random;
    for (int i = 0; i < 10000; ++i) random.push_back(std::to_string(rng.range(0, 30)));
    return {
        {"sample", "small", "0\n2\n4\n8\n30\n"},
        {"secret", "every-n", lines_of(every)},
        {"secret", "odd", lines_of(odd)},
        {"secret", "repeated", "30\n30\n0\n0\n30\n"},
        {"secret", "widest", "30\n"},
        {"secret", "empty-board", "0\n"},
        {"secret", "random", lines_of(random)},
    };
}

std::vector<Test> fact_tests(const ToolRunner &) {
    std::vector<std::string> every;
    // Covers the whole accepted range, 1960 to 2160. The zero line that ends the input is added by
    // the terminator argument and is not a year.
    for (int y = 1960; y <= 2160; ++y) every.push_back(std::to_string(y));
    Rng rng(seed_of("fact-random"));
    std::vector<std::string> random;
    for (int i = 0; i < 300; ++i) random.push_back(std::to_string(rng.range(1960, 2160)));
    return {
        {"sample", "decades", "1960\n1969\n1970\n1999\n2000\n2159\n2160\n0\n"},
        {"secret", "every-year", lines_of(every, "0\n")},
        {"secret", "no-years", "0\n"},
        {"secret", "repeated", "2160\n1960\n2160\n1960\n0\n"},
        {"secret", "random", lines_of(random, "0\n")},
    };
}

// ---- quotas ----

struct QuotaCase {
    std::vector<int> taken;
    // The pair keeps the quota first, but the text prints the number of members first: quota 1
    // with members 1 and 3 becomes "2 1 1 3". Swapping the two would still give well-formed input
    // with another meaning.
    std::vector<std::pair<int, std::vector<int>>> cats;  // quota, members
    std::string text() const {
        std::string s = std::to_string(taken.size()) + " " + std::to_string(cats.size()) + "\n";
        for (size_t i = 0; i < taken.size(); ++i) s += (i ? " " : "") + std::to_string(taken[i]);
        s += "\n";
        for (auto &c : cats) {
            s += std::to_string(c.second.size()) + " " + std::to_string(c.first);
            for (int m : c.second) s += " " + std::to_string(m);
            s += "\n";
        }
        return s;
    }
};

QuotaCase random_quota(Rng &rng, int max_taken, int max_cats, int max_members, int items) {
    QuotaCase c;
    // At least one item is taken, because a case beginning with 0 would read as the end of the
    // input. Items may repeat both here and within a category.
    int k = static_cast<int>(rng.range(1, max_taken));
    for (int i = 0; i < k; ++i) c.taken.push_back(static_cast<int>(rng.range(0, items - 1)));
    int m = static_cast<int>(rng.range(0, max_cats));
    for (int i = 0; i < m; ++i) {
        int members = static_cast<int>(rng.range(0, max_members));
        std::vector<int> v;
        for (int j = 0; j < members; ++j) v.push_back(static_cast<int>(rng.range(0, items - 1)));
        // The quota runs from 0, which asks for nothing, to one more than the number of members
        // listed, so both extremes occur.
        c.cats.push_back({static_cast<int>(rng.range(0, members + 1)), v});
    }
    return c;
}

std::vector<Test> quota_tests(const ToolRunner &) {
    // The rows carry no terminator, so they can be used alone or joined. The first two serve as
    // samples by index and the loop below starts at 2, so their places matter.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"one-met", "1 1\n5\n1 1 5\n"},
        {"one-short", "2 2\n1 2\n2 1 1 3\n2 2 2 3\n"},
        {"listed-twice", "1 1\n5\n2 2 5 5\n"},
        {"quota-zero", "1 1\n5\n1 0 7\n"},
        {"no-members", "1 1\n5\n0 1\n"},
        {"no-categories", "1 0\n5\n"},
        {"short-then-read-on", "1 2\n5\n1 1 6\n1 1 5\n"},
        {"cleared-between", "1 1\n5\n1 1 5\n1 1\n6\n1 1 5\n"},
    };
    std::vector<Test> t;
    t.push_back({"sample", "one-met", rows[0].second + "0\n"});
    t.push_back({"sample", "one-short", rows[1].second + "0\n"});
    std::string all;
    for (size_t i = 2; i < rows.size(); ++i) t.push_back({"secret", rows[i].first, rows[i].second + "0\n"});
    for (auto &r : rows) all += r.second;
    t.push_back({"secret", "all-examples", all + "0\n"});
    t.push_back({"secret", "no-cases", "0\n"});
    // One generator feeds the small, wide and largest tests in turn. Adding or removing a draw
    // changes the data of everything drawn after it.
    Rng rng(seed_of("quota-random"));
    std::string small, wide;
    for (int i = 0; i < 2000; ++i) small += random_quota(rng, 5, 4, 5, 12).text();
    for (int i = 0; i < 50; ++i) wide += random_quota(rng, 500, 50, 200, 20000).text();
    t.push_back({"secret", "random-small", small + "0\n"});
    t.push_back({"secret", "random-wide", wide + "0\n"});
    QuotaCase big;
    // 7 shares no factor with 20000, so the 19999 items are all different and only 19993 is left
    // out. Quotas from 15 to 21 over 20 listed members then give both met and unmet categories, as
    // 21 exceeds the list.
    for (int i = 0; i < 19999; ++i) big.taken.push_back(i * 7 % 20000);
    for (int i = 0; i < 1000; ++i) {
        std::vector<int> v;
        for (int j = 0; j < 20; ++j) v.push_back(static_cast<int>(rng.range(0, 19999)));
        big.cats.push_back({static_cast<int>(rng.range(15, 21)), v});
    }
    t.push_back({"secret", "largest", big.text() + "0\n"});
    return t;
}

// ---- segment extremes ----

std::string span_case(long long L, const std::vector<long long> &x) {
    std::string s = std::to_string(L) + " " + std::to_string(x.size()) + "\n";
    // A case without positions has no line for them, not even an empty one. The
    // "empty-positions-line" fault further down relies on this rule.
    if (x.empty()) return s;
    for (size_t i = 0; i < x.size(); ++i) s += (i ? " " : "") + std::to_string(x[i]);
    return s + "\n";
}

std::vector<Test> span_tests(const ToolRunner &) {
    std::vector<Test> t;
    t.push_back({"sample", "three-positions", "1\n" + span_case(10, {2, 6, 7})});
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"no-positions", span_case(10, {})},
        {"midpoint", span_case(10, {5})},
        {"at-end", span_case(10, {0})},
        {"odd-length", span_case(7, {3, 4})},
        {"zero-length", span_case(0, {0, 0})},
        {"widest", span_case(2147483647, {0, 2147483647, 1073741823, 1073741824})},
    };
    for (auto &r : rows) t.push_back({"secret", r.first, "1\n" + r.second});
    t.push_back({"secret", "two-cases", "2\n" + span_case(10, {3}) + span_case(5, {1, 4})});
    t.push_back({"secret", "no-cases", "0\n"});
    Rng rng(seed_of("span-random"));
    std::string many;
    for (int i = 0; i < 1000; ++i) {
        // Half of the lengths are at most 20, where ties, repeated positions and length 0 are
        // common; the rest span the full 31-bit range. Positions are drawn up to L, so they stay
        // on the segment.
        long long L = rng.range(0, 1) ? rng.range(0, 20) : rng.range(0, 2147483647);
        std::vector<long long> x(static_cast<size_t>(rng.range(0, 8)));
        for (auto &v : x) v = rng.range(0, L);
        many += span_case(L, x);
    }
    // The leading number must equal the loop count above, as it tells the reader how many cases
    // follow.
    t.push_back({"secret", "random-many", "1000\n" + many});
    std::vector<long long> x(100000);
    for (auto &v : x) v = rng.range(0, 1000000000);
    t.push_back({"secret", "random-long", "1\n" + span_case(1000000000, x)});
    return t;
}

// ---- perfect powers ----

std::vector<long long> power_domain() {
    const long long lo = -2147483648LL, hi = 2147483647LL;
    // A set removes the many duplicates, such as 64 reached from bases 2, 4 and 8, and returns the
    // values in ascending order.
    std::set<long long> v = {1, -1, 2, -2, 3, -3, hi, hi - 1, lo, lo + 1};
    // The bound is 2^31 and not the largest positive value, so that -2^31 is reached as a negated
    // power. Bases run up to 46340, and p is at most 2^31 when it is multiplied, which a long long
    // holds easily.
    for (long long b = 2; b * b <= 2147483648LL; ++b)
        for (long long p = b * b; p <= 2147483648LL; p *= b)
            for (long long d = -1; d <= 1; ++d)
                for (long long x : {p + d, -(p + d)})
                    if (x != 0 && x >= lo && x <= hi) v.insert(x);
    return {v.begin(), v.end()};
}

std::vector<Test> power_tests(const ToolRunner &) {
    // Zero ends the input, so the values themselves must not contain it; the random loops below
    // turn a drawn zero into 1 for this reason.
    auto nums = [](const std::vector<long long> &v) {
        std::string s;
        for (long long x : v) s += std::to_string(x) + "\n";
        return s + "0\n";
    };
    std::vector<Test> t;
    t.push_back({"sample", "small", nums({1, 4, -8, 64, -64, 36})});
    t.push_back({"secret", "examples",
                 nums({1, -1, 2, 4, -4, -8, 64, -64, 36, -1024, 1073741824, -2147483648LL, 2147483647, 65536, -65536})});
    t.push_back({"secret", "no-values", "0\n"});
    // The whole domain costs tens of seconds: split it round-robin so that the parts cost
    // alike and run in parallel.
    auto all = power_domain();
    const size_t parts = 24;
    for (size_t p = 0; p < parts; ++p) {
        std::vector<long long> part;
        // The domain is sorted, so contiguous slices would gather the large magnitudes in a few
        // parts. Part p takes elements p, p + 24, p + 48 and so on, and each value lands in
        // exactly one part.
        for (size_t i = p; i < all.size(); i += parts) part.push_back(all[i]);
        char name[32];
        std::snprintf(name, sizeof name, "powers-%02zu", p + 1);
        t.push_back({"secret", name, nums(part)});
    }
    Rng rng(seed_of("power-random"));
    std::vector<long long> wide, narrow;
    for (int i = 0; i < 3000; ++i) {
        long long x = rng.range(-2147483648LL, 2147483647LL);
        wide.push_back(x ? x : 1);
        long long y = rng.range(-100000, 100000);
        narrow.push_back(y ? y : 1);
    }
    t.push_back({"secret", "random-wide", nums(wide)});
    t.push_back({"secret", "random-narrow", nums(narrow)});
    return t;
}

long long power_random(Rng &rng) {
    // A quarter of the draws cover the full range and a quarter are small. The other two values
    // fall to the default case, so half of the draws lie at or beside a perfect power, which
    // uniform draws would rarely hit.
    switch (rng.range(0, 3)) {
    case 0: {
        long long x = rng.range(-2147483648LL, 2147483647LL);
        return x ? x : 7;
    }
    case 1: return rng.range(1, 1000) * (rng.range(0, 1) ? 1 : -1);
    default: {
        // A power of a random base, or a neighbour of it.
        long long b = rng.range(2, 1300), p = b;
        int e = static_cast<int>(rng.range(2, 31));
        // Stops before the power passes 2^31, so the exponent drawn is only an upper limit. Base
        // 1300 stays at its square, 1690000, because the cube is 2197000000.
        for (int i = 1; i < e && p * b <= 2147483648LL; ++i) p *= b;
        long long x = (rng.range(0, 1) ? p : -p) + rng.range(-1, 1);
        // A positive 2^31 or anything else out of range is replaced by 5. The result is never
        // zero, which would end the assembled input early.
        return (x == 0 || x > 2147483647LL || x < -2147483648LL) ? 5 : x;
    }
    }
}

// Candidates of smaller magnitude for shrinking a failing number, none below `floor`.
std::vector<std::string> smaller_numbers(long long v, long long first, long long floor) {
    std::vector<std::string> s;
    // For v = -8, first = 4 and a low floor this proposes 4, -4, -7 and 8; -8 / 10 is 0 and is
    // dropped. A change of sign is allowed only from negative to positive, so repeated shrinking
    // cannot swing back and forth and must end.
    for (long long x : {first, v / 2, v / 10, v > 0 ? v - 1 : v + 1, -v})
        if (x != v && x != 0 && x >= floor && (std::llabs(x) < std::llabs(v) || (x == -v && v < 0)))
            s.push_back(std::to_string(x));
    return s;
}

std::vector<Problem> make_table() {
    // The entries are filled by position and begin with several strings, so two swapped names
    // would still compile. Where the third string, the second solver, is empty, the random case
    // functions stay empty and the last number is 0.
    std::vector<Problem> t;
    const std::string q = "Q <= 2147483647";
    {
        Problem p{"ttt", "ttt_reach", "ttt_rules", "ttt_validate", "ttt", {"ttt_gen"}, ttt_tests, {}, {}, {}, {}, {}, 200};
        // The edits look for text found in the problem's first sample, here the leading "2\n", the
        // row "XXX" and the empty line between boards. If the sample changes, these patterns must
        // follow, or a fault quietly becomes valid input. The same holds for the other problems.
        p.invalid = [](const std::string &s) {
            return plus(common_faults(s), {
                {"count-past-limit", replace_first(s, "2\n", "100001\n")},
                {"count-too-large", replace_first(s, "2\n", "3\n")},
                {"cell-not-a-mark", replace_first(s, "XXX", "XxX")},
                {"cell-dash", replace_first(s, "...", ".-.")},
                {"empty-line-after-last", s + "\n"},
                {"two-empty-lines", replace_first(s, "\n\n", "\n\n\n")},
            });
        };
        p.probes = {{"ttt_reach", "negative-count", "-1\n", 2, 0, "", "ttt_reach:"},
                    {"ttt_rules", "negative-count", "-1\n", 2, 0, "", "ttt_rules:"},
                    {"ttt_reach", "missing-board", "2\nXXX\nOO.\n...\n", 2, 0, "yes\n", "ttt_reach:"}};
        p.random_case = random_board;
        p.assemble = board_text;
        // Proposes each board with one mark removed. The number of marks falls at every step, so
        // shrinking ends at the empty board, which has no candidates. The results need not be
        // reachable positions.
        p.simpler = [](const std::string &b) {
            std::vector<std::string> s;
            for (int i = 0; i < 9; ++i)
                if (b[i] != '.') {
                    std::string c = b;
                    c[i] = '.';
                    s.push_back(c);
                }
            return s;
        };
        t.push_back(p);
    }
    {
        Problem p{"walk", "walk_count", "", "walk_validate", "walk", {"walk_gen"}, walk_tests, {}, {}, {}, {}, {}, 0};
        p.invalid = [](const std::string &s) {
            return plus(common_faults(s), {
                {"length-past-limit", replace_first(s, "1 3 1\n", "1 3 10001\n")},
                {"length-zero", replace_first(s, "1 3 1\n", "1 3 0\n")},
                {"nodes-past-limit", replace_first(s, "4 4\n", "1001 4\n")},
                {"one-node", "1 0\n0\n"},
                {"repeated-edge", replace_first(replace_first(s, "4 4\n", "4 5\n"), "0\n", "3 1 1\n0\n")},
                {"self-loop", replace_first(replace_first(s, "4 4\n", "4 5\n"), "0\n", "3 3 1\n0\n")},
                {"node-past-n", replace_first(s, "1 3 1\n", "1 5 1\n")},
                {"missing-terminator", drop_last_line(s)},
                {"after-terminator", s + "0\n"},
                {"edges-too-many", replace_first(s, "4 4\n", "4 7\n")},
            });
        };
        // 31 diamonds give 2^31 = 2147483648 routes, one more than the limit in the expected
        // message, whereas the 30 diamonds among the regular tests still fit.
        Graph d31 = diamonds(31);
        p.probes = {{"walk_count", "count-past-limit", d31.text() + "0\n", -1, 6, "2147483648\n", q},
                    {"walk_count", "nodes-past-limit", "1001 0\n0\n", 2, 0, "", "walk_count:"},
                    {"walk_count", "no-terminator", "2 1\n1 2 3\n", 2, 0, "1\nbad eof 2 1\n", ""}};
        t.push_back(p);
    }
    {
        Problem p{"crossing", "crossing_solve", "", "crossing_validate", "crossing", {"crossing_judge", "crossing_output_validator"},
                  crossing_tests, {}, {}, {}, {}, {}, 0};
        p.invalid = [](const std::string &s) {
            // Writes 1001 people with exactly 1001 times, so the count is over the limit but
            // agrees with the list.
            std::string many = "1001\n1";
            for (int i = 1; i < 1001; ++i) many += " 1";
            return plus(common_faults(s), {
                {"count-past-limit", many + "\n"},
                {"time-past-limit", replace_first(s, "10\n", "101\n")},
                {"time-zero", replace_first(s, "1 ", "0 ")},
                {"count-too-large", replace_first(s, "4\n", "5\n")},
                {"times-on-two-lines", replace_first(s, "2 ", "2\n")},
            });
        };
        p.probes = {{"crossing_solve", "time-past-limit", "1\n101\n", 2, 0, "", "crossing_solve:"}};
        t.push_back(p);
    }
    {
        Problem p{"tiling", "tiling_dp", "tiling_rec", "tiling_validate", "tiling", {}, tiling_tests, {}, {}, {}, {}, {}, 60};
        p.invalid = [](const std::string &s) {
            return plus(common_faults(s), {
                {"n-past-limit", s + "31\n"},
                {"n-negative", "-2\n" + s},
                {"empty", ""},
                {"two-on-a-line", replace_first(s, "\n", " 2\n")},
            });
        };
        // The two programs are probed at different widths, 31 and 32, as each is expected to stop
        // at its own limit. The leading 2 shows that the answer 3 is still printed first.
        p.probes = {{"tiling_rec", "n-past-limit", "2\n31\n", -1, 6, "3\n", "n <= 30"},
                    {"tiling_dp", "n-past-table", "2\n32\n", 2, 0, "3\n", "tiling_dp:"}};
        p.random_case = [](Rng &r) { return std::to_string(r.range(0, 30)); };
        p.assemble = [](const std::vector<std::string> &v) { return lines_of(v); };
        p.simpler = [](const std::string &c) { return smaller_numbers(std::stoll(c), 0, 0); };
        t.push_back(p);
    }
    {
        Problem p{"fact", "fact_table", "fact_scan", "fact_validate", "fact", {}, fact_tests, {}, {}, {}, {}, {}, 20};
        p.invalid = [](const std::string &s) {
            return plus(common_faults(s), {
                {"year-past-limit", replace_first(s, "2160\n", "2161\n")},
                {"year-before-limit", replace_first(s, "1960\n", "1959\n")},
                {"missing-terminator", drop_last_line(s)},
                {"after-terminator", s + "1960\n"},
            });
        };
        // The two programs refuse different years: one is probed just below the range at 1959, the
        // other only at 1939.
        p.probes = {{"fact_table", "year-before-limit", "1960\n1959\n0\n", -1, 6, "3\n", "1960 <= n && n <= 2160"},
                    {"fact_scan", "year-before-scan", "1960\n1939\n0\n", 2, 0, "3\n", "fact_scan:"},
                    {"fact_table", "missing-terminator", "1960\n", 2, 0, "3\n", "fact_table:"}};
        p.random_case = [](Rng &r) { return std::to_string(r.range(1960, 2160)); };
        p.assemble = [](const std::vector<std::string> &v) { return lines_of(v, "0\n"); };
        p.simpler = [](const std::string &c) {
            long long y = std::stoll(c);
            std::vector<std::string> s;
            // Tries the first year, the start of the decade and the year before: 1987 gives 1960,
            // 1980 and 1986. Candidates are strictly earlier and not before 1960, so shrinking
            // ends there.
            for (long long x : {1960LL, y - y % 10, y - 1})
                if (x >= 1960 && x < y) s.push_back(std::to_string(x));
            return s;
        };
        t.push_back(p);
    }
    {
        Problem p{"quota", "quota_check", "", "quota_validate", "quota", {}, quota_tests, {}, {}, {}, {}, {}, 0};
        p.invalid = [](const std::string &s) {
            return plus(common_faults(s), {
                {"item-past-limit", replace_first(s, "1 1 5\n", "1 1 20000\n")},
                {"taken-past-limit", replace_first(s, "\n5\n", "\n20000\n")},
                {"missing-terminator", drop_last_line(s)},
                {"after-terminator", s + "1 0\n5\n0\n"},
                {"too-few-members", replace_first(s, "1 1 5\n", "2 1 5\n")},
            });
        };
        p.probes = {{"quota_check", "item-past-limit", "1 1\n5\n1 1 20000\n0\n", 2, 0, "", "quota_check:"}};
        t.push_back(p);
    }
    {
        Problem p{"span", "span_extremes", "", "span_validate", "span", {}, span_tests, {}, {}, {}, {}, {}, 0};
        p.invalid = [](const std::string &s) {
            return plus(common_faults(s), {
                {"position-past-length", replace_first(s, "7\n", "11\n")},
                {"position-negative", replace_first(s, "2 ", "-2 ")},
                {"cases-too-many", replace_first(s, "1\n", "2\n")},
                {"positions-too-few", replace_first(s, "10 3\n", "10 4\n")},
                {"empty-positions-line", "1\n10 0\n\n"},
            });
        };
        // The second case announces two positions but holds one. The first, length 10 with a
        // position at 3, is complete, so its answer "3 7" is expected before the failure.
        p.probes = {{"span_extremes", "case-cut-short", "2\n10 1\n3\n10 2\n1\n", 2, 0, "3 7\n", "span_extremes:"}};
        t.push_back(p);
    }
    {
        Problem p{"power", "power_divide", "power_search", "power_validate", "power", {}, power_tests, {}, {}, {}, {}, {}, 100};
        p.invalid = [](const std::string &s) {
            return plus(common_faults(s), {
                {"value-past-limit", replace_first(s, "64\n", "2147483648\n")},
                {"value-below-limit", replace_first(s, "-8\n", "-2147483649\n")},
                {"zero-inside", replace_first(s, "4\n", "0\n4\n")},
                {"missing-terminator", drop_last_line(s)},
                {"after-terminator", s + "4\n"},
                {"plus-sign", replace_first(s, "4\n", "+4\n")},
                {"minus-zero", replace_first(s, "\n0\n", "\n-0\n")},
            });
        };
        // The same unterminated input has two expected outcomes: power_search prints its answer
        // and then fails, while power_divide accepts the end of the file and ends with status 0.
        p.probes = {{"power_search", "missing-terminator", "8\n", 2, 0, "3\nmissing delimter\n", ""},
                    {"power_divide", "missing-terminator", "8\n", 0, 0, "3\n", ""}};
        p.random_case = [](Rng &r) { return std::to_string(power_random(r)); };
        p.assemble = [](const std::vector<std::string> &v) { return lines_of(v, "0\n"); };
        // Shrinking aims first at 4, the smallest square above 1. The floor is the lowest 32-bit
        // value, so negative candidates are kept.
        p.simpler = [](const std::string &c) { return smaller_numbers(std::stoll(c), 4, -2147483648LL); };
        t.push_back(p);
    }
    return t;
}

}  // namespace

const std::vector<Problem> &problem_table() {
    // Built once, on the first call, and kept until the program ends, so references and pointers
    // into it stay valid between calls.
    static const std::vector<Problem> table = make_table();
    return table;
}

// Returns null for an unknown name, so callers must check. The match is exact, and the pointer
// refers to the shared table and must not be freed.
const Problem *find_problem(const std::string &name) {
    for (auto &p : problem_table())
        if (p.name == name) return &p;
    return nullptr;
}
