// power_cases: writes one test input of the perfect-power problem, nonzero values one per line
// then the terminating 0.
//   power_cases domain --part P --of N       part P (1 to N) of the values where answers
//                                            change: every power b^p of the 32-bit range, its
//                                            neighbours and their negatives, and the ends of
//                                            the range; dealt round-robin so the parts cost alike
//   power_cases uniform --seed TEXT --count C --print wide|narrow
//                                            one stream of C pairs, a value of the whole range
//                                            and one within 100000 of 0; prints one side
//   power_cases mixed --seed TEXT --count C  C values, half of them powers or their neighbours
//   power_cases extreme --seed TEXT          the ends of the range and their neighbours, the
//                                            largest power of every exponent of either sign with
//                                            its neighbours, 2^24 and 2^k - 1 and 2^k + 1 past it
//                                            (single precision rounds them to a power), each large
//                                            value followed by a small power so that nothing kept
//                                            from it goes unseen, then 100 drawn squares, cubes and
//                                            fifth powers of large bases and their neighbours
// A zero drawn becomes another small value. The output depends on the arguments alone; the
// domain costs about 286000 values before one part is printed, the others a line per value.
// Arguments it cannot serve are refused (exit 2).
#include "generate.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

static const char *tool = "power_cases";
static const long long lo = -2147483648LL, hi = 2147483647LL;

static std::vector<long long> domain() {
    std::set<long long> v = {1, -1, 2, -2, 3, -3, hi, hi - 1, lo, lo + 1};
    // Up to 2^31, so that -2^31 and its neighbours come in too.
    for (long long b = 2; b * b <= 2147483648LL; ++b)
        for (long long p = b * b; p <= 2147483648LL; p *= b)
            for (long long d = -1; d <= 1; ++d)
                for (long long x : {p + d, -(p + d)})
                    if (x != 0 && x >= lo && x <= hi) v.insert(x);
    return {v.begin(), v.end()};
}

// A value of the whole range, a small one, or a power of a random base or a neighbour of it.
static long long mixed(Rng &rng) {
    switch (rng.range(0, 3)) {
    case 0: {
        long long x = rng.range(lo, hi);
        return x ? x : 7;
    }
    case 1: return rng.range(1, 1000) * (rng.range(0, 1) ? 1 : -1);
    default: {
        long long b = rng.range(2, 1300), p = b;
        int e = static_cast<int>(rng.range(2, 31));
        for (int i = 1; i < e && p * b <= 2147483648LL; ++i) p *= b;
        long long x = (rng.range(0, 1) ? p : -p) + rng.range(-1, 1);
        return (x == 0 || x > hi || x < lo) ? 5 : x;
    }
    }
}

// b^p, or 2^31 + 1 once the product passes 2^31.
static long long capped(long long b, int p) {
    long long v = 1;
    for (int i = 0; i < p && v <= 2147483648LL; ++i) v *= b;
    return std::min(v, 2147483649LL);
}

static std::vector<long long> extreme(Rng &rng) {
    std::vector<long long> big = {lo, lo + 1, hi, hi - 1, -hi + 1};
    for (int p = 2; p <= 31; ++p) {
        long long b = 2;
        while (capped(b + 1, p) <= 2147483648LL) ++b;
        long long v = capped(b, p);
        for (long long d = -1; d <= 1; ++d) big.insert(big.end(), {v + d, -(v + d)});
    }
    for (int k = 24; k <= 30; ++k) big.insert(big.end(), {1LL << k, (1LL << k) - 1, (1LL << k) + 1, -((1LL << k) + 1)});
    std::vector<long long> out;
    const long long small[] = {4, -8, 16, -32, 9, 1, -1, 2};
    for (long long x : big)
        if (x >= lo && x <= hi) out.insert(out.end(), {x, small[out.size() / 2 % 8]});
    for (int i = 0; i < 100; ++i) {
        int e = i % 3 == 0 ? 2 : i % 3 == 1 ? 3 : 5;
        long long top = e == 2 ? 46340 : e == 3 ? 1290 : 73, v = capped(rng.range(top / 2, top), e);
        long long x = (rng.range(0, 1) ? v : -v) + rng.range(-1, 1);
        out.push_back(x == 0 ? 3 : x);
    }
    return out;
}

int main(int argc, char **argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "domain") {
        Options o(tool, argc, argv, 2);
        long long of = o.number("of", 1, 1000);
        long long part = o.number("part", 1, of);
        o.end();
        auto all = domain();
        for (size_t i = static_cast<size_t>(part - 1); i < all.size(); i += static_cast<size_t>(of)) std::printf("%lld\n", all[i]);
    } else if (what == "uniform") {
        Options o(tool, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        long long count = o.number("count", 0, 10000000);
        std::string print = o.text("print");
        o.end();
        if (print != "wide" && print != "narrow") generator_refuse(tool, "--print must be wide or narrow, not '" + print + "'");
        for (long long i = 0; i < count; ++i) {
            long long x = rng.range(lo, hi), y = rng.range(-100000, 100000);
            std::printf("%lld\n", print == "wide" ? (x ? x : 1) : (y ? y : 1));
        }
    } else if (what == "mixed") {
        Options o(tool, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        long long count = o.number("count", 0, 10000000);
        o.end();
        for (long long i = 0; i < count; ++i) std::printf("%lld\n", mixed(rng));
    } else if (what == "extreme") {
        Options o(tool, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        o.end();
        for (long long x : extreme(rng)) std::printf("%lld\n", x);
    } else {
        generator_refuse(tool, "usage: power_cases domain --part P --of N | uniform --seed TEXT --count C --print wide|narrow"
                               " | mixed --seed TEXT --count C | extreme --seed TEXT");
    }
    std::printf("0\n");
    return generator_done(tool);
}
