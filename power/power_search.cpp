// power_search: for each nonzero number x prints the largest p >= 2 with |x| = b^p for an integer
// b >= 2 (p odd for negative x), or 1; tries b = 2, 3, ... raising each to powers until the power
// reaches |x|, while b^2 <= |x|. Reads "%lf"; a 0 ends with status 0, a failed read prints
// "missing delimter" and ends with status 2.
// The running power and the squares are compared at extended precision (64-bit significand).
// Cost per value: about sqrt|x| bases. Refuses (status 2) infinities, NaN and, before its
// search, a value whose search would go on past the base 2^28, so every |x| below 2^56 is
// answered.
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

// True when some base up to 2^28 ends its search on exactly xx with an exponent allowed for x.
// Only a base within one of a k-th root of xx can: the search's power of a base is its k-th power
// within a factor 1 +- 2^-52, while neighbouring bases' k-th powers differ by a factor of at least
// 1 + 2^-27. So trying the bases around each root finds every match the search would find, and a
// value without one is refused at once instead of after 2^28 bases.
static bool some_base_matches() {
    for (int k = 2;; k++) {
        long double root = std::exp(std::log(static_cast<long double>(xx)) / k);
        if (root < 1.5L) return false;
        // Also keeps c small enough that c += 1 moves it.
        if (root > 268435459.0L) continue;
        for (long double c = std::floor(root) - 2; c <= std::floor(root) + 2; c += 1) {
            if (c < 2 || c > 268435456.0L) continue;
            // The same steps as the search of the base c: its square rounded to double, then
            // multiplications at extended precision until the power is not below xx.
            long double power = static_cast<double>(c * c);
            int e = 2;
            while (xx > power) {
                power *= c;
                ++e;
            }
            if (power == xx && (x > 0 || e % 2 == 1)) return true;
        }
    }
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
        // From (2^28 + 1)^2 on, only a match at a base up to 2^28 ends the search in time.
        if (xx >= 72057594574798849.0L && !some_base_matches())
            refuse("no base up to 2^28 matches and the search would go on past it");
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
            // Not reached: some_base_matches refused such a value before its search.
            if (b > 268435456.0) refuse("no base up to 2^28 matches and the search would go on past it");
        }
    }
}
