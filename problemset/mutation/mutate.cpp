// The source is cut into tokens once (comments, literals and preprocessor lines never become
// tokens that an operator looks at); each operator proposes edits, one replaced range each,
// and the edits are applied one at a time in source order.
#include "mutation/mutate.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A LITERAL is a string or character constant with its encoding prefix. PUNCT also takes any
// single character that no other rule claims, so lex has a token for whatever it meets.
enum Kind { IDENT, NUMBER, LITERAL, PUNCT };

// begin and end are byte offsets into the source, end exclusive; line is where the token starts,
// even for a raw string over several lines.
struct Token {
    Kind kind;
    std::size_t begin, end;
    int line;
    std::string text;
    bool angle = false;   // a '<', '>' or '>>' that brackets template arguments
};

// Offsets refer to the untouched source, so edits do not depend on one another and may overlap. op
// points to a string literal and is not owned.
struct Edit {
    std::size_t begin, end;   // range of the original replaced by `text`
    std::string text;
    int line;
    const char *op;
    std::string change;
};

// Longest first, so that "<<=" is never read as "<" "<=".
const char *const puncts[] = {"<=>", "<<=", ">>=", "...", "->*", "->", "++", "--", "<<", ">>", "<=", ">=",
                              "==",  "!=",  "&&",  "||",  "+=",  "-=", "*=", "/=", "%=", "&=", "|=", "^=",
                              "::",  ".*",  "##"};

// true, false, nullptr and this are not listed, so they pass for names and count as operands.
const std::set<std::string> keywords = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "char16_t",
    "char32_t", "class", "const", "constexpr", "const_cast", "continue", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not",
    "operator", "or", "private", "protected", "public", "register", "reinterpret_cast", "return",
    "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
    "template", "thread_local", "throw", "try", "typedef", "typeid", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "wchar_t", "while"};

bool is_keyword(const Token &t) { return t.kind == IDENT && keywords.count(t.text); }

// One pass over the text. Skipped comments and directives leave no token, but offsets and line
// numbers still count them, so an edit can be cut straight from the source.
std::vector<Token> lex(const std::string &s) {
    std::vector<Token> out;
    std::size_t i = 0, n = s.size();
    int line = 1;
    bool line_start = true;   // only white space since the last newline: a '#' opens a directive
    // Stops on the newline without taking it, so the main loop counts the line and sets
    // line_start. A backslash before a newline carries the directive or comment on to the next
    // line.
    auto skip_to_eol = [&](bool continued) {
        while (i < n && s[i] != '\n') {
            if (continued && s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') ++i, ++line;
            ++i;
        }
    };
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            ++line, ++i;
            line_start = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#' && line_start) {
            skip_to_eol(true);
            continue;
        }
        line_start = false;
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            skip_to_eol(true);
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            // An unclosed comment runs to the end of the text.
            e = e == std::string::npos ? n : e + 2;
            line += static_cast<int>(std::count(s.begin() + i, s.begin() + e, '\n'));
            i = e;
            continue;
        }
        // Remembers where the token began: for u8"x" the index i moves on to the quote, while
        // t.begin stays on the prefix.
        Token t{PUNCT, i, i, line, ""};
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            std::string word = s.substr(i, j - i);
            bool prefix = word == "L" || word == "u" || word == "U" || word == "u8";
            bool raw = word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
            if (j < n && s[j] == '"' && raw) {
                // A raw string ends only at ')' with its own delimiter and a quote: R"x(a)b)x"
                // ends at )x", not at the first ')'. Escapes mean nothing inside it.
                std::size_t open = s.find('(', j);
                std::string close = ")" + (open == std::string::npos ? "" : s.substr(j + 1, open - j - 1)) + "\"";
                std::size_t e = open == std::string::npos ? std::string::npos : s.find(close, open);
                e = e == std::string::npos ? n : e + close.size();
                line += static_cast<int>(std::count(s.begin() + i, s.begin() + e, '\n'));
                out.push_back({LITERAL, i, e, t.line, s.substr(i, e - i)});
                i = e;
                continue;
            }
            if (j < n && (s[j] == '"' || s[j] == '\'') && prefix) {
                i = j;   // the literal below starts at the quote; the prefix goes with it
                c = s[i];
            } else {
                out.push_back({IDENT, i, j, line, word});
                i = j;
                continue;
            }
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            // An escape advances by two and may step past the end, so the end is held to n.
            j = std::min(j + 1, n);
            out.push_back({LITERAL, t.begin, j, line, s.substr(t.begin, j - t.begin)});
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // A preprocessing number: digits, letters, '.', digit separators, signed exponents.
            std::size_t j = i + 1;
            // "1e-9" and "1'000" must each be one token; otherwise the '-' would look like a
            // subtraction and the separator would open a character literal.
            while (j < n) {
                char d = s[j];
                if ((d == '+' || d == '-') && std::strchr("eEpP", s[j - 1])) ++j;
                else if (std::isalnum(static_cast<unsigned char>(d)) || d == '.' || d == '_') ++j;
                else if (d == '\'' && j + 1 < n && std::isalnum(static_cast<unsigned char>(s[j + 1]))) ++j;
                else break;
            }
            out.push_back({NUMBER, i, j, line, s.substr(i, j - i)});
            i = j;
            continue;
        }
        // A character that starts none of the listed operators becomes a token of its own.
        std::string p(1, c);
        for (const char *q : puncts) {
            std::size_t len = std::char_traits<char>::length(q);
            if (s.compare(i, len, q) == 0) {
                p = q;
                break;
            }
        }
        out.push_back({PUNCT, i, i + p.size(), line, p});
        i += p.size();
    }
    return out;
}

// False past the end, so callers may look ahead without checking the size.
bool is(const std::vector<Token> &t, std::size_t i, const char *text) { return i < t.size() && t[i].text == text; }

// Marks the angle brackets of template argument lists: a '<' after a name whose tokens up to
// the matching '>' could only be types and constants. "i < n;" stops at the ';'.
void mark_angles(std::vector<Token> &t) {
    // The keywords that may stand before a template argument list; after any other keyword a '<'
    // is not taken for a bracket.
    static const std::set<std::string> casts = {"template", "static_cast", "dynamic_cast", "const_cast",
                                                "reinterpret_cast"};
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i].text != "<" || t[i].angle || t[i - 1].kind != IDENT) continue;
        if (is_keyword(t[i - 1]) && !casts.count(t[i - 1].text)) continue;
        if (i >= 2 && t[i - 2].text == "operator") continue;
        // Counts open brackets up to the one that closes the list. In vector<vector<int>> the
        // depth goes 1, 2, 0, as ">>" closes two; in "a < b && c" the "&&" breaks off the search.
        int depth = 1;
        std::size_t j = i + 1;
        for (; j < t.size() && depth > 0; ++j) {
            const std::string &x = t[j].text;
            if (t[j].kind == IDENT || t[j].kind == NUMBER || x == "::" || x == "," || x == "*" || x == "&" || x == "...")
                continue;
            if (x == "<") ++depth;
            else if (x == ">") --depth;
            else if (x == ">>") depth -= 2;
            else break;
        }
        // "a < b >> c" takes the depth from 1 to -1, so it is a comparison with a shift, not a
        // list.
        if (depth != 0) continue;
        // Marks the nested brackets too, which the outer loop then skips.
        for (std::size_t k = i; k < j; ++k)
            if (t[k].text == "<" || t[k].text == ">" || t[k].text == ">>") t[k].angle = true;
    }
}

// The previous token ends an operand, so an operator after it is binary.
bool ends_operand(const std::vector<Token> &t, std::size_t i) {
    if (i == 0) return false;
    const Token &p = t[i - 1];
    // In "a[i] - x" the '-' follows ']' and is binary; in "return -x" it follows a keyword and is
    // unary.
    if (p.kind == NUMBER || p.kind == LITERAL || p.text == ")" || p.text == "]") return true;
    if (p.kind != IDENT) return false;
    return !is_keyword(p) || p.text == "this";
}

// A name that is likely a type, so "T *p" and "T &&r" declare rather than compute.
bool type_like(const std::vector<Token> &t, std::size_t i) {
    const Token &x = t[i];
    // Relies on mark_angles having run: before that no token has `angle` set.
    if (x.angle) return true;   // closes a template argument list: std::vector<int> &&v
    if (x.kind != IDENT) return false;
    static const std::set<std::string> names = {"string", "FILE", "T", "U", "string_view", "vector"};
    const std::string &w = x.text;
    // Besides a few fixed names, any name longer than two characters that ends in "_t" counts,
    // such as size_t.
    if (names.count(w) || (w.size() > 2 && w.compare(w.size() - 2, 2, "_t") == 0)) return true;
    if (i == 0) return false;
    const std::string &b = t[i - 1].text;
    // A name right after one of these words is a type whatever it is called, as in "const Node
    // &&n".
    return b == "const" || b == "struct" || b == "class" || b == "typename" || b == "volatile";
}

// "T *p = ...", "T *p;" at the start of a statement declare a pointer.
bool declares_pointer(const std::vector<Token> &t, std::size_t i) {
    // Reads the token before the '*', so i must be at least 1; the caller makes sure of it by
    // asking ends_operand first.
    if (type_like(t, i - 1)) return true;
    // In "Node *p;" the name before '*' opens the statement. In "x = a * b;" the token before a is
    // "=", so the '*' stays a multiplication.
    bool starts = i < 2 || is(t, i - 2, ";") || is(t, i - 2, "{") || is(t, i - 2, "}");
    if (!starts || i + 2 >= t.size() || t[i + 1].kind != IDENT) return false;
    const std::string &a = t[i + 2].text;
    return a == "=" || a == ";" || a == "," || a == "[";
}

// Puts a piece of source on one line for a description: runs of white space become one blank, and
// text over 40 characters keeps its first 37 and "...".
std::string squeeze(const std::string &s, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        bool space = std::isspace(static_cast<unsigned char>(s[i]));
        if (!space) out += s[i];
        else if (!out.empty() && out.back() != ' ') out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > 40) out = out.substr(0, 37) + "...";
    return out;
}

// Holds the source by reference, so the source must outlive it. The operators read t and only
// append to edits, so the order they run in decides nothing but the order of edits that start at
// the same offset.
struct Scan {
    const std::string &s;
    std::vector<Token> t;
    std::vector<Edit> edits;

    // Tokens a to b inclusive are replaced, with whatever blanks and comments lie between them.
    void add(std::size_t a, std::size_t b, const std::string &text, int line, const char *op, std::string change) {
        edits.push_back({t[a].begin, t[b].end, text, line, op, std::move(change)});
    }
    // One edit for each other member of the set: a "<" gives five relational edits.
    void swap_token(std::size_t i, const char *const *set, std::size_t count, const char *op) {
        for (std::size_t k = 0; k < count; ++k)
            if (t[i].text != set[k]) add(i, i, set[k], t[i].line, op, t[i].text + " to " + set[k]);
    }
    // Index of the ')' that closes the '(' at i, or t.size().
    std::size_t close_of(std::size_t i) const {
        // t[i] must be the '(' itself. Other kinds of bracket are not counted.
        int depth = 0;
        for (std::size_t j = i; j < t.size(); ++j) {
            if (t[j].text == "(") ++depth;
            else if (t[j].text == ")" && --depth == 0) return j;
        }
        return t.size();
    }
    void negate(std::size_t a, std::size_t b) {   // tokens a..b inclusive
        // An empty condition gives a > b and no edit.
        if (a > b || b >= t.size()) return;
        std::size_t from = t[a].begin, to = t[b].end;
        // The parentheses make '!' apply to the whole: "a < b" becomes "!(a < b)", not "!a < b".
        add(a, b, "!(" + s.substr(from, to - from) + ")", t[a].line, "negate",
            "negated '" + squeeze(s, from, to) + "'");
    }

    // A '+' or '+=' next to a string literal joins text, which has no other arithmetic.
    bool joins_text(std::size_t i) const {
        // The closing quote tells a string from a character constant, so c - 'a' still gets its
        // arithmetic edits.
        auto text = [&](std::size_t k) { return k < t.size() && t[k].kind == LITERAL && t[k].text.back() == '"'; };
        return (i > 0 && text(i - 1)) || text(i + 1);
    }

    void relational_arithmetic_logical() {
        static const char *const rel[] = {"<", "<=", ">", ">=", "==", "!="};
        static const char *const ari[] = {"+", "-", "*", "/", "%"};
        static const char *const comp[] = {"+=", "-=", "*=", "/=", "%="};
        // "||" is swapped wherever it is an operator; "&&" needs an operand before it that does
        // not look like a type, since "T &&r" declares a reference.
        static const char *const logic[] = {"&&", "||"};
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string &x = t[i].text;
            // Template brackets are not comparisons, and the symbol after `operator` is part of a
            // function's name.
            if (t[i].kind != PUNCT || t[i].angle || (i > 0 && t[i - 1].text == "operator")) continue;
            if (std::find(std::begin(rel), std::end(rel), x) != std::end(rel)) swap_token(i, rel, 6, "relational");
            else if (std::find(std::begin(comp), std::end(comp), x) != std::end(comp)) {
                if (!joins_text(i)) swap_token(i, comp, 5, "arithmetic");
            } else if (std::find(std::begin(ari), std::end(ari), x) != std::end(ari)) {
                // Only binary uses: "-x" and a dereference "*p" have no operand before them, and
                // other operators in that place would mostly not compile.
                if (ends_operand(t, i) && !(x == "*" && declares_pointer(t, i)) && !joins_text(i))
                    swap_token(i, ari, 5, "arithmetic");
            } else if (x == "||" || (x == "&&" && ends_operand(t, i) && !type_like(t, i - 1)))
                swap_token(i, logic, 2, "logical");
        }
    }

    void constants() {
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind != NUMBER) continue;
            const std::string &x = t[i].text;
            // p is where the digits start, and what stands before it is written back as it was:
            // 0x1F has base 16 and p 2, 017 has base 8 and p 1, a lone 0 stays decimal with p 0.
            int base = 10;
            std::size_t p = 0;
            if (x.size() > 1 && x[0] == '0' && (x[1] == 'x' || x[1] == 'X')) base = 16, p = 2;
            else if (x.size() > 1 && x[0] == '0' && (x[1] == 'b' || x[1] == 'B')) base = 2, p = 2;
            else if (x.size() > 1 && x[0] == '0' && std::isdigit(static_cast<unsigned char>(x[1]))) base = 8, p = 1;
            unsigned long long v = 0;
            bool upper = false, fits = true;
            std::size_t q = p;
            for (; q < x.size(); ++q) {
                char c = x[q];
                if (c == '\'') continue;
                int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                            ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                            : -1;
                if (d < 0 || d >= base) break;
                upper = upper || std::isupper(static_cast<unsigned char>(c));
                // Tests v * base + d for overflow before computing it. For 18446744073709551616
                // the last digit finds v one above (max - 6) / 10, so the literal is left alone
                // and the wrapped v is not used.
                if (v > (~0ULL - static_cast<unsigned long long>(d)) / static_cast<unsigned long long>(base)) fits = false;
                v = v * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(d);
            }
            std::string suffix = x.substr(q);
            // Floating literals (".", exponents, hex floats) and user-defined suffixes are left alone.
            if (q == p || !fits || suffix.find_first_not_of("uUlLzZ") != std::string::npos) continue;
            // Writes a value in the literal's own base, prefix, letter case and suffix, without
            // digit separators: 0xFFu gives 0x100u and 0xFEu. The do loop makes sure that zero
            // still gets a digit.
            auto spell = [&](unsigned long long w) {
                std::string digits;
                do {
                    int d = static_cast<int>(w % static_cast<unsigned long long>(base));
                    digits += static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
                    w /= static_cast<unsigned long long>(base);
                } while (w);
                std::reverse(digits.begin(), digits.end());
                // The octal prefix is itself a '0', so zero would otherwise be spelled "00".
                if (base == 8 && digits == "0") return digits + suffix;
                return x.substr(0, p) + digits + suffix;
            };
            std::vector<std::string> to;
            // The largest value has no successor: v + 1 would wrap to 0.
            if (v != ~0ULL) to.push_back(spell(v + 1));
            if (v > 0) to.push_back(spell(v - 1));
            else {
                // "x-0" must not become "x--1".
                bool glued = t[i].begin > 0 && (s[t[i].begin - 1] == '-' || s[t[i].begin - 1] == '+');
                to.push_back(glued ? "(-" + spell(1) + ")" : "-" + spell(1));
            }
            // For 1 the edit to v - 1 is already 0, and 0 is the literal itself. So 5 gives 6, 4
            // and 0; 1 gives 2 and 0; 0 gives 1 and -1.
            if (v > 1) to.push_back(spell(0));
            for (const std::string &w : to) add(i, i, w, t[i].line, "constant", x + " to " + w);
        }
    }

    void conditions() {
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string &x = t[i].text;
            if (t[i].kind == IDENT && (x == "if" || x == "while" || x == "for")) {
                std::size_t open = i + 1;
                if (x == "if" && is(t, open, "constexpr")) ++open;
                if (!is(t, open, "(")) continue;
                std::size_t close = close_of(open);
                if (close >= t.size()) continue;
                std::vector<std::size_t> semis;   // top-level ';' inside the parentheses
                // A ';' inside a lambda's body or other nested brackets does not divide the
                // header.
                int depth = 0;
                for (std::size_t j = open + 1; j < close; ++j) {
                    const std::string &y = t[j].text;
                    if (y == "(" || y == "[" || y == "{") ++depth;
                    else if (y == ")" || y == "]" || y == "}") --depth;
                    else if (y == ";" && depth == 0) semis.push_back(j);
                }
                std::size_t a = open + 1, b = close - 1;
                if (x == "for") {
                    // In "for (;;)" the two semicolons are neighbours, so a ends up past b and
                    // nothing is negated.
                    if (semis.size() != 2) continue;   // a range-for has no condition
                    a = semis[0] + 1, b = semis[1] - 1;
                } else if (!semis.empty()) {
                    a = semis.back() + 1;   // if (init; condition)
                }
                // A condition that starts with a keyword may be a declaration, as in "if (int k =
                // f())", which cannot be wrapped in !( ). sizeof can only start an expression.
                if (a <= b && !(is_keyword(t[a]) && t[a].text != "sizeof")) negate(a, b);
            } else if (x == "?" && t[i].kind == PUNCT) {
                // The condition reaches back to the first token that binds looser than "?:".
                static const std::set<std::string> stops = {"(", "[", "{", "}", ";", ",", "=", "+=", "-=", "*=",
                                                            "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "?", ":",
                                                            "return", "case"};
                // Going backwards, a ')' opens a nested group and its '(' closes it. In "x = f(a,
                // b) < c ? 1 : 2" the comma is inside a group and is passed; the walk stops at
                // "=", and "f(a, b) < c" is negated.
                int depth = 0;
                std::size_t j = i;
                while (j > 0) {
                    const std::string &y = t[j - 1].text;
                    if (y == ")" || y == "]") ++depth;
                    else if (depth > 0 && (y == "(" || y == "[")) --depth;
                    else if (depth == 0 && t[j - 1].kind != LITERAL && stops.count(y)) break;
                    --j;
                }
                if (j < i) negate(j, i - 1);
            }
        }
    }

    void drop(std::size_t a, std::size_t b, bool body) {   // statement tokens a..b, b is its ';'
        std::size_t from = t[a].begin, to = t[b].end;
        // A body leaves its ';' behind: "if (x) y = 1;" becomes "if (x) ;". Without it the if
        // would take the next statement as its body.
        std::string text = body ? ";" : "";
        if (!body) {
            // A statement alone on its line leaves an empty line, not its indentation.
            std::size_t l = from, r = to;
            while (l > 0 && (s[l - 1] == ' ' || s[l - 1] == '\t')) --l;
            while (r < s.size() && (s[r] == ' ' || s[r] == '\t')) ++r;
            // The newline after the statement stays. If anything else shares the line, only the
            // statement's own tokens go.
            if ((l == 0 || s[l - 1] == '\n') && (r == s.size() || s[r] == '\n' || s[r] == '\r')) from = l, to = r;
        }
        edits.push_back({from, to, text, t[a].line, "drop", "dropped '" + squeeze(s, t[a].begin, t[b].end) + "'"});
    }

    // Drops tokens a to b - 1 when they are a break, a continue, an assignment, an increment or a
    // decrement. Declarations stay, since without them later uses of the name would not compile;
    // plain calls and returns are left as well.
    void statement(std::size_t a, std::size_t b, bool body) {
        // An empty statement, such as what remains between the ')' and the ';' of "do ...; while
        // (x);".
        if (a >= b) return;
        const std::string &first = t[a].text, &last = t[b - 1].text;
        if (b == a + 1 && (first == "break" || first == "continue")) return drop(a, b, body);
        // "int x = 0;" starts with a keyword that is no lvalue, so it is kept here without a look
        // at its "=".
        bool lvalue_start = (t[a].kind == IDENT && (!is_keyword(t[a]) || first == "this")) || first == "*" ||
                            first == "(" || first == "::";
        if ((first == "++" || first == "--") && b > a + 1) return drop(a, b, body);
        if (!lvalue_start) return;
        static const std::set<std::string> assign = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};
        // Only an assignment outside all brackets makes the statement one: the "=" in "f(a = 1);"
        // does not count.
        int depth = 0;
        for (std::size_t j = a; j < b; ++j) {
            const std::string &y = t[j].text;
            if (y == "(" || y == "[" || y == "{") ++depth;
            else if (y == ")" || y == "]" || y == "}") --depth;
            else if (depth == 0 && assign.count(y)) return drop(a, b, body);
            // Two names in a row, or a name after a type and '*'/'&', make a declaration.
            if (depth == 0 && j > a && t[j].kind == IDENT && !is_keyword(t[j])) {
                // In "Node n = f();" the name n follows the name Node, so the scan returns before
                // it reaches the "=". The angle test does the same for "std::vector<int> v = w;".
                const Token &p = t[j - 1];
                if ((p.kind == IDENT && !is_keyword(p)) || p.angle) return;
                // "Node *p = q;" is a declaration. "*p = 1;" has nothing before its '*', so j >= a
                // + 2 fails and the scan goes on to the "=", which drops it.
                if ((p.text == "*" || p.text == "&" || p.text == "&&") && j >= a + 2 && t[j - 2].kind == IDENT) return;
            }
        }
        if ((last == "++" || last == "--") && b > a + 1) drop(a, b, body);
    }

    void statements() {
        // First token of the statement being read; it moves past each ';', brace, label and
        // control header.
        std::size_t start = 0;
        bool body = false;   // the statement is the whole body of an if, else, loop or do
        int depth = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string &x = t[i].text;
            // Nothing inside parentheses or square brackets ends a statement, so a lambda passed
            // to a call stays within that call.
            if (t[i].kind == PUNCT && (x == "(" || x == "[")) {
                ++depth;
                continue;
            }
            if (t[i].kind == PUNCT && (x == ")" || x == "]")) {
                // Held at 0 so that a stray closing bracket cannot put the depth off for the rest
                // of the source.
                depth = std::max(depth - 1, 0);
                continue;
            }
            if (depth > 0 || t[i].kind == LITERAL) continue;
            if (t[i].kind == IDENT && (x == "if" || x == "while" || x == "for" || x == "switch")) {
                std::size_t open = i + 1;
                if (is(t, open, "constexpr")) ++open;
                std::size_t close = is(t, open, "(") ? close_of(open) : t.size();
                if (close < t.size()) {
                    // Jumps to the header's ')', so the semicolons of a for are not taken for
                    // statement ends.
                    i = close;
                    start = i + 1;
                    body = true;
                }
            } else if (x == "else" || x == "do") {
                start = i + 1;
                body = true;
            } else if (x == "{" || x == "}") {
                // A statement in braces is not a body by itself and can vanish whole. The braces
                // of an initialiser also restart it, so "x = {1, 2};" leaves nothing before its
                // ';' and is not dropped.
                start = i + 1;
                body = false;
            } else if (x == ":" && start < i &&
                       (t[start].text == "case" || t[start].text == "default" || t[start].text == "public" ||
                        t[start].text == "private" || t[start].text == "protected" ||
                        (i == start + 1 && t[start].kind == IDENT))) {
                // A label is stepped over, so the statement after "case 1:" is judged without it.
                // A plain name counts only when it stands alone before the ':', which leaves out
                // the colon of "x = a ? b : c;".
                start = i + 1;
                body = false;
            } else if (x == ";") {
                statement(start, i, body);
                start = i + 1;
                body = false;
            }
        }
    }

    void narrowing() {
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string &x = t[i].text;
            if (t[i].kind != IDENT) continue;
            // As with long below, a narrowed pointer or reference would no longer match the wide
            // object it is given.
            if ((x == "int64_t" || x == "uint64_t") && !is(t, i + 1, "&") && !is(t, i + 1, "*")) {
                std::string to = x == "int64_t" ? "int32_t" : "uint32_t";
                add(i, i, to, t[i].line, "narrow", x + " to " + to);
                continue;
            }
            // long double is not an integer, and the second word of "long long" was covered when
            // the first was met.
            if (x != "long" || is(t, i + 1, "double") || (i > 0 && t[i - 1].text == "long")) continue;
            // Tokens a to b become the whole type: long, long int, long long or long long int.
            std::size_t a = i, b = i;
            if (is(t, i + 1, "long")) b = i + 1;
            if (is(t, b + 1, "int")) ++b;
            // A narrowed reference or pointer parameter no longer takes its callers' arguments.
            if (is(t, b + 1, "&") || is(t, b + 1, "*")) continue;
            bool wide = b > i && t[i + 1].text == "long";
            // The range starts one token earlier to take in "unsigned". For "unsigned long" only
            // the long is replaced, which gives "unsigned int".
            if (wide && i > 0 && t[i - 1].text == "unsigned") {
                add(i - 1, b, "unsigned", t[i].line, "narrow", "unsigned long long to unsigned");
            } else {
                add(a, b, "int", t[i].line, "narrow", squeeze(s, t[a].begin, t[b].end) + " to int");
            }
        }
    }
};

}  // namespace

std::vector<Mutant> make_mutants(const std::string &source) {
    Scan scan{source, lex(source), {}};
    // Must come before the operators: they read `angle` to leave template brackets alone.
    mark_angles(scan.t);
    scan.relational_arithmetic_logical();
    scan.constants();
    scan.conditions();
    scan.statements();
    scan.narrowing();
    // Stable, so edits that start at the same offset keep the order of the operators above and a
    // source gives the same list each time.
    std::stable_sort(scan.edits.begin(), scan.edits.end(),
                     [](const Edit &a, const Edit &b) { return a.begin < b.begin; });
    std::vector<Mutant> out;
    // Starts with the source itself, so an edit that changes nothing yields no mutant; when two
    // edits lead to the same text, the first one is kept.
    std::set<std::string> seen = {source};
    for (const Edit &e : scan.edits) {
        // Each edit is applied alone to the original, which is why its offsets still hold.
        std::string text = source.substr(0, e.begin) + e.text + source.substr(e.end);
        if (seen.insert(text).second) out.push_back({e.line, e.op, e.change, std::move(text)});
    }
    return out;
}

// Gives, for example, "a.cpp:12: < to <=", with the line counted in the original source.
std::string describe(const std::string &file, const Mutant &m) {
    return file + ":" + std::to_string(m.line) + ": " + m.change;
}
