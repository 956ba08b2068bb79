// `problemset mutants`: would the tests reject small mistakes? Every mutant of every solution
// (and of a judge and an output validator) is compiled once, then run on the package's cases
// and the plan's probes of its tool, the case that killed most so far first, until one kills
// it. A survivor is decided where the plan allows: equivalent when the plan's domain tests
// enumerate every input (it passed them), live when random inputs from the stress plan tell it
// from the original, else unresolved.
// A mutant whose program is byte for byte the original's is equivalent without a run, and a
// survivor left unresolved is equivalent when its machine code is the original's.
// Results are kept in the output folder's store of runs, each under its mutant's source and
// build, with what it was judged on: a kill serves again while the case that killed it is
// unchanged, a survivor while every case and the stress inputs are.
#include "commands/commands.h"
#include "package/planning.h"
#include "out/output.h"
#include "mutation/mutate.h"
#include "judging/judging.h"
#include "mutation/machine_code.h"
#include "package/package.h"
#include "mutation/inputs.h"
#include "run/pool.h"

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
#include <tuple>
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
// Part of every kept result's key: bumped when what decides a mutant's fate changes here.
const char *const rules = "mutants-2";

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
    std::string hash;        // of everything the case judges by, for kept results
};

struct Outcome {
    Fate fate = Fate::not_compiled;
    std::string how;                 // what killed it, or what told it apart
    std::string input;               // live: the smallest input found that tells it apart
    std::string difference;          // live: where the outputs differ on that input
    std::string killer;              // killed: the case that killed it
    bool hinted = false;             // unresolved: `hint` is known
    json hint;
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
    // Kept results: per mutant its key (its source and build); what it is judged on besides
    // its cases; all cases at once.
    std::vector<std::string> keys;
    std::string judged_on, all_cases;
    std::vector<char> kept;
    std::vector<char> other_cases;  // kept from a run on other cases: the original is checked on these
    bool whole = false;  // --changed-since: a changed source, all its mutants run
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
    std::string stress_key;  // the stress plan and the programs that make and shrink its inputs
};

std::string hash_of(const std::string &bytes) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(XXH3_64bits(bytes.data(), bytes.size())));
    return buf;
}


// With --shard K/N, the mutants whose id hashes to K-1 modulo N: the same share on every run,
// so that N runs on N machines together cover every mutant once. With --changed-since, every
// mutant of a source taken whole, and that share of the rest (none without --shard).
bool in_shard(const Target &t, size_t m, const Options &o) {
    if (t.whole) return true;
    if (o.shard_of == 0) return o.changed_since.empty();
    unsigned at = o.shard_at, of = o.shard_of;
    std::string id = t.id(m);
    return XXH3_64bits(id.data(), id.size()) % of == at - 1;
}

// Everything a case judges by: its files' bytes, the verdicts a kept output must get, a probe's end.
std::string case_hash(const Case &c) {
    std::vector<std::string> parts = {c.name, std::to_string(c.cap), std::to_string(c.answer)};
    if (c.probe) {
        const ProbePlan &pr = *c.probe;
        for (auto &x : {pr.tool, std::to_string(pr.status), std::to_string(pr.signal), std::to_string(pr.has_stdout),
                        pr.stdout_text, pr.stderr_has, c.input, pr.run_as, std::to_string(pr.has_leaves)})
            parts.push_back(x);
        // What the tool reads and leaves besides its input, each list counted so that no two differ alike.
        for (auto *list : {&pr.args, &pr.env, &pr.leaves}) {
            parts.push_back(std::to_string(list->size()));
            parts.insert(parts.end(), list->begin(), list->end());
        }
        parts.push_back(std::to_string(pr.files.size()));
        for (auto &f : pr.files) parts.insert(parts.end(), {f.first, f.second});
    } else if (!c.output.id.empty()) {
        const StoredOutput &o = c.output;
        for (auto &x : {o.test, read_file(o.in), read_file(o.ans), read_file(o.out), o.verdict, std::to_string(o.judge_status),
                        std::to_string(o.validator_status), o.message})
            parts.push_back(x);
    } else {
        parts.push_back(read_file(c.test.in));
        parts.push_back(read_file(c.test.ans));
    }
    return RunCache::key_of(parts);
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
    void enumerate(Target &t);
    void prepare(Target &t);
    std::string program_hash(const std::string &path);
    bool take(Target &t, size_t m);
    void keep(const Target &t, size_t m);
    void changed_since();
    void check_original(Target &t, size_t i);
    // A target's scratch: by problem too, since two problems may each hold a program of one name.
    std::string folder_of(const Target &t) const { return scratch_ + "/" + t.p->name + "/" + t.program; }
    // Compiles `text` as the target's program in `dir`; the program's path, or "" when it fails.
    // `clean`: the compiler ended by itself, so a failure is the source's and may be kept.
    std::string compile(const Target &t, const std::string &dir, const std::string &text, std::string *why,
                        bool *clean = nullptr);
    // "" when the program passes the case, else how it fails.
    std::string fails(Target &t, const std::string &bin, const std::string &dir, const Case &c);
    Outcome judge(Target &t, size_t m, bool verbose);
    Outcome decide_survivor(Target &t, size_t m, bool verbose);
    RunResult run_solution(const Target &t, const std::string &bin, const std::string &input) const;
    RunResult original_on(const Target &t, const std::string &input) const;
    bool tells_apart(const Target &t, const std::string &bin, const std::string &dir, const std::string &input,
                     std::string *difference);
    std::string replay_command(const std::string &id) const;
    json results(double seconds, size_t distinct);
    // For an unresolved mutant: the validator's limit nearest to a number on its line, and the
    // plan's command that makes inputs toward it.
    json hint(const Target &t, size_t m);

    const Context &ctx_;
    std::string scratch_;
    std::vector<std::unique_ptr<ProblemData>> data_;
    std::vector<Target> targets_;
    std::mutex hashes_mu_;
    std::map<std::string, std::string> program_hashes_;  // path -> hash of its bytes
    size_t kept_ = 0;
    std::vector<std::string> whole_;  // --changed-since: the sources taken whole
};

std::string Analysis::compile(const Target &t, const std::string &dir, const std::string &text, std::string *why,
                              bool *clean) {
    make_dirs(dir);
    write_atomic(dir + "/" + t.program + ".cpp", text);
    // The same compiler and flags as the machine-code comparison, so that both see one build.
    CodeBuild b = tools_build(ctx_.headers, ctx_.opt.timeout);
    RunRequest r;
    r.path = b.compiler;
    r.args = b.flags;
    // Relative names, so that every build of a source sees the same __FILE__.
    for (const std::string &a : {std::string("-o"), t.program, t.program + ".cpp"}) r.args.push_back(a);
    for (auto &w : tokens_of(PROBLEMSET_LINK_FLAGS)) r.args.push_back(w);
    r.cwd = dir;
    r.timeout = ctx_.opt.timeout;
    RunResult c = run_process(r);
    std::string bin = dir + "/" + t.program;
    if (!ctx_.opt.keep) fs::remove(dir + "/" + t.program + ".cpp");
    if (clean) *clean = c.started && !c.timed_out && c.signal == 0 && !c.flooded;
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
        std::string folder = dir + "/probe";
        std::error_code ec;
        fs::remove_all(folder, ec);
        make_dirs(folder);
        RunRequest pr = probe_request(ctx_, p, *c.probe, c.input, folder, bin);
        pr.timeout = r.timeout;
        pr.max_output = r.max_output;
        return probe_fault(*c.probe, run(pr, ""), folder);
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
            o.killer = cases[i].name;
            return o;
        }
    }
    o = decide_survivor(t, m, verbose);
    if (o.fate == Fate::unresolved) {
        // The mutant's text again: its copy was let go once it was built.
        CodeComparison c = compare_machine_code(tools_build(ctx_.headers, ctx_.opt.timeout), dir + "/code", t.program,
                                                t.source, make_mutants(t.source)[m].source);
        if (verbose) std::printf("  machine code: %s\n", c.how.c_str());
        if (c.same) {
            o = Outcome();
            o.fate = Fate::equivalent;
            o.how = c.how;
        }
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
        for (auto *cases : {&pd->tests, &pd->judged})
            for (auto &c : *cases) c.hash = case_hash(c);
        // Stress inputs come from the generators and shrink against the validator, which also
        // gives an unresolved mutant's nearest limit.
        std::vector<std::string> stress = {rules, std::to_string(stress_rounds), std::to_string(extreme_rounds),
                                           std::to_string(p.stress.count), p.stress.blank, "domain"};
        stress.insert(stress.end(), p.domain.begin(), p.domain.end());
        stress.push_back("command");
        stress.insert(stress.end(), p.stress.command.begin(), p.stress.command.end());
        stress.push_back("extreme");
        stress.insert(stress.end(), p.stress.extreme.begin(), p.stress.extreme.end());
        for (auto &g : p.generators) stress.push_back(program_hash(ctx_.tool(g)));
        stress.push_back(program_hash(ctx_.tool(p.validator)));
        pd->stress_key = RunCache::key_of(stress);
        if (!p.judge.program.empty()) {
            pd->judge_dir = scratch_ + "/judge-" + p.name;
            make_dirs(pd->judge_dir);
            // Every case under its own test name, as verify stages it: a kind's name may hold a
            // '-', so an output's test name need not be a package test's.
            for (auto &c : pd->judged) stage_judge(p, pd->judge_dir, c.output.test, read_file(c.output.in), read_file(c.output.ans));
        }
        // The probes of the judge and the output validator: their ends on broken data files,
        // run names, arguments and environments that no stored output holds.
        for (auto &pr : p.probes) {
            if (pr.tool != p.judge.program && pr.tool != p.output_validator) continue;
            Case c;
            c.name = "probe/" + pr.tool + "/" + pr.name;
            c.probe = &pr;
            c.input = input_of(ctx_, p, pr.source, pr.line);
            pd->judged.push_back(c);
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

std::string Analysis::program_hash(const std::string &path) {
    {
        std::lock_guard<std::mutex> lock(hashes_mu_);
        auto it = program_hashes_.find(path);
        if (it != program_hashes_.end()) return it->second;
    }
    std::string h = RunCache::key_of({file_exists(path) ? read_file(path) : std::string("none")});
    std::lock_guard<std::mutex> lock(hashes_mu_);
    return program_hashes_.emplace(path, h).first->second;
}

// The target's mutants and the keys of their kept results: a mutant's key is its source and
// how it is built (the compiler by its driver's bytes, the flags, the shared headers); what it
// is judged on besides its cases is the original, the time limit, and the programs that take
// part in its judging (a solution's output validator and what it starts; the real programs
// beside a mutated output validator).
void Analysis::enumerate(Target &t) {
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
    t.kept.assign(t.mutants.size(), 0);
    t.other_cases.assign(t.mutants.size(), 0);
    std::string compiler = PROBLEMSET_CXX;
    std::error_code ec;
    fs::path driver = fs::canonical(compiler, ec);
    std::vector<std::string> build = {rules, t.program, PROBLEMSET_CXX_FLAGS, PROBLEMSET_LINK_FLAGS,
                                      program_hash(ec ? compiler : driver.string())};
    if (fs::is_directory(ctx_.headers))
        for (auto &e : fs::directory_iterator(ctx_.headers))
            if (e.is_regular_file()) build.push_back(e.path().filename().string() + " " + program_hash(e.path().string()));
    std::string made = RunCache::key_of(build);
    const Problem &p = *t.p;
    std::vector<std::string> on = {rules, t.file, std::to_string(static_cast<int>(t.part)), made, source,
                                   std::to_string(time_limit_of(p)), std::to_string(overrun),
                                   std::to_string(min_output_cap), std::to_string(max_output_cap)};
    if (t.part == Part::solution && !p.output_validator.empty()) {
        on.push_back(program_hash(ctx_.tool(p.output_validator)));
        for (auto &f : p.output_validator_files)
            if (fs::path(f).extension() == ".cpp") on.push_back(f + " " + program_hash(ctx_.tool(fs::path(f).stem().string())));
    }
    if (t.part == Part::judge) {
        on.push_back(p.judge.run_as);
        for (auto &f : p.judge.files) on.push_back(f.first + " " + f.second);
    }
    if (t.part == Part::validator)
        for (auto &other : p.programs())
            if (other != t.program) on.push_back(other + " " + program_hash(ctx_.tool(other)));
    t.judged_on = RunCache::key_of(on);
    std::vector<std::string> cases;
    for (auto &c : *t.cases) cases.push_back(c.hash);
    t.all_cases = RunCache::key_of(cases);
    for (auto &m : t.mutants) t.keys.push_back(RunCache::key_of({rules, "mutant", t.file, made, m.source}));
}

// The target's original compiled as its mutants are: it must build and pass every case
// (check_original), or the mutants' kills would mean nothing.
void Analysis::prepare(Target &t) {
    std::string source = read_file(t.p->dir + "/" + t.program + ".cpp");
    std::string why;
    t.original_bin = compile(t, folder_of(t) + "/original", source, &why);
    if (t.original_bin.empty()) throw UsageError(t.file + " does not compile: " + why);
    t.original_hash = hash_of(read_file(t.original_bin));
}

const Fate fates[] = {Fate::not_compiled, Fate::killed, Fate::equivalent, Fate::unresolved, Fate::live};

// A kept result that still holds: one that did not compile, whatever it would be judged on; a
// kill while the original and the programs of its judging are the same and the case that
// killed it is there unchanged; a survivor only while every case and the stress inputs are.
bool Analysis::take(Target &t, size_t m) {
    std::string data;
    if (!ctx_.cache->take_record("mutant", t.keys[m], data)) return false;
    try {
        json r = json::parse(data);
        int f = r.at("fate").get<int>();
        if (f < 0 || f > static_cast<int>(Fate::live)) return false;
        Outcome o;
        o.fate = fates[f];
        o.how = r.at("how").get<std::string>();
        if (o.fate != Fate::not_compiled && r.at("judged_on").get<std::string>() != t.judged_on) return false;
        if (o.fate == Fate::killed) {
            o.killer = r.at("killer").get<std::string>();
            std::string hash = r.at("killer_hash").get<std::string>();
            auto &cases = *t.cases;
            auto it = std::find_if(cases.begin(), cases.end(), [&](const Case &c) { return c.name == o.killer; });
            if (it == cases.end() || it->hash != hash) return false;
            ++t.kills[it - cases.begin()];  // it still orders the cases for the mutants that run
        }
        if (o.fate >= Fate::equivalent) {
            if (r.at("cases").get<std::string>() != t.all_cases || r.at("stress").get<std::string>() != t.data->stress_key)
                return false;
            o.input = r.at("input").get<std::string>();
            o.difference = r.at("difference").get<std::string>();
            o.hinted = r.at("hinted").get<bool>();
            o.hint = r.at("hint");
        }
        t.outcomes[m] = o;
        t.kept[m] = 1;
        t.other_cases[m] = r.at("cases").get<std::string>() != t.all_cases;
        return true;
    } catch (const json::exception &) {  // an entry of ours in another shape: made again
        return false;
    }
}

void Analysis::keep(const Target &t, size_t m) {
    const Outcome &o = t.outcomes[m];
    json r = {{"fate", static_cast<int>(o.fate)}, {"how", o.how}, {"judged_on", t.judged_on}, {"cases", t.all_cases}};
    if (o.fate == Fate::killed) {
        auto &cases = *t.cases;
        auto it = std::find_if(cases.begin(), cases.end(), [&](const Case &c) { return c.name == o.killer; });
        if (it == cases.end()) return;
        r["killer"] = o.killer;
        r["killer_hash"] = it->hash;
    }
    if (o.fate >= Fate::equivalent) {
        r["stress"] = t.data->stress_key;
        r["input"] = o.input;
        r["difference"] = o.difference;
        r["hinted"] = o.hinted;
        r["hint"] = o.hint;
    }
    ctx_.cache->keep_record("mutant", t.keys[m], r.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The original on case i, in a folder of the case's own so that the cases run side by side.
void Analysis::check_original(Target &t, size_t i) {
    const Case &c = (*t.cases)[i];
    std::string dir = folder_of(t) + "/original-" + std::to_string(i);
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

void print_input(const std::string &input, FILE *out = stdout) {
    auto lines = split_lines(input);
    const size_t shown = 20;
    for (size_t i = 0; i < lines.size() && i < shown; ++i) std::fprintf(out, "      %s\n", shorten(lines[i], 200).c_str());
    if (lines.size() > shown) std::fprintf(out, "      ... (%zu lines in all)\n", lines.size());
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

// git, found on PATH as a shell finds it: problemset starts no shell.
std::string git_program() {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = (end > at ? dirs.substr(at, end - at) : ".") + "/git";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    throw UsageError("--changed-since needs git, and there is none on PATH");
}

std::vector<std::string> nul_separated(const std::string &text) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// With --changed-since REV, the sources whose mutants all run: every file changed since REV in
// the set's git clone (committed or not, and new ones git does not ignore) takes whole
// - a solution's, judge's or output validator's own source: that source;
// - any other file of a problem folder that makes or judges its data (the plan, problem.yaml,
//   the tests' files, the generators, the input validator, the first solution, which writes
//   every answer, the judge and the output validator, a header): every source of the problem;
// - a shared header (include/): every source of the set.
// A submission's source, the statement and the folder's CMakeLists.txt take none.
void Analysis::changed_since() {
    const std::string &rev = ctx_.opt.changed_since;
    auto git = [&](std::vector<std::string> args) {
        RunRequest r;
        r.path = git_program();
        r.args = std::move(args);
        r.cwd = ctx_.source;
        r.timeout = ctx_.opt.timeout;
        r.max_output = max_output_cap;
        return run_process(r);
    };
    if (git({"rev-parse", "--verify", "--quiet", rev + "^{commit}"}).status != 0)
        throw UsageError("--changed-since " + rev + ": no such commit in the git clone of " + ctx_.source);
    RunResult diff = git({"diff", "--name-only", "--relative", "-z", rev, "--"});
    RunResult added = git({"ls-files", "-z", "--others", "--exclude-standard"});
    if (diff.status != 0 || added.status != 0)
        throw UsageError("git cannot list what changed since " + rev + " in " + ctx_.source + ": " +
                         first_line(diff.status != 0 ? diff.err : added.err));
    std::vector<std::string> changed = nul_separated(diff.out), more = nul_separated(added.out);
    changed.insert(changed.end(), more.begin(), more.end());
    auto starts = [](const std::string &path, const std::string &folder) { return path.rfind(folder + "/", 0) == 0; };
    for (auto &path : changed) {
        bool everything = starts(path, "include");
        for (auto &t : targets_) {
            std::string folder = fs::path(t.p->dir).lexically_relative(ctx_.source).string();
            if (everything) t.whole = true;
            if (!starts(path, folder)) continue;
            std::string rest = path.substr(folder.size() + 1);
            const Problem &p = *t.p;
            bool program = false, data = rest == p.first() + ".cpp" || rest == p.validator + ".cpp" ||
                                          rest == p.output_validator + ".cpp" || rest == p.judge.program + ".cpp";
            for (auto &g : p.generators) data |= rest == g + ".cpp";
            for (auto &f : p.output_validator_files) data |= rest == f;
            for (auto &other : p.programs()) program |= rest == other + ".cpp";
            bool aside = starts(rest, "statement") || rest == "CMakeLists.txt" || (!data && fs::path(rest).extension() == ".cpp");
            if (rest == t.program + ".cpp" || data || (!program && !aside)) t.whole = true;
        }
    }
    for (auto &t : targets_)
        if (t.whole) whole_.push_back(t.file);
}

const int schema = 1;

// The table and the survivors, from the JSON of a run or of shards merged.
void print_results(const json &j, FILE *out = stdout) {
    std::vector<std::string> names, files;
    for (auto &src : j["sources"]) {
        names.push_back(src["problem"]);
        files.push_back(src["file"]);
    }
    int name_width = column_width(names, "problem"), file_width = column_width(files, "source");
    std::fprintf(out, "%-*s %-*s %7s %9s %7s %10s %10s %5s %5s\n", name_width, "problem", file_width, "source", "mutants",
                "not built", "killed", "equivalent", "unresolved", "live", "kept");
    for (auto &src : j["sources"])
        std::fprintf(out, "%-*s %-*s %7ld %9ld %7ld %10ld %10ld %5ld %5ld\n", name_width, src["problem"].get<std::string>().c_str(),
                    file_width, src["file"].get<std::string>().c_str(), src["mutants"].get<long>(),
                    src["not_compiled"].get<long>(), src["killed"].get<long>(), src["equivalent"].get<long>(),
                    src["unresolved"].get<long>(), src["live"].get<long>(), src["kept"].get<long>());
    for (const char *f : {"live", "unresolved"}) {
        bool header = false;
        for (auto &s : j["survivors"]) {
            if (s["fate"] != f) continue;
            if (!header)
                std::fprintf(out, "\n%s\n", std::string(f) == "live" ? "live: the tests pass these, and an input tells them apart"
                                                               : "unresolved: the tests pass these, and nothing told them apart");
            header = true;
            std::fprintf(out, "  %s:%ld: %s  [%s]\n", s["file"].get<std::string>().c_str(), s["line"].get<long>(),
                        s["change"].get<std::string>().c_str(), s["id"].get<std::string>().c_str());
            if (s.contains("nearest_limit")) {
                const json &h = s["nearest_limit"];
                std::fprintf(out, "    nearest limit: %s %s end %lld; inputs toward it: %s\n", h["limit"].get<std::string>().c_str(),
                            h["end"].get<std::string>().c_str(), h["bound"].get<long long>(),
                            h["generator"].get<std::string>().c_str());
            }
            if (std::string(f) == "live") {
                std::fprintf(out, "    input:\n");
                print_input(s["input"].get<std::string>(), out);
                std::fprintf(out, "    %s\n    replay: %s\n", s["difference"].get<std::string>().c_str(),
                            s["replay"].get<std::string>().c_str());
            }
        }
    }
    long total = j["mutants"], runs = j["programs_run"], kept = j["kept"];
    double seconds = j["seconds"];
    std::fprintf(out, "\n%ld mutants, %ld programs run, %ld results kept, in %.1f s: %.1f mutants per second\n", total, runs, kept,
                seconds, seconds > 0 ? total / seconds : 0.0);
    std::fflush(out);
}

json Analysis::results(double seconds, size_t distinct) {
    json j = {{"command", "mutants"}, {"schema", schema}, {"sources", json::array()}, {"survivors", json::array()},
              {"results", json::array()}};
    size_t total = 0, live = 0;
    std::vector<std::string> run;  // what the run is of: the same for every shard of it
    for (auto &t : targets_) {
        size_t n[6] = {0, 0, 0, 0, 0, 0}, kept = 0;
        for (size_t m = 0; m < t.mutants.size(); ++m) {
            ++n[static_cast<int>(t.outcomes[m].fate)];
            kept += t.kept[m];
        }
        size_t mine = t.mutants.size() - n[5];
        total += mine;
        live += n[4];
        run.insert(run.end(), {t.file, t.judged_on, t.all_cases, t.data->stress_key, std::to_string(t.mutants.size())});
        j["sources"].push_back({{"problem", t.p->name},
                                {"file", t.file},
                                {"part", t.part == Part::solution ? "solution" : t.part == Part::judge ? "judge" : "output validator"},
                                {"mutants", mine},
                                {"all_mutants", t.mutants.size()},
                                {"not_compiled", n[0]},
                                {"killed", n[1]},
                                {"equivalent", n[2]},
                                {"unresolved", n[3]},
                                {"live", n[4]},
                                {"kept", kept}});
        for (size_t m = 0; m < t.mutants.size(); ++m)
            if (t.outcomes[m].fate != Fate::outside) j["results"].push_back({{"id", t.id(m)}, {"fate", fate_name(t.outcomes[m].fate)}});
    }
    for (Fate f : {Fate::live, Fate::unresolved})
        for (auto &t : targets_)
            for (size_t m = 0; m < t.mutants.size(); ++m) {
                const Outcome &o = t.outcomes[m];
                if (o.fate != f) continue;
                json s = {{"id", t.id(m)}, {"file", t.file}, {"line", t.mutants[m].line}, {"operator", t.mutants[m].op},
                          {"change", t.mutants[m].change}, {"fate", fate_name(f)}, {"replay", replay_command(t.id(m))}};
                if (o.hinted && !o.hint.is_null()) s["nearest_limit"] = o.hint;
                if (f == Fate::live) {
                    s["input"] = o.input;
                    s["difference"] = o.difference;
                }
                j["survivors"].push_back(s);
            }
    j["run"] = RunCache::key_of(run);
    j["mutants"] = total;
    j["live"] = live;
    j["programs_run"] = distinct;
    j["kept"] = kept_;
    if (ctx_.opt.shard_of) j["shard"] = {{"at", ctx_.opt.shard_at}, {"of", ctx_.opt.shard_of}};
    if (!ctx_.opt.changed_since.empty()) j["changed_since"] = {{"revision", ctx_.opt.changed_since}, {"whole", whole_}};
    j["seconds"] = seconds;
    return j;
}

int Analysis::run() {
    auto start = std::chrono::steady_clock::now();
    scratch_ = aside(ctx_.opt.out + "/.mutants");
    load();
    parallel_for(targets_.size(), ctx_.opt.jobs, [&](size_t i) { enumerate(targets_[i]); }, ctx_.opt.progress, "mutants");
    if (!ctx_.opt.changed_since.empty()) changed_since();
    std::vector<std::pair<size_t, size_t>> all;  // this run's share
    for (size_t i = 0; i < targets_.size(); ++i)
        for (size_t m = 0; m < targets_[i].mutants.size(); ++m)
            if (in_shard(targets_[i], m, ctx_.opt)) all.push_back({i, m});
            else targets_[i].outcomes[m].fate = Fate::outside;
    std::vector<char> kept(all.size(), 0);
    parallel_for(all.size(), ctx_.opt.jobs, [&](size_t k) { kept[k] = take(targets_[all[k].first], all[k].second); },
                 ctx_.opt.progress, "kept results");
    std::vector<std::pair<size_t, size_t>> fresh;  // the mutants whose results must be made
    std::set<size_t> opened;                       // and their targets
    for (size_t k = 0; k < all.size(); ++k)
        if (kept[k]) {
            ++kept_;
            // Kills kept from other cases stand, but the original must pass the cases it has now.
            if (targets_[all[k].first].other_cases[all[k].second]) opened.insert(all[k].first);
        } else {
            fresh.push_back(all[k]);
            opened.insert(all[k].first);
        }
    // Only an original whose mutants run is built and checked on its cases.
    std::vector<size_t> originals_of(opened.begin(), opened.end());
    parallel_for(originals_of.size(), ctx_.opt.jobs, [&](size_t i) { prepare(targets_[originals_of[i]]); }, ctx_.opt.progress,
                 "originals");
    // Every case of every original at once: one slow original does not hold the others up.
    std::vector<std::pair<size_t, size_t>> originals;
    for (size_t i : originals_of)
        for (size_t c = 0; c < targets_[i].cases->size(); ++c) originals.push_back({i, c});
    parallel_for(originals.size(), ctx_.opt.jobs, [&](size_t k) { check_original(targets_[originals[k].first], originals[k].second); },
                 ctx_.opt.progress, "originals on their cases");
    for (size_t i : originals_of) targets_[i].checked = true;

    // Every mutant built once; mutants of one source that make the same program share its runs.
    std::vector<char> clean(fresh.size(), 0);
    parallel_for(fresh.size(), ctx_.opt.jobs, [&](size_t k) {
        Target &t = targets_[fresh[k].first];
        size_t m = fresh[k].second;
        std::string dir = folder_of(t) + "/" + std::to_string(m + 1);
        bool ok = false;
        t.bins[m] = compile(t, dir, t.mutants[m].source, nullptr, &ok);
        clean[k] = ok;
        if (!t.bins[m].empty()) t.hashes[m] = hash_of(read_file(t.bins[m]));
        std::string().swap(t.mutants[m].source);  // a smaller process forks faster
    }, ctx_.opt.progress, "compiling mutants");

    std::vector<std::pair<size_t, size_t>> runs;  // the first mutant of each distinct program
    std::map<std::pair<size_t, std::string>, size_t> first;
    for (auto &tm : fresh) {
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
    for (size_t k = 0; k < fresh.size(); ++k) {
        Target &t = targets_[fresh[k].first];
        size_t m = fresh[k].second;
        if (!t.bins[m].empty()) t.outcomes[m] = t.outcomes[first[{fresh[k].first, t.hashes[m]}]];
        Outcome &o = t.outcomes[m];
        if (o.fate == Fate::unresolved && t.part == Part::solution) {
            o.hint = hint(t, m);
            o.hinted = true;
        }
        // A compiler stopped from outside says nothing of the source: made again next time.
        if (o.fate != Fate::not_compiled || clean[k]) keep(t, m);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    json j = results(seconds, runs.size());
    print_results(j);
    if (ctx_.opt.shard_of || !ctx_.opt.changed_since.empty()) {
        if (!ctx_.opt.changed_since.empty()) {
            std::string whole;
            for (auto &w : whole_) whole += (whole.empty() ? "" : ", ") + w;
            std::printf("changed since %s: taken whole: %s\n", ctx_.opt.changed_since.c_str(), whole.empty() ? "none" : whole.c_str());
        }
        if (ctx_.opt.shard_of)
            std::printf("shard %u of %u: the mutants whose id hashes to it%s\n", ctx_.opt.shard_at, ctx_.opt.shard_of,
                        ctx_.opt.changed_since.empty() ? "; the other shards cover the rest" : ", of the sources not taken whole");
        else
            std::printf("the mutants of the other sources are not run\n");
    }
    std::fflush(stdout);
    // Kept in the output folder too, for problemset report.
    std::string kept_file = ctx_.opt.out + "/.mutants.json";
    write_output(ctx_.opt.out, kept_file, [&] {
        write_atomic(kept_file, j.dump(1, ' ', false, json::error_handler_t::replace) + "\n");
    });
    write_json(ctx_.opt.json, j);
    if (ctx_.opt.keep) std::printf("mutants kept in %s\n", scratch_.c_str());
    std::fflush(stdout);
    return j["live"].get<size_t>() ? 1 : 0;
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
    enumerate(*t);
    prepare(*t);
    for (size_t i = 0; i < t->cases->size(); ++i) check_original(*t, i);
    t->checked = true;
    size_t m = t->mutants.size();
    for (size_t i = 0; i < t->mutants.size(); ++i)
        if (t->mutants[i].line == line && t->nth[i] == nth) m = i;
    if (m == t->mutants.size()) throw UsageError(file + " has no mutant " + id.substr(c1 + 1) + " (LINE:N, N from 1)");
    std::printf("%s  [%s]\n", describe(t->file, t->mutants[m]).c_str(), id.c_str());
    std::string why;
    t->bins[m] = compile(*t, folder_of(*t) + "/mutant", t->mutants[m].source, &why);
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

// The shards of one run (--json of each) as the whole run: refused unless they are every shard
// of one run, each once, of one set and its data, with each mutant in one of them.
int merge_checked(const std::vector<std::string> &files, const std::string &json_out) {
    struct Shard {
        std::string file;
        json j;
        unsigned at = 1, of = 1;
    };
    std::vector<Shard> shards;
    for (auto &f : files) {
        Shard s;
        s.file = f;
        std::string text;
        try {
            text = read_file(f);
        } catch (const std::exception &) {
            throw UsageError(f + " cannot be read");
        }
        s.j = json::parse(text, nullptr, false);
        if (!s.j.is_object() || s.j.value("command", json()) != "mutants")
            throw UsageError(f + " is not the JSON of a problemset mutants run");
        try {
            if (s.j.value("schema", 0) != schema)
                throw UsageError(f + " is of schema " + std::to_string(s.j.value("schema", 0)) + ", not " + std::to_string(schema) +
                                 ": made by another problemset");
            if (s.j.contains("changed_since"))
                throw UsageError(f + " ran with --changed-since, whose changed sources every shard runs whole");
            if (s.j.contains("shard")) {
                s.at = s.j["shard"].at("at").get<unsigned>();
                s.of = s.j["shard"].at("of").get<unsigned>();
            }
            for (auto &src : s.j.at("sources")) src.at("file").get<std::string>(), src.at("all_mutants").get<long>();
            for (auto &r : s.j.at("results")) r.at("id").get<std::string>();
            s.j.at("run").get<std::string>();
        } catch (const json::exception &) {
            throw UsageError(f + " is not the JSON of a problemset mutants run");
        }
        shards.push_back(std::move(s));
    }
    const Shard &one = shards.front();
    std::map<unsigned, std::string> seen;
    std::map<std::string, std::string> holder;  // mutant id -> its shard's file
    for (auto &s : shards) {
        if (s.j["run"] != one.j["run"])
            throw UsageError(s.file + " is of another run than " + one.file + ": its set, data or build differ");
        if (s.of != one.of)
            throw UsageError(s.file + " is shard " + std::to_string(s.at) + " of " + std::to_string(s.of) + ", " + one.file +
                             " of " + std::to_string(one.of));
        const json &a = s.j["sources"], &b = one.j["sources"];
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            if (i >= a.size() || i >= b.size() || a[i]["file"] != b[i]["file"])
                throw UsageError(s.file + " and " + one.file + " are of different sources");
            if (a[i]["all_mutants"] != b[i]["all_mutants"])
                throw UsageError(s.file + " counts " + a[i]["all_mutants"].dump() + " mutants of " + a[i]["file"].get<std::string>() +
                                 ", " + one.file + " " + b[i]["all_mutants"].dump());
        }
        if (!seen.emplace(s.at, s.file).second)
            throw UsageError("shard " + std::to_string(s.at) + " of " + std::to_string(s.of) + " is given twice: " + seen[s.at] +
                             " and " + s.file);
        for (auto &r : s.j["results"]) {
            std::string id = r["id"];
            auto in = holder.emplace(id, s.file);
            if (!in.second) throw UsageError("mutant " + id + " is in " + in.first->second + " and in " + s.file);
        }
    }
    for (unsigned k = 1; k <= one.of; ++k)
        if (!seen.count(k)) throw UsageError("shard " + std::to_string(k) + " of " + std::to_string(one.of) + " is missing");

    json m = {{"command", "mutants"}, {"schema", schema}, {"run", one.j["run"]}, {"sources", one.j["sources"]},
              {"survivors", json::array()}, {"results", json::array()}};
    long live = 0, runs = 0, kept = 0, total = 0;
    double seconds = 0;
    for (auto &src : m["sources"])
        for (const char *k : {"mutants", "not_compiled", "killed", "equivalent", "unresolved", "live", "kept"}) src[k] = 0;
    for (auto &s : shards) {
        for (size_t i = 0; i < m["sources"].size(); ++i)
            for (const char *k : {"mutants", "not_compiled", "killed", "equivalent", "unresolved", "live", "kept"})
                m["sources"][i][k] = m["sources"][i][k].get<long>() + s.j["sources"][i].value(k, 0L);
        for (auto &r : s.j["results"]) m["results"].push_back(r);
        for (auto &r : s.j.value("survivors", json::array())) m["survivors"].push_back(r);
        live += s.j.value("live", 0L);
        runs += s.j.value("programs_run", 0L);
        kept += s.j.value("kept", 0L);
        seconds = std::max(seconds, s.j.value("seconds", 0.0));
    }
    for (auto &src : m["sources"]) {
        if (src["mutants"] != src["all_mutants"])
            throw UsageError("the shards hold " + src["mutants"].dump() + " of the " + src["all_mutants"].dump() + " mutants of " +
                             src["file"].get<std::string>());
        total += src["mutants"].get<long>();
    }
    // Live ones first, then unresolved, each in the order of the sources as one run lists them.
    std::map<std::string, size_t> order;
    for (auto &src : m["sources"]) order.emplace(src["file"].get<std::string>(), order.size());
    std::vector<json> survivors(m["survivors"].begin(), m["survivors"].end());
    std::stable_sort(survivors.begin(), survivors.end(), [&](const json &a, const json &b) {
        auto key = [&](const json &x) {
            return std::make_tuple(x.value("fate", "") != "live", order[x.value("file", "")], x.value("line", 0L));
        };
        return key(a) < key(b);
    });
    m["survivors"] = survivors;
    m["mutants"] = total;
    m["live"] = live;
    m["programs_run"] = runs;
    m["kept"] = kept;
    m["seconds"] = seconds;
    m["merged"] = {{"shards", one.of}, {"files", files}};
    // Printed once where nothing reads it, so that a shard's odd survivor is refused before
    // any line is printed.
    std::unique_ptr<FILE, int (*)(FILE *)> sink(std::fopen("/dev/null", "w"), std::fclose);
    try {
        if (!sink) throw std::runtime_error("cannot open /dev/null");
        print_results(m, sink.get());
    } catch (const json::exception &) {
        throw UsageError("the shards' survivors are not those of a problemset mutants run");
    }
    print_results(m);
    std::printf("%u shards of one run merged; the longest took %.1f s\n", one.of, seconds);
    std::fflush(stdout);
    write_json(json_out, m);
    return live ? 1 : 0;
}

int merge_shards(const std::vector<std::string> &files, const std::string &json_out) {
    try {
        return merge_checked(files, json_out);
    } catch (const json::exception &) {  // a value of the wrong type: nothing was printed yet
        throw UsageError("the shards are not JSON files of problemset mutants runs");
    }
}

}  // namespace

int run_mutants(const Context &ctx) {
    if (!ctx.opt.merge.empty()) return merge_shards(ctx.opt.merge, ctx.opt.json);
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
