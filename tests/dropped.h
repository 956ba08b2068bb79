// Submissions in each language, of each kind, that a test drops into the fixture problem with
// no other edit: verify and the judging systems' verifier must judge each as its folder says.
#pragma once

#include "run_tool.h"

#include <string>
#include <unistd.h>

// The fixture's problem: a count, then that many pairs; the sum of each pair on its own line.
struct Dropped {
    const char *name;
    const char *file;  // under submissions/
    const char *needs; // the program the language runs with, "" for none beyond the compiler
    const char *source;
    const char *verdict;  // verify's word for it, as the row of the JSON gives it
};

const Dropped dropped[] = {
    {"c", "accepted/sum_c.c", "gcc",
     "#include <stdio.h>\nint main(void) { int n; long long a, b;\n if (scanf(\"%d\", &n) != 1) return 0;\n"
     " while (n-- > 0 && scanf(\"%lld %lld\", &a, &b) == 2) printf(\"%lld\\n\", a + b);\n return 0; }\n",
     "accepted"},
    // No declaration of scanf or printf: the compiler warns, and it is judged all the same.
    {"c_with_warnings", "accepted/sum_c_warns.c", "gcc",
     "int main(void) { int n; long long a, b;\n if (scanf(\"%d\", &n) != 1) return 0;\n"
     " while (n-- > 0 && scanf(\"%lld %lld\", &a, &b) == 2) printf(\"%lld\\n\", a + b);\n return 0; }\n",
     "accepted"},
    {"cpp_by_another_suffix", "accepted/sum_cc.cc", "g++",
     "#include <iostream>\nint main() { int n = 0; long long a, b; std::cin >> n;\n"
     " while (n-- > 0 && std::cin >> a >> b) std::cout << a + b << '\\n'; }\n",
     "accepted"},
    {"python", "accepted/sum_py.py", "/usr/bin/python3",
     "import sys\nw = sys.stdin.read().split()\nn = int(w[0]) if w else 0\n"
     "print(''.join(str(int(w[1 + 2 * i]) + int(w[2 + 2 * i])) + '\\n' for i in range(n)), end='')\n",
     "accepted"},
    {"java", "accepted/sum_java.java", "java",
     "import java.io.*; import java.util.*;\npublic class sum_java { public static void main(String[] a) throws IOException {\n"
     " BufferedReader r = new BufferedReader(new InputStreamReader(System.in)); StringBuilder s = new StringBuilder();\n"
     " StreamTokenizer t = new StreamTokenizer(r); t.resetSyntax(); t.wordChars('!', '~'); t.whitespaceChars(0, ' ');\n"
     " if (t.nextToken() == StreamTokenizer.TT_EOF) return; int n = Integer.parseInt(t.sval);\n"
     " for (int i = 0; i < n; i++) { t.nextToken(); long x = Long.parseLong(t.sval); t.nextToken();\n"
     "  s.append(x + Long.parseLong(t.sval)).append('\\n'); }\n System.out.print(s); } }\n",
     "accepted"},
    {"python_wrong", "wrong_answer/sum_py_wrong.py", "/usr/bin/python3",
     "import sys\nw = sys.stdin.read().split()\nfor i in range(int(w[0])): print(int(w[1 + 2 * i]) + int(w[2 + 2 * i]) + 1)\n",
     "wrong answer on sample/one-line"},
    {"python_crash", "run_time_error/sum_py_crash.py", "/usr/bin/python3", "raise SystemExit(3)\n",
     "crash on sample/one-line"},
    {"python_slow", "time_limit_exceeded/sum_py_slow.py", "/usr/bin/python3", "while True:\n    pass\n",
     "past the limit on sample/one-line"},
    // Past the memory limit of 1024 MiB: the allocation fails, and the program ends as it handles that.
    {"cpp_memory", "run_time_error/sum_cpp_memory.cpp", "g++",
     "#include <cstdio>\n#include <vector>\nint main() { std::vector<char> v(size_t(1100) << 20, 1);\n"
     " std::printf(\"%d\\n\", v[12345]); }\n",
     "crash on sample/one-line"},
    {"python_memory", "run_time_error/sum_py_memory.py", "/usr/bin/python3", "x = bytearray(1100 << 20)\nprint(x[1])\n",
     "crash on sample/one-line"},
    {"java_slow", "time_limit_exceeded/sum_java_slow.java", "java",
     "public class sum_java_slow { public static void main(String[] a) { long x = 0; while (x >= 0) x++; } }\n",
     "past the limit on sample/one-line"},
};

// Whether this machine has the program a language runs with.
inline bool runs_here(const std::string &program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    return run("/bin/sh", "", RunOptions{{"-c", "command -v " + program}, "", "", 10}).status == 0;
}


// Writes every one whose language this machine has into the fixture problem under `set`.
inline void drop_all(const std::string &set) {
    for (auto &d : dropped) {
        if (!runs_here(d.needs)) continue;
        std::string file = set + "/sum/submissions/" + d.file;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        write_file(file, d.source);
    }
}
