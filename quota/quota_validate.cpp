// quota_validate: checks one test input of the requirement-quotas problem against its
// limits and its canonical layout. Exit 42 when valid; otherwise 43 with one line "line N:
// what is wrong" on standard error. Reads standard input whole; one pass, linear in its size.
// With --constraints_file PATH it also writes there the range of each limit's values
// (validate.h).
//
// Layout: cases, each
//   a header line "k m", 1 <= k, 0 <= m;
//   one line with the k taken items;
//   m category lines "c r i1 ... ic", 0 <= c, 0 <= r, then the c member items ("0 r" when
//   c is 0);
// then the line "0" (the header whose k is 0) and nothing after it; no case at all is fine.
// Items run from 0 to 19999 (repeats allowed), k, m, c and r up to 2147483647. Numbers are
// separated by single spaces and carry no sign and no leading zero; every line ends with "\n".
#include "validate.h"

// The items from..count-1 of a line's list, each after one space.
static void items(Reader &in, long long from, long long count) {
    for (long long i = from; i < count; ++i) {
        in.more_on_line("items", i, count);
        in.space("item");
        in.number("item", 0, 19999);
    }
}

int main(int argc, char **argv) {
    Reader in("quota_validate", argc, argv);
    while (!in.terminator()) {
        long long k = in.number("taken count", 1, 2147483647);
        in.space("category count");
        long long m = in.number("category count", 0, 2147483647);
        in.line_end();
        if (in.at_end()) in.reject("input ends before the line of taken items");
        in.number("item", 0, 19999);
        items(in, 1, k);
        in.line_end();
        for (long long j = 0; j < m; ++j) {
            in.more("categories", j, m);
            long long c = in.number("member count", 0, 2147483647);
            in.space("quota");
            in.number("quota", 0, 2147483647);
            items(in, 0, c);
            in.line_end();
        }
    }
    in.end("terminating 0");
}
