// crossing_cases: the built test inputs of the crossing problem, one input (the count, then the
// crossing times on one line) on stdout.
//   crossing_cases same --count N --time T              N people (0..100000) who each take T (1..100)
//   crossing_cases stride --count N --step S            person i of 1..N takes (i * S) mod 100 + 1 (S 0..100)
//   crossing_cases random --seed TEXT --count N         N times from 1 to 100, drawn from generate.h's
//                                                       stream seeded with seed_of(TEXT)
//   crossing_cases extreme --seed TEXT                  1000 people, the most allowed, at the ends of
//                                                       the times: a drawn 1 to 10 of them take 1, one
//                                                       takes 2, the rest 100, in drawn order
// Bad arguments: one line on stderr, exit 2. Linear in the output.
#include "generate.h"

#include <string>
#include <vector>

static const char *const TOOL = "crossing_cases";

int main(int argc, char **argv) {
    std::string what = argc > 1 ? argv[1] : "";
    std::vector<long long> times;
    if (what == "same") {
        Options o(TOOL, argc, argv, 2);
        long long n = o.number("count", 0, 100000), time = o.number("time", 1, 100);
        o.end();
        times.assign(static_cast<size_t>(n), time);
    } else if (what == "stride") {
        Options o(TOOL, argc, argv, 2);
        long long n = o.number("count", 0, 100000), step = o.number("step", 0, 100);
        o.end();
        for (long long i = 1; i <= n; ++i) times.push_back(i * step % 100 + 1);
    } else if (what == "random") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        long long n = o.number("count", 0, 100000);
        o.end();
        for (long long i = 0; i < n; ++i) times.push_back(rng.range(1, 100));
    } else if (what == "extreme") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        o.end();
        long long ones = rng.range(1, 10);
        times.assign(1000, 100);
        for (long long i = 0; i < ones; ++i) times[static_cast<size_t>(i)] = 1;
        times[static_cast<size_t>(ones)] = 2;
        shuffle(rng, times);
    } else {
        generator_refuse(TOOL, "usage: crossing_cases same --count N --time T | stride --count N --step S | "
                               "random --seed TEXT --count N | extreme --seed TEXT");
    }
    std::string s = std::to_string(times.size()) + "\n";
    for (size_t i = 0; i < times.size(); ++i) s += (i ? " " : "") + std::to_string(times[i]);
    if (!times.empty()) s += "\n";
    std::fwrite(s.data(), 1, s.size(), stdout);
    return generator_done(TOOL);
}
