// Files and folders as the command reads and writes them.
#pragma once

#include <string>

std::string read_file(const std::string &path);
bool file_exists(const std::string &path);  // also a dangling link
// Writes under a temporary name in the same folder, then renames: never a half-written file.
void write_atomic(const std::string &path, const std::string &data, bool executable = false);
void make_dirs(const std::string &path);
// A fresh empty folder beside `path` whose name starts with `path`'s, for writing aside.
std::string aside(const std::string &path);
// Puts `fresh` where `final` stands, in one rename where the system allows it.
void replace_folder(const std::string &fresh, const std::string &final);

