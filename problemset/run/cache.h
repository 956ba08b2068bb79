// Runs kept from one command to the next: a result is stored under a hash of everything that
// produced it (the program's bytes, its arguments, its standard input, the files its arguments
// name and those of its working folder), so a changed tool or test is always run again and a
// stale result is never used. An entry carries a hash of its own bytes: a damaged one is thrown
// away and the run made again. Only what the program did is kept, never how it was stopped.
#pragma once

#include "run/process.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct CachedRun {
    RunResult result;
    bool reused = false;
};

class RunCache {
public:
    // An empty folder keeps nothing; `fresh` ignores what is kept but still keeps new results.
    // When the cache goes, the least recently used entries are removed until the store holds
    // at most 90% of `bound` bytes, if it holds more than `bound`.
    RunCache(std::string folder, bool fresh, uint64_t bound = uint64_t(1) << 30)
        : folder_(std::move(folder)), fresh_(fresh), bound_(bound) {}
    ~RunCache();
    RunCache(const RunCache &) = delete;
    RunCache &operator=(const RunCache &) = delete;

    // Runs `req` unless its result is kept. Files the run writes into `produced` (a folder) are
    // part of the result: kept with it and written back when it is reused.
    CachedRun run(const RunRequest &req, const std::string &produced = "");

    size_t runs() const { return runs_; }

    // Records that another command keeps beside the runs (the mutation analysis's results),
    // under a key it makes with key_of. Each is checked as a run's entry is: one that is damaged,
    // truncated, of another kind or filed under another key is removed, and read as none.
    static std::string key_of(const std::vector<std::string> &parts);
    bool take_record(const std::string &kind, const std::string &key, std::string &data);
    bool keep_record(const std::string &kind, const std::string &key, const std::string &data);
    bool fresh() const { return fresh_; }
    size_t reused() const { return reused_; }

private:
    std::string key(const RunRequest &req, const std::string &produced);
    std::string file_hash(const std::string &path);
    bool take(const std::string &path, double timeout, const std::string &produced, RunResult &r);
    bool keep(const std::string &path, double timeout, const std::string &produced, const RunResult &r);
    void trim();

    std::string folder_;
    bool fresh_;
    uint64_t bound_;
    std::mutex mu_;
    std::set<std::string> made_;  // keys of the results this command made and kept
    std::map<std::string, std::string> programs_;  // program path -> hash of its bytes, per command
    std::atomic<size_t> runs_{0}, reused_{0};
};
