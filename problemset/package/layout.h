// Where everything stands in a package and in its work folder: the parts of each version of the
// format, the test data groups, the case files and their order, the kept contestant outputs with
// their .expect records, and the judge's files. Every other layer asks here for a path.
#pragma once

#include "core/context.h"
#include "judging/judging.h"

#include <string>
#include <vector>

namespace layout {

// Package files and folders, relative to the package.
extern const char *const problem_yaml;  // "problem.yaml"
extern const char *const time_limit;    // ".timelimit": the legacy format's limit for systems that do not derive it
std::string statement_folder(Format f);  // "problem_statement" or "statement"
std::string submission(const std::string &verdict, const std::string &file);     // submissions/<verdict>/<file>
std::string input_validator(const std::string &validator);                       // input_validators/<validator>/
std::string output_validators(Format f);                                          // the part, with its slash
std::string output_validator(Format f, const std::string &validator);            // the folder its files go to

// The test data groups.
extern const char *const sample, *const secret, *const invalid_input, *const valid_output, *const invalid_output;
// The groups a solution is judged on, in the order judging systems take them.
const std::vector<std::string> &judged_groups();
// The groups a package of version `f` may hold.
const std::vector<std::string> &groups(Format f);
std::string data(const std::string &group, const std::string &name);  // data/<group>/<name>, a case's stem
// data/<group>/test_group.yaml: in the 2025-09 format, the settings of the group's cases, the
// output validator's arguments among them.
std::string group_settings(const std::string &group);
std::string group_folder(const std::string &pkg, const std::string &group);
// A judged case's input by its id ("secret/name").
std::string case_input(const std::string &pkg, const std::string &id);
// Whether a package has been built there (its secret group stands).
bool built(const std::string &pkg);

// The work folder, relative to it: the judge's data files and the kept contestant outputs.
std::string judge_file(const std::string &name);   // judge/<name>
std::string output(const std::string &name);       // outputs/<name>, a kept output's stem
std::string judge_folder(const std::string &work);
std::string outputs_folder(const std::string &work);
extern const char *const written;  // "written": the record of what build wrote (package/written.h)

// The tools folder: the copy of the sources a program was built from, made when it is linked.
std::string kept_sources(const std::string &tools, const std::string &program);

}  // namespace layout

// The names of the cases of one data folder (NAME for every NAME.in), in the order judging
// systems run them: by file name, so "a-b.in" comes before "a.in".
std::vector<std::string> case_names(const std::string &dir);
// The sample and secret cases of a package, sample first, each group in that order. A case
// without its .ans is left out (the package rules report it).
std::vector<PackageCase> package_cases(const std::string &pkg);

// The .expect record: the judge's verdict line, its exit status, the output validator's status,
// and (a fourth line, where the validator judges the layout itself) the validator's message.
std::string expect_text(const std::string &verdict, int judge_status, int validator_status,
                        const std::string &message = "");
// Reads a .expect record into `o`; on a fault returns what is wrong.
std::string read_expect(const std::string &text, StoredOutput &o);
// Every kept output of a work folder's outputs/, in case order; a broken one goes to `faults`
// as "outputs/NAME: what is wrong".
std::vector<StoredOutput> stored_outputs(const std::string &dir, std::vector<std::string> *faults);

// The judge's data files of test `test` under their names in `dir` (the bytes of its input and
// answer).
void stage_judge(const Problem &p, const std::string &dir, const std::string &test, const std::string &input,
                 const std::string &answer);
