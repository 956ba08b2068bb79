// Exponents stop at 30 because 2^31 does not fit, but -2^31 = (-2)^31 does.
#include <cmath>
#include <cstdio>

// b^p, or a value past 2^31 as soon as the product passes it.
static long long power(long long b, int p) {
    long long v = 1;
    for (int i = 0; i < p && v <= (1LL << 31); i++) v *= b;
    return v;
}

int main() {
    long long x;
    while (std::scanf("%lld", &x) == 1 && x != 0) {
        long long a = x < 0 ? -x : x;
        int ans = 1;
        for (int p = 30; p >= 2 && ans == 1; p--) {
            if (x < 0 && p % 2 == 0) continue;
            long long r = std::llround(std::pow(static_cast<double>(a), 1.0 / p));
            for (long long b = r - 1; b <= r + 1; b++)
                if (b >= 2 && power(b, p) == a) ans = p;
        }
        std::printf("%d\n", ans);
    }
    return 0;
}
