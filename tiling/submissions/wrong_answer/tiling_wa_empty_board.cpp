// The board with no columns is counted as no tiling, but covering it with nothing is one way.
#include <cstdio>

int main() {
    int n;
    while (std::scanf("%d", &n) == 1) {
        long long f4 = 0, f2 = 1, f = 0;  // f(n-4), f(n-2)
        if (n % 2 == 0 && n >= 2) {
            f = 3;
            f4 = 1, f2 = 3;
            for (int k = 4; k <= n; k += 2) f = 4 * f2 - f4, f4 = f2, f2 = f;
        }
        std::printf("%lld\n", f);
    }
    return 0;
}
