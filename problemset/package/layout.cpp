/*
 * Joins strings into the paths of a package and of its work folder, then lists and reads the case
 * files that stand there. case_names is the base of both listings: package_cases runs it on the
 * judged groups and stored_outputs on a folder of kept outputs, and each adds the extensions back
 * to the names it gets. expect_text and read_expect are the two directions of one record, so a
 * change to one needs the same change to the other.
 */
#include "package/layout.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace layout {

const char *const problem_yaml = "problem.yaml";
const char *const time_limit = ".timelimit";
const char *const sample = "sample", *const secret = "secret", *const invalid_input = "invalid_input",
                  *const valid_output = "valid_output", *const invalid_output = "invalid_output";

std::string statement_folder(Format f) { return f == Format::legacy ? "problem_statement" : "statement"; }

std::string submission(const std::string &verdict, const std::string &file) { return "submissions/" + verdict + "/" + file; }

std::string input_validator(const std::string &validator) { return "input_validators/" + validator + "/"; }

// The legacy format allows several output validators, each in a folder of its own; 2025-09 has one.
std::string output_validators(Format f) { return f == Format::legacy ? "output_validators/" : "output_validator/"; }

// In the legacy format a validator "cmp" gives "output_validators/cmp/"; in the current one the
// name is dropped and the files stand right in "output_validator/".
std::string output_validator(Format f, const std::string &validator) {
    return f == Format::legacy ? output_validators(f) + validator + "/" : output_validators(f);
}

const std::vector<std::string> &judged_groups() {
    static const std::vector<std::string> g = {sample, secret};
    return g;
}

// Both lists are built once and returned by reference, so a caller may take begin() and end() from
// separate calls.
const std::vector<std::string> &groups(Format f) {
    static const std::vector<std::string> legacy = {sample, secret};
    static const std::vector<std::string> current = {sample, secret, invalid_input, invalid_output, valid_output};
    return f == Format::legacy ? legacy : current;
}

std::string data(const std::string &group, const std::string &name) { return "data/" + group + "/" + name; }

std::string group_settings(const std::string &group) { return "data/" + group + "/test_group.yaml"; }

std::string group_folder(const std::string &pkg, const std::string &group) { return pkg + "/data/" + group; }

// The id already holds the group: "secret/01" gives pkg + "/data/secret/01.in".
std::string case_input(const std::string &pkg, const std::string &id) { return pkg + "/data/" + id + ".in"; }

bool built(const std::string &pkg) { return fs::is_directory(group_folder(pkg, secret)); }

// These two give paths relative to the work folder; the two after them take the work folder and
// give its subfolders.
std::string judge_file(const std::string &name) { return "judge/" + name; }
std::string output(const std::string &name) { return "outputs/" + name; }
std::string judge_folder(const std::string &work) { return work + "/judge"; }
std::string outputs_folder(const std::string &work) { return work + "/outputs"; }
const char *const written = "written";

std::string kept_sources(const std::string &tools, const std::string &program) { return tools + "/.sources/" + program; }

}  // namespace layout

std::vector<std::string> case_names(const std::string &dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // A folder that does not exist counts as one without cases, not as an error.
    if (!fs::is_directory(dir, ec)) return files;
    for (auto &e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".in") files.push_back(e.path().filename().string());
    // Sorted while ".in" is still on: '-' comes before '.', so stripping the names first would put
    // "a" ahead of "a-b" and change the order.
    std::sort(files.begin(), files.end());
    // Drops the three characters of ".in". A file called just ".in" has no extension for
    // std::filesystem, so no name ends up empty.
    for (auto &f : files) f.erase(f.size() - 3);
    return files;
}

std::vector<PackageCase> package_cases(const std::string &pkg) {
    std::vector<PackageCase> cases;
    for (auto &group : layout::judged_groups())
        for (auto &name : case_names(layout::group_folder(pkg, group))) {
            std::string stem = pkg + "/" + layout::data(group, name);
            if (file_exists(stem + ".ans")) cases.push_back({group + "/" + name, group, name, stem + ".in", stem + ".ans"});
        }
    return cases;
}

std::string expect_text(const std::string &verdict, int judge_status, int validator_status, const std::string &message) {
    return verdict + "\n" + std::to_string(judge_status) + "\n" + std::to_string(validator_status) + "\n" +
           (message.empty() ? "" : message + "\n");
}

namespace {

// Takes one to three digits, so stoi cannot overflow: "42" gives 42, while "256", "-1" and ""
// fail. `v` may be set even when the result is false.
bool status_of(const std::string &s, int &v) {
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoi(s);
    return v <= 255;
}

}  // namespace

std::string read_expect(const std::string &text, StoredOutput &o) {
    auto lines = split_lines(text);
    // text.back() is reached only with three or four lines, so the text is not empty there. The
    // final line break shows that the last line was not cut short.
    if ((lines.size() != 3 && lines.size() != 4) || text.back() != '\n') return "its .expect does not hold three or four lines";
    if (!status_of(lines[1], o.judge_status) || !status_of(lines[2], o.validator_status))
        return "its .expect holds no exit statuses";
    o.verdict = lines[0];
    o.message = lines.size() == 4 ? lines[3] : "";
    // expect_text writes no fourth line for an empty message, so an empty one cannot come from it.
    if (lines.size() == 4 && o.message.empty()) return "its .expect holds an empty message";
    return "";
}

std::vector<StoredOutput> stored_outputs(const std::string &dir, std::vector<std::string> *faults) {
    std::vector<StoredOutput> all;
    for (auto &name : case_names(dir)) {
        StoredOutput o;
        std::string stem = dir + "/" + name;
        o.id = layout::output(name);
        // The test is what stands before the last dash: "a-b-wrong" gives "a-b". A name without a
        // dash is taken whole.
        o.test = name.substr(0, name.rfind('-'));
        o.in = stem + ".in";
        o.ans = stem + ".ans";
        o.out = stem + ".out";
        std::string fault;
        if (!file_exists(o.ans) || !file_exists(o.out) || !file_exists(stem + ".expect"))
            fault = "lacks its .ans, .out or .expect";
        else
            fault = read_expect(read_file(stem + ".expect"), o);
        // With `faults` null, a broken output is left out without a word.
        if (fault.empty()) all.push_back(o);
        else if (faults) faults->push_back(o.id + ": " + fault);
    }
    return all;
}

void stage_judge(const Problem &p, const std::string &dir, const std::string &test, const std::string &input,
                 const std::string &answer) {
    // "input" selects the test's input; any other value selects the answer. work_files follows the
    // same rule.
    for (auto &f : p.judge.files) write_atomic(dir + "/" + judge_name(f.first, test), f.second == "input" ? input : answer);
}
