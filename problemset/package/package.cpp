/*
 * Turns a problem into the list of files of its package, compares that list with a folder or
 * writes it there, checks a package folder against the rules of its format version, and packs it
 * into a zip. package_sources names the files to copy, package_files reads them and adds the
 * generated ones, and differences and write_files work on the resulting PackageFile list. The rule
 * checks share one RuleCheck: check_names fills its file set first, the later checks read that
 * set, and all of them add to its faults. write_zip reads its archive back through read_zip before
 * the new file replaces the old one.
 */
#include "package/package.h"

#include "judging/judging.h"
#include "package/layout.h"

#include <yaml-cpp/yaml.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Headers of the project that a validator's source includes by quotes: they travel with it.
// Scanned by hand: a pattern matcher's recursion runs out of stack on a long line.
std::vector<std::string> project_headers(const std::string &source) {
    // Collects the names from lines such as `# include "testlib.h"`, with spaces allowed before
    // the '#', after it and before the quote. An include in angle brackets does not match.
    std::vector<std::string> h;
    auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'; };
    for (auto &line : split_lines(read_file(source))) {
        size_t at = 0;
        auto spaces = [&] {
            while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        };
        spaces();
        // `at` may equal the line's length here. compare accepts that position and finds no match,
        // so an empty line is passed over.
        if (line.compare(at, 1, "#") != 0) continue;
        ++at;
        spaces();
        if (line.compare(at, 7, "include") != 0) continue;
        at += 7;
        spaces();
        if (line.compare(at, 1, "\"") != 0) continue;
        size_t from = ++at;
        while (at < line.size() && name_char(line[at])) ++at;
        // The name has to run right up to the closing quote. A slash is not a name character, so
        // "lib/x.h" stops at the slash and is not taken.
        if (at > from && line.compare(at, 1, "\"") == 0) h.push_back(line.substr(from, at - from));
    }
    return h;
}

std::string problem_yaml(const Problem &p, Format f) {
    YAML::Emitter e;
    e << YAML::BeginMap;
    // package_format tells the versions apart by this key and text, so the two places must agree.
    // A legacy package gets no such key and is known by its absence.
    if (f == Format::current) e << YAML::Key << "problem_format_version" << YAML::Value << "2025-09";
    e << YAML::Key << "name" << YAML::Value << p.title;
    e << YAML::Key << "uuid" << YAML::Value << p.uuid;
    if (!p.credits.empty()) e << YAML::Key << (f == Format::legacy ? "author" : "credits") << YAML::Value << p.credits;
    if (!p.source.empty()) e << YAML::Key << "source" << YAML::Value << p.source;
    e << YAML::Key << "license" << YAML::Value << p.license;
    if (!p.rights_owner.empty()) e << YAML::Key << "rights_owner" << YAML::Value << p.rights_owner;
    if (f == Format::legacy && !p.output_validator.empty()) e << YAML::Key << "validation" << YAML::Value << "custom";
    // The 2025-09 format gives the output validator its arguments by test group instead.
    if (f == Format::legacy && !p.validator_flags.empty()) {
        // The legacy key holds one text, so the words are joined by single spaces:
        // {"float_tolerance", "1e-6"} gives "float_tolerance 1e-6".
        std::string flags;
        for (auto &w : p.validator_flags) flags += (flags.empty() ? "" : " ") + w;
        e << YAML::Key << "validator_flags" << YAML::Value << flags;
    }
    // A legacy package keeps its time limit out of this map; package_files writes it to
    // .timelimit. The limits key appears only when the map would hold something.
    bool time_limit = f == Format::current && p.time_limit > 0;
    if (time_limit || p.memory > 0) {
        e << YAML::Key << "limits" << YAML::Value << YAML::BeginMap;
        if (time_limit) e << YAML::Key << "time_limit" << YAML::Value << p.time_limit;
        if (p.memory > 0) e << YAML::Key << "memory" << YAML::Value << p.memory;
        e << YAML::EndMap;
    }
    e << YAML::EndMap;
    // The emitter ends without a line break, so one is added to close the last line.
    return std::string(e.c_str()) + "\n";
}

// A 2025-09 test group's settings: the output validator's arguments, each a quoted text so that
// no reader takes "1e-6" for a number.
std::string group_settings_yaml(const Problem &p) {
    YAML::Emitter e;
    e << YAML::BeginMap << YAML::Key << "output_validator_args" << YAML::Value << YAML::Flow << YAML::BeginSeq;
    for (auto &w : p.validator_flags) e << YAML::DoubleQuoted << w;
    e << YAML::EndSeq << YAML::EndMap;
    return std::string(e.c_str()) + "\n";
}

// Looks at the owner's execute bit alone and follows links; a path that cannot be examined counts
// as not executable. package_files, differences and write_zip share this test, so they agree on a
// file's mode.
bool executable(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
}

}  // namespace

const char *version_text(Format f) { return f == Format::legacy ? "legacy" : "2025-09"; }

// Pairs each path in the package with the file on disk it is copied from. Nothing but the headers
// is looked up here; package_files finds out whether a listed source exists.
std::vector<std::pair<std::string, std::string>> package_sources(const Context &ctx, const Problem &p, Format f) {
    std::vector<std::pair<std::string, std::string>> s;
    std::string statement = layout::statement_folder(f) + "/";
    for (auto &st : p.statements) s.push_back({statement + st, p.dir + "/statement/" + st});
    // Keeps the bare file name, so a source "solutions/fast.cpp" goes to
    // "submissions/accepted/fast.cpp". A program without an entry in p.sources makes at() throw.
    auto file_of = [&](const std::string &program) { return fs::path(p.sources.at(program)).filename().string(); };
    for (auto &sol : p.solutions) s.push_back({layout::submission("accepted", file_of(sol)), p.dir + "/" + p.sources.at(sol)});
    for (auto &sub : p.submissions)
        for (auto &name : sub.second) s.push_back({layout::submission(sub.first, file_of(name)), p.dir + "/" + p.sources.at(name)});
    std::string v = layout::input_validator(p.validator);
    std::string vsource = p.dir + "/" + p.sources.at(p.validator);
    s.push_back({v + file_of(p.validator), vsource});
    // The first folder that holds the header wins: the problem's own, then the project's include
    // folder, then ctx.headers. A header found in none of them is not listed.
    for (auto &h : project_headers(vsource))
        for (const std::string &dir : {p.dir, ctx.source + "/include", ctx.headers})
            if (fs::is_regular_file(dir + "/" + h)) {
                s.push_back({v + h, dir + "/" + h});
                break;
            }
    if (!p.output_validator.empty()) {
        // The format decides the folder: the legacy one carries the validator's name, the current
        // one does not.
        std::string o = layout::output_validator(f, p.output_validator);
        for (auto &file : p.output_validator_files)
            s.push_back({o + fs::path(file).filename().string(), p.dir + "/" + file});
    }
    return s;
}

// Gives one entry for each program that came from the tools folder. An empty second text means
// that its kept sources match those of today; otherwise the text says what to rebuild.
std::vector<BuiltFrom> built_from(const Context &ctx, const Problem &p) {
    std::vector<BuiltFrom> all;
    // The build folder is taken to be the parent of the tools folder: "/w/build/tools" gives
    // "cmake --build /w/build".
    std::string build = "cmake --build " + fs::path(ctx.tools).parent_path().string();
    for (auto &program : p.programs()) {
        auto made = ctx.programs.find(program);
        if (made == ctx.programs.end() || !made->second.from_tools) continue;  // compiled here from the folder's sources
        std::string kept = layout::kept_sources(ctx.tools, program);
        std::error_code ec;
        if (!fs::is_directory(kept, ec)) {
            all.push_back({program, program + " has no record of the sources it was built from: build it with " + build});
            continue;
        }
        // Holds the name of a kept source that no longer matches. When several differ, the last
        // one met is named.
        std::string stale;
        for (auto &e : fs::directory_iterator(kept, ec)) {
            std::string name = e.path().filename().string();
            // Where that file of the program stands in the set now.
            std::vector<std::string> places = {p.dir + "/" + name};
            for (auto &v : p.submissions) places.push_back(p.dir + "/submissions/" + v.first + "/" + name);
            // The include folders come last, so a file of the problem goes before a shared one of
            // the same name.
            places.insert(places.end(), {ctx.source + "/include/" + name, ctx.headers + "/" + name});
            std::string now;
            for (auto &place : places)
                if (now.empty() && fs::is_regular_file(fs::symlink_status(place, ec))) now = place;
            // A source that is gone counts as changed, just as one with other bytes does.
            if (now.empty() || read_file(now) != read_file(e.path().string())) stale = name;
        }
        all.push_back({program, stale.empty() ? "" : program + " was built from another " + stale + " than the folder's: rebuild it (" + build + ")"});
    }
    return all;
}

// Builds the whole package in memory and writes nothing. c.tests has to be set for both formats;
// c.outputs is read for the current format alone.
std::vector<PackageFile> package_files(const Context &ctx, const Problem &p, Format f, const PackageContent &c,
                                       std::vector<std::string> *missing) {
    std::vector<PackageFile> files;
    auto put = [&](const std::string &rel, const std::string &data, bool exec = false) { files.push_back({rel, data, exec}); };
    put(layout::problem_yaml, problem_yaml(p, f));
    // Judging systems that take the legacy format and do not derive the time limit read it from
    // here; a 2025-09 package states it in problem.yaml alone.
    if (p.time_limit > 0 && f == Format::legacy) put(layout::time_limit, std::to_string(p.time_limit) + "\n");
    for (auto s : package_sources(ctx, p, f)) {
        // symlink_status does not follow links, so a source that is a link is reported like one
        // that is absent. With `missing` null it is left out without a word.
        if (!fs::is_regular_file(fs::symlink_status(s.second))) {
            if (missing) missing->push_back("package lacks " + s.first + ": " + s.second + " is not a file");
            continue;
        }
        put(s.first, read_file(s.second), executable(s.second));
    }
    for (auto &m : *c.tests) {
        // The input goes last because write_files keeps the order of the list and case_names finds
        // a case by its .in: once a case is listed, its answer is there.
        std::string stem = layout::data(m.test->group, m.test->name);
        put(stem + ".ans", m.first.out);
        put(stem + ".in", m.input);
    }
    std::set<std::string> judged;  // the groups whose cases the output validator judges
    for (auto &m : *c.tests) judged.insert(m.test->group);
    if (f == Format::current) {
        // The invalid_input group is not added to `judged`: its cases carry an input and no
        // output, so it gets no settings file.
        for (auto &inv : c.invalid) put(layout::data(layout::invalid_input, inv.first) + ".in", inv.second);
        for (auto &o : *c.outputs) {
            // The output validator's recorded status picks the group: acceptance puts the case in
            // valid_output, any other status in invalid_output.
            std::string group = o.validator_status == validator_accepts ? layout::valid_output : layout::invalid_output;
            judged.insert(group);
            std::string stem = layout::data(group, o.name);
            put(stem + ".ans", o.answer);
            put(stem + ".out", o.output);
            put(stem + ".in", o.input);
        }
        // Each group states the arguments itself: a case takes them from its own folder.
        if (!p.validator_flags.empty())
            for (auto &g : judged) put(layout::group_settings(g), group_settings_yaml(p));
    }
    return files;
}

std::vector<PackageFile> work_files(const Problem &p, const std::vector<Made> &tests, const OutputCases &outputs) {
    std::vector<PackageFile> files;
    // Without a judge program no judge files are made. With one, each test gets a copy of every
    // judge file under a name of its own.
    if (!p.judge.program.empty())
        for (auto &m : tests)
            for (auto &f : p.judge.files)
                files.push_back({layout::judge_file(judge_name(f.first, m.test->name)), f.second == "input" ? m.input : m.first.out});
    for (auto &c : outputs) {
        std::string stem = layout::output(c.name);
        files.push_back({stem + ".ans", c.answer});
        files.push_back({stem + ".out", c.output});
        // stored_outputs reads this record back through read_expect and reports a case that lacks
        // it.
        files.push_back({stem + ".expect", expect_text(c.verdict, c.judge_status, c.validator_status, c.message)});
        files.push_back({stem + ".in", c.input});  // last: a case is complete once its input is there
    }
    return files;
}

// Compares both ways: first the files that should not be there, then the wanted ones that are
// missing or differ. An empty result means a match. The path `unheld` is taken out of both sides,
// so it is never reported.
std::vector<std::string> differences(const std::string &dir, const std::vector<PackageFile> &want,
                                     const std::string &unheld) {
    std::vector<std::string> found;
    // The pointers lead into `want`, which stays unchanged for the whole call. If a path is listed
    // twice, the later entry counts.
    std::map<std::string, const PackageFile *> wanted;
    for (auto &f : want)
        if (f.path != unheld) wanted[f.path] = &f;
    std::set<std::string> there;
    // A folder that cannot be opened gives no files and no exception, so each wanted file is then
    // reported as missing.
    std::error_code ec;
    // Links are not followed: the package rules report each one.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) there.insert(it->path().lexically_relative(dir).string());
    there.erase(unheld);
    for (auto &f : there)
        if (!wanted.count(f)) found.push_back(f + " is not a file that the plan puts there");
    for (auto &w : wanted) {
        if (!there.count(w.first)) {
            found.push_back(w.first + " is missing");
            continue;
        }
        std::string path = dir + "/" + w.first;
        std::string d = first_difference(w.second->data, read_file(path), "plan", "package");
        // The mode is compared only when the bytes are equal, so a file is reported once, for its
        // content first.
        if (d.empty() && executable(path) != w.second->executable) d = "its mode differs";
        if (!d.empty()) found.push_back(w.first + " is not what the plan makes (" + d + ")");
    }
    return found;
}

// Writes in the order of the list, which the callers' lists use to put a case's input last. Files
// already in the folder that the list does not name stay there.
void write_files(const std::string &dir, const std::vector<PackageFile> &files) {
    for (auto &f : files) {
        fs::path path = fs::path(dir) / f.path;
        make_dirs(path.parent_path().string());
        write_atomic(path.string(), f.data, f.executable);
    }
}

// A missing or unreadable problem.yaml, or any version text but "2025-09", counts as legacy. The
// exception is dropped here because check_problem_yaml loads the file again and reports the
// failure.
Format package_format(const std::string &dir) {
    try {
        YAML::Node y = YAML::LoadFile(dir + "/" + layout::problem_yaml);
        if (y.IsMap() && y["problem_format_version"] && y["problem_format_version"].IsScalar() &&
            y["problem_format_version"].as<std::string>() == "2025-09")
            return Format::current;
    } catch (const YAML::Exception &) {
    }
    return Format::legacy;
}

// Spelled out as ASCII ranges, so the result does not hang on the locale as that of std::isalnum
// does.
bool letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The first character is held to a stricter rule than the rest: "a-b.in" and "_x" pass, "-a.in"
// and ".x" do not. The empty check has to come before name[0] is read.
bool allowed_file_name(const std::string &name) {
    if (name.empty() || name.size() > 255 || !(letter_or_digit(name[0]) || name[0] == '_')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return letter_or_digit(c) || c == '_' || c == '.' || c == '-'; });
}

bool package_uuid(const std::string &text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The dashes part the 36 characters into groups of 8, 4, 4, 4 and 12. Just this shape is
        // checked, with hex digits in either case.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !hex_digit(text[i])) return false;
    }
    return true;
}

bool statement_file(const std::string &path, Format f) {
    const bool legacy = f == Format::legacy;
    std::string stem = legacy ? "problem_statement/problem." : "statement/problem.";
    if (path.compare(0, stem.size(), stem) != 0) return false;
    // What follows is [LANGUAGE.]EXTENSION, the language two or three small letters.
    std::string rest = path.substr(stem.size());
    // "statement/problem.en.tex" leaves "en.tex", split into "en" and "tex". The split is at the
    // first dot, so "en.old.tex" gives the extension "old.tex" and is turned down.
    size_t dot = rest.find('.');
    std::string language = dot == std::string::npos ? "" : rest.substr(0, dot);
    std::string extension = dot == std::string::npos ? rest : rest.substr(dot + 1);
    // Without a language the legacy format accepts the file and the current one does not. With a
    // language, both ask for two or three small letters.
    if (dot == std::string::npos ? !legacy
                                 : language.size() < 2 || language.size() > 3 ||
                                       !std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return false;
    return extension == "tex" || extension == "pdf" || (!legacy && extension == "md");
}

namespace {

// A package folder as its rules are checked: what it holds and what breaks them so far.
struct RuleCheck {
    // check_package_rules fills this struct by position, so a new or moved field has to be matched
    // there.
    std::string dir;
    Format f;
    bool legacy;
    // Filled by check_names. Links are left out, so a required file that is a link is also
    // reported as lacking.
    std::set<std::string> files;  // regular files, relative to dir
    std::vector<RuleFault> faults;

    void fault(const std::string &file, const std::string &what) { faults.push_back({file, what}); }
};

// Names, links, and the files of every folder.
void check_names(RuleCheck &c) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(c.dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = it->path().lexically_relative(c.dir).string();  // a link stays itself
        std::string name = it->path().filename().string();
        if (it->is_symlink()) c.fault(rel, "is a link; a package holds no links");
        else if (it->is_regular_file()) c.files.insert(rel);
        // The exception covers .timelimit at the top alone, since `rel` is the whole relative
        // path. Folder names go through the same rule as file names.
        if (rel != ".timelimit" && !allowed_file_name(name)) c.fault(rel, "breaks the file-name rule");
    }
    // Reached after the walk stopped early. The set then holds what was seen so far, so the later
    // checks may report files as lacking that were just not reached.
    if (ec) c.fault(".", "cannot be read: " + ec.message());
}

void check_problem_keys(RuleCheck &c, const YAML::Node &y) {
    const std::set<std::string> legacy_keys = {"problem_format_version", "type", "name", "uuid", "author", "source",
                                               "source_url", "license", "rights_owner", "limits", "validation",
                                               "validator_flags", "grading", "keywords"};
    const std::set<std::string> current_keys = {"problem_format_version", "type", "name", "uuid", "version", "credits",
                                                "source", "license", "rights_owner", "embargo_until", "limits",
                                                "keywords", "languages", "allow_file_writing", "constants"};
    // Each key is checked against the list of the package's own version: "author" passes in a
    // legacy package and is a fault in a 2025-09 one, where "credits" takes its place.
    for (auto kv : y) {
        std::string k = kv.first.as<std::string>();
        if (!(c.legacy ? legacy_keys : current_keys).count(k))
            c.fault("problem.yaml", "unknown key '" + k + "' for the " + version_text(c.f) + " format");
    }
    if (!c.legacy)
        for (const char *k : {"problem_format_version", "name", "uuid"})
            if (!y[k]) c.fault("problem.yaml", std::string("lacks ") + k + ", which the 2025-09 format requires");
    if (y["uuid"] && (!y["uuid"].IsScalar() || !package_uuid(y["uuid"].as<std::string>())))
        c.fault("problem.yaml", "uuid is not a UUID");
}

void check_license(RuleCheck &c, const YAML::Node &y) {
    // A license that is absent or not a plain text counts as "unknown", which is on the list and
    // needs no rights owner.
    std::string license = y["license"] && y["license"].IsScalar() ? y["license"].as<std::string>() : "unknown";
    static const std::set<std::string> licenses = {"unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission"};
    if (!licenses.count(license)) c.fault("problem.yaml", "license '" + license + "' is not one of the format's");
    // Credits or an author stand in for rights_owner, so "cc by" with an author alone raises no
    // fault.
    if (license != "unknown" && license != "public domain" && !y["rights_owner"] && !(y["credits"] || y["author"]))
        c.fault("problem.yaml", "a license other than unknown or public domain needs rights_owner");
}

// The time limit, and in the legacy format the custom validation that an output validator needs.
void check_judging_keys(RuleCheck &c, const YAML::Node &y) {
    if (!c.legacy && (!y["limits"] || !y["limits"]["time_limit"])) c.fault("problem.yaml", "lacks limits.time_limit");
    // Tests for a prefix, so "custom interactive" counts as custom too.
    bool custom = y["validation"] && y["validation"].IsScalar() && y["validation"].as<std::string>().rfind("custom", 0) == 0;
    bool has_ov = false;
    for (auto &file : c.files) has_ov |= file.rfind(layout::output_validators(c.f), 0) == 0;
    // Both have to be present or both absent, and the fault is put on whichever of the two is
    // there without the other.
    if (c.legacy && custom != has_ov)
        c.fault(custom ? "problem.yaml" : "output_validators", custom ? "says validation: custom without output_validators/"
                                                                       : "has an output validator without validation: custom");
}

// problem.yaml: the keys of its version.
void check_problem_yaml(RuleCheck &c) {
    YAML::Node y;
    try {
        y = YAML::LoadFile(c.dir + "/" + layout::problem_yaml);
    } catch (const YAML::Exception &e) {
        c.fault("problem.yaml", std::string("cannot be read: ") + e.what());
    }
    if (y && !y.IsMap()) c.fault("problem.yaml", "is not a map of keys");
    // The checks below look values up by key, so only a map is passed on to them.
    if (y && y.IsMap()) {
        check_problem_keys(c, y);
        check_license(c, y);
        check_judging_keys(c, y);
    }
}

void check_time_limit_file(RuleCheck &c) {
    if (c.legacy && !c.files.count(layout::time_limit))
        c.fault(".timelimit", "is missing: judging systems that do not derive the limit read it");
    if (!c.legacy && c.files.count(layout::time_limit))
        c.fault(".timelimit", "is in a 2025-09 package, which states its time limit in problem.yaml alone");
}

// The top-level parts of the version.
void check_parts(RuleCheck &c) {
    static const std::set<std::string> legacy_tops = {"problem.yaml", ".timelimit", "problem_statement", "data", "submissions",
                                                      "input_validators", "output_validators", "attachments", "include", "graders"};
    // .timelimit stays on this list although a 2025-09 package may not hold it:
    // check_time_limit_file reports it with a clearer message, and a second fault here would
    // repeat it.
    static const std::set<std::string> current_tops = {"problem.yaml", ".timelimit", "statement", "data", "submissions",
                                                       "input_validators", "output_validator", "attachments", "solution",
                                                       "generators", "include", "static_validator", "input_visualizer",
                                                       "output_visualizer"};
    for (auto &file : c.files) {
        // For a file at the top, find gives npos and substr the whole name, so "notes.txt" is its
        // own part. The check goes file by file: a wrong folder is reported once for each file in
        // it, and an empty one not at all.
        std::string top = file.substr(0, file.find('/'));
        if (!(c.legacy ? legacy_tops : current_tops).count(top))
            c.fault(top, std::string("is not a part of a ") + version_text(c.f) + " package");
    }
}

// The parts each version requires: a statement in the version's folder, an accepted
// submission and an input validator.
void check_required_parts(RuleCheck &c) {
    bool has_statement = false, has_accepted = false, has_validator = false;
    for (auto &file : c.files) {
        // The file has to pass the name rule of the version, so a statement in the right folder
        // under another name does not count.
        has_statement |= statement_file(file, c.f);
        has_accepted |= file.rfind("submissions/accepted/", 0) == 0;
        has_validator |= file.rfind("input_validators/", 0) == 0;
    }
    std::string statement = c.legacy ? "problem_statement/" : "statement/";
    if (!has_statement) c.fault(statement, "holds no statement of the " + std::string(version_text(c.f)) + " format");
    if (!has_accepted) c.fault("submissions/accepted", "holds no accepted submission");
    if (!has_validator) c.fault("input_validators", "holds no input validator");
}

// Each case of the test data (data/<group>/.../<stem>) and the extensions of its files; a file
// outside the version's groups is a fault.
std::map<std::string, std::set<std::string>> data_cases(RuleCheck &c) {
    // begin() and end() come from two calls, which works because layout::groups returns a
    // reference to one static list.
    const std::set<std::string> groups(layout::groups(c.f).begin(), layout::groups(c.f).end());
    std::map<std::string, std::set<std::string>> cases;
    bool has_secret = false;
    for (auto &file : c.files) {
        if (file.rfind("data/", 0) != 0) continue;
        // Drops the five characters of "data/", so "data/secret/01.in" leaves "secret/01.in" and
        // the group is "secret".
        std::string rest = file.substr(5);
        size_t slash = rest.find('/');
        std::string group = rest.substr(0, slash);
        // A file right in data/ has no slash left, so its own name is reported as if it were a
        // group.
        if (slash == std::string::npos || !groups.count(group)) {
            c.fault("data/" + group, std::string("is not a test data group of the ") + version_text(c.f) + " format");
            continue;
        }
        has_secret |= group == "secret";
        fs::path path(file);
        // Files that differ in their last extension alone meet under one key: "data/secret/01.in"
        // and "data/secret/01.ans" give "data/secret/01" with {".ans", ".in"}. Subfolders stay in
        // the key, so equal names in two of them remain two cases.
        cases[(path.parent_path() / path.stem()).string()].insert(path.extension().string());
    }
    if (!has_secret) c.fault("data/secret", "holds no test");
    return cases;
}

// Each case with the files its group asks for.
void check_case(RuleCheck &c, const std::string &stem, const std::set<std::string> &extensions) {
    // data_cases keeps just files below a group, so the second slash exists: in "data/secret/01"
    // it is at 11, and 11 - 5 = 6 characters give "secret".
    std::string group = stem.substr(5, stem.find('/', 5) - 5);
    auto has = [&](const char *ext) { return extensions.count(ext) > 0; };
    if (group == "invalid_input") {
        if (!has(".in")) c.fault(stem, "has no .in");
        if (has(".ans")) c.fault(stem + ".ans", "an invalid input has no answer");
    } else if (group == "valid_output" || group == "invalid_output") {
        for (const char *ext : {".in", ".ans", ".out"})
            if (!has(ext)) c.fault(stem + ext, "is missing: a validator test holds .in, .ans and .out");
    } else {
        // An empty .ans is a valid answer (a test of zero cases has one), so its size is no rule.
        if (has(".in") && !has(".ans")) c.fault(stem + ".in", "has no .ans beside it");
        // In the sample and secret groups only .in and .ans are paired; a file with another
        // extension raises no fault here.
        if (has(".ans") && !has(".in")) c.fault(stem + ".ans", "has no .in beside it");
    }
}

// Test data: the groups of the version, and each case with its files.
void check_test_data(RuleCheck &c) {
    for (auto &one : data_cases(c)) check_case(c, one.first, one.second);
}

}  // namespace

// The format is settled first, since it picks the rules. check_names has to run before the checks
// that read c.files; with the set still empty they would report every required part as lacking.
std::vector<RuleFault> check_package_rules(const std::string &dir) {
    Format f = package_format(dir);
    RuleCheck c{dir, f, f == Format::legacy, {}, {}};
    check_names(c);
    check_problem_yaml(c);
    check_time_limit_file(c);
    check_parts(c);
    check_required_parts(c);
    check_test_data(c);
    return c.faults;
}

namespace {

// Fixed times and order: the same package gives the same zip bytes on every run.
const time_t zip_time = 315532800 + 86400;  // 1980-01-02 UTC, the first days a zip can date

// The error text is fetched before the discard because it belongs to the archive. zip_discard
// drops the pending changes, and as libzip writes at zip_close, no scratch file is left behind.
[[noreturn]] void zip_fail(const std::string &zip, zip_t *za, const std::string &what) {
    std::string why = za ? zip_strerror(za) : "";
    if (za) zip_discard(za);
    throw UsageError("cannot write " + zip + ": " + what + (why.empty() ? "" : ": " + why));
}

}  // namespace

void write_zip(const std::string &dir, const std::string &zip) {
    std::vector<std::string> names;
    for (auto &e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
    // Directory order varies between systems; sorting fixes the order of the entries and lets the
    // read-back below compare by index.
    std::sort(names.begin(), names.end());
    std::string tmp = scratch_file(zip);
    // ZIP_EXCL makes zip_open fail on an existing file, so whatever stands under the scratch name
    // is removed first.
    std::remove(tmp.c_str());
    int err = 0;
    zip_t *za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!za) {
        // No archive exists to ask for its error, so the text is made from the bare code.
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw UsageError("cannot write " + zip + ": " + why);
    }
    // zip_source_buffer with a last argument of 0 keeps a pointer to the bytes instead of a copy.
    // A deque does not move its elements on push_back; a vector would, and a short string carries
    // its bytes inside itself.
    std::deque<std::string> data;  // kept until the archive is closed
    for (auto &name : names) {
        std::string path = dir + "/" + name;
        data.push_back(read_file(path));
        zip_source_t *src = zip_source_buffer(za, data.back().data(), data.back().size(), 0);
        if (!src) zip_fail(zip, za, name);
        zip_int64_t i = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        // The archive owns the source once the add succeeds, so it is freed here on failure alone.
        if (i < 0) {
            zip_source_free(src);
            zip_fail(zip, za, name);
        }
        zip_uint64_t at = static_cast<zip_uint64_t>(i);
        // Unix zip entries keep the file mode in the upper 16 bits of the attributes. It is
        // reduced to 0755 or 0644 for a regular file, so other permission bits on disk do not
        // change the archive.
        zip_uint32_t mode = (executable(path) ? 0100755u : 0100644u) << 16;
        if (zip_file_set_mtime(za, at, zip_time, 0) < 0 || zip_set_file_compression(za, at, ZIP_CM_DEFLATE, 9) < 0 ||
            zip_file_set_external_attributes(za, at, 0, ZIP_OPSYS_UNIX, mode) < 0)
            zip_fail(zip, za, name);
    }
    // The reading of the buffers and the writing to disk happen in this call. When it fails the
    // archive is still open, so it has to be discarded.
    if (zip_close(za) < 0) {
        std::string why = zip_strerror(za);
        zip_discard(za);
        std::remove(tmp.c_str());
        throw UsageError("cannot write " + zip + ": " + why);
    }
    // Read back before it replaces the old one: every file, byte for byte, and nothing else.
    try {
        auto back = read_zip(tmp);
        // The sizes are compared first, which keeps back[i] in range in the loop.
        bool same = back.size() == names.size();
        for (size_t i = 0; same && i < names.size(); ++i) same = back[i].first == names[i] && back[i].second == data[i];
        if (!same) throw UsageError("cannot write " + zip + ": reading it back does not give the package");
    } catch (...) {
        std::remove(tmp.c_str());
        throw;
    }
    // The archive takes its final name only now, so after any earlier failure the old zip still
    // stands as it was.
    if (std::rename(tmp.c_str(), zip.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw UsageError("cannot write " + zip + ": " + std::strerror(errno));
    }
}

// Returns the entries in archive order, which write_zip counts on when it compares them with its
// sorted names. ZIP_CHECKCONS asks libzip for stricter checks of the archive's structure on
// opening.
std::vector<std::pair<std::string, std::string>> read_zip(const std::string &zip) {
    int err = 0;
    zip_t *za = zip_open(zip.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) throw UsageError("cannot read " + zip);
    std::vector<std::pair<std::string, std::string>> files;
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_file_t *zf = nullptr;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) < 0 ||
            !(zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0))) {
            zip_discard(za);
            throw UsageError("cannot read " + zip + ": entry " + std::to_string(i));
        }
        std::string content(static_cast<size_t>(st.size), '\0');
        // An empty entry is not read at all and counts as zero bytes. A read error gives -1 and a
        // short read fewer bytes, so the one comparison with the stated size catches both.
        zip_int64_t got = content.empty() ? 0 : zip_fread(zf, content.data(), st.size);
        zip_fclose(zf);
        if (got != static_cast<zip_int64_t>(st.size)) {
            zip_discard(za);
            throw UsageError("cannot read " + zip + ": " + st.name);
        }
        files.push_back({st.name, content});
    }
    // The archive was opened for reading, so there is nothing to write back and discarding it is
    // enough to release it.
    zip_discard(za);
    return files;
}
