// A course listed twice in one category counts once for it.
#include <cstdio>
#include <cstring>

static int taken[20000];
// Starting at 1 keeps the zero-filled cells of seen from matching before the first category.
static int seen[20000], stamp = 1;  // seen[x] == stamp: x already counted in this category

int main() {
    int k, m;
    while (std::scanf("%d", &k) == 1 && k != 0) {
        if (std::scanf("%d", &m) != 1) return 0;
        std::memset(taken, 0, sizeof taken);
        for (int i = 0; i < k; i++) {
            int x;
            if (std::scanf("%d", &x) != 1) return 0;
            if (x >= 0 && x < 20000) taken[x] = 1;
        }
        bool met = true;
        for (int i = 0; i < m; i++) {
            int c, r;
            if (std::scanf("%d %d", &c, &r) != 2) return 0;
            long long got = 0;
            for (int j = 0; j < c; j++) {
                int x;
                if (std::scanf("%d", &x) != 1) return 0;
                if (x >= 0 && x < 20000) {
                    // With only 5 taken, the category "3 2 5 5 7" gets 1 here, short of its quota
                    // 2.
                    if (taken[x] && seen[x] != stamp) got++;
                    seen[x] = stamp;
                }
            }
            // No early exit: the remaining categories must still be read, or the next case would
            // start inside this one.
            if (got < r) met = false;
            // Outdates every mark at once, and is not reset between cases, so seen needs no
            // clearing.
            stamp++;
        }
        std::puts(met ? "yes" : "no");
    }
    return 0;
}
