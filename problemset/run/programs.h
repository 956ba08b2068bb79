// Compiled programs kept from one command to the next: a folder per key (a hash of the source,
// the compiler and its flags, the headers) under the store, made aside and renamed whole, with
// a record of its files' hash written last, so that a folder that a killed command left half
// made, or that was damaged since, is never used.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class ProgramStore {
public:
    // An empty folder keeps nothing past the command: programs are made in a scratch folder of
    // the system's, removed when the store goes. `fresh` makes every program anew. When the
    // store goes, the least recently used folders are removed until at most 90% of `bound`
    // bytes are kept, if more are.
    ProgramStore(std::string folder, bool fresh, uint64_t bound = uint64_t(1) << 30);
    ~ProgramStore();
    ProgramStore(const ProgramStore &) = delete;
    ProgramStore &operator=(const ProgramStore &) = delete;

    // The folder of `key` (32 hex digits), made by `fill` when it is not kept whole. `fill`
    // writes into the empty folder it is given and returns whether it made the program; when
    // it did not, nothing is kept and "" is returned.
    std::string get(const std::string &key, const std::function<bool(const std::string &dir)> &fill);

private:
    bool whole(const std::string &dir);
    void trim();

    std::string folder_;
    bool fresh_, scratch_;
    uint64_t bound_;
    std::mutex mu_;
    std::set<std::string> used_, made_;  // keys asked for, and those this command made
    std::map<std::string, std::shared_ptr<std::mutex>> making_;  // one maker a key at a time
};
