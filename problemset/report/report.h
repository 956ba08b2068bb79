// What verify found, and its two forms: the table on standard output and the JSON file.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

struct Failure {
    std::string problem, test, detail;
    // Failures of one problem with the same cause (a solution that is wrong on several tests)
    // print as one FAIL line, on the first test, with the others counted.
    std::string cause;
    std::vector<std::string> context;  // lines that show what to fix, under the FAIL line
};

struct Slowest {
    std::string tool, test;
    double cpu = -1;
};

// A limit that the validator checks and that no test reaches at one end.
struct Unreached {
    std::string name, end;  // end: "lower" or "upper"
    long long bound = 0, seen = 0;  // the end, and the nearest value a test held
};

// A limit that the validator checks, summed over the tests: the least lower end and the greatest
// upper end it used.
struct CheckedLimit {
    std::string name;
    long long low = 0, high = 0;
};

// One program's run on one test, as verify judged it.
struct TestResult {
    std::string program, test;  // "sum_solve", "secret/random"
    std::string verdict;        // a fixed word: accepted, wrong answer, time limit, run-time error, judge error
    double cpu = 0, wall = 0;
    std::string ending;         // "status 0", "signal 6", "timed out" ...
    size_t output = 0;          // bytes of standard output
    size_t peak = 0;            // bytes of memory at its peak; 0: not seen
};

struct Row {
    std::string problem;
    size_t tests = 0, checks = 0, failures = 0;
    size_t runs = 0, reused = 0;  // tool runs made, and results kept from an earlier run
    std::vector<Slowest> slowest;  // one per accepted solution
    std::vector<Slowest> accepted;  // one per accepted submission (submissions/accepted/)
    std::map<std::string, std::string> languages;  // program -> its language's name
    int time_limit = 0;
    size_t memory_limit = 0;  // bytes, as runs are held to it
    size_t peak = 0;          // the largest peak memory of a solution's run on a test
    std::map<std::string, std::string> submissions;  // submission -> what rejected it, or its fault
    std::vector<CheckedLimit> limits;  // every limit the validator reported
    std::vector<Unreached> unreached;
    std::vector<std::string> unreached_why;  // what the plan says of limits no test can reach
    std::vector<std::string> warnings;       // what holds now but would not on a faster machine
    std::vector<TestResult> results;         // every solution and submission on every test it ran
};

struct VerifyReport {
    std::vector<Row> rows;
    std::vector<Failure> failures;
};

// The table on standard output: the failures as print_failures prints them, the submissions'
// verdicts, the warnings, then a row per problem.
void print_verify(const VerifyReport &r);
// A FAIL line per failure (those of one cause as one, at most 25 per problem) with what shows
// it, and a BOUND line per end of a limit that no test reaches.
void print_failures(const VerifyReport &r);
nlohmann::json verify_json(const VerifyReport &r);
