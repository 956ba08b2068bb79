// The record of what build wrote of a problem, kept in its work folder: the path, mode and a hash
// of every file of the package and of the work folder. verify holds a folder that differs from
// its plan to it: a folder that stands as problemset wrote it is stale and is written anew, while
// one edited by hand is refused.
#pragma once

#include "package/planning.h"

#include <string>
#include <vector>

// The record of `package` and `work` (the work files without the record), a work file itself.
PackageFile written_record(const std::vector<PackageFile> &package, const std::vector<PackageFile> &work);

// Whether the package `pkg` and the work folder `work` hold exactly the files that the work
// folder's record names, with their bytes and modes: no file added, removed, changed or linked.
// A missing or damaged record is "no".
bool stands_as_written(const std::string &pkg, const std::string &work);

// Whether the package and work folder of `pl`'s problem stand in the output folder as problemset
// wrote them, in format `f`, but no longer as the plan makes them: a plan, a source or a program
// changed since, and a build may write them anew.
bool written_stale(const Context &ctx, const Planned &pl, Format f);
