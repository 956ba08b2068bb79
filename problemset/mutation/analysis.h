// The mutation analysis: would the tests reject small mistakes? Every mutant of every solution
// (and of a judge and an output validator) is compiled once, then run on the package's cases
// and the plan's probes of its tool, the case that killed most so far first, until one kills
// it. A survivor is decided where the plan allows: equivalent when the plan's domain tests
// enumerate every input (it passed them), live when random inputs from the stress plan tell it
// from the original, else unresolved.
// A mutant whose program is byte for byte the original's is equivalent without a run, and a
// survivor left unresolved is equivalent when its machine code is the original's. Every other
// survivor is built again with the address and undefined-behaviour sanitizers: a report on a
// case where the original's sanitized run is clean kills it.
#pragma once

#include "core/context.h"
#include "mutation/cases.h"
#include "mutation/kept.h"
#include "mutation/mutate.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mutation {

enum class Part { solution, judge, validator };

// A source under analysis and its mutants.
struct Target {
    const Problem *p;
    ProblemData *data;
    Part part;
    std::string program, file;  // "crossing_judge", "crossing/crossing_judge.cpp"
    std::string source;         // the original's text
    std::vector<Mutant> mutants;
    std::vector<int> nth;       // the mutant's number among those of its line, from 1
    const std::vector<Case> *cases;
    std::unique_ptr<std::atomic<long>[]> kills;  // per case
    std::vector<double> cost;                    // per case: the original's seconds on it
    bool checked = false;                        // the original passed every case
    std::string original_bin, original_hash;
    std::vector<std::string> bins;     // per mutant: its program, empty when it did not compile
    std::vector<std::string> hashes;
    std::vector<Outcome> outcomes;
    // Kept results: per mutant its key (its source and build); what it is judged on besides
    // its cases; all cases at once.
    std::vector<std::string> keys;
    std::string judged_on, all_cases;
    std::vector<char> kept;
    std::vector<char> other_cases;  // kept from a run on other cases: the original is checked on these
    bool whole = false;  // --changed-since: a changed source, all its mutants run
    // The sanitizer proof: its key; the original's sanitized build, or why it has none; per
    // case why the sanitized original is not clean there ("" where it is), known once it ran
    // or a kept result made on these cases holds it; the sanitizer's kills per case.
    std::string sanitizer, sanitized_bin, unbuilt;
    std::vector<std::string> unclean;
    bool unclean_known = false;
    std::unique_ptr<std::atomic<long>[]> sanitizer_kills;
    std::string id(size_t m) const { return file + ":" + std::to_string(mutants[m].line) + ":" + std::to_string(nth[m]); }
    JudgedOn on() const { return {judged_on, all_cases, data->stress_key, cases, sanitizer, unclean_known ? &unclean : nullptr}; }
};

// Whether a survivor meets the sanitizer proof: every one but those whose program or machine
// code is the original's, which no run can tell apart.
bool needs_proof(const Outcome &o);

// With --shard K/N, the mutants whose id hashes to K-1 modulo N: the same share on every run,
// so that N runs on N machines together cover every mutant once. With --changed-since, every
// mutant of a source taken whole, and that share of the rest (none without --shard).
bool in_shard(const Target &t, size_t m, const Options &o);

class Analysis {
public:
    explicit Analysis(const Context &ctx) : ctx_(ctx) {}
    ~Analysis();
    // Every mutant of this run's share, kept or run; the results as the JSON of the run.
    nlohmann::json run();
    // One mutant, by its id FILE:LINE:N, with every case's verdict on it printed; its status
    // as the command's.
    int replay(const std::string &id);
    // The mutants' scratch folder, kept with --keep.
    const std::string &scratch() const { return scratch_; }

private:
    void load();
    void enumerate(Target &t);
    void prepare(Target &t);
    bool take(Target &t, size_t m);
    void keep(const Target &t, size_t m);
    void check_original(Target &t, size_t i);
    void prepare_sanitized(Target &t);
    void check_sanitized(Target &t, size_t i);
    // The survivor `o` of mutant m (its source `text`) built with the sanitizers and run on the
    // cases where the sanitized original is clean: killed at the first report.
    Outcome sanitize(Target &t, size_t m, const std::string &text, const Outcome &o, bool verbose);
    // A target's scratch: by problem too, since two problems may each hold a program of one name.
    std::string folder_of(const Target &t) const { return scratch_ + "/" + t.p->name + "/" + t.program; }
    std::string compile(const Target &t, const std::string &dir, const std::string &text, std::string *why,
                        bool *clean = nullptr, bool sanitized = false);
    // The program at `bin` judged on the case; fails: "" when it passes, else how it fails.
    // `report`: `bin` is a sanitized build, run as one, and the first line of a report it
    // makes goes there.
    Judged judged(Target &t, const std::string &bin, const std::string &dir, const Case &c, std::string *report = nullptr);
    std::string fails(Target &t, const std::string &bin, const std::string &dir, const Case &c);
    Outcome judge(Target &t, size_t m, bool verbose);
    Outcome decide_survivor(Target &t, size_t m, bool verbose);
    RunResult run_solution(const Target &t, const std::string &bin, const std::string &input) const;
    RunResult original_on(const Target &t, const std::string &input) const;
    bool tells_apart(const Target &t, const std::string &bin, const std::string &dir, const std::string &input,
                     std::string *difference);
    // For an unresolved mutant: the validator's limit nearest to a number on its line, and the
    // plan's command that makes inputs toward it.
    nlohmann::json hint(const Target &t, size_t m);

    const Context &ctx_;
    std::string scratch_;
    std::vector<std::unique_ptr<ProblemData>> data_;
    std::vector<Target> targets_;
    ProgramHashes program_hashes_;
    size_t kept_ = 0;
    std::mutex mu_;  // a target's fields that kept results fill
    std::vector<std::string> whole_;  // --changed-since: the sources taken whole
};

}  // namespace mutation
