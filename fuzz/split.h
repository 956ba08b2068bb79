// How one fuzz input drives a tool that does not simply read standard input.
// Shared by the fuzzing wrappers and the corpus replay test, so a saved input means the same
// run in both places.
//
// Argument tools (walk_gen, ttt_gen): the input is the argument list, one argument per line.
// A final line end closes the last argument and adds no empty one; an argument stops at its
// first NUL byte (argv cannot hold one); at most max_args arguments are taken.
//
// The judge: RUN '|' DAT '|' DIFFX '|' STDIN. RUN is the run name (argv[0], cut at a NUL);
// DAT and DIFFX are written to the files the judge derives from RUN; STDIN is the contestant's
// output and may hold '|'. A part that is absent leaves its file unwritten (a missing file),
// an empty part writes an empty file.
#pragma once

#include <string>
#include <vector>

namespace fuzzsplit {

constexpr size_t max_args = 32;

inline std::vector<std::string> args(const std::string &in) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < in.size() && out.size() < max_args) {
        size_t nl = in.find('\n', i);
        if (nl == std::string::npos) nl = in.size();
        std::string a = in.substr(i, nl - i);
        out.push_back(a.substr(0, a.find('\0')));
        i = nl + 1;
    }
    return out;
}

struct Judge {
    std::string run, dat, diffx, input;
    bool has_dat = false, has_diffx = false;
};

inline Judge judge(const std::string &in) {
    Judge j;
    std::string *parts[] = {&j.run, &j.dat, &j.diffx};
    size_t i = 0;
    for (int k = 0; k < 3; k++) {
        size_t bar = in.find('|', i);
        if (bar == std::string::npos) {
            *parts[k] = in.substr(i);
            if (k == 1) j.has_dat = true;
            if (k == 2) j.has_diffx = true;
            j.run = j.run.substr(0, j.run.find('\0'));
            return j;
        }
        *parts[k] = in.substr(i, bar - i);
        if (k == 1) j.has_dat = true;
        if (k == 2) j.has_diffx = true;
        i = bar + 1;
    }
    j.input = in.substr(i);
    j.run = j.run.substr(0, j.run.find('\0'));
    return j;
}

// The file the judge opens for a run name and a suffix, or "" when it is not one that may be
// written: only plain names in the working folder (after any leading "./"), so a fuzzed name
// can never make us write elsewhere. Names the judge itself refuses (below 3 or above 97
// characters) get no files either.
inline std::string data_file(const std::string &run, const char *suffix) {
    if (run.size() < 3 || run.size() > 97) return "";
    std::string stem = run.substr(0, run.size() - 3);
    size_t p = 0;
    while (stem.compare(p, 2, "./") == 0) p += 2;
    if (stem.find('/', p) != std::string::npos) return "";
    return stem.substr(p) + suffix;
}

}  // namespace fuzzsplit
