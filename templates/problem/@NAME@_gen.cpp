// @NAME@_gen: one input of the largest-of-a-list problem. `--seed TEXT --count N` writes N
// numbers (1..1000) drawn from -10^9..10^9, the same for the same arguments everywhere.
#include "generate.h"

static const char *tool = "@NAME@_gen";

int main(int argc, char **argv) {
    Options o(tool, argc, argv, 1);
    Rng rng(seed_of(o.text("seed")));
    long long count = o.number("count", 1, 1000);
    o.end();
    std::printf("%lld\n", count);
    for (long long i = 0; i < count; ++i) std::printf("%s%lld", i ? " " : "", static_cast<long long>(rng.range(-1000000000, 1000000000)));
    std::printf("\n");
    return generator_done(tool);
}
