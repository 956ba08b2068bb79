// Roots and powers are compared in single precision, so a value past 2^24 next to a power seems to be that power.
#include <cmath>
#include <cstdio>

int main() {
    long long x;
    while (std::scanf("%lld", &x) == 1 && x != 0) {
        float a = static_cast<float>(x < 0 ? -x : x);
        int ans = 1;
        for (int p = 31; p >= 2 && ans == 1; p--) {
            if (x < 0 && p % 2 == 0) continue;
            float b = std::round(std::pow(a, 1.0f / static_cast<float>(p)));
            if (b >= 2 && std::pow(b, static_cast<float>(p)) == a) ans = p;
        }
        std::printf("%d\n", ans);
    }
    return 0;
}
