// Floor of ttt_reach: the same stream reads (a count, then nine skipping character extractions
// per board into a string) and one flushed "yes" or "no" line per board, with no position set.
#include <iostream>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    int count = 0;
    std::cin >> count;
    std::string board;
    while (count-- > 0) {
        board.clear();
        for (int i = 0; i < 9; i++) {
            char c = 0;
            std::cin >> c;
            board += c;
        }
        // About a third of random boards are answered "yes", as with the checker.
        std::cout << (board[0] == '.' ? "yes" : "no") << '\n' << std::flush;
    }
    return 0;
}
