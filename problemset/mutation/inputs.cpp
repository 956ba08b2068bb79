// Random inputs of a problem's stress plan and their shrinking, shared by stress and mutants.
#include "mutation/inputs.h"

#include "judging/judging.h"
#include "util/text.h"

#include <sstream>

// Spreads nearby numbers over the whole 64-bit range. Each step can be undone (a wrapping
// addition, xor-shifts, multiplications by odd numbers), so two different x never give the same
// result.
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

// At most 18 characters, sign included, so std::stoll cannot overflow and negating v is fine too.
// "-" and "+5" are refused, "007" is read as 7, and v is left alone on refusal.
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
        // The order matters, as the caller takes the first form that works. For 12 the forms are
        // 0, 1, 2, 1, 6 and 11; for -12 they are 0, 1, -2, -1, -6, -11 and 12. Each form is either
        // nearer 0 or a negative number made positive, so repeated shrinking must come to an end.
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

// cmd must not be empty: its first word names the tool and the rest are its arguments.
RunRequest generator_request(const Context &ctx, const Problem &p, const std::vector<std::string> &cmd) {
    return with_limits(ctx.request(cmd[0], "", {cmd.begin() + 1, cmd.end()}),
                       limits_for(RunKind::generator, time_limit_of(p), ctx.opt.timeout));
}

std::vector<std::string> stress_command(const Problem &p, uint64_t seed, long count) {
    return with_seed(p.stress.command, seed, count);
}

// The inserted text is only a number, so it never brings a placeholder back and each loop ends.
// With count 3, "--n={count}" becomes "--n=3".
std::vector<std::string> with_seed(std::vector<std::string> cmd, uint64_t seed, long count) {
    for (auto &w : cmd) {
        for (size_t at; (at = w.find("{seed}")) != std::string::npos;) w.replace(at, 6, std::to_string(seed));
        for (size_t at; (at = w.find("{count}")) != std::string::npos;) w.replace(at, 7, std::to_string(count));
    }
    return cmd;
}

// Shrinks in three stages, each starting from what the one before it left: a smaller generated
// input, fewer lines, simpler tokens. A candidate replaces the current input only if the validator
// accepts it and differs still holds; differs is not called on an input the validator refuses.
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
        // For count 10 this tries 1, 2, 4 and 8, then c becomes 10 and the loop ends, so the full
        // count is not generated again. Each size gets up to 64 seeds, the round's own first.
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
            // After a removal, at stays put because the following lines have moved into its place;
            // otherwise it steps past the run that is needed.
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
                    // The line is rebuilt with single spaces, so other spacing in it is lost. If
                    // the validator minds, the candidate is simply dropped.
                    for (size_t k = 0; k < w.size(); ++k) line += (k ? " " : "") + w[k];
                    auto candidate = lines;
                    candidate[li] = line;
                    if (keeps(join_lines(candidate))) {
                        lines = candidate;
                        words = w;
                        // The break leaves this token for now. The flag forces another pass, which
                        // tries it again from its new value.
                        changed = true;
                        break;
                    }
                }
        }
    }
    std::string shrunk = join_lines(lines);
    // Splitting and joining can alter the text even when no candidate was taken, for instance by
    // adding a final newline, so the result is checked once more and best is the fallback.
    return keeps(shrunk) ? shrunk : best;
}
