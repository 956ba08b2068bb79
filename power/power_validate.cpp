// power_validate: checks one test input of the perfect-power problem against its limits
// and its canonical layout. Exit 42 when valid; otherwise 43 with one line "line N: what is
// wrong" on standard error. Reads standard input whole; one pass, linear in its size. With
// --constraints_file PATH it also writes there the range of each limit's values (validate.h).
//
// Layout: one nonzero value per line, -2147483648 to 2147483647, then the line "0" and
// nothing after it (no value at all is fine). Negative values carry "-", nothing carries
// "+" or a leading zero, and "-0" is not a value; every line ends with "\n".
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("power_validate", argc, argv);
    while (!in.terminator()) {
        in.number("value", -2147483648LL, 2147483647);
        in.line_end();
    }
    in.end("terminating 0");
}
