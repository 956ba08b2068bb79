// fact_table and fact_scan: every year of the problem against the decade table and two
// independent counts, the framing by the terminating 0, and each tool's range.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The answers of the problem by decade, 1960s to 2160 (widths 2^2 to 2^22 bits).
const int decade[21] = {3,   5,   8,    12,   20,   34,    57,    98,    170,    300,   536,
                        966, 1754, 3210, 5910, 10944, 20366, 38064, 71421, 134480, 254016};

// Exact: the largest n with n! <= 2^(2^e) - 1, that is, n! at most 2^e bits long, by
// multiplying out n! in 32-bit limbs. Cheap up to e = 16.
int exact_answer(int e) {
    const uint64_t width = uint64_t(1) << e;
    std::vector<uint32_t> f{1};
    for (uint32_t n = 1;; ++n) {
        uint64_t carry = 0;
        for (auto &limb : f) {
            uint64_t v = uint64_t(limb) * (n + 1) + carry;
            limb = uint32_t(v);
            carry = v >> 32;
        }
        if (carry) f.push_back(uint32_t(carry));
        uint64_t bits = 32 * (f.size() - 1) + (32 - __builtin_clz(f.back()));
        if (bits > width) return int(n);  // (n+1)! no longer fits
    }
}

// By the log-gamma function in extended precision: the largest n with log2(n!) < 2^e.
int lgamma_answer(int e) {
    const long double width = std::ldexp(1.0L, e);
    long lo = 1, hi = long(1) << 27;
    while (lo < hi) {
        long mid = (lo + hi + 1) / 2;
        if (std::lgamma(mid + 1.0L) / std::log(2.0L) < width) lo = mid;
        else hi = mid - 1;
    }
    return int(lo);
}

int independent_answer(int e) { return e <= 16 ? exact_answer(e) : lgamma_answer(e); }

struct Case {
    const char *name, *in, *out;
};

struct Refusal {
    const char *name, *in, *out, *why;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

template <class T> std::string case_name(const testing::TestParamInfo<T> &info) { return info.param.name; }

const char *const tools[] = {"fact_table", "fact_scan"};

}  // namespace

TEST(FactModel, DecadeTableMatchesBothIndependentCounts) {
    for (int e = 0; e <= 16; ++e) EXPECT_EQ(exact_answer(e), lgamma_answer(e)) << "width 2^" << e;
    for (int e = 2; e <= 22; ++e) EXPECT_EQ(decade[e - 2], independent_answer(e)) << "width 2^" << e;
}

TEST(FactWholeDomain, BothToolsAnswerEveryYearFrom1960To2160) {
    std::string in, want;
    for (int year = 1960; year <= 2160; ++year) {
        in += std::to_string(year) + "\n";
        want += std::to_string(decade[year / 10 - 196]) + "\n";
    }
    in += "0\n";
    for (const char *name : tools) {
        Result r = run_tool(name, in);
        EXPECT_EQ(r.status, 0) << name << "\n" << r;
        EXPECT_EQ(r.out, want) << name;
        EXPECT_EQ(r.err, "") << name;
    }
}

// Framing both tools share: years in any white space, ending at the year 0, after which
// nothing is read.
class FactBoth : public testing::TestWithParam<Case> {};

TEST_P(FactBoth, PrintsTheSameLines) {
    for (const char *name : tools) {
        Result r = run_tool(name, GetParam().in);
        EXPECT_EQ(r.status, 0) << name << "\n" << r;
        EXPECT_EQ(r.out, GetParam().out) << name;
        EXPECT_EQ(r.err, "") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Framing, FactBoth,
    testing::Values(Case{"first_number_zero", "0\n", ""},
                    Case{"nothing_after_the_zero_is_read", "2000 0 1959 x", "20\n"},
                    Case{"decade_edges", "1960 1969 1970 1999 2000 2009 2010 2159 2160 0",
                         "3\n3\n5\n12\n20\n20\n34\n134480\n254016\n"},
                    Case{"same_year_repeated", "2010 2010\n2010 0\n", "34\n34\n34\n"},
                    Case{"any_white_space_between", "\t1980\r\n\f1990\v0", "8\n12\n"},
                    Case{"signs_and_leading_zeros", "+1990 01990 -0", "12\n12\n"},
                    Case{"leading_zeros_beyond_any_field_width", "0000000000000000000000000000000000002000 00",
                         "20\n"},
                    Case{"zero_glued_to_a_year", "2000-0 1959", "20\n"}),
    case_name<Case>);

// Input that ends or holds no integer before the year 0 is refused after earlier answers.
class FactBothRefuse : public testing::TestWithParam<Refusal> {};

TEST_P(FactBothRefuse, AfterEarlierAnswers) {
    for (const char *name : tools) {
        Result r = run_tool(name, GetParam().in);
        EXPECT_EQ(r.status, 2) << name << "\n" << r;
        EXPECT_EQ(r.out, GetParam().out) << name;
        EXPECT_EQ(r.err, std::string(name) + ": " + GetParam().why + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Framing, FactBothRefuse,
    testing::Values(Refusal{"empty_input", "", "", "input ends before the terminating 0"},
                    Refusal{"ends_before_the_zero", "1960 2000\n", "3\n20\n", "input ends before the terminating 0"},
                    Refusal{"word_before_the_zero", "1960 x 0", "3\n",
                            "a token that is no integer before the terminating 0"},
                    Refusal{"word_glued_to_a_year", "1960x 0", "3\n",
                            "a token that is no integer before the terminating 0"},
                    Refusal{"lone_sign", "1960 - 0", "3\n", "a token that is no integer before the terminating 0"}),
    case_name<Refusal>);

// fact_table stops outside 1960 to 2160 through its assertion; earlier answers stay printed.
class FactTableStops : public testing::TestWithParam<Case> {};

TEST_P(FactTableStops, ThroughTheAssertion) {
    Result r = run_tool("fact_table", GetParam().in);
    EXPECT_EQ(r.signal, SIGABRT) << r;
    EXPECT_NE(r.err.find("1960 <= n && n <= 2160"), std::string::npos) << r;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_FALSE(sanitizer_report(r)) << r;
}

INSTANTIATE_TEST_SUITE_P(Years, FactTableStops,
                         testing::Values(Case{"year_1959", "1959 0", ""}, Case{"year_2161", "2160 2161 0", "254016\n"},
                                         Case{"year_1940_that_the_scan_answers", "1960 1940 0", "3\n"},
                                         Case{"negative_year", "-1960 0", ""},
                                         Case{"two_to_the_32_plus_1960_does_not_wrap", "4294969256 0", ""},
                                         Case{"beyond_64_bits", "1970 99999999999999999999999 0", "5\n"}),
                         case_name<Case>);

// The scan serves every width a 32-bit shift forms, 1 to 2^30 bits, by the exact rule
// n! <= 2^width - 1: the 1-bit word holds 1! but not 2! = 2.
TEST(FactScan, AnswersYearsBeyondTheTableByTheExactRule) {
    const int years[] = {1940, 1949, 1950, 1959, 2161, 2169, 2170, 2180, 2190, 2200,
                         2210, 2220, 2230, 2240, 2249};
    std::string in, want;
    for (int year : years) {
        in += std::to_string(year) + "\n";
        want += std::to_string(independent_answer(year / 10 - 194)) + "\n";
    }
    Result r = run_tool("fact_scan", in + "0\n");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(want.substr(0, 8), "1\n1\n2\n2\n");
}

class FactScanRefuses : public testing::TestWithParam<Case> {};

TEST_P(FactScanRefuses, YearsWithoutAWidth) {
    Result r = run_tool("fact_scan", GetParam().in);
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, "fact_scan: year outside 1940 to 2249\n");
    EXPECT_FALSE(sanitizer_report(r)) << r;
}

INSTANTIATE_TEST_SUITE_P(Years, FactScanRefuses,
                         testing::Values(Case{"year_1939", "1960 1939 0", "3\n"}, Case{"year_2250", "2250 0", ""},
                                         Case{"year_1", "1 0", ""}, Case{"negative_year", "2000 -1960 0", "20\n"},
                                         Case{"int_max", "2147483647 0", ""}, Case{"int_min", "-2147483648 0", ""},
                                         Case{"two_to_the_32_plus_1960_does_not_wrap", "4294969256 0", ""},
                                         Case{"beyond_64_bits", "99999999999999999999999 0", ""}),
                         case_name<Case>);
