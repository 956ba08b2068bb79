// problemset: builds the test data and packages of the problem set from its problem folders,
// checks them, stress-tests the problems with several solutions, zips the packages and
// measures how many plausible mistakes the data lets through.
#include "commands/commands.h"
#include "run/lifetime.h"
#include "out/output.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

#ifndef PROBLEMSET_SOURCE_DIR
#define PROBLEMSET_SOURCE_DIR "."
#endif
#ifndef PROBLEMSET_VERSION
#define PROBLEMSET_VERSION "0"
#endif
// Where an installed command finds its programs and the shared headers, from its own folder.
#ifndef PROBLEMSET_PROGRAMS
#define PROBLEMSET_PROGRAMS "../libexec/contest-tools"
#endif
#ifndef PROBLEMSET_HEADERS
#define PROBLEMSET_HEADERS "../share/contest-tools/include"
#endif

namespace fs = std::filesystem;

namespace {

// Breaks a text into lines of at most `width` characters at its spaces.
std::string wrap(const std::string &text, size_t width) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return out + line;
}

// Usage lines in the command's own words ("usage: problemset run PROGRAM [TEST...] [options]"),
// and descriptions wrapped to a terminal's width.
class Usage : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App *app, std::string) const override {
        std::string words = !app->get_parent()                 ? "problemset COMMAND"
                            : app->get_parent()->get_parent() ? "problemset " + app->get_parent()->get_name() + " " + app->get_name()
                                                              : "problemset " + app->get_name();
        for (const CLI::Option *o : app->get_options([](const CLI::Option *o) { return o->get_positional(); }))
            words += " " + (o->get_required() ? o->get_type_name() : "[" + o->get_type_name() + "...]");
        return "usage: " + words + " [options]\n\n" + wrap(app->get_description(), 100) + "\n";
    }
    std::string make_description(const CLI::App *) const override { return ""; }
    std::string make_option_desc(const CLI::Option *o) const override { return wrap(o->get_description(), 70); }
    std::string make_subcommand(const CLI::App *sub) const override {
        std::stringstream out;
        CLI::detail::format_help(out, sub->get_name(), wrap(sub->get_description(), 70), get_column_width());
        return out.str();
    }
};

// The exit statuses, as every help states them; `ok` and `failed` say what 0 and 1 mean for
// the command.
std::string exit_statuses(const std::string &ok, const std::string &failed) {
    auto row = [](const char *status, const std::string &what) {
        std::string text = wrap(what, 88), out = "  " + std::string(status) + std::string(8 - std::strlen(status), ' ');
        for (char c : text) out += c == '\n' ? std::string("\n          ") : std::string(1, c);
        return out + "\n";
    };
    return "Exit status:\n" + row("0", ok) + row("1", failed) +
           row("2", "bad use, or a refused plan, folder or file: one line 'problemset: what is wrong' on standard error") +
           row("128+N", "ended by signal N (130 for Ctrl-C, 143 for SIGTERM)");
}

std::string self_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw UsageError("cannot find this program's folder; give --tools DIR");
    return exe.parent_path().string();
}

// The nearest folder at or above `from` that holds a problems.yaml, or "" when none does.
std::string set_above(fs::path from) {
    for (std::error_code ec; !from.empty(); from = from.parent_path()) {
        if (fs::is_regular_file(from / "problems.yaml", ec)) return from.string();
        if (from == from.parent_path()) break;
    }
    return "";
}

bool inside(const fs::path &path, const fs::path &folder) {
    auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return mismatch.first == folder.end();
}

// Refusals in the command's words for values CLI11 then reads as their types; each check gives
// the value back in a form that the type's reading takes as it stands.
double number(const std::string &option, const std::string &text, double lo) {
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno || !(v >= lo) || !(v < 1e9))
        throw UsageError(option + " wants a number of at least " + std::to_string(static_cast<long>(lo)) + ", not '" + text + "'");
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

CLI::Validator checked(std::function<std::string(const std::string &)> check) {
    return CLI::Validator([check](std::string &text) {
        text = check(text);
        return std::string();
    }, "");
}

CLI::Validator seconds_from(const std::string &option, double lo) {
    return checked([option, lo](const std::string &t) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", number(option, t, lo));
        return std::string(buf);
    });
}

CLI::Validator whole_up_to(const std::string &option, uint64_t most) {
    return checked([option, most](const std::string &t) { return std::to_string(std::min(whole(option, t), most)); });
}

CLI::Validator one_of(const std::string &option, const std::vector<std::string> &words) {
    return checked([option, words](const std::string &t) {
        if (std::find(words.begin(), words.end(), t) != words.end()) return t;
        std::string all;
        for (size_t i = 0; i < words.size(); ++i) all += (i ? i + 1 == words.size() ? " or " : ", " : "") + words[i];
        throw UsageError("unknown " + option + " '" + t + "' (" + all + ")");
    });
}

std::string choices(const std::vector<std::string> &words) {
    std::string all;
    for (auto &w : words) all += (all.empty() ? "{" : ",") + w;
    return all + "}";
}

const std::vector<std::string> formats = {"legacy", "2025-09"}, progresses = {"auto", "plain", "none"};

struct Texts {
    std::string problems, format, progress;
};

// The options that every command takes.
CLI::App *command(CLI::App &app, const std::string &name, const std::string &about, const std::string &ok,
                  const std::string &failed, Options &o, Texts &t) {
    CLI::App *c = app.add_subcommand(name, about);
    c->allow_extras();
    c->footer(exit_statuses(ok, failed));
    c->add_option("--tools", o.tools, "folder of the programs (default: the folder of this program, or the programs "
                                      "folder of its installation)")->type_name("DIR");
    c->add_option("--source", o.source, "the set: the folder whose problems.yaml lists the problems (default: the "
                                        "nearest folder at or above the working folder that holds one, else the tree "
                                        "this program was built from)")->type_name("DIR");
    c->add_option("--problems", t.problems, "comma-separated problems (default: all that problems.yaml lists)")
        ->type_name("NAME,...");
    c->add_option("--jobs", o.jobs, "processes run at once (default: the number of cores; at most 256)")
        ->type_name("N")->transform(checked([](const std::string &text) {
            uint64_t n = 0;
            try {
                n = whole("--jobs", text);
            } catch (const UsageError &) {
                n = 0;
            }
            if (n < 1) throw UsageError("--jobs wants a number of processes from 1 up, not '" + text + "'");
            return std::to_string(std::min<uint64_t>(n, 256));
        }));
    c->add_option("--timeout", o.timeout, "seconds before a tool run is killed (default: 120)")
        ->type_name("SECONDS")->transform(seconds_from("--timeout", 1));
    c->add_option("--json", o.json, "also write the results as JSON, never over a file that problemset did not write; "
                                    "- writes them to standard output and the text to standard error")->type_name("FILE");
    return c;
}

Context parse(int argc, char **argv) {
    Context ctx;
    Options &o = ctx.opt;
    Texts t;
    unsigned cores = std::thread::hardware_concurrency();
    o.jobs = cores ? cores : 1;
    std::string out;
    CLI::App app("Builds, checks, stress-tests and zips the packages of a problem set from its problem folders.");
    app.formatter(std::make_shared<Usage>());
    app.set_version_flag("--version", std::string("problemset ") + PROBLEMSET_VERSION);
    app.allow_extras();
    app.footer("`problemset COMMAND --help` lists the options of a command.\n\n" +
               exit_statuses("all holds", "a check failed, a solution failed on a test, a mutant lives, a stress "
                                          "mismatch, or (run) a test not accepted"));
    CLI::App *build = command(app, "build", "write the test data and package of every problem",
                              "every package written", "a solution failed on a test", o, t);
    CLI::App *verify = command(app, "verify", "build the packages that are missing, then check each as it stands: every "
                                              "test, validator, judge verdict, submission and package rule, and that it is "
                                              "what its plan and sources make (a package that is not is a failure that names "
                                              "the command that writes it anew; verify never rewrites it); exit 1 on a failure",
                               "every check holds", "a check failed", o, t);
    CLI::App *stress = command(app, "stress", "compare the solutions of a problem on random inputs; a mismatch is shrunk",
                               "no mismatch", "a mismatch", o, t);
    CLI::App *zip = command(app, "zip", "build every package and write it as DIR/<problem>.zip", "every zip written",
                            "a solution failed on a test", o, t);
    CLI::App *mutants = command(app, "mutants", "mutation analysis: would the tests reject small changes of the solutions? "
                                                "Packages that are missing are built first; one that is not what its plan "
                                                "makes is refused with the command that writes it anew",
                                "no mutant lives", "a mutant lives", o, t);
    CLI::App *run = command(app, "run", "one solution or submission on chosen tests of its package, judged as verify judges "
                                        "it (a solution at the time limit, a submission at twice it, one of "
                                        "time_limit_exceeded run on to three times it): the verdict and CPU time per test, then verify's verdict on it (a missing "
                                        "package is built first)",
                            "every test accepted", "a test not accepted", o, t);
    run->add_option("program", o.program, "the solution or submission")->required()->type_name("PROGRAM");
    run->add_option("tests", o.tests, "tests by name or group/name, or shell patterns of them (default: all)")
        ->type_name("TEST");
    run->add_flag("--show", o.show, "show each output beside its answer");
    for (CLI::App *c : {verify, mutants}) {
        c->add_option("--tests", o.tests, "only these tests: names, group/name or shell patterns of them, comma-separated "
                                          "(the limits' coverage and the time limit are then not checked)")
            ->delimiter(',')
            ->type_name("TEST,...");
        c->add_option("--programs", o.programs, "only these solutions and submissions (for mutants: these sources), "
                                                "comma-separated")
            ->delimiter(',')
            ->type_name("PROGRAM,...");
    }
    verify->add_option("--progress", t.progress, "auto (default: one live line on a terminal, a line per problem "
                                                 "elsewhere), plain (a line per problem) or none")
        ->type_name(choices(progresses))->transform(one_of("--progress", progresses));
    CLI::App *added = app.add_subcommand("new", "new NAME: write a problem folder NAME/ in the tree that verify passes "
                                                "as it stands, and list it in problems.yaml and the top CMakeLists.txt");
    added->allow_extras();
    added->add_option("name", o.name, "the problem's folder: a lower-case letter, then letters, digits or _")
        ->required()->type_name("NAME");
    added->add_option("--source", o.source, "the set: the folder whose problems.yaml lists the problems (default: the "
                                            "nearest folder at or above the working folder that holds one)")
        ->type_name("DIR");
    // report and timelimit read what verify and mutants kept in the output folder; they run nothing.
    CLI::App *report = command(app, "report", "write DIR/report.html, one page of the last verify and mutation analysis: "
                                              "per problem the statement and its samples (rendered with pandoc), the verdicts and CPU times, "
                                              "the limit and its rule, bounds and mutants",
                               "the page written", "not used: what stops it is a refusal, 2", o, t);
    report->add_flag("--open", o.open, "then open the page in a browser: $BROWSER, else xdg-open (a warning when "
                                       "neither is there)");
    CLI::App *timelimit = command(app, "timelimit", "propose each problem's time limit from the last verify's slowest accepted "
                                                    "run, and how far each slow submission is above it",
                                  "the proposal printed", "not used: what stops it is a refusal, 2", o, t);
    for (CLI::App *c : {build, verify, zip, mutants, run, report, timelimit})
        c->add_option("--out", out, "output folder (default: problemset-out, at the top of the set when the working folder "
                                    "is inside it); never the root, the home folder, the source tree or a folder above "
                                    "it; under the tree only a new or empty folder, one problemset writes (it holds "
                                    ".problemset) or one in a CMake build folder (CMakeCache.txt in it or above it)")
            ->type_name("DIR");
    for (CLI::App *c : {build, verify, zip})
        c->add_option("--format", t.format, "package format: legacy (default) or 2025-09")
            ->type_name(choices(formats))->transform(one_of("--format", formats));
    verify->add_flag("--fresh", o.fresh, "ignore the results kept from earlier runs");
    mutants->add_flag("--keep", o.keep, "keep the mutants' sources and programs");
    mutants->add_flag("--fresh", o.fresh, "run every mutant again, ignoring the results kept from earlier runs (a kill "
                                          "is kept while its case and judging are unchanged, a survivor while every "
                                          "case and the stress inputs are)");
    mutants->add_option("--changed-since", o.changed_since, "run every mutant of each source changed since this git "
                                                            "revision (its own source; every source of a problem whose "
                                                            "plan, tests, generators, validator, first solution or judge "
                                                            "changed; all for a shared header), and of the rest the "
                                                            "share that --shard names (none without it)")
        ->type_name("REV")
        ->check(checked([](const std::string &v) {
            if (v.empty() || v[0] == '-') throw UsageError("--changed-since wants a git revision, not '" + v + "'");
            return v;
        }));
    CLI::App *merge = mutants->add_subcommand("merge", "join the --json files of the shards of one run (--shard K/N, "
                                                       "each K once) into the whole run's table and, with --json, its JSON; "
                                                       "shards of different runs or sets are refused");
    merge->allow_extras();
    merge->add_option("files", o.merge, "the shards' JSON files")->type_name("FILE");
    merge->add_option("--json", o.json, "also write the merged results as JSON, never over a file that problemset did "
                                        "not write; - writes them to standard output and the text to standard error")
        ->type_name("FILE");
    merge->footer(exit_statuses("no mutant lives", "a mutant lives"));
    mutants->add_option("--mutant", o.mutant, "run only this mutant, as the report names it, and say what happened")
        ->type_name("FILE:LINE:N");
    std::string shard;
    mutants->add_option("--shard", shard, "run share K of N of the mutants (by a hash of each one's id): N runs, one "
                                          "per K, cover every mutant once")
        ->type_name("K/N")
        ->check(checked([](const std::string &v) {
            unsigned k = 0, n = 0;
            char slash = 0, rest = 0;
            if (std::sscanf(v.c_str(), "%u%c%u%c", &k, &slash, &n, &rest) != 3 || slash != '/' || k < 1 || k > n || n > 1000)
                throw UsageError("--shard wants K/N with 1 <= K <= N <= 1000, not '" + v + "'");
            return v;
        }));
    stress->add_option("--seconds", o.seconds, "how long to run (default: 10)")
        ->type_name("SECONDS")->transform(seconds_from("--seconds", 0));
    CLI::Option *seed = stress->add_option("--seed", o.seed, "seed of the random inputs (default: a fresh one, printed)")
                            ->type_name("N")->transform(whole_up_to("--seed", UINT64_MAX));
    stress->add_option("--rounds", o.rounds, "stop after N rounds instead: the same seed repeats the run exactly")
        ->type_name("N")->transform(whole_up_to("--rounds", 1000000000));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        std::fputs(app.help("", CLI::AppFormatMode::Normal).c_str(), stdout);
        std::exit(0);
    } catch (const CLI::CallForVersion &) {
        std::printf("problemset %s\n", PROBLEMSET_VERSION);
        std::exit(0);
    } catch (const CLI::CallForAllHelp &) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        std::exit(0);
    } catch (const CLI::ArgumentMismatch &e) {
        std::string m = e.what();
        throw UsageError(m.substr(0, m.find(':')) + " needs a value");
    } catch (const CLI::ParseError &e) {
        throw UsageError(e.what());
    }
    if (merge->parsed()) {  // merge reads the shards' files alone: no set, tools or output folder
        if (!merge->remaining().empty())
            throw UsageError("unknown option '" + merge->remaining()[0] + "' for mutants merge; see problemset mutants merge --help");
        if (o.merge.empty()) throw UsageError("mutants merge wants the --json files of the shards");
        o.command = "mutants";
        std::error_code ec;
        o.json = json_file(o.json, fs::current_path(ec).string());
        if (o.json == "-") json_to_stdout();
        return ctx;
    }
    if (added->parsed()) {  // new writes one folder: no tools, packages or output folder to check
        if (!added->remaining().empty()) throw UsageError("unknown option '" + added->remaining()[0] + "' for new; see problemset new --help");
        o.command = "new";
        std::error_code ec;
        std::string source = !o.source.empty() ? o.source : set_above(fs::current_path(ec));
        if (source.empty()) source = PROBLEMSET_SOURCE_DIR;
        ctx.source = fs::absolute(source).lexically_normal().string();
        ctx.tools = self_folder();
        return ctx;
    }
    CLI::App *chosen = nullptr;
    for (CLI::App *c : {build, verify, stress, zip, mutants, run, report, timelimit})
        if (c->parsed()) chosen = c;
    for (CLI::App *c : {report, timelimit})
        if (c->parsed()) chosen = c;
    if (!chosen) {
        if (!app.remaining().empty()) throw UsageError("unknown command '" + app.remaining()[0] + "'; see problemset --help");
        throw UsageError("no command given (build, verify, stress, zip, mutants, run, report, timelimit or new); see problemset --help");
    }
    o.command = chosen->get_name();
    if (!chosen->remaining().empty())
        throw UsageError("unknown option '" + chosen->remaining()[0] + "' for " + o.command + "; see problemset " + o.command + " --help");

    if (!shard.empty()) std::sscanf(shard.c_str(), "%u/%u", &o.shard_at, &o.shard_of);
    o.seed_given = seed->count() > 0;
    if (!o.seed_given) {
        std::random_device rd;
        o.seed = (static_cast<uint64_t>(rd()) << 32 ^ rd()) ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    if (t.format == "2025-09") o.format = Format::current;
    o.progress = isatty(2);
    if (t.progress == "plain" || t.progress == "none") {
        o.progress = false;
        o.progress_lines = t.progress == "plain";
    }
    for (size_t at = 0; !t.problems.empty() && at <= t.problems.size();) {
        size_t end = t.problems.find(',', at);
        if (end == std::string::npos) end = t.problems.size();
        std::string name = t.problems.substr(at, end - at);
        if (std::find(o.problems.begin(), o.problems.end(), name) == o.problems.end()) o.problems.push_back(name);
        at = end + 1;
    }

    // An installed command has its programs and headers in folders beside its own; the build's
    // has them next to itself and in the tree it was built from.
    std::string self = self_folder();
    fs::path installed = (fs::path(self) / PROBLEMSET_PROGRAMS).lexically_normal();
    bool is_installed = fs::is_directory(installed);
    ctx.headers = is_installed ? (fs::path(self) / PROBLEMSET_HEADERS).lexically_normal().string() : PROBLEMSET_INCLUDE_DIR;
    std::string tools = !o.tools.empty() ? o.tools : is_installed ? installed.string() : self;
    if (!fs::is_directory(tools)) throw UsageError("tools folder " + tools + " does not exist");
    ctx.tools = fs::absolute(tools).lexically_normal().string();

    // The set, as git finds its repository: the nearest problems.yaml at or above the working folder.
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    bool placed = !ec;  // a working folder removed under the command is in no set
    std::string source = o.source;
    if (source.empty() && placed) source = set_above(here);
    if (source.empty() && !is_installed && fs::is_directory(PROBLEMSET_SOURCE_DIR)) source = PROBLEMSET_SOURCE_DIR;
    if (source.empty())
        throw UsageError("no problems.yaml in " + (placed ? here.string() : std::string("the working folder")) +
                         " or a folder above it; run it inside a problem set or give --source DIR");
    if (!fs::is_directory(source)) throw UsageError("source tree " + source + " does not exist");
    ctx.source = fs::absolute(source).lexically_normal().string();
    ctx.problems = load_problems(ctx.source, o.problems);
    for (auto &p : ctx.problems)
        for (auto &program : p.programs())
            if (access(ctx.tool(program).c_str(), X_OK) != 0)
                throw UsageError("tools folder " + ctx.tools + " has no tool " + program);

    o.json = json_file(o.json, ctx.source);

    if (o.command != "stress") {
        // Inside the set, the default output folder is at its top, never in a problem folder.
        if (!out.empty()) o.out = out;
        else if (placed && inside(here, ctx.source)) o.out = (fs::path(ctx.source) / o.out).string();
        fs::path absolute = fs::absolute(o.out).lexically_normal();
        std::string folder = (absolute.has_filename() ? absolute : absolute.parent_path()).string();
        check_output_folder(o.out, folder, ctx.source, ctx.problems);
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder) || access(folder.c_str(), W_OK | X_OK) != 0)
            throw UsageError("output folder " + o.out + " cannot be written" + (ec ? ": " + ec.message() : ""));
        // What the command may replace or read as its own: verify builds what is missing.
        std::vector<std::string> names;
        for (auto &p : ctx.problems) {
            names.push_back(p.name);
            names.push_back(".work/" + p.name);
            if (o.command == "zip") names.push_back(p.name + ".zip");
        }
        if (o.command == "report") names.push_back("report.html");
        if (o.command == "mutants") names.push_back(".mutants.json");
        claim_output(o.out, folder, names);
        o.out = folder;
        // One command at a time writes the folder; taken once it is known to be problemset's.
        static OutputLock lock;  // held to the end, past the last program's
        lock = lock_output(folder);
        ctx.cache = std::make_shared<RunCache>(folder + "/.cache", o.fresh);
    } else {
        ctx.cache = std::make_shared<RunCache>("", false);
    }
    if (o.json == "-") json_to_stdout();
    return ctx;
}

}  // namespace

int main(int argc, char **argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a tool may stop reading before all its input is sent
    int status = 0;
    std::string refusal;
    {
        Lifetime life;  // from here a signal ends every program the command starts, then the command
        try {
            Context ctx = parse(argc, argv);
            const std::string &c = ctx.opt.command;
            if (c == "build") status = run_build(ctx);
            else if (c == "verify") status = run_verify(ctx);
            else if (c == "stress") status = run_stress(ctx);
            else if (c == "zip") status = run_zip(ctx);
            else if (c == "run") status = run_program(ctx);
            else if (c == "new") status = run_new(ctx);
            else if (c == "report") status = run_report(ctx);
            else if (c == "timelimit") status = run_timelimit(ctx);
            else status = run_mutants(ctx);
        } catch (const Interrupted &) {
        } catch (const UsageError &e) {
            refusal = e.what();
            status = 2;
        } catch (const std::exception &e) {
            refusal = e.what();
            status = 1;
        }
    }  // what is left of its programs ends here
    std::fflush(stdout);
    if (int s = interrupted()) {
        std::fprintf(stderr, "problemset: interrupted by %s; every program it started was ended\n", signal_name(s).c_str());
        return 128 + s;
    }
    if (!refusal.empty()) std::fprintf(stderr, "problemset: %s\n", refusal.c_str());
    return status;
}
