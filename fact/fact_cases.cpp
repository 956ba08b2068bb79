// fact_cases: writes one test input of the factorial word-size problem, years one per line
// then the terminating 0.
//   fact_cases every-year                        every year from 1960 to 2160, in order
//   fact_cases random --seed TEXT --count N      N years drawn uniformly from 1960 to 2160
// The output depends on the arguments alone; a run costs one line per year. Arguments it
// cannot serve are refused (exit 2).
#include "generate.h"

#include <map>
#include <string>
#include <vector>

static const char *tool = "fact_cases";
static const int first_year = 1960, last_year = 2160;
static std::map<std::string, std::string> options;  // "--name value" pairs after the command

// Every one of `names` exactly once, and nothing else.
static void read_options(int argc, char **argv, const std::vector<std::string> &names) {
    for (int i = 2; i < argc; i += 2) {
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
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "every-year") {
        read_options(argc, argv, {});
        for (int y = first_year; y <= last_year; ++y) std::printf("%d\n", y);
    } else if (what == "random") {
        read_options(argc, argv, {"seed", "count"});
        Rng rng(seed_of(options["seed"]));
        long long count = generator_number(tool, "--count", options["count"].c_str(), 0, 10000000);
        for (long long i = 0; i < count; ++i) std::printf("%lld\n", static_cast<long long>(rng.range(first_year, last_year)));
    } else {
        generator_refuse(tool, "usage: fact_cases every-year | random --seed TEXT --count N");
    }
    std::printf("0\n");
    return 0;
}
