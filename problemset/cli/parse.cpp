// The command line read from the list of commands: the help texts, CLI11's refusals in the
// command's words, and the options' texts read into their values.
#include "cli/registry.h"
#include "out/output.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

#ifndef PROBLEMSET_VERSION
#define PROBLEMSET_VERSION "0"
#endif

namespace {

// Breaks a text into lines of at most `width` characters at its spaces.
std::string wrap(const std::string &text, size_t width) {
    // Greedy filling: "aa bb cc" at width 5 gives "aa bb" (2+1+2 is not above 5), then "cc" on a
    // new line. A word longer than the width stays whole on a line of its own.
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
        // The top has no parent, a nested command has a grandparent, and the rest sit right under
        // the top. So merge under mutants reads "problemset mutants merge".
        std::string words = !app->get_parent()                 ? "problemset COMMAND"
                            : app->get_parent()->get_parent() ? "problemset " + app->get_parent()->get_name() + " " + app->get_name()
                                                              : "problemset " + app->get_name();
        for (const CLI::Option *o : app->get_options([](const CLI::Option *o) { return o->get_positional(); }))
            words += " " + (o->get_required() ? o->get_type_name() : "[" + o->get_type_name() + "...]");
        return "usage: " + words + " [options]\n\n" + wrap(app->get_description(), 100) + "\n";
    }
    // Empty because make_usage has already printed the description under the usage line; the
    // default would print it twice.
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
        // Two spaces and the status padded to 8 put the text at column 10, where the wrapped lines
        // start too. A status must be at most 8 characters, or the padding count would go below
        // zero.
        std::string text = wrap(what, 88), out = "  " + std::string(status) + std::string(8 - std::strlen(status), ' ');
        for (char c : text) out += c == '\n' ? std::string("\n          ") : std::string(1, c);
        return out + "\n";
    };
    return "Exit status:\n" + row("0", ok) + row("1", failed) +
           row("2", "bad use, or a refused plan, folder or file: one line 'problemset: what is wrong' on standard error") +
           row("128+N", "ended by signal N (130 for Ctrl-C, 143 for SIGTERM)");
}

// The options' texts read into their values.
void settle(Options &o, const Texts &t) {
    unsigned k = 0, n = 0;
    if (!t.shard.empty() && read_shard(t.shard, k, n)) o.mutants.shard_at = k, o.mutants.shard_of = n;
    // Only stress sets t.seed, so it is null for other commands. The count tells a given seed from
    // none, since any number is a valid one.
    o.stress.seed_given = t.seed && t.seed->count() > 0;
    if (!o.stress.seed_given) {
        std::random_device rd;
        // Two draws fill the high and low halves of the 64 bits; the clock is mixed in because
        // random_device may be deterministic on some platforms.
        o.stress.seed = (static_cast<uint64_t>(rd()) << 32 ^ rd()) ^
                        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    if (t.format == "2025-09") o.format = Format::current;
    o.progress = isatty(2);
    if (t.progress == "plain" || t.progress == "none") {
        o.progress = false;
        o.progress_lines = t.progress == "plain";
    }
    // "a,b,a" gives a and b: order is kept and repeats are dropped. The <= lets a trailing comma
    // yield a last, empty name; after the last piece `at` is one past the size and the loop ends.
    for (size_t at = 0; !t.problems.empty() && at <= t.problems.size();) {
        size_t end = t.problems.find(',', at);
        if (end == std::string::npos) end = t.problems.size();
        std::string name = t.problems.substr(at, end - at);
        if (std::find(o.problems.begin(), o.problems.end(), name) == o.problems.end()) o.problems.push_back(name);
        at = end + 1;
    }
}

}  // namespace

// Builds one CLI11 subcommand per entry of commands(), lets CLI11 write the values into Options or
// Texts, then finds the chosen command and has settle read the texts. Help and version requests
// end the process here; bad use leaves as UsageError.
Parsed parse(int argc, char **argv) {
    // A --json file is problemset's own when a command that writes one wrote it.
    std::vector<std::string> writers;
    for (const Command &c : commands())
        if (c.shared || c.needs.reach == Needs::Reach::files) writers.push_back(c.name.substr(0, c.name.find(' ')));
    json_written_by(writers);
    Parsed parsed;
    Options &o = parsed.opt;
    Texts t;
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when it cannot tell. The default is set before parsing so
    // that --jobs can replace it.
    o.jobs = cores ? cores : 1;
    CLI::App app("Builds, checks, stress-tests and zips the packages of a problem set from its problem folders.");
    // Set before any subcommand is added, because CLI11 hands the parent's formatter to a
    // subcommand when it is created.
    app.formatter(std::make_shared<Usage>());
    app.set_version_flag("--version", std::string("problemset ") + PROBLEMSET_VERSION);
    app.allow_extras();
    app.footer("`problemset COMMAND --help` lists the options of a command.\n\n" +
               exit_statuses("all holds", "a check failed, a solution failed on a test, a mutant lives, a stress "
                                          "mismatch, or (run) a test not accepted"));
    // Runs parallel to commands(): apps[i] belongs to commands()[i]. A nested command finds its
    // parent among the entries made so far, so "mutants" must be listed before "mutants merge".
    std::vector<CLI::App *> apps;
    for (const Command &c : commands()) {
        size_t space = c.name.rfind(' ');
        CLI::App *parent = &app;
        if (space != std::string::npos)
            for (size_t i = 0; i < apps.size(); ++i)
                if (commands()[i].name == c.name.substr(0, space)) parent = apps[i];
        CLI::App *sub = parent->add_subcommand(c.name.substr(space + 1), c.summary);
        sub->allow_extras();
        sub->footer(exit_statuses(c.ok, c.failed));  // else it shows the top's
        if (c.shared) shared_options(*sub, o, t);
        c.options(*sub, o, t);
        apps.push_back(sub);
    }
    // CLI11 reports help and version as exceptions derived from ParseError, so the general handler
    // has to come last.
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
    // A nested command marks its parent as parsed too. The loop does not stop at the first hit, so
    // the later entry wins and "mutants merge" is chosen over "mutants".
    for (size_t i = 0; i < apps.size(); ++i)
        if (apps[i]->parsed()) parsed.command = &commands()[i];
    if (!parsed.command) {
        // Unlisted in the help: every command, one a line, for the man page and the completion's test.
        if (app.remaining() == std::vector<std::string>{"--commands"}) {
            for (const Command &c : commands()) std::printf("%s\n", c.name.c_str());
            std::exit(0);
        }
        if (!app.remaining().empty()) throw UsageError("unknown command '" + app.remaining()[0] + "'; see problemset --help");
        // The commands on a set first, then those that make one.
        std::vector<std::string> names;
        for (bool shared : {true, false})
            for (const Command &c : commands())
                if (c.shared == shared && c.name.find(' ') == std::string::npos) names.push_back(c.name);
        std::string all;
        // A comma goes between names and " or " before the last, so the list ends with "report,
        // timelimit or new".
        for (size_t i = 0; i < names.size(); ++i) all += (i ? i + 1 == names.size() ? " or " : ", " : "") + names[i];
        throw UsageError("no command given (" + all + "); see problemset --help");
    }
    const Command &c = *parsed.command;
    // The command points into the vector that commands() returns, so the difference of the
    // pointers is its index in apps.
    const CLI::App *chosen = apps[parsed.command - commands().data()];
    if (!chosen->remaining().empty())
        throw UsageError("unknown option '" + chosen->remaining()[0] + "' for " + c.name + "; see problemset " + c.name + " --help");
    o.command = c.name.substr(0, c.name.find(' '));
    if (c.needs.reach == Needs::Reach::files && o.mutants.merge.empty())
        throw UsageError("mutants merge wants the --json files of the shards");
    // The other commands never declared the shared options, so they keep the defaults. This must
    // happen before parse returns, as t.seed points to an option owned by the local app.
    if (c.shared) settle(o, t);
    parsed.out = t.out;
    return parsed;
}
