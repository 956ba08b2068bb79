// The generators' shared stream and option reader (generate.h, in process), and the extreme
// inputs of every problem's generator (as processes, through the validator and a solution).
#include "generate.h"
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>

namespace {

// Checks the random stream and option reader in process, then runs the generators as separate
// programs. Tables of spans, bad options and extreme inputs feed parameterized tests, and each
// row's name becomes part of its test's name. Random tests draw from a stream seeded by a fixed
// word, and refusals are checked by exit status 2 and the text on stderr. For an extreme input,
// the generator's output goes first to the validator and then to the solution, whose answer lines
// are searched for the ones the row demands.
const int64_t lowest = std::numeric_limits<int64_t>::min(), highest = std::numeric_limits<int64_t>::max();

struct Span {
    const char *name;
    // Both ends are inclusive, so lo equal to hi is a span of one value.
    int64_t lo, hi;
};

// The spans that leave out one end hold 2^64 - 1 values, the largest count a 64-bit integer can
// hold; the whole range holds 2^64, a count that would wrap to 0.
const Span spans[] = {
    {"one_value", 7, 7},
    {"one_negative_value", -7, -7},
    {"coin", 0, 1},
    {"negative", -9, -3},
    {"across_zero", -4, 4},
    {"bottom_of_64_bits", lowest, lowest + 5},
    {"top_of_64_bits", highest - 5, highest},
    {"all_but_the_top", lowest, highest - 1},
    {"all_but_the_bottom", lowest + 1, highest},
    {"whole_64_bits", lowest, highest},
};

class RangeOf : public testing::TestWithParam<Span> {};

// Every draw lies in the span; a small span is covered end to end, a wide one reaches both of
// its outer quarters.
TEST_P(RangeOf, StaysInsideAndReachesBothEnds) {
    const Span &s = GetParam();
    Rng rng(seed_of(s.name));
    // Subtracted as unsigned because hi - lo overflows int64_t for the widest spans. From -4 to 4
    // this gives 8, and for the whole range 2^64 - 1.
    uint64_t width = static_cast<uint64_t>(s.hi) - static_cast<uint64_t>(s.lo);
    std::set<int64_t> seen;
    for (int i = 0; i < 20000; ++i) {
        int64_t v = rng.range(s.lo, s.hi);
        ASSERT_GE(v, s.lo);
        ASSERT_LE(v, s.hi);
        seen.insert(v);
    }
    // Width is one less than the number of values, so -4 to 4 must yield 9 distinct draws. With
    // 20000 draws, missing a value of such a small span is practically impossible for an even
    // stream.
    if (width < 64) {
        EXPECT_EQ(seen.size(), width + 1);
    } else {
        // The set is ordered, so its first and last elements are the smallest and largest draws.
        // Their distances to the ends are again taken unsigned to avoid overflow.
        EXPECT_LT(static_cast<uint64_t>(*seen.begin()) - static_cast<uint64_t>(s.lo), width / 4);
        EXPECT_LT(static_cast<uint64_t>(s.hi) - static_cast<uint64_t>(*seen.rbegin()), width / 4);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique
// within the suite, which a new row's name must respect.
INSTANTIATE_TEST_SUITE_P(Generate, RangeOf, testing::ValuesIn(spans),
                         [](const testing::TestParamInfo<Span> &i) { return std::string(i.param.name); });

TEST(Range, OverTheWhole64BitsIsTheStreamItself) {
    // Two streams with the same seed run in step, so range() must take exactly one next() per call
    // and pass its bits through unchanged; an extra draw would shift all later pairs.
    Rng a(seed_of("whole")), b(seed_of("whole"));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<uint64_t>(a.range(lowest, highest)), b.next());
}

// Three items have six orders: many shuffles reach each, and each keeps the items.
TEST(Shuffle, ReachesEveryOrderOfThreeAndKeepsTheItems) {
    Rng rng(seed_of("orders"));
    std::set<std::vector<int>> orders;
    // An even shuffle gives each order about 100 times in 600 rounds, so a missing order points to
    // bias, not bad luck.
    for (int i = 0; i < 600; ++i) {
        std::vector<int> v = {1, 2, 3};
        shuffle(rng, v);
        // A copy is sorted, since v must keep its shuffled order for the set below.
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3}));
        orders.insert(v);
    }
    EXPECT_EQ(orders.size(), 6u);
}

// Options read as a generator's main reads them: count in 0..10, then end().
struct BadOptions {
    const char *name;
    std::vector<std::string> args;
    // Used as a regular expression between ^ and a final line end, so special characters in a new
    // message would need escaping.
    const char *says;
};

const BadOptions bad_options[] = {
    {"not_an_option", {"count", "3"}, "gen: unexpected argument 'count'"},
    {"no_value", {"--count"}, "gen: --count needs a value"},
    {"given_twice", {"--count", "3", "--count", "4"}, "gen: --count given twice"},
    {"missing", {}, "gen: needs --count"},
    {"past_the_limit", {"--count", "11"}, "gen: --count must be a whole number from 0 to 10, not '11'"},
    {"not_whole", {"--count", "3x"}, "gen: --count must be a whole number from 0 to 10, not '3x'"},
    {"not_asked_for", {"--count", "3", "--size", "4"}, "gen: takes no --size"},
};

class OptionsRefuse : public testing::TestWithParam<BadOptions> {};

TEST_P(OptionsRefuse, WithOneLineAndStatus2) {
    std::vector<std::string> args = {"gen"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    std::vector<char *> argv;
    // The pointers refer into the strings of args, which must not be changed or resized from here
    // on.
    for (auto &a : args) argv.push_back(a.data());
    auto read = [&] {
        Options o("gen", static_cast<int>(argv.size()), argv.data(), 1);
        o.number("count", 0, 10);
        o.end();
        // Reached only if the options were accepted; status 0 then fails the expectation of 2.
        std::exit(0);
    };
    // The statement runs in a child process, so its exit does not end the test program. The
    // anchors make the message the whole of stderr.
    EXPECT_EXIT(read(), testing::ExitedWithCode(2), std::string("^") + GetParam().says + "\n$");
}

INSTANTIATE_TEST_SUITE_P(Generate, OptionsRefuse, testing::ValuesIn(bad_options),
                         [](const testing::TestParamInfo<BadOptions> &i) { return std::string(i.param.name); });

// A number past 64 bits is refused even where the range reaches the ends of 64 bits.
TEST(Generate, NumberPast64BitsIsRefused) {
    // One past each end of the signed range, then a number too large even for unsigned 64 bits.
    for (const char *text : {"9223372036854775808", "-9223372036854775809", "99999999999999999999"})
        EXPECT_EXIT(generator_number("gen", "--seed", text, LLONG_MIN, LLONG_MAX), testing::ExitedWithCode(2),
                    std::string("^gen: --seed must be a whole number from -9223372036854775808 to 9223372036854775807, not '") +
                        text + "'\n$");
    EXPECT_EQ(generator_number("gen", "--seed", "9223372036854775807", LLONG_MIN, LLONG_MAX), LLONG_MAX);
}

// A problem's extreme input: its generator command before the seed, the validator, the first
// solution, and answer lines it must bring out.
struct Extreme {
    const char *name, *generator;
    std::vector<std::string> args;  // the seed follows
    const char *validator, *solution;
    // Order does not matter here; an empty list asks only that the solution end with status 0.
    std::vector<std::string> answers;
};

const Extreme extremes[] = {
    {"ttt", "ttt_cases", {"extreme", "--seed"}, "ttt_validate", "ttt_reach", {"yes", "no"}},
    {"walk", "walk_cases", {"extreme", "--seed"}, "walk_validate", "walk_count", {"2147483647", "16777217", "0", "1"}},
    {"crossing", "crossing_cases", {"extreme", "--seed"}, "crossing_validate", "crossing_solve", {}},
    {"tiling", "tiling_cases", {"extreme", "--seed"}, "tiling_validate", "tiling_dp", {"299303201", "1", "0"}},
    {"fact", "fact_cases", {"extreme", "--seed"}, "fact_validate", "fact_table", {"254016", "3"}},
    {"quota", "quota_cases", {"--print", "extreme", "--seed"}, "quota_validate", "quota_check", {"yes", "no"}},
    {"span", "span_cases", {"--print", "extreme", "--seed"}, "span_validate", "span_extremes",
     {"0 2147483647", "1073741823 2147483646", "0 16777217", "1073741823 1073741823", "0 0"}},
    {"power", "power_cases", {"extreme", "--seed"}, "power_validate", "power_divide", {"31", "30", "24", "2", "1"}},
};

// The args of each row end in --seed, so the first element of `more` becomes the seed: {"one"}
// gives "--seed one". Anything after it is a further option.
Result generate(const Extreme &e, const std::vector<std::string> &more) {
    RunOptions o;
    o.args = e.args;
    o.args.insert(o.args.end(), more.begin(), more.end());
    return run(tool(e.generator), "", o);
}

class ExtremeInput : public testing::TestWithParam<Extreme> {};

// Valid, the same for a seed and another for another seed, and answered with what it is for.
TEST_P(ExtremeInput, IsValidSeededAndReachesItsAnswers) {
    const Extreme &e = GetParam();
    Result in = generate(e, {"one"});
    ASSERT_EQ(in.status, 0) << in;
    // The validator reports acceptance with status 42, so an ordinary 0 counts as a failure. The
    // second run, for the message, happens only when the check fails.
    EXPECT_EQ(run_tool(e.validator, in.out).status, 42) << run_tool(e.validator, in.out);
    EXPECT_EQ(generate(e, {"one"}).out, in.out);
    EXPECT_NE(generate(e, {"two"}).out, in.out);
    Result answer = run_tool(e.solution, in.out);
    ASSERT_EQ(answer.status, 0) << answer;
    std::set<std::string> lines;
    std::istringstream ss(answer.out);
    // Whole lines are compared, so an expected "1" is not met by "16777217".
    for (std::string line; std::getline(ss, line);) lines.insert(line);
    for (auto &a : e.answers) EXPECT_TRUE(lines.count(a)) << "no answer line '" << a << "'";
}

TEST_P(ExtremeInput, RefusesAnOptionItDoesNotTake) {
    // The seed is given properly, leaving --count as the only thing to refuse.
    Result r = generate(GetParam(), {"one", "--count", "5"});
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.out, "");
    // The mode appears in the message only when it is the first argument: "ttt_cases: extreme
    // takes no --count", but "quota_cases: takes no --count", where --print comes first.
    EXPECT_EQ(r.err, std::string(GetParam().generator) + ": " + (GetParam().args[0] == "extreme" ? "extreme " : "") +
                         "takes no --count\n");
}

INSTANTIATE_TEST_SUITE_P(Generate, ExtremeInput, testing::ValuesIn(extremes),
                         [](const testing::TestParamInfo<Extreme> &i) { return std::string(i.param.name); });

}  // namespace
