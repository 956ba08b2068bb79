// @NAME@_validate: checks one input of the largest-of-a-list problem. Exit 42 when valid;
// otherwise 43 with one line "line N: what is wrong" on standard error (validate.h).
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("@NAME@_validate", argc, argv);
    long long n = in.number("count", 1, 1000);
    in.line_end();
    for (long long i = 0; i < n; ++i) {
        if (i > 0) {
            in.more_on_line("numbers", i, n);
            in.space("number");
        }
        in.number("number", -1000000000, 1000000000);
    }
    in.line_end();
    in.end();
}
