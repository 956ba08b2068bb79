// walk_validate: checks one test input of the closer-walks problem against its limits and
// its canonical layout. Exit 42 when valid; otherwise 43 with one line "line N: what is
// wrong" on standard error. Reads standard input whole; one pass, linear in its size. With
// --constraints_file PATH it also writes there the range of each limit's values (validate.h).
//
// Layout: one or more graphs, each a header line "n m" with 2 <= n <= 1000 and
// 0 <= m <= n(n-1)/2, then m edge lines "a b d" with 1 <= a, b <= n, a != b and
// 1 <= d <= 10000, no pair of nodes twice in one graph (in either order); then the line "0"
// and nothing after it. Numbers are separated by single spaces and carry no sign and no
// leading zero; every line ends with "\n".
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("walk_validate", argc, argv);
    // Line of the edge that joined a pair (smaller node first); an entry after the current
    // header marks a repeat, so the table never needs clearing between graphs.
    static long seen[1001][1001];
    if (in.at_terminator()) in.reject("no graph before the terminating 0");
    while (!in.terminator()) {
        long header = in.line();
        long long n = in.number("node count", 2, 1000);
        in.space("edge count");
        long long m = in.number("edge count", 0, n * (n - 1) / 2);
        in.line_end();
        for (long long e = 0; e < m; ++e) {
            in.more("edges", e, m);
            long long a = in.number("first node", 1, n);
            in.space("second node");
            long long b = in.number("second node", 1, n);
            if (a == b) in.reject("edge joins node %lld to itself", a);
            in.space("length");
            in.number("length", 1, 10000);
            long &at = a < b ? seen[a][b] : seen[b][a];
            if (at > header) in.reject("edge %lld %lld repeats the pair of line %ld", a, b, at);
            at = in.line();
            in.line_end();
        }
    }
    in.end("terminating 0");
}
