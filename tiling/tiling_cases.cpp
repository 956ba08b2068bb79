// tiling_cases: the built test inputs of the tilings problem, one n a line on stdout.
//   tiling_cases range --from A --to B --step S   A, A + S, .. while at most B (0 <= A, B <= 30, S 1..30)
//   tiling_cases random --seed TEXT --count N     N values (0..1000000) of n from 0 to 30, drawn from
//                                                 generate.h's stream seeded with seed_of(TEXT) alone
// Bad arguments: one line on stderr, exit 2. Linear in the output.
#include "generate.h"

#include <string>
#include <vector>

static const char *const TOOL = "tiling_cases";

// The values of the "--NAME VALUE" pairs after the subcommand: each of `names` once, any order.
static std::vector<std::string> options(int argc, char **argv, const std::vector<std::string> &names) {
    std::vector<std::string> value(names.size());
    std::vector<bool> seen(names.size(), false);
    for (int i = 2; i < argc; i += 2) {
        size_t k = 0;
        while (k < names.size() && "--" + names[k] != argv[i]) ++k;
        if (k == names.size()) generator_refuse(TOOL, std::string("unknown option '") + argv[i] + "'");
        if (seen[k]) generator_refuse(TOOL, "--" + names[k] + " given twice");
        if (i + 1 == argc) generator_refuse(TOOL, "--" + names[k] + " needs a value");
        value[k] = argv[i + 1];
        seen[k] = true;
    }
    for (size_t k = 0; k < names.size(); ++k)
        if (!seen[k]) generator_refuse(TOOL, std::string(argv[1]) + " needs --" + names[k]);
    return value;
}

int main(int argc, char **argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "range") {
        auto v = options(argc, argv, {"from", "to", "step"});
        long long from = generator_number(TOOL, "--from", v[0].c_str(), 0, 30);
        long long to = generator_number(TOOL, "--to", v[1].c_str(), 0, 30);
        long long step = generator_number(TOOL, "--step", v[2].c_str(), 1, 30);
        for (long long n = from; n <= to; n += step) std::printf("%lld\n", n);
    } else if (what == "random") {
        auto v = options(argc, argv, {"seed", "count"});
        long long count = generator_number(TOOL, "--count", v[1].c_str(), 0, 1000000);
        Rng rng(seed_of(v[0]));
        for (long long i = 0; i < count; ++i) std::printf("%lld\n", static_cast<long long>(rng.range(0, 30)));
    } else {
        generator_refuse(TOOL, "usage: tiling_cases range --from A --to B --step S | random --seed TEXT --count N");
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) generator_refuse(TOOL, "cannot write the values");
    return 0;
}
