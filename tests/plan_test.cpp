// The plan reader in process, on copies of the fixture set: hostile files and folders refused
// with one line that names the file and the line, every shape at every key of the fixture's
// files, the keys read right, every plan of the tree read as its file states it, and the saved
// fuzzing corpus of plans.
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"
#include "set/plan.h"
#include "package/package.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Binary mode writes the bytes as given, so control characters, invalid UTF-8 and line ends reach
// the reader unchanged. The stream is a temporary, so the file is closed before the next statement
// reads it. An existing file is replaced whole.
void write_text(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// A copy of the fixture set (one tiny problem, sum) in a fresh folder, removed at the end.
struct Fixture {
    // Stands before `root`, which is initialised from it: members are built in the order of their
    // declaration.
    TempDir dir;
    fs::path root = dir.path;
    // The target folder exists already, so the contents of FIXTURE_DIR land right in it:
    // problems.yaml at `root`, the problem's files in `root/sum`.
    Fixture() { fs::copy(FIXTURE_DIR, root, fs::copy_options::recursive); }
    fs::path sum() const { return root / "sum"; }
    // The empty list asks for every problem that problems.yaml lists; a list with names picks some
    // of them, as the series test does with power. Each call reads the files again, so an edit
    // made between two calls shows in the second.
    std::vector<Problem> load() const { return load_problems(root.string(), {}); }
};

// The refusal of loading the set, or "" when it loads.
std::string refusal(const Fixture &f) {
    // A PlanError alone counts as a refusal. An exception of another type passes through and fails
    // the test that called, so a crash inside the YAML library can't pass for a proper message.
    try {
        f.load();
    } catch (const PlanError &e) {
        return e.what();
    }
    return "";
}

// What every refusal of the reader is: one short line, with a line number past 0 when it has
// one, and none of yaml-cpp's own words.
void expect_clean(const std::string &m) {
    EXPECT_EQ(m.find('\n'), std::string::npos) << m;
    // The message is cut in the failure text too, or a reader that echoes a 10 MB name would print
    // all of it here.
    EXPECT_LE(m.size(), 400u) << m.substr(0, 400);
    for (const char *word : {"line 0", "line -", "map iterator", "invalid node", "bad conversion", "bad file"})
        EXPECT_EQ(m.find(word), std::string::npos) << m;
    // Read as unsigned, a byte past ASCII is 0x80 or more and fails the upper bound. As a signed
    // char it would be negative. So a refusal has to be printable ASCII, with other bytes escaped.
    for (unsigned char c : m) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << m;
}

// The N of the first ": line N: " of a refusal, 0 when it names none. (Not <regex>: GCC 12 warns
// inside it under the sanitizers.)
int line_in(const std::string &m) {
    for (size_t at = m.find(": line "); at != std::string::npos; at = m.find(": line ", at + 1)) {
        // `end` is npos when the digits run to the end of the message. That has to be ruled out
        // before compare, which throws for a position past the end.
        size_t digits = at + 7, end = m.find_first_not_of("0123456789", digits);
        if (end != digits && end != std::string::npos && m.compare(end, 2, ": ") == 0)
            return std::stoi(m.substr(digits, end - digits));
    }
    // 0 can stand for "no line" because lines count from 1; Hostile::line uses the same 0.
    return 0;
}

// `from` must not be empty: an empty text is found at every position and the loop would not end.
std::string replace_all(std::string s, const std::string &from, const std::string &to) {
    // The search goes on behind the inserted text, so a replacement that itself holds `from` is
    // not replaced again.
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

// A count of 0 gives the empty text. The nesting, alias and node-count rows below are built with
// it.
std::string repeat(const std::string &s, size_t n) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
}

// A nested alias bomb: each line names the line above ten times.
std::string bomb(const std::string &leaf, int levels) {
    std::string b = "b0: &b0 [" + leaf + "]\n";
    for (int l = 1; l < levels; ++l) {
        std::string a = "*b" + std::to_string(l - 1);
        b += "b" + std::to_string(l) + ": &b" + std::to_string(l) + " [" + a;
        // Counts from 1 because the first alias is already written, which makes ten in all.
        for (int i = 1; i < 10; ++i) b += ", " + a;
        b += "]\n";
    }
    return b;
}

const std::string plan_start = "solutions: [sum_solve]\nvalidator: sum_validate\ngenerators: [sum_gen]\n";
// One complete test whose file the fixture holds. With it the text behind a bomb is a whole plan,
// and the bomb is what is left to refuse.
const std::string one_test = "tests:\n  - {name: one-line, group: sample, file: tests/one-line.in}\n";

// A hostile file of the fixture: `text` replaces `from` in it, or the whole file when `from` is
// empty. The refusal names `where` and `line` (0: the refusal names no line) and holds `says`.
struct Hostile {
    // `from` is "" and not null when the whole file is replaced, since the test reads its first
    // character. Otherwise its first occurrence in the file is the one replaced.
    const char *name, *file, *from;
    // Escapes are mostly doubled in the rows, so that YAML decodes them: `\\0` in the source is
    // `\0` in the file, and the reader gets a NUL byte. The rows on invalid UTF-8 put the raw
    // bytes into the file instead.
    std::string text;
    // The refusal has to start with this path and a colon. It is the path from the root of the
    // set, not the absolute path of the copy.
    const char *where;
    int line;
    // A part of the message that the rest may surround. An echoed text is cut at 80 characters
    // after escaping: `k\r\n` takes 5 of them, so the row on the unknown key expects 75 more k's
    // and then "...".
    std::string says;
};
// GoogleTest finds this by the type of its argument and uses it to print a parameter. Without it
// the raw bytes of the struct would be shown.
void PrintTo(const Hostile &h, std::ostream *os) { *os << h.name; }

// One row is one test, and the rows share nothing, so one can be added or moved freely. The rows
// on size stay small in the file and pass the bounds when expanded: 2000 uses of a 10,000-byte
// string, or 4000 numbers with a 5000-byte argument, are 20 million bytes against 16 MiB, which is
// 16,777,216. The line expected is the one where the bound is passed, not the end of the file.
const Hostile hostile[] = {
    {"key_twice_in_a_test", "sum/plan.yaml", "{name: one-pair, group: secret,", "{name: one-pair, group: secret, name: x,",
     "sum/plan.yaml", 8, "key 'name' given twice"},
    {"key_twice_quoted", "sum/plan.yaml", "{name: one-pair,", "{name: one-pair, \"name\": x,", "sum/plan.yaml", 8,
     "key 'name' given twice"},
    {"key_twice_at_the_top", "sum/plan.yaml", "domain: [every-pair]", "domain: [every-pair]\ndomain: [one-line]",
     "sum/plan.yaml", 20, "key 'domain' given twice"},
    {"key_twice_in_a_nested_map", "sum/plan.yaml", "  count: 20", "  count: 20\n  count: 30", "sum/plan.yaml", 19,
     "key 'count' given twice"},
    {"key_twice_in_an_unknown_map", "sum/plan.yaml", "domain:", "extra: {a: 1, a: 2}\ndomain:", "sum/plan.yaml", 19,
     "key 'a' given twice"},
    {"key_twice_through_an_alias", "sum/plan.yaml", "domain:", "k: &k name\nextra: {name: 1, *k : 2}\ndomain:",
     "sum/plan.yaml", 20, "key 'name' given twice"},
    {"key_twice_in_problem_yaml", "sum/problem.yaml", "credits:", "name: Other\ncredits:", "sum/problem.yaml", 4,
     "key 'name' given twice"},
    {"key_twice_in_problems_yaml", "problems.yaml", "", "problems: [sum]\nproblems: [sum]\n", "problems.yaml", 2,
     "key 'problems' given twice"},
    {"key_a_list", "sum/plan.yaml", "generators:", "[a]: 1\ngenerators:", "sum/plan.yaml", 3, "a key must be a text"},
    {"key_a_map", "sum/plan.yaml", "generators:", "{a: 1}: 1\ngenerators:", "sum/plan.yaml", 3, "a key must be a text"},
    {"key_null", "sum/plan.yaml", "generators:", "~: 1\ngenerators:", "sum/plan.yaml", 3, "a key must be a text"},
    {"tests_a_map", "sum/plan.yaml", "", plan_start + "tests: {name: one-line}\n", "sum/plan.yaml", 4,
     "tests must be a list"},
    {"tests_empty", "sum/plan.yaml", "", plan_start + "tests: []\n", "sum/plan.yaml", 4,
     "the plan needs at least one test"},
    {"test_a_text", "sum/plan.yaml", "", plan_start + "tests: [one-line]\n", "sum/plan.yaml", 4,
     "a test must be a map of keys"},
    {"solution_a_list", "sum/plan.yaml", "[sum_solve, sum_other]", "[sum_solve, [sum_other]]", "sum/plan.yaml", 1,
     "solution must be a text"},
    {"file_a_list", "problems.yaml", "", "[sum]\n", "problems.yaml", 1, "the file must be a map of keys"},
    {"file_empty", "sum/plan.yaml", "", "", "sum/plan.yaml", 1, "the file must be a map of keys"},
    {"yaml_syntax", "sum/plan.yaml", "tests:\n", "tests: [\n", "sum/plan.yaml", 5, "illegal block entry"},
    {"nested_too_deep", "sum/plan.yaml", "domain:", "deep: " + repeat("[", 5000) + repeat("]", 5000) + "\ndomain:",
     "sum/plan.yaml", 19, "lists and maps nest deeper than"},
    {"alias_undefined", "sum/plan.yaml", "domain: [every-pair]", "domain: [*none]", "sum/plan.yaml", 19,
     "the referenced anchor is not defined"},
    {"alias_inside_itself", "sum/plan.yaml", "domain:", "loop: &loop [a, *loop]\ndomain:", "sum/plan.yaml", 19,
     "an alias stands inside the node it names"},
    {"alias_bomb_of_nodes", "sum/plan.yaml", "", bomb("x, x, x, x, x, x, x, x, x, x", 9) + plan_start + one_test,
     "sum/plan.yaml", 5, "the plan expands past 100000 nodes through aliases"},
    {"alias_bomb_of_text", "sum/plan.yaml", "", bomb(std::string(1000, 'x'), 9) + plan_start + one_test,
     "sum/plan.yaml", 6, "the plan expands past 16 MiB of text through aliases"},
    // The kilobytes that cost gigabytes: one string of 10 KB used 2000 times.
    {"alias_reused_string", "sum/plan.yaml", "domain: [every-pair]",
     "s: &s " + std::string(10000, 'x') + "\ndomain: [" + repeat("*s, ", 1999) + "*s]", "sum/plan.yaml", 20,
     "the plan expands past 16 MiB of text through aliases"},
    {"alias_bomb_in_problem_yaml", "sum/problem.yaml", "credits:", bomb("x, x, x, x, x, x, x, x, x, x", 9) + "credits:",
     "sum/problem.yaml", 8, "problem.yaml expands past 100000 nodes through aliases"},
    {"many_nodes", "sum/plan.yaml", "domain: [every-pair]", "domain: [" + repeat("every-pair, ", 100000) + "every-pair]",
     "sum/plan.yaml", 19, "the plan holds more than 100000 nodes"},
    {"file_past_the_bound", "sum/plan.yaml", "domain:", "# " + std::string(17 << 20, 'x') + "\ndomain:", "sum/plan.yaml",
     0, "sum/plan.yaml: the file is past 16 MiB of text"},
    {"name_of_10_mb_echoed", "sum/plan.yaml", "name: one-pair,", "name: \"/" + std::string(10 << 20, 'x') + "\",",
     "sum/plan.yaml", 8, "test name '/" + std::string(79, 'x') + "...' is not a plain file name"},
    {"control_characters_escaped", "sum/plan.yaml", "name: one-pair,", "name: \"a\\nb\\tc\\e[31m\\x7f\\u00e9\\\\\",",
     "sum/plan.yaml", 8, "test name 'a\\nb\\tc\\x1b[31m\\x7f\\xc3\\xa9\\\\' is not a plain file name"},
    {"unknown_key_echoed", "sum/plan.yaml", "generators:", "\"k\\r\\n" + std::string(200, 'k') + "\": 1\ngenerators:",
     "sum/plan.yaml", 3, "unknown key 'k\\r\\n" + std::string(75, 'k') + "...' in the plan"},
    {"nul_in_an_argument", "sum/plan.yaml", "--every]", "--every, \"a\\0b\"]", "sum/plan.yaml", 7,
     "an argument of generate holds a NUL byte"},
    {"nul_in_a_file_name", "sum/plan.yaml", "file: tests/one-line.in", "file: \"tests/one-line.in\\0x\"", "sum/plan.yaml", 5,
     "file 'tests/one-line.in\\x00x' is not a path inside the folder"},
    {"uuid_a_word", "sum/problem.yaml", "uuid: 6c0b1f3e-2a57-4c1e-9a43-0d8e5f7b2c19", "uuid: x", "sum/problem.yaml", 3,
     "uuid 'x' is not a UUID"},
    {"uuid_not_hex", "sum/problem.yaml", "6c0b1f3e-", "6c0b1f3g-", "sum/problem.yaml", 3, "is not a UUID"},
    {"uuid_dash_misplaced", "sum/problem.yaml", "6c0b1f3e-2a57", "6c0b1f3e2-a57", "sum/problem.yaml", 3, "is not a UUID"},
    {"uuid_short", "sum/problem.yaml", "0d8e5f7b2c19", "0d8e5f7b2c1", "sum/problem.yaml", 3, "is not a UUID"},
    {"uuid_braced", "sum/problem.yaml", "uuid: 6c0b1f3e-2a57-4c1e-9a43-0d8e5f7b2c19",
     "uuid: \"{6c0b1f3e-2a57-4c1e-9a43-0d8e5f7b2c19}\"", "sum/problem.yaml", 3, "is not a UUID"},
    {"uuid_a_list", "sum/problem.yaml", "uuid: 6c0b1f3e-2a57-4c1e-9a43-0d8e5f7b2c19", "uuid: [x]", "sum/problem.yaml", 3,
     "uuid must be a text"},
    {"series_without_generate", "sum/plan.yaml", "{name: one-pair,", "{series: {from: 1, to: 2}, name: one-pair,",
     "sum/plan.yaml", 8, "a series needs a generate command"},
    {"series_backwards", "sum/plan.yaml", "{name: every-pair,", "{series: {from: 3, to: 2}, name: every-pair,",
     "sum/plan.yaml", 7, "to must be a whole number from 3 to 1000000"},
    {"series_without_to", "sum/plan.yaml", "{name: every-pair,", "{series: {from: 3}, name: every-pair,",
     "sum/plan.yaml", 7, "series needs from and to"},
    {"series_a_list", "sum/plan.yaml", "{name: every-pair,", "{series: [1, 2], name: every-pair,", "sum/plan.yaml", 7,
     "series must be a map of keys"},
    {"series_unknown_key", "sum/plan.yaml", "{name: every-pair,", "{series: {from: 1, to: 2, by: 1}, name: every-pair,",
     "sum/plan.yaml", 7, "unknown key 'by' in series"},
    {"series_one_name", "sum/plan.yaml", "{name: every-pair,", "{series: {from: 1, to: 2}, name: every-pair,",
     "sum/plan.yaml", 7, "two tests are named 'every-pair'"},
    {"series_past_the_bound", "sum/plan.yaml", "{name: every-pair,", "{series: {from: 0, to: 1000000}, name: \"e{n}\",",
     "sum/plan.yaml", 7, "the series expands the plan past 100000 nodes"},
    // Each number small, but 4000 of them with an argument of 5 KB.
    {"series_of_long_arguments", "sum/plan.yaml", "",
     plan_start + "tests:\n  - {series: {from: 1, to: 4000}, name: \"e{n}\", group: secret, generate: [sum_gen, " +
         std::string(5000, 'a') + "]}\n",
     "sum/plan.yaml", 5, "the series expands the plan past 16 MiB of text"},
    {"extreme_not_a_generator", "sum/plan.yaml", "  count: 20", "  count: 20\n  extreme: [sum_solve, \"{seed}\"]",
     "sum/plan.yaml", 19, "'sum_solve' is not one of the plan's generators"},
    {"extreme_empty", "sum/plan.yaml", "  count: 20", "  count: 20\n  extreme: []", "sum/plan.yaml", 19,
     "extreme needs a program"},
    {"extreme_a_text", "sum/plan.yaml", "  count: 20", "  count: 20\n  extreme: sum_gen", "sum/plan.yaml", 19,
     "extreme must be a list"},
    {"stderr_has_a_list", "sum/plan.yaml", "{name: count-zero,", "{stderr_has: [x], name: count-zero,", "sum/plan.yaml",
     13, "stderr_has must be a text"},
    {"probe_run_as_empty", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, run_as: \"\",", "sum/plan.yaml", 15,
     "run_as must not be empty"},
    {"probe_run_as_nul", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, run_as: \"a\\0b\",", "sum/plan.yaml", 15,
     "run_as holds a NUL byte"},
    {"probe_args_a_map", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, args: {a: b},", "sum/plan.yaml", 15,
     "args must be a list"},
    {"probe_argument_nul", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, args: [x, \"a\\0b\"],", "sum/plan.yaml", 15,
     "an argument holds a NUL byte"},
    {"probe_env_a_list", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, env: [A],", "sum/plan.yaml", 15,
     "env must be a map"},
    {"probe_env_name_a_digit", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, env: {1A: x},", "sum/plan.yaml", 15,
     "'1A' is not a variable name"},
    {"probe_env_name_with_equals", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, env: {\"A=B\": x},", "sum/plan.yaml", 15,
     "'A=B' is not a variable name"},
    {"probe_env_value_nul", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, env: {A: \"a\\0b\"},", "sum/plan.yaml", 15,
     "the value of A holds a NUL byte"},
    {"probe_env_twice", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, env: {A: x, A: y},", "sum/plan.yaml", 15,
     "key 'A' given twice"},
    {"probe_files_a_list", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, files: [a],", "sum/plan.yaml", 15,
     "probe files must be a map"},
    {"probe_file_outside", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, files: {\"../a\": x},", "sum/plan.yaml", 15,
     "probe file '../a' is not a plain file name"},
    {"probe_file_in_a_folder", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, files: {\"a/b\": x},", "sum/plan.yaml", 15,
     "probe file 'a/b' is not a plain file name"},
    {"probe_leaves_a_file", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, files: {a: x}, leaves: [a],", "sum/plan.yaml", 15,
     "'a' is not a plain file name apart from the probe's files"},
    {"probe_leaves_outside", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, leaves: [/tmp],", "sum/plan.yaml", 15,
     "'/tmp' is not a plain file name apart from the probe's files"},
    {"probe_leaves_a_text", "sum/plan.yaml", "{name: empty, tool: sum_solve,", "{name: empty, tool: sum_solve, leaves: a,", "sum/plan.yaml", 15,
     "leaves must be a list"},
    {"number_past_long", "sum/plan.yaml", "count: 20", "count: 99999999999999999999", "sum/plan.yaml", 18,
     "count must be a whole number from 1 to 1000000"},
    // One document a file: a second one would be dropped unread.
    {"second_document_in_the_plan", "sum/plan.yaml", "domain: [every-pair]", "domain: [every-pair]\n---\nsolutions: [x]",
     "sum/plan.yaml", 20, "a second document starts here; the file holds one"},
    {"second_document_in_problem_yaml", "sum/problem.yaml", "  time_limit: 1", "  time_limit: 1\n--- \nname: Other",
     "sum/problem.yaml", 10, "a second document starts here"},
    {"second_document_in_problems_yaml", "problems.yaml", "", "problems: [sum]\n---\nproblems: [other]\n", "problems.yaml", 2,
     "a second document starts here"},
    {"second_document_empty", "problems.yaml", "", "problems: [sum]\n...\n---\n", "problems.yaml", 3,
     "a second document starts here"},
    // A problem's name is what a judge shows: one line of UTF-8 text, not empty.
    {"name_empty", "sum/problem.yaml", "name: Pair Sums", "name: \"\"", "sum/problem.yaml", 2,
     "name '' is empty; a problem needs a name"},
    {"name_of_spaces", "sum/problem.yaml", "name: Pair Sums", "name: \"   \"", "sum/problem.yaml", 2, "is empty"},
    {"name_null", "sum/problem.yaml", "name: Pair Sums", "name: ~", "sum/problem.yaml", 2, "name must be a text"},
    {"name_two_lines", "sum/problem.yaml", "name: Pair Sums", "name: \"Pair\\nSums\"", "sum/problem.yaml", 2,
     "name 'Pair\\nSums' holds a control character"},
    {"name_tab", "sum/problem.yaml", "name: Pair Sums", "name: \"Pair\\tSums\"", "sum/problem.yaml", 2, "holds a control character"},
    {"name_delete", "sum/problem.yaml", "name: Pair Sums", "name: \"Pair\\x7f\"", "sum/problem.yaml", 2, "holds a control character"},
    {"name_not_utf8", "sum/problem.yaml", "name: Pair Sums", "name: \"Pair \xff\"", "sum/problem.yaml", 2, "is not UTF-8 text"},
    {"name_cut_utf8", "sum/problem.yaml", "name: Pair Sums", "name: \"Pair \xc3\"", "sum/problem.yaml", 2, "is not UTF-8 text"},
    {"name_overlong_utf8", "sum/problem.yaml", "name: Pair Sums", "name: \"Pair \xc0\xaf\"", "sum/problem.yaml", 2, "is not UTF-8 text"},
    {"name_surrogate", "sum/problem.yaml", "name: Pair Sums", "name: \"Pair \xed\xa0\x80\"", "sum/problem.yaml", 2, "is not UTF-8 text"},
    {"name_past_unicode", "sum/problem.yaml", "name: Pair Sums", "name: \"Pair \xf4\x90\x80\x80\"", "sum/problem.yaml", 2, "is not UTF-8 text"},
    // Invalid inputs that problems.yaml gives every problem, and a plan's word on them.
    {"set_invalid_from", "problems.yaml", "", "problems: [sum]\ninvalid:\n  - {name: x, from: one-line, edit: [{append: x}]}\n",
     "problems.yaml", 3, "unknown key 'from' in an invalid input of the set"},
    {"set_invalid_file", "problems.yaml", "", "problems: [sum]\ninvalid:\n  - {name: x, file: tests/one-line.in}\n",
     "problems.yaml", 3, "unknown key 'file' in an invalid input of the set"},
    {"set_invalid_twice", "problems.yaml", "", "problems: [sum]\ninvalid:\n  - {name: x, input: a}\n  - {name: x, input: b}\n",
     "problems.yaml", 4, "two invalid inputs are named 'x'"},
    {"set_invalid_a_map", "problems.yaml", "", "problems: [sum]\ninvalid: {name: x}\n", "problems.yaml", 2,
     "invalid must be a list"},
    {"set_invalid_unknown_edit", "problems.yaml", "", "problems: [sum]\ninvalid:\n  - {name: x, edit: [{swap: true}]}\n",
     "problems.yaml", 3, "unknown edit 'swap'"},
    {"omit_what_the_set_lacks", "sum/plan.yaml", "{name: count-zero, input: \"0\\n\"}", "{name: count-zero, omit: true}",
     "sum/plan.yaml", 13, "problems.yaml has no invalid input named 'count-zero' to omit"},
    {"omit_with_an_input", "sum/plan.yaml", "{name: count-zero, input: \"0\\n\"}", "{name: count-zero, omit: true, input: x}",
     "sum/plan.yaml", 13, "an omitted invalid input holds its name only"},
    {"omit_false", "sum/plan.yaml", "{name: count-zero, input: \"0\\n\"}", "{name: count-zero, omit: false}",
     "sum/plan.yaml", 13, "omit takes true"},
    // A group of probes names its tool once.
    {"group_without_tool", "sum/plan.yaml", "  - {name: empty, tool: sum_solve,", "  - probes:\n      - {name: empty,", "sum/plan.yaml", 15,
     "a group of probes needs its tool"},
    {"group_probe_names_a_tool", "sum/plan.yaml", "  - {name: empty, tool: sum_solve,",
     "  - tool: sum_solve\n    probes:\n      - {name: empty, tool: sum_solve,", "sum/plan.yaml", 17,
     "a probe of a group runs the group's tool"},
    {"group_tool_not_a_program", "sum/plan.yaml", "  - {name: empty, tool: sum_solve,",
     "  - tool: sum_none\n    probes:\n      - {name: empty,", "sum/plan.yaml", 15, "tool 'sum_none' is not a program of the folder"},
    {"group_unknown_key", "sum/plan.yaml", "  - {name: empty, tool: sum_solve,",
     "  - tool: sum_solve\n    status: 0\n    probes:\n      - {name: empty,", "sum/plan.yaml", 16,
     "unknown key 'status' in a group of probes"},
    {"group_probes_a_map", "sum/plan.yaml", "  - {name: empty, tool: sum_solve,",
     "  - tool: sum_solve\n    probes: {name: x}\n  - {name: empty, tool: sum_solve,", "sum/plan.yaml", 16, "probes must be a list"},
    {"group_probe_twice", "sum/plan.yaml", "  - {name: empty, tool: sum_solve,",
     "  - tool: sum_solve\n    probes: [{name: empty, input: \"\", status: 0}]\n  - {name: empty, tool: sum_solve,",
     "sum/plan.yaml", 17, "two probes of sum_solve are named 'empty'"},
};

// Carries the row to the test through GetParam; it needs no state, as the test builds its own
// Fixture.
class RefusesHostileFile : public testing::TestWithParam<Hostile> {};

// Puts one row's edit into a fresh copy of the set and loads the whole set, so the refusal comes
// by the same path as for a user's files. The checks run from the general to the exact: refused at
// all, clean, right file, right line, right words.
TEST_P(RefusesHostileFile, WithOneLineNamingItsLine) {
    const Hostile &h = GetParam();
    Fixture f;
    fs::path file = f.root / h.file;
    std::string text = h.text;
    // An empty `from` leaves `text` as the row gives it, which may be empty too: the file_empty
    // row writes a file of no bytes.
    if (*h.from) {
        text = read_file(file.string());
        size_t at = text.find(h.from);
        // Stops here when the fixture no longer holds the text. Otherwise the replace below would
        // throw, and the failure would not say which text is gone.
        ASSERT_NE(at, std::string::npos) << h.from;
        text.replace(at, std::string(h.from).size(), h.text);
    }
    write_text(file, text);
    std::string m = refusal(f);
    // The checks below would all fail on an empty message and hide the one fact that matters, that
    // the file loaded.
    ASSERT_NE(m, "") << "loaded";
    expect_clean(m);
    // With position 0, rfind can match at the very start and nowhere else, so this tests for a
    // prefix.
    EXPECT_EQ(m.rfind(std::string(h.where) + ": ", 0), 0u) << m;
    // For the row of a file past the size bound this expects 0: the refusal names the file without
    // a line.
    EXPECT_EQ(line_in(m), h.line) << m;
    EXPECT_NE(m.find(h.says), std::string::npos) << m.substr(0, 400);
}

// GoogleTest takes letters, digits and underscores in a test name and wants each name once in a
// suite. The row names are used unchanged, so they have to keep to both.
INSTANTIATE_TEST_SUITE_P(Plan, RefusesHostileFile, testing::ValuesIn(hostile),
                         [](const testing::TestParamInfo<Hostile> &i) { return std::string(i.param.name); });

// A folder entry that is not a plain file or folder, made in the fixture: a package copies the
// folder by content, so a link could bring in any file of the machine.
struct Entry {
    const char *name;
    // Changes the copied folder before it is loaded. A function, because the cases do different
    // things: link, rename, make a folder or make a pipe.
    std::function<void(const Fixture &)> make;
    // The whole refusal, compared for equality, where Hostile::says is a part of it.
    std::string says;
};
void PrintTo(const Entry &e, std::ostream *os) { *os << e.name; }

// Leaves the problem readable through the link with the same bytes as before, so the one thing
// left to refuse is the link itself.
void link_to_copy(const Fixture &f, const std::string &rel) {
    // The copy is in the set's root, outside the problem's folder, so the link leads out of it.
    // The name is fixed, which allows one call per fixture: copy_file fails when the target
    // exists.
    fs::path at = f.sum() / rel, copy = f.root / "elsewhere";
    fs::copy_file(at, copy);
    // The name must be free first, since create_symlink fails on an existing path.
    fs::remove(at);
    fs::create_symlink(copy, at);
}

// The first cases turn files of the fixture into links one by one. The later ones add what the
// fixture lacks: a linked folder, a link to nothing, a link in a folder made for the case and a
// pipe. The expected text starts with the problem's name and the path inside its folder; a line
// end in a file name is shown escaped, so the refusal stays one line.
const Entry entries[] = {
    {"statement_file", [](const Fixture &f) { link_to_copy(f, "statement/problem.en.tex"); },
     "sum: statement/problem.en.tex is a link; a problem folder holds no links"},
    {"test_input", [](const Fixture &f) { link_to_copy(f, "tests/one-line.in"); },
     "sum: tests/one-line.in is a link; a problem folder holds no links"},
    {"submission", [](const Fixture &f) { link_to_copy(f, "submissions/wrong_answer/sum_wa_one_short.cpp"); },
     "sum: submissions/wrong_answer/sum_wa_one_short.cpp is a link; a problem folder holds no links"},
    {"source", [](const Fixture &f) { link_to_copy(f, "sum_gen.cpp"); },
     "sum: sum_gen.cpp is a link; a problem folder holds no links"},
    {"plan", [](const Fixture &f) { link_to_copy(f, "plan.yaml"); }, "sum: plan.yaml is a link; a problem folder holds no links"},
    {"problem_yaml", [](const Fixture &f) { link_to_copy(f, "problem.yaml"); },
     "sum: problem.yaml is a link; a problem folder holds no links"},
    {"subfolder", [](const Fixture &f) { fs::create_directory_symlink("/etc", f.sum() / "statement/more"); },
     "sum: statement/more is a link; a problem folder holds no links"},
    {"dangling", [](const Fixture &f) { fs::create_symlink(f.root / "nowhere", f.sum() / "tests/gone.in"); },
     "sum: tests/gone.in is a link; a problem folder holds no links"},
    {"unused_file_deep_down", [](const Fixture &f) {
         // The parent folders are made first, as a link can't be created in a folder that does not
         // exist.
         fs::create_directories(f.sum() / "notes/old");
         fs::create_symlink("/etc/hostname", f.sum() / "notes/old/x");
     },
     "sum: notes/old/x is a link; a problem folder holds no links"},
    {"first_of_two_in_name_order", [](const Fixture &f) {
         // b is made before a, while the refusal must name a. So neither the order of creation nor
         // that of the directory listing may decide which one is named.
         fs::create_symlink("/etc/hostname", f.sum() / "tests/b");
         fs::create_symlink("/etc/hostname", f.sum() / "tests/a");
     },
     "sum: tests/a is a link; a problem folder holds no links"},
    {"name_with_a_line_end", [](const Fixture &f) { fs::create_symlink("/etc/hostname", f.sum() / "tests/a\nb"); },
     "sum: tests/a\\nb is a link; a problem folder holds no links"},
    {"pipe", [](const Fixture &f) { ASSERT_EQ(mkfifo((f.sum() / "tests/pipe.in").c_str(), 0600), 0); },
     "sum: tests/pipe.in is neither a file nor a folder; a problem folder holds only those"},
    {"problem_folder", [](const Fixture &f) {
         fs::rename(f.sum(), f.root / "real-sum");
         fs::create_directory_symlink(f.root / "real-sum", f.sum());
     },
     "problems.yaml: line 2: sum is a link; a problem folder holds no links"},
};

class RefusesFolderEntry : public testing::TestWithParam<Entry> {};

// Compares the full text, so the path has to be given relative to the problem's folder and not as
// an absolute path of the temporary copy.
TEST_P(RefusesFolderEntry, NamingItAsItStandsInTheFolder) {
    Fixture f;
    // A failed ASSERT inside `make` leaves that function and not this test. The comparison below
    // then fails as well, since no refusal comes.
    GetParam().make(f);
    std::string m = refusal(f);
    expect_clean(m);
    EXPECT_EQ(m, GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(Plan, RefusesFolderEntry, testing::ValuesIn(entries),
                         [](const testing::TestParamInfo<Entry> &i) { return std::string(i.param.name); });

// Every shape at every node of the fixture's files: the value at one path (keys and list
// positions from the top) replaced by a text, a list, a map or null, the file written again in
// block style. A shape other than the one the file holds is refused at the line of the value; the
// same shape may load (a test named x) or be refused, with one clean line either way.
// The fixture as it stands, and with the keys it leaves out: invalid inputs of the set, one of
// them omitted by the plan, and a group of probes.
struct Variant {
    // Empty for the plain fixture; then the test names carry no prefix.
    const char *name;
    // Applied in order, each to the result of those before it, so a later edit of a file may build
    // on an earlier one.
    std::vector<std::array<std::string, 3>> edits;  // file, text, the text in its place ("" text: the whole file)
};
// Each Shape keeps a pointer into this array, so it has to live as long as the tests. The second
// variant's edits depend on each other: the plan's `omit` of junk is accepted because
// problems.yaml gives an input of that name.
const Variant variants[] = {
    {"", {}},
    {"set_keys",
     {{"problems.yaml", "",
       "problems: [sum]\ninvalid:\n  - {name: crlf, edit: [{replace: [\"\\n\", \"\\r\\n\"]}], stderr_has: line}\n"
       "  - {name: junk, input: \"x\\n\"}\n"},
      {"sum/plan.yaml", "  - {name: count-zero,", "  - {name: junk, omit: true}\n  - {name: count-zero,"},
      {"sum/plan.yaml", "  - {name: empty, tool: sum_solve, input: \"\", status: 0, stdout: \"\"}\n",
       "  - tool: sum_solve\n    probes:\n      - {name: empty, input: \"\", status: 0, stdout: \"\"}\n"},
      {"sum/problem.yaml", "limits:", "validator_flags: case_sensitive\nlimits:"}}},
};

// A file of the fixture as a variant holds it.
std::string variant_text(const Variant &v, const std::string &file) {
    // Reads the fixture's own folder and not a copy, because the list of shapes is made without a
    // Fixture.
    std::string text = read_file(std::string(FIXTURE_DIR) + "/" + file);
    for (auto &[f, from, to] : v.edits)
        if (f == file) {
            // An empty `from` is found at 0 in any text, so the branch for the whole file has to
            // come before the one that replaces. A text that is not found throws, or the variant
            // would quietly test less than it says.
            size_t at = text.find(from);
            if (from.empty()) text = to;
            else if (at != std::string::npos) text.replace(at, from.size(), to);
            else throw std::logic_error(from + " is not in " + file);
        }
    return text;
}

// The paths are relative to the root of the set and are used both for reading the fixture and for
// writing the copy.
const char *const set_files[] = {"sum/plan.yaml", "sum/problem.yaml", "problems.yaml"};

struct Shape {
    const Variant *variant;
    std::string file;               // of the set
    // Not empty: every_path leaves out the root, and the test relies on a last element to find the
    // parent. The fourth test's name has the path tests, 3, name.
    std::vector<std::string> path;  // keys, or positions in lists
    // What the test puts in at the path. It may equal `held`, and then the content changes but not
    // the shape.
    std::string shape;              // text, list, map or null
    // Taken from the file when the list is made. It decides whether a refusal is demanded or
    // merely allowed.
    std::string held;               // the shape the file holds there
};
// Prints a case as a path, such as ":sum/plan.yaml/tests/0/name as list", with the variant's name
// before the first colon.
void PrintTo(const Shape &s, std::ostream *os) {
    *os << s.variant->name << ":" << s.file;
    for (auto &p : s.path) *os << "/" << p;
    *os << " as " << s.shape;
}

// Numbers, booleans and quoted strings are all "text" here, since yaml-cpp holds each of them as a
// scalar.
std::string shape_of(const YAML::Node &n) { return n.IsMap() ? "map" : n.IsSequence() ? "list" : n.IsNull() ? "null" : "text"; }

// Walks the tree depth first and adds four cases for each node below the root, so n nodes give 4n
// tests. One `path` vector serves the whole walk: each level adds its step before going down and
// takes it off after.
void every_path(const Variant &v, const std::string &file, const YAML::Node &n, std::vector<std::string> &path,
                std::vector<Shape> &out) {
    // The root has no parent in which it could be replaced. Hostile rows such as file_a_list cover
    // that place.
    if (!path.empty())
        for (const char *shape : {"text", "list", "map", "null"}) out.push_back({&v, file, path, shape, shape_of(n)});
    size_t i = 0;
    // A scalar or null has nothing to iterate, so the recursion ends there without a test of its
    // own. `i` counts in maps too but is used for lists.
    for (auto it = n.begin(); it != n.end(); ++it, ++i) {
        // Lists are addressed by position from 0, written as text so that one vector holds both
        // kinds of step. The functions that follow a path look at the node to tell which kind it
        // is.
        path.push_back(n.IsMap() ? it->first.Scalar() : std::to_string(i));
        every_path(v, file, n.IsMap() ? it->second : *it, path, out);
        // Without this the next sibling would get the path of this child as its prefix.
        path.pop_back();
    }
}

// Both variants times the three files. A key added to the fixture or to a variant gets its tests
// with no change here.
std::vector<Shape> shapes() {
    std::vector<Shape> all;
    for (auto &v : variants)
        for (const char *file : set_files) {
            std::vector<std::string> path;
            // The walk copies what it needs into each Shape, so the parsed tree may go when the
            // statement ends.
            every_path(v, file, YAML::Load(variant_text(v, file)), path, all);
        }
    return all;
}

// The node at `path`, followed through a tree that yaml-cpp holds by reference.
YAML::Node at(YAML::Node n, const std::vector<std::string> &path) {
    // A YAML::Node is a handle, and plain assignment writes into the node it refers to: `n = n[p]`
    // would overwrite the tree on the way down. reset points the handle at the child and leaves
    // the tree as it is. In a list the step is turned back into a number.
    for (auto &p : path) n.IsMap() ? n.reset(n[p]) : n.reset(n[std::stoul(p)]);
    return n;
}

class EveryShape : public testing::TestWithParam<Shape> {};

// Works on the parsed tree and not on the text, so one piece of code can put any shape at any
// path. The price is that the whole file is written anew and its line numbers change.
TEST_P(EveryShape, IsReadOrRefusedAtItsLine) {
    const Shape &s = GetParam();
    Fixture f;
    // All three files are written, not just the one under test, because a variant's edits in one
    // file need those in another.
    for (const char *file : set_files) write_text(f.root / file, variant_text(*s.variant, file));
    YAML::Node root = YAML::LoadFile((f.root / s.file).string());
    // The path without its last step. The handle shares the tree with `root`, so the assignment to
    // it below shows when `root` is written.
    YAML::Node parent = at(root, {s.path.begin(), s.path.end() - 1});
    // A fresh value of the wanted shape. The text x fits many places, so a case of the held shape
    // may load or may be refused for what it says.
    YAML::Node value = s.shape == "text" ? YAML::Node("x") : YAML::Load(s.shape == "list" ? "[x]" : s.shape == "map" ? "{x: x}" : "~");
    if (parent.IsMap()) parent[s.path.back()] = value;
    else parent[std::stoul(s.path.back())] = value;
    YAML::Emitter out;
    out << root;
    // The emitter's text gets a final line end.
    write_text(f.root / s.file, std::string(out.c_str()) + "\n");
    // The marks in `root` belong to the text it was read from, and the new value has none from
    // that text. So the written text is parsed once more and the value looked up by the same path.
    // Marks count lines from 0, hence the 1 added.
    int line = at(YAML::Load(out.c_str()), s.path).Mark().line + 1;

    std::string m = refusal(f);
    // Loading is fine when the shape is the held one; the block below rules it out for the others.
    if (!m.empty()) expect_clean(m);
    if (s.shape != s.held) {
        // The written file is the failure message, as no copy of it is left once the Fixture is
        // gone.
        ASSERT_NE(m, "") << out.c_str();
        EXPECT_EQ(line_in(m), line) << m << "\n" << out.c_str();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixture, EveryShape, testing::ValuesIn(shapes()), [](const testing::TestParamInfo<Shape> &i) {
    // The parts join to a name such as sum_plan_yaml_tests_0_name_as_list, with set_keys_ in front
    // for the second variant. The variant has to be in it, since both hold many of the same paths.
    std::string name = std::string(i.param.variant->name) + (*i.param.variant->name ? "_" : "") + i.param.file;
    for (auto &p : i.param.path) name += "_" + p;
    name += "_as_" + i.param.shape;
    // Slashes, dots and the signs in keys are not allowed in a test name. The cast is needed
    // because isalnum is undefined for negative values.
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The fixture as it stands, written again by the emitter, reads as it did: the shapes test
// changes one node of the same text.
TEST(EveryShape, TheFixtureWrittenAgainReadsTheSame) {
    Fixture f;
    // Has to be read before the loop below overwrites the files in the same folder.
    auto before = f.load();
    for (const char *file : {"sum/plan.yaml", "sum/problem.yaml", "problems.yaml"}) {
        YAML::Emitter out;
        out << YAML::LoadFile((f.root / file).string());
        write_text(f.root / file, std::string(out.c_str()) + "\n");
    }
    auto after = f.load();
    ASSERT_EQ(after.size(), 1u);
    // Equal sizes let the loop index both lists with one counter.
    ASSERT_EQ(after[0].tests.size(), before[0].tests.size());
    // The lines of the tests are not compared, since block style moves them.
    for (size_t i = 0; i < before[0].tests.size(); ++i) {
        EXPECT_EQ(after[0].tests[i].name, before[0].tests[i].name);
        EXPECT_EQ(after[0].tests[i].source.command, before[0].tests[i].source.command);
        EXPECT_EQ(after[0].tests[i].source.text, before[0].tests[i].source.text);
    }
    EXPECT_EQ(after[0].invalid.size(), before[0].invalid.size());
    EXPECT_EQ(after[0].uuid, before[0].uuid);
}

// Changes the first occurrence, and edits of one file can follow each other as each call reads it
// again. ASSERT_NE needs a function that returns void, and on failure it leaves this function but
// not the test that called.
void edit(const fs::path &file, const std::string &from, const std::string &to) {
    std::string text = read_file(file.string());
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    write_text(file, text.replace(at, from.size(), to));
}

// validator_flags as the words of its text, which every output validator is given.
TEST(Reads, TheValidatorFlagsAsWords) {
    Fixture f;
    // Holds a space at each end, two in a row and a tab, so a split at single spaces would give
    // empty words or join two.
    edit(f.sum() / "problem.yaml", "limits:", "validator_flags: \" float_tolerance  1e-6\\tcase_sensitive \"\nlimits:");
    const Problem p = f.load().at(0);
    EXPECT_EQ(p.validator_flags, (std::vector<std::string>{"float_tolerance", "1e-6", "case_sensitive"}));
    // The key takes the line where `limits` stood, which is 8, and pushes it down.
    EXPECT_EQ(p.validator_flags_line, 8);
    // A fixture without the key gives an empty list, not a list of one empty word.
    EXPECT_TRUE(Fixture().load().at(0).validator_flags.empty());
}

// A probe's run name, arguments, environment, files and what it leaves, as the plan states them.
TEST(Reads, TheKeysOfAProbesRun) {
    Fixture f;
    // The added keys run over two lines, and the `{` of the entry stays where it was, so the rest
    // of the fixture's probe is read along with them.
    edit(f.sum() / "plan.yaml", "{name: empty, tool: sum_solve,",
         "{name: empty, tool: sum_solve, run_as: \"./a b.run\", args: [in, \"\", \"two words\"],\n"
         "     env: {TMPDIR: /nowhere, X_1: \"\"}, files: {in: \"1\\n2 3\\n\", b.ans: \"\"}, leaves: [out],");
    auto set = f.load();
    ASSERT_EQ(set.size(), 1u);
    ASSERT_EQ(set[0].probes.size(), 1u);
    const ProbePlan &pr = set[0].probes[0];
    EXPECT_EQ(pr.run_as, "./a b.run");
    // The empty argument is kept in its place and "two words" stays one argument: nothing is split
    // or dropped as a shell would do.
    EXPECT_EQ(pr.args, (std::vector<std::string>{"in", "", "two words"}));
    // Each pair becomes NAME=value in the order of the plan, and an empty value leaves the equals
    // sign at the end.
    EXPECT_EQ(pr.env, (std::vector<std::string>{"TMPDIR=/nowhere", "X_1="}));
    EXPECT_EQ(pr.files, (std::map<std::string, std::string>{{"b.ans", ""}, {"in", "1\n2 3\n"}}));
    // Tells a probe without `leaves` from one that gives a list, even an empty one; the list by
    // itself would look the same in both cases.
    EXPECT_TRUE(pr.has_leaves);
    EXPECT_EQ(pr.leaves, std::vector<std::string>{"out"});
    // Without the keys a probe runs as it always has: under its path, nothing more, unchecked folder.
    Fixture plain;
    // A copy, because the loaded set is a temporary that is gone after this statement.
    ProbePlan bare = plain.load().at(0).probes.at(0);
    EXPECT_TRUE(bare.run_as.empty() && bare.args.empty() && bare.env.empty() && bare.files.empty());
    EXPECT_FALSE(bare.has_leaves);
}

TEST(Reads, TheKeysOfSeriesRefusalsExtremesAndUuids) {
    Fixture f;
    edit(f.sum() / "plan.yaml", "  - {name: one-pair,",
         "  - {name: \"part-{0n}\", group: secret, series: {from: 8, to: 10}, optional: true,\n"
         "     generate: [sum_gen, --part, \"{n}\", --width, \"{0n}\", \"{x}\", \"{n}{n}\"]}\n  - {name: one-pair,");
    edit(f.sum() / "plan.yaml", "{name: count-zero,", "{name: count-zero, stderr_has: \"count \\t\",");
    edit(f.sum() / "plan.yaml", "  count: 20", "  count: 20\n  extreme: [sum_gen, --extreme, --seed, \"{seed}\"]");
    // The first digits are changed to capitals and the last group is not, to see that both cases
    // are accepted and kept as written.
    edit(f.sum() / "problem.yaml", "6c0b1f3e-2a57-4c1e-9a43-0d8e5f7b2c19", "6C0B1F3E-2A57-4C1E-9A43-0d8e5f7b2c19");
    auto set = f.load();
    ASSERT_EQ(set.size(), 1u);
    const Problem &p = set[0];

    std::vector<std::string> names;
    for (auto &t : p.tests) names.push_back(t.name);
    // The series stands where its entry does, between every-pair and one-pair, in rising order.
    // The zeros come from the width of `to`, which is 2 for 10.
    EXPECT_EQ(names, (std::vector<std::string>{"one-line", "random", "every-pair", "part-08", "part-09", "part-10", "one-pair"}));
    // The positions 3 to 5 hold the numbers 8 to 10, so n is 5 + i. For i = 3 the arguments are 8,
    // 08 and 88, while `{x}` stays as written because it is no placeholder of a series.
    for (int i = 3; i < 6; ++i) {
        std::string n = std::to_string(5 + i), padded = n.size() == 1 ? "0" + n : n;
        EXPECT_EQ(p.tests[i].source.command,
                  (std::vector<std::string>{"sum_gen", "--part", n, "--width", padded, "{x}", n + n}));
        // All the tests of a series share the line of its entry, so a refusal about one of them
        // leads to the text that made it.
        EXPECT_EQ(p.tests[i].line, 8);
        EXPECT_EQ(p.tests[i].group, "secret");
        EXPECT_TRUE(p.tests[i].optional);
    }
    EXPECT_EQ(p.tests[6].line, 10);
    ASSERT_EQ(p.invalid.size(), 4u);
    // The fourth invalid input is count-zero, the one edited above. The space and the tab at the
    // end of its text are kept.
    EXPECT_EQ(p.invalid[3].stderr_has, "count \t");
    EXPECT_EQ(p.invalid[0].stderr_has, "");
    // `{seed}` is still there after reading: the plan holds the command as a pattern, unlike the
    // `{n}` of a series, which is filled in on loading.
    EXPECT_EQ(p.stress.extreme, (std::vector<std::string>{"sum_gen", "--extreme", "--seed", "{seed}"}));
    EXPECT_EQ(p.stress.command, (std::vector<std::string>{"sum_gen", "--seed", "{seed}", "--count", "{count}"}));
    EXPECT_EQ(p.uuid, "6C0B1F3E-2A57-4C1E-9A43-0d8e5f7b2c19");
}

// The invalid inputs a problem gets: problems.yaml's first, each in its place unless the plan
// gives one of its name (its own then stands there) or omits it, then the plan's own.
struct Merge {
    const char *name;
    // List entries with their indentation, ready to go below an `invalid:` line.
    std::string set;                                 // problems.yaml's invalid list; empty: none
    // Pairs of the text to find and the text in its place, applied one after the other.
    std::vector<std::pair<std::string, std::string>> plan_edits;  // of the fixture's plan
    std::vector<std::string> names;                  // what the problem gets, in order
    // Tells which file names[0] came from: 10 is its line in the fixture's plan, 3 the first entry
    // of problems.yaml below the two lines the test writes.
    int replaced_line;                               // the line of names[0] (0: unchecked)
};
void PrintTo(const Merge &m, std::ostream *os) { *os << m.name; }

// In the third row the set gives x and letter and the plan has a letter of its own. So letter
// moves up to second place and is not listed again among the plan's. In the fourth row the edit
// turns the plan's letter into the omission of y, so both are missing.
const Merge merges[] = {
    {"none_from_the_set", "", {}, {"no-final-newline", "letter", "count-too-large", "count-zero"}, 10},
    {"the_set_first", "  - {name: crlf, edit: [{replace: [\"\\n\", \"\\r\\n\"]}]}\n  - {name: junk, input: \"x\"}\n", {},
     {"crlf", "junk", "no-final-newline", "letter", "count-too-large", "count-zero"}, 3},
    {"a_plan_entry_of_the_same_name_in_the_sets_place", "  - {name: x, input: a}\n  - {name: letter, input: b}\n", {},
     {"x", "letter", "no-final-newline", "count-too-large", "count-zero"}, 3},
    {"the_plans_own_omitted", "  - {name: x, input: a}\n  - {name: y, input: b}\n",
     {{"{name: letter, edit: [{replace: [\"1 2\", \"x 2\"]}]}", "{name: y, omit: true}"}},
     {"x", "no-final-newline", "count-too-large", "count-zero"}, 3},
    {"moved_from_the_plan_to_the_set", "  - {name: no-final-newline, edit: [{drop_last_byte: true}]}\n",
     {{"  - {name: no-final-newline, edit: [{drop_last_byte: true}]}\n", ""}},
     {"no-final-newline", "letter", "count-too-large", "count-zero"}, 3},
};

class InvalidOfTheSet : public testing::TestWithParam<Merge> {};

TEST_P(InvalidOfTheSet, ComeFirstUnlessThePlanSaysOtherwise) {
    const Merge &m = GetParam();
    Fixture f, plain;
    // Without a set list the fixture's own problems.yaml stays, which gives no invalid inputs.
    if (!m.set.empty()) write_text(f.root / "problems.yaml", "problems: [sum]\ninvalid:\n" + m.set);
    for (auto &[from, to] : m.plan_edits) edit(f.sum() / "plan.yaml", from, to);
    Problem p = f.load().at(0);
    std::vector<std::string> names;
    for (auto &i : p.invalid) names.push_back(i.name);
    EXPECT_EQ(names, m.names);
    EXPECT_EQ(p.invalid.at(0).line, m.replaced_line);
    // Each one is the entry of its name as its file states it: the same edits as the fixture's.
    Problem before = plain.load().at(0);
    // Compares by name with an untouched fixture. Names that problems.yaml states are left out, as
    // their content may come from there, and names the fixture lacks find no partner. So what is
    // checked is that merging did not disturb the plan's other entries.
    for (auto &i : p.invalid)
        for (auto &b : before.invalid)
            if (b.name == i.name && m.set.find("name: " + i.name + ",") == std::string::npos) {
                EXPECT_EQ(i.base, b.base) << i.name;
                EXPECT_EQ(i.edits.size(), b.edits.size()) << i.name;
                EXPECT_EQ(i.source.text, b.source.text) << i.name;
            }
}

INSTANTIATE_TEST_SUITE_P(Plan, InvalidOfTheSet, testing::ValuesIn(merges),
                         [](const testing::TestParamInfo<Merge> &i) { return std::string(i.param.name); });

// A group of probes reads as the same probes, each naming the group's tool, in the list's order.
TEST(Reads, AGroupOfProbesAsProbesOfItsTool) {
    Fixture f;
    edit(f.sum() / "plan.yaml", "  - {name: empty, tool: sum_solve, input: \"\", status: 0, stdout: \"\"}\n",
         "  - {name: first, tool: sum_other, input: \"\", status: 0}\n"
         "  - tool: sum_solve\n    probes:\n      - {name: empty, input: \"\", status: 0, stdout: \"\"}\n"
         "      - {name: cut, input: \"2\\n\", signal: 6}\n  - {name: last, tool: sum_solve, input: \"\", status: 0}\n");
    Problem p = f.load().at(0);
    std::vector<std::string> read;
    // Tool, name and line in one text, so a wrong tool, order or position shows in a single
    // comparison. A probe of a group has its own line, not that of the group.
    for (auto &pr : p.probes) read.push_back(pr.tool + "/" + pr.name + " " + std::to_string(pr.line));
    EXPECT_EQ(read, (std::vector<std::string>{"sum_other/first 15", "sum_solve/empty 18", "sum_solve/cut 19", "sum_solve/last 20"}));
    EXPECT_TRUE(p.probes[1].has_stdout);
    EXPECT_EQ(p.probes[2].signal, 6);
}

// Names of any script load as they are written.
TEST(Reads, ANameOfAnyScript) {
    // The names take one to four bytes per character in UTF-8, the die being the one of four. They
    // load in full, while the escaping of other bytes applies to refusals.
    for (std::string name : {"Pair Sums", "Paarsummen für Zwölf", "和", "\xf0\x9f\x8e\xb2 Dice", "a"}) {
        // A new copy for each name, since the edit looks for the fixture's name, which the edit
        // before it would have replaced.
        Fixture f;
        edit(f.sum() / "problem.yaml", "name: Pair Sums", "name: \"" + name + "\"");
        // `title` is the name from problem.yaml; `name` is what problems.yaml lists.
        EXPECT_EQ(f.load().at(0).title, name);
    }
}

// The headers a validator's source includes by quotes travel with it into the package, found
// by a scan of each line that no line's length can overflow (a line of 40,000 spaces once did).
TEST(FolderSources, TheValidatorsHeadersAreTheQuotedIncludesOfItsLines) {
    Fixture f;
    // Four of these lines count: far.h, plain.h, spaced.h and glued-1.h, with blanks around the
    // `#` or the word, or none before the quote. The others each miss in one way: angle brackets,
    // no closing quote, an empty name, a comment in front, a space in the name, a directive that
    // is not first on its line, and a longer word than include.
    const std::string lines[] = {
        std::string(40000, ' '),
        std::string(40000, ' ') + "#" + std::string(40000, ' ') + "include" + std::string(40000, '\t') + "\"far.h\"",
        "#include \"plain.h\"",
        "  #  include  \"spaced.h\"  // why",
        "\t#include\"glued-1.h\"",
        "#include <angled.h>",
        "#include \"open.h",
        "#include \"\"",
        "// #include \"commented.h\"",
        "#include \"bad name.h\"",
        "#define X #include \"defined.h\"",
        "#includes \"word.h\"",
    };
    // The lines are added behind the fixture's own source, which is where validate.h in the
    // expected list comes from.
    std::string text = read_file((f.sum() / "sum_validate.cpp").string());
    for (auto &l : lines) text += l + "\n";
    write_text(f.sum() / "sum_validate.cpp", text);
    // Headers that must be left out exist as well. So their absence from the package comes from
    // the scan and not from a file that could not be found.
    for (const char *h : {"far.h", "plain.h", "spaced.h", "glued-1.h", "angled.h", "open.h", "commented.h", "defined.h",
                          "word.h"})
        write_text(f.sum() / h, "#pragma once\n");
    Context ctx;
    ctx.source = f.root.string();
    ctx.headers = SOURCE_DIR "/include";
    std::vector<std::string> headers;
    // Each pair gives a path in the package and where it comes from. The list is cut down to the
    // validator's folder, and the last part of each path is kept.
    for (auto &[in, from] : package_sources(ctx, f.load().at(0), Format::current))
        if (in.rfind("input_validators/sum_validate/", 0) == 0) headers.push_back(in.substr(in.rfind('/') + 1));
    // The order counts: the source itself, then the headers in the order their lines stand in it.
    EXPECT_EQ(headers, (std::vector<std::string>{"sum_validate.cpp", "validate.h", "far.h", "plain.h", "spaced.h", "glued-1.h"}));
}

// The names of a series: {n} the number, {0n} the number with leading zeros to the width of `to`.
struct Numbers {
    const char *name;
    // Both ends belong to the series, so equal values give one test.
    int from, to;
    const char *pattern;
    std::vector<std::string> names;
};
void PrintTo(const Numbers &n, std::ostream *os) { *os << n.name; }

// The width is that of `to` written out: 99 becomes 099 when `to` is 100, and 0 stays 0 when `to`
// is 0. A pattern without a number works for a series of one; with two numbers it would give the
// same name twice, which a row above sees refused.
const Numbers numbers[] = {
    {"padded_to_the_width_of_to", 8, 10, "t-{0n}", {"t-08", "t-09", "t-10"}},
    {"plain", 8, 10, "t-{n}", {"t-8", "t-9", "t-10"}},
    {"zero_alone", 0, 0, "t{0n}", {"t0"}},
    {"one_number", 5, 5, "t{n}", {"t5"}},
    {"both_more_than_once", 99, 100, "{n}-{0n}-{n}", {"99-099-99", "100-100-100"}},
    {"no_number_in_the_name", 1, 1, "plain", {"plain"}},
};

class SeriesNames : public testing::TestWithParam<Numbers> {};

TEST_P(SeriesNames, HoldTheNumbers) {
    const Numbers &n = GetParam();
    Fixture f;
    edit(f.sum() / "plan.yaml", "  - {name: one-pair,",
         "  - {name: \"" + std::string(n.pattern) + "\", group: secret, series: {from: " + std::to_string(n.from) +
             ", to: " + std::to_string(n.to) + "}, generate: [sum_gen]}\n  - {name: one-pair,");
    auto set = f.load();
    std::vector<std::string> names;
    // The tests of the series are told apart by their line, since the fixture's own tests stand on
    // others.
    for (auto &t : set[0].tests)
        if (t.line == 8) names.push_back(t.name);
    EXPECT_EQ(names, n.names);
}

INSTANTIATE_TEST_SUITE_P(Plan, SeriesNames, testing::ValuesIn(numbers),
                         [](const testing::TestParamInfo<Numbers> &i) { return std::string(i.param.name); });

// One series entry stands for power's 24 parts of the domain, as its plan lists them.
TEST(Series, StandsForThePartsOfPowersDomain) {
    // Reads the real tree, so a change to power's plan can fail this test.
    auto power = load_problems(SOURCE_DIR, {"power"});
    std::vector<TestPlan> parts;
    for (auto &t : power.at(0).tests)
        if (t.name.rfind("powers-", 0) == 0) parts.push_back(t);
    // A renamed or removed part would otherwise leave fewer tests to compare, or none.
    ASSERT_EQ(parts.size(), 24u);

    Fixture f;
    // An empty source is enough for the plan to name power_cases as a generator; loading the plan
    // does not need it to compile.
    write_text(f.sum() / "power_cases.cpp", "");
    edit(f.sum() / "plan.yaml", "generators: [sum_gen]", "generators: [sum_gen, power_cases]");
    // `{0n}` gives the names powers-01 to powers-24, and `{n}` gives the argument without zeros,
    // as power's plan writes them out.
    edit(f.sum() / "plan.yaml", "  - {name: one-pair,",
         "  - {name: \"powers-{0n}\", group: secret, series: {from: 1, to: 24},"
         " generate: [power_cases, domain, --part, \"{n}\", --of, \"24\"]}\n  - {name: one-pair,");
    auto set = f.load();
    std::vector<TestPlan> series;
    for (auto &t : set.at(0).tests)
        if (t.line == 8) series.push_back(t);
    ASSERT_EQ(series.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(series[i].name, parts[i].name);
        EXPECT_EQ(series[i].group, parts[i].group);
        EXPECT_EQ(series[i].source.command, parts[i].source.command);
        EXPECT_EQ(series[i].optional, parts[i].optional);
        // A series test has a command and neither a file nor an inline text.
        EXPECT_TRUE(series[i].source.file.empty() && !series[i].source.has_text);
    }
}

// What a plan's `tests` list states, read here on its own: name, group and source per test, a
// series expanded by its numbers.
std::vector<std::string> stated_tests(const YAML::Node &plan) {
    std::vector<std::string> v;
    // The name comes in separately because a series has it filled in, while the entry holds the
    // pattern. A missing key gives an undefined node, which counts as false.
    auto source = [](const YAML::Node &t, const std::string &name) {
        std::string s = name + " " + t["group"].Scalar();
        if (t["file"]) s += " file " + t["file"].Scalar();
        if (t["input"]) s += " input " + t["input"].Scalar();
        if (t["generate"]) {
            s += " generate";
            for (auto w : t["generate"]) s += " [" + w.Scalar() + "]";
        }
        return s;
    };
    for (auto t : plan["tests"]) {
        if (!t["series"]) {
            v.push_back(source(t, t["name"].Scalar()));
            continue;
        }
        long from = std::stol(t["series"]["from"].Scalar()), to = std::stol(t["series"]["to"].Scalar());
        for (long n = from; n <= to; ++n) {
            char padded[32];
            // The width is given at run time by the length of `to`: for `to` 24 and n 3 the result
            // is "03".
            std::snprintf(padded, sizeof padded, "%0*ld", static_cast<int>(std::to_string(to).size()), n);
            // `{0n}` does not contain `{n}`, so the first replacement leaves it alone and the
            // order of the two does not matter.
            auto put = [&](const std::string &w) {
                return replace_all(replace_all(w, "{n}", std::to_string(n)), "{0n}", padded);
            };
            // A real copy is needed. A plain one would share the nodes with `t`, the first number
            // would be written into the plan, and the later numbers would find no `{n}` to fill
            // in.
            YAML::Node one = YAML::Clone(t);
            for (size_t i = 0; i < one["generate"].size(); ++i) one["generate"][i] = put(one["generate"][i].Scalar());
            v.push_back(source(one, put(t["name"].Scalar())));
        }
    }
    return v;
}

// Every plan of the tree loads, and holds the tests its file states, in order.
TEST(RealTree, EveryPlanHoldsTheTestsItsFileStates) {
    // No names given, so the whole tree loads, and one plan that is refused ends the test with its
    // message.
    auto set = load_problems(SOURCE_DIR, {});
    YAML::Node listed = YAML::LoadFile(std::string(SOURCE_DIR) + "/problems.yaml")["problems"];
    // Also guards the loop, which takes the problem and its listed name by the same index.
    ASSERT_EQ(set.size(), listed.size());
    for (size_t i = 0; i < set.size(); ++i) {
        const Problem &p = set[i];
        EXPECT_EQ(p.name, listed[i].Scalar());
        YAML::Node plan = YAML::LoadFile(p.dir + "/plan.yaml");
        std::vector<std::string> read;
        // Puts each test into the words that stated_tests uses: file, then input, then command.
        for (auto &t : p.tests) {
            std::string s = t.name + " " + t.group;
            if (!t.source.file.empty()) s += " file " + t.source.file;
            // Asks the flag and not the text, so a test with an empty input is told from one
            // without any.
            if (t.source.has_text) s += " input " + t.source.text;
            if (!t.source.command.empty()) s += " generate";
            for (auto &w : t.source.command) s += " [" + w + "]";
            read.push_back(s);
        }
        EXPECT_EQ(read, stated_tests(plan)) << p.name;
        // The set's invalid inputs (none of which a plan of the tree names), then the plan's.
        std::vector<std::string> invalid, stated_invalid;
        for (auto &x : p.invalid) invalid.push_back(x.name);
        for (auto x : YAML::LoadFile(std::string(SOURCE_DIR) + "/problems.yaml")["invalid"])
            stated_invalid.push_back(x["name"].Scalar());
        // A plan without the key adds nothing, as an undefined node has no elements.
        for (auto x : plan["invalid"]) stated_invalid.push_back(x["name"].Scalar());
        EXPECT_EQ(invalid, stated_invalid) << p.name;
        std::vector<std::string> probes, stated_probes;
        for (auto &x : p.probes) probes.push_back(x.tool + "/" + x.name);
        // A group is written out as its probes, each with the tool of the group, in the place
        // where the group stands. A single probe names its tool itself.
        for (auto x : plan["probes"])
            if (x["probes"])
                for (auto one : x["probes"]) stated_probes.push_back(x["tool"].Scalar() + "/" + one["name"].Scalar());
            else
                stated_probes.push_back(x["tool"].Scalar() + "/" + x["name"].Scalar());
        EXPECT_EQ(probes, stated_probes) << p.name;
    }
}

struct Echo {
    const char *name;
    std::string in, out;
};
void PrintTo(const Echo &e, std::ostream *os) { *os << e.name; }

// The bound of 80 counts characters after escaping. An escape is kept whole or dropped: 79 x's and
// a line end would come to 81, so the cut falls before the escape. The text that starts with a NUL
// is given its length of 6, or it would end at its first byte.
const Echo echoes[] = {
    {"plain", "walk_gen --seed 3", "walk_gen --seed 3"},
    {"line_ends_and_tabs", "a\nb\r\tc", "a\\nb\\r\\tc"},
    {"other_controls_and_delete", std::string("\0\x1b[2J\x7f", 6), "\\x00\\x1b[2J\\x7f"},
    {"bytes_past_ascii", "\xc3\xa9", "\\xc3\\xa9"},
    {"backslash_doubled", "a\\nb", "a\\\\nb"},
    {"eighty_kept", std::string(80, 'x'), std::string(80, 'x')},
    {"cut_past_eighty", std::string(81, 'x'), std::string(80, 'x') + "..."},
    {"no_half_escape", std::string(79, 'x') + "\n", std::string(79, 'x') + "..."},
};

class EchoText : public testing::TestWithParam<Echo> {};

// Tests the function by itself; the hostile rows above expect texts cut and escaped in the same
// way inside whole refusals.
TEST_P(EchoText, StaysOneShortLine) { EXPECT_EQ(echo(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Plan, EchoText, testing::ValuesIn(echoes),
                         [](const testing::TestParamInfo<Echo> &i) { return std::string(i.param.name); });

// The saved fuzzing corpus of the plan reader (fuzz/plan-corpus), each file as the fixture's
// plan: it reads, or is refused with one clean line, as the harness demands.
std::vector<std::string> saved_plans() {
    std::vector<std::string> all;
    for (auto &e : fs::directory_iterator(std::string(SOURCE_DIR) + "/fuzz/plan-corpus"))
        if (e.is_regular_file()) all.push_back(e.path().string());
    // A directory is listed in no fixed order. Sorting keeps the order of the tests the same from
    // run to run and from machine to machine.
    std::sort(all.begin(), all.end());
    return all;
}

class SavedPlan : public testing::TestWithParam<std::string> {};

// No outcome is expected in advance, since a saved file may be a valid plan or not. An exception
// of another type escapes and fails the test.
TEST_P(SavedPlan, IsReadOrRefusedWithOneLine) {
    Fixture f;
    // The other files stay those of the fixture, so a saved plan that names its tests and programs
    // can load in full.
    write_text(f.sum() / "plan.yaml", read_file(GetParam()));
    try {
        f.load();
    } catch (const UsageError &e) {
        expect_clean(e.what());
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SavedPlan, testing::ValuesIn(saved_plans()), [](const testing::TestParamInfo<std::string> &i) {
    // The test is named after the file, with each sign that is not a letter or a digit turned into
    // an underscore. Two files whose names differ in such signs alone would clash.
    std::string name = fs::path(i.param).filename().string();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
