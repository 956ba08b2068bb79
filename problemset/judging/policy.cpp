/*
 * Sets the limits a run gets and rules on what came of it. limits_for picks CPU, wall, output and
 * memory limits by the kind of run, and with_limits writes them into a request. Once a run is
 * judged, rule_on turns its verdict and CPU time into a finding, and walk_cases repeats that case
 * by case until a finding rejects. limits_for and rule_on must use the same multipliers, since
 * rule_on reads the CPU time against the limits the run was given.
 */
#include "judging/policy.h"

#include "util/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char *verdict_word(Verdict v) {
    switch (v) {
    case Verdict::accepted: return "accepted";
    case Verdict::wrong_answer: return "wrong answer";
    case Verdict::time_limit: return "time limit";
    case Verdict::run_time_error: return "run-time error";
    case Verdict::judge_error: return "judge error";
    case Verdict::compile_error: return "compile error";
    }
    return "";
}

// A slowest run of 0.3s gives 1.5, rounded up to 2; one of 0.1s gives 0.5, hence 1.
int least_time_limit(double slowest) { return std::max(1, static_cast<int>(std::ceil(slowest * accepted_margin))); }

bool time_limit_holds(int limit, double slowest) { return limit >= least_time_limit(slowest); }

double wall_deadline(double cpu) { return 5 * cpu + 10; }

RunKind kind_of(const std::string &folder) {
    return folder == "time_limit_exceeded" ? RunKind::slow_submission : RunKind::submission;
}

// With a limit of 2s a submission gets 4s of CPU and 30s of wall time, a slow one 6s and 40s, and
// a mutant 2s and 2.25s. Tools get no CPU limit, just `timeout`.
Limits limits_for(RunKind kind, double limit, double timeout, size_t output, size_t memory) {
    // A submission is judged at the doubled limit, as a judging system's second limit sees it; a
    // slow one runs on past it, so that one within reach of it is told.
    double doubled = limit * doubled_limit;
    switch (kind) {
    case RunKind::solution: return {limit, timeout, 0, memory};
    case RunKind::submission: return {doubled, wall_deadline(doubled), 0, memory};
    case RunKind::slow_submission: {
        double cpu = faster_machine * doubled;
        return {cpu, wall_deadline(cpu), 0, memory};
    }
    case RunKind::mutant: return {limit, limit + mutant_overrun, output, memory};
    case RunKind::validator:
    case RunKind::judge:
    case RunKind::generator: break;
    }
    return {0, timeout, 0};
}

RunRequest with_limits(RunRequest r, const Limits &l) {
    r.cpu_limit = l.time;
    // The CPU limit is set even when it is 0, while a zero output or memory limit leaves the
    // request's own value in place.
    r.timeout = l.wall > 0 ? l.wall : 2 * l.time + 1;
    if (l.output) r.max_output = l.output;
    if (l.memory) r.memory = l.memory;
    r.sandbox = true;  // a run held to a judging limit is a judged or generating one
    return r;
}

const char *finding_word(Finding f) {
    switch (f) {
    case Finding::passes: return "accepted";
    case Finding::wrong_answer: return "wrong answer";
    case Finding::past_the_limit: return "past the limit";
    case Finding::crash: return "crash";
    case Finding::between_limits: return "between the limit and twice it";
    case Finding::judge_error: return "a judge error";
    case Finding::compile_error: return "compile error";
    }
    return "";
}

const char *const passes_chosen_tests = "passes the chosen tests";

Finding expected_finding(const std::string &folder) {
    if (folder == "wrong_answer") return Finding::wrong_answer;
    if (folder == "time_limit_exceeded") return Finding::past_the_limit;
    if (folder == "run_time_error") return Finding::crash;
    return Finding::passes;
}

Ruling rule_on(const Judged &j, RunKind kind, double limit) {
    auto ruling = [&](Finding f) {
        Ruling r;
        r.finding = f;
        r.word = finding_word(f);
        if (f == Finding::judge_error) r.word += " (" + j.message + ")";
        return r;
    };
    // The order of these checks decides the finding. This one takes a run that ended by itself
    // past twice the limit, whatever its verdict: at a limit of 1s, a slow submission may run to
    // 3s, and one ending at 2.5s lands here.
    if (j.verdict != Verdict::time_limit && j.cpu > limit * doubled_limit) {
        Ruling r = ruling(Finding::past_the_limit);
        r.faster_machine = true;
        return r;
    }
    if (j.verdict == Verdict::time_limit) return ruling(Finding::past_the_limit);
    if (j.verdict == Verdict::judge_error) return ruling(Finding::judge_error);
    // Only a slow submission may take up to twice the limit and go on to the next test.
    if (j.cpu > limit && kind != RunKind::slow_submission) return ruling(Finding::between_limits);
    // Time has been ruled on by now, so at a limit of 1s an ordinary submission that crashes after
    // 1.5s counts as between the limits, not as a crash.
    if (j.verdict == Verdict::run_time_error) return ruling(Finding::crash);
    if (j.verdict == Verdict::wrong_answer) return ruling(Finding::wrong_answer);
    return ruling(Finding::passes);
}

std::string faster_machine_warning(const std::string &test, double cpu, double limit) {
    double doubled = limit * doubled_limit;
    char buf[200];
    // The buffer bounds the text: with a very long test name its end is cut off.
    std::snprintf(buf, sizeof buf, "on %s it ends in %.2fs, within %g times twice the limit (%gs): "
                  "on a machine %g times faster it would end within twice the limit",
                  test.c_str(), cpu, faster_machine, doubled, faster_machine);
    return buf;
}

Walk walk_cases(size_t cases, RunKind kind, double limit, const std::function<Judged(size_t)> &judge_case) {
    Walk w;
    for (w.failing = 0; w.failing < cases; ++w.failing) {
        w.judged.push_back(judge_case(w.failing));
        w.ruling = rule_on(w.judged.back(), kind, limit);
        if (w.ruling.rejects()) return w;
    }
    // With no cases rule_on never ran, so the passing word is set here.
    w.ruling = Ruling();
    w.ruling.word = finding_word(Finding::passes);
    return w;
}

Agreement compare_runs(const RunResult &a, const RunResult &b, const std::string &name_a, const std::string &name_b,
                       bool outputs) {
    Agreement d;
    if (outputs) d.output = first_difference(a.out, b.out, name_a, name_b);
    // Endings are compared even when `outputs` is false, so two runs that an output validator
    // judges can still disagree here.
    if (a.ending() != b.ending()) d.ending = name_a + " ended with " + a.ending() + ", " + name_b + " with " + b.ending();
    return d;
}
