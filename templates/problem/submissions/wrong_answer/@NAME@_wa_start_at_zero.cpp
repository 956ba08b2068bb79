// The largest starts at 0 rather than at the first number, so a list of negative numbers gets 0.
#include <cstdio>

int main() {
    long long n = 0, largest = 0;
    if (std::scanf("%lld", &n) != 1) return 0;
    for (long long i = 0; i < n; ++i) {
        long long a;
        if (std::scanf("%lld", &a) != 1) return 0;
        if (a > largest) largest = a;
    }
    std::printf("%lld\n", largest);
}
