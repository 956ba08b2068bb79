#include "util/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool file_exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void write_atomic(const std::string &path, const std::string &data, bool executable) {
    std::string tmp = path + ".tmp-" + std::to_string(getpid()) + "-" +
                      std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()) % 100000);
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + tmp + ": " + strerror(errno));
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = chmod(tmp.c_str(), executable ? 0755 : 0644) == 0;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + strerror(e));
    }
}

void make_dirs(const std::string &path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw std::runtime_error("cannot create " + path + ": " + ec.message());
}

std::string aside(const std::string &path) {
    std::string t = path + ".new-XXXXXX";
    if (!mkdtemp(t.data())) throw std::runtime_error("cannot create a folder beside " + path + ": " + strerror(errno));
    chmod(t.c_str(), 0755);  // a package folder as any other, not private
    return t;
}

void replace_folder(const std::string &fresh, const std::string &final) {
    std::error_code ec;
    if (!fs::exists(final, ec)) {
        fs::rename(fresh, final);
        return;
    }
    std::string old = aside(final);
    fs::remove(old);
    fs::rename(final, old);
    fs::rename(fresh, final);
    fs::remove_all(old, ec);
}
