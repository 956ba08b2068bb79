// power_search: for each nonzero number x prints the largest p >= 2 with |x| = b^p for an integer
// b >= 2 (p odd for negative x), or 1; tries b = 2, 3, ... raising each to powers until the power
// reaches |x|, while b^2 <= |x|. Reads "%lf"; a 0 ends with status 0, a failed read prints
// "missing delimter" and ends with status 2.
// The running power and the squares are compared at extended precision (64-bit significand).
// Cost per value: about sqrt|x| bases. Refuses (status 2) infinities, NaN and a value whose
// search would go on past the base 2^28, so every |x| below 2^56 is answered.
#include <cmath>
#include <cstdio>
#include <cstdlib>

static double x, xx, b, r;
static int p;

static void refuse(const char *why) {
    std::fflush(stdout);
    std::fprintf(stderr, "power_search: %s\n", why);
    std::exit(2);
}

int main() {
    for (;;) {
        if (std::scanf("%lf", &x) != 1) {
            std::puts("missing delimter");
            return 2;
        }
        if (x == 0) return 0;
        if (!std::isfinite(x)) refuse("a value that is not finite");
        xx = std::fabs(x);
        b = 2.0;
        r = 4.0;
        if (!(xx >= 4.0)) {
            std::puts("1");
            continue;
        }
        for (;;) {
            p = 2;
            long double power = r;
            while (xx > power) {
                power *= b;
                ++p;
                r = static_cast<double>(power);
            }
            if (power == xx && (x > 0 || p % 2 == 1)) {
                std::printf("%d\n", p);
                break;
            }
            b += 1.0;
            long double square = static_cast<long double>(b) * b;
            r = static_cast<double>(square);
            if (!(xx >= square)) {
                std::puts("1");
                break;
            }
            // Checked here, not upfront, so that large powers of small bases are still answered.
            if (b > 268435456.0) refuse("no base up to 2^28 matches and the search would go on past it");
        }
    }
}
