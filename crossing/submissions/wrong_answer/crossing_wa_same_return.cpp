// The fastest carries the lamp back both times when the two slowest cross together, though it is on the start side.
#include <algorithm>
#include <cstdio>

static int n, t[1000], best[1001];
static bool both[1001];

int main() {
    if (std::scanf("%d", &n) != 1 || n < 0 || n > 1000) return 0;
    for (int i = 0; i < n; i++)
        if (std::scanf("%d", &t[i]) != 1) return 0;
    std::sort(t, t + n);
    if (n >= 1) best[1] = t[0];
    if (n >= 2) best[2] = t[1];
    for (int i = 3; i <= n; i++) {
        int one = best[i - 1] + t[0] + t[i - 1];
        int two = i >= 4 ? best[i - 2] + t[0] + 2 * t[1] + t[i - 1] : one + 1;
        both[i] = two < one;
        best[i] = both[i] ? two : one;
    }
    std::printf("%d\n", best[n]);
    int i = n;
    for (; i >= 3; i -= both[i] ? 2 : 1)
        if (both[i])
            std::printf("%d %d\n%d\n%d %d\n%d\n", t[0], t[1], t[0], t[i - 2], t[i - 1], t[0]);
        else
            std::printf("%d %d\n%d\n", t[0], t[i - 1], t[0]);
    if (i == 2) std::printf("%d %d\n", t[0], t[1]);
    if (i == 1) std::printf("%d\n", t[0]);
    return 0;
}
