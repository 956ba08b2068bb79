// tiling_dp: the number of domino tilings of a 3-by-n board, for each n read.
// Reads integers separated by white space until the input ends or a token is no integer
// (status 0); answers n from 0 to 31, refuses any other n (status 2). The column-state
// table is filled once; every answer is one lookup.
#include <cctype>
#include <cstdio>
#include <cstdlib>

// memo[i][s]: coverings of columns 1..i whose horizontals sticking into column i+1 cover
// exactly the rows of s (bits 1 top, 2 middle, 4 bottom). Rows 32..39 are never filled,
// so they are never answered.
int memo[40][10];

static void refuse(const char *why) {  // one line on stderr, exit 2
    std::fflush(stdout);               // answers already printed stay printed
    std::fprintf(stderr, "tiling_dp: %s\n", why);
    std::exit(2);
}

// The next integer as "%d" reads it, without its undefined behaviour on long numbers:
// magnitudes past 10^17 stop growing, which keeps them out of every range.
// Returns 1 for a number, 0 at the end of input, -1 at a token that is no integer.
static int read_int(long long &v) {
    int c = std::getchar();
    while (std::isspace(c)) c = std::getchar();
    if (c == EOF) return 0;
    bool neg = c == '-';
    if (c == '-' || c == '+') c = std::getchar();
    if (c < '0' || c > '9') return -1;
    v = 0;
    for (; c >= '0' && c <= '9'; c = std::getchar())
        if (v < 100000000000000000LL) v = v * 10 + (c - '0');
    std::ungetc(c, stdin);  // it may start the next number, as in "5-3"
    if (neg) v = -v;
    return 1;
}

static void fill() {
    memo[0][0] = 1;
    for (int i = 1; i <= 31; ++i) {
        const int *p = memo[i - 1];
        int *r = memo[i];
        r[0] = p[1] + p[4] + p[7];
        r[1] = p[0] + p[6];
        r[2] = p[5];
        r[3] = p[4];
        r[4] = p[0] + p[3];
        r[5] = p[2];
        r[6] = p[1];
        r[7] = p[0];
    }
}

int main() {
    fill();
    long long n;
    while (read_int(n) == 1) {
        if (n < 0 || n > 31) refuse("board length outside 0 to 31");
        std::printf("%d\n", memo[n][0]);
    }
    return 0;
}
