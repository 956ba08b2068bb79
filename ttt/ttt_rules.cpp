// ttt_rules: for each board of a board text, "yes" if it is a position of some tic-tac-toe
// game, "no" otherwise, decided on its own from the mark counts and the full lines by five
// rules. Reads a board count, then three row words per board; only "X" and "O" are marks.
// A row gets the first three characters of its word (more are dropped, fewer leave empty
// cells). Constant work per board. Ends with 0 after the count's boards; a bad count,
// input that ends inside the boards or a failed write is refused with one line on stderr
// and status 2.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char g[3][4];
int N, xcount, ocount, i, j;

static void refuse(const char *why) {       // one line on stderr, exit 2
    std::fflush(stdout);                     // answers already printed stay printed
    std::fprintf(stderr, "ttt_rules: %s\n", why);
    std::exit(2);
}

// Reads the next white-space-separated word, as "%s" does, keeping its first three characters
// in row (the rest of a longer word is dropped, a shorter one leaves the row's cells empty).
// False when the input ends before a word starts.
static bool read_row(char *row) {
    int c = std::getchar();
    while (std::isspace(c)) c = std::getchar();
    if (c == EOF) return false;
    for (int k = 0; c != EOF && !std::isspace(c); c = std::getchar(), k++)
        if (k < 3) row[k] = static_cast<char>(c);
    return true;
}

static int win(char m) {
    for (int r = 0; r < 3; r++) {
        if (g[r][0] == m && g[r][1] == m && g[r][2] == m) return 1;
        if (g[0][r] == m && g[1][r] == m && g[2][r] == m) return 1;
    }
    if (g[0][0] == m && g[1][1] == m && g[2][2] == m) return 1;
    if (g[0][2] == m && g[1][1] == m && g[2][0] == m) return 1;
    return 0;
}

int main() {
    // Read wider than N so that a count beyond its range is refused, not wrapped.
    long long count;
    int got = std::scanf("%lld", &count);
    if (got == EOF) refuse("missing board count");
    if (got != 1) refuse("board count is not a number");
    if (count < -2147483647 - 1 || count > 2147483647) refuse("board count is out of range");
    if (count < 0) refuse("negative board count");
    N = static_cast<int>(count);

    for (int k = 0, total = N; N--; k++) {
        // A short word must not inherit cells of the board before.
        std::memset(g, 0, sizeof g);
        for (int r = 0; r < 3; r++) {
            if (!read_row(g[r])) {
                char why[64];
                std::snprintf(why, sizeof why, "input ends after %d of %d boards", k, total);
                refuse(why);
            }
        }
        ocount = xcount = 0;
        for (i = 0; i < 3; i++)
            for (j = 0; j < 3; j++) {
                // Without branches: random boards make them mispredict.
                xcount += g[i][j] == 'X';
                ocount += g[i][j] == 'O';
            }
        bool bad = ocount > xcount
                   || xcount > ocount + 1
                   || (win('X') && win('O'))     // play stops at the first line
                   || (win('O') && xcount != ocount)
                   || (win('X') && xcount == ocount);
        if (bad) std::printf("no\n");
        else std::printf("yes\n");
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) refuse("cannot write the answers");
    return 0;
}
