// The scheduler in process: every task once, the heaviest first, what follows from a task queued
// as it ends, conclusions one at a time, and the first failure ending the run.
#include "run/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(Scheduler, RunsEveryTaskOnceOnAnyNumberOfThreads) {
    for (unsigned jobs : {0u, 1u, 2u, 8u, 64u})
        for (size_t count : {0u, 1u, 7u, 500u}) {
            SCOPED_TRACE(std::to_string(jobs) + " jobs, " + std::to_string(count) + " tasks");
            std::vector<std::atomic<int>> ran(count);
            parallel_for(count, jobs, [&](size_t i) { ++ran[i]; }, false, "");
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(ran[i], 1) << i;
        }
}

// On one thread the order is the queue's own: by weight, then as added; a task added by a
// conclusion runs in its place among those still queued.
TEST(Scheduler, TakesTheHeaviestFirstThenTheFirstAdded) {
    Scheduler s(1, "", false);
    std::vector<std::string> order;
    auto task = [&](double weight, std::string name, std::function<void()> then = {}) {
        s.add(weight, [&order, name] { order.push_back(name); }, then, name);
    };
    task(1, "light");
    task(5, "heavy");
    task(1, "light too");
    task(3, "middle", [&] { task(4, "follows middle"); task(0, "follows last"); });
    s.run();
    EXPECT_EQ(order, (std::vector<std::string>{"heavy", "middle", "follows middle", "light", "light too", "follows last"}));
}

// Conclusions never overlap, and every task a conclusion adds runs before run() returns.
TEST(Scheduler, ConcludesOneTaskAtATime) {
    Scheduler s(8, "", false);
    int concluding = 0, most = 0, concluded = 0;  // under the scheduler's lock alone
    std::function<void(int)> spawn = [&](int depth) {
        s.add(depth, [] {}, [&, depth] {
            most = std::max(most, ++concluding);
            if (depth > 0)
                for (int k = 0; k < 3; ++k) spawn(depth - 1);
            ++concluded;
            --concluding;
        });
    };
    spawn(5);
    s.run();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(concluded, 1 + 3 + 9 + 27 + 81 + 243);
}

TEST(Scheduler, TheFirstFailureStopsHandingOutWorkAndIsThrown) {
    for (bool in_then : {false, true}) {
        SCOPED_TRACE(in_then ? "in a conclusion" : "in a task");
        Scheduler s(1, "", false);
        std::vector<int> ran;
        for (int i = 0; i < 5; ++i)
            s.add(-i, [&ran, i, in_then] {
                ran.push_back(i);
                if (i == 2 && !in_then) throw std::runtime_error("task 2 failed");
            }, [i, in_then] {
                if (i == 2 && in_then) throw std::runtime_error("task 2 failed");
            });
        try {
            s.run();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "task 2 failed");
        }
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    }
}

}  // namespace
