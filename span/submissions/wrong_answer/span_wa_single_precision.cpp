// The distances are kept in single precision, which holds every whole number only up to 2^24.
#include <algorithm>
#include <cstdio>

int main() {
    int T;
    if (std::scanf("%d", &T) != 1) return 0;

    while (T-- > 0) {
        int L, N;
        if (std::scanf("%d %d", &L, &N) != 2) return 0;
        float nearmax = 0, farmax = 0;
        for (int i = 0; i < N; i++) {
            int x;
            if (std::scanf("%d", &x) != 1) return 0;
            float fx = static_cast<float>(x), d = static_cast<float>(L - x);
            nearmax = std::max(nearmax, std::min(fx, d));
            farmax = std::max(farmax, std::max(fx, d));
        }
        std::printf("%.0f %.0f\n", static_cast<double>(nearmax), static_cast<double>(farmax));
    }
    return 0;
}
