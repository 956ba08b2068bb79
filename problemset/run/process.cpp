#include "run/process.h"

#include "run/lifetime.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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
    int report;       // close-on-exec pipe: exec's errno when it fails
    pid_t parent;
    rlimit core, files, memory, processes, cpu;
    bool limit_memory, limit_processes, limit_cpu;
};

[[noreturn]] void become(const Launch &l) {
    // A group of its own, so that a kill reaches whatever the program starts.
    if (setpgid(0, 0) != 0) goto fail;
    // Ended with problemset even by SIGKILL; if problemset died before this, end now.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != l.parent) _exit(127);
    {
        // The signals problemset waits for are blocked in it: the program gets them back.
        sigset_t none;
        sigemptyset(&none);
        if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) goto fail;
    }
    for (int i = 0; i < 3; ++i) {
        if (l.fds[i] == i ? fcntl(i, F_SETFD, 0) != 0 : dup2(l.fds[i], i) < 0) goto fail;
    }
    if (l.cwd && chdir(l.cwd) != 0) goto fail;
    if (setrlimit(RLIMIT_CORE, &l.core) != 0 || setrlimit(RLIMIT_FSIZE, &l.files) != 0) goto fail;
    if (l.limit_memory && setrlimit(RLIMIT_AS, &l.memory) != 0) goto fail;
    if (l.limit_processes && setrlimit(RLIMIT_NPROC, &l.processes) != 0) goto fail;
    if (l.limit_cpu && setrlimit(RLIMIT_CPU, &l.cpu) != 0) goto fail;
    execve(l.path, l.argv, l.envp);
fail:
    int e = errno;
    ssize_t n = write(l.report, &e, sizeof e);
    (void)n;
    _exit(127);
}

// vfork, not fork: the child borrows our memory instead of copying our page tables, and
// takes none of the locks fork takes, so many threads start programs at once instead of one
// after another. Unlike posix_spawn it lets the child set its parent-death signal.
pid_t start(const Launch &l) {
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
    Running(pid_t pid, std::string mark) : pid_(pid), mark_(std::move(mark)) {
        hold_group(pid_);
        pidfd_.fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
    ~Running() {
        if (!reaped_) reap(nullptr, nullptr);
    }
    int pidfd() const { return pidfd_.fd; }
    // Its peak resident memory so far (VmHWM): the kernel's own figure for the program it runs
    // now. What wait4 says of a child also holds the parent's memory at its exec, so it is no
    // measure of a tool's own. 0 once it has ended, or where /proc does not say.
    size_t peak() const {
        char path[48];
        std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid_));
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
        end_strays(pid_, mark_);
    }
    void reap(int *status, rusage *ru) {
        kill_all();
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        end_strays(pid_, mark_);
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
    pid_t pid_;
    std::string mark_;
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

// The child's descriptors and limits.
Launch launch_of(const RunRequest &job, const Pipes &p, const Command &c) {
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
    l.limit_processes = job.processes > 0;
    l.processes = limit(RLIMIT_NPROC, job.processes);
    l.limit_cpu = job.cpu_limit > 0;
    // SIGXCPU at the limit, a second later SIGKILL for a program that ignores it.
    l.cpu = limit(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(job.cpu_limit)) + 1);
    if (l.cpu.rlim_cur > 1) --l.cpu.rlim_cur;
    return l;
}

// The errno with which the child's execve failed, or 0 once it runs the program: the report
// pipe closes on exec.
int exec_failure(Fd &report_r) {
    int failed = 0;
    ssize_t got;
    while ((got = read(report_r.fd, &failed, sizeof failed)) < 0 && errno == EINTR) {
    }
    return got == sizeof failed ? failed : 0;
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

// How the reaped program ended and what it used.
void record_ending(const RunRequest &job, const Launch &l, int ws, const rusage &ru,
                   std::chrono::steady_clock::time_point begun, RunResult &r) {
    r.cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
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
    Launch l = launch_of(job, p, command);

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
    Running child(pid, command.mark);
    if (int failed = exec_failure(p.report_r)) {
        child.reap(nullptr, nullptr);
        if (int s = interrupted()) throw Interrupted(s);
        r.started = false;
        r.err = job.path + ": " + strerror(failed);
        return r;
    }

    auto begun = std::chrono::steady_clock::now();
    ErrorKept error;
    exchange(job, p, child, begun + std::chrono::duration<double>(job.timeout), error, r);
    error.give(r);

    int ws = 0;
    rusage ru{};
    child.reap(&ws, &ru);
    if (int s = interrupted()) throw Interrupted(s);  // whatever it gave, it was cut short
    record_ending(job, l, ws, ru, begun, r);
    return r;
}
