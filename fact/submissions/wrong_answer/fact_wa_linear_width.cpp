// The word grows by 4 bits a decade instead of doubling.
#include <cmath>
#include <cstdio>

int main() {
    int y;
    while (std::scanf("%d", &y) == 1 && y != 0) {
        if (y < 1960 || y > 2160) return 0;
        double width = 4.0 * (y / 10 - 195);
        double sum = 0;
        int k = 1;
        while ((sum += std::log2(static_cast<double>(k))) < width) k++;
        std::printf("%d\n", k - 1);
    }
    return 0;
}
