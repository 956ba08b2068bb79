#include "judging/judging.h"

#include "package/package.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fnmatch.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

std::vector<std::string> case_names(const std::string &dir) {
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (auto &e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".in") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    for (auto &f : files) f.erase(f.size() - 3);
    return files;
}

bool test_matches(const PackageCase &c, const std::vector<std::string> &patterns) {
    if (patterns.empty()) return true;
    for (auto &p : patterns)
        if (fnmatch(p.c_str(), c.name.c_str(), 0) == 0 || fnmatch(p.c_str(), c.id.c_str(), FNM_PATHNAME) == 0) return true;
    return false;
}

std::vector<PackageCase> package_cases(const std::string &pkg) {
    std::vector<PackageCase> cases;
    for (std::string group : {"sample", "secret"})
        for (auto &name : case_names(pkg + "/data/" + group)) {
            std::string stem = pkg + "/data/" + group + "/" + name;
            if (file_exists(stem + ".ans")) cases.push_back({group + "/" + name, group, name, stem + ".in", stem + ".ans"});
        }
    return cases;
}

std::string expect_text(const std::string &verdict, int judge_status, int validator_status, const std::string &message) {
    return verdict + "\n" + std::to_string(judge_status) + "\n" + std::to_string(validator_status) + "\n" +
           (message.empty() ? "" : message + "\n");
}

namespace {

bool status_of(const std::string &s, int &v) {
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoi(s);
    return v <= 255;
}

}  // namespace

std::string read_expect(const std::string &text, StoredOutput &o) {
    auto lines = split_lines(text);
    if ((lines.size() != 3 && lines.size() != 4) || text.back() != '\n') return "its .expect does not hold three or four lines";
    if (!status_of(lines[1], o.judge_status) || !status_of(lines[2], o.validator_status))
        return "its .expect holds no exit statuses";
    o.verdict = lines[0];
    o.message = lines.size() == 4 ? lines[3] : "";
    if (lines.size() == 4 && o.message.empty()) return "its .expect holds an empty message";
    return "";
}

std::vector<StoredOutput> stored_outputs(const std::string &dir, std::vector<std::string> *faults) {
    std::vector<StoredOutput> all;
    for (auto &name : case_names(dir)) {
        StoredOutput o;
        std::string stem = dir + "/" + name;
        o.id = "outputs/" + name;
        o.test = name.substr(0, name.rfind('-'));
        o.in = stem + ".in";
        o.ans = stem + ".ans";
        o.out = stem + ".out";
        std::string fault;
        if (!file_exists(o.ans) || !file_exists(o.out) || !file_exists(stem + ".expect"))
            fault = "lacks its .ans, .out or .expect";
        else
            fault = read_expect(read_file(stem + ".expect"), o);
        if (fault.empty()) all.push_back(o);
        else if (faults) faults->push_back(o.id + ": " + fault);
    }
    return all;
}

void stage_judge(const Problem &p, const std::string &dir, const std::string &test, const std::string &input,
                 const std::string &answer) {
    for (auto &f : p.judge.files) write_atomic(dir + "/" + judge_name(f.first, test), f.second == "input" ? input : answer);
}

std::string judge_run_name(const Problem &p, const std::string &test) { return "./" + judge_name(p.judge.run_as, test); }

double time_limit_of(const Problem &p) { return p.time_limit > 0 ? p.time_limit : 1; }

RunRequest solution_request(const Context &ctx, const Problem &p, const std::string &program) {
    return with_limits(ctx.request(program), limits_for(RunKind::solution, time_limit_of(p), ctx.opt.timeout));
}

Runner kept_runner(const Context &ctx) {
    return [&ctx](const RunRequest &req, const std::string &produced) { return ctx.run(req, produced).result; };
}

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
// (crossing's, the judge): kept results count their bytes.
std::vector<std::string> validator_starts(const Context &ctx, const Problem &p) {
    std::vector<std::string> starts;
    for (auto &f : p.output_validator_files) {
        std::string stem = fs::path(f).stem().string();
        if (fs::path(f).extension() == ".cpp" && stem != p.output_validator && file_exists(ctx.tool(stem)))
            starts.push_back(ctx.tool(stem));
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
    fs::remove(feedback + "/judgemessage.txt", ec);
    RunRequest r = with_limits(ctx.request(p.output_validator, "", {in, ans, feedback}),
                               limits_for(RunKind::validator, time_limit_of(p), ctx.opt.timeout));
    if (!program.empty()) r.path = program;
    r.input_file = out_file;
    r.starts = validator_starts(ctx, p);
    Judged j;
    j.run = run(r, feedback);
    if (fs::is_regular_file(feedback + "/judgemessage.txt")) j.message = first_line(read_file(feedback + "/judgemessage.txt"));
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
    if (r.timed_out || r.cpu > l.time || r.signal == SIGXCPU)
        return fail(Verdict::time_limit, r.timed_out ? "timed out" : "past the time limit");
    if (r.flooded || r.status != 0)
        return fail(Verdict::run_time_error, "ended with " + r.ending() + (r.err.empty() ? "" : ": " + shorten(first_line(r.err))));
    if (p.output_validator.empty()) {
        std::string answer = read_file(c.ans);
        std::string name = fs::path(program.path).filename().string();
        if (r.out != answer) return fail(Verdict::wrong_answer, "differs from the .ans: " + first_difference(answer, r.out, ".ans", name));
        j.verdict = Verdict::accepted;
        return j;
    }
    make_dirs(scratch);
    write_atomic(scratch + "/out", r.out);
    Judged v = validate_output(ctx, run, p, c.in, c.ans, scratch + "/out", scratch);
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
    std::string want = !o.message.empty() ? o.message : judge_agrees ? o.verdict : "";
    bool said = !want.empty() ? v.message == want : v.message.rfind("line ", 0) == 0;
    if (v.run.status == o.validator_status && said) return "";
    return program + " ended with " + v.run.ending() + " and said '" + shorten(v.message) + "', expected status " +
           std::to_string(o.validator_status) + (!want.empty() ? " and '" + want + "'" : " and a message naming the line");
}

RunRequest probe_request(const Context &ctx, const Problem &p, const ProbePlan &pr, const std::string &input,
                         const std::string &folder, const std::string &program) {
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
    bool ends = pr.status >= 0 ? r.status == pr.status : r.signal == pr.signal;
    std::string want = pr.status >= 0 ? "status " + std::to_string(pr.status) : "signal " + std::to_string(pr.signal);
    if (!ends || r.timed_out) return "ended with " + r.ending() + ", " + want + " expected";
    if (pr.has_stdout && r.out != pr.stdout_text) return "output differs: " + first_difference(pr.stdout_text, r.out, "expected", pr.tool);
    if (r.err.find(pr.stderr_has) == std::string::npos)
        return "standard error lacks '" + pr.stderr_has + "': '" + shorten(first_line(r.err)) + "'";
    if (pr.has_leaves) {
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

std::string refusal_fault(const RunResult &r, const std::string &validator, const std::string &has) {
    if (r.status != validator_rejects) return validator + " ended with " + r.ending() + " (43 expected)";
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
            if (f.size() != 7) continue;
            bool seen = sums.count(f[0]) > 0;
            Bound &s = sums[f[0]];
            long long mn = std::atoll(f[3].c_str()), mx = std::atoll(f[4].c_str());
            long long lo = std::atoll(f[5].c_str()), hi = std::atoll(f[6].c_str());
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
    if (j.verdict == Verdict::wrong_answer) {
        auto a = split_lines(read_file(c.ans)), o = split_lines(j.run.out);
        size_t i = 0;
        while (i < a.size() && i < o.size() && a[i] == o[i]) ++i;
        size_t from = i >= 2 ? i - 2 : 0;
        show("answer line ", a, from, i + 3, i);
        show("output line ", o, from, i + 3, i);
        if (i >= a.size() && i >= o.size()) lines.push_back("the lines agree: they differ in the final line end");
    }
    auto in = split_lines(read_file(c.in));
    show("input line ", in, 0, 3, in.size());
    if (in.size() > 3) lines.push_back("input: " + std::to_string(in.size()) + " lines in all");
    auto err = split_lines(j.run.err);
    for (size_t k = err.size() > 3 ? err.size() - 3 : 0; k < err.size(); ++k) lines.push_back("stderr: " + echo(err[k]));
    lines.push_back("repeat: " + repeat);
    return lines;
}
