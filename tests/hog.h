// A test program that doubles as a program that holds memory: started with the variable `env`
// set to N, it holds N MiB, touched, a moment, then ends with status 0 before any test runs.
#pragma once

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

inline bool hold_memory_when_asked(const char *env) {
    const char *n = std::getenv(env);
    if (!n) return false;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < std::atoi(n); ++i) {
        blocks.emplace_back(new char[1 << 20]);
        std::memset(blocks.back().get(), 1, 1 << 20);
    }
    // Held long enough that a reading taken every few milliseconds sees all of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::_Exit(0);
}
