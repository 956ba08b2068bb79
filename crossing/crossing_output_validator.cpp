// crossing_output_validator: judges a crossing output the way a judging system calls a validator.
// Arguments: INPUT ANSWER FEEDBACK_DIR (further arguments are ignored); the contestant's output on
// stdin. Copies INPUT and ANSWER into a private temporary folder as t.dat and t.diffx, runs the
// crossing_judge that sits next to this program under the run name <folder>/t.run, writes its
// verdict line to FEEDBACK_DIR/judgemessage.txt and removes the folder. Exit 42 when the judge
// accepts, 43 when it rejects, 1 (a line on stderr) when the judge or this program failed,
// 2 on bad use.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static std::string dir;  // the temporary folder, empty until made

static void cleanup() {
    if (dir.empty()) return;
    unlink((dir + "/t.dat").c_str());
    unlink((dir + "/t.diffx").c_str());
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

    int pipefd[2];
    if (pipe(pipefd) != 0) fail(reason("cannot make a pipe"));
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) fail(reason("cannot start the judge"));
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        close(pipefd[1]);
        std::string run = dir + "/t.run";
        char *words[] = {run.data(), nullptr};
        execv(judge.c_str(), words);
        std::fprintf(stderr, "crossing_output_validator: %s\n", reason("cannot run " + judge).c_str());
        _exit(127);
    }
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

    std::string message = std::string(argv[3]) + "/judgemessage.txt";
    FILE *f = std::fopen(message.c_str(), "w");
    if (!f) fail(reason("cannot write " + message));
    bool ok = std::fwrite(verdict.data(), 1, verdict.size(), f) == verdict.size();
    if (std::fclose(f) != 0 || !ok) fail(reason("cannot write " + message));
    return status == 0 ? 42 : 43;
}
