// ttt_validate: checks one test input of the boards problem against its limits and its
// canonical layout. Exit 42 when valid; otherwise 43 with one line "line N: what is wrong"
// on standard error. Reads standard input whole; one pass, linear in its size.
//
// Layout: line 1 is the board count, 0 to 100000. Then that many boards, each three lines of
// exactly three cells from ".", "X" and "O", top row first; exactly one empty line between
// two boards and none after the last. Every line ends with "\n" (the last one too) and
// nothing follows. The count carries no sign and no leading zero.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

static std::string in;  // the whole input
static size_t pos;      // next byte to look at
static long line = 1;   // line of in[pos]

static void refuse(const char *why) {  // one line on stderr, exit 2
    std::fflush(stdout);
    std::fprintf(stderr, "ttt_validate: %s\n", why);
    std::exit(2);
}

[[noreturn, gnu::format(printf, 1, 2)]] static void reject(const char *fmt, ...) {
    std::fprintf(stderr, "line %ld: ", line);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::exit(43);
}

static const char *what_at(size_t p) {  // names the byte at p for a message
    static char buf[32];
    if (p >= in.size()) return "end of input";
    unsigned char c = in[p];
    if (c == '\n') return "line end";
    if (c == '\r') return "carriage return";
    if (c == '\t') return "tab";
    if (c == ' ') return "space";
    if (c > ' ' && c < 127) std::snprintf(buf, sizeof buf, "'%c'", c);
    else std::snprintf(buf, sizeof buf, "byte 0x%02x", c);
    return buf;
}

static const char *text(size_t from, size_t to) {  // a number's text, cut short when huge
    static std::string s;
    s.assign(in, from, to - from > 24 ? 24 : to - from);
    if (to - from > 24) s += "...";
    return s.c_str();
}

// One number written canonically, checked against lo..hi.
static long long number(const char *what, long long lo, long long hi) {
    if (pos >= in.size()) reject("input ends where the %s should be", what);
    if (in[pos] == '\n' && (pos == 0 || in[pos - 1] == '\n')) reject("empty line where the %s should be", what);
    if (in[pos] == '+') reject("plus sign before the %s", what);
    size_t start = pos;
    bool neg = in[pos] == '-';
    if (neg) ++pos;
    size_t digits = pos;
    while (pos < in.size() && in[pos] >= '0' && in[pos] <= '9') ++pos;
    size_t len = pos - digits;
    if (len == 0) reject("expected the %s, found %s", what, what_at(pos));
    if (len > 1 && in[digits] == '0') reject("%s %s has a leading zero", what, text(start, pos));
    if (neg && len == 1 && in[digits] == '0') reject("%s is written as -0", what);
    bool huge = len > 18;  // beyond every limit, and it would overflow
    long long v = 0;
    for (size_t i = digits; !huge && i < pos; ++i) v = v * 10 + (in[i] - '0');
    if (neg) v = -v;
    if (huge ? neg : v < lo) reject("%s %s is below %lld", what, text(start, pos), lo);
    if (huge ? !neg : v > hi) reject("%s %s is above %lld", what, text(start, pos), hi);
    return v;
}

static void eol() {
    if (pos < in.size() && in[pos] == '\n') {
        ++pos;
        ++line;
        return;
    }
    if (pos >= in.size()) reject("missing line end at the end of the input");
    if (in[pos] == '\r') reject("carriage return before the line end");
    if (in[pos] == ' ' && (pos + 1 >= in.size() || in[pos + 1] == '\n')) reject("trailing space");
    if (in[pos] == ' ') reject("more on the line than expected");
    reject("expected the line end, found %s", what_at(pos));
}

int main() {
    static char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) in.append(buf, got);
    if (std::ferror(stdin)) refuse("cannot read standard input");
    if (in.empty()) reject("empty input");

    long long n = number("board count", 0, 100000);
    eol();
    for (long long b = 0; b < n; ++b) {
        if (pos >= in.size()) reject("input ends after %lld of %lld boards", b, n);
        if (b > 0) {
            if (in[pos] != '\n') reject("expected an empty line between boards, found %s", what_at(pos));
            eol();
            if (pos >= in.size()) reject("input ends after %lld of %lld boards", b, n);
        }
        for (int r = 0; r < 3; ++r) {
            if (pos >= in.size()) reject("input ends inside board %lld", b + 1);
            if (in[pos] == '\n') reject("empty line where row %d of board %lld should be", r + 1, b + 1);
            for (int c = 0; c < 3; ++c) {
                if (pos >= in.size() || in[pos] == '\n') reject("row has %d cells, not 3", c);
                char ch = in[pos];
                if (ch != '.' && ch != 'X' && ch != 'O')
                    reject("found %s where a cell '.', 'X' or 'O' should be", what_at(pos));
                ++pos;
            }
            if (pos < in.size() && (in[pos] == '.' || in[pos] == 'X' || in[pos] == 'O'))
                reject("row has more than 3 cells");
            eol();
        }
    }
    if (pos < in.size()) reject("data after the %s", n > 0 ? "last board" : "board count");
    return 42;
}
