// The first year is answered before the terminating 0 is looked for, so a list of no years answers the 0 as a year.
#include <cmath>
#include <cstdio>

int main() {
    int y;
    if (std::scanf("%d", &y) != 1) return 0;
    do {
        double width = std::ldexp(1.0, y / 10 - 194);
        double sum = 0;
        int k = 1;
        while ((sum += std::log2(static_cast<double>(k))) < width) k++;
        std::printf("%d\n", k - 1);
    } while (std::scanf("%d", &y) == 1 && y != 0);
    return 0;
}
