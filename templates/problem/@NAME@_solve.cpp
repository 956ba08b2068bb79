// @NAME@_solve: the largest of a list. Reads the count n, then n integers; prints the largest
// on one line. One pass, nothing kept but the largest so far; any 64-bit numbers are served.
// Refuses (status 2, nothing printed) a count below 1 and input that ends or holds a token that
// is not an integer before the n-th number.
#include <cstdio>
#include <cstdlib>

static void refuse(const char *why) {
    std::fflush(stdout);
    std::fprintf(stderr, "@NAME@_solve: %s\n", why);
    std::exit(2);
}

int main() {
    long long n;
    if (std::scanf("%lld", &n) != 1 || n < 1) refuse("the input does not start with a count of at least 1");
    long long largest = 0;
    for (long long i = 0; i < n; ++i) {
        long long a;
        if (std::scanf("%lld", &a) != 1) refuse("input ends or holds a token that is not an integer before the last number");
        if (i == 0 || a > largest) largest = a;
    }
    std::printf("%lld\n", largest);
}
