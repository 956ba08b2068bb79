// crossing_judge: decides whether a contestant's crossing schedule is acceptable.
// Run as STEM + any three characters (e.g. "./t07.run"): reads the people from STEM + "dat" (a
// count, then that many crossing times 1..100), the best time from STEM + "diffx" (its first
// number), and the contestant's claimed time and crossings ("a b" or "a", one per line) from
// stdin. Prints one verdict line; exit 0 if accepted, 1 for every other verdict. A missing or
// broken data file, or a run name that does not fit `fname`, is the judge's own fault: a line on
// stderr and abort, never a verdict. Cost: one pass over the output, O(1) per crossing.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static char fname[100];
static FILE *dat, *diff;
static int best;
static long long cbest;  // wider than `best`: a huge claim must not wrap onto the best time
static int n;
static int who[2][101];
static int here;
static long long time;  // a long replay of back-and-forth crossings must not overflow
static char buf[1000];
static int a, b;

static void broken(const char *why) {  // bad judge data: no verdict, abnormal end
    std::fflush(stdout);
    std::fprintf(stderr, "crossing_judge: %s\n", why);
    std::abort();
}

// Appends a digit, saturating: any value past the int range fails every test the same way.
static long long grow(long long v, int d) { return v <= (LLONG_MAX - d) / 10 ? v * 10 + d : LLONG_MAX; }

// One "%d" read from a data file, without the overflow of the C conversion.
static bool fnum(FILE *f, long long &v) {
    int c;
    do c = std::getc(f); while (c != EOF && std::isspace(c));
    bool neg = c == '-';
    if (c == '-' || c == '+') c = std::getc(f);
    if (c == EOF || !std::isdigit(c)) return false;
    for (v = 0; c != EOF && std::isdigit(c); c = std::getc(f)) v = grow(v, c - '0');
    if (neg) v = -v;
    return true;
}

// One "%d" read from a line.
static bool snum(const char *&p, long long &v) {
    while (std::isspace((unsigned char)*p)) ++p;
    bool neg = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit((unsigned char)*p)) return false;
    for (v = 0; std::isdigit((unsigned char)*p); ++p) v = grow(v, *p - '0');
    if (neg) v = -v;
    return true;
}

// Standard input with two characters of push-back: a sign that starts no number goes back
// with the character after it, so the crossing line starts where the claimed time failed.
static int pend[2], npend;
static int next() { return npend ? pend[--npend] : std::getchar(); }
static void back(int c) {
    if (c != EOF) pend[npend++] = c;
}

// The claimed time, read as "%d ": a failed read leaves cbest 0 and the text in place.
static void claim() {
    int c;
    do c = next(); while (c != EOF && std::isspace(c));
    int sign = 0;
    if (c == '-' || c == '+') sign = c, c = next();
    if (c == EOF || !std::isdigit(c)) {
        back(c);
        if (sign) back(sign);
        return;
    }
    long long v = 0;
    for (; c != EOF && std::isdigit(c); c = next()) v = grow(v, c - '0');
    cbest = sign == '-' ? -v : v;
    while (c != EOF && std::isspace(c)) c = next();
    back(c);
}

// Next crossing line into buf without its line end: -1 at the end of input, 0 when it has more
// than 999 characters (buf then holds the first 999; the rest is never read as another line).
static int line() {
    int c = next();
    if (c == EOF) return -1;
    size_t len = 0;
    for (; c != EOF && c != '\n'; c = next()) {
        if (len == sizeof buf - 1) {
            buf[len] = 0;
            return 0;
        }
        buf[len++] = (char)c;
    }
    buf[len] = 0;
    return 1;
}

static int verdict(const char *fmt) {
    std::printf(fmt, buf);
    return 1;
}

// A time read from a line, squeezed into int: everything outside 1..100 stays outside.
static int person(long long v) { return v < 0 ? -1 : v > 101 ? 101 : (int)v; }

int main(int argc, char **argv) {
    const char *run = argc > 0 && argv[0] ? argv[0] : "";
    size_t len = std::strlen(run);
    if (len < 3 || len > sizeof fname - 3) broken("run name must have 3 to 97 characters");
    std::memcpy(fname, run, len + 1);
    std::memcpy(fname + len - 3, "dat", 4);
    dat = std::fopen(fname, "r");
    if (!dat) {
        std::perror("no .dat file");
        std::abort();
    }
    std::memcpy(fname + len - 3, "diffx", 6);
    diff = std::fopen(fname, "r");
    if (!diff) {
        std::perror("no .dif file");
        std::abort();
    }

    long long v;
    if (!fnum(diff, v)) broken("answer file holds no best time");
    if (v < INT_MIN || v > INT_MAX) broken("best time in answer file out of range");
    best = (int)v;
    claim();
    if (!fnum(dat, v)) broken("test input holds no count");
    if (v < 0 || v > INT_MAX) broken("count in test input out of range");
    n = (int)v;
    for (int i = 0; i < n; ++i) {
        if (!fnum(dat, v)) broken("test input holds fewer crossing times than its count");
        if (v < 1 || v > 100) broken("crossing time in test input outside 1 to 100");
        ++who[0][v];
    }

    for (int r; (r = line()) >= 0;) {
        if (r == 0) return verdict("mangled line: %s\n");
        a = b = 0;
        const char *p = buf;
        if (!snum(p, v)) return verdict("mangled line: %s\n");
        a = person(v);
        int k = snum(p, v) ? 2 : 1;
        if (k == 2) b = person(v);
        if (a < 1 || a > 100 || who[here][a] == 0) return verdict("move invalid a person %s\n");
        --who[here][a];
        if (k == 2) {
            if (b < 1 || b > 100 || who[here][b] == 0) return verdict("moved invalid b person %s\n");
            --who[here][b];
        }
        here ^= 1;
        ++who[here][a];
        if (k == 2) ++who[here][b];
        time += a > b ? a : b;
    }
    if (time != best) {
        std::printf("total time:  judge %d calculated %lld\n", best, time);
        return 1;
    }
    for (int t = 1; t <= 100; ++t)
        if (who[0][t]) {
            std::printf("person %d did not get across\n", t);
            return 1;
        }
    if (cbest != best) {
        std::printf("total time:  judge %d submission %lld\n", best, cbest);
        return 1;
    }
    std::printf("correct submission; time is %lld\n", time);
    return 0;
}
