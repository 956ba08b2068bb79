// ttt_cases: the built test inputs of the boards problem, one board text on stdout.
//   ttt_cases all                            every board of nine cells from ".XO", 19683 of them,
//                                            cell 0 (top left) the fastest-changing digit of base 3
//   ttt_cases random --seed TEXT --count N   N boards (0..100000): by a coin, a random game cut off
//                                            at a random move (mostly reachable), or nine random cells
//   ttt_cases extreme --seed TEXT            100000 boards, the most the count allows: each of the 512
//                                            boards with nine marks, followed by the empty board, a
//                                            lone X and a lone O (a board that keeps the counts of the
//                                            full one before it is judged wrong), then one drawn
//                                            reachable full board repeated to the end; the seed
//                                            draws the orders
// A board text is the count, then the boards as three rows each, an empty line between two.
// The random boards are drawn from generate.h's stream seeded with seed_of(TEXT) alone, so one
// command gives the same bytes everywhere. Bad arguments: one line on stderr, exit 2. Linear in
// the output.
#include "generate.h"

#include <algorithm>
#include <string>
#include <vector>

static const char *const TOOL = "ttt_cases";

static bool has_line(const std::string &b, char p) {
    static const int lines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
    for (auto &l : lines)
        if (b[l[0]] == p && b[l[1]] == p && b[l[2]] == p) return true;
    return false;
}

// X and O alternate on random empty cells until the drawn number of moves or a line.
static std::string random_game(Rng &rng) {
    std::string b(9, '.');
    int moves = static_cast<int>(rng.range(0, 9));
    char player = 'X';
    for (int m = 0; m < moves && !has_line(b, 'X') && !has_line(b, 'O'); ++m) {
        std::vector<int> empty;
        for (int i = 0; i < 9; ++i)
            if (b[i] == '.') empty.push_back(i);
        b[empty[rng.range(0, static_cast<int64_t>(empty.size()) - 1)]] = player;
        player = player == 'X' ? 'O' : 'X';
    }
    return b;
}

static std::string random_board(Rng &rng) {
    if (rng.range(0, 1)) return random_game(rng);
    std::string b(9, '.');
    for (auto &c : b) c = ".XO"[rng.range(0, 2)];
    return b;
}

static void print_boards(const std::vector<std::string> &boards) {
    std::string s = std::to_string(boards.size()) + "\n";
    for (size_t i = 0; i < boards.size(); ++i) {
        if (i) s += "\n";
        for (int r = 0; r < 3; ++r) s += boards[i].substr(3 * r, 3) + "\n";
    }
    std::fwrite(s.data(), 1, s.size(), stdout);
}

int main(int argc, char **argv) {
    std::string what = argc > 1 ? argv[1] : "";
    std::vector<std::string> boards;
    if (what == "all") {
        Options(TOOL, argc, argv, 2).end();
        for (int code = 0; code < 19683; ++code) {
            std::string b(9, '.');
            for (int i = 0, c = code; i < 9; ++i, c /= 3) b[i] = ".XO"[c % 3];
            boards.push_back(b);
        }
    } else if (what == "random") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        long long count = o.number("count", 0, 100000);
        o.end();
        for (long long i = 0; i < count; ++i) boards.push_back(random_board(rng));
    } else if (what == "extreme") {
        Options o(TOOL, argc, argv, 2);
        Rng rng(seed_of(o.text("seed")));
        o.end();
        std::vector<std::string> full;
        for (int code = 0; code < 512; ++code) {
            std::string b(9, 'X');
            for (int i = 0; i < 9; ++i)
                if (code >> i & 1) b[static_cast<size_t>(i)] = 'O';
            full.push_back(b);
        }
        shuffle(rng, full);
        for (auto &b : full) {
            std::string lone_x(9, '.'), lone_o(9, '.');
            lone_x[static_cast<size_t>(rng.range(0, 8))] = 'X';
            lone_o[static_cast<size_t>(rng.range(0, 8))] = 'O';
            boards.insert(boards.end(), {b, std::string(9, '.'), lone_x, lone_o});
        }
        // A reachable one: five X, four O and no O line (X's last move may make X's lines).
        std::vector<std::string> reachable;
        for (auto &b : full)
            if (std::count(b.begin(), b.end(), 'O') == 4 && !has_line(b, 'O')) reachable.push_back(b);
        boards.resize(100000, reachable[static_cast<size_t>(rng.range(0, static_cast<int64_t>(reachable.size()) - 1))]);
    } else {
        generator_refuse(TOOL, "usage: ttt_cases all | ttt_cases random --seed TEXT --count N | ttt_cases extreme --seed TEXT");
    }
    print_boards(boards);
    return generator_done(TOOL);
}
