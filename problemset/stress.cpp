// `problemset stress`: the two solutions of a problem on random inputs until the time is up;
// a mismatch is shrunk to the smallest input that still shows it.
#include "commands.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

// Holds the mismatch of the lowest round found so far and, after `shrink`, its smallest input with
// both outputs and endings. A null `problem` means no mismatch, which also decides the exit status
// of `run_stress`.
struct Mismatch {
    const Problem *problem = nullptr;
    long round = -1;
    std::string input, out1, out2, end1, end2;
};

// Output bytes and ending must both agree, so two solutions that fail alike with equal output
// count as agreeing. `m` may be null when only the answer matters; it is written only on a
// mismatch, and its `problem` and `round` are left to the caller.
bool differ(const Context &ctx, const Problem &p, const std::string &input, Mismatch *m) {
    RunResult a = ctx.run(p.first, input), b = ctx.run(p.second, input);
    bool d = a.out != b.out || a.ending() != b.ending();
    if (d && m) {
        m->input = input;
        m->out1 = a.out;
        m->out2 = b.out;
        m->end1 = a.ending();
        m->end2 = b.ending();
    }
    return d;
}

// Fewer cases first (drop chunks, halving their size), then simpler cases one by one.
void shrink(const Context &ctx, const Problem &p, std::vector<std::string> cases, Mismatch &m) {
    // With eight cases of which only the sixth shows the mismatch, chunk 4 drops the first four,
    // chunk 2 drops the last two, and chunk 1 drops the one before it, leaving a single case.
    for (size_t chunk = cases.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at + chunk <= cases.size() && cases.size() > 1;) {
            std::vector<std::string> fewer(cases.begin(), cases.begin() + static_cast<long>(at));
            fewer.insert(fewer.end(), cases.begin() + static_cast<long>(at + chunk), cases.end());
            // After a successful drop `at` stays, because the following cases have moved into that
            // place.
            if (!fewer.empty() && differ(ctx, p, p.assemble(fewer), nullptr)) cases = fewer;
            else at += chunk;
        }
        if (chunk == 1) break;
    }
    // Passes repeat until no simpler form of any case keeps the mismatch. This ends only if
    // `simpler` never leads back to an earlier form.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto &c : cases)
            for (auto &s : p.simpler(c)) {
                std::string keep = c;
                c = s;
                if (differ(ctx, p, p.assemble(cases), nullptr)) {
                    changed = true;
                    // The remaining forms were made from the old case; the next pass asks for
                    // those of the new one.
                    break;
                }
                c = keep;
            }
    }
    // The trials above kept no outputs, so the final input runs once more to fill `m`.
    differ(ctx, p, p.assemble(cases), &m);
}

}  // namespace

int run_stress(const Context &ctx) {
    std::vector<const Problem *> pairs;
    for (auto *p : ctx.problems)
        if (!p->second.empty()) pairs.push_back(p);
    if (pairs.empty()) throw UsageError("stress needs a problem with two solutions (ttt, tiling, fact, power)");
    std::printf("seed %llu\n", static_cast<unsigned long long>(ctx.opt.seed));
    std::fflush(stdout);

    auto start = std::chrono::steady_clock::now();
    // A round limit, even 0, takes precedence over the time limit. Both are checked before a round
    // starts, so a running round is finished.
    auto over = [&](long round) {
        if (ctx.opt.rounds >= 0) return round >= ctx.opt.rounds;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= ctx.opt.seconds;
    };
    std::atomic<long> next{0};
    std::atomic<long> first_bad{-1};  // lowest mismatching round so far, -1 for none
    std::mutex mu;
    Mismatch found;
    std::vector<long> rounds(pairs.size(), 0), cases(pairs.size(), 0);
    auto worker = [&](size_t) {
        for (;;) {
            long r = next++;
            long bad = first_bad;
            // Rounds above a known mismatch are pointless, but lower ones still run, since one of
            // them may mismatch too and replace it.
            if ((bad >= 0 && r > bad) || over(r)) return;
            // The round number alone picks the problem: with three pairs, round 7 goes to index 1.
            size_t which = static_cast<size_t>(r) % pairs.size();
            const Problem &p = *pairs[which];
            // Each round's cases depend on the seed and the round alone, never on timing.
            Rng rng(seed_of(p.name, ctx.opt.seed) ^ static_cast<uint64_t>(r));
            std::vector<std::string> list;
            for (int i = 0; i < p.cases_per_round; ++i) list.push_back(p.random_case(rng));
            bool d = differ(ctx, p, p.assemble(list), nullptr);
            // The solutions run outside the lock; it covers the counters, `found` and the progress
            // line, which the workers share.
            std::lock_guard<std::mutex> lock(mu);
            ++rounds[which];
            cases[which] += p.cases_per_round;
            if (d && (found.round < 0 || r < found.round)) {
                found.problem = &p;
                found.round = r;
                found.input = p.assemble(list);
                first_bad = r;
            }
            if (ctx.opt.progress) {
                std::fprintf(stderr, "\rstress round %ld", r + 1);
                std::fflush(stderr);
            }
        }
    };
    // The rounds are handed out by count; `jobs` workers share them.
    parallel_for(ctx.opt.jobs, ctx.opt.jobs, worker, false, "");
    if (ctx.opt.progress) std::fprintf(stderr, "\r\033[K");

    std::string json = "{\"command\":\"stress\",\"seed\":" + std::to_string(ctx.opt.seed) + ",\"problems\":[";
    for (size_t i = 0; i < pairs.size(); ++i) {
        std::printf("%-9s %6ld rounds %8ld cases  %s = %s\n", pairs[i]->name.c_str(), rounds[i], cases[i],
                    pairs[i]->first.c_str(), pairs[i]->second.c_str());
        json += std::string(i ? "," : "") + "{\"name\":" + json_string(pairs[i]->name) + ",\"rounds\":" +
                std::to_string(rounds[i]) + ",\"cases\":" + std::to_string(cases[i]) + "}";
    }
    json += "],\"mismatch\":";
    if (found.problem) {
        const Problem &p = *found.problem;
        // `found` has only the joined input, while `shrink` needs separate cases. The seed
        // expression must stay the same as the worker's, or other cases would come out.
        Rng rng(seed_of(p.name, ctx.opt.seed) ^ static_cast<uint64_t>(found.round));
        std::vector<std::string> list;
        for (int i = 0; i < p.cases_per_round; ++i) list.push_back(p.random_case(rng));
        shrink(ctx, p, list, found);
        std::printf("MISMATCH %s in round %ld; smallest input found:\n%s", p.name.c_str(), found.round,
                    found.input.c_str());
        std::printf("%s (%s):\n%s%s (%s):\n%s", p.first.c_str(), found.end1.c_str(), found.out1.c_str(),
                    p.second.c_str(), found.end2.c_str(), found.out2.c_str());
        // Rounds count from 0, so reaching round 7 takes 8 rounds.
        std::printf("repeat with: problemset stress --seed %llu --rounds %ld\n",
                    static_cast<unsigned long long>(ctx.opt.seed), found.round + 1);
        json += "{\"problem\":" + json_string(p.name) + ",\"round\":" + std::to_string(found.round) +
                ",\"input\":" + json_string(found.input) + ",\"first\":" + json_string(found.out1) +
                ",\"second\":" + json_string(found.out2) + "}";
    } else {
        std::printf("ok: no mismatch\n");
        json += "null";
    }
    std::fflush(stdout);
    if (!ctx.opt.json.empty()) write_atomic(ctx.opt.json, json + "}\n");
    return found.problem ? 1 : 0;
}
