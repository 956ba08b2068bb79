#include "run/process.h"

#include "run/lifetime.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <csignal>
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
    if (timed_out) return "timed out";
    if (flooded) return "output past the cap";
    if (memory_exceeded) return "past the memory limit";
    if (signal) return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "status " + std::to_string(status);
}

namespace {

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

}  // namespace

RunResult run_process(const RunRequest &job) {
    if (int s = interrupted()) throw Interrupted(s);
    RunResult r;
    // Every descriptor is close-on-exec, so children started by other threads never inherit
    // the ends of our pipes (an inherited write end would keep a read from ever finishing).
    Fd in_r, in_w, out_r, out_w, err_r, err_w, report_r, report_w;
    auto pipe_of = [](Fd &read_end, Fd &write_end) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) return false;
        read_end.fd = p[0];
        write_end.fd = p[1];
        return true;
    };
    if (!job.input_file.empty()) {
        in_r.fd = open(job.input_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (in_r.fd < 0) {
            r.started = false;
            r.err = job.input_file + ": " + strerror(errno);
            return r;
        }
    } else if (!pipe_of(in_r, in_w)) {
        r.started = false;
        return r;
    }
    if (!pipe_of(out_r, out_w) || !pipe_of(err_r, err_w) || !pipe_of(report_r, report_w)) {
        r.started = false;
        return r;
    }
    std::vector<std::string> words{job.argv0.empty() ? job.path : job.argv0};
    words.insert(words.end(), job.args.begin(), job.args.end());
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    std::string mark = owner_mark();
    auto name_of = [](const std::string &x) { return x.substr(0, x.find('=') + 1); };
    std::vector<char *> env;
    for (char **e = environ; *e; ++e) {
        bool replaced = std::strncmp(*e, mark.c_str(), name_of(mark).size()) == 0;
        for (auto &x : job.env) replaced |= std::strncmp(*e, x.c_str(), name_of(x).size()) == 0;
        if (!replaced) env.push_back(*e);
    }
    for (auto &x : job.env) env.push_back(const_cast<char *>(x.c_str()));
    env.push_back(mark.data());
    env.push_back(nullptr);

    Launch l{};
    l.path = job.path.c_str();
    l.argv = argv.data();
    l.envp = env.data();
    l.cwd = job.cwd.empty() ? nullptr : job.cwd.c_str();
    l.fds[0] = in_r.fd;
    l.fds[1] = out_w.fd;
    l.fds[2] = err_w.fd;
    l.report = report_w.fd;
    l.parent = getpid();
    l.core = rlimit{0, 0};
    l.files = limit(RLIMIT_FSIZE, job.max_output);  // a file it writes is output too
#ifndef PROBLEMSET_ASAN
    l.limit_memory = job.memory > 0;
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
    pid_t pid = start(l);
    int start_errno = errno;
    in_r.reset();
    out_w.reset();
    err_w.reset();
    report_w.reset();
    if (pid < 0) {
        r.started = false;
        r.err = job.path + ": " + strerror(start_errno);
        return r;
    }
    Running child(pid, mark);
    int failed = 0;
    ssize_t got;
    while ((got = read(report_r.fd, &failed, sizeof failed)) < 0 && errno == EINTR) {
    }
    if (got == sizeof failed) {
        child.reap(nullptr, nullptr);
        if (int s = interrupted()) throw Interrupted(s);
        r.started = false;
        r.err = job.path + ": " + strerror(failed);
        return r;
    }

    size_t sent = 0;
    if (in_w.fd >= 0) {
        fcntl(in_w.fd, F_SETFL, fcntl(in_w.fd, F_GETFL) | O_NONBLOCK);
        if (job.input.empty()) in_w.reset();
    }
    Fd *outs[2] = {&out_r, &err_r};
    ErrorKept error;
    bool ended = false;
    // Its output may end long before it does: the deadline holds for both.
    auto begun = std::chrono::steady_clock::now();
    auto deadline = begun + std::chrono::duration<double>(job.timeout);
    while (!ended || out_r.fd >= 0 || err_r.fd >= 0) {
        pollfd fds[4] = {{out_r.fd, POLLIN, 0}, {err_r.fd, POLLIN, 0}, {in_w.fd, POLLOUT, 0},
                         {ended ? -1 : child.pidfd(), POLLIN, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            r.timed_out = true;
            break;
        }
        left = std::min<long long>(left, child.pidfd() < 0 && !ended ? 50 : 1 << 30);  // poll takes an int
        if (poll(fds, 4, static_cast<int>(left)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            if (outs[i]->fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(outs[i]->fd, buf, sizeof buf);
            if (n > 0 && i == 0) {
                // Held at the cap, so that a flood costs no more memory than the cap.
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
        if (r.flooded) break;
        if (in_w.fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in_w.fd, job.input.data() + sent, job.input.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) sent = job.input.size();  // it stopped reading
            if (sent == job.input.size()) in_w.reset();
        }
        if (!ended && (child.pidfd() >= 0 ? (fds[3].revents & POLLIN) != 0 : child.ended())) {
            ended = true;
            in_w.reset();
            child.end_left();
        }
    }
    error.give(r);
    int ws = 0;
    rusage ru{};
    child.reap(&ws, &ru);
    if (int s = interrupted()) throw Interrupted(s);  // whatever it gave, it was cut short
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
    // a third of the limit, a program that grows in steps near all of it.
    if (l.limit_memory && r.status != 0 && !r.timed_out && !r.flooded &&
        static_cast<size_t>(ru.ru_maxrss) * 1024 >= job.memory / 3)
        r.memory_exceeded = true;
    return r;
}
