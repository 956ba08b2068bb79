// The ends a tool may come to on any input, however hostile: shared by the hostile-input test
// and the corpus replay, and the same rules fuzz/triage applies. Include after run_tool.h.
#pragma once

#include "run_tool.h"

#include <csignal>
#include <string>
#include <vector>

namespace ends {

// The assertions the tools name; each stops its tool with SIGABRT and this condition text.
inline std::vector<std::string> assertions(const std::string &tool) {
    if (tool == "walk_count")
        return {"!adj[a][b] && !adj[b][a]", "a!=b && a >= 1 && a <= n && b >= 1 && b <= n", "Q <= 2147483647"};
    if (tool == "tiling_rec") return {"n <= 30"};
    if (tool == "fact_table") return {"1960 <= n && n <= 2160"};
    return {};
}

inline bool one_line(const std::string &s, const std::string &prefix) {
    return s.compare(0, prefix.size(), prefix) == 0 && s.find('\n') == s.size() - 1;
}

// The last line of `s` with its line end ("" when `s` does not end with one).
inline std::string last_line(const std::string &s) {
    if (s.empty() || s.back() != '\n') return "";
    size_t start = s.find_last_of('\n', s.size() - 2);
    return s.substr(start == std::string::npos ? 0 : start + 1);
}

// Empty when `r` is one of the tool's expected ends, else what is wrong with it.
inline std::string fault(const std::string &tool, const Result &r) {
    if (r.timed_out) return "did not end in time";
    if (sanitizer_report(r)) return "sanitizer report";
    if (r.signal == SIGABRT) {
        for (const std::string &cond : assertions(tool))
            if (r.err.find("Assertion `" + cond + "' failed") != std::string::npos) return "";
        // The judge's own fault: a line about its data files or run name, then abort, no verdict.
        if (tool == "crossing_judge" && r.out.empty() &&
            (one_line(r.err, "no .dat file: ") || one_line(r.err, "no .dif file: ") || one_line(r.err, "crossing_judge: ")))
            return "";
        return "abort that is not an expected one";
    }
    if (r.signal != 0) return "ended by signal " + std::to_string(r.signal);
    if (r.status == 2) {
        if (r.err.empty() && tool == "walk_count" && last_line(r.out).compare(0, 8, "bad eof ") == 0) return "";
        if (r.err.empty() && tool == "power_search" && last_line(r.out) == "missing delimter\n") return "";
        if (one_line(r.err, tool + ": ")) return "";
        return "status 2 without a one-line refusal";
    }
    if (!r.err.empty()) return "writes to stderr on a normal end";
    if (r.status == 0 || (r.status == 1 && tool == "crossing_judge")) return "";
    return "status " + std::to_string(r.status);
}

}  // namespace ends
