/*
 * Asks git for the paths that differ from a given revision and decides whether one of those
 * changes concerns a given program's source. changed_files runs git through run_process in the
 * set's folder and returns paths relative to that folder. takes_whole expects exactly such paths:
 * it matches them against the shared headers and the problem's own folder, then sorts what lies in
 * that folder by the part it plays for the problem.
 */
#include "mutation/changed.h"

#include "mutation/cases.h"
#include "run/process.h"
#include "util/errors.h"
#include "util/text.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mutation {

namespace {

// git, found on PATH as a shell finds it: problemset starts no shell.
std::string git_program() {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The bound is <= so that an empty last entry still counts: with "/bin:" the second round
    // starts at 5, the string's length, and tries "./git". An empty entry means the current
    // folder.
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = (end > at ? dirs.substr(at, end - at) : ".") + "/git";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    throw UsageError("--changed-since needs git, and there is none on PATH");
}

std::vector<std::string> nul_separated(const std::string &text) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The added slash keeps "include" from matching "includes/x.h".
bool starts(const std::string &path, const std::string &folder) { return path.rfind(folder + "/", 0) == 0; }

}  // namespace

std::vector<std::string> changed_files(const Context &ctx) {
    const std::string &rev = ctx.opt.mutants.changed_since;
    auto git = [&](std::vector<std::string> args) {
        RunRequest r;
        r.path = git_program();
        r.args = std::move(args);
        r.cwd = ctx.source;
        r.timeout = ctx.opt.timeout;
        r.max_output = max_output_cap;
        return run_process(r);
    };
    if (git({"rev-parse", "--verify", "--quiet", rev + "^{commit}"}).status != 0)
        throw UsageError("--changed-since " + rev + ": no such commit in the git clone of " + ctx.source);
    // Without a second revision, git diff compares the working tree with rev, so committed and
    // uncommitted edits both show. Untracked files do not, hence ls-files below. The closing "--"
    // keeps rev from being read as a path.
    RunResult diff = git({"diff", "--name-only", "--relative", "-z", rev, "--"});
    RunResult added = git({"ls-files", "-z", "--others", "--exclude-standard"});
    if (diff.status != 0 || added.status != 0)
        throw UsageError("git cannot list what changed since " + rev + " in " + ctx.source + ": " +
                         first_line(diff.status != 0 ? diff.err : added.err));
    std::vector<std::string> changed = nul_separated(diff.out), more = nul_separated(added.out);
    changed.insert(changed.end(), more.begin(), more.end());
    return changed;
}

bool takes_whole(const Context &ctx, const Problem &p, const std::string &program, const std::vector<std::string> &changed) {
    std::string folder = fs::path(p.dir).lexically_relative(ctx.source).string();
    for (auto &path : changed) {
        if (starts(path, "include")) return true;
        if (!starts(path, folder)) continue;
        std::string rest = path.substr(folder.size() + 1);
        // Rests on bare names: in folder "sums", "sums/gen.cpp" becomes "gen.cpp", which is data
        // if "gen" is a generator.
        bool program_of_it = false, data = rest == p.first() + ".cpp" || rest == p.validator + ".cpp" ||
                                           rest == p.output_validator + ".cpp" || rest == p.judge.program + ".cpp";
        for (auto &g : p.generators) data |= rest == g + ".cpp";
        for (auto &f : p.output_validator_files) data |= rest == f;
        for (auto &other : p.programs()) program_of_it |= rest == other + ".cpp";
        bool aside = starts(rest, "statement") || rest == "CMakeLists.txt" || (!data && fs::path(rest).extension() == ".cpp");
        // Another solution's "slow.cpp" is a program's source but not data, so it counts only when
        // program is "slow". A header or problem.yaml is neither a program's source nor set aside,
        // so it counts for every program of the problem.
        if (rest == program + ".cpp" || data || (!program_of_it && !aside)) return true;
    }
    return false;
}

}  // namespace mutation
