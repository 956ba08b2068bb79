// crossing_outputs: contestant outputs for one crossing test, each with the ends it must come to.
// Called as `crossing_outputs INPUT ANSWER DIR`: INPUT is the test input (the count, then the
// crossing times 1..100), ANSWER an accepted output (the best time, then one crossing a line).
// For each kind below it writes DIR/KIND.out, the output, and DIR/KIND.expect: the verdict line
// crossing_judge must print, the judge's exit status (0 accepted, 1 not), the exit status of
// crossing_output_validator (42 accepted, 43 not) and, where the validator rejects the layout
// itself, a fourth line: the message it must write.
//   optimal       ANSWER itself                      same-line     the claim and the first crossing on one line
//   claim         one more than the best claimed     slower        the fastest crosses back and forth at the end
//   behind        the last pair sends only its slower person (same total, one left behind)
//   move-a        first a person who is not there    move-b        first a pair whose second person is 0
//   mangled       "#" before the first crossing
//   layout-word   a word after the first crossing          (only when there is a crossing)
//   layout-three  a third time on the first crossing of two (only when there is one)
//   signs         every number with a '+'               spaced        tabs and spaces around every number
//   crlf          every line ended by "\r\n"             unended       the last line without its line end
//   blank-line    an empty line after the first crossing
//   blank-after-claim  an empty line after the claim, which the judge skips but the validator does not
//   sign-alone    a '+' and a space before the first crossing's times
//   negative      first the fastest person as a negative number
//   past-101      first a person numbered 102           huge-claim    a claim of 30 digits
//   same-line-three  the claim and the first crossing on one line, and one more number
//   cr-inside     a carriage return after the first crossing's first character (of two or more)
//   control-char  a control character at the end of the first crossing
//   sign-tab      a '+' and a tab before the first crossing's times
//   line-of-999   the first crossing padded with spaces to 999 characters, the most the judge keeps
//   line-of-1000  padded to 1000, which the judge calls mangled
//   empty         no output at all                   hash-claim    "#" before the claim
//   sign-apart-claim  a '+' and a space before the claim
//   negative-claim    the best time claimed as a negative number
//   claim-64-bit      a claim of 2^63 - 2, the greatest the judge reads exactly but one
//   claim-past-64-bit a claim of 2^63, one past what a 64-bit number holds
//   wrap-32       the first crossing's first time plus 2^32, which a 32-bit number wraps onto it
//   negative-wrap-32  that time less 2^32, which wraps onto it too
//   past-101-far, past-101-far-b  a person numbered 102 alone, or after one who is there, once
//                 the transport is on the far side
//   blank-before-claim  an empty line before the claim, which the judge skips but the validator does not
//   comment       a '#' and a note after the first crossing
//   joined-plus   the first crossing of two written "a+b", which the judge reads as two times
//   sign-after-one  a lone '+' after the last crossing of one person, the output unended
//   tilde, del, high-byte  a '~', a DEL or a UTF-8 check mark after the first crossing
//   cr-tab        a carriage return and a tab after the first crossing's first time
//   crlf-unended  every line ended by "\r\n" but the last, which ends in a bare "\r"
//   wide-claim    the claim followed by 70000 spaces, more than the validator reads at once
//   other-bank, other-bank-b  after the first crossing, a person still on the start side named
//                 alone, or second after one who is on the far side with the transport
//   same-twice    first the fastest person's time twice on one line (two people of it or not)
//   claim-less    one less than the best claimed, the crossings right
//   star-sign, comma-sign  a '*' or a ',' (on either side of '+') before the first crossing
//   star-claim, comma-claim  the same before the claim
// The layout kinds pass the judge, which reads at most two numbers a line, but not the output
// validator: a crossing line holds one or two times and nothing else. Each kind that breaks the
// layout says, as it is made, on which line and how the validator must find it wrong.
// The verdicts come from a model of the judge given a best time computed here by the exchange
// argument, never read from ANSWER, so a wrong answer file makes the judge disagree with them.
// An unreadable INPUT or ANSWER, an input outside its limits or an unwritable DIR: one line on
// stderr, exit 2. Cost: O(n log n) for the best time, linear in ANSWER for each kind.
#include "generate.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

static const char *const TOOL = "crossing_outputs";

struct Verdict {
    std::string line;  // without its line end
    int status;        // the judge's: 0 accepted, 1 not
};

static std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) generator_refuse(TOOL, "cannot read " + path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

static void write_file(const std::string &path, const std::string &text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    f.close();
    if (!f) generator_refuse(TOOL, "cannot write " + path);
}

// A signed decimal number at `at` as the judge reads one, saturating where it saturates.
static bool read_number(const std::string &s, size_t &at, long long &v) {
    size_t i = at;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    for (v = 0; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        int d = s[i] - '0';
        v = v <= (LLONG_MAX - d) / 10 ? v * 10 + d : LLONG_MAX;
    }
    if (negative) v = -v;
    at = i;
    return true;
}

// The crossing times of a test input: its count, then that many times from 1 to 100.
static std::vector<int> times_of(const std::string &input) {
    size_t at = 0;
    long long n = 0, t = 0;
    if (!read_number(input, at, n) || n < 0 || n > 100000) generator_refuse(TOOL, "the input holds no count");
    std::vector<int> times;
    for (long long i = 0; i < n; ++i) {
        if (!read_number(input, at, t)) generator_refuse(TOOL, "the input holds fewer times than its count");
        if (t < 1 || t > 100) generator_refuse(TOOL, "the input holds a time outside 1 to 100");
        times.push_back(static_cast<int>(t));
    }
    return times;
}

// Smallest total time, by an exchange argument on the sorted times (not the solution's method):
// the slowest still waiting goes with the fastest, who comes back, or the two slowest go
// together while the two fastest ferry.
static long long best_time(std::vector<int> t) {
    std::sort(t.begin(), t.end());
    size_t n = t.size();
    if (n == 0) return 0;
    if (n == 1) return t[0];
    std::vector<long long> best(n + 1, 0);
    best[2] = t[1];
    if (n >= 3) best[3] = t[0] + t[1] + t[2];
    for (size_t i = 4; i <= n; ++i)
        best[i] = std::min(best[i - 1] + t[0] + t[i - 1], best[i - 2] + t[0] + 2LL * t[1] + t[i - 1]);
    return best[n];
}

// What crossing_judge answers to `output` for these people and this best time.
static Verdict judge(const std::vector<int> &times, long long best, const std::string &output) {
    long long who[2][101] = {};
    for (int t : times) ++who[0][t];
    size_t at = 0;
    long long claimed = 0;
    if (!read_number(output, at, claimed)) claimed = 0, at = 0;
    while (at < output.size() && std::isspace(static_cast<unsigned char>(output[at]))) ++at;
    int here = 0;
    long long total = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? output.size() : end + 1;
        // The judge keeps 999 characters of a line; a longer one is mangled.
        if (line.size() > 999) return {"mangled line: " + line.substr(0, 999), 1};
        size_t p = 0;
        long long a = 0, b = 0;
        if (!read_number(line, p, a)) return {"mangled line: " + line, 1};
        bool pair = read_number(line, p, b);
        if (a < 1 || a > 100 || who[here][a] == 0) return {"move invalid a person " + line, 1};
        --who[here][a];
        if (pair) {
            if (b < 1 || b > 100 || who[here][b] == 0) return {"moved invalid b person " + line, 1};
            --who[here][b];
        }
        here ^= 1;
        ++who[here][a];
        if (pair) ++who[here][b];
        total += std::max(a, b);
    }
    if (total != best) return {"total time:  judge " + std::to_string(best) + " calculated " + std::to_string(total), 1};
    for (int t = 1; t <= 100; ++t)
        if (who[0][t]) return {"person " + std::to_string(t) + " did not get across", 1};
    if (claimed != best) return {"total time:  judge " + std::to_string(best) + " submission " + std::to_string(claimed), 1};
    return {"correct submission; time is " + std::to_string(total), 0};
}

// Each number of a line with a '+' before it.
static std::string with_plus(const std::string &line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(line[i])) && (i == 0 || !std::isdigit(static_cast<unsigned char>(line[i - 1]))))
            out += '+';
        out += line[i];
    }
    return out;
}

// A line with tabs and spaces before, between and after its numbers.
static std::string spaced(const std::string &line) {
    std::string out = "\t ";
    for (char c : line) out += c == ' ' ? std::string(" \t ") : std::string(1, c);
    return out + " \t";
}

static std::string join(const std::string &first, const std::vector<std::string> &rest) {
    std::string s = first + "\n";
    for (auto &l : rest) s += l + "\n";
    return s;
}

// A kind's output and, where it breaks the layout, the validator's first fault: its line
// (counted from 1, the claim's) and what it says of it.
struct Made {
    std::string kind, output;
    size_t line = 0;  // 0: the layout is sound
    std::string fault;
};

// The validator's end on a kind: its message, its status and whether the message is its own.
struct Validated {
    std::string message;
    int status;
    bool own;
};

static bool line_verdict(const std::string &v) {
    for (const char *p : {"mangled line: ", "move invalid a person ", "moved invalid b person "})
        if (v.rfind(p, 0) == 0) return true;
    return false;
}

// The validator hands the judge the output up to the end of the faulty line; a verdict on a
// crossing line there stands, anything else gives way to the fault.
static Validated validate(const std::vector<int> &times, long long best, const Made &m, const Verdict &full) {
    if (m.line == 0) return {full.line, full.status == 0 ? 42 : 43, false};
    size_t end = 0;
    for (size_t l = 0; l < m.line && end != std::string::npos; ++l) {
        end = m.output.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    Verdict cut = judge(times, best, m.output.substr(0, end));
    if (line_verdict(cut.line)) return {cut.line, 43, false};
    return {"line " + std::to_string(m.line) + ": " + m.fault, 43, true};
}

static std::string column(size_t c) { return " at column " + std::to_string(c); }

int main(int argc, char **argv) {
    if (argc != 4) generator_refuse(TOOL, "usage: crossing_outputs INPUT ANSWER DIR");
    std::vector<int> times = times_of(read_file(argv[1]));
    std::string optimal = read_file(argv[2]);
    const std::string dir = argv[3];
    long long best = best_time(times);

    std::vector<std::string> lines;
    {
        std::istringstream in(optimal);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    std::vector<std::string> moves(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
    std::string claim = std::to_string(best);
    // The crossings' numbers: the first time of each, and whether it names a second.
    std::vector<long long> first(moves.size());
    std::vector<bool> pair(moves.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        size_t p = 0;
        long long b = 0;
        read_number(moves[i], p, first[i]);
        pair[i] = read_number(moves[i], p, b);
    }

    std::vector<Made> made;
    auto add = [&](const std::string &kind, const std::string &output) { made.push_back({kind, output, 0, ""}); };
    // Crossing i sits on line i + 2, under the claim.
    auto broken = [&](const std::string &kind, const std::string &output, size_t line, const std::string &fault) {
        made.push_back({kind, output, line, fault});
    };
    add("optimal", optimal);
    if (!moves.empty()) {
        std::vector<std::string> rest(moves.begin() + 1, moves.end());
        add("same-line", join(claim + " " + moves[0], rest));
    }
    add("claim", join(std::to_string(best + 1), moves));
    if (!times.empty()) {
        int fastest = *std::min_element(times.begin(), times.end());
        auto slower = moves;
        slower.push_back(std::to_string(fastest));
        slower.push_back(std::to_string(fastest));
        add("slower", join(claim, slower));
    }
    if (!moves.empty()) {
        std::istringstream last(moves.back());
        int a = 0, b = 0;
        if (last >> a >> b) {
            auto behind = moves;
            behind.back() = std::to_string(std::max(a, b));
            add("behind", join(claim, behind));
        }
    }
    {
        int absent = 101;
        for (int t = 1; t <= 100 && absent == 101; ++t)
            if (std::find(times.begin(), times.end(), t) == times.end()) absent = t;
        auto invalid = moves;
        invalid.insert(invalid.begin(), std::to_string(absent));
        add("move-a", join(claim, invalid));
    }
    if (!times.empty()) {
        auto invalid = moves;
        invalid.insert(invalid.begin(), std::to_string(times[0]) + " 0");
        add("move-b", join(claim, invalid));
    }
    {
        auto mangled = moves;
        if (mangled.empty()) mangled.push_back("#");
        else mangled[0] = "#" + mangled[0];
        broken("mangled", join(claim, mangled), 2, "unexpected '#'" + column(1));
    }
    if (!moves.empty()) {
        auto word = moves;
        word[0] += " hello";
        broken("layout-word", join(claim, word), 2, "unexpected 'h'" + column(moves[0].size() + 2));
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        if (!pair[i]) continue;
        size_t p = 0;
        long long a = 0, b = 0;
        read_number(moves[i], p, a);
        read_number(moves[i], p, b);
        auto three = moves;
        three[i] += " " + std::to_string(b);
        broken("layout-three", join(claim, three), i + 2, "more than two crossing times");
        break;
    }
    // The judge's and the validator's readers on text that an accepted output need not hold.
    auto mapped = [&](std::string (*f)(const std::string &)) {
        std::vector<std::string> m;
        for (auto &l : moves) m.push_back(f(l));
        return m;
    };
    add("signs", join(with_plus(claim), mapped(with_plus)));
    add("spaced", join(spaced(claim), mapped(spaced)));
    {
        std::string crlf;
        for (char c : join(claim, moves)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        add("crlf", crlf);
        crlf.pop_back();
        add("crlf-unended", crlf);
        std::string unended = join(claim, moves);
        unended.pop_back();
        add("unended", unended);
    }
    if (!moves.empty()) {
        auto blank = moves;
        blank.insert(blank.begin() + 1, "");
        broken("blank-line", join(claim, blank), 3, "no crossing time");
        broken("blank-after-claim", join(claim + "\n", moves), 2, "no crossing time");
        auto sign = moves;
        sign[0] = "+ " + sign[0];
        broken("sign-alone", join(claim, sign), 2, "sign without digits" + column(1));
    }
    if (!times.empty()) {
        auto negative = moves;
        negative.insert(negative.begin(), "-" + std::to_string(*std::min_element(times.begin(), times.end())));
        add("negative", join(claim, negative));
    }
    {
        auto past = moves;
        past.insert(past.begin(), "102");
        add("past-101", join(claim, past));
    }
    add("huge-claim", join(std::string(30, '9'), moves));
    if (!moves.empty()) {
        std::vector<std::string> rest(moves.begin() + 1, moves.end());
        std::string three = join(claim + " " + moves[0] + " 1", rest);
        if (pair[0]) broken("same-line-three", three, 1, "more than the claimed time and two crossing times");
        else add("same-line-three", three);
        if (moves[0].size() > 1) {  // a return at a line's end is a line end
            auto cr = moves;
            cr[0] = std::string(1, cr[0][0]) + "\r" + cr[0].substr(1);
            broken("cr-inside", join(claim, cr), 2, "unexpected byte 0x0d" + column(2));
        }
        auto control = moves;
        control[0] += "\x01";
        broken("control-char", join(claim, control), 2, "unexpected byte 0x01" + column(moves[0].size() + 1));
        auto sign = moves;
        sign[0] = "+\t" + sign[0];
        broken("sign-tab", join(claim, sign), 2, "sign without digits" + column(1));
    }
    if (!moves.empty() && moves[0].size() < 999) {
        for (size_t width : {999, 1000}) {
            auto padded = moves;
            padded[0] += std::string(width - padded[0].size(), ' ');
            add(width == 999 ? "line-of-999" : "line-of-1000", join(claim, padded));
        }
    }

    // The claim as the judge reads it: a failed read leaves its text, sign and all, to the first
    // crossing line, and a number is held exactly up to the end of 64 bits.
    add("empty", "");
    broken("hash-claim", join("#" + claim, moves), 1, "unexpected '#'" + column(1));
    broken("sign-apart-claim", join("+ " + claim, moves), 1, "sign without digits" + column(1));
    add("negative-claim", join("-" + claim, moves));
    add("claim-64-bit", join("9223372036854775806", moves));
    add("claim-past-64-bit", join("9223372036854775808", moves));
    broken("blank-before-claim", "\n" + join(claim, moves), 1, "no claimed time");
    // More than the validator reads in one go, all before the first crossing.
    add("wide-claim", join(claim + std::string(70000, ' '), moves));
    if (!moves.empty()) {
        // Times that 32 bits would wrap onto a person who is there.
        std::string after = moves[0].substr(std::to_string(first[0]).size());
        auto wrap = moves;
        wrap[0] = std::to_string(first[0] + (1LL << 32)) + after;
        add("wrap-32", join(claim, wrap));
        wrap[0] = std::to_string(first[0] - (1LL << 32)) + after;
        add("negative-wrap-32", join(claim, wrap));
        // Past 100 on the far side: from the start side, one cell past a row is the far side's
        // cell 0, which is always empty; from the far side it is outside the table.
        auto far = moves;
        far.insert(far.begin() + 1, "102");
        add("past-101-far", join(claim, far));
        far[1] = std::to_string(first[0]) + " 102";
        add("past-101-far-b", join(claim, far));

        auto note = moves;
        note[0] += " # first crossing";
        broken("comment", join(claim, note), 2, "unexpected '#'" + column(moves[0].size() + 2));
        auto tilde = moves;
        tilde[0] += " ~";
        broken("tilde", join(claim, tilde), 2, "unexpected '~'" + column(moves[0].size() + 2));
        auto del = moves;
        del[0] += "\x7f";
        broken("del", join(claim, del), 2, "unexpected byte 0x7f" + column(moves[0].size() + 1));
        auto high = moves;
        high[0] += " \xe2\x9c\x93";
        broken("high-byte", join(claim, high), 2, "unexpected byte 0xe2" + column(moves[0].size() + 2));
        auto crtab = moves;
        size_t at = std::to_string(first[0]).size();
        crtab[0] = moves[0].substr(0, at) + "\r\t" + moves[0].substr(pair[0] ? at + 1 : at);
        broken("cr-tab", join(claim, crtab), 2, "unexpected byte 0x0d" + column(at + 1));
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        if (!pair[i]) continue;
        size_t at = std::to_string(first[i]).size();
        auto joined = moves;
        joined[i] = moves[i].substr(0, at) + "+" + moves[i].substr(at + 1);
        broken("joined-plus", join(claim, joined), i + 2, "unexpected '+'" + column(at + 1));
        break;
    }
    for (size_t i = moves.size(); i-- > 0;) {
        if (pair[i]) continue;
        // At the output's end the lone sign is found only when the end is read.
        auto sign = moves;
        sign[i] += " +";
        std::string output = join(claim, sign);
        output.pop_back();
        broken("sign-after-one", output, i + 2, "sign without digits" + column(moves[i].size() + 2));
        break;
    }

    // Who waits on the start side once the first crossing is made: a time named there after it
    // is on the other bank from the transport.
    if (!moves.empty()) {
        std::vector<int> left = times;
        size_t p = 0;
        long long a = 0, b = 0;
        read_number(moves[0], p, a);
        bool two = read_number(moves[0], p, b);
        for (long long t : {a, two ? b : 0LL}) {
            auto at = std::find(left.begin(), left.end(), t);
            if (at != left.end()) left.erase(at);
        }
        if (!left.empty()) {
            std::string waiting = std::to_string(*std::min_element(left.begin(), left.end()));
            auto other = moves;
            other.insert(other.begin() + 1, waiting);
            add("other-bank", join(claim, other));
            other[1] = std::to_string(a) + " " + waiting;
            add("other-bank-b", join(claim, other));
        }
    }
    if (!times.empty()) {
        std::string fastest = std::to_string(*std::min_element(times.begin(), times.end()));
        auto twice = moves;
        twice.insert(twice.begin(), fastest + " " + fastest);
        add("same-twice", join(claim, twice));
    }
    add("claim-less", join(std::to_string(best - 1), moves));
    // Characters next to the signs in code order: '*' below '+', ',' between '+' and '-'.
    for (char c : {'*', ','}) {
        std::string name = c == '*' ? "star" : "comma";
        broken(name + "-claim", join(std::string(1, c) + claim, moves), 1, "unexpected '" + std::string(1, c) + "'" + column(1));
        if (moves.empty()) continue;
        auto marked = moves;
        marked[0] = std::string(1, c) + marked[0];
        broken(name + "-sign", join(claim, marked), 2, "unexpected '" + std::string(1, c) + "'" + column(1));
    }

    for (auto &m : made) {
        Verdict v = judge(times, best, m.output);
        Validated w = validate(times, best, m, v);
        write_file(dir + "/" + m.kind + ".out", m.output);
        write_file(dir + "/" + m.kind + ".expect", v.line + "\n" + std::to_string(v.status) + "\n" + std::to_string(w.status) +
                                                       "\n" + (w.own ? w.message + "\n" : ""));
    }
    return 0;
}
