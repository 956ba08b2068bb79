// ttt_gen: writes a board text of 100 boards whose cells are drawn one by one from ".XO"
// with random(). The generator is never seeded, so every run on one platform writes the
// same 1303 bytes. Takes no arguments and reads nothing; ends with 0, or with status 2
// and one line on stderr when the text cannot be written.
#include <cstdio>
#include <cstdlib>

int t, i, j;  // board, row, cell within the row

int main() {
    std::printf("100\n");
    for (t = 0; t < 100; t++) {
        if (t) std::printf("\n");
        for (i = 0; i < 3; i++) {
            for (j = 0; j < 3; j++) std::printf("%c", ".XO"[random() % 3]);
            std::printf("\n");
        }
    }
    // A file cut short must not pass for a generated input.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "ttt_gen: cannot write the board text\n");
        return 2;
    }
    return 0;
}
