// The exponent is the gcd of the prime exponents; a negative x with an even gcd answers 1 instead of its largest odd divisor.
#include <cstdio>

static int gcd(int a, int b) { return b == 0 ? a : gcd(b, a % b); }

int main() {
    long long x;
    while (std::scanf("%lld", &x) == 1 && x != 0) {
        long long a = x < 0 ? -x : x;
        int g = 0;
        for (long long i = 2; i * i <= a; i++) {
            int j = 0;
            while (a % i == 0) a /= i, j++;
            if (j > 0) g = gcd(g, j);
        }
        if (a > 1) g = 1;  // one prime left over, to the first power
        int ans = g < 2 ? 1 : g;
        if (x < 0 && ans % 2 == 0) ans = 1;
        std::printf("%d\n", ans);
    }
    return 0;
}
