/*
 * Keeps a list, inside the output folder, of the identity of what was written under each name, and
 * refuses a name whose present occupant does not match. claim_output starts the list; write_output
 * and replace_output check, write and record one entry at a time under record_mutex.
 * remove_left_scratch uses the same list to decide which leftovers of a dead command may go. The
 * rest serves --json: json_file vets the target, json_to_stdout sets the original standard output
 * aside, and write_json sends the result to a file or to that descriptor.
 */
#include "out/output.h"

#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char *const record_file = ".problemset";
// The first line of the list; a file that starts otherwise is refused as a whole.
const char *const record_head = "problemset output folder 1";

// Name under the output folder -> identity of what problemset wrote there.
using Record = std::map<std::string, std::string>;
// Held from reading the list until it is written back, so that two threads recording at once
// cannot lose each other's entry.
std::mutex record_mutex;

int json_fd = -1;  // standard output as it was before the text went to standard error

// Resolves links in the part of the path that exists and keeps the rest, so a folder not made yet
// can be compared too. When that fails, the path is normalised by its text alone.
std::string real(const std::string &path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
    return ec ? fs::absolute(path).lexically_normal().string() : p.string();
}

// True for the folder itself and for what lies below it. The added slash keeps /a/b from holding
// /a/bc. The comparison is textual, so both paths should be resolved first.
bool holds(const std::string &folder, const std::string &path) {
    return folder == "/" || path == folder || path.rfind(folder + "/", 0) == 0;
}

// An empty name gives the folder with one slash at its end, which write_output uses as a prefix.
std::string join(std::string folder, const std::string &name) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + (folder == "/" ? "" : "/") + name;
}

// A folder that replaced ours since has another inode, or where the inode was reused, another
// birth time and generation (0 where the file system keeps none); "" when nothing stands there.
std::string identity(const std::string &path) {
    struct statx sx;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0) {
        if (errno == ENOENT) return "";
        throw std::runtime_error("cannot read " + path + ": " + strerror(errno));
    }
    bool born = sx.stx_mask & STATX_BTIME;
    unsigned generation = 0;
    // Opened just to ask for the generation, and just for folders and regular files, since opening
    // a pipe or a device can block or have effects. If the open fails, the generation stays 0.
    int fd = S_ISDIR(sx.stx_mode) || S_ISREG(sx.stx_mode) ? open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (fd >= 0) {
        int g = 0;
        if (ioctl(fd, FS_IOC_GETVERSION, &g) == 0) generation = static_cast<unsigned>(g);
        close(fd);
    }
    char id[96];
    // Exactly two spaces inside, as in "2049 131 1700000000.000000005:7": read_record finds the
    // name by counting them. Size and modification time are left out, so content changed in place
    // keeps its identity.
    std::snprintf(id, sizeof id, "%llu %llu %lld.%09u:%u",
                  static_cast<unsigned long long>(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
                  static_cast<unsigned long long>(sx.stx_ino), born ? static_cast<long long>(sx.stx_btime.tv_sec) : 0LL,
                  born ? sx.stx_btime.tv_nsec : 0u, generation);
    return id;
}

bool has_record(const std::string &out) { return file_exists(join(out, record_file)); }

// A missing list is an empty record, but one bad line refuses the whole list. `shown` serves the
// message alone.
Record read_record(const std::string &out, const std::string &shown) {
    Record r;
    std::string path = join(out, record_file);
    if (!file_exists(path)) return r;
    bool ok = fs::is_regular_file(fs::symlink_status(path));
    auto lines = split_lines(ok ? read_file(path) : "");
    ok = ok && !lines.empty() && lines[0] == record_head;
    for (size_t i = 1; ok && i < lines.size(); ++i) {
        // The name starts after the third space and may hold spaces itself. In "2049 131
        // 1700000000.000000005:7 sum.zip" the spaces are at 4, 8 and 31, so the identity is the
        // first 31 characters and the name is "sum.zip". Fewer than three spaces, or nothing after
        // the third, is a fault.
        size_t a = lines[i].find(' '), b = a == std::string::npos ? a : lines[i].find(' ', a + 1);
        size_t c = b == std::string::npos ? b : lines[i].find(' ', b + 1);
        ok = c != std::string::npos && c + 1 < lines[i].size();
        if (ok) r[lines[i].substr(c + 1)] = lines[i].substr(0, c);
    }
    if (!ok) throw UsageError(join(shown, record_file) + " is not a list that problemset wrote; move it away or choose another --out");
    return r;
}

void write_record(const std::string &out, const Record &r) {
    std::string text = std::string(record_head) + "\n";
    for (auto &e : r) text += e.second + " " + e.first + "\n";
    write_atomic(join(out, record_file), text);
}

// Nothing stands at the name, or what problemset wrote there.
bool ours(const std::string &out, const Record &r, const std::string &name) {
    // An empty identity passes even when the list has the name, so what the user deleted can be
    // written again.
    std::string id = identity(join(out, name));
    auto it = r.find(name);
    return id.empty() || (it != r.end() && it->second == id);
}

UsageError foreign(const std::string &path, const std::string &name) {
    // The order matters: ".work/a.zip" is a work folder, not a zip.
    std::string what = name == ".work" || name == ".cache"   ? "folder"
                       : name.rfind(".work/", 0) == 0        ? "work folder"
                       : fs::path(name).extension() == ".zip" ? "zip"
                                                              : "package";
    std::string why = "not a " + what + " that problemset wrote; move it away or choose another --out";
    // A zip is refused in the words of any other zip that cannot be written.
    return UsageError(what == "zip" ? "cannot write " + path + ": it is " + why : path + " is " + why);
}

// `dir` or a folder above it, below the tree, holds problemset's list or CMake's cache.
bool marked(fs::path dir, const std::string &tree) {
    // The tree's own folder is never looked at, so a marker there does not open the whole tree.
    // With the tree /src and the folder /src/build/out, this checks /src/build/out and then
    // /src/build.
    for (; holds(tree, dir.string()) && dir.string() != tree; dir = dir.parent_path())
        if (fs::is_regular_file(dir / record_file) || fs::is_regular_file(dir / "CMakeCache.txt")) return true;
    return false;
}

std::vector<std::string> homes() {
    // HOME can be set to another place than the user database names, so both count.
    std::vector<std::string> h;
    if (const char *env = std::getenv("HOME"); env && *env) h.push_back(real(env));
    struct passwd pw, *found = nullptr;
    // The strings in `pw` point into this buffer, which must outlive their use.
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && *found->pw_dir)
        h.push_back(real(found->pw_dir));
    return h;
}

std::set<std::string> &json_writers() {
    static std::set<std::string> commands;
    return commands;
}

// Whatever read_json refuses with a UsageError, such as a damaged file, is no report. Until
// json_written_by has named some commands, nothing is one.
bool is_report(const std::string &path) {
    const std::set<std::string> &commands = json_writers();
    nlohmann::json j;
    try {
        j = read_json(path);
    } catch (const UsageError &) {
        return false;
    }
    return j.is_object() && j.contains("command") && j["command"].is_string() &&
           commands.count(j["command"].get<std::string>());
}

// Folders of the system or shared by every user: the packages would land among what others own.
const char *const system_folders[] = {
    "/bin", "/boot", "/dev", "/dev/shm", "/etc", "/home", "/lib", "/lib32", "/lib64", "/libx32", "/lost+found",
    "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/run/lock", "/run/shm", "/run/user", "/sbin", "/snap",
    "/srv", "/sys", "/tmp", "/usr", "/usr/bin", "/usr/include", "/usr/lib", "/usr/lib32", "/usr/lib64",
    "/usr/libexec", "/usr/local", "/usr/local/bin", "/usr/local/include", "/usr/local/lib", "/usr/local/sbin",
    "/usr/local/share", "/usr/local/src", "/usr/sbin", "/usr/share", "/usr/src", "/var", "/var/cache", "/var/lib",
    "/var/local", "/var/lock", "/var/log", "/var/mail", "/var/opt", "/var/run", "/var/spool", "/var/tmp"};

// The commands' scratch folders in the output folder (aside(OUT/.verify) and the like): names
// problemset alone gives, never kept past the command.
const char *const command_scratch[] = {".build", ".verify", ".mutants", ".run"};

// The system folders where every user may make a folder of their own.
bool shared_by_all(const std::string &folder) {
    return folder == "/tmp" || folder == "/var/tmp" || folder == "/dev/shm" || folder == "/run/shm";
}

bool same_file(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void json_written_by(const std::vector<std::string> &commands) { json_writers() = {commands.begin(), commands.end()}; }

// Compares resolved paths, so a link to a refused folder is refused as well. `shown` appears in
// the messages only.
void check_output_folder(const std::string &shown, const std::string &out, const std::string &source,
                         const std::vector<ProblemFolder> &problems, const std::string &tools) {
    std::string dir = real(out), tree = real(source);
    if (dir == "/") throw UsageError("output folder " + shown + " is the root folder");
    for (auto &home : homes())
        if (dir == home) throw UsageError("output folder " + shown + " is the home folder");
    // Tools run in folders of their own: every path they get must stand alone.
    for (fs::path up = dir; up != up.root_path(); up = up.parent_path())
        if (fs::is_regular_file(up / "problem.yaml"))
            throw UsageError("output folder " + shown + " is inside the package " + up.string());
    for (auto &p : problems) {
        // Where the package would land. With the output folder /src/problems and a problem sum in
        // /src/problems/sum, both are the same folder, and writing the package would replace its
        // source.
        std::string package = real(join(out, p.name));
        if (holds(package, real(p.dir)) || holds(package, tree))
            throw UsageError("output folder " + shown + " would replace the problem folder " + p.dir);
    }
    if (holds(dir, tree)) throw UsageError("output folder " + shown + " holds the source tree " + source);
    // The folder itself first: /usr is refused as /usr, not as the folder above /usr/bin.
    for (bool above : {false, true})
        for (const char *system : system_folders) {
            // A listed name may itself be a link, as /bin often is to /usr/bin, so the folder is
            // compared with the name as listed and with what it resolves to.
            std::string at = real(system);
            if (above ? holds(dir, at) || holds(dir, system) : dir == at || dir == system)
                throw UsageError("output folder " + shown + (above ? " holds" : " is") + " the system folder " + system +
                                 "; choose a folder of your own" + (shared_by_all(system) ? ", such as a new one inside it" : ""));
        }
    if (!tools.empty() && holds(dir, real(tools)))
        throw UsageError("output folder " + shown + (dir == real(tools) ? " is" : " holds") + " the tools folder " + tools);
    if (!has_record(dir) && fs::is_directory(join(dir, ".work")) && fs::is_directory(join(dir, ".cache")))
        throw UsageError("output folder " + shown + " was written by an earlier problemset that did not mark what it "
                         "wrote; remove it, or choose another --out");
    std::error_code ec;
    // A folder that cannot be listed counts as not empty, since is_empty returns false on an
    // error, and so is refused unless it is marked.
    if (holds(tree, dir) && fs::is_directory(dir) && !fs::is_empty(dir, ec) && !marked(dir, tree))
        throw UsageError("output folder " + shown + " is a folder of the source tree; choose a new or empty folder, "
                         "problemset's own or one in a CMake build folder");
}

void claim_output(const std::string &shown, const std::string &out, const std::vector<std::string> &names) {
    std::lock_guard<std::mutex> lock(record_mutex);
    Record r = read_record(out, shown);
    std::vector<std::string> all = {".work", ".cache"};
    all.insert(all.end(), names.begin(), names.end());
    // Every name is checked before the first folder is made, so a refusal leaves the output folder
    // as it was.
    for (auto &name : all)
        if (!ours(out, r, name)) throw foreign(join(shown, name), name);
    for (std::string name : {".work", ".cache"}) {
        std::string path = join(out, name);
        // A .work or .cache that passed the check stays with its content; its identity is merely
        // recorded again.
        if (!file_exists(path)) make_dirs(path);
        r[name] = identity(path);
    }
    write_record(out, r);
}

// `path` must start with `out` as text: "/o/sum.zip" in "/o" is recorded as "sum.zip". The mutex
// is held while `write` runs, so `write` must not call back into a function here that takes it, or
// it would deadlock.
void write_output(const std::string &out, const std::string &path, const std::function<void()> &write) {
    std::lock_guard<std::mutex> lock(record_mutex);
    std::string prefix = join(out, "");
    if (path.rfind(prefix, 0) != 0) throw std::logic_error(path + " is not in the output folder " + out);
    std::string name = path.substr(prefix.size());
    Record r = read_record(out, out);
    if (!ours(out, r, name)) throw foreign(path, name);  // put there while this command ran
    write();
    // Taken after the write, because a rename puts a new inode at the name. When `write` throws,
    // the list stays unchanged.
    r[name] = identity(path);
    write_record(out, r);
}

// Works in two passes: scratch standing beside recorded names, then scratch inside recorded
// folders. Failures to list or delete are passed over, so leftovers do not stop the command that
// follows.
void remove_left_scratch(const std::string &out) {
    std::lock_guard<std::mutex> lock(record_mutex);
    Record r;
    try {
        r = read_record(out, out);
    } catch (const std::exception &) {
        return;  // a list not ours names nothing
    }
    // The name is in the list and what stands there now is still what was recorded; if that cannot
    // be read, the answer is no.
    auto recorded = [&](const std::string &name) {
        auto it = r.find(name);
        try {
            return it != r.end() && identity(join(out, name)) == it->second;
        } catch (const std::exception &) {
            return false;
        }
    };
    // Accepts "sum.zip" when the package "sum" is recorded, even if the zip itself is not in the
    // list yet.
    auto zip_of_package = [&](const std::string &name) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0 && recorded(name.substr(0, name.size() - 4));
    };
    std::error_code ec;
    // Beside what the list names: in the folder itself and in .work.
    for (const std::string in : {"", ".work/"}) {
        // A .work that is no longer the recorded one belongs to someone else and is not entered.
        if (!in.empty() && !recorded(".work")) continue;
        for (auto it = fs::directory_iterator(join(out, in), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::error_code unseen;
            auto kind = it->symlink_status(unseen).type();
            // The name the scratch was made for, by the rule for its kind. A link or any other
            // kind gives an empty base and is left alone.
            std::string base = kind == fs::file_type::directory ? scratch_folder_base(name)
                               : kind == fs::file_type::regular ? scratch_file_base(name)
                                                                : "";
            if (base.empty()) continue;
            // Entries in .work are listed with their prefix, so a base "sum" found there is looked
            // up as ".work/sum".
            bool ours = recorded(in + base) || (in.empty() && (base == record_file || zip_of_package(base)));
            for (const char *c : command_scratch) ours |= in.empty() && kind == fs::file_type::directory && base == c;
            std::error_code gone;
            if (ours) fs::remove_all(it->path(), gone);
        }
        ec.clear();
    }
    // Inside what the list names, never through a link.
    for (auto &e : r) {
        std::string top = join(out, e.first);
        if (!recorded(e.first) || !fs::is_directory(fs::symlink_status(top, ec))) continue;
        for (auto it = fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::error_code unseen, gone;
            auto kind = it->symlink_status(unseen).type();
            if (kind == fs::file_type::directory && !scratch_folder_base(name).empty()) {
                // Without this the iterator would next try to descend into the folder just
                // removed, and the error would end the walk.
                it.disable_recursion_pending();
                fs::remove_all(it->path(), gone);
            } else if (kind == fs::file_type::regular && !scratch_file_base(name).empty()) {
                fs::remove(it->path(), gone);
            }
        }
        ec.clear();
    }
}

void replace_output(const std::string &out, const std::string &fresh, const std::string &final) {
    try {
        write_output(out, final, [&] { replace_folder(fresh, final); });
    } catch (...) {
        // A refusal and a failed replacement both end here. The removal has its own error code, so
        // the first exception is the one that gets out.
        std::error_code ec;
        fs::remove_all(fresh, ec);
        throw;
    }
}

// Checks in turn the standard streams, the links, the folders above, the file standing there and
// the right to write beside it. An empty name means that no JSON is wanted.
std::string json_file(const std::string &json, const std::string &source) {
    if (json.empty() || json == "-") return json;
    // A device keeps its own refusal below; a file or a pipe that a stream goes to is refused here.
    struct stat named, stream;
    if (stat(json.c_str(), &named) == 0 && !S_ISCHR(named.st_mode) && !S_ISBLK(named.st_mode))
        for (int fd : {1, 2})
            if (fstat(fd, &stream) == 0 && same_file(named, stream))
                throw UsageError("--json " + json + " is where standard " + (fd == 1 ? "output" : "error") +
                                 " goes, which holds the text; --json - writes the JSON to standard output and the text to "
                                 "standard error");
    // Through links to the file they name: the link stays a link.
    fs::path p = fs::absolute(json);
    std::error_code ec;
    // Followed by hand, so that a last link whose target does not exist yet still names the file
    // to make. A relative target counts from the link's folder: /r/a pointing to b/c gives /r/b/c.
    // Two links naming each other are refused after 40 hops.
    for (int hops = 0; fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        fs::path to = fs::read_symlink(p, ec);
        if (hops == 40 || ec) throw UsageError("--json " + json + " is a link that leads nowhere");
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    std::string file = real(p.string()), tree = real(source);
    fs::path folder = fs::path(file).parent_path();
    for (fs::path up = folder; up != up.root_path(); up = up.parent_path())
        if (fs::is_regular_file(up / "problem.yaml"))
            throw UsageError("--json " + json + " is inside the " + (holds(tree, up.string()) ? "problem folder " : "package ") +
                             up.string());
    struct stat st;
    if (stat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw UsageError("--json " + json + " is " + kind_of_file(st.st_mode) +
                             ", not a regular file (--json - writes to standard output)");
        // Below the tree and in no marked folder, so it may be part of the source.
        bool source_file = holds(tree, file) && !marked(folder, tree);
        // An empty file made beforehand outside the source tree may be replaced; an empty one
        // among the sources may not, since it can be there on purpose. A report passes in either
        // place.
        if (!((st.st_size == 0 && !source_file) || is_report(file)))
            throw UsageError("--json " + json + " would replace a file that problemset did not write");
    }
    // Putting a new file in place changes its folder, so the folder's permissions are what counts.
    if (access(folder.c_str(), W_OK | X_OK) != 0) throw UsageError("cannot write the JSON file " + json);
    return file;
}

void json_to_stdout() {
    // Text still in the buffer belongs to the old standard output and must leave before the
    // descriptor changes.
    std::fflush(stdout);
    // The copy gets a number of 3 or more, clear of the standard streams, and closes on exec, so
    // that programs run later cannot write into the JSON.
    json_fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (json_fd < 0 || dup2(2, 1) < 0) throw std::runtime_error(std::string("cannot keep standard output for the JSON: ") + strerror(errno));
}

nlohmann::json read_json(const std::string &file, size_t max, bool follow) {
    std::string text;
    try {
        text = read_file(file, max, follow);
    } catch (const UsageError &) {
        throw;
    } catch (const std::exception &e) {
        std::string why = e.what();
        // Keeps the reason after the last colon: "cannot read x: Permission denied" becomes ":
        // Permission denied" behind the file's name. With no colon, no reason is given.
        size_t at = why.rfind(": ");
        throw UsageError(file + " cannot be read" + (at == std::string::npos ? "" : why.substr(at)));
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception &e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without its tag.
        std::string what = e.what();
        size_t at = what.find("] ");
        throw UsageError(file + " is damaged: " + echo(at == std::string::npos ? what : what.substr(at + 2), 200));
    }
}

void write_json(const std::string &file, const nlohmann::json &j) {
    if (file.empty()) return;
    // Bytes that are not valid UTF-8 become the replacement character; by default dump would throw
    // on them and the results would be lost.
    std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (file != "-") return write_atomic(file, text);
    // The write below goes past stdio, so text still buffered would otherwise come out after the
    // JSON.
    std::fflush(stdout);
    int fd = json_fd >= 0 ? json_fd : 1;
    for (size_t at = 0; at < text.size();) {
        // A pipe may take just part of the text: `at` moves on by what was written, and a call
        // interrupted by a signal is made again.
        ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("cannot write the JSON to standard output: ") + strerror(errno));
        at += static_cast<size_t>(n);
    }
}
