// Keeps only the leftmost and rightmost marks, but the mark nearest the middle decides the first answer.
#include <algorithm>
#include <cstdio>

int main() {
    int T;
    if (std::scanf("%d", &T) != 1) return 0;

    while (T-- > 0) {
        int L, N;
        if (std::scanf("%d %d", &L, &N) != 2) return 0;
        int lo = L, hi = 0;
        for (int i = 0; i < N; i++) {
            int x;
            if (std::scanf("%d", &x) != 1) return 0;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        int nearmax = N > 0 ? std::max(std::min(lo, L - lo), std::min(hi, L - hi)) : 0;
        int farmax = N > 0 ? std::max(hi, L - lo) : 0;
        std::printf("%d %d\n", nearmax, farmax);
    }
    return 0;
}
