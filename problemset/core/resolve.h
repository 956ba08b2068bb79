// Resolving what the command line asked: the tools, the set, the headers, the --json file, and
// the output folder claimed and locked with the store of kept results in it. The parsing only
// asks; this finds, and refuses what cannot be had.
#pragma once

#include "core/context.h"

#include <string>
#include <vector>

// What a command needs found before it runs.
struct Needs {
    enum class Reach {
        files,   // the files it names alone (mutants merge): the --json file from the working folder
        source,  // the set's folder and this program's own (new)
        set,     // the tools, the set's problems and the --json file (stress)
        output,  // all that, and the output folder with the store in it
    } reach = Reach::output;
    bool zips = false;               // it writes DIR/<problem>.zip
    bool programs = true;            // it starts the problems' programs: they are compiled first
    std::vector<std::string> files;  // what else it writes in the output folder
};

// The context of `o` for a command that needs `needs`; `out` is --out as given, empty when not.
Context resolve(const Options &o, const std::string &out, const Needs &needs);
