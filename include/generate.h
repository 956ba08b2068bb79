// What the generators of the problems share: a seeded random stream that gives the same
// numbers on every platform and library (std:: distributions do not), and a seed made from a
// text, so that a plan names each test's seed in words and adding a test never shifts another.
// docs/problem-folder.md lists every helper in one line each.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// FNV-1a of a text: the seed that a `--seed TEXT` argument names.
inline uint64_t seed_of(const std::string &text) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// splitmix64.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    // The stream's next number, any of the 2^64.
    uint64_t next() {
        uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi], both ends included (lo <= hi); the modulo bias is irrelevant for test
    // data and keeps it portable. The width is taken in unsigned arithmetic, where the whole
    // 64-bit span wraps to 0: that span is every value next() gives, so it is next() itself.
    int64_t range(int64_t lo, int64_t hi) {
        uint64_t width = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
        if (width == 0) return static_cast<int64_t>(next());
        return static_cast<int64_t>(static_cast<uint64_t>(lo) + next() % width);
    }

private:
    uint64_t s_;
};

// Fisher-Yates over the stream: the same order on every platform (std::shuffle's is not fixed).
template <class T> void shuffle(Rng &rng, std::vector<T> &v) {
    for (size_t i = v.size(); i > 1; --i) {
        size_t j = static_cast<size_t>(rng.range(0, static_cast<int64_t>(i) - 1));
        T kept = std::move(v[i - 1]);
        v[i - 1] = std::move(v[j]);
        v[j] = std::move(kept);
    }
}

// A generator's refusal of its arguments: one line on stderr, exit 2.
[[noreturn]] inline void generator_refuse(const char *tool, const std::string &why) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
    std::exit(2);
}

// The end of a generator's run: status 0 only when all it wrote reached its standard output.
inline int generator_done(const char *tool) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) generator_refuse(tool, "cannot write its output");
    return 0;
}

// A whole-number argument in lo..hi, both ends included: digits with an optional '-', nothing
// around them; anything else is refused.
inline long long generator_number(const char *tool, const char *what, const char *text, long long lo, long long hi) {
    char *end = nullptr;
    const char *digits = text[0] == '-' ? text + 1 : text;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // Past 64 bits strtoll gives its extreme, which a range up to that extreme would let through.
    if (*digits < '0' || *digits > '9' || *end || errno == ERANGE || v < lo || v > hi)
        generator_refuse(tool, std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                                   std::to_string(hi) + ", not '" + text + "'");
    return v;
}

// The "--NAME VALUE" pairs of a generator's command line, from argv[first] on (after the
// subcommand word when there is one). Read the way a validator reads its input: each getter
// names one option and its limits, then end() refuses any option no getter asked for, so a
// generator's options read as one list in its main. Refusals go through generator_refuse.
struct Options {
    const char *tool;
    std::string command;                       // the subcommand word, empty when there is none
    std::map<std::string, std::string> given;  // NAME -> VALUE
    std::set<std::string> asked;

    Options(const char *tool_, int argc, char **argv, int first) : tool(tool_), command(first > 1 ? argv[1] : "") {
        for (int i = first; i < argc; i += 2) {
            std::string arg = argv[i];
            if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) generator_refuse(tool, "unexpected argument '" + arg + "'");
            if (i + 1 == argc) generator_refuse(tool, arg + " needs a value");
            if (!given.emplace(arg.substr(2), argv[i + 1]).second) generator_refuse(tool, arg + " given twice");
        }
    }

    // The value of --NAME; without one, `fallback` as if given, and nullptr makes it required.
    std::string text(const std::string &name, const char *fallback = nullptr) {
        asked.insert(name);
        auto it = given.find(name);
        if (it != given.end()) return it->second;
        if (!fallback) generator_refuse(tool, (command.empty() ? "" : command + " ") + "needs --" + name);
        return fallback;
    }

    long long number(const std::string &name, long long lo, long long hi, const char *fallback = nullptr) {
        return generator_number(tool, ("--" + name).c_str(), text(name, fallback).c_str(), lo, hi);
    }

    void end() const {
        for (auto &g : given)
            if (!asked.count(g.first)) generator_refuse(tool, (command.empty() ? "" : command + " ") + "takes no --" + g.first);
    }
};
