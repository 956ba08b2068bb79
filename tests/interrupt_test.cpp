// problemset stopped from outside, end to end on the fixture problem: a signal ends every
// program it started and leaves no scratch; after a SIGKILL its children end, and the next
// command on the folder ends what is left and removes the scratch; two commands on one
// folder take turns.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string real_tools = fs::path(tool("problemset")).parent_path().string();
const char *const programs[] = {"sum_solve", "sum_other", "sum_gen", "sum_validate", "sum_wa_one_short"};


// A copy of the fixture set, and a tools folder of its real programs with one replaced by a
// script, which may call the real one as "$REAL/name".
struct Fixture {
    TempDir set, tools, out, logs;
    Fixture(const std::string &name, const std::string &script) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);  // what a killed problemset leaves comes to the test, which reaps it
        fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
        for (const char *p : programs)
            if (p != name) fs::create_symlink(real_tools + "/" + p, tools / p);
        fs::create_symlink(real_tools + "/.sources", tools / ".sources");  // what verify holds each program to
        std::ofstream(tools / name) << "#!/bin/sh\nREAL='" << real_tools << "'\n" << script << "\n";
        fs::permissions(tools / name, fs::perms::owner_all);
    }
    ~Fixture() {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
    std::vector<std::string> verify(const std::string &tools_dir) const {
        return {"verify", "--source", set.path, "--tools", tools_dir, "--out", out.path, "--progress", "none"};
    }
    // The programs a command on the output folder started that still run, by their mark.
    std::vector<pid_t> marked() const {
        struct stat st{};
        stat(out.path.c_str(), &st);
        std::string mark = "PROBLEMSET_OWNER=" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":";
        std::vector<pid_t> found;
        for (auto &e : fs::directory_iterator("/proc")) {
            std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string env = read_file(e.path() / "environ");
            if (env.find(mark) != std::string::npos) found.push_back(std::stoi(name));
        }
        return found;
    }
    // The scratch names problemset writes, anywhere in the output folder.
    std::vector<std::string> scratch() const {
        std::vector<std::string> left;
        for (auto &e : fs::recursive_directory_iterator(out.path)) {
            std::string name = e.path().filename().string();
            if (name.find(".new-") != std::string::npos || name.find(".tmp-") != std::string::npos)
                left.push_back(fs::relative(e.path(), out.path).string());
        }
        return left;
    }
    // The pid of the replaced program once it has started (it writes started.<pid>), or 0.
    pid_t started(double seconds) const {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
            for (auto &e : fs::directory_iterator(tools.path))
                if (e.path().filename().string().rfind("started.", 0) == 0) return std::stoi(e.path().extension().string().substr(1));
        return 0;
    }
};

// problemset started in the background, its output in files.
struct Command {
    pid_t pid = -1;
    std::string out, err;
    Command(const std::vector<std::string> &args, const TempDir &logs, const std::string &name) {
        out = logs / (name + ".out");
        err = logs / (name + ".err");
        std::vector<std::string> words{tool("problemset")};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, words[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    // Its wait status, or -1 when it still runs after `seconds` (then it is killed).
    int wait(double seconds) {
        int ws = 0;
        for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);;) {
            if (waitpid(pid, &ws, WNOHANG) == pid) return ws;
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &ws, 0);
        return -1;
    }
};

bool running(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    return !stat.empty() && stat.find(") Z ") == std::string::npos;
}

// A submission that starts one program that leaves its group and one that stays in it.
// The child that leaves its group is forked before the mark of the start is made, so that a test
// that acts on the mark always finds it.
const char *const sleeper = "setsid sleep 1000 &\ntouch \"$(dirname \"$0\")/started.$$\"\nsleep 1000";

struct Stop {
    const char *name;
    int signal, status;
    const char *says;
};

const Stop stops[] = {
    {"sigint", SIGINT, 130, "problemset: interrupted by SIGINT; every program it started was ended\n"},
    {"sigterm", SIGTERM, 143, "problemset: interrupted by SIGTERM; every program it started was ended\n"},
    {"sighup", SIGHUP, 129, "problemset: interrupted by SIGHUP; every program it started was ended\n"},
};

class StoppedBySignal : public testing::TestWithParam<Stop> {};

TEST_P(StoppedBySignal, EndsEveryProgramAndLeavesNoScratch) {
    Fixture f("sum_wa_one_short", sleeper);
    Command c(f.verify(f.tools.path), f.logs, "verify");
    ASSERT_NE(f.started(60), 0) << read_file(c.err);
    ASSERT_FALSE(f.marked().empty());
    kill(c.pid, GetParam().signal);
    int ws = c.wait(30);
    ASSERT_TRUE(ws != -1 && WIFEXITED(ws)) << "still running or killed: " << ws;
    EXPECT_EQ(WEXITSTATUS(ws), GetParam().status);
    EXPECT_EQ(read_file(c.err), GetParam().says);
    EXPECT_EQ(f.marked(), std::vector<pid_t>{});
    EXPECT_EQ(f.scratch(), std::vector<std::string>{});
    // The run it cut short was not kept: the next verify starts the program again.
    for (auto &e : fs::directory_iterator(f.tools.path))
        if (e.path().filename().string().rfind("started.", 0) == 0) fs::remove(e.path());
    Command again(f.verify(f.tools.path), f.logs, "again");
    EXPECT_NE(f.started(60), 0) << read_file(again.err);
    kill(again.pid, SIGINT);
    EXPECT_NE(again.wait(30), -1);
}

INSTANTIATE_TEST_SUITE_P(Interrupt, StoppedBySignal, testing::ValuesIn(stops),
                         [](const testing::TestParamInfo<Stop> &i) { return std::string(i.param.name); });

TEST(Interrupt, AfterASigkillTheNextCommandEndsWhatIsLeftAndRemovesTheScratch) {
    Fixture f("sum_wa_one_short", sleeper);
    // Unsandboxed, as where the machine allows no sandbox: what its run started outlives it.
    setenv("PROBLEMSET_NO_SANDBOX", "1", 1);
    Command c(f.verify(f.tools.path), f.logs, "verify");
    unsetenv("PROBLEMSET_NO_SANDBOX");
    pid_t child = f.started(60);
    ASSERT_NE(child, 0) << read_file(c.err);
    kill(c.pid, SIGKILL);
    int ws = c.wait(30);
    ASSERT_TRUE(ws != -1 && WIFSIGNALED(ws) && WTERMSIG(ws) == SIGKILL) << ws;
    // Its own child ends with it; what that child started lives on until the next command.
    for (int i = 0; i < 500 && running(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(running(child));
    ASSERT_FALSE(f.marked().empty());
    ASSERT_FALSE(f.scratch().empty());  // its verify folder at least
    // What a dead command leaves, and names it never writes, which stay.
    fs::create_directories(f.out / "sum.new-Ab12Cd/data");
    fs::create_directories(f.out / ".work/sum.new-Zz99Yy");
    write_file(f.out / "sum/data/secret/random.in.tmp-4242-7", "half");
    write_file(f.out / "sum.zip.tmp-4242", "half");
    write_file(f.out / "notes.tmp-draft", "mine");
    fs::create_directories(f.out / "sum.new-kept");

    Command next(f.verify(real_tools), f.logs, "next");
    ws = next.wait(300);
    ASSERT_TRUE(ws != -1 && WIFEXITED(ws)) << ws;
    EXPECT_EQ(WEXITSTATUS(ws), 0) << read_file(next.out) << read_file(next.err);
    EXPECT_EQ(f.marked(), std::vector<pid_t>{});
    auto left = f.scratch();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.tmp-draft", "sum.new-kept"}));
}

TEST(Interrupt, TwoCommandsOnOneFolderTakeTurns) {
    Fixture f("sum_validate", "touch \"$(dirname \"$0\")/started.$$\"\nsleep 2\nexec \"$REAL/sum_validate\" \"$@\"");
    Command first(f.verify(f.tools.path), f.logs, "first");
    ASSERT_NE(f.started(60), 0) << read_file(first.err);
    Command second(f.verify(real_tools), f.logs, "second");
    int a = first.wait(300), b = second.wait(300);
    ASSERT_TRUE(a != -1 && WIFEXITED(a) && b != -1 && WIFEXITED(b)) << a << " " << b;
    EXPECT_EQ(WEXITSTATUS(a), 0) << read_file(first.out) << read_file(first.err);
    EXPECT_EQ(WEXITSTATUS(b), 0) << read_file(second.out) << read_file(second.err);
    EXPECT_EQ(read_file(first.err), "");
    EXPECT_EQ(read_file(second.err), "problemset: waiting for the command that is writing " + f.out.path + " (pid " +
                                         std::to_string(first.pid) + ")\n");
}

// The mutant results kept in an output folder's store.
size_t kept_mutants(const std::string &out) {
    size_t n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(out + "/.cache", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().size() == 32 && it->is_regular_file(ec) &&
            read_file(it->path().string()).find(" mutant ") != std::string::npos)
            ++n;
    return n;
}

// A mutation analysis stopped half-way keeps what it finished: the next one takes it up.
TEST(Interrupt, AnAnalysisStoppedHalfWayKeepsWhatItFinished) {
    Fixture f("sum_wa_one_short", "exec \"$REAL/sum_wa_one_short\"");
    std::vector<std::string> args = {"mutants", "--source", f.set.path, "--tools", real_tools, "--out", f.out.path, "--jobs", "1"};
    Command first(args, f.logs, "first");
    size_t kept = 0;
    int ws = 0;
    bool ended = false;
    for (int i = 0; i < 60000 && (kept = kept_mutants(f.out.path)) < 5 && !(ended = waitpid(first.pid, &ws, WNOHANG) == first.pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!ended) {
        kill(first.pid, SIGINT);
        ws = first.wait(60);
    }
    ASSERT_TRUE(ws != -1 && WIFEXITED(ws)) << ws << read_file(first.err);
    if (WEXITSTATUS(ws) != 130) GTEST_SKIP() << "the analysis ended before the signal came: " << read_file(first.out);
    size_t after = kept_mutants(f.out.path);
    EXPECT_GE(after, kept);
    args.insert(args.end(), {"--json", f.logs / "second.json"});
    Command second(args, f.logs, "second");
    ws = second.wait(600);
    ASSERT_TRUE(ws != -1 && WIFEXITED(ws)) << ws << read_file(second.err);
    std::string report = read_file(f.logs / "second.json");
    size_t at = report.find("\"kept\":");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_GE(std::stoul(report.substr(at + 7)), after) << report.substr(0, 400);
}

}  // namespace
