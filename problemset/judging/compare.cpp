#include "judging/compare.h"

#include "util/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The white space of the C locale, which the judging systems' validator reads by.
bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A whole text as a number as strtod reads one (hexadecimal, inf and nan too); none when any of
// it is left over.
std::optional<double> number(std::string_view text) {
    if (text.empty() || white(text[0])) return std::nullopt;
    std::string s(text);
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

bool same_text(std::string_view a, std::string_view b, bool case_sensitive) {
    if (a.size() != b.size()) return false;
    if (case_sensitive) return a == b;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A text read in turn as a run of white space and a token, counting its lines.
struct Tokens {
    std::string_view text;
    size_t at = 0, line = 1, token_line = 1;  // token_line: the last token's
    bool done() const { return at == text.size(); }
    std::string_view take(bool spaces) {
        size_t from = at;
        if (!spaces) token_line = line;
        while (at < text.size() && white(text[at]) == spaces) line += text[at++] == '\n';
        return text.substr(from, at - from);
    }
};

std::string quoted(std::string_view s) { return "'" + echo(std::string(s), 40) + "'"; }

}  // namespace

std::string read_comparison(const std::vector<std::string> &flags, Comparison &c) {
    c = Comparison();
    // The flag that set each setting: a second one that sets it again is refused.
    std::string case_by, space_by, absolute_by, relative_by;
    auto set = [](std::string &by, const std::string &flag) {
        std::string fault = by.empty() ? "" : by == flag ? flag + " is given twice" : flag + " sets a tolerance that " + by + " sets too";
        by = flag;
        return fault;
    };
    for (size_t i = 0; i < flags.size(); ++i) {
        const std::string &f = flags[i];
        std::string fault;
        if (f == "case_sensitive") {
            fault = set(case_by, f);
            c.case_sensitive = true;
        } else if (f == "space_change_sensitive") {
            fault = set(space_by, f);
            c.space_change_sensitive = true;
        } else if (f == "float_absolute_tolerance" || f == "float_relative_tolerance" || f == "float_tolerance") {
            if (i + 1 == flags.size()) return f + " needs a number after it";
            std::optional<double> v = number(flags[++i]);
            if (!v || !std::isfinite(*v)) return f + " '" + echo(flags[i], 40) + "' is not a finite number";
            if (f != "float_relative_tolerance") {
                fault = set(absolute_by, f);
                c.absolute = v;
            }
            if (f != "float_absolute_tolerance" && fault.empty()) {
                fault = set(relative_by, f);
                c.relative = v;
            }
        } else {
            return "'" + echo(f, 40) + "' is not a flag of the default output validator";
        }
        if (!fault.empty()) return fault;
    }
    return "";
}

Compared compare_output(const std::string &answer, const std::string &output, const std::vector<std::string> &flags,
                        const std::string &name) {
    Compared r;
    Comparison c;
    if (std::string fault = read_comparison(flags, c); !fault.empty()) {
        r.verdict = Verdict::judge_error;
        r.message = "the default output validator's flags: " + fault;
        return r;
    }
    Tokens a{answer}, o{output};
    auto part = [&](const std::string &why) {
        r.verdict = Verdict::wrong_answer;
        r.message = why;
        return r;
    };
    // "line N", or the two lines where they differ; kept for the failure's context.
    auto lines = [&](size_t la, size_t lo) {
        r.answer_line = la;
        r.output_line = lo;
        return la == lo ? "line " + std::to_string(la)
                        : "line " + std::to_string(la) + " of the .ans, " + std::to_string(lo) + " of " + name;
    };
    for (size_t k = 1;; ++k) {
        size_t answer_from = a.line, output_from = o.line;
        std::string_view sa = a.take(true), so = o.take(true);
        if (a.done() != o.done()) {
            // The text that ended is marked at its last token.
            r.answer_line = a.done() ? a.token_line : a.line;
            r.output_line = o.done() ? o.token_line : o.line;
            std::string where = a.done() ? std::to_string(o.line) + " of " + name : std::to_string(a.line) + " of the .ans";
            std::string_view rest = (a.done() ? o : a).take(false);
            std::string count = std::to_string(k - 1) + (k == 2 ? " token" : " tokens");
            if (a.done()) return part(name + " goes on past the .ans's " + count + " with " + quoted(rest) + " (line " + where + ")");
            return part(name + " ends after " + count + " where the .ans goes on with " + quoted(rest) + " (line " + where + ")");
        }
        if (c.space_change_sensitive && sa != so) {
            std::string place = k == 1 ? "before the first token" : "after token " + std::to_string(k - 1);
            return part("the white space " + place + " (" + lines(answer_from, output_from) + "): .ans " + quoted(sa) + ", " +
                        name + " " + quoted(so));
        }
        if (a.done()) return r;
        std::string_view ta = a.take(false), to = o.take(false);
        if (same_text(ta, to, c.case_sensitive)) continue;
        std::string why;
        if (c.absolute || c.relative) {
            // A number of the answer: the output's token is read as a number too and may be off
            // by either tolerance, the relative one of the answer's value.
            if (std::optional<double> x = number(ta)) {
                std::optional<double> y = number(to);
                double off = y ? std::fabs(*x - *y) : 0;
                if (y && ((c.absolute && off <= *c.absolute) || (c.relative && off <= *c.relative * std::fabs(*x)))) continue;
                char buf[64];
                std::snprintf(buf, sizeof buf, ": off by %g, past the tolerance", off);
                why = y ? buf : ": not a number";
            }
        }
        return part("token " + std::to_string(k) + " (" + lines(a.line, o.line) + "): .ans " + quoted(ta) + ", " + name + " " +
                    quoted(to) + why);
    }
}
