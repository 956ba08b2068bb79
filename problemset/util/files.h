// Files and folders as the command reads and writes them.
#pragma once

#include "util/scratch.h"

#include <cstddef>
#include <string>

// The most a file is read whole: far past any test, program or report of a set, and far below
// what would exhaust the machine's memory.
const size_t default_read_bound = size_t(256) << 20;

// A regular file's bytes. A pipe, a device, a folder or a file past `max` bytes is refused
// (UsageError) without waiting on it; `follow` false refuses a link too. A file that cannot be
// opened throws std::runtime_error "cannot read PATH: why".
std::string read_file(const std::string &path, size_t max = default_read_bound, bool follow = true);
bool file_exists(const std::string &path);  // also a dangling link
// Writes under a temporary name in the same folder, then renames: never a half-written file.
void write_atomic(const std::string &path, const std::string &data, bool executable = false);
void make_dirs(const std::string &path);
// A fresh empty folder beside `path` whose name starts with `path`'s, for writing aside.
std::string aside(const std::string &path);
// Puts `fresh` where `final` stands, in one rename where the system allows it.
void replace_folder(const std::string &fresh, const std::string &final);
// "a folder", "a device", "a named pipe", "a socket", "a link" or "a special file".
const char *kind_of_file(unsigned mode);
