// span_validate: checks one test input of the segment-extremes problem against its limits
// and its canonical layout. Exit 42 when valid; otherwise 43 with one line "line N: what is
// wrong" on standard error. Reads standard input whole; one pass, linear in its size. With
// --constraints_file PATH it also writes there the range of each limit's values (validate.h).
//
// Layout: line 1 is the case count T >= 0. Per case a line "L N" (segment length L >= 0,
// position count N >= 0), then, only when N is at least 1, one line with the N positions,
// each 0 <= x <= L. T, L and N are at most 2147483647. Nothing follows the last case.
// Numbers are separated by single spaces and carry no sign and no leading zero; every line
// ends with "\n".
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("span_validate", argc, argv);
    long long cases = in.number("case count", 0, 2147483647);
    in.line_end();
    for (long long t = 0; t < cases; ++t) {
        in.more("cases", t, cases);
        long long length = in.number("segment length", 0, 2147483647);
        in.space("position count");
        long long n = in.number("position count", 0, 2147483647);
        in.line_end();
        if (n == 0) continue;  // no positions line at all
        if (in.at_end()) in.reject("input ends before the line of %lld positions", n);
        in.number("position", 0, length);
        for (long long j = 1; j < n; ++j) {
            in.more_on_line("positions", j, n);
            in.space("position");
            in.number("position", 0, length);
        }
        in.line_end();
    }
    in.end(cases > 0 ? "last case" : "case count");
}
