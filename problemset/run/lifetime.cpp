#include "run/lifetime.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
    LockHooks hooks;
    hooks.waiting = [] {
        if (int s = interrupted()) throw Interrupted(s);
    };
    hooks.taken = [](const std::string &folder, pid_t dead) {
        {
            std::lock_guard<std::mutex> lock(registry().m);
            registry().folder = folder;
        }
        if (dead) end_left_programs(folder, dead);
    };
    set_lock_hooks(std::move(hooks));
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
