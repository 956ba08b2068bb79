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

#include <map>
#include <string>
#include <vector>

static const char *tool = "span_cases";
static std::map<std::string, std::string> options;  // "--name value" pairs

static std::string case_text(long long L, const std::vector<long long> &x) {
    std::string s = std::to_string(L) + " " + std::to_string(x.size()) + "\n";
    if (x.empty()) return s;
    for (size_t i = 0; i < x.size(); ++i) s += (i ? " " : "") + std::to_string(x[i]);
    return s + "\n";
}

// Every one of `names` exactly once, and nothing else.
static void read_options(int argc, char **argv, const std::vector<std::string> &names) {
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        bool known = false;
        for (auto &n : names) known = known || name == "--" + n;
        if (!known || i + 1 >= argc || options.count(name.substr(2)))
            generator_refuse(tool, "unexpected argument '" + name + "'");
        options[name.substr(2)] = argv[i + 1];
    }
    for (auto &n : names)
        if (!options.count(n)) generator_refuse(tool, "needs --" + n);
}

int main(int argc, char **argv) {
    read_options(argc, argv, {"seed", "many", "long", "print"});
    Rng rng(seed_of(options["seed"]));
    long long many = generator_number(tool, "--many", options["many"].c_str(), 0, 1000000);
    long long positions = generator_number(tool, "--long", options["long"].c_str(), 0, 10000000);
    std::string print = options["print"];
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
    return 0;
}
