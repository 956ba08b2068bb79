/*
 * Works out the least total time for a crossing test and predicts, without running the judge, what
 * it answers to an output. crossing_times reads the people from the input, crossing_best finds the
 * optimum from them, and both results go into crossing_judge_model, which replays an output move
 * by move. crossing_outcomes edits an optimal output into variants and takes the expected verdict
 * of each from that model, so no verdict is written by hand.
 */
#include "crossing.h"

#include <algorithm>
#include <cctype>
#include <sstream>

std::vector<int> crossing_times(const std::string &input) {
    std::istringstream in(input);
    int n = 0;
    in >> n;
    std::vector<int> t;
    // A missing or unreadable number ends the list early, so it can be shorter than the count;
    // with no readable count n stays 0 and the list is empty.
    for (int i = 0, x; i < n && in >> x; ++i) t.push_back(x);
    return t;
}

long long crossing_best(std::vector<int> t) {
    std::sort(t.begin(), t.end());
    size_t n = t.size();
    if (n == 0) return 0;
    if (n == 1) return t[0];
    // best[i]: the i slowest still to send, the two fastest ferrying: either the fastest
    // escorts each one, or the two fastest bring the two slowest over together.
    std::vector<long long> best(n + 1, 0);
    best[2] = t[1];
    if (n >= 3) best[3] = t[0] + t[1] + t[2];
    // With times 1 2 5 10, best[2] is 2 and best[3] is 8; for i = 4 the escort costs 8 + 1 + 10 =
    // 19 and the pairing 2 + 1 + 4 + 10 = 17, so the result is 17.
    for (size_t i = 4; i <= n; ++i) {
        long long one = best[i - 1] + t[0] + t[i - 1];
        long long two = best[i - 2] + t[0] + 2LL * t[1] + t[i - 1];
        best[i] = std::min(one, two);
    }
    return best[n];
}

namespace {

// A signed decimal number at `at`, as the judge's formatted read takes it.
bool read_int(const std::string &s, size_t &at, long long &v) {
    size_t i = at;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // Without digits both at and v stay untouched, so the caller can go on from the same place.
    if (i == digits) return false;
    v = std::stoll(s.substr(start, i - start));
    at = i;
    return true;
}

}  // namespace

Verdict crossing_judge_model(const std::vector<int> &times, long long best, const std::string &output) {
    // People are counted by bank and crossing time, so those with equal times are interchangeable;
    // a time must be at most 100 to fit the table.
    long long who[2][101] = {};
    for (int t : times) ++who[0][t];
    size_t at = 0;
    long long claimed = 0;
    if (read_int(output, at, claimed)) {
        while (at < output.size() && std::isspace(static_cast<unsigned char>(output[at]))) ++at;
    } else {
        claimed = 0;
        at = 0;
        while (at < output.size() && std::isspace(static_cast<unsigned char>(output[at]))) ++at;
    }
    int here = 0;
    long long total = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? output.size() : end + 1;
        size_t p = 0;
        long long a = 0, b = 0;
        int k = 0;
        if (read_int(line, p, a)) {
            k = 1;
            if (read_int(line, p, b)) k = 2;
        }
        if (k < 1) return {"mangled line: " + line, 1};
        if (a < 1 || a > 100 || who[here][a] == 0) return {"move invalid a person " + line, 1};
        --who[here][a];
        if (k == 2) {
            if (b < 1 || b > 100 || who[here][b] == 0) return {"moved invalid b person " + line, 1};
            --who[here][b];
        }
        here ^= 1;
        ++who[here][a];
        if (k == 2) ++who[here][b];
        total += std::max(a, b);
    }
    // The order of these last checks decides the message: an output with both a wrong total and a
    // wrong claim is refused for its total.
    if (total != best)
        return {"total time:  judge " + std::to_string(best) + " calculated " + std::to_string(total), 1};
    for (int t = 1; t <= 100; ++t)
        if (who[0][t]) return {"person " + std::to_string(t) + " did not get across", 1};
    if (claimed != best)
        return {"total time:  judge " + std::to_string(best) + " submission " + std::to_string(claimed), 1};
    return {"correct submission; time is " + std::to_string(total), 0};
}

std::vector<Outcome> crossing_outcomes(const std::vector<int> &times, long long best, const std::string &optimal) {
    std::vector<std::string> lines;
    {
        std::istringstream in(optimal);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    std::vector<std::string> moves(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
    auto join = [](const std::string &first, const std::vector<std::string> &rest) {
        std::string s = first + "\n";
        for (auto &l : rest) s += l + "\n";
        return s;
    };
    std::string claim = std::to_string(best);
    std::vector<std::pair<std::string, std::string>> made;
    made.push_back({"optimal", optimal});
    if (!moves.empty()) {
        // The claimed time may share its line with the first crossing.
        std::vector<std::string> rest(moves.begin() + 1, moves.end());
        made.push_back({"same-line", join(claim + " " + moves[0], rest)});
    }
    made.push_back({"claim", join(std::to_string(best + 1), moves)});
    if (!times.empty()) {
        // The fastest goes back and returns: everyone across, but slower than the best.
        int fastest = *std::min_element(times.begin(), times.end());
        // Two more crossings by the fastest raise the total by twice that time, from 17 to 19 when
        // it is 1.
        auto slower = moves;
        slower.push_back(std::to_string(fastest));
        slower.push_back(std::to_string(fastest));
        made.push_back({"slower", join(claim, slower)});
    }
    if (!moves.empty()) {
        // The last crossing sends only its slower person: same total, one left behind.
        std::istringstream last(moves.back());
        int a = 0, b = 0;
        if (last >> a >> b) {
            auto behind = moves;
            behind.back() = std::to_string(std::max(a, b));
            made.push_back({"behind", join(claim, behind)});
        }
    }
    {
        // The smallest time nobody has, 3 for times 1 2 5 10; if all of 1 to 100 are taken, 101 is
        // out of range and refused as well.
        int absent = 101;
        for (int t = 1; t <= 100; ++t)
            if (std::find(times.begin(), times.end(), t) == times.end()) {
                absent = t;
                break;
            }
        auto invalid = moves;
        invalid.insert(invalid.begin(), std::to_string(absent));
        made.push_back({"move-a", join(claim, invalid)});
    }
    if (!times.empty()) {
        auto invalid = moves;
        // 0 is below the lowest time allowed, so the second person fails the check while the first
        // passes.
        invalid.insert(invalid.begin(), std::to_string(times[0]) + " 0");
        made.push_back({"move-b", join(claim, invalid)});
    }
    {
        auto mangled = moves;
        if (mangled.empty()) mangled.push_back("#");
        else mangled[0] = "#" + mangled[0];
        made.push_back({"mangled", join(claim, mangled)});
    }
    std::vector<Outcome> outcomes;
    for (auto &m : made) outcomes.push_back({m.first, m.second, crossing_judge_model(times, best, m.second)});
    return outcomes;
}
