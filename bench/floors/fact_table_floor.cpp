// Floor of fact_table: the same "%d" reads up to the year 0 and one "%d\n" line per year,
// printing a placeholder of the answer's width so that the output has the same size.
#include <cstdio>

// A number with as many digits as the answer for each word-size exponent from 0 to 22.
static const int width_of[23] = {
    1, 1, 1, 1, 1, 10, 10, 10, 10, 10, 100, 100, 100, 100, 1000, 1000, 1000, 10000, 10000,
    10000, 10000, 100000, 100000,
};

int main() {
    int y = 0;
    while (std::scanf("%d", &y) == 1 && y != 0) {
        int e = y / 10 - 194;
        std::printf("%d\n", width_of[e < 0 ? 0 : e > 22 ? 22 : e]);
    }
    return 0;
}
