// The judging layer in-process: the order of a package's cases, the kept verdict records, and
// one program judged on one case, with small shell scripts as the programs.
#include "judging/judging.h"
#include "package/layout.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void write_file(const std::string &path, const std::string &text) { write_atomic(path, text); }

void script(const std::string &path, const std::string &body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// A tools folder of scripts, a problem that names them, and one test "1 2" whose answer is "3".
struct Bench : TempDir {
    Context ctx;
    Problem p;
    PackageCase test;
    Bench() {
        fs::create_directories(*this / "tools");
        ctx.tools = *this / "tools";
        ctx.cache = std::make_shared<RunCache>("", false);
        p.name = "sum";
        p.time_limit = 1;
        fs::create_directories(*this / "pkg/data/secret");
        write_file(*this / "pkg/data/secret/one.in", "1 2\n");
        write_file(*this / "pkg/data/secret/one.ans", "3\n");
        test = package_cases(*this / "pkg").at(0);
    }
    Judged judge_script(const std::string &body, Limits l = {1, 5, 0}) {
        script(ctx.tools + "/program", body);
        fs::create_directories(*this / "scratch");
        return judge(ctx, fresh_runner(), p, test, ctx.request("program"), l, *this / "scratch");
    }
};

TEST(PackageCases, RunSampleFirstThenByFileNameAndSkipCasesWithoutAnswers) {
    TempDir d;
    for (auto f : {"sample/b", "secret/a", "secret/a-b", "secret/lonely"}) {
        fs::create_directories(fs::path(d / ("data/" + std::string(f))).parent_path());
        write_file(d / ("data/" + std::string(f) + ".in"), "1\n");
        if (std::string(f) != "secret/lonely") write_file(d / ("data/" + std::string(f) + ".ans"), "1\n");
    }
    std::vector<std::string> ids;
    for (auto &c : package_cases(d.path)) ids.push_back(c.id);
    // "a-b.in" sorts before "a.in" by file name, as judging systems run them.
    EXPECT_EQ(ids, (std::vector<std::string>{"sample/b", "secret/a-b", "secret/a"}));
}

struct Verdicts {
    const char *name, *program;
    Verdict verdict;
    const char *says;
    std::vector<std::string> flags = {};  // the problem's validator_flags
    double wall = 60;  // the deadline: far off, but where the clock is what ends the run
};

const Verdicts verdicts[] = {
    {"right_answer", "echo 3", Verdict::accepted, ""},
    {"wrong_answer", "echo 4", Verdict::wrong_answer, "differs from the .ans: token 1 (line 1): .ans '3', program '4'"},
    // Tokens are compared, as the judging systems' default output validator compares them.
    {"no_final_line_end", "printf 3", Verdict::accepted, ""},
    {"trailing_space_and_blank_line", "printf '3 \\n\\n'", Verdict::accepted, ""},
    {"extra_token", "echo 3 4", Verdict::wrong_answer, "program goes on past the .ans's 1 token with '4'"},
    {"flags_read", "echo 3.0000001", Verdict::accepted, "", {"float_tolerance", "1e-6"}},
    {"flags_strict", "printf 3", Verdict::wrong_answer, "the white space after token 1", {"space_change_sensitive"}},
    {"flags_wrong", "echo 3", Verdict::judge_error, "flags: 'bogus' is not a flag of the default output validator", {"bogus"}},
    {"exit_status", "echo 3; exit 3", Verdict::run_time_error, "ended with status 3"},
    {"signal", "kill -SEGV $$", Verdict::run_time_error, "ended with signal 11"},
    {"stderr_shown", "echo broken >&2; exit 1", Verdict::run_time_error, "status 1: broken"},
    {"cpu_past_the_limit", "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done; echo 3", Verdict::time_limit,
     "past the time limit"},
    {"wall_past_the_deadline", "sleep 30", Verdict::time_limit, "timed out", {}, 1.5},
};

class Judge : public testing::TestWithParam<Verdicts> {};

TEST_P(Judge, GivesTheVerdictAJudgingSystemGives) {
    Bench b;
    b.p.validator_flags = GetParam().flags;
    Judged j = b.judge_script(GetParam().program, {0.05, GetParam().wall, 0});
    EXPECT_EQ(verdict_word(j.verdict), std::string(verdict_word(GetParam().verdict))) << j.message;
    EXPECT_NE(j.message.find(GetParam().says), std::string::npos) << j.message;
}

INSTANTIATE_TEST_SUITE_P(Judging, Judge, testing::ValuesIn(verdicts),
                         [](const testing::TestParamInfo<Verdicts> &i) { return std::string(i.param.name); });

// Through an output validator: 42 accepted, 43 wrong answer with its message, else a judge error.
TEST(Judge, AsksTheOutputValidatorWhenTheProblemHasOne) {
    struct Row {
        const char *validator;
        Verdict verdict;
        const char *says;
    };
    const Row rows[] = {
        {"read x; [ \"$x\" = 3 ] && exit 42; echo \"wrong $x\" > \"$3/judgemessage.txt\"; exit 43", Verdict::accepted, ""},
        {"echo 'line 1: no' > \"$3/judgemessage.txt\"; exit 43", Verdict::wrong_answer, "rejects it: line 1: no"},
        {"exit 1", Verdict::judge_error, "check ended with status 1"},
        // The problem's validator_flags come after its three files.
        {"[ \"$4 $5\" = 'float_tolerance 1e-6' ] && exit 42; exit 1", Verdict::accepted, ""},
    };
    for (auto &r : rows) {
        Bench b;
        b.p.output_validator = "check";
        b.p.validator_flags = {"float_tolerance", "1e-6"};
        script(b.ctx.tools + "/check", r.validator);
        Judged j = b.judge_script("echo 3");
        EXPECT_EQ(verdict_word(j.verdict), std::string(verdict_word(r.verdict))) << r.validator << ": " << j.message;
        EXPECT_NE(j.message.find(r.says), std::string::npos) << j.message;
    }
}

// What shows a wrong answer marks the lines where the comparison found it, not an earlier line
// that differs only in white space; an accepted output that differs in bytes (held to another
// solution's) shows its first differing line.
TEST(FailureContext, MarksTheLinesWhereTheOutputParts) {
    struct Row {
        const char *answer, *program;
        Verdict verdict;
        std::vector<std::string> shows;
    };
    const Row rows[] = {
        {"1\n2\n3\n", "printf '1 \\n2\\n4\\n'", Verdict::wrong_answer,
         {"answer line 1   1", "answer line 3 > 3", "output line 3 > 4"}},
        {"1\n2\n", "printf '1 2 3\\n'", Verdict::wrong_answer, {"answer line 2 > 2", "output line 1 > 1 2 3"}},
        {"3\n", "printf '3 \\n'", Verdict::accepted, {"answer line 1 > 3", "output line 1 > 3 "}},
    };
    for (auto &r : rows) {
        Bench b;
        write_file(b.test.ans, r.answer);
        Judged j = b.judge_script(r.program);
        ASSERT_EQ(j.verdict, r.verdict) << r.program << ": " << j.message;
        auto lines = failure_context(b.test, j, "again");
        for (auto &want : r.shows) EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << r.program << ": " << want;
    }
}

TEST(Expect, RecordsHoldAVerdictAndTwoStatuses) {
    struct Row {
        const char *text, *fault;
    };
    const Row rows[] = {
        {"wrong answer\n1\n43\n", ""},
        {"wrong answer\n1\n", "three or four lines"},
        {"wrong answer\n1\n43", "three or four lines"},
        {"wrong answer\n1\n43\nline 2: a word\n", ""},
        {"wrong answer\n1\n43\n\n", "empty message"},
        {"wrong answer\n1\n43\nmore\nand more\n", "three or four lines"},
        {"wrong answer\none\n43\n", "exit statuses"},
        {"wrong answer\n1\n4300\n", "exit statuses"},
    };
    for (auto &r : rows) {
        StoredOutput o;
        std::string fault = read_expect(r.text, o);
        if (!*r.fault) {
            EXPECT_EQ(fault, "") << r.text;
            EXPECT_EQ(expect_text(o.verdict, o.judge_status, o.validator_status, o.message), r.text);
        } else {
            EXPECT_NE(fault.find(r.fault), std::string::npos) << r.text << ": " << fault;
        }
    }
}

TEST(Probe, HoldsTheEndTheOutputAndTheMessage) {
    ProbePlan pr;
    pr.tool = "t";
    pr.status = 2;
    pr.stderr_has = "t: too many";
    RunResult ok;
    ok.status = 2;
    ok.err = "t: too many nodes\n";
    EXPECT_EQ(probe_fault(pr, ok), "");
    RunResult zero = ok;
    zero.status = 0;
    EXPECT_EQ(probe_fault(pr, zero), "ended with status 0, status 2 expected");
    RunResult quiet = ok;
    quiet.err = "";
    EXPECT_NE(probe_fault(pr, quiet).find("standard error lacks 't: too many'"), std::string::npos);
    pr.has_stdout = true;
    pr.stdout_text = "1\n";
    EXPECT_NE(probe_fault(pr, ok).find("output differs: line 1"), std::string::npos);
    ProbePlan aborts;
    aborts.status = -1;
    aborts.signal = 6;
    RunResult abort;
    abort.signal = 6;
    EXPECT_EQ(probe_fault(aborts, abort), "");
    EXPECT_NE(probe_fault(aborts, ok), "");
}

// The tool runs under the probe's run name, sees its arguments and environment, reads its files
// from its working folder, and what it leaves there is held to `leaves`.
TEST(Probe, RunsInItsOwnFolderUnderItsNameArgumentsAndEnvironment) {
    Bench b;
    script(b.ctx.tools + "/program", "echo \"$1|$2|$PROBE_VAR|$TMPDIR\"; cat data; echo made > \"$1\"");
    ProbePlan pr;
    pr.tool = "program";
    pr.status = 0;
    pr.run_as = "./t.run";
    pr.args = {"made", "two words"};
    pr.env = {"PROBE_VAR=x y", "TMPDIR=/nowhere"};
    pr.files = {{"data", "held\n"}};
    pr.has_stdout = true;
    pr.stdout_text = "made|two words|x y|/nowhere\nheld\n";
    struct {
        std::vector<std::string> leaves;
        const char *fault;
    } cases[] = {{{"made"}, ""}, {{}, "left 'made' in its folder"}, {{"made", "other"}, "did not leave 'other'"}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.fault);
        pr.has_leaves = true;
        pr.leaves = c.leaves;
        std::string folder = b / ("probe-" + std::to_string(c.leaves.size()));
        fs::create_directories(folder);
        // The probe's TMPDIR stands over the one the fresh runner gives.
        RunRequest req = probe_request(b.ctx, b.p, pr, "", folder);
        EXPECT_EQ(req.argv0, "./t.run");  // a script's interpreter cannot show it
        RunResult r = fresh_runner(b / "tmp")(req, "");
        std::string fault = probe_fault(pr, r, folder);
        if (*c.fault) EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        else EXPECT_EQ(fault, "");
    }
}

TEST(Refusal, IsStatus43WithOneLineHoldingTheText) {
    RunResult r;
    r.status = 43;
    r.err = "line 1: count must be at least 1\n";
    EXPECT_EQ(refusal_fault(r, "v", ""), "");
    EXPECT_EQ(refusal_fault(r, "v", "at least 1"), "");
    EXPECT_NE(refusal_fault(r, "v", "at most").find("lacks 'at most'"), std::string::npos);
    RunResult two = r;
    two.err += "and more\n";
    EXPECT_EQ(refusal_fault(two, "v", ""), "v did not say what is wrong in one line");
    RunResult accepted = r;
    accepted.status = 42;
    EXPECT_EQ(refusal_fault(accepted, "v", ""), "v ended with status 42 (43 expected)");
}

TEST(StoredVerdicts, JudgeAndValidatorAreHeldToTheRecord) {
    StoredOutput o;
    o.verdict = "wrong answer";
    o.judge_status = 1;
    o.validator_status = 43;
    RunResult j;
    j.out = "wrong answer\n";
    j.status = 1;
    EXPECT_EQ(judge_fault(o, j, "judge"), "");
    j.status = 0;
    EXPECT_NE(judge_fault(o, j, "judge"), "");
    Judged v;
    v.run.status = 43;
    v.message = "wrong answer";
    EXPECT_EQ(validator_fault(o, v, "check"), "");
    v.message = "another message";
    EXPECT_NE(validator_fault(o, v, "check"), "");
    // An output the judge takes and the validator refuses for its layout: the message names the line.
    o.judge_status = 0;
    v.message = "line 2: a word where a time belongs";
    EXPECT_EQ(validator_fault(o, v, "check"), "");
    // A record that holds the message holds the validator to it word for word.
    o.message = "line 2: a word where a time belongs";
    EXPECT_EQ(validator_fault(o, v, "check"), "");
    v.message = "line 3: a word where a time belongs";
    EXPECT_NE(validator_fault(o, v, "check"), "");
}

TEST(JudgeFiles, AreStagedUnderTheirRunNames) {
    TempDir d;
    Problem p;
    p.judge.run_as = "{name}.run";
    p.judge.files = {{"{name}.dat", "input"}, {"{name}.diffx", "answer"}};
    stage_judge(p, d.path, "t07", "in\n", "ans\n");
    EXPECT_EQ(read_file(d / "t07.dat"), "in\n");
    EXPECT_EQ(read_file(d / "t07.diffx"), "ans\n");
    EXPECT_EQ(judge_run_name(p, "t07"), "./t07.run");
}

}  // namespace

namespace {

// The limit holds 5 times the slowest accepted run, in whole seconds, and at least one.
TEST(TimeLimitRule, HoldsFiveTimesTheSlowestAcceptedRun) {
    struct Row {
        int limit;
        double slowest;
        bool holds;
        int least;
    };
    const Row rows[] = {
        {1, 0, true, 1},      {1, 0.2, true, 1},   {1, 0.201, false, 2}, {2, 0.39, true, 2},
        {2, 0.41, false, 3},  {11, 2.2, true, 11}, {10, 2.01, false, 11}, {3, 0.001, true, 1},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.limit) + "s, slowest " + std::to_string(r.slowest));
        EXPECT_EQ(time_limit_holds(r.limit, r.slowest), r.holds);
        EXPECT_EQ(least_time_limit(r.slowest), r.least);
    }
}

// A solution at the limit; a submission to twice it, a slow one on to 1.5 times that; tools at
// the command's deadline; a mutant just past the limit, with its output cap.
TEST(LimitsByKind, AreTheOnesEachRunIsJudgedAt) {
    struct Row {
        RunKind kind;
        double time, wall;
        size_t output;
    };
    const Row rows[] = {
        {RunKind::solution, 1.5, 120, 0},        {RunKind::submission, 3, 25, 0},
        {RunKind::slow_submission, 4.5, 32.5, 0}, {RunKind::mutant, 1.5, 1.75, 4096},
        {RunKind::validator, 0, 120, 0},         {RunKind::judge, 0, 120, 0},
        {RunKind::generator, 0, 120, 0},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(static_cast<int>(r.kind));
        Limits l = limits_for(r.kind, 1.5, 120, 4096);
        EXPECT_EQ(l.time, r.time);
        EXPECT_EQ(l.wall, r.wall);
        EXPECT_EQ(l.output, r.output);
        RunRequest req = with_limits(RunRequest(), l);
        EXPECT_EQ(req.cpu_limit, r.time);
        EXPECT_EQ(req.timeout, r.wall);
        EXPECT_EQ(req.max_output, r.output ? r.output : RunRequest().max_output);
    }
    EXPECT_EQ(kind_of("time_limit_exceeded"), RunKind::slow_submission);
    for (auto folder : {"accepted", "wrong_answer", "run_time_error"}) EXPECT_EQ(kind_of(folder), RunKind::submission);
    // Without a wall deadline the run has twice its time and a second.
    EXPECT_EQ(with_limits(RunRequest(), {2, 0, 0}).timeout, 5);
}

// The walk stops at the first case that the rules reject, and judges none after it.
TEST(Walk, StopsAtTheFirstFailingTest) {
    struct Run {
        Verdict verdict;
        double cpu;
    };
    struct Row {
        const char *name;
        RunKind kind;
        std::vector<Run> runs;
        size_t failing;
        const char *word;
        bool faster = false;
    };
    const Verdict ac = Verdict::accepted, wa = Verdict::wrong_answer, tl = Verdict::time_limit,
                  re = Verdict::run_time_error, je = Verdict::judge_error;
    const Row rows[] = {
        {"no_cases", RunKind::submission, {}, 0, "accepted"},
        {"every_case_passes", RunKind::submission, {{ac, 0.1}, {ac, 0.9}}, 2, "accepted"},
        {"wrong_then_slow", RunKind::submission, {{ac, 0.1}, {wa, 0.1}, {tl, 2}}, 1, "wrong answer"},
        {"crash", RunKind::submission, {{re, 0.1}, {wa, 0.1}}, 0, "crash"},
        {"judge_error", RunKind::submission, {{ac, 0.1}, {je, 0}}, 1, "a judge error (why)"},
        {"submission_past_the_limit", RunKind::submission, {{ac, 0.5}, {ac, 1.5}}, 1, "between the limit and twice it"},
        {"wrong_past_the_limit", RunKind::submission, {{wa, 1.5}}, 0, "between the limit and twice it"},
        {"submission_past_twice", RunKind::submission, {{tl, 2}}, 0, "past the limit"},
        {"slow_within_twice_goes_on", RunKind::slow_submission, {{ac, 1.5}, {ac, 0.1}, {tl, 3}}, 2, "past the limit"},
        {"slow_wrong_within_twice", RunKind::slow_submission, {{wa, 1.9}}, 0, "wrong answer"},
        {"slow_crash_within_twice", RunKind::slow_submission, {{ac, 0.1}, {re, 1.5}}, 1, "crash"},
        {"slow_ends_within_3", RunKind::slow_submission, {{ac, 0.1}, {ac, 2.5}}, 1, "past the limit", true},
        {"slow_passes", RunKind::slow_submission, {{ac, 1.9}, {ac, 2}}, 2, "accepted"},
        {"solution_past_the_limit", RunKind::solution, {{ac, 0.5}, {tl, 1}}, 1, "past the limit"},
        // A mutant falls on its first case whose verdict is not accepted, whatever it is.
        {"mutant_at_the_limit_passes", RunKind::mutant, {{ac, 0.5}, {ac, 1}}, 2, "accepted"},
        {"mutant_wrong", RunKind::mutant, {{wa, 0.1}, {ac, 0.1}}, 0, "wrong answer"},
        {"mutant_crash", RunKind::mutant, {{ac, 0.1}, {re, 0.1}, {wa, 0.1}}, 1, "crash"},
        {"mutant_past_the_limit", RunKind::mutant, {{ac, 0.1}, {tl, 1.25}}, 1, "past the limit"},
        {"mutant_judge_error", RunKind::mutant, {{je, 0}}, 0, "a judge error (why)"},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.name);
        size_t judged = 0;
        Walk w = walk_cases(r.runs.size(), RunKind(r.kind), 1, [&](size_t k) {
            EXPECT_EQ(k, judged++);
            Judged j;
            j.verdict = r.runs[k].verdict;
            j.cpu = r.runs[k].cpu;
            if (j.verdict == Verdict::judge_error) j.message = "why";
            return j;
        });
        EXPECT_EQ(w.failing, r.failing);
        EXPECT_EQ(judged, std::min(r.failing + 1, r.runs.size()));
        EXPECT_EQ(w.judged.size(), judged);
        EXPECT_EQ(w.ruling.word, r.word);
        EXPECT_EQ(w.ruling.rejects(), r.failing < r.runs.size());
        EXPECT_EQ(w.ruling.faster_machine, r.faster);
    }
    EXPECT_EQ(faster_machine_warning("secret/a", 2.5, 1), "on secret/a it ends in 2.50s, within 1.5 times twice the limit "
                                                          "(2s): on a machine 1.5 times faster it would end within twice the limit");
    // A folder's programs must give on their first failing test what the folder names.
    EXPECT_EQ(finding_word(expected_finding("wrong_answer")), std::string("wrong answer"));
    EXPECT_EQ(finding_word(expected_finding("time_limit_exceeded")), std::string("past the limit"));
    EXPECT_EQ(finding_word(expected_finding("run_time_error")), std::string("crash"));
    EXPECT_EQ(finding_word(expected_finding("accepted")), std::string("accepted"));
}

// Two runs agree when they end alike and, unless an output validator judges them, print the
// same bytes.
TEST(Agreement, IsTheSameEndAndTheSameOutput) {
    struct Row {
        const char *out_a, *out_b;
        int status_b, signal_b;
        bool outputs;
        const char *output, *ending;
    };
    const Row rows[] = {
        {"3\n", "3\n", 0, 0, true, "", ""},
        {"3\n", "4\n", 0, 0, true, "line 1: a '3', b '4'", ""},
        {"3\n", "3", 0, 0, true, "they differ in the final line end", ""},
        // Byte for byte: what the judging systems accept as the same answer differs here.
        {"3\n", "3 \n\n", 0, 0, true, "line 1: a '3', b '3 '", ""},
        {"3\n", "4\n", 0, 0, false, "", ""},
        {"3\n", "3\n", 1, 0, true, "", "a ended with status 0, b with status 1"},
        {"3\n", "", -1, 11, false, "", "a ended with status 0, b with signal 11"},
        // Both apart: each field says so, and a caller may tell the ending first.
        {"3\n", "4\n", 1, 0, true, "line 1: a '3', b '4'", "a ended with status 0, b with status 1"},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(std::string(r.out_b) + " " + std::to_string(r.status_b));
        RunResult a, b;
        a.started = b.started = true;
        a.status = 0;
        a.out = r.out_a;
        b.status = r.status_b;
        b.signal = r.signal_b;
        b.out = r.out_b;
        Agreement d = compare_runs(a, b, "a", "b", r.outputs);
        EXPECT_EQ(d.output, r.output);
        if (*r.ending) EXPECT_EQ(d.ending.rfind(r.ending, 0), 0u) << d.ending;
        else EXPECT_EQ(d.ending, "");
        EXPECT_EQ(d.agree(), !*r.output && !*r.ending);
    }
}

}  // namespace
