// Floor of span_extremes: the same stream extractions (T, then L, N and N positions per case)
// and one unflushed "a b" line per case, with no maxima kept.
#include <iostream>

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    int T = 0;
    std::cin >> T;
    while (T-- > 0) {
        int L = 0, N = 0, x = 0;
        std::cin >> L >> N;
        for (int i = 0; i < N; i++) std::cin >> x;
        // The answers of a long case are close to L/2 and L: print numbers of those widths.
        std::cout << x << ' ' << L << '\n';
    }
    return 0;
}
