// What the input validators share: one Reader that holds the whole input and reads it in
// order, so that a validator is the list of its problem's limits. The Reader does the bytes,
// the messages with line numbers and the record of the values seen under each name.
//
// How a validator ends, the same for all of them:
//   valid input (end() passes)        exit 42, nothing printed
//   invalid input (any check fails)   exit 43, one line "line N: what is wrong" on stderr
//   unreadable stdin, bad arguments   exit 2, one line "<validator>: what is wrong" on stderr
// The canonical layout it checks: integers in decimal with no "+", no leading zero and no
// "-0"; single spaces between the items of a line; every line ends with "\n", the last one
// too; nothing after the end. An empty input is never valid.
//
// --constraints_file PATH (every other argument is ignored): at the end, on 42 and on 43,
// PATH gets one line per name under which number() accepted a value, sorted by name:
//   NAME<TAB>HIT_LO<TAB>HIT_HI<TAB>MIN<TAB>MAX<TAB>LO<TAB>HI
// HIT_LO and HIT_HI are 1 when some value equalled the lower or upper bound of its own read
// (a bound may depend on earlier values), else 0; MIN and MAX are the least and greatest value
// accepted; LO and HI the least lower bound and the greatest upper bound used. A value outside
// its bounds is rejected and not recorded. When PATH cannot be written the validator says so
// in one line and exits 2, whatever the verdict.
//
// Standard library only, C++17. A validator's folder holds its .cpp and this file side by
// side and builds with `g++ -std=c++17 -O2 *.cpp`. One pass, linear in the input's size.
// docs/problem-folder.md lists every call in one line each.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class Reader {
public:
    // Reads standard input whole and takes --constraints_file PATH from the arguments. `tool`
    // is the validator's name, for its refusals. An empty input is rejected here.
    Reader(const char *tool, int argc, char **argv) : tool_(tool) {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--constraints_file") != 0) continue;
            if (i + 1 == argc) refuse("--constraints_file needs a file name");
            path_ = argv[++i];
        }
        static char buf[1 << 16];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) in_.append(buf, got);
        if (std::ferror(stdin)) refuse("cannot read standard input");
        if (in_.empty()) reject("empty input");
    }

    // One integer written canonically, checked against lo..hi (both ends allowed) and recorded
    // under `what`, which also names it in messages ("edge count 4 is above 3"). More than 18
    // digits is outside every limit, so no bound past +-(10^18 - 1) is ever reached.
    long long number(const char *what, long long lo, long long hi) {
        if (at_end()) reject("input ends where the %s should be", what);
        if (in_[pos_] == '\n' && (pos_ == 0 || in_[pos_ - 1] == '\n')) reject("empty line where the %s should be", what);
        if (in_[pos_] == '+') reject("plus sign before the %s", what);
        size_t start = pos_;
        bool neg = in_[pos_] == '-';
        if (neg) ++pos_;
        size_t digits = pos_;
        while (pos_ < in_.size() && is_digit(in_[pos_])) ++pos_;
        size_t len = pos_ - digits;
        if (len == 0) reject("expected the %s, found %s", what, what_at(pos_));
        if (len > 1 && in_[digits] == '0') reject("%s %s has a leading zero", what, text(start, pos_));
        if (neg && len == 1 && in_[digits] == '0') reject("%s is written as -0", what);
        bool huge = len > 18;  // beyond every limit, and it would overflow
        long long v = 0;
        for (size_t i = digits; !huge && i < pos_; ++i) v = v * 10 + (in_[i] - '0');
        if (neg) v = -v;
        if (huge ? neg : v < lo) reject("%s %s is below %lld", what, text(start, pos_), lo);
        if (huge ? !neg : v > hi) reject("%s %s is above %lld", what, text(start, pos_), hi);
        record(what, v, lo, hi);
        return v;
    }

    // Exactly one space, before the item that `next` names.
    void space(const char *next) {
        if (pos_ < in_.size() && in_[pos_] == ' ') {
            ++pos_;
            if (pos_ < in_.size() && in_[pos_] == ' ') reject("double space before the %s", next);
            if (at_line_end()) reject("trailing space");
            return;
        }
        if (at_line_end()) reject("line ends before the %s", next);
        reject("expected a space before the %s, found %s", next, what_at(pos_));
    }

    void line_end() {
        if (pos_ < in_.size() && in_[pos_] == '\n') {
            ++pos_;
            ++line_;
            return;
        }
        if (at_end()) reject("missing line end at the end of the input");
        if (in_[pos_] == '\r') reject("carriage return before the line end");
        if (in_[pos_] == ' ' && (pos_ + 1 >= in_.size() || in_[pos_ + 1] == '\n')) reject("trailing space");
        if (in_[pos_] == ' ') reject("more on the line than expected");
        reject("expected the line end, found %s", what_at(pos_));
    }

    // An empty line, the separator that `where` names ("between boards").
    void empty_line(const char *where) {
        if (at_end() || in_[pos_] != '\n') reject("expected an empty line %s, found %s", where, what_at(pos_));
        line_end();
    }

    // A word of exactly `length` characters from `alphabet` (which holds no space, line end or
    // NUL), such as a board row; `unit` names one character in messages ("row has 2 cells,
    // not 3"). Returns the word.
    std::string_view token(const char *what, size_t length, const char *alphabet, const char *unit = "character") {
        if (at_end()) reject("input ends where the %s should be", what);
        if (in_[pos_] == '\n' && (pos_ == 0 || in_[pos_ - 1] == '\n')) reject("empty line where the %s should be", what);
        size_t start = pos_;
        for (size_t i = 0; i < length; ++i, ++pos_) {
            if (at_line_end()) reject("%s has %zu %ss, not %zu", what, i, unit, length);
            if (!in_set(alphabet, in_[pos_]))
                reject("found %s where a %s %s should be", what_at(pos_), unit, listing(alphabet).c_str());
        }
        if (pos_ < in_.size() && in_set(alphabet, in_[pos_])) reject("%s has more than %zu %ss", what, length, unit);
        return std::string_view(in_).substr(start, length);
    }

    // The line "0" that ends a list of records: false when the next record is another one;
    // true, with the line read, when it is the terminator. The input ending first is rejected.
    bool terminator() {
        if (at_end()) reject("input ends without the terminating 0");
        if (!at_terminator()) return false;
        ++pos_;
        if (pos_ < in_.size() && in_[pos_] == ' ') reject("the terminating 0 must stand alone on its line");
        line_end();
        return true;
    }

    // True when the next record starts as the terminating "0" (nothing is read). A "0"
    // followed by a digit is a number with a leading zero, left to number() to reject.
    bool at_terminator() const {
        return pos_ < in_.size() && in_[pos_] == '0' && !(pos_ + 1 < in_.size() && is_digit(in_[pos_ + 1]));
    }

    // The input goes on after `done` of `total` records ("input ends after 1 of 2 edges").
    void more(const char *things, long long done, long long total) {
        if (at_end()) reject("input ends after %lld of %lld %s", done, total, things);
    }

    // The line goes on after `done` of `total` items ("line ends after 2 of 3 times").
    void more_on_line(const char *things, long long done, long long total) {
        if (at_line_end()) reject("line ends after %lld of %lld %s", done, total, things);
    }

    bool at_end() const { return pos_ >= in_.size(); }
    bool at_line_end() const { return at_end() || in_[pos_] == '\n'; }
    long line() const { return line_; }  // the line being read, from 1

    // Nothing follows `after` (what was read last, for the message): the input is valid.
    [[noreturn]] void end(const char *after = "last line") {
        if (!at_end()) reject("data after the %s", after);
        write_constraints();
        std::exit(42);
    }

    // The input is invalid: "line N: " and the message, one line on stderr, exit 43.
    [[noreturn, gnu::format(printf, 2, 3)]] void reject(const char *fmt, ...) {
        va_list ap;
        va_start(ap, fmt);
        int size = std::vsnprintf(nullptr, 0, fmt, ap);
        va_end(ap);
        std::string why(size > 0 ? size : 0, '\0');
        va_start(ap, fmt);
        std::vsnprintf(why.data(), why.size() + 1, fmt, ap);
        va_end(ap);
        write_constraints();
        std::fprintf(stderr, "line %ld: %s\n", line_, why.c_str());
        std::exit(43);
    }

private:
    struct Seen {
        std::string name;
        const char *key;  // address of the name's text at its last read
        bool hit_lo, hit_hi;
        long long min, max, lo, hi;
    };

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static bool in_set(const char *set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

    [[noreturn]] void refuse(const std::string &why) const {  // one line on stderr, exit 2
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", tool_, why.c_str());
        std::exit(2);
    }

    // Finds the name by the address of its text first (names are mostly literals), then by
    // the text itself; a few names per validator, so a scan beats any map.
    void record(const char *what, long long v, long long lo, long long hi) {
        size_t i = 0;
        while (i < seen_.size() && !(seen_[i].key == what && seen_[i].name == what)) ++i;
        if (i == seen_.size()) {
            i = 0;
            while (i < seen_.size() && seen_[i].name != what) ++i;
            if (i == seen_.size()) seen_.push_back({what, what, false, false, v, v, lo, hi});
            seen_[i].key = what;
        }
        Seen &s = seen_[i];
        s.hit_lo |= v == lo;
        s.hit_hi |= v == hi;
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
        s.lo = std::min(s.lo, lo);
        s.hi = std::max(s.hi, hi);
    }

    void write_constraints() {
        if (path_.empty()) return;
        std::vector<Seen> lines = seen_;
        std::sort(lines.begin(), lines.end(), [](const Seen &a, const Seen &b) { return a.name < b.name; });
        std::FILE *f = std::fopen(path_.c_str(), "w");
        if (!f) refuse("cannot write " + path_ + ": " + std::strerror(errno));
        for (const Seen &s : lines)
            std::fprintf(f, "%s\t%d\t%d\t%lld\t%lld\t%lld\t%lld\n", s.name.c_str(), s.hit_lo, s.hit_hi, s.min, s.max,
                         s.lo, s.hi);
        bool failed = std::ferror(f) != 0;
        failed |= std::fclose(f) != 0;
        if (failed) refuse("cannot write " + path_ + ": " + std::strerror(errno));
    }

    const char *what_at(size_t p) {  // names the byte at p for a message
        if (p >= in_.size()) return "end of input";
        unsigned char c = in_[p];
        if (c == '\n') return "line end";
        if (c == '\r') return "carriage return";
        if (c == '\t') return "tab";
        if (c == ' ') return "space";
        if (c > ' ' && c < 127) std::snprintf(byte_, sizeof byte_, "'%c'", c);
        else std::snprintf(byte_, sizeof byte_, "byte 0x%02x", c);
        return byte_;
    }

    const char *text(size_t from, size_t to) {  // a number's text, cut short when huge
        text_.assign(in_, from, to - from > 24 ? 24 : to - from);
        if (to - from > 24) text_ += "...";
        return text_.c_str();
    }

    static std::string listing(const char *set) {  // "'.', 'X' or 'O'"
        std::string s;
        for (const char *c = set; *c; ++c) {
            if (c != set) s += c[1] ? ", " : " or ";
            s += std::string("'") + *c + "'";
        }
        return s;
    }

    const char *tool_;
    std::string path_;   // the constraints file; empty: none asked for
    std::string in_;     // the whole input
    size_t pos_ = 0;     // next byte to look at
    long line_ = 1;      // line of in_[pos_]
    std::vector<Seen> seen_;
    char byte_[32];
    std::string text_;
};
