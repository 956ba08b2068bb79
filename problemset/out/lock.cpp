/*
 * Serialises commands on one output folder through an advisory flock on a file inside it.
 * lock_output opens and checks the file, polls until it has the lock, reads the pid left in it,
 * passes that to the taken hook and the scratch removal, and then writes its own pid. The
 * descriptor moves into the OutputLock, whose destructor empties the file before closing it, so a
 * pid found under the lock means its writer never got that far.
 */
#include "out/lock.h"

#include "out/output.h"
#include "util/errors.h"
#include "util/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::mutex hooks_mutex;
LockHooks hooks;

}  // namespace

void set_lock_hooks(LockHooks h) {
    std::lock_guard<std::mutex> lock(hooks_mutex);
    hooks = std::move(h);
}

OutputLock::OutputLock(OutputLock &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

// By swapping, a lock this object already held passes to `other` and is let go when that is
// destroyed.
OutputLock &OutputLock::operator=(OutputLock &&other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
}

OutputLock::~OutputLock() {
    if (fd_ < 0) return;
    int emptied = ftruncate(fd_, 0);  // the next command knows that this one ended cleanly
    (void)emptied;
    close(fd_);
}

OutputLock lock_output(const std::string &dir) {
    LockHooks h;
    {
        std::lock_guard<std::mutex> lock(hooks_mutex);
        h = hooks;
    }
    std::string path = dir + "/.lock";
    // A link there would have us truncate whatever it names; a pipe or a device is no lock file.
    auto refuse = [&](mode_t mode) {
        return UsageError("cannot lock the output folder " + dir + ": " + path + " is " + kind_of_file(mode) +
                          ", not a regular file; move it away");
    };
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw refuse(st.st_mode);
    // O_NOFOLLOW turns a link put there since the lstat into ELOOP. O_CLOEXEC keeps programs
    // started later from inheriting the descriptor, which would hold the lock after this command
    // ends.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ELOOP) throw refuse(S_IFLNK);
    if (fd < 0) throw UsageError("cannot lock the output folder " + dir + ": " + strerror(errno));
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) close(fd);
        }
    } closer{fd};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw refuse(st.st_mode);  // put there since the lstat
    // Reads at most 31 bytes into a zeroed buffer, so the text is terminated: "1234\n" gives 1234,
    // an empty file 0.
    auto holder = [fd] {
        char buf[32] = {};
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        return static_cast<pid_t>(n > 0 ? std::atol(buf) : 0);
    };
    bool said = false;
    for (int tries = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw UsageError("cannot lock the output folder " + dir + ": " + strerror(errno));
        pid_t other = holder();
        // A holder writes its pid just after it takes the lock: a moment's wait for it.
        if (!said && (other > 0 || tries >= 10)) {
            std::fflush(stdout);
            std::fprintf(stderr, "problemset: waiting for the command that is writing %s%s\n", dir.c_str(),
                         other > 0 ? (" (pid " + std::to_string(other) + ")").c_str() : "");
            said = true;
        }
        if (h.waiting) h.waiting();
        usleep(20000);
    }
    if (stat(dir.c_str(), &st) != 0)
        throw UsageError("cannot lock the output folder " + dir + ": " + strerror(errno));
    std::string folder = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    // A holder that let go cleanly emptied the file.
    pid_t dead = holder();
    if (h.taken) h.taken(folder, dead);
    if (dead) remove_left_scratch(dir);
    // Written after the cleanup: if this command dies during it, the old pid still stands and the
    // next holder cleans again.
    std::string me = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, me.data(), me.size(), 0) != static_cast<ssize_t>(me.size()))
        throw UsageError("cannot write the lock of the output folder " + dir + ": " + strerror(errno));
    OutputLock lock;
    lock.fd_ = fd;
    closer.fd = -1;
    return lock;
}
