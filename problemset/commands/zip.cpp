// `problemset zip`: every package built and judged as verify judges it, then each that passes
// written as one zip per problem with its files at the zip's root, the form judging systems import.
#include "commands/commands.h"
#include "package/planning.h"
#include "out/output.h"
#include "package/package.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int run_zip(const Context &ctx) {
    // Zip entries carry local times: fix the zone so that the bytes are the same everywhere.
    setenv("TZ", "UTC", 1);
    tzset();
    std::vector<const Problem *> all;
    for (auto &p : ctx.problems) all.push_back(&p);
    std::vector<std::string> refused;
    int failures = build_packages(ctx, all, nullptr, &refused);
    // A package that was not written is not judged: what stands there is of another build.
    std::vector<const Problem *> built;
    for (auto *p : all)
        if (std::find(refused.begin(), refused.end(), p->name) == refused.end()) built.push_back(p);
    VerifyReport report = verify_packages(ctx, built);
    print_failures(report);
    nlohmann::json j = {{"command", "zip"}, {"zips", nlohmann::json::array()}, {"failures", verify_json(report)["failures"]}};
    std::vector<std::string> names;
    for (auto &p : ctx.problems) names.push_back(p.name);
    int width = column_width(names);
    for (size_t i = 0; i < built.size(); ++i) {
        // A package that verify fails is not one to import.
        if (report.rows[i].failures) continue;
        const Problem &p = *built[i];
        std::string zip = ctx.opt.out + "/" + p.name + ".zip";
        write_output(ctx.opt.out, zip, [&] { write_zip(ctx.package(p), zip); });
        std::printf("%-*s %s\n", width, p.name.c_str(), zip.c_str());
        j["zips"].push_back({{"name", p.name}, {"zip", zip}});
    }
    std::fflush(stdout);
    j["ok"] = failures == 0 && report.failures.empty();
    write_json(ctx.opt.json, j);
    return failures || !report.failures.empty() ? 1 : 0;
}
