// How a program is ruled on: the verdicts and their words, the limits each kind of run gets,
// what one run of a solution or submission counts as, the walk to its first failing test, the
// rule the time limit is held to, and when two runs agree. Every command takes them from here.
#pragma once

#include "run/process.h"

#include <functional>
#include <string>
#include <vector>

enum class Verdict { accepted, wrong_answer, time_limit, run_time_error, judge_error, compile_error };
// "accepted", "wrong answer", "time limit", "run-time error", "judge error", "compile error".
const char *verdict_word(Verdict v);

// The legacy format's multipliers: a limit at least 5 times the slowest accepted run, and a
// submission judged up to twice the limit.
constexpr double accepted_margin = 5, doubled_limit = 2;
// A slow submission runs on to 1.5 times its doubled limit, so that one that a judging machine
// 1.5 times faster than this would see end within the doubled limit is told.
constexpr double faster_machine = 1.5;
// Wall seconds past the time limit before a mutant's run is stopped: every core is busy, so by
// then its own time is past the limit too, and a loop costs the limit, not twice it.
constexpr double mutant_overrun = 0.25;
// The memory limit of a package that states none, as the judging systems' verifier takes it.
constexpr size_t default_memory_limit = size_t(1024) << 20;

// The least whole-second limit that holds `slowest` (CPU seconds of the slowest accepted run):
// 5 times it, rounded up, and at least a second.
int least_time_limit(double slowest);
// Whether a stated limit holds the slowest accepted run.
bool time_limit_holds(int limit, double slowest);
// The wall deadline of a run that its CPU limit ends: far past it, so that however busy the
// machine, the CPU limit, not the clock, ends it.
double wall_deadline(double cpu);

struct Limits {
    double time = 1;     // CPU seconds: more is a time limit verdict; 0: none (a tool's run)
    double wall = 0;     // seconds before the run is stopped; 0: twice the time and a second
    size_t output = 0;   // bytes of output before it is stopped; 0: the run's own cap
    size_t memory = 0;   // bytes of memory; 0: the run's own bound (a tool's)
};

// What a run is for: a program of the accepted folder, a submission (one of the
// time_limit_exceeded folder is slow), one of the problem's tools, or a mutant of a program.
enum class RunKind { solution, submission, slow_submission, validator, judge, generator, mutant };
// The kind of run a program of a submissions folder gets (the solutions are not in one): those
// of time_limit_exceeded are slow, the rest, accepted's too, are judged to the doubled limit.
RunKind kind_of(const std::string &folder);
// The limits of a run of `kind` on a problem whose time limit is `limit` and memory limit
// `memory` (bytes; it holds the programs judged, not the tools); `timeout` is the command's
// wall deadline, `output` the mutant's output cap.
Limits limits_for(RunKind kind, double limit, double timeout, size_t output = 0, size_t memory = 0);
// `r` held to `l`.
RunRequest with_limits(RunRequest r, const Limits &l);

// A program judged on one case.
struct Judged {
    Verdict verdict = Verdict::judge_error;
    double cpu = 0;
    std::string message;  // why, when not accepted
    std::string output;   // what the program printed
    RunResult run;        // the program's run
    size_t answer_line = 0, output_line = 0;  // where a wrong answer parts from the .ans, from 1; 0: not known
};

// What a run judged at its kind's limits counts as for the verdict its folder names.
enum class Finding { passes, wrong_answer, past_the_limit, crash, between_limits, judge_error, compile_error };
struct Ruling {
    Finding finding = Finding::passes;
    std::string word;             // "accepted", "wrong answer", "past the limit", "crash", ...
    bool faster_machine = false;  // past the doubled limit, but within 1.5 times it
    bool rejects() const { return finding != Finding::passes; }
};
Ruling rule_on(const Judged &j, RunKind kind, double limit);
// The finding that a submissions folder's programs must give on their first failing test.
Finding expected_finding(const std::string &folder);
const char *finding_word(Finding f);
// A submission's verdict when it passes every test of a part of them: no verdict at all.
extern const char *const passes_chosen_tests;
// The warning for a slow submission that a machine 1.5 times faster would see end in time.
std::string faster_machine_warning(const std::string &test, double cpu, double limit);

// A program walked over its cases in package order to the first that the rules reject.
struct Walk {
    std::vector<Judged> judged;  // every case judged, in order: the failing one last
    size_t failing = 0;          // its index; the number of cases when none rejects
    Ruling ruling;               // of the failing case
};
Walk walk_cases(size_t cases, RunKind kind, double limit, const std::function<Judged(size_t)> &judge_case);

// Two runs on one input agree when they end alike and, where `outputs` (no output validator
// judges them), print the same bytes. Each field is "" when they agree in it, else says where
// they part.
struct Agreement {
    std::string output, ending;
    bool agree() const { return output.empty() && ending.empty(); }
};
Agreement compare_runs(const RunResult &a, const RunResult &b, const std::string &name_a, const std::string &name_b,
                       bool outputs);
