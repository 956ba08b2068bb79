#include "run/process.h"

#include "run/lifetime.h"
#include "run/sandbox.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PROBLEMSET_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROBLEMSET_ASAN 1
#endif
#endif

std::string RunResult::ending() const {
    if (!started) return "could not start";
    if (memory_exceeded) return "past the memory limit";
    if (timed_out) return "timed out";
    if (flooded) return "output past the cap";
    if (signal) return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "status " + std::to_string(status);
}

namespace {

// How often a running program's peak memory is read.
const long long peak_sampling_ms = 10;

// Standard error as it comes: the head whole, then a tail that keeps its last bytes, trimmed now
// and then so that each byte is moved a bounded number of times.
class ErrorKept {
public:
    void add(const char *data, size_t n) {
        written_ += n;
        size_t to_head = std::min(n, kept_error_head - std::min(kept_error_head, head_.size()));
        head_.append(data, to_head);
        tail_.append(data + to_head, n - to_head);
        if (tail_.size() >= 2 * kept_error_tail) tail_.erase(0, tail_.size() - kept_error_tail);
    }
    size_t written() const { return written_; }
    void give(RunResult &r) {
        size_t keep = std::min(tail_.size(), kept_error_tail);
        r.err = head_ + tail_.substr(tail_.size() - keep);
        r.err_dropped = written_ - r.err.size();
    }

private:
    std::string head_, tail_;
    size_t written_ = 0;
};

struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// What the child does between vfork and execve, all prepared by the parent: only system
// calls run there, with no allocation and no lock, since the child shares our memory.
struct Launch {
    const char *path;
    char *const *argv, *const *envp;
    const char *cwd;  // or null
    int fds[3];       // become 0, 1 and 2
    int report;       // close-on-exec pipe: see Report
    pid_t parent;
    rlimit core, files, memory, processes, cpu;
    bool limit_memory, limit_processes, limit_cpu;
    // A sandboxed run: what its init sets up, its namespaces, and the stacks of the init and of
    // the program until its exec (their tops). Null: none.
    const SandboxLaunch *sandbox;
    int namespaces;
    char *init_stack, *program_stack;
};

// What the report pipe carries, each in one write: a sandboxed program's number as we see it,
// why it did not start, that it started, and how it ended. Unsandboxed, the pipe closes on exec.
struct Report {
    enum What : int { pid, failed, started, ended } what;
    int value;        // the pid, the errno, or the wait status
    long long extra;  // the sandbox's step that failed, or the program's CPU microseconds
};

// In the init and in the sandboxed program until its exec, the report pipe is here.
const int sandbox_report = 3;

PROBLEMSET_CHILD_SIDE void tell(int fd, Report::What what, int value, long long extra) {
    Report r{what, value, extra};
    ssize_t n = write(fd, &r, sizeof r);
    (void)n;
}

// The sandboxed program's number in problemset's PID namespace, from problemset's /proc, which
// the init holds open: the peak memory is read there.
PROBLEMSET_CHILD_SIDE bool tell_own_pid() {
    char buf[32];
    ssize_t n = readlinkat(sandbox_host_proc, "self", buf, sizeof buf);
    if (n <= 0) return false;
    int pid = 0;
    for (ssize_t i = 0; i < n; ++i) pid = pid * 10 + (buf[i] - '0');
    close(sandbox_host_proc);
    tell(sandbox_report, Report::pid, pid, 0);
    return true;
}

// The program's side until its exec; false with errno set when a step fails.
PROBLEMSET_CHILD_SIDE bool set_up(const Launch &l) {
    // A group of its own, so that a kill reaches whatever the program starts.
    if (setpgid(0, 0) != 0) return false;
    if (l.sandbox) {
        // Its init has set its descriptors, and ends it with itself.
        if (!tell_own_pid()) return false;
    } else {
        // Ended with problemset even by SIGKILL; if problemset died before this, end now.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != l.parent) _exit(127);
        for (int i = 0; i < 3; ++i)
            if (l.fds[i] == i ? fcntl(i, F_SETFD, 0) != 0 : dup2(l.fds[i], i) < 0) return false;
    }
    // The signals problemset waits for are blocked in it: the program gets them back.
    sigset_t none;
    sigemptyset(&none);
    if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) return false;
    if (l.cwd && chdir(l.cwd) != 0) return false;
    if (setrlimit(RLIMIT_CORE, &l.core) != 0 || setrlimit(RLIMIT_FSIZE, &l.files) != 0) return false;
    if (l.limit_memory && setrlimit(RLIMIT_AS, &l.memory) != 0) return false;
    if (l.limit_processes && setrlimit(RLIMIT_NPROC, &l.processes) != 0) return false;
    if (l.limit_cpu && setrlimit(RLIMIT_CPU, &l.cpu) != 0) return false;
    return true;
}

[[noreturn]] PROBLEMSET_CHILD_SIDE void become(const Launch &l) {
    if (set_up(l)) execve(l.path, l.argv, l.envp);
    tell(l.sandbox ? sandbox_report : l.report, Report::failed, errno, 0);
    _exit(127);
}

PROBLEMSET_CHILD_SIDE int program_side(void *launch) { become(*static_cast<const Launch *>(launch)); }

// The init's parent as our /proc numbers it: in its own PID namespace getppid says 0. -1 where
// it cannot be read.
PROBLEMSET_CHILD_SIDE pid_t parent_seen_from_outside() {
    char buf[1024];
    int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    // "pid (name) state ppid ...": the name may hold anything, the last ')' ends it.
    ssize_t at = n - 1;
    while (at >= 0 && buf[at] != ')') --at;
    if (at < 0 || at + 4 >= n) return -1;
    pid_t ppid = 0;
    for (at += 4; at < n && buf[at] >= '0' && buf[at] <= '9'; ++at) ppid = ppid * 10 + (buf[at] - '0');
    return ppid;
}

[[noreturn]] PROBLEMSET_CHILD_SIDE void init_fails(int report, int step) {
    tell(report, Report::failed, errno, step);
    _exit(127);
}

// The init of a sandboxed run, PID 1 of its namespaces. It starts the program, which must not
// be PID 1 itself (that one ignores the signals it sends itself, abort's among them), reaps
// whatever is left to it, and reports how the program ended; its own end ends everything left
// in the namespace. It shares our memory on a stack of its own: only system calls.
PROBLEMSET_CHILD_SIDE int sandbox_init(void *launch) {
    const Launch &l = *static_cast<const Launch *>(launch);
    if (setpgid(0, 0) != 0) init_fails(l.report, 0);  // the group problemset's signal thread ends
    if (int step = enter_network(*l.sandbox)) init_fails(l.report, step);
    // The program's descriptors, the report pipe, and no other of ours: a copy of another run's
    // pipe would hold that run's output open.
    for (int i = 0; i < 3; ++i)
        if (l.fds[i] == i ? fcntl(i, F_SETFD, 0) != 0 : dup2(l.fds[i], i) < 0) init_fails(l.report, 0);
    if (dup2(l.report, sandbox_report) < 0 || fcntl(sandbox_report, F_SETFD, FD_CLOEXEC) != 0) init_fails(l.report, 0);
    if (syscall(SYS_close_range, sandbox_report + 1, ~0U, 0) != 0) {
        rlimit open_files{};
        getrlimit(RLIMIT_NOFILE, &open_files);
        for (rlim_t fd = sandbox_report + 1; fd < open_files.rlim_cur && fd < (rlim_t(1) << 20); ++fd) close(static_cast<int>(fd));
    }
    // Ended with problemset even by SIGKILL; if problemset died before this, end now.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || parent_seen_from_outside() != l.parent) _exit(127);
    if (int step = enter_sandbox(*l.sandbox)) init_fails(sandbox_report, step);
    // Created as vfork creates, on a stack of its own: the init goes on once it has exec'd.
    pid_t program = clone(program_side, l.program_stack, CLONE_VM | CLONE_VFORK | SIGCHLD, launch);
    if (program < 0) init_fails(sandbox_report, 0);
    for (int fd : {0, 1, 2, sandbox_host_proc}) close(fd);  // its output ends when the program's does
    tell(sandbox_report, Report::started, 0, 0);
    int ws = 0;
    for (;;) {
        int s = 0;
        pid_t ended = waitpid(-1, &s, __WALL);
        if (ended == program) {
            ws = s;
            break;
        }
        if (ended < 0 && errno != EINTR) break;
    }
    // The CPU time of the program and of what it and the init reaped, as unsandboxed; not the
    // init's own, nor that of its namespace's end.
    rusage reaped{};
    getrusage(RUSAGE_CHILDREN, &reaped);
    tell(sandbox_report, Report::ended, ws,
         (reaped.ru_utime.tv_sec + reaped.ru_stime.tv_sec) * 1000000LL + reaped.ru_utime.tv_usec + reaped.ru_stime.tv_usec);
    _exit(0);
}

// vfork, not fork: the child borrows our memory instead of copying our page tables, and
// takes none of the locks fork takes, so many threads start programs at once instead of one
// after another. Unlike posix_spawn it lets the child set its parent-death signal. A sandboxed
// run's init borrows our memory too, but runs beside us, on a stack of its own.
pid_t start(const Launch &l) {
    if (l.sandbox) {
        pid_t init = clone(sandbox_init, l.init_stack, CLONE_VM | SIGCHLD | l.namespaces, const_cast<Launch *>(&l));
        if (init > 0) setpgid(init, init);  // as it does itself: its group is there for a kill from now on
        return init;
    }
    pid_t pid = vfork();
    if (pid == 0) become(l);
    return pid;
}

// A limit no higher than ours: the child cannot raise it.
rlimit limit(int resource, rlim_t value) {
    rlimit now{};
    getrlimit(resource, &now);
    rlim_t v = now.rlim_max == RLIM_INFINITY ? value : std::min(value, now.rlim_max);
    return rlimit{v, v};
}

// A started program. However the run ends, this ends its group and what it left, then
// reaps it; until then the signal thread may end its group.
class Running {
public:
    // `sandboxed`: its PID namespace holds everything it starts, and nothing can leave it.
    Running(pid_t pid, std::string mark, bool sandboxed) : pid_(pid), program_(pid), mark_(std::move(mark)), sandboxed_(sandboxed) {
        hold_group(pid_);
        pidfd_.fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
    ~Running() {
        if (!reaped_) reap(nullptr, nullptr);
    }
    int pidfd() const { return pidfd_.fd; }
    // The program whose memory is read: a sandboxed run's, not its init's; 0 where unknown.
    void watch(pid_t program) { program_ = program; }
    // Its peak resident memory so far (VmHWM): the kernel's own figure for the program it runs
    // now. What wait4 says of a child also holds the parent's memory at its exec, so it is no
    // measure of a tool's own. 0 once it has ended, or where /proc does not say.
    size_t peak() const {
        if (program_ <= 0) return 0;
        char path[48];
        std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(program_));
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf - 1);
        close(fd);
        if (n <= 0) return 0;
        buf[n] = '\0';
        const char *at = std::strstr(buf, "\nVmHWM:");
        return at ? std::strtoull(at + 7, nullptr, 10) * 1024 : 0;
    }
    // Without a pidfd (before Linux 5.3) the loop asks now and then.
    bool ended() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
    }
    void kill_all() const {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
    }
    // Once it has ended: the rest of its group and its strays go, so that no one holds its
    // pipes open. Its leader stays unreaped, which keeps the group's number ours.
    void end_left() const {
        kill(-pid_, SIGKILL);
        if (!sandboxed_) end_strays(pid_, mark_);
    }
    void reap(int *status, rusage *ru) {
        kill_all();
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        if (!sandboxed_) end_strays(pid_, mark_);
        int ws = 0;
        rusage usage{};
        while (wait4(pid_, &ws, 0, &usage) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        release_group(pid_);
        if (status) *status = ws;
        if (ru) *ru = usage;
    }

private:
    pid_t pid_, program_;
    std::string mark_;
    bool sandboxed_;
    Fd pidfd_;
    bool reaped_ = false;
};

// The pipes between us and the child. Every descriptor is close-on-exec, so children started
// by other threads never inherit the ends of our pipes (an inherited write end would keep a
// read from ever finishing).
struct Pipes {
    Fd in_r, in_w, out_r, out_w, err_r, err_w, report_r, report_w;
};

bool pipe_of(Fd &read_end, Fd &write_end) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    read_end.fd = p[0];
    write_end.fd = p[1];
    return true;
}

// Standard input is the input file when one is named, else a pipe we feed. False, with the
// result saying so, when one cannot be had.
bool open_pipes(const RunRequest &job, Pipes &p, RunResult &r) {
    if (!job.input_file.empty()) {
        p.in_r.fd = open(job.input_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (p.in_r.fd < 0) {
            r.started = false;
            r.err = job.input_file + ": " + strerror(errno);
            return false;
        }
    } else if (!pipe_of(p.in_r, p.in_w)) {
        r.started = false;
        return false;
    }
    if (!pipe_of(p.out_r, p.out_w) || !pipe_of(p.err_r, p.err_w) || !pipe_of(p.report_r, p.report_w)) {
        r.started = false;
        return false;
    }
    return true;
}

// The child's argv and environment, built before vfork: the child may not allocate. Its
// environment is ours with the job's variables and our owner mark in place of any of theirs.
// Pointers into its own strings: it is neither copied nor moved.
struct Command {
    std::vector<std::string> words;
    std::vector<char *> argv, env;
    std::string mark;

    explicit Command(const RunRequest &job) : words{job.argv0.empty() ? job.path : job.argv0}, mark(owner_mark()) {
        words.insert(words.end(), job.args.begin(), job.args.end());
        for (auto &w : words) argv.push_back(const_cast<char *>(w.c_str()));
        argv.push_back(nullptr);
        auto name_of = [](const std::string &x) { return x.substr(0, x.find('=') + 1); };
        for (char **e = environ; *e; ++e) {
            bool replaced = std::strncmp(*e, mark.c_str(), name_of(mark).size()) == 0;
            for (auto &x : job.env) replaced |= std::strncmp(*e, x.c_str(), name_of(x).size()) == 0;
            if (!replaced) env.push_back(*e);
        }
        for (auto &x : job.env) env.push_back(const_cast<char *>(x.c_str()));
        env.push_back(mark.data());
        env.push_back(nullptr);
    }
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;
};

// The stacks of a sandboxed run's init and of its program until its exec.
const size_t child_stack = size_t(64) << 10;

// Our number as our /proc has it, which is how a sandboxed run's init and program see us and
// themselves: the same as getpid unless /proc is another PID namespace's.
pid_t pid_in_proc() {
    char buf[32];
    ssize_t n = readlink("/proc/self", buf, sizeof buf - 1);
    if (n <= 0) return getpid();
    buf[n] = '\0';
    return static_cast<pid_t>(std::atol(buf));
}

// The child's descriptors and limits, and its sandbox if it has one.
Launch launch_of(const RunRequest &job, const Pipes &p, const Command &c, const RunSandbox *box, char *stacks) {
    Launch l{};
    l.path = job.path.c_str();
    l.argv = c.argv.data();
    l.envp = c.env.data();
    l.cwd = job.cwd.empty() ? nullptr : job.cwd.c_str();
    l.fds[0] = p.in_r.fd;
    l.fds[1] = p.out_w.fd;
    l.fds[2] = p.err_w.fd;
    l.report = p.report_w.fd;
    l.parent = getpid();
    l.core = rlimit{0, 0};
    l.files = limit(RLIMIT_FSIZE, job.max_output);  // a file it writes is output too
#ifndef PROBLEMSET_ASAN
    l.limit_memory = job.memory > 0 && job.address_space;
    l.memory = limit(RLIMIT_AS, job.memory);
#else
    // The address sanitizer reserves terabytes of address space for its shadow memory: under
    // any limit on address space every sanitized tool fails at start, so none is set there.
    l.limit_memory = false;
#endif
    l.limit_processes = job.processes > 0 && !(box && box->bounds_processes());
    l.processes = limit(RLIMIT_NPROC, job.processes);
    if (box) {
        l.parent = pid_in_proc();
        l.sandbox = &box->launch();
        l.namespaces = sandboxing().namespaces;
        l.init_stack = stacks + child_stack;
        l.program_stack = stacks + 2 * child_stack;
    }
    l.limit_cpu = job.cpu_limit > 0;
    // SIGXCPU at the limit, a second later SIGKILL for a program that ignores it.
    l.cpu = limit(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(job.cpu_limit)) + 1);
    if (l.cpu.rlim_cur > 1) --l.cpu.rlim_cur;
    return l;
}

// One report, or false at the pipe's end.
bool read_report(const Fd &report_r, Report &r) {
    size_t got = 0;
    while (got < sizeof r) {
        ssize_t n = read(report_r.fd, reinterpret_cast<char *>(&r) + got, sizeof r - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// How the start went: the sandboxed program's number, or the errno (and the sandbox's step)
// with which it failed. Unsandboxed, the report pipe closes on exec; a sandboxed run's init
// says when the program runs.
struct Start {
    pid_t program = 0;
    int failed = 0, step = 0;
};

Start read_start(const Fd &report_r) {
    Start s;
    Report r{};
    while (read_report(report_r, r) && r.what != Report::started) {
        if (r.what == Report::pid) s.program = r.value;
        if (r.what == Report::failed && !s.failed) {
            s.failed = r.value;
            s.step = static_cast<int>(r.extra);
        }
    }
    return s;
}

// Standard output and standard error as far as they are ready, each held at the cap, so that
// a flood costs no more memory than the cap.
void take_output(const RunRequest &job, Pipes &p, const pollfd fds[2], ErrorKept &error, RunResult &r) {
    Fd *outs[2] = {&p.out_r, &p.err_r};
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
        if (outs[i]->fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = read(outs[i]->fd, buf, sizeof buf);
        if (n > 0 && i == 0) {
            size_t room = job.max_output - std::min(job.max_output, r.out.size());
            r.out.append(buf, std::min(room, static_cast<size_t>(n)));
            if (static_cast<size_t>(n) > room) r.flooded = true;
        } else if (n > 0) {
            size_t room = job.max_output - std::min(job.max_output, error.written());
            error.add(buf, std::min(room, static_cast<size_t>(n)));
            if (static_cast<size_t>(n) > room) r.flooded = true;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            outs[i]->reset();
        }
    }
}

// As much of the input as the pipe takes now; the pipe closes once all is sent.
void feed_input(const RunRequest &job, Fd &in_w, short revents, size_t &sent) {
    if (in_w.fd < 0 || !(revents & (POLLOUT | POLLERR | POLLHUP))) return;
    ssize_t n = write(in_w.fd, job.input.data() + sent, job.input.size() - sent);
    if (n > 0) sent += static_cast<size_t>(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR) sent = job.input.size();  // it stopped reading
    if (sent == job.input.size()) in_w.reset();
}

// The deadline in the clock's time points, counted in fractions as the timeout is.
using Deadline = decltype(std::chrono::steady_clock::now() + std::chrono::duration<double>(0));

// Feeds the input and takes the output until the program has ended and its output is closed,
// the deadline passes or the output passes the cap. Its output may end long before it does:
// the deadline holds for both.
void exchange(const RunRequest &job, Pipes &p, Running &child, Deadline deadline, ErrorKept &error, RunResult &r) {
    size_t sent = 0;
    if (p.in_w.fd >= 0) {
        fcntl(p.in_w.fd, F_SETFL, fcntl(p.in_w.fd, F_GETFL) | O_NONBLOCK);
        if (job.input.empty()) p.in_w.reset();
    }
    bool ended = false;
    while (!ended || p.out_r.fd >= 0 || p.err_r.fd >= 0) {
        pollfd fds[4] = {{p.out_r.fd, POLLIN, 0}, {p.err_r.fd, POLLIN, 0}, {p.in_w.fd, POLLOUT, 0},
                         {ended ? -1 : child.pidfd(), POLLIN, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            r.timed_out = true;
            break;
        }
        if (job.stop && job.stop->load()) break;
        // While it runs, its peak memory is read every few milliseconds, as no figure of it
        // survives its end.
        left = std::min<long long>(left, ended ? 1 << 30 : peak_sampling_ms);  // poll takes an int
        if (poll(fds, 4, static_cast<int>(left)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (!ended) r.peak = std::max(r.peak, child.peak());
        // Past the limit it ends there, as under a judging system's limit: also where no
        // address-space limit holds it (the JVM, a sanitized build).
        if (!ended && job.memory > 0 && r.peak > job.memory) {
            r.memory_exceeded = true;
            break;
        }
        take_output(job, p, fds, error, r);
        if (r.flooded) break;
        feed_input(job, p.in_w, fds[2].revents, sent);
        if (!ended && (child.pidfd() >= 0 ? (fds[3].revents & POLLIN) != 0 : child.ended())) {
            ended = true;
            p.in_w.reset();
            child.end_left();
        }
    }
}

// How the reaped program ended and what it used: its CPU seconds are `cpu` where its init
// reported them, else the reaped child's.
void record_ending(const RunRequest &job, const Launch &l, int ws, const rusage &ru, double cpu,
                   std::chrono::steady_clock::time_point begun, RunResult &r) {
    r.cpu = cpu >= 0 ? cpu : ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    if (WIFEXITED(ws)) {
        r.status = WEXITSTATUS(ws);
    } else if (WIFSIGNALED(ws)) {
        r.signal = WTERMSIG(ws);
        if (r.signal == SIGXFSZ) r.flooded = true;
    }
    // An address-space limit has no verdict of its own: the allocation that would pass it
    // fails and the program ends as it handles that. A container that doubles fails holding
    // a third of the limit, a program that grows in steps near all of it. Where no limit could be
    // set (a sanitized build), a peak past the limit is past it all the same.
    if (l.limit_memory && r.status != 0 && !r.timed_out && !r.flooded && r.peak >= job.memory / 3)
        r.memory_exceeded = true;
    if (job.memory > 0 && r.peak > job.memory && !r.flooded) r.memory_exceeded = true;
}

}  // namespace

RunResult run_process(const RunRequest &job) {
    if (int s = interrupted()) throw Interrupted(s);
    RunResult r;
    Pipes p;
    if (!open_pipes(job, p, r)) return r;
    Command command(job);
    std::unique_ptr<RunSandbox> box;
    std::unique_ptr<char[]> stacks;
    if (job.sandbox && sandboxing().available) {
        box = std::make_unique<RunSandbox>(job, command.env);
        stacks.reset(new char[2 * child_stack]);
    }
    Launch l = launch_of(job, p, command, box.get(), stacks.get());

    pid_t pid = start(l);
    int start_errno = errno;
    // The child's ends are its own now: a read ends once the child closes them.
    p.in_r.reset();
    p.out_w.reset();
    p.err_w.reset();
    p.report_w.reset();
    if (pid < 0) {
        r.started = false;
        r.err = job.path + ": " + strerror(start_errno);
        return r;
    }
    Running child(pid, command.mark, box != nullptr);
    Start started = read_start(p.report_r);
    if (started.failed) {
        child.reap(nullptr, nullptr);
        if (int s = interrupted()) throw Interrupted(s);
        r.started = false;
        r.err = job.path + ": " + (started.step ? std::string(sandbox_step(started.step)) + ": " : "") + strerror(started.failed);
        return r;
    }
    if (box) child.watch(started.program);

    auto begun = std::chrono::steady_clock::now();
    ErrorKept error;
    exchange(job, p, child, begun + std::chrono::duration<double>(job.timeout), error, r);
    error.give(r);

    int ws = 0;
    rusage ru{};
    child.reap(&ws, &ru);
    if (int s = interrupted()) throw Interrupted(s);  // whatever it gave, it was cut short
    // A sandboxed program's ending is its init's report; an init killed before it could report
    // ended the program with itself.
    double cpu = -1;
    Report ending{};
    while (box && read_report(p.report_r, ending))
        if (ending.what == Report::ended) {
            ws = ending.value;
            cpu = static_cast<double>(ending.extra) / 1e6;
        }
    record_ending(job, l, ws, ru, cpu, begun, r);
    return r;
}
