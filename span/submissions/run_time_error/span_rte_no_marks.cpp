// Sorts the marks and takes the farther-end answer from the first and the last of them, forgetting
// the case without marks: there it reads the first and last of an empty list, and crashes.
#include <algorithm>
#include <cstdio>
#include <vector>

int main() {
    int T;
    if (std::scanf("%d", &T) != 1) return 0;
    while (T-- > 0) {
        long long L;
        int N;
        if (std::scanf("%lld %d", &L, &N) != 2) return 0;
        std::vector<long long> x(static_cast<std::size_t>(N));
        for (auto &v : x)
            if (std::scanf("%lld", &v) != 1) return 0;
        std::sort(x.begin(), x.end());
        long long farmax = std::max(x.back(), L - x.front());
        // The nearer-end distance grows towards the middle: the marks on both sides of L/2 decide it.
        auto mid = std::lower_bound(x.begin(), x.end(), (L + 1) / 2);
        long long nearmax = 0;
        if (mid != x.end()) nearmax = std::max(nearmax, L - *mid);
        if (mid != x.begin()) nearmax = std::max(nearmax, *(mid - 1));
        std::printf("%lld %lld\n", nearmax, farmax);
    }
    return 0;
}
