// Every tool against hostile input: empty input, white space only, NUL bytes, binary junk,
// CR LF line ends, numbers just past the signed 32-bit range, negative counts, a 1 MB line, a
// missing terminator; the generators against hostile argument lists, the judge against hostile
// data files and run names. Each run must end in time, with no sanitizer report, at one of the
// tool's expected ends (ends.h); where the outcome is fixed, the table below states it.
#include "run_tool.h"
#include "../fuzz/ends.h"
#include "../fuzz/split.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

const double limit = 30;

std::string junk() {
    std::string s;
    unsigned x = 12345;
    for (int i = 0; i < 4096; i++) {
        x = x * 1103515245 + 12345;
        s += static_cast<char>(x >> 23);
    }
    return s;
}

std::string repeat(const std::string &s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; i++) out += s;
    return out;
}

std::string crlf(const std::string &s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

const std::vector<std::pair<std::string, std::string>> &hostile() {
    static const std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"white_space", " \t\n\r\n \v\f\n"},
        {"nul_bytes", std::string(16, '\0')},
        {"nul_inside_a_number", std::string("1\0" "2\n0\n", 6)},
        {"binary_junk", junk()},
        {"past_int_max", "2147483648\n"},
        {"past_int_min", "-2147483649\n"},
        {"far_past_int", "99999999999999999999999999\n"},
        {"negative_counts", "-1 -1 -1 -1\n0\n"},
        {"long_number_line", repeat("9", 1 << 20) + "\n"},
        {"long_token_line", repeat("7 ", 1 << 19) + "\n"},
        {"long_letter_line", repeat("x", 1 << 20)},
    };
    return inputs;
}

// A valid input of each tool reading standard input with its answers (null: not fixed here),
// and the same input cut before its terminator or inside its last case, with what the cut
// input must give (cut_out null: the answers of the whole input).
struct Sample {
    const char *tool, *in, *out, *cut, *cut_out;
    int cut_status;
    const char *cut_err;
};
const Sample samples[] = {
    {"ttt_reach", "2\nXXX\nOO.\n...\n\nO..\n...\n...\n", "yes\nno\n", "2\nXXX\nOO.\n...\n", "yes\n", 2,
     "ttt_reach: input ends after 1 of 2 boards"},
    {"ttt_rules", "2\nXXX\nOO.\n...\n\nO..\n...\n...\n", "yes\nno\n", "2\nXXX\nOO.\n...\n", "yes\n", 2,
     "ttt_rules: input ends after 1 of 2 boards"},
    {"walk_count", "4 4\n1 3 1\n3 2 1\n1 4 1\n4 2 1\n0\n", "2\n", "4 4\n1 3 1\n3 2 1\n1 4 1\n4 2 1\n",
     "2\nbad eof 4 4\n", 2, ""},
    {"crossing_solve", "4\n1 2 5 10\n", nullptr, "4\n1 2 5\n", "", 2, "crossing_solve: fewer crossing times than the count"},
    {"tiling_dp", "2\n4\n8\n", "3\n11\n153\n", "2\n4\n8", nullptr, 0, ""},
    {"tiling_rec", "2\n4\n8\n", "3\n11\n153\n", "2\n4\n8", nullptr, 0, ""},
    {"fact_table", "1960\n2160\n0\n", nullptr, "1960\n2160\n", nullptr, 2, "fact_table: input ends before the terminating 0"},
    {"fact_scan", "1960\n2160\n0\n", nullptr, "1960\n2160\n", nullptr, 2, "fact_scan: input ends before the terminating 0"},
    {"quota_check", "1 1\n5\n1 1 5\n1 1\n5\n1 1 6\n0\n", "yes\nno\n", "1 1\n5\n1 1 5\n1 1\n5\n1 1 6\n", nullptr, 2,
     "quota_check: input ends before the terminating 0"},
    {"span_extremes", "2\n10 3\n2 6 7\n214 7\n11 12 7 13 176 23 191\n", "4 8\n38 207\n", "2\n10 3\n2 6 7\n214 7\n11 12\n",
     "4 8\n", 2, "span_extremes: "},
    {"power_divide", "4\n-8\n17\n0\n", "2\n3\n1\n", "4\n-8\n17\n", nullptr, 0, ""},
    {"power_search", "4\n-8\n17\n0\n", "2\n3\n1\n", "4\n-8\n17\n", "2\n3\n1\nmissing delimter\n", 2, ""},
};

const char *const stdin_tools[] = {"ttt_reach", "ttt_rules", "walk_count", "crossing_solve", "tiling_dp", "tiling_rec",
                                   "fact_table", "fact_scan", "quota_check", "span_extremes", "power_divide", "power_search"};

// The judge in a fresh folder under a run name (default t.run), with the people 1 2 5 10 and
// the best time 17 unless a file is given; a null file is left missing. The files are named
// after the run name where it names a file in that folder.
const char *const people = "4\n1 2 5 10\n", *const best = "17\n";

Result judge(const std::string &input, const char *dat = people, const char *diffx = best, const std::string &run_name = "t.run") {
    TempDir dir;
    std::string dat_file = fuzzsplit::data_file(run_name, "dat"), diffx_file = fuzzsplit::data_file(run_name, "diffx");
    if (dat && !dat_file.empty()) write_file(dir / dat_file, dat);
    if (diffx && !diffx_file.empty()) write_file(dir / diffx_file, diffx);
    return run(tool("crossing_judge"), input, RunOptions{{}, run_name, dir.path, limit});
}

Result judge_files(const std::string &dat, const std::string &diffx) { return judge("17\n", dat.c_str(), diffx.c_str()); }

struct Row {
    std::string tool, input;
    enum Part { stdin_part, dat_part, diffx_part } part;
};

Result run_row(const Row &row) {
    const std::string &in = [&]() -> const std::string & {
        for (auto &h : hostile())
            if (h.first == row.input) return h.second;
        throw std::runtime_error("no input " + row.input);
    }();
    if (row.tool != "crossing_judge") return run(tool(row.tool), in, RunOptions{{}, "", "", limit});
    if (row.part == Row::dat_part) return judge_files(in, best);
    if (row.part == Row::diffx_part) return judge_files(people, in);
    return judge(in);
}

std::string row_name(const Row &row) {
    const char *part[] = {"", "_as_dat", "_as_diffx"};
    return row.tool + part[row.part] + "_" + row.input;
}
void PrintTo(const Row &row, std::ostream *os) { *os << row_name(row); }

// Outcomes fixed by the tools' rules. status -1 with a signal: an abort; out null: not fixed;
// err: what stderr starts with (one line), "" for none.
struct Expect {
    int status, signal;
    const char *out, *err;
};
const std::map<std::string, Expect> &expected() {
    static const std::map<std::string, Expect> table = {
        // Empty input: a count is missing, or the input holds no case at all.
        {"ttt_reach_empty", {2, 0, "", "ttt_reach: missing board count"}},
        {"ttt_rules_empty", {2, 0, "", "ttt_rules: missing board count"}},
        {"walk_count_empty", {0, 0, "", ""}},
        {"crossing_solve_empty", {2, 0, "", "crossing_solve: missing count"}},
        {"tiling_dp_empty", {0, 0, "", ""}},
        {"tiling_rec_empty", {0, 0, "", ""}},
        {"fact_table_empty", {2, 0, "", "fact_table: input ends before the terminating 0"}},
        {"fact_scan_empty", {2, 0, "", "fact_scan: input ends before the terminating 0"}},
        {"quota_check_empty", {2, 0, "", "quota_check: input ends before the terminating 0"}},
        {"span_extremes_empty", {2, 0, "", "span_extremes: "}},
        {"power_divide_empty", {0, 0, "", ""}},
        {"power_search_empty", {2, 0, "missing delimter\n", ""}},
        {"crossing_judge_empty", {1, 0, "total time:  judge 17 calculated 0\n", ""}},
        {"crossing_judge_as_dat_empty", {-1, SIGABRT, "", "crossing_judge: test input holds no count"}},
        {"crossing_judge_as_diffx_empty", {-1, SIGABRT, "", "crossing_judge: answer file holds no best time"}},
        // White space only reads like empty input.
        {"ttt_reach_white_space", {2, 0, "", "ttt_reach: missing board count"}},
        {"walk_count_white_space", {0, 0, "", ""}},
        {"tiling_dp_white_space", {0, 0, "", ""}},
        {"power_divide_white_space", {0, 0, "", ""}},
        {"power_search_white_space", {2, 0, "missing delimter\n", ""}},
        {"crossing_judge_white_space", {1, 0, "total time:  judge 17 calculated 0\n", ""}},
        // NUL bytes are no numbers.
        {"ttt_reach_nul_bytes", {2, 0, "", "ttt_reach: board count is not a number"}},
        {"ttt_rules_nul_bytes", {2, 0, "", "ttt_rules: board count is not a number"}},
        {"tiling_dp_nul_bytes", {0, 0, "", ""}},
        {"tiling_rec_nul_bytes", {0, 0, "", ""}},
        {"power_divide_nul_bytes", {0, 0, "", ""}},
        {"power_search_nul_bytes", {2, 0, "missing delimter\n", ""}},
        {"crossing_judge_nul_bytes", {1, 0, "mangled line: \n", ""}},
        {"tiling_dp_nul_inside_a_number", {0, 0, "0\n", ""}},
        {"tiling_rec_nul_inside_a_number", {0, 0, "0\n", ""}},
        // Past the 32-bit range: refused or read as no number, never wrapped into a small one.
        {"ttt_reach_past_int_max", {2, 0, "", "ttt_reach: board count is out of range"}},
        {"ttt_rules_past_int_max", {2, 0, "", "ttt_rules: board count is out of range"}},
        {"ttt_reach_past_int_min", {2, 0, "", "ttt_reach: board count is out of range"}},
        {"ttt_rules_past_int_min", {2, 0, "", "ttt_rules: board count is out of range"}},
        {"crossing_solve_past_int_max", {2, 0, "", "crossing_solve: count outside 0 to 1000"}},
        {"tiling_dp_past_int_max", {2, 0, "", "tiling_dp: board length outside 0 to 31"}},
        {"tiling_rec_past_int_max", {-1, SIGABRT, "", nullptr}},
        {"tiling_rec_past_int_min", {0, 0, "0\n", ""}},  // odd, so no tiling
        {"fact_table_past_int_max", {-1, SIGABRT, "", nullptr}},
        {"fact_scan_past_int_max", {2, 0, "", "fact_scan: year outside 1940 to 2249"}},
        {"quota_check_past_int_max", {2, 0, "", "quota_check: a number outside the 32-bit range"}},
        {"quota_check_past_int_min", {2, 0, "", "quota_check: a number outside the 32-bit range"}},
        {"span_extremes_past_int_max", {2, 0, "", "span_extremes: "}},
        {"power_divide_past_int_max", {0, 0, "", ""}},
        {"power_divide_past_int_min", {0, 0, "", ""}},
        {"power_search_past_int_max", {2, 0, "31\nmissing delimter\n", ""}},
        {"power_search_past_int_min", {2, 0, "1\nmissing delimter\n", ""}},
        {"crossing_judge_past_int_max", {1, 0, "total time:  judge 17 calculated 0\n", ""}},
        {"crossing_judge_as_dat_past_int_max", {-1, SIGABRT, "", "crossing_judge: count in test input out of range"}},
        {"crossing_judge_as_diffx_past_int_max", {-1, SIGABRT, "", "crossing_judge: best time in answer file out of range"}},
        {"crossing_judge_as_diffx_past_int_min", {-1, SIGABRT, "", "crossing_judge: best time in answer file out of range"}},
        // Negative counts and sizes.
        {"ttt_reach_negative_counts", {2, 0, "", "ttt_reach: negative board count"}},
        {"ttt_rules_negative_counts", {2, 0, "", "ttt_rules: negative board count"}},
        {"crossing_solve_negative_counts", {2, 0, "", "crossing_solve: count outside 0 to 1000"}},
        {"tiling_dp_negative_counts", {2, 0, "", "tiling_dp: board length outside 0 to 31"}},
        {"tiling_rec_negative_counts", {0, 0, "0\n0\n0\n0\n1\n", ""}},
        {"span_extremes_negative_counts", {2, 0, "", "span_extremes: negative case count"}},
        {"crossing_judge_as_dat_negative_counts", {-1, SIGABRT, "", "crossing_judge: count in test input out of range"}},
        // The 1 MB line.
        {"ttt_reach_long_number_line", {2, 0, "", "ttt_reach: board count is out of range"}},
        {"crossing_judge_long_number_line", {1, 0, "total time:  judge 17 calculated 0\n", ""}},
        {"crossing_judge_long_token_line", {1, 0, nullptr, ""}},
        {"power_divide_long_letter_line", {0, 0, "", ""}},
        {"power_search_long_letter_line", {2, 0, "missing delimter\n", ""}},
    };
    return table;
}

std::vector<Row> rows() {
    std::vector<Row> all;
    for (auto &h : hostile()) {
        for (const char *t : stdin_tools) all.push_back({t, h.first, Row::stdin_part});
        for (auto part : {Row::stdin_part, Row::dat_part, Row::diffx_part}) all.push_back({"crossing_judge", h.first, part});
    }
    return all;
}

// stderr is empty when `prefix` is, else one line that starts with it.
void expect_err(const Result &r, const std::string &prefix) {
    if (prefix.empty()) {
        EXPECT_EQ(r.err, "") << r;
    } else {
        EXPECT_TRUE(ends::one_line(r.err, prefix)) << r;
    }
}

class Hostile : public testing::TestWithParam<Row> {};

TEST_P(Hostile, EndsAsExpected) {
    const Row &row = GetParam();
    Result r = run_row(row);
    EXPECT_EQ(ends::fault(row.tool, r), "") << r;
    auto e = expected().find(row_name(row));
    if (e == expected().end()) return;
    EXPECT_EQ(r.status, e->second.status) << r;
    EXPECT_EQ(r.signal, e->second.signal) << r;
    if (e->second.out) {
        EXPECT_EQ(r.out, e->second.out) << r;
    }
    if (e->second.err) expect_err(r, e->second.err);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row> &info) { return row_name(info.param); });

void PrintTo(const Sample &s, std::ostream *os) { *os << s.tool; }

class Samples : public testing::TestWithParam<Sample> {};

// CR LF line ends and a missing final line end read like plain line ends; a cut input keeps
// the answers of what was read in full and ends as the tool's rules say.
TEST_P(Samples, LineEndsAndCuts) {
    const Sample &s = GetParam();
    Result lf = run(tool(s.tool), s.in, RunOptions{{}, "", "", limit});
    EXPECT_EQ(lf.status, 0) << lf;
    if (s.out) {
        EXPECT_EQ(lf.out, s.out) << lf;
    }
    std::string no_final = std::string(s.in).substr(0, std::string(s.in).size() - 1);
    for (const std::string &in : {crlf(s.in), no_final}) {
        Result r = run(tool(s.tool), in, RunOptions{{}, "", "", limit});
        EXPECT_EQ(r.out, lf.out) << r;
        EXPECT_EQ(r.status, 0) << r;
        EXPECT_EQ(r.err, "") << r;
    }
    Result cut = run(tool(s.tool), s.cut, RunOptions{{}, "", "", limit});
    EXPECT_EQ(ends::fault(s.tool, cut), "") << cut;
    EXPECT_EQ(cut.out, s.cut_out ? s.cut_out : lf.out) << cut;
    EXPECT_EQ(cut.status, s.cut_status) << cut;
    expect_err(cut, s.cut_err);
}

INSTANTIATE_TEST_SUITE_P(Tools, Samples, testing::ValuesIn(samples),
                         [](const testing::TestParamInfo<Sample> &info) { return std::string(info.param.tool); });

TEST(HostileJudge, LineEndsAndCuts) {
    const std::string crossings = "17\n1 2\n1\n5 10\n2\n1 2\n", accepted = "correct submission; time is 17\n";
    for (const std::string &in : {crossings, crlf(crossings), crossings.substr(0, crossings.size() - 1)}) {
        Result r = judge(in);
        EXPECT_EQ(r.out, accepted) << r;
        EXPECT_EQ(r.status, 0) << r;
    }
    Result files_crlf = judge(crossings, "4\r\n1 2 5 10\r\n", "17\r\n");
    EXPECT_EQ(files_crlf.out, accepted) << files_crlf;
    // Cut after the third crossing: the replayed total so far, no verdict for the rest.
    Result cut = judge("17\n1 2\n1\n5 10\n");
    EXPECT_EQ(cut.out, "total time:  judge 17 calculated 13\n") << cut;
    EXPECT_EQ(cut.status, 1) << cut;
    Result few = judge("17\n", "4\n1 2 5\n");
    EXPECT_EQ(ends::fault("crossing_judge", few), "") << few;
    EXPECT_EQ(few.signal, SIGABRT) << few;
    EXPECT_EQ(few.out, "") << few;
}

// Run names the judge cannot derive its files from, and files that are not there.
TEST(HostileJudge, RunNamesAndMissingFiles) {
    struct Case {
        const char *name;
        std::string run;
        const char *dat, *diffx, *err;
    };
    const Case cases[] = {
        {"two characters", "ab", people, best, "crossing_judge: run name"},
        {"98 characters", std::string(94, 'x') + ".run", people, best, "crossing_judge: run name"},
        {"no test input file", "t.run", nullptr, best, "no .dat file: "},
        {"no answer file", "t.run", people, nullptr, "no .dif file: "},
        {"no files at all", "t.run", nullptr, nullptr, "no .dat file: "},
        {"name of a missing folder", "nowhere/t.run", people, best, "no .dat file: "},
    };
    for (const Case &c : cases) {
        Result r = judge("17\n1 2\n", c.dat, c.diffx, c.run);
        EXPECT_EQ(ends::fault("crossing_judge", r), "") << c.name << r;
        EXPECT_EQ(r.signal, SIGABRT) << c.name << r;
        EXPECT_EQ(r.out, "") << c.name << r;
        EXPECT_TRUE(ends::one_line(r.err, c.err)) << c.name << r;
    }
    // 97 characters still fit: the verdict of the crossings, not an abort.
    Result longest = judge("17\n1 2\n1\n5 10\n2\n1 2\n", people, best, std::string(93, 'x') + ".run");
    EXPECT_EQ(longest.out, "correct submission; time is 17\n") << longest;
    EXPECT_EQ(longest.status, 0) << longest;
}

struct Args {
    const char *name, *tool;
    std::vector<std::string> args;
    int status;
    const char *out, *err;  // out null: not fixed here
};

const Args arg_lists[] = {
    {"none", "walk_gen", {}, 2, "", "walk_gen: "},
    {"one", "walk_gen", {"5"}, 2, "", "walk_gen: "},
    {"junk_reads_as_zero", "walk_gen", {"x", "y"}, 0, "0 0\n0\n", ""},
    {"empty_words_read_as_zero", "walk_gen", {"", ""}, 0, "0 0\n0\n", ""},
    {"trailing_letters_dropped", "walk_gen", {"5x", "0zz"}, 0, "5 0\n0\n", ""},
    {"extra_argument_ignored", "walk_gen", {"2", "0", "junk"}, 0, "2 0\n0\n", ""},
    {"negative_nodes", "walk_gen", {"-1", "0"}, 2, "", "walk_gen: "},
    {"negative_edges", "walk_gen", {"5", "-1"}, 2, "", "walk_gen: "},
    {"nodes_past_int_max", "walk_gen", {"2147483648", "1"}, 2, "", "walk_gen: "},
    {"edges_past_int_max", "walk_gen", {"10", "2147483648"}, 2, "", "walk_gen: "},
    {"nodes_far_past_int", "walk_gen", {"99999999999999999999", "1"}, 2, "", "walk_gen: "},
    {"nodes_past_the_table", "walk_gen", {"1002", "0"}, 2, "", "walk_gen: node count above 1001"},
    {"nodes_at_the_table", "walk_gen", {"1001", "0"}, 0, "1001 0\n0\n", ""},
    {"edges_on_one_node", "walk_gen", {"1", "1"}, 2, "", "walk_gen: edges need at least two nodes"},
    {"edges_on_no_node", "walk_gen", {"0", "1"}, 2, "", "walk_gen: edges need at least two nodes"},
    {"more_edges_than_pairs", "walk_gen", {"4", "7"}, 2, "", "walk_gen: more edges than node pairs"},
    {"largest_complete_graph", "walk_gen", {"1001", "500500"}, 0, nullptr, ""},
    {"none", "ttt_gen", {}, 0, nullptr, ""},
    {"junk", "ttt_gen", {"x", "\x01\xff"}, 0, nullptr, ""},
    {"negative_and_huge", "ttt_gen", {"-1", "99999999999999999999"}, 0, nullptr, ""},
};

void PrintTo(const Args &a, std::ostream *os) { *os << a.tool << " " << a.name; }

class Generators : public testing::TestWithParam<Args> {};

TEST_P(Generators, HostileArguments) {
    const Args &a = GetParam();
    Result r = run(tool(a.tool), "", RunOptions{a.args, "", "", limit});
    EXPECT_EQ(ends::fault(a.tool, r), "") << r;
    EXPECT_EQ(r.status, a.status) << r;
    if (a.out) {
        EXPECT_EQ(r.out, a.out) << r;
    }
    expect_err(r, a.err);
    // ttt_gen reads no argument: always the same 1303 bytes.
    if (std::string(a.tool) == "ttt_gen") {
        static const std::string plain = run(tool("ttt_gen"), "").out;
        EXPECT_EQ(plain.size(), 1303u);
        EXPECT_EQ(r.out, plain);
    }
    if (a.status == 0 && std::string(a.tool) == "walk_gen") {
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "0\n");
        EXPECT_EQ(static_cast<long>(std::count(r.out.begin(), r.out.end(), '\n')), std::atol(a.args[1].c_str()) + 2) << r.out.substr(0, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, Generators, testing::ValuesIn(arg_lists), [](const testing::TestParamInfo<Args> &info) {
    return std::string(info.param.tool) + "_" + info.param.name;
});

}  // namespace
