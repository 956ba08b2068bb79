// tiling_cases: the built test inputs of the tilings problem, one n a line on stdout.
//   tiling_cases range --from A --to B --step S   A, A + S, .. while at most B (0 <= A, B <= 30, S 1..30)
//   tiling_cases random --seed TEXT --count N     N values (0..1000000) of n from 0 to 30, drawn from
//                                                 generate.h's stream seeded with seed_of(TEXT) alone
//   tiling_cases extreme --seed TEXT              100000 values at the ends: 30 (299303201 tilings, past
//                                                 2^24 and no power of two) each followed by a drawn n,
//                                                 so a small board comes after the largest, then 30
//                                                 repeated, and 0, 1 and 29 to end
// Bad arguments: one line on stderr, exit 2. Linear in the output.
#include "generate.h"

#include <string>

static const char *const TOOL = "tiling_cases";

int main(int argc, char **argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "range") {
        Options o(TOOL, argc, argv, 2);
        long long from = o.number("from", 0, 30);
        long long to = o.number("to", 0, 30);
        long long step = o.number("step", 1, 30);
        o.end();
        for (long long n = from; n <= to; n += step) std::printf("%lld\n", n);
    } else if (what == "random") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        long long count = o.number("count", 0, 1000000);
        o.end();
        for (long long i = 0; i < count; ++i) std::printf("%lld\n", static_cast<long long>(rng.range(0, 30)));
    } else if (what == "extreme") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        o.end();
        for (int i = 0; i < 10000; ++i) std::printf("30\n%lld\n", static_cast<long long>(rng.range(0, 30)));
        for (int i = 0; i < 79997; ++i) std::printf("30\n");
        std::printf("0\n1\n29\n");
    } else {
        generator_refuse(TOOL, "usage: tiling_cases range --from A --to B --step S | random --seed TEXT --count N | "
                               "extreme --seed TEXT");
    }
    return generator_done(TOOL);
}
