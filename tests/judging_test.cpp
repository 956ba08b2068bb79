// The judging layer in-process: the order of a package's cases, the kept verdict records, and
// one program judged on one case, with small shell scripts as the programs.
#include "judging/judging.h"
#include "package/layout.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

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
    double wall = 60;  // the deadline: far off, but where the clock is what ends the run
};

const Verdicts verdicts[] = {
    {"right_answer", "echo 3", Verdict::accepted, ""},
    {"wrong_answer", "echo 4", Verdict::wrong_answer, "differs from the .ans: line 1: .ans '3', program '4'"},
    {"no_final_line_end", "printf 3", Verdict::wrong_answer, "they differ in the final line end"},
    {"exit_status", "echo 3; exit 3", Verdict::run_time_error, "ended with status 3"},
    {"signal", "kill -SEGV $$", Verdict::run_time_error, "ended with signal 11"},
    {"stderr_shown", "echo broken >&2; exit 1", Verdict::run_time_error, "status 1: broken"},
    {"cpu_past_the_limit", "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done; echo 3", Verdict::time_limit,
     "past the time limit"},
    {"wall_past_the_deadline", "sleep 30", Verdict::time_limit, "timed out", 1.5},
};

class Judge : public testing::TestWithParam<Verdicts> {};

TEST_P(Judge, GivesTheVerdictAJudgingSystemGives) {
    Bench b;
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
    };
    for (auto &r : rows) {
        Bench b;
        b.p.output_validator = "check";
        script(b.ctx.tools + "/check", r.validator);
        Judged j = b.judge_script("echo 3");
        EXPECT_EQ(verdict_word(j.verdict), std::string(verdict_word(r.verdict))) << r.validator << ": " << j.message;
        EXPECT_NE(j.message.find(r.says), std::string::npos) << j.message;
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
