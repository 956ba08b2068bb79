// The three commands and what they share.
#pragma once

#include "common.h"
#include "problems.h"
#include "process.h"

#include <map>
#include <string>
#include <vector>

struct Context {
    Options opt;
    std::string tools;   // absolute folder of the tools
    std::string source;  // absolute source tree
    std::vector<const Problem *> problems;

    std::string tool(const std::string &name) const { return tools + "/" + name; }
    RunResult run(const std::string &name, const std::string &input, const std::vector<std::string> &args = {}) const;
};

// First-solution runs made by a build, kept so that a verify in the same process need not
// repeat them: problem -> "group/name" -> result.
using BuildRuns = std::map<std::string, std::map<std::string, RunResult>>;

int run_build(const Context &ctx, BuildRuns *runs);
int run_verify(const Context &ctx);
int run_stress(const Context &ctx);

// Files a package must hold, relative to its folder.
std::vector<std::string> required_package_files(const Problem &p);
// Source files copied into a package: package path -> source path (relative to the tree).
std::vector<std::pair<std::string, std::string>> package_sources(const Problem &p);
