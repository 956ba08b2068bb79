// The recurrence f(n) = 4 f(n-2) - f(n-4) is started at n = 2 with f(-2) = 0, which gives f(2) = 4.
#include <cstdio>

int main() {
    int n;
    while (std::scanf("%d", &n) == 1) {
        long long f4 = 0, f2 = 1, f = n % 2 == 0 ? 1 : 0;
        if (n % 2 == 0)
            for (int k = 2; k <= n; k += 2) f = 4 * f2 - f4, f4 = f2, f2 = f;
        std::printf("%lld\n", f);
    }
    return 0;
}
