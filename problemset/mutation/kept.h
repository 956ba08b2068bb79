// A mutant's fate and the record it is kept under in the output folder's store of runs, with
// what it was judged on: a kill serves again while the case that killed it is unchanged, a
// survivor while every case and the stress inputs are.
#pragma once

#include "mutation/cases.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace mutation {

// outside: another shard's. The numbers are those of kept records.
enum class Fate { not_compiled, killed, equivalent, unresolved, live, outside };

const char *fate_name(Fate f);

// What killed a mutant: a case's verdict, a probe of the plan, the time limit, or a sanitizer's
// report on a case where the sanitized original's run is clean.
enum class Kind { test, probe, time, sanitizer };
const Kind kinds[] = {Kind::test, Kind::probe, Kind::time, Kind::sanitizer};
const char *kind_name(Kind k);

struct Outcome {
    Fate fate = Fate::not_compiled;
    Kind kind = Kind::test;          // killed: by what
    Fate before = Fate::unresolved;  // killed by the sanitizer: the fate its cases left it
    bool sanitized = false;          // the sanitizer proof ran on it
    bool same_code = false;          // equivalent: its program or machine code is the original's
    std::string how;                 // what killed it, or what told it apart
    std::string input;               // live: the smallest input found that tells it apart
    std::string difference;          // live: where the outputs differ on that input
    std::string killer;              // killed: the case that killed it
    bool hinted = false;             // unresolved: `hint` is known
    nlohmann::json hint;
};

// What a kept outcome is checked against: the key of what its source is judged on besides its
// cases, the key of all its cases at once, the cases themselves, the stress inputs' key and the
// sanitizer proof's (its build and run options), which holds what the proof ran on.
struct JudgedOn {
    std::string judged_on, all_cases, stress_key;
    const std::vector<Case> *cases;
    std::string sanitizer;
    const std::vector<std::string> *unclean = nullptr;  // per case: why the sanitized original is not clean there
};

// The record of an outcome; "" when a kill names no case of `on` (nothing to keep).
std::string record_of(const Outcome &o, const JudgedOn &on);

struct Kept {
    Outcome outcome;
    // Made on these cases: per case why the sanitized original is not clean there, when it holds that.
    std::vector<std::string> unclean;
    bool unclean_known = false;
    long killer = -1;          // a kill: its case among those of `on`
    bool other_cases = false;  // made on other cases: the original must pass the ones there are now
};

// The outcome a record keeps, when it still holds: one that did not compile, whatever it would
// be judged on; a kill while what it is judged on is the same and the case that killed it is
// there unchanged; a survivor only while every case and the stress inputs are; what the
// sanitizer proof ran on (a survivor, a sanitizer's kill) only while its key is the same. A
// record of another shape holds nothing.
bool kept_from(const std::string &record, const JudgedOn &on, Kept *k);

}  // namespace mutation
