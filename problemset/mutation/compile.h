// The mutants' compiler driver: every mutant and its original built as the tools are, each in
// a folder of its own.
#pragma once

#include "core/context.h"
#include "mutation/cases.h"

#include <string>

namespace mutation {

// Compiles `text` as NAME.cpp in `dir` into the program `dir`/NAME; its path, or "" when it
// fails, with why in *why. `clean`: the compiler ended by itself, so a failure is the source's
// and may be kept. `beside`: the problem whose other programs are linked next to it, since an
// output validator starts the programs that sit beside it.
std::string compile(const Context &ctx, const std::string &dir, const std::string &name, const std::string &text,
                    std::string *why, bool *clean = nullptr, const Problem *beside = nullptr);

// A short hash of a program's bytes: mutants that make the same program share its runs.
std::string hash_of(const std::string &bytes);

// How a program is built, as part of its kept results' keys: the compiler by its driver's
// bytes, the flags and the shared headers.
std::string build_key(const Context &ctx, const std::string &program, ProgramHashes &hashes);

}  // namespace mutation
