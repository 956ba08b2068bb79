// Small shared pieces: the command's options, a portable seeded generator, file helpers,
// a pool of worker threads and JSON text.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A refusal of bad use: main prints "problemset: what" and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string command;
    std::string out = "problemset-out";
    std::string tools;   // folder of the tools
    std::string source;  // the project's source tree
    std::vector<std::string> problems;  // all when empty
    std::string json;
    unsigned jobs = 1;
    double seconds = 10;
    uint64_t seed = 0;
    bool seed_given = false;
    long rounds = -1;  // stress: stop after this many rounds instead of at the time limit
    double timeout = 120;
    bool progress = false;  // standard error is a terminal
};

// splitmix64: the same numbers on every platform and library, unlike std:: distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi]; the modulo bias is irrelevant for test data and keeps it portable.
    int64_t range(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }

private:
    uint64_t s_;
};

// A seed for one part of the data, derived from a fixed name so that adding a part never
// shifts the numbers of another.
uint64_t seed_of(const std::string &name, uint64_t base = 0);

std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
// Writes under a temporary name in the same folder, then renames: never a half-written file.
void write_atomic(const std::string &path, const std::string &data, bool executable = false);
void make_dirs(const std::string &path);

// Runs tasks 0..count-1 on `jobs` threads; `label` names the work for the progress line.
void parallel_for(size_t count, unsigned jobs, const std::function<void(size_t)> &task, bool progress,
                  const std::string &label);

std::string json_string(const std::string &s);

// Lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string &text);
// Where two outputs first differ: "line N: 'a' vs 'b'", or "" when equal.
std::string first_difference(const std::string &a, const std::string &b, const std::string &name_a,
                             const std::string &name_b);
std::string shorten(const std::string &s, size_t max = 80);

extern const std::vector<std::string> all_problems;
