// Starting a tool as a child process: input from a string or a file, standard output and
// standard error captured, how it ended, and the CPU time it used. Every run has limits, and
// nothing it starts outlives it: its process group, and what left the group, are ended when
// it ends (see lifetime.h); a sandboxed run's PID namespace ends with it (see sandbox.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The format's memory limit when a package states none, and the bound the tools are held to.
const size_t default_memory = size_t(2048) << 20;
// The most a run may write to standard output or standard error, and to any file: 25 times
// the largest output a tool writes for the set (a generator's 2.5 MB input), and a bound on
// what a flooding program costs in memory while many run at once.
const size_t default_output_cap = size_t(64) << 20;

// What is kept of standard error: its first bytes, which hold the line a refusal or a crash
// shows first, and its last, which hold the lines shown last; the rest is counted, not kept, so
// that a program flooding it costs no more than this while it runs at once with many others.
const size_t kept_error_head = size_t(4) << 10;
const size_t kept_error_tail = size_t(60) << 10;

struct RunRequest {
    std::string path;               // executable
    std::string argv0;              // name the tool sees as argv[0]; default: path
    std::vector<std::string> args;  // arguments after argv[0]
    std::string cwd;                // working folder; default: ours
    std::string input;              // standard input, unless input_file is set
    std::string input_file;         // read standard input from this file
    std::vector<std::string> starts;  // programs it starts itself: kept results count their bytes
    std::vector<std::string> env;     // NAME=VALUE set for it on top of ours
    double timeout = 120;           // seconds of wall time before the child is killed
    size_t max_output = default_output_cap;  // bytes of stdout or stderr written before it is killed
    size_t memory = default_memory;  // bytes of address space; 0: no limit
    // False: the memory limit holds its peak alone, with no address-space limit (the JVM, which
    // reserves far more than it uses).
    bool address_space = true;
    // RLIMIT_NPROC, which counts every process of the user: 1 forbids starting any other
    // program, a larger number means little; 0: no limit. Not enforced for root. A sandboxed
    // run's cgroup counts its own processes instead, up to sandbox_processes when this is 0.
    unsigned long processes = 0;
    // CPU seconds before the program gets SIGXCPU (RLIMIT_CPU, whole seconds, rounded up); 0:
    // none. Unlike the wall deadline it does not move with the machine's load, so a slow
    // program's end is the same on every run.
    double cpu_limit = 0;
    // A judged or generating run: in a sandbox of its own (sandbox.h) where the machine allows
    // one. What it reports is the same.
    bool sandbox = false;
    // Set while it runs: it is ended within a few milliseconds, as a kill from outside (nothing
    // of it is kept). For a run started ahead of need that turned out not to be needed.
    std::shared_ptr<const std::atomic<bool>> stop;
};

struct RunResult {
    std::string out;  // held at the cap
    std::string err;  // its head and tail (kept_error_head, kept_error_tail) when longer
    size_t err_dropped = 0;  // bytes of standard error between the head and the tail, not kept
    int status = -1;  // exit status, -1 when ended by a signal or not started
    int signal = 0;   // signal that ended it
    bool timed_out = false;
    bool flooded = false;  // killed for writing more than max_output
    bool memory_exceeded = false;  // an allocation past the memory limit ended it, or its peak passed it
    size_t peak = 0;  // bytes of resident memory at its peak, read while it ran; 0: not seen
    bool started = true;
    double cpu = 0;   // user + system seconds
    double wall = 0;  // seconds from its start to its end

    // "status 0", "signal 6", "timed out", "past the memory limit" ...
    std::string ending() const;
};

// Throws Interrupted (lifetime.h) when a signal came before or during the run.
RunResult run_process(const RunRequest &job);
