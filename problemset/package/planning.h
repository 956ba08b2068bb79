// What a plan makes of a problem: its tests with the first solution's runs on them, the
// contestant outputs it stores, and so every file of its package and of its work folder.
#pragma once

#include "core/context.h"
#include "package/layout.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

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
// The same, with its scratch made aside in the output folder and removed after.
std::vector<Planned> plan_aside(const Context &ctx, const std::vector<const Problem *> &problems, Format f);

// Brings the packages of `planned` up to date before they are judged, as make does: builds those
// that are missing and writes anew those that stand as problemset wrote them but no longer as
// their plans make them, with one line each; one edited by hand is left as it stands. Returns
// the build's failures.
int refresh_packages(const Context &ctx, const std::vector<Planned> &planned);

// Builds the packages of `problems` into the output folder; returns the number of failures.
// `out_made` (when given) receives each problem's tests with their first-solution runs. A
// problem with a program not built from its folder's sources, or with a test that its input
// validator rejects, is refused: nothing of it is written, and `refused` (when given) receives
// its name.
int build_packages(const Context &ctx, const std::vector<const Problem *> &problems,
                   std::map<std::string, std::vector<Made>> *out_made, std::vector<std::string> *refused = nullptr);
