// crossing_validate: checks one test input of the crossing problem against its limits and
// its canonical layout. Exit 42 when valid; otherwise 43 with one line "line N: what is
// wrong" on standard error. Reads standard input whole; one pass, linear in its size. With
// --constraints_file PATH it also writes there the range of each limit's values (validate.h).
//
// Layout: line 1 is the count of people, 0 to 1000. When the count is at least 1, line 2
// holds that many crossing times, each 1 to 100, separated by single spaces; for count 0
// there is no line 2. Every line ends with "\n" (the last one too) and nothing follows.
// Numbers carry no sign and no leading zero.
#include "validate.h"

int main(int argc, char **argv) {
    Reader in("crossing_validate", argc, argv);
    long long people = in.number("person count", 0, 1000);
    in.line_end();
    if (people > 0) {
        if (in.at_end()) in.reject("input ends before the line of %lld times", people);
        in.number("crossing time", 1, 100);
        for (long long i = 1; i < people; ++i) {
            in.more_on_line("times", i, people);
            in.space("crossing time");
            in.number("crossing time", 1, 100);
        }
        in.line_end();
    }
    in.end(people > 0 ? "times" : "count");
}
