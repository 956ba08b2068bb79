// Everything problemset starts ends with it. SIGINT, SIGTERM and SIGHUP are waited for by a
// thread of their own, which ends every running program's process group; each run then
// throws Interrupted, and the command's cleanup on exceptions removes its scratch. Programs
// that leave their group are re-parented to problemset (the child subreaper) and ended when
// their run ends. The output folder's lock (out/lock.h) calls back here to end what a command
// killed there left running.
#pragma once

#include "out/lock.h"  // the output folder's lock, once declared here

#include <cstdint>
#include <stdexcept>
#include <string>
#include <sys/types.h>

// A run refused or cut short because a signal came: main says so and exits 128 + signal.
struct Interrupted : std::runtime_error {
    explicit Interrupted(int signal);
    int signal;
};

// "SIGINT", "SIGTERM", "SIGHUP", else "signal N".
std::string signal_name(int signal);

// The signal that interrupted the command, or 0.
int interrupted();

// From its construction (in main, before any other thread) to its end: the three signals are
// blocked in every thread and taken by one of its own, problemset is the child subreaper,
// and its destructor ends and reaps every descendant left.
class Lifetime {
public:
    Lifetime();
    ~Lifetime();
    Lifetime(const Lifetime &) = delete;
    Lifetime &operator=(const Lifetime &) = delete;
};

// The variable that marks a run's programs: PROBLEMSET_OWNER=<folder's device>:<inode>:
// <problemset's pid>:<run>, the folder being the output folder locked (0:0 before one is).
std::string owner_mark();
// The signal thread ends this group from now on (and at once, if a signal already came).
void hold_group(pid_t group);
void release_group(pid_t group);
// Ends and reaps what run `group` left among our children: the rest of its group, and the
// programs that carry its `mark` but left the group. Its leader must still be unreaped, so
// that the group's number cannot be taken by another.
void end_strays(pid_t group, const std::string &mark);
