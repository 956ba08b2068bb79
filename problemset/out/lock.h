// The right to write an output folder: an flock on DIR/.lock, which holds the holder's pid
// until it lets go cleanly. The kernel drops the lock of a holder that dies, however it dies.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

class OutputLock {
public:
    OutputLock() = default;
    OutputLock(OutputLock &&other) noexcept;
    OutputLock &operator=(OutputLock &&other) noexcept;
    ~OutputLock();

private:
    friend OutputLock lock_output(const std::string &dir);
    int fd_ = -1;
};

// What the layer that runs programs does around the lock, set once at the command's start
// (the lock cannot know the programs): `waiting` is called while another command holds it and
// may throw to stop waiting; `taken` gets the folder's "device:inode" and, when the last holder
// died holding it, that holder's pid (else 0), to end what it left running.
struct LockHooks {
    std::function<void()> waiting;
    std::function<void(const std::string &folder, pid_t dead)> taken;
};
void set_lock_hooks(LockHooks hooks);

// Takes DIR's lock, waiting (and saying so once on stderr) while another command holds it.
// DIR/.lock is opened only as a regular file of its own, never through a link. When the last
// holder died holding it, first ends the programs it left running (the `taken` hook) and
// removes the scratch it left (remove_left_scratch in output.h).
OutputLock lock_output(const std::string &dir);
