// power_divide: for each nonzero 32-bit x prints the largest p such that x = b^p with |b| >= 2
// (p odd for negative x), or 1 when there is none; divides x by every base up to sqrt|x| + 1.
// Reads integers by stream extraction and ends quietly, status 0, at a 0 or a failed extraction.
// Cost per value: at most 46340 remainder tests, plus one division per time a base divides x.
#include <cmath>
#include <iostream>

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    int x;
    while (std::cin >> x && x != 0) {
        // Extended precision: -2^31 needs no positive 32-bit counterpart, and the root is exact enough.
        int bound = static_cast<int>(std::sqrt(std::fabs(static_cast<long double>(x))) + 1.0L);
        int ans = 1;
        for (int i = 2; i <= bound; ++i) {
            int q = x, j = 0;
            if (x % i == 0) {
                do {
                    q /= i;
                    ++j;
                } while (q % i == 0);
            }
            if (q == 1 && j > ans) ans = j;
            // x = -(i^j) is a power of -i only for odd j.
            if (q == -1 && j % 2 == 1 && j > ans) ans = j;
        }
        std::cout << ans << '\n';
    }
    return 0;
}
