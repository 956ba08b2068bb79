/*
 * Runs the crossing tools as separate processes and checks what they print and how they end. The
 * judge comes first, fed from tables of test input, best time and contestant output; the solution
 * is then compared with an exhaustive search, and its output goes back through the judge. The
 * output validator is tested last, on the judge's verdicts, on layout faults and on failed
 * judgings, together with the outputs stored for it. Data files are written to temporary folders
 * before a tool starts, and a Result carries its output, error text, status and signal back to the
 * checks. The tests share no changing state, only the constant texts for a group of four people.
 */
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <queue>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the judge under the run name <dir>/t.run with t.dat and t.diffx beside it.
Result judge(const std::string &dat, const std::string &diffx, const std::string &output) {
    // The folder has to outlive the run, since the judge opens both data files from it. It is made
    // anew for each call, so no file of an earlier case can be picked up.
    TempDir dir;
    write_file(dir / "t.dat", dat);
    write_file(dir / "t.diffx", diffx);
    // The options are, in order, the arguments, the run name, the working folder and the time
    // limit in seconds. The working folder can stay empty because the run name already carries the
    // path to the data files.
    return run(tool("crossing_judge"), output, RunOptions{{}, dir / "t.run", "", 60});
}

// An abnormal end through abort with one diagnostic line and no verdict.
void expect_abort(const Result &r, const std::string &err_prefix) {
    // The signal is tested and not the status: a plain exit, even with an error status, does not
    // count as an abort.
    EXPECT_EQ(r.signal, SIGABRT) << r;
    EXPECT_EQ(r.out, "") << r;
    // Comparing from position 0 over the prefix length is a starts-with test. An error text
    // shorter than the prefix compares unequal and does not throw.
    EXPECT_EQ(r.err.compare(0, err_prefix.size(), err_prefix), 0) << r;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r;
    // A sanitizer can be set up to end a process through abort as well, so the signal alone would
    // not tell its report from the judge's own diagnostic.
    EXPECT_FALSE(sanitizer_report(r)) << r;
}

// The text must not be longer than len: the subtraction is unsigned and would wrap to a huge
// count, for which the string constructor throws.
std::string pad(const std::string &s, size_t len) { return s + std::string(len - s.size(), ' '); }

// The test input form is the number of people, then their crossing times. Four people with 1, 2, 5
// and 10 serve most tests here.
const std::string four = "4\n1 2 5 10\n";
const std::string best17 = "17\n";
// The crossings cost 2 + 1 + 10 + 2 + 2 = 17, the best time for the four. The claimed time is not
// part of this text, so callers put "17\n" or a wrong claim in front of it.
const std::string schedule = "1 2\n1\n5 10\n2\n1 2\n";

// The verdict is the judge's whole standard output, line end included, and the status is 0 for a
// correct submission and 1 for a rejected one.
struct JudgeCase {
    const char *name;
    std::string dat, diffx, output, verdict;
    int status;
};

// The rows are built to reach one test past the others. In person_left_behind the crossings cost
// 10 + 5 + 2 = 17, so the total agrees and the 5 still on the start side is what fails. In
// claim_missing the first line "1 2" is read as claim 1 and a crossing of the 2, so the next line
// finds no 1 on the far side. The huge numbers are 2^32 plus 1, 2 and 17: cut to 32 bits they
// would be valid times or the best time.
const JudgeCase judge_cases[] = {
    {"accepted", four, best17, "17\n" + schedule, "correct submission; time is 17\n", 0},
    {"claimed_time_differs", four, best17, "19\n" + schedule, "total time:  judge 17 submission 19\n", 1},
    {"slower_schedule", four, best17, "17\n1 10\n1\n1 5\n1\n1 2\n", "total time:  judge 17 calculated 19\n", 1},
    {"person_left_behind", four, best17, "17\n5 10\n5\n1 2\n", "person 5 did not get across\n", 1},
    {"unknown_time", four, best17, "17\n3\n", "move invalid a person 3\n", 1},
    {"same_time_needs_two_people", four, best17, "17\n1 1\n", "moved invalid b person 1 1\n", 1},
    {"person_on_other_side", four, best17, "17\n1 2\n5\n", "move invalid a person 5\n", 1},
    {"a_above_100", four, best17, "17\n101\n", "move invalid a person 101\n", 1},
    {"a_negative", four, best17, "17\n-1\n", "move invalid a person -1\n", 1},
    {"b_zero", four, best17, "17\n1 0\n", "moved invalid b person 1 0\n", 1},
    {"b_second_person_gone", four, best17, "17\n1 2\n1\n1 2\n", "moved invalid b person 1 2\n", 1},
    {"verdict_keeps_whole_line", four, best17, "17\n1 0  and more\n", "moved invalid b person 1 0  and more\n", 1},
    {"empty_line", four, best17, "17\n1 2\n\n1\n", "mangled line: \n", 1},
    {"white_space_line", four, best17, "17\n1 2\n \t\n", "mangled line:  \t\n", 1},
    {"not_a_number", four, best17, "17\nx\n", "mangled line: x\n", 1},
    {"sign_without_digits_as_claim", four, best17, "-x\n", "mangled line: -x\n", 1},
    // "1,2" moves only the 1, so a following "2" finds nobody of time 2 on the far side
    {"comma_moves_one_person", four, best17, "17\n1,2\n2\n", "move invalid a person 2\n", 1},
    // "1 2 5" leaves the 5 on the start side
    {"third_number_ignored", four, best17, "17\n1 2 5\n5\n", "move invalid a person 5\n", 1},
    {"trailing_text_ignored", four, best17, "17\n1 2 5\n1 x\n5 10 then\n2\n1 2\n", "correct submission; time is 17\n", 0},
    {"claim_and_crossing_on_one_line", four, best17, "17 1 2\n1\n5 10\n2\n1 2\n", "correct submission; time is 17\n", 0},
    {"blank_lines_after_claim_no_final_line_end", four, best17, "17\n\n\n  1 2\n1\n5 10\n2\n1 2",
     "correct submission; time is 17\n", 0},
    {"signed_numbers", four, best17, "+17\n+1 +2\n1\n5 10\n2\n1 2\n", "correct submission; time is 17\n", 0},
    {"carriage_returns", four, best17, "17\r\n1 2\r\n1\r\n5 10\r\n2\r\n1 2\r\n", "correct submission; time is 17\n", 0},
    {"claim_missing", four, best17, schedule, "move invalid a person 1\n", 1},
    {"empty_output", four, best17, "", "total time:  judge 17 calculated 0\n", 1},
    {"nobody", "0\n", "0\n", "", "correct submission; time is 0\n", 0},
    {"answer_file_holds_whole_solution", four, "17\n1 2\n1\n5 10\n2\n1 2\n", "17\n" + schedule,
     "correct submission; time is 17\n", 0},
    {"no_rule_on_direction", "1\n5\n", "15\n", "15\n5\n5\n5\n", "correct submission; time is 15\n", 0},
    {"two_people_of_one_time", "2\n1 1\n", "1\n", "1\n1 1\n", "correct submission; time is 1\n", 0},
    // end tests in order: total, then people left (the smallest time), then the claim
    {"total_tested_before_people", four, best17, "5\n5 10\n", "total time:  judge 17 calculated 10\n", 1},
    {"people_tested_before_claim", "3\n9 3 7\n", "0\n", "5\n", "person 3 did not get across\n", 1},
    // numbers past the int range never wrap onto a valid time or onto the best time
    {"huge_a", four, best17, "17\n4294967297\n", "move invalid a person 4294967297\n", 1},
    {"huge_b", four, best17, "17\n1 4294967298\n", "moved invalid b person 1 4294967298\n", 1},
    {"huge_claim", four, best17, "4294967313\n" + schedule, "total time:  judge 17 submission 4294967313\n", 1},
    {"line_of_999_characters", four, best17, "17\n" + pad("1 2", 999) + "\n1\n5 10\n2\n" + pad("1 2", 999),
     "correct submission; time is 17\n", 0},
    {"line_of_1000_characters", four, best17, "17\n" + pad("1 2", 1000) + "\n1\n5 10\n2\n1 2\n",
     "mangled line: " + pad("1 2", 999) + "\n", 1},
    // split after 999 characters, the rest would be the valid crossing "5 10"
    {"long_line_never_split", four, best17, "17\n1 2\n" + pad("1", 999) + "5 10\n2\n1 2\n",
     "mangled line: " + pad("1", 999) + "\n", 1},
    {"very_long_line", four, best17, "17\n" + std::string(100000, '7') + "\n", "mangled line: " + std::string(999, '7') + "\n", 1},
};

void PrintTo(const JudgeCase &c, std::ostream *os) { *os << c.name; }

// Each table has a fixture class of its own, because gtest binds one parameter type to a class and
// its tests.
class JudgeVerdict : public testing::TestWithParam<JudgeCase> {};

// Output and error text are compared whole, so a second verdict line or a stray diagnostic fails
// the row even when the status is right.
TEST_P(JudgeVerdict, PrintsVerdictAndStatus) {
    const JudgeCase &c = GetParam();
    Result r = judge(c.dat, c.diffx, c.output);
    EXPECT_EQ(r.out, c.verdict) << r;
    EXPECT_EQ(r.status, c.status) << r;
    EXPECT_EQ(r.err, "") << r;
}

INSTANTIATE_TEST_SUITE_P(Crossing, JudgeVerdict, testing::ValuesIn(judge_cases),
                         [](const testing::TestParamInfo<JudgeCase> &i) { return std::string(i.param.name); });

TEST(JudgeFiles, MissingFilesAbortWithReportTestInputFirst) {
    // With both files missing the report must be about the .dat file, which fixes the order in
    // which the judge opens them. The third row leaves the .dat file in place to reach the report
    // on the other one.
    struct {
        bool dat, diffx;
        const char *report;
    } cases[] = {{false, false, "no .dat file: "}, {false, true, "no .dat file: "}, {true, false, "no .dif file: "}};
    for (auto &c : cases) {
        // The two flags are added as digits, since the first two rows share the same report text:
        // they read "no .dat file: 00" and "no .dat file: 01".
        SCOPED_TRACE(c.report + std::to_string(c.dat) + std::to_string(c.diffx));
        TempDir dir;
        if (c.dat) write_file(dir / "t.dat", four);
        if (c.diffx) write_file(dir / "t.diffx", best17);
        // The tool is started directly and not through judge(), which would write both files.
        Result r = run(tool("crossing_judge"), "17\n" + schedule, RunOptions{{}, dir / "t.run", "", 60});
        expect_abort(r, c.report);
        // This is the system's text for a file that does not exist, so the report must give the
        // reason for the failure and not only the kind of file.
        EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r;
    }
}

// The contestant's output is not in the row, since all rows use the same correct one. The wrapping
// rows hold 2^32 plus the right value: 4294967306 would become the time 10, 4294967300 the count 4
// and 4294967313 the answer 17.
struct BrokenCase {
    const char *name, *dat, *diffx;
};

// Each would give a verdict, mostly "correct", if the judge trusted or wrapped the numbers.
const BrokenCase broken_cases[] = {
    {"time_above_100", "4\n1 2 5 101\n", "17\n"},
    {"time_zero", "4\n0 2 5 10\n", "17\n"},
    {"time_negative", "4\n1 -2 5 10\n", "17\n"},
    {"time_wrapping_to_10", "4\n1 2 5 4294967306\n", "17\n"},
    {"fewer_times_than_count", "5\n1 2 5 10\n", "17\n"},
    {"time_not_a_number", "4\n1 2 x 10\n", "17\n"},
    {"negative_count", "-1\n", "17\n"},
    {"count_not_a_number", "four\n1 2 5 10\n", "17\n"},
    {"count_wrapping_to_4", "4294967300\n1 2 5 10\n", "17\n"},
    {"empty_test_input", "", "17\n"},
    {"empty_answer_file", "4\n1 2 5 10\n", ""},
    {"answer_not_a_number", "4\n1 2 5 10\n", "best 17\n"},
    {"answer_wrapping_to_17", "4\n1 2 5 10\n", "4294967313\n"},
};

void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.name; }

class JudgeBrokenData : public testing::TestWithParam<BrokenCase> {};

// The output is a right solution for the four people, so a judge that read past the broken number
// could well accept it. An abort with the tool's name in front is the one result that passes.
TEST_P(JudgeBrokenData, AbortsWithoutVerdict) {
    Result r = judge(GetParam().dat, GetParam().diffx, "17\n" + schedule);
    expect_abort(r, "crossing_judge: ");
}

INSTANTIATE_TEST_SUITE_P(Crossing, JudgeBrokenData, testing::ValuesIn(broken_cases),
                         [](const testing::TestParamInfo<BrokenCase> &i) { return std::string(i.param.name); });

// Every run-name length around the buffer: 3 to 97 characters are served (the data files exist
// for every length), the rest abort without touching memory outside the name buffer. (An empty
// run name cannot be given: the helper then passes the full path.)
TEST(JudgeRunName, ServesLengthsThreeToNinetySevenOnly) {
    // One folder serves all lengths, because the file names differ in the number of x characters
    // in front.
    TempDir dir;
    for (size_t len : {1, 2, 3, 4, 50, 96, 97, 98, 99, 100, 101, 150, 5000}) {
        SCOPED_TRACE("run name of " + std::to_string(len) + " characters");
        std::string name(len, 'x');
        // Lengths 1 and 2 have no room for the ending "run", and 5000 is far beyond what a file
        // system takes as a name, so no files are written for them. For 98 to 150 the files do
        // exist, which means that the abort comes from the length and not from a missing file.
        if (len >= 3 && len < 200) {
            // The last three characters are exchanged for the data file's ending. Length 3 gives
            // "run" with the files "dat" and "diffx"; length 97 gives 94 x characters, and its
            // longer file name has 94 + 5 = 99 characters.
            name = std::string(len - 3, 'x') + "run";
            write_file(dir / (name.substr(0, len - 3) + "dat"), four);
            write_file(dir / (name.substr(0, len - 3) + "diffx"), best17);
        }
        // The name is passed relative to the working folder, because a path in front of it would
        // change the length under test.
        Result r = run(tool("crossing_judge"), "17\n" + schedule, RunOptions{{}, name, dir.path, 60});
        if (len >= 3 && len <= 97) {
            EXPECT_EQ(r.out, "correct submission; time is 17\n") << r;
            EXPECT_EQ(r.status, 0) << r;
        } else {
            // The prefix matters here: a missing data file is reported as "no .dat file: ", so
            // that kind of abort would fail this check.
            expect_abort(r, "crossing_judge: ");
        }
    }
}

// Cheapest total time by exhaustive search: states are who is on the start side and where the
// transport is; every move takes one or two people from the transport's side.
int brute_force(const std::vector<int> &t) {
    // Person i is bit i, and full has the bits of the whole group set. The search takes time and
    // memory exponential in the group size, so it suits small groups.
    int n = (int)t.size(), full = (1 << n) - 1;
    // A state is numbered start * 2 + side, where start holds the people still on the start side
    // and side is 0 while the transport is there. That makes 2 * 2^n states, 32 for four people.
    // INT32_MAX marks a state not reached yet; costs are added to reached states only, so it is
    // not added to.
    std::vector<int> dist(2 << n, INT32_MAX);
    using Item = std::pair<int, int>;
    // The greater comparison turns the queue into a min-heap, and pairs compare by their first
    // member, the cost. States therefore come out from cheapest to dearest, as Dijkstra's
    // algorithm needs.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    dist[full * 2] = 0;
    queue.push({0, full * 2});
    while (!queue.empty()) {
        auto [d, s] = queue.top();
        queue.pop();
        // A state is pushed again when a cheaper way to it is found, and the older entry stays in
        // the queue. This line drops such an entry when it comes up.
        if (d != dist[s]) continue;
        int start = s / 2, side = s % 2;
        // Moves never cost less than nothing, so the first state popped with an empty start side
        // is the cheapest one. With no people at all this holds for the very first state, and the
        // result is 0.
        if (start == 0) return d;
        // The people who can move are those on the transport's side: the start set itself, or its
        // complement within the group.
        int here = side == 0 ? start : full & ~start;
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) {
                // j begins at i, so i == j stands for one person crossing alone and a pair is
                // tried once and not in both orders.
                if (!(here >> i & 1) || !(here >> j & 1)) continue;
                // The or keeps a lone person's bit as it is when i == j, where a sum would shift
                // it to the next person. For four people at the start, moving persons 0 and 1
                // gives moved = 3 and next = (15 ^ 3) * 2 + 1 = 25.
                int moved = 1 << i | 1 << j, next = (start ^ moved) * 2 + (1 - side);
                // Two people cross at the pace of the slower one, so a crossing costs the larger
                // time.
                int nd = d + std::max(t[i], t[j]);
                if (nd < dist[next]) dist[next] = nd, queue.push({nd, next});
            }
    }
    return 0;  // nobody to move
}

// A space follows the last time too, so four people give "4\n1 2 5 10 \n". An empty group gives
// "0\n" and an empty line.
std::string people(const std::vector<int> &t) {
    std::string s = std::to_string(t.size()) + "\n";
    for (int x : t) s += std::to_string(x) + " ";
    return s + "\n";
}

// The solution's best time equals the exhaustive search, and the judge, given that best time,
// accepts the solution's whole output as a contestant's.
void check_solution(const std::vector<int> &t) {
    // The same text is the solution's input and the judge's .dat file, so both work on one group.
    std::string in = people(t);
    SCOPED_TRACE(in);
    Result s = run_tool("crossing_solve", in);
    // ASSERT returns from this helper only. The calling test goes on with its next group, and the
    // trace above names the group that failed.
    ASSERT_EQ(s.status, 0) << s;
    int best = brute_force(t);
    // The first line of the output is the claimed time. If there is no line end, find gives npos
    // and the whole output is compared.
    ASSERT_EQ(s.out.substr(0, s.out.find('\n')), std::to_string(best)) << s;
    // The best time given to the judge comes from the search, so this checks that the printed
    // crossings really reach it, beyond the claim checked above.
    Result j = judge(in, std::to_string(best) + "\n", s.out);
    EXPECT_EQ(j.out, "correct submission; time is " + std::to_string(best) + "\n") << j << s;
    EXPECT_EQ(j.status, 0) << j;
}

// Every multiset of up to six times from an alphabet that straddles the point where the two
// fastest shuttling beats the fastest escorting (2 t2 against t1 + the next slowest).
TEST(CrossingSolve, MatchesExhaustiveSearchOnEverySmallGroup) {
    // Both sides of that point occur. For 1 2 5 8 shuttling costs 2 * 2 = 4 against 1 + 5 = 6 and
    // wins; for 1 5 5 8 it is 10 against 6 and escorting wins; 1 2 3 8 is a tie at 4.
    const std::vector<int> alphabet = {1, 2, 3, 5, 8};
    std::vector<int> t;
    // The lambda calls itself, so it needs a named type such as std::function. Indices never go
    // down along t, which gives each multiset once: 462 groups for five times and sizes 0 to 6.
    std::function<void(size_t)> grow = [&](size_t from) {
        // The group is checked before the size test, so the empty group and the groups of six are
        // covered as well.
        check_solution(t);
        if (t.size() == 6) return;
        for (size_t k = from; k < alphabet.size(); ++k) {
            t.push_back(alphabet[k]);
            // Passing k and not k + 1 lets the same time be taken again.
            grow(k);
            t.pop_back();
        }
    };
    grow(0);
}

TEST(CrossingSolve, MatchesExhaustiveSearchOnRandomGroups) {
    // The fixed seed repeats the same groups from run to run with one standard library. The
    // distribution's results are left to the implementation, so another library may draw others.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 60; ++round) {
        // Sizes 7, 8 and 9 and the two upper limits combine in six ways, ten rounds each. Nine
        // people still mean just 1024 states for the search. With times up to 10, equal times are
        // frequent.
        int n = 7 + round % 3, top = round % 2 ? 10 : 100;
        std::vector<int> t(n);
        for (int &x : t) x = std::uniform_int_distribution<int>(1, top)(rng);
        check_solution(t);
    }
}

// Large groups: the judge accepts the output with its own claimed time as the best.
TEST(CrossingSolve, JudgeAcceptsLargeGroups) {
    // The search cannot handle 1000 people, so these groups show that claim and crossings agree
    // and that the judge accepts them, not that the time is the best possible.
    std::mt19937 rng(7);
    std::vector<std::vector<int>> groups = {std::vector<int>(1000, 100), std::vector<int>(1000, 1), {}, {}};
    for (int i = 0; i < 1000; ++i) groups[2].push_back(std::uniform_int_distribution<int>(1, 100)(rng));
    // The 500 slow and 499 fast people alternate, so the input is unsorted and the group has an
    // odd size.
    for (int i = 0; i < 999; ++i) groups[3].push_back(i % 2 ? 1 : 100);
    for (auto &t : groups) {
        std::string in = people(t);
        Result s = run_tool("crossing_solve", in);
        ASSERT_EQ(s.status, 0) << s;
        std::string best = s.out.substr(0, s.out.find('\n'));
        Result j = judge(in, best + "\n", s.out);
        EXPECT_EQ(j.out, "correct submission; time is " + best + "\n") << j;
        EXPECT_EQ(j.status, 0) << j;
    }
}

TEST(CrossingSolve, SmallestGroups) {
    // The last row has its numbers on one line, unsorted and without a line end. The answer still
    // names the smaller time first: "4 9", for a total of 9.
    struct {
        const char *in, *out;
    } cases[] = {{"0\n", "0\n"}, {"1\n7\n", "7\n7\n"}, {"2 9 4", "9\n4 9\n"}};
    for (auto &c : cases) {
        Result r = run_tool("crossing_solve", c.in);
        EXPECT_EQ(r.out, c.out) << r;
        EXPECT_EQ(r.status, 0) << r;
    }
}

struct RefusalCase {
    const char *name, *in;
};

// The wrapping rows hold 2^32 + 1. As a 32-bit 1 it would leave a well-formed input, one person of
// time 5 or of time 1, and the solution would answer it.
const RefusalCase refusal_cases[] = {
    {"empty_input", ""},
    {"only_white_space", " \n\t\n"},
    {"count_not_a_number", "x\n"},
    {"count_with_letters", "2a 1 2\n"},
    {"negative_count", "-1\n"},
    {"count_above_1000", "1001\n"},
    {"count_wrapping_to_1", "4294967297\n5\n"},
    {"fewer_times_than_count", "3\n1 2\n"},
    {"time_not_a_number", "2\n1 x\n"},
    {"time_with_fraction", "2\n1 2.5\n"},
    {"time_zero", "1\n0\n"},
    {"time_above_100", "1\n101\n"},
    {"time_wrapping_to_1", "1\n4294967297\n"},
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class CrossingSolveRefusal : public testing::TestWithParam<RefusalCase> {};

// Nothing may reach standard output, so a fault found late in the input, such as a missing last
// time, must not leave part of an answer behind.
TEST_P(CrossingSolveRefusal, RefusesWithOneLineAndStatusTwo) {
    Result r = run_tool("crossing_solve", GetParam().in);
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.out, "") << r;
    // rfind with position 0 can match at the very start only, which makes it a starts-with test.
    EXPECT_EQ(r.err.rfind("crossing_solve: ", 0), 0u) << r;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r;
}

INSTANTIATE_TEST_SUITE_P(Crossing, CrossingSolveRefusal, testing::ValuesIn(refusal_cases),
                         [](const testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// The output validator, run with its own TMPDIR so that a forgotten temporary folder shows.
struct Validated {
    Result r;
    std::string message;  // judgemessage.txt, "(none)" when not written
    // True when the folder given as TMPDIR is empty once the validator has ended.
    bool tmp_clean;
};

// Runs the validator in a temporary folder setting of its own and gathers what it leaves behind:
// status, message file and leftovers.
Validated validate(const std::string &validator, const std::vector<std::string> &args, const std::string &output,
                   const std::string &cwd = "") {
    TempDir tmp, feedback;
    // env sets TMPDIR for the validator's process and leaves the test's own environment alone.
    std::vector<std::string> words = {"TMPDIR=" + tmp.path, validator};
    // The word FEEDBACK stands for the feedback folder, which does not exist before this call. A
    // caller can leave the word out, or give another path, to test a missing argument or folder.
    for (auto &a : args) words.push_back(a == "FEEDBACK" ? feedback.path : a);
    // Values in a braced list are evaluated from left to right, so the folder is looked at after
    // the run has ended. The order of the members in Validated must keep to this.
    Validated v{run("/usr/bin/env", output, RunOptions{words, "", cwd, 60}), "(none)", fs::is_empty(tmp.path)};
    // A message file that exists but is empty gives "", which stays distinct from "(none)".
    if (fs::exists(feedback / "judgemessage.txt")) v.message = read_file(feedback / "judgemessage.txt");
    return v;
}

struct ValidatorCase {
    const char *name;
    std::string output;
    int status;
    std::string message;
};

// The texts are the judge's own verdicts; what the validator adds is the status, 42 for an
// accepted output and 43 for a rejected one.
const ValidatorCase validator_cases[] = {
    {"accepted", "17\n" + schedule, 42, "correct submission; time is 17\n"},
    {"claimed_time_differs", "19\n" + schedule, 43, "total time:  judge 17 submission 19\n"},
    {"slower_schedule", "17\n1 10\n1\n1 5\n1\n1 2\n", 43, "total time:  judge 17 calculated 19\n"},
    {"person_left_behind", "17\n5 10\n5\n1 2\n", 43, "person 5 did not get across\n"},
    {"invalid_move", "17\n1 1\n", 43, "moved invalid b person 1 1\n"},
    {"mangled_line", "17\nx\n", 43, "mangled line: x\n"},
    {"empty_output", "", 43, "total time:  judge 17 calculated 0\n"},
};

void PrintTo(const ValidatorCase &c, std::ostream *os) { *os << c.name; }

class OutputValidator : public testing::TestWithParam<ValidatorCase> {};

TEST_P(OutputValidator, MapsVerdictToStatusAndMessage) {
    TempDir data;
    write_file(data / "t.in", four);
    // The answer file holds the whole solution and not just the best time, so the judge behind the
    // validator has to take the first number and leave the crossings.
    write_file(data / "t.ans", "17\n" + schedule);
    Validated v = validate(tool("crossing_output_validator"), {data / "t.in", data / "t.ans", "FEEDBACK"},
                           GetParam().output);
    EXPECT_EQ(v.r.status, GetParam().status) << v.r;
    EXPECT_EQ(v.message, GetParam().message) << v.r;
    EXPECT_TRUE(v.tmp_clean);
}

INSTANTIATE_TEST_SUITE_P(Crossing, OutputValidator, testing::ValuesIn(validator_cases),
                         [](const testing::TestParamInfo<ValidatorCase> &i) { return std::string(i.param.name); });

// Layout faults, which the judge would read past. Each row gives the test input, the best time,
// the output, the status, and how judgemessage.txt starts.
struct LayoutCase {
    // Unlike the table above, a row brings its own test input, because the last two need a group
    // of nobody.
    const char *name;
    std::string dat, diffx, output;
    int status;
    std::string message;
};

const std::string three = "3\n1 3 3\n", best7 = "7\n";  // best: "1 3", "1", "1 3"

const LayoutCase layout_cases[] = {
    {"sound", three, best7, "7\n1 3\n1\n1 3\n", 42, "correct submission; time is 7\n"},
    {"word_after_times", three, best7, "7\n1 3\n1\n1 3 hello\n", 43, "line 4: unexpected 'h' at column 5\n"},
    {"three_people_on_one_crossing", three, best7, "7\n1 3 3\n1\n1 3\n", 43, "line 2: more than two crossing times\n"},
    {"claim_line_with_three_times", three, best7, "7 1 3 1\n1 3\n", 43,
     "line 1: more than the claimed time and two crossing times\n"},
    {"tabs_and_trailing_spaces", three, best7, " 7 \t\n\t1\t3  \n 1\n1   3\t \n", 42, "correct submission; time is 7\n"},
    {"crlf_line_ends", three, best7, "7\r\n1 3\r\n1\r\n1 3\r\n", 42, "correct submission; time is 7\n"},
    {"no_final_line_end", three, best7, "7\n1 3\n1\n1 3", 42, "correct submission; time is 7\n"},
    {"claim_shares_line_with_first_crossing", three, best7, "7 1 3\n1\n1 3\n", 42, "correct submission; time is 7\n"},
    {"signs_and_leading_zeros", three, best7, "+07\n01 +3\n1\n1 003\n", 42, "correct submission; time is 7\n"},
    // the judge replays the split as two crossings and finds the 3 on the wrong side
    {"crossing_split_over_two_lines", three, best7, "7\n1\n3\n1\n1 3\n", 43, "move invalid a person 3\n"},
    {"empty_line_after_claim", three, best7, "7\n\n1 3\n1\n1 3\n", 43, "line 2: no crossing time\n"},
    {"blank_line_before_claim", three, best7, " \n7\n1 3\n1\n1 3\n", 43, "line 1: no claimed time\n"},
    {"empty_line_among_crossings", three, best7, "7\n1 3\n\n1\n1 3\n", 43, "mangled line: \n"},
    {"text_after_last_line", three, best7, "7\n1 3\n1\n1 3\nthanks\n", 43, "mangled line: thanks\n"},
    {"comma_between_times", three, best7, "7\n1,3\n1\n1 3\n", 43, "line 2: unexpected ',' at column 2\n"},
    {"sign_joining_two_times", three, best7, "7\n1+3\n1\n1 3\n", 43, "line 2: unexpected '+' at column 2\n"},
    {"sign_without_digits", three, best7, "7\n1 3\n1 -\n1 3\n", 43, "line 3: sign without digits at column 3\n"},
    {"nul_hides_text", three, best7, std::string("7\n1 3\n1\n1 3") + '\0' + " 3\n", 43, "line 4: unexpected byte 0x00 at column 4\n"},
    {"lone_carriage_return", three, best7, "7\n1\r3\n1\n1 3\n", 43, "line 2: unexpected byte 0x0d at column 2\n"},
    // ranges are the judge's to judge
    {"time_out_of_range", three, best7, "7\n1 101\n", 43, "moved invalid b person 1 101\n"},
    {"claim_negative", three, best7, "-7\n1 3\n1\n1 3\n", 43, "total time:  judge 7 submission -7\n"},
    // the first fault in reading order wins
    {"judge_rejects_earlier_line", three, best7, "7\n1 3\n5\n1 3 3\n", 43, "move invalid a person 5\n"},
    {"judge_rejects_faulty_line", three, best7, "7\n1 5 hello\n", 43, "moved invalid b person 1 5 hello\n"},
    {"fault_before_later_rejection", three, best7, "7\n1 3 3\n5\n", 43, "line 2: more than two crossing times\n"},
    {"fault_before_wrong_claim", three, best7, "9\n1 3 3\n1\n1 3\n", 43, "line 2: more than two crossing times\n"},
    {"binary_after_fault", three, best7, "7\n1 3 3\n" + std::string(1 << 20, '\xff'), 43,
     "line 2: more than two crossing times\n"},
    {"huge_faulty_line", three, best7, "7\n1 3\n1\n" + std::string(1 << 20, '1') + "x\n", 43, "mangled line: 111"},
    {"nobody_empty_output", "0\n", "0\n", "", 42, "correct submission; time is 0\n"},
    {"nobody_blank_line", "0\n", "0\n", "\n", 43, "line 1: no claimed time\n"},
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

class OutputValidatorLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(OutputValidatorLayout, RejectsTextTheJudgeIgnores) {
    const LayoutCase &c = GetParam();
    TempDir data;
    write_file(data / "t.in", c.dat);
    write_file(data / "t.ans", c.diffx);
    Validated v = validate(tool("crossing_output_validator"), {data / "t.in", data / "t.ans", "FEEDBACK"}, c.output);
    EXPECT_EQ(v.r.status, c.status) << v.r;
    // The start alone is compared because huge_faulty_line gives just the first characters of a
    // long message. The other rows end in a line end, and with the count of one below no second
    // line can follow.
    EXPECT_EQ(v.message.substr(0, c.message.size()), c.message) << v.r;
    EXPECT_EQ(std::count(v.message.begin(), v.message.end(), '\n'), 1) << v.message;
    EXPECT_EQ(v.r.err, "") << v.r;
    EXPECT_TRUE(v.tmp_clean);
}

INSTANTIATE_TEST_SUITE_P(Crossing, OutputValidatorLayout, testing::ValuesIn(layout_cases),
                         [](const testing::TestParamInfo<LayoutCase> &i) { return std::string(i.param.name); });

// The solution's own outputs, small and large, pass the layout check.
TEST(OutputValidatorUse, AcceptsTheSolutionsOutputs) {
    // The groups run from nobody to 1000 people. For nobody the solution prints a line with 0,
    // which the layout check must take as the claim.
    std::mt19937 rng(11);
    std::vector<std::vector<int>> groups = {{}, {7}, {4, 9}, {}};
    for (int i = 0; i < 1000; ++i) groups[3].push_back(std::uniform_int_distribution<int>(1, 100)(rng));
    for (auto &t : groups) {
        std::string in = people(t);
        Result s = run_tool("crossing_solve", in);
        ASSERT_EQ(s.status, 0) << s;
        std::string best = s.out.substr(0, s.out.find('\n'));
        TempDir data;
        // The solution's own time serves as the answer, so a rejection here would point to the
        // layout or the crossings and not to the choice of schedule.
        write_file(data / "t.in", in);
        write_file(data / "t.ans", best + "\n");
        Validated v = validate(tool("crossing_output_validator"), {data / "t.in", data / "t.ans", "FEEDBACK"}, s.out);
        EXPECT_EQ(v.r.status, 42) << v.r << in;
        EXPECT_EQ(v.message, "correct submission; time is " + best + "\n");
    }
}

// Judging systems pass relative paths and extra flags after the feedback folder.
TEST(OutputValidatorUse, RelativePathsAndExtraArguments) {
    TempDir data;
    write_file(data / "t.in", four);
    write_file(data / "t.ans", best17);
    // The two data files are given by bare name and are found through the working folder passed at
    // the end. The word after the feedback folder must change neither status nor message.
    Validated v = validate(tool("crossing_output_validator"), {"t.in", "t.ans", "FEEDBACK", "case_sensitive"},
                           "17\n" + schedule, data.path);
    EXPECT_EQ(v.r.status, 42) << v.r;
    EXPECT_EQ(v.message, "correct submission; time is 17\n");
}

// A failed judging is neither accepted nor rejected: another status, a line on stderr, no
// message, and no temporary folder left behind.
TEST(OutputValidatorUse, JudgeFailuresAreNeitherVerdict) {
    // The second folder gets a copy of the validator with no judge beside it, which makes the row
    // "no judge beside it" fail at starting the judge.
    TempDir data, lonely;
    write_file(data / "t.in", four);
    // A time of 101 is above the limit of 100, so the judge aborts on this input without a
    // verdict.
    write_file(data / "broken.in", "4\n1 2 5 101\n");
    write_file(data / "t.ans", best17);
    fs::copy_file(tool("crossing_output_validator"), lonely / "crossing_output_validator");
    // The copy must be executable, or the run would fail before the validator's own code is
    // reached.
    fs::permissions(lonely / "crossing_output_validator", fs::perms::owner_all);
    struct {
        const char *name;
        std::string validator;
        std::vector<std::string> args;
    } cases[] = {
        {"missing input", tool("crossing_output_validator"), {data / "none.in", data / "t.ans", "FEEDBACK"}},
        {"missing answer", tool("crossing_output_validator"), {data / "t.in", data / "none.ans", "FEEDBACK"}},
        {"judge aborts on broken data", tool("crossing_output_validator"), {data / "broken.in", data / "t.ans", "FEEDBACK"}},
        {"no judge beside it", lonely / "crossing_output_validator", {data / "t.in", data / "t.ans", "FEEDBACK"}},
        {"too few arguments", tool("crossing_output_validator"), {data / "t.in", data / "t.ans"}},
        {"feedback folder missing", tool("crossing_output_validator"), {data / "t.in", data / "t.ans", data / "none"}},
    };
    // The output is a correct one in each row, so a failure that was passed over would be likely
    // to show as status 42.
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Validated v = validate(c.validator, c.args, "17\n" + schedule);
        // Besides the two verdicts, 0 is ruled out, since it would look like a run that ended
        // well.
        EXPECT_TRUE(v.r.status != 42 && v.r.status != 43 && v.r.status != 0) << v.r;
        // The line is searched for anywhere in the error text, unlike the judge's diagnostics
        // above, which have to come first.
        EXPECT_NE(v.r.err.find("crossing_output_validator: "), std::string::npos) << v.r;
        EXPECT_EQ(v.message, "(none)");
        EXPECT_TRUE(v.tmp_clean);
        EXPECT_FALSE(sanitizer_report(v.r)) << v.r;
    }
}

// The stored outputs' verdicts on the four people, as the judge's rules give them: the model in
// crossing_outputs must agree with these, not only with the judge it is checked against.
TEST(StoredOutputs, KindsGetTheVerdictsOfTheRules) {
    TempDir dir;
    write_file(dir / "in", four);
    write_file(dir / "ans", "17\n" + schedule);
    // The folder for the kinds is made here, before the tool is told to write into it.
    fs::create_directories(dir / "kinds");
    Result r = run(tool("crossing_outputs"), "", RunOptions{{dir / "in", dir / "ans", dir / "kinds"}, "", "", 60});
    ASSERT_EQ(r.status, 0) << r;
    struct {
        // The expected text has the judge's message, then its status 1, then the validator's
        // status 43, one to a line.
        const char *kind, *output, *expect;
    } cases[] = {
        // after "1 2" the transport is on the far side, 5 and 10 on the start side
        {"other-bank", "17\n1 2\n5\n1\n5 10\n2\n1 2\n", "move invalid a person 5\n1\n43\n"},
        {"other-bank-b", "17\n1 2\n1 5\n1\n5 10\n2\n1 2\n", "moved invalid b person 1 5\n1\n43\n"},
        {"same-twice", "17\n1 1\n1 2\n1\n5 10\n2\n1 2\n", "moved invalid b person 1 1\n1\n43\n"},
        {"claim-less", "16\n1 2\n1\n5 10\n2\n1 2\n", "total time:  judge 17 submission 16\n1\n43\n"},
        // the judge's verdict on the faulty line stands over the layout fault
        {"star-sign", "17\n*1 2\n1\n5 10\n2\n1 2\n", "mangled line: *1 2\n1\n43\n"},
        {"comma-sign", "17\n,1 2\n1\n5 10\n2\n1 2\n", "mangled line: ,1 2\n1\n43\n"},
        {"star-claim", "*17\n1 2\n1\n5 10\n2\n1 2\n", "mangled line: *17\n1\n43\n"},
        {"comma-claim", ",17\n1 2\n1\n5 10\n2\n1 2\n", "mangled line: ,17\n1\n43\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // The stored output is compared too, so a verdict is known to belong to the very text its
        // rule was worked out for. In claim-less the crossings still cost 17 and everyone is
        // across, which leaves the claim of 16 as the fault.
        EXPECT_EQ(read_file(dir / ("kinds/" + std::string(c.kind) + ".out")), c.output);
        EXPECT_EQ(read_file(dir / ("kinds/" + std::string(c.kind) + ".expect")), c.expect);
    }
}

}  // namespace
