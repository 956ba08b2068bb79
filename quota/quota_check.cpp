// quota_check: for each test case (k taken items, m categories of c members with a quota r),
// prints "yes" when every category has at least r taken members, otherwise "no".
// Reads white-space-separated integers up to a header whose k is 0; one line per case via puts.
// Cost: one table lookup per member read; the table is cleared of what the case marked.
// Refuses (status 2, answers so far kept) an item number outside 0..19999, a number outside the
// 32-bit range, a token that is not an integer, and input that ends before the terminating 0.
#include <cstdio>
#include <cstdlib>

static unsigned char taken[20000];
// Items marked in this case, each once: clearing them costs what the case set, not 20000 bytes.
static int marked[20000];
static int nmarked;

static void refuse(const char *why) {
    std::fflush(stdout);
    std::fprintf(stderr, "quota_check: %s\n", why);
    std::exit(2);
}

static bool blank(int ch) { return ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f'; }

// Reads one decimal integer the way "%d" does for valid input, without its overflow behaviour.
static int readint() {
    int ch = getchar_unlocked();
    while (blank(ch)) ch = getchar_unlocked();
    if (ch == EOF) refuse("input ends before the terminating 0");
    bool neg = ch == '-';
    if (ch == '-' || ch == '+') ch = getchar_unlocked();
    if (ch < '0' || ch > '9') refuse("a token that is not an integer");
    long long v = 0;
    for (; ch >= '0' && ch <= '9'; ch = getchar_unlocked())
        if (v <= 2147483648LL) v = v * 10 + (ch - '0');
    // A letter right after the digits belongs to the next read, as with "%d".
    if (ch != EOF && !blank(ch)) std::ungetc(ch, stdin);
    if (neg) v = -v;
    if (v < -2147483648LL || v > 2147483647LL) refuse("a number outside the 32-bit range");
    return static_cast<int>(v);
}

static int readitem() {
    int n = readint();
    if (n < 0 || n >= 20000) {
        char why[64];
        std::snprintf(why, sizeof why, "item number %d outside 0..19999", n);
        refuse(why);
    }
    return n;
}

int main() {
    for (;;) {
        int k = readint();
        if (k == 0) return 0;
        int m = readint();
        while (nmarked > 0) taken[marked[--nmarked]] = 0;
        for (int i = 0; i < k; ++i) {
            int n = readitem();
            if (!taken[n]) {
                taken[n] = 1;
                marked[nmarked++] = n;
            }
        }
        bool isshort = false;
        for (int i = 0; i < m; ++i) {
            int c = readint();
            int r = readint();
            for (int j = 0; j < c; ++j) {
                int n = readitem();
                // Counting stops at 0: the answer is the same and a quota near INT_MIN cannot wrap.
                if (taken[n] && r > 0) --r;
            }
            if (r > 0) isshort = true;
        }
        std::puts(isshort ? "no" : "yes");
    }
}
