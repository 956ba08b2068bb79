// The cost of the sandbox per run: a trivial program (/bin/true) run many times from several
// threads through run_process, bare and sandboxed in alternating rounds, so that the ratio holds
// on a busy machine; then what each kind of namespace adds to a bare start, with the system
// calls alone, to show which kinds cost. Prints Markdown tables for docs/benchmarks.md.
// Usage: sandbox_cost [RUNS_PER_THREAD [ROUNDS]]  (as root, for the cgroup and the namespaces).
// Figures are medians over the rounds.
#include "run/lifetime.h"
#include "run/process.h"
#include "run/sandbox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    double seconds = 0, cpu = 0;
    int runs = 0;
};

// `threads` threads each start the program `runs` times, one after another.
template <class Start> Timing time_runs(int threads, int runs, Start start) {
    Timing t;
    std::vector<double> cpu(static_cast<size_t>(threads));
    auto begun = Clock::now();
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&, i] {
            for (int k = 0; k < runs; ++k) cpu[static_cast<size_t>(i)] += start();
        });
    for (auto &th : pool) th.join();
    t.seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    t.runs = threads * runs;
    for (double c : cpu) t.cpu += c;
    return t;
}

double run_true(bool sandbox) {
    RunRequest job;
    job.path = "/bin/true";
    job.sandbox = sandbox;
    RunResult r = run_process(job);
    if (r.ending() != "status 0") {
        std::fprintf(stderr, "sandbox_cost: /bin/true ended with %s: %s\n", r.ending().c_str(), r.err.c_str());
        std::exit(2);
    }
    return r.cpu;
}

// The namespace kinds alone: an init made by clone sets up what its flags ask, starts /bin/true
// as vfork does and waits for it.
struct Kind {
    const char *name;
    int flags;
    bool mounts, join_network, cgroup;
};

int network = -1;
char *const true_argv[] = {const_cast<char *>("/bin/true"), nullptr};

struct Raw {
    const Kind *kind;
    const char *procs;  // the run's cgroup.procs, or null
};

PROBLEMSET_CHILD_SIDE int raw_init(void *arg) {
    const Raw &r = *static_cast<const Raw *>(arg);
    if (r.kind->join_network && setns(network, CLONE_NEWNET) != 0) _exit(3);
    if (r.procs) {
        int fd = open(r.procs, O_WRONLY);
        if (fd < 0 || write(fd, "0", 1) != 1) _exit(4);
        close(fd);
    }
    if (r.kind->mounts && (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                           mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "size=64m,mode=1777") != 0 ||
                           mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0))
        _exit(5);
    pid_t child = vfork();
    if (child == 0) {
        execve("/bin/true", true_argv, environ);
        _exit(127);
    }
    int ws = 0;
    waitpid(child, &ws, 0);
    _exit(WIFEXITED(ws) ? WEXITSTATUS(ws) : 6);
}

// A cgroup of the thread's, made once and joined by each of its runs, as the sandbox keeps a
// run's cgroup for the next.
struct ThreadCgroup {
    std::string dir, procs;
    explicit ThreadCgroup(unsigned long n) : dir(sandboxing().cgroups + "/raw-" + std::to_string(n)), procs(dir + "/cgroup.procs") {
        if (sandboxing().cgroups.empty() || mkdir(dir.c_str(), 0755) != 0) procs.clear();
    }
    ~ThreadCgroup() {
        if (!procs.empty()) rmdir(dir.c_str());
    }
};

double raw_start(const Kind &k, std::vector<char> &stack, const ThreadCgroup &cgroup) {
    Raw r{&k, k.cgroup && !cgroup.procs.empty() ? cgroup.procs.c_str() : nullptr};
    pid_t pid = k.flags || k.mounts ? clone(raw_init, stack.data() + stack.size(), CLONE_VM | SIGCHLD | k.flags, &r) : vfork();
    if (pid == 0) {
        execve("/bin/true", true_argv, environ);
        _exit(127);
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    if (pid < 0 || ws != 0) {
        std::fprintf(stderr, "sandbox_cost: %s: status %x\n", k.name, ws);
        std::exit(2);
    }
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
    Lifetime life;
    int runs = argc > 1 ? std::atoi(argv[1]) : 200, rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!sandboxing().available) return 2;  // it has said why
    std::thread([] {
        if (unshare(CLONE_NEWNET) == 0) network = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    }).join();
    const int box = CLONE_NEWPID | CLONE_NEWNS | CLONE_NEWIPC;
    const Kind kinds[] = {
        {"vfork and exec", 0, false, false, false},
        {"a PID namespace", CLONE_NEWPID, false, false, false},
        {"and a mount namespace, /tmp and /proc mounted", CLONE_NEWPID | CLONE_NEWNS, true, false, false},
        {"and an IPC namespace", box, true, false, false},
        {"and the empty network namespace joined", box, true, true, false},
        {"and a network namespace of its own instead", box | CLONE_NEWNET, true, false, false},
        {"and the joined network and a pids cgroup (the sandbox's)", box, true, true, true},
    };
    const int thread_counts[] = {1, 8};
    const size_t variants = 2 + std::size(kinds);  // bare, sandboxed, then each kind alone
    // Milliseconds per run as one thread sees it (the threads run side by side), each round, and
    // the CPU reported per run; every round times every variant, so a load spike hits all alike.
    std::vector<std::vector<std::vector<double>>> ms(std::size(thread_counts), std::vector<std::vector<double>>(variants));
    std::vector<std::vector<double>> cpu(std::size(thread_counts), std::vector<double>(2));
    unsigned long made = 0;
    for (int round = 0; round < rounds; ++round)
        for (size_t t = 0; t < std::size(thread_counts); ++t)
            for (size_t v = 0; v < variants; ++v) {
                int threads = thread_counts[t];
                Timing timing = v < 2 ? time_runs(threads, runs, [v] { return run_true(v == 1); })
                                      : time_runs(threads, runs, [&, v] {
                                            thread_local std::vector<char> stack(size_t(64) << 10);
                                            thread_local ThreadCgroup cgroup(__atomic_add_fetch(&made, 1, __ATOMIC_RELAXED));
                                            return raw_start(kinds[v - 2], stack, cgroup);
                                        });
                ms[t][v].push_back(1000 * timing.seconds * threads / timing.runs);
                if (v < 2) cpu[t][v] += 1000 * timing.cpu / timing.runs / rounds;
            }

    std::printf("| Threads | Bare run | Sandboxed run | Ratio | CPU reported per run, bare | sandboxed |\n|---|---|---|---|---|---|\n");
    for (size_t t = 0; t < std::size(thread_counts); ++t)
        std::printf("| %d | %.3f ms | %.3f ms | %.2f | %.3f ms | %.3f ms |\n", thread_counts[t], median(ms[t][0]), median(ms[t][1]),
                    median(ms[t][1]) / median(ms[t][0]), cpu[t][0], cpu[t][1]);
    std::printf("\n| Each run starts with | 1 thread | against vfork and exec | 8 threads | against vfork and exec |\n"
                "|---|---|---|---|---|\n");
    for (size_t k = 0; k < std::size(kinds); ++k)
        std::printf("| %s | %.3f ms | %.2f | %.3f ms | %.2f |\n", kinds[k].name, median(ms[0][k + 2]),
                    median(ms[0][k + 2]) / median(ms[0][2]), median(ms[1][k + 2]), median(ms[1][k + 2]) / median(ms[1][2]));
}
