// Plays out every game from the empty board again for each board instead of once for all.
#include <cstdio>
#include <cstring>

// A depth-first search on the shared board b tries each legal game and raises found when b equals
// want; main refills both and clears found before each call.
char b[10], want[10];
bool found;

static bool won(char m) {
    static const int w[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
    for (const auto &l : w)
        if (b[l[0]] == m && b[l[1]] == m && b[l[2]] == m) return true;
    return false;
}

static void play(char m) {
    // Compared before the win test, so a position that ends a game still counts as reached.
    if (std::strcmp(b, want) == 0) found = true;
    if (found || won('X') || won('O')) return;
    for (int i = 0; i < 9; i++)
        if (b[i] == '.') {
            b[i] = m;
            play(m == 'X' ? 'O' : 'X');
            // Undone even after a hit, so the caller's loop gets its own board back.
            b[i] = '.';
        }
}

int main() {
    int n;
    if (std::scanf("%d", &n) != 1) return 0;
    while (n-- > 0) {
        char row[3][4];
        for (int r = 0; r < 3; r++)
            if (std::scanf("%3s", row[r]) != 1) return 0;
        for (int i = 0; i < 9; i++) want[i] = row[i / 3][i % 3];
        want[9] = 0;
        std::memset(b, '.', 9);
        b[9] = 0;
        found = false;
        play('X');
        std::puts(found ? "yes" : "no");
    }
    return 0;
}
