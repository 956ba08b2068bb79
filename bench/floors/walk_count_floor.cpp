// Floor of walk_count: the same formatted reads ("%d%d" per header, "%d%d%d" per edge) and one
// "%0.0lf\n" line per graph, with no tables cleared, no search and no count.
#include <cstdio>

int main() {
    int n = 0, m = 0, a = 0, b = 0, d = 0;
    while (std::scanf("%d%d", &n, &m) == 2) {
        for (int i = 0; i < m; i++)
            if (std::scanf("%d%d%d", &a, &b, &d) != 3) return 0;
        // Small graphs mostly answer 0 or 1: a one-digit line like the counter's.
        std::printf("%0.0lf\n", m > 0 ? 1.0 : 0.0);
    }
    if (n != 0) std::printf("bad eof %d %d\n", n, m);
    return 0;
}
