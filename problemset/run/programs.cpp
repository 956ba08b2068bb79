#include "run/programs.h"

#include "run/cache.h"
#include "util/files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char *const record = ".whole";

bool hex_key(const std::string &s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The hash of a program folder's files, names and bytes, the record left out; "" when it holds
// anything but files and folders.
std::string hash_of_folder(const std::string &dir) {
    std::vector<std::string> parts;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        fs::file_status st = it->symlink_status(ec);
        std::string rel = it->path().lexically_relative(dir).string();
        if (fs::is_directory(st)) continue;
        if (!fs::is_regular_file(st)) return "";
        if (rel == record) continue;
        parts.push_back(rel);
    }
    if (ec) return "";
    std::sort(parts.begin(), parts.end());
    std::vector<std::string> all;
    for (auto &p : parts) {
        all.push_back(p);
        all.push_back(read_file(dir + "/" + p));
    }
    return RunCache::key_of(all);
}

uint64_t size_of_folder(const std::string &dir) {
    uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

}  // namespace

ProgramStore::ProgramStore(std::string folder, bool fresh, uint64_t bound)
    : folder_(std::move(folder)), fresh_(fresh), scratch_(folder_.empty()), bound_(bound) {
    if (scratch_) {
        const char *tmp = std::getenv("TMPDIR");
        std::string base = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/problemset-programs";
        std::string name = scratch_folder_template(base);
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder for the compiled programs in " + base);
        folder_ = name;
    }
}

ProgramStore::~ProgramStore() {
    std::error_code ec;
    if (scratch_) {
        fs::remove_all(folder_, ec);
        return;
    }
    try {
        trim();
    } catch (const std::exception &) {
    }
}

bool ProgramStore::whole(const std::string &dir) {
    std::string kept;
    try {
        if (!fs::is_regular_file(fs::symlink_status(dir + "/" + record))) return false;
        kept = read_file(dir + "/" + record, 64, false);
        return kept == hash_of_folder(dir);
    } catch (const std::exception &) {
        return false;
    }
}

std::string ProgramStore::get(const std::string &key, const std::function<bool(const std::string &)> &fill) {
    if (!hex_key(key)) throw std::logic_error("a program's key is 32 hex digits");
    // Two programs of one source (copies of a problem) share a key: the second waits for the
    // first and takes what it made, never removing it under it.
    std::shared_ptr<std::mutex> maker;
    bool made = false;
    {
        std::lock_guard<std::mutex> lock(mu_);
        used_.insert(key);
        auto &m = making_[key];
        if (!m) m = std::make_shared<std::mutex>();
        maker = m;
    }
    std::lock_guard<std::mutex> one(*maker);
    {
        std::lock_guard<std::mutex> lock(mu_);
        made = made_.count(key) > 0;
    }
    std::string dir = folder_ + "/" + key;
    std::error_code ec;
    if ((!fresh_ || made) && whole(dir)) {
        fs::last_write_time(dir + "/" + record, fs::file_time_type::clock::now(), ec);
        return dir;
    }
    make_dirs(folder_);
    std::string aside_dir = scratch_folder_template(dir);
    if (!mkdtemp(aside_dir.data())) throw std::runtime_error("cannot make a folder in " + folder_);
    try {
        if (!fill(aside_dir)) {
            fs::remove_all(aside_dir, ec);
            return "";
        }
        write_atomic(aside_dir + "/" + record, hash_of_folder(aside_dir));
    } catch (...) {
        fs::remove_all(aside_dir, ec);
        throw;
    }
    // What stands under the key is not whole (or --fresh asked): ours takes its place.
    fs::remove_all(dir, ec);
    fs::rename(aside_dir, dir, ec);
    if (ec) {
        fs::remove_all(aside_dir, ec);
        if (!whole(dir)) throw std::runtime_error("cannot keep a compiled program in " + dir);
    }
    std::lock_guard<std::mutex> lock(mu_);
    made_.insert(key);
    return dir;
}

// Least recently used first; only folders named as keys (or as one made aside for a key) are
// counted or removed, never one this command used, never through a link.
void ProgramStore::trim() {
    struct Entry {
        fs::file_time_type used;
        uint64_t size;
        std::string path;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    std::error_code ec;
    for (auto &e : fs::directory_iterator(folder_, ec)) {
        std::string name = e.path().filename().string();
        // A folder that a killed command was making: one command at a time holds the store.
        if (hex_key(scratch_folder_base(name)) && e.is_directory(ec) && !e.is_symlink(ec)) {
            fs::remove_all(e.path(), ec);
            continue;
        }
        if (!hex_key(name) || !e.is_directory(ec) || e.is_symlink(ec)) continue;
        uint64_t size = size_of_folder(e.path().string());
        total += size;
        if (used_.count(name)) continue;
        entries.push_back({fs::last_write_time(e.path() / record, ec), size, e.path().string()});
    }
    if (total <= bound_) return;
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.used < b.used; });
    for (auto &e : entries) {
        if (total <= bound_ / 10 * 9) break;
        fs::remove_all(e.path, ec);
        total -= e.size;
    }
}
