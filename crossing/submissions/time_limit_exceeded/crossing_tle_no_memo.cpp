// The cheapest time for the i fastest comes from a recursion without memo: two calls per level.
#include <algorithm>
#include <cstdio>

static int n, t[1000];

static int best(int i) {
    if (i <= 2) return i == 0 ? 0 : t[i - 1];
    int one = best(i - 1) + t[0] + t[i - 1];
    if (i == 3) return one;
    // The two fastest cross, t[0] returns, the two slowest cross, t[1] returns. Times 1 2 5 10
    // give 2 + 1 + 4 + 10 = 17 against 19.
    return std::min(one, best(i - 2) + t[0] + 2 * t[1] + t[i - 1]);
}

int main() {
    if (std::scanf("%d", &n) != 1 || n < 0 || n > 1000) return 0;
    for (int i = 0; i < n; i++)
        if (std::scanf("%d", &t[i]) != 1) return 0;
    // best() takes t[0] and t[1] as the fastest two, so sorting comes first.
    std::sort(t, t + n);
    int total = best(n);
    std::printf("%d\n", total);
    int i = n;
    while (i >= 3) {
        // No choice was stored, so costs are recomputed to recover it; a tie takes the pair move.
        if (i >= 4 && best(i - 2) + t[0] + 2 * t[1] + t[i - 1] == best(i)) {
            std::printf("%d %d\n%d\n%d %d\n%d\n", t[0], t[1], t[0], t[i - 2], t[i - 1], t[1]);
            i -= 2;
        } else {
            std::printf("%d %d\n%d\n", t[0], t[i - 1], t[0]);
            i -= 1;
        }
    }
    if (i == 2) std::printf("%d %d\n", t[0], t[1]);
    if (i == 1) std::printf("%d\n", t[0]);
    return 0;
}
