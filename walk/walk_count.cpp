// walk_count: for each graph of a graph text, how many routes lead from node 1 to node 2 when
// every step goes along an edge to a node strictly nearer to node 2 (shortest-path distance).
// Reads headers "n m" (n at most 1000), each followed by m edge records "a b d", until a lone 0;
// prints one count per graph. Distances come from a first-in-first-out label-correcting search
// from node 2, counts from a memoised recursion that walks outward from node 2 to node 1.
// A count above 2147483647 is printed and then stops the process on its assertion.
// Cost per graph: the nodes and edges it reads, plus the search (n times the edges at worst).
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>

static const int QCAP = 1000000;
// Distances are 64-bit: 999 edges of the largest 32-bit length sum to about 2.1e12, so no sum
// overflows and no reached node can look unreached.
static const long long UNREACHED = 1LL << 62;

static int adj[1001][1001];   // edge length, 0 for no edge; both cells of a pair are set
static int e[1001][1001];     // neighbours of each node in reading order
static int ne[1001];
static long long dist[1001];
static int q[QCAP], qn;       // ring: a node waits at most once, so at most 1000 entries wait
static bool waiting[1001];
static double cnt[1001];      // routes from node 1; negative while unknown
static int n, m, a, b, d;
static int used;              // node count of the previous graph: only its cells need clearing

static void refuse(const char *why) {   // one line on stderr, exit 2
    std::fflush(stdout);                 // answers already printed stay printed
    std::fprintf(stderr, "walk_count: %s\n", why);
    std::exit(2);
}

// The next integer as "%d" reads it, without its undefined behaviour on numbers past 32 bits:
// magnitudes past 10^17 stop growing, which keeps them out of range.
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
    std::ungetc(c, stdin);
    if (neg) v = -v;
    return 1;
}

// Reads one 32-bit value into x; a number outside the signed 32-bit range is refused.
static int read32(int &x) {
    long long v;
    int got = read_int(v);
    if (got == 1) {
        if (v < -2147483648LL || v > 2147483647LL) refuse("a number outside the signed 32-bit range");
        x = static_cast<int>(v);
    }
    return got;
}

static double combos(int c) {
    if (cnt[c] >= 0) return cnt[c];
    if (c == 1) return 1;
    double sum = 0;
    for (int j = 0; j < ne[c]; j++) {
        int f = e[c][j];
        if (dist[f] > dist[c]) sum += combos(f);
    }
    return cnt[c] = sum;
}

// Only the previous graph's rows hold edges, so clearing them leaves every table as new.
static void clear() {
    for (int u = 1; u <= used; u++) {
        for (int j = 0; j < ne[u]; j++) adj[u][e[u][j]] = 0;
        ne[u] = 0;
        cnt[u] = 0;
    }
    used = n > 0 ? n : 0;
}

static void search() {
    for (int u = 1; u <= n; u++) dist[u] = UNREACHED;
    dist[2] = 0;
    int h = 0;
    qn = 0;
    q[qn++] = 2;
    waiting[2] = true;
    while (h != qn) {
        int u = q[h];
        if (++h == QCAP) h = 0;
        waiting[u] = false;
        for (int j = 0; j < ne[u]; j++) {
            int k = e[u][j];
            long long s = dist[u] + adj[u][k];
            if (s < dist[k]) {
                dist[k] = s;
                if (!waiting[k]) {
                    waiting[k] = true;
                    q[qn] = k;
                    if (++qn == QCAP) qn = 0;
                }
            }
        }
    }
}

int main() {
    char why[100];
    // As "%d%d": a header cut after its first number has stored n and left m.
    while (read32(n) == 1 && read32(m) == 1) {
        // A negative n is a graph without nodes: every loop over 1..n is empty and every edge
        // record fails the range condition, so no table is indexed outside.
        if (n > 1000) {
            std::snprintf(why, sizeof why, "node count %d above 1000", n);
            refuse(why);
        }
        clear();
        for (int i = 0; i < m; i++) {
            // The character after the length tells "1.5" or "7x" from a whole number.
            bool whole = read32(a) == 1 && read32(b) == 1 && read32(d) == 1;
            int next = std::getchar();
            if (!whole || (next != EOF && !std::isspace(next))) {
                std::snprintf(why, sizeof why, "edge record %d of %d is missing or not three integers", i + 1, m);
                refuse(why);
            }
            // The repeated-pair test looks only at cells inside the table.
            if (a >= 0 && a <= 1000 && b >= 0 && b <= 1000 && (adj[a][b] || adj[b][a])) {
                std::fflush(stdout);
                assert(!adj[a][b] && !adj[b][a]);
            }
            if (!(a!=b && a >= 1 && a <= n && b >= 1 && b <= n)) {
                std::fflush(stdout);
                assert(a!=b && a >= 1 && a <= n && b >= 1 && b <= n);
            }
            // A zero length would read as no edge; negative ones keep the search from settling.
            if (d < 1) {
                std::snprintf(why, sizeof why, "edge length %d below 1", d);
                refuse(why);
            }
            adj[b][a] = adj[a][b] = d;
            e[a][ne[a]++] = b;
            e[b][ne[b]++] = a;
        }
        search();
        for (int u = 1; u <= n; u++) cnt[u] = -1;
        double Q = combos(2);
        std::printf("%0.0lf\n", Q);
        if (!(Q <= 2147483647)) {
            std::fflush(stdout);
            assert(Q <= 2147483647);
        }
    }
    if (n != 0) {
        std::printf("bad eof %d %d\n", n, m);
        return 2;
    }
    return 0;
}
