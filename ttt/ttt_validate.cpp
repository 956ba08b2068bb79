// ttt_validate: checks one test input of the boards problem against its limits and its
// canonical layout. Exit 42 when valid; otherwise 43 with one line "line N: what is wrong"
// on standard error. Reads standard input whole; one pass, linear in its size. With
// --constraints_file PATH it also writes there the range of each limit's values (validate.h).
//
// Layout: line 1 is the board count, 0 to 100000. Then that many boards, each three lines of
// exactly three cells from ".", "X" and "O", top row first; exactly one empty line between
// two boards and none after the last. Every line ends with "\n" (the last one too) and
// nothing follows. The count carries no sign and no leading zero.
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("ttt_validate", argc, argv);
    long long boards = in.number("board count", 0, 100000);
    in.line_end();
    for (long long b = 0; b < boards; ++b) {
        if (b > 0) {
            in.more("boards", b, boards);
            in.empty_line("between boards");
        }
        in.more("boards", b, boards);
        for (int r = 1; r <= 3; ++r) {
            if (in.at_end()) in.reject("input ends inside board %lld", b + 1);
            if (in.at_line_end()) in.reject("empty line where row %d of board %lld should be", r, b + 1);
            in.token("row", 3, ".XO", "cell");
            in.line_end();
        }
    }
    in.end(boards > 0 ? "last board" : "board count");
}
