// The commands of problemset, in one list: each one's name, summary, the exit statuses its help
// states, its options, what it needs resolved and its run function. Parsing, dispatch, --help,
// the man page (through --commands), the bash completion's test and the JSON files that
// problemset may replace all come from this list.
#pragma once

#include "core/resolve.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

// What the options give as text, read into their values once the line is parsed.
struct Texts {
    std::string problems, format, progress, shard, out;
    CLI::Option *seed = nullptr;
};

struct Command {
    std::string name;     // as typed after problemset: "mutants merge" for one under another
    std::string summary;
    std::string ok, failed;  // what exit statuses 0 and 1 mean
    bool shared = true;   // takes the options that every command takes (--tools, --source, ...)
    Needs needs;
    // Adds its own options in the order its help lists them.
    std::function<void(CLI::App &, Options &, Texts &)> options;
    int (*run)(const Context &);
};

// Adds the options that every command takes but new and mutants merge.
void shared_options(CLI::App &c, Options &o, Texts &t);

// In the order the top --help lists them; a command under another comes after it.
const std::vector<Command> &commands();

// The command line read: the options, --out as given, and the command chosen.
struct Parsed {
    Options opt;
    std::string out;
    const Command *command = nullptr;
};
Parsed parse(int argc, char **argv);

// K/N of --shard: whole numbers, 1 <= K <= N <= 1000.
bool read_shard(const std::string &text, unsigned &k, unsigned &n);
