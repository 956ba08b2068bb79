// problemset: builds the test data and packages of the whole problem set from the tools,
// cross-checks them, and stress-tests the two-solution problems.
#include "commands.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>

#ifndef PROBLEMSET_SOURCE_DIR
#define PROBLEMSET_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

const char *usage_all =
    "usage: problemset COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  build    write the test data and package of every problem\n"
    "  verify   build if needed, then check every test, validator and judge verdict\n"
    "  stress   compare the two solutions of a problem on random inputs\n"
    "\n"
    "`problemset COMMAND --help` lists the options of a command.\n";

const char *usage_common =
    "  --tools DIR      folder of the tools (default: the folder of this program)\n"
    "  --source DIR     the project's source tree (default: the tree it was built from)\n"
    "  --problems LIST  comma-separated problems (default: all of ttt,walk,crossing,tiling,fact,quota,span,power)\n"
    "  --jobs N         processes run at once (default: the number of cores)\n"
    "  --timeout S      seconds before a tool run is killed (default: 120)\n"
    "  --json FILE      also write the results as JSON\n";

std::string usage_of(const std::string &command) {
    if (command == "build")
        return std::string("usage: problemset build [--out DIR] [options]\n"
                           "Writes DIR/<problem>/ for every problem: a complete problem package with its\n"
                           "tests in data/sample and data/secret (NAME.in, NAME.ans from the first solution).\n\n"
                           "  --out DIR        output folder (default: problemset-out)\n") +
               usage_common;
    if (command == "verify")
        return std::string("usage: problemset verify [--out DIR] [options]\n"
                           "Builds the packages that DIR lacks, then checks both solutions on every test,\n"
                           "the validators, the judge's verdicts and the package files. Prints one row per\n"
                           "problem; exit status 0 only when every check holds, 1 otherwise.\n\n"
                           "  --out DIR        output folder (default: problemset-out)\n") +
               usage_common;
    if (command == "stress")
        return std::string("usage: problemset stress [--seconds S] [--seed N] [options]\n"
                           "Compares the two solutions of ttt, tiling, fact and power on random inputs\n"
                           "until the time is up; a mismatch is shrunk to the smallest input found.\n"
                           "Exit status 0 without a mismatch, 1 with one.\n\n"
                           "  --seconds S      how long to run (default: 10)\n"
                           "  --seed N         seed of the random inputs (default: a fresh one, printed)\n"
                           "  --rounds N       stop after N rounds instead: the same seed repeats the run exactly\n") +
               usage_common;
    return usage_all;
}

std::string self_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw UsageError("cannot find this program's folder; give --tools DIR");
    return exe.parent_path().string();
}

double number(const std::string &option, const std::string &text, double lo) {
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno || !(v >= lo)) throw UsageError(option + " wants a number of at least " + std::to_string(static_cast<long>(lo)) + ", not '" + text + "'");
    return v;
}

uint64_t whole(const std::string &option, const std::string &text) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError(option + " wants a whole number, not '" + text + "'");
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno) throw UsageError(option + " is too large: '" + text + "'");
    return v;
}

Context parse(int argc, char **argv) {
    Context ctx;
    Options &o = ctx.opt;
    if (argc < 2) throw UsageError("no command given (build, verify or stress); see problemset --help");
    o.command = argv[1];
    if (o.command == "--help" || o.command == "-h" || o.command == "help") {
        std::fputs(usage_all, stdout);
        std::exit(0);
    }
    if (o.command != "build" && o.command != "verify" && o.command != "stress")
        throw UsageError("unknown command '" + o.command + "'; see problemset --help");
    unsigned cores = std::thread::hardware_concurrency();
    o.jobs = cores ? cores : 1;
    std::string problems;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(usage_of(o.command).c_str(), stdout);
            std::exit(0);
        }
        std::string value;
        size_t eq = a.find('=');
        std::string name = a.substr(0, eq);
        auto take = [&] {
            if (eq != std::string::npos) return a.substr(eq + 1);
            if (i + 1 >= argc) throw UsageError(name + " needs a value");
            return std::string(argv[++i]);
        };
        bool out_ok = o.command != "stress", stress_only = o.command == "stress";
        if (name == "--out" && out_ok) o.out = take();
        else if (name == "--tools") o.tools = take();
        else if (name == "--source") o.source = take();
        else if (name == "--json") o.json = take();
        else if (name == "--problems") problems = take();
        else if (name == "--jobs") o.jobs = static_cast<unsigned>(number(name, take(), 1));
        else if (name == "--timeout") o.timeout = number(name, take(), 1);
        else if (name == "--seconds" && stress_only) o.seconds = number(name, take(), 0);
        else if (name == "--seed" && stress_only) { o.seed = whole(name, take()); o.seed_given = true; }
        else if (name == "--rounds" && stress_only) o.rounds = static_cast<long>(whole(name, take()));
        else throw UsageError("unknown option '" + a + "' for " + o.command + "; see problemset " + o.command + " --help");
    }
    if (o.jobs > 256) o.jobs = 256;
    if (!o.seed_given) {
        std::random_device rd;
        o.seed = (static_cast<uint64_t>(rd()) << 32 ^ rd()) ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    o.progress = isatty(2);

    if (problems.empty()) {
        for (auto &p : problem_table()) ctx.problems.push_back(&p);
    } else {
        for (size_t at = 0; at <= problems.size();) {
            size_t end = problems.find(',', at);
            if (end == std::string::npos) end = problems.size();
            std::string name = problems.substr(at, end - at);
            const Problem *p = find_problem(name);
            if (!p) throw UsageError("unknown problem '" + name + "' (ttt, walk, crossing, tiling, fact, quota, span, power)");
            bool seen = false;
            for (auto *q : ctx.problems) seen |= q == p;
            if (!seen) ctx.problems.push_back(p);
            at = end + 1;
        }
        // Keep the set's own order whatever the list's.
        std::vector<const Problem *> ordered;
        for (auto &p : problem_table())
            for (auto *q : ctx.problems)
                if (q == &p) ordered.push_back(q);
        ctx.problems = ordered;
    }

    std::string tools = o.tools.empty() ? self_folder() : o.tools;
    if (!fs::is_directory(tools)) throw UsageError("tools folder " + tools + " does not exist");
    ctx.tools = fs::absolute(tools).lexically_normal().string();
    for (auto *p : ctx.problems) {
        std::vector<std::string> need = {p->first, p->validator};
        if (!p->second.empty()) need.push_back(p->second);
        need.insert(need.end(), p->extra_tools.begin(), p->extra_tools.end());
        for (auto &t : need)
            if (access(ctx.tool(t).c_str(), X_OK) != 0)
                throw UsageError("tools folder " + ctx.tools + " has no tool " + t);
    }
    std::string source = o.source.empty() ? PROBLEMSET_SOURCE_DIR : o.source;
    if (o.command != "stress") {
        if (!fs::is_directory(source)) throw UsageError("source tree " + source + " does not exist");
        ctx.source = fs::absolute(source).lexically_normal().string();
        std::error_code ec;
        fs::create_directories(o.out, ec);
        if (ec || !fs::is_directory(o.out) || access(o.out.c_str(), W_OK | X_OK) != 0)
            throw UsageError("output folder " + o.out + " cannot be written" + (ec ? ": " + ec.message() : ""));
        // Tools run in folders of their own: every path they get must stand alone.
        o.out = fs::absolute(o.out).lexically_normal().string();
        if (!o.json.empty() && access(fs::absolute(o.json).parent_path().c_str(), W_OK) != 0)
            throw UsageError("cannot write the JSON file " + o.json);
    }
    return ctx;
}

}  // namespace

int main(int argc, char **argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a tool may stop reading before all its input is sent
    try {
        Context ctx = parse(argc, argv);
        if (ctx.opt.command == "build") return run_build(ctx, nullptr);
        if (ctx.opt.command == "verify") return run_verify(ctx);
        return run_stress(ctx);
    } catch (const UsageError &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "problemset: %s\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "problemset: %s\n", e.what());
        return 1;
    }
}
