/*
 * Keeps the results of program runs on disk and gives one back when the same run is asked for
 * again. run() has key() hash what the request feeds the program and looks for a file of that
 * name; if decode accepts it, the program is not started. Otherwise the program runs, and encode
 * stores its outcome with the files found in the produced folder. The key must be taken before the
 * run, which may change those inputs, and encode and decode must agree on one layout.
 */
#include "cache.h"

#include "common.h"

#include <xxhash.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class Hasher {
public:
    Hasher() : s_(XXH3_createState()) { XXH3_128bits_reset(s_); }
    ~Hasher() { XXH3_freeState(s_); }
    Hasher(const Hasher &) = delete;
    Hasher &operator=(const Hasher &) = delete;
    // Each part with its length, so that parts never run into each other.
    void add(const std::string &part) {
        // Without the length, "ab" then "c" would feed the same bytes as "a" then "bc"; with it
        // the hash sees 2, ab, 1, c against 1, a, 2, bc.
        uint64_t n = part.size();
        XXH3_128bits_update(s_, &n, sizeof n);
        XXH3_128bits_update(s_, part.data(), part.size());
    }
    std::string hex() const {
        XXH128_hash_t h = XXH3_128bits_digest(s_);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(h.high64),
                      static_cast<unsigned long long>(h.low64));
        return buf;
    }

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

// Subfolders are skipped, and a missing folder makes directory_iterator throw. The map sorts by
// name, so key() does not depend on the order in which the disk lists the files.
std::map<std::string, std::string> files_of(const std::string &dir) {
    std::map<std::string, std::string> files;
    for (auto &e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path().string());
    return files;
}

// One kept result: a line of numbers, then the byte strings it counts.
std::string encode(const RunResult &r, const std::map<std::string, std::string> &files) {
    std::ostringstream s;
    char cpu[32];
    std::snprintf(cpu, sizeof cpu, "%.6f", r.cpu);
    s << "run1 " << r.status << " " << r.signal << " " << r.timed_out << " " << r.flooded << " " << cpu << " "
      << r.out.size() << " " << r.err.size() << " " << files.size();
    for (auto &f : files) s << " " << f.first.size() << " " << f.second.size();
    s << "\n" << r.out << r.err;
    for (auto &f : files) s << f.first << f.second;
    return s.str();
}

bool decode(const std::string &data, RunResult &r, std::map<std::string, std::string> &files) {
    size_t nl = data.find('\n');
    if (nl == std::string::npos) return false;
    std::istringstream head(data.substr(0, nl));
    std::string tag;
    size_t nout = 0, nerr = 0, nfiles = 0;
    head >> tag >> r.status >> r.signal >> r.timed_out >> r.flooded >> r.cpu >> nout >> nerr >> nfiles;
    // The count is capped before it sizes the vector, so a damaged header cannot ask for huge
    // memory. A false return may leave r partly filled; run() then replaces it whole.
    if (!head || tag != "run1" || nfiles > 1000) return false;
    std::vector<std::pair<size_t, size_t>> sizes(nfiles);
    for (auto &sz : sizes) head >> sz.first >> sz.second;
    if (!head) return false;
    size_t at = nl + 1, total = nout + nerr;
    for (auto &sz : sizes) total += sz.first + sz.second;
    if (data.size() - at != total) return false;
    r.out = data.substr(at, nout);
    r.err = data.substr(at + nout, nerr);
    at += nout + nerr;
    for (auto &sz : sizes) {
        files[data.substr(at, sz.first)] = data.substr(at + sz.first, sz.second);
        at += sz.first + sz.second;
    }
    return true;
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
    // Hashing is done outside the lock, so other threads need not wait for the read; two may hash
    // one program at once, and the later store wins. Later keys use the remembered hash without
    // reading the file again.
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
        // This comes before is_file, so a path under produced counts by the rest of its name, not
        // its content: with produced "/tmp/a", the argument "/tmp/a/out" adds "produced /out", the
        // same for the next scratch folder.
        if (!produced.empty() && a.rfind(produced, 0) == 0) h.add("produced " + a.substr(produced.size()));
        else if (is_file(a)) h.add("file " + file_hash(a));
        else if (is_dir(a)) h.add("folder");
        else h.add("word " + a);
    }
    h.add(req.input_file.empty() ? req.input : read_file(req.input_file));
    if (!req.cwd.empty())
        for (auto &f : files_of(req.cwd)) h.add(f.first + "\n" + hash_of(f.second));
    h.add(std::to_string(req.timeout) + " " + std::to_string(req.max_output));
    return h.hex();
}

CachedRun RunCache::run(const RunRequest &req, const std::string &produced) {
    CachedRun c;
    std::string path;
    if (!folder_.empty()) {
        std::string k = key(req, produced);
        path = folder_ + "/" + k.substr(0, 2) + "/" + k;
        std::map<std::string, std::string> files;
        // fresh_ skips only the look-up; the new result is still written below, over the kept one.
        if (!fresh_ && file_exists(path) && decode(read_file(path), c.result, files)) {
            if (!produced.empty())
                for (auto &f : files) write_atomic(produced + "/" + f.first, f.second);
            c.reused = true;
            ++reused_;
            return c;
        }
    }
    c.result = run_process(req);
    ++runs_;
    // An empty path means that nothing is kept. A program that did not start is not kept either,
    // so the next call tries it again.
    if (!path.empty() && c.result.started) {
        std::map<std::string, std::string> files;
        if (!produced.empty()) files = files_of(produced);
        make_dirs(fs::path(path).parent_path().string());
        write_atomic(path, encode(c.result, files));
    }
    return c;
}
