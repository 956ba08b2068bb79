// Floor of tiling_dp: the same "%d" reads and one "%d\n" line per query, printing a
// placeholder of the answer's width so that the output has the same size.
#include <cstdio>

// A number with as many digits as the tiling count of each n from 0 to 31.
static const int width_of[32] = {
    1, 0, 1, 0, 10, 0, 10, 0, 100, 0, 100, 0, 1000, 0, 1000, 0,
    10000, 0, 100000, 0, 100000, 0, 1000000, 0, 1000000, 0, 10000000, 0, 10000000, 0,
    100000000, 0,
};

int main() {
    int n = 0;
    while (std::scanf("%d", &n) == 1) std::printf("%d\n", width_of[n & 31]);
    return 0;
}
