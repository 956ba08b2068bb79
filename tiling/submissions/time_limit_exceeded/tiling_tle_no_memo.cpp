// Fills the board column by column by a recursion without memo, so every tiling is built one by one.
#include <cstdio>

static int n;

static long long column(int col, int filled);

// Covers the cells of column col from row r down; next collects the dominoes that stick into col + 1.
static long long cover(int col, int r, int filled, int next) {
    if (r == 3) return column(col + 1, next);
    if (filled >> r & 1) return cover(col, r + 1, filled, next);
    long long ways = cover(col, r + 1, filled, next | 1 << r);  // lying, into the next column
    if (r < 2 && !(filled >> (r + 1) & 1)) ways += cover(col, r + 2, filled, next);  // standing
    return ways;
}

static long long column(int col, int filled) {
    if (col == n) return filled == 0;
    return cover(col, 0, filled, 0);
}

int main() {
    while (std::scanf("%d", &n) == 1) {
        if (n < 0) n = 1;
        std::printf("%lld\n", column(0, 0));
    }
    return 0;
}
