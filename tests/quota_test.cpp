/*
 * Checks quota_check by feeding it text on standard input and comparing the standard output, exit
 * status and error text that come back. Fixed rows pin down single rules and exact messages, one
 * large case fills the table, and a generator compares many cases with a simple model. Input is a
 * run of cases: a header "k m", k taken items, then m categories, each "c r" followed by c member
 * items. A header starting with 0 ends it. A case is answered yes when every category lists at
 * least r taken members.
 */
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// A row passes only if both streams and the status match exactly, so the wording of the messages
// is part of what is tested.
struct Case {
    const char *name, *in, *out;
    int status;
    const char *err;
};

// In "1 1 5 2 2 5 5 0" one item, 5, is taken, and the one category has two members and quota 2; 5
// is listed twice and counts twice, so the answer is yes. Rows with status 2 still expect the
// answers of the cases completed before the bad token.
const Case cases[] = {
    {"one_taken_item_meets_quota_1", "1 1 5 1 1 5 0", "yes\n", 0, ""},
    {"second_category_short", "2 2 1 2 2 1 1 3 2 2 2 3 0", "no\n", 0, ""},
    {"member_listed_twice_counts_twice", "1 1 5 2 2 5 5 0", "yes\n", 0, ""},
    {"quota_0_met_without_taken_member", "1 1 5 1 0 7 0", "yes\n", 0, ""},
    {"no_members_quota_1_short", "1 1 5 0 1 0", "no\n", 0, ""},
    {"no_categories", "1 0 5 0", "yes\n", 0, ""},
    {"short_category_still_read_in_full", "1 2 5 1 1 6 1 1 5 0", "no\n", 0, ""},
    {"table_cleared_between_cases", "1 1 5 1 1 5 1 1 6 1 1 5 0", "yes\nno\n", 0, ""},
    {"zero_header_ends_input", "0", "", 0, ""},
    {"rest_after_zero_header_not_read", "0 x 20000", "", 0, ""},
    {"line_breaks_carry_no_meaning", "1\n1\n5\n1\n1\n5\n0\n", "yes\n", 0, ""},
    {"negative_counts_read_nothing", "-3 -1 1 -2 5 0", "yes\nyes\n", 0, ""},
    {"negative_member_count_short", "1 1 5 -2 1 0", "no\n", 0, ""},
    {"explicit_plus_signs", "+1 +1 +5 +1 +1 +5 0", "yes\n", 0, ""},
    {"items_0_and_19999_have_entries", "2 1 0 19999 2 2 19999 0 0", "yes\n", 0, ""},
    {"lowest_quota_does_not_wrap", "1 1 5 3 -2147483648 5 5 5 0", "yes\n", 0, ""},
    {"highest_quota_short", "1 1 5 1 2147483647 5 0", "no\n", 0, ""},
    {"empty_input", "", "", 2, "quota_check: input ends before the terminating 0\n"},
    {"end_without_terminating_0", "1 1 5 1 1 5", "yes\n", 2, "quota_check: input ends before the terminating 0\n"},
    {"end_inside_a_case", "1 1 5 1 1 5 1 1 5 1", "yes\n", 2, "quota_check: input ends before the terminating 0\n"},
    {"end_after_sign", "1 1 5 1 1 5 -", "yes\n", 2, "quota_check: a token that is not an integer\n"},
    {"word_for_a_header", "1 1 5 1 1 5 x 0", "yes\n", 2, "quota_check: a token that is not an integer\n"},
    {"letter_glued_to_a_number", "1 1 5 1 1 5x 0", "yes\n", 2, "quota_check: a token that is not an integer\n"},
    {"word_inside_a_case", "1 1 5 1 one 5 0", "", 2, "quota_check: a token that is not an integer\n"},
    {"number_above_32_bits", "1 1 5 1 2147483648 5 0", "", 2, "quota_check: a number outside the 32-bit range\n"},
    {"number_below_32_bits", "1 0 -2147483649 0", "", 2, "quota_check: a number outside the 32-bit range\n"},
    {"taken_item_20000", "1 0 5 1 1 20000 0", "yes\n", 2, "quota_check: item number 20000 outside 0..19999\n"},
    {"taken_item_minus_1", "1 0 -1 0", "", 2, "quota_check: item number -1 outside 0..19999\n"},
    {"member_item_20000", "1 1 5 1 1 20000 0", "", 2, "quota_check: item number 20000 outside 0..19999\n"},
    {"member_item_minus_1", "1 1 5 2 0 5 -1 0", "", 2, "quota_check: item number -1 outside 0..19999\n"},
};

// Failures name the row, not its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Table : public testing::TestWithParam<Case> {};

// All four checks are EXPECTs, so one failing row shows every difference at once. A tool killed at
// the timeout has status -1, which no row expects.
TEST_P(Table, Run) {
    const Case &c = GetParam();
    Result r = run_tool("quota_check", c.in);
    EXPECT_FALSE(sanitizer_report(r)) << r;
    EXPECT_EQ(r.out, c.out) << r;
    EXPECT_EQ(r.status, c.status) << r;
    EXPECT_EQ(r.err, c.err) << r;
}

// The row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Quota, Table, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// Every item taken once fills the table of marks to its last cell; the next case must find
// them all cleared.
TEST(Quota, EveryItemMarkedThenCleared) {
    std::string in = "20000 1\n";
    // The first case takes all 20000 items and asks for 19999: yes. The second takes only item 0
    // and asks for 19999 again, so a mark left over from the first would turn its no into yes.
    for (int n = 19999; n >= 0; --n) in += std::to_string(n) + ' ';
    in += "\n1 1 19999\n1 1\n0\n1 1 19999\n0\n";
    Result r = run_tool("quota_check", in);
    EXPECT_FALSE(sanitizer_report(r)) << r;
    EXPECT_EQ(r.out, "yes\nno\n") << r;
    EXPECT_EQ(r.status, 0) << r;
}

// Many random cases in one run against a model that keeps the taken set per case: items from a
// small pool collide across cases and categories, the rest spread over the whole table.
TEST(Quota, RandomCasesMatchModel) {
    // The fixed seed repeats the same cases on every run with the same standard library.
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto item = [&] { return pick(0, 9) < 8 ? pick(0, 40) : pick(0, 19999); };
    std::string in, out;
    for (int t = 0; t < 20000; ++t) {
        int k = pick(-2, 30);
        // A k of 0 would end the input early, so it becomes 1. Negative values stay: they are
        // written to the header, but no items follow.
        if (k == 0) k = 1;
        int m = pick(-1, 6);
        in += std::to_string(k) + ' ' + std::to_string(m) + '\n';
        std::set<int> taken;
        for (int i = 0; i < k; ++i) {
            int n = item();
            taken.insert(n);
            in += std::to_string(n) + ' ';
        }
        bool ok = true;
        for (int i = 0; i < m; ++i) {
            // With c at 0 or below no members follow, and a quota of 0 or below is met even then.
            int c = pick(-1, 12), r = pick(-2, 6);
            in += '\n' + std::to_string(c) + ' ' + std::to_string(r);
            int have = 0;
            for (int j = 0; j < c; ++j) {
                int n = item();
                // Each listing counts, so a repeated member adds again, while an item taken twice
                // is in the set once.
                have += taken.count(n) ? 1 : 0;
                in += ' ' + std::to_string(n);
            }
            // There is no early exit: the header promised m categories, so the rest must still be
            // written.
            if (have < r) ok = false;
        }
        in += '\n';
        out += ok ? "yes\n" : "no\n";
    }
    in += "0\n";
    Result r = run_tool("quota_check", in);
    EXPECT_FALSE(sanitizer_report(r)) << r;
    EXPECT_EQ(r.status, 0) << r;
    // This must stop the test on a difference, because the three-iterator std::mismatch below
    // needs r.out to be at least as long as out.
    ASSERT_EQ(r.out.size(), out.size()) << r;
    EXPECT_TRUE(r.out == out) << "first difference at byte " << std::mismatch(out.begin(), out.end(), r.out.begin()).first - out.begin();
}

}  // namespace
