// fact_validate: checks one test input of the factorial word-size problem against its
// limits and its canonical layout. Exit 42 when valid; otherwise 43 with one line "line N:
// what is wrong" on standard error. Reads standard input whole; one pass, linear in its size.
// With --constraints_file PATH it also writes there the range of each limit's values
// (validate.h).
//
// Layout: one year per line, 1960 to 2160, then the line "0" and nothing after it (no year
// at all is fine). Numbers carry no sign and no leading zero; every line ends with "\n".
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("fact_validate", argc, argv);
    while (!in.terminator()) {
        in.number("year", 1960, 2160);
        in.line_end();
    }
    in.end("terminating 0");
}
