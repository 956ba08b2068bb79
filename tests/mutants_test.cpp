// `problemset mutants` on the fixture problem: a plan too weak to reject a mutant gets it named
// with an input that tells it apart, and that input, made a test, rejects it.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string tools = fs::path(tool("problemset")).parent_path().string();

// Tests whose pairs all end in 0: "a - b" for "a + b" passes them.
const char *const weak_tests =
    "tests:\n"
    "  - {name: zeros, group: sample, input: \"1\\n0 0\\n\"}\n"
    "  - {name: right-zero, group: secret, input: \"1\\n-5 0\\n\"}\n";

const char *const planted = "sum/sum_solve.cpp:10: + to -";

// A copy of the fixture whose plan keeps its programs and stress but has the given tests.
struct Set : TempDir {
    explicit Set(const std::string &tests = "") {
        fs::copy(FIXTURE_DIR, path, fs::copy_options::recursive);
        fs::remove_all(*this / "sum/submissions");  // mutants judge the solutions alone
        if (tests.empty()) return;
        write_file(*this / "sum/plan.yaml",
                   "solutions: [sum_solve, sum_other]\nvalidator: sum_validate\ngenerators: [sum_gen]\n" + tests +
                       "stress:\n  generate: [sum_gen, --seed, \"{seed}\", --count, \"{count}\"]\n  count: 20\n");
    }
    Result build() const { return problemset({"build", "--source", path, "--tools", tools, "--out", *this / "out"}); }
    Result mutants(std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"mutants", "--source", path, "--tools", tools, "--out", *this / "out",
                                         "--jobs", "4", "--json", *this / "m.json"};
        args.insert(args.end(), more.begin(), more.end());
        return problemset(args);
    }
    json report() const { return json::parse(read_file(*this / "m.json")); }
    void add_test(const std::string &line) const {
        std::string plan = read_file(*this / "sum/plan.yaml");
        size_t at = plan.find("invalid:");
        write_file(*this / "sum/plan.yaml", at == std::string::npos ? plan : plan.insert(at, line));
    }
    Result git(std::vector<std::string> args) const {
        RunOptions o;
        o.args = {"-C", path, "-c", "user.name=t", "-c", "user.email=t@t"};
        o.args.insert(o.args.end(), args.begin(), args.end());
        return run("/usr/bin/git", "", o);
    }
};

// Per source: its mutants by fate, and how many results were kept.
std::map<std::string, std::vector<long>> fates_of(const json &report) {
    std::map<std::string, std::vector<long>> n;
    for (auto &s : report["sources"])
        for (const char *k : {"mutants", "not_compiled", "killed", "equivalent", "unresolved", "live"})
            n[s["file"]].push_back(s[k].get<long>());
    return n;
}

long sum_of(const json &report, const char *key) {
    long n = 0;
    for (auto &s : report["sources"]) n += s[key].get<long>();
    return n;
}

// The kept mutant results of an output folder's store, by path.
std::vector<std::string> records(const Set &set, const std::string &holding = "") {
    std::vector<std::string> found;
    for (auto &e : fs::recursive_directory_iterator(set / "out/.cache"))
        if (e.is_regular_file()) {
            std::string data = read_file(e.path().string());
            if (data.rfind("rec1 ", 0) == 0 && data.find(holding) != std::string::npos) found.push_back(e.path().string());
        }
    std::sort(found.begin(), found.end());
    return found;
}

json live_of(const json &report) {
    json live = json::array();
    for (auto &s : report["survivors"])
        if (s["fate"] == "live") live.push_back(s);
    return live;
}

std::string yaml_text(const std::string &s) {
    std::string q = "\"";
    for (char c : s) q += c == '\n' ? std::string("\\n") : std::string(1, c);
    return q + "\"";
}

struct Plan {
    const char *name;
    std::string tests;  // empty: the fixture's own plan
    int status;
    size_t live;
};

const Plan plans[] = {
    {"fixture_plan_lets_none_live", "", 0, 0},
    {"weak_plan_lets_one_live", weak_tests, 1, 1},
};

class Plans : public testing::TestWithParam<Plan> {};

TEST_P(Plans, EndAsTheirLiveMutantsSay) {
    const Plan &c = GetParam();
    Set set(c.tests);
    ASSERT_EQ(set.build().status, 0) << set.build();
    Result r = set.mutants();
    EXPECT_EQ(r.status, c.status) << r;
    json j = set.report();
    EXPECT_EQ(j["live"], c.live) << r.out;
    EXPECT_EQ(live_of(j).size(), c.live) << r.out;
    ASSERT_EQ(j["sources"].size(), 2u);
    for (auto &s : j["sources"]) {
        EXPECT_GT(s["mutants"], 0) << s;
        EXPECT_EQ(s["killed"].get<int>() + s["not_compiled"].get<int>() + s["equivalent"].get<int>() +
                      s["unresolved"].get<int>() + s["live"].get<int>(),
                  s["mutants"])
            << s;
    }
    if (c.tests.empty()) {  // its domain test enumerates every input: a survivor is equivalent
        EXPECT_GT(j["sources"][0]["equivalent"], 0) << r.out;
    }
    for (auto &e : fs::directory_iterator(set / "out"))  // its scratch is gone; the analysis is kept
        if (e.path().filename() != ".mutants.json") {
            EXPECT_EQ(e.path().filename().string().find(".mutants"), std::string::npos) << "left behind: " << e.path();
        }
}

INSTANTIATE_TEST_SUITE_P(Mutants, Plans, testing::ValuesIn(plans),
                         [](const testing::TestParamInfo<Plan> &i) { return std::string(i.param.name); });

// The planted mutant is named with the smallest input found, which tells "a - b" from "a + b";
// its replay says the same; the input made a test of the plan kills it.
TEST(Mutants, LiveOneIsNamedReplayedAndKilledByItsInput) {
    Set set(weak_tests);
    ASSERT_EQ(set.build().status, 0) << set.build();
    Result r = set.mutants();
    ASSERT_EQ(r.status, 1) << r;
    EXPECT_NE(r.out.find(planted), std::string::npos) << r.out;
    json live = live_of(set.report());
    ASSERT_EQ(live.size(), 1u) << r.out;
    EXPECT_EQ(live[0]["file"], "sum/sum_solve.cpp");
    EXPECT_EQ(live[0]["line"], 10);
    EXPECT_EQ(live[0]["change"], "+ to -");
    std::string input = live[0]["input"];
    std::istringstream in(input);
    long n = 0, a = 0, b = 0;
    ASSERT_TRUE(in >> n >> a >> b) << input;
    EXPECT_EQ(n, 1) << input;
    EXPECT_NE(b, 0) << input;
    EXPECT_LE(std::abs(a) + std::abs(b), 1) << "not shrunk: " << input;
    // Where their outputs part, named as where their ends part.
    std::string difference = live[0]["difference"];
    EXPECT_EQ(difference.rfind("line 1: the original '", 0), 0u) << difference;
    EXPECT_NE(difference.find("', the mutant '"), std::string::npos) << difference;

    std::string id = live[0]["id"];
    Result again = set.mutants({"--mutant", id});
    EXPECT_EQ(again.status, 1) << again;
    EXPECT_NE(again.out.find(planted), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("\nlive: "), std::string::npos) << again.out;
    EXPECT_NE(r.out.find("--mutant " + id), std::string::npos) << "no replay command: " << r.out;

    Set stronger(std::string(weak_tests) + "  - {name: found, group: secret, input: " + yaml_text(input) + "}\n");
    ASSERT_EQ(stronger.build().status, 0) << stronger.build();
    Result k = stronger.mutants();
    EXPECT_EQ(k.status, 0) << k;
    EXPECT_EQ(k.out.find(planted), std::string::npos) << k.out;
    EXPECT_EQ(stronger.report()["live"], 0) << k.out;
}

// The fixture's probe runs sum_solve on empty input: a mutant that only changes its exit status
// there passes every valid input (equivalent on the domain) and falls to the probe alone.
// Two shards cover every mutant once between them, and each says which it is.
TEST(Mutants, ShardsShareTheMutantsOut) {
    Set set(weak_tests);
    ASSERT_EQ(set.build().status, 0);
    auto counted = [&](std::vector<std::string> args) {
        Result r = set.mutants(args);
        EXPECT_EQ(r.status, 1) << r;  // the weak plan's live mutant is in one shard or the other
        std::map<std::string, long> n;
        json report = set.report();  // kept: the loop reads into it
        for (auto &src : report["sources"]) n[src["file"]] += src["mutants"].get<long>();
        return std::make_pair(n, report["live"].get<long>());
    };
    std::vector<std::string> none;
    auto whole = counted(none);
    std::map<std::string, long> sum;
    long live = 0;
    for (const char *shard : {"1/2", "2/2"}) {
        Result r = set.mutants({"--shard", shard});
        EXPECT_NE(r.out.find(std::string("shard ") + shard[0] + " of 2"), std::string::npos) << r.out;
        json report = set.report();
        for (auto &src : report["sources"]) sum[src["file"]] += src["mutants"].get<long>();
        live += report["live"].get<long>();
    }
    EXPECT_EQ(sum, whole.first);
    EXPECT_EQ(live, whole.second);
}

TEST(Mutants, AProbeKillsWhatOnlyInputPastTheLimitsShows) {
    Set with, without;
    std::string plan = read_file(without / "sum/plan.yaml");
    const std::string probes = "probes:\n  - {name: empty, tool: sum_solve, input: \"\", status: 0, stdout: \"\"}\n";
    size_t at = plan.find(probes);
    ASSERT_NE(at, std::string::npos) << plan;
    write_file(without / "sum/plan.yaml", plan.erase(at, probes.size()));
    for (const Set *s : {&with, &without}) {
        ASSERT_EQ(s->build().status, 0) << s->build();
        Result r = s->mutants();
        ASSERT_EQ(r.status, 0) << r;
    }
    json a = with.report()["sources"][0], b = without.report()["sources"][0];
    ASSERT_EQ(a["file"], "sum/sum_solve.cpp");
    EXPECT_EQ(a["mutants"], b["mutants"]);
    EXPECT_GT(a["killed"].get<int>(), b["killed"].get<int>()) << a << b;
    EXPECT_GT(a["killed_by"]["probe"].get<int>(), 0) << a;
    EXPECT_EQ(b["killed_by"]["probe"], 0) << b;
    EXPECT_LT(a["equivalent"].get<int>(), b["equivalent"].get<int>()) << a << b;
}

// A solution of the fixture's problem that keeps its sums in a table, sized by the largest
// count; `after` ends it. The mutant "500 to 499" writes one cell past the table, into padding,
// only on a case of 500 pairs (the fixture's random test), and prints the same sums.
std::string kept_sums(const std::string &after) {
    return "// sum_kept: the sums kept in a table, printed once every pair is read.\n"
           "#include <cstdio>\n\n"
           "long long sums[500];\n\n"
           "int main() {\n"
           "    int n = 0;\n"
           "    if (std::scanf(\"%d\", &n) != 1) return 0;\n"
           "    for (int i = 0; i < n; ++i) {\n"
           "        long long a, b;\n"
           "        if (std::scanf(\"%lld %lld\", &a, &b) != 2) return 0;\n"
           "        sums[i] = a + b;\n"
           "    }\n"
           "    for (int i = 0; i < n; ++i) std::printf(\"%lld\\n\", sums[i]);\n" +
           after + "}\n";
}

const char *const one_short = "sum/sum_kept.cpp:4:3";  // 500 to 499

struct Sanitized {
    const char *name;
    std::string after;           // the end of the original's main
    const char *fate;            // of the mutant one cell short
    std::vector<std::string> unclean;  // the cases where the sanitized original is not clean
};

const Sanitized sanitized[] = {
    {"a_clean_original_lets_the_sanitizer_kill", "", "killed", {}},
    // The cell past the table read as its end: past it on the random case alone, which the
    // proof then does not use, and the mutant shows on no other.
    {"an_original_not_clean_on_a_case_leaves_it_out", "    return sums[n] == 0 ? 0 : 1;\n", "unresolved", {"secret/random"}},
};

// The plain analysis leaves the mutant one cell short unresolved: every case passes it and no
// random input tells it apart. Built with the sanitizers it is killed, kind "sanitizer", on a
// case where the sanitized original is clean; each kill is counted by its kind; a second run
// keeps every result.
TEST(Mutants, TheSanitizerKillsAWriteIntoPadding) {
    for (auto &c : sanitized) {
        Set set;
        write_file(set / "sum/sum_kept.cpp", kept_sums(c.after));
        std::string plan = read_file(set / "sum/plan.yaml");
        for (auto edit : {std::make_pair("solutions: [sum_solve, sum_other]", "solutions: [sum_solve, sum_other, sum_kept]"),
                          std::make_pair("domain: [every-pair]\n", "")}) {
            size_t at = plan.find(edit.first);
            ASSERT_NE(at, std::string::npos) << plan;
            plan.replace(at, std::string(edit.first).size(), edit.second);
        }
        write_file(set / "sum/plan.yaml", plan);
        ASSERT_EQ(set.build().status, 0) << c.name << set.build();
        Result r = set.mutants({"--programs", "sum_kept"});
        ASSERT_EQ(r.status, 0) << c.name << r;
        json j = set.report();
        ASSERT_EQ(j["sources"].size(), 1u) << c.name;
        const json &src = j["sources"][0];
        long by_kind = 0;
        for (const char *k : {"test", "probe", "time", "sanitizer"}) by_kind += src["killed_by"][k].get<long>();
        EXPECT_EQ(by_kind, src["killed"].get<long>()) << c.name << src;
        std::vector<std::string> unclean;
        for (auto &u : src["sanitizer"]["unclean"]) unclean.push_back(u["case"]);
        EXPECT_EQ(unclean, c.unclean) << c.name << src;
        json result;
        for (auto &x : j["results"])
            if (x["id"] == one_short) result = x;
        EXPECT_EQ(result["fate"], c.fate) << c.name << r.out;
        json kill;
        for (auto &k : j["sanitizer_kills"])
            if (k["id"] == one_short) kill = k;
        if (std::string(c.fate) == "killed") {
            EXPECT_EQ(result["kind"], "sanitizer") << c.name << result;
            EXPECT_EQ(kill["before"], "unresolved") << c.name << kill;
            EXPECT_EQ(kill["how"].get<std::string>().rfind("secret/random: sum_kept.cpp:12:", 0), 0u) << c.name << kill;
            EXPECT_NE(r.out.find("sum/sum_kept.cpp:4: 500 to 499  [" + std::string(one_short) + "] (was unresolved)"), std::string::npos)
                << c.name << r.out;
        } else {
            EXPECT_TRUE(kill.is_null()) << c.name << kill;
            EXPECT_NE(r.out.find("sum/sum_kept.cpp: secret/random: sum_kept.cpp:"), std::string::npos) << c.name << r.out;
        }
        EXPECT_GE(src["killed_by"]["sanitizer"].get<long>(), std::string(c.fate) == "killed" ? 1 : 0) << c.name << src;
        Result again = set.mutants({"--programs", "sum_kept"});
        ASSERT_EQ(again.status, 0) << c.name << again;
        json k = set.report();
        EXPECT_EQ(k["programs_run"], 0) << c.name << again.out;
        EXPECT_EQ(k["sources"][0]["killed_by"], src["killed_by"]) << c.name;
        EXPECT_EQ(k["sources"][0]["sanitizer"], src["sanitizer"]) << c.name;
    }
}

// Nothing changed: every result is kept and no program runs. One test more: the kills stand
// (the cases that made them are unchanged), every survivor runs again. --fresh runs all.
TEST(Mutants, KeepWhatCannotHaveChanged) {
    Set set;
    ASSERT_EQ(set.build().status, 0) << set.build();
    Result cold = set.mutants();
    ASSERT_EQ(cold.status, 0) << cold;
    json c = set.report();
    ASSERT_GT(c["programs_run"].get<long>(), 0) << cold.out;
    EXPECT_EQ(c["kept"], 0) << cold.out;

    Result warm = set.mutants();
    ASSERT_EQ(warm.status, 0) << warm;
    json w = set.report();
    EXPECT_EQ(w["programs_run"], 0) << warm.out;
    EXPECT_EQ(w["kept"], c["mutants"]) << warm.out;
    EXPECT_EQ(fates_of(w), fates_of(c));
    EXPECT_NE(warm.out.find(", 0 programs run, " + c["mutants"].dump() + " results kept"), std::string::npos) << warm.out;

    set.add_test("  - {name: late, group: secret, input: \"1\\n3 4\\n\"}\n");
    ASSERT_EQ(set.build().status, 0) << set.build();
    Result added = set.mutants();
    ASSERT_EQ(added.status, 0) << added;
    json a = set.report();
    long kills = sum_of(c, "killed") + sum_of(c, "not_compiled"), survivors = c["mutants"].get<long>() - kills;
    ASSERT_GT(survivors, 0) << cold.out;
    EXPECT_EQ(a["kept"], kills) << added.out;
    EXPECT_GT(a["programs_run"].get<long>(), 0) << added.out;
    EXPECT_LE(a["programs_run"].get<long>(), survivors) << added.out;

    Result fresh = set.mutants({"--fresh"});
    ASSERT_EQ(fresh.status, 0) << fresh;
    json f = set.report();
    EXPECT_EQ(f["kept"], 0) << fresh.out;
    EXPECT_EQ(fates_of(f), fates_of(a));
    EXPECT_EQ(set.mutants().status, 0);
    EXPECT_EQ(set.report()["programs_run"], 0) << "--fresh kept nothing new";
}

// A kept result that is damaged, cut short or another mutant's is removed, and that mutant
// alone runs again; its result is kept anew.
TEST(Mutants, ADamagedResultRunsItsMutantAgain) {
    Set set;
    ASSERT_EQ(set.build().status, 0) << set.build();
    ASSERT_EQ(set.mutants().status, 0);
    long total = set.report()["mutants"];
    const std::vector<std::pair<const char *, std::function<void(const std::string &, const std::string &)>>> damages = {
        {"a byte changed", [](const std::string &a, const std::string &) {
             std::string d = read_file(a);
             d.back() ^= 1;
             write_file(a, d);
         }},
        {"cut short", [](const std::string &a, const std::string &) {
             std::string d = read_file(a);
             write_file(a, d.substr(0, d.size() / 2));
         }},
        {"another mutant's", [](const std::string &a, const std::string &b) { write_file(a, read_file(b)); }},
    };
    for (auto &damage : damages) {
        auto kills = records(set, "\"fate\":1");
        ASSERT_GE(kills.size(), 2u);
        damage.second(kills[0], kills[1]);
        Result r = set.mutants();
        ASSERT_EQ(r.status, 0) << damage.first << r;
        json j = set.report();
        EXPECT_EQ(j["kept"], total - 1) << damage.first << r.out;
        EXPECT_EQ(j["programs_run"], 1) << damage.first << r.out;
        EXPECT_EQ(records(set).size(), static_cast<size_t>(total)) << damage.first;
    }
}

// Two shards merged are the whole run: the same counts per source, the same survivors.
TEST(Mutants, MergedShardsAreTheWholeRun) {
    Set set(weak_tests);
    ASSERT_EQ(set.build().status, 0);
    ASSERT_EQ(set.mutants().status, 1);
    json whole = set.report();
    for (const char *shard : {"1/2", "2/2"}) {
        set.mutants({"--shard", shard});
        fs::copy_file(set / "m.json", set / ("shard" + std::string(1, shard[0]) + ".json"));
    }
    Result m = problemset({"mutants", "merge", set / "shard1.json", set / "shard2.json", "--json", set / "m.json"});
    EXPECT_EQ(m.status, 1) << m;  // the weak plan's live mutant
    json merged = set.report();
    EXPECT_EQ(fates_of(merged), fates_of(whole));
    EXPECT_EQ(merged["live"], whole["live"]);
    EXPECT_EQ(merged["mutants"], whole["mutants"]);
    auto ids = [](const json &j) {
        std::set<std::string> s;
        for (auto &x : j["survivors"]) s.insert(x["id"].get<std::string>() + " " + x["fate"].get<std::string>());
        return s;
    };
    EXPECT_EQ(ids(merged), ids(whole));
    EXPECT_NE(m.out.find(planted), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("2 shards of one run merged"), std::string::npos) << m.out;
}

// A survivor as a run writes it, for a shard to hold crafted ones.
json survivor(const std::string &fate) {
    json s = {{"id", "sum/sum_solve.cpp:99:1"}, {"file", "sum/sum_solve.cpp"}, {"line", 99}, {"operator", "arith"},
              {"change", "+ to -"}, {"fate", fate}, {"replay", "problemset mutants --mutant sum/sum_solve.cpp:99:1"}};
    if (fate == "live") {
        s["input"] = "1\n1 1\n";
        s["difference"] = "line 1: original '2', mutant '0'";
    } else {
        s["nearest_limit"] = {{"limit", "n"}, {"end", "upper"}, {"bound", 10}, {"generator", "sum_gen"}};
    }
    return s;
}

// A kill of the sanitizer as a run writes it.
json sanitizer_kill() {
    return {{"id", "sum/sum_solve.cpp:99:1"}, {"file", "sum/sum_solve.cpp"}, {"line", 99}, {"operator", "constant"},
            {"change", "2 to 1"}, {"before", "unresolved"}, {"how", "secret/random: sum_solve.cpp:99:5: runtime error: index 1"}};
}

json without(json j, const char *key) {
    j.erase(key);
    return j;
}

const char *const not_a_run = "edited.json is not the JSON of a problemset mutants run";

struct MergeRefusal {
    const char *name;
    std::vector<std::string> files;           // of shard1.json, shard2.json and edited.json
    std::function<void(json &)> edit;         // what edited.json is: shard2.json changed so
    const char *says;
};

const MergeRefusal merge_refusals[] = {
    {"no_file", {}, nullptr, "mutants merge wants the --json files of the shards"},
    {"a_shard_missing", {"shard1.json"}, nullptr, "shard 2 of 2 is missing"},
    {"a_shard_twice", {"shard1.json", "shard1.json", "shard2.json"}, nullptr, "shard 1 of 2 is given twice: "},
    {"another_schema", {"shard1.json", "edited.json"}, [](json &j) { j["schema"] = 0; }, "edited.json is of schema 0, not 1"},
    {"another_run", {"shard1.json", "edited.json"}, [](json &j) { j["run"] = "0"; }, "edited.json is of another run than "},
    {"another_count_of_shards", {"shard1.json", "edited.json"}, [](json &j) { j["shard"]["of"] = 3; }, "edited.json is shard 2 of 3, "},
    {"another_total", {"shard1.json", "edited.json"}, [](json &j) { j["sources"][0]["all_mutants"] = 1; }, "edited.json counts 1 mutants of sum/sum_solve.cpp"},
    {"a_mutant_in_both", {"shard1.json", "edited.json"}, nullptr, "mutant "},
    {"not_a_run", {"shard1.json", "edited.json"}, [](json &j) { j = json::array(); }, "edited.json is not the JSON of a problemset mutants run"},
    {"a_count_of_another_type", {"shard1.json", "edited.json"}, [](json &j) { j["sources"][0]["killed"] = "many"; }, "the shards are not JSON files"},
    // What the table prints of a shard, each missing or of another type: refused before a line is printed.
    {"a_source_without_its_problem", {"shard1.json", "edited.json"}, [](json &j) { j["sources"][0].erase("problem"); }, not_a_run},
    {"survivors_not_a_list", {"shard1.json", "edited.json"}, [](json &j) { j["survivors"] = {{"fate", "live"}}; }, not_a_run},
    {"a_survivor_not_an_object", {"shard1.json", "edited.json"}, [](json &j) { j["survivors"].push_back(7); }, not_a_run},
    {"a_survivor_without_its_fate", {"shard1.json", "edited.json"}, [](json &j) { j["survivors"].push_back(without(survivor("live"), "fate")); }, not_a_run},
    {"a_survivor_without_its_id", {"shard1.json", "edited.json"}, [](json &j) { j["survivors"].push_back(without(survivor("unresolved"), "id")); }, not_a_run},
    {"a_survivors_line_as_text", {"shard1.json", "edited.json"}, [](json &j) { json s = survivor("live"); s["line"] = "10"; j["survivors"].push_back(s); }, not_a_run},
    {"a_live_survivor_without_its_input", {"shard1.json", "edited.json"}, [](json &j) { j["survivors"].push_back(without(survivor("live"), "input")); }, not_a_run},
    {"a_live_survivor_without_its_replay", {"shard1.json", "edited.json"}, [](json &j) { j["survivors"].push_back(without(survivor("live"), "replay")); }, not_a_run},
    {"a_nearest_limit_without_its_bound", {"shard1.json", "edited.json"}, [](json &j) { json s = survivor("unresolved"); s["nearest_limit"].erase("bound"); j["survivors"].push_back(s); }, not_a_run},
    {"a_sanitizer_kill_without_its_how", {"shard1.json", "edited.json"}, [](json &j) { j["sanitizer_kills"].push_back(without(sanitizer_kill(), "how")); }, not_a_run},
    {"a_sanitizer_kills_line_as_text", {"shard1.json", "edited.json"}, [](json &j) { json k = sanitizer_kill(); k["line"] = "99"; j["sanitizer_kills"].push_back(k); }, not_a_run},
    {"an_unclean_case_without_its_reason", {"shard1.json", "edited.json"}, [](json &j) { j["sources"][0]["sanitizer"] = {{"unclean", {{{"case", "secret/random"}}}}}; }, not_a_run},
    {"a_nearest_limit_not_an_object", {"shard1.json", "edited.json"}, [](json &j) { json s = survivor("unresolved"); s["nearest_limit"] = "n"; j["survivors"].push_back(s); }, not_a_run},
    // A refusal that names a shard's text keeps to its one line.
    {"a_crafted_id_in_both", {"shard1.json", "edited.json"}, [](json &j) { j["results"].push_back({{"id", "x\ny"}}); j["results"].push_back({{"id", "x\ny"}}); }, "mutant x\\ny is in "},
};

TEST(Mutants, MergeRefusesShardsOfDifferentRuns) {
    Set set(weak_tests);
    ASSERT_EQ(set.build().status, 0);
    for (const char *shard : {"1/2", "2/2"}) {
        set.mutants({"--shard", shard});
        fs::copy_file(set / "m.json", set / ("shard" + std::string(1, shard[0]) + ".json"));
    }
    json one = json::parse(read_file(set / "shard1.json"));
    ASSERT_FALSE(one["results"].empty());
    for (auto &c : merge_refusals) {
        json two = json::parse(read_file(set / "shard2.json"));
        if (c.edit) c.edit(two);
        else two["results"].push_back(one["results"][0]);
        write_file(set / "edited.json", two.dump());
        std::vector<std::string> args = {"mutants", "merge"};
        for (auto &f : c.files) args.push_back(set / f);
        Result r = problemset(args);
        EXPECT_EQ(r.status, 2) << c.name << r;
        EXPECT_EQ(r.err.rfind("problemset: ", 0), 0u) << c.name << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

// Text a crafted shard holds: a terminal's escapes, a bell, a line end, a control past ASCII
// (CSI in UTF-8) and a backslash; and how a merge shows it.
const std::string hostile = "\x1b]0;t\x07\x1b[2J\n\xc2\x9b\\";
const std::string hostile_shown = "\\x1b]0;t\\x07\\x1b[2J\\n\\xc2\\x9b\\\\";

struct Crafted {
    const char *name;
    std::function<void(json &one, json &two)> edit;  // of the two shards
    std::function<std::string(const std::string &)> shows;  // the start of a line of the table, from the text as shown
};

const Crafted crafted[] = {
    {"a_live_survivors_texts", [](json &, json &two) {
         json s = survivor("live");
         for (const char *k : {"id", "file", "change", "difference", "replay"}) s[k] = hostile;
         s["input"] = hostile + "\n" + hostile + "\n";
         two["survivors"].push_back(s);
     },
     [](const std::string &h) { return "  " + h + ":99: " + h + "  [" + h + "]\n"; }},
    {"an_unresolved_ones_nearest_limit", [](json &, json &two) {
         json s = survivor("unresolved");
         for (const char *k : {"limit", "end", "generator"}) s["nearest_limit"][k] = hostile;
         two["survivors"].push_back(s);
     },
     [](const std::string &h) { return "    nearest limit: " + h + " " + h + " end 10; inputs toward it: " + h + "\n"; }},
    {"a_sanitizer_kills_texts", [](json &, json &two) {
         json k = sanitizer_kill();
         for (const char *key : {"id", "file", "change", "before", "how"}) k[key] = hostile;
         two["sanitizer_kills"].push_back(k);
     },
     [](const std::string &h) { return "  " + h + ":99: " + h + "  [" + h + "] (was " + h + ")\n    " + h + "\n"; }},
    {"a_problems_name", [](json &one, json &) { one["sources"][0]["problem"] = hostile; },
     [](const std::string &h) { return h + " sum/sum_solve.cpp"; }},
};

// Merge prints every text it takes from a shard escaped: a crafted file cannot move the
// terminal's cursor, ring it or add a line.
TEST(Mutants, MergePrintsAShardsTextEscaped) {
    Set set(weak_tests);
    ASSERT_EQ(set.build().status, 0);
    for (const char *shard : {"1/2", "2/2"}) {
        set.mutants({"--shard", shard});
        fs::copy_file(set / "m.json", set / ("shard" + std::string(1, shard[0]) + ".json"));
    }
    for (auto &c : crafted) {
        json one = json::parse(read_file(set / "shard1.json")), two = json::parse(read_file(set / "shard2.json"));
        c.edit(one, two);
        write_file(set / "crafted1.json", one.dump());
        write_file(set / "crafted2.json", two.dump());
        Result r = problemset({"mutants", "merge", set / "crafted1.json", set / "crafted2.json"});
        EXPECT_EQ(r.status, 1) << c.name << r;  // the weak plan's live mutant
        std::string raw;
        for (unsigned char b : r.out)
            if (b != '\n' && (b < 0x20 || b >= 0x7f)) raw += std::to_string(b) + " ";
        EXPECT_EQ(raw, "") << c.name << r.out;
        EXPECT_NE(r.out.find("\n" + c.shows(hostile_shown)), std::string::npos) << c.name << r.out;
    }
}

struct Change {
    const char *name;
    const char *file;    // changed since the commit; none: nothing
    const char *shard;   // the share of the rest, or none
    std::vector<std::string> whole;  // the sources taken whole
};

const Change changes[] = {
    {"nothing", nullptr, nullptr, {}},
    {"own_source", "sum/sum_other.cpp", nullptr, {"sum/sum_other.cpp"}},
    {"own_source_and_a_share", "sum/sum_other.cpp", "1/2", {"sum/sum_other.cpp"}},
    {"the_statement", "sum/statement/problem.en.tex", nullptr, {}},
    {"a_test_file", "sum/tests/one-line.in", nullptr, {"sum/sum_solve.cpp", "sum/sum_other.cpp"}},
    {"the_plan", "sum/plan.yaml", nullptr, {"sum/sum_solve.cpp", "sum/sum_other.cpp"}},
    {"the_first_solution", "sum/sum_solve.cpp", nullptr, {"sum/sum_solve.cpp", "sum/sum_other.cpp"}},
    {"a_new_file", "sum/tests/new.in", nullptr, {"sum/sum_solve.cpp", "sum/sum_other.cpp"}},
};

// --changed-since takes whole the sources that a change since the commit can move, and of the
// rest the share --shard names; without --shard, none of the rest.
TEST(Mutants, ChangedSinceTakesWholeWhatChanged) {
    Set set;
    ASSERT_EQ(set.git({"init", "-q"}).status, 0);
    ASSERT_EQ(set.git({"add", "-A"}).status, 0);
    ASSERT_EQ(set.git({"commit", "-q", "-m", "set"}).status, 0) << set.git({"status"});
    ASSERT_EQ(set.build().status, 0);
    ASSERT_EQ(set.mutants({"--shard", "1/2"}).status, 0);
    std::map<std::string, long> share;
    json first = set.report();  // kept: the loop reads into it
    for (auto &s : first["sources"]) share[s["file"]] = s["mutants"];
    // The tools as their build leaves them once a changed source is built: the source kept
    // beside its program, which build holds the folder's source to.
    TempDir built;
    for (auto &e : fs::directory_iterator(tools))
        if (e.path().filename() != ".sources") fs::create_symlink(e.path(), built / e.path().filename().string());
    auto build = [&] { return problemset({"build", "--source", set.path, "--tools", built.path, "--out", set / "out"}); };
    for (auto &c : changes) {
        ASSERT_EQ(set.git({"checkout", "-q", "--", "."}).status, 0);
        ASSERT_EQ(set.git({"clean", "-q", "-f", "-x", "sum"}).status, 0);
        fs::remove_all(built / ".sources");
        fs::copy(tools + "/.sources", built / ".sources", fs::copy_options::recursive);
        if (c.file) {
            std::string at = set / c.file;
            // A comment, a blank line, another valid input: what the rule sees is a change.
            std::string kind = fs::path(at).extension().string(), was = fs::exists(at) ? read_file(at) : "";
            write_file(at, kind == ".in" ? "2\n1 2\n-5 4\n" : was + (kind == ".cpp" ? "// x\n" : kind == ".yaml" ? "# x\n" : "\n"));
            if (kind == ".cpp")
                write_file((fs::path(built.path) / ".sources" / fs::path(at).stem() / fs::path(at).filename()).string(), read_file(at));
        }
        ASSERT_EQ(build().status, 0) << c.name << build();
        std::vector<std::string> args = {"--changed-since", "HEAD"};
        if (c.shard) args.insert(args.end(), {"--shard", c.shard});
        Result r = set.mutants(args);
        ASSERT_NE(r.status, 2) << c.name << r;
        json j = set.report();
        EXPECT_EQ(j["changed_since"]["whole"], json(c.whole)) << c.name << r.out;
        for (auto &s : j["sources"]) {
            std::string file = s["file"];
            bool whole = std::find(c.whole.begin(), c.whole.end(), file) != c.whole.end();
            long expected = whole ? s["all_mutants"].get<long>() : c.shard ? share[file] : 0;
            EXPECT_EQ(s["mutants"], expected) << c.name << " " << file;
        }
        std::string said = "taken whole: ";
        for (size_t i = 0; i < c.whole.size(); ++i) said += (i ? ", " : "") + c.whole[i];
        EXPECT_NE(r.out.find(c.whole.empty() ? said + "none" : said), std::string::npos) << c.name << r.out;
    }
    Result r = set.mutants({"--changed-since", "no-such-revision"});
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.err, "problemset: --changed-since no-such-revision: no such commit in the git clone of " + set.path + "\n");
}

struct Refusal {
    const char *name;
    const char *edited;  // a file of the output folder changed after the build, or none
    std::vector<std::string> args;
    const char *says;
};

// A missing package is built first, as verify builds it; one that differs from its plan is refused.
const Refusal refusals[] = {
    {"package_not_what_the_plan_makes", "sum/data/secret/one-pair.in", {}, "the package of sum in "},
    {"unknown_source", nullptr, {"--mutant", "sum/nothing.cpp:1:1"}, "no solution, judge or output validator sum/nothing.cpp"},
    {"no_such_mutant", nullptr, {"--mutant", "sum/sum_solve.cpp:1:1"}, "sum/sum_solve.cpp has no mutant 1:1"},
    {"not_an_id", nullptr, {"--mutant", "sum_solve"}, "--mutant wants FILE:LINE:N"},
};

class Refuses : public testing::TestWithParam<Refusal> {};

TEST_P(Refuses, WithOneLineAndStatus2) {
    const Refusal &c = GetParam();
    Set set;
    ASSERT_EQ(set.build().status, 0) << set.build();
    if (c.edited) write_file(set / ("out/" + std::string(c.edited)), "1\n0 0\n");
    Result r = set.mutants(c.args);
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.err.rfind(std::string("problemset: ") + c.says, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Mutants, Refuses, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

}  // namespace
