// span_cases: writes one test input of the segment-extremes problem: the case count, then per
// case "L N" and the N positions on one line. One seeded stream makes two tests in turn, so
// that each keeps its numbers whichever is asked for:
//   span_cases --seed TEXT --many M --long P --print many|long
// many: M cases of up to 8 positions, half of them on short segments (L up to 20, where
// positions meet the ends and the midpoint) and half anywhere in the 32-bit range; long: one
// case of P positions on a segment of length 10^9. The stream draws the many cases before the
// long one, so a run costs M short cases and at most P positions; the output depends on the
// arguments alone.
//   span_cases --seed TEXT --print extreme
// extreme (a stream of its own): cases at the ends, the largest first so that a later small one
// trips on maxima kept from it: 200000 marks all at 2^31 - 1 on the longest segment, marks
// around the middle of it and one short of its end, a length of 2^24 + 1 (the first that single
// precision rounds), the exact middle of 2^31 - 2, a drawn segment near 2^31 with drawn marks,
// then lengths 0 and 1 and the longest segment without marks.
// Arguments it cannot serve are refused (exit 2).
#include "generate.h"

#include <string>
#include <utility>
#include <vector>

static const char *tool = "span_cases";

static std::string case_text(long long L, const std::vector<long long> &x) {
    std::string s = std::to_string(L) + " " + std::to_string(x.size()) + "\n";
    if (x.empty()) return s;
    for (size_t i = 0; i < x.size(); ++i) s += (i ? " " : "") + std::to_string(x[i]);
    return s + "\n";
}

static void extreme(Rng &rng) {
    const long long top = 2147483647;
    long long drawn = rng.range(top - (1 << 20), top);
    std::vector<long long> marks(static_cast<size_t>(rng.range(1, 8)));
    for (auto &v : marks) v = rng.range(0, drawn);
    std::vector<std::pair<long long, std::vector<long long>>> cases = {
        {top, std::vector<long long>(200000, top)},
        {top, {1073741823, 1073741824, top - 1}},
        {16777217, {0}},
        {top - 1, {1073741823}},
        {drawn, marks},
        {0, {0}},
        {1, {}},
        {top, {}},
    };
    std::printf("%zu\n", cases.size());
    for (auto &c : cases) std::fputs(case_text(c.first, c.second).c_str(), stdout);
}

int main(int argc, char **argv) {
    Options o(tool, argc, argv, 1);
    Rng rng(seed_of(o.text("seed")));
    std::string print = o.text("print");
    if (print == "extreme") {
        o.end();
        extreme(rng);
        return generator_done(tool);
    }
    long long many = o.number("many", 0, 1000000);
    long long positions = o.number("long", 0, 10000000);
    o.end();
    if (print != "many" && print != "long") generator_refuse(tool, "--print must be many, long or extreme, not '" + print + "'");
    if (print == "many") std::printf("%lld\n", many);
    for (long long i = 0; i < many; ++i) {
        long long L = rng.range(0, 1) ? rng.range(0, 20) : rng.range(0, 2147483647);
        std::vector<long long> x(static_cast<size_t>(rng.range(0, 8)));
        for (auto &v : x) v = rng.range(0, L);
        if (print == "many") std::fputs(case_text(L, x).c_str(), stdout);
    }
    if (print == "long") {
        std::vector<long long> x(static_cast<size_t>(positions));
        for (auto &v : x) v = rng.range(0, 1000000000);
        std::printf("1\n%s", case_text(1000000000, x).c_str());
    }
    return generator_done(tool);
}
