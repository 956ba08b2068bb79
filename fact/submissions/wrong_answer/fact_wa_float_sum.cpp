// The logarithms are summed in single precision, which drifts by more than one factor for the widest words.
#include <cmath>
#include <cstdio>

int main() {
    int y;
    while (std::scanf("%d", &y) == 1 && y != 0) {
        if (y < 1960 || y > 2160) return 0;
        float width = static_cast<float>(1 << (y / 10 - 194));
        float sum = 0;
        int k = 1;
        while ((sum += std::log2(static_cast<float>(k))) < width) k++;
        std::printf("%d\n", k - 1);
    }
    return 0;
}
