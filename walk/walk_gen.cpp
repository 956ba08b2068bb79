// walk_gen: writes one random graph for walk_count: "n m", m edge records "a b length" with
// distinct end nodes from 1 to n, no pair twice and lengths from 1 to 10000, then the lone 0.
// Arguments: the node count n and the edge count m. random() is never seeded, so the same
// arguments give the same text on every run. Pairs are drawn by rejection, so the last edges of
// a nearly complete graph take many draws. Arguments it cannot serve are refused (exit 2).
#include <cstdio>
#include <cstdlib>

static int d[1001][10001];    // d[a][b] set once the pair a-b was written with a first
static int a, b, i;
static int n, m;

static void refuse(const char *why) {   // one line on stderr, exit 2
    std::fflush(stdout);
    std::fprintf(stderr, "walk_gen: %s\n", why);
    std::exit(2);
}

int main(int argc, char **argv) {
    if (argc < 3) refuse("needs two arguments: node count and edge count");
    n = std::atoi(argv[1]);
    m = std::atoi(argv[2]);
    // Each of these would loop without end, divide by zero or index outside d.
    if (n < 0 || m < 0) refuse("node and edge counts must not be negative");
    if (n > 1001) refuse("node count above 1001");
    if (m >= 1 && n < 2) refuse("edges need at least two nodes");
    if (m > n * (n - 1) / 2) refuse("more edges than node pairs");
    std::printf("%d %d\n", n, m);
    for (i = 0; i < m; i++) {
        do {
            a = random() % n;
            b = random() % n;
        } while (a == b || d[a][b] || d[b][a]);
        d[a][b] = 1;
        std::printf("%d %d %d\n", a + 1, b + 1, (int)(random() % 10000 + 1));
    }
    std::printf("0\n");
    return 0;
}
