// The maxima start at -1 as if some mark always existed, so a case without marks prints -1 -1.
#include <algorithm>
#include <cstdio>

int main() {
    int T;
    if (std::scanf("%d", &T) != 1) return 0;

    while (T-- > 0) {
        int L, N;
        if (std::scanf("%d %d", &L, &N) != 2) return 0;
        int nearmax = -1, farmax = -1;
        for (int i = 0; i < N; i++) {
            int x;
            if (std::scanf("%d", &x) != 1) return 0;
            nearmax = std::max(nearmax, std::min(x, L - x));
            farmax = std::max(farmax, std::max(x, L - x));
        }
        std::printf("%d %d\n", nearmax, farmax);
    }
    return 0;
}
