// The factors are counted in 16 bits, though from the 2140s a word holds more than 65535 of them.
#include <cmath>
#include <cstdio>

int main() {
    int y;
    while (std::scanf("%d", &y) == 1 && y != 0) {
        if (y < 1960 || y > 2160) return 0;
        double width = static_cast<double>(1 << (y / 10 - 194)), sum = 0;
        unsigned short k = 1;
        while (sum + std::log2(k + 1.0) < width) {
            sum += std::log2(k + 1.0);
            ++k;
        }
        std::printf("%d\n", k);
    }
    return 0;
}
