// The command line: typed options and their refusals, the exit statuses in every help, columns as
// wide as the longest name, the bash completion, and the installed command, which finds its set
// from the working folder and its programs from its own folder.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The command at `path` (the build's by default) with these arguments, run in `cwd`.
Result problemset_in(const std::vector<std::string> &args, const std::string &cwd = "",
                     const std::string &path = tool("problemset")) {
    RunOptions o;
    o.args = args;
    o.cwd = cwd;
    o.timeout = 300;
    return run(path, "", o);
}

void expect_refusal(const Result &r, const std::string &says) {
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("problemset: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << says << "\n" << r.err;
}

// The fixture set with a second problem of a ten-character name, a copy of the first.
struct TwoProblems : TempDir {
    TwoProblems() {
        fs::copy(FIXTURE_DIR, path, fs::copy_options::recursive);
        fs::copy(*this / "sum", *this / "sum_longer", fs::copy_options::recursive);
        write_file(*this / "problems.yaml", "problems: [sum, sum_longer]\n");
    }
};

// Every help says what each exit status means, and gives every value a type.
struct Help {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> shows;
};

const Help helps[] = {
    {"top", {"--help"}, {"usage: problemset COMMAND [options]", "  0       all holds", "  1       a check failed, a solution "
                         "failed on a test, a mutant lives, a stress mismatch, or (run)"}},
    {"build", {"build", "--help"}, {"  --out DIR ", "  --format {legacy,2025-09} ", "  0       every package written",
                                    "  1       a solution failed on a test"}},
    {"verify", {"verify", "--help"}, {"  --jobs N ", "  --timeout SECONDS ", "  --progress {auto,plain,none}\n",
                                      "  --json FILE ", "  0       every check holds", "  1       a check failed"}},
    {"stress", {"stress", "--help"}, {"  --seconds SECONDS ", "  --seed N ", "  --rounds N ", "  0       no mismatch",
                                      "  1       a mismatch"}},
    {"zip", {"zip", "--help"}, {"  --source DIR ", "  --problems NAME,... ", "  0       every zip written"}},
    {"mutants", {"mutants", "--help"}, {"  --mutant FILE:LINE:N ", "  0       no mutant lives", "  1       a mutant lives"}},
    {"run", {"run", "--help"}, {"usage: problemset run PROGRAM [TEST...] [options]", "  0       every test accepted",
                                "  1       a test not accepted"}},
};

class HelpText : public testing::TestWithParam<Help> {};

TEST_P(HelpText, TypesEveryValueAndStatesTheExitStatuses) {
    Result r = problemset_in(GetParam().args);
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out.rfind("usage: problemset", 0), 0u) << r.out;
    std::vector<std::string> shows = GetParam().shows;
    for (const char *status : {"Exit status:\n", "\n  2       bad use, or a refused plan, folder or file",
                               "\n  128+N   ended by signal N (130 for Ctrl-C, 143 for SIGTERM)\n"})
        shows.push_back(status);
    for (auto &text : shows) EXPECT_NE(r.out.find(text), std::string::npos) << "no '" << text << "' in\n" << r.out;
    EXPECT_EQ(r.out.find(" TEXT"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cli, HelpText, testing::ValuesIn(helps),
                         [](const testing::TestParamInfo<Help> &i) { return std::string(i.param.name); });

// Each value is read as its type: --help names the type, and a value not of it is refused in
// the command's words.
struct Typed {
    const char *name, *command, *shown, *value, *says;
};

const Typed typed[] = {
    {"jobs", "verify", "--jobs N", "four", "--jobs wants a number of processes from 1 up, not 'four'"},
    {"timeout", "build", "--timeout SECONDS", "soon", "--timeout wants a number of at least 1, not 'soon'"},
    {"seconds", "stress", "--seconds SECONDS", "ten", "--seconds wants a number of at least 0, not 'ten'"},
    {"seed", "stress", "--seed N", "-3", "--seed wants a whole number, not '-3'"},
    {"rounds", "stress", "--rounds N", "1e3", "--rounds wants a whole number, not '1e3'"},
    {"format", "zip", "--format {legacy,2025-09}", "2023-07", "unknown --format '2023-07' (legacy or 2025-09)"},
    {"progress", "verify", "--progress {auto,plain,none}", "fast", "unknown --progress 'fast' (auto, plain or none)"},
};

class TypedOption : public testing::TestWithParam<Typed> {};

TEST_P(TypedOption, ShowsItsTypeAndRefusesAWordOfAnother) {
    const Typed &t = GetParam();
    std::string option = std::string(t.shown).substr(0, std::string(t.shown).find(' '));
    std::string help = problemset_in({t.command, "--help"}).out;
    size_t at = help.find(std::string("\n  ") + t.shown);
    ASSERT_NE(at, std::string::npos) << help;
    EXPECT_TRUE(std::isspace(help[at + 3 + std::strlen(t.shown)])) << help;
    expect_refusal(problemset_in({t.command, option, t.value}), t.says);
    expect_refusal(problemset_in({t.command, option + "=" + t.value}), t.says);
}

INSTANTIATE_TEST_SUITE_P(Cli, TypedOption, testing::ValuesIn(typed),
                         [](const testing::TestParamInfo<Typed> &i) { return std::string(i.param.name); });

// The second field of a table line: where it starts and where it ends.
std::pair<size_t, size_t> second_field(const std::string &line) {
    size_t at = line.find_first_not_of(' ', line.find(' '));
    return {at, line.find(' ', at)};
}

// A ten-character problem name beside a three-character one: the column after the names lines up.
struct Column {
    const char *name;
    std::vector<std::string> args;  // after the command's own --source; "{out}" is the output folder
    const char *holds;  // what each line of the table holds beside its name
    bool header, right;  // a header line "problem ..."; the next column right-aligned (numbers)
};

// The packages are built first, so that the commands that check them print only their table.
const Column columns[] = {
    {"verify", {"verify", "--out", "{out}"}, "", true, true},
    {"build", {"build", "--out", "{out}"}, "", false, true},
    {"zip", {"zip", "--out", "{out}"}, ".zip", false, false},
    {"stress", {"stress", "--seed", "1", "--rounds", "4"}, "", false, true},
    {"mutants", {"mutants", "--out", "{out}"}, "", true, false},
};

class Columns : public testing::TestWithParam<Column> {};

TEST_P(Columns, AreAsWideAsTheLongestName) {
    TwoProblems set;
    TempDir out;
    std::vector<std::string> args = GetParam().args;
    for (auto &a : args)
        if (a == "{out}") a = out.path;
    args.insert(args.begin() + 1, {"--source", set.path});
    ASSERT_EQ(problemset_in({"build", "--source", set.path, "--out", out.path}).status, 0);
    Result r = problemset_in(args);
    ASSERT_EQ(r.status, 0) << r;
    std::set<size_t> ends;
    size_t lines = 0, headers = 0;
    std::istringstream text(r.out);
    for (std::string line; std::getline(text, line);) {
        std::string first = line.substr(0, line.find(' '));
        bool row = (first == "sum" || first == "sum_longer") && line.find(GetParam().holds) != std::string::npos;
        if (first != "problem" && !row) continue;
        ++lines;
        headers += first == "problem";
        auto field = second_field(line);
        ends.insert(GetParam().right ? field.second : field.first);
    }
    EXPECT_EQ(headers, GetParam().header ? 1u : 0u) << r.out;
    EXPECT_GE(lines, 2u) << r.out;
    EXPECT_EQ(ends.size(), 1u) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cli, Columns, testing::ValuesIn(columns),
                         [](const testing::TestParamInfo<Column> &i) { return std::string(i.param.name); });

// What the completion offers for the words typed so far, the last being the one completed.
std::set<std::string> complete(const std::string &script, const std::vector<std::string> &words, const std::string &cwd) {
    RunOptions o;
    o.args = {"-c", "source '" + script + "'; COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                    "_problemset; printf '%s\\n' \"${COMPREPLY[@]}\"", "bash"};
    o.args.insert(o.args.end(), words.begin(), words.end());
    o.cwd = cwd;
    Result r = run("/bin/bash", "", o);
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.err, "");
    std::set<std::string> offered;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) offered.insert(line);
    return offered;
}

struct Completion {
    const char *name;
    std::vector<std::string> words;  // "{set}" stands for the set's folder
    const char *cwd;                 // in the set ("set/..."), or "outside" it
    std::set<std::string> offered;
};

const std::set<std::string> programs = {"sum_solve", "sum_other", "sum_wa_one_short"};

const Completion completions[] = {
    {"commands", {"problemset", ""}, "outside", {"build", "verify", "stress", "zip", "mutants", "run", "report", "timelimit", "new"}},
    {"command_begun", {"problemset", "st"}, "outside", {"stress"}},
    {"format_words", {"problemset", "build", "--format", ""}, "outside", {"legacy", "2025-09"}},
    {"progress_after_equals", {"problemset", "verify", "--progress", "=", "p"}, "outside", {"plain"}},
    {"problems_inside_a_problem_folder", {"problemset", "verify", "--problems", ""}, "set/sum/statement", {"sum", "sum_longer"}},
    {"problems_after_a_comma", {"problemset", "verify", "--problems", "sum,sum_"}, "set", {"sum,sum_longer"}},
    {"problems_of_the_source", {"problemset", "build", "--source", "{set}", "--problems", ""}, "outside", {"sum", "sum_longer"}},
    {"no_problems_outside_a_set", {"problemset", "verify", "--problems", ""}, "outside", {}},
    {"programs_for_run", {"problemset", "run", ""}, "set/sum", programs},
    {"no_program_after_the_program", {"problemset", "run", "sum_solve", "--jobs", "2", ""}, "set/sum", {}},
    {"folders_for_out", {"problemset", "zip", "--out", "o"}, "outside", {"outdir"}},
    {"files_for_json", {"problemset", "verify", "--json", "n"}, "outside", {"notes.json"}},
    {"nothing_for_a_number", {"problemset", "verify", "--jobs", ""}, "outside", {}},
    {"options_after_a_value", {"problemset", "stress", "--seed", "3", "--r"}, "outside", {"--rounds"}},
};

class BashCompletion : public testing::TestWithParam<Completion> {};

TEST_P(BashCompletion, OffersWhatFitsTheWord) {
    const Completion &c = GetParam();
    TwoProblems set;
    TempDir outside;
    fs::create_directory(outside / "outdir");
    write_file(outside / "notes.json", "");
    std::vector<std::string> words = c.words;
    for (auto &w : words)
        if (w == "{set}") w = set.path;
    std::string cwd = c.cwd == std::string("outside") ? outside.path : set.path + std::string(c.cwd).substr(3);
    EXPECT_EQ(complete(COMPLETION, words, cwd), c.offered);
}

INSTANTIATE_TEST_SUITE_P(Cli, BashCompletion, testing::ValuesIn(completions),
                         [](const testing::TestParamInfo<Completion> &i) { return std::string(i.param.name); });

// The long options that a help lists.
std::set<std::string> options_of_help(const std::string &help) {
    std::set<std::string> options;
    std::regex option("^  (-h,)?(--[a-z-]+)");
    std::istringstream lines(help);
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, m, option)) options.insert(m[2]);
    return options;
}

class CompletionOptions : public testing::TestWithParam<std::string> {};

TEST_P(CompletionOptions, AreTheOptionsTheHelpLists) {
    std::vector<std::string> help = {"--help"}, words = {"problemset", "--"};
    if (!GetParam().empty()) {
        help.insert(help.begin(), GetParam());
        words.insert(words.begin() + 1, GetParam());
    }
    TempDir cwd;
    EXPECT_EQ(complete(COMPLETION, words, cwd.path), options_of_help(problemset_in(help).out));
}

INSTANTIATE_TEST_SUITE_P(Cli, CompletionOptions, testing::Values("", "build", "verify", "stress", "zip", "mutants", "run", "report", "timelimit", "new"),
                         [](const testing::TestParamInfo<std::string> &i) { return i.param.empty() ? std::string("top") : i.param; });

// The commands as problemset lists them for its man page, one a line; "mutants merge" is two words.
std::vector<std::vector<std::string>> registry() {
    Result r = problemset_in({"--commands"});
    EXPECT_EQ(r.status, 0) << r;
    std::vector<std::vector<std::string>> commands;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        commands.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    EXPECT_GE(commands.size(), 10u) << r.out;
    return commands;
}

std::string joined(const std::vector<std::string> &words) {
    std::string all;
    for (auto &w : words) all += (all.empty() ? "" : " ") + w;
    return all;
}

// The commands that the top --help lists, in its order.
std::vector<std::string> listed_commands() {
    std::string help = problemset_in({"--help"}).out;
    std::vector<std::string> names;
    std::regex command("^  ([a-z]+) ");
    std::smatch m;
    std::istringstream lines(help.substr(help.find("\nSubcommands:\n")));
    std::getline(lines, help);
    std::getline(lines, help);
    for (std::string line; std::getline(lines, line) && !line.empty();)
        if (std::regex_search(line, m, command)) names.push_back(m[1]);
    return names;
}

// Every command has a help of its own: its usage, and its own exit statuses, once.
TEST(Registry, EveryCommandTheTopHelpListsHasAHelpOfItsOwn) {
    std::vector<std::string> top;
    for (auto &c : registry()) {
        if (c.size() == 1) top.push_back(c[0]);
        std::vector<std::string> args = c;
        args.push_back("--help");
        Result r = problemset_in(args);
        ASSERT_EQ(r.status, 0) << r;
        EXPECT_EQ(r.out.rfind("usage: problemset " + joined(c) + " ", 0), 0u) << r.out;
        size_t at = r.out.find("Exit status:\n");
        EXPECT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Exit status:", at + 1), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("`problemset COMMAND --help`"), std::string::npos) << "the top's footer in\n" << r.out;
    }
    EXPECT_EQ(listed_commands(), top);
}

TEST(Registry, TheManPageHasASectionForEveryCommand) {
    if (!MAN_PAGE) GTEST_SKIP() << "the build found no help2man";
    std::string page = read_file(std::string(BUILD_DIR) + "/problemset/problemset.1");
    std::vector<std::string> names = listed_commands();
    for (auto &c : registry()) names.push_back(joined(c));
    for (auto &name : names) EXPECT_NE(page.find(".SS \"problemset " + name + " "), std::string::npos) << name;
}

// The completion offers exactly the commands, the commands under each, and the options each help lists.
TEST(Registry, TheCompletionNamesEveryCommandAndItsOptions) {
    TempDir cwd;
    std::set<std::string> top;
    std::map<std::string, std::set<std::string>> under;
    for (auto &c : registry()) {
        if (c.size() == 1) top.insert(c[0]);
        else under[c[0]].insert(c[1]);
        std::vector<std::string> help = c, words = c;
        help.push_back("--help");
        words.insert(words.begin(), "problemset");
        words.push_back("--");
        EXPECT_EQ(complete(COMPLETION, words, cwd.path), options_of_help(problemset_in(help).out)) << joined(c);
    }
    EXPECT_EQ(complete(COMPLETION, {"problemset", ""}, cwd.path), top);
    for (auto &[command, subcommands] : under)
        EXPECT_EQ(complete(COMPLETION, {"problemset", command, ""}, cwd.path), subcommands) << command;
}

// Every command that writes --json replaces the file it wrote before; in this order each finds
// what it reads (report and timelimit verify's results, merge the shard's file).
struct JsonTwice {
    const char *name;
    std::vector<std::string> args;  // then --json FILE
};

const JsonTwice json_twice[] = {
    {"build", {"build", "--out", "{out}"}},
    {"verify", {"verify", "--out", "{out}"}},
    {"stress", {"stress", "--seed", "1", "--rounds", "2"}},
    {"zip", {"zip", "--out", "{out}"}},
    {"mutants", {"mutants", "--out", "{out}", "--shard", "1/1"}},
    {"report", {"report", "--out", "{out}"}},
    {"timelimit", {"timelimit", "--out", "{out}"}},
    {"mutants_merge", {"mutants", "merge", "{set}/mutants.json"}},
};

TEST(JsonFile, EveryCommandReplacesTheFileItWrote) {
    TempDir set, out;
    fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
    for (const JsonTwice &row : json_twice) {
        std::vector<std::string> args = row.args;
        for (auto &a : args) a = std::regex_replace(std::regex_replace(a, std::regex("\\{out\\}"), out.path), std::regex("\\{set\\}"), set.path);
        if (args[1] != "merge") args.insert(args.begin() + 1, {"--source", set.path});
        args.insert(args.end(), {"--json", set / (std::string(row.name) + ".json")});
        for (int time : {1, 2}) {
            Result r = problemset_in(args, set.path);
            EXPECT_EQ(r.status, 0) << row.name << " run " << time << "\n" << r;
        }
    }
}

// --shard takes whole numbers with 1 <= K <= N <= 1000; nothing wraps into that range.
class ShardRefused : public testing::TestWithParam<std::string> {};

TEST_P(ShardRefused, BeforeAnythingRuns) {
    TempDir cwd;
    expect_refusal(problemset_in({"mutants", "--shard=" + GetParam()}, cwd.path),
                   "--shard wants K/N with 1 <= K <= N <= 1000, not '" + GetParam() + "'");
}

INSTANTIATE_TEST_SUITE_P(Cli, ShardRefused,
                         testing::Values("1/4294967297", "4294967297/4294967297", "1/-4294967295", "-4294967295/1",
                                         "1/18446744073709551617", "00001/01001", "0/4", "5/4", "1/1001", "1001/1001", "1/0", "+1/4",
                                         " 1/4", "1/4 ", "1/", "/4", "1", "1/4/", "1/4x", "a/b"),
                         [](const testing::TestParamInfo<std::string> &i) { return "row" + std::to_string(i.index); });

// problemset installed under a fresh prefix with the fixture problem's programs, and the prefix
// moved before it runs: nothing of the build is needed where it went.
struct Installed : TempDir {
    std::string prefix = path + "/moved";
    Installed() {
        for (std::vector<std::string> more : {std::vector<std::string>{}, {"--component", "fixture"}}) {
            RunOptions o;
            o.args = {"--install", BUILD_DIR, "--prefix", path + "/first"};
            o.args.insert(o.args.end(), more.begin(), more.end());
            o.timeout = 300;
            Result r = run(CMAKE_COMMAND, "", o);
            EXPECT_EQ(r.status, 0) << r;
        }
        fs::rename(path + "/first", prefix);
    }
    std::string command() const { return prefix + "/bin/problemset"; }
};

TEST(Install, LaysOutTheCommandItsProgramsHeadersDocsAndCompletion) {
    Installed in;
    for (auto file : {"bin/problemset", "libexec/contest-tools/walk_count", "libexec/contest-tools/sum_validate",
                      "libexec/contest-tools/.sources/walk_validate/walk_validate.cpp",
                      "libexec/contest-tools/.sources/walk_validate/validate.h", "share/contest-tools/include/validate.h",
                      "share/contest-tools/include/generate.h", "share/doc/contest-tools/README.md",
                      "share/doc/contest-tools/problem-folder.md", "share/bash-completion/completions/problemset",
                      "share/contest-tools/templates/problem/plan.yaml"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(in.prefix) / file)) << file;
    // The test programs stay in the build.
    for (auto file : {"libexec/contest-tools/cli_test", "libexec/contest-tools/problemset", "bin/walk_count"})
        EXPECT_FALSE(fs::exists(fs::path(in.prefix) / file)) << file;
    EXPECT_EQ(read_file(in.prefix + "/share/bash-completion/completions/problemset"), read_file(COMPLETION));
}

TEST(Install, HasTheManPageWhenHelp2manDoes) {
    if (!MAN_PAGE) GTEST_SKIP() << "the build found no help2man";
    Installed in;
    std::string page = read_file(in.prefix + "/share/man/man1/problemset.1");
    for (auto text : {".TH PROBLEMSET \"1\"", ".SH COMMANDS", ".SS \"problemset verify [options]\"", "\\fB\\-\\-progress\\fR",
                      "Exit status:", "128+N"})
        EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
}

// The installed command writes a new problem from the template installed beside its headers,
// the same folder as the build's command writes from the tree's template.
TEST(Install, WritesANewProblemFromItsOwnTemplate) {
    Installed in;
    auto folder_of = [](const std::string &command) {
        TempDir set;
        fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
        Result r = problemset_in({"new", "toy"}, set.path, command);
        EXPECT_EQ(r.status, 0) << r;
        std::map<std::string, std::string> files;
        for (auto &e : fs::recursive_directory_iterator(set / "toy"))
            if (e.is_regular_file() && e.path().filename() != "problem.yaml")  // its uuid is new each time
                files[fs::relative(e.path(), set / "toy").string()] = read_file(e.path());
        return files;
    };
    auto installed = folder_of(in.command());
    EXPECT_TRUE(installed.count("plan.yaml"));
    EXPECT_EQ(installed, folder_of(tool("problemset")));
}

// The installed command serves any set: a new problem in a copy of the fixture set, and a
// submission dropped into it, are compiled and verified with no build step of the set's own.
TEST(Install, VerifiesANewProblemWithNoBuildStep) {
    Installed in;
    TempDir set;
    fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
    ASSERT_EQ(problemset_in({"new", "toy"}, set.path, in.command()).status, 0);
    write_file(set / "toy/submissions/wrong_answer/toy_wa_words.py", "print('not the answer')\n");
    Result r = problemset_in({"verify", "--json", set / "v.json"}, set.path, in.command());
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_NE(r.out.find("SUBMISSION toy toy_wa_words: wrong answer on "), std::string::npos) << r;
    EXPECT_FALSE(fs::is_empty(set / "problemset-out/.cache/programs"));
}

// Run from inside the set, the installed command verifies it, and writes at the set's top.
struct Inside {
    const char *name, *cwd;
    std::vector<std::string> args;
};

const Inside insides[] = {
    {"problem_folder", "sum", {"verify"}},
    {"problem_folder_naming_it", "sum", {"verify", "--problems", "sum"}},
    {"folder_inside_a_problem", "sum/statement", {"verify"}},
    {"top_of_the_set", "", {"run", "sum_solve"}},
};

class InstalledInside : public testing::TestWithParam<Inside> {};

TEST_P(InstalledInside, FindsTheSetAboveTheWorkingFolder) {
    Installed in;
    TempDir set;
    fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
    Result r = problemset_in(GetParam().args, set / GetParam().cwd, in.command());
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_TRUE(fs::is_regular_file(set / "problemset-out/sum/problem.yaml"));
    EXPECT_FALSE(fs::exists(set / "sum/problemset-out"));
}

INSTANTIATE_TEST_SUITE_P(Cli, InstalledInside, testing::ValuesIn(insides),
                         [](const testing::TestParamInfo<Inside> &i) { return std::string(i.param.name); });

TEST(Install, RefusesOutsideAnySet) {
    Installed in;
    TempDir nowhere;
    for (std::vector<std::string> args : {std::vector<std::string>{"verify"}, {"build", "--problems", "sum"}})
        expect_refusal(problemset_in(args, nowhere.path, in.command()),
                       "no problems.yaml in " + nowhere.path + " or a folder above it; run it inside a problem set or "
                       "give --source DIR");
}

}  // namespace
