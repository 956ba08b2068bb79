// The runs a mutant is judged on, and what a problem's mutants share: made once per problem
// from its package, its stored outputs and its plan.
#pragma once

#include "core/context.h"
#include "judging/judging.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mutation {

// Random inputs a survivor meets, and inputs at the ends of the limits where the plan has a
// generator of them: fixed seeds, so that a run repeats.
const long stress_rounds = 30, extreme_rounds = 4;
const size_t min_output_cap = size_t(1) << 20, max_output_cap = size_t(64) << 20;
// Part of every kept result's key: bumped when what decides a mutant's fate changes here.
const char *const rules = "mutants-3";

// One run a mutant is judged on: a test of the package, a probe of the plan, or (judge side) a
// contestant output.
struct Case {
    std::string name;        // "secret/t01", "outputs/t01-late", "probe/tool/name"
    PackageCase test;        // solutions: the test; judge side: the answer judged as an output
    StoredOutput output;     // judge side: the output with its verdicts; for an answer, status 0 and 42
    bool answer = false;     // judge side: the output is the test's answer, judged only by its status
    const ProbePlan *probe = nullptr;  // a probe of the plan: its tool's end on `input`
    std::string input;
    size_t cap = min_output_cap;
    std::string hash;        // of everything the case judges by, for kept results
};

// Everything a case judges by: its files' bytes, the verdicts a kept output must get, a probe's end.
std::string case_hash(const Case &c);

// The key of each program's bytes, each read once: many keys name the same programs.
class ProgramHashes {
public:
    std::string of(const std::string &path);

private:
    std::mutex mu_;
    std::map<std::string, std::string> hashes_;  // path -> key of its bytes
};

// What a problem's mutants share: its cases, its judge's data files and its random inputs.
struct ProblemData {
    const Problem *p;
    std::vector<Case> tests, judged;
    std::string judge_dir;  // the judge's data files of every test, by their names
    std::once_flag stress_once;
    std::mutex originals_mu;
    std::map<std::string, RunResult> originals;  // program NUL input -> the original's run
    std::vector<std::pair<uint64_t, std::string>> stress;  // seed, input: the random ones, then the extreme ones
    size_t random_inputs = 0;
    bool bounds_read = false;
    std::map<std::string, Bound> bounds;  // the validator's limits over the package's tests
    std::string stress_key;  // the stress plan and the programs that make and shrink its inputs
};

// A problem's cases: the package's tests (those --tests names) and its solutions' probes; for
// a judge and an output validator the answers, the stored outputs and their probes, with the
// judge's data files staged under `scratch`.
std::unique_ptr<ProblemData> problem_data(const Context &ctx, const Problem &p, const std::string &scratch,
                                          ProgramHashes &hashes);

}  // namespace mutation
