/*
 * Runs the tic-tac-toe tools as separate processes and holds their output, error text and exit
 * status against answers worked out inside the test. A breadth-first search over legal play marks
 * the reachable boards; its totals are pinned to literal figures, and the two checkers are
 * compared with it on all 19683 fillings of the grid and on the generator's text. Tables add
 * boards with known answers and malformed inputs, where the checkers may differ. Some tests
 * instead spawn the child over pipes, so that they can look for an answer while the input is still
 * open. Those go in a fixed order: start, send, close the input, drain what is left, finish.
 */
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const char *const checkers[] = {"ttt_reach", "ttt_rules"};

// "XXX/OO./..." -> three lines, the way a board text writes a board.
std::string board(const std::string &rows) {
    std::string s;
    for (char c : rows) s += c == '/' ? '\n' : c;
    return s + "\n";
}

// A whole board text: count line, boards, one empty line between two boards.
std::string text(const std::vector<std::string> &rows) {
    std::string s = std::to_string(rows.size()) + "\n";
    for (size_t k = 0; k < rows.size(); k++) s += (k ? "\n" : "") + board(rows[k]);
    return s;
}

// Splits without the line ends and keeps empty lines: "a\n\nb\n" gives "a", "" and "b". The final
// newline adds no entry, so the size can be compared with a count of answers.
std::vector<std::string> lines(const std::string &s) {
    std::vector<std::string> v;
    size_t at = 0;
    for (size_t nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1) v.push_back(s.substr(at, nl - at));
    if (at < s.size()) v.push_back(s.substr(at));  // an unterminated tail shows up as a line of its own
    return v;
}

// gtest accepts letters, digits and underscores in a parameter's name, so everything else becomes
// an underscore: "XXX/OO./..." turns into "XXX_OO_____". The cast is needed because isalnum is
// undefined for a negative char.
std::string name_of(std::string s) {
    for (char &c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// A refusal is exactly one line naming the tool.
void expect_refusal_line(const std::string &tool_name, const std::string &err) {
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. It also catches an empty err, which the next check lets through because find
    // and size() - 1 both give npos.
    EXPECT_EQ(err.rfind(tool_name + ": ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

// --- An independent model: breadth-first play over boards coded in base 3 -------------

const int lines3[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
const int all_boards = 19683;

// Cell 0 is the lowest base-3 digit, with 0, 1 and 2 standing for empty, X and O: code 5 is 2 + 1
// * 3 and gives "OX.......". code_of must keep the same order.
std::string cells_of(int code) {
    std::string s(9, '.');
    for (int c = 0; c < 9; c++, code /= 3) s[c] = ".XO"[code % 3];
    return s;
}

// Undoes cells_of by starting at cell 8, so that cell 0 ends as the lowest digit: "OX......."
// gives 1 * 3 + 2 = 5. Needs nine characters; anything but X and O counts as empty.
int code_of(const std::string &s) {
    int code = 0;
    for (int c = 8; c >= 0; c--) code = code * 3 + (s[c] == 'X' ? 1 : s[c] == 'O' ? 2 : 0);
    return code;
}

int lines_of(const std::string &s, char m) {
    int n = 0;
    for (auto &l : lines3) n += s[l[0]] == m && s[l[1]] == m && s[l[2]] == m;
    return n;
}

const std::vector<bool> &reachable() {
    static const std::vector<bool> seen = [] {
        std::vector<bool> seen(all_boards);
        std::vector<int> queue{0};
        seen[0] = true;
        for (size_t at = 0; at < queue.size(); at++) {
            std::string s = cells_of(queue[at]);
            // Play stops at a completed line: such a board is itself reachable but gets no
            // successors. Without this, boards with moves made after a win would be marked too.
            if (lines_of(s, 'X') || lines_of(s, 'O')) continue;
            long xs = std::count(s.begin(), s.end(), 'X'), os = std::count(s.begin(), s.end(), 'O');
            char mover = xs == os ? 'X' : 'O';
            for (int c = 0; c < 9; c++) {
                if (s[c] != '.') continue;
                s[c] = mover;
                int next = code_of(s);
                if (!seen[next]) seen[next] = true, queue.push_back(next);
                s[c] = '.';
            }
        }
        return seen;
    }();
    return seen;
}

// Checks the model itself, since the checker tests take their answers from it. The figures also
// agree among themselves: the ten counts by marks add up to 5478, and 626 + 316 + 16 = 958 boards
// end the game.
TEST(TttModel, MatchesTheKnownFiguresOfReachablePositions) {
    std::vector<int> by_marks(10);
    int total = 0, x_line = 0, o_line = 0, both = 0, two_x = 0, full_no_line = 0;
    for (int code = 0; code < all_boards; code++) {
        if (!reachable()[code]) continue;
        std::string s = cells_of(code);
        int x = lines_of(s, 'X'), o = lines_of(s, 'O');
        total++;
        by_marks[9 - std::count(s.begin(), s.end(), '.')]++;
        x_line += x > 0, o_line += o > 0, both += x && o, two_x += x >= 2;
        full_no_line += s.find('.') == std::string::npos && !x && !o;
    }
    EXPECT_EQ(total, 5478);
    EXPECT_EQ(by_marks, (std::vector<int>{1, 9, 72, 252, 756, 1260, 1520, 1140, 390, 78}));
    EXPECT_EQ(x_line, 626);
    EXPECT_EQ(o_line, 316);
    EXPECT_EQ(both, 0);
    EXPECT_EQ(two_x, 22);
    EXPECT_EQ(full_no_line, 16);
}

// --- Every board of ".", "X" and "O" -------------------------------------------------

TEST(TttCheckers, AnswerEveryBoardLikeTheModel) {
    std::string in = std::to_string(all_boards) + "\n", one_line = in;
    for (int code = 0; code < all_boards; code++) {
        std::string s = cells_of(code);
        in += (code ? "\n" : "") + s.substr(0, 3) + "\n" + s.substr(3, 3) + "\n" + s.substr(6, 3) + "\n";
        for (char c : s) one_line += std::string(1, c) + " ";
        one_line += "\n";
    }
    std::vector<std::string> want;
    for (int code = 0; code < all_boards; code++) want.push_back(reachable()[code] ? "yes" : "no");

    for (const char *name : checkers) {
        Result r = run_tool(name, in);
        ASSERT_EQ(r.status, 0) << name << r;
        EXPECT_EQ(r.err, "") << name;
        std::vector<std::string> got = lines(r.out);
        ASSERT_EQ(got.size(), want.size()) << name;
        EXPECT_EQ(std::count(got.begin(), got.end(), "yes"), 5478) << name;
        for (int code = 0; code < all_boards; code++)
            EXPECT_EQ(got[code], want[code]) << name << " on " << cells_of(code);
    }
    // White space only separates the cells for the enumerating checker.
    Result r = run_tool("ttt_reach", one_line);
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(lines(r.out), want);
}

// --- Boards with a known answer, the same from both checkers --------------------------

struct Known { const char *rows, *answer; };
void PrintTo(const Known &k, std::ostream *os) { *os << k.rows; }

class TttKnownBoard : public testing::TestWithParam<Known> {};

TEST_P(TttKnownBoard, BothCheckersAgree) {
    for (const char *name : checkers) {
        Result r = run_tool(name, text({GetParam().rows}));
        EXPECT_EQ(r.out, std::string(GetParam().answer) + "\n") << name << r;
        EXPECT_EQ(r.status, 0) << name << r;
    }
}

// Each "no" has its own reason, in this order: O moved first, X moved twice, both sides hold a
// line, X moved after O's line (4 marks against 3), O moved after X's line (3 against 3).
INSTANTIATE_TEST_SUITE_P(Ttt, TttKnownBoard,
    testing::Values(Known{".../.../...", "yes"}, Known{"XXX/OO./...", "yes"},
                    Known{"OOO/XX./X..", "yes"},   // O completed a line with as many marks as X
                    Known{"XXX/XOO/XOO", "yes"},   // one X move completed two lines
                    Known{"XOX/XOO/OXX", "yes"},   // full board, no line
                    Known{"X.O/.X./O.X", "yes"}, Known{"O../.../...", "no"}, Known{"XX./.../...", "no"},
                    Known{"XXX/OOO/...", "no"}, Known{"OOO/XX./XX.", "no"}, Known{"XXX/OO./O..", "no"}),
    [](const testing::TestParamInfo<Known> &p) {
        return name_of(std::string(p.param.rows)) + "_" + p.param.answer;
    });

// --- Forms, framing and refusals, with what each checker prints -----------------------

struct Expect { const char *out; int status; };  // out == nullptr: not checked for this tool
struct Case { const char *name; std::string in; Expect reach, rules; };
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

const Expect refused{"", 2};

// The first expectation is for ttt_reach, the second for ttt_rules. An answer with status 2 means
// that the boards before the broken one were already printed. In "long row word keeps three cells"
// ttt_reach takes the first nine characters, XXX/XOO/..., four X against two O, while ttt_rules
// cuts XXXX to XXX. The count 4294967297 is 2^32 + 1, which would pass for 1 if cut to 32 bits.
const Case cases[] = {
    {"two boards with an empty line between", text({"XXX/OO./...", "O../.../..."}), {"yes\nno\n", 0}, {"yes\nno\n", 0}},
    {"count 0 prints nothing", "0\n", {"", 0}, {"", 0}},
    {"count 0 reads no board", "0\nO..\n...\n...\n", {"", 0}, {"", 0}},
    {"only the count's boards are read", "1\n" + board("XXX/OO./...") + "\n" + board("O../.../..."),
     {"yes\n", 0}, {"yes\n", 0}},
    {"carriage returns and tabs only separate", "1\r\nXXX\r\n\tOO.\r\n...\r\n", {"yes\n", 0}, {"yes\n", 0}},
    {"dash filler has no marks", "1\n---\n---\n---\n", {"no\n", 0}, {"yes\n", 0}},
    {"lower-case letters are no marks", "1\nx.o\n.x.\no.x\n", {"no\n", 0}, {"yes\n", 0}},
    // The rule checker reads each of the spaced cells as a row of its own: X../X../X..
    {"one line with spaced cells", "1\nX X X O O . . . .\n", {"yes\n", 0}, {"no\n", 0}},
    {"one line without spaces", "1\nXXXOO....\n", {"yes\n", 0}, refused},
    {"long row word keeps three cells", "1\nXXXX\nOO.\n...\n", {"no\n", 0}, {"yes\n", 0}},
    // Were "OO" carried into the next row, the board would read XXX/OO./... and pass.
    {"rest of a long row word is dropped", "1\nXXXOO\n...\n...\n", {nullptr, 0}, {"no\n", 0}},
    {"huge row word stays in its row", "1\nXXX" + std::string(100000, 'O') + "\nOO.\n...\n", {nullptr, 0},
     {"yes\n", 0}},
    // A one-character word ends its row at the second cell; the last column left from
    // ..X/..X/..X would make the second board X.X/O.X/X.X and fail it.
    {"short row words leave empty cells", "2\n..X\n..X\n..X\n\nX\nO\nX\n", {nullptr, 0}, {"no\nyes\n", 0}},
    {"empty input", "", refused, refused},
    {"blank input", " \n\n", refused, refused},
    {"count not a number", "abc\nXXX\nOO.\n...\n", refused, refused},
    {"negative count", "-1\nXXX\nOO.\n...\n", refused, refused},
    {"count beyond 32 bits", "4294967297\nXXX\nOO.\n...\n", refused, refused},
    {"count without boards", "1\n", refused, refused},
    {"input ends between boards", "2\n" + board("XXX/OO./..."), {"yes\n", 2}, {"yes\n", 2}},
    {"input ends inside a board", "3\n" + board("XXX/OO./...") + "\nO..\n..", {"yes\n", 2}, {"yes\n", 2}},
    {"input ends before the last cell", "1\nXXX\nOO.\n..\n", refused, {nullptr, 0}},
};

class TttCase : public testing::TestWithParam<Case> {};

TEST_P(TttCase, PrintsAndEndsAsExpected) {
    const Case &c = GetParam();
    for (const char *name : checkers) {
        const Expect &e = std::string(name) == "ttt_reach" ? c.reach : c.rules;
        // A null out leaves the tool unrun, so the status beside it in the table is not looked at
        // either.
        if (!e.out) continue;
        Result r = run_tool(name, c.in);
        EXPECT_FALSE(sanitizer_report(r)) << name << r;
        EXPECT_EQ(r.out, e.out) << name << r;
        EXPECT_EQ(r.status, e.status) << name << r;
        if (e.status == 0) {
            EXPECT_EQ(r.err, "") << name;
        } else {
            expect_refusal_line(name, r.err);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ttt, TttCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &p) { return name_of(p.param.name); });

// --- Processes this test talks to while they run --------------------------------------

struct Child { pid_t pid = -1; int in = -1, out = -1, err = -1; };

// stdin and stderr are pipes; stdout is a pipe, or the named file when given.
Child start(const std::string &path, const char *out_file = nullptr) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child carries out these actions in the order they were added, so the pipe ends are put
    // on 0, 1 and 2 before the original descriptors are closed.
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    if (out_file) posix_spawn_file_actions_addopen(&fa, 1, out_file, O_WRONLY, 0);
    else posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    Child c;
    std::string p = path;
    char *argv[] = {p.data(), nullptr};
    int rc = posix_spawn(&c.pid, path.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up the child's ends: while a write end stayed open here, reading c.out
    // or c.err would not reach the end after the child exits.
    close(in[0]), close(out[1]), close(err[1]);
    if (rc != 0) throw std::runtime_error("spawn failed");
    c.in = in[1], c.out = out[0], c.err = err[0];
    // Writing to a child that has already exited would otherwise kill the whole test process; now
    // write returns -1 and send reports it. The setting stays for the rest of the process.
    signal(SIGPIPE, SIG_IGN);
    return c;
}

// Reads from fd until a newline or the end; gives up after a generous wait so a tool that
// holds its answer back fails the test instead of hanging it.
std::string read_line(int fd) {
    std::string s;
    char ch;
    // One byte at a time, so that nothing after the newline is taken from the pipe and lost to the
    // next call.
    while (s.empty() || s.back() != '\n') {
        pollfd p{fd, POLLIN, 0};
        // The 30 seconds apply to each byte. At the end of the pipe poll still reports the
        // descriptor as ready, and read then returns 0.
        if (poll(&p, 1, 30000) <= 0) break;
        if (read(fd, &ch, 1) != 1) break;
        s += ch;
    }
    return s;
}

std::string read_all(int fd) {
    std::string s;
    for (std::string l; !(l = read_line(fd)).empty();) s += l;
    return s;
}

int finish(Child &c) {
    // Callers that closed an end early set it to -1, which keeps it from being closed twice. The
    // input is closed before the wait, or a tool still reading it would not end.
    for (int fd : {c.in, c.out, c.err})
        if (fd >= 0) close(fd);
    int ws = 0;
    waitpid(c.pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// ASSERT_EQ returns from the function it stands in, so that function must be void; a failure ends
// send but not the calling test.
void send(const Child &c, const std::string &s) { ASSERT_EQ(write(c.in, s.data(), s.size()), (ssize_t)s.size()); }

TEST(TttReach, AnswersEachBoardBeforeTheNextIsRead) {
    Child c = start(tool("ttt_reach"));
    send(c, "2\n" + board("XXX/OO./..."));
    EXPECT_EQ(read_line(c.out), "yes\n");  // input still open: the answer must already be out
    send(c, "\n" + board("O../.../..."));
    EXPECT_EQ(read_line(c.out), "no\n");
    close(c.in), c.in = -1;
    EXPECT_EQ(read_all(c.out), "");
    EXPECT_EQ(read_all(c.err), "");
    EXPECT_EQ(finish(c), 0);
}

// A failed write must not end like a run whose answers were all written.
TEST(TttTools, RefuseWhenTheOutputCannotBeWritten) {
    struct Run { const char *name; std::string in; };
    const Run runs[] = {{"ttt_reach", text({"XXX/OO./..."})}, {"ttt_rules", text({"XXX/OO./..."})}, {"ttt_gen", ""}};
    for (const Run &r : runs) {
        // Every write to /dev/full fails for lack of space. A tool that buffers its output learns
        // of it at the flush, so its exit status has to take the flush into account.
        Child c = start(tool(r.name), "/dev/full");
        send(c, r.in);
        close(c.in), c.in = -1;
        std::string err = read_all(c.err);
        EXPECT_EQ(finish(c), 2) << r.name;
        expect_refusal_line(r.name, err);
    }
}

// --- The generator -------------------------------------------------------------------

// The text the unseeded generator must give: glibc's default state is that of seed 1.
std::string expected_gen_text() {
    srandom(1);
    std::string s = "100\n";
    for (int t = 0; t < 100; t++) {
        if (t) s += "\n";
        for (int i = 0; i < 9; i++) {
            s += ".XO"[random() % 3];
            if (i % 3 == 2) s += "\n";
        }
    }
    return s;
}

TEST(TttGen, WritesOneFixedBoardTextOf100Boards) {
    Result a = run_tool("ttt_gen", ""), b = run_tool("ttt_gen", "");
    ASSERT_EQ(a.status, 0) << a;
    EXPECT_EQ(a.err, "");
    EXPECT_EQ(a.out, b.out) << "two runs differ";
    // 4 bytes of count line, 100 boards of 12 bytes and 99 empty lines: 4 + 1200 + 99.
    ASSERT_EQ(a.out.size(), 1303u);
    ASSERT_EQ(a.out.back(), '\n');

    std::vector<std::string> l = lines(a.out);
    ASSERT_EQ(l.size(), 1u + 100 * 3 + 99);
    EXPECT_EQ(l[0], "100");
    for (int t = 0; t < 100; t++) {
        // Each board takes four lines together with the gap before the next one: board 2 starts at
        // index 9, with its gap at 8.
        size_t first = 1 + 4 * t;
        if (t) {
            EXPECT_EQ(l[first - 1], "") << "before board " << t;
        }
        for (size_t k = first; k < first + 3; k++)
            EXPECT_TRUE(l[k].size() == 3 && l[k].find_first_not_of(".XO") == std::string::npos) << l[k];
    }
    EXPECT_EQ(a.out.substr(4, 25), board("XX./XOX/X..") + "\n" + board("XOX/OXO/X.."));
    EXPECT_EQ(a.out, expected_gen_text());
}

TEST(TttGen, ItsTextGetsThirtyYesFromBothCheckers) {
    std::string gen = run_tool("ttt_gen", "").out;
    std::vector<std::string> want;
    std::vector<std::string> l = lines(gen);
    for (int t = 0; t < 100; t++) {
        size_t first = 1 + 4 * t;
        want.push_back(reachable()[code_of(l[first] + l[first + 1] + l[first + 2])] ? "yes" : "no");
    }
    for (const char *name : checkers) {
        Result r = run_tool(name, gen);
        EXPECT_EQ(r.status, 0) << name << r;
        std::vector<std::string> got = lines(r.out);
        EXPECT_EQ(got, want) << name;
        EXPECT_EQ(std::count(got.begin(), got.end(), "yes"), 30) << name;
        ASSERT_GE(got.size(), 2u);
        // The first board, XX./XOX/X.., has five X against one O; the second, XOX/OXO/X.., has
        // four against three and X on cells 2, 4 and 6.
        EXPECT_EQ(got[0], "no");
        EXPECT_EQ(got[1], "yes");
    }
}

}  // namespace
