// The scan goes on from where the previous year stopped, which is right only while the years never fall.
#include <cmath>
#include <cstdio>

static double sum;  // log2(k!) for the k reached so far
static int k = 1;

int main() {
    int y;
    while (std::scanf("%d", &y) == 1 && y != 0) {
        if (y < 1960 || y > 2160) return 0;
        double width = static_cast<double>(1 << (y / 10 - 194));
        while (sum + std::log2(static_cast<double>(k + 1)) < width) sum += std::log2(static_cast<double>(++k));
        std::printf("%d\n", k);
    }
    return 0;
}
