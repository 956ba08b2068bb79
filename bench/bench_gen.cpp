// bench_gen: writes one benchmark workload to standard output.
//   bench_gen WORKLOAD [DIVISOR]
// Every workload comes from splitmix64 with a fixed seed, so the same arguments give the same
// bytes on every machine. DIVISOR (default 1) shrinks the case counts for a quick smoke run.
// Unknown workload: one line on stderr, exit 2.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

static uint64_t state = 0x2545F4914F6CDD1DULL;

static uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Uniform in 0..n-1; the modulo bias is far below anything a timing can see.
static long below(long n) { return (long)(next() % (uint64_t)n); }

static long divisor = 1;

static long scaled(long n) {
    long s = n / divisor;
    return s < 1 ? 1 : s;
}

// Random boards over ".XO": most are unreachable, which costs the checkers the same lookup.
static void boards() {
    long count = scaled(1000000);
    std::printf("%ld\n", count);
    for (long i = 0; i < count; i++) {
        if (i) std::putchar('\n');
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) std::putchar(".XO"[below(3)]);
            std::putchar('\n');
        }
    }
}

static int pairs[1000 * 999 / 2][2];

// Writes m distinct unordered pairs of 1..n (shuffled prefix), each with a random orientation.
static void edges(int n, int m, int maxlen, int skip_a, int skip_b) {
    int total = 0;
    for (int a = 1; a <= n; a++)
        for (int b = a + 1; b <= n; b++)
            if (!(a == skip_a && b == skip_b)) {
                pairs[total][0] = a;
                pairs[total][1] = b;
                total++;
            }
    for (int i = 0; i < m && i < total; i++) {
        int j = i + (int)below(total - i);
        std::swap(pairs[i], pairs[j]);
        int a = pairs[i][0], b = pairs[i][1];
        if (below(2)) std::swap(a, b);
        std::printf("%d %d %ld\n", a, b, 1 + below(maxlen));
    }
}

// Small graphs with short lengths, so that ties and several routes occur; at most 10 nodes keep
// every count far below the 32-bit limit.
static void walk_small() {
    long cases = scaled(20000);
    for (long i = 0; i < cases; i++) {
        int n = 2 + (int)below(9);
        int m = (int)below(n * (n - 1) / 2 + 1);
        std::printf("%d %d\n", n, m);
        edges(n, m, 10, 0, 0);
    }
    std::puts("0");
}

// One large graph. The edge 1-2 of length 1 puts node 1 at distance 1, so the count is 1 and
// cannot overflow, while the search and the count still run over the whole graph.
static void walk_big() {
    int n = 1000, m = 20000;
    std::printf("%d %d\n", n, m);
    std::puts("1 2 1");
    edges(n, m - 1, 10000, 1, 2);
    std::puts("0");
}

static void tiling() {
    long count = scaled(1000000);
    for (long i = 0; i < count; i++) std::printf("%ld\n", below(31));
}

static void years() {
    long count = scaled(1000);
    for (long i = 0; i < count; i++) std::printf("%ld\n", 1960 + below(201));
    std::puts("0");
}

// Many tiny cases over a small item range, so that categories meet taken items and both
// answers occur.
static void quota_small() {
    long cases = scaled(100000);
    for (long i = 0; i < cases; i++) {
        int k = 1 + (int)below(8), m = (int)below(5);
        std::printf("%d %d\n", k, m);
        for (int j = 0; j < k; j++) std::printf("%s%ld", j ? " " : "", below(64));
        std::putchar('\n');
        for (int j = 0; j < m; j++) {
            int c = (int)below(7);
            std::printf("%d %ld", c, below(c / 2 + 2));
            for (int t = 0; t < c; t++) std::printf(" %ld", below(64));
            std::putchar('\n');
        }
    }
    std::puts("0");
}

static int items[20000];

static void quota_big() {
    int k = 19999, m = 1000;
    for (int i = 0; i < 20000; i++) items[i] = i;
    for (int i = 0; i < 20000; i++) std::swap(items[i], items[i + below(20000 - i)]);
    std::printf("%d %d\n", k, m);
    for (int i = 0; i < k; i++) std::printf("%s%d", i ? " " : "", items[i]);
    std::putchar('\n');
    for (int j = 0; j < m; j++) {
        int c = 20 + (int)below(61);
        std::printf("%d %ld", c, below(c + 1));
        for (int t = 0; t < c; t++) std::printf(" %ld", below(20000));
        std::putchar('\n');
    }
    std::puts("0");
}

// Ten cases of a million positions each, all within their segment, a case's positions on one
// line as contest inputs lay them out.
static void positions() {
    int cases = 10;
    long per = scaled(1000000);
    std::printf("%d\n", cases);
    for (int i = 0; i < cases; i++) {
        long L = 500000000 + below(500000001);
        std::printf("%ld %ld\n", L, per);
        for (long j = 0; j < per; j++) std::printf("%s%ld", j ? " " : "", below(L + 1));
        std::putchar('\n');
    }
}

// Uniform nonzero 32-bit values, then the terminating 0.
static void powers() {
    long count = scaled(100000);
    for (long i = 0; i < count; i++) {
        int32_t x;
        do x = (int32_t)(uint32_t)next(); while (x == 0);
        std::printf("%d\n", (int)x);
    }
    std::puts("0");
}

int main(int argc, char **argv) {
    static const struct { const char *name; void (*write)(); } workloads[] = {
        {"boards", boards},         {"walk_small", walk_small}, {"walk_big", walk_big},
        {"tiling", tiling},         {"years", years},           {"quota_small", quota_small},
        {"quota_big", quota_big},   {"positions", positions},   {"powers", powers},
    };
    if (argc >= 3) divisor = std::atol(argv[2]);
    if (argc < 2 || divisor < 1) {
        std::fputs("bench_gen: usage: bench_gen WORKLOAD [DIVISOR]\n", stderr);
        return 2;
    }
    for (const auto &w : workloads)
        if (std::strcmp(argv[1], w.name) == 0) {
            w.write();
            return std::fflush(stdout) == 0 ? 0 : 2;
        }
    std::fprintf(stderr, "bench_gen: unknown workload %s\n", argv[1]);
    return 2;
}
