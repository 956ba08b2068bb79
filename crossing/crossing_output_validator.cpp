// crossing_output_validator: judges a crossing output the way a judging system calls a validator.
// Arguments: INPUT ANSWER FEEDBACK_DIR (further arguments are ignored); the contestant's output on
// stdin. Copies INPUT and ANSWER into a private temporary folder as t.dat and t.diffx, spools the
// output there as t.out while checking its layout, runs the crossing_judge that sits next to this
// program under the run name <folder>/t.run on it, writes one verdict line to
// FEEDBACK_DIR/judgemessage.txt and removes the folder. Exit 42 when the judge accepts and the
// layout is sound, 43 otherwise, 1 (a line on stderr) when the judge or this program failed,
// 2 on bad use.
//
// Layout: line 1 holds the claimed time, optionally followed by the first crossing; every other
// line holds one crossing, one or two times. A number is an optional sign and decimal digits;
// spaces and tabs separate numbers, any run of them is free, "\r\n" counts as a line end, the
// last line end may be missing. The judge reads at most two numbers a line and ignores the
// rest, so anything else is a fault ("line 3: ..."). Ranges, empty crossing lines and lines too
// long stay the judge's to judge.
// The first fault in reading order wins: the judge replays the output only up to the end of the
// first faulty line; if it rejects a line there, its own verdict stands, else the fault is the
// verdict. Cost: one pass over the output, which is read no further than that line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static std::string dir;  // the temporary folder, empty until made

static void cleanup() {
    if (dir.empty()) return;
    unlink((dir + "/t.dat").c_str());
    unlink((dir + "/t.diffx").c_str());
    unlink((dir + "/t.out").c_str());
    rmdir(dir.c_str());
    dir.clear();
}

static void fail(const std::string &why) {  // the judging failed: no verdict for the contestant
    cleanup();
    std::fprintf(stderr, "crossing_output_validator: %s\n", why.c_str());
    std::exit(1);
}

static std::string reason(const std::string &what) { return what + ": " + std::strerror(errno); }

static void copy(const char *from, const std::string &to) {
    FILE *in = std::fopen(from, "rb");
    if (!in) fail(reason(std::string("cannot read ") + from));
    FILE *out = std::fopen(to.c_str(), "wb");
    if (!out) fail(reason("cannot write " + to));
    char chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        if (std::fwrite(chunk, 1, got, out) != got) fail(reason("cannot write " + to));
    bool bad = std::ferror(in);
    std::fclose(in);
    if (std::fclose(out) != 0) fail(reason("cannot write " + to));
    if (bad) fail(std::string("cannot read ") + from);
}

// The layout check, fed one byte at a time. Counters are wide: a huge output must not wrap.
static unsigned long long lineno = 1, column, sign_column;
static int numbers;                      // numbers begun on this line
static enum { GAP, SIGN, DIGITS } state;  // where on the line the last byte left us
static bool cr;                          // a carriage return that ends the line if "\n" or the end follows
static std::string fault;                // the first layout fault, empty while there is none

static void flaw(const std::string &what) {
    if (fault.empty()) fault = "line " + std::to_string(lineno) + ": " + what;
}

static std::string shown(unsigned char c) {  // binary bytes must not reach the message raw
    if (c > ' ' && c < 127) return std::string("'") + (char)c + "'";
    char s[16];
    std::snprintf(s, sizeof s, "byte 0x%02x", c);
    return s;
}

static void unexpected(unsigned char c, unsigned long long at) {
    flaw("unexpected " + shown(c) + " at column " + std::to_string(at));
}

static void begin_number() {  // line 1 may carry the first crossing after the claimed time
    if (++numbers > (lineno == 1 ? 3 : 2))
        flaw(lineno == 1 ? "more than the claimed time and two crossing times" : "more than two crossing times");
}

// True when the line just ended holds the first fault: the judge needs nothing after it.
static bool end_line() {
    if (state == SIGN) flaw("sign without digits at column " + std::to_string(sign_column));
    if (numbers == 0) flaw(lineno == 1 ? "no claimed time" : "no crossing time");
    if (!fault.empty()) return true;
    ++lineno;
    column = numbers = 0;
    state = GAP;
    return false;
}

// One byte of the output, or EOF at its end; true once the output need not be read further.
static bool take(int c) {
    if (cr) {
        cr = false;
        if (c == '\n' || c == EOF) return end_line();
        unexpected('\r', column);
    }
    if (c == EOF) return column == 0 || end_line();
    if (c == '\n') return end_line();
    ++column;
    if (!fault.empty()) return false;  // only the end of the faulty line matters now
    if (c == '\r') {
        cr = true;
    } else if (c == ' ' || c == '\t') {
        if (state == SIGN) flaw("sign without digits at column " + std::to_string(sign_column));
        state = GAP;
    } else if (c >= '0' && c <= '9') {
        if (state == GAP) begin_number();
        state = DIGITS;
    } else if ((c == '+' || c == '-') && state == GAP) {
        // "1+2" reads to the judge as "1 2": a sign opens a number only after a gap
        begin_number();
        state = SIGN;
        sign_column = column;
    } else {
        unexpected((unsigned char)c, column);
    }
    return false;
}

// Copies stdin to `to` while checking its layout, up to the end of the first faulty line.
static void spool(const std::string &to) {
    FILE *out = std::fopen(to.c_str(), "wb");
    if (!out) fail(reason("cannot write " + to));
    char chunk[65536];
    for (bool done = false; !done;) {
        size_t got = std::fread(chunk, 1, sizeof chunk, stdin), used = 0;
        while (used < got && !done) done = take((unsigned char)chunk[used++]);
        if (std::fwrite(chunk, 1, used, out) != used) fail(reason("cannot write " + to));
        if (got == 0) {
            if (std::ferror(stdin)) fail(reason("cannot read the output"));
            take(EOF);
            done = true;
        }
    }
    if (std::fclose(out) != 0) fail(reason("cannot write " + to));
}

// A verdict on one crossing line: the judge stopped at or before the faulty line.
static bool line_verdict(const std::string &v) {
    for (const char *p : {"mangled line: ", "move invalid a person ", "moved invalid b person "})
        if (v.compare(0, std::strlen(p), p) == 0) return true;
    return false;
}

// The judge's full path: next to this executable, wherever that was started from.
static std::string judge_path() {
    char self[4096];
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len < 0) fail(reason("cannot find own executable"));
    std::string path(self, (size_t)len);
    return path.substr(0, path.rfind('/') + 1) + "crossing_judge";
}

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "crossing_output_validator: usage: crossing_output_validator INPUT ANSWER FEEDBACK_DIR < output\n");
        return 2;
    }
    std::string judge = judge_path();
    if (access(judge.c_str(), X_OK) != 0) fail(reason("cannot run " + judge));

    // The judge takes at most 97 characters of run name; a long TMPDIR falls back to /tmp.
    const char *env = std::getenv("TMPDIR");
    std::string base = env && *env ? env : "/tmp";
    const std::string tail = "/crossing.XXXXXX";
    if (base.size() + tail.size() + 6 > 97) base = "/tmp";
    std::string templ = base + tail;
    if (!mkdtemp(templ.data())) fail(reason("cannot make a temporary folder in " + base));
    dir = templ;
    copy(argv[1], dir + "/t.dat");
    copy(argv[2], dir + "/t.diffx");
    spool(dir + "/t.out");
    int output = open((dir + "/t.out").c_str(), O_RDONLY);
    if (output < 0) fail(reason("cannot read " + dir + "/t.out"));

    int pipefd[2];
    if (pipe(pipefd) != 0) fail(reason("cannot make a pipe"));
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) fail(reason("cannot start the judge"));
    if (pid == 0) {
        dup2(output, 0);
        dup2(pipefd[1], 1);
        close(output);
        close(pipefd[0]);
        close(pipefd[1]);
        std::string run = dir + "/t.run";
        char *words[] = {run.data(), nullptr};
        execv(judge.c_str(), words);
        std::fprintf(stderr, "crossing_output_validator: %s\n", reason("cannot run " + judge).c_str());
        _exit(127);
    }
    close(output);
    close(pipefd[1]);
    std::string verdict;
    char chunk[4096];
    for (ssize_t got; (got = read(pipefd[0], chunk, sizeof chunk)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        verdict.append(chunk, (size_t)got);
    }
    close(pipefd[0]);
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0)
        if (errno != EINTR) fail(reason("cannot wait for the judge"));
    cleanup();

    if (WIFSIGNALED(ws)) fail("crossing_judge ended by signal " + std::to_string(WTERMSIG(ws)) + " (" + strsignal(WTERMSIG(ws)) + ")");
    int status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    if (status != 0 && status != 1) fail("crossing_judge ended with status " + std::to_string(status));
    if (!fault.empty() && !line_verdict(verdict)) verdict = fault + "\n", status = 1;

    std::string message = std::string(argv[3]) + "/judgemessage.txt";
    FILE *f = std::fopen(message.c_str(), "w");
    if (!f) fail(reason("cannot write " + message));
    bool ok = std::fwrite(verdict.data(), 1, verdict.size(), f) == verdict.size();
    if (std::fclose(f) != 0 || !ok) fail(reason("cannot write " + message));
    return status == 0 ? 42 : 43;
}
