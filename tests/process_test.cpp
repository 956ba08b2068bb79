// run_process in the test's own process: how a run ends and what it reads, its limits, and
// that nothing it started outlives it.
#include "run/lifetime.h"
#include "run/process.h"
#include "hog.h"
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program that holds memory is this test program (PROCESS_TEST_HOG=N: N MiB).
const bool hog = hold_memory_when_asked("PROCESS_TEST_HOG");

Lifetime life;  // as problemset has: strays come to this process, the subreaper

const size_t mib = size_t(1) << 20;

struct Ending {
    const char *name;
    std::vector<std::string> command;  // empty: the hog
    size_t memory, cap;
    const char *ending;
};

const Ending endings[] = {
    {"exit_status", {"/bin/sh", "-c", "exit 3"}, 0, mib, "status 3"},
    {"signal", {"/bin/sh", "-c", "kill -TERM $$"}, 0, mib, "signal 15 (Terminated)"},
    {"no_such_program", {"/nonexistent/program"}, 0, mib, "could not start"},
    {"abort_under_a_memory_limit", {"/bin/sh", "-c", "kill -ABRT $$"}, 1024 * mib, mib, "signal 6 (Aborted)"},
    {"past_the_memory_limit", {}, 256 * mib, mib, "past the memory limit"},
    {"standard_output_past_the_cap", {"/usr/bin/yes"}, 0, mib, "output past the cap"},
    {"standard_error_past_the_cap", {"/bin/sh", "-c", "exec yes >&2"}, 0, mib, "output past the cap"},
    {"file_past_the_cap", {"/bin/sh", "-c", "exec head -c 2000000 /dev/zero >big"}, 0, mib, "output past the cap"},
};

class RunEnding : public testing::TestWithParam<Ending> {};

TEST_P(RunEnding, ReadsAsItEnded) {
    const Ending &e = GetParam();
    RunRequest job;
    if (e.command.empty()) {
        // Under the address sanitizer no limit is set, and its peak is past the limit all the same.
        job.path = fs::read_symlink("/proc/self/exe").string();
        job.env = {"PROCESS_TEST_HOG=1024"};
    } else {
        job.path = e.command[0];
        job.args.assign(e.command.begin() + 1, e.command.end());
    }
    TempDir dir;
    job.cwd = dir.path;
    job.memory = e.memory;
    job.max_output = e.cap;
    job.timeout = 60;
    RunResult r = run_process(job);
    EXPECT_EQ(r.ending(), e.ending) << r.err;
    EXPECT_LE(r.out.size(), e.cap);
    EXPECT_LE(r.err.size(), e.cap);
}

INSTANTIATE_TEST_SUITE_P(RunProcess, RunEnding, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending> &i) { return std::string(i.param.name); });

// A run's peak memory is the program's own: neither the memory its parent holds, which the
// kernel's figure for a child counts from its start, nor a guess.
TEST(RunProcess, PeakMemoryIsTheProgramsOwn) {
    std::vector<char> held(300 * mib, 1);  // this process, problemset's stand-in, is large
    RunRequest job;
    job.path = fs::read_symlink("/proc/self/exe").string();
    job.env = {"PROCESS_TEST_HOG=64"};
    job.memory = 0;
    job.timeout = 60;
    RunResult r = run_process(job);
    EXPECT_EQ(r.ending(), "status 0") << r.err;
    EXPECT_GE(r.peak, 64 * mib);
    EXPECT_LT(r.peak, 160 * mib) << "the parent's " << held.size() / mib << " MiB counted";
}

// Where no address-space limit holds a program (the JVM), its peak past the memory limit ends
// it there, as a judging system's limit would, and the run says so.
TEST(RunProcess, APeakPastTheMemoryLimitEndsTheRun) {
    RunRequest job;
    job.path = fs::read_symlink("/proc/self/exe").string();
    job.env = {"PROCESS_TEST_HOG=200"};
    job.memory = 64 * mib;
    job.address_space = false;
    job.timeout = 60;
    RunResult r = run_process(job);
    EXPECT_TRUE(r.memory_exceeded);
    EXPECT_EQ(r.ending(), "past the memory limit") << r.err;
    EXPECT_GT(r.peak, 64 * mib);
    EXPECT_NE(r.status, 0);
}

// Standard error keeps its head and its tail, the bytes between counted: a program that floods
// it (below the cap, so that it is not stopped) costs no more than what is kept.
TEST(RunProcess, StandardErrorKeepsItsHeadAndTail) {
    const size_t kept = kept_error_head + kept_error_tail;
    struct Written {
        size_t middle;  // bytes of 'x' between "FIRST\n" and "\nLAST\n"
    };
    const size_t around = 6 + 6;
    const Written written[] = {{0}, {kept - around - 1}, {kept - around}, {kept - around + 1}, {kept + 12345}, {40 * mib}};
    for (auto &w : written) {
        SCOPED_TRACE(w.middle);
        RunRequest job;
        job.path = "/bin/sh";
        job.args = {"-c", "printf 'FIRST\\n' >&2; head -c " + std::to_string(w.middle) +
                              " /dev/zero | tr '\\0' x >&2; printf '\\nLAST\\n' >&2; echo out"};
        job.timeout = 60;
        RunResult r = run_process(job);
        ASSERT_EQ(r.ending(), "status 0");
        EXPECT_EQ(r.out, "out\n");
        size_t total = w.middle + around;
        EXPECT_EQ(r.err.size(), std::min(total, kept));
        EXPECT_EQ(r.err_dropped, total - r.err.size());
        EXPECT_EQ(r.err.substr(0, 6), "FIRST\n");
        EXPECT_EQ(r.err.substr(r.err.size() - 6), "\nLAST\n");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), 'x'), static_cast<long>(r.err.size() - around));
    }
}

TEST(RunProcess, AFloodIsStoppedWithItsOutputHeldAtTheCap) {
    RunRequest job;
    job.path = "/usr/bin/yes";
    job.max_output = 3 * mib + 7;
    RunResult r = run_process(job);
    EXPECT_TRUE(r.flooded);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(r.out.size(), job.max_output);
    EXPECT_EQ(r.out.substr(0, 6), "y\ny\ny\n");
}

// A program in the group, and one that left it with setsid and still holds the output: both
// end with the run, which ends when its program does, not at its deadline.
TEST(RunProcess, NothingItStartedOutlivesIt) {
    TempDir dir;
    RunRequest job;
    job.path = "/bin/sh";
    job.args = {"-c", "sleep 1000 & echo $!\n"
                      "setsid sh -c 'echo $$ >left; exec sleep 1000' &\n"
                      "while [ ! -s left ]; do sleep 0.01; done; cat left"};  // once it has left the group
    job.cwd = dir.path;
    job.timeout = 60;
    RunResult r = run_process(job);
    ASSERT_EQ(r.ending(), "status 0") << r.err;
    std::istringstream pids(r.out);
    int count = 0;
    for (pid_t pid; pids >> pid; ++count) {
        errno = 0;
        EXPECT_EQ(kill(pid, 0), -1) << pid << " still runs";
        EXPECT_EQ(errno, ESRCH) << pid << " ended but was not reaped";
    }
    EXPECT_EQ(count, 2) << r.out;
}

// Sends itself SIGINT, then asks for a run: 0 when the run throws and the program never ran.
[[noreturn]] void run_after_an_interrupt() {
    int code = 1;
    {
        TempDir dir;
        kill(getpid(), SIGINT);
        for (int i = 0; i < 5000 && !interrupted(); ++i) usleep(1000);
        RunRequest job;
        job.path = "/bin/sh";
        job.args = {"-c", "touch '" + dir / "ran" + "'"};
        try {
            run_process(job);
        } catch (const Interrupted &e) {
            code = e.signal == SIGINT && !fs::exists(dir / "ran") ? 0 : 3;
        }
    }
    std::_Exit(code);
}

// The flag stays set once a signal came: in a process of its own (a death test, which starts
// this program afresh, with a signal thread of its own).
TEST(RunProcessDeathTest, AnInterruptBeforeARunStartsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_after_an_interrupt(), testing::ExitedWithCode(0), "");
}

}  // namespace
