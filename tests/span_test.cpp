/*
 * Runs span_extremes on text input and checks its output, exit status and error text. A fixed
 * table gives one test per row, with exact expected strings for boundary and rejected inputs. A
 * second test builds one large random input together with the output a 64-bit model predicts, and
 * compares the two after a single run. Each case is a length L, a count and that many positions x;
 * the answer is the largest min(x, L - x) and the largest max(x, L - x), both starting from 0.
 */
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// gtest copies the rows, which copies only the pointers; they stay valid because the rows point at
// string literals.
struct Case {
    const char *name, *in, *out;
    int status;
    const char *err;
};

const char *const incomplete =
    "span_extremes: input ends or holds a token that is not a 32-bit integer before a case is complete\n";

// far_end_beyond_32_bits needs 2147483647 - (-2147483648) = 4294967295, more than a signed 32-bit
// subtraction can hold. Where input breaks off, the answers of finished cases stay in the expected
// output: "2 10 1 3 5 2 1" gives 3 7 and then status 2.
const Case cases[] = {
    {"three_positions", "1 10 3 2 6 7", "4 8\n", 0, ""},
    {"no_positions", "1 10 0", "0 0\n", 0, ""},
    {"midpoint", "1 10 1 5", "5 5\n", 0, ""},
    {"position_at_an_end", "1 10 1 0", "0 10\n", 0, ""},
    {"odd_length", "1 7 2 3 4", "3 4\n", 0, ""},
    {"beyond_the_segment", "1 10 1 12", "0 12\n", 0, ""},
    {"maxima_restart_per_case", "2 10 1 3 5 2 1 4", "3 7\n1 4\n", 0, ""},
    {"length_0", "1 0 2 0 0", "0 0\n", 0, ""},
    {"no_cases", "0", "", 0, ""},
    {"line_breaks_carry_no_meaning", "1\n10\n3\n2\n6\n7\n", "4 8\n", 0, ""},
    {"negative_count_reads_no_position", "2 10 -3 10 1 4", "0 0\n4 6\n", 0, ""},
    {"rest_after_last_case_not_read", "1 10 1 3 x", "3 7\n", 0, ""},
    {"before_the_segment", "1 10 2 -5 4", "4 15\n", 0, ""},
    {"far_end_beyond_32_bits", "1 2147483647 2 -2147483648 2147483647", "0 4294967295\n", 0, ""},
    {"negative_difference_beyond_32_bits", "1 -2147483648 1 2147483647", "0 2147483647\n", 0, ""},
    {"largest_length", "1 2147483647 1 1073741823", "1073741823 1073741824\n", 0, ""},
    {"negative_case_count", "-1 10 1 3", "", 2, "span_extremes: negative case count\n"},
    {"lowest_case_count", "-2147483648", "", 2, "span_extremes: negative case count\n"},
    {"empty_input", "", "", 2, incomplete},
    {"case_count_not_a_number", "x", "", 2, incomplete},
    {"input_ends_inside_positions", "2 10 1 3 5 2 1", "3 7\n", 2, incomplete},
    {"input_ends_before_count", "2 10 1 3 5", "3 7\n", 2, incomplete},
    {"input_ends_before_a_case", "2 10 1 3", "3 7\n", 2, incomplete},
    {"word_for_a_position", "1 10 2 3 x", "", 2, incomplete},
    {"position_above_32_bits", "1 10 1 2147483648", "", 2, incomplete},
    {"length_below_32_bits", "1 -2147483649 0", "", 2, incomplete},
};

// Failures name the row, not its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Table : public testing::TestWithParam<Case> {};

TEST_P(Table, Run) {
    const Case &c = GetParam();
    Result r = run_tool("span_extremes", c.in);
    EXPECT_FALSE(sanitizer_report(r)) << r;
    EXPECT_EQ(r.out, c.out) << r;
    EXPECT_EQ(r.status, c.status) << r;
    EXPECT_EQ(r.err, c.err) << r;
}

// gtest needs these names unique and free of spaces and punctuation, so a row's name has to be
// written like an identifier.
INSTANTIATE_TEST_SUITE_P(Span, Table, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// Many random cases in one run against a 64-bit model: lengths and positions mostly small, so that
// ties and positions off the segment are common, some across the whole 32-bit range.
TEST(Span, RandomCasesMatchModel) {
    std::mt19937 rng(11);
    auto pick = [&](long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); };
    auto value = [&](long long around) {
        // Both branches stay inside the 32-bit range, because a token beyond it would end the
        // whole run with status 2.
        return pick(0, 9) < 8 ? std::clamp(around + pick(-20, 20), -2147483648LL, 2147483647LL)
                              : pick(-2147483648LL, 2147483647LL);
    };
    const int T = 20000;
    std::string in = std::to_string(T) + '\n', out;
    for (int t = 0; t < T; ++t) {
        long long L = value(pick(0, 30));
        int N = static_cast<int>(pick(-1, 25));
        in += std::to_string(L) + ' ' + std::to_string(N) + '\n';
        // Starting at 0 makes a count of -1 or 0 give 0 0. With L = 10 and x = 12, min is -2 and
        // leaves nearmax at 0, while farmax becomes 12.
        long long nearmax = 0, farmax = 0;
        for (int i = 0; i < N; ++i) {
            long long x = value(L / 2);
            nearmax = std::max(nearmax, std::min(x, L - x));
            farmax = std::max(farmax, std::max(x, L - x));
            in += std::to_string(x) + ' ';
        }
        in += '\n';
        out += std::to_string(nearmax) + ' ' + std::to_string(farmax) + '\n';
    }
    Result r = run_tool("span_extremes", in);
    EXPECT_FALSE(sanitizer_report(r)) << r;
    EXPECT_EQ(r.status, 0) << r;
    // std::mismatch below reads as many bytes of r.out as out has, so unequal sizes must end the
    // test here.
    ASSERT_EQ(r.out.size(), out.size()) << r;
    EXPECT_TRUE(r.out == out) << "first difference at byte "
                              << std::mismatch(out.begin(), out.end(), r.out.begin()).first - out.begin();
}

}  // namespace
