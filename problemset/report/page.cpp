// problemset report and timelimit: what the last verify (DIR/.verify.json) and the last mutation
// analysis (DIR/.mutants.json) kept, read back without running a tool of the set (report runs
// pandoc on the packages' statements, nothing else). report writes one
// page, DIR/report.html, that needs no network and no script: per problem the grid of verdicts
// and CPU times, a chart of the times against the limit, the limit's rule, the bounds and the
// mutants; and the statement as contestants see it, with its samples and a warning where a limit
// it states is not the validator's. timelimit proposes each problem's limit from the slowest
// accepted run.
#include "report/page.h"
#include "judging/policy.h"
#include "out/output.h"
#include "package/layout.h"
#include "report/statement.h"
#include "run/pool.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

using nlohmann::json;

namespace {

// A problem as verify kept it, with what its folder says of its programs.
struct Kept {
    // A copy of the problem's row, because the parsed file it comes from is gone once load
    // returns.
    json row;
    // Points into ctx.problems, so a Kept must not outlive the Context it was loaded from.
    const Problem *problem;
    std::vector<std::string> programs, tests;  // solutions first, then submissions by folder; tests in name order
    // Sparse: a program that was not run on a test has no entry, and readers use find so that a
    // gap is not taken for a run of zero seconds.
    std::map<std::pair<std::string, std::string>, json> cell;  // program, test -> result
    double slowest = 0;  // slowest accepted run of a solution
    std::string slowest_where;
    int proposed = 0;    // 0 without an accepted run
    // Keyed by language name, with "-" for programs whose language the file does not give.
    std::map<std::string, LanguageRun> languages;  // each language's slowest accepted run
};

// A key of kept JSON, or null where the file lacks it: these files are read, not trusted.
const json &field(const json &o, const char *key) {
    // Static, so the returned reference stays valid after the call. Null iterates as an empty list
    // and answers true to empty(), which lets callers loop over an absent key without testing for
    // it first. The contains test is needed because [] on a const object must not be given a
    // missing key.
    static const json none;
    return o.is_object() && o.contains(key) ? o[key] : none;
}

// The format must take exactly one double. Text beyond 63 characters is cut by snprintf.
std::string fmt(const char *f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// The solutions are searched first, so a name listed both there and under a submissions folder
// counts as accepted. The empty string means that the problem's folder no longer lists the
// program, though the kept results still name it.
std::string folder_of(const Problem &p, const std::string &program) {
    if (std::find(p.solutions.begin(), p.solutions.end(), program) != p.solutions.end()) return "accepted";
    for (auto &f : p.submissions)
        if (std::find(f.second.begin(), f.second.end(), program) != f.second.end()) return f.first;
    return "";
}

// Turns both a missing and an unreadable file into a UsageError that names the command to run. The
// read is capped at 64 MiB. Only reading fails here; wrong types inside the JSON show up later, as
// json exceptions that from_kept catches.
json read_kept(const std::string &path, const std::string &out) {
    if (!file_exists(path)) throw UsageError(path + " is missing: run problemset verify --out " + out + " first");
    try {
        return read_json(path, size_t(64) << 20, false);
    } catch (const std::exception &e) {
        throw UsageError(path + " cannot be read (" + std::string(e.what()) + "): run problemset verify --out " + out + " again");
    }
}

// The problems of the last verify that the command was asked for, in the set's order.
std::vector<Kept> load(const Context &ctx) {
    // Joins the kept rows with the problems of the command. Each result goes into the cell map
    // and, when it is an accepted run of a solution, also into the maxima for the problem and for
    // its language. Programs and tests are gathered on the way and put in order at the end.
    const std::string &out = ctx.opt.out;
    json v = read_kept(out + "/.verify.json", out);
    // The schema test comes before any row is read, so an older file gets a message of its own
    // instead of a complaint about its shape.
    if (v.value("schema", 0) < 2 || !field(v, "problems").is_array())
        throw UsageError(out + "/.verify.json holds no per-test results: run problemset verify --out " + out + " again");
    std::vector<Kept> kept;
    for (auto &p : ctx.problems) {
        // Points into v, which stays unchanged through the loop. There is no break, so with two
        // rows of one name the later one is used.
        const json *row = nullptr;
        for (auto &r : field(v, "problems"))
            if (r.value("name", "") == p.name) row = &r;
        if (!row) {
            // Without named problems, one that verify did not check is left out quietly; a problem
            // the user asked for by name is an error.
            if (ctx.opt.problems.empty()) continue;  // verify was run on some of the set
            throw UsageError("the last verify in " + out + " did not check " + p.name + ": run problemset verify --out " +
                             out + " --problems " + p.name + " first");
        }
        // The initializers go by position, so a field added to Kept in the middle needs a value at
        // the same place here.
        Kept k{*row, &p, {}, {}, {}, 0, "", 0, {}};
        std::set<std::string> tests;
        for (auto &r : field(*row, "results")) {
            std::string program = r.value("program", ""), test = r.value("test", "");
            k.cell[{program, test}] = r;
            tests.insert(test);
            if (std::find(k.programs.begin(), k.programs.end(), program) == k.programs.end()) k.programs.push_back(program);
            // Only accepted runs of the solutions reach the lines below. A submission that happens
            // to be accepted, or a solution's failed run, must not raise the proposed limit.
            if (folder_of(p, program) != "accepted" || r.value("verdict", "") != verdict_word(Verdict::accepted)) continue;
            double cpu = r.value("cpu_seconds", 0.0);
            // With >= rather than >, an accepted run of 0 seconds still fills in the place and the
            // proposal, since slowest starts at 0. Of equal times the later one is named.
            if (cpu >= k.slowest) {
                k.slowest = cpu;
                k.slowest_where = program + " on " + test;
                k.proposed = least_time_limit(k.slowest);
            }
            const json &language = field(field(*row, "languages"), program.c_str());
            std::string name = language.is_string() && !language.get<std::string>().empty() ? language.get<std::string>() : "-";
            LanguageRun &l = k.languages[name];
            // The empty language marks an entry that [] has just made, so the first run is taken
            // whatever its time.
            if (l.language.empty() || cpu >= l.cpu) l = {name, program + " on " + test, cpu};
        }
        std::vector<std::string> order = p.solutions;  // as the folder lists them; anything else after
        for (auto &f : p.submissions) order.insert(order.end(), f.second.begin(), f.second.end());
        // A program missing from order gets order.size() as its rank, which is past every listed
        // one; such programs then sort by name among themselves. With three listed programs the
        // ranks are 0, 1 and 2, and unlisted ones get 3.
        auto rank = [&](const std::string &program) { return std::find(order.begin(), order.end(), program) - order.begin(); };
        std::stable_sort(k.programs.begin(), k.programs.end(), [&](const std::string &a, const std::string &b) {
            return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
        });
        // The set has already removed duplicates and sorted the names.
        k.tests.assign(tests.begin(), tests.end());
        kept.push_back(std::move(k));
    }
    if (kept.empty()) throw UsageError("the last verify in " + out + " checked none of these problems");
    return kept;
}

// For each slow submission, finds the test on which it used the most CPU time. A submission
// without kept results is still returned, with an empty test and a time of -1, and callers have to
// allow for that.
std::vector<SlowRun> slow_submissions(const Kept &k) {
    std::vector<SlowRun> slow;
    for (auto &program : k.programs) {
        if (kind_of(folder_of(*k.problem, program)) != RunKind::slow_submission) continue;
        // Starting at -1 lets a run of 0 seconds count as the first maximum. Of equal times the
        // first test in name order stays.
        SlowRun s{program, "", -1, false};
        for (auto &t : k.tests) {
            auto it = k.cell.find({program, t});
            if (it == k.cell.end() || it->second.value("cpu_seconds", 0.0) <= s.cpu) continue;
            s.cpu = it->second.value("cpu_seconds", 0.0);
            s.test = t;
            // A run stopped for time shows only a lower bound of what it needed; the flag lets
            // limit_section write "at least".
            s.ended = it->second.value("verdict", "") == verdict_word(Verdict::time_limit);
        }
        slow.push_back(s);
    }
    return slow;
}

// Every text from a plan or a run goes through this: names and messages are not trusted.
std::string esc(const std::string &s) {
    // Both kinds of quote are replaced as well, so the result fits inside attribute values and not
    // only between tags. It must be applied exactly once: a second pass would turn &lt; into
    // &amp;lt;.
    std::string o;
    for (char c : s) switch (c) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '"': o += "&quot;"; break;
        case '\'': o += "&#39;"; break;
        default: o += c;
        }
    return o;
}

std::string verdict_class(const std::string &verdict) {
    // The short names are the td classes in the style sheet below. A word that matches none of the
    // four, an empty one included, falls to "je".
    const std::pair<Verdict, const char *> classes[] = {
        {Verdict::accepted, "ac"}, {Verdict::wrong_answer, "wa"}, {Verdict::time_limit, "tl"}, {Verdict::run_time_error, "re"}};
    for (auto &c : classes)
        if (verdict == verdict_word(c.first)) return c.second;
    return "je";
}

const char *const colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};

// Each test's CPU time per program on a log scale, with the limit and twice it as lines.
std::string chart(const Kept &k, int limit) {
    const double lo = 1e-3;  // faster runs are drawn at a millisecond
    // The scale always has room for the line at twice the limit, even when all runs are fast.
    // Without a stated limit it still reaches at least 2 seconds.
    double hi = std::max(2.0 * std::max(limit, 1), lo * 10);
    for (auto &c : k.cell) hi = std::max(hi, c.second.value("cpu_seconds", 0.0));
    // Rounds up to a power of ten with 5% to spare. A limit of 3 gives hi = 6, then 6.3, so top is
    // 10; a limit of 5 gives 10, then 10.5, so top is 100 and the upper line does not lie on the
    // edge.
    double top = std::pow(10, std::ceil(std::log10(hi * 1.05)));
    const int left = 60, right = 200, height = 240, pad = 20;
    // Aims at 450 pixels for all tests, with 6 to 60 pixels each: 30 tests get 15, 5 tests get 60
    // instead of 90, and 100 tests get 6 instead of 4. The inner max avoids a division by zero
    // when there are no tests.
    int step = std::max(6, std::min(60, 450 / std::max<int>(1, static_cast<int>(k.tests.size()))));
    int width = left + right + step * static_cast<int>(k.tests.size());
    // SVG counts y downwards, hence 1 - v. With top = 10 the scale spans four decades: 0.001 s
    // lies at 220, 0.1 s halfway at 120 and 10 s at 20. Raising cpu to lo first keeps log10 away
    // from zero.
    auto y = [&](double cpu) {
        double v = std::log10(std::max(cpu, lo) / lo) / std::log10(top / lo);
        return pad + (height - 2 * pad) * (1 - v);
    };
    // The middle of the test's column: with a step of 15 the first test is drawn at 67.5.
    auto x = [&](size_t i) { return left + step * (i + 0.5); };
    std::string s = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height + 20) + "\" role=\"img\"><title>CPU time per test of " +
                    esc(k.problem->name) + ", log scale</title>\n";
    // Repeated multiplication by ten is inexact, so the bound has a little slack; otherwise the
    // top line could be lost to rounding.
    for (double d = lo; d <= top * 1.001; d *= 10) {
        std::string yy = fmt("%.1f", y(d));
        s += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(width - right) + "\" y1=\"" + yy +
             "\" y2=\"" + yy + "\" stroke=\"#ddd\"/><text x=\"" + std::to_string(left - 4) + "\" y=\"" + yy +
             "\" text-anchor=\"end\" dy=\"4\" font-size=\"11\">" + (d < 1 ? fmt("%g", d) : fmt("%.0f", d)) + " s</text>\n";
    }
    // A limit of 0 means that none is stated, and then neither line is drawn.
    if (limit > 0)
        for (int times : {1, 2}) {
            std::string yy = fmt("%.1f", y(limit * times));
            s += "<line class=\"limit\" x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(width - right) +
                 "\" y1=\"" + yy + "\" y2=\"" + yy + "\" stroke=\"" + (times == 1 ? "#c00" : "#e90") +
                 "\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\"/><text x=\"" + std::to_string(width - right - 2) +
                 "\" y=\"" + yy + "\" dy=\"-3\" text-anchor=\"end\" font-size=\"11\" fill=\"" + (times == 1 ? "#c00" : "#b60") + "\">" + (times == 1 ? "limit " : "twice the limit ") +
                 std::to_string(limit * times) + " s</text>\n";
        }
    for (size_t pi = 0; pi < k.programs.size(); ++pi) {
        const std::string &program = k.programs[pi];
        // The colours repeat after the tenth program, so the eleventh has the first one's; the
        // titles on the circles still tell them apart.
        const char *colour = colours[pi % (sizeof colours / sizeof *colours)];
        std::string points, marks;
        for (size_t ti = 0; ti < k.tests.size(); ++ti) {
            auto it = k.cell.find({program, k.tests[ti]});
            // A test without a result adds no point, and the line runs straight from the neighbour
            // before it to the one after.
            if (it == k.cell.end()) continue;
            double cpu = it->second.value("cpu_seconds", 0.0);
            std::string xx = fmt("%.1f", x(ti)), yy = fmt("%.1f", y(cpu));
            points += xx + "," + yy + " ";
            bool ac = it->second.value("verdict", "") == verdict_word(Verdict::accepted);
            marks += "<circle cx=\"" + xx + "\" cy=\"" + yy + "\" r=\"3\" fill=\"" + (ac ? colour : "white") + "\" stroke=\"" +
                     colour + "\"><title>" + esc(program + " on " + k.tests[ti] + ": " + it->second.value("verdict", "") + ", " +
                                                 fmt("%.3f", cpu) + " s") + "</title></circle>";
        }
        // The circles are written after the line because SVG paints in document order; a hollow
        // one has to cover the line to look hollow.
        s += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-opacity=\"0.6\" points=\"" + points + "\"/>" +
             marks + "\n";
        // The legend's rows are 14 pixels apart, the first at y = 60, in the right margin that the
        // width keeps free.
        std::string ly = std::to_string(pad + 14 * static_cast<int>(pi) + 40);
        s += "<circle cx=\"" + std::to_string(width - right + 8) + "\" cy=\"" + ly + "\" r=\"4\" fill=\"" + colour +
             "\"/><text x=\"" + std::to_string(width - right + 16) + "\" y=\"" + ly + "\" dy=\"4\" font-size=\"11\">" +
             esc(program) + "</text>\n";
    }
    s += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(height + 12) +
         "\" font-size=\"11\">tests in name order; hollow: not accepted</text></svg>\n";
    return s;
}

// Bytes as MiB, one decimal.
std::string mib(double bytes) { return fmt("%.1f", bytes / (1 << 20)); }

std::string grid(const Kept &k) {
    // Taken from verify's text for the submission: whatever follows the last " on " is the test,
    // so "wrong answer on 03-big" gives "03-big". Text without " on " leaves no entry, and no cell
    // of that submission is then marked.
    std::map<std::string, std::string> first;  // rejected submission -> its first failing test
    for (auto &s : field(k.row, "submissions").items()) {
        std::string how = s.value().is_string() ? s.value().get<std::string>() : "";
        size_t on = how.rfind(" on ");
        if (on != std::string::npos) first[s.key()] = how.substr(on + 4);
    }
    std::string s = "<table class=\"grid\"><tr><th>test</th>";
    for (auto &program : k.programs) {
        std::string folder = folder_of(*k.problem, program);
        std::string name = esc(program);
        // Allows a line break after each underscore of a long name: a_b becomes a_<wbr>b. The
        // search goes on at + 6, past the underscore and the five characters of the tag. This has
        // to follow esc, which would otherwise show the tag as text.
        for (size_t at = name.find('_'); at != std::string::npos; at = name.find('_', at + 6)) name.insert(at + 1, "<wbr>");
        s += "<th>" + name + "<br><small>" + esc(folder.empty() ? "other" : folder) + "</small></th>";
    }
    s += "</tr>\n";
    for (auto &t : k.tests) {
        s += "<tr><th>" + esc(t) + "</th>";
        for (auto &program : k.programs) {
            // Every test gets a cell for every program, an empty one where there was no run, so
            // that the columns stay lined up.
            auto it = k.cell.find({program, t});
            if (it == k.cell.end()) {
                s += "<td class=\"none\"></td>";
                continue;
            }
            const json &r = it->second;
            std::string verdict = r.value("verdict", ""), ending = r.value("ending", "");
            double cpu = r.value("cpu_seconds", 0.0), wall = r.value("wall_seconds", 0.0);
            // The count test comes first because [] would add an empty entry for a program that
            // has none.
            bool failing = first.count(program) && first[program] == t;
            s += "<td class=\"" + verdict_class(verdict) + (failing ? " first" : "") + "\" data-program=\"" + esc(program) +
                 "\" data-test=\"" + esc(t) + "\" title=\"" +
                 esc(verdict + ", wall " + fmt("%.3f", wall) + " s, " + ending + ", " + std::to_string(r.value("output_bytes", 0)) +
                     " bytes of output, peak memory " + mib(r.value("peak_memory_bytes", 0.0)) + " MiB") +
                 "\"><span>" + esc(verdict) + "</span> " + fmt("%.3f", cpu) + "<br><small>" +
                 mib(r.value("peak_memory_bytes", 0.0)) + " MiB</small>" + (failing ? "<br><b>first failing</b>" : "") + "</td>";
        }
        s += "</tr>\n";
    }
    return s + "</table>\n";
}

std::string limit_section(const Kept &k) {
    // 0 stands for no stated limit throughout this section.
    int limit = k.row.value("time_limit", 0);
    std::string s = "<p class=\"limit\">Time limit <b>" + (limit > 0 ? std::to_string(limit) + " s" : "none stated") + "</b>. ";
    // proposed is above 0 only if load saw an accepted run of a solution, so slowest and
    // slowest_where are filled in here.
    if (k.proposed > 0)
        s += "Slowest accepted run: " + esc(k.slowest_where) + ", " + fmt("%.3f", k.slowest) + " s CPU. The rule: at least " +
             fmt("%g", accepted_margin) + " times the slowest accepted run, rounded up to a whole second, gives <b>" +
             std::to_string(k.proposed) + " s</b>" + (limit > 0 && limit < k.proposed ? ": the stated limit is below it." : ".");
    else
        s += "No accepted run of a solution was kept.";
    s += "</p>\n";
    // Read as a double, so byte counts beyond the range of int keep their value; 0 leaves the
    // paragraph out.
    double memory = k.row.value("memory_limit_bytes", 0.0);
    if (memory > 0)
        s += "<p class=\"limit\">Memory limit <b>" + mib(memory) + " MiB</b>; the solutions' largest peak: " +
             mib(k.row.value("peak_memory_bytes", 0.0)) + " MiB.</p>\n";
    std::vector<SlowRun> slow = slow_submissions(k);
    // Of each slow submission's worst time, the smallest is the one nearest to slipping under the
    // limit. With a limit of 3 s and worst times of 4.2 s and 9 s, the 4.2 s one is shown, as 1.40
    // times the limit and 1.200 s above it. Those without a run, at -1, are passed over. The
    // pointer goes into slow, which must not change after this.
    const SlowRun *fastest = nullptr;
    for (auto &sl : slow)
        if (sl.cpu >= 0 && (!fastest || sl.cpu < fastest->cpu)) fastest = &sl;
    if (fastest && limit > 0)
        s += "<p>Fastest slow submission: " + esc(fastest->program) + ", slowest on " + esc(fastest->test) + " at " +
             (fastest->ended ? "least " : "") + fmt("%.3f", fastest->cpu) + " s CPU: " + fmt("%.2f", fastest->cpu / limit) +
             " times the limit, " + fmt("%.3f", fastest->cpu - limit) + " s above it" +
             (fastest->ended ? " (ended at three times the limit)" : "") + ".</p>\n";
    else
        s += "<p>No slow submission.</p>\n";
    return s;
}

std::string bounds_section(const Kept &k) {
    std::string s = "<h3>Bounds</h3>\n";
    const json &un = field(k.row, "unreached_bounds");
    if (un.empty()) s += "<p>Every end of every limit the validator checks is reached by a test, or the plan says why not.</p>\n";
    else {
        s += "<table class=\"bounds\"><tr><th>limit</th><th>end</th><th>bound</th><th>nearest a test holds</th></tr>\n";
        // The LL defaults decide the type that value returns, so bounds beyond 32 bits, such as
        // 1000000000000, are printed whole.
        for (auto &u : un)
            s += "<tr><td>" + esc(u.value("limit", "")) + "</td><td>" + esc(u.value("end", "")) + "</td><td>" +
                 std::to_string(u.value("bound", 0LL)) + "</td><td>" + std::to_string(u.value("nearest", 0LL)) + "</td></tr>\n";
        s += "</table>\n";
    }
    const json &why = field(k.row, "unreachable_explained");
    if (!why.empty()) {
        s += "<p>Ends no test can reach, as the plan says:</p><ul class=\"why\">\n";
        // An entry that is not a string is shown as its JSON text instead of stopping the page.
        for (auto &w : why) s += "<li>" + esc(w.is_string() ? w.get<std::string>() : w.dump()) + "</li>\n";
        s += "</ul>\n";
    }
    return s;
}

std::string mutants_section(const Kept &k, const json &m, const std::string &out) {
    std::string s = "<h3>Mutants</h3>\n";
    // Null means that page_of found no analysis it could read. An analysis that lacks this problem
    // gets a different message further down, once no row was found.
    if (m.is_null()) return s + "<p>No mutation analysis kept: run problemset mutants --out " + esc(out) + ".</p>\n";
    std::string rows;
    for (auto &src : field(m, "sources"))
        if (src.value("problem", "") == k.problem->name) {
            rows += "<tr><td>" + esc(src.value("file", "")) + "</td><td>" + esc(src.value("part", "")) + "</td>";
            // The order of these keys must match the column headings written below. The live cell
            // is highlighted only when its count is above 0.
            for (const char *n : {"mutants", "killed", "equivalent", "unresolved", "live"})
                rows += std::string("<td class=\"") + (std::string(n) == "live" && src.value(n, 0) > 0 ? "live" : "n") + "\">" +
                        std::to_string(src.value(n, 0)) + "</td>";
            // The kills by kind, the sanitizer's among them.
            std::string by;
            // The kinds come out in this fixed order, zeros included, as in "12 test, 3 probe, 0
            // time, 1 sanitizer". Without the object the cell stays empty.
            if (src.contains("killed_by") && src["killed_by"].is_object())
                for (const char *kind : {"test", "probe", "time", "sanitizer"})
                    by += (by.empty() ? "" : ", ") + std::to_string(src["killed_by"].value(kind, 0L)) + " " + kind;
            rows += "<td>" + by + "</td></tr>\n";
        }
    // Added before the test for empty rows, so a shard that holds none of this problem's mutants
    // still says that it is only a part.
    if (m.contains("shard"))
        s += "<p>Shard " + std::to_string(field(m, "shard").value("at", 0)) + " of " + std::to_string(field(m, "shard").value("of", 0)) +
             ": the other shards' mutants are not counted here.</p>\n";
    if (rows.empty()) return s + "<p>The last mutation analysis did not cover this problem.</p>\n";
    s += "<table class=\"mutants\"><tr><th>source</th><th>part</th><th>mutants</th><th>killed</th><th>equivalent</th>"
         "<th>unresolved</th><th>live</th><th>killed by</th></tr>\n" + rows + "</table>\n";
    // Every live mutant; of the unresolved ones, which can be many, the first few.
    std::string survivors;
    size_t unresolved = 0;
    for (auto &sv : field(m, "survivors")) {
        // rfind from position 0 tests for a prefix. The slash belongs to it: without it, a problem
        // named sum would also collect the files of sum2.
        if (sv.value("file", "").rfind(k.problem->name + "/", 0) != 0) continue;
        // The counter moves only for mutants that are not live, and it goes on counting past the
        // five shown: with 8 unresolved, five are listed and the line below says "and 3 more".
        if (sv.value("fate", "") != "live" && ++unresolved > 5) continue;
        survivors += "<li>" + esc(sv.value("fate", "") + " " + sv.value("id", "") + ": " + sv.value("change", "")) + "</li>\n";
    }
    if (unresolved > 5) survivors += "<li>and " + std::to_string(unresolved - 5) + " more unresolved</li>\n";
    // Each kill of the sanitizer: what the cases alone left it, and its report.
    if (m.contains("sanitizer_kills") && m["sanitizer_kills"].is_array())
        for (auto &sk : m["sanitizer_kills"]) {
            if (sk.value("file", "").rfind(k.problem->name + "/", 0) != 0) continue;
            survivors += "<li>" + esc("killed by the sanitizer " + sk.value("id", "") + ": " + sk.value("change", "") + " (was " +
                                      sk.value("before", "") + "): " + sk.value("how", "")) + "</li>\n";
        }
    if (!survivors.empty()) s += "<ul class=\"survivors\">\n" + survivors + "</ul>\n";
    return s;
}

// Catches the json exceptions of the mutants file here. If they got as far as from_kept, the whole
// page would be refused and the message would blame .verify.json.
std::string mutants_part(const Kept &k, const json &m, const std::string &out) {
    try {
        return mutants_section(k, m, out);
    } catch (const json::exception &) {  // like a missing file, never a reason to stop
        return "<h3>Mutants</h3>\n<p>The kept mutation analysis is not as problemset mutants writes it: run problemset mutants --out " +
               esc(out) + " again.</p>\n";
    }
}

// A file of the package when it is a regular file (no link out of it) of at most `max` bytes.
bool read_package_file(const std::string &path, size_t max, std::string &data) {
    // lstat looks at the last part of the path itself, so a link is seen as a link and refused.
    // The size is tested before reading, so that a huge file is never loaded.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > max) return false;
    try {
        data = read_file(path);
    } catch (const std::exception &) {
        return false;
    }
    // Tested again on what was read, since the file may have grown after lstat.
    return data.size() <= max;
}

// The package's LaTeX statement, English first: "" when it has none.
std::string statement_path(const Context &ctx, const Problem &p) {
    // Collects the .tex names, moves problem.en.tex to the front and returns the first that exists
    // as a regular file. The legacy folder is tried with every name before the current one is
    // looked at.
    std::vector<std::string> names;
    for (auto &st : p.statements)
        if (st.size() > 4 && st.compare(st.size() - 4, 4, ".tex") == 0) names.push_back(st);
    // The stable form keeps the other languages in the order in which the problem lists them.
    std::stable_partition(names.begin(), names.end(), [](const std::string &n) { return n == "problem.en.tex"; });
    for (Format f : {Format::legacy, Format::current})
        for (auto &n : names) {
            std::string path = ctx.package(p) + "/" + layout::statement_folder(f) + "/" + n;
            struct stat st;
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
        }
    return "";
}

// The messages in statement_part say "1 MiB" in words, so they have to change together with the
// first constant.
const size_t statement_max = size_t(1) << 20, sample_shown = 4096;

// A sample file as contestants see it, cut at a few kilobytes.
std::string sample_text(const std::string &path) {
    // The whole file is read although only 4096 bytes are shown, because the note gives its full
    // size.
    std::string data;
    if (!read_package_file(path, SIZE_MAX, data)) return "<p class=\"note\">(cannot be read)</p>";
    // Cut before escaping: a cut afterwards could split an entity such as &lt; in two.
    std::string shown = data.substr(0, sample_shown);
    std::string s = "<pre>" + esc(shown) + "</pre>";
    if (data.size() > shown.size()) s += "<p class=\"note\">(" + std::to_string(data.size()) + " bytes in all)</p>";
    return s;
}

std::string samples_html(const Context &ctx, const Problem &p) {
    // Lists the .in files of the sample folder and pairs each with the .ans of the same stem. An
    // answer that is missing or cannot be read shows as a note in its cell, and the row stays.
    std::string dir = layout::group_folder(ctx.package(p), layout::sample);
    std::vector<std::string> ins;
    // With an error code in place of exceptions, a missing folder simply gives an empty list and
    // the note about no sample.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".in" && it->symlink_status(ec).type() == fs::file_type::regular)
            ins.push_back(it->path().stem().string());
    // A directory is read in no fixed order; sorting makes the sample numbers the same on every
    // run.
    std::sort(ins.begin(), ins.end());
    if (ins.empty()) return "<p class=\"note\">The package holds no sample.</p>\n";
    std::string s = "<table class=\"sample\">\n";
    for (size_t i = 0; i < ins.size(); ++i) {
        std::string n = std::to_string(i + 1);
        s += "<tr><th>Sample input " + n + " <small>" + esc(ins[i]) + ".in</small></th><th>Sample output " + n +
             "</th></tr>\n<tr><td>" + sample_text(dir + "/" + ins[i] + ".in") + "</td><td>" +
             sample_text(dir + "/" + ins[i] + ".ans") + "</td></tr>\n";
    }
    return s + "</table>\n";
}

// What the report says of a problem's statement: its HTML or why there is none, and the limits
// it states that the validator does not check.
struct StatementPart {
    // Complete markup: the warnings about limits, then the statement and the samples side by side.
    std::string html;  // the statement's place on the page
    // The differences carry no problem name, as they appear within the problem's own section;
    // their copies in warnings start with it.
    std::vector<std::string> differences, warnings;  // warnings: one line each for stderr
};

StatementPart statement_part(const Context &ctx, const Kept &k, const std::string &pandoc) {
    // Works in two steps: first the text to show, or the reason why there is none, then the
    // comparison of the limits. The second needs only the LaTeX source, so it is done even when
    // pandoc is absent or fails.
    StatementPart part;
    const std::string &name = k.problem->name;
    std::string path = statement_path(ctx, *k.problem), latex;
    std::string text;
    if (path.empty()) {
        text = "<p class=\"note\">The package holds no LaTeX statement.</p>\n";
        part.warnings.push_back(name + ": the package holds no LaTeX statement");
    } else if (!read_package_file(path, statement_max, latex)) {
        text = "<p class=\"note\">The statement is not shown: it is larger than 1 MiB or cannot be read.</p>\n";
        part.warnings.push_back(name + ": the statement is not shown: it is larger than 1 MiB or cannot be read");
    } else if (pandoc.empty()) {
        // No warning is added here: page_of gives a single one for the missing pandoc, not one per
        // problem.
        text = "<p class=\"note\">The statement is not shown: pandoc is not on PATH.</p>\n";
    } else {
        // pandoc gets the command's timeout but at most 20 seconds, so one statement cannot hold
        // up the page for long.
        Rendered r = render_statement(pandoc, latex, std::min(ctx.opt.timeout, 20.0));
        if (r.fault.empty()) text = "<div class=\"text\">" + r.html + "</div>\n";
        else {
            text = "<p class=\"note\">The statement is not shown: " + esc(r.fault) + ".</p>\n";
            part.warnings.push_back(name + ": the statement is not shown: " + r.fault);
        }
    }
    if (!latex.empty()) {
        // Without bounds there is nothing to compare with. The page says so, because a missing
        // warning would otherwise read as agreement.
        if (!k.row.contains("bounds") || !field(k.row, "bounds").is_array() || field(k.row, "bounds").empty()) {
            text = "<p class=\"note\">The last verify kept no bounds of the validator: the statement's limits are not "
                   "compared with them.</p>\n" + text;
        } else {
            std::vector<CheckedLimit> checked;
            for (auto &b : field(k.row, "bounds"))
                if (b.is_object())
                    checked.push_back({b.value("limit", ""), b.value("lower", 0LL), b.value("upper", 0LL)});
            part.differences = limit_differences(stated_limits(latex), checked);
            for (auto &d : part.differences) part.warnings.push_back(name + ": " + d);
        }
    }
    std::string warn;
    for (auto &d : part.differences) warn += "<p class=\"warn\">Limit: " + esc(d) + ".</p>\n";
    part.html = warn + "<div class=\"statement\"><div>\n<h3>Statement</h3>\n" + text + "</div><div>\n<h3>Samples</h3>\n" +
                samples_html(ctx, *k.problem) + "</div></div>\n";
    return part;
}

// The class names are written by verdict_class, grid and the section functions. The key at the top
// of the page repeats the five verdict colours inline, so a changed colour has to be changed in
// page_of too.
const char *const style = R"(body{font:14px/1.4 sans-serif;margin:1.5em;color:#222}
h2{border-bottom:2px solid #888;margin-top:2em}
table{border-collapse:collapse;margin:.5em 0}
th,td{border:1px solid #bbb;padding:1px 4px;font-size:11px;text-align:center}
th{background:#eee;vertical-align:bottom}
.top{display:grid;grid-template-columns:minmax(20em,1fr) auto;gap:0 2em}
h3{margin:.6em 0 .2em;font-size:15px}ul{margin:.2em 0}
.grid th:first-child{text-align:left}
td.ac{background:#cdebc9}td.wa{background:#f5c2bd}td.tl{background:#fde1a3}td.re{background:#e1c9ef}td.je{background:#aaa}
td.none{background:#f6f6f6}td.first{outline:3px solid #000;outline-offset:-3px}td.live{background:#f5c2bd}
.key span{display:inline-block;padding:1px 6px;margin-right:4px;border:1px solid #bbb}
.failures{color:#a00}
.statement{display:grid;grid-template-columns:minmax(20em,48em) auto;gap:0 2em;align-items:start}
.statement .text{max-width:48em}.statement h4{font-size:14px;margin:.8em 0 .2em}
.sample td,.sample th{text-align:left;vertical-align:top;font-size:12px}.sample pre{margin:0;max-height:20em;overflow:auto}
.note{color:#666;font-style:italic}.warn{background:#fde1a3;border-left:4px solid #e90;padding:2px 6px}
)";



Page page_of(const Context &ctx) {
    std::vector<Kept> kept = load(ctx);
    const std::string &out = ctx.opt.out;
    // load hands on only the rows of the problems, so the file is read again for its top-level
    // "ok" and "failures".
    json v = read_kept(out + "/.verify.json", out);
    json m;
    if (file_exists(out + "/.mutants.json")) {
        try {
            m = read_json(out + "/.mutants.json", size_t(64) << 20, false);
        } catch (const std::exception &) {
            m = nullptr;  // shown as missing: the page never stops for it
        }
    }
    std::string h = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>The problem set</title><style>" +
                    std::string(style) + "</style></head><body>\n<h1>The problem set</h1>\n";
    // This verdict is for the whole verify run, while the number after it counts only the problems
    // shown on this page.
    h += std::string("<p>The last verify: ") + (v.value("ok", false) ? "ok" : "<b class=\"failures\">failures</b>") + "; " +
         std::to_string(kept.size()) + (kept.size() == 1 ? " problem." : " problems.") + " Times are CPU seconds.</p>\n<p class=\"key\">"
         "<span style=\"background:#cdebc9\">" + verdict_word(Verdict::accepted) + "</span><span style=\"background:#f5c2bd\">" +
         verdict_word(Verdict::wrong_answer) + "</span><span style=\"background:#fde1a3\">" + verdict_word(Verdict::time_limit) +
         "</span><span style=\"background:#e1c9ef\">" + verdict_word(Verdict::run_time_error) +
         "</span><span style=\"background:#aaa\">" + verdict_word(Verdict::judge_error) +
         "</span><span style=\"outline:3px solid #000\">first failing test</span></p>\n<p>";
    // These links rely on the section ids below being the same escaped names.
    for (auto &k : kept) h += "<a href=\"#" + esc(k.problem->name) + "\">" + esc(k.problem->name) + "</a> ";
    h += "</p>\n";
    // The statements: pandoc once per problem, several at once.
    std::string pandoc = find_on_path("pandoc");
    // Sized before the threads start, and each job writes only the slot of its own index, so no
    // lock is needed. The index is the same as in kept, which the loops below use to pair the two.
    std::vector<StatementPart> statements(kept.size());
    parallel_for(kept.size(), ctx.opt.jobs, [&](size_t i) { statements[i] = statement_part(ctx, kept[i], pandoc); }, false,
                 "statements");
    std::vector<std::string> warnings;
    if (pandoc.empty()) warnings.push_back("pandoc is not on PATH: the page shows no statement (apt-get install pandoc)");
    // Gathered after all jobs are done, so the warnings come in the order of the problems and not
    // in the order in which pandoc finished.
    for (auto &st : statements) warnings.insert(warnings.end(), st.warnings.begin(), st.warnings.end());
    for (size_t ki = 0; ki < kept.size(); ++ki) {
        const Kept &k = kept[ki];
        const json &r = k.row;
        h += "<section class=\"problem\" id=\"" + esc(k.problem->name) + "\">\n<h2>" + esc(k.problem->name) + " <small>" +
             esc(k.problem->title) + "</small></h2>\n<p>" + std::to_string(r.value("tests", 0)) + " tests, " +
             std::to_string(r.value("checks", 0)) + " checks, " + std::to_string(r.value("failures", 0)) + " failures.</p>\n";
        std::string fails;
        // The failures are one list for the whole run, so each problem picks out its own by name.
        for (auto &f : field(v, "failures"))
            if (f.value("problem", "") == k.problem->name)
                fails += "<li>" + esc(f.value("test", "") + ": " + f.value("detail", "")) + "</li>\n";
        if (!fails.empty()) h += "<ul class=\"failures\">\n" + fails + "</ul>\n";
        h += statements[ki].html;
        h += limit_section(k);
        h += "<div class=\"top\"><div>\n<h3>Submissions</h3>\n<ul>\n";
        for (auto &s : field(r, "submissions").items())
            h += "<li>" + esc(s.key() + ": " + (s.value().is_string() ? s.value().get<std::string>() : s.value().dump())) + "</li>\n";
        h += "</ul>\n" + bounds_section(k) + mutants_part(k, m, out) + "</div>\n";
        h += "<div class=\"chartbox\"><h3>CPU time per test</h3>\n" + chart(k, r.value("time_limit", 0)) + "</div></div>\n";
        h += "<h3>Verdicts and CPU seconds</h3>\n" + grid(k) + "</section>\n";
    }
    h += "</body></html>\n";
    Page page;
    page.html = std::move(h);
    page.warnings = std::move(warnings);
    // The differences are also returned as data, one object per difference with the problem's
    // name, apart from the text in html and warnings.
    for (size_t ki = 0; ki < kept.size(); ++ki)
        for (auto &d : statements[ki].differences)
            page.limit_differences.push_back({{"problem", kept[ki].problem->name}, {"difference", d}});
    return page;
}

// Uses the same loaded rows as the page but never looks at the mutants file. A problem without an
// accepted run is still listed, with 0 as its proposed limit.
std::vector<Proposal> proposals_of(const Context &ctx) {
    std::vector<Proposal> all;
    for (auto &k : load(ctx)) {
        std::vector<LanguageRun> languages;
        // The map's key can be dropped because each LanguageRun holds its language's name; the
        // list comes out sorted by that name.
        for (auto &l : k.languages) languages.push_back(l.second);
        all.push_back({k.problem->name, k.row.value("time_limit", 0), k.proposed, k.slowest, k.slowest_where,
                       slow_submissions(k), languages});
    }
    return all;
}

// Kept JSON of the wrong shape is refused as kept JSON that cannot be read is.
template <class F> auto from_kept(const Context &ctx, F make) {
    // Covers the whole of make, so the functions above can call value() and get() without testing
    // each type first. Only json exceptions are translated; the UsageErrors that load throws keep
    // their own messages.
    try {
        return make(ctx);
    } catch (const json::exception &) {
        const std::string &out = ctx.opt.out;
        throw UsageError(out + "/.verify.json is not as problemset verify writes it: run problemset verify --out " + out +
                         " again");
    }
}

}  // namespace

Page make_page(const Context &ctx) { return from_kept(ctx, page_of); }

std::vector<Proposal> proposals(const Context &ctx) { return from_kept(ctx, proposals_of); }

// The browser is the first of $BROWSER's commands (split at ':', each a program and its words,
// %s standing for the page, else the page after them) that is on PATH, else xdg-open; never
// through a shell. It is the user's, so it outlives the command.
std::string open_page(const std::string &page) {
    // With page r.html, a BROWSER of "a %s -n:b" gives the commands {a, r.html, -n}, {b, r.html}
    // and last {xdg-open, r.html}. Returns an empty string when the browser was started, otherwise
    // the reason why it was not.
    std::vector<std::vector<std::string>> commands;
    const char *given = std::getenv("BROWSER");
    std::string browser = given ? given : "";
    if (!browser.empty())
        for (size_t from = 0, to; from <= browser.size(); from = to + 1) {
            to = browser.find(':', from);
            if (to == std::string::npos) to = browser.size();
            std::vector<std::string> words;
            bool placed = false;
            std::string entry = browser.substr(from, to - from);
            for (size_t i = 0; i < entry.size();) {
                size_t j = entry.find(' ', i);
                if (j == std::string::npos) j = entry.size();
                std::string w = entry.substr(i, j - i);
                if (!w.empty()) {
                    // The search goes on behind the inserted page, so a %s within the page's own
                    // name is not replaced again, which would never end.
                    for (size_t at = w.find("%s"); at != std::string::npos; at = w.find("%s", at + page.size()))
                        w.replace(at, 2, page), placed = true;
                    words.push_back(w);
                }
                i = j + 1;
            }
            if (words.empty()) continue;
            if (!placed) words.push_back(page);
            commands.push_back(words);
        }
    commands.push_back({"xdg-open", page});
    std::vector<std::string> words;
    std::string path;
    // The condition also stores the full path that was found. execve needs it, as it does not
    // search PATH itself.
    for (auto &c : commands)
        if (!(path = find_on_path(c[0])).empty()) {
            words = c;
            break;
        }
    if (words.empty()) return "no browser known (set BROWSER, or install xdg-open)";
    // Built before the fork, so that the child has nothing left to allocate. The pointers go into
    // words, which must stay as it is from here on.
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    // Tells whether the start worked: a successful execve closes the write end and the read below
    // gets 0 bytes, while a failed one sends its errno through it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return "no pipe to start " + words[0];
    // Orphans go to init from here, not to problemset, which ends every descendant it has when it ends.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    // Forks twice: the middle process exits at once, which orphans the browser, so we only have to
    // wait for the short-lived middle one and not for the browser.
    pid_t middle = fork();
    if (middle == 0) {
        // The signal mask survives execve, so signals blocked here would stay blocked in the
        // browser.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // In a session of its own the browser is not reached by a Ctrl-C typed at the terminal of
        // the command.
        setsid();
        // _exit rather than exit, so the copy does not run our exit handlers or flush our buffered
        // output a second time.
        if (fork() != 0) _exit(0);
        int null = open("/dev/null", O_RDWR);
        // The browser must not write to the terminal or hold open a pipe that somebody reads our
        // output from.
        for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
        if (null > 2) close(null);
        execve(path.c_str(), argv.data(), environ);
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    // Our own write end has to be closed first, or the read would wait for ever after a successful
    // start.
    close(report[1]);
    int e = 0;
    // Blocks until the browser has been started or has failed, so the answer is known before the
    // command goes on.
    ssize_t got = middle > 0 ? read(report[0], &e, sizeof e) : 0;
    close(report[0]);
    if (middle < 0) return "cannot start " + words[0];
    // Reaps the middle process, which would otherwise stay behind as a zombie.
    waitpid(middle, nullptr, 0);
    // Only a complete int counts as an errno.
    if (got == static_cast<ssize_t>(sizeof e)) return "cannot start " + path + ": " + std::strerror(e);
    return "";
}
