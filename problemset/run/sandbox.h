// The sandbox of the runs that problemset judges or that make its data, as judging systems run
// submissions. Each run's program is started by a small init, PID 1 of namespaces of the run's
// own: its processes (whatever it starts ends with it, also when problemset is killed), its
// mounts (a private, empty /tmp of bounded size, with the entries of the real /tmp that it is
// given by path bound back in, and a /proc of its own), its network (none: an empty namespace
// that the command makes once and every run joins) and its IPC. A pids cgroup bounds its
// processes where problemset may make one. What a run reports does not change with it. Where
// the machine allows none of it, runs go on as without it and problemset says so once.
#pragma once

#include <string>
#include <vector>

struct RunRequest;

// What runs in a child that shares our memory, on a stack of its own, before its program
// starts: the sanitizers' checks there would take that stack for a thread's they know.
#define PROBLEMSET_CHILD_SIDE __attribute__((no_sanitize("address", "undefined")))

// The processes (threads included) a sandboxed run may hold at once where its request sets no
// bound, and all of a command's sandboxed runs together: a fork bomb stops there.
const unsigned long sandbox_processes = 256;
const unsigned long sandbox_command_processes = 4096;

// What this command's sandboxed runs get, found out at the first of them by trying it.
struct Sandboxing {
    bool available = false;
    std::string reason;            // why not, when not
    int namespaces = 0;            // the CLONE_NEW* flags of each run's init
    int network = -1;              // the empty network namespace every run joins; -1: each makes its own
    std::string uid_map, gid_map;  // not root: our own ids, the only ones of a user namespace of its own
    std::string cgroups;           // the command's pids cgroup, under which each run gets one; "": none
};
// The first call decides, and writes `problemset: runs are not sandboxed here: <reason>` to
// standard error where runs cannot be. PROBLEMSET_NO_SANDBOX set to anything forces that.
const Sandboxing &sandboxing();

// What a run's init sets up between its start and its program's, all prepared by the parent:
// the init shares our memory, so only system calls run there.
struct SandboxLaunch {
    int network;                       // the namespace it joins first, or -1
    const char *uid_map, *gid_map;     // or null
    const char *cgroup_procs;          // the run's cgroup.procs, or null
    const char *tmp_options;           // the mount options of its /tmp
    const char *const *bind_from;      // null-ended: the entries of the real /tmp bound back
    const char *const *bind_to;
    const char *bind_dir;              // nonzero: a folder, else a file
    const char *const *writable;       // null-ended: the folders outside /tmp it may write
};

// After enter_sandbox, the init holds problemset's /proc here: the program reads its number as
// problemset sees it from there before it closes it.
const int sandbox_host_proc = 4;

// In the init: first, while it holds descriptors of ours, the network; then, with descriptors
// below sandbox_host_proc its only open ones, the rest. 0, or the step that failed (errno says
// why), which sandbox_step names.
PROBLEMSET_CHILD_SIDE int enter_network(const SandboxLaunch &s);
PROBLEMSET_CHILD_SIDE int enter_sandbox(const SandboxLaunch &s);
const char *sandbox_step(int step);

// One run's part of the sandbox: its cgroup, taken now and given back with it, and what its
// init is given. `env` is the program's whole environment.
class RunSandbox {
public:
    RunSandbox(const RunRequest &job, const std::vector<char *> &env);
    ~RunSandbox();
    RunSandbox(const RunSandbox &) = delete;
    RunSandbox &operator=(const RunSandbox &) = delete;
    const SandboxLaunch &launch() const { return launch_; }
    // True when its cgroup holds its processes: else RLIMIT_NPROC does, as without a sandbox.
    bool bounds_processes() const { return !cgroup_.empty(); }

private:
    std::string cgroup_, procs_, options_;
    unsigned long bound_ = 0;
    std::vector<std::string> from_, to_;
    std::vector<const char *> from_c_, to_c_;
    std::vector<char> dirs_;
    std::vector<std::string> writable_;
    std::vector<const char *> writable_c_;
    SandboxLaunch launch_{};
};

// The entries of /tmp that a run is given by path, so that they are bound back into its own
// /tmp: those that exist and are named by its program, its working folder, the programs it
// starts, an argument or an environment value (or their part after the first '='), as an
// absolute path under /tmp.
std::vector<std::string> tmp_entries(const RunRequest &job, const std::vector<char *> &env);
