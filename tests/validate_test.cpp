// The eight input validators: a table of small valid and invalid inputs per validator,
// mutations of canonical inputs that every validator must reject on the right line, whole
// domains and inputs at the size limits, arbitrary bytes, and the record of each limit's
// values that --constraints_file writes.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Each name plus "_validate" is a tool to run. The tests that send the same input to all of them
// loop over this list; the tables below name their problem in each row.
const char *const validators[] = {"ttt", "walk", "crossing", "tiling", "fact", "quota", "span", "power"};

Result validate(const std::string &problem, const std::string &input) {
    return run_tool(problem + "_validate", input);
}

// A rejection is one line "line N: ..." on stderr naming the line, and nothing on stdout.
void expect_rejected(const Result &r, long line, const std::string &why = "") {
    // 43 is the exit status for a rejected input and 42 the one for an accepted input, so a tool
    // that crashes or refuses to run, ending with some other status, fails here.
    EXPECT_EQ(r.status, 43) << r;
    EXPECT_EQ(r.out, "") << r;
    std::string head = "line " + std::to_string(line) + ": ";
    EXPECT_EQ(r.err.compare(0, head.size(), head), 0) << "expected " << head << "\n" << r;
    // On an empty err both find and size() - 1 give npos and would compare equal, so emptiness is
    // tested first. Otherwise the first newline must be the last byte, which allows exactly one
    // line.
    EXPECT_TRUE(!r.err.empty() && r.err.find('\n') == r.err.size() - 1) << "not one line\n" << r;
    // An empty why is found at position 0, so callers that leave it out skip this check.
    EXPECT_NE(r.err.find(why), std::string::npos) << "expected '" << why << "'\n" << r;
    EXPECT_FALSE(sanitizer_report(r)) << r;
}

void expect_valid(const Result &r) {
    EXPECT_EQ(r.status, 42) << r;
    EXPECT_EQ(r.out, "") << r;
    EXPECT_EQ(r.err, "") << r;
}

struct Case {
    // name becomes part of the gtest name unchanged, so it may hold letters, digits and
    // underscores and must differ from the others in its table; problem picks the tool.
    const char *name, *problem;
    std::string in;
    int line;          // 0: valid; otherwise the line a rejection must name
    const char *why;   // text the rejection must hold
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The tables cases and rich join these strings while they are being built. Objects in one source
// file are initialised in the order of their definitions, so these must stand above both tables.
// Each board is three lines, 12 bytes in all.
const std::string B1 = "XXX\nOO.\n...\n", B2 = "...\n.X.\n..O\n";

const Case cases[] = {
    // boards
    {"ttt_no_boards", "ttt", "0\n", 0, ""},
    {"ttt_one_board", "ttt", "1\n" + B1, 0, ""},
    {"ttt_two_boards", "ttt", "2\n" + B1 + "\n" + B2, 0, ""},
    {"ttt_count_above", "ttt", "100001\n", 1, "100001 is above 100000"},
    {"ttt_count_below", "ttt", "-1\n", 1, "-1 is below 0"},
    {"ttt_lower_case_cell", "ttt", "1\nXXX\nOx.\n...\n", 3, "'x'"},
    {"ttt_digit_cell", "ttt", "1\nXX0\nOO.\n...\n", 2, "'0'"},
    {"ttt_nul_cell", "ttt", std::string("1\nXXX\nO\0.\n...\n", 14), 3, "byte 0x00"},
    {"ttt_cells_spaced", "ttt", "1\nX X X\nOO.\n...\n", 2, "space"},
    {"ttt_row_short", "ttt", "1\nXX\nOO.\n...\n", 2, "2 cells"},
    {"ttt_row_long", "ttt", "1\nXXXX\nOO.\n...\n", 2, "more than 3 cells"},
    {"ttt_board_short", "ttt", "1\nXXX\nOO.\n", 4, "inside board 1"},
    {"ttt_fewer_boards", "ttt", "2\n" + B1, 5, "1 of 2 boards"},
    {"ttt_fewer_boards_after_gap", "ttt", "2\n" + B1 + "\n", 6, "1 of 2 boards"},
    {"ttt_more_boards", "ttt", "1\n" + B1 + "\n" + B2, 5, "after the last board"},
    {"ttt_board_after_zero", "ttt", "0\n" + B1, 2, "after the board count"},
    {"ttt_no_gap", "ttt", "2\n" + B1 + B2, 5, "empty line between boards"},
    {"ttt_double_gap", "ttt", "2\n" + B1 + "\n\n" + B2, 6, "empty line where row 1 of board 2"},
    {"ttt_gap_after_last", "ttt", "1\n" + B1 + "\n", 5, "after the last board"},
    {"ttt_leading_zero", "ttt", "01\n" + B1, 1, "leading zero"},
    {"ttt_plus_sign", "ttt", "+1\n" + B1, 1, "plus sign"},
    {"ttt_no_final_line_end", "ttt", "1\nXXX\nOO.\n...", 4, "missing line end"},
    {"ttt_crlf", "ttt", "1\r\nXXX\r\nOO.\r\n...\r\n", 1, "carriage return"},
    {"ttt_crlf_in_board", "ttt", "1\nXXX\r\nOO.\n...\n", 2, "carriage return"},
    {"ttt_empty", "ttt", "", 1, "empty input"},

    // closer walks
    {"walk_smallest", "walk", "2 0\n0\n", 0, ""},
    {"walk_two_graphs_same_pair", "walk", "3 3\n1 2 1\n2 3 10000\n3 1 5\n2 1\n2 1 7\n0\n", 0, ""},
    {"walk_largest_n", "walk", "1000 1\n1000 999 1\n0\n", 0, ""},
    {"walk_complete_3", "walk", "3 3\n1 2 1\n1 3 1\n3 2 1\n0\n", 0, ""},
    {"walk_n_below", "walk", "1 0\n0\n", 1, "node count 1 is below 2"},
    {"walk_n_above", "walk", "1001 0\n0\n", 1, "node count 1001 is above 1000"},
    {"walk_m_below", "walk", "3 -1\n0\n", 1, "edge count -1 is below 0"},
    {"walk_m_above", "walk", "3 4\n1 2 1\n1 3 1\n2 3 1\n2 3 1\n0\n", 1, "edge count 4 is above 3"},
    {"walk_a_below", "walk", "2 1\n0 2 1\n0\n", 2, "first node 0 is below 1"},
    {"walk_a_above", "walk", "2 1\n3 2 1\n0\n", 2, "first node 3 is above 2"},
    {"walk_b_below", "walk", "2 1\n1 0 1\n0\n", 2, "second node 0 is below 1"},
    {"walk_b_above", "walk", "2 1\n1 3 1\n0\n", 2, "second node 3 is above 2"},
    {"walk_self_loop", "walk", "3 1\n2 2 1\n0\n", 2, "joins node 2 to itself"},
    {"walk_length_below", "walk", "2 1\n1 2 0\n0\n", 2, "length 0 is below 1"},
    {"walk_length_above", "walk", "2 1\n1 2 10001\n0\n", 2, "length 10001 is above 10000"},
    {"walk_repeated_edge", "walk", "3 3\n1 2 1\n2 3 1\n1 2 4\n0\n", 4, "repeats the pair of line 2"},
    {"walk_repeated_edge_reversed", "walk", "3 2\n1 3 1\n3 1 1\n0\n", 3, "repeats the pair of line 2"},
    {"walk_repeat_in_second_graph", "walk", "2 1\n1 2 1\n3 2\n2 1 1\n1 2 1\n0\n", 5, "pair of line 4"},
    {"walk_edge_short", "walk", "2 1\n1 2\n0\n", 2, "line ends before the length"},
    {"walk_edge_long", "walk", "2 1\n1 2 3 4\n0\n", 2, "more on the line"},
    {"walk_fewer_edges", "walk", "3 2\n1 2 1\n", 3, "1 of 2 edges"},
    {"walk_missing_terminator", "walk", "2 1\n1 2 1\n", 3, "without the terminating 0"},
    {"walk_no_graph", "walk", "0\n", 1, "no graph"},
    {"walk_terminator_with_m", "walk", "2 0\n0 0\n", 2, "stand alone"},
    {"walk_after_terminator", "walk", "2 0\n0\n2 0\n", 3, "after the terminating 0"},
    {"walk_empty_line_after_terminator", "walk", "2 0\n0\n\n", 3, "after the terminating 0"},
    {"walk_leading_zero", "walk", "2 1\n1 2 07\n0\n", 2, "leading zero"},
    {"walk_plus_sign", "walk", "2 1\n+1 2 7\n0\n", 2, "plus sign"},
    {"walk_minus_zero", "walk", "2 -0\n0\n", 1, "-0"},
    {"walk_double_space", "walk", "2 1\n1  2 7\n0\n", 2, "double space"},
    {"walk_tab", "walk", "2 1\n1\t2 7\n0\n", 2, "tab"},
    {"walk_no_final_line_end", "walk", "2 0\n0", 2, "missing line end"},
    {"walk_crlf", "walk", "2 0\r\n0\r\n", 1, "carriage return"},
    {"walk_empty", "walk", "", 1, "empty input"},

    // crossing
    {"crossing_nobody", "crossing", "0\n", 0, ""},
    {"crossing_four", "crossing", "4\n1 2 5 10\n", 0, ""},
    {"crossing_bounds", "crossing", "3\n1 100 100\n", 0, ""},
    {"crossing_count_above", "crossing", "1001\n", 1, "count 1001 is above 1000"},
    {"crossing_count_below", "crossing", "-1\n", 1, "count -1 is below 0"},
    {"crossing_time_below", "crossing", "2\n1 0\n", 2, "time 0 is below 1"},
    {"crossing_time_above", "crossing", "2\n101 1\n", 2, "time 101 is above 100"},
    {"crossing_fewer_times", "crossing", "3\n1 2\n", 2, "2 of 3 times"},
    {"crossing_more_times", "crossing", "2\n1 2 3\n", 2, "more on the line"},
    {"crossing_one_time_per_line", "crossing", "2\n1\n2\n", 2, "1 of 2 times"},
    {"crossing_missing_times_line", "crossing", "2\n", 2, "before the line of 2 times"},
    {"crossing_times_after_zero", "crossing", "0\n5\n", 2, "after the count"},
    {"crossing_trailing_junk", "crossing", "1\n5\nx\n", 3, "after the times"},
    {"crossing_leading_zero", "crossing", "2\n1 05\n", 2, "leading zero"},
    {"crossing_plus_sign", "crossing", "2\n1 +5\n", 2, "plus sign"},
    {"crossing_double_space", "crossing", "2\n1  5\n", 2, "double space"},
    {"crossing_trailing_space", "crossing", "2\n1 5 \n", 2, "trailing space"},
    {"crossing_no_final_line_end", "crossing", "2\n1 5", 2, "missing line end"},
    {"crossing_crlf", "crossing", "2\r\n1 5\r\n", 1, "carriage return"},
    {"crossing_empty", "crossing", "", 1, "empty input"},

    // tilings
    {"tiling_one", "tiling", "0\n", 0, ""},
    {"tiling_several", "tiling", "30\n2\n7\n2\n", 0, ""},
    {"tiling_above", "tiling", "2\n31\n", 2, "31 is above 30"},
    {"tiling_below", "tiling", "-1\n", 1, "-1 is below 0"},
    {"tiling_two_on_a_line", "tiling", "2 4\n", 1, "more on the line"},
    {"tiling_empty_line", "tiling", "2\n\n4\n", 2, "empty line"},
    {"tiling_word", "tiling", "two\n", 1, "'t'"},
    {"tiling_leading_zero", "tiling", "04\n", 1, "leading zero"},
    {"tiling_plus_sign", "tiling", "+4\n", 1, "plus sign"},
    {"tiling_no_final_line_end", "tiling", "2\n4", 2, "missing line end"},
    {"tiling_crlf", "tiling", "2\r\n", 1, "carriage return"},
    {"tiling_empty", "tiling", "", 1, "empty input"},

    // factorial word sizes
    {"fact_no_years", "fact", "0\n", 0, ""},
    {"fact_bounds", "fact", "1960\n2160\n1999\n0\n", 0, ""},
    {"fact_below", "fact", "1960\n1959\n0\n", 2, "year 1959 is below 1960"},
    {"fact_above", "fact", "2161\n0\n", 1, "year 2161 is above 2160"},
    {"fact_negative", "fact", "-2000\n0\n", 1, "below 1960"},
    {"fact_missing_terminator", "fact", "1960\n", 2, "without the terminating 0"},
    {"fact_after_terminator", "fact", "0\n1960\n", 2, "after the terminating 0"},
    {"fact_terminator_twice", "fact", "0\n0\n", 2, "after the terminating 0"},
    {"fact_terminator_minus_zero", "fact", "-0\n", 1, "-0"},
    {"fact_terminator_leading_zero", "fact", "00\n", 1, "leading zero"},
    {"fact_leading_zero", "fact", "01960\n0\n", 1, "leading zero"},
    {"fact_plus_sign", "fact", "+1960\n0\n", 1, "plus sign"},
    {"fact_two_on_a_line", "fact", "1960 1970\n0\n", 1, "more on the line"},
    {"fact_no_final_line_end", "fact", "1960\n0", 2, "missing line end"},
    {"fact_crlf", "fact", "1960\r\n0\r\n", 1, "carriage return"},
    {"fact_empty", "fact", "", 1, "empty input"},

    // quotas
    {"quota_no_cases", "quota", "0\n", 0, ""},
    {"quota_one_case", "quota", "1 1\n5\n1 1 5\n0\n", 0, ""},
    {"quota_bounds", "quota", "2 3\n0 19999\n0 0\n0 7\n3 2147483647 19999 5 19999\n1 0\n0\n0\n", 0, ""},
    {"quota_repeated_items", "quota", "3 1\n5 5 5\n2 2 5 5\n0\n", 0, ""},
    {"quota_k_below", "quota", "-1 0\n5\n0\n", 1, "taken count -1 is below 1"},
    {"quota_k_above", "quota", "2147483648 0\n5\n0\n", 1, "taken count 2147483648 is above 2147483647"},
    {"quota_m_below", "quota", "1 -1\n5\n0\n", 1, "category count -1 is below 0"},
    {"quota_m_above", "quota", "1 2147483648\n5\n0\n", 1, "category count 2147483648 is above"},
    {"quota_taken_item_below", "quota", "1 0\n-1\n0\n", 2, "item -1 is below 0"},
    {"quota_taken_item_above", "quota", "1 0\n20000\n0\n", 2, "item 20000 is above 19999"},
    {"quota_member_below", "quota", "1 1\n5\n1 1 -1\n0\n", 3, "item -1 is below 0"},
    {"quota_member_above", "quota", "1 1\n5\n1 1 20000\n0\n", 3, "item 20000 is above 19999"},
    {"quota_c_below", "quota", "1 1\n5\n-1 0\n0\n", 3, "member count -1 is below 0"},
    {"quota_r_below", "quota", "1 1\n5\n0 -1\n0\n", 3, "quota -1 is below 0"},
    {"quota_r_above", "quota", "1 1\n5\n0 2147483648\n0\n", 3, "quota 2147483648 is above"},
    {"quota_fewer_taken", "quota", "2 0\n5\n0\n", 2, "1 of 2 items"},
    {"quota_more_taken", "quota", "1 0\n5 6\n0\n", 2, "more on the line"},
    {"quota_taken_one_per_line", "quota", "2 0\n5\n6\n0\n", 2, "1 of 2 items"},
    {"quota_fewer_members", "quota", "1 1\n5\n2 1 5\n0\n", 3, "1 of 2 items"},
    {"quota_more_members", "quota", "1 1\n5\n1 1 5 6\n0\n", 3, "more on the line"},
    {"quota_category_short", "quota", "1 1\n5\n1\n0\n", 3, "line ends before the quota"},
    {"quota_missing_taken_line", "quota", "1 0\n", 2, "before the line of taken items"},
    {"quota_fewer_categories", "quota", "1 2\n5\n1 1 5\n", 4, "1 of 2 categories"},
    {"quota_missing_terminator", "quota", "1 0\n5\n", 3, "without the terminating 0"},
    {"quota_terminator_with_m", "quota", "0 1\n", 1, "stand alone"},
    {"quota_after_terminator", "quota", "0\n1 0\n5\n0\n", 2, "after the terminating 0"},
    {"quota_leading_zero", "quota", "1 0\n05\n0\n", 2, "leading zero"},
    {"quota_plus_sign", "quota", "1 +0\n5\n0\n", 1, "plus sign"},
    {"quota_double_space", "quota", "1 1\n5\n1  1 5\n0\n", 3, "double space"},
    {"quota_no_final_line_end", "quota", "1 0\n5\n0", 3, "missing line end"},
    {"quota_crlf", "quota", "1 0\r\n5\r\n0\r\n", 1, "carriage return"},
    {"quota_empty", "quota", "", 1, "empty input"},

    // segment extremes
    {"span_no_cases", "span", "0\n", 0, ""},
    {"span_one_case", "span", "1\n10 3\n2 6 7\n", 0, ""},
    {"span_no_positions", "span", "2\n10 0\n0 1\n0\n", 0, ""},
    {"span_bounds", "span", "1\n2147483647 3\n0 2147483647 1073741823\n", 0, ""},
    {"span_t_above", "span", "2147483648\n", 1, "case count 2147483648 is above 2147483647"},
    {"span_t_below", "span", "-1\n", 1, "case count -1 is below 0"},
    {"span_l_below", "span", "1\n-1 0\n", 2, "length -1 is below 0"},
    {"span_l_above", "span", "1\n2147483648 0\n", 2, "length 2147483648 is above"},
    {"span_n_below", "span", "1\n10 -1\n", 2, "position count -1 is below 0"},
    {"span_n_above", "span", "1\n10 2147483648\n", 2, "position count 2147483648 is above"},
    {"span_x_below", "span", "1\n10 2\n3 -1\n", 3, "position -1 is below 0"},
    {"span_x_above", "span", "1\n10 2\n3 11\n", 3, "position 11 is above 10"},
    {"span_x_above_zero_length", "span", "1\n0 1\n1\n", 3, "position 1 is above 0"},
    {"span_empty_positions_line", "span", "1\n10 0\n\n", 3, "after the last case"},
    {"span_fewer_positions", "span", "1\n10 3\n1 2\n", 3, "2 of 3 positions"},
    {"span_more_positions", "span", "1\n10 1\n1 2\n", 3, "more on the line"},
    {"span_missing_positions", "span", "1\n10 2\n", 3, "before the line of 2 positions"},
    {"span_fewer_cases", "span", "2\n10 0\n", 3, "1 of 2 cases"},
    {"span_more_cases", "span", "1\n10 0\n10 0\n", 3, "after the last case"},
    {"span_case_after_zero", "span", "0\n10 0\n", 2, "after the case count"},
    {"span_header_short", "span", "1\n10\n", 2, "line ends before the position count"},
    {"span_leading_zero", "span", "1\n10 1\n007\n", 3, "leading zero"},
    {"span_plus_sign", "span", "1\n+10 0\n", 2, "plus sign"},
    {"span_double_space", "span", "1\n10  0\n", 2, "double space"},
    {"span_no_final_line_end", "span", "1\n10 0", 2, "missing line end"},
    {"span_crlf", "span", "1\r\n10 0\r\n", 1, "carriage return"},
    {"span_empty", "span", "", 1, "empty input"},

    // perfect powers
    {"power_no_values", "power", "0\n", 0, ""},
    {"power_bounds", "power", "-2147483648\n2147483647\n1\n-1\n0\n", 0, ""},
    {"power_above", "power", "2147483648\n0\n", 1, "value 2147483648 is above 2147483647"},
    {"power_below", "power", "8\n-2147483649\n0\n", 2, "value -2147483649 is below -2147483648"},
    {"power_huge", "power", "123456789012345678901234567890\n0\n", 1, "is above 2147483647"},
    {"power_huge_negative", "power", "-123456789012345678901234567890\n0\n", 1, "is below -2147483648"},
    {"power_minus_zero", "power", "-0\n0\n", 1, "-0"},
    {"power_lone_minus", "power", "-\n0\n", 1, "line end"},
    {"power_missing_terminator", "power", "8\n", 2, "without the terminating 0"},
    {"power_after_terminator", "power", "0\n8\n", 2, "after the terminating 0"},
    {"power_leading_zero", "power", "08\n0\n", 1, "leading zero"},
    {"power_negative_leading_zero", "power", "-08\n0\n", 1, "leading zero"},
    {"power_plus_sign", "power", "+8\n0\n", 1, "plus sign"},
    {"power_two_on_a_line", "power", "8 9\n0\n", 1, "more on the line"},
    {"power_trailing_space", "power", "8 \n0\n", 1, "trailing space"},
    {"power_no_final_line_end", "power", "8\n0", 2, "missing line end"},
    {"power_crlf", "power", "8\r\n0\r\n", 1, "carriage return"},
    {"power_empty", "power", "", 1, "empty input"},
};

class Table : public testing::TestWithParam<Case> {};

TEST_P(Table, Verdict) {
    const Case &c = GetParam();
    Result r = validate(c.problem, c.in);
    if (c.line == 0) expect_valid(r);
    else expect_rejected(r, c.line, c.why);
}

INSTANTIATE_TEST_SUITE_P(Validators, Table, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// One canonical input per problem that uses every kind of record and number the layout has.
const Case rich[] = {
    {"ttt", "ttt", "3\n" + B1 + "\n" + B2 + "\nOXO\nXOX\nOXO\n", 0, ""},
    {"walk", "walk", "4 3\n1 2 5\n3 4 10000\n4 1 17\n2 1\n2 1 1\n0\n", 0, ""},
    {"crossing", "crossing", "4\n1 2 50 100\n", 0, ""},
    {"tiling", "tiling", "0\n30\n12\n", 0, ""},
    {"fact", "fact", "1960\n2160\n2017\n0\n", 0, ""},
    {"quota", "quota", "2 3\n5 19999\n2 1 5 6\n0 0\n1 10 0\n1 0\n0\n0\n", 0, ""},
    {"span", "span", "3\n10 3\n2 6 10\n7 0\n0 1\n0\n", 0, ""},
    {"power", "power", "-2147483648\n64\n-27\n-1\n0\n", 0, ""},
};

long line_at(const std::string &s, size_t pos) {
    long line = 1;
    for (size_t i = 0; i < pos; ++i) line += s[i] == '\n';
    return line;
}

// Runs each test below once per row of rich. The expected line is worked out from the unchanged
// input, which holds as long as an edit leaves the lines before it in place.
class Mutation : public testing::TestWithParam<Case> {};

// The starting point for the others: a rejected mutation proves something when the unmutated input
// is accepted.
TEST_P(Mutation, CanonicalInputIsValid) { expect_valid(validate(GetParam().problem, GetParam().in)); }

// A space anywhere breaks the layout: it splits a number or a row, leads or trails a line,
// or follows the last line.
TEST_P(Mutation, EveryInsertedSpaceIsRejectedOnItsLine) {
    const std::string &s = GetParam().in;
    // i runs up to and including the size, so the last round puts the space after the final
    // newline, and line_at then gives the line after the last one. Each position is one run of the
    // tool.
    for (size_t i = 0; i <= s.size(); ++i) {
        SCOPED_TRACE("space at byte " + std::to_string(i));
        expect_rejected(validate(GetParam().problem, s.substr(0, i) + " " + s.substr(i)), line_at(s, i));
    }
}

TEST_P(Mutation, EveryLineEndTamperedWithIsRejectedOnItsLine) {
    const std::string &s = GetParam().in;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n') continue;
        // Both replacements keep the newline itself, so the line count stays as it was and the
        // stray byte before it is the one thing wrong.
        for (const char *tamper : {"\r\n", "\t\n"}) {
            SCOPED_TRACE("line end at byte " + std::to_string(i) + " becomes \"" + tamper + "\"");
            expect_rejected(validate(GetParam().problem, s.substr(0, i) + tamper + s.substr(i + 1)), line_at(s, i));
        }
    }
}

// Two lines run together: the joined line is wrong, or it reads as one record and the input
// then ends a line early.
TEST_P(Mutation, EveryLineEndDroppedIsRejected) {
    const std::string &s = GetParam().in;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n') continue;
        SCOPED_TRACE("line end at byte " + std::to_string(i) + " dropped");
        Result r = validate(GetParam().problem, s.substr(0, i) + s.substr(i + 1));
        std::string here = "line " + std::to_string(line_at(s, i)) + ": ";
        // The message itself tells which of the two outcomes came up, and the full check then runs
        // for that line. A message naming any line other than these two fails.
        if (r.err.compare(0, here.size(), here) == 0) expect_rejected(r, line_at(s, i));
        else expect_rejected(r, line_at(s, i) + 1);
    }
}

TEST_P(Mutation, EveryNumberWithPlusOrLeadingZeroIsRejectedOnItsLine) {
    const std::string &s = GetParam().in;
    for (size_t i = 0; i < s.size(); ++i) {
        // A number starts at a digit or a minus sign that opens the input, a line or a word. "-27"
        // is thus found at its sign and not again at the 2. In the ttt input the count alone
        // qualifies, as its cells hold no digits.
        bool starts_number = (s[i] == '-' || (s[i] >= '0' && s[i] <= '9')) && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\n');
        if (!starts_number) continue;
        for (const char *prefix : {"+", "0"}) {
            std::string in = s.substr(0, i) + prefix + s.substr(i);
            // A zero in front of the sign would give "0-27", which is no number at all; put behind
            // the sign, it makes the leading zero that is meant: "-027".
            if (s[i] == '-' && prefix[0] == '0') in = s.substr(0, i + 1) + "0" + s.substr(i + 1);
            SCOPED_TRACE(in);
            expect_rejected(validate(GetParam().problem, in), line_at(s, i));
        }
    }
}

TEST_P(Mutation, JunkAfterTheEndIsRejected) {
    const std::string &s = GetParam().in;
    // The input ends in a newline, so whatever is appended starts a new line, and that is the line
    // to be named.
    long last = line_at(s, s.size());
    // The NUL is built by count because a string made from the literal "\0" would be empty.
    std::vector<std::string> junk = {"\n", "x", std::string(1, '\0'), "1 2\n"};
    if (std::string(GetParam().problem) != "tiling") junk.push_back("0\n");  // tilings have no terminator
    for (const std::string &j : junk) {
        SCOPED_TRACE(j);
        expect_rejected(validate(GetParam().problem, s + j), last);
    }
}

// Arbitrary bytes spliced into a canonical input: a verdict, never a crash or a refusal.
TEST_P(Mutation, RandomBytesGiveAVerdict) {
    // The fixed seed makes each run try the same edits, since the C++ standard lays down the
    // numbers mt19937 gives. Each problem starts from the seed again.
    std::mt19937 rng(7);
    const std::string alphabet = std::string("0123456789 -+\n\r\t.XOx") + '\0' + '\xff';
    for (int round = 0; round < 40; ++round) {
        std::string in = GetParam().in;
        for (int k = 0, edits = 1 + rng() % 3; k < edits; ++k) {
            size_t at = rng() % (in.size() + 1);
            char c = alphabet[rng() % alphabet.size()];
            // at can equal the size, where there is no byte to overwrite, so that position gets an
            // insertion whatever the draw says.
            if (rng() % 2 && at < in.size()) in[at] = c;
            else in.insert(at, 1, c);
        }
        Result r = validate(GetParam().problem, in);
        // The edits can leave an input valid, for instance by changing one digit into another, so
        // both verdicts pass; what is ruled out is any other status.
        ASSERT_TRUE(r.status == 42 || r.status == 43) << r;
        ASSERT_FALSE(sanitizer_report(r)) << r;
        if (r.status == 43) {
            ASSERT_EQ(r.err.find('\n'), r.err.size() - 1) << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Validators, Mutation, testing::ValuesIn(rich),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Huge and hostile inputs for every validator: a verdict on line 1, quickly.
TEST(Hostile, HugeNumberNulBytesAndLongLines) {
    for (const char *p : validators) {
        SCOPED_TRACE(p);
        // 4194304 digits: the validator must judge a number far beyond 64 bits, and its message
        // must hold "..." and still be one line.
        expect_rejected(validate(p, std::string(4 << 20, '9') + "\n0\n"), 1, "...");
        expect_rejected(validate(p, std::string(1 << 20, '\0')), 1, "byte 0x00");
        expect_rejected(validate(p, "1" + std::string(1 << 20, ' ') + "\n"), 1);
        expect_rejected(validate(p, std::string(1 << 20, '\n')), 1, "empty line");
    }
}

// Judging systems pass their validator flags as arguments; the layout does not depend on them.
TEST(Hostile, ArgumentsAreIgnored) {
    // The canonical inputs must still be accepted; they go through run because validate takes no
    // options.
    for (const Case &c : rich) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.args = {"--strict", "x"};
        expect_valid(run(tool(std::string(c.problem) + "_validate"), c.in, options));
    }
}

// --constraints_file PATH: one line per limit read, "NAME HIT_LO HIT_HI MIN MAX LO HI" split
// by tabs and sorted by name, written on 42 and on 43 alike; a value outside its bounds is
// rejected and not recorded.
struct Coverage {
    const char *name, *problem;
    std::string in;
    int status;
    std::string file;  // the whole constraints file
};

void PrintTo(const Coverage &c, std::ostream *os) { *os << c.name; }

// Hits are judged against the limits in force when a value is read, while the last two columns
// hold the widest ones. In walk_edge_count_bound_follows_n, 1 edge on 2 nodes meets the upper
// limit 1 and 0 edges on 4 nodes meet the lower limit, so both flags are set, the values run from
// 0 to 1 and the limits from 0 to 6. The terminating 0 is not recorded, which is why fact_no_years
// expects an empty file. A rejected length leaves no length row, though the values before it on
// its line have theirs.
const Coverage coverage[] = {
    {"ttt_no_boards", "ttt", "0\n", 42, "board count\t1\t0\t0\t0\t0\t100000\n"},
    {"walk_every_bound_hit", "walk", "3 3\n1 2 1\n3 1 10000\n2 3 7\n0\n", 42,
     "edge count\t0\t1\t3\t3\t0\t3\n"
     "first node\t1\t1\t1\t3\t1\t3\n"
     "length\t1\t1\t1\t10000\t1\t10000\n"
     "node count\t0\t0\t3\t3\t2\t1000\n"
     "second node\t1\t1\t1\t3\t1\t3\n"},
    // The edge count's bound is n(n-1)/2 of its own graph: 1 is the upper bound for n = 2
    // although a later graph allows 6.
    {"walk_edge_count_bound_follows_n", "walk", "2 1\n1 2 5\n4 0\n0\n", 42,
     "edge count\t1\t1\t0\t1\t0\t6\n"
     "first node\t1\t0\t1\t1\t1\t2\n"
     "length\t0\t0\t5\t5\t1\t10000\n"
     "node count\t1\t0\t2\t4\t2\t1000\n"
     "second node\t0\t1\t2\t2\t1\t2\n"},
    {"crossing_both_ends", "crossing", "2\n1 100\n", 42,
     "crossing time\t1\t1\t1\t100\t1\t100\n"
     "person count\t0\t0\t2\t2\t0\t1000\n"},
    {"quota_one_case", "quota", "1 1\n19999\n0 0\n0\n", 42,
     "category count\t0\t0\t1\t1\t0\t2147483647\n"
     "item\t0\t1\t19999\t19999\t0\t19999\n"
     "member count\t1\t0\t0\t0\t0\t2147483647\n"
     "quota\t1\t0\t0\t0\t0\t2147483647\n"
     "taken count\t1\t0\t1\t1\t1\t2147483647\n"},
    // Positions run to their own case's length: 10 hits the bound, 3 of length 5 does not.
    {"span_position_bound_follows_length", "span", "2\n10 2\n0 10\n5 1\n3\n", 42,
     "case count\t0\t0\t2\t2\t0\t2147483647\n"
     "position\t1\t1\t0\t10\t0\t10\n"
     "position count\t0\t0\t1\t2\t0\t2147483647\n"
     "segment length\t0\t0\t5\t10\t0\t2147483647\n"},
    {"power_both_ends", "power", "-2147483648\n2147483647\n0\n", 42,
     "value\t1\t1\t-2147483648\t2147483647\t-2147483648\t2147483647\n"},
    {"fact_no_years", "fact", "0\n", 42, ""},
    {"walk_rejected_length_not_recorded", "walk", "2 1\n1 2 0\n0\n", 43,
     "edge count\t0\t1\t1\t1\t0\t1\n"
     "first node\t1\t0\t1\t1\t1\t2\n"
     "node count\t1\t0\t2\t2\t2\t1000\n"
     "second node\t0\t1\t2\t2\t1\t2\n"},
    {"tiling_rejected_after_one", "tiling", "30\n31\n", 43, "column count\t0\t1\t30\t30\t0\t30\n"},
    {"tiling_rejected_at_once", "tiling", "x\n", 43, ""},
    {"power_empty", "power", "", 43, ""},
};

class ConstraintsFile : public testing::TestWithParam<Coverage> {};

TEST_P(ConstraintsFile, Written) {
    const Coverage &c = GetParam();
    TempDir dir;
    write_file(dir / "constraints", "stale\n");  // replaced, not appended to
    RunOptions options;
    options.args = {"--constraints_file", dir / "constraints"};
    Result r = run(tool(std::string(c.problem) + "_validate"), c.in, options);
    EXPECT_EQ(r.status, c.status) << r;
    EXPECT_EQ(r.out, "") << r;
    EXPECT_EQ(r.err.empty(), c.status == 42) << r;
    EXPECT_FALSE(sanitizer_report(r)) << r;
    // The whole file is compared, so a missing, extra or misplaced row fails. In the cases that
    // expect an empty file this also shows that the old content was removed although no value was
    // recorded.
    EXPECT_EQ(read_file(dir / "constraints"), c.file);
}

INSTANTIATE_TEST_SUITE_P(Validators, ConstraintsFile, testing::ValuesIn(coverage),
                         [](const testing::TestParamInfo<Coverage> &info) { return std::string(info.param.name); });

// The option may sit among others, which stay ignored.
TEST(ConstraintsFileUse, AmongOtherArguments) {
    TempDir dir;
    RunOptions options;
    // A word stands on each side of the option and its path: neither "--strict" nor "x" may be
    // taken for the path.
    options.args = {"--strict", "--constraints_file", dir / "c", "x"};
    expect_valid(run(tool("ttt_validate"), "0\n", options));
    EXPECT_EQ(read_file(dir / "c"), "board count\t1\t0\t0\t0\t0\t100000\n");
}

// A file that cannot be written, or no file named: one line on stderr and exit 2, whatever
// the input's verdict would be.
TEST(ConstraintsFileUse, UnwritableOrMissingPathIsRefused) {
    TempDir dir;
    struct Use { std::vector<std::string> args; const char *why; };
    // The first path is the folder itself and the second lies in a folder that was not made, so
    // neither can be opened for writing. In the third the option comes last with nothing behind
    // it.
    const Use uses[] = {
        {{"--constraints_file", dir.path}, "cannot write"},                 // a folder
        {{"--constraints_file", dir / "missing/c"}, "cannot write"},        // in no folder
        {{"--constraints_file"}, "--constraints_file needs a file name"},
    };
    for (const char *p : validators) {
        for (const Use &u : uses) {
            // "0\n" is accepted by some validators and rejected by others, such as walk, which
            // needs a graph; "x\n" does not even start with a number. Status 2 has to win over
            // either verdict.
            for (const char *in : {"0\n", "x\n"}) {
                SCOPED_TRACE(std::string(p) + " " + u.args.back() + " on " + in);
                RunOptions options;
                options.args = u.args;
                Result r = run(tool(std::string(p) + "_validate"), in, options);
                EXPECT_EQ(r.status, 2) << r;
                EXPECT_EQ(r.out, "") << r;
                // A refusal starts with the tool's name, where a rejection starts with a line
                // number, so the two cannot be mixed up.
                std::string head = std::string(p) + "_validate: ";
                EXPECT_EQ(r.err.compare(0, head.size(), head), 0) << r;
                EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line\n" << r;
                EXPECT_NE(r.err.find(u.why), std::string::npos) << r;
            }
        }
    }
}

// Every byte value as a cell: only ".", "X" and "O" are cells.
TEST(Domain, EveryByteAsACell) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        std::string in = "1\nXXX\nO" + std::string(1, char(c)) + ".\n...\n";
        Result r = validate("ttt", in);
        if (c == '.' || c == 'X' || c == 'O') expect_valid(r);
        else expect_rejected(r, 3);
    }
}

// Whole domains and inputs at the size limits.
std::string every_board() {
    std::string in = "19683\n";
    for (int b = 0; b < 19683; ++b) {
        if (b) in += "\n";
        // Reads b as a number in base 3, lowest digit first: board 5 is 2 + 1 * 3 and starts with
        // "OX.". Counting b from 0 to 19682 therefore gives each of the 3^9 = 19683 fillings once.
        for (int cell = 0, v = b; cell < 9; ++cell, v /= 3) {
            in += ".XO"[v % 3];
            if (cell % 3 == 2) in += "\n";
        }
    }
    return in;
}

TEST(Domain, EveryBoardIsValidAndABadLastCellIsFoundOnItsLine) {
    std::string in = every_board();
    expect_valid(validate("ttt", in));
    // The last byte is the newline, so the one before it is the last cell.
    in[in.size() - 2] = 'o';
    // One count line plus four lines per board, less the gap that the last board does not have: 1
    // + 78732 - 1 = 78732. The line counter thus has to stay right over the whole input.
    expect_rejected(validate("ttt", in), 1 + 19683 * 4 - 1, "'o'");
}

TEST(Domain, MostBoardsAllowed) {
    std::string boards;
    // 99999 copies, with the gap put in front of each one but the first, so the text ends right
    // after a board and the checks below can add the last board or stop there.
    for (int b = 0; b < 99999; ++b) boards += b ? "\n" + B1 : B1;
    expect_valid(validate("ttt", "100000\n" + boards + "\n" + B2));
    expect_rejected(validate("ttt", "100000\n" + boards), 1 + 99999 * 4, "99999 of 100000 boards");
}

TEST(Domain, EveryLengthAndEveryYear) {
    std::string lengths, years;
    for (int n = 0; n <= 30; ++n) lengths += std::to_string(n) + "\n";
    for (int y = 1960; y <= 2160; ++y) years += std::to_string(y) + "\n";
    expect_valid(validate("tiling", lengths));
    // Years need the terminating 0; the tiling input has none and ends with its last value.
    expect_valid(validate("fact", years + "0\n"));
}

TEST(Domain, MostPeopleWithEveryTime) {
    std::string in = "1000\n";
    // Runs through 1 to 100 ten times. The last time gets the newline in place of a space, because
    // a trailing space is rejected.
    for (int i = 0; i < 1000; ++i) in += std::to_string(1 + i % 100) + (i < 999 ? " " : "\n");
    expect_valid(validate("crossing", in));
}

// The complete graph on 1000 nodes has the most edges a graph may have; a repeat at its
// very end, written the other way round, is still found.
TEST(Domain, CompleteGraphOnMostNodes) {
    std::string edges;
    // The inner loop starts above a, so each pair appears once, 1000 * 999 / 2 = 499500 in all.
    for (int a = 1; a <= 1000; ++a)
        for (int b = a + 1; b <= 1000; ++b) edges += std::to_string(a) + " " + std::to_string(b) + " 1\n";
    expect_valid(validate("walk", "1000 499500\n" + edges + "0\n"));
    expect_rejected(validate("walk", "1000 499501\n" + edges + "0\n"), 1, "above 499500");
    // The last edge, "999 1000 1\n", is 11 bytes long. Swapping it for "2 1 9\n" keeps the count
    // right, so the repeat of the first edge is the one fault.
    std::string repeat = "1000 499500\n" + edges.substr(0, edges.size() - 11) + "2 1 9\n0\n";
    expect_rejected(validate("walk", repeat), 499501, "repeats the pair of line 2");
}

}  // namespace
