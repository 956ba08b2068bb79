// Prints the first n whose factorial does not fit instead of the last that does.
#include <cmath>
#include <cstdio>

int main() {
    int y;
    while (std::scanf("%d", &y) == 1 && y != 0) {
        if (y < 1960 || y > 2160) return 0;
        double width = static_cast<double>(1 << (y / 10 - 194));
        double sum = 0;
        int k = 1;
        while ((sum += std::log2(static_cast<double>(k))) < width) k++;
        std::printf("%d\n", k);
    }
    return 0;
}
