/*
 * Turns a set's language plans and a source file's suffix into the commands that compile and run
 * it. languages_of lays the plans over the built-in table, language_for takes the first entry of
 * the resulting list that claims the suffix, and fill puts real paths and figures into that
 * entry's command words.
 */
#include "judging/languages.h"

#include "util/errors.h"

#include <algorithm>

const std::vector<Language> &default_languages() {
    // The judging systems' flags (their verifier's language table): optimised, static, the
    // GNU dialects; no warning flags, since a submission's warnings never fail it.
    static const std::vector<Language> table = {
        {"c", "C", {".c"}, {"gcc", "-O2", "-std=gnu17", "-static", "{includes}", "-o", "{binary}", "{source}", "-lm"}, {"{binary}"}, true},
        {"cpp", "C++17", {".cpp", ".cc", ".cxx", ".c++", ".C"},
         {"g++", "-O2", "-std=gnu++17", "-static", "{includes}", "-o", "{binary}", "{source}"}, {"{binary}"}, true},
        {"java", "Java 17", {".java"}, {"javac", "-encoding", "UTF-8", "-sourcepath", "{folder}", "-d", "{folder}", "{source}"},
         {"java", "-Dfile.encoding=UTF-8", "-XX:+UseSerialGC", "-Xss64m", "-Xms{memory}m", "-Xmx{memory}m", "-cp", "{folder}", "{name}"},
         false},
        {"python3", "Python 3", {".py", ".py3"}, {"/usr/bin/python3", "-m", "py_compile", "{source}"},
         {"/usr/bin/python3", "{source}"}, true},
        {"pypy3", "PyPy 3", {}, {"/usr/bin/pypy3", "-m", "py_compile", "{source}"}, {"/usr/bin/pypy3", "{source}"}, true},
    };
    return table;
}

std::vector<Language> languages_of(const std::vector<LanguagePlan> &plans) {
    std::vector<Language> all;
    // The set's languages come first, so that a suffix it gives one is that language's.
    for (auto &plan : plans) {
        auto &d = default_languages();
        auto base = std::find_if(d.begin(), d.end(), [&](const Language &l) { return l.id == plan.id; });
        // A plan overwrites just the parts it states on a copy of the built-in entry: one for cpp
        // that gives a compile command alone keeps the suffixes and the run command.
        Language l = base != d.end() ? *base : Language{plan.id, "", {}, {}, {}, true};
        if (plan.has_name) l.name = plan.name;
        if (plan.has_suffixes) l.suffixes = plan.suffixes;
        if (plan.has_compile) l.compile = plan.compile;
        if (plan.has_run) l.run = plan.run;
        if (l.name.empty() || l.suffixes.empty() || l.run.empty())
            throw PlanError(plan.at + "the language '" + plan.id + "' is new: it needs its name, suffixes and run");
        all.push_back(l);
    }
    // A built-in language that a plan changed is already listed under its id, so its old settings
    // are not added again.
    for (auto &d : default_languages())
        if (std::none_of(all.begin(), all.end(), [&](const Language &l) { return l.id == d.id; })) all.push_back(d);
    return all;
}

// The result points into `languages`, so that vector must outlive it unchanged. Case counts: by
// the built-in table `a.b.C` is C++ and `a.b.c` is C.
const Language *language_for(const std::vector<Language> &languages, const std::string &file) {
    size_t dot = file.rfind('.');
    if (dot == std::string::npos) return nullptr;
    std::string suffix = file.substr(dot);
    for (auto &l : languages)
        if (std::find(l.suffixes.begin(), l.suffixes.end(), suffix) != l.suffixes.end()) return &l;
    return nullptr;
}

std::vector<std::string> fill(const std::vector<std::string> &words, const Placeholders &with) {
    std::vector<std::string> out;
    for (auto w : words) {
        if (w == "{includes}") {
            // Two words for each folder, and no word at all when there are no folders.
            for (auto &dir : with.includes) out.insert(out.end(), {"-I", dir});
            continue;
        }
        for (auto [key, value] : {std::pair<const char *, const std::string *>{"{source}", &with.source},
                                  {"{folder}", &with.folder}, {"{binary}", &with.binary}, {"{name}", &with.name},
                                  {"{memory}", &with.memory}}) {
            std::string k = key;
            // The search resumes after the inserted value, so a value holding its own placeholder
            // cannot loop forever. With memory 1024, `-Xmx{memory}m` becomes `-Xmx1024m`.
            for (size_t at = 0; (at = w.find(k, at)) != std::string::npos; at += value->size()) w.replace(at, k.size(), *value);
        }
        out.push_back(w);
    }
    return out;
}
