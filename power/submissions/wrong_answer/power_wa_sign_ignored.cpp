// The sign is dropped: a negative x gets the exponent of |x|, even when it is even.
#include <cstdio>

int main() {
    long long x;
    while (std::scanf("%lld", &x) == 1 && x != 0) {
        long long a = x < 0 ? -x : x;
        int ans = 1;
        for (long long i = 2; i * i <= a; i++) {
            long long q = a;
            int j = 0;
            while (q % i == 0) q /= i, j++;
            if (q == 1 && j > ans) ans = j;
        }
        std::printf("%d\n", ans);
    }
    return 0;
}
