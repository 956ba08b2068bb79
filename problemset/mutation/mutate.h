// Mutation operators for C++ solution sources: each mutant is the source with one small,
// plausible mistake put in, so that a test set can be judged by how many mutants it rejects.
// The scan is token-aware but knows no types: it never touches comments, literals or
// preprocessor lines, and a mutant that does not compile is left for the caller to drop.
#pragma once

#include <string>
#include <vector>

struct Mutant {
    int line;             // 1-based line of the change in the original source
    std::string op;       // "relational", "arithmetic", "constant", "logical", "negate", "drop", "narrow"
    std::string change;   // what changed, short: "< to <=", "1 to 0", "dropped 'break;'"
    std::string source;   // the whole mutated source text
};

// Every mutant of the operator set, in source order, each mutated text once. Arithmetic
// swaps include the compound assignments (+= -= *= /= %=), where accumulation mistakes live.
std::vector<Mutant> make_mutants(const std::string &source);

// "file:line: change", the line a report prints for a mutant.
std::string describe(const std::string &file, const Mutant &m);
