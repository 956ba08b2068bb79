// quota_cases: writes one test input of the requirement-quota problem, its cases then the
// terminating 0. One seeded stream makes three tests in turn, so that each keeps its numbers
// whichever is asked for:
//   quota_cases --seed TEXT --small S --wide W --print small|wide|largest
// small: S cases of at most 5 taken items, 4 categories and 5 members, items below 12, so that
// members are often taken and quotas fall on both sides; wide: W cases of up to 500 taken items,
// 50 categories and 200 members over all 20000 items; largest: one case of 19999 taken items
// and 1000 categories of 20 members. The stream draws every case before the one printed, so a
// run costs at most S + W cases and the largest; the output depends on the arguments alone.
//   quota_cases --seed TEXT --print extreme
// extreme (a stream of its own): cases at the ends of the limits, each decided by one of them:
// 60000 taken items, every item once and item 19999 40000 times more, with a category listing
// 19999 70000 times and one listing item 0 256 times, each quota met exactly (a count of
// repeats past a byte or 16 bits); then a case that takes only item 0 and lists items 5000 to
// 19999 for a quota of 1, short unless the first case's marks were left behind; the largest
// quota; 255 and 257 repeats; 100000 empty categories. The seed draws the orders.
// Arguments it cannot serve are refused (exit 2).
#include "generate.h"

#include <string>
#include <utility>
#include <vector>

static const char *tool = "quota_cases";
static const int items = 20000;  // item numbers run below this

struct Case {
    std::vector<int> taken;
    std::vector<std::pair<int, std::vector<int>>> cats;  // quota, members
};

static std::string text(const Case &c) {
    std::string s = std::to_string(c.taken.size()) + " " + std::to_string(c.cats.size()) + "\n";
    for (size_t i = 0; i < c.taken.size(); ++i) s += (i ? " " : "") + std::to_string(c.taken[i]);
    s += "\n";
    for (auto &cat : c.cats) {
        s += std::to_string(cat.second.size()) + " " + std::to_string(cat.first);
        for (int m : cat.second) s += " " + std::to_string(m);
        s += "\n";
    }
    return s;
}

// Quotas run up to one past the member count, so that some categories cannot be met.
static Case random_case(Rng &rng, int max_taken, int max_cats, int max_members, int item_limit) {
    Case c;
    int k = static_cast<int>(rng.range(1, max_taken));
    for (int i = 0; i < k; ++i) c.taken.push_back(static_cast<int>(rng.range(0, item_limit - 1)));
    int m = static_cast<int>(rng.range(0, max_cats));
    for (int i = 0; i < m; ++i) {
        int members = static_cast<int>(rng.range(0, max_members));
        std::vector<int> v;
        for (int j = 0; j < members; ++j) v.push_back(static_cast<int>(rng.range(0, item_limit - 1)));
        c.cats.push_back({static_cast<int>(rng.range(0, members + 1)), v});
    }
    return c;
}

// Every item but one is taken (item i * 7 mod 20000 visits them all); quotas from 15 to 21
// of 20 random members put met and short categories in one big case.
static Case largest_case(Rng &rng) {
    Case c;
    for (int i = 0; i < items - 1; ++i) c.taken.push_back(i * 7 % items);
    for (int i = 0; i < 1000; ++i) {
        std::vector<int> v;
        for (int j = 0; j < 20; ++j) v.push_back(static_cast<int>(rng.range(0, items - 1)));
        c.cats.push_back({static_cast<int>(rng.range(15, 21)), v});
    }
    return c;
}

static std::vector<int> repeated(int item, int times) { return std::vector<int>(static_cast<size_t>(times), item); }

static std::vector<Case> extreme_cases(Rng &rng) {
    std::vector<Case> cases(6);
    Case &most = cases[0];
    for (int i = 0; i < items; ++i) most.taken.push_back(i);
    for (int i = 0; i < 40000; ++i) most.taken.push_back(items - 1);
    shuffle(rng, most.taken);
    std::vector<int> every;
    for (int i = 0; i < items; ++i) every.push_back(i);
    shuffle(rng, every);
    most.cats = {{70000, repeated(items - 1, 70000)}, {256, repeated(0, 256)}, {items, every}};
    shuffle(rng, most.cats);

    Case &left = cases[1];
    left.taken = {0};
    std::vector<int> high;
    for (int i = 5000; i < items; ++i) high.push_back(i);
    shuffle(rng, high);
    left.cats = {{1, {0}}, {1, high}};
    shuffle(rng, left.cats);

    cases[2] = {{items - 1}, {{2147483647, {}}}};
    cases[3] = {{items - 1}, {}};
    cases[4] = {{7}, {{255, repeated(7, 255)}, {257, repeated(7, 257)}}};
    cases[5] = {{items - 1}, std::vector<std::pair<int, std::vector<int>>>(100000, {0, {}})};
    return cases;
}

int main(int argc, char **argv) {
    Options o(tool, argc, argv, 1);
    Rng rng(seed_of(o.text("seed")));
    std::string print = o.text("print");
    if (print == "extreme") {
        o.end();
        for (auto &c : extreme_cases(rng)) std::fputs(text(c).c_str(), stdout);
        std::printf("0\n");
        return generator_done(tool);
    }
    long long small = o.number("small", 0, 1000000);
    long long wide = o.number("wide", 0, 10000);
    o.end();
    if (print != "small" && print != "wide" && print != "largest")
        generator_refuse(tool, "--print must be small, wide, largest or extreme, not '" + print + "'");
    for (long long i = 0; i < small; ++i) {
        std::string s = text(random_case(rng, 5, 4, 5, 12));
        if (print == "small") std::fputs(s.c_str(), stdout);
    }
    if (print != "small") {
        for (long long i = 0; i < wide; ++i) {
            std::string s = text(random_case(rng, 500, 50, 200, items));
            if (print == "wide") std::fputs(s.c_str(), stdout);
        }
    }
    if (print == "largest") std::fputs(text(largest_case(rng)).c_str(), stdout);
    std::printf("0\n");
    return generator_done(tool);
}
