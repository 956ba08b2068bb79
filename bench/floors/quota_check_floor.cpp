// Floor of quota_check: the same "%d" reads, one number at a time (k, m, k items, then per
// category c, r and c members), and one puts line per case, with no table of taken items.
#include <cstdio>

int main() {
    int k = 0, m = 0, c = 0, r = 0, n = 0;
    while (std::scanf("%d", &k) == 1 && k != 0) {
        std::scanf("%d", &m);
        for (int i = 0; i < k; i++) std::scanf("%d", &n);
        for (int j = 0; j < m; j++) {
            std::scanf("%d", &c);
            std::scanf("%d", &r);
            for (int i = 0; i < c; i++) std::scanf("%d", &n);
        }
        std::puts(m & 1 ? "no" : "yes");
    }
    return 0;
}
