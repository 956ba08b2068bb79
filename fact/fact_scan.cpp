// fact_scan: for each year, the largest n whose factorial fits in an unsigned word of
// 2^(year/10 - 194) bits, found afresh per year by summing base-2 logarithms of 1, 2, 3, ...
// while the sum stays below the width (about a quarter of a million factors for 2160).
// Reads years until the year 0 (status 0). Years before 1940 or from 2250 on, and input
// that ends or is no integer before the 0, are refused (status 2).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

static void refuse(const char *why) {  // one line on stderr, exit 2
    std::fflush(stdout);               // answers already printed stay printed
    std::fprintf(stderr, "fact_scan: %s\n", why);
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

int main() {
    for (;;) {
        long long Y;
        int got = read_int(Y);
        if (got == 0) refuse("input ends before the terminating 0");
        if (got < 0) refuse("a token that is no integer before the terminating 0");
        if (Y == 0) return 0;
        // Only these years give a width that a 32-bit shift of 1 can form (1 to 2^30 bits).
        if (Y < 1940 || Y >= 2250) refuse("year outside 1940 to 2249");
        const int e = static_cast<int>(Y) / 10 - 194;
        const double width = static_cast<double>(1 << e);
        // A factor is admitted while the sum stays strictly below the width: n! fits
        // exactly when log2(n!) < width, and 2! = 2 does not fit in one bit.
        double sum = 0.0;
        int k = 1;
        for (;;) {
            sum += std::log(static_cast<double>(k)) / std::log(2.0);
            if (sum >= width) break;
            ++k;
        }
        std::printf("%d\n", k - 1);
    }
}
