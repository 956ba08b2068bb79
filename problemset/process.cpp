/*
 * Starts a child through posix_spawn and feeds and drains it from one poll loop, so that neither
 * side can block the other on a full pipe. One steady-clock deadline, set just after the start,
 * governs both that loop and the later wait for the exit. A child that passes the deadline or the
 * output cap is killed with its whole process group, and what it wrote until then stays in the
 * result. Reaping comes last, because the exit status, signal and CPU time are known only then.
 * Failures to start come back as a result with started false, not as an exception.
 */
#include "process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The order matters: a child killed for time or for output was ended by SIGKILL and so has signal
// set too, and testing signal first would hide the real reason.
std::string RunResult::ending() const {
    if (!started) return "could not start";
    if (timed_out) return "timed out";
    if (flooded) return "output past the cap";
    if (signal) return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "status " + std::to_string(status);
}

RunResult run_process(const RunRequest &job) {
    RunResult r;
    // Every descriptor is close-on-exec, so children started by other threads never inherit
    // the ends of our pipes (an inherited write end would keep a read from ever finishing).
    int in[2] = {-1, -1}, out[2], err[2];
    // Either file_in or the in pair is used; the other stays at -1, which the later code tests to
    // tell which one to close or write to.
    int file_in = -1;
    if (!job.input_file.empty()) {
        file_in = open(job.input_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (file_in < 0) {
            r.started = false;
            r.err = job.input_file + ": " + strerror(errno);
            return r;
        }
    } else if (pipe2(in, O_CLOEXEC) != 0) {
        r.started = false;
        return r;
    }
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        r.started = false;
        return r;
    }
    // argv points into these strings, so words must not change or go away before posix_spawn
    // returns.
    std::vector<std::string> words{job.argv0.empty() ? job.path : job.argv0};
    words.insert(words.end(), job.args.begin(), job.args.end());
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);

    // posix_spawn, not fork: glibc starts the child without copying our page tables or taking
    // the fork locks, so many threads start programs at once instead of one after another.
    // A group of its own, so that a kill reaches whatever the program started.
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    // Group 0 means a new group whose id is the child's own pid, which is what makes kill(-pid,
    // ...) below reach it.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // dup2 clears close-on-exec on the copies, so the child keeps just 0, 1 and 2 of these
    // descriptors.
    posix_spawn_file_actions_adddup2(&fa, file_in >= 0 ? file_in : in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    if (!job.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, job.cwd.c_str());
    pid_t pid = -1;
    std::vector<char *> env;
    for (char **e = environ; *e; ++e) {
        bool replaced = false;
        // The comparison includes the '=', so LANG=C replaces our LANG=... on its five characters
        // "LANG=" but leaves LANGUAGE=... alone.
        for (auto &x : job.env) replaced |= x.compare(0, x.find('=') + 1, *e, 0, x.find('=') + 1) == 0;
        if (!replaced) env.push_back(*e);
    }
    for (auto &x : job.env) env.push_back(const_cast<char *>(x.c_str()));
    env.push_back(nullptr);
    int failed = posix_spawn(&pid, job.path.c_str(), &fa, &attr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // Our copies of the child's ends must go: while we held a write end open, the reads below
    // would never see the end of the output.
    if (file_in >= 0) close(file_in);
    else close(in[0]);
    close(out[1]);
    close(err[1]);
    if (failed) {
        if (in[1] >= 0) close(in[1]);
        close(out[0]);
        close(err[0]);
        r.started = false;
        r.err = job.path + ": " + strerror(failed);
        return r;
    }

    int to_child = in[1];
    size_t sent = 0;
    if (to_child >= 0) {
        // With a blocking write, a large input could stall us while the child waits for us to read
        // its output. The flag touches our end only.
        fcntl(to_child, F_SETFL, fcntl(to_child, F_GETFL) | O_NONBLOCK);
        if (job.input.empty()) {
            close(to_child);
            to_child = -1;
        }
    }
    int outs[2] = {out[0], err[0]};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(job.timeout);
    while (outs[0] >= 0 || outs[1] >= 0) {
        // poll skips negative descriptors, so a finished stream stays in the array as -1.
        pollfd fds[3] = {{outs[0], POLLIN, 0}, {outs[1], POLLIN, 0}, {to_child, POLLOUT, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        left = std::min<long long>(left, 1 << 30);  // poll takes an int
        if (left <= 0) {
            r.timed_out = true;
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 3, static_cast<int>(left)) < 0) {
            if (errno == EINTR) continue;
            kill(pid, SIGKILL);
            break;
        }
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            if (outs[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(outs[i], buf, sizeof buf);
            if (n > 0) {
                std::string &to = i == 0 ? r.out : r.err;
                to.append(buf, static_cast<size_t>(n));
                // The loop goes on after this kill and ends when the pipes close, so the text can
                // pass max_output by what was still in flight.
                if (to.size() > job.max_output && !r.flooded) {
                    r.flooded = true;
                    kill(-pid, SIGKILL);
                    kill(pid, SIGKILL);
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(outs[i]);
                outs[i] = -1;
            }
        }
        if (to_child >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // A pipe may take only part of the input; sent remembers where the next write goes on.
            ssize_t n = write(to_child, job.input.data() + sent, job.input.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) sent = job.input.size();  // it stopped reading
            if (sent == job.input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    if (to_child >= 0) close(to_child);
    for (int fd : outs)
        if (fd >= 0) close(fd);
    // Its output may end long before it does: the deadline holds for the wait too.
    int ws = 0;
    rusage ru{};
    // A pidfd turns readable when the process exits, which gives the wait a timeout that wait4
    // lacks.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0 && !r.timed_out && !r.flooded) {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd f = {pidfd, POLLIN, 0};
            int ready = left > 0 ? poll(&f, 1, static_cast<int>(std::min<long long>(left, 1 << 30))) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                r.timed_out = true;
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
            }
            break;
        }
    }
    if (pidfd >= 0) close(pidfd);
    while (wait4(pid, &ws, 0, &ru) < 0 && errno == EINTR) {
    }
    // User 1 s 250000 us and system 0 s 500000 us give 1.75.
    r.cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(ws)) {
        r.status = WEXITSTATUS(ws);
    } else if (WIFSIGNALED(ws)) {
        r.signal = WTERMSIG(ws);
    }
    kill(-pid, SIGKILL);  // anything it left running
    return r;
}
