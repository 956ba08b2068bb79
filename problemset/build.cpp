// `problemset build`: every problem's tests from its plan, their answers from the first
// solution, and the package around them; the judge's own files go to a working folder.
#include "commands.h"
#include "output.h"
#include "package.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

// The plan names a program; tool() turns that name into the path to run. Generators, the first
// solution and the outputs command all get their request here, so one timeout option governs them
// all.
RunRequest Context::request(const std::string &program, const std::string &input,
                            const std::vector<std::string> &args) const {
    RunRequest r;
    r.path = tool(program);
    r.input = input;
    r.args = args;
    r.timeout = opt.timeout;
    return r;
}

// Sources are tried in order: literal text, then a file relative to the problem's folder, then a
// command whose standard output becomes the input. With neither text nor file the command must
// hold at least the program name, since the arguments are taken from begin() + 1. `line` serves
// only the error message.
std::string input_of(const Context &ctx, const Problem &p, const Source &s, int line) {
    // Tested by flag, not by emptiness, so that an empty text still counts as an input.
    if (s.has_text) return s.text;
    if (!s.file.empty()) return read_file(p.dir + "/" + s.file);
    std::vector<std::string> args(s.command.begin() + 1, s.command.end());
    RunResult r = ctx.run(ctx.request(s.command[0], "", args)).result;
    // Output cut off by a timeout or by flooding must not pass for a test, so both are checked
    // beside the status.
    if (r.status != 0 || r.timed_out || r.flooded)
        throw PlanError(p.name + "/" + p.plan_file + ": line " + std::to_string(line) + ": " +
                        show_command(s.command) + " ended with " + r.ending() +
                        (r.err.empty() ? "" : ": " + shorten(first_line(r.err))));
    return r.out;
}

// Starts from the input of the test named as base and applies the edits in plan order, each one
// working on the result of those before it.
std::string invalid_input(const Problem &p, const InvalidPlan &inv, const std::vector<Made> &made) {
    std::string s;
    for (auto &m : made)
        if (m.test->name == inv.base) s = m.input;
    for (auto &e : inv.edits) {
        if (e.kind == "replace") {
            // Only the first occurrence is replaced, and the search also sees text that earlier
            // edits put in.
            size_t at = s.find(e.from);
            if (at == std::string::npos)
                throw PlanError(p.name + "/" + p.plan_file + ": line " + std::to_string(inv.line) + ": the input of " +
                                inv.base + " holds no '" + shorten(e.from, 30) + "' to replace");
            s.replace(at, e.from.size(), e.to);
        } else if (e.kind == "append") {
            s += e.to;
        } else if (e.kind == "prepend") {
            s = e.to + s;
        } else if (e.kind == "drop_last_byte") {
            if (!s.empty()) s.pop_back();
        } else if (e.kind == "drop_last_line") {
            // Starting at size - 2 skips the line end that closes the last line: in "5\n0\n" the
            // search starts at index 2, finds the line end at 1 and keeps "5\n". A single line has
            // none before it and becomes empty. Below two bytes the subtraction would wrap around,
            // hence the separate case.
            size_t at = s.size() < 2 ? std::string::npos : s.rfind('\n', s.size() - 2);
            s = at == std::string::npos ? "" : s.substr(0, at + 1);
        }
    }
    return s;
}

// The result has one entry per test, in plan order. Each entry points into p.tests, so the problem
// must outlive it and its test list must not be changed.
std::vector<Made> make_inputs(const Context &ctx, const Problem &p) {
    std::vector<Made> made(p.tests.size());
    // Generators run in parallel; a failing one is reported by the first in plan order.
    std::vector<std::string> errors(p.tests.size());
    // Both vectors have their full size before the workers start, and each worker touches only
    // slot i, so no lock is needed.
    parallel_for(p.tests.size(), ctx.opt.jobs, [&](size_t i) {
        made[i].test = &p.tests[i];
        try {
            made[i].input = input_of(ctx, p, p.tests[i].source, p.tests[i].line);
        } catch (const PlanError &e) {
            errors[i] = e.what();
        }
    }, false, "");
    for (auto &e : errors)
        if (!e.empty()) throw PlanError(e);
    return made;
}

namespace {

// The judge's data files of every test and the contestant outputs the plan's command makes,
// with the verdicts they must get: all that verify needs beyond the package.
OutputCases write_work(const Context &ctx, const Problem &p, const std::vector<Made> &tests, const std::string &dir) {
    OutputCases cases;
    // Judge files depend only on the judge and are written even when the plan has no outputs
    // command.
    if (!p.judge.program.empty()) {
        make_dirs(dir + "/judge");
        for (auto &m : tests)
            for (auto &f : p.judge.files)
                write_atomic(dir + "/judge/" + judge_name(f.first, m.test->name),
                             f.second == "input" ? m.input : m.first.out);
    }
    if (p.outputs.empty()) return cases;
    make_dirs(dir + "/outputs");
    // One list per test keeps the workers apart and lets the cases be joined in plan order
    // afterwards.
    std::vector<std::vector<OutputCase>> per(tests.size());
    parallel_for(tests.size(), ctx.opt.jobs, [&](size_t i) {
        const Made &m = tests[i];
        // The test's name keeps parallel runs out of each other's files.
        std::string scratch = dir + "/made-" + m.test->name;
        make_dirs(scratch);
        write_atomic(scratch + "/in", m.input);
        write_atomic(scratch + "/ans", m.first.out);
        std::string kinds = scratch + "/kinds";
        make_dirs(kinds);
        std::vector<std::string> args(p.outputs.begin() + 1, p.outputs.end());
        // The plan's own arguments come first, then the input path, the answer path and the folder
        // to fill.
        args.insert(args.end(), {scratch + "/in", scratch + "/ans", kinds});
        RunResult r = ctx.run(ctx.request(p.outputs[0], "", args), kinds).result;
        if (r.status != 0)
            throw PlanError(p.name + "/" + p.plan_file + ": " + show_command(p.outputs) + " on " + m.test->name +
                            " ended with " + r.ending() + (r.err.empty() ? "" : ": " + shorten(first_line(r.err))));
        for (auto &e : fs::directory_iterator(kinds)) {
            if (e.path().extension() != ".out") continue;
            std::string kind = e.path().stem().string();
            std::string expect = kinds + "/" + kind + ".expect";
            if (!plain_name(kind) || !fs::is_regular_file(expect))
                throw PlanError(p.name + "/" + p.plan_file + ": " + show_command(p.outputs) + " wrote " + kind +
                                ".out without a plain name or its .expect");
            OutputCase c;
            // Test "03" with kind "swap" gives the case "03-swap".
            c.name = m.test->name + "-" + kind;
            c.input = m.input;
            c.answer = m.first.out;
            c.output = read_file(e.path().string());
            auto lines = split_lines(read_file(expect));
            if (lines.size() < 3)
                throw PlanError(p.name + "/" + p.plan_file + ": " + kind + ".expect of " + m.test->name +
                                " lacks its three lines");
            // The order is verdict, judge status, validator status; further lines are ignored.
            c.verdict = lines[0];
            c.judge_status = std::atoi(lines[1].c_str());
            c.validator_status = std::atoi(lines[2].c_str());
            per[i].push_back(c);
        }
        // Reached only on success. After a throw the folder stays until build_packages removes the
        // whole fresh work folder around it.
        fs::remove_all(scratch);
    }, false, "");
    for (auto &v : per) {
        // Directory iteration has no fixed order; sorting makes the list the same from run to run.
        std::sort(v.begin(), v.end(), [](const OutputCase &a, const OutputCase &b) { return a.name < b.name; });
        for (auto &c : v) {
            std::string stem = dir + "/outputs/" + c.name;
            write_atomic(stem + ".ans", c.answer);
            write_atomic(stem + ".out", c.output);
            write_atomic(stem + ".expect", c.verdict + "\n" + std::to_string(c.judge_status) + "\n" +
                                               std::to_string(c.validator_status) + "\n");
            write_atomic(stem + ".in", c.input);  // last: a case is complete once its input is there
            cases.push_back(c);
        }
    }
    return cases;
}

}  // namespace

// Returns the number of complaints. A complaint is printed and the build goes on, while an
// exception such as PlanError ends it; problems already finished then keep their new packages.
int build_packages(const Context &ctx, const std::vector<const Problem *> &problems,
                   std::map<std::string, std::vector<Made>> *out_made) {
    int failures = 0;
    auto complain = [&](const std::string &what) {
        std::fflush(stdout);
        std::fprintf(stderr, "problemset: %s\n", what.c_str());
        ++failures;
    };
    // Every input first, so that a bad plan is refused before anything is written.
    std::vector<std::vector<Made>> all;
    std::vector<std::vector<std::string>> invalid(problems.size());
    for (size_t pi = 0; pi < problems.size(); ++pi) all.push_back(make_inputs(ctx, *problems[pi]));
    // Flattens all tests into one list, so that a single pool serves every problem: two problems
    // with 2 and 1 tests give (0,0), (0,1), (1,0).
    std::vector<std::pair<size_t, size_t>> index;
    for (size_t pi = 0; pi < all.size(); ++pi)
        for (size_t i = 0; i < all[pi].size(); ++i) index.push_back({pi, i});
    parallel_for(index.size(), ctx.opt.jobs, [&](size_t k) {
        Made &m = all[index[k].first][index[k].second];
        m.first = ctx.run(ctx.request(problems[index[k].first]->first(), m.input)).result;
    }, ctx.opt.progress, "build");
    // Edits take their base from all tests, not just the kept ones, so a base may be a test that
    // is later left out.
    for (size_t pi = 0; pi < problems.size(); ++pi)
        for (auto &inv : problems[pi]->invalid)
            invalid[pi].push_back(inv.edits.empty() ? input_of(ctx, *problems[pi], inv.source, inv.line)
                                                    : invalid_input(*problems[pi], inv, all[pi]));

    for (size_t pi = 0; pi < problems.size(); ++pi) {
        const Problem &p = *problems[pi];
        std::vector<Made> kept;
        size_t left_out = 0;
        for (auto &m : all[pi]) {
            // A test whose run fails never enters the package; `optional` decides only whether
            // that is counted quietly or complained about.
            bool ok = m.first.status == 0 && !m.first.timed_out && !m.first.flooded;
            if (!ok && !m.test->optional)
                complain(p.name + " " + m.test->group + "/" + m.test->name + ": " + p.first() + " ended with " +
                         m.first.ending() + (m.first.err.empty() ? "" : ": " + shorten(first_line(m.first.err))));
            if (ok) kept.push_back(m);
            else if (m.test->optional) ++left_out;
        }
        std::string work = ctx.work(p), fresh_work = aside(work);
        std::string final = ctx.package(p), fresh = aside(final);
        try {
            OutputCases outputs = write_work(ctx, p, kept, fresh_work);
            // Holds pointers to the two locals, which must stay alive until write_package returns.
            PackageContent content{&kept, &outputs, {}};
            for (size_t i = 0; i < p.invalid.size(); ++i) content.invalid.push_back({p.invalid[i].name, invalid[pi][i]});
            // Whatever write_package reports as missing counts as a failure, yet the package still
            // replaces the old one.
            for (auto &missing : write_package(ctx, p, ctx.opt.format, content, fresh)) complain(p.name + ": " + missing);
        } catch (...) {  // the old package and work folder stay; the half-written ones go
            // With an error code, a failed removal does not throw and so cannot displace the
            // exception being passed on.
            std::error_code ec;
            fs::remove_all(fresh_work, ec);
            fs::remove_all(fresh, ec);
            throw;
        }
        // Comes after both folders are completely written, so a failure while writing leaves the
        // old ones untouched.
        replace_output(ctx.opt.out, fresh_work, work);
        replace_output(ctx.opt.out, fresh, final);
        size_t samples = 0;
        for (auto &m : kept) samples += m.test->group == "sample";
        std::printf("%-9s %4zu tests (%zu sample, %zu secret) in %s", p.name.c_str(), kept.size(), samples,
                    kept.size() - samples, final.c_str());
        if (left_out) std::printf(" (%zu generated inputs left out: %s refused them)", left_out, p.first().c_str());
        std::printf("\n");
        if (out_made) (*out_made)[p.name] = kept;
    }
    std::fflush(stdout);
    return failures;
}

int run_build(const Context &ctx) {
    std::vector<const Problem *> all;
    for (auto &p : ctx.problems) all.push_back(&p);
    int failures = build_packages(ctx, all, nullptr);
    // The report is written after complaints too, with "ok" false, but not when build_packages
    // throws.
    if (!ctx.opt.json.empty()) {
        nlohmann::json j = {{"command", "build"}, {"ok", failures == 0}, {"problems", nlohmann::json::array()}};
        for (auto &p : ctx.problems) j["problems"].push_back({{"name", p.name}, {"folder", ctx.package(p)}});
        write_json(ctx.opt.json, j);
    }
    return failures ? 1 : 0;
}
