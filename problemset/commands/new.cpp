// `problemset new NAME`: a new problem folder that verify passes as it stands (the largest of a
// list: a solution, a validator, a generator, a wrong submission, a plan that reaches every
// limit), listed in the tree's problems.yaml and, where the tree has one, its top CMakeLists.txt.
// Refused before anything is written: a name that is not a plain lower-case folder name, one
// that problems.yaml lists or that stands in the tree, or whose programs the tools folder holds.
// The folder is written first and the two lines last; a failure on the way removes the folder
// and puts both files back as they were.
#include "commands/commands.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>

namespace fs = std::filesystem;

namespace {

// The folder's files; @NAME@, @TITLE@ and @UUID@ are filled in.
const std::vector<std::pair<std::string, std::string>> templates = {
    {"CMakeLists.txt", R"TXT(# @TITLE@: the solution, the validator, the generator and the submissions.
problem_programs(@NAME@_solve @NAME@_validate @NAME@_gen)
add_submissions()
)TXT"},
    {"problem.yaml", R"TXT(# The problem as the packages state it; build writes it in the format asked for.
problem_format_version: 2025-09
name: @TITLE@
uuid: @UUID@
credits: The contest tools authors
source: Contest tools problem set
license: cc by-sa
rights_owner: The contest tools authors
limits:
  time_limit: 1
)TXT"},
    {"statement/problem.en.tex", R"TXT(\problemname{@TITLE@}

Find the largest of a list of numbers.

For example, the largest of $-7$, $12$ and $5$ is $12$.

\section*{Input}
A line with the count $n$ ($1 \le n \le 1000$), then one line with the $n$ integers
$a_1, \ldots, a_n$ ($-10^9 \le a_i \le 10^9$), separated by single spaces.

\section*{Output}
One line with the largest of the $a_i$.
)TXT"},
    {"plan.yaml", R"TXT(solutions: [@NAME@_solve]
validator: @NAME@_validate
generators: [@NAME@_gen]
# Together the tests reach both ends of each limit: the count (1, 1000) and a number (-10^9, 10^9).
tests:
  - {name: example, group: sample, file: tests/example.in}
  - {name: one-negative, group: secret, file: tests/one-negative.in}
  - {name: longest, group: secret, generate: [@NAME@_gen, --seed, @NAME@-longest, --count, "1000"]}
  - {name: both-ends, group: secret, input: "2\n1000000000 -1000000000\n"}
invalid:
  - {name: no-final-newline, edit: [{drop_last_byte: true}]}
  - {name: count-zero, input: "0\n"}
  - {name: count-too-large, edit: [{replace: ["3\n", "1001\n"]}]}
  - {name: fewer-numbers, edit: [{replace: ["3\n", "4\n"]}]}
  - {name: number-too-large, input: "1\n1000000001\n"}
  - {name: letter, edit: [{replace: ["12", "1x"]}]}
  - {name: double-space, edit: [{replace: [" ", "  "]}]}
probes:
  - {name: empty, tool: @NAME@_solve, input: "", status: 2, stdout: "", stderr_has: "@NAME@_solve: "}
  - {name: count-zero, tool: @NAME@_solve, input: "0\n", status: 2, stdout: "", stderr_has: "@NAME@_solve: "}
  - {name: cut-short, tool: @NAME@_solve, input: "3\n1 2\n", status: 2, stdout: "", stderr_has: "@NAME@_solve: "}
  - {name: past-the-limits, tool: @NAME@_solve, input: "2\n-9223372036854775808 9223372036854775807\n", status: 0, stdout: "9223372036854775807\n"}
stress:
  generate: [@NAME@_gen, --seed, "{seed}", --count, "{count}"]
  count: 20
)TXT"},
    {"tests/example.in", "3\n-7 12 5\n"},
    {"tests/one-negative.in", "1\n-1000000000\n"},
    {"@NAME@_solve.cpp", R"TXT(// @NAME@_solve: the largest of a list. Reads the count n, then n integers; prints the largest
// on one line. One pass, nothing kept but the largest so far; any 64-bit numbers are served.
// Refuses (status 2, nothing printed) a count below 1 and input that ends or holds a token that
// is not an integer before the n-th number.
#include <cstdio>
#include <cstdlib>

static void refuse(const char *why) {
    std::fflush(stdout);
    std::fprintf(stderr, "@NAME@_solve: %s\n", why);
    std::exit(2);
}

int main() {
    long long n;
    if (std::scanf("%lld", &n) != 1 || n < 1) refuse("the input does not start with a count of at least 1");
    long long largest = 0;
    for (long long i = 0; i < n; ++i) {
        long long a;
        if (std::scanf("%lld", &a) != 1) refuse("input ends or holds a token that is not an integer before the last number");
        if (i == 0 || a > largest) largest = a;
    }
    std::printf("%lld\n", largest);
}
)TXT"},
    {"@NAME@_validate.cpp", R"TXT(// @NAME@_validate: checks one input of the largest-of-a-list problem. Exit 42 when valid;
// otherwise 43 with one line "line N: what is wrong" on standard error (validate.h).
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("@NAME@_validate", argc, argv);
    long long n = in.number("count", 1, 1000);
    in.line_end();
    for (long long i = 0; i < n; ++i) {
        if (i > 0) {
            in.more_on_line("numbers", i, n);
            in.space("number");
        }
        in.number("number", -1000000000, 1000000000);
    }
    in.line_end();
    in.end();
}
)TXT"},
    {"@NAME@_gen.cpp", R"TXT(// @NAME@_gen: one input of the largest-of-a-list problem. `--seed TEXT --count N` writes N
// numbers (1..1000) drawn from -10^9..10^9, the same for the same arguments everywhere.
#include "generate.h"

static const char *tool = "@NAME@_gen";

int main(int argc, char **argv) {
    Options o(tool, argc, argv, 1);
    Rng rng(seed_of(o.text("seed")));
    long long count = o.number("count", 1, 1000);
    o.end();
    std::printf("%lld\n", count);
    for (long long i = 0; i < count; ++i) std::printf("%s%lld", i ? " " : "", static_cast<long long>(rng.range(-1000000000, 1000000000)));
    std::printf("\n");
    return generator_done(tool);
}
)TXT"},
    {"submissions/wrong_answer/@NAME@_wa_start_at_zero.cpp", R"TXT(// The largest starts at 0 rather than at the first number, so a list of negative numbers gets 0.
#include <cstdio>

int main() {
    long long n = 0, largest = 0;
    if (std::scanf("%lld", &n) != 1) return 0;
    for (long long i = 0; i < n; ++i) {
        long long a;
        if (std::scanf("%lld", &a) != 1) return 0;
        if (a > largest) largest = a;
    }
    std::printf("%lld\n", largest);
}
)TXT"},
};

// The programs the templates build, to find a name that the tools folder already holds.
const char *programs[] = {"_solve", "_validate", "_gen", "_wa_start_at_zero"};

std::string filled(std::string text, const std::map<std::string, std::string> &words) {
    for (auto &w : words)
        for (size_t at; (at = text.find(w.first)) != std::string::npos;) text.replace(at, w.first.size(), w.second);
    return text;
}

// A name that is a folder, a CMake target and a part of C++ names alike.
bool plain_lower(const std::string &name) {
    static const std::regex plain("[a-z][a-z0-9_]{0,39}");
    return std::regex_match(name, plain);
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
std::string with_listed(const std::string &text, const std::string &name) {
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception &e) {
        throw PlanError("problems.yaml: line " + std::to_string(e.mark.line + 1) + ": " + e.msg);
    }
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

// The top CMakeLists.txt with add_subdirectory(name) after the last one of a listed problem,
// else at the end.
std::string with_subdirectory(const std::string &text, const std::string &name, const std::vector<std::string> &set) {
    static const std::regex line("^[ \t]*add_subdirectory[ \t]*\\([ \t]*([A-Za-z0-9_.-]+)[ \t]*\\)[^\n]*\n?");
    size_t after = std::string::npos;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::smatch m;
        std::string one = text.substr(at, end - at);
        if (std::regex_match(one, m, line) && std::find(set.begin(), set.end(), m[1].str()) != set.end()) after = end;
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

}  // namespace

int run_new(const Context &ctx) {
    const std::string &name = ctx.opt.name;
    if (!plain_lower(name))
        throw UsageError("'" + name + "' is not a plain lower-case folder name (a lower-case letter, then up to 39 lower-case letters, digits or _)");
    std::string yaml = ctx.source + "/problems.yaml";
    if (!fs::is_regular_file(yaml)) throw UsageError(yaml + " cannot be read");
    std::string listing = read_file(yaml);
    std::string listing_after = with_listed(listing, name);
    std::vector<std::string> set = listed(YAML::Load(listing));
    std::string folder = ctx.source + "/" + name;
    if (file_exists(folder)) throw UsageError(folder + " already exists");
    for (const char *p : programs)
        if (!ctx.tools.empty() && file_exists(ctx.tools + "/" + name + p))
            throw UsageError("the tools folder " + ctx.tools + " already holds a program " + name + p + "; choose another name");
    std::string cmake = ctx.source + "/CMakeLists.txt";
    bool has_cmake = fs::is_regular_file(cmake);
    std::string cmake_text = has_cmake ? read_file(cmake) : "";
    std::string cmake_after = has_cmake ? with_subdirectory(cmake_text, name, set) : "";

    {
        Quiet quiet;
        Written w;
        std::error_code ec;
        if (!fs::create_directory(folder, ec) || ec)
            throw std::runtime_error("cannot create " + folder + (ec ? ": " + ec.message() : ": it exists"));
        w.folder = folder;
        std::map<std::string, std::string> words = {{"@NAME@", name}, {"@TITLE@", title_of(name)}, {"@UUID@", fresh_uuid()}};
        for (auto &t : templates) {
            std::string path = folder + "/" + filled(t.first, words);
            make_dirs(fs::path(path).parent_path().string());
            write_atomic(path, filled(t.second, words));
        }
        edit(w, yaml, listing, listing_after);
        if (has_cmake) edit(w, cmake, cmake_text, cmake_after);
        w.kept = true;
    }

    std::string build = fs::path(ctx.tools).parent_path().string();
    std::printf("wrote %s/: the largest of a list, with its plan, programs and a wrong submission\n", folder.c_str());
    std::printf("listed %s in %s\n", name.c_str(), yaml.c_str());
    if (has_cmake) std::printf("added add_subdirectory(%s) to %s\n", name.c_str(), cmake.c_str());
    else std::printf("%s has no CMakeLists.txt: add add_subdirectory(%s) to the one that builds the set\n",
                     ctx.source.c_str(), name.c_str());
    std::printf("next: cmake --build %s && problemset verify --problems %s, then make the problem yours\n", build.c_str(),
                name.c_str());
    return 0;
}
