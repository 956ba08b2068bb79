// `problemset zip`: every package built, then written as one zip per problem with its files at
// the zip's root, the form judging systems import.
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
    nlohmann::json j = {{"command", "zip"}, {"zips", nlohmann::json::array()}};
    std::vector<std::string> names;
    for (auto &p : ctx.problems) names.push_back(p.name);
    int width = column_width(names);
    for (auto &p : ctx.problems) {
        // Its package was not written: what stands there is of another build.
        if (std::find(refused.begin(), refused.end(), p.name) != refused.end()) continue;
        std::string zip = ctx.opt.out + "/" + p.name + ".zip";
        write_output(ctx.opt.out, zip, [&] { write_zip(ctx.package(p), zip); });
        std::printf("%-*s %s\n", width, p.name.c_str(), zip.c_str());
        j["zips"].push_back({{"name", p.name}, {"zip", zip}});
    }
    std::fflush(stdout);
    j["ok"] = failures == 0;
    write_json(ctx.opt.json, j);
    return failures ? 1 : 0;
}
