// crossing_cases: the built test inputs of the crossing problem, one input (the count, then the
// crossing times on one line) on stdout.
//   crossing_cases same --count N --time T              N people (0..100000) who each take T (1..100)
//   crossing_cases stride --count N --step S            person i of 1..N takes (i * S) mod 100 + 1 (S 0..100)
//   crossing_cases random --seed TEXT --count N [--skip K]
//                                                       N times from 1 to 100, drawn from generate.h's
//                                                       stream seeded with seed_of(TEXT) after K draws
//                                                       (default 0) are thrown away
// --skip lets tests that once shared one stream keep their numbers: each skips the draws of the
// tests before it. Bad arguments: one line on stderr, exit 2. Linear in the output and in K.
#include "generate.h"

#include <string>
#include <vector>

static const char *const TOOL = "crossing_cases";

struct Option {
    std::string name;
    const char *fallback;  // nullptr: the option must be given
};

// The values of the "--NAME VALUE" pairs after the subcommand: each option once, any order.
static std::vector<std::string> options(int argc, char **argv, const std::vector<Option> &known) {
    std::vector<std::string> value(known.size());
    std::vector<bool> seen(known.size(), false);
    for (int i = 2; i < argc; i += 2) {
        size_t k = 0;
        while (k < known.size() && "--" + known[k].name != argv[i]) ++k;
        if (k == known.size()) generator_refuse(TOOL, std::string("unknown option '") + argv[i] + "'");
        if (seen[k]) generator_refuse(TOOL, "--" + known[k].name + " given twice");
        if (i + 1 == argc) generator_refuse(TOOL, "--" + known[k].name + " needs a value");
        value[k] = argv[i + 1];
        seen[k] = true;
    }
    for (size_t k = 0; k < known.size(); ++k)
        if (!seen[k]) {
            if (!known[k].fallback) generator_refuse(TOOL, std::string(argv[1]) + " needs --" + known[k].name);
            value[k] = known[k].fallback;
        }
    return value;
}

static long long count_of(const std::string &text) { return generator_number(TOOL, "--count", text.c_str(), 0, 100000); }

int main(int argc, char **argv) {
    std::string what = argc > 1 ? argv[1] : "";
    std::vector<long long> times;
    if (what == "same") {
        auto v = options(argc, argv, {{"count", nullptr}, {"time", nullptr}});
        times.assign(static_cast<size_t>(count_of(v[0])), generator_number(TOOL, "--time", v[1].c_str(), 1, 100));
    } else if (what == "stride") {
        auto v = options(argc, argv, {{"count", nullptr}, {"step", nullptr}});
        long long n = count_of(v[0]), step = generator_number(TOOL, "--step", v[1].c_str(), 0, 100);
        for (long long i = 1; i <= n; ++i) times.push_back(i * step % 100 + 1);
    } else if (what == "random") {
        auto v = options(argc, argv, {{"seed", nullptr}, {"count", nullptr}, {"skip", "0"}});
        long long n = count_of(v[1]), skip = generator_number(TOOL, "--skip", v[2].c_str(), 0, 10000000);
        Rng rng(seed_of(v[0]));
        for (long long i = 0; i < skip; ++i) rng.range(1, 100);
        for (long long i = 0; i < n; ++i) times.push_back(rng.range(1, 100));
    } else {
        generator_refuse(TOOL, "usage: crossing_cases same --count N --time T | stride --count N --step S | "
                               "random --seed TEXT --count N [--skip K]");
    }
    std::string s = std::to_string(times.size()) + "\n";
    for (size_t i = 0; i < times.size(); ++i) s += (i ? " " : "") + std::to_string(times[i]);
    if (!times.empty()) s += "\n";
    std::fwrite(s.data(), 1, s.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) generator_refuse(TOOL, "cannot write the input");
    return 0;
}
