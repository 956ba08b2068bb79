// Starting a tool as a child process: input from a string or a file, standard output and
// standard error captured, how it ended, and the CPU time it used.
#pragma once

#include <string>
#include <vector>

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
    size_t max_output = size_t(256) << 20;  // bytes of stdout or stderr before it is killed
};

struct RunResult {
    std::string out, err;
    int status = -1;  // exit status, -1 when ended by a signal or not started
    int signal = 0;   // signal that ended it
    bool timed_out = false;
    bool flooded = false;  // killed for writing more than max_output
    bool started = true;
    double cpu = 0;   // user + system seconds

    // "status 0", "signal 6", "timed out" ...
    std::string ending() const;
};

RunResult run_process(const RunRequest &job);
