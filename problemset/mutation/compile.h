// The mutants' compiler driver: every mutant and its original built as the tools are, each in
// a folder of its own.
#pragma once

#include "core/context.h"
#include "mutation/cases.h"

#include <string>
#include <vector>

namespace mutation {

// The sanitizer proof's build: the tools' build at -O1 with debug lines (a report names the
// line), under the address and undefined-behaviour sanitizers, which end the program at their
// first report.
std::vector<std::string> sanitizer_flags();
// What a sanitized program runs with: no leak check (a contest program need not free), an
// allocation past the memory limit fails as it would without the sanitizer, and a report ends
// it with sanitizer_status.
extern const std::vector<std::string> sanitizer_env;
const int sanitizer_status = 86;
// How much more CPU and wall time a sanitized run gets than the plain one: the sanitizers make
// a program 2 to 3 times slower.
const double sanitizer_slowdown = 3;

// Compiles `text` as NAME.cpp in `dir` into the program `dir`/NAME; its path, or "" when it
// fails, with why in *why. `clean`: the compiler ended by itself, so a failure is the source's
// and may be kept. `beside`: the problem whose other programs are linked next to it, since an
// output validator starts the programs that sit beside it. `sanitized`: the sanitizer's build.
std::string compile(const Context &ctx, const std::string &dir, const std::string &name, const std::string &text,
                    std::string *why, bool *clean = nullptr, const Problem *beside = nullptr, bool sanitized = false);

// The first line of a sanitizer's report in what a run wrote to standard error (its process
// id left out), followed by the report's summary where it has one; a sanitizer's status
// without a report line names the status; "" when the run has neither.
std::string sanitizer_report(const RunResult &r);

// A short hash of a program's bytes: mutants that make the same program share its runs.
std::string hash_of(const std::string &bytes);

// How a program is built, as part of its kept results' keys: the compiler by its driver's
// bytes, the flags and the shared headers.
std::string build_key(const Context &ctx, const std::string &program, ProgramHashes &hashes);
// The sanitizer proof's part of the key: its build, its run options and its slowdown.
std::string sanitizer_key(const std::string &build);

}  // namespace mutation
