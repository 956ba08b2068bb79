// The boards are read in a do-while loop, so a count of 0 still reads a board, and the rows that are not there abort it.
#include <iostream>
#include <string>

static std::string g[3];

static bool line(char m) {
    for (int r = 0; r < 3; r++) {
        if (g[r][0] == m && g[r][1] == m && g[r][2] == m) return true;
        if (g[0][r] == m && g[1][r] == m && g[2][r] == m) return true;
    }
    return (g[0][0] == m && g[1][1] == m && g[2][2] == m) || (g[0][2] == m && g[1][1] == m && g[2][0] == m);
}

int main() {
    int n;
    if (!(std::cin >> n)) return 0;
    do {
        for (auto &row : g) {
            row.clear();
            std::cin >> row;
        }
        int x = 0, o = 0;
        for (auto &row : g)
            for (int c = 0; c < 3; c++) {
                x += row.at(c) == 'X';
                o += row.at(c) == 'O';
            }
        bool ok = x == o || x == o + 1;
        if ((line('X') && x == o) || (line('O') && x != o)) ok = false;
        std::cout << (ok ? "yes" : "no") << '\n';
    } while (--n > 0);
    return 0;
}
