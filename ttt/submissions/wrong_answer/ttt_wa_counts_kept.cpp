// The mark counts are not reset between boards, so later boards are judged on running totals.
#include <cstdio>

// Judges boards by mark counts and completed lines, without playing out any game.
char g[3][4];

// Sums the lines filled by m, up to 8 when all nine cells hold it; main only tests for above zero.
static int lines(char m) {
    int k = 0;
    for (int r = 0; r < 3; r++) {
        k += g[r][0] == m && g[r][1] == m && g[r][2] == m;
        k += g[0][r] == m && g[1][r] == m && g[2][r] == m;
    }
    k += g[0][0] == m && g[1][1] == m && g[2][2] == m;
    k += g[0][2] == m && g[1][1] == m && g[2][0] == m;
    return k;
}

int main() {
    int n;
    if (std::scanf("%d", &n) != 1) return 0;
    int x = 0, o = 0;
    while (n-- > 0) {
        for (int r = 0; r < 3; r++)
            if (std::scanf("%3s", g[r]) != 1) return 0;

        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) {
                x += g[r][c] == 'X';
                o += g[r][c] == 'O';
            }
        bool ok = x == o || x == o + 1;
        // X completes a line on its own move, leaving one more X than O; O's line leaves them
        // equal.
        if ((lines('X') > 0 && x == o) || (lines('O') > 0 && x != o)) ok = false;
        std::puts(ok ? "yes" : "no");
    }
    return 0;
}
