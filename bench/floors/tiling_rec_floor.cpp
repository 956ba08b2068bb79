// Floor of tiling_rec: the same "%d" reads and one line per query, the fixed lines for odd n,
// 0 and 2 and "%llu\n" otherwise, printing a placeholder of the answer's width.
#include <cstdio>

// A number with as many digits as the tiling count of each even n from 0 to 30.
static const unsigned long long width_of[32] = {
    1, 0, 1, 0, 10, 0, 10, 0, 100, 0, 100, 0, 1000, 0, 1000, 0,
    10000, 0, 100000, 0, 100000, 0, 1000000, 0, 1000000, 0, 10000000, 0, 10000000, 0,
    100000000, 0,
};

int main() {
    int n = 0;
    while (std::scanf("%d", &n) == 1) {
        if (n & 1)
            std::printf("0\n");
        else if (n == 0)
            std::printf("1\n");
        else if (n == 2)
            std::printf("3\n");
        else
            std::printf("%llu\n", width_of[n & 31]);
    }
    return 0;
}
