// The report page and the time-limit proposal, both read from what the last verify (and
// mutants) kept in the output folder.
#pragma once

#include "core/context.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The page as written, with what it found that the command says on standard error.
struct Page {
    std::string html;
    nlohmann::json limit_differences = nlohmann::json::array();  // {problem, difference}: a stated limit the validator does not check
    std::vector<std::string> warnings;  // one line each
};

Page make_page(const Context &ctx);

// Opens the page in the user's browser, outside problemset's process tree. "" once started,
// else why not.
std::string open_page(const std::string &page);

// The slowest test of a slow submission: its CPU time and the test, and whether its run was ended there.
struct SlowRun {
    std::string program, test;
    double cpu = -1;
    bool ended = false;
};

// The slowest accepted run of the programs of one language.
struct LanguageRun {
    std::string language, where;  // where: "PROGRAM on TEST"
    double cpu = 0;
};

// A problem's stated limit and the least limit its slowest accepted run allows.
struct Proposal {
    std::string problem;
    int time_limit = 0;  // as verify read it; 0 when unknown
    int proposed = 0;    // 0 without an accepted run
    double slowest = 0;  // the slowest accepted run of a solution, in CPU seconds
    std::string slowest_where;
    std::vector<SlowRun> slow;  // every slow submission that ran
    std::vector<LanguageRun> languages;  // each language's slowest accepted run, by name
};

std::vector<Proposal> proposals(const Context &ctx);
