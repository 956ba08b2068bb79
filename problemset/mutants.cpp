// `problemset mutants`: would the tests reject small mistakes? Every mutant of every solution
// (and of a judge and an output validator) is compiled once, then run on the package's cases
// and the plan's probes of its tool, the case that killed most so far first, until one kills
// it. A survivor is decided where the plan allows: equivalent when the plan's domain tests
// enumerate every input (it passed them), live when random inputs from the stress plan tell it
// from the original, else unresolved.
// A mutant whose program is byte for byte the original's is equivalent without a run, and a
// survivor left unresolved is equivalent when its machine code is the original's.
#include "commands.h"
#include "output.h"
#include "mutate.h"
#include "judging.h"
#include "machine_code.h"
#include "package.h"
#include "stress.h"

#include <nlohmann/json.hpp>
#include <xxhash.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <sstream>
#include <unistd.h>

#ifndef PROBLEMSET_CXX
#define PROBLEMSET_CXX "c++"
#endif
#ifndef PROBLEMSET_CXX_FLAGS
#define PROBLEMSET_CXX_FLAGS "-std=c++17 -O2"
#endif
#ifndef PROBLEMSET_LINK_FLAGS
#define PROBLEMSET_LINK_FLAGS "-lm"
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Random inputs a survivor meets, and inputs at the ends of the limits where the plan has a
// generator of them: fixed seeds, so that a run repeats.
const long stress_rounds = 30, extreme_rounds = 4;
const size_t min_output_cap = size_t(1) << 20, max_output_cap = size_t(64) << 20;
// Wall seconds past the time limit before a mutant's run is stopped: every core is busy, so by
// then its own time is past the limit too, and a loop costs the limit, not twice it.
const double overrun = 0.25;

enum class Part { solution, judge, validator };
enum class Fate { not_compiled, killed, equivalent, unresolved, live, outside };  // outside: another shard's

const char *fate_name(Fate f) {
    switch (f) {
    case Fate::not_compiled: return "not compiled";
    case Fate::killed: return "killed";
    case Fate::equivalent: return "equivalent";
    case Fate::unresolved: return "unresolved";
    case Fate::live: return "live";
    case Fate::outside: return "another shard's";
    }
    return "";
}

// One run a mutant is judged on: a test of the package, a probe of the plan, or (judge side) a
// contestant output.
struct Case {
    std::string name;        // "secret/t01", "outputs/t01-late", "probe/tool/name"
    PackageCase test;        // solutions: the test; judge side: the answer judged as an output
    StoredOutput output;     // judge side: the output with its verdicts; for an answer, status 0 and 42
    bool answer = false;     // judge side: the output is the test's answer, judged only by its status
    const ProbePlan *probe = nullptr;  // a probe of the plan: its tool's end on `input`
    std::string input;
    size_t cap = min_output_cap;
};

struct Outcome {
    Fate fate = Fate::not_compiled;
    std::string how;                 // what killed it, or what told it apart
    std::string input;               // live: the smallest input found that tells it apart
    std::string difference;          // live: where the outputs differ on that input
};

struct ProblemData;

// A source under analysis and its mutants.
struct Target {
    const Problem *p;
    ProblemData *data;
    Part part;
    std::string program, file;  // "crossing_judge", "crossing/crossing_judge.cpp"
    std::string source;         // the original's text
    std::vector<Mutant> mutants;
    std::vector<int> nth;       // the mutant's number among those of its line, from 1
    const std::vector<Case> *cases;
    std::unique_ptr<std::atomic<long>[]> kills;  // per case
    std::vector<double> cost;                    // per case: the original's seconds on it
    bool checked = false;                        // the original passed every case
    std::string original_bin, original_hash;
    std::vector<std::string> bins;     // per mutant: its program, empty when it did not compile
    std::vector<std::string> hashes;
    std::vector<Outcome> outcomes;
    std::string id(size_t m) const { return file + ":" + std::to_string(mutants[m].line) + ":" + std::to_string(nth[m]); }
};

// What a problem's mutants share: its cases, its judge's data files and its random inputs.
struct ProblemData {
    const Problem *p;
    std::vector<Case> tests, judged;
    std::string judge_dir;  // the judge's data files of every test, by their names
    std::once_flag stress_once;
    std::mutex originals_mu;
    std::map<std::string, RunResult> originals;  // program NUL input -> the original's run
    std::vector<std::pair<uint64_t, std::string>> stress;  // seed, input: the random ones, then the extreme ones
    size_t random_inputs = 0;
    bool bounds_read = false;
    std::map<std::string, Bound> bounds;  // the validator's limits over the package's tests
};

std::string hash_of(const std::string &bytes) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(XXH3_64bits(bytes.data(), bytes.size())));
    return buf;
}


// With --shard K/N, the mutants whose id hashes to K-1 modulo N: the same share on every run,
// so that N runs on N machines together cover every mutant once.
bool in_shard(const Target &t, size_t m, unsigned at, unsigned of) {
    if (of == 0) return true;
    std::string id = t.id(m);
    return XXH3_64bits(id.data(), id.size()) % of == at - 1;
}

class Analysis {
public:
    explicit Analysis(const Context &ctx) : ctx_(ctx) {}
    ~Analysis() {
        std::error_code ec;
        if (!scratch_.empty() && !ctx_.opt.keep) fs::remove_all(scratch_, ec);
    }
    int run();
    int replay(const std::string &id);

private:
    void load();
    void prepare(Target &t);
    void check_original(Target &t, size_t i);
    // Compiles `text` as the target's program in `dir`; the program's path, or "" when it fails.
    std::string compile(const Target &t, const std::string &dir, const std::string &text, std::string *why);
    // "" when the program passes the case, else how it fails.
    std::string fails(Target &t, const std::string &bin, const std::string &dir, const Case &c);
    Outcome judge(Target &t, size_t m, bool verbose);
    Outcome decide_survivor(Target &t, size_t m, bool verbose);
    RunResult run_solution(const Target &t, const std::string &bin, const std::string &input) const;
    RunResult original_on(const Target &t, const std::string &input) const;
    bool tells_apart(const Target &t, const std::string &bin, const std::string &dir, const std::string &input,
                     std::string *difference);
    std::string replay_command(const std::string &id) const;
    void report(double seconds, size_t distinct);
    // For an unresolved mutant: the validator's limit nearest to a number on its line, and the
    // plan's command that makes inputs toward it.
    json hint(const Target &t, size_t m);

    const Context &ctx_;
    std::string scratch_;
    std::vector<std::unique_ptr<ProblemData>> data_;
    std::vector<Target> targets_;
};

std::string Analysis::compile(const Target &t, const std::string &dir, const std::string &text, std::string *why) {
    make_dirs(dir);
    write_atomic(dir + "/" + t.program + ".cpp", text);
    RunRequest r;
    r.path = PROBLEMSET_CXX;
    r.args = tokens_of(PROBLEMSET_CXX_FLAGS);
    // Relative names, so that every build of a source sees the same __FILE__.
    for (const std::string &a : {std::string("-w"), std::string("-I"), ctx_.headers, std::string("-o")}) r.args.push_back(a);
    r.args.push_back(t.program);
    r.args.push_back(t.program + ".cpp");
    for (auto &w : tokens_of(PROBLEMSET_LINK_FLAGS)) r.args.push_back(w);
    r.cwd = dir;
    r.timeout = ctx_.opt.timeout;
    RunResult c = run_process(r);
    std::string bin = dir + "/" + t.program;
    if (!ctx_.opt.keep) fs::remove(dir + "/" + t.program + ".cpp");
    if (c.status != 0 || !fs::is_regular_file(bin)) {
        if (why) *why = c.ending() + (c.err.empty() ? "" : ": " + shorten(first_line(c.err), 200));
        return "";
    }
    if (t.part == Part::validator)
        // The output validator starts the programs that sit next to it: the real ones.
        for (auto &other : t.p->programs())
            if (other != t.program && !file_exists(dir + "/" + other)) fs::create_symlink(ctx_.tool(other), dir + "/" + other);
    return bin;
}

RunResult Analysis::run_solution(const Target &t, const std::string &bin, const std::string &input) const {
    RunRequest r;
    r.path = bin;
    r.input = input;
    r.timeout = time_limit_of(*t.p) + overrun;
    r.max_output = max_output_cap;
    return run_process(r);
}

// A mutant is killed exactly when verify would reject the program: each case asks the judging
// layer, as verify does.
std::string Analysis::fails(Target &t, const std::string &bin, const std::string &dir, const Case &c) {
    const Problem &p = *t.p;
    double limit = time_limit_of(p);
    RunRequest r;
    r.path = bin;
    r.timeout = limit + overrun;
    r.max_output = c.cap;
    Runner run = fresh_runner(dir);
    if (c.probe) {
        if (c.probe->tool != t.program) return "";
        r.input = c.input;
        return probe_fault(*c.probe, run(r, ""));
    }
    if (t.part == Part::solution) {
        Judged j = ::judge(ctx_, run, p, c.test, r, {limit, limit + overrun, c.cap}, dir);
        return j.verdict == Verdict::accepted ? "" : std::string(verdict_word(j.verdict)) + ": " + j.message;
    }
    if (t.part == Part::judge) {
        RunRequest j = judge_request(ctx_, p, bin, t.data->judge_dir, c.output.test, c.output.out);
        j.timeout = r.timeout;
        j.max_output = c.cap;
        RunResult res = run(j, "");
        if (c.answer) return res.status == 0 ? "" : "does not accept the answer: " + res.ending();
        return judge_fault(c.output, res, "the mutant");
    }
    // The output validator: the program at `bin`, with the real programs it starts beside it.
    Judged v = validate_output(ctx_, run, p, c.output.in, c.output.ans, c.output.out, dir, bin);
    if (c.answer) return v.verdict == Verdict::accepted ? "" : "does not accept the answer: " + v.run.ending();
    return validator_fault(c.output, v, "the mutant");
}

// The original built as its mutants are, run as they are, once per input.
RunResult Analysis::original_on(const Target &t, const std::string &input) const {
    std::string key = t.program + '\0' + input;
    {
        std::lock_guard<std::mutex> lock(t.data->originals_mu);
        auto it = t.data->originals.find(key);
        if (it != t.data->originals.end()) return it->second;
    }
    RunResult r = run_solution(t, t.original_bin, input);
    std::lock_guard<std::mutex> lock(t.data->originals_mu);
    return t.data->originals.emplace(key, r).first->second;
}

// The original and the mutant on one input: true when their outputs or ends differ.
bool Analysis::tells_apart(const Target &t, const std::string &bin, const std::string &dir, const std::string &input,
                           std::string *difference) {
    const Problem &p = *t.p;
    RunResult o = original_on(t, input);
    RunResult m = run_solution(t, bin, input);
    std::string d;
    if (o.ending() != m.ending()) d = "the original ended with " + o.ending() + ", the mutant with " + m.ending();
    else if (p.output_validator.empty()) d = first_difference(o.out, m.out, "original", "mutant");
    else if (o.status == 0) {
        write_atomic(dir + "/stress.in", input);
        write_atomic(dir + "/stress.ans", o.out);
        write_atomic(dir + "/stress.out", m.out);
        Judged v = validate_output(ctx_, fresh_runner(dir), p, dir + "/stress.in", dir + "/stress.ans", dir + "/stress.out", dir);
        if (v.verdict != Verdict::accepted) d = p.output_validator + " rejects the mutant's output: " + v.run.ending();
    }
    if (difference) *difference = d;
    return !d.empty();
}

Outcome Analysis::decide_survivor(Target &t, size_t m, bool verbose) {
    const Problem &p = *t.p;
    ProblemData &pd = *t.data;
    Outcome o;
    o.fate = Fate::unresolved;
    if (t.part != Part::solution) return o;
    if (!p.domain.empty()) {
        o.fate = Fate::equivalent;
        o.how = "passes the domain tests";
        return o;
    }
    if (p.stress.command.empty()) return o;
    std::call_once(pd.stress_once, [&] {
        for (long r = 0; r < stress_rounds; ++r) {
            uint64_t seed = mix(static_cast<uint64_t>(r) + 1);
            auto cmd = stress_command(p, seed, p.stress.count);
            RunResult g = ctx_.run(ctx_.request(cmd[0], "", {cmd.begin() + 1, cmd.end()})).result;
            if (g.status == 0) pd.stress.push_back({seed, g.out});
        }
        pd.random_inputs = pd.stress.size();
        for (long r = 0; r < extreme_rounds && !p.stress.extreme.empty(); ++r) {
            uint64_t seed = mix(static_cast<uint64_t>(r) + 1001);
            auto cmd = with_seed(p.stress.extreme, seed, p.stress.count);
            RunResult g = ctx_.run(ctx_.request(cmd[0], "", {cmd.begin() + 1, cmd.end()})).result;
            if (g.status == 0) pd.stress.push_back({seed, g.out});
        }
    });
    std::string dir = fs::path(t.bins[m]).parent_path().string();
    for (size_t r = 0; r < pd.stress.size(); ++r) {
        if (verbose) std::printf("  stress round %zu: ", r + 1);
        if (!tells_apart(t, t.bins[m], dir, pd.stress[r].second, nullptr)) {
            if (verbose) std::printf("same\n");
            continue;
        }
        if (verbose) std::printf("differs; shrinking\n");
        std::fflush(stdout);
        auto differs = [&](const std::string &in) { return tells_apart(t, t.bins[m], dir, in, nullptr); };
        o.fate = Fate::live;
        o.input = shrink_input(ctx_, p, pd.stress[r].second, pd.stress[r].first, p.stress.count, differs);
        tells_apart(t, t.bins[m], dir, o.input, &o.difference);
        o.how = r < pd.random_inputs ? "stress round " + std::to_string(r + 1)
                                     : "extreme input " + std::to_string(r + 1 - pd.random_inputs);
        return o;
    }
    o.how = std::to_string(pd.random_inputs) + " stress rounds and " + std::to_string(pd.stress.size() - pd.random_inputs) +
            " extreme inputs found no difference";
    return o;
}

Outcome Analysis::judge(Target &t, size_t m, bool verbose) {
    Outcome o;
    if (t.bins[m].empty()) return o;
    if (t.hashes[m] == t.original_hash) {
        o.fate = Fate::equivalent;
        o.how = "compiles to the original's program";
        return o;
    }
    const std::vector<Case> &cases = *t.cases;
    // The cases that killed most so far per second of run first: most mutants then fall on
    // their first run, and a cheap case that kills as often as a slow one goes before it.
    std::vector<double> score(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) score[i] = (t.kills[i].load() + 1) / (t.cost[i] + 0.005);
    std::vector<size_t> order(cases.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return score[a] > score[b]; });
    std::string dir = fs::path(t.bins[m]).parent_path().string();
    for (size_t i : order) {
        std::string why = fails(t, t.bins[m], dir, cases[i]);
        if (verbose) std::printf("  %s: %s\n", cases[i].name.c_str(), why.empty() ? "passes" : why.c_str());
        if (!why.empty()) {
            ++t.kills[i];
            o.fate = Fate::killed;
            o.how = cases[i].name + ": " + why;
            return o;
        }
    }
    o = decide_survivor(t, m, verbose);
    if (o.fate == Fate::unresolved) {
        // The mutant's text again: its copy was let go once it was built.
        CodeComparison c = compare_machine_code(tools_build(ctx_.headers, ctx_.opt.timeout), dir + "/code", t.program,
                                                t.source, make_mutants(t.source)[m].source);
        if (verbose) std::printf("  machine code: %s\n", c.how.c_str());
        if (c.same) o = {Fate::equivalent, c.how, "", ""};
    }
    return o;
}

void Analysis::load() {
    for (auto &p : ctx_.problems) {
        std::string pkg = ctx_.package(p);
        if (!fs::is_directory(pkg + "/data"))
            throw UsageError("no package of " + p.name + " in " + ctx_.opt.out + "; run problemset build --out " + ctx_.opt.out);
        auto pd = std::make_unique<ProblemData>();
        pd->p = &p;
        for (auto &test : package_cases(pkg)) {
            if (!test_matches(test, ctx_.opt.tests)) continue;
            Case c;
            c.name = test.id;
            c.test = test;
            c.cap = std::min(max_output_cap, std::max(min_output_cap, 16 * static_cast<size_t>(fs::file_size(test.ans))));
            pd->tests.push_back(c);
        }
        if (!p.judge.program.empty() || !p.output_validator.empty()) {
            // The answers are outputs too: the judge and the validator must accept each.
            for (auto c : pd->tests) {
                c.answer = true;
                c.output.id = c.name;
                c.output.test = c.test.name;
                c.output.in = c.test.in;
                c.output.ans = c.output.out = c.test.ans;
                c.cap = min_output_cap;
                pd->judged.push_back(c);
            }
            std::string dir = ctx_.work(p) + "/outputs";
            if (!p.outputs.empty() && !fs::is_directory(dir))
                throw UsageError("no contestant outputs of " + p.name + " in " + dir + "; run problemset build --out " + ctx_.opt.out);
            std::vector<std::string> faults;
            for (auto &o : stored_outputs(dir, &faults)) {
                Case c;
                c.name = o.id;
                c.output = o;
                pd->judged.push_back(c);
            }
            if (!faults.empty()) throw UsageError(p.name + " " + faults[0] + "; run problemset build --out " + ctx_.opt.out);
        }
        // The plan's probes of a solution: its ends past the limits are part of what verify checks.
        for (auto &pr : p.probes) {
            if (std::find(p.solutions.begin(), p.solutions.end(), pr.tool) == p.solutions.end()) continue;
            Case c;
            c.name = "probe/" + pr.tool + "/" + pr.name;
            c.probe = &pr;
            c.input = input_of(ctx_, p, pr.source, pr.line);
            pd->tests.push_back(c);
        }
        if (!p.judge.program.empty()) {
            pd->judge_dir = scratch_ + "/judge-" + p.name;
            make_dirs(pd->judge_dir);
            // Every case under its own test name, as verify stages it: a kind's name may hold a
            // '-', so an output's test name need not be a package test's.
            for (auto &c : pd->judged) stage_judge(p, pd->judge_dir, c.output.test, read_file(c.output.in), read_file(c.output.ans));
        }
        auto add = [&](Part part, const std::string &program) {
            auto &only = ctx_.opt.programs;
            if (!only.empty() && std::find(only.begin(), only.end(), program) == only.end()) return;
            Target t;
            t.p = &p;
            t.data = pd.get();
            t.part = part;
            t.program = program;
            t.file = p.name + "/" + program + ".cpp";
            t.cases = part == Part::solution ? &pd->tests : &pd->judged;
            targets_.push_back(std::move(t));
        };
        for (auto &s : p.solutions) add(Part::solution, s);
        if (!p.judge.program.empty()) add(Part::judge, p.judge.program);
        if (!p.output_validator.empty()) add(Part::validator, p.output_validator);
        data_.push_back(std::move(pd));
    }
}

// The target's mutants, and its original compiled as they are: it must build and pass every
// case (check_original), or the mutants' kills would mean nothing.
void Analysis::prepare(Target &t) {
    std::string path = t.p->dir + "/" + t.program + ".cpp";
    if (!fs::is_regular_file(path)) throw UsageError("no source " + t.file + " in " + ctx_.source);
    std::string source = read_file(path);
    t.mutants = make_mutants(source);
    t.source = source;
    std::map<int, int> on_line;
    for (auto &m : t.mutants) t.nth.push_back(++on_line[m.line]);
    t.kills.reset(new std::atomic<long>[t.cases->size()]());
    t.cost.assign(t.cases->size(), 0);
    t.bins.assign(t.mutants.size(), "");
    t.hashes.assign(t.mutants.size(), "");
    t.outcomes.assign(t.mutants.size(), Outcome());
    std::string why;
    t.original_bin = compile(t, scratch_ + "/" + t.program + "/original", source, &why);
    if (t.original_bin.empty()) throw UsageError(t.file + " does not compile: " + why);
    t.original_hash = hash_of(read_file(t.original_bin));
}

// The original on case i, in a folder of the case's own so that the cases run side by side.
void Analysis::check_original(Target &t, size_t i) {
    const Case &c = (*t.cases)[i];
    std::string dir = scratch_ + "/" + t.program + "/original-" + std::to_string(i);
    make_dirs(dir);
    auto begin = std::chrono::steady_clock::now();
    std::string f = fails(t, t.original_bin, dir, c);
    if (!f.empty()) throw UsageError(t.file + ", built as its mutants are, fails " + c.name + ": " + f);
    t.cost[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

std::string Analysis::replay_command(const std::string &id) const {
    std::vector<std::string> w = {"problemset", "mutants", "--out", ctx_.opt.out};
    if (!ctx_.opt.tools.empty()) w.insert(w.end(), {"--tools", ctx_.tools});
    if (!ctx_.opt.source.empty()) w.insert(w.end(), {"--source", ctx_.source});
    w.insert(w.end(), {"--mutant", id});
    return show_command(w);
}

void print_input(const std::string &input) {
    auto lines = split_lines(input);
    const size_t shown = 20;
    for (size_t i = 0; i < lines.size() && i < shown; ++i) std::printf("      %s\n", shorten(lines[i], 200).c_str());
    if (lines.size() > shown) std::printf("      ... (%zu lines in all)\n", lines.size());
}

json Analysis::hint(const Target &t, size_t m) {
    ProblemData &pd = *t.data;
    const Problem &p = *t.p;
    if (!pd.bounds_read) {
        pd.bounds_read = true;
        std::vector<std::string> figures;
        std::string dir = scratch_ + "/bounds-" + p.name;
        make_dirs(dir);
        for (auto &c : pd.tests) {
            if (c.probe) continue;
            RunRequest v = ctx_.request(p.validator, "", {"--constraints_file", dir + "/figures"});
            v.input_file = c.test.in;
            if (run_process(v).status == validator_accepts && file_exists(dir + "/figures")) figures.push_back(read_file(dir + "/figures"));
        }
        pd.bounds = sum_bounds(figures);
    }
    // The whole numbers on the mutated line of the original source.
    auto lines = split_lines(read_file(p.dir + "/" + t.program + ".cpp"));
    std::string line = t.mutants[m].line >= 1 && static_cast<size_t>(t.mutants[m].line) <= lines.size() ? lines[t.mutants[m].line - 1] : "";
    std::vector<long long> numbers;
    for (size_t i = 0; i < line.size(); ++i) {
        bool starts = std::isdigit(static_cast<unsigned char>(line[i])) &&
                      (i == 0 || !(std::isalnum(static_cast<unsigned char>(line[i - 1])) || line[i - 1] == '_'));
        if (!starts) continue;
        size_t j = i;
        while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
        if (j - i <= 18) numbers.push_back(std::stoll(line.substr(i, j - i)));
        i = j;
    }
    json best;
    long long gap = -1;
    for (long long v : numbers)
        for (auto &b : pd.bounds)
            for (bool upper : {false, true}) {
                long long end = upper ? b.second.high : b.second.low;
                long long d = v > end ? v - end : end - v;
                if (d < 0 || (gap >= 0 && d >= gap)) continue;
                gap = d;
                best = {{"limit", b.first}, {"end", upper ? "upper" : "lower"}, {"bound", end},
                        {"reached", upper ? b.second.hit_high : b.second.hit_low}};
            }
    if (best.is_null()) return best;
    const std::vector<std::string> &gen = !p.stress.extreme.empty() ? p.stress.extreme : p.stress.command;
    best["generator"] = gen.empty() ? std::string("none in the plan") : show_command(gen);
    return best;
}

void Analysis::report(double seconds, size_t distinct) {
    json j = {{"command", "mutants"}, {"sources", json::array()}, {"survivors", json::array()}};
    std::vector<std::string> names, files;
    for (auto &t : targets_) {
        names.push_back(t.p->name);
        files.push_back(t.file);
    }
    int name_width = column_width(names, "problem"), file_width = column_width(files, "source");
    std::printf("%-*s %-*s %7s %9s %7s %10s %10s %5s\n", name_width, "problem", file_width, "source", "mutants",
                "not built", "killed", "equivalent", "unresolved", "live");
    size_t total = 0, live = 0;
    for (auto &t : targets_) {
        size_t n[6] = {0, 0, 0, 0, 0, 0};
        for (auto &o : t.outcomes) ++n[static_cast<int>(o.fate)];
        size_t mine = t.mutants.size() - n[5];
        total += mine;
        live += n[4];
        std::printf("%-*s %-*s %7zu %9zu %7zu %10zu %10zu %5zu\n", name_width, t.p->name.c_str(), file_width,
                    t.file.c_str(), mine, n[0], n[1], n[2], n[3], n[4]);
        j["sources"].push_back({{"problem", t.p->name},
                                {"file", t.file},
                                {"part", t.part == Part::solution ? "solution" : t.part == Part::judge ? "judge" : "output validator"},
                                {"mutants", mine},
                                {"not_compiled", n[0]},
                                {"killed", n[1]},
                                {"equivalent", n[2]},
                                {"unresolved", n[3]},
                                {"live", n[4]}});
    }
    for (Fate f : {Fate::live, Fate::unresolved}) {
        bool header = false;
        for (auto &t : targets_)
            for (size_t m = 0; m < t.mutants.size(); ++m) {
                const Outcome &o = t.outcomes[m];
                if (o.fate != f) continue;
                if (!header)
                    std::printf("\n%s\n", f == Fate::live ? "live: the tests pass these, and an input tells them apart"
                                                           : "unresolved: the tests pass these, and nothing told them apart");
                header = true;
                std::printf("  %s  [%s]\n", describe(t.file, t.mutants[m]).c_str(), t.id(m).c_str());
                json s = {{"id", t.id(m)}, {"file", t.file}, {"line", t.mutants[m].line}, {"operator", t.mutants[m].op},
                          {"change", t.mutants[m].change}, {"fate", fate_name(f)}, {"replay", replay_command(t.id(m))}};
                if (f == Fate::unresolved && t.part == Part::solution) {
                    json h = hint(t, m);
                    if (!h.is_null()) {
                        std::printf("    nearest limit: %s %s end %lld; inputs toward it: %s\n", h["limit"].get<std::string>().c_str(),
                                    h["end"].get<std::string>().c_str(), h["bound"].get<long long>(),
                                    h["generator"].get<std::string>().c_str());
                        s["nearest_limit"] = h;
                    }
                }
                if (f == Fate::live) {
                    std::printf("    input:\n");
                    print_input(o.input);
                    std::printf("    %s\n    replay: %s\n", o.difference.c_str(), replay_command(t.id(m)).c_str());
                    s["input"] = o.input;
                    s["difference"] = o.difference;
                }
                j["survivors"].push_back(s);
            }
    }
    char buf[200];
    std::snprintf(buf, sizeof buf, "%zu mutants, %zu programs run, in %.1f s: %.1f mutants per second", total, distinct,
                  seconds, seconds > 0 ? total / seconds : 0.0);
    std::printf("\n%s\n", buf);
    if (ctx_.opt.shard_of)
        std::printf("shard %u of %u: the mutants whose id hashes to it; the other shards cover the rest\n", ctx_.opt.shard_at,
                    ctx_.opt.shard_of);
    std::fflush(stdout);
    j["live"] = live;
    if (ctx_.opt.shard_of) j["shard"] = {{"at", ctx_.opt.shard_at}, {"of", ctx_.opt.shard_of}};
    j["seconds"] = seconds;
    // Kept in the output folder too, for problemset report.
    std::string kept = ctx_.opt.out + "/.mutants.json";
    write_output(ctx_.opt.out, kept, [&] { write_atomic(kept, j.dump(1) + "\n"); });
    write_json(ctx_.opt.json, j);
}

int Analysis::run() {
    auto start = std::chrono::steady_clock::now();
    scratch_ = aside(ctx_.opt.out + "/.mutants");
    load();
    parallel_for(targets_.size(), ctx_.opt.jobs, [&](size_t i) { prepare(targets_[i]); }, ctx_.opt.progress, "originals");
    // Every case of every original at once: one slow original does not hold the others up.
    std::vector<std::pair<size_t, size_t>> originals;
    for (size_t i = 0; i < targets_.size(); ++i)
        for (size_t c = 0; c < targets_[i].cases->size(); ++c) originals.push_back({i, c});
    parallel_for(originals.size(), ctx_.opt.jobs, [&](size_t k) { check_original(targets_[originals[k].first], originals[k].second); },
                 ctx_.opt.progress, "originals on their cases");
    for (auto &t : targets_) t.checked = true;

    // Every mutant built once; mutants of one source that make the same program share its runs.
    std::vector<std::pair<size_t, size_t>> all;
    for (size_t i = 0; i < targets_.size(); ++i)
        for (size_t m = 0; m < targets_[i].mutants.size(); ++m)
            if (in_shard(targets_[i], m, ctx_.opt.shard_at, ctx_.opt.shard_of)) all.push_back({i, m});
            else targets_[i].outcomes[m].fate = Fate::outside;
    parallel_for(all.size(), ctx_.opt.jobs, [&](size_t k) {
        Target &t = targets_[all[k].first];
        size_t m = all[k].second;
        std::string dir = scratch_ + "/" + t.program + "/" + std::to_string(m + 1);
        t.bins[m] = compile(t, dir, t.mutants[m].source, nullptr);
        if (!t.bins[m].empty()) t.hashes[m] = hash_of(read_file(t.bins[m]));
        std::string().swap(t.mutants[m].source);  // a smaller process forks faster
    }, ctx_.opt.progress, "compiling mutants");

    std::vector<std::pair<size_t, size_t>> runs;  // the first mutant of each distinct program
    std::map<std::pair<size_t, std::string>, size_t> first;
    for (auto &tm : all) {
        Target &t = targets_[tm.first];
        if (t.bins[tm.second].empty()) continue;
        if (first.emplace(std::make_pair(tm.first, t.hashes[tm.second]), tm.second).second) runs.push_back(tm);
    }
    // The slowest problems first, so that their long runs do not come last on a single core.
    std::stable_sort(runs.begin(), runs.end(), [&](const std::pair<size_t, size_t> &a, const std::pair<size_t, size_t> &b) {
        return time_limit_of(*targets_[a.first].p) > time_limit_of(*targets_[b.first].p);
    });
    parallel_for(runs.size(), ctx_.opt.jobs, [&](size_t k) {
        Target &t = targets_[runs[k].first];
        t.outcomes[runs[k].second] = judge(t, runs[k].second, false);
    }, ctx_.opt.progress, "running mutants");
    for (auto &tm : all) {
        Target &t = targets_[tm.first];
        if (!t.bins[tm.second].empty()) t.outcomes[tm.second] = t.outcomes[first[{tm.first, t.hashes[tm.second]}]];
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report(seconds, runs.size());
    if (ctx_.opt.keep) std::printf("mutants kept in %s\n", scratch_.c_str());
    std::fflush(stdout);
    size_t live = 0;
    for (auto &t : targets_)
        for (auto &o : t.outcomes) live += o.fate == Fate::live;
    return live ? 1 : 0;
}

int Analysis::replay(const std::string &id) {
    size_t c2 = id.rfind(':'), c1 = c2 == std::string::npos || c2 == 0 ? std::string::npos : id.rfind(':', c2 - 1);
    if (c1 == std::string::npos) throw UsageError("--mutant wants FILE:LINE:N, not '" + id + "'");
    std::string file = id.substr(0, c1);
    int line = std::atoi(id.substr(c1 + 1, c2 - c1 - 1).c_str()), nth = std::atoi(id.substr(c2 + 1).c_str());
    scratch_ = aside(ctx_.opt.out + "/.mutants");
    load();
    Target *t = nullptr;
    for (auto &x : targets_)
        if (x.file == file) t = &x;
    if (!t) throw UsageError("no solution, judge or output validator " + file + " among the problems");
    prepare(*t);
    for (size_t i = 0; i < t->cases->size(); ++i) check_original(*t, i);
    t->checked = true;
    size_t m = t->mutants.size();
    for (size_t i = 0; i < t->mutants.size(); ++i)
        if (t->mutants[i].line == line && t->nth[i] == nth) m = i;
    if (m == t->mutants.size()) throw UsageError(file + " has no mutant " + id.substr(c1 + 1) + " (LINE:N, N from 1)");
    std::printf("%s  [%s]\n", describe(t->file, t->mutants[m]).c_str(), id.c_str());
    std::string why;
    t->bins[m] = compile(*t, scratch_ + "/" + t->program + "/mutant", t->mutants[m].source, &why);
    if (!t->bins[m].empty()) t->hashes[m] = hash_of(read_file(t->bins[m]));
    else std::printf("  does not compile: %s\n", why.c_str());
    std::fflush(stdout);
    Outcome o = judge(*t, m, true);
    std::printf("%s%s%s\n", fate_name(o.fate), o.how.empty() ? "" : ": ", o.how.c_str());
    if (o.fate == Fate::live) {
        std::printf("  smallest input found:\n");
        print_input(o.input);
        std::printf("  %s\n", o.difference.c_str());
    }
    if (ctx_.opt.keep) std::printf("mutant kept in %s\n", scratch_.c_str());
    std::fflush(stdout);
    return o.fate == Fate::live ? 1 : 0;
}

}  // namespace

int run_mutants(const Context &ctx) {
    // As verify does: a package that is missing is built first, and one that differs from what
    // its plan makes is not judged (the mutants' kills would be about other data).
    std::vector<const Problem *> all, missing;
    for (auto &p : ctx.problems) {
        all.push_back(&p);
        if (!fs::is_directory(ctx.package(p) + "/data/secret") || !fs::is_directory(ctx.work(p))) missing.push_back(&p);
    }
    if (!missing.empty() && build_packages(ctx, missing, nullptr) != 0)
        throw UsageError("the packages cannot be built; see problemset build --out " + ctx.opt.out);
    std::string scratch = aside(ctx.opt.out + "/.build");
    std::vector<Planned> planned;
    try {
        // Each package as the format it was built in.
        for (auto *p : all) {
            auto one = plan_packages(ctx, {p}, package_format(ctx.package(*p)), scratch);
            planned.push_back(std::move(one.front()));
        }
    } catch (...) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
        throw;
    }
    fs::remove_all(scratch);
    for (auto &pl : planned) {
        auto d = differences(ctx.package(*pl.problem), pl.package);
        auto w = differences(ctx.work(*pl.problem), pl.work);
        d.insert(d.end(), w.begin(), w.end());
        if (!d.empty())
            throw UsageError("the package of " + pl.problem->name + " in " + ctx.opt.out + " is not what its plan makes (" +
                             d.front() + "): problemset build --out " + ctx.opt.out + " writes it anew");
    }
    Analysis a(ctx);
    return ctx.opt.mutant.empty() ? a.run() : a.replay(ctx.opt.mutant);
}
