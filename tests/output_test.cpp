// Where problemset writes: it replaces in its output folder only what it wrote there, takes no
// folder of the source tree, the root or the home folder as one, and writes --json only to a
// regular file that is new or its own, or to standard output.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string real_tools = fs::path(tool("problemset")).parent_path().string();

// A copy of the fixture set (one tiny problem, sum) and a folder beside it for the test's files.
struct Set : TempDir {
    TempDir aside;
    Set() { fs::copy(FIXTURE_DIR, path, fs::copy_options::recursive); }
    Result run(const std::string &command, const std::string &out, std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {command, "--source", path, "--out", out};
        args.insert(args.end(), more.begin(), more.end());
        return problemset(args);
    }
};

std::string home() {
    if (const char *h = std::getenv("HOME"); h && *h) return h;
    return getpwuid(getuid())->pw_dir;
}

// Everything under a folder, hidden files too: folders, links by target, files by content.
std::map<std::string, std::string> snapshot(const fs::path &root) {
    std::map<std::string, std::string> all;
    for (auto &e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        if (e.is_symlink()) all[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory()) all[rel] = "folder";
        else if (e.is_regular_file()) all[rel] = read_file(e.path());
        else all[rel] = "special";  // a named pipe is never opened
    }
    return all;
}

void expect_refusal(const Result &r, const std::string &says) {
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("problemset: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << "no '" << says << "' in " << r.err;
}

std::string with_out(std::string text, const std::string &out) {
    for (size_t at; (at = text.find("{out}")) != std::string::npos;) text.replace(at, 5, out);
    return text;
}

// What stands in the output folder without problemset's mark stays as it is, and the command
// refuses it by name before it writes anything.
struct Foreign {
    const char *name, *command;
    std::function<void(const Set &, const std::string &out)> make;
    const char *says;  // {out} is the output folder
};

void user_folder(const std::string &dir) {
    fs::create_directories(dir);
    write_file(dir + "/mine.txt", "the user's own\n");
}

const Foreign foreigns[] = {
    {"package_name_build", "build", [](const Set &, const std::string &out) { user_folder(out + "/sum"); },
     "{out}/sum is not a package that problemset wrote; move it away or choose another --out"},
    {"package_name_verify", "verify", [](const Set &, const std::string &out) { user_folder(out + "/sum"); },
     "{out}/sum is not a package that problemset wrote"},
    {"package_name_zip", "zip", [](const Set &, const std::string &out) { user_folder(out + "/sum"); },
     "{out}/sum is not a package that problemset wrote"},
    {"link_named_like_a_package", "build",
     [](const Set &s, const std::string &out) {
         user_folder(s.aside / "theirs");
         fs::create_directories(out);
         fs::create_directory_symlink(s.aside / "theirs", out + "/sum");
     },
     "{out}/sum is not a package that problemset wrote"},
    // The same name, and on many file systems the same inode number, as the package it replaced.
    {"package_replaced_since", "build",
     [](const Set &s, const std::string &out) {
         ASSERT_EQ(s.run("build", out).status, 0);
         fs::remove_all(out + "/sum");
         user_folder(out + "/sum");
     },
     "{out}/sum is not a package that problemset wrote"},
    {"work_folder_replaced_since", "verify",
     [](const Set &s, const std::string &out) {
         ASSERT_EQ(s.run("build", out).status, 0);
         fs::remove_all(out + "/.work/sum");
         user_folder(out + "/.work/sum");
     },
     "{out}/.work/sum is not a work folder that problemset wrote"},
    {"cache_folder", "build", [](const Set &, const std::string &out) { user_folder(out + "/.cache"); },
     "{out}/.cache is not a folder that problemset wrote"},
    {"zip_name", "zip",
     [](const Set &, const std::string &out) {
         fs::create_directories(out);
         write_file(out + "/sum.zip", "the user's own\n");
     },
     "cannot write {out}/sum.zip: it is not a zip that problemset wrote"},
    {"list_of_another", "build",
     [](const Set &, const std::string &out) {
         fs::create_directories(out);
         write_file(out + "/.problemset", "the user's own\n");
     },
     "{out}/.problemset is not a list that problemset wrote"},
    // Packages written before problemset marked them: not its to delete.
    {"earlier_problemset", "build",
     [](const Set &, const std::string &out) {
         user_folder(out + "/.work/sum/judge");
         user_folder(out + "/.cache/00");
         user_folder(out + "/sum/data");
     },
     "output folder {out} was written by an earlier problemset that did not mark what it wrote; remove it"},
};

void PrintTo(const Foreign &c, std::ostream *os) { *os << c.name; }

class ForeignInTheOutput : public testing::TestWithParam<Foreign> {};

TEST_P(ForeignInTheOutput, IsRefusedByNameAndLeftAsItIs) {
    const Foreign &f = GetParam();
    Set set;
    std::string out = set.aside / "out";
    f.make(set, out);
    auto before = snapshot(out);
    expect_refusal(set.run(f.command, out), with_out(f.says, out));
    EXPECT_EQ(snapshot(out), before);
}

INSTANTIATE_TEST_SUITE_P(Output, ForeignInTheOutput, testing::ValuesIn(foreigns),
                         [](const testing::TestParamInfo<Foreign> &i) { return std::string(i.param.name); });

// A folder put in the package's place while the command runs (here by the generator) is not
// replaced either, and the package written for it goes.
TEST(Output, AFolderPutThereWhileTheBuildRunsIsLeftAsItIs) {
    Set set;
    std::string out = set.aside / "out";
    TempDir tools;
    for (auto &e : fs::directory_iterator(real_tools))
        if (e.path().filename() != "sum_gen") fs::create_symlink(e.path(), tools / e.path().filename().string());
    write_file(tools / "sum_gen", "#!/bin/sh\nmkdir -p '" + out + "/sum' && echo mine > '" + out + "/sum/mine.txt'\nexec '" +
                                      real_tools + "/sum_gen' \"$@\"\n");
    fs::permissions(tools / "sum_gen", fs::perms::owner_all);
    Result r = set.run("build", out, {"--tools", tools.path});
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_NE(r.err.find(out + "/sum is not a package that problemset wrote"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(out + "/sum"), (std::map<std::string, std::string>{{"mine.txt", "mine\n"}}));
    for (auto &e : fs::directory_iterator(out))
        EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << "left behind: " << e.path();
}

TEST(Output, WhatProblemsetWroteIsReplacedOnTheNextRun) {
    Set set;
    std::string out = set.aside / "out";
    ASSERT_EQ(set.run("zip", out).status, 0);
    write_file(out + "/sum/stray.txt", "not of the plan\n");
    write_file(out + "/.work/sum/stray.txt", "not of the plan\n");
    Result again = set.run("zip", out);
    ASSERT_EQ(again.status, 0) << again;
    EXPECT_FALSE(fs::exists(out + "/sum/stray.txt"));
    EXPECT_FALSE(fs::exists(out + "/.work/sum/stray.txt"));
    EXPECT_TRUE(fs::is_regular_file(out + "/sum/problem.yaml"));
    EXPECT_TRUE(fs::is_regular_file(out + "/sum.zip"));
    // The record is beside the packages, never in them.
    EXPECT_TRUE(fs::is_regular_file(out + "/.problemset"));
    EXPECT_EQ(set.run("verify", out).status, 0);
}

// The folders that --out refuses, and those it takes.
struct OutFolder {
    const char *name;
    std::function<std::string(const Set &)> out;  // made ready by the function
    const char *says;                             // "" when taken
};

const OutFolder out_folders[] = {
    {"root", [](const Set &) { return std::string("/"); }, "output folder / is the root folder"},
    {"home", [](const Set &) { return home(); }, "is the home folder"},
    {"link_to_home",
     [](const Set &s) {
         fs::create_directory_symlink(home(), s.aside / "home");
         return s.aside / "home";
     },
     "is the home folder"},
    {"the_source_tree_by_dot_dot", [](const Set &s) { return s / "sum/.."; }, "would replace the problem folder"},
    {"above_the_source_tree", [](const Set &s) { return fs::path(s.path).parent_path().string(); },
     "holds the source tree"},
    {"problem_folder", [](const Set &s) { return s / "sum"; }, "is inside the package"},
    {"new_folder_in_a_problem_folder", [](const Set &s) { return s / "sum/statement/out"; }, "is inside the package"},
    {"source_folder", [](const Set &s) {
         write_file(s / "notes.md", "notes\n");
         fs::create_directories(s / "docs");
         write_file(s / "docs/format.md", "the format\n");
         return s / "docs";
     },
     "is a folder of the source tree"},
    {"link_to_a_source_folder",
     [](const Set &s) {
         fs::create_directories(s / "docs");
         write_file(s / "docs/format.md", "the format\n");
         fs::create_directory_symlink(s / "docs", s.aside / "docs");
         return s.aside / "docs";
     },
     "is a folder of the source tree"},
    // Shared and system folders, and the tools folder, at and above; a folder inside /tmp is taken.
    {"var_tmp", [](const Set &) { return std::string("/var/tmp"); }, "is the system folder /var/tmp"},
    {"dev_shm", [](const Set &) { return std::string("/dev/shm"); }, "is the system folder /dev/shm"},
    {"etc", [](const Set &) { return std::string("/etc"); }, "is the system folder /etc"},
    {"usr", [](const Set &) { return std::string("/usr"); }, "is the system folder /usr"},
    {"usr_local", [](const Set &) { return std::string("/usr/local"); }, "is the system folder /usr/local"},
    {"var", [](const Set &) { return std::string("/var"); }, "the system folder /var"},
    {"opt", [](const Set &) { return std::string("/opt"); }, "is the system folder /opt"},
    {"tools_folder", [](const Set &) { return real_tools; }, "is the tools folder"},
    {"above_the_tools_folder", [](const Set &) { return fs::path(real_tools).parent_path().string(); },
     "holds the tools folder"},
    {"new_folder", [](const Set &s) { return s.aside / "new/out"; }, ""},
    {"problemset_out_under_the_tree", [](const Set &s) { return s / "problemset-out"; }, ""},
    {"empty_folder_under_the_tree",
     [](const Set &s) {
         fs::create_directories(s / "out");
         return s / "out";
     },
     ""},
    {"cmake_build_folder",
     [](const Set &s) {
         write_file(s / "CMakeLists.txt", "project(set)\n");
         user_folder(s / "build/release/CMakeFiles");
         write_file(s / "build/release/CMakeCache.txt", "CMAKE_BUILD_TYPE:STRING=Release\n");
         return s / "build/release";
     },
     ""},
};

void PrintTo(const OutFolder &c, std::ostream *os) { *os << c.name; }

class OutputFolder : public testing::TestWithParam<OutFolder> {};

TEST_P(OutputFolder, IsRefusedOrTaken) {
    const OutFolder &c = GetParam();
    Set set;
    std::string out = c.out(set);
    bool was = fs::exists(out + "/.problemset");
    auto tree = snapshot(set.path);
    Result r = set.run("build", out);
    if (*c.says) {
        expect_refusal(r, c.says);
        EXPECT_EQ(fs::exists(out + "/.problemset"), was) << out;
        EXPECT_EQ(snapshot(set.path), tree);
    } else {
        ASSERT_EQ(r.status, 0) << r;
        EXPECT_TRUE(fs::is_regular_file(out + "/sum/problem.yaml"));
        auto now = snapshot(set.path);
        for (auto &f : tree) EXPECT_EQ(now[f.first], f.second) << f.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Output, OutputFolder, testing::ValuesIn(out_folders),
                         [](const testing::TestParamInfo<OutFolder> &i) { return std::string(i.param.name); });

// What --json writes to, and what it refuses before anything runs.
struct JsonFile {
    const char *name;
    std::function<std::string(const Set &)> file;  // made ready by the function
    const char *says;                              // "" when written
    const char *written;                           // the file that gets the report, relative to aside
};

const JsonFile json_files[] = {
    {"link_to_a_file",
     [](const Set &s) {
         write_file(s.aside / "target.json", "");
         fs::create_symlink("target.json", s.aside / "link.json");
         return s.aside / "link.json";
     },
     "", "target.json"},
    {"link_to_a_new_file",
     [](const Set &s) {
         fs::create_symlink(s.aside / "new.json", s.aside / "link.json");
         return s.aside / "link.json";
     },
     "", "new.json"},
    {"dev_null", [](const Set &) { return std::string("/dev/null"); }, "--json /dev/null is a device, not a regular file", ""},
    {"another_device", [](const Set &) { return std::string("/dev/zero"); }, "is a device, not a regular file", ""},
    {"link_to_a_device",
     [](const Set &s) {
         fs::create_symlink("/dev/null", s.aside / "link.json");
         return s.aside / "link.json";
     },
     "is a device, not a regular file", ""},
    {"folder", [](const Set &s) { return s.aside.path; }, "is a folder, not a regular file", ""},
    {"named_pipe",
     [](const Set &s) {
         mkfifo((s.aside / "pipe").c_str(), 0644);
         return s.aside / "pipe";
     },
     "is a named pipe, not a regular file", ""},
    {"new_file_in_a_problem_folder", [](const Set &s) { return s / "sum/report.json"; }, "is inside the problem folder", ""},
    {"source_file", [](const Set &s) { return s / "problems.yaml"; }, "would replace a file that problemset did not write", ""},
    {"empty_source_file",
     [](const Set &s) {
         write_file(s / "empty.json", "");
         return s / "empty.json";
     },
     "would replace a file that problemset did not write", ""},
    {"users_own_file",
     [](const Set &s) {
         write_file(s.aside / "notes.txt", "the user's own\n");
         return s.aside / "notes.txt";
     },
     "would replace a file that problemset did not write", ""},
};

void PrintTo(const JsonFile &c, std::ostream *os) { *os << c.name; }

class JsonTo : public testing::TestWithParam<JsonFile> {};

TEST_P(JsonTo, IsWrittenThroughLinksOrRefusedBeforeAnythingRuns) {
    const JsonFile &c = GetParam();
    Set set;
    std::string file = c.file(set), out = set.aside / "out";
    auto tree = snapshot(set.path), aside = snapshot(set.aside.path);
    Result r = set.run("build", out, {"--json", file});
    if (*c.says) {
        expect_refusal(r, c.says);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(snapshot(set.path), tree);
        EXPECT_EQ(snapshot(set.aside.path), aside);
        return;
    }
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_TRUE(fs::is_symlink(file)) << file;
    EXPECT_EQ(json::parse(read_file(set.aside / c.written))["command"], "build");
}

INSTANTIATE_TEST_SUITE_P(Output, JsonTo, testing::ValuesIn(json_files),
                         [](const testing::TestParamInfo<JsonFile> &i) { return std::string(i.param.name); });

// With --json - standard output is the report alone; the text goes to standard error.
TEST(Output, JsonToStandardOutputIsTheReportAlone) {
    Set set;
    std::string out = set.aside / "out";
    for (auto command : {"build", "verify", "zip"}) {
        Result r = set.run(command, out, {"--json", "-"});
        ASSERT_EQ(r.status, 0) << r;
        json j = json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << command << ": " << r.out;
        EXPECT_EQ(j["command"], command);
        EXPECT_EQ(j["ok"], true);
        EXPECT_NE(r.err.find("sum"), std::string::npos) << r.err;
    }
}

// /tmp, which holds every test's set, is refused as a shared folder for a set outside it too.
TEST(Output, TmpIsRefusedWhereverTheSetIs) {
    fs::path set = fs::path(real_tools).parent_path() / ("output-test-set-" + std::to_string(getpid()));
    fs::remove_all(set);
    fs::copy(FIXTURE_DIR, set, fs::copy_options::recursive);
    fs::create_directory_symlink("/tmp", set / "tmp-link");
    for (const std::string &out : std::vector<std::string>{"/tmp", "/tmp/", "/tmp/.", (set / "tmp-link").string()}) {
        SCOPED_TRACE(out);
        expect_refusal(problemset({"build", "--source", set.string(), "--out", out}), "is the system folder /tmp");
    }
    fs::remove_all(set);
}

// Where standard output or standard error goes is not replaced by --json: the text would be
// lost; the refusal points at --json -. Each runs through a shell that sends the streams to files.
struct Stream {
    const char *name;
    const char *redirect;  // the shell's redirections, {out} and {err} being the test's files
    const char *json;      // --json, {out} and {err} as above
    const char *file;      // which of the two gets the refusal
};

const Stream streams[] = {
    {"dev_stdout_to_a_file", ">{out} 2>{err}", "/dev/stdout", "err"},
    {"proc_fd_1_to_a_file", ">{out} 2>{err}", "/proc/self/fd/1", "err"},
    {"the_file_stdout_goes_to", ">{out} 2>{err}", "{out}", "err"},
    {"a_link_to_it", ">{out} 2>{err}", "{out}.link", "err"},
    {"dev_stderr_to_a_file", ">{out} 2>{err}", "/dev/stderr", "err"},
    {"the_file_stderr_goes_to", ">{out} 2>{err}", "{err}", "err"},
    {"dev_stdout_to_a_pipe", "2>{err} | cat >{out}", "/dev/stdout", "err"},
};

void PrintTo(const Stream &c, std::ostream *os) { *os << c.name; }

class JsonToAStream : public testing::TestWithParam<Stream> {};

TEST_P(JsonToAStream, IsRefusedPointingAtJsonDash) {
    const Stream &c = GetParam();
    Set set;
    std::string out = set.aside / "stdout.txt", err = set.aside / "stderr.txt", folder = set.aside / "out";
    auto fill = [&](std::string text) {
        for (size_t at; (at = text.find("{out}")) != std::string::npos;) text.replace(at, 5, out);
        for (size_t at; (at = text.find("{err}")) != std::string::npos;) text.replace(at, 5, err);
        return text;
    };
    write_file(out, "");
    fs::create_symlink(out, out + ".link");
    std::string command = "'" + tool("problemset") + "' build --source '" + set.path + "' --out '" + folder +
                          "' --json '" + fill(c.json) + "' " + fill(c.redirect);
    RunOptions shell;
    shell.args = {"-o", "pipefail", "-c", command};
    Result r = run("/bin/bash", "", shell);
    EXPECT_EQ(r.status, 2) << r;
    std::string refusal = read_file(std::string(c.file) == "err" ? err : out);
    EXPECT_EQ(refusal.rfind("problemset: --json ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("--json - writes the JSON to standard output"), std::string::npos) << refusal;
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;
    EXPECT_EQ(read_file(out), "");
    EXPECT_FALSE(fs::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(Output, JsonToAStream, testing::ValuesIn(streams),
                         [](const testing::TestParamInfo<Stream> &i) { return std::string(i.param.name); });

// What stands at OUT/.lock: a link or anything but a regular file is refused, and neither it nor
// what it names is written (a dangling link creates nothing).
struct LockFile {
    const char *name;
    std::function<void(const Set &, const std::string &lock)> make;
    const char *says;
};

const LockFile lock_files[] = {
    {"link_to_a_file",
     [](const Set &s, const std::string &lock) {
         write_file(s.aside / "precious", "the user's own\n");
         fs::create_symlink(s.aside / "precious", lock);
     },
     "is a link, not a regular file"},
    {"dangling_link", [](const Set &s, const std::string &lock) { fs::create_symlink(s.aside / "created", lock); },
     "is a link, not a regular file"},
    {"named_pipe", [](const Set &, const std::string &lock) { mkfifo(lock.c_str(), 0644); }, "is a named pipe, not a regular file"},
    {"folder", [](const Set &, const std::string &lock) { fs::create_directories(lock + "/inside"); }, "is a folder, not a regular file"},
};

void PrintTo(const LockFile &c, std::ostream *os) { *os << c.name; }

class LockAt : public testing::TestWithParam<LockFile> {};

TEST_P(LockAt, IsRefusedAndLeftAsItIs) {
    const LockFile &c = GetParam();
    Set set;
    std::string out = set.aside / "out";
    fs::create_directories(out);
    c.make(set, out + "/.lock");
    auto aside = snapshot(set.aside.path);
    Result r = set.run("build", out);
    expect_refusal(r, "cannot lock the output folder " + out + ": " + out + "/.lock " + c.says);
    EXPECT_FALSE(fs::exists(out + "/sum"));
    // Only the claim's own folders and list are new; nothing is written through the lock.
    auto now = snapshot(set.aside.path);
    for (auto &e : aside) EXPECT_EQ(now[e.first], e.second) << e.first;
    EXPECT_FALSE(fs::exists(set.aside / "created"));
}

INSTANTIATE_TEST_SUITE_P(Output, LockAt, testing::ValuesIn(lock_files),
                         [](const testing::TestParamInfo<LockFile> &i) { return std::string(i.param.name); });

// After a command died holding the lock, the next removes only the scratch that problemset made
// beside or inside what its list records; the user's files of like names stay.
TEST(Output, AfterACommandDiedOnlyItsOwnScratchIsRemoved) {
    Set set;
    std::string out = set.aside / "out";
    ASSERT_EQ(set.run("build", out).status, 0);
    TempDir elsewhere;
    user_folder(elsewhere / "target.new-Ab12Cd");
    struct Left {
        const char *path;  // a trailing slash for a folder
        bool removed;
    };
    const Left left[] = {
        {"sum.new-Ab12Cd/", true},                     // beside a recorded package
        {".work/sum.new-Zz99Yy/", true},               // in the recorded work folder
        {"sum/data/secret/random.in.tmp-4242-7", true},  // inside a recorded package
        {".cache/ab/0123.tmp-4242-7", true},           // inside the recorded store
        {"sum.zip.tmp-4242", true},                    // a recorded package's zip
        {".problemset.tmp-4242-1", true},              // the list itself
        {".verify.new-Qq11Ww/", true},                 // a command's own scratch folder
        {"thesis.new-backup/", false},                 // beside nothing problemset wrote
        {"notes/draft.tmp-2024", false},
        {"draft.tmp-2024", false},
        {"sum.new-kept/", false},                      // not a scratch name
        {"notes.tmp-draft", false},
        {".verify.new-Qq11Wx", false},                 // a file, where the command makes a folder
    };
    for (auto &l : left) {
        std::string path = out + "/" + l.path;
        if (path.back() == '/') user_folder(path);
        else {
            fs::create_directories(fs::path(path).parent_path());
            write_file(path, "half\n");
        }
    }
    fs::create_directory_symlink(elsewhere / "target.new-Ab12Cd", out + "/sum.new-Lk12Mn");
    write_file(out + "/.lock", "4242\n");  // as a holder that died holding it left it
    Result r = set.run("verify", out);
    EXPECT_EQ(r.status, 0) << r;
    for (auto &l : left) EXPECT_EQ(!fs::exists(out + "/" + l.path), l.removed) << l.path;
    EXPECT_TRUE(fs::is_symlink(out + "/sum.new-Lk12Mn"));  // never followed
    EXPECT_EQ(read_file(elsewhere / "target.new-Ab12Cd/mine.txt"), "the user's own\n");
}

// The kept reports and the shards are read only as regular files of a bound: a device, a pipe or
// a damaged file is one line, status 2, at once.
TEST(Output, KeptJsonThatIsNotAFileOrDamagedIsOneLine) {
    Set set;
    std::string out = set.aside / "out";
    ASSERT_EQ(set.run("verify", out).status, 0);
    std::string kept = out + "/.verify.json";
    struct Case {
        const char *name;
        std::function<void()> make;
        std::vector<std::string> args;
        const char *says;
    };
    const Case cases[] = {
        {"shard_endless_device", [] {}, {"mutants", "merge", "/dev/zero"}, "/dev/zero is a device, not a regular file"},
        {"shard_named_pipe", [&] { mkfifo((set.aside / "pipe.json").c_str(), 0644); },
         {"mutants", "merge", set.aside / "pipe.json"}, "pipe.json is a named pipe, not a regular file"},
        {"shard_damaged", [&] { write_file(set.aside / "cut.json", "{\"command\": \"mut"); },
         {"mutants", "merge", set.aside / "cut.json"}, "cut.json is damaged: "},
        {"verify_json_damaged", [&] { write_file(kept, "{\"schema\": 2, \"prob"); },
         {"report", "--source", set.path, "--out", out}, ".verify.json is damaged: "},
        {"verify_json_named_pipe", [&] { fs::remove(kept); mkfifo(kept.c_str(), 0644); },
         {"report", "--source", set.path, "--out", out}, ".verify.json is a named pipe, not a regular file"},
        {"verify_json_link_to_a_device", [&] { fs::remove(kept); fs::create_symlink("/dev/zero", kept); },
         {"report", "--source", set.path, "--out", out}, ".verify.json is a link, not a regular file"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        Result r = problemset(c.args, 60);
        EXPECT_FALSE(r.timed_out);
        expect_refusal(r, c.says);
    }
}

}  // namespace
