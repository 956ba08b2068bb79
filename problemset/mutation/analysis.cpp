#include "mutation/analysis.h"

#include "mutation/changed.h"
#include "mutation/compile.h"
#include "mutation/inputs.h"
#include "mutation/machine_code.h"
#include "mutation/results.h"
#include "judging/judging.h"
#include "package/planning.h"
#include "run/pool.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

#include <xxhash.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>

namespace fs = std::filesystem;
using nlohmann::json;

namespace mutation {

bool in_shard(const Target &t, size_t m, const Options &o) {
    if (t.whole) return true;
    if (o.mutants.shard_of == 0) return o.mutants.changed_since.empty();
    unsigned at = o.mutants.shard_at, of = o.mutants.shard_of;
    std::string id = t.id(m);
    return XXH3_64bits(id.data(), id.size()) % of == at - 1;
}

bool needs_proof(const Outcome &o) {
    return o.fate == Fate::unresolved || o.fate == Fate::live || (o.fate == Fate::equivalent && !o.same_code);
}

Analysis::~Analysis() {
    std::error_code ec;
    if (!scratch_.empty() && !ctx_.opt.mutants.keep) fs::remove_all(scratch_, ec);
}

// `clean`: the compiler ended by itself, so a failure is the source's and may be kept.
std::string Analysis::compile(const Target &t, const std::string &dir, const std::string &text, std::string *why,
                              bool *clean, bool sanitized) {
    // The output validator starts the programs that sit next to it: the real ones.
    return mutation::compile(ctx_, dir, t.program, text, why, clean, t.part == Part::validator ? t.p : nullptr, sanitized);
}

RunResult Analysis::run_solution(const Target &t, const std::string &bin, const std::string &input) const {
    // A mutant's wall deadline without its CPU limit: the original and the mutant are told
    // apart by how they end, and each ends as the clock stops it.
    RunRequest r;
    r.path = bin;
    r.input = input;
    r.timeout = limits_for(RunKind::mutant, time_limit_of(*t.p), ctx_.opt.timeout).wall;
    r.max_output = max_output_cap;
    return run_process(r);
}

// A mutant is killed exactly when verify would reject the program: each case asks the judging
// layer, as verify does. A probe's or a judge side's fault counts as a wrong answer; the
// message of a rejection is its whole reason.
Judged Analysis::judged(Target &t, const std::string &bin, const std::string &dir, const Case &c, std::string *report) {
    const Problem &p = *t.p;
    Limits l = limits_of(RunKind::mutant, p, ctx_.opt.timeout, c.cap);
    Runner run = fresh_runner(dir);
    if (report) {
        // The sanitizers reserve terabytes of address space: the memory limit holds the peak alone.
        l.time *= sanitizer_slowdown;
        l.wall *= sanitizer_slowdown;
        run = [plain = run, bin, report](const RunRequest &req, const std::string &produced) {
            if (req.path != bin) return plain(req, produced);  // the real programs it meets
            RunRequest r = req;
            r.address_space = false;
            r.env.insert(r.env.end(), sanitizer_env.begin(), sanitizer_env.end());
            RunResult got = plain(r, produced);
            std::string said = sanitizer_report(got);
            if (report->empty()) *report = said;
            return got;
        };
    }
    auto fault = [](const std::string &why) {
        Judged j;
        j.verdict = why.empty() ? Verdict::accepted : Verdict::wrong_answer;
        j.message = why;
        return j;
    };
    if (c.probe) {
        if (c.probe->tool != t.program) return fault("");
        std::string folder = dir + "/probe";
        std::error_code ec;
        fs::remove_all(folder, ec);
        make_dirs(folder);
        RunRequest pr = probe_request(ctx_, p, *c.probe, c.input, folder, bin);
        pr.timeout = l.wall;
        pr.max_output = l.output;
        return fault(probe_fault(*c.probe, run(pr, ""), folder));
    }
    if (t.part == Part::solution) {
        RunRequest r;
        r.path = bin;
        Judged j = ::judge(ctx_, run, p, c.test, r, l, dir);
        if (j.verdict != Verdict::accepted) j.message = std::string(verdict_word(j.verdict)) + ": " + j.message;
        return j;
    }
    if (t.part == Part::judge) {
        RunRequest j = judge_request(ctx_, p, bin, t.data->judge_dir, c.output.test, c.output.out);
        j.timeout = l.wall;
        j.max_output = l.output;
        RunResult res = run(j, "");
        if (c.answer) return fault(res.status == 0 ? "" : "does not accept the answer: " + res.ending());
        return fault(judge_fault(c.output, res, "the mutant"));
    }
    // The output validator: the program at `bin`, with the real programs it starts beside it.
    Judged v = validate_output(ctx_, run, p, c.output.in, c.output.ans, c.output.out, dir, bin);
    if (c.answer) return fault(v.verdict == Verdict::accepted ? "" : "does not accept the answer: " + v.run.ending());
    return fault(validator_fault(c.output, v, "the mutant"));
}

std::string Analysis::fails(Target &t, const std::string &bin, const std::string &dir, const Case &c) {
    Judged j = judged(t, bin, dir, c);
    return j.verdict == Verdict::accepted ? "" : j.message;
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
    Agreement a = compare_runs(o, m, "the original", "the mutant", p.output_validator.empty());
    // How they end tells first; an output validator judges the mutant's output against the
    // original's where the original ends well.
    std::string d = !a.ending.empty() ? a.ending : a.output;
    if (a.agree() && !p.output_validator.empty() && o.status == 0) {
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
        o.same_code = true;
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
    Walk w = walk_cases(order.size(), RunKind::mutant, time_limit_of(*t.p), [&](size_t k) {
        const Case &c = cases[order[k]];
        Judged j = judged(t, t.bins[m], dir, c);
        if (verbose) std::printf("  %s: %s\n", c.name.c_str(), j.verdict == Verdict::accepted ? "passes" : j.message.c_str());
        // The walk keeps every case's verdict; the outputs are not needed past it.
        j.output.clear();
        j.run = RunResult();
        return j;
    });
    if (w.failing < order.size()) {
        size_t i = order[w.failing];
        ++t.kills[i];
        o.fate = Fate::killed;
        Finding f = w.ruling.finding;
        o.kind = f == Finding::past_the_limit || f == Finding::between_limits ? Kind::time
                 : cases[i].probe                                              ? Kind::probe
                                                                               : Kind::test;
        o.how = cases[i].name + ": " + w.judged.back().message;
        o.killer = cases[i].name;
        return o;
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
            o.same_code = true;
            o.how = c.how;
        }
    }
    return o;
}

void Analysis::load() {
    for (auto &p : ctx_.problems) {
        auto pd = problem_data(ctx_, p, scratch_, program_hashes_);
        auto add = [&](Part part, const std::string &program) {
            auto &only = ctx_.opt.mutants.programs;
            if (!only.empty() && std::find(only.begin(), only.end(), program) == only.end()) return;
            // The operators are C++'s: a program in another language is not mutated.
            if (fs::path(p.sources.at(program)).extension() != ".cpp") return;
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
    t.sanitizer_kills.reset(new std::atomic<long>[t.cases->size()]());
    t.cost.assign(t.cases->size(), 0);
    t.bins.assign(t.mutants.size(), "");
    t.hashes.assign(t.mutants.size(), "");
    t.outcomes.assign(t.mutants.size(), Outcome());
    t.kept.assign(t.mutants.size(), 0);
    t.other_cases.assign(t.mutants.size(), 0);
    std::string made = build_key(ctx_, t.program, program_hashes_);
    const Problem &p = *t.p;
    std::vector<std::string> on = {rules, t.file, std::to_string(static_cast<int>(t.part)), made, source,
                                   std::to_string(time_limit_of(p)), std::to_string(mutant_overrun),
                                   std::to_string(min_output_cap), std::to_string(max_output_cap)};
    if (t.part == Part::solution && !p.output_validator.empty()) {
        on.push_back(program_hashes_.of(ctx_.tool(p.output_validator)));
        for (auto &f : p.output_validator_files)
            if (fs::path(f).extension() == ".cpp") on.push_back(f + " " + program_hashes_.of(ctx_.tool(fs::path(f).stem().string())));
    }
    if (t.part == Part::judge) {
        on.push_back(p.judge.run_as);
        for (auto &f : p.judge.files) on.push_back(f.first + " " + f.second);
    }
    if (t.part == Part::validator)
        for (auto &other : p.programs())
            if (other != t.program) on.push_back(other + " " + program_hashes_.of(ctx_.tool(other)));
    t.judged_on = RunCache::key_of(on);
    std::vector<std::string> cases;
    for (auto &c : *t.cases) cases.push_back(c.hash);
    t.all_cases = RunCache::key_of(cases);
    for (auto &m : t.mutants) t.keys.push_back(RunCache::key_of({rules, "mutant", t.file, made, m.source}));
    t.sanitizer = sanitizer_key(made);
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

bool Analysis::take(Target &t, size_t m) {
    std::string data;
    if (!ctx_.cache->take_record("mutant", t.keys[m], data)) return false;
    Kept k;
    if (!kept_from(data, t.on(), &k)) return false;
    // It still orders the cases for the mutants that run.
    if (k.killer >= 0) ++(k.outcome.kind == Kind::sanitizer ? t.sanitizer_kills : t.kills)[k.killer];
    t.outcomes[m] = k.outcome;
    t.kept[m] = 1;
    if (k.unclean_known) {
        std::lock_guard<std::mutex> lock(mu_);
        if (!t.unclean_known) t.unclean = k.unclean, t.unclean_known = true;
    }
    t.other_cases[m] = k.other_cases;
    return true;
}

// The original built with the sanitizers, once per source whose survivors meet the proof.
void Analysis::prepare_sanitized(Target &t) {
    std::string why;
    t.sanitized_bin = compile(t, folder_of(t) + "/sanitized-original", t.source, &why, nullptr, true);
    if (t.sanitized_bin.empty()) t.unbuilt = why;
}

// The sanitized original on case i: clean when it passes there with no report; a case where
// it is not clean shows nothing of a mutant.
void Analysis::check_sanitized(Target &t, size_t i) {
    const Case &c = (*t.cases)[i];
    std::string dir = folder_of(t) + "/sanitized-" + std::to_string(i);
    make_dirs(dir);
    std::string report;
    Judged j = judged(t, t.sanitized_bin, dir, c, &report);
    t.unclean[i] = !report.empty() ? report : j.verdict != Verdict::accepted ? "fails: " + j.message : "";
}

Outcome Analysis::sanitize(Target &t, size_t m, const std::string &text, const Outcome &survivor, bool verbose) {
    Outcome o = survivor;
    o.sanitized = true;
    std::string dir = fs::path(t.bins[m]).parent_path().string() + "/sanitized", why;
    std::string bin = compile(t, dir, text, &why, nullptr, true);
    if (bin.empty()) {
        if (verbose) std::printf("  sanitized build: does not compile: %s\n", why.c_str());
        return o;
    }
    const std::vector<Case> &cases = *t.cases;
    // The cases where the sanitizer reported most per second first, as the plain runs order theirs.
    std::vector<size_t> order;
    for (size_t i = 0; i < cases.size(); ++i)
        if (t.unclean[i].empty()) order.push_back(i);
    auto score = [&](size_t i) { return (t.sanitizer_kills[i].load() + 1) / (t.cost[i] + 0.005); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return score(a) > score(b); });
    for (size_t i : order) {
        std::string report;
        judged(t, bin, dir, cases[i], &report);
        if (verbose) std::printf("  sanitized, %s: %s\n", cases[i].name.c_str(), report.empty() ? "no report" : report.c_str());
        if (report.empty()) continue;
        ++t.sanitizer_kills[i];
        o = Outcome();
        o.fate = Fate::killed;
        o.kind = Kind::sanitizer;
        o.before = survivor.fate;
        o.sanitized = true;
        o.how = cases[i].name + ": " + report;
        o.killer = cases[i].name;
        break;
    }
    if (!ctx_.opt.mutants.keep) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return o;
}

void Analysis::keep(const Target &t, size_t m) {
    std::string r = record_of(t.outcomes[m], t.on());
    if (!r.empty()) ctx_.cache->keep_record("mutant", t.keys[m], r);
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

json Analysis::run() {
    auto start = std::chrono::steady_clock::now();
    scratch_ = aside(ctx_.opt.out + "/.mutants");
    load();
    parallel_for(targets_.size(), ctx_.opt.jobs, [&](size_t i) { enumerate(targets_[i]); }, ctx_.opt.progress, "mutants");
    if (!ctx_.opt.mutants.changed_since.empty()) {
        std::vector<std::string> changed = changed_files(ctx_);
        for (auto &t : targets_) {
            t.whole = takes_whole(ctx_, *t.p, t.program, changed);
            if (t.whole) whole_.push_back(t.file);
        }
    }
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
    // Each outcome is kept as it is known, so that an interrupted run keeps what it finished.
    std::vector<char> clean(fresh.size(), 0), done(fresh.size(), 0);
    parallel_for(fresh.size(), ctx_.opt.jobs, [&](size_t k) {
        Target &t = targets_[fresh[k].first];
        size_t m = fresh[k].second;
        std::string dir = folder_of(t) + "/" + std::to_string(m + 1);
        bool ok = false;
        t.bins[m] = compile(t, dir, t.mutants[m].source, nullptr, &ok);
        clean[k] = ok;
        if (!t.bins[m].empty()) t.hashes[m] = hash_of(read_file(t.bins[m]));
        // A compiler stopped from outside says nothing of the source: made again next time.
        else if (ok) keep(t, m), done[k] = 1;
        std::string().swap(t.mutants[m].source);  // a smaller process forks faster
    }, ctx_.opt.progress, "compiling mutants");

    std::vector<std::pair<size_t, size_t>> runs;  // the first mutant of each distinct program
    std::map<std::pair<size_t, std::string>, std::vector<size_t>> same;  // each program's mutants, by index of fresh
    for (size_t k = 0; k < fresh.size(); ++k) {
        Target &t = targets_[fresh[k].first];
        if (t.bins[fresh[k].second].empty()) continue;
        auto &all = same[{fresh[k].first, t.hashes[fresh[k].second]}];
        if (all.empty()) runs.push_back(fresh[k]);
        all.push_back(k);
    }
    // The slowest problems first, so that their long runs do not come last on a single core.
    std::stable_sort(runs.begin(), runs.end(), [&](const std::pair<size_t, size_t> &a, const std::pair<size_t, size_t> &b) {
        return time_limit_of(*targets_[a.first].p) > time_limit_of(*targets_[b.first].p);
    });
    // A survivor is kept once the sanitizer proof has ruled on it.
    auto settle = [&](size_t k, const Outcome &o) {
        Target &t = targets_[runs[k].first];
        // An unresolved mutant of a solution is kept with its hint, once every run has ended.
        bool now = !needs_proof(o) || (o.sanitized && !(o.fate == Fate::unresolved && t.part == Part::solution));
        for (size_t f : same.at({runs[k].first, t.hashes[runs[k].second]})) {
            t.outcomes[fresh[f].second] = o;
            if (now) keep(t, fresh[f].second), done[f] = 1;
        }
    };
    parallel_for(runs.size(), ctx_.opt.jobs, [&](size_t k) { settle(k, judge(targets_[runs[k].first], runs[k].second, false)); },
                 ctx_.opt.progress, "running mutants");

    // The sanitizer proof of the survivors, after the original's sanitized runs, unless a kept
    // result made on the same cases holds where those are clean.
    std::vector<size_t> proofs;  // of runs
    std::set<size_t> proved;     // their targets
    for (size_t k = 0; k < runs.size(); ++k)
        if (needs_proof(targets_[runs[k].first].outcomes[runs[k].second])) proofs.push_back(k), proved.insert(runs[k].first);
    std::vector<size_t> sanitized_of;
    for (size_t i : proved)
        if (!targets_[i].unclean_known) sanitized_of.push_back(i);
    parallel_for(sanitized_of.size(), ctx_.opt.jobs, [&](size_t i) { prepare_sanitized(targets_[sanitized_of[i]]); },
                 ctx_.opt.progress, "sanitized originals");
    std::vector<std::pair<size_t, size_t>> sanitized;
    for (size_t i : sanitized_of) {
        Target &t = targets_[i];
        if (t.sanitized_bin.empty()) continue;
        t.unclean.assign(t.cases->size(), "");
        for (size_t c = 0; c < t.cases->size(); ++c) sanitized.push_back({i, c});
    }
    parallel_for(sanitized.size(), ctx_.opt.jobs, [&](size_t k) { check_sanitized(targets_[sanitized[k].first], sanitized[k].second); },
                 ctx_.opt.progress, "sanitized originals on their cases");
    for (size_t i : sanitized_of) targets_[i].unclean_known = !targets_[i].sanitized_bin.empty();
    // The survivors' sources again, made once per source: their copies were let go once built.
    std::vector<std::string> texts(proofs.size());
    std::vector<size_t> of_targets(proved.begin(), proved.end());
    parallel_for(of_targets.size(), ctx_.opt.jobs, [&](size_t i) {
        size_t target = of_targets[i];
        if (!targets_[target].unclean_known) return;
        std::vector<Mutant> all = make_mutants(targets_[target].source);
        for (size_t q = 0; q < proofs.size(); ++q)
            if (runs[proofs[q]].first == target) texts[q] = all[runs[proofs[q]].second].source;
    }, false, "");
    parallel_for(proofs.size(), ctx_.opt.jobs, [&](size_t q) {
        Target &t = targets_[runs[proofs[q]].first];
        size_t m = runs[proofs[q]].second;
        if (t.unclean_known) settle(proofs[q], sanitize(t, m, texts[q], t.outcomes[m], false));
        std::string().swap(texts[q]);
    }, ctx_.opt.progress, "sanitized survivors");
    for (size_t k = 0; k < fresh.size(); ++k) {
        Target &t = targets_[fresh[k].first];
        size_t m = fresh[k].second;
        Outcome &o = t.outcomes[m];
        if (o.fate == Fate::unresolved && t.part == Part::solution) {
            o.hint = hint(t, m);
            o.hinted = true;
        }
        if (!done[k] && (o.fate != Fate::not_compiled || clean[k])) keep(t, m);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return results_of(ctx_, targets_, seconds, runs.size(), kept_, whole_);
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
    std::string why, text = t->mutants[m].source;
    t->bins[m] = compile(*t, folder_of(*t) + "/mutant", text, &why);
    if (!t->bins[m].empty()) t->hashes[m] = hash_of(read_file(t->bins[m]));
    else std::printf("  does not compile: %s\n", why.c_str());
    std::fflush(stdout);
    Outcome o = judge(*t, m, true);
    if (needs_proof(o)) {
        std::printf("  %s; the sanitizer proof:\n", fate_name(o.fate));
        prepare_sanitized(*t);
        if (t->sanitized_bin.empty()) std::printf("  the sanitized original does not compile: %s\n", t->unbuilt.c_str());
        else {
            t->unclean.assign(t->cases->size(), "");
            for (size_t i = 0; i < t->cases->size(); ++i) {
                check_sanitized(*t, i);
                if (!t->unclean[i].empty())
                    std::printf("  the sanitized original is not clean on %s: %s\n", (*t->cases)[i].name.c_str(), t->unclean[i].c_str());
            }
            t->unclean_known = true;
            o = sanitize(*t, m, text, o, true);
        }
    }
    std::printf("%s%s%s%s\n", fate_name(o.fate), o.fate == Fate::killed ? std::string(" by ").append(kind_name(o.kind)).c_str() : "",
                o.how.empty() ? "" : ": ", o.how.c_str());
    if (o.fate == Fate::live) {
        std::printf("  smallest input found:\n");
        print_input(o.input);
        std::printf("  %s\n", o.difference.c_str());
    }
    if (ctx_.opt.mutants.keep) std::printf("mutant kept in %s\n", scratch_.c_str());
    std::fflush(stdout);
    return o.fate == Fate::live ? 1 : 0;
}

}  // namespace mutation
