// `problemset mutants` on the fixture problem: a plan too weak to reject a mutant gets it named
// with an input that tells it apart, and that input, made a test, rejects it.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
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
};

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
    EXPECT_LT(a["equivalent"].get<int>(), b["equivalent"].get<int>()) << a << b;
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
