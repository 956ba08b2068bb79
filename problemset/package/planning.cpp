// What a plan makes of a problem: its inputs, the first solution's answers, the contestant
// outputs, and so every file of its package and work folder; and the build that writes them.
#include "package/planning.h"

#include "judging/compare.h"
#include "judging/judging.h"
#include "out/output.h"
#include "package/package.h"
#include "package/written.h"
#include "run/pool.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

// Takes the first source that is set: the literal text, then the file, then the generator's
// standard output. The plan reader lets through just one of the three, so a source with neither
// text nor file has a command, and reading command[0] relies on that. The text is recognised by
// has_text and not by its content, because an empty text is a valid input.
std::string input_of(const Context &ctx, const Problem &p, const Source &s, int line) {
    if (s.has_text) return s.text;
    if (!s.file.empty()) return read_file(p.dir + "/" + s.file);
    std::vector<std::string> args(s.command.begin() + 1, s.command.end());
    RunResult r = ctx.run(ctx.request(s.command[0], "", args)).result;
    // Output from a run that failed, timed out or flooded may be cut short, so it is refused
    // instead of becoming a test. The message carries the plan line of the entry and the first
    // line of the program's error output.
    if (r.status != 0 || r.timed_out || r.flooded)
        throw PlanError(p.name + "/" + p.plan_file + ": line " + std::to_string(line) + ": " +
                        show_command(s.command) + " ended with " + r.ending() +
                        (r.err.empty() ? "" : ": " + shorten(first_line(r.err))));
    return r.out;
}

// Starts from the input of the test named by `base` and applies the edits in plan order, each to
// the result of the one before, so swapping two edits can change the input made.
std::string invalid_input(const Problem &p, const InvalidPlan &inv, const std::vector<Made> &made) {
    std::string s;
    for (auto &m : made)
        if (m.test->name == inv.base) s = m.input;
    for (auto &e : inv.edits) {
        if (e.kind == "replace") {
            size_t at = s.find(e.from);
            // A text that is not found is refused: skipping the edit would leave the base input as
            // it was, and a valid input would then be filed as invalid.
            if (at == std::string::npos)
                throw PlanError(p.name + "/" + p.plan_file + ": line " + std::to_string(inv.line) + ": the input of " +
                                inv.base + " holds no '" + shorten(e.from, 30) + "' to replace");
            // One occurrence is replaced, the first. A plan that must change several needs an edit
            // for each.
            s.replace(at, e.from.size(), e.to);
        } else if (e.kind == "append") {
            s += e.to;
        } else if (e.kind == "prepend") {
            s = e.to + s;
        } else if (e.kind == "drop_last_byte") {
            // pop_back on an empty string is undefined, and earlier edits may have emptied it.
            if (!s.empty()) s.pop_back();
        } else if (e.kind == "drop_last_line") {
            // The search starts before the last byte, so that a closing newline counts as part of
            // the last line. "3\n1 2\n" has 6 bytes: the search from index 4 finds the newline at
            // 1, and "3\n" remains. With fewer than two bytes size() - 2 would wrap round, so that
            // case goes straight to the empty result, as does a text of one line.
            size_t at = s.size() < 2 ? std::string::npos : s.rfind('\n', s.size() - 2);
            s = at == std::string::npos ? "" : s.substr(0, at + 1);
        }
    }
    return s;
}

// Each Made keeps a pointer into p.tests, so the problem must outlive the result and its tests
// must not be moved or resized meanwhile.
std::vector<Made> make_inputs(const Context &ctx, const Problem &p) {
    std::vector<Made> made(p.tests.size());
    // Generators run in parallel; a failing one is reported by the first in plan order.
    std::vector<std::string> errors(p.tests.size());
    parallel_for(p.tests.size(), ctx.opt.jobs, [&](size_t i) {
        made[i].test = &p.tests[i];
        try {
            made[i].input = input_of(ctx, p, p.tests[i].source, p.tests[i].line);
        } catch (const PlanError &e) {
            // Kept in the slot of its test instead of thrown, so that which error is reported does
            // not depend on which generator finishes first.
            errors[i] = e.what();
        }
    }, false, "");
    for (auto &e : errors)
        if (!e.empty()) throw PlanError(e);
    return made;
}

namespace {

// The contestant outputs that the plan's command makes of every test, with the verdicts they
// must get; made in `scratch`, which is left empty.
OutputCases make_outputs(const Context &ctx, const Problem &p, const std::vector<Made> &tests, const std::string &scratch) {
    OutputCases cases;
    if (p.outputs.empty()) return cases;
    // One list per test, so that workers share no container. They are joined in test order and
    // sorted by name within a test, which makes the result independent of scheduling and of the
    // order in which a folder lists its files.
    std::vector<OutputCases> per(tests.size());
    parallel_for(tests.size(), ctx.opt.jobs, [&](size_t i) {
        const Made &m = tests[i];
        std::string dir = scratch + "/made-" + m.test->name;
        make_dirs(dir);
        write_atomic(dir + "/in", m.input);
        write_atomic(dir + "/ans", m.first.out);
        std::string kinds = dir + "/kinds";
        make_dirs(kinds);
        std::vector<std::string> args(p.outputs.begin() + 1, p.outputs.end());
        // The command gets three more arguments after its own: the input file, the answer file and
        // the folder in which to leave its <kind>.out and <kind>.expect pairs.
        args.insert(args.end(), {dir + "/in", dir + "/ans", kinds});
        RunResult r = ctx.run(ctx.request(p.outputs[0], "", args), kinds).result;
        auto refuse = [&](const std::string &what) {
            throw PlanError(p.name + "/" + p.plan_file + ": " + show_command(p.outputs) + " on " + m.test->name + " " + what);
        };
        if (r.status != 0) refuse("ended with " + r.ending() + (r.err.empty() ? "" : ": " + shorten(first_line(r.err))));
        for (auto &e : fs::directory_iterator(kinds)) {
            if (e.path().extension() != ".out") continue;
            std::string kind = e.path().stem().string();
            std::string expect = kinds + "/" + kind + ".expect";
            // symlink_status looks at the entry itself, so an .expect that is a link does not
            // count as a regular file. The kind must be a plain name because it becomes part of
            // the case's name: test "a" with "wrong.out" gives "a-wrong".
            if (!plain_name(kind) || !fs::is_regular_file(fs::symlink_status(expect)))
                refuse("wrote " + shorten(kind) + ".out without a plain name or its .expect");
            OutputCase c;
            c.name = m.test->name + "-" + kind;
            c.input = m.input;
            c.answer = m.first.out;
            c.output = read_file(e.path().string());
            StoredOutput o;
            std::string fault = read_expect(read_file(expect), o);
            if (!fault.empty()) refuse("wrote " + kind + " whose " + fault.substr(4));
            c.verdict = o.verdict;
            c.judge_status = o.judge_status;
            c.validator_status = o.validator_status;
            c.message = o.message;
            per[i].push_back(c);
        }
        // Cleared after each test, since the folder is named by the test alone and another problem
        // planned in the same scratch may have a test of that name. When a refusal throws, the
        // callers' removal of the whole scratch takes its place.
        fs::remove_all(dir);
    }, false, "");
    for (auto &v : per) {
        std::sort(v.begin(), v.end(), [](const OutputCase &a, const OutputCase &b) { return a.name < b.name; });
        cases.insert(cases.end(), v.begin(), v.end());
    }
    return cases;
}

// The input validator on every test that a plan keeps, sample and secret: per problem, a line
// "group/name: why" for each test it rejects. Run as verify runs it, so that verify takes these
// results from the store.
std::vector<std::vector<std::string>> rejected_inputs(const Context &ctx, const std::vector<Planned> &planned,
                                                      const std::string &scratch) {
    // Flattens the tests of all problems into one list, so that a single parallel loop serves them
    // and a problem with few tests does not hold up the workers. With problems of 2 and 3 tests, k
    // = 3 stands for {1, 1}, the second test of the second problem.
    std::vector<std::pair<size_t, size_t>> index;
    for (size_t pi = 0; pi < planned.size(); ++pi)
        for (size_t i = 0; i < planned[pi].tests.size(); ++i) index.push_back({pi, i});
    std::vector<std::string> faults(index.size());
    parallel_for(index.size(), ctx.opt.jobs, [&](size_t k) {
        const Problem &p = *planned[index[k].first].problem;
        const Made &m = planned[index[k].first].tests[index[k].second];
        // Numbered by k and not by test name, as two problems may use the same name at the same
        // time.
        std::string figures = scratch + "/figures-" + std::to_string(k);
        make_dirs(figures);
        RunRequest v = validator_request(ctx, p, figures);
        v.input = m.input;
        std::string fault = acceptance_fault(ctx.run(v, figures).result, p.validator);
        if (!fault.empty()) faults[k] = m.test->group + "/" + m.test->name + ": " + fault;
        fs::remove_all(figures);
    }, false, "");
    std::vector<std::vector<std::string>> rejected(planned.size());
    // Walking k upward keeps each problem's lines in plan order, whatever order the runs ended in.
    for (size_t k = 0; k < index.size(); ++k)
        if (!faults[k].empty()) rejected[index[k].first].push_back(faults[k]);
    return rejected;
}

}  // namespace

// Works in stages: flags, all inputs, the first solution on every test, then per problem the
// invalid inputs, outputs and files. The result has one entry per problem in the order given, and
// callers index it that way.
std::vector<Planned> plan_packages(const Context &ctx, const std::vector<const Problem *> &problems, Format f,
                                   const std::string &scratch) {
    // The default output validator's flags are the problem's: wrong ones would make every
    // run a judge error. Refused, as a bad plan is, before anything is written.
    for (auto *p : problems) {
        // Filled just to learn whether the flags can be read; the comparison itself is dropped. A
        // problem with its own output validator skips this check.
        Comparison c;
        std::string fault = p->output_validator.empty() ? read_comparison(p->validator_flags, c) : "";
        if (!fault.empty())
            throw PlanError(p->name + "/problem.yaml: line " + std::to_string(p->validator_flags_line) + ": validator_flags: " + fault);
    }
    // Every input first, so that a bad plan is refused before anything is written.
    std::vector<std::vector<Made>> all;
    for (auto *p : problems) all.push_back(make_inputs(ctx, *p));
    std::vector<std::pair<size_t, size_t>> index;
    for (size_t pi = 0; pi < all.size(); ++pi)
        for (size_t i = 0; i < all[pi].size(); ++i) index.push_back({pi, i});
    parallel_for(index.size(), ctx.opt.jobs, [&](size_t k) {
        Made &m = all[index[k].first][index[k].second];
        const Problem &p = *problems[index[k].first];
        RunRequest r = solution_request(ctx, p, p.first());
        r.input = m.input;
        m.first = ctx.run(r).result;
    }, ctx.opt.progress, "build");
    std::vector<Planned> planned(problems.size());
    for (size_t pi = 0; pi < problems.size(); ++pi) {
        const Problem &p = *problems[pi];
        Planned &out = planned[pi];
        out.problem = &p;
        // Edits draw on every input made, including those of optional tests that are left out
        // below, so an invalid input may be based on a test that the package does not hold.
        for (auto &inv : p.invalid)
            out.invalid.push_back({inv.name, inv.edits.empty() ? input_of(ctx, p, inv.source, inv.line) : invalid_input(p, inv, all[pi])});
        for (auto &m : all[pi]) {
            // A test goes one of three ways: a good run is kept, a failed optional one is counted
            // in left_out, and a failed required one is named in `failures`. Just the kept tests
            // reach the outputs and the files.
            bool ok = m.first.status == 0 && !m.first.timed_out && !m.first.flooded;
            if (!ok && !m.test->optional)
                out.failures.push_back(m.test->group + "/" + m.test->name + ": " + p.first() + " ended with " +
                                       m.first.ending() + (m.first.err.empty() ? "" : ": " + shorten(first_line(m.first.err))));
            if (ok) out.tests.push_back(m);
            else if (m.test->optional) ++out.left_out;
        }
        out.outputs = make_outputs(ctx, p, out.tests, scratch);
        PackageContent content{&out.tests, &out.outputs, out.invalid};
        out.package = package_files(ctx, p, f, content, &out.missing);
        out.work = work_files(p, out.tests, out.outputs);
        // The record is made before it joins the work files, since it cannot hold a hash of
        // itself.
        out.work.push_back(written_record(out.package, out.work));
    }
    return planned;
}

std::vector<Planned> plan_aside(const Context &ctx, const std::vector<const Problem *> &problems, Format f) {
    std::string scratch = aside(ctx.opt.out + "/.verify");
    try {
        std::vector<Planned> planned = plan_packages(ctx, problems, f, scratch);
        fs::remove_all(scratch);
        return planned;
    } catch (...) {
        // The error_code form does not throw, so a failed removal cannot take the place of the
        // exception being passed on.
        std::error_code ec;
        fs::remove_all(scratch, ec);
        throw;
    }
}

// The count returned is of complaints, not of problems: one problem may add several. A failed
// first solution or a missing source is counted but does not stop the write, while a program built
// from other sources or a rejected input does.
int build_packages(const Context &ctx, const std::vector<const Problem *> &problems,
                   std::map<std::string, std::vector<Made>> *out_made, std::vector<std::string> *refused) {
    int failures = 0;
    auto complain = [&](const std::string &what) {
        std::fflush(stdout);
        std::fprintf(stderr, "problemset: %s\n", what.c_str());
        ++failures;
    };
    // A package ships the sources of its programs: one whose program was built from other
    // sources would hold answers and verdicts that its own sources do not give.
    std::vector<const Problem *> fresh_built;
    for (auto *p : problems) {
        bool fresh = true;
        for (auto &b : built_from(ctx, *p))
            if (!b.fault.empty()) {
                complain(p->name + ": " + b.fault);
                fresh = false;
            }
        if (fresh) fresh_built.push_back(p);
        else if (refused) refused->push_back(p->name);
    }
    std::string scratch = aside(ctx.opt.out + "/.build");
    std::vector<Planned> planned;
    std::vector<std::vector<std::string>> rejected;
    try {
        // `planned` and `rejected` run in step with fresh_built, not with `problems`, so names are
        // taken from pl.problem below.
        planned = plan_packages(ctx, fresh_built, ctx.opt.format, scratch);
        rejected = rejected_inputs(ctx, planned, scratch);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
        throw;
    }
    fs::remove_all(scratch);
    std::vector<std::string> names;
    for (auto *p : problems) names.push_back(p->name);
    int width = column_width(names);
    for (size_t pi = 0; pi < planned.size(); ++pi) {
        const Planned &pl = planned[pi];
        const Problem &p = *pl.problem;
        for (auto &f : pl.failures) complain(p.name + " " + f);
        for (auto &m : pl.missing) complain(p.name + ": " + m);
        // A package holds no test that its own validator rejects: as for a program built from
        // other sources, nothing of the problem is written and what stood there stays.
        for (auto &r : rejected[pi]) complain(p.name + " " + r);
        if (!rejected[pi].empty()) {
            if (refused) refused->push_back(p.name);
            continue;
        }
        // Both folders are written in full beside their final places before either is swapped in,
        // so an error while writing leaves the earlier pair untouched.
        std::string work = ctx.work(p), fresh_work = aside(work);
        std::string final = ctx.package(p), fresh = aside(final);
        try {
            write_files(fresh_work, pl.work);
            write_files(fresh, pl.package);
        } catch (...) {  // the old package and work folder stay; the half-written ones go
            std::error_code ec;
            fs::remove_all(fresh_work, ec);
            fs::remove_all(fresh, ec);
            throw;
        }
        replace_output(ctx.opt.out, fresh_work, work);
        replace_output(ctx.opt.out, fresh, final);
        size_t samples = 0;
        for (auto &m : pl.tests) samples += m.test->group == layout::sample;
        std::printf("%-*s %4zu tests (%zu sample, %zu secret) in %s", width, p.name.c_str(), pl.tests.size(), samples,
                    pl.tests.size() - samples, final.c_str());
        if (pl.left_out) std::printf(" (%zu generated inputs left out: %s refused them)", pl.left_out, p.first().c_str());
        std::printf("\n");
        // Reached by written problems alone; a refused one gets no entry in the map.
        if (out_made) (*out_made)[p.name] = pl.tests;
    }
    std::fflush(stdout);
    return failures;
}

// Uses `planned` to choose what to build, and build_packages then plans the chosen problems again.
// A missing package or work folder is built without a line of its own, a stale one is announced.
int refresh_packages(const Context &ctx, const std::vector<Planned> &planned) {
    std::vector<const Problem *> build;
    for (auto &pl : planned) {
        const Problem &p = *pl.problem;
        if (!layout::built(ctx.package(p)) || !fs::is_directory(ctx.work(p))) {
            build.push_back(&p);
        } else if (written_stale(ctx, pl, ctx.opt.format)) {
            std::printf("%s: its plan, sources or programs changed since problemset wrote its package: written anew\n",
                        p.name.c_str());
            build.push_back(&p);
        }
    }
    return build.empty() ? 0 : build_packages(ctx, build, nullptr);
}
