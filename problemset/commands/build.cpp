// `problemset build`: every problem's tests from its plan, their answers from the first
// solution, and the package around them; the judge's own files go to a working folder.
#include "commands/commands.h"
#include "package/planning.h"
#include "out/output.h"

int run_build(const Context &ctx) {
    std::vector<const Problem *> all;
    for (auto &p : ctx.problems) all.push_back(&p);
    int failures = build_packages(ctx, all, nullptr);
    if (!ctx.opt.json.empty()) {
        nlohmann::json j = {{"command", "build"}, {"ok", failures == 0}, {"problems", nlohmann::json::array()}};
        for (auto &p : ctx.problems) j["problems"].push_back({{"name", p.name}, {"folder", ctx.package(p)}});
        write_json(ctx.opt.json, j);
    }
    return failures ? 1 : 0;
}
