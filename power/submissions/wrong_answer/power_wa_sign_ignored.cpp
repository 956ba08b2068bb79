// The sign is dropped: a negative x gets the exponent of |x|, even when it is even.
#include <cstdio>

static int gcd(int a, int b) { return b == 0 ? a : gcd(b, a % b); }

int main() {
    long long x;
    while (std::scanf("%lld", &x) == 1 && x != 0) {
        long long a = x < 0 ? -x : x;
        int g = 0;  // gcd of the prime exponents of |x|
        for (long long i = 2; i * i <= a; i++) {
            int j = 0;
            while (a % i == 0) a /= i, j++;
            if (j > 0) g = gcd(g, j);
        }
        if (a > 1) g = 1;
        std::printf("%d\n", g < 2 ? 1 : g);
    }
    return 0;
}
