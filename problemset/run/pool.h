// The one scheduler of the command's parallel work, and the progress line it draws.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <vector>

// Tasks run on `jobs` threads, the calling one among them (orphaned programs come to the main
// thread, which must be reaping), the heaviest first and, of equal weight, the first added.
// A task's `work` runs unlocked; its `then` runs under the scheduler's lock as the task ends, in
// the order tasks end, and may add tasks, which join the queue at once. The first exception stops
// handing out work; run() rethrows it once the running tasks end. With `progress`, stderr shows
// "<label> done/total  Ns  <a running task's name>", redrawn at most ten times a second.
class Scheduler {
public:
    Scheduler(unsigned jobs, std::string label, bool progress);
    Scheduler(const Scheduler &) = delete;
    Scheduler &operator=(const Scheduler &) = delete;

    void add(double weight, std::function<void()> work, std::function<void()> then = {}, std::string name = "");
    // Until no task is queued or running.
    void run();

private:
    struct Task {
        double weight;
        size_t order;
        std::function<void()> work, then;
        std::string name;
    };
    struct Later {
        bool operator()(const Task &a, const Task &b) const {
            return a.weight != b.weight ? a.weight < b.weight : a.order > b.order;
        }
    };
    void worker(size_t me);
    void show(bool now);  // under the lock

    unsigned jobs_;
    std::string label_;
    bool progress_;
    std::mutex mu_;
    std::condition_variable changed_;
    std::priority_queue<Task, std::vector<Task>, Later> queue_;
    size_t added_ = 0, busy_ = 0, done_ = 0;
    std::exception_ptr failure_;
    std::vector<std::string> running_;
    double start_ = 0, shown_ = -1;
};

// Runs tasks 0..count-1 on `jobs` threads, in order of their index; `label` names the work for
// the progress line.
void parallel_for(size_t count, unsigned jobs, const std::function<void(size_t)> &task, bool progress,
                  const std::string &label);
