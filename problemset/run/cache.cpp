#include "run/cache.h"

#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string hex_of(XXH128_hash_t h) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(h.high64),
                  static_cast<unsigned long long>(h.low64));
    return buf;
}

class Hasher {
public:
    Hasher() : s_(XXH3_createState()) { XXH3_128bits_reset(s_); }
    ~Hasher() { XXH3_freeState(s_); }
    Hasher(const Hasher &) = delete;
    Hasher &operator=(const Hasher &) = delete;
    // Each part with its length, so that parts never run into each other.
    void add(const std::string &part) {
        uint64_t n = part.size();
        XXH3_128bits_update(s_, &n, sizeof n);
        XXH3_128bits_update(s_, part.data(), part.size());
    }
    std::string hex() const { return hex_of(XXH3_128bits_digest(s_)); }

private:
    XXH3_state_t *s_;
};

std::string hash_of(const std::string &data) {
    Hasher h;
    h.add(data);
    return h.hex();
}

bool is_file(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::map<std::string, std::string> files_of(const std::string &dir) {
    std::map<std::string, std::string> files;
    for (auto &e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path().string());
    return files;
}

using Files = std::map<std::string, std::string>;

// run5: the peak memory, and whether the run passed the memory limit, joined the numbers.
const std::string tag = "run5";

enum class Read { none, ok, bad };

// A regular file's bytes, never through a link; O_NONBLOCK so that a fifo put there cannot
// hold the open.
Read read_plain_file(const std::string &path, std::string &data) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Read::none : Read::bad;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        data.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < data.size()) {
            ssize_t n = read(fd, &data[got], data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == data.size();
    }
    close(fd);
    return ok ? Read::ok : Read::bad;
}

bool plain(const std::string &name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// A run stopped from outside (the output cap, a kill by the system or a user, a deadline it met
// for want of a CPU) says nothing about the program, so it is made again next time rather than
// replayed. A program's own abort or crash is its behaviour, which plans expect; so is a
// deadline met while on a CPU nearly all the time, as a slow submission meets it on any load,
// and a peak past the memory limit, which the load does not move.
bool keepable(const RunResult &r, double timeout) {
    if (!r.started || r.flooded || (r.timed_out && r.cpu < 0.9 * timeout)) return false;
    switch (r.signal) {
    case SIGKILL: return r.timed_out || r.memory_exceeded;  // our own kill at the deadline or the memory limit
    case SIGTERM: case SIGINT: case SIGHUP: return false;
    case SIGXCPU: return true;  // our own CPU limit, which the machine's load does not move
    default: return true;
    }
}

// The files a run left in `dir`; false when it left something an entry cannot give back as it
// was (a link, a folder, a file that cannot be read).
bool produced_files(const std::string &dir, Files &files) {
    std::unique_ptr<DIR, int (*)(DIR *)> d(opendir(dir.c_str()), closedir);
    if (!d) return false;
    while (dirent *e = readdir(d.get())) {
        std::string name = e->d_name, data;
        if (name == "." || name == "..") continue;
        if (!plain(name) || read_plain_file(dir + "/" + name, data) != Read::ok) return false;
        files[name] = std::move(data);
    }
    return true;
}

// Writes a kept file back by a rename onto dir/name: a link standing there is replaced, never
// written through.
void put_back(const std::string &dir, const std::string &name, const std::string &data) {
    std::string tmp = dir + "/.kept-XXXXXX", path = dir + "/" + name;
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + strerror(errno));
    bool ok = fchmod(fd, 0644) == 0;
    for (size_t at = 0; ok && at < data.size();) {
        ssize_t n = write(fd, data.data() + at, data.size() - at);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<size_t>(n);
    }
    int e = errno;
    if (close(fd) != 0 && ok) ok = false, e = errno;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0) return;
    if (ok) e = errno;
    unlink(tmp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + strerror(e));
}

// An entry: the tag, a hash, then a line of numbers and the byte strings they count. The hash
// is the XXH3-128 of every byte after it, numbers too, so that no changed byte goes unseen.
std::string encode(const RunResult &r, const Files &files) {
    char cpu[32];
    std::snprintf(cpu, sizeof cpu, "%.6f", r.cpu);
    std::string rest = std::to_string(r.status) + " " + std::to_string(r.signal) + " " + std::to_string(r.timed_out) +
                       " " + cpu + " " + std::to_string(r.out.size()) + " " + std::to_string(r.err.size()) + " " +
                       std::to_string(files.size());
    for (auto &f : files) rest += " " + std::to_string(f.first.size()) + " " + std::to_string(f.second.size());
    char wall[32];
    std::snprintf(wall, sizeof wall, " %.6f", r.wall);
    rest += wall;
    rest += " " + std::to_string(r.err_dropped) + " " + std::to_string(r.peak) + " " + std::to_string(r.memory_exceeded);
    rest += "\n";
    rest += r.out;
    rest += r.err;
    for (auto &f : files) rest += f.first + f.second;
    return tag + " " + hex_of(XXH3_128bits(rest.data(), rest.size())) + " " + rest;
}

// The numbers of an entry's first line, each after one space.
class Numbers {
public:
    Numbers(const char *at, const char *end) : at_(at), end_(end) {}
    template <class T>
    bool next(T &v) {
        if (at_ == end_ || *at_ != ' ') return false;
        auto got = std::from_chars(at_ + 1, end_, v);
        if (got.ec != std::errc() || got.ptr == at_ + 1) return false;
        at_ = got.ptr;
        return true;
    }
    bool done() const { return at_ == end_; }

private:
    const char *at_, *end_;
};

bool decode(const std::string &data, double timeout, RunResult &r, Files &files) {
    const size_t hash_at = tag.size() + 1, rest_at = hash_at + 33;
    if (data.size() < rest_at || data.compare(0, hash_at, tag + " ") != 0 || data[rest_at - 1] != ' ') return false;
    if (data.compare(hash_at, 32, hex_of(XXH3_128bits(data.data() + rest_at, data.size() - rest_at))) != 0) return false;
    size_t nl = data.find('\n', rest_at);
    if (nl == std::string::npos) return false;
    Numbers head(data.data() + rest_at - 1, data.data() + nl);
    r = RunResult();
    size_t nout = 0, nerr = 0, nfiles = 0;
    int timed_out = 0;
    if (!head.next(r.status) || !head.next(r.signal) || !head.next(timed_out) || !head.next(r.cpu) || !head.next(nout) ||
        !head.next(nerr) || !head.next(nfiles) || timed_out < 0 || timed_out > 1 || !std::isfinite(r.cpu) || r.cpu < 0)
        return false;
    r.timed_out = timed_out;
    std::vector<std::pair<size_t, size_t>> sizes;  // grows only as far as the line holds pairs
    for (size_t i = 0; i < nfiles; ++i) {
        std::pair<size_t, size_t> sz;
        if (!head.next(sz.first) || !head.next(sz.second)) return false;
        sizes.push_back(sz);
    }
    int memory_exceeded = 0;
    if (!head.next(r.wall) || !std::isfinite(r.wall) || r.wall < 0 || !head.next(r.err_dropped) || !head.next(r.peak) ||
        !head.next(memory_exceeded) || memory_exceeded < 0 || memory_exceeded > 1 || !head.done())
        return false;
    r.memory_exceeded = memory_exceeded;
    if (!keepable(r, timeout)) return false;
    // Each size against what is left, so that no sum of sizes can wrap around.
    size_t at = nl + 1;
    auto take = [&](size_t n, std::string &to) {
        if (n > data.size() - at) return false;
        to.assign(data, at, n);
        at += n;
        return true;
    };
    if (!take(nout, r.out) || !take(nerr, r.err)) return false;
    for (auto &sz : sizes) {
        std::string name, body;
        if (!take(sz.first, name) || !take(sz.second, body) || !plain(name)) return false;
        if (!files.emplace(std::move(name), std::move(body)).second) return false;
    }
    return at == data.size();
}

const std::string record_tag = "rec1";

// A record: its tag, a hash of every byte after it, its kind and key, a newline, its data.
std::string encode_record(const std::string &kind, const std::string &key, const std::string &data) {
    std::string rest = kind + " " + key + "\n" + data;
    return record_tag + " " + hex_of(XXH3_128bits(rest.data(), rest.size())) + " " + rest;
}

bool decode_record(const std::string &entry, const std::string &kind, const std::string &key, std::string &data) {
    const size_t hash_at = record_tag.size() + 1, rest_at = hash_at + 33;
    if (entry.size() < rest_at || entry.compare(0, hash_at, record_tag + " ") != 0 || entry[rest_at - 1] != ' ') return false;
    if (entry.compare(hash_at, 32, hex_of(XXH3_128bits(entry.data() + rest_at, entry.size() - rest_at))) != 0) return false;
    std::string head = kind + " " + key + "\n";
    if (entry.compare(rest_at, head.size(), head) != 0) return false;
    data.assign(entry, rest_at + head.size(), std::string::npos);
    return true;
}

bool hex_name(const char *s, size_t n) {
    size_t i = 0;
    for (; s[i]; ++i)
        if (i == n || !((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f'))) return false;
    return i == n;
}

}  // namespace

std::string RunCache::file_hash(const std::string &path) {
    return hash_of(read_file(path));
}

std::string RunCache::key(const RunRequest &req, const std::string &produced) {
    Hasher h;
    std::string program;
    {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = programs_.find(req.path);
        if (it != programs_.end()) program = it->second;
    }
    if (program.empty()) {
        program = file_hash(req.path);
        std::lock_guard<std::mutex> lock(mu_);
        programs_[req.path] = program;
    }
    h.add(program);
    for (auto &p : req.starts) h.add("starts " + file_hash(p));
    for (auto &e : req.env) h.add("env " + e);
    h.add(req.argv0);
    // A file argument counts by its content, a folder not at all: scratch paths differ each run.
    for (auto &a : req.args) {
        if (!produced.empty() && a.rfind(produced, 0) == 0) h.add("produced " + a.substr(produced.size()));
        else if (is_file(a)) h.add("file " + file_hash(a));
        else if (is_dir(a)) h.add("folder");
        else h.add("word " + a);
    }
    h.add(req.input_file.empty() ? req.input : read_file(req.input_file));
    if (!req.cwd.empty())
        for (auto &f : files_of(req.cwd)) h.add(f.first + "\n" + hash_of(f.second));
    h.add(std::to_string(req.timeout) + " " + std::to_string(req.max_output) + " " + std::to_string(req.cpu_limit) + " " +
          std::to_string(req.memory));
    return h.hex();
}

CachedRun RunCache::run(const RunRequest &req, const std::string &produced) {
    CachedRun c;
    std::string path;
    if (!folder_.empty()) {
        std::string k = key(req, produced);
        path = folder_ + "/" + k.substr(0, 2) + "/" + k;
        // Even with --fresh, a result made earlier in this same command serves: verify asks
        // again for runs that build made a moment before.
        bool made_now;
        {
            std::lock_guard<std::mutex> lock(mu_);
            made_now = made_.count(k) > 0;
        }
        if ((!fresh_ || made_now) && take(path, req.timeout, produced, c.result)) {
            c.reused = !made_now;
            ++(made_now ? runs_ : reused_);
            return c;
        }
        c.result = run_process(req);
        ++runs_;
        if (keep(path, req.timeout, produced, c.result)) {
            std::lock_guard<std::mutex> lock(mu_);
            made_.insert(k);
        }
        return c;
    }
    c.result = run_process(req);
    ++runs_;
    return c;
}

// The kept result at `path`, its files written back into `produced`. A bad entry is removed;
// a missing one is no fault.
bool RunCache::take(const std::string &path, double timeout, const std::string &produced, RunResult &r) {
    std::string data;
    Read got = Read::bad;
    Files files;
    try {
        got = read_plain_file(path, data);
        if (got == Read::ok && (!decode(data, timeout, r, files) || (produced.empty() && !files.empty()))) got = Read::bad;
    } catch (const std::exception &) {  // a size no entry of ours has
    }
    if (got == Read::none) return false;
    if (got == Read::bad) {
        std::remove(path.c_str());  // a file, a link or an empty folder; another run may be first
        return false;
    }
    for (auto &f : files) put_back(produced, f.first, f.second);
    utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);  // its last use, for the bound
    return true;
}

// At best effort: a result that cannot be kept is made again next time. True when it is kept.
bool RunCache::keep(const std::string &path, double timeout, const std::string &produced, const RunResult &r) {
    Files files;
    if (!keepable(r, timeout) || (!produced.empty() && !produced_files(produced, files))) return false;
    try {
        make_dirs(fs::path(path).parent_path().string());
        write_atomic(path, encode(r, files));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::string RunCache::key_of(const std::vector<std::string> &parts) {
    Hasher h;
    for (auto &p : parts) h.add(p);
    return h.hex();
}

bool RunCache::take_record(const std::string &kind, const std::string &key, std::string &data) {
    if (folder_.empty() || fresh_ || !hex_name(key.c_str(), 32)) return false;
    std::string path = folder_ + "/" + key.substr(0, 2) + "/" + key, entry;
    Read got = Read::bad;
    try {
        got = read_plain_file(path, entry);
    } catch (const std::exception &) {
    }
    if (got == Read::none) return false;
    if (got == Read::bad || !decode_record(entry, kind, key, data)) {
        std::remove(path.c_str());
        return false;
    }
    utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    return true;
}

bool RunCache::keep_record(const std::string &kind, const std::string &key, const std::string &data) {
    if (folder_.empty() || !hex_name(key.c_str(), 32)) return false;
    std::string path = folder_ + "/" + key.substr(0, 2) + "/" + key;
    try {
        make_dirs(fs::path(path).parent_path().string());
        write_atomic(path, encode_record(kind, key, data));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

RunCache::~RunCache() {
    if (folder_.empty()) return;
    try {
        trim();
    } catch (const std::exception &) {
    }
}

// Least recently used first, until the entries hold at most 90% of the bound. Only files named
// as entries are counted or removed (32 hex digits, in the folder of their first two), never
// through a link; whatever else lies in the store is left alone.
void RunCache::trim() {
    struct Entry {
        timespec used;
        uint64_t size;
        std::string path;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    std::unique_ptr<DIR, int (*)(DIR *)> top(opendir(folder_.c_str()), closedir);
    if (!top) return;
    while (dirent *d = readdir(top.get())) {
        std::string sub = folder_ + "/" + d->d_name;
        struct stat st;
        if (!hex_name(d->d_name, 2) || lstat(sub.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        std::unique_ptr<DIR, int (*)(DIR *)> in(opendir(sub.c_str()), closedir);
        if (!in) continue;
        while (dirent *e = readdir(in.get())) {
            std::string path = sub + "/" + e->d_name;
            if (!hex_name(e->d_name, 32) || std::strncmp(e->d_name, d->d_name, 2) != 0 ||
                lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            entries.push_back({st.st_mtim, static_cast<uint64_t>(st.st_size), path});
            total += static_cast<uint64_t>(st.st_size);
        }
    }
    if (total <= bound_) return;
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.used.tv_sec != b.used.tv_sec) return a.used.tv_sec < b.used.tv_sec;
        if (a.used.tv_nsec != b.used.tv_nsec) return a.used.tv_nsec < b.used.tv_nsec;
        return a.path < b.path;
    });
    const uint64_t goal = bound_ - bound_ / 10;
    for (auto &e : entries) {
        if (total <= goal) break;
        if (unlink(e.path.c_str()) == 0 || errno == ENOENT) total -= e.size;
    }
}
