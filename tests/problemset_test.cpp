/*
 * Runs the problemset command as a separate process and judges it by its exit status, its text,
 * its JSON report and the files it leaves. The FullRun tests read the output of one verify over
 * the real problems, which their suite setup makes or reuses under a file lock. The other tests
 * mostly copy a one-problem fixture, change one thing in the plan, the package or the tools
 * folder, and look for the exact message. Across them status 0 means passed, 1 means that a check
 * failed and 2 that the request was refused.
 */
#include "hog.h"
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Two steps up from this source file, out of tests/ and into the root. The path is the one the
// compiler was given, so it must still resolve when the test runs.
const fs::path source_tree = fs::path(__FILE__).parent_path().parent_path();
// Each name is also a folder under the source tree and the start of its validator's name, as in
// ttt/ttt_validate.cpp. A problem left out of this list is not looked at by the FullRun tests that
// loop over it.
const std::vector<std::string> problems = {"ttt", "walk", "crossing", "tiling", "fact", "quota", "span", "power"};
// The folder the problemset program itself stands in. Fake tools folders link into it, and tests
// pass it as --tools where no tool is replaced.
const std::string real_tools = fs::path(tool("problemset")).parent_path().string();

// A submission that holds memory is this test program (PROBLEMSET_TEST_HOG=N: N MiB).
const bool hog = hold_memory_when_asked("PROBLEMSET_TEST_HOG");

// The temporary stream closes at the end of its statement, so the script is complete before it can
// be started. The permissions are set afterwards because a newly created file has no execute bit.
void write_script(const std::string &path, const std::string &body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A tools folder of links to the real tools, with one of them replaced by a script that may
// call the real one as "$REAL/name".
struct FakeTools : TempDir {
    // The replaced tool must not be linked: writing the script through such a link would overwrite
    // the real program. The hidden .sources folder is linked like the tools, so their build
    // records stay visible in the fake folder.
    FakeTools(const std::string &name, const std::string &script) {
        for (auto &e : fs::directory_iterator(real_tools))
            if (e.path().filename() != name) fs::create_symlink(e.path(), fs::path(path) / e.path().filename());
        write_script(*this / name, "REAL='" + real_tools + "'\n" + script);
    }
    // Records `source` as what `program` was built from, as linking a tool does: a program the
    // real build does not know is refused without it.
    void keep_source(const std::string &program, const fs::path &source) const {
        fs::path kept = *this / ".sources";
        // On a new FakeTools this entry is a link to the real .sources. Removing it takes away the
        // link and not the folder behind it, and the copy made next is private, so the record
        // added below never reaches the real tools folder.
        fs::remove(kept);
        if (!fs::exists(kept)) fs::copy(real_tools + "/.sources", kept, fs::copy_options::recursive);
        fs::create_directories(kept / program);
        fs::copy_file(source, kept / program / source.filename(), fs::copy_options::overwrite_existing);
    }
};

// A copy of the fixture set (one tiny problem) that a test may change.
struct Fixture : TempDir {
    Fixture() { fs::copy(FIXTURE_DIR, path, fs::copy_options::recursive); }
    std::string plan() const { return *this / "sum/plan.yaml"; }
    void edit_plan(const std::string &from, const std::string &to) const { edit("sum/plan.yaml", from, to); }
    void edit(const std::string &file, const std::string &from, const std::string &to) const {
        // Replaces the first occurrence only, so `from` must be long enough to pick the right
        // place. Text that is not found fails the test, which shows at once when the fixture and a
        // table row no longer fit together; the assertion leaves this helper, not the calling
        // test.
        std::string p = read_file(*this / file);
        size_t at = p.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        write_file(*this / file, p.replace(at, from.size(), to));
    }
};

// Every file under a folder, with its content (a link: its target).
std::map<std::string, std::string> snapshot(const fs::path &root, bool with_hidden = true) {
    // Keys are paths relative to the root, so snapshots of two different folders can be compared
    // directly. A root that does not exist gives an empty map, the same as an empty folder, and
    // folders themselves are not recorded.
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (auto &e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        // Looks at the first character of the whole relative path, so it skips hidden entries at
        // the top alone: .work/sum/written is left out, while sum/.timelimit is kept.
        if (!with_hidden && rel[0] == '.') continue;
        // The link test comes first because is_regular_file follows links; in the other order a
        // link to a file would be recorded as that file's content.
        if (e.is_symlink()) files[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file()) files[rel] = read_file(e.path());
    }
    return files;
}

json json_of(const std::string &path) { return json::parse(read_file(path)); }

// The problem's object in a verify report.
json problem_of(const json &report, const std::string &name) {
    for (auto &p : report["problems"])
        if (p["name"] == name) return p;
    // A problem that is not in the report gives null. Comparing a member of it with a number then
    // fails, but empty() on null is true, so callers that check for empty lists have to rule out
    // null first.
    return json();
}

std::string sha256(const fs::path &file) {
    RunOptions o;
    o.args = {file.string()};
    Result r = run("/usr/bin/sha256sum", "", o);
    // sha256sum prints the hash, a space and the file name; the part before the first space is the
    // hash.
    return r.out.substr(0, r.out.find(' '));
}

// One full verify of the whole set, shared by the tests that read its output. CTest runs each
// test in a process of its own: the first one verifies into a folder of the build, under a
// lock, and the others read what it left, unless a tool has changed since.
class FullRun : public testing::Test {
protected:
    // Sets up the folder once per process. The exclusive lock is taken before the time stamps are
    // looked at, so of several processes started together one runs verify while the others wait,
    // and then find its result up to date.
    static void SetUpTestSuite() {
        fs::path shared = fs::path(real_tools).parent_path() / "problemset-test-run";
        fs::create_directories(shared);
        // O_CLOEXEC matters for the lock: a flock belongs to the open file, so a child process
        // that inherited the descriptor could keep it held after this process has gone.
        int lock = open((shared / "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        // The age of this file stands for the age of the whole result. It is written last, so a
        // run that was broken off leaves it absent or still older than the inputs, and the next
        // process starts again.
        fs::path done = shared / "done";
        auto newest = fs::file_time_type::min();  // the clock's epoch is not the oldest time
        // Replacing any program in the tools folder makes the stored result stale, and so does a
        // change to a file in one of the problem folders, looked at next.
        for (auto &e : fs::directory_iterator(real_tools)) newest = std::max(newest, fs::last_write_time(e.path()));
        for (auto &p : problems)  // the plans, tests and package files of the folders
            for (auto &e : fs::recursive_directory_iterator(source_tree / p)) newest = std::max(newest, fs::last_write_time(e.path()));
        result = new Result;
        if (!fs::exists(done) || fs::last_write_time(done) < newest) {
            // Clears the packages and kept results of the earlier run, so this verify starts from
            // nothing and the tests see no file that the present plans do not make.
            fs::remove_all(shared / "out");
            *result = problemset({"verify", "--out", shared / "out", "--json", shared / "verify.json"});
            // Both streams and the status are stored, so another process can rebuild the same
            // Result. A failed verify is stored too: it is not repeated, and each test then stops
            // at its own check of the status.
            write_file((shared / "stdout").string(), result->out);
            write_file((shared / "stderr").string(), result->err);
            write_file(done.string(), std::to_string(result->status) + "\n");
        } else {
            result->out = read_file(shared / "stdout");
            result->err = read_file(shared / "stderr");
            result->status = std::stoi(read_file(done));
        }
        // Held until the process ends: no other process rebuilds the folder while this one reads it.
        flock(lock, LOCK_SH);
        // Written once here and read by the tests of the suite. The folder is shared between
        // processes, so a test that needs files of its own puts them in scratch.
        dir = new fs::path(shared);
        scratch = new TempDir;
    }
    // A setup that stopped at an assertion leaves some of these pointers null, and deleting a null
    // pointer does nothing.
    static void TearDownTestSuite() {
        delete result;
        delete dir;
        delete scratch;
    }
    static fs::path out() { return *dir / "out"; }
    static fs::path *dir;
    static TempDir *scratch;  // this process's own files
    static Result *result;
};
fs::path *FullRun::dir = nullptr;
TempDir *FullRun::scratch = nullptr;
Result *FullRun::result = nullptr;

TEST_F(FullRun, VerifyPassesAndReportsEveryProblem) {
    // Stops here on a failed run and prints its whole output, since the checks below would only
    // repeat the failure in a less readable form.
    ASSERT_EQ(result->status, 0) << *result;
    EXPECT_EQ(result->out.find("FAIL"), std::string::npos) << result->out;
    json report = json_of((*dir / "verify.json").string());
    EXPECT_EQ(report["ok"], true);
    EXPECT_TRUE(report["failures"].empty()) << report["failures"];
    for (auto &p : problems) {
        json row = problem_of(report, p);
        // Has to come before the checks for empty lists: on a null row they would pass although
        // the problem was never reported.
        ASSERT_FALSE(row.is_null()) << p;
        EXPECT_GT(row["tests"].get<int>(), 0) << p;
        EXPECT_GT(row["checks"].get<int>(), row["tests"].get<int>()) << p;
        EXPECT_EQ(row["failures"], 0) << p;
        EXPECT_TRUE(row["unreached_bounds"].empty()) << p << row["unreached_bounds"];
        EXPECT_TRUE(row["warnings"].empty()) << p << row["warnings"];
        // Every wrong submission is caught by the data; those of accepted/ pass.
        std::set<std::string> accepted;
        // The report names submissions by program, without an extension, so the files of accepted/
        // are collected by their stems to match its keys.
        for (auto &e : fs::directory_iterator(source_tree / p / "submissions", fs::directory_options::skip_permission_denied))
            if (e.path().filename() == "accepted")
                for (auto &f : fs::directory_iterator(e.path())) accepted.insert(f.path().stem().string());
        // Comparing two truth values checks both directions at once: a submission from accepted/
        // that is rejected fails, and so does one from another folder that is accepted.
        for (auto &s : row["submissions"].items())
            EXPECT_EQ(s.value() == "accepted", accepted.count(s.key()) == 1) << s.key() << ": " << s.value();
    }
}

TEST_F(FullRun, PackagesHoldTheTestsTheyHeldBefore) {
    ASSERT_EQ(result->status, 0) << *result;
    std::ifstream list(source_tree / "tests/package-tests.sha256");
    size_t seen = 0;
    for (std::string hash, name; list >> hash >> name; ++seen) {
        std::string problem = name.substr(0, name.find('/'));
        fs::path file = out() / problem / "data" / name.substr(problem.size() + 1);
        ASSERT_TRUE(fs::is_regular_file(file)) << name;
        EXPECT_EQ(sha256(file), hash) << name;
    }
    // If the list could not be opened the loop would run zero times and find nothing wrong. The
    // lower bound turns a lost or shortened list into a failure.
    EXPECT_GT(seen, 200u);
}

// A test of no cases is a test like any other: its answer is empty, verify passes it, and it
// stops a submission that reads a case it was not given.
TEST_F(FullRun, ZeroCaseTestsHaveEmptyAnswers) {
    ASSERT_EQ(result->status, 0) << *result;
    // A null submission means that only the input and the answer of the test are checked; with a
    // submission given, its verdict must name this very test as the one that stopped it.
    struct Case { const char *problem, *test, *submission, *verdict; };
    const Case cases[] = {
        {"ttt", "no-boards", "ttt_rte_first_board_read", "crash on secret/no-boards"},
        {"fact", "no-years", "fact_wa_first_year_read", "wrong answer on secret/no-years"},
        {"quota", "no-cases", nullptr, nullptr},
        {"span", "no-cases", nullptr, nullptr},
        {"power", "no-values", nullptr, nullptr},
    };
    json report = json_of((*dir / "verify.json").string());
    for (auto &c : cases) {
        fs::path stem = out() / c.problem / "data/secret" / c.test;
        // The whole input is one zero: for power it is the mark that ends the input, so no value
        // comes before it, and for the others a count with no case after it.
        EXPECT_EQ(read_file(stem.string() + ".in"), "0\n") << stem;
        // Asserted first because file_size throws on a file that does not exist, which would end
        // the test without trying the other problems.
        ASSERT_TRUE(fs::is_regular_file(stem.string() + ".ans")) << stem;
        EXPECT_EQ(fs::file_size(stem.string() + ".ans"), 0u) << stem;
        if (c.submission) {
            EXPECT_EQ(problem_of(report, c.problem)["submissions"][c.submission], c.verdict) << c.problem;
        }
    }
}

TEST_F(FullRun, BuildTwiceWritesIdenticalPackages) {
    ASSERT_EQ(result->status, 0) << *result;
    // The first set of packages was written by verify and this one by build, so the comparison
    // also holds the two commands to the same bytes.
    Result again = problemset({"build", "--out", *scratch / "again"});
    ASSERT_EQ(again.status, 0) << again;
    for (auto &p : problems) {
        auto a = snapshot(out() / p), b = snapshot(fs::path(*scratch / "again") / p);
        // Equal counts, together with the search below for each file of one side in the other,
        // prove that both sides hold the same set of files.
        ASSERT_EQ(a.size(), b.size()) << p;
        for (auto &f : a) {
            EXPECT_EQ(f.first.find(".tmp-"), std::string::npos) << "left-over temporary file " << f.first;
            auto other = b.find(f.first);
            ASSERT_NE(other, b.end()) << f.first;
            // A plain truth value, because EXPECT_EQ would print the full content of both files on
            // a difference, and test data can be long. The message names the file instead.
            EXPECT_TRUE(other->second == f.second) << p << "/" << f.first << " differs between two builds";
        }
    }
}

// A legacy package: only sample and secret under data/, no links, the sources of the folder.
TEST_F(FullRun, LegacyPackagesHoldOnlyWhatTheFormatAllows) {
    ASSERT_EQ(result->status, 0) << *result;
    for (auto &p : problems) {
        fs::path pkg = out() / p;
        for (auto f : {"problem.yaml", "problem_statement/problem.en.tex", ".timelimit"})
            EXPECT_TRUE(fs::is_regular_file(pkg / f)) << p << " lacks " << f;
        std::set<std::string> groups;
        for (auto &e : fs::directory_iterator(pkg / "data")) groups.insert(e.path().filename().string());
        // Comparing whole sets catches a group too many as well as one too few.
        EXPECT_EQ(groups, (std::set<std::string>{"sample", "secret"})) << p;
        for (auto &e : fs::recursive_directory_iterator(pkg)) {
            EXPECT_FALSE(e.is_symlink()) << e.path();
            std::string ext = e.path().extension().string();
            // The rule on extensions holds under data/ alone; sources, statements and settings
            // elsewhere in the package have other endings.
            if (e.is_regular_file() && fs::relative(e.path(), pkg).string().rfind("data/", 0) == 0) {
                EXPECT_TRUE(ext == ".in" || ext == ".ans") << e.path();
            }
        }
        std::string validator = p + "_validate";
        // The package ships the validator's source together with the header it includes. Both must
        // be byte for byte those of the source tree, so what a judging system compiles is what was
        // tested here.
        fs::path v = pkg / "input_validators" / validator;
        EXPECT_TRUE(read_file(v / (validator + ".cpp")) == read_file(source_tree / p / (validator + ".cpp"))) << p;
        EXPECT_TRUE(read_file(v / "validate.h") == read_file(source_tree / "include/validate.h")) << p;
        // The legacy format is recognised by the absence of a version key, so the check is that
        // the key is not there, not that it has some value.
        std::string yaml = read_file(pkg / "problem.yaml");
        EXPECT_NE(yaml.find("uuid: "), std::string::npos) << yaml;
        EXPECT_EQ(yaml.find("problem_format_version"), std::string::npos) << yaml;
    }
    for (auto script : {"build", "run"}) {
        // crossing is judged by a program of its own, which the package ships with two scripts.
        // They are started directly, so copying them without the owner's execute bit would break
        // the package.
        fs::path s = out() / "crossing/output_validators/crossing_output_validator" / script;
        ASSERT_TRUE(fs::is_regular_file(s)) << s;
        EXPECT_NE(fs::status(s).permissions() & fs::perms::owner_exec, fs::perms::none) << s;
    }
}

// The operator's way: ./tNN.run < output in the judge's working folder.
TEST_F(FullRun, RunNameJudgesEveryAnswerInTheWorkingFolder) {
    ASSERT_EQ(result->status, 0) << *result;
    fs::path judge = out() / ".work/crossing/judge";
    size_t judged = 0;
    for (auto group : {"sample", "secret"})
        for (auto &e : fs::directory_iterator(out() / "crossing/data" / group)) {
            if (e.path().extension() != ".ans") continue;
            std::string stem = e.path().stem().string();
            RunOptions o;
            // No argument says which test is being judged. The program is started under a name
            // such as ./t01.run, in the folder that holds the files of the tests, and works out
            // the rest from there.
            o.argv0 = "./" + stem + ".run";
            o.cwd = judge.string();
            std::string answer = read_file(e.path());
            Result r = run(tool("crossing_judge"), answer, o);
            EXPECT_EQ(r.status, 0) << stem << r;
            // The first line of an answer is the best time. An answer that starts with 17 must be
            // met with "correct submission; time is 17".
            EXPECT_EQ(r.out, "correct submission; time is " + answer.substr(0, answer.find('\n')) + "\n") << stem;
            ++judged;
        }
    EXPECT_GT(judged, 10u);
}

// Every stored output through the judging systems' entry point, against its stored verdict.
TEST_F(FullRun, OutputValidatorGivesEveryStoredOutputItsVerdict) {
    ASSERT_EQ(result->status, 0) << *result;
    std::map<std::string, size_t> seen;
    for (auto &e : fs::directory_iterator(out() / ".work/crossing/outputs")) {
        if (e.path().extension() != ".out") continue;
        fs::path stem = e.path();
        // Removes the .out ending, which leaves the common start of four files: the input, the
        // answer, the output to judge and the .expect file with its verdict.
        stem.replace_extension();
        TempDir feedback;
        RunOptions o;
        o.args = {stem.string() + ".in", stem.string() + ".ans", feedback.path};
        Result r = run(tool("crossing_output_validator"), read_file(e.path()), o);
        std::istringstream expect(read_file(stem.string() + ".expect"));
        std::string verdict;
        int judge = -1, validator = -1;
        // An .expect file holds the verdict's text on its first line and then two numbers: the
        // status expected of crossing_judge and the one expected of the output validator, where 42
        // means accepted.
        std::getline(expect, verdict);
        expect >> judge >> validator;
        EXPECT_EQ(r.status, validator) << stem << r;
        std::string message = read_file(feedback / "judgemessage.txt");
        // crossing_judge says accepted with 0 and the validator with 42. The texts are compared
        // only where both come to the same decision, since an output they judge differently cannot
        // carry one verdict for both.
        if ((judge == 0) == (validator == 42)) {
            EXPECT_EQ(message.substr(0, message.find('\n')), verdict) << stem;
        }
        // The kind is what follows the first dash: slowest_pair_trip-behind gives "behind", and a
        // kind with dashes of its own, such as same-line, stays whole. The test's name must
        // therefore hold no dash.
        std::string kind = stem.filename().string();
        ++seen[kind.substr(kind.find('-') + 1)];
    }
    // Guards against outputs that are no longer generated. Asking the map for a kind it lacks
    // creates a count of zero, which fails the check.
    for (auto kind : {"optimal", "same-line", "claim", "slower", "behind", "move-a", "move-b", "mangled", "layout-word",
                      "layout-three", "signs", "spaced", "crlf", "unended", "blank-line", "blank-after-claim",
                      "sign-alone", "negative", "past-101", "huge-claim", "line-of-999", "line-of-1000",
                      "same-line-three", "cr-inside", "control-char", "sign-tab", "crlf-unended", "empty",
                      "hash-claim", "sign-apart-claim", "negative-claim", "claim-64-bit", "claim-past-64-bit",
                      "blank-before-claim", "wide-claim", "wrap-32", "negative-wrap-32", "past-101-far",
                      "past-101-far-b", "comment", "tilde", "del", "high-byte", "cr-tab", "joined-plus",
                      "sign-after-one"})
        EXPECT_GT(seen[kind], 0u) << kind;
}

TEST_F(FullRun, SecondVerifyReusesEveryRun) {
    ASSERT_EQ(result->status, 0) << *result;
    // Runs in the same output folder, where the results of the first verify are kept. The report
    // goes to scratch so that the shared verify.json stays that of the first run.
    Result again = problemset({"verify", "--out", out(), "--json", *scratch / "warm.json"});
    ASSERT_EQ(again.status, 0) << again;
    json warm = json_of(*scratch / "warm.json");
    for (auto &p : problems) {
        EXPECT_EQ(problem_of(warm, p)["runs"], 0) << p;
        EXPECT_GT(problem_of(warm, p)["reused"].get<int>(), 0) << p;
    }
    EXPECT_EQ(json_of((*dir / "verify.json").string())["problems"].size(), warm["problems"].size());
}

// A slow submission's next tests run ahead of its walk, but its verdict is still its first
// failing test in package order: here every-pair, where it runs past the limit, though one-pair,
// two tests on, ends it at once with a crash.
TEST(SlowSubmissions, AreJudgedInPackageOrderWhateverRunsAhead) {
    Fixture set;
    fs::create_directories(set / "sum/submissions/time_limit_exceeded");
    // The program tells the tests apart by their count. With a and b from -10 to 10 the test
    // every-pair has 21 * 21 = 441 pairs and never ends; one-pair has a count of 1 and aborts; the
    // others are solved correctly. The volatile counter keeps the compiler from removing the
    // endless loop.
    write_file(set / "sum/submissions/time_limit_exceeded/sum_tle_then_crash.cpp",
               "#include <cstdio>\n#include <cstdlib>\nint main() {\n    int n = 0;\n    if (std::scanf(\"%d\", &n) != 1) return 0;\n"
               "    if (n == 1) std::abort();\n    for (volatile unsigned long i = 0; n == 441; ++i) {\n    }\n"
               "    for (long long a, b; n-- > 0 && std::scanf(\"%lld %lld\", &a, &b) == 2;) std::printf(\"%lld\\n\", a + b);\n}\n");
    TempDir out;
    // Several jobs are needed for this: on a single one there would be no room for one-pair to run
    // while every-pair is still being timed.
    Result r = problemset({"verify", "--source", set.path, "--out", out.path, "--jobs", "4", "--json", out / "v.json"});
    EXPECT_EQ(r.status, 0) << r;
    json row = json_of(out / "v.json")["problems"][0];
    EXPECT_EQ(row["submissions"]["sum_tle_then_crash"], "past the limit on secret/every-pair") << r;
    // Its results are those of its walk: none past its first failing test.
    for (auto &t : row["results"])
        if (t["program"] == "sum_tle_then_crash") {
            EXPECT_NE(t["test"], "secret/one-pair") << t;
        }
}

// A faulty tool in an otherwise real tools folder: verify fails and names the test.
struct Fault {
    // `problems` limits verify to the one problem the tool belongs to. `report` holds several
    // pieces where the text between them may change, such as the name of the first failing test
    // for fact_scan.
    const char *name, *tool, *script, *problems;
    std::vector<std::string> report;  // text the report must hold
};

// The scripts alter as little as they can. The sed command changes only a line that is exactly 41,
// the awk command adds one to the first line and so turns a time of 14 into 15, and "exit" after
// the real program keeps its output but changes its status. Where the whole program is swapped for
// a right one, what must be reported is that a wrong submission passes.
const Fault faults[] = {
    {"second_solution_wrong_on_one_n", "tiling_rec", "\"$REAL/tiling_rec\" | sed 's/^41$/40/'", "tiling",
     {"FAIL tiling secret/every-n: tiling_rec differs from tiling_dp: line 7: tiling_dp '41', tiling_rec '40'"}},
    {"second_solution_bad_status", "fact_scan", "\"$REAL/fact_scan\"; exit 3", "fact",
     {"FAIL fact ", ": fact_scan ended with status 3"}},
    {"judge_accepts_everything", "crossing_judge", "cat >/dev/null; echo 'correct submission; time is 17'", "crossing",
     {"FAIL crossing outputs/slowest_pair_trip-behind: crossing_judge answered 'correct submission; time is 17' with "
      "status 0"}},
    {"solution_claims_a_worse_time", "crossing_solve", "\"$REAL/crossing_solve\" | awk 'NR == 1 { $0 = $0 + 1 } 1'", "crossing",
     {"FAIL crossing outputs/slowest_pair_trip-claim: crossing_judge answered 'total time:  judge 15 calculated 14' "
      "with status 1, expected 'total time:  judge 14 submission 15' with status 1"}},
    {"validator_accepts_everything", "ttt_validate", "cat >/dev/null; exit 42", "ttt",
     {"FAIL ttt invalid/cell-not-a-mark: ttt_validate ended with status 42 (43 expected)"}},
    {"refusal_becomes_success", "walk_count", "\"$REAL/walk_count\"; exit 0", "walk",
     {"FAIL walk probe/walk_count/nodes-past-limit: ended with status 0, status 2 expected"}},
    {"wrong_submission_passes", "walk_wa_hops", "exec \"$REAL/walk_count\"", "walk",
     {"FAIL walk submission/wrong_answer/walk_wa_hops: passes every test"}},
    {"slow_submission_is_fast", "tiling_tle_no_memo", "exec \"$REAL/tiling_dp\"", "tiling",
     {"FAIL tiling submission/time_limit_exceeded/tiling_tle_no_memo: passes every test"}},
};

class VerifyFault : public testing::TestWithParam<Fault> {};

TEST_P(VerifyFault, FailsAndNamesTheTest) {
    const Fault &f = GetParam();
    FakeTools fake(f.tool, f.script);
    TempDir out;
    // No --source is given, so these are the real problems. The output folder is new for each row,
    // so no kept result of a good run can hide the replaced tool.
    Result r = problemset({"verify", "--tools", fake.path, "--out", out.path, "--problems", f.problems});
    EXPECT_EQ(r.status, 1) << r;
    for (auto &text : f.report) EXPECT_NE(r.out.find(text), std::string::npos) << "no '" << text << "' in\n" << r.out;
    EXPECT_NE(r.out.find("FAILED"), std::string::npos) << r.out;
}

// The last argument names each test after its row. GoogleTest wants such names unique and made of
// letters, digits and underscores, so the name members of the tables in this file have to keep to
// that.
INSTANTIATE_TEST_SUITE_P(Problemset, VerifyFault, testing::ValuesIn(faults),
                         [](const testing::TestParamInfo<Fault> &i) { return std::string(i.param.name); });

// A slow submission past twice the limit of 1 s, but not by the margin that a judging machine
// 1.5 times faster needs: rejected as it should be, and warned of.
TEST(SlowSubmission, JustPastTwiceTheLimitIsWarnedOf) {
    // The script counts its own user and system time, so a loaded machine does not shorten the
    // work. It stops at 2.5 s: above twice the limit, 2 s, so it is rejected, but 2.5 / 1.5 is
    // about 1.67 s, which would be within it. From 3 s on there would be nothing to warn of.
    FakeTools fake("tiling_tle_no_memo", "exec perl -e 'while ((times)[0] + (times)[1] < 2.5) { for (1 .. 100000) {} }'");
    TempDir out;
    Result r = problemset({"verify", "--tools", fake.path, "--out", out.path, "--problems", "tiling", "--json", out / "v.json"});
    EXPECT_EQ(r.status, 0) << r;
    // The warning is looked for in two parts, because the digits after 2.5 differ from run to run.
    for (const char *text : {"SUBMISSION tiling tiling_tle_no_memo: past the limit on sample/small\n",
                             "WARN tiling tiling_tle_no_memo: on sample/small it ends in 2.5",
                             "s, within 1.5 times twice the limit (2s): on a machine 1.5 times faster it would end within twice "
                             "the limit\n"})
        EXPECT_NE(r.out.find(text), std::string::npos) << "no '" << text << "' in\n" << r.out;
    EXPECT_EQ(problem_of(json_of(out / "v.json"), "tiling")["warnings"].size(), 1u);
}

// The fixture problem end to end: nothing in the command knows it.
TEST(FixtureProblem, BuildsVerifiesAndStresses) {
    Fixture set;
    TempDir out;
    Result b = problemset({"build", "--source", set.path, "--out", out.path});
    ASSERT_EQ(b.status, 0) << b;
    EXPECT_TRUE(fs::is_regular_file(out / "sum/data/secret/random.in"));
    // Works on the folder that build has just filled, so this also shows that verify accepts a
    // package as build writes it.
    Result v = problemset({"verify", "--source", set.path, "--out", out.path, "--json", out / "v.json"});
    ASSERT_EQ(v.status, 0) << v;
    json report = json_of(out / "v.json");
    EXPECT_EQ(problem_of(report, "sum")["failures"], 0);
    EXPECT_EQ(problem_of(report, "sum")["submissions"]["sum_wa_one_short"], "wrong answer on sample/one-line");
    // A fixed seed and a fixed number of rounds make this the same work each time. The output must
    // name the two solutions that were compared with each other.
    Result s = problemset({"stress", "--source", set.path, "--seed", "3", "--rounds", "8"});
    EXPECT_EQ(s.status, 0) << s;
    EXPECT_NE(s.out.find("sum_solve = sum_other"), std::string::npos) << s.out;
}

// Tests that hold only the least values: every limit's upper end is listed, no lower one.
TEST(FixtureProblem, LimitsReachedOnlyAtTheirLowerEndAreListed) {
    Fixture set;
    set.edit_plan("  - {name: one-line, group: sample, file: tests/one-line.in}\n"
                  "  - {name: random, group: secret, generate: [sum_gen, --seed, sum-random, --count, \"500\"]}\n"
                  "  - {name: every-pair, group: secret, generate: [sum_gen, --every]}\n"
                  "  - {name: one-pair, group: secret, input: \"1\\n7 -7\\n\"}\n",
                  "  - {name: least, group: sample, input: \"2\\n1 2\\n-10 -10\\n\"}\n"
                  "  - {name: one-pair, group: secret, input: \"1\\n-10 -10\\n\"}\n");
    // The edit above removed the test every-pair, so the line that names it as covering the domain
    // has to go as well.
    set.edit_plan("domain: [every-pair]\n", "");
    TempDir out;
    Result v = problemset({"verify", "--source", set.path, "--out", out.path, "--json", out / "v.json"});
    // A limit that no test reaches counts as a failure of verify, not as a remark.
    EXPECT_EQ(v.status, 1) << v;
    json row = problem_of(json_of(out / "v.json"), "sum");
    std::set<std::string> listed;
    for (auto &u : row["unreached_bounds"])
        listed.insert(u["limit"].get<std::string>() + " " + u["end"].get<std::string>());
    // The values left are a in {1, -10} and b in {2, -10}, with counts of 2 and 1. The lower ends
    // -10, -10 and 1 are reached, so exactly the three upper ends remain; the nearest count to 500
    // is 2.
    EXPECT_EQ(listed, (std::set<std::string>{"a upper", "b upper", "pair count upper"}));
    EXPECT_NE(v.out.find("BOUND sum pair count: upper end 500 not reached (nearest 2)"), std::string::npos) << v.out;
}

// A solution that burns over half a second of CPU on every test outgrows the fixture's 1 s limit:
// verify times its slowest run again alone before it says so, and then says so.
TEST(FixtureProblem, TimeLimitBelowFiveTimesTheSlowestRunIsReported) {
    Fixture set;
    // The loop burns CPU time before the right answer is printed, so the solution stays correct
    // and only its time changes. Five times the slowest run must fit in the limit of 1 s, which
    // allows 0.2 s; half a second is well past that on any test.
    FakeTools fake("sum_solve", "awk 'BEGIN { for (i = 0; i < 20000000; i++) s += i }'; exec \"$REAL/sum_solve\"");
    TempDir out;
    Result v = problemset({"verify", "--source", set.path, "--tools", fake.path, "--out", out.path});
    EXPECT_EQ(v.status, 1) << v;
    // The text stops before the test's name, since which test comes out slowest may differ from
    // run to run.
    EXPECT_NE(v.out.find("FAIL sum time-limit: the limit 1s is below 5 times the slowest accepted run (sum_solve on "),
              std::string::npos)
        << v.out;
}

// Two solutions that differ on the sums ending in 7: the shrunk input is one small pair.
TEST(FixtureProblem, StressShrinksAPlantedDifferenceToOnePair) {
    Fixture set;
    // Changes the last digit of lines that end in 7, so the two solutions differ on the sums 7,
    // 17, -7 and -17 and agree on the others.
    FakeTools fake("sum_other", "\"$REAL/sum_other\" | sed 's/7$/8/'");
    Result r = problemset({"stress", "--source", set.path, "--tools", fake.path, "--seed", "11", "--rounds", "20",
                           "--json", set / "stress.json"});
    ASSERT_EQ(r.status, 1) << r;
    json j = json_of(set / "stress.json");
    std::string input = j["mismatch"]["input"];
    std::istringstream in(input);
    int n = 0, a = 0, b = 0;
    ASSERT_TRUE(in >> n >> a >> b) << input;
    EXPECT_EQ(n, 1) << input;
    // One line for the count and one for the single pair: nothing is left over from the larger
    // input the difference was first seen in.
    EXPECT_EQ(std::count(input.begin(), input.end(), '\n'), 2) << input;
    // The remainder takes the sign of the sum in C++, so -17 % 10 is -7. The absolute value lets
    // one check cover both signs.
    EXPECT_EQ(std::abs((a + b) % 10), 7) << input;
    EXPECT_LE(std::abs(a) + std::abs(b), 17) << "not shrunk: " << input;
    EXPECT_NE(r.out.find("repeat with: problemset stress --seed 11 --rounds"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sum_other (status 0):\n"), std::string::npos) << r.out;
}

TEST(FixtureProblem, BothFormatsAreWrittenAsTheirVersionsAsk) {
    Fixture set;
    TempDir out;
    Result b = problemset({"build", "--source", set.path, "--out", out.path, "--format", "2025-09"});
    ASSERT_EQ(b.status, 0) << b;
    std::string yaml = read_file(out / "sum/problem.yaml");
    EXPECT_NE(yaml.find("problem_format_version: 2025-09"), std::string::npos) << yaml;
    EXPECT_NE(yaml.find("credits: "), std::string::npos) << yaml;
    EXPECT_NE(yaml.find("time_limit: 1"), std::string::npos) << yaml;
    EXPECT_TRUE(fs::is_regular_file(out / "sum/statement/problem.en.tex"));
    EXPECT_FALSE(fs::exists(out / "sum/problem_statement"));
    EXPECT_FALSE(fs::exists(out / "sum/.timelimit")) << "the 2025-09 format states the limit in problem.yaml alone";
    // This format has a group for inputs that must be refused. They have no right answer, so an
    // .ans file beside one would be a mistake in itself.
    for (auto name : {"no-final-newline", "letter", "count-too-large", "count-zero"}) {
        EXPECT_TRUE(fs::is_regular_file(out / ("sum/data/invalid_input/" + std::string(name) + ".in"))) << name;
        EXPECT_FALSE(fs::exists(out / ("sum/data/invalid_input/" + std::string(name) + ".ans"))) << name;
    }
    Result v = problemset({"verify", "--source", set.path, "--out", out.path, "--format", "2025-09"});
    EXPECT_EQ(v.status, 0) << v;
    // Checked as the other format, it is one failure that says how to write it anew.
    Result other = problemset({"verify", "--source", set.path, "--out", out.path});
    EXPECT_EQ(other.status, 1) << other;
    EXPECT_NE(other.out.find("FAIL sum package: is a package of the 2025-09 format, not legacy: problemset build --out "),
              std::string::npos) << other.out;
    size_t fails = 0;
    // Steps one character past each match to find the next. The space in the pattern keeps the
    // closing word FAILED from being counted. One failure is wanted here, not one for each file
    // that differs between the formats.
    for (size_t at = 0; (at = other.out.find("FAIL ", at)) != std::string::npos; ++at) ++fails;
    EXPECT_EQ(fails, 1u) << other.out;
}

// A plan is untrusted input: each fault is refused with its line, and nothing is written.
struct BrokenPlan {
    // An empty `from` leaves the files as they are, for rows where a replaced tool is the fault.
    // `says` includes the line number in the edited file, so adding or removing a line in the
    // fixture's plan shifts the numbers in many rows.
    const char *name, *from, *to;
    const char *fake_tool, *fake_script;  // a tool replaced for the run, or none
    const char *says;
    // Rows that leave out the last member edit the plan; the three about validator flags name
    // problem.yaml instead.
    const char *file = "sum/plan.yaml";   // the file edited
};

const BrokenPlan broken_plans[] = {
    {"yaml_syntax", "tests:\n", "tests: [\n", nullptr, nullptr, "sum/plan.yaml: line "},
    {"unknown_key", "generators:", "colours: [red]\ngenerators:", nullptr, nullptr, "sum/plan.yaml: line 3: unknown key 'colours'"},
    {"name_with_slash", "name: one-pair,", "name: ../one-pair,", nullptr, nullptr, "sum/plan.yaml: line 8: test name '../one-pair' is not a plain file name"},
    {"name_with_leading_dot", "name: one-pair,", "name: .one-pair,", nullptr, nullptr, "sum/plan.yaml: line 8: test name '.one-pair' is not a plain file name"},
    {"two_tests_one_name", "name: one-pair,", "name: random,", nullptr, nullptr, "sum/plan.yaml: line 8: two tests are named 'random'"},
    {"missing_file", "tests/one-line.in", "tests/none.in", nullptr, nullptr, "sum/plan.yaml: line 5: file 'tests/none.in' is not a file of the folder"},
    {"file_outside_the_folder", "tests/one-line.in", "../problems.yaml", nullptr, nullptr, "sum/plan.yaml: line 5: file '../problems.yaml' is not a path inside the folder"},
    {"generator_not_in_the_plan", "generate: [sum_gen, --seed, sum-random", "generate: [sum_solve, --seed, sum-random", nullptr, nullptr,
     "sum/plan.yaml: line 6: 'sum_solve' is not one of the plan's generators"},
    {"generator_not_in_the_folder", "generators: [sum_gen]", "generators: [sum_gen, ls]", nullptr, nullptr,
     "sum/plan.yaml: line 3: generator 'ls' is not a program of the folder"},
    {"generator_exits_non_zero", "--count, \"500\"", "--count, \"0\"", nullptr, nullptr,
     "sum/plan.yaml: line 6: sum_gen --seed sum-random --count 0 ended with status 2"},
    {"key_not_text", "generators:", "[a]: 1\ngenerators:", nullptr, nullptr, "sum/plan.yaml: line 3: a key must be a text"},
    {"judge_file_outside_its_folder", "generators:",
     "judge: {program: sum_other, run_as: \"{name}.run\", files: {\"../{name}.dat\": input}}\ngenerators:", nullptr, nullptr,
     "sum/plan.yaml: line 3: a judge file name is a plain file name holding {name}"},
    {"generator_killed", "", "", "sum_gen", "kill -9 $$", "sum/plan.yaml: line 6: sum_gen --seed sum-random --count 500 ended with signal 9"},
    {"key_given_twice", "{name: one-pair, group: secret,", "{name: one-pair, group: secret, name: again,", nullptr, nullptr,
     "sum/plan.yaml: line 8: key 'name' given twice"},
    {"test_not_a_map", "  - {name: one-pair, group: secret, input: \"1\\n7 -7\\n\"}", "  - one-pair", nullptr, nullptr,
     "sum/plan.yaml: line 8: a test must be a map of keys"},
    {"alias_bomb", "generators:",
     "a: &a [x, x, x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
     "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\nd: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n"
     "e: &e [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\ngenerators:",
     nullptr, nullptr, "sum/plan.yaml: line 7: the plan expands past 100000 nodes through aliases"},
    {"name_with_control_characters", "name: one-pair,", "name: \"one\\npair\\e[2J\",", nullptr, nullptr,
     "sum/plan.yaml: line 8: test name 'one\\npair\\x1b[2J' is not a plain file name"},
    {"series_without_generate", "{name: one-pair, group: secret,", "{name: one-pair, group: secret, series: {from: 1, to: 3},",
     nullptr, nullptr, "sum/plan.yaml: line 8: a series needs a generate command"},
    {"extreme_not_a_generator", "  count: 20", "  count: 20\n  extreme: [sum_solve]", nullptr, nullptr,
     "sum/plan.yaml: line 19: 'sum_solve' is not one of the plan's generators"},
    {"generator_past_the_timeout", "", "", "sum_gen", "sleep 20", "sum/plan.yaml: line 6: sum_gen --seed sum-random --count 500 ended with timed out"},
    // The default output validator would refuse its flags on every run.
    {"validator_flag_unknown", "limits:", "validator_flags: case_sensitive bogus\nlimits:", nullptr, nullptr,
     "sum/problem.yaml: line 8: validator_flags: 'bogus' is not a flag of the default output validator", "sum/problem.yaml"},
    {"validator_flag_twice", "limits:", "validator_flags: space_change_sensitive space_change_sensitive\nlimits:", nullptr,
     nullptr, "sum/problem.yaml: line 8: validator_flags: space_change_sensitive is given twice", "sum/problem.yaml"},
    {"validator_tolerance_not_a_number", "limits:", "validator_flags: float_tolerance 1e-6x\nlimits:", nullptr, nullptr,
     "sum/problem.yaml: line 8: validator_flags: float_tolerance '1e-6x' is not a finite number", "sum/problem.yaml"},
};

class RefusesBrokenPlan : public testing::TestWithParam<BrokenPlan> {};

TEST_P(RefusesBrokenPlan, WithItsLineAndNothingWritten) {
    const BrokenPlan &b = GetParam();
    Fixture set;
    if (*b.from) set.edit(b.file, b.from, b.to);
    // Made only for rows that replace a tool, and held until the end of the test, since problemset
    // starts the tools from this folder while it runs.
    std::unique_ptr<FakeTools> fake;
    if (b.fake_tool) fake = std::make_unique<FakeTools>(b.fake_tool, b.fake_script);
    TempDir out;
    // A file that was there before makes the check stronger: the folder must be left as it was,
    // neither added to nor emptied.
    write_file(out / "kept", "what the folder held before\n");
    auto before = snapshot(out.path);
    // The timeout of 2 s is for the row whose generator sleeps for 20: it is cut off after two
    // seconds and reported like the other failures.
    Result r = problemset({"build", "--source", set.path, "--out", out.path, "--timeout", "2", "--tools",
                           fake ? fake->path : real_tools});
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.err.rfind("problemset: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
    // Hidden entries at the top of the folder, such as .work, are left out of the comparison. What
    // must not appear is a package or a part of one.
    auto after = snapshot(out.path, false);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Problemset, RefusesBrokenPlan, testing::ValuesIn(broken_plans),
                         [](const testing::TestParamInfo<BrokenPlan> &i) { return std::string(i.param.name); });

// Kept results: after a warm run, exactly the runs whose inputs changed are made again, and a
// fault made after the warm run is still reported.
struct Change {
    // `make` changes the output folder between the two runs, while a replaced tool changes the
    // tools folder instead. `runs` is an exact number and not a bound, so a change to the
    // fixture's tests or programs means counting again.
    const char *name;
    std::function<void(const std::string &out)> make;  // changes the output folder
    const char *fake_tool, *fake_script;
    int runs;              // runs made again
    const char *reported;  // a failure the verify must report, or ""
};

// The replaced sum_other behaves as before but is another file, so its runs on the fixture's four
// tests are made again and nobody else's. A changed answer needs no run: the kept output of
// sum_solve is compared with the new text, 0 against 1.
const Change changes[] = {
    {"nothing", [](const std::string &) {}, nullptr, nullptr, 0, ""},
    {"tool_binary", [](const std::string &) {}, "sum_other", "exec \"$REAL/sum_other\"", 4, ""},
    // Three runs: the validator and the two solutions; the wrong submission stops at the sample.
    {"test_input", [](const std::string &out) { write_file(out + "/sum/data/secret/one-pair.in", "1\n7 -6\n"); }, nullptr,
     nullptr, 3, "FAIL sum secret/one-pair: sum_solve differs from the .ans: token 1 (line 1)"},
    {"test_answer", [](const std::string &out) { write_file(out + "/sum/data/secret/one-pair.ans", "1\n"); }, nullptr,
     nullptr, 0, "FAIL sum secret/one-pair: sum_solve differs from the .ans: token 1 (line 1)"},
};

class KeptResults : public testing::TestWithParam<Change> {};

TEST_P(KeptResults, RunAgainExactlyWhatChanged) {
    const Change &c = GetParam();
    Fixture set;
    TempDir out;
    // This first run fills the store of kept results in the output folder. It has to pass, or the
    // failure looked for later could already have been there.
    Result cold = problemset({"verify", "--source", set.path, "--out", out.path});
    ASSERT_EQ(cold.status, 0) << cold;
    c.make(out.path);
    std::unique_ptr<FakeTools> fake;
    if (c.fake_tool) fake = std::make_unique<FakeTools>(c.fake_tool, c.fake_script);
    Result warm = problemset({"verify", "--source", set.path, "--out", out.path, "--json", out / "warm.json", "--tools",
                              fake ? fake->path : real_tools});
    EXPECT_EQ(warm.status, *c.reported ? 1 : 0) << warm;
    if (*c.reported) {
        EXPECT_NE(warm.out.find(c.reported), std::string::npos) << warm.out;
    }
    json row = problem_of(json_of(out / "warm.json"), "sum");
    // Fewer runs would mean that an old result was used for a changed input, and more that
    // something unchanged was run again.
    EXPECT_EQ(row["runs"], c.runs) << warm.out;
    // --fresh makes every run again and finds the same.
    Result fresh = problemset({"verify", "--source", set.path, "--out", out.path, "--fresh", "--json", out / "fresh.json",
                               "--tools", fake ? fake->path : real_tools});
    // Keeping results must not change the outcome: with all of them set aside, verify has to reach
    // the same status.
    EXPECT_EQ(fresh.status, warm.status) << fresh;
    EXPECT_EQ(problem_of(json_of(out / "fresh.json"), "sum")["reused"], 0);
}

INSTANTIATE_TEST_SUITE_P(Problemset, KeptResults, testing::ValuesIn(changes),
                         [](const testing::TestParamInfo<Change> &i) { return std::string(i.param.name); });

// A package that breaks its version's rules: verify names the file it is about.
struct BrokenPackage {
    // `format` is used for the build. The verify that follows is given no --format, for the
    // 2025-09 rows too. `make` gets the folder of the finished package and breaks one rule in it.
    const char *name, *format;
    std::function<void(const fs::path &pkg)> make;
    const char *says;
};

// Each row breaks the package after a good build, so the fault cannot come from the plan. The
// message must give the path inside the package, not the path on this machine.
const BrokenPackage broken_packages[] = {
    {"third_data_group", "legacy",
     [](const fs::path &pkg) {
         fs::create_directories(pkg / "data/extra");
         write_file((pkg / "data/extra/a.in").string(), "1\n0 0\n");
     },
     "FAIL sum package: data/extra is not a test data group of the legacy format"},
    {"unpaired_input", "legacy", [](const fs::path &pkg) { fs::remove(pkg / "data/secret/one-pair.ans"); },
     "FAIL sum package: data/secret/one-pair.in has no .ans beside it"},
    {"link", "legacy", [](const fs::path &pkg) { fs::create_symlink("/etc/hostname", pkg / "data/secret/linked.in"); },
     "FAIL sum package: data/secret/linked.in is a link"},
    {"bad_file_name", "legacy",
     [](const fs::path &pkg) { fs::rename(pkg / "problem_statement/problem.en.tex", pkg / "problem_statement/problem en.tex"); },
     "FAIL sum package: problem_statement/problem en.tex breaks the file-name rule"},
    {"unknown_key", "legacy", [](const fs::path &pkg) { write_file((pkg / "problem.yaml").string(), read_file(pkg / "problem.yaml") + "colour: red\n"); },
     "FAIL sum package: problem.yaml unknown key 'colour' for the legacy format"},
    {"current_without_uuid", "2025-09",
     [](const fs::path &pkg) {
         std::string y = read_file(pkg / "problem.yaml");
         // Erases from the key up to and including its newline, so the whole line goes and the
         // rest stays valid YAML.
         size_t at = y.find("uuid:");
         write_file((pkg / "problem.yaml").string(), y.erase(at, y.find('\n', at) + 1 - at));
     },
     "FAIL sum package: problem.yaml lacks uuid, which the 2025-09 format requires"},
    {"missing_time_limit", "legacy", [](const fs::path &pkg) { fs::remove(pkg / ".timelimit"); },
     "FAIL sum package: .timelimit is missing"},
    {"current_with_a_timelimit_file", "2025-09", [](const fs::path &pkg) { write_file((pkg / ".timelimit").string(), "1\n"); },
     "FAIL sum package: .timelimit is in a 2025-09 package, which states its time limit in problem.yaml alone"},
    {"uuid_not_a_uuid", "legacy",
     [](const fs::path &pkg) {
         std::string y = read_file(pkg / "problem.yaml");
         // Skips the six characters of "uuid: ", so only the value up to the end of the line is
         // replaced and the key stays.
         size_t at = y.find("uuid: ") + 6;
         write_file((pkg / "problem.yaml").string(), y.replace(at, y.find('\n', at) - at, "sum-1"));
     },
     "FAIL sum package: problem.yaml uuid is not a UUID"},
    {"invalid_input_with_answer", "2025-09",
     [](const fs::path &pkg) { write_file((pkg / "data/invalid_input/letter.ans").string(), "3\n"); },
     "FAIL sum package: data/invalid_input/letter.ans an invalid input has no answer"},
};

class BrokenPackages : public testing::TestWithParam<BrokenPackage> {};

TEST_P(BrokenPackages, AreReportedWithTheirFile) {
    const BrokenPackage &b = GetParam();
    Fixture set;
    TempDir out;
    // The build must succeed first; otherwise there would be no package to break and the edit
    // below would fail on a missing folder.
    ASSERT_EQ(problemset({"build", "--source", set.path, "--out", out.path, "--format", b.format}).status, 0);
    b.make(fs::path(out.path) / "sum");
    Result r = problemset({"verify", "--source", set.path, "--out", out.path});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_NE(r.out.find(b.says), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Problemset, BrokenPackages, testing::ValuesIn(broken_packages),
                         [](const testing::TestParamInfo<BrokenPackage> &i) { return std::string(i.param.name); });

// A package edited by hand, or programs built from other sources than the folder's: verify
// fails, names the file and leaves the package as it stands.
struct Stale {
    // `make` gets both sides, since a package can fall behind by a change to itself or by one to
    // the folder it was made from. The fake tool is used by verify alone; the build before it runs
    // with the default tools.
    const char *name;
    std::function<void(const Fixture &set, const fs::path &pkg)> make;
    const char *fake_tool, *fake_script;
    const char *says;
};

void change_time_limit(const Fixture &set) {
    std::string y = read_file(set / "sum/problem.yaml");
    // 13 is the length of "time_limit: 1", so exactly that text is replaced. If the fixture no
    // longer held it, replace would throw instead of leaving the file unchanged without notice.
    write_file(set / "sum/problem.yaml", y.replace(y.find("time_limit: 1"), 13, "time_limit: 2"));
}

const Stale stale[] = {
    {"input_edited_with_its_answer",
     [](const Fixture &, const fs::path &pkg) {
         // 7 + -6 is 1, so the edited input and answer agree with each other and no solution would
         // differ on them. Only the comparison with what the plan makes can find this change.
         write_file((pkg / "data/secret/one-pair.in").string(), "1\n7 -6\n");
         write_file((pkg / "data/secret/one-pair.ans").string(), "1\n");
     },
     nullptr, nullptr,
     "FAIL sum package: data/secret/one-pair.in is not what the plan makes (line 2: plan '7 -7', package '7 -6'): "
     "problemset build --out "},
    {"extra_file",
     [](const Fixture &, const fs::path &pkg) { write_file((pkg / "submissions/accepted/extra.cpp").string(), "int main() {}\n"); },
     nullptr, nullptr, "FAIL sum package: submissions/accepted/extra.cpp is not a file that the plan puts there"},
    {"file_removed", [](const Fixture &, const fs::path &pkg) { fs::remove(pkg / "data/secret/one-pair.ans"); }, nullptr,
     nullptr, "FAIL sum package: data/secret/one-pair.ans is missing: problemset build --out "},
    // A hand edit is refused even where the plan changed since as well.
    {"plan_changed_and_file_edited",
     [](const Fixture &set, const fs::path &pkg) {
         // The changed limit alone would be repaired by verify, as the table of edits below shows.
         // Together with an edited answer the package no longer matches what problemset wrote, so
         // it is reported and left alone.
         change_time_limit(set);
         write_file((pkg / "data/secret/one-pair.ans").string(), "1\n");
     },
     nullptr, nullptr, "FAIL sum package: .timelimit is not what the plan makes (line 1: plan '2', package '1')"},
    {"plan_changed_and_record_damaged",
     [](const Fixture &set, const fs::path &pkg) {
         change_time_limit(set);
         // This file, beside the package under .work, records what problemset wrote. With a line
         // added that does not belong there it no longer vouches for the package, so verify does
         // not replace the package even though nothing in it was edited.
         fs::path record = pkg.parent_path() / ".work/sum/written";
         write_file(record.string(), read_file(record) + "package 00 - extra\n");
     },
     nullptr, nullptr, "FAIL sum package: .timelimit is not what the plan makes (line 1: plan '2', package '1')"},
    {"tool_built_from_an_older_source",
     [](const Fixture &set, const fs::path &) { write_file(set / "sum/sum_other.cpp", read_file(set / "sum/sum_other.cpp") + "// changed\n"); },
     nullptr, nullptr, "FAIL sum tools: sum_other was built from another sum_other.cpp than the folder's: rebuild it"},
    {"validator_reports_no_limits", [](const Fixture &, const fs::path &) {}, "sum_validate", "cat >/dev/null; exit 42",
     "FAIL sum bounds: sum_validate reported no limits at all"},
};

class StalePackages : public testing::TestWithParam<Stale> {};

TEST_P(StalePackages, FailWithTheFileNamed) {
    const Stale &c = GetParam();
    Fixture set;
    TempDir out;
    ASSERT_EQ(problemset({"build", "--source", set.path, "--out", out.path}).status, 0);
    c.make(set, fs::path(out.path) / "sum");
    // Taken after the change, so it includes the edit itself. The comparison at the end then shows
    // that verify neither repaired nor removed anything in the package.
    std::map<std::string, std::string> before = snapshot(out / "sum");
    std::unique_ptr<FakeTools> fake;
    if (c.fake_tool) fake = std::make_unique<FakeTools>(c.fake_tool, c.fake_script);
    Result r = problemset({"verify", "--source", set.path, "--out", out.path, "--tools", fake ? fake->path : real_tools});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // A failure alone is not enough: verify must not say that it wrote the package anew either.
    EXPECT_EQ(r.out.find("written anew"), std::string::npos) << r.out;
    EXPECT_EQ(snapshot(out / "sum"), before) << "verify rewrote a package that was edited by hand";
}

INSTANTIATE_TEST_SUITE_P(Problemset, StalePackages, testing::ValuesIn(stale),
                         [](const testing::TestParamInfo<Stale> &i) { return std::string(i.param.name); });

// What problemset wrote, after its plan, sources or programs changed: verify writes it anew, says
// so in one line, and passes.
struct Edit {
    // `has` is a piece of the file and not its whole content. A build tool is replaced for the
    // first build only, and verify then runs with the real one.
    const char *name;
    std::function<void(const Fixture &set)> make;
    const char *file, *has;  // a package file and what it holds after
    const char *build_tool, *build_script;  // the build ran with this tool replaced, or the real tools
};

// The answers follow from the new inputs: 7 + -8 is -1, and the pairs 1 2 and 3 4 give 3 and 7. In
// the last row sum_solve kills itself on the input of one-pair alone, so the build leaves that
// answer out, and the plan needs no change for verify to have something to write.
const Edit edits[] = {
    {"time_limit", change_time_limit, ".timelimit", "2", nullptr, nullptr},
    {"test_input", [](const Fixture &set) { set.edit_plan("input: \"1\\n7 -7\\n\"", "input: \"1\\n7 -8\\n\""); },
     "data/secret/one-pair.ans", "-1\n", nullptr, nullptr},
    {"test_added",
     [](const Fixture &set) {
         set.edit_plan("  - {name: one-pair,", "  - {name: two-pairs, group: secret, input: \"2\\n1 2\\n3 4\\n\"}\n  - {name: one-pair,");
     },
     "data/secret/two-pairs.ans", "3\n7\n", nullptr, nullptr},
    {"generator_seed", [](const Fixture &set) { set.edit_plan("--seed, sum-random,", "--seed, sum-random-2,"); },
     "data/secret/random.in", "500\n", nullptr, nullptr},
    // A solution that was stopped from outside left a test without its answer.
    {"solution_killed_during_the_build", [](const Fixture &) {}, "data/secret/one-pair.ans", "0\n", "sum_solve",
     "input=$(cat); case \"$input\" in \"1\n7 -7\") kill -9 $$ ;; esac; printf '%s' \"$input\" | \"$REAL/sum_solve\" \"$@\""},
};

class EditedPlans : public testing::TestWithParam<Edit> {};

TEST_P(EditedPlans, AreWrittenAnewByVerify) {
    const Edit &c = GetParam();
    Fixture set;
    TempDir out;
    std::unique_ptr<FakeTools> fake;
    if (c.build_tool) fake = std::make_unique<FakeTools>(c.build_tool, c.build_script);
    // The status is not checked, because the row with the killed solution need not give a good
    // build. What the test needs is that a package folder was written, which the next line
    // asserts.
    problemset({"build", "--source", set.path, "--out", out.path, "--tools", fake ? fake->path : real_tools});
    ASSERT_TRUE(fs::is_directory(out / "sum"));
    c.make(set);
    Result r = problemset({"verify", "--source", set.path, "--out", out.path, "--tools", real_tools});
    EXPECT_EQ(r.status, 0) << r;
    // The sentence must be the first line of the output, ahead of the results, so the reader knows
    // which package they are about.
    EXPECT_EQ(r.out.rfind("sum: its plan, sources or programs changed since problemset wrote its package: written anew\n", 0), 0u)
        << r.out;
    EXPECT_NE(read_file(out / (std::string("sum/") + c.file)).find(c.has), std::string::npos) << c.file;
    // Up to date now: the next verify writes nothing.
    Result again = problemset({"verify", "--source", set.path, "--out", out.path, "--tools", real_tools});
    EXPECT_EQ(again.status, 0) << again;
    EXPECT_EQ(again.out.find("written anew"), std::string::npos) << again.out;
}

INSTANTIATE_TEST_SUITE_P(Problemset, EditedPlans, testing::ValuesIn(edits),
                         [](const testing::TestParamInfo<Edit> &i) { return std::string(i.param.name); });

// run judges the package as the plan now makes it, as verify does.
TEST(EditedPlans, AreWrittenAnewByRun) {
    Fixture set;
    TempDir out;
    // Builds with the time limit at 1; the package is therefore out of date as soon as the next
    // line has changed the source.
    ASSERT_EQ(problemset({"build", "--source", set.path, "--out", out.path}).status, 0);
    change_time_limit(set);
    Result r = problemset({"run", "--source", set.path, "--out", out.path, "sum_solve"});
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out.rfind("sum: its plan, sources or programs changed since problemset wrote its package: written anew\n", 0), 0u)
        << r.out;
    // run has written the package itself and not just judged by the new limit in memory.
    EXPECT_EQ(read_file(out / "sum/.timelimit"), "2\n");
}

// A program not built from the sources its package would ship: build and zip refuse that
// problem and write nothing of it. `make` changes the set or the tools folder's kept sources.
struct StaleBuild {
    // `make` gets the source set and the folder of kept sources, and a row changes one of them.
    // `says` is only the start of the message, since a path on this machine may follow.
    const char *name;
    std::function<void(const Fixture &set, const fs::path &kept)> make;
    const char *says;
};

// The rows cover three ways in which record and folder disagree: the source has changed since,
// there is no record of the program at all, and the record names a file that the folder does not
// have.
const StaleBuild stale_builds[] = {
    {"changed_source",
     [](const Fixture &set, const fs::path &) { write_file(set / "sum/sum_other.cpp", read_file(set / "sum/sum_other.cpp") + "// changed\n"); },
     "sum_other was built from another sum_other.cpp than the folder's: rebuild it (cmake --build "},
    {"no_kept_sources", [](const Fixture &, const fs::path &kept) { fs::remove_all(kept / "sum_other"); },
     "sum_other has no record of the sources it was built from: build it with cmake --build "},
    {"kept_source_the_folder_lacks", [](const Fixture &, const fs::path &kept) { write_file((kept / "sum_validate/gone.h").string(), "\n"); },
     "sum_validate was built from another gone.h than the folder's: rebuild it"},
};

class StaleBuilds : public testing::TestWithParam<StaleBuild> {};

TEST_P(StaleBuilds, AreRefusedWithNothingWritten) {
    const StaleBuild &c = GetParam();
    for (const char *command : {"build", "zip"}) {
        // A new set and new folders for each command, so what build did cannot affect zip.
        Fixture set;
        // The real tools, with a copy of their kept sources that the case may change.
        TempDir tools, out;
        for (auto &e : fs::directory_iterator(real_tools))
            if (e.path().filename() != ".sources") fs::create_symlink(e.path(), tools / e.path().filename().string());
        // Copied and not linked, because `make` deletes and adds files in it. Through a link these
        // changes would reach the real tools folder and spoil other tests.
        fs::copy(real_tools + "/.sources", tools / ".sources", fs::copy_options::recursive);
        c.make(set, tools / ".sources");
        Result r = problemset({command, "--source", set.path, "--out", out.path, "--tools", tools.path});
        EXPECT_EQ(r.status, 1) << command << ": " << r;
        EXPECT_EQ(r.err.rfind(std::string("problemset: sum: ") + c.says, 0), 0u) << command << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << ": " << r.err;
        // The package, its working folder and the zip must all be absent: the check of the sources
        // comes before anything of the problem is written.
        for (const char *written : {"sum", ".work/sum", "sum.zip"})
            EXPECT_FALSE(fs::exists(out / written)) << command << " wrote " << written;
    }
}

INSTANTIATE_TEST_SUITE_P(Problemset, StaleBuilds, testing::ValuesIn(stale_builds),
                         [](const testing::TestParamInfo<StaleBuild> &i) { return std::string(i.param.name); });

// Every file of a zip, by the zip library.
std::map<std::string, std::string> unzip(const std::string &path) {
    std::map<std::string, std::string> files;
    int err = 0;
    zip_t *za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    // A file that cannot be opened as a zip gives an empty map, which then fails the caller's
    // comparison with the package.
    if (!za) return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        // Gives the name and the unpacked size of the entry. The name belongs to the open archive,
        // so it is copied into the map before the archive is closed.
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        zip_file_t *f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        std::string data(st.size, '\0');
        // An empty entry needs no read, and its text is already the empty string.
        if (st.size) zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        files[st.name] = data;
    }
    // Closes the archive without writing to it, which is all that a reader needs.
    zip_discard(za);
    return files;
}

TEST(Zip, IsTheSameOnEveryRunAndHoldsThePackageAtItsRoot) {
    for (const char *format : {"legacy", "2025-09"}) {
        Fixture set;
        TempDir a, b;
        ASSERT_EQ(problemset({"zip", "--source", set.path, "--out", a.path, "--format", format}).status, 0);
        ASSERT_EQ(problemset({"zip", "--source", set.path, "--out", b.path, "--format", format}).status, 0);
        // The runs happen one after the other in two folders, so the time of the run, the output
        // path or an order taken from the file system would show up here as a difference.
        EXPECT_TRUE(read_file(a / "sum.zip") == read_file(b / "sum.zip")) << format << ": two runs gave two zips";
        // Same names and same content as the package folder. A snapshot holds no entries for
        // folders and no leading sum/, so the zip may have neither.
        EXPECT_EQ(unzip(a / "sum.zip"), snapshot(a / "sum")) << format;
        EXPECT_TRUE(unzip(a / "sum.zip").count("problem.yaml")) << format;
    }
}

// A zip that cannot take its place (a folder stands there): refused, and nothing half-written.
TEST(Zip, ThatCannotBeWrittenLeavesWhatStoodThere) {
    Fixture set;
    TempDir out;
    // A folder that is not empty cannot be replaced by renaming a file onto it, so the last step
    // of writing the zip fails after the work before it has been done.
    fs::create_directories(out / "sum.zip");
    write_file(out / "sum.zip/kept", "kept\n");
    Result r = problemset({"zip", "--source", set.path, "--out", out.path});
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.err.rfind("problemset: cannot write ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(read_file(out / "sum.zip/kept"), "kept\n");
    // The zip is first written under a temporary name, and after the failure that file must be
    // gone again.
    for (auto &e : fs::directory_iterator(out.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// The fixture set with a second problem, `pair`, a copy of `sum` whose plan a test may change.
struct TwoProblems : Fixture {
    TwoProblems() {
        // The copy keeps its file names, so both problems use the same sum_ programs. `pair`
        // stands first in the list, which shows that its failure does not stop the problem after
        // it.
        fs::copy(*this / "sum", *this / "pair", fs::copy_options::recursive);
        write_file(*this / "problems.yaml", "problems: [pair, sum]\n");
    }
    void add_test(const std::string &line) const {
        std::string plan = read_file(*this / "pair/plan.yaml");
        // The key invalid: comes directly after the list of tests in the plan, so a line put in
        // front of it becomes the last test.
        size_t at = plan.find("invalid:\n");
        write_file(*this / "pair/plan.yaml", plan.insert(at, "  - " + line + "\n"));
    }
};

// build and zip write nothing that verify would fail: a test that the input validator rejects
// stops the problem's package, a failing verify its zip. `pair` gets a test (and a tool may be
// replaced); `sum` is still built and zipped.
struct Gate {
    // `test` is one entry of the plan's list, added to `pair` alone. A replaced tool serves both
    // problems, so its script must leave the tests of `sum` as they are.
    const char *name, *command, *test;
    const char *fake_tool, *fake_script;
    bool packaged;     // pair's package is written: only verify fails it
    const char *says;  // the one line on stderr when it is not, else text of stdout
};

// The limits are -10 and 10, so 11 and -11 are one step outside. In the escaped row the validator
// prints control characters and a second line: the message must show them as \x1b and \t and keep
// the first line only. In the last row 7 + 7 is a valid input, so the package is written, but one
// solution answers 15 instead of 14 and the zip is held back.
const Gate gates[] = {
    {"build_secret_test_rejected", "build", "{name: too-large, group: secret, input: \"1\\n11 0\\n\"}", nullptr, nullptr, false,
     "problemset: pair secret/too-large: sum_validate ended with status 43: line 2: a 11 is above 10 (42 expected)"},
    {"build_sample_test_rejected", "build", "{name: too-small, group: sample, input: \"1\\n0 -11\\n\"}", nullptr, nullptr, false,
     "problemset: pair sample/too-small: sum_validate ended with status 43: line 2: b -11 is below -10 (42 expected)"},
    {"build_validator_message_escaped", "build", "{name: too-large, group: secret, input: \"1\\n11 0\\n\"}", "sum_validate",
     "input=$(cat)\ncase \"$input\" in *11*) printf 'line 2: \\033[2J\\tbad\\nsecond\\n' >&2; exit 43 ;; esac\n"
     "printf '%s\\n' \"$input\" | exec \"$REAL/sum_validate\" \"$@\"",
     false, "problemset: pair secret/too-large: sum_validate ended with status 43: line 2: \\x1b[2J\\tbad (42 expected)"},
    {"zip_sample_test_rejected", "zip", "{name: too-small, group: sample, input: \"1\\n0 -11\\n\"}", nullptr, nullptr, false,
     "problemset: pair sample/too-small: sum_validate ended with status 43: line 2: b -11 is below -10 (42 expected)"},
    {"zip_solution_wrong_on_a_test", "zip", "{name: sevens, group: secret, input: \"1\\n7 7\\n\"}", "sum_other",
     "input=$(cat)\n[ \"$input\" = \"$(printf '1\\n7 7')\" ] && { echo 15; exit; }\n"
     "printf '%s\\n' \"$input\" | exec \"$REAL/sum_other\"",
     true, "FAIL pair secret/sevens: sum_other differs from sum_solve: line 1: sum_solve '14', sum_other '15'\n"},
};

class Gates : public testing::TestWithParam<Gate> {};

// The files of a snapshot under `prefix`.
std::map<std::string, std::string> under(const std::map<std::string, std::string> &files, const std::string &prefix) {
    std::map<std::string, std::string> mine;
    // The prefixes used end in a slash or are full names, so "pair/" does not pick up pair.zip.
    for (auto &f : files)
        if (f.first.rfind(prefix, 0) == 0) mine.insert(f);
    return mine;
}

// Into a new folder and over an earlier good run: the problem gets nothing, what it had stays.
TEST_P(Gates, WriteNothingOfAFailingProblem) {
    const Gate &g = GetParam();
    TwoProblems set;
    TempDir earlier, fresh;
    // Made before the test is added and with the default tools, so the earlier folder holds a good
    // package, and for zip a good archive, of both problems.
    ASSERT_EQ(problemset({g.command, "--source", set.path, "--out", earlier.path}).status, 0);
    auto before = snapshot(earlier.path);
    set.add_test(g.test);
    std::unique_ptr<FakeTools> fake;
    if (g.fake_tool) fake = std::make_unique<FakeTools>(g.fake_tool, g.fake_script);
    bool zip = std::string(g.command) == "zip";
    for (const TempDir *out : {&fresh, &earlier}) {
        Result r = problemset({g.command, "--source", set.path, "--out", out->path, "--tools", fake ? fake->path : real_tools,
                               "--json", *out / "r.json"});
        EXPECT_EQ(r.status, 1) << r;
        json j = json_of(*out / "r.json");
        EXPECT_EQ(j["ok"], false);
        if (zip) {
            EXPECT_EQ(j["zips"].size(), 1u) << j;
            EXPECT_EQ(j["zips"][0]["name"], "sum") << j;
            // A problem refused before it was packaged is told on stderr and leaves this list
            // empty; one that verify failed is listed here. The two must not be mixed up in the
            // report.
            EXPECT_EQ(j["failures"].empty(), !g.packaged) << j;
        }
        std::string refusals;
        std::istringstream err(r.err);
        // Other lines on stderr are let through; those that start with the command's name are the
        // refusals, and there must be exactly one of them or, where verify found the fault, none.
        for (std::string line; std::getline(err, line);)
            if (line.rfind("problemset: ", 0) == 0) refusals += line + "\n";
        EXPECT_EQ(refusals, g.packaged ? "" : std::string(g.says) + "\n") << r;
        if (g.packaged) {
            EXPECT_NE(r.out.find(g.says), std::string::npos) << r.out;
        }
        auto after = snapshot(out->path);
        std::vector<std::string> kept = {"pair.zip"};
        // When only verify fails, the new package and its working files may be written and just
        // the zip must stay as it was. When the package itself is refused, all three must.
        if (!g.packaged) kept.insert(kept.end(), {"pair/", ".work/pair/"});
        for (auto &prefix : kept) {
            // In the new folder nothing of `pair` may appear. In the earlier one its files must be
            // those of the good run, byte for byte, neither updated nor deleted.
            auto had = out == &fresh ? std::map<std::string, std::string>() : under(before, prefix);
            EXPECT_EQ(under(after, prefix), had) << prefix;
        }
        EXPECT_TRUE(fs::is_regular_file(*out / "sum/data/secret/random.in")) << r;
        // The good problem gets its zip when the command is zip, and build must not make one.
        EXPECT_EQ(fs::is_regular_file(*out / "sum.zip"), zip) << r;
        for (auto &f : after) EXPECT_EQ(f.first.find(".tmp-"), std::string::npos) << f.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Problemset, Gates, testing::ValuesIn(gates),
                         [](const testing::TestParamInfo<Gate> &i) { return std::string(i.param.name); });

TEST(Stress, ShrinksAMismatchToOneCase) {
    FakeTools fake("tiling_rec", "\"$REAL/tiling_rec\" | sed 's/^41$/40/'");
    Result r = problemset({"stress", "--tools", fake.path, "--problems", "tiling", "--seed", "7", "--rounds", "50"});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_NE(r.out.find("seed 7\n"), std::string::npos) << r.out;
    // Shows the input and both answers in one piece. The replaced solution differs only where the
    // answer is 41, which is the one for 6, so the shrunk input can hold no other case than this
    // 6.
    EXPECT_NE(r.out.find("smallest input found:\n6\ntiling_dp (status 0):\n41\ntiling_rec (status 0):\n40\n"),
              std::string::npos)
        << r.out;
}

TEST(Stress, SameSeedRepeatsTheRun) {
    // Three jobs, so the order in which runs end may vary between the two calls. The output must
    // not depend on it, nor hold times.
    std::vector<std::string> args = {"stress", "--seed", "12345", "--rounds", "12", "--jobs", "3"};
    Result a = problemset(args), b = problemset(args);
    EXPECT_EQ(a.status, 0) << a;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("seed 12345\n"), std::string::npos) << a.out;
    // Without --problems the problems with two solutions to compare are taken. The space after
    // each name keeps it from matching inside a longer word.
    for (auto p : {"ttt ", "tiling ", "fact ", "power "}) EXPECT_NE(a.out.find(p), std::string::npos) << p << a.out;
}

// A part of the set: only the tests and programs named are judged, and no coverage is claimed.
TEST(FixtureProblem, VerifyJudgesThePartItIsGiven) {
    Fixture set;
    TempDir out;
    Result r = problemset({"verify", "--source", set.path, "--out", out.path, "--tests", "one-*", "--programs",
                           "sum_solve,sum_wa_one_short", "--json", out / "v.json"});
    EXPECT_EQ(r.status, 0) << r;
    json row = problem_of(json_of(out / "v.json"), "sum");
    std::set<std::string> ran;
    for (auto &t : row["results"]) ran.insert(t["program"].get<std::string>() + " " + t["test"].get<std::string>());
    // one-* matches one-line and one-pair. sum_solve runs on both, while the wrong submission
    // fails on the first and is not run on the second. sum_other and the tests random and
    // every-pair must not appear at all.
    EXPECT_EQ(ran, (std::set<std::string>{"sum_solve sample/one-line", "sum_solve secret/one-pair",
                                          "sum_wa_one_short sample/one-line"}));
    EXPECT_EQ(row["submissions"]["sum_wa_one_short"], "wrong answer on sample/one-line");
    // Two small tests cannot reach the upper ends, and the status is 0 all the same: limits are
    // not judged on a part of the tests.
    EXPECT_EQ(row["unreached_bounds"].size(), 0u);
}

// An invalid input's refusal holds the text the plan states, or verify says what it said.
TEST(FixtureProblem, InvalidInputRefusalHoldsItsText) {
    for (auto has : {"x", "nothing of the kind"}) {
        Fixture set;
        // The plan already has this invalid input, made from a valid one by changing 1 2 into x 2.
        // The edit adds only the text its refusal must hold.
        set.edit_plan("  - {name: letter, edit: [{replace: [\"1 2\", \"x 2\"]}]}\n",
                      "  - {name: letter, edit: [{replace: [\"1 2\", \"x 2\"]}], stderr_has: \"" + std::string(has) + "\"}\n");
        TempDir out;
        Result r = problemset({"verify", "--source", set.path, "--out", out.path});
        bool holds = std::string(has) == "x";
        EXPECT_EQ(r.status, holds ? 0 : 1) << r;
        // The failure line must be there exactly when the text is not in the refusal. Comparing
        // two truth values checks both rounds of the loop with one line.
        EXPECT_EQ(r.out.find("FAIL sum invalid/letter: sum_validate said '") != std::string::npos, !holds) << r.out;
    }
}

// A second solution wrong on one line: one FAIL line for the fault, what shows it, and a command
// that shows it again.
TEST(FailureReport, ShowsTheDifferenceTheInputAndACommandThatRepeatsIt) {
    Fixture set;
    // Changes each line that is exactly 3. The sample has 1 + 2, and two more tests have such a
    // sum as well; one-pair gives 0 and stays right. Hence one failure with a note about 2 more
    // tests.
    FakeTools fake("sum_other", "\"$REAL/sum_other\" | sed 's/^3$/4/'");
    TempDir out;
    Result r = problemset({"verify", "--source", set.path, "--tools", fake.path, "--out", out.path});
    EXPECT_EQ(r.status, 1) << r;
    size_t fails = 0;
    for (size_t at = 0; (at = r.out.find("FAIL ", at)) != std::string::npos; ++at) ++fails;
    EXPECT_EQ(fails, 1u) << r.out;
    for (std::string text : std::vector<std::string>{"FAIL sum sample/one-line: sum_other differs from sum_solve: line 1: sum_solve '3', sum_other '4'",
                             "    test: " + out.path + "/sum/data/sample/one-line.in", "    answer line 1 > 3",
                             "    output line 1 > 4", "    input line 2   1 2", "    the same on 2 more tests: "})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    size_t at = r.out.find("    repeat: problemset run ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // 22 is the length of "    repeat: problemset", so the words start with run, and the command
    // line can be passed on as it was printed. Splitting at white space requires that no path in
    // it holds a space.
    std::istringstream words(r.out.substr(at + 22, r.out.find('\n', at) - at - 22));
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    Result again = problemset(args);
    // The command must show the same failure again. It has to bring the replaced tool along, since
    // it is run here with nothing but its own arguments.
    EXPECT_EQ(again.status, 1) << again;
    EXPECT_NE(again.out.find("sample/one-line  wrong answer"), std::string::npos) << again.out;
}

// One program on chosen tests: its verdict and time per test, judged as verify judges it.
struct RunCase {
    // `says` is looked for on stderr when the status is 2 and on stdout otherwise, because a
    // refusal prints no results.
    const char *name;
    std::vector<std::string> args;  // after "run"
    int status;
    std::vector<std::string> says;  // on stdout, or on stderr when refused
};

// The numbers come from the fixture: four tests, of which one-* matches two. A name with its group
// picks a single test. The wrong submission ends after one number where the answer has two, 3 and
// -2.
const RunCase run_cases[] = {
    {"solution_on_every_test", {"sum_solve"}, 0, {"sum_solve (sum/accepted) on 4 tests", "4 of 4 accepted"}},
    {"pattern_picks_tests", {"sum_solve", "one-*"}, 0, {"sample/one-line  accepted", "secret/one-pair  accepted", "2 of 2 accepted"}},
    {"group_and_name", {"sum_solve", "secret/random"}, 0, {"1 of 1 accepted"}},
    {"wrong_submission_with_its_output", {"sum_wa_one_short", "one-line", "--show"}, 1,
     {"sample/one-line  wrong answer", "differs from the .ans: sum_wa_one_short ends after 1 token where the .ans goes on with '-2' (line 2 of the .ans)", "answer", "| output", "0 of 1 accepted"}},
    {"no_such_program", {"sum_nobody"}, 2, {"problemset: no solution or submission sum_nobody"}},
    {"no_such_test", {"sum_solve", "nothing-*"}, 2, {"problemset: no test of sum matches 'nothing-*'"}},
    {"no_program", {}, 2, {"program is required"}},
};

class RunCommand : public testing::TestWithParam<RunCase> {};

TEST_P(RunCommand, JudgesOneProgramOnChosenTests) {
    const RunCase &c = GetParam();
    Fixture set;
    TempDir out;
    std::vector<std::string> args = {"run", "--source", set.path, "--out", out.path};
    // The row's own arguments go after the options, so the program and the test patterns are the
    // last words of the command.
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = problemset(args);
    EXPECT_EQ(r.status, c.status) << r;
    for (auto &text : c.says) EXPECT_NE((c.status == 2 ? r.err : r.out).find(text), std::string::npos) << text << "\n" << r;
}

INSTANTIATE_TEST_SUITE_P(Problemset, RunCommand, testing::ValuesIn(run_cases),
                         [](const testing::TestParamInfo<RunCase> &i) { return std::string(i.param.name); });

// A slow submission may take up to twice the limit on a test and go on to the next: run gives
// it the verdict and the failing test that verify gives it, not a time limit on its first test.
TEST(RunJudging, GivesASlowSubmissionTheVerdictAndTestVerifyGives) {
    Fixture set;
    fs::create_directories(set / "sum/submissions/time_limit_exceeded");
    // This source is never compiled. It only makes the name a known submission of the problem;
    // what runs is the script below.
    write_file(set / "sum/submissions/time_limit_exceeded/sum_slow.cpp", "int main() {}\n");
    // 1.3 CPU seconds on the sample (past the limit, within twice it), for ever on one-pair.
    FakeTools fake("sum_slow", R"sh(input=$(cat)
t="${TMPDIR:-/tmp}/sum_slow.$$"
spin() {
    while :; do
        i=0; while [ $i -lt 1000 ]; do i=$((i+1)); done
        times > "$t"; read u rest < "$t"
        s=${u#*m}; d=${s#*.}
        [ $(( ${u%%m*} * 600 + ${s%%.*} * 10 + ${d%"${d#?}"} )) -ge $1 ] && break
    done
    rm -f "$t"
}
case "$input" in
"$(printf '2\n1 2\n-5 3')") spin 13 ;;
"$(printf '1\n7 -7')") while :; do :; done ;;
esac
printf '%s\n' "$input" | "$REAL/sum_solve")sh");
    // The script measures itself in tenths of a second: a user time of 0m1.30s gives 0 * 600 + 1 *
    // 10 + 3 = 13, and the loop ends. It writes the times to a file and reads them back, because a
    // pipe would start another shell with a clock of its own.
    fake.keep_source("sum_slow", set / "sum/submissions/time_limit_exceeded/sum_slow.cpp");
    TempDir out;
    Result v = problemset({"verify", "--source", set.path, "--tools", fake.path, "--out", out.path, "--programs", "sum_slow",
                           "--json", out / "v.json"});
    json row = problem_of(json_of(out / "v.json"), "sum");
    // The sample takes 1.3 s, above the limit of 1 s but within twice it, so it does not decide
    // the verdict; the endless loop on one-pair does.
    EXPECT_EQ(row["submissions"]["sum_slow"], "past the limit on secret/one-pair") << v;
    Result r = problemset({"run", "--source", set.path, "--tools", fake.path, "--out", out.path, "sum_slow"});
    // run judges the program as it finds it: a test not passed gives status 1, even for a
    // submission that is meant to be too slow.
    EXPECT_EQ(r.status, 1) << r;
    for (auto text : {"run to 3s CPU", "sample/one-line    accepted", "secret/one-pair    time limit",
                      "verdict: past the limit on secret/one-pair\n"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r;
}

// The package's memory limit holds every judged run: a submission past it is a run-time error,
// in every build (where no limit can be set, by its peak); each run's peak is kept and shown.
TEST(MemoryLimit, IsReadWrittenAndHeld) {
    Fixture set;
    // Appended with an indent of two spaces, so the line becomes part of the block that ends the
    // file. It works because limits: is the last key of the fixture's problem.yaml.
    write_file(set / "sum/problem.yaml", read_file(set / "sum/problem.yaml") + "  memory: 128\n");
    fs::create_directories(set / "sum/submissions/run_time_error");
    write_file(set / "sum/submissions/run_time_error/sum_hog.cpp", "int main() {}\n");
    // The path of this test program is looked up here, since inside the script /proc/self/exe
    // would name another program. exec replaces the shell, so the process that is measured is the
    // one that holds the memory: 300 MiB against a limit of 128.
    FakeTools fake("sum_hog", "cat >/dev/null; PROBLEMSET_TEST_HOG=300 exec '" + fs::read_symlink("/proc/self/exe").string() + "'");
    fake.keep_source("sum_hog", set / "sum/submissions/run_time_error/sum_hog.cpp");
    TempDir out;
    Result v = problemset({"verify", "--source", set.path, "--tools", fake.path, "--out", out.path, "--json", out / "v.json"});
    // Going past the limit is what a submission under run_time_error should do, so the verify as a
    // whole passes.
    EXPECT_EQ(v.status, 0) << v;
    json row = problem_of(json_of(out / "v.json"), "sum");
    EXPECT_EQ(row["submissions"]["sum_hog"], "crash on sample/one-line") << v;
    // The plan states MiB and the report bytes: 128 * 2^20 is 134217728.
    EXPECT_EQ(row["memory_limit_bytes"], 128u << 20);
    EXPECT_GT(row["peak_memory_bytes"].get<size_t>(), 0u);
    for (auto &r : row["results"]) {
        if (r["program"] == "sum_hog") {
            // The verdict says crash, as for other run-time errors; the row of the single run
            // keeps the exact reason.
            EXPECT_EQ(r["ending"], "past the memory limit") << r;
        } else if (r["program"] == "sum_solve") {
            EXPECT_GT(r["peak_memory_bytes"].get<size_t>(), 0u) << r;
        }
    }
    EXPECT_NE(v.out.find(" memory MiB "), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("/128 "), std::string::npos) << v.out;
    EXPECT_NE(read_file(out / "sum/problem.yaml").find("memory: 128"), std::string::npos);
    // Built into a folder inside the first output, so the same set is also written in the other
    // format and the limit can be looked up in both.
    ASSERT_EQ(problemset({"build", "--source", set.path, "--tools", fake.path, "--out", out / "current", "--format", "2025-09"}).status, 0);
    EXPECT_NE(read_file(out / "current/sum/problem.yaml").find("memory: 128"), std::string::npos);
}

// A submission judged as the judging systems' default output validator judges it: white space
// is free, and with problem.yaml's validator_flags a number may be off by the tolerance, in a
// package of either format.
TEST(DefaultComparison, AcceptsWhatTheJudgingSystemsAccept) {
    struct Row {
        const char *flags, *format, *script, *verdict;
    };
    // The scripts add trailing spaces and a blank line, or digits after the number. 3 against
    // 3.0000001 is a wrong answer without a tolerance. With 1e-6 a difference of 1e-7 passes and
    // one of 1e-5 does not, which checks the tolerance from both sides.
    const Row rows[] = {
        {"", "legacy", "\"$REAL/sum_solve\" | sed 's/$/  /'; echo", "accepted"},
        {"", "legacy", "\"$REAL/sum_solve\" | sed 's/$/.0000001/'", "wrong answer on sample/one-line"},
        {"float_tolerance 1e-6", "legacy", "\"$REAL/sum_solve\" | sed 's/$/.0000001 /'; echo", "accepted"},
        {"float_tolerance 1e-6", "2025-09", "\"$REAL/sum_solve\" | sed 's/$/.0000001 /'; echo", "accepted"},
        {"float_tolerance 1e-6", "2025-09", "\"$REAL/sum_solve\" | sed 's/$/.00001/'", "wrong answer on sample/one-line"},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(std::string(r.flags) + " " + r.format + " " + r.script);
        Fixture set;
        if (*r.flags) set.edit("sum/problem.yaml", "limits:", "validator_flags: " + std::string(r.flags) + "\nlimits:");
        // Placed under accepted/, so verify must fail whenever the verdict is another one. The
        // status check below relies on this.
        fs::create_directories(set / "sum/submissions/accepted");
        write_file(set / "sum/submissions/accepted/sum_spaced.cpp", "int main() {}\n");
        FakeTools fake("sum_spaced", r.script);
        fake.keep_source("sum_spaced", set / "sum/submissions/accepted/sum_spaced.cpp");
        TempDir out;
        Result v = problemset({"verify", "--source", set.path, "--tools", fake.path, "--out", out.path, "--format", r.format,
                               "--json", out / "v.json"});
        EXPECT_EQ(v.status, std::string(r.verdict) == "accepted" ? 0 : 1) << v;
        EXPECT_EQ(problem_of(json_of(out / "v.json"), "sum")["submissions"]["sum_spaced"], r.verdict) << v;
        // Without flags there is nothing that either format would have to write down.
        if (!*r.flags) continue;
        // Where each format gives them to the output validator: problem.yaml, or each test group.
        bool legacy = std::string(r.format) == "legacy";
        // The newline in front makes sure that the key starts a line, as a key at the top level
        // must.
        EXPECT_EQ(read_file(out / "sum/problem.yaml").find("\nvalidator_flags: float_tolerance 1e-6\n") != std::string::npos, legacy);
        for (const char *group : {"sample", "secret"}) {
            fs::path settings = out / ("sum/data/" + std::string(group) + "/test_group.yaml");
            // The settings file must be there in one format and absent in the other: data/ of a
            // legacy package holds nothing but inputs and answers.
            EXPECT_EQ(fs::exists(settings), !legacy) << settings;
            if (!legacy) {
                EXPECT_EQ(read_file(settings), "output_validator_args: [\"float_tolerance\", \"1e-6\"]\n");
            }
        }
    }
}

// Two solutions must still print the same bytes: a second one whose lines end in a space is
// accepted on every test, and told apart from the first by the check of its own.
TEST(DefaultComparison, LeavesTheSolutionsHeldToEachOtherByteForByte) {
    Fixture set;
    FakeTools fake("sum_other", "\"$REAL/sum_other\" | sed 's/$/ /'");
    TempDir out;
    Result r = problemset({"verify", "--source", set.path, "--tools", fake.path, "--out", out.path});
    EXPECT_EQ(r.status, 1) << r;
    // The quotes in the message make the extra space visible; without them the two outputs would
    // look alike.
    EXPECT_NE(r.out.find("FAIL sum sample/one-line: sum_other differs from sum_solve: line 1: sum_solve '3', sum_other '3 '\n"),
              std::string::npos) << r.out;
    // The comparison with the stored answer ignores the trailing space, so the only complaint is
    // about the two solutions differing.
    EXPECT_EQ(r.out.find("differs from the .ans"), std::string::npos) << r.out;
}

// Arguments are given as a whole, with the command first, and an empty list stands for a call
// without any. `says` is a piece of the one line on stderr.
struct BadUse {
    const char *name;
    std::vector<std::string> args;
    const char *says;
};

// Covers three stages at which a call can be refused: reading the options, checking the folders
// and looking up names. FIXTURE_DIR is a string literal that the compiler joins with the text next
// to it, so the two output rows name paths in the real fixture; they must be refused before
// anything is written there.
const BadUse bad_uses[] = {
    {"no_command", {}, "no command"},
    {"unknown_command", {"judge"}, "unknown command 'judge'"},
    {"unknown_option", {"verify", "--fast"}, "unknown option '--fast'"},
    {"option_of_another_command", {"build", "--seed", "1"}, "unknown option '--seed'"},
    {"missing_value", {"build", "--out"}, "--out needs a value"},
    {"missing_tools_folder", {"verify", "--tools", "/nonexistent/tools"}, "tools folder /nonexistent/tools does not exist"},
    {"unwritable_output", {"build", "--out", "/proc/problemset-out"}, "output folder /proc/problemset-out cannot be written"},
    {"output_inside_a_package", {"build", "--out", FIXTURE_DIR "/sum/out"}, "is inside the package"},
    {"output_over_the_problem_folders", {"build", "--source", FIXTURE_DIR, "--out", FIXTURE_DIR},
     "output folder " FIXTURE_DIR " would replace the problem folder " FIXTURE_DIR "/sum"},
    {"unknown_problem", {"build", "--problems", "chess"}, "unknown problem 'chess'"},
    {"unknown_format", {"build", "--format", "2023-07"}, "unknown --format '2023-07'"},
    {"zero_jobs", {"verify", "--jobs", "0"}, "--jobs wants a number"},
    {"seed_not_a_number", {"stress", "--seed", "x1"}, "--seed wants a whole number"},
    {"jobs_a_fraction", {"verify", "--jobs", "2.5"}, "--jobs wants a number"},
    {"seed_past_64_bits", {"stress", "--seed", "99999999999999999999"}, "--seed is too large: '99999999999999999999'"},
    {"number_missing", {"stress", "--seconds"}, "--seconds needs a value"},
    {"progress_of_another_command", {"build", "--progress", "plain"}, "unknown option '--progress'"},
    {"stress_without_pairs", {"stress", "--problems", "walk"}, "two solutions"},
    {"source_without_a_list", {"build", "--source", "/tmp"}, "/tmp/problems.yaml cannot be read"},
};

class RefusesBadUse : public testing::TestWithParam<BadUse> {};

TEST_P(RefusesBadUse, WithOneLineAndStatus2) {
    Result r = problemset(GetParam().args);
    EXPECT_EQ(r.status, 2) << r;
    // A refusal prints nothing on stdout, so a script that reads the output does not take an error
    // for a result.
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
    // The problem is a real one and nothing is kept from an earlier run in this new folder, so the
    // run is given much more time than a fixture would need.
    o.timeout = 900;
    Result r = run(tool("problemset"), "", o);
    EXPECT_EQ(r.status, 0) << r;
    // The answer exists only if the judge and the solutions found their files although the output
    // path was relative and they were started in other folders.
    EXPECT_TRUE(fs::is_regular_file(cwd / "problemset-out/crossing/data/sample/t01.ans"));
}

// Asking for help wins over the rest of the command: run without its program and stress with a
// seed still print the usage and end with status 0.
TEST(Help, EveryCommandHasOneAndTheVersionIsShown) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"build", "--help"}, {"verify", "--help"},
                                          {"stress", "--help"}, {"zip", "--help"}, {"mutants", "--help"}, {"run", "--help"},
                                          {"verify", "-h"}, {"run", "--show", "--help"}, {"stress", "--seed", "3", "--help"}}) {
        Result r = problemset(args);
        EXPECT_EQ(r.status, 0) << r;
        EXPECT_EQ(r.out.rfind("usage: problemset", 0), 0u) << r.out;
    }
    Result v = problemset({"--version"});
    EXPECT_EQ(v.status, 0) << v;
    EXPECT_EQ(v.out.rfind("problemset ", 0), 0u) << v.out;
}

TEST(Json, EveryCommandWritesAParsableReport) {
    Fixture set;
    TempDir out;
    // The commands share one output folder in this order, so verify and zip meet the package that
    // build left. Each overwrites the same report, which is read before the next one starts.
    for (auto command : {"build", "verify", "zip"}) {
        Result r = problemset({command, "--source", set.path, "--out", out.path, "--json", out / "r.json"});
        ASSERT_EQ(r.status, 0) << r;
        // Parsing throws on text that is not JSON, so a report that is cut off fails the test
        // here.
        json j = json_of(out / "r.json");
        EXPECT_EQ(j["command"], command);
        EXPECT_EQ(j["ok"], true);
    }
    Result s = problemset({"stress", "--source", set.path, "--seed", "1", "--rounds", "2", "--json", out / "s.json"});
    ASSERT_EQ(s.status, 0) << s;
    // The solutions of the unchanged fixture agree, and the report says so with a null instead of
    // an empty input.
    EXPECT_TRUE(json_of(out / "s.json")["mismatch"].is_null());
}

}  // namespace
