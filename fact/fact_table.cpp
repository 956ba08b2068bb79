// fact_table: for each year, the largest n whose factorial fits in an unsigned word of
// 2^(year/10 - 194) bits. The answers for all 21 widths are filled once by summing base-2
// logarithms of 2, 3, 4, ... (about a quarter of a million factors); a year is one lookup.
// Reads years until the year 0 (status 0). A year outside 1960 to 2160 stops the process
// through an assertion; input that ends or is no integer before the 0 is refused (status 2).
#undef NDEBUG  // the assertion is part of the tool's behaviour in every build
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// ans[i]: the largest n with n! below 2^(2^i), for i from 2 to 22.
int ans[23];

static void refuse(const char *why) {  // one line on stderr, exit 2
    std::fflush(stdout);               // answers already printed stay printed
    std::fprintf(stderr, "fact_table: %s\n", why);
    std::exit(2);
}

// The next integer as "%d" reads it, without its undefined behaviour on long numbers:
// magnitudes past 10^17 stop growing, which keeps them out of every range.
// Returns 1 for a number, 0 at the end of input, -1 at a token that is no integer.
static int read_int(long long &v) {
    int c = std::getchar();
    while (std::isspace(c)) c = std::getchar();
    if (c == EOF) return 0;
    bool neg = c == '-';
    if (c == '-' || c == '+') c = std::getchar();
    if (c < '0' || c > '9') return -1;
    v = 0;
    for (; c >= '0' && c <= '9'; c = std::getchar())
        if (v < 100000000000000000LL) v = v * 10 + (c - '0');
    std::ungetc(c, stdin);
    if (neg) v = -v;
    return 1;
}

static double lg2(double x) { return std::log(x) / std::log(2.0); }

// From 3! on no factorial is a power of two, so a logarithm strictly below the width is
// the same as n! <= 2^width - 1. The sum carries over from one width to the next.
static void fill() {
    ans[2] = 3;
    double sum = lg2(2.0) + lg2(3.0);
    for (int i = 3; i <= 22; ++i) {
        ans[i] = ans[i - 1];
        const double width = static_cast<double>(1 << i);
        while (lg2(static_cast<double>(ans[i] + 1)) + sum < width) {
            ++ans[i];
            sum += lg2(ans[i]);
        }
    }
}

int main() {
    fill();
    for (;;) {
        long long n;
        int got = read_int(n);
        if (got == 0) refuse("input ends before the terminating 0");
        if (got < 0) refuse("a token that is no integer before the terminating 0");
        if (n == 0) return 0;
        if (!(1960 <= n && n <= 2160)) std::fflush(stdout);  // the abort below would lose them
        assert(1960 <= n && n <= 2160);
        std::printf("%d\n", ans[n / 10 - 194]);
    }
}
