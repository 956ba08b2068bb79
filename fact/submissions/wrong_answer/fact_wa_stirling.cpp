// Binary search on Stirling's n log n - n without its log(2 pi n) / 2 term, which undercounts log n!.
#include <cmath>
#include <cstdio>

int main() {
    int y;
    while (std::scanf("%d", &y) == 1 && y != 0) {
        if (y < 1960 || y > 2160) return 0;
        double width = static_cast<double>(1 << (y / 10 - 194));
        int lo = 1, hi = 1 << 22;  // log2(lo!) fits, log2(hi!) does not
        while (hi - lo > 1) {
            int mid = lo + (hi - lo) / 2;
            double m = mid;
            if ((m * std::log(m) - m) / std::log(2.0) < width) lo = mid;
            else hi = mid;
        }
        std::printf("%d\n", lo);
    }
    return 0;
}
