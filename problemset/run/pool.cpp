#include "run/pool.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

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
