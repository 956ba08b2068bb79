// A mark past the middle is mirrored around L / 2 rounded down, so on an odd length it seems one nearer its end.
#include <algorithm>
#include <cstdio>

int main() {
    int T;
    if (std::scanf("%d", &T) != 1) return 0;

    while (T-- > 0) {
        int L, N;
        if (std::scanf("%d %d", &L, &N) != 2) return 0;
        int nearmax = 0, farmax = 0, half = L / 2;
        for (int i = 0; i < N; i++) {
            int x;
            if (std::scanf("%d", &x) != 1) return 0;
            int nearx = x <= half ? x : half - (x - half);
            nearmax = std::max(nearmax, nearx);
            farmax = std::max(farmax, std::max(x, L - x));
        }
        std::printf("%d %d\n", nearmax, farmax);
    }
    return 0;
}
