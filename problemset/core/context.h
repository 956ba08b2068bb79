// What every command works with: its options, the tools, the set's problems as their folders
// state them, and the runs of the tools, kept from one command to the next.
#pragma once

#include "run/cache.h"
#include "run/programs.h"
#include "run/process.h"
#include "set/plan.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef PROBLEMSET_INCLUDE_DIR
#define PROBLEMSET_INCLUDE_DIR "include"
#endif

enum class Format { legacy, current };  // the package format's legacy and 2025-09 versions

// What each command takes beyond the options they share, in a struct of its own.
struct VerifyOptions {
    std::vector<std::string> tests;     // names or shell patterns of the tests; all when empty
    std::vector<std::string> programs;  // the solutions and submissions to judge; all when empty
};

struct StressOptions {
    double seconds = 10;
    uint64_t seed = 0;
    bool seed_given = false;
    long rounds = -1;  // stop after this many rounds instead of at the time limit
};

struct MutantsOptions {
    bool keep = false;     // keep the scratch folder
    std::string mutant;    // FILE:LINE:N, the one mutant to run
    unsigned shard_at = 0, shard_of = 0;  // run share K of N (--shard K/N); all when 0
    std::string changed_since;  // every source changed since this git revision whole
    std::vector<std::string> merge;  // mutants merge: the JSON files of the shards
    std::vector<std::string> tests;     // names or shell patterns of the tests; all when empty
    std::vector<std::string> programs;  // the sources to mutate; all when empty
};

struct ProgramOptions {  // run
    std::string program;  // the solution or submission
    std::vector<std::string> tests;  // names or shell patterns of the tests; all when empty
    bool show = false;    // the output beside the answer
};

struct ReportOptions {
    bool open = false;  // open the page in a browser
};

struct NewOptions {
    std::string name;  // the problem folder to write
};

struct Options {
    std::string command;
    std::string out = "problemset-out";
    std::string tools;   // --tools as given: folder of the tools
    std::string source;  // --source as given: the tree whose problems.yaml lists the problems
    std::vector<std::string> problems;  // all when empty
    std::string json;
    unsigned jobs = 1;
    double timeout = 120;
    Format format = Format::legacy;  // of the packages that the command writes or checks
    bool fresh = false;    // ignore kept results
    bool progress = false; // a live progress line on standard error (a terminal)
    bool progress_lines = true;  // else a line per problem as it ends
    VerifyOptions verify;
    StressOptions stress;
    MutantsOptions mutants;
    ProgramOptions run;
    ReportOptions report;
    NewOptions made;
};

// A program as problemset starts it: compiled from its source into the store, or taken as it
// stands from the --tools folder.
struct Program {
    std::string path;               // what is executed: the program itself, or its language's interpreter
    std::vector<std::string> args;  // the words before the run's own: the interpreter's, the source
    std::vector<std::string> files; // its other files (Java's classes): a kept run is keyed by their bytes too
    std::string language;           // its language's name, by its source's suffix; "" in none
    std::string compile_error;      // the compiler's first lines, when it did not compile
    bool address_space = true;      // whether an address-space limit may hold its memory
    bool from_tools = false;
};

struct Context {
    Options opt;
    std::string tools;   // absolute folder of --tools; "" when every program is compiled
    std::string source;  // absolute source tree
    std::string headers = PROBLEMSET_INCLUDE_DIR;  // the shared headers: the build's tree's, or the installed ones
    std::vector<Problem> problems;
    std::vector<LanguagePlan> languages;  // problems.yaml's changes to problemset's languages
    std::shared_ptr<RunCache> cache;  // kept results under the output folder
    std::shared_ptr<ProgramStore> store;  // compiled programs, under it too
    std::map<std::string, Program> programs;  // every program of the problems, by name

    // The program's executable (its interpreter's, for a language that has one).
    std::string tool(const std::string &name) const;
    RunRequest request(const std::string &program, const std::string &input = "",
                       const std::vector<std::string> &args = {}) const;
    CachedRun run(const RunRequest &req, const std::string &produced = "") const { return cache->run(req, produced); }
    std::string work(const Problem &p) const { return opt.out + "/.work/" + p.name; }
    std::string package(const Problem &p) const { return opt.out + "/" + p.name; }
};

