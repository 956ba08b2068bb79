// Whether two sources compile to one program, by their assembly listings. Soundness over
// reach: every line of the listing counts (code, data, strings, alignment, unwind notes), and
// the only names set aside are the assembler's local labels, which never reach the object.
#include "mutation/machine_code.h"

#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"
#include "run/process.h"
#include "mutation/inputs.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// '.' and '$' count, so the ".L2" inside "foo.L2" is part of a longer name. The cast is needed
// because isalnum is undefined for a negative char.
bool symbol_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

// A line "NAME:" that starts a symbol of the listing: a function or a data object.
std::string symbol_of(const std::string &line) {
    // Local labels give "", so a search backwards passes over them to the symbol that holds them.
    if (line.empty() || line.back() != ':' || line.rfind(".L", 0) == 0) return "";
    std::string name = line.substr(0, line.size() - 1);
    for (char c : name)
        if (!symbol_char(c)) return "";
    return name;
}

std::string demangled(const std::string &name) {
    int status = 0;
    // __cxa_demangle returns malloc'd memory, hence std::free. A name that is not mangled, such as
    // main, fails and is returned as it stands.
    std::unique_ptr<char, void (*)(void *)> d(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : name;
}

// What a symbol of the listing is: "function main" or "data object grid".
std::string what_is(const std::vector<std::string> &lines, const std::string &name) {
    for (auto &l : lines)
        if (l == "\t.type\t" + name + ", @function") return "function " + demangled(name);
    return "data object " + demangled(name);
}

std::string normalised(const std::string &assembly) {
    // Shared by all lines, so a label has one number at its definition and at its uses. If .L7
    // appears first and .LC3 second, they become .L#0 and .LC#1, whatever numbers the compiler
    // gave them.
    std::map<std::string, size_t> labels;
    std::string out;
    for (std::string line : split_lines(assembly)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        // Text in quotes is copied as it is: a program's string that reads ".L2" is data, and
        // renaming it could hide a real difference.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (quoted) {
                // Copies the backslash and steps to the escaped character, so \" does not end the
                // string. The bound below covers a line that ends in a backslash.
                if (c == '\\') out += line[i++];
                else if (c == '"') quoted = false;
                if (i < line.size()) out += line[i];
                continue;
            }
            if (c == '"') quoted = true;
            // A local label: ".L", letters, digits, standing alone.
            size_t j = i + 2;
            if (c == '.' && line.compare(i, 2, ".L") == 0 && (i == 0 || !symbol_char(line[i - 1]))) {
                while (j < line.size() && (std::isalpha(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
                size_t digits = j;
                while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
                // Without digits, or with more symbol characters after them, this is not a
                // numbered local label and is copied unchanged.
                if (j > digits && (j == line.size() || !symbol_char(line[j]))) {
                    std::string label = line.substr(i, j - i);
                    // emplace keeps an existing entry, so a known label returns its first number
                    // and a new one takes the count of labels before it.
                    size_t n = labels.emplace(label, labels.size()).first->second;
                    // The letters stay: a jump target never stands where a constant's label did.
                    out += line.substr(i, digits - i) + "#" + std::to_string(n);
                    // The loop's own ++i then lands just past the label.
                    i = j - 1;
                    continue;
                }
            }
            out += c;
        }
        out += '\n';
    }
    return out;
}

// Guards `originals`; held for the lookup and the insertion, not during a compile.
std::mutex originals_mu;
std::map<std::string, std::string> originals;  // compiler, flags, name and source -> listing

}  // namespace

CodeBuild tools_build(const std::string &headers, double timeout) {
    CodeBuild b;
    b.compiler = PROBLEMSET_CXX;
    // As mutants are built: warnings off change no code, and the same headers.
    b.flags = tokens_of(PROBLEMSET_CXX_FLAGS);
    for (const std::string &a : {std::string("-w"), std::string("-I"), headers}) b.flags.push_back(a);
    b.timeout = timeout;
    return b;
}

// Both sources of a comparison go through the same NAME.cpp, so calls that run at once need
// different folders or names.
std::string assembly_of(const CodeBuild &build, const std::string &dir, const std::string &name,
                        const std::string &source, std::string *why) {
    // Only a folder created here is removed at the end, and fs::remove takes it only when it is
    // empty.
    bool made = !fs::exists(dir);
    make_dirs(dir);
    write_atomic(dir + "/" + name + ".cpp", source);
    RunRequest r;
    r.path = build.compiler;
    r.args = build.flags;
    // Relative names, resolved in r.cwd, keep the folder's path out of the listing where it would
    // come from the file name.
    for (const std::string &a : {std::string("-S"), std::string("-o"), name + ".s", name + ".cpp"}) r.args.push_back(a);
    r.cwd = dir;
    r.timeout = build.timeout;
    RunResult c = run_process(r);
    std::string listing;
    if (c.status == 0 && fs::is_regular_file(dir + "/" + name + ".s")) listing = read_file(dir + "/" + name + ".s");
    else if (why) *why = c.ending() + (c.err.empty() ? "" : ": " + shorten(first_line(c.err), 200));
    // With an error code the removals do not throw, so a failed cleanup does not lose the listing.
    std::error_code ec;
    fs::remove(dir + "/" + name + ".cpp", ec);
    fs::remove(dir + "/" + name + ".s", ec);
    if (made) fs::remove(dir, ec);
    return listing;
}

CodeComparison compare_listings(const std::string &original, const std::string &mutant) {
    CodeComparison r;
    // Two failed compiles would otherwise compare as equal empty listings and count as a proof.
    if (original.empty() || mutant.empty()) {
        r.how = "no listing to compare";
        return r;
    }
    auto a = split_lines(normalised(original)), b = split_lines(normalised(mutant));
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) {
        size_t functions = 0, objects = 0;
        for (auto &l : a) {
            if (l.rfind("\t.type\t", 0) == 0) ++(l.find("@function") != std::string::npos ? functions : objects);
            else if (l.rfind("\t.comm\t", 0) == 0) ++objects;
        }
        r.same = true;
        r.how = "same machine code in its " + std::to_string(functions) + (functions == 1 ? " function and " : " functions and ") +
                std::to_string(objects) + (objects == 1 ? " data object" : " data objects");
        return r;
    }
    // The symbol whose lines hold the first difference, or the one a directive there names.
    const auto &lines = i < b.size() ? b : a;
    std::string name;
    // The three directives are each 7 characters long with their tabs, so the name runs from 7 to
    // the comma: "\t.size\tmain, .-main" gives main.
    for (const char *d : {"\t.comm\t", "\t.size\t", "\t.type\t"})
        if (lines[i].rfind(d, 0) == 0) name = lines[i].substr(7, lines[i].find(',') - 7);
    for (size_t k = i + 1; name.empty() && k-- > 0;) name = symbol_of(lines[k]);
    r.how = name.empty() ? "differs at line " + std::to_string(i + 1) + " of the listing: " + shorten(lines[i], 80)
                         : "differs in " + what_is(lines, name);
    return r;
}

CodeComparison compare_machine_code(const CodeBuild &build, const std::string &dir, const std::string &name,
                                    const std::string &original, const std::string &mutant) {
    // The NULs keep the parts apart, so moving text from one to the next gives another key. The
    // name belongs here because it can reach the listing, through __FILE__ for example.
    std::string key = build.compiler + '\0' + show_command(build.flags) + '\0' + name + '\0' + original;
    std::string first, why;
    {
        std::lock_guard<std::mutex> lock(originals_mu);
        auto it = originals.find(key);
        if (it != originals.end()) first = it->second;
    }
    if (first.empty()) {
        // Compiled outside the lock so that other threads are not held up. Two may compile the
        // same original at once; emplace then keeps the first listing.
        first = assembly_of(build, dir, name, original, &why);
        // A failure is not stored, so the next call compiles the original again.
        if (first.empty()) return {false, "the original does not compile to assembly: " + why};
        std::lock_guard<std::mutex> lock(originals_mu);
        originals.emplace(key, first);
    }
    std::string second = assembly_of(build, dir, name, mutant, &why);
    if (second.empty()) return {false, "the mutant does not compile to assembly: " + why};
    return compare_listings(first, second);
}
