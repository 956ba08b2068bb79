// crossing_solve: the best schedule for the crossing problem.
// Reads the count n (0..1000), then n crossing times (1..100), from stdin. Prints the best total
// time, then one optimal schedule, one crossing per line: "a b" for two people, "a" for one.
// Input outside those limits is refused (one line on stderr, exit 2, nothing on stdout).
// Method: with the times sorted, the slowest person still waiting is taken across either by the
// fastest, who comes back (t1 + ti), or together with the next slowest while the two fastest
// shuttle (t1 + 2 t2 + ti, two people gone); best[i] is the cheapest way to move the i fastest.
// O(n log n).
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

static int n;
static int t[1000];
static int best[1001];
static bool both[1001];  // best[i] takes the two slowest of the i fastest together

static void refuse(const char *why) {  // one line on stderr, exit 2
    std::fflush(stdout);
    std::fprintf(stderr, "crossing_solve: %s\n", why);
    std::exit(2);
}

// Next white-space-separated token as an integer: 1 read, 0 end of input, -1 not a number.
// Values past the int range saturate, so they fail every range test.
static int token(long long &v) {
    int c;
    do c = std::getchar(); while (c != EOF && std::isspace(c));
    if (c == EOF) return 0;
    bool neg = c == '-', digits = false;
    if (c == '-' || c == '+') c = std::getchar();
    for (v = 0; c != EOF && std::isdigit(c); c = std::getchar(), digits = true)
        v = v < LLONG_MAX / 10 ? v * 10 + (c - '0') : LLONG_MAX / 10;
    if (c != EOF && !std::isspace(c)) return -1;
    if (!digits) return -1;
    if (neg) v = -v;
    return 1;
}

static void put(std::string &out, int x) { out += std::to_string(x); }

int main() {
    long long v;
    int r = token(v);
    if (r == 0) refuse("missing count");
    if (r < 0) refuse("count is not a number");
    if (v < 0 || v > 1000) refuse("count outside 0 to 1000");
    n = (int)v;
    for (int i = 0; i < n; ++i) {
        r = token(v);
        if (r == 0) refuse("fewer crossing times than the count");
        if (r < 0) refuse("crossing time is not a number");
        if (v < 1 || v > 100) refuse("crossing time outside 1 to 100");
        t[i] = (int)v;
    }
    std::sort(t, t + n);

    if (n >= 1) best[1] = t[0];
    if (n >= 2) best[2] = t[1];
    for (int i = 3; i <= n; ++i) {
        best[i] = best[i - 1] + t[0] + t[i - 1];
        if (i >= 4 && best[i - 2] + t[0] + 2 * t[1] + t[i - 1] < best[i]) {
            best[i] = best[i - 2] + t[0] + 2 * t[1] + t[i - 1];
            both[i] = true;
        }
    }

    std::string out = std::to_string(best[n]) + "\n";
    auto cross = [&](int x, int y) {
        put(out, x);
        if (y) out += ' ', put(out, y);
        out += '\n';
    };
    int i = n;
    for (; i >= 3; i -= both[i] ? 2 : 1)
        if (both[i]) {
            cross(t[0], t[1]), cross(t[0], 0), cross(t[i - 2], t[i - 1]), cross(t[1], 0);
        } else {
            cross(t[0], t[i - 1]), cross(t[0], 0);
        }
    if (i == 2) cross(t[0], t[1]);
    if (i == 1) cross(t[0], 0);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
