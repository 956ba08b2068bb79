// Where problemset writes: its output folder and what it puts there, and the file of --json.
// Nothing that problemset did not write is deleted or replaced.
//
// DIR/.problemset lists what problemset put in its output folder DIR (each package, work folder
// and zip, and the .work and .cache folders) by the device, inode and birth time of what it
// wrote. A file of such a name that the list lacks, or one that has taken the place of ours
// since, is refused by name and left as it is. The packages hold nothing but the package.
#pragma once


#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

// Refuses the output folder `out` (absolute; `shown` as the user wrote it) where problemset must
// not write: the root, the home folder, a package or problem folder or a folder inside one, a
// folder whose packages would replace a problem folder, the source tree or a folder above it,
// the output folder of an earlier problemset that did not mark what it wrote, and under the
// source tree any folder that holds something, unless it is problemset's own (it holds
// .problemset) or lies in a CMake build folder (it or a folder above it holds CMakeCache.txt).
// Shared and system folders (/tmp, /usr, /var/tmp, /dev/shm ...) and the tools folder are
// refused too, and so is any folder above one; a folder inside /tmp is taken.
struct ProblemFolder {
    std::string name, dir;  // a problem's package name and its folder in the tree
};
void check_output_folder(const std::string &shown, const std::string &out, const std::string &source,
                         const std::vector<ProblemFolder> &problems, const std::string &tools = "");

// Makes the existing folder `out` problemset's: refuses the first of .work, .cache and `names`
// (paths under it) that stands there but is not what problemset wrote, before writing anything;
// then creates .work and .cache where they are missing and records the folder's list.
void claim_output(const std::string &shown, const std::string &out, const std::vector<std::string> &names);

// Removes what a command on `out` that died had written aside and not put in place: scratch
// (util/scratch.h) beside a name the folder's list records, beside .problemset or a recorded
// package's zip, the commands' own scratch folders (.build, .verify, .mutants, .run), and any
// scratch inside a recorded folder that is still the one problemset wrote. Nothing else, however
// it is named; nothing at all when the list is not problemset's.
void remove_left_scratch(const std::string &out);

// Puts the folder `fresh` at `final` in the output folder `out` and records it, when nothing
// stands there or what stands there is problemset's; otherwise removes `fresh` and refuses.
void replace_output(const std::string &out, const std::string &fresh, const std::string &final);
// The same for a file that `write` puts at `path` in one rename.
void write_output(const std::string &out, const std::string &path, const std::function<void()> &write);

// The commands whose --json files are problemset's own: json_file may replace what they wrote.
void json_written_by(const std::vector<std::string> &commands);

// The file that --json names, checked before anything runs: "-" (standard output) as it is,
// otherwise the file a link names, absolute. Refuses a folder, a device or another file that is
// not a regular file, a path inside a package or problem folder, and a file that stands there
// unless it is a report problemset wrote, or empty and not in a folder of the source tree.
// Refuses the file or pipe that standard output or standard error goes to (/dev/stdout among
// them): replacing it would lose the text, and --json - is the way to have the JSON there.
std::string json_file(const std::string &json, const std::string &source);

// From here on the command's text goes to standard error, so that standard output holds the
// JSON alone.
void json_to_stdout();

// A JSON file problemset reads (a report it kept, a shard): a regular file of at most `max`
// bytes, not through a link unless `follow`. Every fault is a UsageError of one line:
// "FILE cannot be read: ...", "FILE is a named pipe, not a regular file", "FILE is damaged: ...".
nlohmann::json read_json(const std::string &file, size_t max = size_t(64) << 20, bool follow = true);

// Every command writes its results here: to `file`, "-" for standard output, none when empty.
void write_json(const std::string &file, const nlohmann::json &j);
