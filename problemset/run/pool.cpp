/*
 * Runs queued tasks on a fixed number of workers, the calling thread being one of them. Each
 * task's `work` runs unlocked, in parallel with others; its `then` runs under the scheduler's
 * lock, so these never overlap and may queue further tasks. The first exception stops workers from
 * taking more tasks, and run() rethrows it once every thread has joined.
 */
#include "run/pool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace {

// The scheduler whose lock this thread holds while it runs a task's `then`.
thread_local const Scheduler *locked_by = nullptr;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

Scheduler::Scheduler(unsigned jobs, std::string label, bool progress)
    : jobs_(std::max(1u, jobs)), label_(std::move(label)), progress_(progress), running_(jobs_) {}

void Scheduler::add(double weight, std::function<void()> work, std::function<void()> then, std::string name) {
    auto push = [&] { queue_.push({weight, added_++, std::move(work), std::move(then), std::move(name)}); };
    // A `then` already holds mu_, and locking it again would deadlock. No notify is needed: the
    // worker wakes everyone after the task.
    if (locked_by == this) return push();
    {
        std::lock_guard<std::mutex> lock(mu_);
        push();
    }
    changed_.notify_one();
}

void Scheduler::show(bool force) {
    if (!progress_) return;
    double t = now();
    if (!force && t - shown_ < 0.1) return;
    shown_ = t;
    std::string what;
    for (auto &r : running_)
        if (!r.empty()) what = r;
    if (what.size() > 60) what = what.substr(0, 57) + "...";
    std::fprintf(stderr, "\r\033[K%s %zu/%zu  %.0fs  %s", label_.c_str(), done_, added_, t - start_, what.c_str());
    std::fflush(stderr);
}

void Scheduler::worker(size_t me) {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        // An empty queue is not the end while a task is busy, since that task may still add
        // others.
        changed_.wait(lock, [&] { return failure_ || !queue_.empty() || busy_ == 0; });
        if (failure_ || (queue_.empty() && busy_ == 0)) return;
        Task t = queue_.top();
        queue_.pop();
        ++busy_;
        running_[me] = t.name;
        show(false);
        lock.unlock();
        try {
            t.work();
            lock.lock();
            locked_by = this;
            if (t.then) t.then();
            locked_by = nullptr;
            ++done_;
            running_[me].clear();
            show(false);
        } catch (...) {
            locked_by = nullptr;
            // A throw from `work` arrives unlocked, one from `then` still locked.
            if (!lock.owns_lock()) lock.lock();
            if (!failure_) failure_ = std::current_exception();
        }
        --busy_;
        changed_.notify_all();
    }
}

void Scheduler::run() {
    start_ = now();
    std::vector<std::thread> threads;
    for (size_t t = 1; t < jobs_; ++t) threads.emplace_back(&Scheduler::worker, this, t);
    worker(0);
    for (auto &t : threads) t.join();
    if (progress_ && added_) std::fprintf(stderr, "\r\033[K");
    if (failure_) std::rethrow_exception(failure_);
}

void parallel_for(size_t count, unsigned jobs, const std::function<void(size_t)> &task, bool progress,
                  const std::string &label) {
    // With 8 jobs and 3 items, 3 workers run; a count of 0 gives 0, which the constructor raises
    // to 1.
    Scheduler s(static_cast<unsigned>(std::min<size_t>(jobs, count)), label, progress);
    for (size_t i = 0; i < count; ++i) s.add(0, [&task, i] { task(i); });
    s.run();
}
