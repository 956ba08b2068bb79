/*
 * Holds the table of commands and declares to CLI11 the options each of them takes. parse walks
 * the table, adds the shared options where a command asks for them, then calls its own options
 * function; main later calls its run function. Options bind straight to fields of Options, or to
 * Texts when parse still has to interpret the words. Values pass through small checks that throw
 * UsageError in the program's own wording and otherwise hand CLI11 a plain form to convert. Both
 * objects must outlive the parsing, since CLI11 writes through the references it was given.
 */
#include "cli/registry.h"
#include "commands/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// Refusals in the command's words for values CLI11 then reads as their types; each check gives
// the value back in a form that the type's reading takes as it stands.
double number(const std::string &option, const std::string &text, double lo) {
    char *end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old error would refuse a good
    // number.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, because strtod then stops at the ending NUL just as after
    // a full read. Writing !(v >= lo) instead of v < lo also refuses NaN, for which every
    // comparison is false; the upper bound refuses infinity.
    if (text.empty() || *end || errno || !(v >= lo) || !(v < 1e9))
        throw UsageError(option + " wants a number of at least " + std::to_string(static_cast<long>(lo)) + ", not '" + text + "'");
    return v;
}

// Digits are checked first because strtoull would take a leading space or sign, and turn "-1" into
// the largest value. 20 characters are what the largest 64-bit number needs; a larger one of that
// length, such as twenty nines, is caught by errno.
uint64_t whole(const std::string &option, const std::string &text) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError(option + " wants a whole number, not '" + text + "'");
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno) throw UsageError(option + " is too large: '" + text + "'");
    return v;
}

// Wraps a function from text to text as a CLI11 validator. An empty return tells CLI11 that the
// value passed, so a refusal has to be thrown. With transform() the rewritten text is what CLI11
// reads; with check() the rewriting is dropped and only the refusal counts.
CLI::Validator checked(std::function<std::string(const std::string &)> check) {
    return CLI::Validator([check](std::string &text) {
        text = check(text);
        return std::string();
    }, "");
}

CLI::Validator seconds_from(const std::string &option, double lo) {
    return checked([option, lo](const std::string &t) {
        char buf[40];
        // 17 significant digits bring back exactly the same double when CLI11 reads the text: 0.1
        // becomes 0.10000000000000001. "1e3" is accepted and becomes 1000.
        std::snprintf(buf, sizeof buf, "%.17g", number(option, t, lo));
        return std::string(buf);
    });
}

// A number above `most` is lowered to it without a message: with a limit of 1000000000, 5000000000
// becomes 1000000000. Going through a number also drops leading zeros, so "007" is read as 7.
CLI::Validator whole_up_to(const std::string &option, uint64_t most) {
    return checked([option, most](const std::string &t) { return std::to_string(std::min(whole(option, t), most)); });
}

// The match is exact, case included. The lambda copies the words, since it runs later, during
// parsing. A wrong format is answered with "unknown --format 'x' (legacy or 2025-09)".
CLI::Validator one_of(const std::string &option, const std::vector<std::string> &words) {
    return checked([option, words](const std::string &t) {
        if (std::find(words.begin(), words.end(), t) != words.end()) return t;
        std::string all;
        for (size_t i = 0; i < words.size(); ++i) all += (i ? i + 1 == words.size() ? " or " : ", " : "") + words[i];
        throw UsageError("unknown " + option + " '" + t + "' (" + all + ")");
    });
}

// Gives the help its value list, as "{auto,plain,none}".
std::string choices(const std::vector<std::string> &words) {
    std::string all;
    for (auto &w : words) all += (all.empty() ? "{" : ",") + w;
    return all + "}";
}

// Each list feeds both the help and the check, so the two cannot disagree. settle compares with
// the same words as literals, so a new word needs a case there too.
const std::vector<std::string> formats = {"legacy", "2025-09"}, progresses = {"auto", "plain", "none"};

}  // namespace

// Called for commands whose `shared` is true, before their own options function, so a command that
// is shared must not declare one of these names again. --problems goes to Texts because settle
// splits it and drops repeats.
void shared_options(CLI::App &c, Options &o, Texts &t) {
    c.add_option("--tools", o.tools, "a folder of built programs: one it holds by name is run as it is (and must "
                                     "have been built from the folder's sources), the rest are compiled (default: "
                                     "every program is compiled from its source into the output folder's store)")
        ->type_name("DIR");
    c.add_option("--source", o.source, "the set: the folder whose problems.yaml lists the problems (default: the "
                                       "nearest folder at or above the working folder that holds one, else the tree "
                                       "this program was built from)")->type_name("DIR");
    c.add_option("--problems", t.problems, "comma-separated problems (default: all that problems.yaml lists)")
        ->type_name("NAME,...");
    c.add_option("--jobs", o.jobs, "processes run at once (default: the number of cores; at most 256)")
        ->type_name("N")->transform(checked([](const std::string &text) {
            // whole()'s own refusal is caught and turned into 0, so that "-3", "abc" and "0" all
            // get the one message about processes. A count above 256 is lowered to it: 1000 runs
            // as 256.
            uint64_t n = 0;
            try {
                n = whole("--jobs", text);
            } catch (const UsageError &) {
                n = 0;
            }
            if (n < 1) throw UsageError("--jobs wants a number of processes from 1 up, not '" + text + "'");
            return std::to_string(std::min<uint64_t>(n, 256));
        }));
    // The lower bound here is 1, so 0.5 is refused, while --seconds of stress starts at 0.
    c.add_option("--timeout", o.timeout, "seconds before a tool run is killed (default: 120)")
        ->type_name("SECONDS")->transform(seconds_from("--timeout", 1));
    c.add_option("--json", o.json, "also write the results as JSON, never over a file that problemset did not write; "
                                   "- writes them to standard output and the text to standard error")->type_name("FILE");
}

namespace {

// Only stores the text; parse copies it to Parsed::out and main hands that to resolve together
// with the command's needs.
void out(CLI::App &c, Texts &t) {
    c.add_option("--out", t.out, "output folder (default: problemset-out, at the top of the set when the working folder "
                                 "is inside it); never the root, the home folder, the source tree or a folder above "
                                 "it; under the tree only a new or empty folder, one problemset writes (it holds "
                                 ".problemset) or one in a CMake build folder (CMakeCache.txt in it or above it)")
        ->type_name("DIR");
}

void format(CLI::App &c, Texts &t) {
    c.add_option("--format", t.format, "package format: legacy (default) or 2025-09")
        ->type_name(choices(formats))->transform(one_of("--format", formats));
}

// The caller passes its own vectors, so verify and mutants keep separate selections. Here CLI11
// splits at the commas, unlike --problems, and repeated names stay in the list.
void tests_and_programs(CLI::App &c, std::vector<std::string> &tests, std::vector<std::string> &programs) {
    c.add_option("--tests", tests, "only these tests: names, group/name or shell patterns of them, comma-separated "
                                   "(the limits' coverage and the time limit are then not checked)")
        ->delimiter(',')
        ->type_name("TEST,...");
    c.add_option("--programs", programs, "only these solutions and submissions (for mutants: these sources), "
                                         "comma-separated")
        ->delimiter(',')
        ->type_name("PROGRAM,...");
}

// Used by both build and zip. Options is unnamed because these two options go to Texts; the
// parameter stays so that the function fits the table.
void build_options(CLI::App &c, Options &, Texts &t) {
    out(c, t);
    format(c, t);
}

void verify_options(CLI::App &c, Options &o, Texts &t) {
    tests_and_programs(c, o.verify.tests, o.verify.programs);
    c.add_option("--progress", t.progress, "auto (default: one live line on a terminal, a line per problem "
                                           "elsewhere), plain (a line per problem) or none")
        ->type_name(choices(progresses))->transform(one_of("--progress", progresses));
    out(c, t);
    format(c, t);
    // Writes the same field as --fresh of mutants; only one of the two commands is declared on
    // each subcommand, so they do not meet.
    c.add_flag("--fresh", o.fresh, "ignore the results kept from earlier runs");
}

void stress_options(CLI::App &c, Options &o, Texts &t) {
    c.add_option("--seconds", o.stress.seconds, "how long to run (default: 10)")
        ->type_name("SECONDS")->transform(seconds_from("--seconds", 0));
    // The option itself is kept in t.seed so that settle can ask whether it was given; the value
    // cannot tell, as 0 is a seed like any other. The limit is the type's largest value, so no
    // seed is lowered.
    t.seed = c.add_option("--seed", o.stress.seed, "seed of the random inputs (default: a fresh one, printed)")
                 ->type_name("N")->transform(whole_up_to("--seed", UINT64_MAX));
    c.add_option("--rounds", o.stress.rounds, "stop after N rounds instead: the same seed repeats the run exactly")
        ->type_name("N")->transform(whole_up_to("--rounds", 1000000000));
}

void mutants_options(CLI::App &c, Options &o, Texts &t) {
    tests_and_programs(c, o.mutants.tests, o.mutants.programs);
    out(c, t);
    c.add_flag("--keep", o.mutants.keep, "keep the mutants' sources and programs");
    c.add_flag("--fresh", o.fresh, "run every mutant again, ignoring the results kept from earlier runs (a kill "
                                   "is kept while its case and judging are unchanged, a survivor while every "
                                   "case and the stress inputs are)");
    // The revision is only looked at for its form: an empty one, or one with a leading dash, which
    // would look like an option, is refused. check() is used since the text is kept unchanged.
    c.add_option("--changed-since", o.mutants.changed_since, "run every mutant of each source changed since this git "
                                                             "revision (its own source; every source of a problem whose "
                                                             "plan, tests, generators, validator, first solution or judge "
                                                             "changed; all for a shared header), and of the rest the "
                                                             "share that --shard names (none without it)")
        ->type_name("REV")
        ->check(checked([](const std::string &v) {
            if (v.empty() || v[0] == '-') throw UsageError("--changed-since wants a git revision, not '" + v + "'");
            return v;
        }));
    c.add_option("--mutant", o.mutants.mutant, "run only this mutant, as the report names it, and say what happened")
        ->type_name("FILE:LINE:N");
    // k and n are thrown away here; the check only refuses early. The text goes to Texts and
    // settle reads it again into shard_at and shard_of, because one option cannot fill two fields.
    c.add_option("--shard", t.shard, "run share K of N of the mutants (by a hash of each one's id): N runs, one "
                                     "per K, cover every mutant once")
        ->type_name("K/N")
        ->check(checked([](const std::string &v) {
            unsigned k = 0, n = 0;
            if (!read_shard(v, k, n)) throw UsageError("--shard wants K/N with 1 <= K <= N <= 1000, not '" + v + "'");
            return v;
        }));
}

void merge_options(CLI::App &c, Options &o, Texts &) {
    // Not marked as required, so that parse can refuse an empty list in its own words after CLI11
    // is done.
    c.add_option("files", o.mutants.merge, "the shards' JSON files")->type_name("FILE");
    // Declared here because this command does not take the shared options; it writes the same
    // o.json.
    c.add_option("--json", o.json, "also write the merged results as JSON, never over a file that problemset did "
                                   "not write; - writes them to standard output and the text to standard error")
        ->type_name("FILE");
}

void run_options(CLI::App &c, Options &o, Texts &t) {
    // Positionals are filled in the order they are added: in "run a t1 t2", a is the program and
    // t1 and t2 are the tests. Swapping the two calls would change that.
    c.add_option("program", o.run.program, "the solution or submission")->required()->type_name("PROGRAM");
    c.add_option("tests", o.run.tests, "tests by name or group/name, or shell patterns of them (default: all)")
        ->type_name("TEST");
    c.add_flag("--show", o.run.show, "show each output beside its answer");
    out(c, t);
}

void new_options(CLI::App &c, Options &o, Texts &) {
    c.add_option("name", o.made.name, "the problem's folder: a lower-case letter, then letters, digits or _")
        ->required()->type_name("NAME");
    // new does not take the shared options, so it declares --source itself, with a help text that
    // names no fallback to the tree this program was built from.
    c.add_option("--source", o.source, "the set: the folder whose problems.yaml lists the problems (default: the "
                                       "nearest folder at or above the working folder that holds one)")
        ->type_name("DIR");
}

void report_options(CLI::App &c, Options &o, Texts &t) {
    c.add_flag("--open", o.report.open, "then open the page in a browser: $BROWSER, else xdg-open (a warning when "
                                        "neither is there)");
    out(c, t);
}

void timelimit_options(CLI::App &c, Options &, Texts &t) { out(c, t); }

// Starts from the defaults of Needs, so `programs` and `reach` stay as they are there; only the
// file names and the zip flag are set.
Needs writes(std::vector<std::string> files, bool zips = false) {
    Needs n;
    n.files = std::move(files);
    n.zips = zips;
    return n;
}

// What reads only what other commands kept: no program of the set is compiled for it.
Needs reads(std::vector<std::string> files) {
    // With `programs` false, main skips build_programs for the command whatever its reach.
    Needs n = writes(std::move(files));
    n.programs = false;
    return n;
}

// main compares the reach with >= as well as ==, so the order of the enumerators matters when one
// is added.
Needs reach(Needs::Reach r) {
    Needs n;
    n.reach = r;
    return n;
}

}  // namespace

bool read_shard(const std::string &text, unsigned &k, unsigned &n) {
    // Digits alone, no sign or space; a number past 1000 stays past it instead of wrapping.
    size_t slash = text.find('/');
    // "3/8" gives k = 3 and n = 8. "1/2/3" fails, since the part after the first slash is "2/3"
    // and not all digits; "0/4" and "5/4" fail the range test. On false, k and n may already have
    // been changed.
    if (slash == std::string::npos) return false;
    auto part = [](const std::string &digits, unsigned &v) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        v = 0;
        // Once above 1000, v is held at 1001, and 1001 * 10 + 9 fits easily. Without this,
        // 4294967297 would wrap to 1 in a 32-bit unsigned and pass.
        for (char d : digits) v = std::min(v * 10 + static_cast<unsigned>(d - '0'), 1001u);
        return true;
    };
    return part(text.substr(0, slash), k) && part(text.substr(slash + 1), n) && k >= 1 && k <= n && n <= 1000;
}

// The order of the entries matters: parse matches them by index, needs a parent before its nested
// command, and prints them in this order. The list is built once on the first call and never
// changed, so the pointers parse keeps to its entries stay valid. `shared` decides whether a
// command gets the shared options and settle. To add a command, give it an entry with its help
// texts, needs, options function and run function.
const std::vector<Command> &commands() {
    // report and timelimit read what verify and mutants kept in the output folder; they run nothing.
    static const std::vector<Command> all = {
        {"build", "write the test data and package of every problem", "every package written",
         "a solution failed on a test, or a problem was refused and nothing of it written: a test that its input "
         "validator rejects, or a program not built from the folder's sources",
         true, writes({}), build_options, run_build},
        {"verify", "build the packages that are missing and write anew those that problemset wrote whose plan, "
                   "sources or programs changed since, then check each as it stands: every test, validator, judge "
                   "verdict, submission and package rule, and that it is what its plan and sources make (a package "
                   "edited by hand is a failure that names the command that writes it anew); exit 1 on a failure",
         "every check holds", "a check failed", true, writes({}), verify_options, run_verify},
        {"stress", "compare the solutions of a problem on random inputs; a mismatch is shrunk", "no mismatch",
         "a mismatch", true, reach(Needs::Reach::set), stress_options, run_stress},
        {"zip", "build every package, check it as verify does and write each that passes as DIR/<problem>.zip",
         "every zip written", "a problem failed its build or a check of verify (whose FAIL lines are printed): it gets "
         "no zip",
         true, writes({}, true), build_options, run_zip},
        {"mutants", "mutation analysis: would the tests reject small changes of the solutions? Packages that are "
                    "missing are built first; one that is not what its plan makes is refused with the command that "
                    "writes it anew",
         "no mutant lives", "a mutant lives", true, writes({".mutants.json"}), mutants_options, run_mutants},
        {"run", "one solution or submission on chosen tests of its package, judged as verify judges it (a solution "
                "at the time limit, a submission at twice it, one of time_limit_exceeded run on to three times it): "
                "the verdict and CPU time per test, then verify's verdict on it (a missing package is built first, a stale "
                "one written anew, as verify does)",
         "every test accepted", "a test not accepted", true, writes({}), run_options, run_program},
        {"new", "new NAME: write a problem folder NAME/ in the tree that verify passes as it stands, and list it in "
                "problems.yaml and the top CMakeLists.txt",
         "the folder written and listed", "the folder could not be written", false, reach(Needs::Reach::source),
         new_options, run_new},
        {"report", "write DIR/report.html, one page of the last verify and mutation analysis: per problem the "
                   "statement and its samples (rendered with pandoc), the verdicts and CPU times, the limit and its "
                   "rule, bounds and mutants",
         "the page written", "not used: what stops it is a refusal, 2", true, reads({"report.html"}), report_options,
         run_report},
        {"timelimit", "propose each problem's time limit from the last verify's slowest accepted run, and how far each "
                      "slow submission is above it",
         "the proposal printed", "not used: what stops it is a refusal, 2", true, reads({}), timelimit_options,
         run_timelimit},
        {"mutants merge", "join the --json files of the shards of one run (--shard K/N, each K once) into the whole "
                          "run's table and, with --json, its JSON; shards of different runs or sets are refused",
         "no mutant lives", "a mutant lives", false, reach(Needs::Reach::files), merge_options, run_mutants},
    };
    return all;
}
