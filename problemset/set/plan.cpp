#include "set/plan.h"

#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

bool plain_name(const std::string &name) {
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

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

// What a YAML file may hold as the reader walks it, an alias counted each time it is used: a
// plan of a kilobyte can name one string a million times, and the reader copies every use.
// The node bound also keeps yaml-cpp's tree, about 500 bytes a node, small.
constexpr size_t max_nodes = 100000;
constexpr size_t max_text = 16 << 20;
const std::string max_text_words = "16 MiB of text";

struct Weight {
    size_t nodes = 0, text = 0;
};

// A fault found on the parser's events, with its line.
struct Fault {
    int line;
    std::string what;
};

int line_of(const YAML::Mark &m) { return m.line >= 0 ? m.line + 1 : 1; }

// The first reading of a file, on the parser's events, before yaml-cpp builds a tree: it weighs
// the tree as the reader will walk it, each alias at the weight its anchor has (so a nested alias
// bomb costs its events, not its expansion), and stops at the bound; and it refuses, in any map,
// a key given twice or a key that is not a text.
class Census : public YAML::EventHandler {
public:
    explicit Census(std::string what) : what_(std::move(what)) {}

    void OnDocumentStart(const YAML::Mark &) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark &m, YAML::anchor_t a) override {
        child(m, nullptr);
        add(m, {1, 0});
        if (a) anchors_[a] = {{1, 0}, false, ""};
    }
    void OnScalar(const YAML::Mark &m, const std::string &, YAML::anchor_t a, const std::string &value) override {
        child(m, &value);
        add(m, {1, value.size()});
        if (a) anchors_[a] = {{1, value.size()}, true, value};
    }
    void OnAlias(const YAML::Mark &m, YAML::anchor_t a) override {
        auto it = anchors_.find(a);
        // Its anchor is still open: the tree would hold itself.
        if (it == anchors_.end()) throw Fault{line_of(m), "an alias stands inside the node it names"};
        child(m, it->second.scalar ? &it->second.text : nullptr);
        aliased_ = true;
        add(m, it->second.weight);
    }
    void OnSequenceStart(const YAML::Mark &m, const std::string &, YAML::anchor_t a, YAML::EmitterStyle::value) override {
        open(m, a, false);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark &m, const std::string &, YAML::anchor_t a, YAML::EmitterStyle::value) override {
        open(m, a, true);
    }
    void OnMapEnd() override { close(); }

    Weight weight() const { return total_; }

private:
    struct Open {
        bool map;
        YAML::anchor_t anchor;
        Weight before;
        size_t children = 0;
        std::set<std::string> keys;
    };
    struct Anchored {
        Weight weight;
        bool scalar;
        std::string text;
    };

    // A node of the open collection; in a map every other one is a key. `text`: a scalar's.
    void child(const YAML::Mark &m, const std::string *text) {
        if (open_.empty()) return;
        Open &o = open_.back();
        if (o.map && o.children % 2 == 0) {
            if (!text) throw Fault{line_of(m), "a key must be a text"};
            if (!o.keys.insert(*text).second) throw Fault{line_of(m), "key '" + echo(*text) + "' given twice"};
        }
        ++o.children;
    }
    void add(const YAML::Mark &m, Weight w) {
        total_.nodes += w.nodes;
        total_.text += w.text;
        std::string past = aliased_ ? " expands past " : " holds more than ";
        std::string how = aliased_ ? " through aliases" : "";
        if (total_.nodes > max_nodes)
            throw Fault{line_of(m), what_ + past + std::to_string(max_nodes) + " nodes" + how};
        if (total_.text > max_text) throw Fault{line_of(m), what_ + past + max_text_words + how};
    }
    void open(const YAML::Mark &m, YAML::anchor_t a, bool map) {
        child(m, nullptr);
        Weight before = total_;
        add(m, {1, 0});
        open_.push_back({map, a, before, 0, {}});
    }
    void close() {
        const Open &o = open_.back();
        if (o.anchor) anchors_[o.anchor] = {{total_.nodes - o.before.nodes, total_.text - o.before.text}, false, ""};
        open_.pop_back();
    }

    std::string what_;
    std::vector<Open> open_;
    std::map<YAML::anchor_t, Anchored> anchors_;
    Weight total_;
    bool aliased_ = false;
};

// Stops at the start of a second document of a file, which the reader refuses.
class Second : public YAML::EventHandler {
public:
    void OnDocumentStart(const YAML::Mark &m) override { throw Fault{line_of(m), "a second document starts here; the file holds one"}; }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark &, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark &, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark &, const std::string &, YAML::anchor_t, const std::string &) override {}
    void OnSequenceStart(const YAML::Mark &, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark &, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
};

// A name pattern with a test's name in place of each {name}, to check it as a file name.
std::string with_name(std::string pattern) {
    for (size_t at; (at = pattern.find("{name}")) != std::string::npos;) pattern.replace(at, 6, "x");
    return pattern;
}

// A header is never a program's source.
bool header(const fs::path &file) {
    std::string x = file.extension().string();
    return x == ".h" || x == ".hh" || x == ".hpp" || x == ".hxx";
}

// Reads one YAML file of a problem, with every refusal naming the file and the line. Every node
// is read through the checks here, by its shape first: yaml-cpp's own accessors throw messages
// without a line on a node of the wrong shape.
class Reader {
public:
    // `where` names the file in messages ("sum/plan.yaml"), `what` the whole of it ("the plan").
    Reader(std::string where, const std::string &path, const std::string &what, std::string dir)
        : where_(std::move(where)), dir_(std::move(dir)) {
        std::string text = read(path);
        try {
            std::istringstream in(text);
            YAML::Parser parser(in);
            Census census(what);
            parser.HandleNextDocument(census);
            spent_ = census.weight();
            // Everything past the first document would be dropped without a word.
            Second second;
            parser.HandleNextDocument(second);
            root_ = YAML::Load(text);
        } catch (const YAML::DeepRecursion &e) {
            fail(line_of(e.mark), "lists and maps nest deeper than " + std::to_string(e.depth() - 1) + " levels");
        } catch (const YAML::ParserException &e) {
            fail(line_of(e.mark), echo(e.msg));
        } catch (const Fault &f) {
            fail(f.line, f.what);
        }
        if (!root_.IsMap()) fail(root_, "the file must be a map of keys");
    }

    const YAML::Node &root() const { return root_; }

    [[noreturn]] void fail(int line, const std::string &what) const {
        throw PlanError(where_ + ": line " + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(const YAML::Node &at, const std::string &what) const { fail(line(at), what); }

    int line(const YAML::Node &n) const { return line_of(n.Mark()); }

    // A map whose keys are all allowed; `what` names it in messages.
    void keys(const YAML::Node &map, const std::set<std::string> &allowed, const std::string &what) const {
        if (!map.IsMap()) fail(map, what + " must be a map of keys");
        for (auto kv : map)
            if (!allowed.count(kv.first.Scalar())) fail(kv.first, "unknown key '" + echo(kv.first.Scalar()) + "' in " + what);
    }

    // The value of a key of a map. Keys are texts, each given once: the census saw to it.
    std::optional<YAML::Node> get(const YAML::Node &map, const std::string &key) const {
        if (!map.IsMap()) fail(map, "a map of keys is expected here");
        for (auto kv : map)
            if (kv.first.Scalar() == key) return kv.second;
        return std::nullopt;
    }

    std::vector<YAML::Node> items(const YAML::Node &n, const std::string &what) const {
        if (!n.IsSequence()) fail(n, what + " must be a list");
        std::vector<YAML::Node> v;
        for (auto x : n) v.push_back(x);
        return v;
    }

    std::string text(const YAML::Node &n, const std::string &what) const {
        if (!n.IsScalar()) fail(n, what + " must be a text");
        return n.Scalar();
    }

    std::vector<std::string> list(const YAML::Node &n, const std::string &what) const {
        std::vector<std::string> v;
        for (auto &x : items(n, what)) v.push_back(text(x, what + " item"));
        return v;
    }

    long number(const YAML::Node &n, const std::string &what, long lo, long hi) const {
        std::string t = n.IsScalar() ? n.Scalar() : "";
        char *end = nullptr;
        errno = 0;
        long v = std::strtol(t.c_str(), &end, 10);
        if (t.empty() || end != t.c_str() + t.size() || errno || v < lo || v > hi)
            fail(n, what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }

    bool flag(const YAML::Node &n, const std::string &what) const {
        std::string t = n.IsScalar() ? n.Scalar() : "";
        if (t != "true" && t != "false") fail(n, what + " must be true or false");
        return t == "true";
    }

    // A program of the folder: a plain name with its source NAME.<suffix> beside the plan.
    std::string program(const YAML::Node &n, const std::string &what) const {
        std::string p = text(n, what);
        if (!plain_name(p) || p.find('.') != std::string::npos) fail(n, what + " '" + echo(p) + "' is not a program name");
        bool found = false;
        std::error_code ec;
        for (auto &e : fs::directory_iterator(dir_, ec))
            found |= e.path().stem() == p && !e.path().extension().empty() && !header(e.path()) &&
                     fs::is_regular_file(e.symlink_status(ec));
        if (!found) fail(n, what + " '" + p + "' is not a program of the folder (no source " + p + ".SUFFIX beside the plan)");
        return p;
    }

    // A generator command: one of `generators` and its arguments.
    std::vector<std::string> command(const YAML::Node &n, const std::string &what,
                                     const std::vector<std::string> &generators) const {
        std::vector<std::string> c = list(n, what);
        if (c.empty()) fail(n, what + " needs a program");
        if (std::find(generators.begin(), generators.end(), c[0]) == generators.end())
            fail(n, "'" + echo(c[0]) + "' is not one of the plan's generators");
        // An argument stops at its first NUL byte: the program would see another command.
        for (auto &w : c)
            if (w.find('\0') != std::string::npos) fail(n, "an argument of " + what + " holds a NUL byte");
        return c;
    }

    // A file of the folder, given by a relative path that stays inside it.
    std::string file(const YAML::Node &n, const std::string &what) const {
        std::string f = text(n, what);
        fs::path p(f);
        bool inside = !f.empty() && p.is_relative() && f.find('\0') == std::string::npos;
        for (auto &part : p) inside = inside && part != ".." && part != ".";
        if (!inside) fail(n, what + " '" + echo(f) + "' is not a path inside the folder");
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(dir_ + "/" + f, ec)))
            fail(n, what + " '" + echo(f) + "' is not a file of the folder");
        return f;
    }

    // What `n` adds to the file when it is read `times` more times, as a series reads its entry;
    // refused past the bound. The walk that weighs stops at the bound too.
    void spend(const YAML::Node &n, size_t times, const std::string &what) {
        Weight w;
        std::vector<YAML::Node> stack{n};
        while (!stack.empty() && w.nodes <= max_nodes && w.text <= max_text) {
            YAML::Node x = stack.back();
            stack.pop_back();
            ++w.nodes;
            if (x.IsScalar()) w.text += x.Scalar().size();
            if (x.IsSequence())
                for (auto y : x) stack.push_back(y);
            if (x.IsMap())
                for (auto kv : x) {
                    stack.push_back(kv.first);
                    stack.push_back(kv.second);
                }
        }
        // No overflow: each weight counts at most one past the bound, times at most a million.
        spent_.nodes += std::min(w.nodes, max_nodes + 1) * times;
        spent_.text += std::min(w.text, max_text + 1) * times;
        if (spent_.nodes > max_nodes) fail(n, what + " expands the plan past " + std::to_string(max_nodes) + " nodes");
        if (spent_.text > max_text) fail(n, what + " expands the plan past " + max_text_words);
    }

private:
    // The file's bytes, refused past the bound before they are parsed.
    std::string read(const std::string &path) const {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) throw PlanError(where_ + ": cannot be read");  // a pipe would hang the open
        std::ifstream f(path, std::ios::binary);
        if (!f) throw PlanError(where_ + ": cannot be read");
        std::string text;
        char buf[65536];
        while (f.read(buf, sizeof buf) || f.gcount() > 0) {
            text.append(buf, static_cast<size_t>(f.gcount()));
            if (text.size() > max_text) throw PlanError(where_ + ": the file is past " + max_text_words);
        }
        return text;
    }

    std::string where_, dir_;
    YAML::Node root_;
    Weight spent_;
};

Source source_of(const Reader &r, const YAML::Node &n, const std::vector<std::string> &generators, bool required,
                 const std::string &what) {
    Source s;
    int given = 0;
    if (auto f = r.get(n, "file")) {
        s.file = r.file(*f, "file");
        ++given;
    }
    if (auto g = r.get(n, "generate")) {
        s.command = r.command(*g, "generate", generators);
        ++given;
    }
    if (auto i = r.get(n, "input")) {
        s.text = r.text(*i, "input");
        s.has_text = true;
        ++given;
    }
    if (given > 1) r.fail(n, what + " takes only one of file, generate and input");
    if (given == 0 && required) r.fail(n, what + " needs one of file, generate and input");
    return s;
}

// A series' name or argument for one number: {n} is the number, {0n} the number with leading
// zeros to `width` digits.
std::string numbered(const std::string &pattern, long n, size_t width) {
    std::string plain = std::to_string(n);
    std::string padded = std::string(width > plain.size() ? width - plain.size() : 0, '0') + plain;
    std::string out;
    for (size_t at = 0; at < pattern.size();) {
        if (pattern.compare(at, 3, "{n}") == 0) {
            out += plain;
            at += 3;
        } else if (pattern.compare(at, 4, "{0n}") == 0) {
            out += padded;
            at += 4;
        } else {
            out += pattern[at++];
        }
    }
    return out;
}

// One entry of `tests`: a test, or with `series` one test per number.
std::vector<TestPlan> read_tests(Reader &r, const YAML::Node &t, const std::vector<std::string> &generators) {
    r.keys(t, {"name", "group", "file", "generate", "input", "optional", "series"}, "a test");
    TestPlan tp;
    tp.line = r.line(t);
    auto name = r.get(t, "name"), group = r.get(t, "group");
    if (!name || !group) r.fail(t, "a test needs its name and group");
    tp.name = r.text(*name, "name");
    tp.group = r.text(*group, "group");
    if (tp.group != "sample" && tp.group != "secret") r.fail(*group, "group must be sample or secret");
    tp.source = source_of(r, t, generators, true, "a test");
    if (auto o = r.get(t, "optional")) tp.optional = r.flag(*o, "optional");
    auto series = r.get(t, "series");
    if (!series) return {tp};

    r.keys(*series, {"from", "to"}, "series");
    auto from = r.get(*series, "from"), to = r.get(*series, "to");
    if (!from || !to) r.fail(*series, "series needs from and to");
    long first = r.number(*from, "from", 0, 1000000);
    long last = r.number(*to, "to", first, 1000000);
    if (tp.source.command.empty()) r.fail(*series, "a series needs a generate command");
    r.spend(t, static_cast<size_t>(last - first), "the series");
    size_t width = std::to_string(last).size();
    std::vector<TestPlan> v;
    for (long n = first; n <= last; ++n) {
        TestPlan one = tp;
        one.name = numbered(tp.name, n, width);
        for (auto &w : one.source.command) w = numbered(w, n, width);
        v.push_back(std::move(one));
    }
    return v;
}

// One entry of `invalid`, of the plan or of the set's problems.yaml (`r` the file that states
// it); the set's entries hold what fits every problem: an edit of the first sample, or a text.
// The second of the pair: the plan omits the set's invalid input of this name.
std::pair<InvalidPlan, bool> read_invalid(const Reader &r, const YAML::Node &i, const Problem &p,
                                          const std::set<std::string> &tests, bool of_set) {
    if (of_set) r.keys(i, {"name", "edit", "input", "stderr_has"}, "an invalid input of the set");
    else r.keys(i, {"name", "from", "edit", "file", "generate", "input", "stderr_has", "omit"}, "an invalid input");
    InvalidPlan ip;
    ip.line = r.line(i);
    auto name = r.get(i, "name");
    if (!name) r.fail(i, "an invalid input needs its name");
    ip.name = r.text(*name, "name");
    if (!plain_name(ip.name)) r.fail(*name, "name '" + echo(ip.name) + "' is not a plain file name");
    if (auto omit = r.get(i, "omit")) {
        if (!r.flag(*omit, "omit")) r.fail(*omit, "omit takes true");
        if (i.size() != 2) r.fail(i, "an omitted invalid input holds its name only");
        return {ip, true};
    }
    auto edit = r.get(i, "edit"), from = r.get(i, "from");
    ip.source = source_of(r, i, p.generators, !edit, "an invalid input");
    if (edit) {
        if (!ip.source.file.empty() || !ip.source.command.empty() || ip.source.has_text)
            r.fail(*edit, "an invalid input is either an edit or an input");
        auto edits = r.items(*edit, "edit");
        if (edits.empty()) r.fail(*edit, "edit must be a list of edits");
        for (auto &one : edits) {
            if (!one.IsMap() || one.size() != 1) r.fail(one, "an edit is a map of one key");
            auto kv = *one.begin();
            Edit ed;
            ed.kind = kv.first.Scalar();
            if (ed.kind == "replace") {
                auto pair = r.list(kv.second, "replace");
                if (pair.size() != 2 || pair[0].empty()) r.fail(kv.second, "replace takes [FROM, TO]");
                ed.from = pair[0];
                ed.to = pair[1];
            } else if (ed.kind == "append" || ed.kind == "prepend") {
                ed.to = r.text(kv.second, ed.kind);
            } else if (ed.kind == "drop_last_line" || ed.kind == "drop_last_byte") {
                if (!r.flag(kv.second, ed.kind)) r.fail(kv.second, ed.kind + " takes true");
            } else {
                r.fail(kv.first, "unknown edit '" + echo(ed.kind) + "'");
            }
            ip.edits.push_back(ed);
        }
        ip.base = from ? r.text(*from, "from") : "";
        if (ip.base.empty())
            for (auto &t : p.tests)
                if (t.group == "sample") {
                    ip.base = t.name;
                    break;
                }
        if (ip.base.empty()) r.fail(i, "an edit needs a sample test or `from`" + (of_set ? " in " + p.name : ""));
        if (!tests.count(ip.base)) r.fail(from ? *from : i, "'" + echo(ip.base) + "' is not a test of the plan");
    } else if (from) {
        r.fail(*from, "from belongs to an edit");
    }
    if (auto has = r.get(i, "stderr_has")) ip.stderr_has = r.text(*has, "stderr_has");
    return {ip, false};
}

// One probe; `tool` is its group's program when it stands in a group, else it names its own.
ProbePlan read_probe(const Reader &r, const YAML::Node &pr, const Problem &p, std::optional<std::string> tool_of_group,
                     std::set<std::string> &probe_names) {
    r.keys(pr, {"name", "tool", "file", "generate", "input", "status", "signal", "stdout", "stderr_has", "run_as",
                "args", "env", "files", "leaves"},
           "a probe");
    ProbePlan pp;
    pp.line = r.line(pr);
    auto name = r.get(pr, "name"), tool = r.get(pr, "tool");
    if (tool_of_group && tool) r.fail(*tool, "a probe of a group runs the group's tool");
    if (!name || (!tool && !tool_of_group)) r.fail(pr, "a probe needs its name and tool");
    pp.name = r.text(*name, "name");
    if (!plain_name(pp.name)) r.fail(*name, "name '" + echo(pp.name) + "' is not a plain file name");
    pp.tool = tool_of_group ? *tool_of_group : r.program(*tool, "tool");
    if (!probe_names.insert(pp.tool + "/" + pp.name).second)
        r.fail(*name, "two probes of " + pp.tool + " are named '" + pp.name + "'");
    pp.source = source_of(r, pr, p.generators, true, "a probe");
    auto status = r.get(pr, "status"), signal = r.get(pr, "signal");
    if (!status == !signal) r.fail(pr, "a probe needs one of status and signal");
    if (status) pp.status = static_cast<int>(r.number(*status, "status", 0, 255));
    else pp.signal = static_cast<int>(r.number(*signal, "signal", 1, 64));
    if (auto out = r.get(pr, "stdout")) {
        pp.has_stdout = true;
        pp.stdout_text = r.text(*out, "stdout");
    }
    if (auto has = r.get(pr, "stderr_has")) pp.stderr_has = r.text(*has, "stderr_has");
    // A word of the command line or the environment stops at a NUL byte: the tool would
    // see another one.
    auto word = [&](const YAML::Node &n, const std::string &what) {
        std::string w = r.text(n, what);
        if (w.find('\0') != std::string::npos) r.fail(n, what + " holds a NUL byte");
        return w;
    };
    if (auto run_as = r.get(pr, "run_as")) {
        pp.run_as = word(*run_as, "run_as");
        if (pp.run_as.empty()) r.fail(*run_as, "run_as must not be empty");
    }
    if (auto args = r.get(pr, "args"))
        for (auto &a : r.items(*args, "args")) pp.args.push_back(word(a, "an argument"));
    if (auto env = r.get(pr, "env")) {
        if (!env->IsMap()) r.fail(*env, "env must be a map");
        for (auto kv : *env) {
            std::string name = r.text(kv.first, "a variable name");
            bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
            for (char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
            if (!plain) r.fail(kv.first, "'" + echo(name) + "' is not a variable name");
            pp.env.push_back(name + "=" + word(kv.second, "the value of " + name));
        }
    }
    // The folder's own files only: a probe reads and writes nothing of the tree.
    if (auto files = r.get(pr, "files")) {
        if (!files->IsMap()) r.fail(*files, "probe files must be a map");
        for (auto kv : *files) {
            std::string name = r.text(kv.first, "a probe file name");
            if (!plain_name(name)) r.fail(kv.first, "probe file '" + echo(name) + "' is not a plain file name");
            pp.files[name] = r.text(kv.second, "probe file " + name);
        }
    }
    if (auto leaves = r.get(pr, "leaves")) {
        pp.has_leaves = true;
        for (auto &l : r.items(*leaves, "leaves")) {
            pp.leaves.push_back(r.text(l, "leaves item"));
            if (!plain_name(pp.leaves.back()) || pp.files.count(pp.leaves.back()))
                r.fail(l, "'" + echo(pp.leaves.back()) + "' is not a plain file name apart from the probe's files");
        }
    }
    return pp;
}

// What problems.yaml states for every problem of the set: invalid inputs that each plan gets.
struct SetDefaults {
    const Reader *reader = nullptr;
    std::vector<YAML::Node> invalid;
};

// The programs: solutions, validator, generators, the output validator with its files.
void read_programs(Reader &r, const YAML::Node &root, Problem &p) {
    auto solutions = r.get(root, "solutions");
    if (!solutions) r.fail(root, "the plan needs its solutions");
    for (auto &s : r.items(*solutions, "solutions")) p.solutions.push_back(r.program(s, "solution"));
    if (p.solutions.empty()) r.fail(*solutions, "the plan needs at least one solution");
    auto validator = r.get(root, "validator");
    if (!validator) r.fail(root, "the plan needs its validator");
    p.validator = r.program(*validator, "validator");
    if (auto g = r.get(root, "generators"))
        for (auto &one : r.items(*g, "generators")) p.generators.push_back(r.program(one, "generator"));
    if (auto ov = r.get(root, "output_validator")) {
        r.keys(*ov, {"program", "files"}, "output_validator");
        auto program = r.get(*ov, "program");
        if (!program) r.fail(*ov, "output_validator needs its program");
        p.output_validator = r.program(*program, "output validator");
        if (auto files = r.get(*ov, "files"))
            for (auto &f : r.items(*files, "files")) p.output_validator_files.push_back(r.file(f, "output validator file"));
    }
}

void read_judge(Reader &r, const YAML::Node &j, Problem &p) {
    r.keys(j, {"program", "run_as", "files"}, "judge");
    auto program = r.get(j, "program"), run_as = r.get(j, "run_as");
    if (!program || !run_as) r.fail(j, "judge needs its program and run_as");
    p.judge.program = r.program(*program, "judge");
    p.judge.run_as = r.text(*run_as, "run_as");
    if (auto files = r.get(j, "files")) {
        if (!files->IsMap()) r.fail(*files, "judge files must be a map");
        for (auto kv : *files) {
            std::string what = r.text(kv.second, "judge file");
            if (what != "input" && what != "answer") r.fail(kv.second, "a judge file is the input or the answer");
            std::string name = r.text(kv.first, "judge file name");
            // Each test has its own file, inside the judge's folder.
            if (name.find("{name}") == std::string::npos || !plain_name(with_name(name)))
                r.fail(kv.first, "a judge file name is a plain file name holding {name}");
            p.judge.files[name] = what;
        }
    }
    if (!plain_name(with_name(p.judge.run_as))) r.fail(*run_as, "run_as must be a plain file name");
}

// The tests, each name once; the names, which the sections after them refer to.
std::set<std::string> read_test_list(Reader &r, const YAML::Node &root, Problem &p) {
    std::set<std::string> names;
    auto tests = r.get(root, "tests");
    if (!tests) r.fail(root, "the plan needs its tests");
    auto entries = r.items(*tests, "tests");
    if (entries.empty()) r.fail(*tests, "the plan needs at least one test");
    for (auto &t : entries)
        for (auto &tp : read_tests(r, t, p.generators)) {
            YAML::Node name = *r.get(t, "name");
            if (!plain_name(tp.name)) r.fail(name, "test name '" + echo(tp.name) + "' is not a plain file name");
            if (!names.insert(tp.name).second) r.fail(name, "two tests are named '" + tp.name + "'");
            p.tests.push_back(std::move(tp));
        }
    return names;
}

// The set's invalid inputs first, each in its place unless the plan gives one of its name (or
// omits it), then the plan's own.
void read_invalid_list(Reader &r, const YAML::Node &root, Problem &p, const SetDefaults &set,
                       const std::set<std::string> &names) {
    std::vector<std::pair<InvalidPlan, bool>> own;
    std::set<std::string> invalid_names;
    if (auto inv = r.get(root, "invalid"))
        for (auto &i : r.items(*inv, "invalid")) {
            own.push_back(read_invalid(r, i, p, names, false));
            if (!invalid_names.insert(own.back().first.name).second)
                r.fail(*r.get(i, "name"), "two invalid inputs are named '" + own.back().first.name + "'");
        }
    for (auto &i : set.invalid) {
        InvalidPlan ip = read_invalid(*set.reader, i, p, names, true).first;
        auto mine = std::find_if(own.begin(), own.end(), [&](auto &o) { return o.first.name == ip.name; });
        if (mine == own.end()) {
            p.invalid.push_back(ip);
        } else {
            if (!mine->second) p.invalid.push_back(mine->first);
            own.erase(mine);
        }
    }
    for (auto &[o, omit] : own) {
        if (omit) r.fail(o.line, "problems.yaml has no invalid input named '" + o.name + "' to omit");
        p.invalid.push_back(o);
    }
}

// A probe, or a group of probes that names their tool once: {tool: X, probes: [...]}.
void read_probe_list(Reader &r, const YAML::Node &probes, Problem &p) {
    std::set<std::string> probe_names;
    for (auto &pr : r.items(probes, "probes")) {
        auto cases = pr.IsMap() ? r.get(pr, "probes") : std::nullopt;
        if (!cases) {
            p.probes.push_back(read_probe(r, pr, p, std::nullopt, probe_names));
            continue;
        }
        r.keys(pr, {"tool", "probes"}, "a group of probes");
        auto tool = r.get(pr, "tool");
        if (!tool) r.fail(pr, "a group of probes needs its tool");
        std::string program = r.program(*tool, "tool");
        for (auto &one : r.items(*cases, "probes")) p.probes.push_back(read_probe(r, one, p, program, probe_names));
    }
}

void read_stress(Reader &r, const YAML::Node &s, Problem &p) {
    r.keys(s, {"generate", "count", "blank", "extreme"}, "stress");
    auto generate = r.get(s, "generate"), count = r.get(s, "count");
    if (!generate || !count) r.fail(s, "stress needs generate and count");
    p.stress.command = r.command(*generate, "generate", p.generators);
    p.stress.count = r.number(*count, "count", 1, 1000000);
    if (auto extreme = r.get(s, "extreme")) p.stress.extreme = r.command(*extreme, "extreme", p.generators);
    if (auto blank = r.get(s, "blank")) {
        p.stress.blank = r.text(*blank, "blank");
        if (p.stress.blank.size() != 1) r.fail(*blank, "blank is one character");
    }
}

void read_unreachable(Reader &r, const YAML::Node &u, Problem &p) {
    for (auto &one : r.items(u, "unreachable")) {
        r.keys(one, {"limit", "end", "why"}, "an unreachable bound");
        auto limit = r.get(one, "limit"), end = r.get(one, "end"), why = r.get(one, "why");
        if (!limit || !end || !why) r.fail(one, "an unreachable bound needs limit, end and why");
        std::string e = r.text(*end, "end");
        if (e != "lower" && e != "upper") r.fail(*end, "end must be lower or upper");
        p.unreached.push_back({r.text(*limit, "limit") + " " + e, r.text(*why, "why")});
    }
}

// The plan's sections in the order they depend on each other: programs, then the tests that
// name them, then what names the tests.
void read_plan(Problem &p, const SetDefaults &set) {
    Reader r(p.name + "/" + p.plan_file, p.dir + "/" + p.plan_file, "the plan", p.dir);
    const YAML::Node &root = r.root();
    r.keys(root, {"solutions", "validator", "generators", "output_validator", "judge", "outputs", "tests", "invalid",
                  "probes", "stress", "domain", "unreachable"},
           "the plan");
    read_programs(r, root, p);
    if (auto j = r.get(root, "judge")) read_judge(r, *j, p);
    if (auto o = r.get(root, "outputs")) {
        r.keys(*o, {"generate"}, "outputs");
        p.outputs = source_of(r, *o, p.generators, true, "outputs").command;
    }
    std::set<std::string> names = read_test_list(r, root, p);
    read_invalid_list(r, root, p, set, names);
    if (auto probes = r.get(root, "probes")) read_probe_list(r, *probes, p);
    if (auto s = r.get(root, "stress")) read_stress(r, *s, p);
    if (auto d = r.get(root, "domain"))
        for (auto &one : r.items(*d, "domain")) {
            p.domain.push_back(r.text(one, "domain item"));
            if (!names.count(p.domain.back())) r.fail(one, "'" + echo(p.domain.back()) + "' is not a test of the plan");
        }
    if (auto u = r.get(root, "unreachable")) read_unreachable(r, *u, p);
}

// 8-4-4-4-12 hexadecimal digits, in either case.
bool is_uuid(const std::string &s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// What keeps a problem's name from being the plain string of UTF-8 text that a package states
// and a judge shows as its title; empty when nothing does.
std::string title_fault(const std::string &t) {
    if (t.find_first_not_of(' ') == std::string::npos) return "is empty; a problem needs a name";
    for (size_t i = 0; i < t.size();) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0x20 || c == 0x7f) return "holds a control character; a name is one line of text";
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > t.size()) return "is not UTF-8 text";
        unsigned long code = len == 1 ? c : c & (0x7f >> len);
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(t[i + k]);
            if ((d >> 6) != 2) return "is not UTF-8 text";
            code = code << 6 | (d & 0x3f);
        }
        // Overlong forms, surrogates and code points past Unicode's last one.
        static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[len] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return "is not UTF-8 text";
        i += len;
    }
    return "";
}

void read_meta(Problem &p) {
    Reader r(p.name + "/problem.yaml", p.dir + "/problem.yaml", "problem.yaml", p.dir);
    const YAML::Node &root = r.root();
    r.keys(root, {"problem_format_version", "name", "uuid", "credits", "source", "license", "rights_owner", "limits",
                  "validator_flags"},
           "problem.yaml");
    auto need = [&](const char *key) {
        auto n = r.get(root, key);
        if (!n) r.fail(root, std::string("problem.yaml needs its ") + key);
        return *n;
    };
    YAML::Node name = need("name"), uuid = need("uuid"), license = need("license");
    p.title = r.text(name, "name");
    if (std::string why = title_fault(p.title); !why.empty()) r.fail(name, "name '" + echo(p.title) + "' " + why);
    p.uuid = r.text(uuid, "uuid");
    if (!is_uuid(p.uuid)) r.fail(uuid, "uuid '" + echo(p.uuid) + "' is not a UUID");
    p.license = r.text(license, "license");
    if (auto c = r.get(root, "credits")) p.credits = r.text(*c, "credits");
    if (auto s = r.get(root, "source")) p.source = r.text(*s, "source");
    if (auto o = r.get(root, "rights_owner")) p.rights_owner = r.text(*o, "rights_owner");
    if (auto v = r.get(root, "problem_format_version")) r.text(*v, "problem_format_version");
    if (auto f = r.get(root, "validator_flags")) {
        std::istringstream words(r.text(*f, "validator_flags"));
        for (std::string w; words >> w;) p.validator_flags.push_back(w);
        p.validator_flags_line = r.line(*f);
    }
    if (auto l = r.get(root, "limits")) {
        r.keys(*l, {"time_limit", "memory"}, "limits");
        if (auto t = r.get(*l, "time_limit")) p.time_limit = static_cast<int>(r.number(*t, "time_limit", 1, 3600));
        if (auto m = r.get(*l, "memory")) p.memory = static_cast<int>(r.number(*m, "memory", 16, 65536));
    }
    fs::path st = fs::path(p.dir) / "statement";
    if (fs::is_directory(st))
        for (auto &e : fs::recursive_directory_iterator(st))
            if (e.is_regular_file()) p.statements.push_back(fs::relative(e.path(), st).string());
    std::sort(p.statements.begin(), p.statements.end());
    if (p.statements.empty()) throw PlanError(p.name + ": statement/ holds no statement");
}

// Packages copy the folder's files by content, so a link could bring in any file of the
// machine, and a pipe or a device would stop the reading: the folder holds files and folders
// only. The walk follows no link; the first fault in name order is the one named.
void check_entries(const Problem &p) {
    std::vector<std::pair<std::string, std::string>> faults;
    for (auto &e : fs::recursive_directory_iterator(p.dir)) {
        fs::file_status st = e.symlink_status();
        std::string rel = e.path().lexically_relative(p.dir).string();
        if (fs::is_symlink(st)) faults.push_back({rel, "is a link; a problem folder holds no links"});
        else if (!fs::is_directory(st) && !fs::is_regular_file(st))
            faults.push_back({rel, "is neither a file nor a folder; a problem folder holds only those"});
    }
    if (faults.empty()) return;
    auto first = *std::min_element(faults.begin(), faults.end());
    throw PlanError(p.name + ": " + echo(first.first) + " " + first.second);
}

// Every file of submissions/<verdict>/ is a program, named by its file's name without the
// suffix; the judging layer tells its language by the suffix.
void find_submissions(Problem &p) {
    fs::path sub = fs::path(p.dir) / "submissions";
    if (!fs::is_directory(sub)) return;
    for (auto &verdict : fs::directory_iterator(sub)) {
        if (!verdict.is_directory()) continue;
        std::string folder = verdict.path().filename().string();
        std::vector<std::string> names;
        for (auto f : fs::directory_iterator(verdict.path())) {
            if (!f.is_regular_file()) continue;
            std::string file = f.path().filename().string(), name = f.path().stem().string();
            std::string rel = "submissions/" + folder + "/" + file;
            if (!plain_name(file) || name.empty() || name.find('.') != std::string::npos || f.path().extension().empty())
                throw PlanError(p.name + ": " + echo(rel) + " is not named as a program: NAME.SUFFIX, the name a word of letters, digits, '_' and '-'");
            auto [at, fresh] = p.sources.emplace(name, rel);
            if (!fresh)
                throw PlanError(p.name + ": " + echo(rel) + " and " + echo(at->second) + " are two programs named " + name);
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        if (!names.empty()) p.submissions[folder] = names;
    }
}

// The source of each program that the plan names: the one file NAME.<suffix> beside the plan
// that is not a header.
void find_sources(Problem &p) {
    std::map<std::string, std::vector<std::string>> files;  // stem -> files
    for (auto &e : fs::directory_iterator(p.dir))
        if (e.is_regular_file() && !e.path().extension().empty() && !header(e.path()))
            files[e.path().stem().string()].push_back(e.path().filename().string());
    std::vector<std::string> named = p.solutions;
    named.push_back(p.validator);
    named.insert(named.end(), p.generators.begin(), p.generators.end());
    if (!p.output_validator.empty()) named.push_back(p.output_validator);
    if (!p.judge.program.empty()) named.push_back(p.judge.program);
    for (auto &pr : p.probes) named.push_back(pr.tool);
    for (auto &program : named) {
        if (p.sources.count(program) && p.sources[program].rfind("submissions/", 0) == 0)
            throw PlanError(p.name + ": " + p.sources[program] + " is named as a program of the plan");
        auto &f = files[program];
        std::sort(f.begin(), f.end());
        if (f.size() > 1) throw PlanError(p.name + ": " + f[0] + " and " + f[1] + " are two sources of the program " + program);
        if (!f.empty()) p.sources[program] = f[0];  // the plan's reader found one
    }
}

std::vector<LanguagePlan> read_languages(const Reader &r, const YAML::Node &list) {
    std::vector<LanguagePlan> plans;
    for (auto &n : r.items(list, "languages")) {
        LanguagePlan l;
        l.at = "problems.yaml: line " + std::to_string(r.line(n)) + ": ";
        r.keys(n, {"id", "name", "suffixes", "compile", "run"}, "a language");
        auto id = r.get(n, "id");
        if (!id) r.fail(n, "a language needs its id");
        l.id = r.text(*id, "a language's id");
        if (!plain_name(l.id)) r.fail(*id, "'" + echo(l.id) + "' is not a language's id");
        for (auto &other : plans)
            if (other.id == l.id) r.fail(*id, "the language '" + l.id + "' is given twice");
        if (auto v = r.get(n, "name")) l.name = r.text(*v, "a language's name"), l.has_name = true;
        if (auto v = r.get(n, "suffixes")) {
            l.suffixes = r.list(*v, "suffixes"), l.has_suffixes = true;
            for (auto &s : l.suffixes)
                if (s.size() < 2 || s[0] != '.' || !plain_name(s.substr(1)) || s.find('.', 1) != std::string::npos)
                    r.fail(*v, "'" + echo(s) + "' is not a file suffix (a dot and a word)");
        }
        if (auto v = r.get(n, "compile")) l.compile = r.list(*v, "compile"), l.has_compile = true;
        if (auto v = r.get(n, "run")) {
            l.run = r.list(*v, "run"), l.has_run = true;
            if (l.run.empty()) r.fail(*v, "a language's run needs a program");
        }
        for (auto *words : {&l.compile, &l.run})
            for (auto &w : *words)
                if (w.find('\0') != std::string::npos) r.fail(n, "a word of a language's commands holds a NUL byte");
        plans.push_back(l);
    }
    return plans;
}

}  // namespace

std::vector<Problem> load_problems(const std::string &tree, const std::vector<std::string> &only,
                                   std::vector<LanguagePlan> *languages) {
    std::vector<std::pair<std::string, int>> listed;  // folder and its line
    auto is_listed = [&](const std::string &name) {
        return std::any_of(listed.begin(), listed.end(), [&](auto &l) { return l.first == name; });
    };
    std::string path = tree + "/problems.yaml";
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) throw UsageError(path + " cannot be read");
    Reader r("problems.yaml", path, "problems.yaml", tree);
    SetDefaults defaults{&r, {}};
    {
        const YAML::Node &root = r.root();
        r.keys(root, {"problems", "invalid", "languages"}, "problems.yaml");
        auto problems = r.get(root, "problems");
        if (!problems) r.fail(root, "problems.yaml needs its problems, a list of folders");
        for (auto &n : r.items(*problems, "problems")) {
            std::string name = r.text(n, "a folder name");
            if (!plain_name(name) || name.find('.') != std::string::npos) r.fail(n, "'" + echo(name) + "' is not a folder name");
            if (is_listed(name)) r.fail(n, "'" + name + "' is listed twice");
            listed.push_back({name, r.line(n)});
        }
        std::set<std::string> names;
        if (auto inv = r.get(root, "invalid"))
            for (auto &i : r.items(*inv, "invalid")) {
                auto name = i.IsMap() ? r.get(i, "name") : std::nullopt;
                if (name && !names.insert(r.text(*name, "name")).second)
                    r.fail(*name, "two invalid inputs are named '" + echo(name->Scalar()) + "'");
                defaults.invalid.push_back(i);
            }
        if (auto langs = r.get(root, "languages")) {
            std::vector<LanguagePlan> plans = read_languages(r, *langs);
            if (languages) *languages = plans;
        }
    }
    for (auto &o : only)
        if (!is_listed(o)) {
            std::string all;
            for (auto &l : listed) all += (all.empty() ? "" : ", ") + l.first;
            throw UsageError("unknown problem '" + echo(o) + "' (" + all + ")");
        }
    std::vector<Problem> set;
    for (auto &[name, line] : listed) {
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
        Problem p;
        p.name = name;
        p.dir = (fs::path(tree) / name).string();
        std::string at = "problems.yaml: line " + std::to_string(line) + ": ";
        fs::file_status st = fs::symlink_status(p.dir, ec);
        if (fs::is_symlink(st)) throw PlanError(at + name + " is a link; a problem folder holds no links");
        if (!fs::is_directory(st)) throw PlanError(at + name + " is not a folder of the tree");
        // An unreadable folder is a fault of the folder too.
        try {
            check_entries(p);
            read_plan(p, defaults);
            read_meta(p);
            find_submissions(p);
            find_sources(p);
        } catch (const fs::filesystem_error &e) {
            throw PlanError(name + ": " + echo(e.what(), 200));
        }
        set.push_back(std::move(p));
    }
    // A program is known by its name alone, across the set: a copy of a problem may share its
    // programs, but no two programs of one name may differ.
    std::map<std::string, const Problem *> owner;
    for (auto &p : set)
        for (auto &program : p.programs()) {
            auto [at, fresh] = owner.emplace(program, &p);
            const Problem &o = *at->second;
            if (!fresh && &o != &p &&
                read_file(o.dir + "/" + o.sources.at(program)) != read_file(p.dir + "/" + p.sources.at(program)))
                throw PlanError(p.name + ": the program " + program + " is " + o.name + "'s too, from another source; name it apart");
        }
    return set;
}
