// tiling_validate: checks one test input of the domino-tilings problem against its limits
// and its canonical layout. Exit 42 when valid; otherwise 43 with one line "line N: what is
// wrong" on standard error. Reads standard input whole; one pass, linear in its size. With
// --constraints_file PATH it also writes there the range of each limit's values (validate.h).
//
// Layout: one column count n per line (the board is 3 by n), 0 <= n <= 30, at least one line
// and no terminator. Numbers carry no sign and no leading zero; every line ends with "\n".
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("tiling_validate", argc, argv);
    while (!in.at_end()) {
        in.number("column count", 0, 30);
        in.line_end();
    }
    in.end();
}
