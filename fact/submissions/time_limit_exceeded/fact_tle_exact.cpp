// Builds n! exactly as a big number for every year and compares bit lengths, instead of adding logarithms.
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
    int y;
    while (std::scanf("%d", &y) == 1 && y != 0) {
        if (y < 1960 || y > 2160) return 0;
        const long long width = 1LL << (y / 10 - 194);
        std::vector<std::uint32_t> f{1};  // n!, least significant limb first
        int n = 0;
        for (;;) {
            std::uint64_t carry = 0;
            for (auto &limb : f) {
                std::uint64_t v = static_cast<std::uint64_t>(limb) * static_cast<std::uint64_t>(n + 1) + carry;
                limb = static_cast<std::uint32_t>(v);
                carry = v >> 32;
            }
            if (carry) f.push_back(static_cast<std::uint32_t>(carry));
            long long bits = 32LL * static_cast<long long>(f.size() - 1);
            for (std::uint32_t top = f.back(); top; top >>= 1) bits++;
            if (bits > width) break;  // (n+1)! needs more than width bits
            n++;
        }
        std::printf("%d\n", n);
    }
    return 0;
}
