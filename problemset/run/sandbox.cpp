#include "run/sandbox.h"

#include "run/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum Step { entered, step_maps, step_cgroup, step_private, step_tmp, step_bind, step_writable, step_proc, step_network, step_clone };

// Where the init holds the real /tmp while it binds entries of it into the new one.
const int real_tmp = sandbox_host_proc + 1;

PROBLEMSET_CHILD_SIDE bool write_text(const char *path, const char *text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size_t n = 0;
    while (text[n]) ++n;
    bool ok = write(fd, text, n) == static_cast<ssize_t>(n);
    int e = errno;
    close(fd);
    errno = e;
    return ok;
}

// Opens `path` as descriptor `at` exactly.
PROBLEMSET_CHILD_SIDE bool open_as(const char *path, int flags, int at) {
    int fd = open(path, flags);
    if (fd < 0 || fd == at) return fd == at;
    bool ok = dup2(fd, at) == at;
    close(fd);
    return ok;
}

std::string text_of(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An empty network namespace, held by a descriptor: made by a thread of its own, since it is
// the thread that unshare moves, and the thread's end leaves the rest of us where we were.
int empty_network() {
    int fd = -1;
    std::thread([&fd] {
        if (unshare(CLONE_NEWNET) == 0) fd = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    }).join();
    return fd;
}

// The trial of the sandbox at the first sandboxed run: an init that sets up all but a cgroup
// and binds, then ends. It shares our memory, where it leaves the step that failed.
struct Trial {
    SandboxLaunch launch;
    int step = step_clone, error = 0;
};

PROBLEMSET_CHILD_SIDE int try_sandbox(void *arg) {
    Trial &t = *static_cast<Trial *>(arg);
    int step = enter_network(t.launch);
    if (!step) step = enter_sandbox(t.launch);
    t.error = errno;
    t.step = step;
    _exit(0);
}

// 0, or the step of the trial that failed with errno set.
int trial(const Sandboxing &s) {
    const char *const none[] = {nullptr};
    const char no_dirs[] = {0};
    Trial t{};
    t.launch.uid_map = s.uid_map.empty() ? nullptr : s.uid_map.c_str();
    t.launch.gid_map = s.gid_map.empty() ? nullptr : s.gid_map.c_str();
    t.launch.tmp_options = "size=1m,mode=1777";
    t.launch.bind_from = t.launch.bind_to = none;
    t.launch.bind_dir = no_dirs;
    t.launch.writable = none;
    t.launch.network = s.network;
    std::vector<char> stack(size_t(64) << 10);
    pid_t pid = clone(try_sandbox, stack.data() + stack.size(), CLONE_VM | SIGCHLD | s.namespaces, &t);
    if (pid < 0) return step_clone;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = t.error;
    return t.step;
}

// The folder of our cgroup in the hierarchy that has the pids controller, and whether that is
// cgroup v2; false where there is none.
bool pids_hierarchy(std::string &folder, bool &v2) {
    std::string v1_mount, v2_mount;
    std::istringstream mounts(text_of("/proc/self/mountinfo"));
    for (std::string line; std::getline(mounts, line);) {
        // "<id> <parent> <dev> <root> <mount point> <options> [fields] - <type> <source> <options>"
        size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream head(line.substr(0, dash)), tail(line.substr(dash + 3));
        std::string skip, point, type, source, options;
        head >> skip >> skip >> skip >> skip >> point;
        tail >> type >> source >> options;
        if (type == "cgroup" && ("," + options + ",").find(",pids,") != std::string::npos) v1_mount = point;
        if (type == "cgroup2" && v2_mount.empty()) v2_mount = point;
    }
    std::string v1_path, v2_path;
    std::istringstream groups(text_of("/proc/self/cgroup"));
    for (std::string line; std::getline(groups, line);) {
        // "<id>:<controllers>:<path>"
        size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        std::string controllers = "," + line.substr(a + 1, b - a - 1) + ",";
        if (controllers == ",,") v2_path = line.substr(b + 1);
        else if (controllers.find(",pids,") != std::string::npos) v1_path = line.substr(b + 1);
    }
    auto join = [](const std::string &mount, const std::string &path) { return path == "/" ? mount : mount + path; };
    if (!v1_mount.empty() && !v1_path.empty()) {
        folder = join(v1_mount, v1_path);
        v2 = false;
        return true;
    }
    if (!v2_mount.empty() && !v2_path.empty()) {
        folder = join(v2_mount, v2_path);
        v2 = true;
        return text_of(folder + "/cgroup.subtree_control").find("pids") != std::string::npos;
    }
    return false;
}

// The cgroups that commands killed before they could remove them left: their runs' (empty,
// as everything in them ended with its init), then theirs.
void remove_left_cgroups(const std::string &folder) {
    const std::string prefix = "problemset-";
    std::error_code ec;
    for (auto &e : fs::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || !e.is_directory(ec)) continue;
        pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
        if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
        for (auto &run : fs::directory_iterator(e.path(), ec))
            if (run.is_directory(ec)) rmdir(run.path().c_str());
        rmdir(e.path().c_str());
    }
}

// The command's pids cgroup and its runs', which are kept for the next run once empty again:
// making and removing a cgroup costs a run more than all the rest of the cgroup's part. All
// are removed when the command ends.
struct Cgroups {
    std::mutex m;
    std::string command;
    std::vector<std::pair<std::string, unsigned long>> free;  // a run's cgroup and its bound
    unsigned long made = 0;
    ~Cgroups() {
        for (auto &c : free) rmdir(c.first.c_str());
        if (!command.empty()) rmdir(command.c_str());
    }
};

Cgroups &cgroups() {
    static Cgroups c;
    return c;
}

// Made under ours, bounding all of the command's sandboxed runs, each of which gets its own
// below it; "" where we may not make one.
std::string command_cgroup() {
    std::string folder;
    bool v2 = false;
    if (!pids_hierarchy(folder, v2)) return "";
    remove_left_cgroups(folder);
    std::string path = folder + "/problemset-" + std::to_string(getpid());
    if (mkdir(path.c_str(), 0755) != 0) return "";
    if (!write_text((path + "/pids.max").c_str(), std::to_string(sandbox_command_processes).c_str()) ||
        (v2 && !write_text((path + "/cgroup.subtree_control").c_str(), "+pids"))) {
        rmdir(path.c_str());
        return "";
    }
    std::lock_guard<std::mutex> lock(cgroups().m);
    cgroups().command = path;
    return path;
}

// A run's cgroup, bounding it to `bound` processes: one that an ended run left, or a new one;
// "" where none can be had.
std::string take_cgroup(const std::string &command, unsigned long bound) {
    Cgroups &c = cgroups();
    std::string path;
    unsigned long had = 0;
    {
        std::lock_guard<std::mutex> lock(c.m);
        if (!c.free.empty()) {
            path = c.free.back().first;
            had = c.free.back().second;
            c.free.pop_back();
        } else {
            path = command + "/" + std::to_string(++c.made);
        }
    }
    if (!had && mkdir(path.c_str(), 0755) != 0) return "";
    if (had != bound && !write_text((path + "/pids.max").c_str(), std::to_string(bound).c_str())) {
        rmdir(path.c_str());
        return "";
    }
    return path;
}

Sandboxing decide() {
    Sandboxing s;
    auto refuse = [&s](const std::string &why) {
        s.reason = why;
        std::fprintf(stderr, "problemset: runs are not sandboxed here: %s\n", why.c_str());
        return s;
    };
    const char *off = std::getenv("PROBLEMSET_NO_SANDBOX");
    if (off && *off) return refuse("PROBLEMSET_NO_SANDBOX is set");
    s.namespaces = CLONE_NEWPID | CLONE_NEWNS | CLONE_NEWIPC;
    if (geteuid() != 0) {
        // A user namespace of its own, in which we hold the rights to make the others; a network
        // namespace of its own too, as joining ours would take rights in the one that owns it.
        s.namespaces |= CLONE_NEWUSER | CLONE_NEWNET;
        s.uid_map = std::to_string(geteuid()) + " " + std::to_string(geteuid()) + " 1";
        s.gid_map = std::to_string(getegid()) + " " + std::to_string(getegid()) + " 1";
    } else if ((s.network = empty_network()) < 0) {
        s.namespaces |= CLONE_NEWNET;  // dearer, but no network all the same
    }
    if (int step = trial(s)) return refuse(std::string(sandbox_step(step)) + ": " + std::strerror(errno));
    s.cgroups = command_cgroup();
    s.available = true;
    return s;
}

// Absolute paths under /tmp, lexically: the name of the entry of /tmp they lie in, or "".
std::string tmp_entry_of(const std::string &path) {
    if (path.empty() || path[0] != '/') return "";
    fs::path p = fs::path(path).lexically_normal();
    auto it = p.begin();
    if (it == p.end() || *it != "/" || ++it == p.end() || *it != "tmp" || ++it == p.end()) return "";
    std::string name = it->string();
    return name.empty() || name == "." || name == ".." ? "" : name;
}

}  // namespace

const Sandboxing &sandboxing() {
    static const Sandboxing s = decide();
    return s;
}

int enter_network(const SandboxLaunch &s) { return s.network >= 0 && setns(s.network, CLONE_NEWNET) != 0 ? step_network : entered; }

int enter_sandbox(const SandboxLaunch &s) {
    if (s.uid_map && (!write_text("/proc/self/setgroups", "deny") || !write_text("/proc/self/uid_map", s.uid_map) ||
                      !write_text("/proc/self/gid_map", s.gid_map)))
        return step_maps;
    if (s.cgroup_procs && !write_text(s.cgroup_procs, "0")) return step_cgroup;
    // What it mounts stays in its namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return step_private;
    if (!open_as("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC, sandbox_host_proc)) return step_proc;
    if (!open_as("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC, real_tmp)) return step_tmp;
    if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, s.tmp_options) != 0) return step_tmp;
    for (size_t i = 0; s.bind_from[i]; ++i) {
        int made = s.bind_dir[i] ? mkdir(s.bind_to[i], 0755) : open(s.bind_to[i], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (made < 0) return step_bind;
        if (!s.bind_dir[i]) close(made);
        if (mount(s.bind_from[i], s.bind_to[i], nullptr, MS_BIND | MS_REC, nullptr) != 0) return step_bind;
    }
    close(real_tmp);
    // The rest of the file system is read-only to it, but for the folders it is given: a run
    // cannot write into / or a folder nobody named. Each stays writable as a bind of its own,
    // which the remount of / leaves as it is.
    for (size_t i = 0; s.writable[i]; ++i)
        if (mount(s.writable[i], s.writable[i], nullptr, MS_BIND | MS_REC, nullptr) != 0) return step_writable;
    mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);  // where refused, / stays as it is
    // A /proc of its own PID namespace, so that the numbers a program reads of itself there
    // are the ones it has (a sanitizer's leak check reads /proc/<its pid>/task).
    if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) return step_proc;
    return entered;
}

const char *sandbox_step(int step) {
    switch (step) {
    case step_maps: return "mapping its user and group";
    case step_cgroup: return "joining its cgroup";
    case step_private: return "making its mounts private";
    case step_tmp: return "mounting its /tmp";
    case step_bind: return "binding an entry of /tmp into its /tmp";
    case step_writable: return "keeping a folder it is given writable";
    case step_proc: return "mounting its /proc";
    case step_network: return "joining the empty network namespace";
    case step_clone: return "creating its namespaces";
    }
    return "setting up";
}

std::vector<std::string> tmp_entries(const RunRequest &job, const std::vector<char *> &env) {
    std::vector<std::string> words{job.path, job.cwd};
    words.insert(words.end(), job.starts.begin(), job.starts.end());
    words.insert(words.end(), job.args.begin(), job.args.end());
    for (char *e : env)
        if (e) words.push_back(e);
    std::vector<std::string> names;
    for (auto &w : words) {
        size_t eq = w.find('=');
        for (const std::string &path : {w, eq == std::string::npos ? std::string() : w.substr(eq + 1)}) {
            std::string name = tmp_entry_of(path);
            struct stat st;
            if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
            if (stat(("/tmp/" + name).c_str(), &st) == 0) names.push_back(name);
        }
    }
    return names;
}

// The folders outside /tmp that a run may write: its working folder, and each folder that its
// arguments or environment name (a word's folder, where the word names a file or nothing yet).
std::vector<std::string> writable_folders(const RunRequest &job, const std::vector<char *> &env) {
    std::error_code ec;
    fs::path cwd = job.cwd.empty() ? fs::current_path(ec) : fs::path(job.cwd);
    std::vector<std::string> words{cwd.string()};
    words.insert(words.end(), job.args.begin(), job.args.end());
    for (char *e : env)
        if (e && std::strchr(e, '=')) words.push_back(std::strchr(e, '=') + 1);
    std::vector<std::string> folders;
    for (auto &w : words) {
        if (w.empty() || w.find('\0') != std::string::npos) continue;
        fs::path p = fs::path(w).is_absolute() ? fs::path(w) : cwd / w;
        if (!fs::is_directory(p, ec)) {
            if (w.find('/') == std::string::npos && !fs::exists(p, ec)) continue;  // a word, not a path
            p = p.parent_path();
        }
        fs::path real = fs::canonical(p, ec);
        if (ec || !fs::is_directory(real, ec)) continue;
        std::string r = real.string();
        // Not / itself, nor what the sandbox mounts its own or the kernel's files.
        if (r == "/" || !tmp_entry_of(r).empty() || r == "/tmp")  continue;
        bool kernel = false;
        for (const char *k : {"/proc", "/sys", "/dev"}) kernel |= r == k || r.rfind(std::string(k) + "/", 0) == 0;
        if (!kernel && std::find(folders.begin(), folders.end(), r) == folders.end()) folders.push_back(r);
    }
    return folders;
}

RunSandbox::RunSandbox(const RunRequest &job, const std::vector<char *> &env) {
    const Sandboxing &s = sandboxing();
    writable_ = writable_folders(job, env);
    for (auto &w : writable_) writable_c_.push_back(w.c_str());
    writable_c_.push_back(nullptr);
    for (auto &name : tmp_entries(job, env)) {
        struct stat st;
        if (stat(("/tmp/" + name).c_str(), &st) != 0) continue;
        from_.push_back("/proc/self/fd/" + std::to_string(real_tmp) + "/" + name);
        to_.push_back("/tmp/" + name);
        dirs_.push_back(S_ISDIR(st.st_mode));
    }
    for (size_t i = 0; i < from_.size(); ++i) {
        from_c_.push_back(from_[i].c_str());
        to_c_.push_back(to_[i].c_str());
    }
    from_c_.push_back(nullptr);
    to_c_.push_back(nullptr);
    dirs_.push_back(0);
    // As large as the output cap: a file it writes is output too.
    options_ = "size=" + std::to_string(job.max_output) + ",nr_inodes=16384,mode=1777";
    if (!s.cgroups.empty()) {
        bound_ = (job.processes ? job.processes : sandbox_processes) + 1;  // and its init
        cgroup_ = take_cgroup(s.cgroups, bound_);
        if (!cgroup_.empty()) procs_ = cgroup_ + "/cgroup.procs";
    }
    launch_.network = s.network;
    launch_.uid_map = s.uid_map.empty() ? nullptr : s.uid_map.c_str();
    launch_.gid_map = s.gid_map.empty() ? nullptr : s.gid_map.c_str();
    launch_.cgroup_procs = procs_.empty() ? nullptr : procs_.c_str();
    launch_.tmp_options = options_.c_str();
    launch_.bind_from = from_c_.data();
    launch_.bind_to = to_c_.data();
    launch_.bind_dir = dirs_.data();
    launch_.writable = writable_c_.data();
}

RunSandbox::~RunSandbox() {
    // Its init has been reaped, and everything in its cgroup ended before it: empty again.
    if (cgroup_.empty()) return;
    std::lock_guard<std::mutex> lock(cgroups().m);
    cgroups().free.emplace_back(cgroup_, bound_);
}
