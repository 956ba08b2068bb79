/*
 * Turns text into forms fit for one-line messages; the functions keep no state and return new
 * values. Splitting into lines feeds the comparison, which walks both texts to the first unequal
 * line and quotes a shortened copy from each side. Quoting a command and escaping text build their
 * result piece by piece, so that unusual characters stay visible.
 */
#include "util/text.h"

#include <algorithm>

// A closing newline adds no empty line: "a\n" and "a" both give one line, "a\n\nb" gives three,
// and an empty text gives none.
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string first_line(const std::string &s) { return s.substr(0, s.find('\n')); }

std::string shorten(const std::string &s, size_t max) {
    return s.size() <= max ? s : s.substr(0, max) + "...";
}

std::string first_difference(const std::string &a, const std::string &b, const std::string &name_a,
                             const std::string &name_b) {
    if (a == b) return "";
    auto la = split_lines(a), lb = split_lines(b);
    size_t i = 0;
    while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
    auto show = [&](const std::vector<std::string> &l) {
        return i < l.size() ? "'" + shorten(l[i]) + "'" : std::string("(no line)");
    };
    // The lines all matched although the texts are unequal, so only a closing newline can differ.
    if (i == la.size() && i == lb.size()) return "they differ in the final line end";
    return "line " + std::to_string(i + 1) + ": " + name_a + " " + show(la) + ", " + name_b + " " + show(lb);
}

std::string show_command(const std::vector<std::string> &words) {
    std::string s;
    for (auto &w : words) {
        bool plain = !w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+") == std::string::npos;
        std::string q = w;
        if (!plain) {
            q = "'";
            // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote
            // and opens them again: it's becomes 'it'\''s'.
            for (char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
            q += "'";
        }
        s += (s.empty() ? "" : " ") + q;
    }
    return s;
}

int column_width(const std::vector<std::string> &entries, const std::string &header) {
    size_t width = header.size();
    for (auto &e : entries) width = std::max(width, e.size());
    return static_cast<int>(width);
}

std::string echo(const std::string &s, size_t max) {
    static const char hex[] = "0123456789abcdef";
    std::string e;
    // Unsigned, so that bytes from 0x80 up stay positive in the comparisons and in the index into
    // hex.
    for (unsigned char c : s) {
        std::string one(1, static_cast<char>(c));
        if (c == '\n') one = "\\n";
        else if (c == '\t') one = "\\t";
        else if (c == '\r') one = "\\r";
        else if (c == '\\') one = "\\\\";
        else if (c < 0x20 || c >= 0x7f) one = std::string("\\x") + hex[c >> 4] + hex[c & 15];
        if (e.size() + one.size() > max) return e + "...";  // never half an escape
        e += one;
    }
    return e;
}
