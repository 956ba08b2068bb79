// A proof that needs no run: a mutant is equivalent when its source compiles, with the tools'
// compiler and flags, to the original's machine code. The whole listing is compared, not the
// function that holds the changed line: that line may be inlined into any caller, or define
// data (an array's size, a constant, an assertion's text and line). Only the numbers of the
// assembler's local labels (.L2, .LC0, .LFB12) are set aside, by naming each label by the order
// it first appears in, and those never reach the object file; so equal listings assemble to
// the same object, and anything else is "not shown".
#pragma once

#include <string>
#include <vector>

// How the tools are built: the compiler and every flag but the output's.
struct CodeBuild {
    std::string compiler;
    std::vector<std::string> flags;
    double timeout = 120;  // seconds per compile
};

// The mutants' build: the tools' compiler, language version and optimisation, and the headers.
CodeBuild tools_build(const std::string &headers, double timeout);

// `source` compiled to assembly as NAME.cpp in `dir` (a relative name, so that __FILE__ is the
// same in every folder); "" when it does not compile, with the compiler's first line in *why.
// Leaves nothing in `dir`.
std::string assembly_of(const CodeBuild &build, const std::string &dir, const std::string &name,
                        const std::string &source, std::string *why = nullptr);

struct CodeComparison {
    bool same = false;
    // Same: "same machine code in its 3 functions and 2 data objects"; else where they first
    // differ ("differs in function main") or why nothing was compared.
    std::string how;
};

// Two listings, each with its local labels renamed by first appearance and its blank lines and
// trailing blanks dropped; nothing else is set aside.
CodeComparison compare_listings(const std::string &original, const std::string &mutant);

// Both sources compiled in `dir` and compared; the original's listing is compiled once per text.
CodeComparison compare_machine_code(const CodeBuild &build, const std::string &dir, const std::string &name,
                                    const std::string &original, const std::string &mutant);
