// `problemset run PROGRAM [TEST...]`: one solution or submission on chosen tests of its problem's
// package, judged as verify judges it (a submission to the doubled limit), with its verdict and
// CPU time per test and the verdict verify gives it; `--show` puts its output beside the answer.
#include "commands/commands.h"
#include "package/planning.h"
#include "judging/judging.h"
#include "run/pool.h"
#include "package/layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The first lines of the answer and of the output side by side, the first differing line marked.
void show(const std::string &answer, const std::string &output) {
    auto a = split_lines(answer), o = split_lines(output);
    const size_t most = 20, width = 38;
    std::printf("    %-*s | %s\n", static_cast<int>(width), "answer", "output");
    for (size_t i = 0; i < std::max(a.size(), o.size()) && i < most; ++i) {
        std::string l = i < a.size() ? shorten(a[i], width - 3) : "", r = i < o.size() ? shorten(o[i], width - 3) : "";
        bool same = i < a.size() && i < o.size() && a[i] == o[i];
        std::printf("  %s %-*s | %s\n", same ? " " : ">", static_cast<int>(width), l.c_str(), r.c_str());
    }
    if (std::max(a.size(), o.size()) > most) std::printf("    ... (%zu lines of answer, %zu of output)\n", a.size(), o.size());
}

}  // namespace

int run_program(const Context &ctx) {
    const std::string &name = ctx.opt.run.program;
    const Problem *p = nullptr;
    std::string folder;
    RunKind kind = RunKind::solution;
    for (auto &pr : ctx.problems) {
        if (std::find(pr.solutions.begin(), pr.solutions.end(), name) != pr.solutions.end()) folder = "accepted";
        for (auto &s : pr.submissions)
            if (std::find(s.second.begin(), s.second.end(), name) != s.second.end()) {
                folder = s.first;
                kind = kind_of(folder);
            }
        if (!folder.empty()) {
            p = &pr;
            break;
        }
    }
    if (!p) throw UsageError("no solution or submission " + name + " in the problems of " + ctx.source);
    const std::string &error = ctx.programs.at(name).compile_error;
    if (!error.empty()) {
        std::printf("%s (%s/%s): compile error: %s\nverdict: compile error\n", name.c_str(), p->name.c_str(), folder.c_str(), error.c_str());
        return 1;
    }
    if (refresh_packages(ctx, plan_aside(ctx, {p}, ctx.opt.format)) != 0)
        throw UsageError("the package of " + p->name + " cannot be built; see problemset build");
    std::vector<PackageCase> cases;
    for (auto &c : package_cases(ctx.package(*p)))
        if (test_matches(c, ctx.opt.run.tests)) cases.push_back(c);
    if (cases.empty()) throw UsageError("no test of " + p->name + " matches " + show_command(ctx.opt.run.tests));

    double limit = time_limit_of(*p);
    Limits limits = limits_of(kind, *p, ctx.opt.timeout);
    std::string scratch = aside(ctx.opt.out + "/.run");
    std::vector<Judged> judged(cases.size());
    try {
        // Each test alone, so that a verdict does not wait on the others, and its time is its own.
        parallel_for(cases.size(), ctx.opt.jobs, [&](size_t i) {
            std::string dir = scratch + "/" + std::to_string(i);
            make_dirs(dir);
            judged[i] = judge(ctx, fresh_runner(dir), *p, cases[i], ctx.request(name), limits, dir);
        }, ctx.opt.progress, "run");
    } catch (...) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
        throw;
    }
    fs::remove_all(scratch);

    size_t width = 4;
    for (auto &c : cases) width = std::max(width, c.id.size());
    size_t accepted = 0;
    std::printf("%s (%s/%s) on %zu tests of %s, limit %gs", name.c_str(), p->name.c_str(), folder.c_str(), cases.size(),
                ctx.package(*p).c_str(), limit);
    if (kind != RunKind::solution) std::printf(", run to %gs CPU as verify runs a submission", limits.time);
    std::printf("\n");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Judged &j = judged[i];
        Ruling r = rule_on(j, kind, limit);
        accepted += !r.rejects();
        // A run that the doubled limit lets end is still judged against the limit itself.
        std::string why = j.message.empty() && r.rejects() ? r.word : j.message;
        std::printf("%-*s  %-14s %7.3fs%s%s\n", static_cast<int>(width), cases[i].id.c_str(), verdict_word(j.verdict), j.cpu,
                    why.empty() ? "" : "  ", shorten(why, 160).c_str());
        if (ctx.opt.run.show) show(read_file(cases[i].ans), j.run.out);
        if (j.verdict == Verdict::run_time_error && !j.run.err.empty()) {
            auto err = split_lines(j.run.err);
            for (size_t k = err.size() > 5 ? err.size() - 5 : 0; k < err.size(); ++k) std::printf("    stderr: %s\n", shorten(err[k], 160).c_str());
        }
    }
    std::printf("%zu of %zu accepted (times are CPU seconds)\n", accepted, cases.size());
    Walk w = walk_cases(cases.size(), kind, limit, [&](size_t i) { return judged[i]; });
    if (w.failing < cases.size()) std::printf("verdict: %s on %s\n", w.ruling.word.c_str(), cases[w.failing].id.c_str());
    else std::printf("verdict: %s\n", ctx.opt.run.tests.empty() ? w.ruling.word.c_str() : passes_chosen_tests);
    if (w.ruling.faster_machine)
        std::printf("warning: %s\n", faster_machine_warning(cases[w.failing].id, judged[w.failing].cpu, limit).c_str());
    std::fflush(stdout);
    return w.failing == cases.size() ? 0 : 1;
}
