// span_cases: writes one test input of the segment-extremes problem: the case count, then per
// case "L N" and the N positions on one line. One seeded stream makes two tests in turn, so
// that each keeps its numbers whichever is asked for:
//   span_cases --seed TEXT --many M --long P --print many|long
// many: M cases of up to 8 positions, half of them on short segments (L up to 20, where
// positions meet the ends and the midpoint) and half anywhere in the 32-bit range; long: one
// case of P positions on a segment of length 10^9. The stream draws the many cases before the
// long one, so a run costs M short cases and at most P positions; the output depends on the
// arguments alone. Arguments it cannot serve are refused (exit 2).
#include "generate.h"

#include <string>
#include <vector>

static const char *tool = "span_cases";

static std::string case_text(long long L, const std::vector<long long> &x) {
    std::string s = std::to_string(L) + " " + std::to_string(x.size()) + "\n";
    if (x.empty()) return s;
    for (size_t i = 0; i < x.size(); ++i) s += (i ? " " : "") + std::to_string(x[i]);
    return s + "\n";
}

int main(int argc, char **argv) {
    Options o(tool, argc, argv, 1);
    Rng rng(seed_of(o.text("seed")));
    long long many = o.number("many", 0, 1000000);
    long long positions = o.number("long", 0, 10000000);
    std::string print = o.text("print");
    o.end();
    if (print != "many" && print != "long") generator_refuse(tool, "--print must be many or long, not '" + print + "'");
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
