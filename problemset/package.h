// A problem package in either version of the format: writing it from a problem folder and
// its tests, checking a package folder against its version's rules, and the zip of it.
#pragma once

#include "commands.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// A contestant output made from a test, with the verdicts it must get.
struct OutputCase {
    std::string name;  // <test>-<kind>
    std::string input, answer, output;
    std::string verdict;  // the judge's verdict line
    int judge_status = 0, validator_status = 42;
};
using OutputCases = std::vector<OutputCase>;

struct PackageContent {
    const std::vector<Made> *tests;
    const OutputCases *outputs;
    std::vector<std::pair<std::string, std::string>> invalid;  // name, input
};

// A judge data-file or run name with the test's name put in.
std::string judge_name(const std::string &pattern, const std::string &test);

// Writes the package into `dir` (which exists and is empty); returns what could not be written.
std::vector<std::string> write_package(const Context &ctx, const Problem &p, Format f, const PackageContent &c,
                                       const std::string &dir);

// Files copied from the problem folder into its package: package path -> folder path.
std::vector<std::pair<std::string, std::string>> package_sources(const Context &ctx, const Problem &p, Format f);

// The format version a package folder states; legacy when its problem.yaml names none.
Format package_format(const std::string &dir);

// A breach of the package rules of its version: the file it is about and what is wrong.
struct RuleFault {
    std::string file, what;
};
std::vector<RuleFault> check_package_rules(const std::string &dir);

// The package folder as one zip at `zip` (written aside, read back, then renamed).
void write_zip(const std::string &dir, const std::string &zip);
// Every file of a zip: path -> content.
std::vector<std::pair<std::string, std::string>> read_zip(const std::string &zip);
