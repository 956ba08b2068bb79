// A problem package in either version of the format: writing it from a problem folder and
// its tests, checking a package folder against its version's rules, and the zip of it.
#pragma once

#include "package/layout.h"
#include "package/planning.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct PackageContent {
    const std::vector<Made> *tests;
    const OutputCases *outputs;
    std::vector<std::pair<std::string, std::string>> invalid;  // name, input
};

// Every file of the package that the plan makes, in the order they are written (a test's answer
// before its input: a test exists only once both are complete). `missing` receives what could
// not be read from the problem folder.
std::vector<PackageFile> package_files(const Context &ctx, const Problem &p, Format f, const PackageContent &c,
                                       std::vector<std::string> *missing);
// What verify needs beyond the package: the judge's data files of every test by run name and
// the contestant outputs with their verdicts (the .in last).
std::vector<PackageFile> work_files(const Problem &p, const std::vector<Made> &tests, const OutputCases &outputs);
// Where the folder differs from the files it should hold, a line per file: "X is missing", "X is
// not a file that the plan puts there", "X is not what the plan makes (where it differs)".
// `unheld`, a path under `dir`, is left out on both sides.
std::vector<std::string> differences(const std::string &dir, const std::vector<PackageFile> &want,
                                     const std::string &unheld = "");
// Writes files under `dir` (which exists and is empty).
void write_files(const std::string &dir, const std::vector<PackageFile> &files);

// Files copied from the problem folder into its package: package path -> folder path.
std::vector<std::pair<std::string, std::string>> package_sources(const Context &ctx, const Problem &p, Format f);

// Each program of the problem taken from the --tools folder held to the copy of its sources that
// the build keeps beside it:
// what is wrong where it was not built from the sources the package ships, "" where it was.
struct BuiltFrom {
    std::string program, fault;
};
std::vector<BuiltFrom> built_from(const Context &ctx, const Problem &p);

// "legacy" or "2025-09".
const char *version_text(Format f);
// The format version a package folder states; legacy when its problem.yaml names none.
Format package_format(const std::string &dir);

// A breach of the package rules of its version: the file it is about and what is wrong.
struct RuleFault {
    std::string file, what;
};
std::vector<RuleFault> check_package_rules(const std::string &dir);
// The rules on single names, checked character by character. A file or folder name: 1 to 255
// letters, digits, '_', '.' and '-', the first a letter, a digit or '_'.
bool allowed_file_name(const std::string &name);
// problem.yaml's uuid: 8-4-4-4-12 hexadecimal digits, in either case.
bool package_uuid(const std::string &text);
// A statement of the version, by its path in the package: problem.LANGUAGE.EXTENSION in the
// statement folder, the language two or three small letters (optional in legacy), the
// extension tex or pdf (or md in 2025-09).
bool statement_file(const std::string &path, Format f);

// The package folder as one zip at `zip` (written aside, read back, then renamed).
void write_zip(const std::string &dir, const std::string &zip);
// Every file of a zip: path -> content.
std::vector<std::pair<std::string, std::string>> read_zip(const std::string &zip);
