// fact_validate: checks one test input of the factorial word-size problem against its
// limits and its canonical layout. Exit 42 when valid; otherwise 43 with one line "line N:
// what is wrong" on standard error. Reads standard input whole; one pass, linear in its size.
//
// Layout: one year per line, 1960 to 2160, then the line "0" and nothing after it (no year
// at all is fine). Numbers carry no sign and no leading zero; every line ends with "\n".
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

static std::string in;  // the whole input
static size_t pos;      // next byte to look at
static long line = 1;   // line of in[pos]

static void refuse(const char *why) {  // one line on stderr, exit 2
    std::fflush(stdout);
    std::fprintf(stderr, "fact_validate: %s\n", why);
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

// The line "0" that ends the input: true when the record at pos is it.
static bool terminator() {
    if (pos >= in.size() || in[pos] != '0') return false;
    if (pos + 1 < in.size() && in[pos + 1] >= '0' && in[pos + 1] <= '9') return false;  // leading zero: number() says so
    ++pos;
    if (pos < in.size() && in[pos] == ' ') reject("the terminating 0 must stand alone on its line");
    eol();
    if (pos < in.size()) reject("data after the terminating 0");
    return true;
}

int main() {
    static char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) in.append(buf, got);
    if (std::ferror(stdin)) refuse("cannot read standard input");
    if (in.empty()) reject("empty input");

    for (;;) {
        if (pos >= in.size()) reject("input ends without the terminating 0");
        if (terminator()) return 42;
        number("year", 1960, 2160);
        eol();
    }
}
