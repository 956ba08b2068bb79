// fact_cases: writes one test input of the factorial word-size problem, years one per line
// then the terminating 0.
//   fact_cases every-year                        every year from 1960 to 2160, in order
//   fact_cases random --seed TEXT --count N      N years drawn uniformly from 1960 to 2160
//   fact_cases extreme --seed TEXT               the ends, falling after rising: 2160 then 1960 ten
//                                                times, 2160 twenty times in a row (answers past
//                                                2^16, sums of logarithms up to 2^22), then ten
//                                                drawn years of the last decade, each followed by
//                                                one of the first
// The output depends on the arguments alone; a run costs one line per year. Arguments it
// cannot serve are refused (exit 2).
#include "generate.h"

#include <string>

static const char *tool = "fact_cases";
static const int first_year = 1960, last_year = 2160;

int main(int argc, char **argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "every-year") {
        Options(tool, argc, argv, 2).end();
        for (int y = first_year; y <= last_year; ++y) std::printf("%d\n", y);
    } else if (what == "random") {
        Options o(tool, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        long long count = o.number("count", 0, 10000000);
        o.end();
        for (long long i = 0; i < count; ++i) std::printf("%lld\n", static_cast<long long>(rng.range(first_year, last_year)));
    } else if (what == "extreme") {
        Options o(tool, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        o.end();
        for (int i = 0; i < 10; ++i) std::printf("%d\n%d\n", last_year, first_year);
        for (int i = 0; i < 20; ++i) std::printf("%d\n", last_year);
        for (int i = 0; i < 10; ++i)
            std::printf("%lld\n%lld\n", static_cast<long long>(rng.range(last_year - 10, last_year)),
                        static_cast<long long>(rng.range(first_year, first_year + 10)));
    } else {
        generator_refuse(tool, "usage: fact_cases every-year | random --seed TEXT --count N | extreme --seed TEXT");
    }
    std::printf("0\n");
    return generator_done(tool);
}
