// tiling_dp and tiling_rec: every board length against an independent count, the input
// framing both share, and what each does beyond its range.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Independent count: fill the 3-by-n board cell by cell, column by column; the mask holds
// which of the next three cells (in column-major order) are already covered.
uint64_t tilings(int n) {
    std::vector<uint64_t> ways(8, 0), next(8);
    ways[0] = 1;
    for (int cell = 0; cell < 3 * n; ++cell) {
        int row = cell % 3;
        bool last_column = cell / 3 == n - 1;
        std::fill(next.begin(), next.end(), 0);
        for (int mask = 0; mask < 8; ++mask) {
            if (!ways[mask]) continue;
            // bit 0: this cell; bit 1: the cell below it; bit 2: the cell two below.
            // A horizontal domino covers the cell three ahead, which is outside the mask.
            if (mask & 1) {
                next[mask >> 1] += ways[mask];
                continue;
            }
            if (row < 2 && !(mask & 2)) next[(mask | 2) >> 1] += ways[mask];  // vertical
            if (!last_column) next[(mask >> 1) | 4] += ways[mask];            // horizontal
        }
        ways.swap(next);
    }
    return ways[0];
}

std::string lengths(int from, int to) {
    std::string in;
    for (int n = from; n <= to; ++n) in += std::to_string(n) + "\n";
    return in;
}

std::string counts(int from, int to) {
    std::string out;
    for (int n = from; n <= to; ++n) out += std::to_string(tilings(n)) + "\n";
    return out;
}

struct Case {
    const char *name, *in, *out;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

std::string case_name(const testing::TestParamInfo<Case> &info) { return info.param.name; }

}  // namespace

TEST(TilingModel, MatchesKnownCounts) {
    const std::pair<int, uint64_t> known[] = {{0, 1}, {1, 0}, {2, 3}, {4, 11}, {8, 153}, {30, 299303201}, {31, 0}};
    for (auto [n, count] : known) EXPECT_EQ(tilings(n), count) << "n = " << n;
}

TEST(TilingWholeDomain, DpAnswersEveryLengthFrom0To31) {
    Result r = run_tool("tiling_dp", lengths(0, 31));
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out, counts(0, 31));
    EXPECT_EQ(r.err, "");
}

TEST(TilingWholeDomain, RecAgreesFrom0To30AndStopsAt31) {
    Result r = run_tool("tiling_rec", lengths(0, 31));
    EXPECT_EQ(r.signal, SIGABRT) << r;
    EXPECT_NE(r.err.find("n <= 30"), std::string::npos) << r;
    EXPECT_EQ(r.out, counts(0, 30));
    EXPECT_EQ(r.out, run_tool("tiling_dp", lengths(0, 30)).out);
}

// Framing both tools share: integers in any white space, ending at the input's end or at
// the first token that is no integer, with status 0.
class TilingBoth : public testing::TestWithParam<Case> {};

TEST_P(TilingBoth, PrintsTheSameLines) {
    for (const char *name : {"tiling_dp", "tiling_rec"}) {
        Result r = run_tool(name, GetParam().in);
        EXPECT_EQ(r.status, 0) << name << "\n" << r;
        EXPECT_EQ(r.out, GetParam().out) << name;
        EXPECT_EQ(r.err, "") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Framing, TilingBoth,
    testing::Values(Case{"empty_input", "", ""}, Case{"only_white_space", " \n\t\n", ""},
                    Case{"stops_at_a_word", "2 4 x 6\n", "3\n11\n"},
                    Case{"stops_at_a_word_glued_to_a_number", "8\n4x 2\n", "153\n11\n"},
                    Case{"stops_at_a_lone_sign", "2 - 4\n", "3\n"},
                    Case{"stops_at_a_word_before_any_number", "x 2\n", ""},
                    Case{"same_length_repeated", "8 8\n8\n", "153\n153\n153\n"},
                    Case{"any_white_space_between", "\t0\r\n\n  2\f4\v30", "1\n3\n11\n299303201\n"},
                    Case{"last_number_without_line_end", "30", "299303201\n"},
                    Case{"signs_and_leading_zeros", "+2 0004 -0 +00", "3\n11\n1\n1\n"},
                    Case{"leading_zeros_beyond_any_field_width", "000000000000000000000000000000000000000000000008",
                         "153\n"},
                    Case{"odd_lengths", "1 3 29 5", "0\n0\n0\n0\n"}),
    case_name);

// tiling_dp answers 0 to 31 only; everything else is refused after the answers before it.
class TilingDpRefuses : public testing::TestWithParam<Case> {};

TEST_P(TilingDpRefuses, AfterEarlierAnswers) {
    Result r = run_tool("tiling_dp", GetParam().in);
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, "tiling_dp: board length outside 0 to 31\n");
    EXPECT_FALSE(sanitizer_report(r)) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TilingDpRefuses,
    testing::Values(Case{"even_32_not_answered_0", "2 32 4\n", "3\n"}, Case{"last_table_row_39", "39", ""},
                    Case{"past_the_table_40", "8 40", "153\n"}, Case{"minus_one", "-1", ""},
                    Case{"minus_two", "4 -2", "11\n"}, Case{"int_max", "2147483647", ""},
                    Case{"int_min", "-2147483648", ""},
                    Case{"two_to_the_32_plus_2_does_not_wrap_to_2", "4294967298", ""},
                    Case{"minus_two_to_the_32_plus_2_does_not_wrap", "-4294967294", ""},
                    Case{"beyond_64_bits", "0 99999999999999999999999999", "1\n"},
                    Case{"glued_negative_number", "2-3", "3\n"}),
    case_name);

// tiling_rec stops above 30 through its assertion; the answers before it stay printed.
class TilingRecStops : public testing::TestWithParam<Case> {};

TEST_P(TilingRecStops, ThroughTheAssertion) {
    Result r = run_tool("tiling_rec", GetParam().in);
    EXPECT_EQ(r.signal, SIGABRT) << r;
    EXPECT_NE(r.err.find("n <= 30"), std::string::npos) << r;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_FALSE(sanitizer_report(r)) << r;
}

INSTANTIATE_TEST_SUITE_P(Lengths, TilingRecStops,
                         testing::Values(Case{"odd_31_checked_first", "31", ""}, Case{"even_32", "2 32 4", "3\n"},
                                         Case{"odd_33_after_an_odd_answer", "1 33", "0\n"},
                                         Case{"int_max", "8 2147483647", "153\n"},
                                         Case{"two_to_the_32_plus_2_does_not_wrap_to_2", "4294967298", ""},
                                         Case{"beyond_64_bits", "0 99999999999999999999999999", "1\n"}),
                         case_name);

// Every negative length has no covering; an even one must not show an earlier query's value.
class TilingRecNegative : public testing::TestWithParam<Case> {};

TEST_P(TilingRecNegative, PrintsZero) {
    Result r = run_tool("tiling_rec", GetParam().in);
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_FALSE(sanitizer_report(r)) << r;
}

INSTANTIATE_TEST_SUITE_P(Lengths, TilingRecNegative,
                         testing::Values(Case{"odd", "-1 -7", "0\n0\n"},
                                         Case{"even_after_a_large_answer", "30 -2 -4 -30", "299303201\n0\n0\n0\n"},
                                         Case{"int_min", "8 -2147483648", "153\n0\n"},
                                         Case{"below_int_range", "-4294967294 -99999999999999999999999", "0\n0\n"},
                                         Case{"glued_negative_number", "6-3", "41\n0\n"}),
                         case_name);
