// `problemset timelimit`: each problem's stated limit beside the least one its slowest accepted
// run allows, each language's slowest accepted run against both, and how far each slow
// submission runs past them.
#include "commands/commands.h"
#include "judging/policy.h"
#include "out/output.h"
#include "report/page.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

using nlohmann::json;

namespace {

// The format must take exactly one double; a result past 63 characters is cut to fit the buffer.
std::string fmt(const char *f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Zero or less means that no limit is set and shows as a dash.
std::string seconds(int s) { return s > 0 ? std::to_string(s) + "s" : "-"; }

}  // namespace

// Goes over the proposals twice: once for the table, then once for the detail lines, building the
// JSON beside them from the same values. It returns 0 even when a stated limit is below the
// proposed one.
int run_timelimit(const Context &ctx) {
    std::vector<Proposal> all = proposals(ctx);
    json j = {{"command", "timelimit"}, {"problems", json::array()}};
    std::printf("%-9s %6s %9s  %s\n", "problem", "limit", "proposed", "slowest accepted run");
    // A proposed limit of 0 stands for none, and the slowest run is then a dash too.
    for (auto &p : all)
        std::printf("%-9s %6s %9s  %s\n", p.problem.c_str(), seconds(p.time_limit).c_str(), seconds(p.proposed).c_str(),
                    p.proposed ? (p.slowest_where + " " + fmt("%.3f", p.slowest) + "s").c_str() : "-");
    for (auto &p : all) {
        // Each language's slowest accepted run, and how many times it fits in each limit.
        json languages = json::array();
        for (auto &l : p.languages) {
            // A limit of 2 and a run of 0.5 s give "4.00 times under the stated 2s". The time
            // counts as at least 0.001 s, so that a run measured as 0 does not divide by zero.
            auto margin = [&](int limit, const char *which) {
                return limit > 0 ? fmt("%.2f", limit / std::max(l.cpu, 0.001)) + " times under the " + which + " " +
                                       std::to_string(limit) + "s"
                                 : std::string("no ") + which + " limit";
            };
            std::printf("ACCEPTED %s %s: slowest %s, %.3fs; %s, %s\n", p.problem.c_str(), l.language.c_str(), l.where.c_str(),
                        l.cpu, margin(p.time_limit, "stated").c_str(), margin(p.proposed, "proposed").c_str());
            // The JSON keeps the ratios unrounded, and null where there is no limit to compare
            // with.
            languages.push_back({{"language", l.language}, {"where", l.where}, {"cpu_seconds", l.cpu},
                                 {"times_under_stated", p.time_limit > 0 ? json(p.time_limit / std::max(l.cpu, 0.001)) : json(nullptr)},
                                 {"times_under_proposed", p.proposed ? json(p.proposed / std::max(l.cpu, 0.001)) : json(nullptr)}});
        }
        json slow = json::array();
        for (auto &s : p.slow) {
            // An entry with a negative time is left out of both the lines and the JSON.
            if (s.cpu < 0) continue;
            // A run that was ended would have gone on, so its time is only a lower bound.
            std::string at = (s.ended ? "at least " : "") + fmt("%.3f", s.cpu) + "s";
            // The sign is always printed: against a limit of 2, a run of 5 s gives "+3.000s" and
            // "2.50 times", one of 1.5 s gives "-0.500s" and "0.75 times". The check on the limit
            // also guards the division.
            auto above = [&](int l, const char *which) {
                return l > 0 ? fmt("%+.3fs", s.cpu - l) + " against the " + which + " " + std::to_string(l) + "s (" +
                                   fmt("%.2f", s.cpu / l) + " times)"
                             : std::string("no ") + which + " limit";
            };
            std::printf("SLOW %s %s: slowest on %s, %s; %s, %s\n", p.problem.c_str(), s.program.c_str(), s.test.c_str(),
                        at.c_str(), above(p.proposed, "proposed").c_str(), above(p.time_limit, "stated").c_str());
            // With "ended" true, the differences below are lower bounds as well.
            slow.push_back({{"program", s.program}, {"test", s.test}, {"cpu_seconds", s.cpu}, {"ended", s.ended},
                            {"above_proposed", p.proposed ? json(s.cpu - p.proposed) : json(nullptr)},
                            {"above_stated", p.time_limit > 0 ? json(s.cpu - p.time_limit) : json(nullptr)}});
        }
        // Without a proposal both it and the slowest run are null, while the stated limit is
        // written as it stands, even when it is 0.
        j["problems"].push_back({{"name", p.problem}, {"time_limit", p.time_limit},
                                 {"proposed", p.proposed ? json(p.proposed) : json(nullptr)},
                                 {"slowest_accepted", p.proposed ? json{{"where", p.slowest_where}, {"cpu_seconds", p.slowest}}
                                                                 : json(nullptr)},
                                 {"slowest_accepted_by_language", languages},
                                 {"slow_submissions", slow}});
    }
    std::printf("proposed: at least %g times the slowest accepted run, rounded up to a whole second (CPU seconds); a slow "
                "submission's run ends at twice the stated limit\n", accepted_margin);
    // Flushed first, so that the printed report is out even if writing the JSON fails.
    std::fflush(stdout);
    write_json(ctx.opt.json, j);
    return 0;
}
