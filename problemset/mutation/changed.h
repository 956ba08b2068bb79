// --changed-since: which sources' mutants all run, from what git says changed in the set's clone.
#pragma once

#include "core/context.h"

#include <string>
#include <vector>

namespace mutation {

// The files changed since ctx.opt.changed_since in the set's git clone, relative to the set's
// folder: committed or not, and new ones git does not ignore.
std::vector<std::string> changed_files(const Context &ctx);

// Whether a change to one of `changed` takes every mutant of the program's source:
// - a solution's, judge's or output validator's own source: that source;
// - any other file of a problem folder that makes or judges its data (the plan, problem.yaml,
//   the tests' files, the generators, the input validator, the first solution, which writes
//   every answer, the judge and the output validator, a header): every source of the problem;
// - a shared header (include/): every source of the set.
// A submission's source, the statement and the folder's CMakeLists.txt take none.
bool takes_whole(const Context &ctx, const Problem &p, const std::string &program, const std::vector<std::string> &changed);

}  // namespace mutation
