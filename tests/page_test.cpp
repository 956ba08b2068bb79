// problemset report and timelimit on copies of the fixture set, end to end through the built
// command: the page against verify's and mutants' JSON, its escaping, its refusals, the proposed
// limit; and the page as a browser draws it (label browser, skipped without chromium).
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A bound reason with every character the page must escape; a plan can carry it, a test name cannot.
const std::string hostile = "<b>no & 'no' \"no\"</b>";
const std::string hostile_escaped = "&lt;b&gt;no &amp; &#39;no&#39; &quot;no&quot;&lt;/b&gt;";

std::string fmt(const char *f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::string esc(const std::string &s) {
    std::string o;
    for (char c : s) o += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return o;
}

// A verified copy of the fixture set whose plan explains a bound with `hostile`, and whose
// statement is `statement` when one is given.
struct Verified : TempDir {
    std::string set = *this / "set", out = *this / "out";
    Result verify;
    explicit Verified(const std::string &statement = "") {
        fs::copy(FIXTURE_DIR, set, fs::copy_options::recursive);
        if (!statement.empty()) write_file(set + "/sum/statement/problem.en.tex", statement);
        std::string plan = read_file(set + "/sum/plan.yaml");
        write_file(set + "/sum/plan.yaml", plan + "unreachable:\n  - {limit: pair count, end: lower, why: " +
                                               json(hostile).dump() + "}\n");
        verify = problemset({"verify", "--source", set, "--out", out, "--json", *this / "verify.json", "--progress", "none"});
    }
    Result command(const std::string &name, const std::vector<std::string> &more = {}) const {
        std::vector<std::string> args = {name, "--source", set, "--out", out};
        args.insert(args.end(), more.begin(), more.end());
        return problemset(args);
    }
};

// The table cell of one program on one test: from its <td to its </td>.
std::string cell(const std::string &page, const std::string &program, const std::string &test) {
    size_t at = page.find("data-program=\"" + program + "\" data-test=\"" + test + "\"");
    if (at == std::string::npos) return "";
    size_t from = page.rfind("<td", at), to = page.find("</td>", at);
    return page.substr(from, to - from);
}

size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Report, PageHoldsWhatVerifyAndMutantsKept) {
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    Result m = v.command("mutants", {"--json", v / "mutants.json"});
    ASSERT_EQ(m.status, 0) << m;
    Result r = v.command("report");
    ASSERT_EQ(r.status, 0) << r;
    std::string page = read_file(v.out + "/report.html");
    json kept = json::parse(read_file(v / "verify.json"));
    ASSERT_EQ(kept, json::parse(read_file(v.out + "/.verify.json")));
    const json &row = kept["problems"][0];
    ASSERT_FALSE(row["results"].empty());
    for (auto &res : row["results"]) {
        std::string c = cell(page, res["program"], res["test"]);
        ASSERT_FALSE(c.empty()) << res;
        EXPECT_NE(c.find(">" + res["verdict"].get<std::string>() + "<"), std::string::npos) << c;
        EXPECT_NE(c.find(fmt("%.3f", res["cpu_seconds"])), std::string::npos) << c;
    }
    // The rejected submission's first failing test is marked, and only that one.
    std::string failing = row["submissions"]["sum_wa_one_short"];
    std::string test = failing.substr(failing.rfind(" on ") + 4);
    EXPECT_NE(cell(page, "sum_wa_one_short", test).find("first"), std::string::npos);
    EXPECT_EQ(count(page, "<b>first failing</b>"), 1u);
    // The limit, its rule and the bound's reason, escaped.
    EXPECT_NE(page.find("Time limit <b>1 s</b>"), std::string::npos);
    EXPECT_NE(page.find("at least 5 times the slowest accepted run"), std::string::npos);
    EXPECT_NE(page.find(hostile_escaped), std::string::npos);
    EXPECT_EQ(page.find(hostile), std::string::npos);
    EXPECT_EQ(count(page, "<svg"), kept["problems"].size());
    EXPECT_EQ(count(page, "<script"), 0u);
    EXPECT_EQ(page.find("http://"), page.find("http://www.w3.org/2000/svg"));  // nothing fetched: the SVG namespace only
    EXPECT_EQ(page.find("https://"), std::string::npos);
    // Every source's mutation counts, as mutants' own JSON has them.
    json mut = json::parse(read_file(v / "mutants.json"));
    ASSERT_EQ(mut, json::parse(read_file(v.out + "/.mutants.json")));
    ASSERT_FALSE(mut["sources"].empty());
    for (auto &s : mut["sources"]) {
        std::string row_html = "<tr><td>" + esc(s["file"]) + "</td><td>" + esc(s["part"]) + "</td>";
        for (const char *n : {"mutants", "killed", "equivalent", "unresolved"})
            row_html += "<td class=\"n\">" + std::to_string(s[n].get<int>()) + "</td>";
        EXPECT_NE(page.find(row_html), std::string::npos) << row_html;
    }
}

// The build's problemset with PATH (and BROWSER) set as given: a machine without pandoc, say.
Result with_env(const std::vector<std::string> &env, const std::vector<std::string> &args) {
    RunOptions o;
    o.args = {"-u", "BROWSER"};
    o.args.insert(o.args.end(), env.begin(), env.end());
    o.args.push_back(tool("problemset"));
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.timeout = 300;
    return run("/usr/bin/env", "", o);
}

bool have_pandoc() { return access("/usr/bin/pandoc", X_OK) == 0 || access("/usr/local/bin/pandoc", X_OK) == 0; }

// The part of the page from a problem's statement to its samples' end.
std::string statement_of(const std::string &page) {
    size_t from = page.find("<div class=\"statement\">"), to = page.find("<p class=\"limit\">");
    return from == std::string::npos || to == std::string::npos ? "" : page.substr(from, to - from);
}

// The statement as contestants read it, its math as MathML, and the sample beside it with its answer.
TEST(Report, ShowsTheStatementWithItsSamples) {
    if (!have_pandoc()) GTEST_SKIP() << "no pandoc";
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    Result r = v.command("report");
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.err, "");
    std::string st = statement_of(read_file(v.out + "/report.html"));
    EXPECT_NE(st.find("<p>Add up each pair of numbers.</p>"), std::string::npos) << st;
    EXPECT_NE(st.find("<h4 class=\"unnumbered\">Input</h4>"), std::string::npos) << st;
    EXPECT_NE(st.find("<math display=\"inline\"><semantics><mrow><mn>1</mn><mo>≤</mo><mi>n</mi>"), std::string::npos) << st;
    EXPECT_NE(st.find("<pre>" + read_file(v.set + "/sum/tests/one-line.in") + "</pre>"), std::string::npos) << st;
    EXPECT_NE(st.find("<pre>" + read_file(v.out + "/sum/data/sample/one-line.ans") + "</pre>"), std::string::npos) << st;
    EXPECT_EQ(st.find("class=\"warn\""), std::string::npos) << st;  // its limits are the validator's
    // Only the problems asked for.
    Result some = v.command("report", {"--problems", "sum"});
    EXPECT_EQ(some.status, 0) << some;
}

// A statement whose limits are not its validator's: a warning per limit on the page and on
// stderr, in --json, and the page is made as ever (status 0).
TEST(Report, WarnsWhereTheStatementStatesAnotherLimit) {
    std::string statement = read_file(std::string(FIXTURE_DIR) + "/sum/statement/problem.en.tex");
    for (auto [from, to] : {std::pair<std::string, std::string>{"500$", "1000$"}, {"-10 \\le a, b \\le 10", "-10 \\le a, b \\le 20"}}) {
        ASSERT_NE(statement.find(from), std::string::npos) << from;
        statement.replace(statement.find(from), from.size(), to);
    }
    Verified v(statement);
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    Result r = v.command("report", {"--json", v / "report.json"});
    ASSERT_EQ(r.status, 0) << r;
    const std::vector<std::string> differences = {
        "the statement states $1 \\le n \\le 1000$ where the validator checks pair count from 1 to 500",
        "the statement states $-10 \\le a, b \\le 20$ where the validator checks a from -10 to 10",
        "the statement states $-10 \\le a, b \\le 20$ where the validator checks b from -10 to 10"};
    std::string page = read_file(v.out + "/report.html"), err;
    for (auto &d : differences) {
        EXPECT_NE(page.find("<p class=\"warn\">Limit: " + d + ".</p>"), std::string::npos) << d;
        err += "problemset: warning: sum: " + d + "\n";
    }
    EXPECT_EQ(r.err, err);
    json j = json::parse(read_file(v / "report.json"));
    ASSERT_EQ(j["limit_differences"].size(), differences.size()) << j;
    EXPECT_EQ(j["limit_differences"][0], (json{{"problem", "sum"}, {"difference", differences[0]}}));
}

// Hostile statements in the package: the page holds nothing of theirs that runs, links, frames
// or reads a file, and one that pandoc cannot finish is a one-line note and one warning.
TEST(Report, HostileStatements) {
    if (!have_pandoc()) GTEST_SKIP() << "no pandoc";
    struct Case {
        const char *name, *latex, *note;  // note: the page's line where it is not shown, else ""
    };
    const Case cases[] = {
        {"a file outside", "Read \\input{/etc/passwd} this.\n\\verbatiminput{/etc/passwd}", ""},
        {"raw html", "<script>alert(1)</script>\n\\begin{html}<script>alert(2)</script><iframe src=x>\\end{html}\n"
                     "\\href{javascript:alert(3)}{here} \\url{http://example.com} \\includegraphics{http://example.com/x.png}", ""},
        {"a macro that never ends", "\\def\\a{x\\a}\\a", "The statement is not shown: pandoc ran past its 2 s."},
    };
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    std::string fixture = read_file(v.set + "/sum/statement/problem.en.tex");
    for (auto &c : cases) {
        write_file(v.out + "/sum/problem_statement/problem.en.tex", std::string(c.latex) + "\n" + fixture);
        Result r = v.command("report", {"--timeout", *c.note ? "2" : "60"});
        ASSERT_EQ(r.status, 0) << c.name << r;
        std::string page = read_file(v.out + "/report.html"), st = statement_of(page);
        ASSERT_FALSE(st.empty()) << c.name;
        for (const char *bad : {"root:", "<script", "<iframe", "<a ", "<img"})
            EXPECT_EQ(st.find(bad), std::string::npos) << c.name << ": " << bad << " in " << st;
        // Text holds no raw <, so an attribute that fetches or runs is in a tag the page keeps.
        EXPECT_FALSE(std::regex_search(st, std::regex(R"(<[^>]*\s(src|href|on[a-z]+)\s*=)"))) << c.name << st;
        EXPECT_EQ(count(page, "<script"), 0u) << c.name;
        if (*c.note) {
            EXPECT_NE(st.find("<p class=\"note\">" + std::string(c.note) + "</p>"), std::string::npos) << c.name << st;
            EXPECT_EQ(r.err, "problemset: warning: sum: the statement is not shown: pandoc ran past its 2 s\n");
            EXPECT_NE(st.find("<pre>"), std::string::npos) << "the samples are shown still";
        } else {
            EXPECT_NE(st.find("Add up each pair of numbers."), std::string::npos) << c.name;
            EXPECT_EQ(r.err, "") << c.name;
        }
    }
}

// Without pandoc on PATH: one note per statement, one warning, the rest of the page as ever.
TEST(Report, WithoutPandoc) {
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    fs::create_directories(v / "empty");
    Result r = with_env({"PATH=" + v / "empty"}, {"report", "--source", v.set, "--out", v.out});
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.err, "problemset: warning: pandoc is not on PATH: the page shows no statement (apt-get install pandoc)\n");
    std::string page = read_file(v.out + "/report.html");
    EXPECT_EQ(count(page, "<p class=\"note\">The statement is not shown: pandoc is not on PATH.</p>"), 1u);
    EXPECT_NE(statement_of(page).find("<pre>" + read_file(v.set + "/sum/tests/one-line.in") + "</pre>"), std::string::npos);
    EXPECT_NE(page.find("<table class=\"grid\">"), std::string::npos);
}

// --open starts the first browser of $BROWSER that is there, with the page where %s stands,
// and says so when none is known.
TEST(Report, OpensThePageInTheBrowserNamed) {
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    std::string browser = v / "browser", seen = v / "seen";
    write_file(browser, "#!/bin/sh\necho \"$@\" > " + seen + ".new && mv " + seen + ".new " + seen + "\n");
    fs::permissions(browser, fs::perms::owner_all);
    std::string path = "PATH=" + v.path + ":/usr/bin:/bin";
    Result r = with_env({path, "BROWSER=no-such-browser:browser --new-window %s"}, {"report", "--open", "--source", v.set, "--out", v.out});
    ASSERT_EQ(r.status, 0) << r;
    for (int i = 0; i < 200 && !fs::exists(seen); ++i) usleep(50000);  // it runs on its own
    EXPECT_EQ(read_file(seen), "--new-window " + fs::absolute(v.out + "/report.html").string() + "\n");
    fs::create_directories(v / "empty");
    Result none = with_env({"PATH=" + v / "empty"}, {"report", "--open", "--source", v.set, "--out", v.out});
    ASSERT_EQ(none.status, 0) << none;
    EXPECT_NE(none.err.find("problemset: warning: no browser known (set BROWSER, or install xdg-open): the page is " + v.out +
                            "/report.html\n"), std::string::npos) << none.err;
}

// Each refusal: one line, status 2, and nothing of the user's replaced.
TEST(Report, Refusals) {
    TempDir d;
    std::string set = d / "set";
    fs::copy(FIXTURE_DIR, set, fs::copy_options::recursive);
    for (const char *command : {"report", "timelimit"}) {
        Result r = problemset({command, "--source", set, "--out", d / "out"});
        EXPECT_EQ(r.status, 2) << r;
        EXPECT_EQ(r.err, "problemset: " + d / "out/.verify.json" + " is missing: run problemset verify --out " + d / "out" +
                             " first\n") << command;
        EXPECT_FALSE(fs::exists(d / "out/report.html"));
    }
    // A report.html that problemset did not write stays as it is.
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    write_file(v.out + "/report.html", "mine\n");
    Result r = v.command("report");
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("report.html"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(v.out + "/report.html"), "mine\n");
}

// Kept files are read as untrusted: a .verify.json of another shape is one line and status 2
// (not an abort), and a .mutants.json of another shape only leaves its section unread.
TEST(Report, KeptFilesOfAnotherShape) {
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    const std::string kept = v.out + "/.verify.json";
    json good = json::parse(read_file(kept));
    const char *shapes[] = {
        R"([{"name": "sum", "results": 5}])",
        R"([{"name": "sum", "results": [{"program": 3}]}])",
        R"([{"name": "sum", "results": [{"program": "sum_solve", "test": "secret/a", "cpu_seconds": "fast"}]}])",
        R"([{"name": "sum", "results": [7]}])",
        R"([{"name": "sum", "unreached_bounds": [1]}])",
        R"([7])",
    };
    for (const char *shape : shapes) {
        json bad = good;
        bad["problems"] = json::parse(shape);
        write_file(kept, bad.dump());
        for (const char *command : {"report", "timelimit"}) {
            SCOPED_TRACE(std::string(command) + " " + shape);
            Result r = v.command(command);
            // The page reads every part of these; timelimit only some, and may pass over the rest.
            if (std::string(command) == "timelimit" && r.status == 0) continue;
            EXPECT_EQ(r.status, 2) << r;
            EXPECT_EQ(r.err, "problemset: " + kept + " is not as problemset verify writes it: run problemset verify --out " +
                                 v.out + " again\n");
        }
    }
    write_file(kept, good.dump());
    write_file(v.out + "/.mutants.json", R"({"sources": 5, "shard": 3, "survivors": [1]})");
    Result r = v.command("report");
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_NE(read_file(v.out + "/report.html").find("The kept mutation analysis is not as problemset mutants writes it"),
              std::string::npos);
}

TEST(Timelimit, ProposesFiveTimesTheSlowestAcceptedRunRoundedUp) {
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    double slowest = 0;
    json kept = json::parse(read_file(v / "verify.json"));
    for (auto &r : kept["problems"][0]["results"])
        if ((r["program"] == "sum_solve" || r["program"] == "sum_other") && r["verdict"] == "accepted")
            slowest = std::max(slowest, r["cpu_seconds"].get<double>());
    int proposed = std::max(1, static_cast<int>(std::ceil(5 * slowest)));
    Result t = v.command("timelimit", {"--json", v / "t.json"});
    ASSERT_EQ(t.status, 0) << t;
    json j = json::parse(read_file(v / "t.json"));
    EXPECT_EQ(j["problems"][0]["proposed"], proposed);
    EXPECT_EQ(j["problems"][0]["time_limit"], 1);
    EXPECT_EQ(j["problems"][0]["slowest_accepted"]["cpu_seconds"], slowest);
    EXPECT_NE(t.out.find("sum           1s        " + std::to_string(proposed) + "s  "), std::string::npos) << t.out;
}

// A slow submission, a script that spins: verify ends it at three times the limit, and timelimit and
// the page say how far above the limits its slowest test is.
TEST(Timelimit, SaysHowFarEachSlowSubmissionIsAbove) {
    TempDir d;
    std::string set = d / "set", tools = d / "tools";
    fs::copy(FIXTURE_DIR, set, fs::copy_options::recursive);
    fs::create_directories(set + "/sum/submissions/time_limit_exceeded");
    write_file(set + "/sum/submissions/time_limit_exceeded/sum_spin.cpp", "int main() { for (;;) {} }\n");
    fs::create_directories(tools);
    for (auto &e : fs::directory_iterator(fs::path(tool("problemset")).parent_path()))
        if (e.path().filename() != ".sources") fs::create_symlink(e.path(), fs::path(tools) / e.path().filename());
    write_file(tools + "/sum_spin", "#!/bin/sh\nwhile :; do :; done\n");
    fs::permissions(tools + "/sum_spin", fs::perms::owner_all);
    // Its source kept beside it, as a build of the tools keeps it: build writes no package of a
    // problem whose program has no record of its sources.
    fs::copy(fs::path(tool("problemset")).parent_path() / ".sources", tools + "/.sources", fs::copy_options::recursive);
    fs::create_directories(tools + "/.sources/sum_spin");
    fs::copy_file(set + "/sum/submissions/time_limit_exceeded/sum_spin.cpp", tools + "/.sources/sum_spin/sum_spin.cpp");
    std::vector<std::string> where = {"--source", set, "--tools", tools, "--out", d / "out"};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), where.begin(), where.end());
        return problemset(args);
    };
    with({"verify", "--progress", "none"});
    Result t = with({"timelimit", "--json", d / "t.json"});
    ASSERT_EQ(t.status, 0) << t;
    json slow = json::parse(read_file(d / "t.json"))["problems"][0]["slow_submissions"];
    ASSERT_EQ(slow.size(), 1u) << slow;
    double cpu = slow[0]["cpu_seconds"];
    EXPECT_EQ(slow[0]["program"], "sum_spin");
    EXPECT_EQ(slow[0]["ended"], true);  // at twice the stated limit
    EXPECT_DOUBLE_EQ(slow[0]["above_stated"].get<double>(), cpu - 1);
    EXPECT_NE(t.out.find("SLOW sum sum_spin: slowest on " + slow[0]["test"].get<std::string>() + ", at least " +
                         fmt("%.3f", cpu) + "s; " + fmt("%+.3f", cpu - 1) + "s against the proposed 1s"),
              std::string::npos) << t.out;
    ASSERT_EQ(with({"report"}).status, 0);
    std::string page = read_file(d / "out/report.html");
    EXPECT_NE(page.find("Fastest slow submission: sum_spin, slowest on " + slow[0]["test"].get<std::string>() + " at least " +
                        fmt("%.3f", cpu) + " s CPU: " + fmt("%.2f", cpu) + " times the limit"),
              std::string::npos);
}

std::string chromium() {
    for (const char *dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string p = std::string(dir) + "/chromium";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// One headless run on a page: its DOM on standard output, its picture in `png`.
Result draw(const std::string &browser, const std::string &page, const std::string &png, const std::string &profile) {
    RunOptions o;
    o.args = {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--enable-logging=stderr", "--v=0", "--user-data-dir=" + profile, "--window-size=1000,1400", "--screenshot=" + png, "--dump-dom",
              "file://" + page};
    if (geteuid() == 0) o.args.insert(o.args.begin(), "--no-sandbox");
    o.timeout = 120;
    return run(browser, "", o);
}

TEST(Browser, DrawsEveryProblemsGridAndChart) {
    std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "no chromium on PATH";
    Verified v;
    ASSERT_EQ(v.verify.status, 0) << v.verify;
    ASSERT_EQ(v.command("report").status, 0);
    Result r = draw(browser, v.out + "/report.html", v / "page.png", v / "profile-page");
    ASSERT_EQ(r.status, 0) << r;
    for (const char *part : {"<section class=\"problem\" id=\"sum\">", "<table class=\"grid\">", "<svg class=\"chart\"", "<polyline",
                             "<div class=\"statement\">", "<table class=\"sample\">"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    if (have_pandoc()) {
        EXPECT_NE(r.out.find("<math"), std::string::npos);
    }
    EXPECT_EQ(r.err.find("CONSOLE"), std::string::npos) << r.err;  // no error, no message from the page
    write_file(v / "blank.html", "<!DOCTYPE html><html><body></body></html>\n");
    Result b = draw(browser, v / "blank.html", v / "blank.png", v / "profile-blank");
    ASSERT_EQ(b.status, 0) << b;
    EXPECT_GT(fs::file_size(v / "page.png"), 4 * fs::file_size(v / "blank.png"));
}

}  // namespace
