// The record of what build wrote: one line per file, "<part> <hash> <x|-> <path>", the parts
// "package" and "work", sorted, after a first line that names the record's shape.
#include "package/written.h"

#include "package/package.h"
#include "run/cache.h"
#include "util/files.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char *const head = "problemset written 1";

std::string line_of(const std::string &part, const std::string &data, bool executable, const std::string &path) {
    return part + " " + RunCache::key_of({data}) + " " + (executable ? "x" : "-") + " " + path + "\n";
}

// Every file under `dir` as a record line, into `lines`; false where something there is not a
// regular file or a folder (a link, a pipe), or cannot be read.
bool lines_of(const std::string &part, const std::string &dir, const std::string &skip, std::map<std::string, std::string> &lines) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0) return false;
        if (S_ISDIR(st.st_mode)) continue;
        if (!S_ISREG(st.st_mode)) return false;
        std::string path = it->path().lexically_relative(dir).string();
        if (path == skip) continue;
        try {
            lines[part + " " + path] = line_of(part, read_file(it->path().string(), default_read_bound, false),
                                               (st.st_mode & S_IXUSR) != 0, path);
        } catch (const std::exception &) {
            return false;
        }
    }
    return !ec;
}

}  // namespace

PackageFile written_record(const std::vector<PackageFile> &package, const std::vector<PackageFile> &work) {
    std::map<std::string, std::string> lines;
    for (auto &f : package) lines["package " + f.path] = line_of("package", f.data, f.executable, f.path);
    for (auto &f : work) lines["work " + f.path] = line_of("work", f.data, f.executable, f.path);
    std::string text = std::string(head) + "\n";
    for (auto &l : lines) text += l.second;
    return {layout::written, text};
}

bool stands_as_written(const std::string &pkg, const std::string &work) {
    std::string record;
    try {
        record = read_file(work + "/" + layout::written, default_read_bound, false);
    } catch (const std::exception &) {
        return false;
    }
    std::map<std::string, std::string> lines;
    if (!lines_of("package", pkg, "", lines) || !lines_of("work", work, layout::written, lines)) return false;
    std::string there = std::string(head) + "\n";
    for (auto &l : lines) there += l.second;
    return there == record;
}

bool written_stale(const Context &ctx, const Planned &pl, Format f) {
    const Problem &p = *pl.problem;
    std::string pkg = ctx.package(p), work = ctx.work(p);
    if (!layout::built(pkg) || !fs::is_directory(work) || package_format(pkg) != f) return false;
    // A build refuses a problem whose programs were built from other sources.
    for (auto &b : built_from(ctx, p))
        if (!b.fault.empty()) return false;
    if (differences(pkg, pl.package).empty() && differences(work, pl.work, layout::written).empty()) return false;
    return stands_as_written(pkg, work);
}
