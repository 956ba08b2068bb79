// Floor of ttt_rules: the same formatted reads ("%d", then three row words per board) and one
// "yes\n" or "no\n" per board, with no counting and no line tests.
#include <cstdio>

static char g[3][64];

int main() {
    int N = 0;
    if (std::scanf("%d", &N) != 1) return 0;
    while (N-- > 0) {
        if (std::scanf(" %63s %63s %63s", g[0], g[1], g[2]) != 3) return 0;
        if (g[0][0] == '.')
            std::printf("yes\n");
        else
            std::printf("no\n");
    }
    return 0;
}
