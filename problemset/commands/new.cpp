// `problemset new NAME`: a new problem folder that verify passes as it stands (the largest of a
// list: a solution, a validator, a generator, a wrong submission, a plan that reaches every
// limit), made from the problem template (templates/problem/ beside the shared headers), listed
// in the tree's problems.yaml and, where the tree has one that does not read that list, its top
// CMakeLists.txt. Refused before anything is written: a name that is not a plain lower-case
// folder name, one that problems.yaml lists or that stands in the tree, or whose programs the
// tools folder holds. The folder is written aside, the two lists edited, and the folder renamed
// into place last; a failure on the way undoes it all, and a run that is killed leaves the folder
// aside for the next run of the same name to finish.
#include "commands/commands.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

// The template's files, by their paths in it; @NAME@, @TITLE@ and @UUID@ are filled in, in
// paths and in texts.
std::vector<std::pair<std::string, std::string>> template_files(const std::string &dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw UsageError("the problem template " + dir + " cannot be read");
    std::vector<std::pair<std::string, std::string>> files;
    for (auto &e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back({fs::relative(e.path(), dir).string(), read_file(e.path().string())});
    std::sort(files.begin(), files.end());
    if (files.empty()) throw UsageError("the problem template " + dir + " holds no files");
    return files;
}

std::string filled(std::string text, const std::map<std::string, std::string> &words) {
    for (auto &w : words)
        for (size_t at; (at = text.find(w.first)) != std::string::npos;) text.replace(at, w.first.size(), w.second);
    return text;
}

// A name that is a folder, a CMake target and a part of C++ names alike.
bool plain_lower(const std::string &name) {
    if (name.empty() || name.size() > 40 || name[0] < 'a' || name[0] > 'z') return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::string fresh_uuid() {  // version 4: random but for the version and variant bits
    std::random_device rd;
    unsigned char b[16];
    for (auto &c : b) c = static_cast<unsigned char>(rd());
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    std::string s;
    for (int i = 0; i < 16; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b[i]);
        s += (i == 4 || i == 6 || i == 8 || i == 10 ? "-" : "") + std::string(hex);
    }
    return s;
}

std::string title_of(const std::string &name) {  // "two_words" -> "Two Words"
    std::string t = name;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '_') t[i] = ' ';
        else if (i == 0 || t[i - 1] == ' ') t[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
    }
    return t;
}

std::vector<std::string> listed(const YAML::Node &root) {
    std::vector<std::string> names;
    for (auto n : root["problems"]) names.push_back(n.IsScalar() ? n.as<std::string>() : "");
    return names;
}

// problems.yaml with `name` added at the end of its list, in the list's own style: inside the
// brackets of `[a, b]`, or as one more `- b` line.
// problems.yaml read, refused at its line when it is no YAML.
YAML::Node load_listing(const std::string &text) {
    try {
        return YAML::Load(text);
    } catch (const YAML::Exception &e) {
        throw PlanError("problems.yaml: line " + std::to_string(e.mark.line + 1) + ": " + e.msg);
    }
}

std::string with_listed(const std::string &text, const std::string &name) {
    YAML::Node root = load_listing(text);
    if (!root.IsMap() || !root["problems"] || !root["problems"].IsSequence())
        throw PlanError("problems.yaml: line 1: the file holds one key, problems, a list of folders");
    YAML::Node list = root["problems"];
    std::vector<std::string> names = listed(root);
    if (std::find(names.begin(), names.end(), name) != names.end()) throw UsageError("problems.yaml already lists " + name);
    std::string out = text;
    if (list.Style() == YAML::EmitterStyle::Flow) {
        size_t close = list.Mark().pos < 0 ? std::string::npos : text.find(']', static_cast<size_t>(list.Mark().pos));
        if (close == std::string::npos) throw PlanError("problems.yaml: the list of problems has no closing ]");
        size_t at = close;
        while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
        out.insert(at, (names.empty() ? "" : ", ") + name);
    } else {
        int last = list.size() ? list[list.size() - 1].Mark().pos : -1;
        size_t start = last < 0 ? std::string::npos : text.rfind('\n', static_cast<size_t>(last));
        start = start == std::string::npos ? 0 : start + 1;
        size_t end = text.find('\n', start);
        std::string item = text.substr(start, static_cast<size_t>(last) - start);  // "  - "
        if (end == std::string::npos) out += "\n" + item + name + "\n";
        else out.insert(end + 1, item + name + "\n");
    }
    // What cannot be added in place is left for the hand, not guessed at.
    std::vector<std::string> want = names;
    want.push_back(name);
    bool same = false;
    try {
        same = listed(YAML::Load(out)) == want;
    } catch (const YAML::Exception &) {
    }
    if (!same) throw PlanError("cannot add " + name + " to the list in problems.yaml: add it by hand, then write the folder");
    return out;
}

// The folder that a line `add_subdirectory(NAME)` (spaces allowed, a comment after) names, or "".
// Scanned by hand: a regex's recursion runs out of stack on a long line.
std::string subdirectory_of(const std::string &line) {
    size_t at = 0;
    auto spaces = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    };
    spaces();
    if (line.compare(at, 16, "add_subdirectory") != 0) return "";
    at += 16;
    spaces();
    if (line.compare(at, 1, "(") != 0) return "";
    ++at;
    spaces();
    size_t from = at;
    while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_' || line[at] == '.' || line[at] == '-'))
        ++at;
    std::string name = line.substr(from, at - from);
    spaces();
    return line.compare(at, 1, ")") == 0 ? name : "";
}

// The top CMakeLists.txt with add_subdirectory(name) after the last one of a listed problem,
// else at the end; as it was when it has the line already.
std::string with_subdirectory(const std::string &text, const std::string &name, const std::vector<std::string> &set) {
    size_t after = std::string::npos;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string folder = subdirectory_of(text.substr(at, end - at));
        if (folder == name) return text;
        if (std::find(set.begin(), set.end(), folder) != set.end()) after = end;
        at = end;
    }
    std::string add = "add_subdirectory(" + name + ")\n";
    if (after == std::string::npos)
        return text + (text.empty() || text.back() == '\n' ? "" : "\n") + add;
    std::string out = text;
    if (out.back() != '\n' && after == out.size()) {
        out += "\n";
        ++after;
    }
    return out.insert(after, add);
}

// A top CMakeLists.txt that reads problems.yaml builds what it lists: it needs no line of its own.
bool reads_the_list(const std::string &cmake) { return cmake.find("problems.yaml") != std::string::npos; }

// Holds back the signals that end a run while the tree is changed: an interruption waits until
// the tree is whole again, written or undone.
struct Quiet {
    sigset_t before;
    Quiet() {
        sigset_t quiet;
        sigemptyset(&quiet);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&quiet, s);
        sigprocmask(SIG_BLOCK, &quiet, &before);
    }
    ~Quiet() { sigprocmask(SIG_SETMASK, &before, nullptr); }
};

// A file as it was before the command changed it.
struct Before {
    std::string path, text;
    fs::perms mode;
};

// What the command writes, undone unless kept: the folder removed, the files put back.
struct Written {
    std::string folder;
    std::vector<Before> edited;
    bool kept = false;
    ~Written() {
        if (kept) return;
        std::error_code ec;
        for (auto e = edited.rbegin(); e != edited.rend(); ++e) {
            try {
                write_atomic(e->path, e->text);
                fs::permissions(e->path, e->mode, ec);
            } catch (const std::exception &x) {
                std::fprintf(stderr, "problemset: %s\n", x.what());
            }
        }
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// The file a path names, through its links: a linked problems.yaml stays a link.
std::string target(const std::string &path) {
    std::error_code ec;
    fs::path t = fs::canonical(path, ec);
    return ec ? path : t.string();
}

// A failed write leaves the file as it was (write_atomic), so only a written one is recorded.
void edit(Written &w, const std::string &path, const std::string &before, const std::string &after) {
    std::string file = target(path);
    std::error_code ec;
    fs::perms mode = fs::status(file, ec).permissions();
    write_atomic(file, after);
    w.edited.push_back({file, before, mode});
    fs::permissions(file, mode, ec);
}


// For the tests of an interrupted run: the step after which the run is killed, as a power cut
// or `kill -9` would end it ("file", "folder", "cmake" or "listing"; empty: none).
void halt_after(const char *step) {
    const char *at = std::getenv("PROBLEMSET_NEW_HALT");
    if (at && std::string(at) == step) std::raise(SIGKILL);
}

}  // namespace

int run_new(const Context &ctx) {
    const std::string &name = ctx.opt.made.name;
    if (!plain_lower(name))
        throw UsageError("'" + name + "' is not a plain lower-case folder name (a lower-case letter, then up to 39 lower-case letters, digits or _)");
    std::string yaml = ctx.source + "/problems.yaml";
    if (!fs::is_regular_file(yaml)) throw UsageError(yaml + " cannot be read");
    std::string listing = read_file(yaml);
    std::string folder = ctx.source + "/" + name;
    // The whole folder, written aside under a name no problem can have, and the part of one.
    std::string aside = ctx.source + "/.new-" + name, part = aside + ".part";
    bool resume = fs::is_directory(fs::symlink_status(aside)) && !file_exists(folder);
    std::vector<std::string> set = listed(load_listing(listing));
    bool is_listed = std::find(set.begin(), set.end(), name) != set.end();
    if (is_listed && !resume)
        throw UsageError("problems.yaml already lists " + name +
                         (file_exists(folder) ? "" : ", which has no folder: take it off the list, then run new again"));
    std::string listing_after = is_listed ? listing : with_listed(listing, name);
    std::vector<std::pair<std::string, std::string>> files;
    if (!resume) {
        if (file_exists(folder)) throw UsageError(folder + " already exists");
        files = template_files((fs::path(ctx.headers).parent_path() / "templates" / "problem").string());
        std::map<std::string, std::string> words = {{"@NAME@", name}, {"@TITLE@", title_of(name)}, {"@UUID@", fresh_uuid()}};
        std::string held;  // the programs of the template that the tools folder holds already
        for (auto &[path, text] : files) {
            path = filled(path, words);
            text = filled(text, words);
            fs::path f(path);
            if (f.extension() == ".cpp" && !ctx.tools.empty() && file_exists(ctx.tools + "/" + f.stem().string()))
                held += (held.empty() ? "" : ", ") + f.stem().string();
        }
        if (!held.empty())
            throw UsageError("the tools folder " + ctx.tools + " already holds a program of the new problem (" + held +
                             "); choose another name");
    }
    std::string cmake = ctx.source + "/CMakeLists.txt";
    bool has_cmake = fs::is_regular_file(cmake);
    std::string cmake_text = has_cmake ? read_file(cmake) : "";
    bool own_line = has_cmake && !reads_the_list(cmake_text);
    std::string cmake_after = own_line ? with_subdirectory(cmake_text, name, set) : cmake_text;

    {
        Quiet quiet;
        Written w;
        if (!resume) {
            std::error_code ec;
            fs::remove_all(part, ec);  // what a killed run began
            if (!fs::create_directory(part, ec) || ec)
                throw std::runtime_error("cannot create " + part + (ec ? ": " + ec.message() : ": it exists"));
            w.folder = part;
            for (auto &[path, text] : files) {
                std::string to = part + "/" + path;
                make_dirs(fs::path(to).parent_path().string());
                write_atomic(to, text);
                halt_after("file");
            }
            fs::rename(part, aside);
            w.folder = aside;
            halt_after("folder");
        }
        if (cmake_after != cmake_text) edit(w, cmake, cmake_text, cmake_after);
        halt_after("cmake");
        if (listing_after != listing) edit(w, yaml, listing, listing_after);
        halt_after("listing");
        fs::rename(aside, folder);
        w.kept = true;
    }

    std::string build = fs::path(ctx.tools).parent_path().string();
    if (resume) std::printf("finished %s/, which a run that was cut short had written aside\n", folder.c_str());
    else std::printf("wrote %s/: the largest of a list, with its plan, programs and a wrong submission\n", folder.c_str());
    std::printf("listed %s in %s\n", name.c_str(), yaml.c_str());
    if (own_line) std::printf("added add_subdirectory(%s) to %s\n", name.c_str(), cmake.c_str());
    else if (has_cmake) std::printf("%s builds the folders that problems.yaml lists\n", cmake.c_str());
    else std::printf("%s has no CMakeLists.txt: add add_subdirectory(%s) to the one that builds the set\n",
                     ctx.source.c_str(), name.c_str());
    std::printf("next: cmake --build %s && problemset verify --problems %s, then make the problem yours\n", build.c_str(),
                name.c_str());
    return 0;
}
