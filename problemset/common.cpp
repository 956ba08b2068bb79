#include "common.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

const std::vector<std::string> all_problems = {"ttt", "walk", "crossing", "tiling", "fact", "quota", "span", "power"};

uint64_t seed_of(const std::string &name, uint64_t base) {
    uint64_t h = 1469598103934665603ULL ^ base;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
    return h;
}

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
    std::string tmp = path + ".tmp-" + std::to_string(getpid());
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + tmp + ": " + strerror(errno));
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok && executable) ok = chmod(tmp.c_str(), 0755) == 0;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + strerror(errno));
    }
}

void make_dirs(const std::string &path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw std::runtime_error("cannot create " + path + ": " + ec.message());
}

void parallel_for(size_t count, unsigned jobs, const std::function<void(size_t)> &task, bool progress,
                  const std::string &label) {
    std::atomic<size_t> next{0}, done{0};
    std::mutex m;
    std::exception_ptr failure;
    auto worker = [&] {
        for (;;) {
            size_t i = next++;
            if (i >= count) return;
            try {
                task(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(m);
                if (!failure) failure = std::current_exception();
                next = count;  // stop handing out work
            }
            size_t d = ++done;
            if (progress) {
                std::lock_guard<std::mutex> lock(m);
                std::fprintf(stderr, "\r%s %zu/%zu", label.c_str(), d, count);
                std::fflush(stderr);
            }
        }
    };
    unsigned n = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(count)));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(worker);
    worker();
    for (auto &t : threads) t.join();
    if (progress && count) std::fprintf(stderr, "\r\033[K");
    if (failure) std::rethrow_exception(failure);
}

std::string json_string(const std::string &s) {
    std::string r = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': r += "\\\""; break;
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\t': r += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                r += buf;
            } else {
                r += static_cast<char>(c);
            }
        }
    }
    return r + "\"";
}

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string shorten(const std::string &s, size_t max) {
    return s.size() <= max ? s : s.substr(0, max) + "...";
}

std::string first_difference(const std::string &a, const std::string &b, const std::string &name_a,
                             const std::string &name_b) {
    if (a == b) return "";
    auto la = split_lines(a), lb = split_lines(b);
    size_t i = 0;
    while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
    auto show = [&](const std::vector<std::string> &l) {
        return i < l.size() ? "'" + shorten(l[i]) + "'" : std::string("(no line)");
    };
    if (i == la.size() && i == lb.size()) return "they differ in the final line end";
    return "line " + std::to_string(i + 1) + ": " + name_a + " " + show(la) + ", " + name_b + " " + show(lb);
}
