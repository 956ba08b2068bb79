// Fuzzing wrapper for crossing_judge: the judge's source is compiled in with -Dmain=tool_main.
// One fuzz input is split into run name, test input file, answer file and contestant output
// (see split.h); the files go into a private folder ($FUZZ_WORKDIR, emptied first on every
// run), the output becomes standard input, and the judge runs there under the run name.
// Built only for fuzzing.
#include "../split.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int tool_main(int argc, char **argv);

static void put(const std::string &name, const std::string &text) {
    if (name.empty()) return;
    if (FILE *f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

int main() {
    std::string in;
    char buf[65536];
    for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;) in.append(buf, static_cast<size_t>(n));
    fuzzsplit::Judge j = fuzzsplit::judge(in);

    const char *dir = std::getenv("FUZZ_WORKDIR");
    if (!dir || !*dir) dir = "/tmp/crossing_judge_fuzz";
    mkdir(dir, 0700);
    if (chdir(dir) != 0) return 99;
    // Files of an earlier run must not answer for this one.
    if (DIR *d = opendir(".")) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) unlink(e->d_name);
        closedir(d);
    }
    if (j.has_dat) put(fuzzsplit::data_file(j.run, "dat"), j.dat);
    if (j.has_diffx) put(fuzzsplit::data_file(j.run, "diffx"), j.diffx);

    // An unnamed file as standard input: nothing to clean up whichever way the judge ends.
    FILE *f = std::tmpfile();
    if (!f) return 99;
    std::fwrite(j.input.data(), 1, j.input.size(), f);
    std::fflush(f);
    lseek(fileno(f), 0, SEEK_SET);
    dup2(fileno(f), 0);

    char *argv[] = {j.run.data(), nullptr};
    return tool_main(1, argv);
}
