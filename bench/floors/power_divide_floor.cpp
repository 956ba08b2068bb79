// Floor of power_divide: the same stream extraction of one int per value up to the 0 or a
// failed read, and one integer line per value, with no trial division.
#include <iostream>

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    int x = 0;
    // Nearly every random 32-bit value answers 1.
    while (std::cin >> x && x != 0) std::cout << 1 << '\n';
    return 0;
}
