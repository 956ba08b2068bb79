// Only the mark counts are checked: a line that ended the game early is never looked at.
#include <cstdio>

char g[3][4];

int main() {
    int n;
    if (std::scanf("%d", &n) != 1) return 0;
    int x = 0, o = 0;
    while (n-- > 0) {
        for (int r = 0; r < 3; r++)
            if (std::scanf("%3s", g[r]) != 1) return 0;
        x = o = 0;
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) {
                x += g[r][c] == 'X';
                o += g[r][c] == 'O';
            }
        bool ok = x == o || x == o + 1;

        std::puts(ok ? "yes" : "no");
    }
    return 0;
}
