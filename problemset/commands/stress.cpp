// `problemset stress`: the solutions of each problem that has several, on random inputs from
// its plan's generator, until the time is up. A mismatch is shrunk without knowing the problem:
// fewer cases from the generator, then fewer lines, then simpler tokens, keeping only inputs
// that the validator accepts and on which the solutions still differ.
#include "commands/commands.h"
#include "judging/judging.h"
#include "out/output.h"
#include "commands/stress.h"
#include "run/pool.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::vector<std::string> tokens_of(const std::string &line) {
    std::vector<std::string> t;
    std::istringstream in(line);
    for (std::string w; in >> w;) t.push_back(w);
    return t;
}

namespace {

bool integer(const std::string &t, long long &v) {
    if (t.empty() || t.size() > 18) return false;
    size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size() || t.find_first_not_of("0123456789", i) != std::string::npos) return false;
    v = std::stoll(t);
    return true;
}

// Simpler forms of one token: smaller numbers, or its characters made blank one at a time.
std::vector<std::string> simpler(const std::string &t, const std::string &blank) {
    std::vector<std::string> s;
    long long v;
    if (integer(t, v)) {
        // Toward 0, and shorter numbers: the last digit kept, or the first.
        std::string digits = std::to_string(v < 0 ? -v : v);
        long long tail = digits.size() > 1 ? std::stoll(digits.substr(1)) * (v < 0 ? -1 : 1) : 0;
        for (long long x : {0LL, 1LL, tail, v / 10, v / 2, v > 0 ? v - 1 : v + 1, -v})
            if (x != v && (x < 0 ? -x : x) <= (v < 0 ? -v : v) && !(x == -v && v > 0)) s.push_back(std::to_string(x));
    } else if (!blank.empty()) {
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] != blank[0]) {
                std::string c = t;
                c[i] = blank[0];
                s.push_back(c);
            }
    }
    return s;
}

std::string join_lines(const std::vector<std::string> &lines) {
    std::string s;
    for (auto &l : lines) s += l + "\n";
    return s;
}

}  // namespace

RunRequest generator_request(const Context &ctx, const Problem &p, const std::vector<std::string> &cmd) {
    return with_limits(ctx.request(cmd[0], "", {cmd.begin() + 1, cmd.end()}),
                       limits_for(RunKind::generator, time_limit_of(p), ctx.opt.timeout));
}

std::vector<std::string> stress_command(const Problem &p, uint64_t seed, long count) {
    return with_seed(p.stress.command, seed, count);
}

std::vector<std::string> with_seed(std::vector<std::string> cmd, uint64_t seed, long count) {
    for (auto &w : cmd) {
        for (size_t at; (at = w.find("{seed}")) != std::string::npos;) w.replace(at, 6, std::to_string(seed));
        for (size_t at; (at = w.find("{count}")) != std::string::npos;) w.replace(at, 7, std::to_string(count));
    }
    return cmd;
}

std::string shrink_input(const Context &ctx, const Problem &p, const std::string &input, uint64_t seed, long count,
                         const std::function<bool(const std::string &)> &differs) {
    auto valid = [&](const std::string &in) {
        RunRequest v = with_limits(ctx.request(p.validator, in), limits_for(RunKind::validator, time_limit_of(p), ctx.opt.timeout));
        return ctx.run(v).result.status == validator_accepts;
    };
    auto keeps = [&](const std::string &in) { return valid(in) && differs(in); };
    std::string best = input;
    // Fewer cases from the generator itself: the smallest count, under the round's seed or one
    // of a few seeds drawn from it, that still shows it.
    if (!p.stress.command.empty()) {
        bool found = false;
        for (long c = 1; c < count && !found; c = c * 2 > count ? count : c * 2)
            for (uint64_t k = 0; k < 64 && !found; ++k) {
                auto cmd = stress_command(p, k ? mix(seed + k) : seed, c);
                RunResult g = ctx.run(generator_request(ctx, p, cmd)).result;
                if (g.status == 0 && keeps(g.out)) {
                    best = g.out;
                    found = true;
                }
            }
    }
    // Fewer lines: drop runs of lines, halving their length.
    std::vector<std::string> lines = split_lines(best);
    for (size_t chunk = lines.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at + chunk <= lines.size() && lines.size() > 1;) {
            std::vector<std::string> fewer(lines.begin(), lines.begin() + static_cast<long>(at));
            fewer.insert(fewer.end(), lines.begin() + static_cast<long>(at + chunk), lines.end());
            if (keeps(join_lines(fewer))) lines = fewer;
            else at += chunk;
        }
        if (chunk == 1) break;
    }
    // Simpler tokens, one at a time, until none helps.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t li = 0; li < lines.size(); ++li) {
            auto words = tokens_of(lines[li]);
            for (size_t wi = 0; wi < words.size(); ++wi)
                for (auto &s : simpler(words[wi], p.stress.blank)) {
                    auto w = words;
                    w[wi] = s;
                    std::string line;
                    for (size_t k = 0; k < w.size(); ++k) line += (k ? " " : "") + w[k];
                    auto candidate = lines;
                    candidate[li] = line;
                    if (keeps(join_lines(candidate))) {
                        lines = candidate;
                        words = w;
                        changed = true;
                        break;
                    }
                }
        }
    }
    std::string shrunk = join_lines(lines);
    return keeps(shrunk) ? shrunk : best;
}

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

}  // namespace

int run_stress(const Context &ctx) {
    std::vector<const Problem *> pairs;
    for (auto &p : ctx.problems)
        if (p.solutions.size() > 1 && !p.stress.command.empty()) pairs.push_back(&p);
    if (pairs.empty()) throw UsageError("stress needs a problem with two solutions and a stress plan");
    std::printf("seed %llu\n", static_cast<unsigned long long>(ctx.opt.seed));
    std::fflush(stdout);

    auto start = std::chrono::steady_clock::now();
    auto over = [&](long round) {
        if (ctx.opt.rounds >= 0) return round >= ctx.opt.rounds;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= ctx.opt.seconds;
    };
    std::atomic<long> next{0};
    std::atomic<long> first_bad{-1};  // lowest mismatching round so far, -1 for none
    std::mutex mu;
    Mismatch found;
    std::vector<long> rounds(pairs.size(), 0), cases(pairs.size(), 0);
    std::string failure;
    auto worker = [&](size_t) {
        for (;;) {
            long r = next++;
            long bad = first_bad;
            if ((bad >= 0 && r > bad) || over(r)) return;
            size_t which = static_cast<size_t>(r) % pairs.size();
            const Problem &p = *pairs[which];
            // Each round's input depends on the seed and the round alone, never on timing.
            uint64_t seed = mix(ctx.opt.seed ^ mix(static_cast<uint64_t>(r)));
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
            ++rounds[which];
            cases[which] += p.stress.count;
            if (d && (found.round < 0 || r < found.round)) {
                found = {&p, r, seed, g.out};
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

    nlohmann::json j = {{"command", "stress"}, {"seed", ctx.opt.seed}, {"problems", nlohmann::json::array()}};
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
                    static_cast<unsigned long long>(ctx.opt.seed), found.round + 1);
        j["mismatch"] = {{"problem", p.name}, {"round", found.round}, {"input", input}, {"outputs", outs}};
    } else {
        std::printf("ok: no mismatch\n");
    }
    std::fflush(stdout);
    write_json(ctx.opt.json, j);
    return found.problem ? 1 : 0;
}
