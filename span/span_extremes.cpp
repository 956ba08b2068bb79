// span_extremes: for each of T cases (a length L, a count N, N positions x) prints the largest
// min(x, L - x) and the largest max(x, L - x), both maxima starting at 0.
// Reads integers by stream extraction; one pass, nothing stored but the two maxima.
// L - x is taken in 64 bits, so positions off the segment are answered exactly.
// Refuses (status 2, answers so far kept) a negative T and input that ends or holds a token that
// is not a 32-bit integer before its last case is complete; that case gets no answer line.
#include <cstdio>
#include <cstdlib>
#include <iostream>

static int T, L, N;

static void refuse(const char *why) {
    std::cout.flush();
    std::fprintf(stderr, "span_extremes: %s\n", why);
    std::exit(2);
}

static int readint() {
    int v;
    if (!(std::cin >> v)) refuse("input ends or holds a token that is not a 32-bit integer before a case is complete");
    return v;
}

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    T = readint();
    if (T < 0) refuse("negative case count");
    while (T-- != 0) {
        L = readint();
        N = readint();
        long long nearmax = 0, farmax = 0;
        for (int i = 0; i < N; ++i) {
            int x = readint();
            long long d = static_cast<long long>(L) - x;
            long long nearx = x <= d ? x : d;
            long long farx = x >= d ? x : d;
            if (nearx > nearmax) nearmax = nearx;
            if (farx > farmax) farmax = farx;
        }
        std::cout << nearmax << ' ' << farmax << '\n';
    }
    return 0;
}
