#include "run/lifetime.h"

#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::atomic<int> caught{0};
std::atomic<unsigned long long> runs{0};

// The running groups, for the signal thread. Never destroyed: a signal may come while the
// program's statics are being destroyed.
struct Registry {
    std::mutex m;
    std::multiset<pid_t> groups;  // a number reaped and taken again may be here twice at once
    std::string folder = "0:0";   // device:inode of the output folder locked
};

Registry &registry() {
    static Registry *r = new Registry;
    return *r;
}

sigset_t stopping() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    return set;
}

void take_signals() {
    sigset_t set = stopping();
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        int none = 0;
        caught.compare_exchange_strong(none, sig);  // set before the kills: see hold_group
        std::lock_guard<std::mutex> lock(registry().m);
        for (pid_t g : registry().groups) kill(-g, SIGKILL);
    }
}

bool slurp(const std::string &path, std::string &to) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    to.clear();
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) to.append(buf, static_cast<size_t>(n));
    close(fd);
    return n == 0;
}

std::vector<pid_t> numbers_in(const std::string &text) {
    std::vector<pid_t> v;
    const char *p = text.c_str();
    while (*p) {
        char *end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        if (n > 0) v.push_back(static_cast<pid_t>(n));
        p = end;
    }
    return v;
}

std::vector<std::string> entries(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] >= '0' && e->d_name[0] <= '9') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The kernel gives an orphan to the first live thread of its subreaper, the main one: the
// strays of a run are found there. At exit every thread's children are.
std::vector<pid_t> children(bool every_thread) {
    std::vector<pid_t> all;
    std::vector<std::string> tasks{std::to_string(getpid())};
    if (every_thread) tasks = entries("/proc/self/task");
    std::string text;
    for (auto &t : tasks)
        if (slurp("/proc/self/task/" + t + "/children", text))
            for (pid_t p : numbers_in(text)) all.push_back(p);
    return all;
}

struct ProcStat {
    char state = 0;
    pid_t group = 0;
};

bool stat_of(pid_t pid, ProcStat &s) {
    std::string text;
    if (!slurp("/proc/" + std::to_string(pid) + "/stat", text)) return false;
    size_t at = text.rfind(')');  // the name before it may hold anything
    if (at == std::string::npos) return false;
    int ppid = 0, group = 0;
    if (std::sscanf(text.c_str() + at + 1, " %c %d %d", &s.state, &ppid, &group) != 3) return false;
    s.group = group;
    return true;
}

bool running(pid_t pid) {
    ProcStat s;
    return stat_of(pid, s) && s.state != 'Z' && s.state != 'X';
}

// The value of the program's PROBLEMSET_OWNER, or "".
std::string mark_of(pid_t pid) {
    std::string env;
    if (!slurp("/proc/" + std::to_string(pid) + "/environ", env)) return "";
    const std::string name = "PROBLEMSET_OWNER=";
    for (size_t at = 0; at < env.size();) {
        size_t end = env.find('\0', at);
        if (end == std::string::npos) end = env.size();
        if (env.compare(at, name.size(), name) == 0) return env.substr(at, end - at);
        at = end + 1;
    }
    return "";
}

// Kills a child of ours, with its group when it leads one of its own, and reaps it.
void end_child(pid_t pid, const ProcStat &s) {
    if (s.group == pid) kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Each round ends what it finds, and their children come to us as they die: rounds until
// none is left, boundedly, so that nothing can hold the command.
void end_descendants() {
    for (int round = 0; round < 10000; ++round) {
        auto kids = children(true);
        if (kids.empty()) return;
        for (pid_t k : kids) {
            ProcStat s;
            if (stat_of(k, s)) end_child(k, s);
        }
    }
}

// Programs started by a command on this folder that outlived it: their mark names the folder
// and a problemset that no longer runs (`dead` held the lock last: whatever it runs as now,
// it is not that command).
void end_left_programs(const std::string &folder, pid_t dead) {
    const std::string prefix = "PROBLEMSET_OWNER=" + folder + ":";
    std::set<pid_t> killed;
    for (bool found = true; found;) {
        found = false;
        for (auto &name : entries("/proc")) {
            pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
            std::string mark = mark_of(pid);
            if (mark.compare(0, prefix.size(), prefix) != 0 || killed.count(pid)) continue;
            pid_t owner = static_cast<pid_t>(std::atol(mark.c_str() + prefix.size()));
            if (owner == getpid() || (owner != dead && running(owner))) continue;
            kill(pid, SIGKILL);
            killed.insert(pid);
            found = true;  // it may have started another since the scan began
        }
    }
}

// <name>.new-XXXXXX, as mkdtemp fills it in.
bool aside_name(const std::string &n) {
    size_t at = n.rfind(".new-");
    if (at == std::string::npos || at == 0 || n.size() - at != 11) return false;
    for (size_t i = at + 5; i < n.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

// NAME.tmp-<pid>-<n> (a file written whole) or NAME.tmp-<pid> (a zip).
bool temporary_name(const std::string &n) {
    size_t at = n.rfind(".tmp-");
    if (at == std::string::npos || at == 0 || at + 5 == n.size()) return false;
    bool dash = false;
    for (size_t i = at + 5; i < n.size(); ++i) {
        if (n[i] == '-' && !dash && i > at + 5 && i + 1 < n.size()) dash = true;
        else if (!std::isdigit(static_cast<unsigned char>(n[i]))) return false;
    }
    return true;
}

// What a command on the folder writes aside and had not put in place or removed when it died.
void remove_scratch(const std::string &dir) {
    std::error_code ec;
    for (const std::string &in : {dir, dir + "/.work"})
        for (auto it = fs::directory_iterator(in, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec) && aside_name(it->path().filename().string()))
                fs::remove_all(it->path(), ec);
    ec.clear();
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && temporary_name(it->path().filename().string()))
            fs::remove(it->path(), ec);
}

}  // namespace

Interrupted::Interrupted(int s) : std::runtime_error("interrupted by " + signal_name(s)), signal(s) {}

std::string signal_name(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    }
    return "signal " + std::to_string(signal);
}

int interrupted() { return caught.load(); }

Lifetime::Lifetime() {
    // Descriptors 0 to 2 open, so that no pipe of a run takes their numbers.
    for (int fd = 0; fd < 3; ++fd)
        if (fcntl(fd, F_GETFD) < 0) {
            int null = open("/dev/null", O_RDWR);  // the lowest free number: fd
            (void)null;
        }
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t set = stopping();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);  // threads started from here on inherit it
    std::thread(take_signals).detach();
}

Lifetime::~Lifetime() { end_descendants(); }

std::string owner_mark() {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(registry().m);
        folder = registry().folder;
    }
    return "PROBLEMSET_OWNER=" + folder + ":" + std::to_string(getpid()) + ":" + std::to_string(++runs);
}

void hold_group(pid_t group) {
    {
        std::lock_guard<std::mutex> lock(registry().m);
        registry().groups.insert(group);
    }
    // The signal thread sets the flag before it kills: if it killed before this group was
    // held, the flag is seen here.
    if (interrupted()) kill(-group, SIGKILL);
}

void release_group(pid_t group) {
    std::lock_guard<std::mutex> lock(registry().m);
    auto it = registry().groups.find(group);
    if (it != registry().groups.end()) registry().groups.erase(it);
}

void end_strays(pid_t group, const std::string &mark) {
    for (int round = 0; round < 10000; ++round) {
        bool ended = false;
        for (pid_t k : children(false)) {
            ProcStat s;
            if (k == group || !stat_of(k, s)) continue;
            if (s.group != group && (s.state == 'Z' || mark_of(k) != mark)) continue;  // another run's
            end_child(k, s);
            ended = true;
        }
        if (!ended) return;
    }
}

OutputLock::OutputLock(OutputLock &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

OutputLock &OutputLock::operator=(OutputLock &&other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
}

OutputLock::~OutputLock() {
    if (fd_ < 0) return;
    int emptied = ftruncate(fd_, 0);  // the next command knows that this one ended cleanly
    (void)emptied;
    close(fd_);
}

OutputLock lock_output(const std::string &dir) {
    std::string path = dir + "/.lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw UsageError("cannot lock the output folder " + dir + ": " + strerror(errno));
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) close(fd);
        }
    } closer{fd};
    auto holder = [fd] {
        char buf[32] = {};
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        return static_cast<pid_t>(n > 0 ? std::atol(buf) : 0);
    };
    bool said = false;
    for (int tries = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw UsageError("cannot lock the output folder " + dir + ": " + strerror(errno));
        pid_t other = holder();
        // A holder writes its pid just after it takes the lock: a moment's wait for it.
        if (!said && (other > 0 || tries >= 10)) {
            std::fflush(stdout);
            std::fprintf(stderr, "problemset: waiting for the command that is writing %s%s\n", dir.c_str(),
                         other > 0 ? (" (pid " + std::to_string(other) + ")").c_str() : "");
            said = true;
        }
        if (int s = interrupted()) throw Interrupted(s);
        usleep(20000);
    }
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0)
        throw UsageError("cannot lock the output folder " + dir + ": " + strerror(errno));
    std::string folder = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    {
        std::lock_guard<std::mutex> lock(registry().m);
        registry().folder = folder;
    }
    // A holder that let go cleanly emptied the file.
    if (pid_t dead = holder()) {
        end_left_programs(folder, dead);
        remove_scratch(dir);
    }
    std::string me = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, me.data(), me.size(), 0) != static_cast<ssize_t>(me.size()))
        throw UsageError("cannot write the lock of the output folder " + dir + ": " + strerror(errno));
    OutputLock lock;
    lock.fd_ = fd;
    closer.fd = -1;
    return lock;
}
