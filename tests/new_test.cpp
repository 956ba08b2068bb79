// problemset new end to end, in copies of the fixture set: the folder it writes builds with the
// project's compiler and verify passes it at once; it lists the problem in the style of the
// tree's own files; and what it refuses or cannot finish leaves the tree byte for byte as it was.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string real_tools = fs::path(tool("problemset")).parent_path().string();

// A copy of the fixture set: problems.yaml and the folder sum/, no top CMakeLists.txt.
struct Set : TempDir {
    Set() { fs::copy(FIXTURE_DIR, path, fs::copy_options::recursive); }
};

// Every file under a folder, with its content (a link: its target).
std::map<std::string, std::string> snapshot(const fs::path &root) {
    std::map<std::string, std::string> files;
    for (auto &e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        if (e.is_symlink()) files[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file()) files[rel] = read_file(e.path());
        else files[rel] = "folder";
    }
    return files;
}

// Builds a program as the tree's build does: the project's compiler, and a copy of its source
// and of the shared headers it includes in TOOLS/.sources/<program>/, which verify holds
// against the folder.
void build(const fs::path &source, const fs::path &tools) {
    std::string program = source.stem().string();
    RunOptions o;
    o.args = {"-std=c++17", "-O2", "-I" INCLUDE_DIR, source.string(), "-o", (tools / program).string(), "-lm"};
    o.timeout = 300;
    Result r = run(CXX_COMPILER, "", o);
    ASSERT_EQ(r.status, 0) << program << "\n" << r;
    fs::path kept = tools / ".sources" / program;
    fs::create_directories(kept);
    fs::copy_file(source, kept / source.filename());
    static const std::regex include("#include \"([^\"]+)\"");
    std::string text = read_file(source.string());
    for (std::sregex_iterator m(text.begin(), text.end(), include), end; m != end; ++m)
        if (fs::exists(fs::path(INCLUDE_DIR) / (*m)[1].str())) fs::copy_file(fs::path(INCLUDE_DIR) / (*m)[1].str(), kept / (*m)[1].str());
}

TEST(New, WritesAProblemThatVerifyPassesAtOnce) {
    Set set;
    // The invalid inputs this tree's problems.yaml gives every problem: the new one refuses them too.
    std::string tree_list = read_file((fs::path(INCLUDE_DIR).parent_path() / "problems.yaml").string());
    ASSERT_NE(tree_list.find("\ninvalid:\n"), std::string::npos);
    std::string listing = read_file(FIXTURE_DIR "/problems.yaml") + tree_list.substr(tree_list.find("\ninvalid:\n") + 1);
    write_file(set / "problems.yaml", listing);
    Result r = problemset({"new", "toy", "--source", set.path});
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("add add_subdirectory(toy) to the one that builds the set"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(set / "CMakeLists.txt"));
    EXPECT_EQ(read_file(set / "problems.yaml"), std::regex_replace(listing, std::regex("\\[sum\\]"), "[sum, toy]"));
    fs::path toy = set / "toy";
    for (auto f : {"problem.yaml", "statement/problem.en.tex", "plan.yaml", "CMakeLists.txt", "toy_solve.cpp",
                   "toy_validate.cpp", "toy_gen.cpp"})
        EXPECT_TRUE(fs::is_regular_file(toy / f)) << f;
    EXPECT_TRUE(std::regex_search(read_file(toy / "problem.yaml"),
                                  std::regex("\nuuid: [0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\n")));
    std::string cmake = read_file(toy / "CMakeLists.txt");
    for (auto line : {"problem_programs(toy_solve toy_validate toy_gen)\n", "add_submissions()\n"})
        EXPECT_NE(cmake.find(line), std::string::npos) << line;

    // The tools folder: links to the real tools, and the new programs built here.
    TempDir tools, out;
    for (auto &e : fs::directory_iterator(real_tools))
        if (e.path().filename() != ".sources") fs::create_symlink(e.path(), fs::path(tools.path) / e.path().filename());
    std::vector<fs::path> sources = {toy / "toy_solve.cpp", toy / "toy_validate.cpp", toy / "toy_gen.cpp"};
    for (auto &e : fs::directory_iterator(toy / "submissions/wrong_answer")) sources.push_back(e.path());
    ASSERT_EQ(sources.size(), 4u);
    for (auto &s : sources) ASSERT_NO_FATAL_FAILURE(build(s, tools.path));

    Result v = problemset({"verify", "--source", set.path, "--tools", tools.path, "--problems", "toy", "--out",
                           out / "out", "--json", out / "verify.json"});
    ASSERT_EQ(v.status, 0) << v;
    EXPECT_EQ(v.out.find("FAIL"), std::string::npos) << v.out;
    EXPECT_EQ(v.out.find("BOUND"), std::string::npos) << v.out;
    json report = json::parse(read_file(out / "verify.json"));
    ASSERT_EQ(report["problems"].size(), 1u);
    json row = report["problems"][0];
    EXPECT_EQ(row["failures"], 0);
    EXPECT_TRUE(row["unreached_bounds"].empty()) << row["unreached_bounds"];
    std::string wrong = sources.back().stem().string();
    EXPECT_EQ(row["submissions"][wrong].get<std::string>().rfind("wrong answer on secret/", 0), 0u) << row["submissions"];
}

// The tree's own files, before and after: problems.yaml (its list in brackets or as lines) and
// the top CMakeLists.txt where there is one (empty: none).
struct Listing {
    const char *name;
    std::string yaml, cmake, yaml_after, cmake_after;
    const char *says = "added add_subdirectory(toy) to ";  // with a CMakeLists.txt
};
const Listing listings[] = {
    {"list_in_brackets_without_cmake", "problems: [sum]\n", "", "problems: [sum, toy]\n", ""},
    {"empty_list", "problems: []\n", "", "problems: [toy]\n", ""},
    {"list_of_lines", "# the set\nproblems:\n  - sum\n", "", "# the set\nproblems:\n  - sum\n  - toy\n", ""},
    {"list_of_lines_without_final_newline", "problems:\n- sum", "", "problems:\n- sum\n- toy\n", ""},
    {"cmake_after_the_last_problem", "problems: [sum]  # one\n",
     "project(set)\nadd_subdirectory(sum)\nadd_subdirectory(problemset)\n", "problems: [sum, toy]  # one\n",
     "project(set)\nadd_subdirectory(sum)\nadd_subdirectory(toy)\nadd_subdirectory(problemset)\n"},
    {"cmake_without_a_problem_line", "problems: [sum]\n", "project(set)", "problems: [sum, toy]\n",
     "project(set)\nadd_subdirectory(toy)\n"},
    {"cmake_with_spaces_and_a_comment", "problems: [sum]\n", "  add_subdirectory ( sum )  # the first\nx()\n",
     "problems: [sum, toy]\n", "  add_subdirectory ( sum )  # the first\nadd_subdirectory(toy)\nx()\n"},
    // A line of 60,000 characters once ran a regex out of stack.
    {"cmake_with_a_long_line", "problems: [sum]\n", "add_subdirectory(sum) # " + std::string(60000, 'x') + "\nend()",
     "problems: [sum, toy]\n", "add_subdirectory(sum) # " + std::string(60000, 'x') + "\nadd_subdirectory(toy)\nend()"},
    {"cmake_that_reads_the_list", "problems: [sum]\n", "file(STRINGS problems.yaml lines)\n", "problems: [sum, toy]\n",
     "file(STRINGS problems.yaml lines)\n", "CMakeLists.txt builds the folders that problems.yaml lists"},
};

void PrintTo(const Listing &l, std::ostream *os) { *os << l.name; }

class Lists : public testing::TestWithParam<Listing> {};

TEST_P(Lists, TheNewProblemInTheTreesOwnStyle) {
    const Listing &l = GetParam();
    Set set;
    write_file(set / "problems.yaml", l.yaml);
    if (!l.cmake.empty()) write_file(set / "CMakeLists.txt", l.cmake);
    Result r = problemset({"new", "toy", "--source", set.path});
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(read_file(set / "problems.yaml"), l.yaml_after);
    if (!l.cmake.empty()) EXPECT_EQ(read_file(set / "CMakeLists.txt"), l.cmake_after);
    else EXPECT_FALSE(fs::exists(set / "CMakeLists.txt"));
    EXPECT_NE(r.out.find(!l.cmake.empty() ? l.says : "add add_subdirectory(toy) to the one"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(New, Lists, testing::ValuesIn(listings),
                         [](const testing::TestParamInfo<Listing> &i) { return std::string(i.param.name); });

TEST(New, EachProblemGetsAUuidOfItsOwn) {
    Set set;
    ASSERT_EQ(problemset({"new", "one", "--source", set.path}).status, 0);
    ASSERT_EQ(problemset({"new", "two", "--source", set.path}).status, 0);
    std::regex uuid("\nuuid: ([^\n]+)\n");
    std::smatch a, b;
    std::string one = read_file(set / "one/problem.yaml"), two = read_file(set / "two/problem.yaml");
    ASSERT_TRUE(std::regex_search(one, a, uuid));
    ASSERT_TRUE(std::regex_search(two, b, uuid));
    EXPECT_NE(a[1].str(), b[1].str());
    EXPECT_NE(read_file(set / "problems.yaml").find("\nproblems: [sum, one, two]\n"), std::string::npos);
}

// A refusal: exit 2, one line on standard error, and the tree as it was after `prepare`.
struct Refusal {
    const char *name;
    std::vector<std::string> args;  // after "new"; --source and the copy follow
    std::function<void(const std::string &set)> prepare;
    const char *says;
};
const Refusal refusals[] = {
    {"upper_case", {"Toy"}, nullptr, "'Toy' is not a plain lower-case folder name"},
    {"a_path", {"sum/toy"}, nullptr, "'sum/toy' is not a plain lower-case folder name"},
    {"the_parent_folder", {".."}, nullptr, "'..' is not a plain lower-case folder name"},
    {"a_leading_digit", {"2toy"}, nullptr, "'2toy' is not a plain lower-case folder name"},
    {"a_listed_problem", {"sum"}, nullptr, "problems.yaml already lists sum"},
    {"listed_without_its_folder", {"ghost"},
     [](const std::string &set) { write_file(set + "/problems.yaml", "problems: [sum, ghost]\n"); },
     "problems.yaml already lists ghost"},
    {"an_existing_folder", {"notes"},
     [](const std::string &set) {
         fs::create_directory(set + "/notes");
         write_file(set + "/notes/todo.txt", "mine\n");
     },
     "/notes already exists"},
    {"an_existing_file", {"readme"}, [](const std::string &set) { write_file(set + "/readme", "mine\n"); },
     "/readme already exists"},
    {"a_program_the_tools_folder_holds", {"sum"},
     [](const std::string &set) {
         fs::remove_all(set + "/sum");
         write_file(set + "/problems.yaml", "problems: []\n");
     },
     "already holds a program of the new problem (sum_"},
    {"no_problems_yaml", {"toy"}, [](const std::string &set) { fs::remove(set + "/problems.yaml"); },
     "/problems.yaml cannot be read"},
    {"a_broken_problems_yaml", {"toy"}, [](const std::string &set) { write_file(set + "/problems.yaml", "problems: [sum\n"); },
     "problems.yaml: line "},
    {"an_unknown_option", {"toy", "--out", "x"}, nullptr, "unknown option '--out' for new"},
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class Refuses : public testing::TestWithParam<Refusal> {};

TEST_P(Refuses, AndLeavesTheTreeAsItWas) {
    const Refusal &c = GetParam();
    Set set;
    if (c.prepare) c.prepare(set.path);
    auto before = snapshot(set.path);
    std::vector<std::string> args = {"new"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--source", set.path});
    Result r = problemset(args);
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("problemset: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(snapshot(set.path) == before);
}

INSTANTIATE_TEST_SUITE_P(New, Refuses, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// The last write fails (a top CMakeLists.txt that links to a file in a folder no one may write):
// the folder is removed and problems.yaml put back.
TEST(New, UndoesWhatItWroteWhenALaterWriteFails) {
    if (!fs::is_regular_file("/proc/version")) GTEST_SKIP() << "no /proc/version to link to";
    Set set;
    fs::create_symlink("/proc/version", set / "CMakeLists.txt");
    fs::permissions(set / "problems.yaml", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto before = snapshot(set.path);
    Result r = problemset({"new", "toy", "--source", set.path});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_EQ(r.err.rfind("problemset: cannot write /proc/version", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(snapshot(set.path) == before);
    EXPECT_EQ(fs::status(set / "problems.yaml").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A run killed after each of its steps (by a hook of the command, as kill -9 would end it): the
// lists either untouched or holding the name, and the next run finishes the same folder, the
// lists and the folder byte for byte what one whole run writes; a run after that refuses.
struct Cut {
    const char *step;
    bool with_cmake;
};
void PrintTo(const Cut &c, std::ostream *os) { *os << c.step << (c.with_cmake ? "_with_cmake" : ""); }

// A tree's files with the uuid of the new problem set aside, which each whole run draws anew.
std::map<std::string, std::string> written(const fs::path &root) {
    auto files = snapshot(root);
    std::string &yaml = files["toy/problem.yaml"];
    size_t at = yaml.find("\nuuid: ");
    if (at != std::string::npos) yaml.replace(at + 7, 36, "UUID");
    return files;
}

class Interrupted : public testing::TestWithParam<Cut> {};

TEST_P(Interrupted, RunAgainFinishesTheFolder) {
    const Cut &c = GetParam();
    const std::string cmake = "project(set)\nadd_subdirectory(sum)\n";
    Set whole, cut;
    for (Set *s : {&whole, &cut})
        if (c.with_cmake) write_file(*s / "CMakeLists.txt", cmake);
    ASSERT_EQ(problemset({"new", "toy", "--source", whole.path}).status, 0);

    auto before = snapshot(cut.path);
    setenv("PROBLEMSET_NEW_HALT", c.step, 1);
    Result killed = problemset({"new", "toy", "--source", cut.path});
    unsetenv("PROBLEMSET_NEW_HALT");
    ASSERT_EQ(killed.signal, SIGKILL) << killed;
    EXPECT_FALSE(fs::exists(cut / "toy"));
    auto after_cut = snapshot(cut.path);
    for (const char *list : {"problems.yaml", "CMakeLists.txt"})
        if (after_cut.count(list)) {
            EXPECT_TRUE(after_cut[list] == before[list] || after_cut[list] == snapshot(whole.path)[list]) << list;
        }

    Result again = problemset({"new", "toy", "--source", cut.path});
    ASSERT_EQ(again.status, 0) << again;
    EXPECT_EQ(again.err, "");
    EXPECT_TRUE(written(cut.path) == written(whole.path));
    Result third = problemset({"new", "toy", "--source", cut.path});
    EXPECT_EQ(third.status, 2) << third;
    EXPECT_NE(third.err.find("problems.yaml already lists toy"), std::string::npos) << third.err;
}

const Cut cuts[] = {{"file", false}, {"folder", false}, {"cmake", false}, {"listing", false},
                    {"file", true},  {"folder", true},  {"cmake", true},  {"listing", true}};

INSTANTIATE_TEST_SUITE_P(New, Interrupted, testing::ValuesIn(cuts), [](const testing::TestParamInfo<Cut> &i) {
    return std::string(i.param.step) + (i.param.with_cmake ? "_with_cmake" : "");
});

}  // namespace
