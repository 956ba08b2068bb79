/*
 * Starts a program with its three standard streams on pipes and gathers what it writes and how it
 * ends. One poll loop sends input and drains both outputs together, so neither side can block the
 * other on a full pipe. The loop ends when both outputs are closed or the deadline passes, and
 * only then is the child reaped and its status decoded. The helpers around it find sanitizer
 * reports, print results, read and write files, and build the problemset command line.
 */
#include "run_tool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

std::string tool(const std::string &name) { return std::string(TOOLS_DIR) + "/" + name; }

// Adds the flag to those already set.
static void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

Result run(const std::string &path, const std::string &input, const RunOptions &options) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must not keep in[1]: while it held a write end of its own input, it would
        // never see end of file there.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // A failed chdir and a failed execv both show as status 127. As the folder changes first,
        // a relative path is looked up from options.cwd.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
        std::vector<std::string> words{options.argv0.empty() ? path : options.argv0};
        words.insert(words.end(), options.args.begin(), options.args.end());
        std::vector<char *> argv;
        // argv points into the strings in words, so words must not change from here on.
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held out[1] or err[1], its reads would never reach end of file and the loop
    // would run to the deadline.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A blocking write of a large input could stall here while the child waits for its own output
    // to be read.
    set_nonblocking(in[1]);
    signal(SIGPIPE, SIG_IGN);  // a tool may stop reading before all its input is sent

    Result r;
    size_t sent = 0;
    int to_child = in[1];
    // Closing at once gives the tool an immediate end of file.
    if (input.empty()) { close(to_child); to_child = -1; }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeout);
    int open_outputs = 2;
    while (open_outputs > 0) {
        // Rebuilt on each pass with revents at 0, so a poll interrupted by a signal leads to no
        // read or write. poll skips entries whose descriptor is -1.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {to_child, POLLOUT, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) { r.timed_out = true; kill(pid, SIGKILL); break; }
        if (poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR) break;
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts too: data may remain after the writer has gone, and the end is only
            // seen by a read that returns 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EAGAIN) { close(fds[i].fd); (i == 0 ? out[0] : err[0]) = -1; --open_outputs; }
        }
        if (to_child >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(to_child, input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            if (n < 0 && errno != EAGAIN) sent = input.size();  // the tool closed its input
            if (sent == input.size()) { close(to_child); to_child = -1; }
        }
    }
    // Closed before the wait, so that a child still reading its input gets end of file.
    if (to_child >= 0) close(to_child);
    if (out[0] >= 0) close(out[0]);
    if (err[0] >= 0) close(err[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    // After a kill at the deadline status stays -1 and signal is SIGKILL.
    if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    else if (WIFSIGNALED(ws)) r.signal = WTERMSIG(ws);
    return r;
}

bool sanitizer_report(const Result &r) {
    return r.err.find("AddressSanitizer") != std::string::npos || r.err.find("runtime error:") != std::string::npos ||
           r.err.find("UndefinedBehaviorSanitizer") != std::string::npos;
}

std::ostream &operator<<(std::ostream &os, const Result &r) {
    auto cut = [](const std::string &s) { return s.size() > 2000 ? s.substr(0, 2000) + "..." : s; };
    return os << "{status " << r.status << ", signal " << r.signal << (r.timed_out ? ", timed out" : "") << "\n stdout: \""
              << cut(r.out) << "\"\n stderr: \"" << cut(r.err) << "\"}";
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

Result problemset(const std::vector<std::string> &args, double timeout) {
    RunOptions o;
    o.args = args;
    // The programs as CMake built them (sanitized, in a sanitizer build), unless the test names
    // a folder itself; `--tools ""` has every program compiled from its source.
    bool runs_programs = !args.empty() && args[0].rfind("--", 0) != 0 && args[0] != "new" &&
                         !(args[0] == "mutants" && args.size() > 1 && args[1] == "merge");
    // The option goes right after the subcommand: {"mutants", "x"} becomes {"mutants", "--tools",
    // TOOLS_DIR, "x"}. runs_programs is true only for a non-empty list, which begin() + 1 relies
    // on.
    if (runs_programs && std::find(args.begin(), args.end(), "--tools") == args.end())
        o.args.insert(o.args.begin() + 1, {"--tools", TOOLS_DIR});
    o.timeout = timeout;
    return run(tool("problemset"), "", o);
}
