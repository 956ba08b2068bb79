// The crossing problem seen from outside its tools: an independent best time, a model of the
// judge's verdicts, and faulty schedules made from an optimal one.
#pragma once

#include <string>
#include <vector>

struct Verdict {
    std::string line;  // without its line end
    int status;
};

struct Outcome {
    std::string kind;    // name of the variant: "optimal", "claim", "slower", ...
    std::string output;  // the contestant output
    Verdict verdict;     // what the judge must answer
};

// Crossing times of a test input: the count, then the times.
std::vector<int> crossing_times(const std::string &input);

// Smallest total time, by an exchange argument on sorted times (not the solution's method).
long long crossing_best(std::vector<int> times);

// What the judge answers to `output` for these people and best time.
Verdict crossing_judge_model(const std::vector<int> &times, long long best, const std::string &output);

// From an accepted output: accepted variants and faulty ones, each with its verdict.
std::vector<Outcome> crossing_outcomes(const std::vector<int> &times, long long best, const std::string &optimal);
