// The commands and what they share: the options, the set's problems as their folders state
// them, and the runs of the tools, kept from one command to the next.
#pragma once

#include "cache.h"
#include "common.h"
#include "plan.h"
#include "process.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef PROBLEMSET_INCLUDE_DIR
#define PROBLEMSET_INCLUDE_DIR "include"
#endif

enum class Format { legacy, current };  // the package format's legacy and 2025-09 versions

struct Options {
    std::string command;
    std::string out = "problemset-out";
    std::string tools;   // --tools as given: folder of the tools
    std::string source;  // --source as given: the tree whose problems.yaml lists the problems
    std::vector<std::string> problems;  // all when empty
    std::string json;
    unsigned jobs = 1;
    double seconds = 10;
    uint64_t seed = 0;
    bool seed_given = false;
    long rounds = -1;  // stress: stop after this many rounds instead of at the time limit
    double timeout = 120;
    Format format = Format::legacy;
    bool fresh = false;    // ignore kept results
    bool keep = false;     // mutants: keep the scratch folder
    std::string mutant;    // mutants: FILE:LINE:N, the one mutant to run
    unsigned shard_at = 0, shard_of = 0;  // mutants: run share K of N (--shard K/N); all when 0
    std::string changed_since;  // mutants: every source changed since this git revision whole
    std::vector<std::string> merge;  // mutants merge: the JSON files of the shards
    std::string program;   // run: the solution or submission
    std::vector<std::string> tests;  // run, verify, mutants: names or shell patterns of the tests; all when empty
    std::vector<std::string> programs;  // verify, mutants: the solutions and submissions to judge; all when empty
    bool show = false;     // run: the output beside the answer
    bool open = false;     // report: open the page in a browser
    std::string name;      // new: the problem folder to write
    bool progress = false; // a live progress line on standard error (a terminal)
    bool progress_lines = true;  // else a line per problem as it ends
};

struct Context {
    Options opt;
    std::string tools;   // absolute folder of the tools
    std::string source;  // absolute source tree
    std::string headers = PROBLEMSET_INCLUDE_DIR;  // the shared headers: the build's tree's, or the installed ones
    std::vector<Problem> problems;
    std::shared_ptr<RunCache> cache;  // kept results under the output folder

    std::string tool(const std::string &name) const { return tools + "/" + name; }
    RunRequest request(const std::string &program, const std::string &input = "",
                       const std::vector<std::string> &args = {}) const;
    CachedRun run(const RunRequest &req, const std::string &produced = "") const { return cache->run(req, produced); }
    std::string work(const Problem &p) const { return opt.out + "/.work/" + p.name; }
    std::string package(const Problem &p) const { return opt.out + "/" + p.name; }
};

// A contestant output made from a test, with the verdicts it must get.
struct OutputCase {
    std::string name;  // <test>-<kind>
    std::string input, answer, output;
    std::string verdict;  // the judge's verdict line
    int judge_status = 0, validator_status = 42;
    std::string message;  // the output validator's, where it is not the verdict line
};
using OutputCases = std::vector<OutputCase>;

// A file of a package or a work folder: its path there, its bytes, and whether it is a program.
struct PackageFile {
    std::string path, data;
    bool executable = false;
};

// A test of a plan with its input, and the first solution's run on it.
struct Made {
    const TestPlan *test;
    std::string input;
    RunResult first;
};

// Every test input of a problem, from its files and generators. Throws PlanError when a
// generator cannot make its test.
std::vector<Made> make_inputs(const Context &ctx, const Problem &p);
// The input of a source of a plan (a file, a command's output or the text).
std::string input_of(const Context &ctx, const Problem &p, const Source &s, int line);
// An invalid input of the plan, from the tests already made.
std::string invalid_input(const Problem &p, const InvalidPlan &inv, const std::vector<Made> &made);

int run_build(const Context &ctx);
int run_verify(const Context &ctx);
int run_stress(const Context &ctx);
int run_zip(const Context &ctx);
int run_mutants(const Context &ctx);
int run_program(const Context &ctx);
int run_new(const Context &ctx);
int run_report(const Context &ctx);     // page.cpp: from what verify and mutants kept
int run_timelimit(const Context &ctx);

// What the plan makes of a problem: the tests it keeps with the first solution's runs on them,
// and so every file of its package and of its work folder.
struct Planned {
    const Problem *problem = nullptr;
    std::vector<Made> tests;              // without the optional ones the first solution refused
    size_t left_out = 0;
    std::vector<std::string> failures;    // "secret/name: ..." where the first solution failed
    std::vector<OutputCase> outputs;
    std::vector<std::pair<std::string, std::string>> invalid;  // name, input
    std::vector<PackageFile> package, work;
    std::vector<std::string> missing;     // sources the package lacks
};
// Plans the packages of `problems` in format `f`, running what that needs (kept results serve
// what ran before); `scratch` is an empty folder for the runs' own files.
std::vector<Planned> plan_packages(const Context &ctx, const std::vector<const Problem *> &problems, Format f,
                                   const std::string &scratch);

// Builds the packages of `problems` into the output folder; returns the number of failures.
// `out_made` (when given) receives each problem's tests with their first-solution runs.
int build_packages(const Context &ctx, const std::vector<const Problem *> &problems,
                   std::map<std::string, std::vector<Made>> *out_made);
