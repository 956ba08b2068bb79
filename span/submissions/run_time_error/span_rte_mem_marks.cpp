// Marks the positions on a table with one cell per point of the segment and walks out from the
// middle to the nearest mark. The answers are right, but a segment of length 2^31 - 1 needs a
// table of 2 GiB, twice the memory limit.
#include <cstdio>
#include <vector>

int main() {
    int T;
    if (std::scanf("%d", &T) != 1) return 0;
    while (T-- > 0) {
        long long L;
        int N;
        if (std::scanf("%lld %d", &L, &N) != 2) return 0;
        std::vector<char> mark(static_cast<std::size_t>(L) + 1);
        long long lo = L, hi = 0;
        for (int i = 0; i < N; i++) {
            long long x;
            if (std::scanf("%lld", &x) != 1) return 0;
            mark[static_cast<std::size_t>(x)] = 1;
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
        }
        long long nearmax = 0, farmax = 0;
        if (N > 0) {
            farmax = hi > L - lo ? hi : L - lo;
            // The points L/2 - k and (L+1)/2 + k are both k from the middle: the first marked one is nearest.
            for (long long a = L / 2, b = (L + 1) / 2;; a--, b++) {
                if (mark[static_cast<std::size_t>(a)]) { nearmax = a; break; }
                if (mark[static_cast<std::size_t>(b)]) { nearmax = L - b; break; }
            }
        }
        std::printf("%lld %lld\n", nearmax, farmax);
    }
    return 0;
}
