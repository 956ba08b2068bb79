// Sandboxed runs in process: they report what an unsandboxed run reports; nothing a run starts
// outlives it, even when its parent is killed; its /tmp is its own, empty but for what it is
// given by path; it has no network and IPC of its own; its processes are bounded; and where the
// machine allows no sandbox, runs go on without one and say so once.
#include "run/lifetime.h"
#include "run/process.h"
#include "run/sandbox.h"
#include "hog.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <ctime>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const size_t mib = size_t(1) << 20;

// This test program is also the programs it runs: SANDBOX_TEST=<what>[:<argument>].
std::string asked(const char *what) {
    const char *v = std::getenv("SANDBOX_TEST");
    std::string w = what;
    if (!v || std::strncmp(v, w.c_str(), w.size()) != 0 || (v[w.size()] != ':' && v[w.size()] != '\0')) return "";
    return v[w.size()] ? v + w.size() + 1 : "-";
}

// Busy until it has used `seconds` of CPU, however loaded the machine is.
void spin(double seconds) {
    while (static_cast<double>(std::clock()) / CLOCKS_PER_SEC < seconds) {
    }
}

// The programs that need nothing of the command's library: each ends here, before any test.
bool act_when_asked() {
    if (asked("abort") != "") {
        std::abort();
    } else if (asked("fault") != "") {
        auto *page = static_cast<volatile char *>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        *page = 1;
    } else if (asked("spin") != "") {
        spin(std::atof(asked("spin").c_str()));
    } else if (asked("busy") != "") {  // the CPU time is its child's, which it waits for
        pid_t child = fork();
        if (child == 0) {
            spin(std::atof(asked("busy").c_str()));
            std::_Exit(0);
        }
        waitpid(child, nullptr, 0);
    } else if (asked("forks") != "") {  // how many children it could start, each of which stays
        int started = 0;
        for (int i = 0; i < std::atoi(asked("forks").c_str()); ++i) {
            pid_t child = fork();
            if (child == 0) {
                pause();
                std::_Exit(0);
            }
            if (child < 0) break;
            ++started;
        }
        std::printf("%d\n", started);
    } else if (asked("network") != "") {  // the interfaces up, and a connection to our port on 127.0.0.1
        int up = 0;
        ifaddrs *all = nullptr;
        if (getifaddrs(&all) == 0)
            for (ifaddrs *i = all; i; i = i->ifa_next) up += i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(std::atoi(asked("network").c_str())));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int s = socket(AF_INET, SOCK_STREAM, 0);
        bool connected = connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
        std::printf("up %d, %s\n", up, connected ? "connected" : std::strerror(errno));
    } else {
        return false;  // none, or one of those that run others, below
    }
    std::fflush(stdout);
    std::_Exit(0);
}

const bool hog = hold_memory_when_asked("SANDBOX_TEST_HOG");
const bool acted = act_when_asked();

Lifetime life;  // as problemset has: strays come to this process, the subreaper

std::string self() { return fs::read_symlink("/proc/self/exe").string(); }

RunRequest shell(const std::string &script) {
    RunRequest job;
    job.path = "/bin/sh";
    job.args = {"-c", script};
    job.timeout = 60;
    return job;
}

// The programs that run others, as problemset does: each ends here, before any test.
bool run_when_asked() {
    if (asked("parent") != "") {  // starts a sandboxed run that starts a daemon, then waits to be killed
        RunRequest job = shell("(setsid sh -c 'echo $$ >\"$1\"/daemon; exec sleep 1000' sh \"$1\" &); exec sleep 1000");
        job.args.push_back("sh");
        job.args.push_back(asked("parent"));
        job.env = {std::string("SANDBOX_TEST_MARK=") + std::getenv("SANDBOX_TEST_MARK")};
        job.sandbox = true;
        run_process(job);
        std::_Exit(1);
    }
    if (asked("runs") != "") {  // two sandboxed runs, as a command makes them
        // As a user who started it: a change of user leaves a process undumpable, its /proc root's.
        if (asked("runs") == "as-nobody" && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0 ||
                                             prctl(PR_SET_DUMPABLE, 1) != 0))
            std::exit(3);
        for (int i = 0; i < 2; ++i) {
            RunRequest job = shell("echo $$; id -u");
            job.sandbox = true;
            RunResult r = run_process(job);
            std::printf("%s", r.out.c_str());
        }
        std::fflush(stdout);
        std::exit(0);
    }
    return false;
}

const bool ran = run_when_asked();

// The pids of the processes that carry this mark in their environment (a zombie carries none).
std::vector<pid_t> marked(const std::string &mark) {
    std::vector<pid_t> found;
    const std::string entry = "SANDBOX_TEST_MARK=" + mark + '\0';
    for (auto &e : fs::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "environ");
        std::stringstream env;
        env << in.rdbuf();
        if (env.str().find(entry) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

std::string new_mark() {
    static int made = 0;
    return std::to_string(getpid()) + "-" + std::to_string(++made);
}

bool eventually(const std::function<bool()> &holds, double seconds) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        if (holds()) return true;
    return holds();
}

std::string text_of(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// How a run ends and what it used, with the sandbox and without: the same.
struct Ending {
    const char *name;
    std::vector<std::string> command;  // empty: this program, as `env` asks
    std::vector<std::string> env;
    double timeout, cpu_limit;
    size_t memory, cap;
    const char *ending;
    double cpu;   // at least this much CPU time
    size_t peak;  // at least this peak memory
};

const Ending endings[] = {
    {"exit_status", {"/bin/sh", "-c", "exit 3"}, {}, 60, 0, 0, mib, "status 3", 0, 0},
    {"abort", {}, {"SANDBOX_TEST=abort"}, 60, 0, 0, mib, "signal 6 (Aborted)", 0, 0},
    {"kill_itself", {"/bin/sh", "-c", "kill -TERM $$"}, {}, 60, 0, 0, mib, "signal 15 (Terminated)", 0, 0},
    // The address sanitizer would take the fault for a report of its own.
    {"segmentation_fault", {}, {"SANDBOX_TEST=fault", "ASAN_OPTIONS=handle_segv=0:detect_leaks=0"}, 60, 0, 0, mib,
     "signal 11 (Segmentation fault)", 0, 0},
    {"timeout", {"/bin/sleep", "1000"}, {}, 0.3, 0, 0, mib, "timed out", 0, 0},
    {"cpu_limit", {}, {"SANDBOX_TEST=spin:20"}, 60, 0.2, 0, mib, "signal 24 (CPU time limit exceeded)", 0.2, 0},
    {"no_such_program", {"/nonexistent/program"}, {}, 60, 0, 0, mib, "could not start", 0, 0},
    {"output_past_the_cap", {"/usr/bin/yes"}, {}, 60, 0, 0, mib, "output past the cap", 0, 0},
    {"file_past_the_cap", {"/bin/sh", "-c", "exec head -c 2000000 /dev/zero >big"}, {}, 60, 0, 0, mib, "output past the cap", 0, 0},
    // Under the address sanitizer no limit is set, and its peak is past the limit all the same.
    {"past_the_memory_limit", {}, {"SANDBOX_TEST_HOG=1024"}, 60, 0, 256 * mib, mib, "past the memory limit", 0, 0},
    {"peak_memory", {}, {"SANDBOX_TEST_HOG=64"}, 60, 0, 0, mib, "status 0", 0, 64 * mib},
    {"cpu_of_a_child", {}, {"SANDBOX_TEST=busy:0.3"}, 60, 0, 0, mib, "status 0", 0.25, 0},
};

class SandboxedEnding : public testing::TestWithParam<std::tuple<Ending, bool>> {};

TEST_P(SandboxedEnding, IsTheEndingWithoutIt) {
    const Ending &e = std::get<0>(GetParam());
    RunRequest job;
    if (e.command.empty()) {
        job.path = self();
    } else {
        job.path = e.command[0];
        job.args.assign(e.command.begin() + 1, e.command.end());
    }
    TempDir dir;
    job.cwd = dir.path;
    job.env = e.env;
    job.timeout = e.timeout;
    job.cpu_limit = e.cpu_limit;
    job.memory = e.memory;
    job.max_output = e.cap;
    job.sandbox = std::get<1>(GetParam());
    std::string mark = new_mark();
    job.env.push_back("SANDBOX_TEST_MARK=" + mark);
    RunResult r = run_process(job);
    EXPECT_EQ(r.ending(), e.ending) << r.err;
    EXPECT_GE(r.cpu, e.cpu);
    EXPECT_GE(r.peak, e.peak);
    if (e.peak) {
        EXPECT_LT(r.peak, 2 * e.peak + 64 * mib);
    }
    EXPECT_EQ(marked(mark), std::vector<pid_t>{});
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SandboxedEnding, testing::Combine(testing::ValuesIn(endings), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Ending, bool>> &i) {
                             return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_sandboxed" : "_bare");
                         });

// Programs that leave their group and their parent, and one that holds the run's output open:
// all end with the run, which ends when its program does, not at its deadline.
TEST(Sandbox, NothingARunStartedOutlivesIt) {
    const char *const scripts[] = {
        "(setsid sh -c 'echo $$ >daemon; exec sleep 1000' </dev/null >/dev/null 2>&1 &); while [ ! -s daemon ]; do sleep 0.01; done",
        "(setsid sh -c 'echo $$ >daemon; exec sleep 1000' &); while [ ! -s daemon ]; do sleep 0.01; done",
        "trap '' HUP TERM; sleep 1000 & echo $! >daemon; exit 0",
    };
    for (const char *script : scripts) {
        SCOPED_TRACE(script);
        TempDir dir;
        RunRequest job = shell(script);
        job.cwd = dir.path;
        std::string mark = new_mark();
        job.env = {"SANDBOX_TEST_MARK=" + mark};
        job.sandbox = true;
        RunResult r = run_process(job);
        EXPECT_EQ(r.ending(), "status 0") << r.err;
        EXPECT_TRUE(fs::exists(dir / "daemon"));
        EXPECT_EQ(marked(mark), std::vector<pid_t>{});
    }
}

// A problemset that is killed with SIGKILL mid-run leaves nothing of it running.
TEST(Sandbox, AKilledParentLeavesNothing) {
    TempDir dir;
    std::string mark = new_mark();
    std::string action = "SANDBOX_TEST=parent:" + dir.path, marking = "SANDBOX_TEST_MARK=" + mark;
    pid_t parent = fork();
    if (parent == 0) {
        char *argv[] = {nullptr, nullptr};
        std::string path = self();
        argv[0] = path.data();
        std::vector<char *> env;
        for (char **e = environ; *e; ++e) env.push_back(*e);
        env.push_back(action.data());
        env.push_back(marking.data());
        env.push_back(nullptr);
        execve(path.c_str(), argv, env.data());
        std::_Exit(127);
    }
    ASSERT_GT(parent, 0);
    bool daemon = eventually([&] { return !text_of(dir / "daemon").empty(); }, 60);
    size_t running = marked(mark).size();  // the parent, the init, the program and the daemon
    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    ASSERT_TRUE(daemon);
    EXPECT_GE(running, 4u);
    EXPECT_TRUE(eventually([&] { return marked(mark).empty(); }, 10)) << marked(mark).size() << " still run";
    while (waitpid(-1, nullptr, WNOHANG) > 0) {  // the init, which came to us, the subreaper
    }
    // The next command removes the cgroups it left, which only empty ones can be.
    RunRequest next;
    next.path = self();
    next.env = {"SANDBOX_TEST=runs"};
    EXPECT_EQ(run_process(next).ending(), "status 0");
    if (!sandboxing().cgroups.empty()) {
        EXPECT_FALSE(fs::exists(fs::path(sandboxing().cgroups).parent_path() / ("problemset-" + std::to_string(parent))));
    }
}

// Its /tmp holds only what it is given by path, and what it writes there is gone with it; it
// cannot hold more than its output cap. It is not PID 1 of its namespace, whose /proc it has.
TEST(Sandbox, ItsTmpIsItsOwn) {
    TempDir given, hidden;
    std::string name = fs::path(given.path).filename().string(), left = "sandbox_test_left." + new_mark();
    RunRequest job = shell("ls -A /tmp; echo $$; echo gone >/tmp/" + left);
    job.cwd = given.path;
    job.sandbox = true;
    for (int round = 0; round < 2; ++round) {
        RunResult r = run_process(job);
        EXPECT_EQ(r.ending(), "status 0") << r.err;
        EXPECT_NE(r.out.find(name + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(fs::path(hidden.path).filename().string()), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(left), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n2\n"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists("/tmp/" + left));
    }
    RunRequest full = shell("for i in 1 2 3; do head -c 600000 /dev/zero >/tmp/f$i || exit 7; done");
    full.max_output = mib;
    full.sandbox = true;
    EXPECT_EQ(run_process(full).ending(), "status 7");
}

// Whatever a run is given by path under /tmp it reaches and writes as it would without the
// sandbox; what it writes there stays.
TEST(Sandbox, PathsUnderTmpStillWork) {
    struct Given {
        const char *name;
        std::function<void(RunRequest &, const TempDir &)> give;
        const char *script;  // reads "in" and writes "out", in the folder it is given
    };
    const Given givens[] = {
        {"working_folder", [](RunRequest &j, const TempDir &d) { j.cwd = d.path; }, "cat in; echo made >out"},
        {"argument", [](RunRequest &j, const TempDir &d) { j.args.push_back(d.path); }, "cat \"$1/in\"; echo made >\"$1/out\""},
        {"option", [](RunRequest &j, const TempDir &d) { j.args.push_back("--folder=" + d.path); },
         "f=${1#--folder=}; cat \"$f/in\"; echo made >\"$f/out\""},
        {"tmpdir", [](RunRequest &j, const TempDir &d) { j.env = {"TMPDIR=" + d.path}; }, "cat \"$TMPDIR/in\"; echo made >\"$TMPDIR/out\""},
        {"input_file", [](RunRequest &j, const TempDir &d) { j.input_file = d / "in"; j.args.push_back(d.path); },
         "cat; echo made >\"$1/out\""},
        {"program", [](RunRequest &j, const TempDir &d) {
             fs::copy_file("/bin/sh", d / "sh");
             j.path = d / "sh";
             j.args.push_back(d.path);
         },
         "cat \"$1/in\"; echo made >\"$1/out\""},
    };
    for (auto &g : givens) {
        SCOPED_TRACE(g.name);
        TempDir d;
        std::ofstream(d / "in") << "read\n";
        RunRequest job = shell(g.script);
        job.args.push_back("sh");
        g.give(job, d);
        job.sandbox = true;
        RunResult r = run_process(job);
        EXPECT_EQ(r.ending(), "status 0") << r.err;
        EXPECT_EQ(r.out, "read\n") << r.err;
        EXPECT_EQ(text_of(d / "out"), "made\n");
    }
    // A file right in /tmp, not in a folder of it.
    char file[] = "/tmp/sandbox_test.XXXXXX";
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    RunRequest job = shell("echo made >\"$1\"");
    job.args = {"-c", "echo made >\"$1\"", "sh", file};
    job.sandbox = true;
    EXPECT_EQ(run_process(job).ending(), "status 0");
    EXPECT_EQ(text_of(file), "made\n");
    fs::remove(file);
}

// No interface is up, and our port on 127.0.0.1, which an unsandboxed run reaches, is out of reach.
// Outside its /tmp, a run writes only into the folders it is given: its working folder and those
// its arguments or environment name; / and every other folder are read-only to it.
TEST(Sandbox, WritesOnlyWhereItIsGiven) {
    char made[] = "/var/tmp/sandbox_test.XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    std::string base = made;
    fs::create_directories(base + "/work");
    fs::create_directories(base + "/named");
    fs::create_directories(base + "/other");
    RunRequest job = shell("for f in ./here \"$1/there\" \"$TO/env\" ../other/no /sandbox_test_probe; do "
                           "if echo x > \"$f\" 2>/dev/null; then echo \"$f yes\"; else echo \"$f no\"; fi; done");
    job.args.insert(job.args.end(), {"sh", base + "/named"});
    job.cwd = base + "/work";
    job.env = {"TO=" + base + "/other/../named"};
    job.sandbox = true;
    RunResult r = run_process(job);
    std::error_code ec;
    fs::remove("/sandbox_test_probe", ec);
    fs::remove_all(base, ec);
    EXPECT_EQ(r.ending(), "status 0") << r.err;
    EXPECT_EQ(r.out, "./here yes\n" + base + "/named/there yes\n" + base + "/other/../named/env yes\n../other/no no\n"
                     "/sandbox_test_probe no\n") << r.err;
}

TEST(Sandbox, HasNoNetwork) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&at), &size), 0);
    for (bool sandboxed : {false, true}) {
        RunRequest job;
        job.path = self();
        job.env = {"SANDBOX_TEST=network:" + std::to_string(ntohs(at.sin_port))};
        job.sandbox = sandboxed;
        RunResult r = run_process(job);
        EXPECT_EQ(r.ending(), "status 0") << r.err;
        if (sandboxed) {
            EXPECT_EQ(r.out, std::string("up 0, ") + std::strerror(ENETUNREACH) + "\n");
        } else {
            EXPECT_NE(r.out.find(", connected\n"), std::string::npos) << r.out;
        }
    }
    close(listener);
}

// The System V queues it sees are its own: ours, which an unsandboxed run sees, it does not.
TEST(Sandbox, HasIpcOfItsOwn) {
    int queue = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    ASSERT_GE(queue, 0);
    for (bool sandboxed : {false, true}) {
        RunRequest job = shell("ipcs -q");
        job.sandbox = sandboxed;
        RunResult r = run_process(job);
        EXPECT_EQ(r.ending(), "status 0") << r.err;
        EXPECT_EQ(r.out.find(" " + std::to_string(queue) + " ") == std::string::npos, sandboxed) << r.out;
    }
    msgctl(queue, IPC_RMID, nullptr);
}

// Its cgroup stops it at its bound of processes (its own counted), and a fork bomb is held
// there until the run ends, with nothing of it left.
TEST(Sandbox, ItsProcessesAreBounded) {
    if (!sandboxing().available || sandboxing().cgroups.empty())
        GTEST_SKIP() << "no pids cgroup can be made here: " << sandboxing().reason;
    RunRequest job;
    job.path = self();
    std::string mark = new_mark();
    job.env = {"SANDBOX_TEST=forks:100", "SANDBOX_TEST_MARK=" + mark};
    job.processes = 8;
    job.sandbox = true;
    RunResult r = run_process(job);
    EXPECT_EQ(r.ending(), "status 0") << r.err;
    int started = std::atoi(r.out.c_str());
    EXPECT_GE(started, 1) << r.out;
    EXPECT_LE(started, 7) << r.out;

    RunRequest bomb = shell("f() { f | f & }; f; while :; do :; done");
    bomb.env = {"SANDBOX_TEST_MARK=" + mark};
    bomb.processes = 16;
    bomb.timeout = 1;
    bomb.sandbox = true;
    EXPECT_EQ(run_process(bomb).ending(), "timed out");
    EXPECT_EQ(marked(mark), std::vector<pid_t>{});
}

// Where there is no sandbox, a command's runs go on as without one, and it says so once.
TEST(Sandbox, WithoutOneRunsGoOnAndSaySoOnce) {
    RunRequest job;
    job.path = self();
    job.env = {"SANDBOX_TEST=runs", "PROBLEMSET_NO_SANDBOX=1"};
    RunResult r = run_process(job);
    EXPECT_EQ(r.ending(), "status 0") << r.err;
    EXPECT_EQ(r.err, "problemset: runs are not sandboxed here: PROBLEMSET_NO_SANDBOX is set\n");
    std::istringstream out(r.out);
    int runs = 0;
    for (std::string pid, uid; out >> pid >> uid; ++runs) EXPECT_NE(pid, "2") << "sandboxed after all";
    EXPECT_EQ(runs, 2) << r.out;
}

// Not root, a run gets a user namespace of its own with our own ids, or, where the machine
// allows none, goes on without one and says why once.
TEST(Sandbox, NotRootItHasOurIds) {
    if (geteuid() != 0) GTEST_SKIP() << "the other tests run as another user already";
    RunRequest job;
    job.path = self();
    job.env = {"SANDBOX_TEST=runs:as-nobody"};
    RunResult r = run_process(job);
    EXPECT_EQ(r.ending(), "status 0") << r.err;
    const std::string refusal = "problemset: runs are not sandboxed here: ";
    if (r.err.empty()) {
        EXPECT_EQ(r.out, "2\n65534\n2\n65534\n");
    } else {
        EXPECT_EQ(r.err.compare(0, refusal.size(), refusal), 0) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
