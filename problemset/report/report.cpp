/*
 * Turns a finished VerifyReport into output, as text on standard output or as a JSON value. The
 * text path prints failures first, then submissions and warnings, then a table with one row per
 * problem and a closing total; the failure part can also be called alone. The JSON path shares
 * none of the text helpers and keeps raw numbers, where the text rounds, shortens and caps. The
 * report is taken by const reference throughout, so the calls may come in either order.
 */
#include "report/report.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// A negative CPU time means there is no run to show. Text that would overflow the buffer is cut at
// 199 characters, still terminated.
std::string slow_text(const Slowest &s) {
    if (s.cpu < 0) return "-";
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s %.3fs %s", s.tool.c_str(), s.cpu, s.test.c_str());
    return buf;
}

// The solutions' largest peak against the limit, in MiB: "2.9/1024".
std::string memory_text(const Row &row) {
    if (!row.memory_limit) return "-";
    char buf[64];
    // Both figures are bytes. The peak keeps one decimal, while the shift rounds the limit down to
    // whole MiB: 1073741824 >> 20 gives 1024.
    std::snprintf(buf, sizeof buf, "%.1f/%zu", static_cast<double>(row.peak) / (1 << 20), row.memory_limit >> 20);
    return buf;
}

}  // namespace

// Works in two passes over a sorted copy: the first gathers the tests that share a problem and
// cause, the second prints each such group once, at its first failure. Failures without a cause
// are never grouped.
void print_failures(const VerifyReport &r) {
    std::vector<Failure> failures = r.failures;
    // Names compare as text, so test "10" comes before "2". The stable sort keeps several failures
    // of one test in the order they were reported.
    std::stable_sort(failures.begin(), failures.end(), [](const Failure &a, const Failure &b) {
        return a.problem != b.problem ? a.problem < b.problem : a.test < b.test;
    });
    std::map<std::string, int> shown;
    // Per problem and cause: the tests it failed on, the first one first, each once.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> same;
    for (auto &f : failures)
        if (!f.cause.empty()) {
            auto &tests = same[{f.problem, f.cause}];
            if (std::find(tests.begin(), tests.end(), f.test) == tests.end()) tests.push_back(f.test);
        }
    std::set<std::pair<std::string, std::string>> told;
    for (auto &f : failures) {
        auto it = f.cause.empty() ? same.end() : same.find({f.problem, f.cause});
        // This must come before the count below, so that repeats of a cause don't use up the
        // problem's 25 places. A group whose first failure falls past the cap is not shown at all.
        if (it != same.end() && !told.insert(it->first).second) continue;  // told on its first test
        if (++shown[f.problem] > 25) continue;  // the rest are counted in the table
        std::printf("FAIL %s %s: %s\n", f.problem.c_str(), f.test.c_str(), f.detail.c_str());
        for (auto &line : f.context) std::printf("    %s\n", line.c_str());
        if (it != same.end() && it->second.size() > 1) {
            std::string more;
            // Index 0 is the test just printed, so naming starts at 1 and stops after five. With 8
            // tests the line says 7 more, names tests 1 to 5 and ends in ", ..."; with 6 it names
            // all five others and needs no dots.
            for (size_t i = 1; i < it->second.size() && i <= 5; ++i) more += (i > 1 ? ", " : "") + it->second[i];
            if (it->second.size() > 6) more += ", ...";
            std::printf("    the same on %zu more tests: %s\n", it->second.size() - 1, more.c_str());
        }
    }
    // Counts groups and ungrouped failures, not tests: 30 failures without a cause print 25 lines
    // and then "5 more".
    for (auto &s : shown)
        if (s.second > 25) std::printf("FAIL %s: %d more failures not shown\n", s.first.c_str(), s.second - 25);
    // Unreached bounds are listed outside the cap, even for a problem without failures.
    for (auto &row : r.rows)
        for (auto &u : row.unreached)
            std::printf("BOUND %s %s: %s end %lld not reached (nearest %lld)\n", row.problem.c_str(), u.name.c_str(),
                        u.end.c_str(), u.bound, u.seen);
    std::fflush(stdout);
}

void print_verify(const VerifyReport &r) {
    print_failures(r);
    for (auto &row : r.rows)
        for (auto &s : row.submissions)
            std::printf("SUBMISSION %s %s: %s\n", row.problem.c_str(), s.first.c_str(), s.second.c_str());
    for (auto &row : r.rows)
        for (auto &w : row.warnings) std::printf("WARN %s %s\n", row.problem.c_str(), w.c_str());

    // Column widths depend on the cells of all rows, so these are built before the header is
    // printed. The last column needs no width.
    std::vector<std::string> names, firsts;
    for (auto &row : r.rows) {
        names.push_back(row.problem);
        firsts.push_back(row.slowest.size() > 0 ? slow_text(row.slowest[0]) : "-");
    }
    std::vector<std::string> memories;
    for (auto &row : r.rows) memories.push_back(memory_text(row));
    int name_width = column_width(names, "problem"), first_width = column_width(firsts, "slowest first solution");
    int memory_width = column_width(memories, "memory MiB");
    // Each * takes its width from the int argument just before the string, so this format and the
    // one for the rows must change together.
    std::printf("%-*s %6s %7s %8s %6s %5s %*s  %-*s %s\n", name_width, "problem", "tests", "checks", "failures", "reused",
                "limit", memory_width, "memory MiB", first_width, "slowest first solution", "slowest second solution");
    size_t checks = 0, fails = 0, runs = 0, reused = 0;
    for (auto &row : r.rows) {
        checks += row.checks;
        fails += row.failures;
        runs += row.runs;
        reused += row.reused;
        std::string first = row.slowest.size() > 0 ? slow_text(row.slowest[0]) : "-";
        std::string second = row.slowest.size() > 1 ? slow_text(row.slowest[1]) : "-";
        std::string limit = row.time_limit > 0 ? std::to_string(row.time_limit) + "s" : "-";
        std::printf("%-*s %6zu %7zu %8zu %6zu %5s %*s  %-*s %s\n", name_width, row.problem.c_str(), row.tests, row.checks,
                    row.failures, row.reused, limit.c_str(), memory_width, memory_text(row).c_str(), first_width,
                    first.c_str(), second.c_str());
    }
    // The verdict here follows the rows' failure counts, while verify_json takes it from
    // r.failures, so a report must fill both consistently.
    std::printf("%s: %zu checks, %zu failures; %zu runs, %zu reused (times are CPU seconds)\n", fails ? "FAILED" : "ok",
                checks, fails, runs, reused);
    std::fflush(stdout);
}

nlohmann::json verify_json(const VerifyReport &r) {
    // schema 2: per-test results.
    nlohmann::json j = {{"command", "verify"}, {"schema", 2}, {"problems", nlohmann::json::array()},
                        {"failures", nlohmann::json::array()}};
    bool ok = r.failures.empty();
    for (auto &row : r.rows) {
        nlohmann::json slow = nlohmann::json::array();
        // A missing run becomes null instead of being dropped, so later solutions keep their
        // position in the array.
        for (auto &s : row.slowest)
            slow.push_back(s.cpu < 0 ? nlohmann::json(nullptr)
                                     : nlohmann::json{{"tool", s.tool}, {"test", s.test}, {"cpu_seconds", s.cpu}});
        nlohmann::json results = nlohmann::json::array();
        for (auto &t : row.results)
            results.push_back({{"program", t.program}, {"test", t.test}, {"verdict", t.verdict}, {"cpu_seconds", t.cpu},
                               {"wall_seconds", t.wall}, {"ending", t.ending}, {"output_bytes", t.output},
                               {"peak_memory_bytes", t.peak}});
        nlohmann::json limits = nlohmann::json::array();
        for (auto &l : row.limits) limits.push_back({{"limit", l.name}, {"lower", l.low}, {"upper", l.high}});
        nlohmann::json unreached = nlohmann::json::array();
        for (auto &u : row.unreached)
            unreached.push_back({{"limit", u.name}, {"end", u.end}, {"bound", u.bound}, {"nearest", u.seen}});
        // Values go out unformatted: memory stays in bytes, and an unknown time limit stays a
        // number where the table shows "-".
        j["problems"].push_back({{"name", row.problem},
                                 {"tests", row.tests},
                                 {"checks", row.checks},
                                 {"failures", row.failures},
                                 {"runs", row.runs},
                                 {"reused", row.reused},
                                 {"time_limit", row.time_limit},
                                 {"memory_limit_bytes", row.memory_limit},
                                 {"peak_memory_bytes", row.peak},
                                 {"slowest", slow},
                                 {"languages", row.languages},
                                 {"submissions", row.submissions},
                                 {"bounds", limits},
                                 {"unreached_bounds", unreached},
                                 {"unreachable_explained", row.unreached_why},
                                 {"warnings", row.warnings},
                                 {"results", results}});
    }
    // Every failure is listed in report order, without the grouping or cap of the text; cause and
    // context are left out.
    for (auto &f : r.failures) j["failures"].push_back({{"problem", f.problem}, {"test", f.test}, {"detail", f.detail}});
    j["ok"] = ok;
    return j;
}
