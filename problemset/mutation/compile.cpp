/*
 * Builds one source text into a program in a folder of its own, plain or under the sanitizers, and
 * makes the keys under which results are kept. The sanitizer flags and environment used for a run
 * also go into sanitizer_key, so changing them changes the key. sanitizer_report reads such a
 * run's standard error afterwards and cuts it down to text that stays the same from run to run.
 */
#include "mutation/compile.h"

#include "mutation/inputs.h"
#include "mutation/machine_code.h"
#include "run/process.h"
#include "util/files.h"
#include "util/text.h"

#include <xxhash.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace mutation {

std::vector<std::string> sanitizer_flags() {
    return {"-O1", "-g", "-fno-omit-frame-pointer", "-fsanitize=address,undefined", "-fno-sanitize-recover=all"};
}

// The exit code lets sanitizer_report recognise a report by status alone, and color=never keeps
// escape codes out of the lines it searches.
const std::vector<std::string> sanitizer_env = {
    "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:exitcode=" + std::to_string(sanitizer_status) + ":color=never",
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=0:exitcode=" + std::to_string(sanitizer_status) + ":color=never"};

std::string compile(const Context &ctx, const std::string &dir, const std::string &name, const std::string &text,
                    std::string *why, bool *clean, const Problem *beside, bool sanitized) {
    make_dirs(dir);
    write_atomic(dir + "/" + name + ".cpp", text);
    // The same compiler and flags as the machine-code comparison, so that both see one build.
    CodeBuild b = tools_build(ctx.headers, ctx.opt.timeout);
    RunRequest r;
    r.path = b.compiler;
    for (auto &f : b.flags)
        if (!sanitized || f.rfind("-O", 0) != 0) r.args.push_back(f);  // the sanitizer's own level replaces it
    if (sanitized)
        for (auto &f : sanitizer_flags()) r.args.push_back(f);
    // Relative names, so that every build of a source sees the same __FILE__.
    for (const std::string &a : {std::string("-o"), name, name + ".cpp"}) r.args.push_back(a);
    // The link flags follow the source name because linkers may resolve libraries from left to
    // right: a library named before the code that uses it can be passed over.
    for (auto &w : tokens_of(PROBLEMSET_LINK_FLAGS)) r.args.push_back(w);
    r.cwd = dir;
    r.timeout = ctx.opt.timeout;
    RunResult c = run_process(r);
    std::string bin = dir + "/" + name;
    if (!ctx.opt.mutants.keep) fs::remove(dir + "/" + name + ".cpp");
    // Set before the failure return, so the caller gets it either way. A compiler that exits with
    // status 1 on a syntax error is clean; one that timed out, was killed by a signal or flooded
    // its output is not.
    if (clean) *clean = c.started && !c.timed_out && c.signal == 0 && !c.flooded;
    if (c.status != 0 || !fs::is_regular_file(bin)) {
        if (why) *why = c.ending() + (c.err.empty() ? "" : ": " + shorten(first_line(c.err), 200));
        return "";
    }
    // The program just built is skipped so that its own name keeps pointing at it and not at the
    // tool. Names already present are skipped too, since create_symlink throws when the name is
    // taken.
    if (beside)
        for (auto &other : beside->programs())
            if (other != name && !file_exists(dir + "/" + other)) fs::create_symlink(ctx.tool(other), dir + "/" + other);
    return bin;
}

std::string sanitizer_report(const RunResult &r) {
    std::string first, summary;
    for (auto &line : split_lines(r.err)) {
        bool report = line.find("runtime error: ") != std::string::npos || line.find("ERROR: AddressSanitizer") != std::string::npos;
        if (first.empty() && report) first = line;
        // A summary counts only after a report line has been found, and only the first one is
        // kept.
        if (!first.empty() && summary.empty() && line.rfind("SUMMARY: AddressSanitizer", 0) == 0) summary = line;
    }
    if (first.empty())
        return r.status == sanitizer_status ? "ended with status " + std::to_string(sanitizer_status) + ", the sanitizers' on a report" : "";
    // "==1234==ERROR: ...": the process id differs from run to run.
    if (first.rfind("==", 0) == 0 && first.find("==", 2) != std::string::npos) first = first.substr(first.find("==", 2) + 2);
    // Its source named as the file, not by the scratch folder it was built in.
    std::string named;
    // For a word without a slash, rfind gives npos and npos + 1 wraps to 0, so the word stays
    // whole. "/tmp/a/sol.cpp:12:5" becomes "sol.cpp:12:5".
    for (auto &w : tokens_of(summary)) named += (named.empty() ? "" : " ") + w.substr(w.rfind('/') + 1);
    summary = named;
    return shorten(first, 200) + (summary.empty() ? "" : "; " + shorten(summary, 200));
}

std::string sanitizer_key(const std::string &build) {
    std::vector<std::string> key = {build, std::to_string(sanitizer_slowdown), std::to_string(sanitizer_status)};
    for (auto &f : sanitizer_flags()) key.push_back(f);
    key.insert(key.end(), sanitizer_env.begin(), sanitizer_env.end());
    return RunCache::key_of(key);
}

std::string hash_of(const std::string &bytes) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(XXH3_64bits(bytes.data(), bytes.size())));
    return buf;
}

// The driver is resolved through symbolic links first, so a link moved to another compiler changes
// the key. If that fails, the configured name is used as it stands. Each header adds its name and
// its bytes' key, so renaming one also changes the result.
std::string build_key(const Context &ctx, const std::string &program, ProgramHashes &hashes) {
    std::string compiler = PROBLEMSET_CXX;
    std::error_code ec;
    fs::path driver = fs::canonical(compiler, ec);
    std::vector<std::string> build = {rules, program, PROBLEMSET_CXX_FLAGS, PROBLEMSET_LINK_FLAGS,
                                      hashes.of(ec ? compiler : driver.string())};
    if (fs::is_directory(ctx.headers))
        for (auto &e : fs::directory_iterator(ctx.headers))
            if (e.is_regular_file()) build.push_back(e.path().filename().string() + " " + hashes.of(e.path().string()));
    return RunCache::key_of(build);
}

}  // namespace mutation
