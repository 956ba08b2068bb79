// Runs a built tool as a child process, the way a user does: feed standard input,
// collect standard output, standard error and how the process ended.
#pragma once

#include "temp_dir.h"

#include <ostream>
#include <string>
#include <vector>

struct Result {
    std::string out, err;
    int status = -1;       // exit status, or -1 when the process was ended by a signal
    int signal = 0;        // the signal that ended it, 0 after a normal exit
    bool timed_out = false;
};

struct RunOptions {
    std::vector<std::string> args;  // arguments after argv[0]
    std::string argv0;              // name the process sees as argv[0]; default: the path
    std::string cwd;                // working folder; default: the test's own
    double timeout = 60;            // seconds before the child is killed
};

// Full path of a tool in the build's bin folder.
std::string tool(const std::string &name);

Result run(const std::string &path, const std::string &input, const RunOptions &options = {});

// The build's problemset with these arguments, as a user runs it (no standard input), given
// the build's programs with --tools unless the arguments give that option.
Result problemset(const std::vector<std::string> &args, double timeout = 900);

// Shorthand: run a tool by name with standard input only.
inline Result run_tool(const std::string &name, const std::string &input) { return run(tool(name), input); }

// True when stderr holds a report from the address or undefined-behaviour sanitizer.
bool sanitizer_report(const Result &r);

std::ostream &operator<<(std::ostream &os, const Result &r);


std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);
