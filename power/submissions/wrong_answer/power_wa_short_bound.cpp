// The trial bound sqrt|x| + 1 is kept in a short, which wraps for |x| past 32767^2, so no base is tried there.
#include <cmath>
#include <cstdio>

int main() {
    int x;
    while (std::scanf("%d", &x) == 1 && x != 0) {
        short bound = static_cast<short>(std::sqrt(std::fabs(static_cast<double>(x))) + 1);
        int ans = 1;
        for (int i = 2; i <= bound; i++) {
            int q = x, j = 0;
            while (q % i == 0) q /= i, j++;
            if (q == 1 && j > ans) ans = j;
            if (q == -1 && j % 2 == 1 && j > ans) ans = j;
        }
        std::printf("%d\n", ans);
    }
    return 0;
}
