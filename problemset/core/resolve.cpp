#include "core/resolve.h"
#include "out/output.h"
#include "out/lock.h"
#include "run/lifetime.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#ifndef PROBLEMSET_SOURCE_DIR
#define PROBLEMSET_SOURCE_DIR "."
#endif
// Where an installed command finds the shared headers, from its own folder.
#ifndef PROBLEMSET_HEADERS
#define PROBLEMSET_HEADERS "../share/contest-tools/include"
#endif

namespace fs = std::filesystem;

namespace {

std::string self_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw UsageError("cannot find this program's folder; give --tools DIR");
    return exe.parent_path().string();
}

// The nearest folder at or above `from` that holds a problems.yaml, or "" when none does.
std::string set_above(fs::path from) {
    for (std::error_code ec; !from.empty(); from = from.parent_path()) {
        if (fs::is_regular_file(from / "problems.yaml", ec)) return from.string();
        if (from == from.parent_path()) break;
    }
    return "";
}

bool inside(const fs::path &path, const fs::path &folder) {
    auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return mismatch.first == folder.end();
}

// Claims and locks the output folder for the command, and opens the store in it.
void take_output(Context &ctx, const std::string &out, const Needs &needs, bool placed, const fs::path &here) {
    Options &o = ctx.opt;
    // Inside the set, the default output folder is at its top, never in a problem folder.
    if (!out.empty()) o.out = out;
    else if (placed && inside(here, ctx.source)) o.out = (fs::path(ctx.source) / o.out).string();
    fs::path absolute = fs::absolute(o.out).lexically_normal();
    std::string folder = (absolute.has_filename() ? absolute : absolute.parent_path()).string();
    std::vector<ProblemFolder> folders;
    for (auto &p : ctx.problems) folders.push_back({p.name, p.dir});
    check_output_folder(o.out, folder, ctx.source, folders, ctx.tools);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder) || access(folder.c_str(), W_OK | X_OK) != 0)
        throw UsageError("output folder " + o.out + " cannot be written" + (ec ? ": " + ec.message() : ""));
    // What the command may replace or read as its own: verify builds what is missing.
    std::vector<std::string> names;
    for (auto &p : ctx.problems) {
        names.push_back(p.name);
        names.push_back(".work/" + p.name);
        if (needs.zips) names.push_back(p.name + ".zip");
    }
    names.insert(names.end(), needs.files.begin(), needs.files.end());
    claim_output(o.out, folder, names);
    o.out = folder;
    // One command at a time writes the folder; taken once it is known to be problemset's.
    static OutputLock lock;  // held to the end, past the last program's
    lock = lock_output(folder);
    ctx.cache = std::make_shared<RunCache>(folder + "/.cache", o.fresh);
}

}  // namespace

std::string Context::tool(const std::string &name) const {
    auto it = programs.find(name);
    return it != programs.end() ? it->second.path : tools + "/" + name;
}

RunRequest Context::request(const std::string &program, const std::string &input,
                            const std::vector<std::string> &args) const {
    RunRequest r;
    r.path = tool(program);
    auto it = programs.find(program);
    if (it != programs.end()) {
        r.args = it->second.args;
        r.starts = it->second.files;
        r.address_space = it->second.address_space;
    }
    r.args.insert(r.args.end(), args.begin(), args.end());
    r.input = input;
    r.timeout = opt.timeout;
    return r;
}

Context resolve(const Options &options, const std::string &out, const Needs &needs) {
    Context ctx;
    ctx.opt = options;
    Options &o = ctx.opt;
    std::error_code ec;
    if (needs.reach == Needs::Reach::files) {  // no set, tools or output folder
        o.json = json_file(o.json, fs::current_path(ec).string());
        if (o.json == "-") json_to_stdout();
        return ctx;
    }
    if (needs.reach == Needs::Reach::source) {  // one folder to write: no tools, packages or output folder to check
        std::string source = !o.source.empty() ? o.source : set_above(fs::current_path(ec));
        if (source.empty()) source = PROBLEMSET_SOURCE_DIR;
        ctx.source = fs::absolute(source).lexically_normal().string();
        ctx.tools = self_folder();
        return ctx;
    }

    // An installed command has its headers in a folder beside its own; the build's in the tree
    // it was built from. Programs are compiled from their sources unless --tools names a folder
    // that holds them.
    std::string self = self_folder();
    bool is_installed = fs::is_directory((fs::path(self) / PROBLEMSET_HEADERS).lexically_normal());
    ctx.headers = is_installed ? (fs::path(self) / PROBLEMSET_HEADERS).lexically_normal().string() : PROBLEMSET_INCLUDE_DIR;
    if (!o.tools.empty()) {
        if (!fs::is_directory(o.tools)) throw UsageError("tools folder " + o.tools + " does not exist");
        ctx.tools = fs::absolute(o.tools).lexically_normal().string();
    }

    // The set, as git finds its repository: the nearest problems.yaml at or above the working folder.
    fs::path here = fs::current_path(ec);
    bool placed = !ec;  // a working folder removed under the command is in no set
    std::string source = o.source;
    if (source.empty() && placed) source = set_above(here);
    if (source.empty() && !is_installed && fs::is_directory(PROBLEMSET_SOURCE_DIR)) source = PROBLEMSET_SOURCE_DIR;
    if (source.empty())
        throw UsageError("no problems.yaml in " + (placed ? here.string() : std::string("the working folder")) +
                         " or a folder above it; run it inside a problem set or give --source DIR");
    if (!fs::is_directory(source)) throw UsageError("source tree " + source + " does not exist");
    ctx.source = fs::absolute(source).lexically_normal().string();
    ctx.problems = load_problems(ctx.source, o.problems, &ctx.languages);

    o.json = json_file(o.json, ctx.source);

    if (needs.reach == Needs::Reach::output) take_output(ctx, out, needs, placed, here);
    else ctx.cache = std::make_shared<RunCache>("", false);
    if (o.json == "-") json_to_stdout();
    return ctx;
}
