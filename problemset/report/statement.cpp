/*
 * Turns a package's LaTeX into HTML for a page, and compares the ranges its math states with those
 * the validator reported. For the HTML, pandoc's output is scanned once, left to right, and
 * rebuilt from allow-lists of tags and attributes, with a stack of open elements. For the limits
 * the steps depend on their order: strip comments, cut out the input section, find math spans,
 * split each at its relations, then read the middle as names and the outer parts as integers. A
 * span that does not parse as such a range is skipped silently. The two halves share constant
 * tables and no changing state.
 */
#include "report/statement.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"
#include "run/process.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

std::string find_on_path(const std::string &name) {
    if (name.empty()) return "";
    // With a slash in it the name is a path already, so PATH is not searched.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // An empty entry means the current directory, and <= keeps one at the very end: for "/bin:"
    // the second pass starts at 5, the string's size, and looks in ".". With < that entry would be
    // lost.
    for (size_t from = 0; from <= dirs.size();) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::string dir = to > from ? dirs.substr(from, to - from) : ".";
        std::string p = dir + "/" + name;
        struct stat st;
        // Folders usually carry execute permission too, so access alone would accept a folder with
        // the program's name. stat follows links, so a link to a program counts.
        if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0) return p;
        from = to + 1;
    }
    return "";
}

// Feeds the LaTeX to pandoc on standard input and passes what comes back through clean_html, so no
// raw pandoc output reaches the caller. Exactly one of the two result strings describes the
// outcome: each failure path leaves html empty and fills fault. Headings move down three levels,
// so a \section comes out as h4.
Rendered render_statement(const std::string &pandoc, const std::string &latex, double timeout) {
    RunRequest req;
    req.path = pandoc;
    // --sandbox: pandoc opens no file but its input, so \input{/etc/passwd} reads nothing.
    req.args = {"--sandbox", "--from=latex", "--to=html5", "--mathml", "--wrap=none", "--shift-heading-level-by=3"};
    req.input = latex;
    req.timeout = timeout;
    // The same figure bounds elapsed time and CPU time, which is why both kinds of expiry below
    // give one message.
    req.cpu_limit = timeout;
    req.max_output = size_t(8) << 20;
    RunResult r = run_process(req);
    if (!r.started) return {"", "pandoc could not be started"};
    // SIGXCPU is how the system ends a process at its CPU limit. This is tested before the status
    // so that the reader is told of the time limit and not of a bare abnormal end.
    if (r.timed_out || r.signal == SIGXCPU) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "pandoc ran past its %g s", timeout);
        return {"", buf};
    }
    if (r.status != 0) {
        std::string why = first_line(r.err);
        return {"", "pandoc ended with " + r.ending() + (why.empty() ? "" : ": " + echo(why))};
    }
    return {clean_html(r.out), ""};
}

namespace {

// A tag in neither this set nor math_tags is removed while its text stays. A name added here
// passes with its class attribute, and with no other unless clean_html lists one for it.
const std::set<std::string> html_tags = {
    "p", "div", "span", "h1", "h2", "h3", "h4", "h5", "h6", "em", "strong", "b", "i", "u", "s", "small", "sub", "sup",
    "code", "pre", "kbd", "samp", "var", "blockquote", "ul", "ol", "li", "dl", "dt", "dd", "table", "caption",
    "colgroup", "col", "thead", "tbody", "tfoot", "tr", "th", "td", "br", "hr", "figure", "figcaption", "q", "cite",
    "del", "ins", "mark"};
// Membership here also opens math_attributes to the element, which the HTML elements above do not
// get.
const std::set<std::string> math_tags = {
    "math", "semantics", "annotation", "mrow", "mi", "mn", "mo", "ms", "mtext", "mspace", "msub", "msup", "msubsup",
    "mfrac", "msqrt", "mroot", "mstyle", "merror", "mpadded", "mphantom", "mfenced", "menclose", "mover", "munder",
    "munderover", "mtable", "mtr", "mtd", "mlabeledtr", "mmultiscripts", "mprescripts", "none"};
// Presentation only: none of them names a resource or runs anything.
const std::set<std::string> math_attributes = {
    "display", "mathvariant", "stretchy", "fence", "form", "separator", "lspace", "rspace", "accent", "accentunder",
    "columnalign", "rowalign", "columnspacing", "rowspacing", "columnlines", "rowlines", "frame", "width", "height",
    "depth", "linethickness", "displaystyle", "scriptlevel", "minsize", "maxsize", "largeop", "movablelimits",
    "symmetric", "encoding", "open", "close", "separators", "notation", "align"};
// These take no content, so clean_html writes no end tag for them and keeps them off its stack of
// open elements.
const std::set<std::string> void_tags = {"br", "hr", "col", "img"};
// Elements whose content is dropped with them: code, style, frames, forms, foreign documents.
const std::set<std::string> dropped_whole = {"script", "style", "iframe", "frame", "frameset", "object", "embed", "applet",
                                             "noscript", "noembed", "template", "textarea", "select", "title", "head",
                                             "svg", "video", "audio", "canvas", "xmp", "plaintext", "noframes"};

// Works byte by byte and keeps the length, which clean_html needs: it searches the lowered copy
// and uses the index in the original. The cast matters because tolower is undefined for negative
// char values.
std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Text as the page holds it: every <, > and " escaped, & kept only where it starts an entity.
std::string text_of(const std::string &s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else if (c == '"') o += "&quot;";
        else if (c == '&') {
            // Looks ahead for a complete entity. "&lt;" and "&#x41;" keep their &, so text that
            // pandoc has escaped is not escaped twice; "a & b" and "&#;" get &amp;.
            size_t j = i + 1;
            bool number = j < s.size() && s[j] == '#';
            if (number) ++j;
            bool hex = number && j < s.size() && (s[j] == 'x' || s[j] == 'X');
            if (hex) ++j;
            size_t start = j;
            // At most 32 characters are examined, so a long run of letters after each & cannot
            // make the scan slow; a longer name counts as plain text.
            while (j < s.size() && j - start < 32 &&
                   (hex ? std::isxdigit(static_cast<unsigned char>(s[j])) : number ? std::isdigit(static_cast<unsigned char>(s[j]))
                                                                               : std::isalnum(static_cast<unsigned char>(s[j]))))
                ++j;
            bool entity = j > start && j < s.size() && s[j] == ';' && (number || std::isalpha(static_cast<unsigned char>(s[start])));
            o += entity ? "&" : "&amp;";
        } else o += c;
    }
    return o;
}

// read_tag sets fields but never clears them, so each call needs a fresh Tag, and after npos its
// contents are half filled.
struct Tag {
    std::string name;  // lower case
    bool closing = false, self_closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values as written
};

// Reads the tag that starts at s[i] == '<'; returns the index past it, or npos when it is not one.
size_t read_tag(const std::string &s, size_t i, Tag &t) {
    size_t j = i + 1;
    if (j < s.size() && s[j] == '/') t.closing = true, ++j;
    size_t start = j;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == ':')) ++j;
    // A name must begin with a letter, so the < in "a < 5" or "<3" is reported as no tag and ends
    // up as text.
    if (j == start || !std::isalpha(static_cast<unsigned char>(s[start]))) return std::string::npos;
    t.name = lower(s.substr(start, j - start));
    // One pass per attribute, slash or closing >. For <td colspan="2"> the first pass stores
    // {colspan, 2} and the second returns the index past the >. Running out of input at any point
    // means that this was not a tag.
    for (;;) {
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j >= s.size()) return std::string::npos;
        if (s[j] == '>') return j + 1;
        if (s[j] == '/') {
            t.self_closing = true;
            ++j;
            continue;
        }
        size_t ns = j;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != '=' && s[j] != '>' && s[j] != '/') ++j;
        std::string name = lower(s.substr(ns, j - ns)), value;
        // Without this step the loop would never get past a character that can start no name, such
        // as a leading =.
        if (j == ns) ++j;  // a stray character: skip it
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j < s.size() && s[j] == '=') {
            ++j;
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            if (j < s.size() && (s[j] == '"' || s[j] == '\'')) {
                // A quoted value may hold > or spaces, so the end is the matching quote. If that
                // is missing, the whole thing is refused and clean_html shows its < as text.
                size_t end = s.find(s[j], j + 1);
                if (end == std::string::npos) return std::string::npos;
                value = s.substr(j + 1, end - j - 1);
                j = end + 1;
            } else {
                size_t vs = j;
                while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != '>') ++j;
                value = s.substr(vs, j - vs);
            }
        }
        if (!name.empty()) t.attributes.push_back({name, value});
    }
}

// An attribute value the page may hold: letters, digits and a few signs, nothing that quotes,
// calls or names a resource.
bool plain_value(const std::string &v) {
    // Values that pass are written between double quotes without escaping, so this check is what
    // keeps the markup intact. Before adding a character to the list, make sure that it cannot end
    // the quotes or start an entity: ", & and ; are all absent, and so are : and parentheses.
    if (v.size() > 100) return false;
    for (char c : v)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string(" ._%#,/+-").find(c) == std::string::npos) return false;
    return true;
}

}  // namespace

std::string clean_html(const std::string &html) {
    std::string o;
    const std::string folded = lower(html);  // where a raw-text element ends, in any case
    std::vector<std::string> open;
    size_t i = 0;
    while (i < html.size()) {
        size_t lt = html.find('<', i);
        if (lt == std::string::npos) lt = html.size();
        o += text_of(html.substr(i, lt - i));
        i = lt;
        if (i >= html.size()) break;
        // Must come before the <! case: a comment also starts that way, and would then end at the
        // first > inside it, spilling the rest into the page as text.
        if (html.compare(i, 4, "<!--") == 0) {  // a comment
            size_t end = html.find("-->", i + 4);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {  // a doctype or processing instruction
            size_t end = html.find('>', i);
            i = end == std::string::npos ? html.size() : end + 1;
            continue;
        }
        Tag t;
        size_t past = read_tag(html, i, t);
        // Only the < is consumed, so whatever follows is scanned again and a real tag further on
        // is still recognised.
        if (past == std::string::npos) {
            o += "&lt;";
            ++i;
            continue;
        }
        i = past;
        // Tested before the allow-lists, because an unknown tag keeps its text: a script's source
        // would otherwise show on the page. With no end tag, everything up to the end of the input
        // is dropped.
        if (dropped_whole.count(t.name)) {
            if (t.closing || t.self_closing) continue;
            size_t end = folded.find("</" + t.name, i);  // as a browser ends raw text
            if (end != std::string::npos) end = html.find('>', end);
            i = end == std::string::npos ? html.size() : end + 1;
            continue;
        }
        if (t.name == "img") {  // no image is fetched: its description stands in for it
            if (t.closing) continue;
            std::string alt;
            for (auto &a : t.attributes)
                if (a.first == "alt") alt = a.second;
            // The alt text comes from the document, so it is escaped like other text; a missing or
            // empty one gives [image].
            o += "<span class=\"image\">[" + text_of(alt.empty() ? "image" : alt) + "]</span>";
            continue;
        }
        bool math = math_tags.count(t.name) > 0;
        if (!math && !html_tags.count(t.name)) continue;  // a link and anything else: its text stays, the tag goes
        if (t.closing) {
            // Finds the innermost open element of that name and closes what is nested in it first.
            // With b and i open, </b> gives keep = 0 and writes </i></b>; a later </i> then
            // matches nothing and is dropped. This keeps the output properly nested whatever the
            // input.
            auto it = std::find(open.rbegin(), open.rend(), t.name);
            if (it == open.rend()) continue;
            size_t keep = static_cast<size_t>(open.rend() - it) - 1;
            while (open.size() > keep) {
                o += "</" + open.back() + ">";
                open.pop_back();
            }
            continue;
        }
        o += "<" + t.name;
        std::set<std::string> given;
        for (auto &a : t.attributes) {
            bool allowed = a.first == "class" || (math && math_attributes.count(a.first)) ||
                           ((t.name == "td" || t.name == "th") && (a.first == "colspan" || a.first == "rowspan")) ||
                           (t.name == "ol" && a.first == "start");
            // The order of the tests matters: a name enters the set of given ones only once its
            // value has passed, so a refused first class does not block a good second one. Among
            // good duplicates the first wins.
            if (!allowed || !plain_value(a.second) || !given.insert(a.first).second) continue;
            o += " " + a.first + "=\"" + a.second + "\"";
        }
        o += ">";
        if (void_tags.count(t.name)) continue;
        // An HTML parser ignores the slash on an element such as span and would leave it open, so
        // the element is written as an explicit pair.
        if (t.self_closing) o += "</" + t.name + ">";
        else open.push_back(t.name);
    }
    while (!open.empty()) {
        o += "</" + open.back() + ">";
        open.pop_back();
    }
    return o;
}

namespace {

// The LaTeX without its comments: a % that is not escaped ends the line's text.
std::string uncommented(const std::string &latex) {
    std::string o;
    bool comment = false;
    for (size_t i = 0; i < latex.size(); ++i) {
        char c = latex[i];
        // The newline itself is kept, so the words on either side of a comment stay apart.
        if (c == '\n') comment = false;
        if (comment) continue;
        // A backslash and the character after it are copied together. Thus \% stays a percent
        // sign, while in \\% the pair is the line break and the % does start a comment.
        if (c == '\\' && i + 1 < latex.size()) {
            o += c;
            o += latex[++i];
            continue;
        }
        if (c == '%') comment = true;
        else o += c;
    }
    return o;
}

// The math spans: $...$, $$...$$, \(...\) and \[...\].
std::vector<std::string> math_spans(const std::string &latex) {
    std::vector<std::string> spans;
    for (size_t i = 0; i < latex.size(); ++i) {
        std::string close;
        size_t from = 0;
        if (latex[i] == '\\' && i + 1 < latex.size()) {
            if (latex[i + 1] == '(') close = "\\)";
            else if (latex[i + 1] == '[') close = "\\]";
            else {
                ++i;  // an escaped character, \$ among them
                continue;
            }
            from = i + 2;
        } else if (latex[i] == '$') {
            // The double sign is tried first; otherwise $$x$$ would read as an empty span, with x
            // left outside the math.
            close = latex.compare(i, 2, "$$") == 0 ? "$$" : "$";
            from = i + close.size();
        } else continue;
        size_t end = from;
        while (end < latex.size() && latex.compare(end, close.size(), close) != 0) end += latex[end] == '\\' ? 2 : 1;
        // An opening without its close ends the search, since nothing after it can be told apart
        // as math or text. The spans found so far are kept.
        if (end >= latex.size()) break;
        spans.push_back(latex.substr(from, end - from));
        i = end + close.size() - 1;
    }
    return spans;
}

// A number as statements write it: 1000, 10\,000, 10^{5}, 2^{31} - 1, -2\,147\,483\,648,
// 2 \cdot 10^5. Anything else (a name, a fraction, a number past 64 bits) is not one.
struct Number {
    // A recursive-descent reader: sum calls term, term calls factor, and factor calls sum again
    // for braces. i moves forward through s, and ok, once false, stays false; the value means
    // nothing then.
    std::string s;
    size_t i = 0;
    bool ok = true;

    bool eat(const std::string &w) {
        if (s.compare(i, w.size(), w) != 0) return false;
        // A command runs to its last letter, so \cdot must not match the start of \cdots.
        if (w[0] == '\\' && i + w.size() < s.size() && std::isalpha(static_cast<unsigned char>(s[i + w.size()]))) return false;
        i += w.size();
        return true;
    }
    long long factor() {
        long long v = 0;
        if (eat("{")) {
            v = sum();
            if (!eat("}")) ok = false;
        } else {
            size_t start = i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, s[i] - '0', &v)) ok = false;
                ++i;
            }
            if (i == start) ok = false;
        }
        if (ok && eat("^")) {
            long long e = 0;
            if (eat("{")) {
                // Without braces an exponent is one digit, as in TeX: 10^12 is 10^1 followed by a
                // 2. That 2 is left over, and number() refuses the text.
                e = sum();
                if (!eat("}")) ok = false;
            } else if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) e = s[i++] - '0';
            else ok = false;
            // Bounds the loop below as well as the value. For 10^{5}, p goes 1, 10, 100 up to
            // 100000; a product past 64 bits clears ok.
            if (e < 0 || e > 63) ok = false;
            long long p = 1;
            for (long long k = 0; ok && k < e; ++k)
                if (__builtin_mul_overflow(p, v, &p)) ok = false;
            v = p;
        }
        return v;
    }
    // The sign applies to the whole product, after any powers: -2^{2} is -4. In 2\cdot10^5 the
    // first factor gives 2, the second 100000, and the result is 200000.
    long long term() {
        bool negative = eat("-");
        long long v = factor();
        while (ok && (eat("\\cdot") || eat("\\times"))) {
            long long w = factor();
            if (__builtin_mul_overflow(v, w, &v)) ok = false;
        }
        if (negative && __builtin_sub_overflow(0LL, v, &v)) ok = false;
        return v;
    }
    // Works from left to right: in 2^{31}-1 the first term is 2147483648, the second 1, and the
    // result 2147483647.
    long long sum() {
        long long v = term();
        while (ok && i < s.size() && (s[i] == '+' || s[i] == '-')) {
            bool minus = s[i++] == '-';
            long long w = term();
            if (minus ? __builtin_sub_overflow(v, w, &v) : __builtin_add_overflow(v, w, &v)) ok = false;
        }
        return v;
    }
};

bool number(const std::string &text, long long &v) {
    Number n;
    // Turns 10\,000 and 10{,}000 into 10000. A bare comma is not removed, so 10,000 stops the
    // reader at the comma and is refused.
    for (size_t i = 0; i < text.size(); ++i) {  // without spaces and digit-group separators
        if (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '~') continue;
        if (text[i] == '\\' && i + 1 < text.size() && std::string(",;:! ").find(text[i + 1]) != std::string::npos) {
            ++i;
            continue;
        }
        if (text.compare(i, 3, "{,}") == 0) {
            i += 2;
            continue;
        }
        n.s += text[i];
    }
    if (n.s.empty()) return false;
    v = n.sum();
    // Leftover characters mean that just a prefix was a number, as in 2n. v has been written even
    // when this returns false, so callers must not use it then.
    return n.ok && n.i == n.s.size();
}

// The names of `a, b` or `a_i`: each a word of letters with an optional prime and subscript,
// kept without them.
bool names(const std::string &text, std::vector<std::string> &out) {
    out.clear();
    std::string t;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) t += c;
    // One item that is not a plain name refuses the whole list, so a caller never gets part of it.
    // An empty item does so too, as in "a," or an empty text.
    for (size_t from = 0; from <= t.size();) {
        size_t to = t.find(',', from);
        if (to == std::string::npos) to = t.size();
        std::string item = t.substr(from, to - from);
        size_t j = 0;
        while (j < item.size() && std::isalpha(static_cast<unsigned char>(item[j]))) ++j;
        if (j == 0) return out.clear(), false;
        std::string name = item.substr(0, j);
        while (j < item.size() && item[j] == '\'') ++j;
        if (j < item.size() && item[j] == '_') {
            ++j;
            if (j < item.size() && item[j] == '{') {
                size_t end = item.find('}', j);
                if (end == std::string::npos) return out.clear(), false;
                j = end + 1;
            } else if (j < item.size() && std::isalnum(static_cast<unsigned char>(item[j]))) ++j;
            else return out.clear(), false;
        }
        if (j != item.size()) return out.clear(), false;
        out.push_back(name);
        from = to + 1;
    }
    return !out.empty();
}

// A relation at s[i]: -1 for \le, \leq, \leqslant, <, \lt; +1 for \ge and its kin; 0 for none.
int relation(const std::string &s, size_t i, size_t &len) {
    static const std::pair<const char *, int> words[] = {{"\\leqslant", -1}, {"\\geqslant", 1}, {"\\leq", -1}, {"\\geq", 1},
                                                         {"\\le", -1},       {"\\ge", 1},       {"\\lt", -1},  {"\\gt", 1},
                                                         {"<", -1},          {">", 1}};
    for (auto &w : words) {
        std::string word = w.first;
        if (s.compare(i, word.size(), word) != 0) continue;
        // Keeps \left and other longer commands from being read as \le.
        if (word[0] == '\\' && i + word.size() < s.size() && std::isalpha(static_cast<unsigned char>(s[i + word.size()]))) continue;
        len = word.size();
        return w.second;
    }
    return 0;
}

// The input section, where a statement states the input's limits: from \section{Input} (or
// \section*) to the next section; the whole statement when it has none.
// The heading is scanned by hand: a regex's recursion runs out of stack on a long run of spaces.
std::string input_section(const std::string &latex) {
    auto heading_end = [&](size_t at) -> size_t {  // past `\section*{ Input }` at `at`, or npos
        auto spaces = [&] {
            while (at < latex.size() && std::isspace(static_cast<unsigned char>(latex[at]))) ++at;
        };
        // Steps over \section, which is eight characters. From here at moves only over characters
        // it has matched, so it never passes the end of the text, where compare would throw.
        at += 8;
        if (latex.compare(at, 1, "*") == 0) ++at;
        spaces();
        if (latex.compare(at, 1, "{") != 0) return std::string::npos;
        ++at;
        spaces();
        // The title must be this one word: \section{Input format} fails at the closing brace test.
        if (latex.compare(at, 5, "Input") != 0 && latex.compare(at, 5, "input") != 0) return std::string::npos;
        at += 5;
        spaces();
        return latex.compare(at, 1, "}") == 0 ? at + 1 : std::string::npos;
    };
    size_t from = std::string::npos;
    // The first heading that fits wins. \subsection does not contain the searched text, backslash
    // included, so subsections neither start nor end the section.
    for (size_t at = latex.find("\\section"); at != std::string::npos && from == std::string::npos;
         at = latex.find("\\section", at + 1))
        from = heading_end(at);
    if (from == std::string::npos) return latex;
    size_t to = latex.find("\\section", from);
    return latex.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

std::vector<StatedLimit> stated_limits(const std::string &latex) {
    std::vector<StatedLimit> limits;
    // Comments go first, so that a commented-out heading or limit has no effect.
    for (auto &span : math_spans(input_section(uncommented(latex)))) {
        // A < names < B: two relations that point one way (or B > names > A).
        std::vector<std::string> parts;
        std::vector<bool> strict;
        int way = 0;
        bool mixed = false;
        size_t from = 0;
        for (size_t i = 0; i < span.size();) {
            size_t len = 0;
            int r = relation(span, i, len);
            if (!r) {
                // Steps over a backslash together with the next character, so the second half of
                // an escape is never tested as a relation.
                i += span[i] == '\\' ? 2 : 1;
                continue;
            }
            if (way && r != way) mixed = true;
            way = r;
            parts.push_back(span.substr(from, i - from));
            // One entry per relation, true when it excludes its end. The one-character words are <
            // and >, hence the length test.
            strict.push_back(len == 1 || span.compare(i, 3, "\\lt") == 0 || span.compare(i, 3, "\\gt") == 0);
            i += len;
            from = i;
        }
        parts.push_back(span.substr(from));
        // Three parts mean two relations. A one-sided n \le 5 gives two parts and a chain such as
        // 1 \le m \le n \le 5 gives four; both are skipped.
        if (mixed || parts.size() != 3) continue;
        if (way > 0) {
            std::swap(parts[0], parts[2]);
            // Strictness must turn round with the parts. For 10 > n \ge 1 the flags {true, false}
            // become {false, true}, so the range read is 1 to 9.
            strict = {strict[1], strict[0]};
        }
        StatedLimit l;
        l.text = trim(span);
        // Integers all: a strict end is the next integer in.
        if (!names(parts[1], l.names) || !number(parts[0], l.low) || !number(parts[2], l.high)) continue;
        // Moving a strict end inward from the extreme 64-bit value would overflow, so such a limit
        // is dropped before the adjustment.
        if ((strict[0] && l.low == LLONG_MAX) || (strict[1] && l.high == LLONG_MIN)) continue;
        l.low += strict[0];
        l.high -= strict[1];
        limits.push_back(l);
    }
    return limits;
}

// Returns an empty list when everything stated is borne out. Limits that are checked but never
// stated give no line, since the loop runs over the stated ones.
std::vector<std::string> limit_differences(const std::vector<StatedLimit> &stated, const std::vector<CheckedLimit> &checked) {
    std::vector<std::string> lines;
    auto agrees = [](const StatedLimit &s, const CheckedLimit &c) { return s.low == c.low && s.high == c.high; };
    auto checks = [](const CheckedLimit &c) {
        return "the validator checks " + c.name + " from " + std::to_string(c.low) + " to " + std::to_string(c.high);
    };
    for (auto &s : stated) {
        std::string says = "the statement states $" + s.text + "$";
        // By name first: a validator limit named as what the statement bounds.
        bool named = false;
        // Each checked limit with a matching name is compared, so one statement can give several
        // lines. Names match exactly, case included.
        for (auto &c : checked)
            if (std::find(s.names.begin(), s.names.end(), c.name) != s.names.end()) {
                named = true;
                if (!agrees(s, c)) lines.push_back(says + " where " + checks(c));
            }
        // A name match settles the matter, even if another limit has the stated ends. Without one,
        // equal ends are enough, because the validator may call n something else.
        if (named || std::any_of(checked.begin(), checked.end(), [&](const CheckedLimit &c) { return agrees(s, c); })) continue;
        // Else by its ends: none agrees with both, so the one that shares an end is the one it differs from.
        const CheckedLimit *near = nullptr;
        // Counts the limits that share an end; near is the last of them and is used only when it
        // is the sole one. Stated 1 to 1000 against a lone checked 1 to 500 names that limit; if
        // two checked limits start at 1, neither can be singled out and the general wording is
        // used.
        size_t sharing = 0;
        for (auto &c : checked)
            if (c.low == s.low || c.high == s.high) ++sharing, near = &c;
        lines.push_back(says + (sharing == 1 ? " where " + checks(*near) : ", and no limit the validator checks has those ends"));
    }
    return lines;
}
