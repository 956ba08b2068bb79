/*
 * Reads and writes files, runs tasks on several threads and turns text into what messages and
 * tables show. File contents pass through whole, as byte strings. Output is prepared under a name
 * beside its target and then renamed into place, so both stay on one file system. Failures of the
 * file helpers leave as runtime_error exceptions, and a failure inside a pooled task reaches the
 * caller only after every thread has been joined.
 */
#include "common.h"

#include <algorithm>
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

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// lstat does not follow a link, and any failure of it, such as a folder that may not be searched,
// counts as absence.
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
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also flushes the buffer, so a full disk may show only here.
    ok = (std::fclose(f) == 0) && ok;
    // The mode is set before the rename, so the file never stands under its final name with other
    // permissions.
    if (ok) ok = chmod(tmp.c_str(), executable ? 0755 : 0644) == 0;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        // Kept before remove, which may change errno.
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
    // Only the unused name is wanted: the folder goes, so that the rename can take its place.
    fs::remove(old);
    fs::rename(final, old);
    fs::rename(fresh, final);
    fs::remove_all(old, ec);
}

// Workers draw indices from one shared counter, so long and short tasks balance out. The mutex
// guards both the first failure and the progress line.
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
                // Tasks already begun on other threads still finish; only the first exception is
                // kept.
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
    // The calling thread is a worker too: 8 jobs for 3 tasks give n = 3, two new threads and the
    // caller. Zero jobs still give one worker.
    unsigned n = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(count)));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(worker);
    worker();
    for (auto &t : threads) t.join();
    if (progress && count) std::fprintf(stderr, "\r\033[K");
    if (failure) std::rethrow_exception(failure);
}

// "a\n\nb" gives "a", "" and "b"; "a" and "a\n" both give one line, and an empty text gives none.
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

std::string first_line(const std::string &s) { return s.substr(0, s.find('\n')); }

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
    // Texts such as "a" and "a\n" are unequal yet split into the same lines.
    if (i == la.size() && i == lb.size()) return "they differ in the final line end";
    return "line " + std::to_string(i + 1) + ": " + name_a + " " + show(la) + ", " + name_b + " " + show(lb);
}

std::string show_command(const std::vector<std::string> &words) {
    std::string s;
    for (auto &w : words) {
        // An empty word must be quoted, or it would vanish from the command.
        bool plain = !w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+") == std::string::npos;
        std::string q = w;
        if (!plain) {
            q = "'";
            // No escape works inside single quotes, so the quote is closed, an escaped one added
            // and a new one opened: it's becomes 'it'\''s'.
            for (char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
            q += "'";
        }
        s += (s.empty() ? "" : " ") + q;
    }
    return s;
}

// Widths count bytes, as printf's padding does, and the result is an int because "%-*s" takes one.
int column_width(const std::vector<std::string> &entries, const std::string &header) {
    size_t width = header.size();
    for (auto &e : entries) width = std::max(width, e.size());
    return static_cast<int>(width);
}

std::string echo(const std::string &s, size_t max) {
    static const char hex[] = "0123456789abcdef";
    std::string e;
    // Unsigned, so that bytes from 0x80 up compare and index hex correctly: 0xe9 gives hex[14] and
    // hex[9], "\xe9".
    for (unsigned char c : s) {
        std::string one(1, static_cast<char>(c));
        if (c == '\n') one = "\\n";
        else if (c == '\t') one = "\\t";
        else if (c == '\r') one = "\\r";
        else if (c == '\\') one = "\\\\";
        else if (c < 0x20 || c >= 0x7f) one = std::string("\\x") + hex[c >> 4] + hex[c & 15];
        // The limit counts escaped characters, and the dots come on top of it.
        if (e.size() + one.size() > max) return e + "...";  // never half an escape
        e += one;
    }
    return e;
}
