// What the set holds: per problem its tools, its tests, the invalid inputs its validator must
// refuse, the ends that out-of-limit inputs must give, and random cases for stress runs.
#pragma once

#include "common.h"
#include "process.h"

#include <functional>
#include <string>
#include <vector>

struct Test {
    std::string group;  // "sample" or "secret"
    std::string name;
    std::string input;
    bool droppable = false;  // kept only when the first solution ends normally (walk_gen graphs)
};

struct Derived {
    std::string name, input;
};

// A tool on an input outside the problem's limits, and how it must end.
struct Probe {
    std::string tool, name, input;
    int status;          // expected exit status, or -1 for a signal
    int signal;          // expected signal when status is -1
    std::string out;     // expected standard output
    std::string err_has; // text that standard error must hold
};

// Runs a tool of the tools folder (for the generators).
using ToolRunner = std::function<RunResult(const std::string &tool, const std::vector<std::string> &args)>;

struct Problem {
    std::string name;
    std::string first, second;  // solutions; second is empty for one-solution problems
    std::string validator;
    std::string folder;          // source folder of its tools
    std::vector<std::string> extra_tools;  // other tools it needs (generators, judge)
    std::function<std::vector<Test>(const ToolRunner &)> tests;
    std::function<std::vector<Derived>(const std::string &sample)> invalid;
    std::vector<Probe> probes;
    // Random cases for stress runs and how a list of them makes one input.
    std::function<std::string(Rng &)> random_case;
    std::function<std::string(const std::vector<std::string> &)> assemble;
    std::function<std::vector<std::string>(const std::string &)> simpler;  // smaller cases to try
    int cases_per_round = 0;
};

const std::vector<Problem> &problem_table();
const Problem *find_problem(const std::string &name);
