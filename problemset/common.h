// Small shared pieces of the command: its refusals, file helpers, a pool of worker threads and
// the comparison of two outputs.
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

// A refusal of a plan or another file of a problem folder; also status 2.
struct PlanError : UsageError {
    using UsageError::UsageError;
};

std::string read_file(const std::string &path);
bool file_exists(const std::string &path);  // also a dangling link
// Writes under a temporary name in the same folder, then renames: never a half-written file.
void write_atomic(const std::string &path, const std::string &data, bool executable = false);
void make_dirs(const std::string &path);
// A fresh empty folder beside `path` whose name starts with `path`'s, for writing aside.
std::string aside(const std::string &path);
// Puts `fresh` where `final` stands, in one rename where the system allows it.
void replace_folder(const std::string &fresh, const std::string &final);

// Runs tasks 0..count-1 on `jobs` threads; `label` names the work for the progress line.
void parallel_for(size_t count, unsigned jobs, const std::function<void(size_t)> &task, bool progress,
                  const std::string &label);

// Lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string &text);
std::string first_line(const std::string &s);
// Where two outputs first differ: "line N: a 'x', b 'y'", or "" when equal.
std::string first_difference(const std::string &a, const std::string &b, const std::string &name_a,
                             const std::string &name_b);
std::string shorten(const std::string &s, size_t max = 80);
// The width of a table's column: its longest entry's, and at least its header's.
int column_width(const std::vector<std::string> &entries, const std::string &header = "");
// A command as a shell would show it, each word quoted where needed.
std::string show_command(const std::vector<std::string> &words);
// Text of a file or a folder as a refusal shows it: cut at `max` characters, every byte outside
// printable ASCII escaped (\n, \t, \r, \xNN) and backslashes doubled, so it stays one line.
std::string echo(const std::string &s, size_t max = 80);
