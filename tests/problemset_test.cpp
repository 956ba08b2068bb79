#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path source_tree = fs::path(__FILE__).parent_path().parent_path();
const std::vector<std::string> problems = {"ttt", "walk", "crossing", "tiling", "fact", "quota", "span", "power"};

void write_script(const std::string &path, const std::string &body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

Result problemset(const std::vector<std::string> &args) {
    RunOptions o;
    o.args = args;
    o.timeout = 900;
    return run(tool("problemset"), "", o);
}

// A tools folder of links to the real tools, with one of them replaced by a script.
struct FakeTools : TempDir {
    FakeTools(const std::string &name, const std::string &script) {
        for (auto &e : fs::directory_iterator(fs::path(tool("problemset")).parent_path()))
            if (e.path().filename() != name) fs::create_symlink(e.path(), fs::path(path) / e.path().filename());
        write_script(*this / name, script);
    }
};

// Every file under a folder, with its content (a link: its target).
std::map<std::string, std::string> snapshot(const fs::path &root) {
    std::map<std::string, std::string> files;
    for (auto &e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        if (e.is_symlink()) files[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file()) files[rel] = read_file(e.path());
    }
    return files;
}

// One full verify on the project's own tools, shared by the tests that read its output.
class FullRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        result = new Result(problemset({"verify", "--out", *dir / "out", "--json", *dir / "verify.json"}));
    }
    static void TearDownTestSuite() {
        delete result;
        delete dir;
    }
    static fs::path out() { return fs::path(dir->path) / "out"; }
    static TempDir *dir;
    static Result *result;
};
TempDir *FullRun::dir = nullptr;
Result *FullRun::result = nullptr;

TEST_F(FullRun, VerifyPassesAndListsEveryProblem) {
    ASSERT_EQ(result->status, 0) << *result;
    EXPECT_EQ(result->out.find("FAIL"), std::string::npos) << result->out;
    for (auto &p : problems) {
        // A table row: the name, then tests, checks and failures, the failures 0.
        std::istringstream rows(result->out);
        bool found = false;
        for (std::string line; std::getline(rows, line);) {
            std::istringstream words(line);
            std::string name;
            long tests = -1, checks = -1, failures = -1;
            if (words >> name >> tests >> checks >> failures && name == p) {
                found = true;
                EXPECT_GT(tests, 0) << line;
                EXPECT_GT(checks, tests) << line;
                EXPECT_EQ(failures, 0) << line;
            }
        }
        EXPECT_TRUE(found) << "no row for " << p << " in\n" << result->out;
    }
    std::string json = read_file(*dir / "verify.json");
    EXPECT_NE(json.find("\"ok\":true"), std::string::npos) << json;
    for (auto &p : problems) EXPECT_NE(json.find("\"name\":\"" + p + "\""), std::string::npos) << p;
}

TEST_F(FullRun, BuildTwiceWritesIdenticalFiles) {
    ASSERT_EQ(result->status, 0) << *result;
    Result again = problemset({"build", "--out", *dir / "again"});
    ASSERT_EQ(again.status, 0) << again;
    auto a = snapshot(out()), b = snapshot(*dir / "again");
    ASSERT_EQ(a.size(), b.size());
    for (auto &f : a) {
        EXPECT_EQ(f.first.find(".tmp-"), std::string::npos) << "left-over temporary file " << f.first;
        auto other = b.find(f.first);
        ASSERT_NE(other, b.end()) << f.first;
        EXPECT_TRUE(other->second == f.second) << f.first << " differs between two builds";
    }
}

TEST_F(FullRun, PackagesHoldEveryFileAndTheToolSources) {
    ASSERT_EQ(result->status, 0) << *result;
    const std::map<std::string, std::vector<std::string>> solutions = {
        {"ttt", {"ttt_reach", "ttt_rules"}}, {"walk", {"walk_count"}},         {"crossing", {"crossing_solve"}},
        {"tiling", {"tiling_dp", "tiling_rec"}}, {"fact", {"fact_table", "fact_scan"}}, {"quota", {"quota_check"}},
        {"span", {"span_extremes"}},         {"power", {"power_divide", "power_search"}}};
    for (auto &p : problems) {
        fs::path pkg = out() / p;
        for (auto f : {"problem.yaml", "problem_statement/problem.en.tex"})
            EXPECT_TRUE(fs::is_regular_file(pkg / f)) << p << " lacks " << f;
        std::vector<std::pair<fs::path, fs::path>> copies;  // package file, source file
        for (auto &s : solutions.at(p)) copies.push_back({pkg / "submissions/accepted" / (s + ".cpp"), source_tree / p / (s + ".cpp")});
        copies.push_back({pkg / "input_validators" / (p + "_validate.cpp"), source_tree / p / (p + "_validate.cpp")});
        if (p == "crossing")
            for (auto s : {"crossing_judge", "crossing_output_validator"})
                copies.push_back({pkg / "output_validators/crossing_output_validator" / (std::string(s) + ".cpp"),
                                  source_tree / p / (std::string(s) + ".cpp")});
        for (auto &c : copies) {
            ASSERT_TRUE(fs::is_regular_file(c.first)) << c.first;
            EXPECT_TRUE(read_file(c.first) == read_file(c.second)) << c.first << " is not " << c.second;
        }
        for (auto group : {"sample", "secret"}) {
            size_t tests = 0;
            for (auto &e : fs::directory_iterator(pkg / "data" / group)) {
                if (e.path().extension() != ".in") continue;
                ++tests;
                fs::path ans = e.path();
                EXPECT_TRUE(fs::is_regular_file(ans.replace_extension(".ans"))) << e.path();
            }
            EXPECT_GT(tests, 0u) << p << "/" << group;
        }
    }
    for (auto script : {"build", "run"}) {
        fs::path s = out() / "crossing/output_validators/crossing_output_validator" / script;
        ASSERT_TRUE(fs::is_regular_file(s)) << s;
        EXPECT_NE(fs::status(s).permissions() & fs::perms::owner_exec, fs::perms::none) << s;
    }
}

// The operator's way: ./tNN.run < output in the test's folder.
TEST_F(FullRun, RunNameJudgesTheAnswerInPlace) {
    ASSERT_EQ(result->status, 0) << *result;
    fs::path secret = out() / "crossing/data/secret";
    size_t judged = 0;
    for (auto &e : fs::directory_iterator(secret)) {
        if (e.path().extension() != ".run") continue;
        std::string stem = e.path().stem().string();
        RunOptions o;
        o.argv0 = "./" + stem + ".run";
        o.cwd = secret.string();
        std::string answer = read_file(secret / (stem + ".ans"));
        Result r = run(e.path().string(), answer, o);
        EXPECT_EQ(r.status, 0) << stem << r;
        EXPECT_EQ(r.out, "correct submission; time is " + answer.substr(0, answer.find('\n')) + "\n") << stem;
        ++judged;
    }
    EXPECT_GT(judged, 10u);
}

// Every stored output through the judging systems' entry point, against its stored verdict.
TEST_F(FullRun, OutputValidatorGives42ForValidAnd43ForInvalidOutputs) {
    ASSERT_EQ(result->status, 0) << *result;
    std::map<std::string, size_t> seen;
    for (auto kind : {"valid_output", "invalid_output"}) {
        for (auto &e : fs::directory_iterator(out() / "crossing/data" / kind)) {
            if (e.path().extension() != ".out") continue;
            fs::path stem = e.path();
            stem.replace_extension();
            TempDir feedback;
            RunOptions o;
            o.args = {stem.string() + ".in", stem.string() + ".ans", feedback.path};
            Result r = run(tool("crossing_output_validator"), read_file(e.path()), o);
            std::istringstream expect(read_file(stem.string() + ".expect"));
            std::string verdict;
            int status = -1;
            std::getline(expect, verdict);
            expect >> status;
            EXPECT_EQ(r.status, std::string(kind) == "valid_output" ? 42 : 43) << stem << r;
            EXPECT_EQ(status == 0, std::string(kind) == "valid_output") << stem;
            std::string message = read_file(feedback / "judgemessage.txt");
            EXPECT_EQ(message.substr(0, message.find('\n')), verdict) << stem;
            ++seen[stem.filename().string().substr(stem.filename().string().find('-') + 1)];
        }
    }
    // Every kind of faulty schedule is there.
    for (auto kind : {"optimal", "same-line", "claim", "slower", "behind", "move-a", "move-b", "mangled"})
        EXPECT_GT(seen[kind], 0u) << kind;
}

// A faulty tool in an otherwise real tools folder: verify fails and names the test.
struct Fault {
    const char *name, *tool, *script, *problems;
    std::vector<std::string> report;  // text the report must hold
};

const std::string real_tools = fs::path(tool("problemset")).parent_path().string();

const Fault faults[] = {
    {"second_solution_wrong_on_one_n", "tiling_rec", "\"$REAL/tiling_rec\" | sed 's/^41$/40/'", "tiling",
     {"FAIL tiling secret/every-n: tiling_rec differs from tiling_dp: line 7: tiling_dp '41', tiling_rec '40'"}},
    {"second_solution_bad_status", "fact_scan", "\"$REAL/fact_scan\"; exit 3", "fact",
     {"FAIL fact secret/every-year: ", "fact_scan with status 3"}},
    {"judge_accepts_everything", "crossing_judge", "cat >/dev/null; echo 'correct submission; time is 17'", "crossing",
     {"FAIL crossing invalid_output/t01-claim: crossing_judge answered 'correct submission; time is 17' with status 0"}},
    {"solution_claims_a_worse_time", "crossing_solve", "\"$REAL/crossing_solve\" | awk 'NR == 1 { $0 = $0 + 1 } 1'", "crossing",
     {"FAIL crossing sample/t01: best time in the .ans is 18, not 17"}},
    {"validator_accepts_everything", "ttt_validate", "cat >/dev/null; exit 42", "ttt",
     {"FAIL ttt invalid/cell-not-a-mark: ttt_validate ended with status 42 (43 expected)"}},
    {"refusal_becomes_success", "walk_count", "\"$REAL/walk_count\"; exit 0", "walk",
     {"FAIL walk probe/walk_count/nodes-past-limit: ended with status 0, status 2 expected"}},
};

class VerifyFault : public testing::TestWithParam<Fault> {};

TEST_P(VerifyFault, FailsAndNamesTheTest) {
    const Fault &f = GetParam();
    FakeTools fake(f.tool, "REAL='" + real_tools + "'\n" + f.script);
    TempDir out;
    Result r = problemset({"verify", "--tools", fake.path, "--out", out.path, "--problems", f.problems});
    EXPECT_EQ(r.status, 1) << r;
    for (auto &text : f.report) EXPECT_NE(r.out.find(text), std::string::npos) << "no '" << text << "' in\n" << r.out;
    EXPECT_NE(r.out.find("FAILED"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Problemset, VerifyFault, testing::ValuesIn(faults),
                         [](const testing::TestParamInfo<Fault> &i) { return std::string(i.param.name); });

TEST(Stress, ShrinksAMismatchToOneCase) {
    FakeTools fake("tiling_rec", "\"" + real_tools + "/tiling_rec\" | sed 's/^41$/40/'");
    Result r = problemset({"stress", "--tools", fake.path, "--problems", "tiling", "--seed", "7", "--rounds", "50"});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_NE(r.out.find("seed 7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("smallest input found:\n6\ntiling_dp (status 0):\n41\ntiling_rec (status 0):\n40\n"),
              std::string::npos)
        << r.out;
}

TEST(Stress, SameSeedRepeatsTheRun) {
    std::vector<std::string> args = {"stress", "--seed", "12345", "--rounds", "12", "--jobs", "3"};
    Result a = problemset(args), b = problemset(args);
    EXPECT_EQ(a.status, 0) << a;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("seed 12345\n"), std::string::npos) << a.out;
    for (auto p : {"ttt ", "tiling ", "fact ", "power "}) EXPECT_NE(a.out.find(p), std::string::npos) << p << a.out;
}

struct BadUse {
    const char *name;
    std::vector<std::string> args;
    const char *says;
};

const BadUse bad_uses[] = {
    {"no_command", {}, "no command"},
    {"unknown_command", {"judge"}, "unknown command 'judge'"},
    {"unknown_option", {"verify", "--fast"}, "unknown option '--fast'"},
    {"option_of_another_command", {"build", "--seed", "1"}, "unknown option '--seed'"},
    {"missing_value", {"build", "--out"}, "--out needs a value"},
    {"missing_tools_folder", {"verify", "--tools", "/nonexistent/tools"}, "tools folder /nonexistent/tools does not exist"},
    {"tools_folder_without_tools", {"build", "--tools", "/tmp"}, "has no tool"},
    {"unwritable_output", {"build", "--out", "/proc/problemset-out"}, "output folder /proc/problemset-out cannot be written"},
    {"unknown_problem", {"build", "--problems", "chess"}, "unknown problem 'chess'"},
    {"zero_jobs", {"verify", "--jobs", "0"}, "--jobs wants a number"},
    {"seed_not_a_number", {"stress", "--seed", "x1"}, "--seed wants a whole number"},
    {"stress_without_pairs", {"stress", "--problems", "walk"}, "two solutions"},
};

class RefusesBadUse : public testing::TestWithParam<BadUse> {};

TEST_P(RefusesBadUse, WithOneLineAndStatus2) {
    Result r = problemset(GetParam().args);
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("problemset: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Problemset, RefusesBadUse, testing::ValuesIn(bad_uses),
                         [](const testing::TestParamInfo<BadUse> &i) { return std::string(i.param.name); });

// The default output folder is relative; the judge still runs in the tests' own folders.
TEST(DefaultOutput, IsProblemsetOutInTheWorkingFolder) {
    TempDir cwd;
    RunOptions o;
    o.args = {"verify", "--problems", "crossing"};
    o.cwd = cwd.path;
    o.timeout = 900;
    Result r = run(tool("problemset"), "", o);
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_TRUE(fs::is_regular_file(cwd / "problemset-out/crossing/data/sample/t01.ans"));
}

TEST(Help, EveryCommandHasOne) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"build", "--help"}, {"verify", "--help"}, {"stress", "--help"}}) {
        Result r = problemset(args);
        EXPECT_EQ(r.status, 0) << r;
        EXPECT_EQ(r.out.rfind("usage: problemset", 0), 0u) << r.out;
    }
}

}  // namespace
