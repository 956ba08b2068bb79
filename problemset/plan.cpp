/*
 * Loads the problems that a tree's problems.yaml lists, turning each folder's YAML files,
 * statements and submissions into one Problem. load_problems checks the list and the caller's
 * selection, then for each chosen folder reads the plan, the metadata and the submissions into the
 * same object. The YAML of a folder goes through a Reader, whose typed getters either return a
 * checked value or throw a PlanError with file and line. Later parts of a plan are checked against
 * earlier ones, so generators are read before the entries that run them, and tests before the
 * entries that name them. The first fault ends the load, and no partly read set is returned.
 */
#include "plan.h"

#include "common.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

// Accepts 1 to 200 letters, digits, '-', '_' and '.', not starting with a dot. That rules out the
// empty name, "." and "..", hidden files and any path separator, so a name that passes can be
// joined to a folder and stays directly inside it.
bool plain_name(const std::string &name) {
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    // The loop variable is unsigned because isalnum is undefined for negative values, which a
    // plain char may give for bytes above 127.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

// Gathers the programs from every role in the plan and drops repeats while keeping the first place
// of each, so the solutions come first in plan order. A program used as both a generator and a
// probe's tool is listed once.
std::vector<std::string> Problem::programs() const {
    std::vector<std::string> p = solutions;
    p.push_back(validator);
    p.insert(p.end(), generators.begin(), generators.end());
    if (!output_validator.empty()) p.push_back(output_validator);
    if (!judge.program.empty()) p.push_back(judge.program);
    for (auto pr : probes) p.push_back(pr.tool);
    for (auto s : submissions) p.insert(p.end(), s.second.begin(), s.second.end());
    std::vector<std::string> unique;
    for (auto x : p)
        if (std::find(unique.begin(), unique.end(), x) == unique.end()) unique.push_back(x);
    return unique;
}

namespace {

// A name pattern with a test's name in place of each {name}, to check it as a file name.
std::string with_name(std::string pattern) {
    // Ends for any pattern: each round shortens the text by five characters, and the "x" put in
    // cannot form a new {name}. "{name}.in" becomes "x.in".
    for (size_t at; (at = pattern.find("{name}")) != std::string::npos;) pattern.replace(at, 6, "x");
    return pattern;
}

// Reads one YAML file of a problem, with every refusal naming the file and the line.
class Reader {
public:
    Reader(const std::string &problem, const std::string &dir, const std::string &file)
        : where_(problem + "/" + file), dir_(dir) {
        try {
            root_ = YAML::LoadFile(dir + "/" + file);
        } catch (const YAML::BadFile &) {
            throw PlanError(where_ + ": cannot be read");
        } catch (const YAML::ParserException &e) {
            throw PlanError(where_ + ": line " + std::to_string(e.mark.line + 1) + ": " + e.msg);
        }
        if (!root_.IsMap()) fail(root_, "the file must be a map of keys");
    }

    const YAML::Node &root() const { return root_; }

    [[noreturn]] void fail(const YAML::Node &at, const std::string &what) const {
        int line = at.Mark().line >= 0 ? at.Mark().line + 1 : 1;
        throw PlanError(where_ + ": line " + std::to_string(line) + ": " + what);
    }

    int line(const YAML::Node &n) const { return n.Mark().line >= 0 ? n.Mark().line + 1 : 1; }

    // Refuses keys outside the allowed set, so a misspelt optional key is an error at its own line
    // instead of a setting silently ignored.
    void keys(const YAML::Node &map, const std::set<std::string> &allowed, const std::string &what) const {
        if (!map.IsMap()) fail(map, what + " must be a map of keys");
        for (auto kv : map) {
            std::string k = kv.first.as<std::string>();
            if (!allowed.count(k)) fail(kv.first, "unknown key '" + k + "' in " + what);
        }
    }

    // Takes any scalar as written, so an unquoted 12 reads as "12". A key with nothing after it is
    // a null node, not a scalar, and is refused.
    std::string text(const YAML::Node &n, const std::string &what) const {
        if (!n.IsScalar()) fail(n, what + " must be a text");
        return n.as<std::string>();
    }

    std::vector<std::string> list(const YAML::Node &n, const std::string &what) const {
        if (!n.IsSequence()) fail(n, what + " must be a list");
        std::vector<std::string> v;
        for (auto x : n) v.push_back(text(x, what + " item"));
        return v;
    }

    long number(const YAML::Node &n, const std::string &what, long lo, long hi) const {
        std::string t = text(n, what);
        char *end = nullptr;
        long v = std::strtol(t.c_str(), &end, 10);
        // `*end` catches trailing characters, as in "12x", and the empty text is tested apart
        // because strtol would read it as 0. A number too large for long comes back as the largest
        // long, which the range check refuses for any smaller `hi`.
        if (t.empty() || *end || v < lo || v > hi)
            fail(n, what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }

    bool flag(const YAML::Node &n, const std::string &what) const {
        std::string t = text(n, what);
        // Just these two spellings pass; other YAML forms such as "yes" or "True" are refused.
        if (t != "true" && t != "false") fail(n, what + " must be true or false");
        return t == "true";
    }

    // A program of the folder: a plain name with its source beside the plan.
    std::string program(const YAML::Node &n, const std::string &what) const {
        std::string p = text(n, what);
        // plain_name allows dots, but a program is named without its extension: "gen" stands for
        // gen.cpp, and "gen.cpp" is refused here.
        if (!plain_name(p) || p.find('.') != std::string::npos) fail(n, what + " '" + p + "' is not a program name");
        if (!fs::is_regular_file(dir_ + "/" + p + ".cpp")) fail(n, what + " '" + p + "' is not a program of the folder");
        return p;
    }

    // A file of the folder, given by a relative path that stays inside it.
    std::string file(const YAML::Node &n, const std::string &what) const {
        std::string f = text(n, what);
        fs::path p(f);
        bool inside = !f.empty() && p.is_relative();
        // Checked part by part, so "data/../x" is refused even though it would end inside the
        // folder, while a name such as "a..b" passes because the whole part is not "..".
        for (auto &part : p) inside = inside && part != ".." && part != ".";
        if (!inside) fail(n, what + " '" + f + "' is not a path inside the folder");
        std::error_code ec;
        // symlink_status does not follow a link at the path itself, so a linked file is refused
        // although its target may be a regular file.
        if (!fs::is_regular_file(fs::symlink_status(dir_ + "/" + f, ec)))
            fail(n, what + " '" + f + "' is not a file of the folder");
        return f;
    }

private:
    std::string where_, dir_;
    YAML::Node root_;
};

// Reads whichever of the three input forms an entry gives and refuses more than one. With
// `required` false, none at all is accepted and an empty Source returned, which serves invalid
// inputs made by edits.
Source source_of(const Reader &r, const YAML::Node &n, const std::vector<std::string> &generators, bool required,
                 const std::string &what) {
    Source s;
    int given = 0;
    if (n["file"]) {
        s.file = r.file(n["file"], "file");
        ++given;
    }
    if (n["generate"]) {
        const YAML::Node &g = n["generate"];
        s.command = r.list(g, "generate");
        if (s.command.empty()) r.fail(g, "generate needs a program");
        // A command may start just with a program listed under `generators`; that list must
        // therefore be read before any entry that has a source.
        if (std::find(generators.begin(), generators.end(), s.command[0]) == generators.end())
            r.fail(g, "'" + s.command[0] + "' is not one of the plan's generators");
        ++given;
    }
    if (n["input"]) {
        s.text = r.text(n["input"], "input");
        // Set apart from the text so that `input: ""` counts as an empty input and not as no
        // input.
        s.has_text = true;
        ++given;
    }
    if (given > 1) r.fail(n, what + " takes only one of file, generate and input");
    if (given == 0 && required) r.fail(n, what + " needs one of file, generate and input");
    return s;
}

// Fills the plan's part of `p` from top to bottom, and the order matters: generators come before
// outputs, tests, invalid inputs, probes and stress, which check their commands against them, and
// tests come before the invalid inputs and the domain, which refer to tests by name.
void read_plan(Problem &p) {
    Reader r(p.name, p.dir, p.plan_file);
    const YAML::Node &root = r.root();
    r.keys(root, {"solutions", "validator", "generators", "output_validator", "judge", "outputs", "tests", "invalid",
                  "probes", "stress", "domain", "unreachable"},
           "the plan");
    if (!root["solutions"]) r.fail(root, "the plan needs its solutions");
    for (auto s : root["solutions"]) p.solutions.push_back(r.program(s, "solution"));
    // Also catches a `solutions` given as a single word: a scalar has nothing to iterate, so the
    // loop adds no program.
    if (p.solutions.empty()) r.fail(root["solutions"], "the plan needs at least one solution");
    if (!root["validator"]) r.fail(root, "the plan needs its validator");
    p.validator = r.program(root["validator"], "validator");
    if (root["generators"]) {
        if (!root["generators"].IsSequence()) r.fail(root["generators"], "generators must be a list");
        for (auto g : root["generators"]) p.generators.push_back(r.program(g, "generator"));
    }
    if (auto ov = root["output_validator"]) {
        r.keys(ov, {"program", "files"}, "output_validator");
        if (!ov["program"]) r.fail(ov, "output_validator needs its program");
        p.output_validator = r.program(ov["program"], "output validator");
        if (ov["files"]) {
            if (!ov["files"].IsSequence()) r.fail(ov["files"], "files must be a list");
            for (auto f : ov["files"]) p.output_validator_files.push_back(r.file(f, "output validator file"));
        }
    }
    if (auto j = root["judge"]) {
        r.keys(j, {"program", "run_as", "files"}, "judge");
        if (!j["program"] || !j["run_as"]) r.fail(j, "judge needs its program and run_as");
        p.judge.program = r.program(j["program"], "judge");
        p.judge.run_as = r.text(j["run_as"], "run_as");
        if (j["files"]) {
            if (!j["files"].IsMap()) r.fail(j["files"], "judge files must be a map");
            for (auto kv : j["files"]) {
                std::string what = r.text(kv.second, "judge file");
                if (what != "input" && what != "answer") r.fail(kv.second, "a judge file is the input or the answer");
                std::string name = r.text(kv.first, "judge file name");
                // Each test has its own file, inside the judge's folder.
                if (name.find("{name}") == std::string::npos || !plain_name(with_name(name)))
                    r.fail(kv.first, "a judge file name is a plain file name holding {name}");
                p.judge.files[name] = what;
            }
        }
        // run_as may hold {name} but need not, unlike the judge's file names, which must differ
        // from test to test.
        if (!plain_name(with_name(p.judge.run_as))) r.fail(j["run_as"], "run_as must be a plain file name");
    }
    if (auto o = root["outputs"]) {
        r.keys(o, {"generate"}, "outputs");
        // source_of is used for its checks on the command. As keys() has admitted `generate`
        // alone, a file or text cannot get this far.
        Source s = source_of(r, o, p.generators, true, "outputs");
        if (s.command.empty()) r.fail(o, "outputs needs a generate command");
        p.outputs = s.command;
    }

    std::set<std::string> names;
    // With no tests key there is no node to point at, so the error falls on the plan as a whole.
    if (!root["tests"] || !root["tests"].IsSequence() || root["tests"].size() == 0)
        r.fail(root["tests"] ? root["tests"] : root, "the plan needs a list of tests");
    for (auto t : root["tests"]) {
        r.keys(t, {"name", "group", "file", "generate", "input", "optional"}, "a test");
        TestPlan tp;
        tp.line = r.line(t);
        if (!t["name"] || !t["group"]) r.fail(t, "a test needs its name and group");
        tp.name = r.text(t["name"], "name");
        if (!plain_name(tp.name)) r.fail(t["name"], "test name '" + tp.name + "' is not a plain file name");
        // Names are unique across sample and secret together, not per group: other entries refer
        // to a test by its name alone, and so do the names of outputs made from it.
        if (!names.insert(tp.name).second) r.fail(t["name"], "two tests are named '" + tp.name + "'");
        tp.group = r.text(t["group"], "group");
        if (tp.group != "sample" && tp.group != "secret") r.fail(t["group"], "group must be sample or secret");
        tp.source = source_of(r, t, p.generators, true, "a test");
        if (t["optional"]) tp.optional = r.flag(t["optional"], "optional");
        p.tests.push_back(tp);
    }
    auto is_test = [&](const std::string &n) { return names.count(n) > 0; };

    std::set<std::string> invalid_names;
    if (auto inv = root["invalid"]) {
        if (!inv.IsSequence()) r.fail(inv, "invalid must be a list");
        for (auto i : inv) {
            r.keys(i, {"name", "from", "edit", "file", "generate", "input"}, "an invalid input");
            InvalidPlan ip;
            ip.line = r.line(i);
            if (!i["name"]) r.fail(i, "an invalid input needs its name");
            ip.name = r.text(i["name"], "name");
            if (!plain_name(ip.name)) r.fail(i["name"], "name '" + ip.name + "' is not a plain file name");
            if (!invalid_names.insert(ip.name).second) r.fail(i["name"], "two invalid inputs are named '" + ip.name + "'");
            // A source is required just when there is no edit. One given beside an edit is still
            // read, so that the next check can refuse the pair.
            ip.source = source_of(r, i, p.generators, !i["edit"], "an invalid input");
            if (auto e = i["edit"]) {
                if (!ip.source.file.empty() || !ip.source.command.empty() || ip.source.has_text)
                    r.fail(e, "an invalid input is either an edit or an input");
                if (!e.IsSequence() || e.size() == 0) r.fail(e, "edit must be a list of edits");
                for (auto one : e) {
                    // Edits are a list of one-key maps because they are applied in order, and a
                    // map with two keys would leave that order unclear.
                    if (!one.IsMap() || one.size() != 1) r.fail(one, "an edit is a map of one key");
                    auto kv = *one.begin();
                    Edit ed;
                    ed.kind = kv.first.as<std::string>();
                    if (ed.kind == "replace") {
                        auto pair = r.list(kv.second, "replace");
                        // An empty FROM would match at the start of any input, turning the
                        // replacement into a hidden prepend.
                        if (pair.size() != 2 || pair[0].empty()) r.fail(kv.second, "replace takes [FROM, TO]");
                        ed.from = pair[0];
                        ed.to = pair[1];
                    } else if (ed.kind == "append" || ed.kind == "prepend") {
                        ed.to = r.text(kv.second, ed.kind);
                    } else if (ed.kind == "drop_last_line" || ed.kind == "drop_last_byte") {
                        // These edits carry no data, yet YAML needs a value beside the key.
                        // `false` is refused, because the edit would otherwise be added and run
                        // regardless.
                        if (!r.flag(kv.second, ed.kind)) r.fail(kv.second, ed.kind + " takes true");
                    } else {
                        r.fail(kv.first, "unknown edit '" + ed.kind + "'");
                    }
                    ip.edits.push_back(ed);
                }
                ip.base = i["from"] ? r.text(i["from"], "from") : "";
                // Without `from`, or with an empty one, the base is the first sample test in plan
                // order. Reordering the samples therefore changes what such an edit starts from.
                if (ip.base.empty())
                    for (auto t : p.tests)
                        if (t.group == "sample") {
                            ip.base = t.name;
                            break;
                        }
                if (ip.base.empty()) r.fail(i, "an edit needs a sample test or `from`");
                // A default base comes from the tests themselves, so failing here means `from` was
                // given and its node can be pointed at.
                if (!is_test(ip.base)) r.fail(i["from"], "'" + ip.base + "' is not a test of the plan");
            } else if (i["from"]) {
                r.fail(i["from"], "from belongs to an edit");
            }
            p.invalid.push_back(ip);
        }
    }

    std::set<std::string> probe_names;
    if (auto probes = root["probes"]) {
        if (!probes.IsSequence()) r.fail(probes, "probes must be a list");
        for (auto pr : probes) {
            r.keys(pr, {"name", "tool", "file", "generate", "input", "status", "signal", "stdout", "stderr_has"}, "a probe");
            ProbePlan pp;
            pp.line = r.line(pr);
            if (!pr["name"] || !pr["tool"]) r.fail(pr, "a probe needs its name and tool");
            pp.name = r.text(pr["name"], "name");
            if (!plain_name(pp.name)) r.fail(pr["name"], "name '" + pp.name + "' is not a plain file name");
            pp.tool = r.program(pr["tool"], "tool");
            // Unique per tool: "a/empty" and "b/empty" may stand together, while a second
            // "a/empty" is refused.
            if (!probe_names.insert(pp.tool + "/" + pp.name).second) r.fail(pr["name"], "two probes of " + pp.tool + " are named '" + pp.name + "'");
            pp.source = source_of(r, pr, p.generators, true, "a probe");
            // The double negation turns both nodes into bools, so that equality means both given
            // or neither given. A probe expects either a normal exit with a status or an end by a
            // signal.
            if (!!pr["status"] == !!pr["signal"]) r.fail(pr, "a probe needs one of status and signal");
            if (pr["status"]) pp.status = static_cast<int>(r.number(pr["status"], "status", 0, 255));
            else pp.signal = static_cast<int>(r.number(pr["signal"], "signal", 1, 64));
            if (pr["stdout"]) {
                // Keeps an expected empty output apart from a probe that says nothing about its
                // output.
                pp.has_stdout = true;
                pp.stdout_text = r.text(pr["stdout"], "stdout");
            }
            if (pr["stderr_has"]) pp.stderr_has = r.text(pr["stderr_has"], "stderr_has");
            p.probes.push_back(pp);
        }
    }

    if (auto s = root["stress"]) {
        r.keys(s, {"generate", "count", "blank"}, "stress");
        if (!s["generate"] || !s["count"]) r.fail(s, "stress needs generate and count");
        Source src = source_of(r, s, p.generators, true, "stress");
        p.stress.command = src.command;
        p.stress.count = r.number(s["count"], "count", 1, 1000000);
        if (s["blank"]) {
            p.stress.blank = r.text(s["blank"], "blank");
            // Measured in bytes, so a character outside ASCII, two or more bytes in UTF-8, is
            // refused.
            if (p.stress.blank.size() != 1) r.fail(s["blank"], "blank is one character");
        }
    }
    if (auto d = root["domain"]) {
        p.domain = r.list(d, "domain");
        for (size_t i = 0; i < p.domain.size(); ++i)
            if (!is_test(p.domain[i])) r.fail(d[i], "'" + p.domain[i] + "' is not a test of the plan");
    }
    if (auto u = root["unreachable"]) {
        if (!u.IsSequence()) r.fail(u, "unreachable must be a list");
        for (auto one : u) {
            r.keys(one, {"limit", "end", "why"}, "an unreachable bound");
            if (!one["limit"] || !one["end"] || !one["why"]) r.fail(one, "an unreachable bound needs limit, end and why");
            std::string end = r.text(one["end"], "end");
            if (end != "lower" && end != "upper") r.fail(one["end"], "end must be lower or upper");
            // Limit and end are joined into one text: limit "n" with end "upper" gives "n upper",
            // paired with its reason.
            p.unreached.push_back({r.text(one["limit"], "limit") + " " + end, r.text(one["why"], "why")});
        }
    }
}

// Reads problem.yaml under the same strict rules as the plan, then lists the statement files.
// Name, uuid and license must be there, while absent optional keys leave their fields as the
// Problem began. The uuid and license are taken as text here, with no check of their form.
void read_meta(Problem &p) {
    Reader r(p.name, p.dir, "problem.yaml");
    const YAML::Node &root = r.root();
    r.keys(root, {"problem_format_version", "name", "uuid", "credits", "source", "license", "rights_owner", "limits"},
           "problem.yaml");
    for (const char *k : {"name", "uuid", "license"})
        if (!root[k]) r.fail(root, std::string("problem.yaml needs its ") + k);
    p.title = r.text(root["name"], "name");
    p.uuid = r.text(root["uuid"], "uuid");
    p.license = r.text(root["license"], "license");
    if (root["credits"]) p.credits = r.text(root["credits"], "credits");
    if (root["source"]) p.source = r.text(root["source"], "source");
    if (root["rights_owner"]) p.rights_owner = r.text(root["rights_owner"], "rights_owner");
    if (auto l = root["limits"]) {
        r.keys(l, {"time_limit"}, "limits");
        if (l["time_limit"]) p.time_limit = static_cast<int>(r.number(l["time_limit"], "time_limit", 1, 3600));
    }
    fs::path st = fs::path(p.dir) / "statement";
    if (fs::is_directory(st))
        for (auto &e : fs::recursive_directory_iterator(st)) {
            // Copied into packages by content: a link could bring in any file of the machine.
            if (e.is_symlink()) throw PlanError(p.name + ": statement/" + fs::relative(e.path(), st).string() + " is a link");
            if (e.is_regular_file()) p.statements.push_back(fs::relative(e.path(), st).string());
        }
    // Folder iteration has no set order; sorting gives the same list on each run and machine.
    std::sort(p.statements.begin(), p.statements.end());
    if (p.statements.empty()) throw PlanError(p.name + ": statement/ holds no statement");
}

// Groups the .cpp files by the folder directly under submissions/ that holds them, under that
// folder's name and without their extension. A missing submissions folder is no fault, and a
// subfolder with no .cpp file gets no entry, so an entry in the map has at least one program.
void find_submissions(Problem &p) {
    fs::path sub = fs::path(p.dir) / "submissions";
    if (!fs::is_directory(sub)) return;
    for (auto &verdict : fs::directory_iterator(sub)) {
        if (!verdict.is_directory()) continue;
        std::vector<std::string> names;
        for (auto f : fs::directory_iterator(verdict.path()))
            if (f.path().extension() == ".cpp") names.push_back(f.path().stem().string());
        std::sort(names.begin(), names.end());
        if (!names.empty()) p.submissions[verdict.path().filename().string()] = names;
    }
}

}  // namespace

// Returns the problems in the order of problems.yaml, whatever the order of `only`; an empty
// `only` selects them all. Folders that are not selected are not opened, so a fault in one does
// not stop work on another.
std::vector<Problem> load_problems(const std::string &tree, const std::vector<std::string> &only) {
    std::vector<std::string> listed;
    {
        std::string where = "problems.yaml";
        YAML::Node root;
        try {
            root = YAML::LoadFile(tree + "/problems.yaml");
        } catch (const YAML::BadFile &) {
            // An unreadable list is treated as a wrong tree given by the caller, hence UsageError,
            // while a list that opens but is malformed is a PlanError.
            throw UsageError(tree + "/problems.yaml cannot be read");
        } catch (const YAML::ParserException &e) {
            throw PlanError(where + ": line " + std::to_string(e.mark.line + 1) + ": " + e.msg);
        }
        // The size test, together with the lookup, makes `problems` the sole key of the file.
        if (!root.IsMap() || !root["problems"] || !root["problems"].IsSequence() || root.size() != 1)
            throw PlanError(where + ": line 1: the file holds one key, problems, a list of folders");
        for (auto n : root["problems"]) {
            std::string name = n.IsScalar() ? n.as<std::string>() : "";
            // An item that is not a scalar was turned into an empty name above and fails here.
            // Dots are refused as well, so an entry is a plain folder directly inside the tree.
            if (!plain_name(name) || name.find('.') != std::string::npos)
                throw PlanError(where + ": line " + std::to_string(n.Mark().line + 1) + ": '" + name + "' is not a folder name");
            if (std::find(listed.begin(), listed.end(), name) != listed.end())
                throw PlanError(where + ": line " + std::to_string(n.Mark().line + 1) + ": '" + name + "' is listed twice");
            listed.push_back(name);
        }
    }
    // The whole selection is checked before any folder is read, so a mistyped name is reported at
    // once with the list of known ones.
    for (auto &o : only)
        if (std::find(listed.begin(), listed.end(), o) == listed.end()) {
            std::string all;
            for (auto &l : listed) all += (all.empty() ? "" : ", ") + l;
            throw UsageError("unknown problem '" + o + "' (" + all + ")");
        }
    std::vector<Problem> set;
    for (auto &name : listed) {
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
        Problem p;
        p.name = name;
        p.dir = (fs::path(tree) / name).string();
        if (!fs::is_directory(p.dir)) throw PlanError("problems.yaml: " + name + " is not a folder of the tree");
        // A YAML node of the wrong shape or an unreadable folder is a fault of the folder too.
        try {
            // The plan comes first, so its faults are reported ahead of those in problem.yaml.
            // Each of the three calls fills its own part of the same Problem.
            read_plan(p);
            read_meta(p);
            find_submissions(p);
        } catch (const YAML::Exception &e) {
            // Catches what the Reader's own checks do not turn into a PlanError, such as a mapping
            // key that is itself a list and cannot be converted to text.
            throw PlanError(name + ": line " + std::to_string(e.mark.line + 1) + ": " + e.msg);
        } catch (const fs::filesystem_error &e) {
            throw PlanError(name + ": " + e.what());
        }
        set.push_back(std::move(p));
    }
    return set;
}
