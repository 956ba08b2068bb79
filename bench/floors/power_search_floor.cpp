// Floor of power_search: the same "%lf" reads up to the 0 and one line per value, "1" by puts
// as for every value that is no perfect power, with no power search.
#include <cstdio>

int main() {
    double x = 0;
    for (;;) {
        if (std::scanf("%lf", &x) != 1) {
            std::puts("missing delimter");
            return 0;
        }
        if (x == 0) return 0;
        std::puts("1");
    }
}
