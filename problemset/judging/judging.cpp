/*
 * Builds the requests that run solutions, judges and validators under a problem's limits, and
 * turns what the runs leave into verdicts or fault messages. judge runs a program through the
 * Runner it is given, sorts out crashes and overruns first, and only then holds the output to the
 * .ans, by compare_output or, when the problem names an output validator, through validate_output.
 * The request functions start nothing themselves; the fault functions take a finished run and
 * return an empty string when it went as expected. judge and validate_output reuse fixed file
 * names in the scratch folder, so runs at the same time need separate ones.
 */
#include "judging/judging.h"

#include "judging/compare.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fnmatch.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

bool test_matches(const PackageCase &c, const std::vector<std::string> &patterns) {
    if (patterns.empty()) return true;
    // In the name a * also matches a slash, in the id it stops at one: a* takes the id a1 but not
    // a/1.
    for (auto &p : patterns)
        if (fnmatch(p.c_str(), c.name.c_str(), 0) == 0 || fnmatch(p.c_str(), c.id.c_str(), FNM_PATHNAME) == 0) return true;
    return false;
}

std::string judge_name(const std::string &pattern, const std::string &test) {
    std::string s = pattern;
    for (size_t at; (at = s.find("{name}")) != std::string::npos;) s.replace(at, 6, test);
    return s;
}

std::string judge_run_name(const Problem &p, const std::string &test) { return "./" + judge_name(p.judge.run_as, test); }

double time_limit_of(const Problem &p) { return p.time_limit > 0 ? p.time_limit : 1; }

// The problem's figure counts units of 2^20 bytes, so 256 becomes 268435456; zero or less means
// the default.
size_t memory_limit_of(const Problem &p) { return p.memory > 0 ? size_t(p.memory) << 20 : default_memory_limit; }

Limits limits_of(RunKind kind, const Problem &p, double timeout, size_t output) {
    return limits_for(kind, time_limit_of(p), timeout, output, memory_limit_of(p));
}

RunRequest solution_request(const Context &ctx, const Problem &p, const std::string &program) {
    return with_limits(ctx.request(program), limits_of(RunKind::solution, p, ctx.opt.timeout));
}

// The runner holds ctx by reference, so ctx must outlive it.
Runner kept_runner(const Context &ctx) {
    return [&ctx](const RunRequest &req, const std::string &produced) { return ctx.run(req, produced).result; };
}

// Runs the program anew whenever it is called and ignores the second argument, which the kept
// runner passes on. tmp is copied into the runner, so the caller's string may go.
Runner fresh_runner(const std::string &tmp) {
    return [tmp](const RunRequest &req, const std::string &) {
        if (tmp.empty()) return run_process(req);
        RunRequest r = req;
        // What a killed program leaves goes with the scratch folder, unless the run names its own.
        if (std::none_of(r.env.begin(), r.env.end(), [](const std::string &e) { return e.rfind("TMPDIR=", 0) == 0; }))
            r.env.push_back("TMPDIR=" + tmp);
        return run_process(r);
    };
}

namespace {

// The output validator may start other programs of the folder that it is built from
// (crossing's, the judge), which sit beside it: kept results count their bytes.
std::vector<std::string> validator_starts(const Context &ctx, const Problem &p) {
    std::vector<std::string> starts;
    fs::path beside = fs::path(ctx.tool(p.output_validator)).parent_path();
    for (auto &f : p.output_validator_files) {
        std::string stem = fs::path(f).stem().string();
        // The validator itself is left out, and a source with no built program beside it is
        // skipped: judge.cpp adds the folder's judge only if that file exists.
        if (fs::path(f).extension() == ".cpp" && stem != p.output_validator && file_exists((beside / stem).string()))
            starts.push_back((beside / stem).string());
    }
    return starts;
}

}  // namespace

Judged validate_output(const Context &ctx, const Runner &run, const Problem &p, const std::string &in,
                       const std::string &ans, const std::string &out_file, const std::string &scratch,
                       const std::string &program) {
    std::string feedback = scratch + "/feedback";
    make_dirs(feedback);
    std::error_code ec;
    // A message left by an earlier run in the same scratch folder would otherwise be taken for
    // this one's when the validator writes none.
    fs::remove(feedback + "/judgemessage.txt", ec);
    std::vector<std::string> args = {in, ans, feedback};
    args.insert(args.end(), p.validator_flags.begin(), p.validator_flags.end());
    RunRequest r = with_limits(ctx.request(p.output_validator, "", args),
                               limits_for(RunKind::validator, time_limit_of(p), ctx.opt.timeout));
    if (!program.empty()) r.path = program;
    r.input_file = out_file;
    r.starts = validator_starts(ctx, p);
    Judged j;
    j.run = run(r, feedback);
    if (fs::is_regular_file(feedback + "/judgemessage.txt")) j.message = first_line(read_file(feedback + "/judgemessage.txt"));
    // Just two statuses count as an answer; a crash or another status is the validator's failure,
    // not the contestant's, and its message then gives way to how the run ended.
    j.verdict = j.run.status == validator_accepts   ? Verdict::accepted
                : j.run.status == validator_rejects ? Verdict::wrong_answer
                                                    : Verdict::judge_error;
    if (j.verdict == Verdict::judge_error) j.message = p.output_validator + " ended with " + j.run.ending();
    return j;
}

Judged judge(const Context &ctx, const Runner &run, const Problem &p, const PackageCase &c, RunRequest program,
             const Limits &l, const std::string &scratch) {
    program.input.clear();
    program.input_file = c.in;
    // The verdict comes from CPU time: the CPU limit ends a slow program the same way however
    // busy the machine is; the wall deadline only stops one that sleeps or waits.
    Judged j;
    j.run = run(with_limits(program, l), "");
    const RunResult &r = j.run;
    j.cpu = r.cpu;
    auto fail = [&](Verdict v, const std::string &why) {
        j.verdict = v;
        j.message = why;
        return j;
    };
    if (!r.started) return fail(Verdict::judge_error, "could not start: " + shorten(first_line(r.err)));
    // Past the memory limit before it ran out of time: a judging system's limit ends it there.
    if (r.memory_exceeded)
        return fail(Verdict::run_time_error, "ended with " + r.ending() + (r.err.empty() ? "" : ": " + shorten(first_line(r.err))));
    // Checked before the status, since a program stopped for time also ends abnormally and would
    // count as a run-time error. The CPU time is compared as well, so a program that ended by
    // itself just past the limit is still too slow.
    if (r.timed_out || r.cpu > l.time || r.signal == SIGXCPU)
        return fail(Verdict::time_limit, r.timed_out ? "timed out" : "past the time limit");
    if (r.flooded || r.memory_exceeded || r.status != 0)
        return fail(Verdict::run_time_error, "ended with " + r.ending() + (r.err.empty() ? "" : ": " + shorten(first_line(r.err))));
    // With no output validator the default comparison decides, using the same flags; the lines it
    // found are kept for failure_context.
    if (p.output_validator.empty()) {
        std::string name = fs::path(program.path).filename().string();
        Compared d = compare_output(read_file(c.ans), r.out, p.validator_flags, name);
        j.answer_line = d.answer_line;
        j.output_line = d.output_line;
        if (d.verdict == Verdict::wrong_answer) return fail(d.verdict, "differs from the .ans: " + d.message);
        if (d.verdict == Verdict::judge_error) return fail(d.verdict, d.message);
        j.verdict = Verdict::accepted;
        return j;
    }
    make_dirs(scratch);
    write_atomic(scratch + "/out", r.out);
    Judged v = validate_output(ctx, run, p, c.in, c.ans, scratch + "/out", scratch);
    // Only the verdict and message come from the validator's run; j.run and j.cpu stay the
    // solution's, so its output and time remain at hand.
    j.verdict = v.verdict;
    if (v.verdict != Verdict::accepted) j.message = v.verdict == Verdict::judge_error ? v.message : p.output_validator + " rejects it: " + v.message;
    return j;
}

RunRequest judge_request(const Context &ctx, const Problem &p, const std::string &program, const std::string &dir,
                         const std::string &test, const std::string &out_file) {
    RunRequest j = with_limits(ctx.request(program), limits_for(RunKind::judge, time_limit_of(p), ctx.opt.timeout));
    j.path = program.find('/') == std::string::npos ? ctx.tool(program) : program;
    j.argv0 = judge_run_name(p, test);
    j.cwd = dir;
    j.input_file = out_file;
    return j;
}

std::string judge_fault(const StoredOutput &o, const RunResult &r, const std::string &program) {
    if (r.out == o.verdict + "\n" && r.status == o.judge_status) return "";
    return program + " answered '" + shorten(first_line(r.out)) + "' with " + r.ending() + ", expected '" + o.verdict +
           "' with status " + std::to_string(o.judge_status);
}

std::string validator_fault(const StoredOutput &o, const Judged &v, const std::string &program) {
    // Where the validator judges the layout itself, the record holds its message, or at least
    // the message names the line.
    bool judge_agrees = (o.judge_status == 0) == (o.validator_status == validator_accepts);
    // A recorded message is wanted word for word; failing that the judge's verdict, if both accept
    // or both refuse; else want is empty and a message that begins by naming a line is enough.
    // Judge status 1 with a validator that accepts is such a disagreement.
    std::string want = !o.message.empty() ? o.message : judge_agrees ? o.verdict : "";
    bool said = !want.empty() ? v.message == want : v.message.rfind("line ", 0) == 0;
    if (v.run.status == o.validator_status && said) return "";
    return program + " ended with " + v.run.ending() + " and said '" + shorten(v.message) + "', expected status " +
           std::to_string(o.validator_status) + (!want.empty() ? " and '" + want + "'" : " and a message naming the line");
}

RunRequest probe_request(const Context &ctx, const Problem &p, const ProbePlan &pr, const std::string &input,
                         const std::string &folder, const std::string &program) {
    // The files must be in place before the run; where probe_fault checks what is left, it expects
    // to find them in the folder still.
    for (auto &f : pr.files) write_atomic(folder + "/" + f.first, f.second);
    RunRequest r = ctx.request(pr.tool, input, pr.args);
    if (!program.empty()) r.path = program;
    r.argv0 = pr.run_as;
    r.cwd = folder;
    r.env = pr.env;
    if (pr.tool == p.output_validator) r.starts = validator_starts(ctx, p);
    return r;
}

std::string probe_fault(const ProbePlan &pr, const RunResult &r, const std::string &folder) {
    if (!r.started) return "could not start: " + shorten(first_line(r.err));
    // A status of 0 or more is the exit status wanted; a negative one means the program must end
    // by pr.signal.
    bool ends = pr.status >= 0 ? r.status == pr.status : r.signal == pr.signal;
    std::string want = pr.status >= 0 ? "status " + std::to_string(pr.status) : "signal " + std::to_string(pr.signal);
    if (!ends || r.timed_out) return "ended with " + r.ending() + ", " + want + " expected";
    if (pr.has_stdout && r.out != pr.stdout_text) return "output differs: " + first_difference(pr.stdout_text, r.out, "expected", pr.tool);
    if (r.err.find(pr.stderr_has) == std::string::npos)
        return "standard error lacks '" + pr.stderr_has + "': '" + shorten(first_line(r.err)) + "'";
    if (pr.has_leaves) {
        // The probe's own files count as expected beside those it lists, and the two sets must be
        // equal. Only names at the folder's top are compared; sorted sets make the first name
        // reported the same from run to run.
        std::set<std::string> want(pr.leaves.begin(), pr.leaves.end()), found;
        for (auto &f : pr.files) want.insert(f.first);
        std::error_code ec;
        for (auto &e : fs::directory_iterator(folder, ec)) found.insert(e.path().filename().string());
        for (auto &n : found)
            if (!want.count(n)) return "left '" + echo(n) + "' in its folder";
        for (auto &n : want)
            if (!found.count(n)) return "did not leave '" + n + "' in its folder";
    }
    return "";
}

RunRequest validator_request(const Context &ctx, const Problem &p, const std::string &figures) {
    RunRequest v = with_limits(ctx.request(p.validator), limits_for(RunKind::validator, time_limit_of(p), ctx.opt.timeout));
    v.args = {"--constraints_file", figures + "/figures"};
    return v;
}

std::string acceptance_fault(const RunResult &r, const std::string &validator) {
    if (r.status == validator_accepts) return "";
    return validator + " ended with " + r.ending() + (r.err.empty() ? "" : ": " + echo(first_line(r.err))) + " (42 expected)";
}

std::string refusal_fault(const RunResult &r, const std::string &validator, const std::string &has) {
    if (r.status != validator_rejects) return validator + " ended with " + r.ending() + " (43 expected)";
    // Exactly one line, not empty: the first line end must be the last byte. For "bad" and a line
    // end, find gives 3 and the size is 4; with no line end npos + 1 wraps to 0 and fails the
    // test.
    if (r.err.size() < 2 || r.err.find('\n') + 1 != r.err.size()) return validator + " did not say what is wrong in one line";
    if (r.err.find(has) == std::string::npos)
        return validator + " said '" + shorten(first_line(r.err)) + "', which lacks '" + shorten(has) + "'";
    return "";
}

std::map<std::string, Bound> sum_bounds(const std::vector<std::string> &figures) {
    std::map<std::string, Bound> sums;
    for (auto &text : figures)
        for (auto &line : split_lines(text)) {
            std::vector<std::string> f;
            std::stringstream ss(line);
            for (std::string part; std::getline(ss, part, '\t');) f.push_back(part);
            // Lines without exactly seven fields are skipped; an empty last field is not read as
            // one, so such a line has six.
            if (f.size() != 7) continue;
            // Must be asked before sums[f[0]], which creates the entry. The first line of a name
            // then sets the bounds instead of being mixed with the new entry's defaults.
            bool seen = sums.count(f[0]) > 0;
            Bound &s = sums[f[0]];
            long long mn = std::atoll(f[3].c_str()), mx = std::atoll(f[4].c_str());
            long long lo = std::atoll(f[5].c_str()), hi = std::atoll(f[6].c_str());
            // Over all the texts one hit is enough and the ranges widen: lines with min 3, max 7
            // and min 5, max 9 give 3 and 9.
            s.hit_low |= f[1] == "1";
            s.hit_high |= f[2] == "1";
            s.min = seen ? std::min(s.min, mn) : mn;
            s.max = seen ? std::max(s.max, mx) : mx;
            s.low = seen ? std::min(s.low, lo) : lo;
            s.high = seen ? std::max(s.high, hi) : hi;
        }
    return sums;
}

std::vector<std::string> failure_context(const PackageCase &c, const Judged &j, const std::string &repeat) {
    std::vector<std::string> lines = {"test: " + c.in};
    auto show = [&](const std::string &label, const std::vector<std::string> &text, size_t from, size_t to, size_t mark) {
        for (size_t i = from; i < to && i < text.size(); ++i)
            lines.push_back(label + std::to_string(i + 1) + (i == mark ? " > " : "   ") + echo(text[i]));
    };
    // The lines where the output parts from the .ans: where the comparison found them, else (an
    // output validator's verdict, or an accepted output held to the .ans byte for byte) the
    // first line that differs.
    std::string answer = read_file(c.ans);
    if (j.verdict == Verdict::wrong_answer || (j.verdict == Verdict::accepted && j.run.out != answer)) {
        auto a = split_lines(answer), o = split_lines(j.run.out);
        size_t i = 0;
        while (i < a.size() && i < o.size() && a[i] == o[i]) ++i;
        size_t at_a = j.answer_line ? j.answer_line - 1 : i, at_o = j.output_line ? j.output_line - 1 : i;
        // The indexes are unsigned: without the test for 2, a difference in the first two lines
        // would wrap round to a huge start and show nothing.
        show("answer line ", a, at_a >= 2 ? at_a - 2 : 0, at_a + 3, at_a);
        show("output line ", o, at_o >= 2 ? at_o - 2 : 0, at_o + 3, at_o);
        if (!j.answer_line && i >= a.size() && i >= o.size()) lines.push_back("the lines agree: they differ in the final line end");
    }
    auto in = split_lines(read_file(c.in));
    show("input line ", in, 0, 3, in.size());
    if (in.size() > 3) lines.push_back("input: " + std::to_string(in.size()) + " lines in all");
    auto err = split_lines(j.run.err);
    for (size_t k = err.size() > 3 ? err.size() - 3 : 0; k < err.size(); ++k) lines.push_back("stderr: " + echo(err[k]));
    lines.push_back("repeat: " + repeat);
    return lines;
}
