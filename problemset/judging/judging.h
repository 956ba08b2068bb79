// The one place that knows how a package is judged: a case and a kept contestant output as plain
// data (package/ finds them in a package), the judge's names, and one program judged on one case.
// build, verify, stress, mutants and the tests all ask it, so a rule changes here and nowhere else.
#pragma once

#include "core/context.h"
#include "judging/policy.h"

#include <functional>
#include <string>
#include <vector>

// The exit statuses by which validators answer: the input or output is accepted, or rejected.
constexpr int validator_accepts = 42, validator_rejects = 43;

// A test of a package as a judging system finds it.
struct PackageCase {
    std::string id;           // "secret/name"
    std::string group, name;  // "secret", "name"
    std::string in, ans;      // paths
};

// Whether a case is one of `patterns` (its name or group/name, or a shell pattern of either);
// every case is when there are none.
bool test_matches(const PackageCase &c, const std::vector<std::string> &patterns);

// A contestant output kept in the work folder (outputs/<test>-<kind>.in .ans .out .expect),
// with the verdicts that an independent model says it must get.
struct StoredOutput {
    std::string id;            // "outputs/<test>-<kind>"
    std::string test;          // the test it was made from, for the judge's run name
    std::string in, ans, out;  // paths
    std::string verdict;       // the judge's verdict line
    int judge_status = 0, validator_status = validator_accepts;
    std::string message;       // the output validator's message where it is not the verdict line
};

// A judge data-file or run name with the test's name put in, and the run name by which the
// judge finds the data files of test `test`.
std::string judge_name(const std::string &pattern, const std::string &test);
std::string judge_run_name(const Problem &p, const std::string &test);

// Runs a request; verify's runner keeps results, the mutation analysis's runs afresh.
// `produced` names a folder whose files are part of the result.
using Runner = std::function<RunResult(const RunRequest &req, const std::string &produced)>;
Runner kept_runner(const Context &ctx);
// `tmp`, when given, is the runs' TMPDIR.
Runner fresh_runner(const std::string &tmp = "");

// The time limit a problem's runs are judged at: its problem.yaml's, else a second.
double time_limit_of(const Problem &p);
// Its memory limit in bytes: its problem.yaml's, else the verifier's default.
size_t memory_limit_of(const Problem &p);
// The limits of a run of `kind` on one of its cases, from its limits (limits_for).
Limits limits_of(RunKind kind, const Problem &p, double timeout, size_t output = 0);

// A solution's run on an input as build and verify make it, so that each serves the other's
// kept result.
RunRequest solution_request(const Context &ctx, const Problem &p, const std::string &program);

// The output validator on one output, given the problem's validator_flags after its three files:
// 42 accepted, 43 wrong answer, anything else a judge error; the message is the first line of its
// judgemessage.txt. `scratch` is a fresh folder; `program`
// replaces the validator of the tools folder (a mutant of it).
Judged validate_output(const Context &ctx, const Runner &run, const Problem &p, const std::string &in,
                       const std::string &ans, const std::string &out_file, const std::string &scratch,
                       const std::string &program = "");

// `program` (its path, arguments and the like set; its input is the case's) on case `c`,
// judged as a judging system judges: past the time limit, a run-time error, then the output
// against the .ans token by token as the judging systems' default output validator compares them
// (with the problem's validator_flags), or through the problem's output validator.
Judged judge(const Context &ctx, const Runner &run, const Problem &p, const PackageCase &c, RunRequest program,
             const Limits &l, const std::string &scratch);

// The judge (a program that reads the output on stdin and finds its data files by its run name)
// on a kept output, in `dir` where its files are staged; "" when it gives the stored verdict.
RunRequest judge_request(const Context &ctx, const Problem &p, const std::string &program, const std::string &dir,
                         const std::string &test, const std::string &out_file);
std::string judge_fault(const StoredOutput &o, const RunResult &r, const std::string &program);
// The output validator on a kept output: "" when it gives the stored status and message.
std::string validator_fault(const StoredOutput &o, const Judged &v, const std::string &program);

// A probe of the plan on `input`: its tool (or `program`, a mutant of it) in `folder`, a fresh
// folder into which the probe's files are written here.
RunRequest probe_request(const Context &ctx, const Problem &p, const ProbePlan &probe, const std::string &input,
                         const std::string &folder, const std::string &program = "");
// "" when the tool came to the end the plan says, and left `folder` as the probe says.
std::string probe_fault(const ProbePlan &probe, const RunResult &r, const std::string &folder = "");
// The input validator on a test input (the caller sets it), as build and verify run it, so that
// each takes the other's kept result: the figures of the limits it checks go to
// `figures`/figures, `figures` being a fresh folder and the run's produced one.
RunRequest validator_request(const Context &ctx, const Problem &p, const std::string &figures);
// The input validator on a test input: "" when it accepted it (42), else how it ended and the
// first line of what it said.
std::string acceptance_fault(const RunResult &r, const std::string &validator);
// The input validator on an invalid input: "" when it refused it in one line holding `has`.
std::string refusal_fault(const RunResult &r, const std::string &validator, const std::string &has);

// A limit that the input validator checks, summed over the inputs it read: whether some value
// met each end, the least and greatest values, and the ends themselves.
struct Bound {
    bool hit_low = false, hit_high = false;
    long long min = 0, max = 0, low = 0, high = 0;
};
// The validator's figure files (--constraints_file) summed by the limit's name.
std::map<std::string, Bound> sum_bounds(const std::vector<std::string> &figures);

// What shows a setter what to fix when `program` fails case `c`: the data file, the first
// differing line with two lines around it from the answer and from the output, the input's first
// lines, the tail of standard error, and `repeat`, the command that runs it again.
std::vector<std::string> failure_context(const PackageCase &c, const Judged &j, const std::string &repeat);
