// The languages problemset builds and runs programs in, as the judging systems build and run
// them: by the source's suffix, with their compilers, flags and run commands. A set may add a
// language or change one in problems.yaml (see docs/problem-folder.md).
#pragma once

#include "set/plan.h"

#include <string>
#include <vector>

// Words of `compile` and `run`: {source} the source, copied into the program's own folder;
// {folder} that folder; {binary} the compiled program in it; {name} the program's name (Java's
// class); {memory} the problem's memory limit in MiB; {includes}, a word of its own, "-I DIR"
// for each folder of headers. An empty `compile` copies the source alone.
struct Language {
    std::string id, name;
    std::vector<std::string> suffixes;
    std::vector<std::string> compile, run;
    // Whether an address-space limit holds its memory: not the JVM's, which reserves far more
    // than it uses and is held by its heap flags and its peak instead.
    bool address_space = true;
};

// problemset's own, in the order a suffix is looked up: C, C++17, Java 17, Python 3 (CPython),
// PyPy 3 (which claims no suffix of its own: a set that wants it gives it one, or `.py`).
const std::vector<Language> &default_languages();
// The languages of a set: problemset's, each changed or joined by problems.yaml's. Throws
// PlanError for a new language that lacks its name, suffixes or run.
std::vector<Language> languages_of(const std::vector<LanguagePlan> &plans);
// The language of a source file by its suffix, the set's changes first; null when none has it.
const Language *language_for(const std::vector<Language> &languages, const std::string &file);
// `words` with their placeholders filled.
struct Placeholders {
    std::string source, folder, binary, name, memory;
    std::vector<std::string> includes;
};
std::vector<std::string> fill(const std::vector<std::string> &words, const Placeholders &with);
