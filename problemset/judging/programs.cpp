/*
 * Turns the problems' program names into entries of ctx.programs that say how to start them. A
 * program found executable in the tools folder is entered at once; the others become jobs, which a
 * scheduler pool compiles through the store and then gives a run command. The jobs are listed in
 * full before the pool gets pointers to them, and their results reach ctx.programs after
 * pool.run() returns. A submission that fails keeps its error as a result, while failures
 * elsewhere are gathered and the first in sorted order is thrown at the end.
 */
#include "judging/programs.h"

#include "judging/judging.h"
#include "judging/languages.h"
#include "run/pool.h"
#include "util/files.h"
#include "util/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The most a compiler may take, as the judging systems bound it.
const double compile_seconds = 60;

// A command's program as execve needs it: a word with a slash as it is, else found on PATH.
std::string on_path(const std::string &word) {
    // A word with a slash is not searched for: it is executable as given, or the result is "",
    // which callers read as not found.
    if (word.find('/') != std::string::npos) return access(word.c_str(), X_OK) == 0 ? word : "";
    const char *path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The bound is <= so that an empty last entry counts too: "/a:" gives "/a", then at = 3 equals
    // the size and yields "", which means the current folder as elsewhere in PATH.
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        std::string full = (dir.empty() ? "." : dir) + "/" + word;
        struct stat st;
        // The regular-file test is needed because access with X_OK also succeeds on a folder that
        // may be searched.
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
            return fs::absolute(full).string();
        at = end + 1;
    }
    return "";
}

// What a program's compiled form depends on beyond its source: the compiler's file as it stands
// (its path, size and time, which an upgrade changes) and the headers of every include folder.
std::string identity_of(const std::string &program) {
    struct stat st;
    // No compiler, as in a language that runs its source directly, gives "", and so does a file
    // that stat cannot reach.
    if (program.empty() || stat(program.c_str(), &st) != 0) return "";
    std::error_code ec;
    return fs::canonical(program, ec).string() + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

bool is_header(const fs::path &f) {
    std::string x = f.extension().string();
    return x == ".h" || x == ".hh" || x == ".hpp" || x == ".hxx";
}

// Hashes names and bytes folder by folder, without going into subfolders. The order of `folders`
// is part of the result, so the same folders in another order give another key.
std::string headers_hash(const std::vector<std::string> &folders) {
    std::vector<std::string> parts;
    for (auto &dir : folders) {
        std::vector<std::string> names;
        std::error_code ec;
        // symlink_status does not follow links, so a header that is a symbolic link is left out.
        // With `ec`, a folder that cannot be opened adds nothing instead of throwing.
        for (auto &e : fs::directory_iterator(dir, ec))
            if (is_header(e.path()) && fs::is_regular_file(e.symlink_status(ec))) names.push_back(e.path().string());
        // Directory iteration has no fixed order; unsorted names would change the hash of
        // unchanged headers.
        std::sort(names.begin(), names.end());
        for (auto &n : names) {
            parts.push_back(n);
            parts.push_back(read_file(n));
        }
    }
    return RunCache::key_of(parts);
}

// One program to compile. `p` and `language` are borrowed and must outlive the pool's run; `made`
// is filled by the job's own task and read once that task is done.
struct Job {
    const Problem *p;
    std::string name, source;  // source relative to the problem folder
    const Language *language;
    std::vector<std::string> others;  // the output validator's other sources, compiled beside it
    Program made;
};

// The first lines of a compiler's messages, as a verdict shows them.
std::string compiler_lines(const std::string &messages) {
    auto lines = split_lines(messages);
    std::string out;
    // At most three lines are kept, joined on one: messages a, b, c, d become "a | b | c".
    for (size_t i = 0; i < lines.size() && i < 3; ++i) out += (i ? " | " : "") + echo(lines[i], 160);
    return out;
}

std::string first_word(const std::vector<std::string> &words) { return words.empty() ? "" : words[0]; }

// The program's folder in the store, made when it is not kept: the sources copied in, each
// compiled there. "" with `error` set when a compiler refused one or could not start.
std::string compile(Context &ctx, Job &job, const std::vector<std::string> &includes, const std::string &headers,
                    std::string &error, std::string &warnings) {
    const Language &l = *job.language;
    std::string compiler = l.compile.empty() ? "" : on_path(fill({first_word(l.compile)}, {}).at(0));
    if (!l.compile.empty() && compiler.empty()) {
        error = first_word(l.compile) + " is not on this machine, which " + l.name + " needs";
        return "";
    }
    // The program's own source comes first, then the sources compiled beside it; the key and the
    // compile loop both follow this order.
    std::vector<std::string> sources = {job.source};
    sources.insert(sources.end(), job.others.begin(), job.others.end());
    std::vector<std::string> key = {"program", job.name, l.id, show_command(l.compile), identity_of(compiler), headers};
    for (auto &s : sources) {
        // Sources enter the key by file name without folders, since that is how they lie in the
        // store's folder.
        key.push_back(fs::path(s).filename().string());
        key.push_back(read_file(job.p->dir + "/" + s));
    }
    return ctx.store->get(RunCache::key_of(key), [&](const std::string &dir) {
        // The sources are copied before the first one is compiled, so that a compiler already
        // finds the others in its folder.
        for (auto &s : sources) fs::copy_file(job.p->dir + "/" + s, dir + "/" + fs::path(s).filename().string());
        for (auto &s : sources) {
            std::string file = fs::path(s).filename().string(), name = fs::path(s).stem().string();
            // A language without a compile command needs no more than the copy, and the folder
            // counts as made.
            if (l.compile.empty()) continue;
            // In its folder, by relative names, so that its messages name the file as the folder does.
            RunRequest r;
            // `name` is the stem of this source, not job.name, so that sources compiled side by
            // side do not write to the same output. The limit is shifted by 20: 268435456 is
            // passed as 256.
            std::vector<std::string> words =
                fill(l.compile, {file, ".", name, name, std::to_string(memory_limit_of(*job.p) >> 20), includes});
            r.path = compiler;
            r.argv0 = words[0];
            r.args.assign(words.begin() + 1, words.end());
            r.cwd = dir;
            r.env = {"LC_ALL=C"};  // plain quotes in its messages
            r.timeout = compile_seconds;
            r.address_space = l.address_space;
            RunResult got = run_process(r);
            std::string said = got.out + got.err;
            if (!got.started || got.status != 0) {
                // A compiler that failed silently, or was stopped at the timeout without a word,
                // still leaves a non-empty error made from how it ended.
                error = said.empty() ? first_word(l.compile) + " ended with " + got.ending() : said;
                return false;
            }
            if (!said.empty()) warnings += said;
        }
        return true;
    });
}

}  // namespace

void build_programs(Context &ctx, const std::string &store) {
    // The jobs hold pointers got from this list and compare them to tell languages apart, so it
    // must stay unchanged until the pool has run.
    std::vector<Language> languages = languages_of(ctx.languages);
    ctx.store = std::make_shared<ProgramStore>(store, ctx.opt.fresh);
    std::vector<std::string> includes;
    for (const std::string &dir : {ctx.source + "/include", ctx.headers})
        if (fs::is_directory(dir) && std::find(includes.begin(), includes.end(), dir) == includes.end()) includes.push_back(dir);

    std::vector<Job> jobs;
    for (auto &p : ctx.problems)
        for (auto &name : p.programs()) {
            // Without the test for an empty folder name, the path would become "/" + name and be
            // looked up in the root.
            if (!ctx.tools.empty() && access((ctx.tools + "/" + name).c_str(), X_OK) == 0) {
                Program t;
                t.path = ctx.tools + "/" + name;
                t.from_tools = true;
                // The language is only recorded here: a ready tool whose source is in no known
                // language is accepted, while a source to be compiled is refused below.
                if (const Language *l = language_for(languages, p.sources.at(name))) t.language = l->name;
                ctx.programs[name] = t;
                continue;
            }
            Job j{&p, name, p.sources.at(name), nullptr, {}, {}};
            j.language = language_for(languages, j.source);
            if (!j.language) {
                std::string known;
                for (auto &l : languages)
                    for (auto &s : l.suffixes) known += (known.empty() ? "" : " ") + s;
                throw PlanError(p.name + ": " + echo(j.source) + " is in no language problemset knows (" + known + ")");
            }
            // Other files of the validator are taken along only when they are in the same
            // language, since the one compile command is applied to them all.
            if (name == p.output_validator)
                for (auto &f : p.output_validator_files)
                    if (f != j.source && language_for(languages, f) == j.language) j.others.push_back(f);
            jobs.push_back(std::move(j));
        }

    Scheduler pool(ctx.opt.jobs, "compiling", ctx.opt.progress);
    std::vector<std::string> faults;
    for (auto &job : jobs) {
        // The problem's own folder comes before the shared ones, so its headers are found first
        // where a compiler searches in the order given.
        std::vector<std::string> with = {job.p->dir};
        with.insert(with.end(), includes.begin(), includes.end());
        // The address stays valid because `jobs` no longer grows; `with` is captured by copy as it
        // ends with this turn of the loop, before the pool runs.
        Job *j = &job;
        pool.add(1, [&ctx, j, with] {
            std::string error, warnings;
            std::string dir = compile(ctx, *j, with, headers_hash(with), error, warnings);
            const Language &l = *j->language;
            Program &m = j->made;
            m.language = l.name;
            m.address_space = l.address_space;
            if (dir.empty()) {
                m.compile_error = compiler_lines(error);
                return;
            }
            std::string file = fs::path(j->source).filename().string();
            std::vector<std::string> run = fill(l.run, {dir + "/" + file, dir, dir + "/" + j->name, j->name,
                                                        std::to_string(memory_limit_of(*j->p) >> 20), with});
            m.path = on_path(run[0]);
            if (m.path.empty()) {
                m.compile_error = compiler_lines(run[0] + " is not on this machine, which " + l.name + " needs");
                return;
            }
            m.args.assign(run.begin() + 1, run.end());
            // When the path is the compiled program itself, nothing more is listed. Otherwise
            // another program, such as an interpreter, is started, and the files beside the source
            // are listed for it, sorted because iteration order is not fixed.
            if (m.path != dir + "/" + j->name) {
                std::error_code ec;
                for (auto &e : fs::recursive_directory_iterator(dir, ec))
                    if (e.is_regular_file(ec) && e.path().filename() != ".whole" && e.path().filename() != file)
                        m.files.push_back(e.path().string());
                std::sort(m.files.begin(), m.files.end());
            }
            // Warnings are printed but fail nothing. A program taken from the store prints none,
            // as no compiler ran for it.
            if (!warnings.empty())
                std::fprintf(stderr, "problemset: %s: %s: warnings: %s\n", j->p->name.c_str(), j->source.c_str(),
                             compiler_lines(warnings).c_str());
        }, [&faults, j] {
            // rfind with position 0 tests for the prefix alone: "submissions/a.cpp" gives 0 and is
            // no fault, for its compile_error is a result to be judged.
            if (!j->made.compile_error.empty() && j->source.rfind("submissions/", 0) != 0)
                faults.push_back(j->p->name + ": " + j->source + " does not compile: " + j->made.compile_error);
        }, job.name);
    }
    pool.run();
    for (auto &job : jobs) ctx.programs[job.name] = job.made;
    if (!faults.empty()) {
        // Tasks may end in a different order on each run; sorting makes the one fault that is
        // reported the same.
        std::sort(faults.begin(), faults.end());
        throw std::runtime_error(faults[0]);  // a problem that cannot be judged: status 1, as a failed build
    }
}
