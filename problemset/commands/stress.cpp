// `problemset stress`: the solutions of each problem that has several, on random inputs from
// its plan's generator, until the time is up. A mismatch is shrunk without knowing the problem:
// fewer cases from the generator, then fewer lines, then simpler tokens, keeping only inputs
// that the validator accepts and on which the solutions still differ.
#include "commands/commands.h"
#include "judging/judging.h"
#include "out/output.h"
#include "mutation/inputs.h"
#include "run/pool.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

struct Mismatch {
    const Problem *problem = nullptr;
    long round = -1;
    uint64_t seed = 0;
    std::string input;
};

// The solutions' runs on one input; true when some solution differs from the first.
bool solutions_differ(const Context &ctx, const Problem &p, const std::string &input, std::vector<RunResult> *runs) {
    std::vector<RunResult> r;
    for (auto &s : p.solutions) r.push_back(ctx.run(ctx.request(s, input)).result);
    bool d = false;
    for (size_t i = 1; i < r.size(); ++i) d |= !compare_runs(r[0], r[i], p.solutions[0], p.solutions[i], true).agree();
    if (runs) *runs = r;
    return d;
}

// What the rounds found: per problem the rounds and cases run, and the first mismatch.
struct Search {
    Mismatch found;
    std::vector<long> rounds, cases;
};

// Rounds spread over the problems until the time or the rounds are up or a round mismatches;
// rounds past the first mismatch stop, so that the one reported does not depend on timing.
Search search(const Context &ctx, const std::vector<const Problem *> &pairs) {
    auto start = std::chrono::steady_clock::now();
    auto over = [&](long round) {
        if (ctx.opt.stress.rounds >= 0) return round >= ctx.opt.stress.rounds;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= ctx.opt.stress.seconds;
    };
    std::atomic<long> next{0};
    std::atomic<long> first_bad{-1};  // lowest mismatching round so far, -1 for none
    std::mutex mu;
    Search s;
    s.rounds.assign(pairs.size(), 0);
    s.cases.assign(pairs.size(), 0);
    std::string failure;
    auto worker = [&](size_t) {
        for (;;) {
            long r = next++;
            long bad = first_bad;
            if ((bad >= 0 && r > bad) || over(r)) return;
            size_t which = static_cast<size_t>(r) % pairs.size();
            const Problem &p = *pairs[which];
            // Each round's input depends on the seed and the round alone, never on timing.
            uint64_t seed = mix(ctx.opt.stress.seed ^ mix(static_cast<uint64_t>(r)));
            auto cmd = stress_command(p, seed, p.stress.count);
            RunResult g = ctx.run(generator_request(ctx, p, cmd)).result;
            if (g.status != 0) {
                std::lock_guard<std::mutex> lock(mu);
                if (failure.empty()) failure = p.name + ": " + show_command(cmd) + " ended with " + g.ending();
                first_bad = r;
                return;
            }
            bool d = solutions_differ(ctx, p, g.out, nullptr);
            std::lock_guard<std::mutex> lock(mu);
            ++s.rounds[which];
            s.cases[which] += p.stress.count;
            if (d && (s.found.round < 0 || r < s.found.round)) {
                s.found = {&p, r, seed, g.out};
                first_bad = r;
            }
            if (ctx.opt.progress) {
                std::fprintf(stderr, "\rstress round %ld", r + 1);
                std::fflush(stderr);
            }
        }
    };
    parallel_for(ctx.opt.jobs, ctx.opt.jobs, worker, false, "");
    if (ctx.opt.progress) std::fprintf(stderr, "\r\033[K");
    if (!failure.empty()) throw std::runtime_error(failure);
    return s;
}

}  // namespace

int run_stress(const Context &ctx) {
    std::vector<const Problem *> pairs;
    for (auto &p : ctx.problems)
        if (p.solutions.size() > 1 && !p.stress.command.empty()) pairs.push_back(&p);
    if (pairs.empty()) throw UsageError("stress needs a problem with two solutions and a stress plan");
    std::printf("seed %llu\n", static_cast<unsigned long long>(ctx.opt.stress.seed));
    std::fflush(stdout);

    Search found_by = search(ctx, pairs);
    const Mismatch &found = found_by.found;
    const std::vector<long> &rounds = found_by.rounds, &cases = found_by.cases;

    nlohmann::json j = {{"command", "stress"}, {"seed", ctx.opt.stress.seed}, {"problems", nlohmann::json::array()}};
    std::vector<std::string> pair_names;
    for (auto *p : pairs) pair_names.push_back(p->name);
    int width = column_width(pair_names);
    for (size_t i = 0; i < pairs.size(); ++i) {
        std::string names;
        for (auto &s : pairs[i]->solutions) names += (names.empty() ? "" : " = ") + s;
        std::printf("%-*s %6ld rounds %8ld cases  %s\n", width, pairs[i]->name.c_str(), rounds[i], cases[i], names.c_str());
        j["problems"].push_back({{"name", pairs[i]->name}, {"rounds", rounds[i]}, {"cases", cases[i]}});
    }
    j["mismatch"] = nullptr;
    if (found.problem) {
        const Problem &p = *found.problem;
        auto differs = [&](const std::string &in) { return solutions_differ(ctx, p, in, nullptr); };
        std::string input = shrink_input(ctx, p, found.input, found.seed, p.stress.count, differs);
        std::vector<RunResult> runs;
        solutions_differ(ctx, p, input, &runs);
        std::printf("MISMATCH %s in round %ld; smallest input found:\n%s", p.name.c_str(), found.round, input.c_str());
        nlohmann::json outs = nlohmann::json::object();
        for (size_t i = 0; i < runs.size(); ++i) {
            std::printf("%s (%s):\n%s", p.solutions[i].c_str(), runs[i].ending().c_str(), runs[i].out.c_str());
            outs[p.solutions[i]] = runs[i].out;
        }
        std::string only;
        for (auto &name : ctx.opt.problems) only += (only.empty() ? " --problems " : ",") + name;
        std::printf("repeat with: problemset stress%s --seed %llu --rounds %ld\n", only.c_str(),
                    static_cast<unsigned long long>(ctx.opt.stress.seed), found.round + 1);
        j["mismatch"] = {{"problem", p.name}, {"round", found.round}, {"input", input}, {"outputs", outs}};
    } else {
        std::printf("ok: no mismatch\n");
    }
    std::fflush(stdout);
    write_json(ctx.opt.json, j);
    return found.problem ? 1 : 0;
}
