// The names problemset gives what it writes aside before it puts it in place, and the one
// recogniser of them: what a command that died left can then be told from a user's file of a
// like name only by these shapes (which names may go is the output folder's to say).
#pragma once

#include <string>

// PATH.tmp-<pid>-<n>, unique to this process and thread: a file written whole, then renamed.
std::string scratch_file(const std::string &path);
// PATH.new-XXXXXX, a template for mkdtemp: a folder made aside, then renamed.
std::string scratch_folder_template(const std::string &path);

// The name that a scratch name was made beside ("sum.zip" for "sum.zip.tmp-12-3"), or "" when
// `name` (one file name, no folder) is not of that shape. Files take NAME.tmp-<pid>-<n> and
// NAME.tmp-<pid>, folders NAME.new- and six letters or digits.
std::string scratch_file_base(const std::string &name);
std::string scratch_folder_base(const std::string &name);
