// tiling_rec: the number of domino tilings of a 3-by-n board, for each n read, from the
// recurrence f(n) = 4 f(n-2) - f(n-4), f(0) = 1, f(2) = 3, in 64-bit unsigned arithmetic.
// Reads integers separated by white space until the input ends or a token is no integer
// (status 0). n above 30 stops the process through an assertion. At most 14 steps per n.
#undef NDEBUG  // the assertion is part of the tool's behaviour in every build
#include <cassert>
#include <cctype>
#include <cstdio>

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
    std::ungetc(c, stdin);  // it may start the next number, as in "5-3"
    if (neg) v = -v;
    return 1;
}

int main() {
    long long n;
    while (read_int(n) == 1) {
        if (!(n <= 30)) std::fflush(stdout);  // the abort below would lose them
        assert(n <= 30);
        if (n & 1) {  // also for negative odd n
            std::puts("0");
            continue;
        }
        if (n == 0) {
            std::puts("1");
            continue;
        }
        if (n == 2) {
            std::puts("3");
            continue;
        }
        // Negative even n skip the loop and print 0, never a value of an earlier query.
        unsigned long long f4 = 1, f2 = 3, result = 0;
        for (int k = 4; k <= n; k += 2) {
            result = 4 * f2 - f4;
            f4 = f2;
            f2 = result;
        }
        std::printf("%llu\n", result);
    }
    return 0;
}
