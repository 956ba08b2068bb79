// ttt_reach: for each board of a board text, "yes" if it is a position of some tic-tac-toe
// game (X first, alternate moves, play stops at the first line of three), "no" otherwise.
// Reads a board count, then that many boards of nine non-blank cell characters each.
// Plays out every game once before reading (16168 calls of doit, 5478 positions), then
// answers each board with one set lookup and flushes, so answers keep pace with the input;
// a board of ".XO" seen before takes its answer from the lookup made the first time.
// Ends with 0 after the count's boards; a bad count, input that ends inside the boards or
// a failed write is refused with one line on stderr and status 2.
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

std::string b = ".........";
std::set<std::string> boards;
// The set's answer per board of ".XO", by the board's base-3 number: 0 not yet asked, 1 yes, 2 no.
// Inputs repeat boards (there are only 19683), and a set lookup costs more than reading one.
static unsigned char asked[19683];
static signed char digit[256];  // ".XO" to 0, 1, 2; every other character to -1

const char *wins[8] = {
    "..X..X..X", ".X..X..X.", "X..X..X..", "XXX......",
    "...XXX...", "......XXX", "X...X...X", "..X.X.X..",
};

static void refuse(const char *why) {       // one line on stderr, exit 2
    std::cout.flush();                       // answers already printed stay printed
    std::cerr << "ttt_reach: " << why << '\n';
    std::exit(2);
}

static bool full(const char *mask, char mark) {
    for (int i = 0; i < 9; i++)
        if (mask[i] == 'X' && b[i] != mark) return false;
    return true;
}

static void doit(char player) {
    // A position fixes whose turn it is, so each one needs handling only once.
    if (!boards.insert(b).second) return;
    for (const char *w : wins)
        if (full(w, 'X') || full(w, 'O')) return;   // finished game: no further moves
    for (int i = 0; i < 9; i++) {
        if (b[i] != '.') continue;
        b[i] = player;
        doit(player == 'X' ? 'O' : 'X');
        b[i] = '.';
    }
}

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    doit('X');
    for (int c = 0; c < 256; c++) digit[c] = -1;
    digit['.'] = 0, digit['X'] = 1, digit['O'] = 2;

    int count;
    std::cin >> std::ws;
    if (std::cin.eof()) refuse("missing board count");
    // A failed extraction leaves 0 for a non-number and the nearest limit for an overflow.
    if (!(std::cin >> count)) refuse(count == 0 ? "board count is not a number" : "board count is out of range");
    if (count < 0) refuse("negative board count");

    std::string in;
    for (int k = 0; k < count; k++) {
        in.clear();
        int code = 0, other = 0;  // base-3 number of the board; other < 0 once a cell is not ".XO"
        for (int i = 0; i < 9; i++) {
            char c;
            // Never answer a board whose nine cells were not all read.
            if (!(std::cin >> c))
                refuse(("input ends after " + std::to_string(k) + " of " + std::to_string(count) + " boards").c_str());
            in += c;
            // A table, not comparisons: random cells would make the branches mispredict.
            int d = digit[static_cast<unsigned char>(c)];
            other |= d;
            code = code * 3 + d;
        }
        bool yes;
        if (other < 0) yes = boards.count(in);
        else {
            if (!asked[code]) asked[code] = boards.count(in) ? 1 : 2;
            yes = asked[code] == 1;
        }
        std::cout << (yes ? "yes\n" : "no\n") << std::flush;
        if (!std::cout) refuse("cannot write the answers");
    }
    return 0;
}
