// Programs built from their sources by language: a submission dropped into a folder of the
// fixture problem is compiled, judged and packaged with no other edit, in each language the
// machine has; one that does not compile is a compile error, never a failed build.
#include "dropped.h"
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The fixture with every dropped submission whose language the machine has, verified once.
class Languages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        set_ = new TempDir;
        fs::copy(FIXTURE_DIR, set_->path, fs::copy_options::recursive);
        drop_all(set_->path);
        verify_ = new Result(problemset({"verify", "--source", set_->path, "--out", *set_ / "out", "--json", *set_ / "v.json"}));
    }
    static void TearDownTestSuite() {
        delete verify_;
        delete set_;
    }
    static json row() { return json::parse(read_file(*set_ / "v.json"))["problems"][0]; }
    static TempDir *set_;
    static Result *verify_;
};
TempDir *Languages::set_ = nullptr;
Result *Languages::verify_ = nullptr;

class Dropping : public Languages, public testing::WithParamInterface<Dropped> {};

TEST_P(Dropping, IsJudgedWithNoOtherEdit) {
    const Dropped &d = GetParam();
    if (!runs_here(d.needs)) GTEST_SKIP() << d.needs << " is not on this machine";
    ASSERT_EQ(verify_->status, 0) << *verify_;
    std::string name = fs::path(d.file).stem().string();
    EXPECT_EQ(row()["submissions"][name], d.verdict) << *verify_;
    // The package ships it where the judging systems look for it, as it stands.
    EXPECT_EQ(read_file(*set_ / ("out/sum/submissions/" + std::string(d.file))), d.source);
}

INSTANTIATE_TEST_SUITE_P(Languages, Dropping, testing::ValuesIn(dropped),
                         [](const testing::TestParamInfo<Dropped> &i) { return std::string(i.param.name); });

TEST_F(Languages, WarningsAreShownAndNotFatal) {
    if (!runs_here("gcc")) GTEST_SKIP();
    EXPECT_NE(verify_->err.find("problemset: sum: submissions/accepted/sum_c_warns.c: warnings: "), std::string::npos)
        << *verify_;
}

// timelimit gives each language's slowest accepted run and its margin against the limit.
TEST_F(Languages, TimelimitShowsEachLanguagesSlowestAcceptedRun) {
    Result r = problemset({"timelimit", "--out", *set_ / "out", "--source", set_->path});
    ASSERT_EQ(r.status, 0) << r;
    std::vector<std::pair<std::string, std::string>> languages = {{"C++17", "g++"}, {"C", "gcc"}, {"Python 3", "/usr/bin/python3"}, {"Java 17", "java"}};
    for (auto &[language, needs] : languages) {
        if (!runs_here(needs)) continue;
        std::string line = "ACCEPTED sum " + language + ": slowest ";
        size_t at = r.out.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << r.out;
        std::string rest = r.out.substr(at, r.out.find('\n', at) - at);
        EXPECT_NE(rest.find(" times under the stated 1s, "), std::string::npos) << rest;
    }
}

// Compiled once: a second verify compiles nothing and judges nothing anew; an edit of one source
// compiles that one alone.
TEST_F(Languages, AreCompiledOnceIntoTheStore) {
    auto kept = [] {
        std::set<std::string> names;
        for (auto &e : fs::directory_iterator(*set_ / "out/.cache/programs")) names.insert(e.path().filename().string());
        return names;
    };
    auto before = kept();
    EXPECT_FALSE(before.empty());
    Result again = problemset({"verify", "--source", set_->path, "--out", *set_ / "out"});
    ASSERT_EQ(again.status, 0) << again;
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(again.err.find("warnings"), std::string::npos) << again;
    write_file(*set_ / "sum/submissions/wrong_answer/sum_edited.py", "print(0)\n");
    Result edited = problemset({"verify", "--source", set_->path, "--out", *set_ / "out"});
    ASSERT_EQ(edited.status, 0) << edited;
    auto after = kept();
    EXPECT_EQ(after.size(), before.size() + 1);
    fs::remove(*set_ / "sum/submissions/wrong_answer/sum_edited.py");
}

// What does not compile is judged as the judging systems judge it: a submission's is a compile
// error with the compiler's first lines; a solution's refuses the command in one line.
struct Broken {
    const char *name, *file, *source, *says;
    int status;
};

const Broken broken[] = {
    {"cpp_submission", "submissions/wrong_answer/sum_broken.cpp", "int main() { return x; }\n",
     "FAIL sum submission/wrong_answer/sum_broken: it does not compile: sum_broken.cpp: In function 'int main()': | "
     "sum_broken.cpp:1:21: error: 'x' was not declared in this scope",
     1},
    {"python_submission", "submissions/accepted/sum_broken.py", "def (:\n",
     "FAIL sum submission/accepted/sum_broken: it does not compile: ", 1},
    {"solution", "sum_other.cpp", "int main() { return x; }\n",
     "problemset: sum: sum_other.cpp does not compile: sum_other.cpp: In function 'int main()':", 1},
    {"no_language", "submissions/accepted/sum.rs", "fn main() {}\n",
     "problemset: sum: submissions/accepted/sum.rs is in no language problemset knows (.c .cpp .cc", 2},
};

class Refusing : public testing::TestWithParam<Broken> {};

TEST_P(Refusing, NamesTheFileAndTheCompilersFirstLines) {
    TempDir set;
    fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
    std::string file = set / ("sum/" + std::string(GetParam().file));
    fs::create_directories(fs::path(file).parent_path());
    write_file(file, GetParam().source);
    Result r = problemset({"verify", "--source", set.path, "--out", set / "out", "--tools", ""});
    EXPECT_EQ(r.status, GetParam().status) << r;
    EXPECT_NE((r.out + r.err).find(GetParam().says), std::string::npos) << r;
}

INSTANTIATE_TEST_SUITE_P(Languages, Refusing, testing::ValuesIn(broken),
                         [](const testing::TestParamInfo<Broken> &i) { return std::string(i.param.name); });

// An accepted submission sets the limit as a solution does: a slow one makes it too small.
TEST(AcceptedSubmissions, HoldTheLimitToFiveTimesTheirSlowestRun) {
    if (!runs_here("/usr/bin/python3")) GTEST_SKIP();
    TempDir set;
    fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
    fs::create_directories(set / "sum/submissions/accepted");
    write_file(set / "sum/submissions/accepted/sum_py_slowish.py",
               "import sys, time\nt = time.process_time()\nwhile time.process_time() - t < 0.3: pass\n"
               "w = sys.stdin.read().split()\nfor i in range(int(w[0]) if w else 0): print(int(w[1 + 2 * i]) + int(w[2 + 2 * i]))\n");
    Result r = problemset({"verify", "--source", set.path, "--out", set / "out"});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_NE(r.out.find("FAIL sum time-limit: the limit 1s is below 5 times the slowest accepted run (sum_py_slowish on "),
              std::string::npos) << r;
}

// A set adds a language, or changes one, in problems.yaml: here one that runs a shell script.
TEST(SetLanguages, AddOrChangeOne) {
    TempDir set;
    fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
    write_file(set / "problems.yaml", read_file(set / "problems.yaml") +
                                          "languages:\n  - {id: sh, name: POSIX sh, suffixes: [.sh], run: [/bin/sh, \"{source}\"]}\n");
    write_file(set / "sum/submissions/wrong_answer/sum_sh.sh", "echo 0\n");
    Result r = problemset({"verify", "--source", set.path, "--out", set / "out", "--json", set / "v.json"});
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(json::parse(read_file(set / "v.json"))["problems"][0]["submissions"]["sum_sh"], "wrong answer on sample/one-line");

    for (auto [entry, says] : std::vector<std::pair<std::string, std::string>>{
             {"  - {id: sh, suffixes: [.sh]}\n", "problems.yaml: line 3: the language 'sh' is new: it needs its name, suffixes and run"},
             {"  - {id: c, suffixes: [c]}\n", "'c' is not a file suffix (a dot and a word)"},
             {"  - {id: c}\n  - {id: c}\n", "the language 'c' is given twice"},
             {"  - {id: c, flags: [-O3]}\n", "flags"}}) {
        write_file(set / "problems.yaml", "problems: [sum]\nlanguages:\n" + entry);
        Result bad = problemset({"verify", "--source", set.path, "--out", set / "out"});
        EXPECT_EQ(bad.status, 2) << entry << bad;
        EXPECT_NE(bad.err.find(says), std::string::npos) << entry << bad;
    }
}

}  // namespace
