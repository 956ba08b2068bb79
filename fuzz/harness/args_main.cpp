// Fuzzing wrapper for a generator: the tool's source is compiled in with -Dmain=tool_main and
// the fuzz input (standard input) becomes its argument list, one argument per line.
// Built only for fuzzing; TOOL_NAME gives argv[0], TOOL_TAKES_ARGS whether its main takes any.
#include "../split.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#if TOOL_TAKES_ARGS
int tool_main(int argc, char **argv);
#else
int tool_main();
#endif

int main() {
    std::string in;
    char buf[65536];
    for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;) in.append(buf, static_cast<size_t>(n));
    std::vector<std::string> words = fuzzsplit::args(in);
    words.insert(words.begin(), TOOL_NAME);
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
#if TOOL_TAKES_ARGS
    return tool_main(static_cast<int>(words.size()), argv.data());
#else
    return tool_main();
#endif
}
