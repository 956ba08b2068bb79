// `problemset mutants`: would the tests reject small mistakes? Each package is checked to be
// what its plan makes, as verify does, then the analysis runs every mutant of this run's share
// (or replays one), and its table, survivors and JSON are printed and kept. Results are kept
// in the output folder's store of runs, each under its mutant's source and build, with what it
// was judged on, so that a run after a small change redoes only what the change can move.
#include "commands/commands.h"
#include "mutation/analysis.h"
#include "mutation/results.h"
#include "out/output.h"
#include "package/package.h"
#include "package/planning.h"
#include "util/errors.h"
#include "util/files.h"
#include "package/layout.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

int run_mutants(const Context &ctx) {
    if (!ctx.opt.mutants.merge.empty()) return mutation::merge_shards(ctx.opt.mutants.merge, ctx.opt.json);
    // As verify does: a package that is missing is built first, and one that differs from what
    // its plan makes is not judged (the mutants' kills would be about other data).
    std::vector<const Problem *> all, missing;
    for (auto &p : ctx.problems) {
        all.push_back(&p);
        if (!layout::built(ctx.package(p)) || !fs::is_directory(ctx.work(p))) missing.push_back(&p);
    }
    if (!missing.empty() && build_packages(ctx, missing, nullptr) != 0)
        throw UsageError("the packages cannot be built; see problemset build --out " + ctx.opt.out);
    std::string scratch = aside(ctx.opt.out + "/.build");
    std::vector<Planned> planned;
    try {
        // Each package as the format it was built in.
        for (auto *p : all) {
            auto one = plan_packages(ctx, {p}, package_format(ctx.package(*p)), scratch);
            planned.push_back(std::move(one.front()));
        }
    } catch (...) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
        throw;
    }
    fs::remove_all(scratch);
    for (auto &pl : planned) {
        auto d = differences(ctx.package(*pl.problem), pl.package);
        auto w = differences(ctx.work(*pl.problem), pl.work, layout::written);
        d.insert(d.end(), w.begin(), w.end());
        if (!d.empty())
            throw UsageError("the package of " + pl.problem->name + " in " + ctx.opt.out + " is not what its plan makes (" +
                             d.front() + "): problemset build --out " + ctx.opt.out + " writes it anew");
    }
    mutation::Analysis a(ctx);
    if (!ctx.opt.mutants.mutant.empty()) return a.replay(ctx.opt.mutants.mutant);
    json j = a.run();
    mutation::print_results(j);
    if (ctx.opt.mutants.shard_of || !ctx.opt.mutants.changed_since.empty()) {
        if (!ctx.opt.mutants.changed_since.empty()) {
            std::string whole;
            for (auto &w : j["changed_since"]["whole"]) whole += (whole.empty() ? "" : ", ") + w.get<std::string>();
            std::printf("changed since %s: taken whole: %s\n", ctx.opt.mutants.changed_since.c_str(), whole.empty() ? "none" : whole.c_str());
        }
        if (ctx.opt.mutants.shard_of)
            std::printf("shard %u of %u: the mutants whose id hashes to it%s\n", ctx.opt.mutants.shard_at, ctx.opt.mutants.shard_of,
                        ctx.opt.mutants.changed_since.empty() ? "; the other shards cover the rest" : ", of the sources not taken whole");
        else
            std::printf("the mutants of the other sources are not run\n");
    }
    std::fflush(stdout);
    // Kept in the output folder too, for problemset report.
    std::string kept_file = ctx.opt.out + "/.mutants.json";
    write_output(ctx.opt.out, kept_file, [&] {
        write_atomic(kept_file, j.dump(1, ' ', false, json::error_handler_t::replace) + "\n");
    });
    write_json(ctx.opt.json, j);
    if (ctx.opt.mutants.keep) std::printf("mutants kept in %s\n", a.scratch().c_str());
    std::fflush(stdout);
    return j["live"].get<size_t>() ? 1 : 0;
}
