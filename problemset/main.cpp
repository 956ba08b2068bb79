// problemset: builds the test data and packages of the problem set from its problem folders,
// checks them, stress-tests the problems with several solutions, zips the packages and
// measures how many plausible mistakes the data lets through.
#include "commands.h"
#include "lifetime.h"
#include "output.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>

#ifndef PROBLEMSET_SOURCE_DIR
// Used when the build defines no source folder. Being relative, it means the folder the command is
// started in, as parse makes it absolute.
#define PROBLEMSET_SOURCE_DIR "."
#endif
#ifndef PROBLEMSET_VERSION
#define PROBLEMSET_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

// Usage lines in the command's own words: "usage: problemset verify [options]".
class Usage : public CLI::Formatter {
public:
    // Only a subcommand has a parent, and that decides both the words and whether COMMAND is asked
    // for. The description is written here, below the usage line.
    std::string make_usage(const CLI::App *app, std::string name) const override {
        std::string words = app->get_parent() ? "problemset " + app->get_name() : "problemset";
        (void)name;
        return "usage: " + words + (app->get_parent() ? " [options]" : " COMMAND [options]") + "\n\n" +
               app->get_description() + "\n";
    }
    // Empty because make_usage has already written the description; otherwise the help would show
    // it twice.
    std::string make_description(const CLI::App *) const override { return ""; }
};

// Follows the /proc/self/exe link, so the folder is that of the real executable even when it was
// started through PATH or a symbolic link.
std::string self_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw UsageError("cannot find this program's folder; give --tools DIR");
    return exe.parent_path().string();
}

// Reads a decimal option in the range from `lo` up to, but not including, 1e9. The upper bound
// also keeps later casts to integer types in range.
double number(const std::string &option, const std::string &text, double lo) {
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // `*end` refuses trailing text such as "5s". The comparisons are negated so that "nan", which
    // strtod accepts, is refused: v >= lo is false for it, as v < 1e9 is for "inf".
    if (text.empty() || *end || errno || !(v >= lo) || !(v < 1e9))
        throw UsageError(option + " wants a number of at least " + std::to_string(static_cast<long>(lo)) + ", not '" + text + "'");
    return v;
}

uint64_t whole(const std::string &option, const std::string &text) {
    // Digits are checked first because strtoull takes signs and spaces, and would turn "-1" into
    // 18446744073709551615. That largest value has 20 digits, hence the length limit; a larger
    // number of 20 digits is caught by errno.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError(option + " wants a whole number, not '" + text + "'");
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno) throw UsageError(option + " is too large: '" + text + "'");
    return v;
}

// The option values as typed. An empty text means the option was not given, so the default in
// Options stays.
struct Texts {
    std::string out, tools, source, problems, json, jobs, timeout, seconds, seed, rounds, format;
};

// The options of one command; each is a text here, checked below in the command's own words.
CLI::App *command(CLI::App &app, const std::string &name, const std::string &about, Texts &t) {
    CLI::App *c = app.add_subcommand(name, about);
    // Unknown options are collected in remaining() instead of ending the parse with the library's
    // own message; parse then names the first one. The options write into `t` by reference, so it
    // must outlive app.parse.
    c->allow_extras();
    c->add_option("--tools", t.tools, "folder of the tools (default: the folder of this program)");
    c->add_option("--source", t.source, "the tree whose problems.yaml lists the problems (default: the tree it was built from)");
    c->add_option("--problems", t.problems, "comma-separated problems (default: all that problems.yaml lists)");
    c->add_option("--jobs", t.jobs, "processes run at once (default: the number of cores)");
    c->add_option("--timeout", t.timeout, "seconds before a tool run is killed (default: 120)");
    c->add_option("--json", t.json, "also write the results as JSON, never over a file that problemset did not write; "
                                    "- writes them to standard output and the text to standard error");
    return c;
}

// Turns the command line into a Context ready to run. It declares the commands, parses, checks the
// values, then loads the problems, and only after that creates, claims and locks the output
// folder, so a wrong option or unknown tool leaves no folder behind. Refusals are thrown as
// UsageError; help and version print and exit here.
Context parse(int argc, char **argv) {
    Context ctx;
    Options &o = ctx.opt;
    Texts t;
    bool fresh = false, keep = false, show = false;
    CLI::App app("Builds, checks, stress-tests and zips the packages of a problem set from its problem folders.");
    app.formatter(std::make_shared<Usage>());
    app.set_version_flag("--version", std::string("problemset ") + PROBLEMSET_VERSION);
    // Lets an unknown command through to remaining(), where it is reported by name below.
    app.allow_extras();
    app.footer("`problemset COMMAND --help` lists the options of a command.");
    CLI::App *build = command(app, "build", "write the test data and package of every problem", t);
    CLI::App *verify = command(app, "verify", "build the packages that are missing, then check each as it stands: every "
                                              "test, validator, judge verdict, submission and package rule, and that it is "
                                              "what its plan and sources make (a package that is not is a failure that names "
                                              "the command that writes it anew; verify never rewrites it); exit 1 on a failure", t);
    CLI::App *stress = command(app, "stress", "compare the solutions of a problem on random inputs; a mismatch is shrunk", t);
    CLI::App *zip = command(app, "zip", "build every package and write it as DIR/<problem>.zip", t);
    CLI::App *mutants = command(app, "mutants", "mutation analysis: would the tests reject small changes of the solutions? "
                                                "Packages that are missing are built first; one that is not what its plan "
                                                "makes is refused with the command that writes it anew", t);
    CLI::App *run = command(app, "run", "one solution or submission on chosen tests of its package, judged as verify judges "
                                        "it: the verdict and CPU time per test (a missing package is built first)", t);
    run->add_option("program", o.program, "the solution or submission")->required();
    run->add_option("tests", o.tests, "tests by name or group/name, or shell patterns of them (default: all)");
    run->add_flag("--show", show, "show each output beside its answer");
    CLI::App *added = app.add_subcommand("new", "new NAME: write a problem folder NAME/ in the tree that verify passes "
                                                "as it stands, and list it in problems.yaml and the top CMakeLists.txt");
    added->allow_extras();
    added->add_option("name", o.name, "the problem's folder: a lower-case letter, then letters, digits or _")->required();
    added->add_option("--source", t.source, "the tree whose problems.yaml lists the problems (default: the tree it was built from)");
    // report and timelimit read what verify and mutants kept in the output folder; they run nothing.
    CLI::App *report = command(app, "report", "write DIR/report.html, one page of the last verify and mutation analysis: "
                                              "per problem the verdicts and CPU times, the limit and its rule, bounds and mutants", t);
    CLI::App *timelimit = command(app, "timelimit", "propose each problem's time limit from the last verify's slowest accepted "
                                                    "run, and how far each slow submission is above it", t);
    for (CLI::App *c : {report, timelimit}) c->add_option("--out", t.out, "the output folder verify wrote (default: problemset-out)");
    std::string progress;
    verify->add_option("--progress", progress, "auto (default: one live line on a terminal, a line per problem "
                                               "elsewhere), plain (a line per problem) or none");
    for (CLI::App *c : {build, verify, zip, mutants, run})
        c->add_option("--out", t.out, "output folder (default: problemset-out); never the root, the home folder, the source "
                                      "tree or a folder above it; under the tree only a new or empty folder, one problemset "
                                      "writes (it holds .problemset) or one in a CMake build folder (CMakeCache.txt in it "
                                      "or above it)");
    for (CLI::App *c : {build, verify, zip})
        c->add_option("--format", t.format, "package format: legacy (default) or 2025-09");
    verify->add_flag("--fresh", fresh, "ignore the results kept from earlier runs");
    mutants->add_flag("--keep", keep, "keep the mutants' sources and programs");
    mutants->add_option("--mutant", o.mutant, "run only this mutant, FILE:LINE:N as the report names it, and say what happened");
    stress->add_option("--seconds", t.seconds, "how long to run (default: 10)");
    stress->add_option("--seed", t.seed, "seed of the random inputs (default: a fresh one, printed)");
    stress->add_option("--rounds", t.rounds, "stop after N rounds instead: the same seed repeats the run exactly");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        // With a subcommand on the line, the library returns that command's help instead of the
        // general one. The process exits before any folder is looked at or created.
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
        // The library's message begins with the option's name and a colon, so what is kept is the
        // name: "--jobs: ..." becomes "--jobs needs a value". Without a colon, find gives npos and
        // the whole message is kept.
        throw UsageError(m.substr(0, m.find(':')) + " needs a value");
    } catch (const CLI::ParseError &e) {
        // Must stay the last handler: the help, version and mismatch types above derive from
        // ParseError and would be caught here instead.
        throw UsageError(e.what());
    }
    if (added->parsed()) {  // new writes one folder: no tools, packages or output folder to check
        if (!added->remaining().empty()) throw UsageError("unknown option '" + added->remaining()[0] + "' for new; see problemset new --help");
        o.command = "new";
        // The early return leaves ctx.problems empty and ctx.cache unset, so run_new cannot count
        // on either.
        ctx.source = fs::absolute(t.source.empty() ? PROBLEMSET_SOURCE_DIR : t.source).lexically_normal().string();
        ctx.tools = self_folder();
        return ctx;
    }
    CLI::App *chosen = nullptr;
    for (CLI::App *c : {build, verify, stress, zip, mutants, run})
        if (c->parsed()) chosen = c;
    for (CLI::App *c : {report, timelimit})
        if (c->parsed()) chosen = c;
    if (!chosen) {
        // With no command chosen, a leftover word is taken as a misspelt command; with nothing
        // left over, the message lists the commands there are.
        if (!app.remaining().empty()) throw UsageError("unknown command '" + app.remaining()[0] + "'; see problemset --help");
        throw UsageError("no command given (build, verify, stress, zip, mutants, run, report, timelimit or new); see problemset --help");
    }
    o.command = chosen->get_name();
    if (!chosen->remaining().empty())
        throw UsageError("unknown option '" + chosen->remaining()[0] + "' for " + o.command + "; see problemset " + o.command + " --help");

    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is not known, and at least one job is
    // needed.
    o.jobs = cores ? cores : 1;
    if (!t.out.empty()) o.out = t.out;
    // Capped at 256 and cut to a whole number: "2.7" gives 2 and "1000" gives 256. The lower bound
    // of 1 means the cast cannot give 0.
    if (!t.jobs.empty()) o.jobs = static_cast<unsigned>(std::min(256.0, number("--jobs", t.jobs, 1)));
    if (!t.timeout.empty()) o.timeout = number("--timeout", t.timeout, 1);
    if (!t.seconds.empty()) o.seconds = number("--seconds", t.seconds, 0);
    // The cap of 1000000000 makes the unsigned value fit in a long, even where long has 32 bits.
    if (!t.rounds.empty()) o.rounds = static_cast<long>(std::min<uint64_t>(whole("--rounds", t.rounds), 1000000000));
    if (!t.seed.empty()) {
        o.seed = whole("--seed", t.seed);
        // Recorded apart from the value, since no value of `seed` could mark it as not given: 0 is
        // a seed like the others.
        o.seed_given = true;
    } else {
        std::random_device rd;
        // Two draws of 32 bits fill the high and low halves. The clock is mixed in so that runs
        // still differ where random_device repeats itself.
        o.seed = (static_cast<uint64_t>(rd()) << 32 ^ rd()) ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    // No --format and "legacy" both leave the default of Options in place.
    if (t.format == "2025-09") o.format = Format::current;
    else if (!t.format.empty() && t.format != "legacy")
        throw UsageError("unknown --format '" + t.format + "' (legacy or 2025-09)");
    o.fresh = fresh;
    o.keep = keep;
    o.show = show;
    // Descriptor 2 is standard error: the live line depends on that being a terminal, not on where
    // standard output goes.
    o.progress = isatty(2);
    if (progress == "plain" || progress == "none") {
        o.progress = false;
        // Both words turn the live line off, and only "plain" asks for lines instead. "auto" keeps
        // the choice made from the terminal.
        o.progress_lines = progress == "plain";
    } else if (!progress.empty() && progress != "auto") {
        throw UsageError("unknown --progress '" + progress + "' (auto, plain or none)");
    }
    // Splits at commas and drops repeats, keeping the first place: "a,b,a" gives a, b. The test
    // for an empty text is needed, as the loop would otherwise add one empty name and the list
    // would no longer mean all problems.
    for (size_t at = 0; !t.problems.empty() && at <= t.problems.size();) {
        size_t end = t.problems.find(',', at);
        if (end == std::string::npos) end = t.problems.size();
        std::string name = t.problems.substr(at, end - at);
        if (std::find(o.problems.begin(), o.problems.end(), name) == o.problems.end()) o.problems.push_back(name);
        at = end + 1;
    }

    std::string tools = t.tools.empty() ? self_folder() : t.tools;
    if (!fs::is_directory(tools)) throw UsageError("tools folder " + tools + " does not exist");
    // lexically_normal folds "." and ".." in the text alone and does not resolve symbolic links.
    ctx.tools = fs::absolute(tools).lexically_normal().string();
    std::string source = t.source.empty() ? PROBLEMSET_SOURCE_DIR : t.source;
    if (!fs::is_directory(source)) throw UsageError("source tree " + source + " does not exist");
    ctx.source = fs::absolute(source).lexically_normal().string();
    ctx.problems = load_problems(ctx.source, o.problems);
    // Checked for all chosen problems before the output folder is touched, so that a missing tool
    // stops the command at its start and not midway through a run.
    for (auto &p : ctx.problems)
        for (auto &program : p.programs())
            if (access(ctx.tool(program).c_str(), X_OK) != 0)
                throw UsageError("tools folder " + ctx.tools + " has no tool " + program);

    o.json = json_file(t.json, ctx.source);

    // Stress keeps nothing in an output folder, so it skips the folder's checks, claim and lock.
    if (o.command != "stress") {
        fs::path absolute = fs::absolute(o.out).lexically_normal();
        // A trailing slash leaves an empty file name, so "/a/out/" becomes "/a/out" through
        // parent_path; the root stays "/". The later joins with "/" and the comparisons of folders
        // then see one form.
        std::string out = (absolute.has_filename() ? absolute : absolute.parent_path()).string();
        // Runs before create_directories, so that a refused place is not created first.
        check_output_folder(o.out, out, ctx.source, ctx.problems);
        std::error_code ec;
        fs::create_directories(out, ec);
        // create_directories reports no error for a folder that already exists, which is why its
        // access is tested as well: W_OK to create entries and X_OK to reach them.
        if (ec || !fs::is_directory(out) || access(out.c_str(), W_OK | X_OK) != 0)
            throw UsageError("output folder " + o.out + " cannot be written" + (ec ? ": " + ec.message() : ""));
        // What the command may replace or read as its own: verify builds what is missing.
        std::vector<std::string> names;
        // For a problem "crossing", zip names "crossing", ".work/crossing" and "crossing.zip"; the
        // other commands name the first two.
        for (auto &p : ctx.problems) {
            names.push_back(p.name);
            names.push_back(".work/" + p.name);
            if (o.command == "zip") names.push_back(p.name + ".zip");
        }
        if (o.command == "report") names.push_back("report.html");
        if (o.command == "mutants") names.push_back(".mutants.json");
        claim_output(o.out, out, names);
        // Set only now, so that the refusals above name the folder as it was typed; from here on
        // the commands see the absolute path.
        o.out = out;
        // One command at a time writes the folder; taken once it is known to be problemset's.
        static OutputLock lock;  // held to the end, past the last program's
        lock = lock_output(out);
        ctx.cache = std::make_shared<RunCache>(out + "/.cache", o.fresh);
    } else {
        // Stress gets a cache with no folder, so ctx.cache is set for it as for the commands that
        // have one.
        ctx.cache = std::make_shared<RunCache>("", false);
    }
    // Comes after the checks, once nothing in parse can refuse the command any more.
    if (o.json == "-") json_to_stdout();
    return ctx;
}

}  // namespace

int main(int argc, char **argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a tool may stop reading before all its input is sent
    int status = 0;
    // The message is held here and printed after the block, when Lifetime has already ended the
    // programs still running.
    std::string refusal;
    {
        Lifetime life;  // from here a signal ends every program the command starts, then the command
        try {
            Context ctx = parse(argc, argv);
            const std::string &c = ctx.opt.command;
            // parse lets through only the names it registered, so the last branch can be reached
            // by "mutants" alone. A command added there needs a branch here.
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
            // Status 2 marks a command that was called wrongly; other exceptions end with 1.
            status = 2;
        } catch (const std::exception &e) {
            refusal = e.what();
            status = 1;
        }
    }  // what is left of its programs ends here
    // Standard output is buffered when it is not a terminal; flushing it first keeps the results
    // ahead of the messages on standard error.
    std::fflush(stdout);
    // A signal outranks both the status and a refusal, as ending the programs may itself have
    // caused an error. The status follows the shell's convention: SIGINT, 2, gives 130 and
    // SIGTERM, 15, gives 143.
    if (int s = interrupted()) {
        std::fprintf(stderr, "problemset: interrupted by %s; every program it started was ended\n", signal_name(s).c_str());
        return 128 + s;
    }
    if (!refusal.empty()) std::fprintf(stderr, "problemset: %s\n", refusal.c_str());
    return status;
}
