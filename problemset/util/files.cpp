/*
 * Reads whole regular files up to a size bound, and puts new files and folders in place by
 * renaming them from a temporary name beside the target. `aside` makes the folder to build in, and
 * `replace_folder` can then move it to its final path. UsageError marks an input refused for its
 * kind or size; a failed system call gives another std::runtime_error.
 */
#include "util/files.h"

#include "util/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A regular file would fall through to the last answer, so callers test for one first.
const char *kind_of_file(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a link";
    return "a special file";
}

// O_NONBLOCK: a named pipe with no writer opens at once instead of holding the command, and
// fstat then refuses it.
std::string read_file(const std::string &path, size_t max, bool follow) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0 && errno == ELOOP && !follow) throw UsageError(path + " is a link, not a regular file");
    if (fd < 0) throw std::runtime_error("cannot read " + path + ": " + strerror(errno));
    // Closes the descriptor on every way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0) throw std::runtime_error("cannot read " + path + ": " + strerror(errno));
    if (!S_ISREG(st.st_mode)) throw UsageError(path + " is " + kind_of_file(st.st_mode) + ", not a regular file");
    // The size may grow while it is read: the bound holds for what is read, not only the stat.
    auto too_large = [&] { return UsageError(path + " is larger than " + std::to_string(max) + " bytes, more than problemset reads"); };
    if (static_cast<unsigned long long>(st.st_size) > max) throw too_large();
    std::string data(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    for (;;) {
        if (got == data.size()) {
            if (data.size() > max) throw too_large();
            // The buffer may reach one byte past `max`, so that growth beyond the bound shows. A
            // file of stated size 10 is read, the buffer grows to 4096, and the next read returns
            // 0 and ends the loop.
            data.resize(std::min(max + 1, std::max<size_t>(data.size() * 2, 4096)));
        }
        ssize_t n = read(fd, &data[got], data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot read " + path + ": " + strerror(errno));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > max) throw too_large();
    data.resize(got);
    return data;
}

bool file_exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void write_atomic(const std::string &path, const std::string &data, bool executable) {
    std::string tmp = scratch_file(path);
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + tmp + ": " + strerror(errno));
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closing flushes the buffer, so a full disk may show only here; it comes first in the
    // expression to run even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = chmod(tmp.c_str(), executable ? 0755 : 0644) == 0;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        // Removing the temporary file may change errno, so the cause is saved first.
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
    std::string t = scratch_folder_template(path);
    // mkdtemp writes the name it chose into `t` itself.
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
    // The empty folder served only to obtain an unused name, which the old folder now takes.
    fs::remove(old);
    fs::rename(final, old);
    fs::rename(fresh, final);
    // The old folder goes last, once the new one is in place; a failure to delete it is ignored.
    fs::remove_all(old, ec);
}
