// The proof by machine code, in process: small sources compiled as the mutants are, and their
// listings compared; and listings written by hand for what the comparison sets aside.
#include "mutation/machine_code.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"
#include "run/process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Goes before both sources of a pair, so their bodies start on the same line. That matters for
// assert, which puts its own line number into the program.
const char *prelude = "#include <cassert>\n#include <cstdio>\n";

struct Pair {
    // Shown only in the trace of a failure.
    const char *name;
    std::string original, mutant;
    bool same;          // what GCC 12 makes of it at the tools' flags
    // Searched for inside the comparison's message, so a row may give just the part it cares
    // about.
    const char *where;  // part of what the comparison says
};

// The two loop rows differ in what the compiler can know. Counting from 0 to 10 by ones, < and !=
// stop at the same step. With n read as -1, < never enters the loop but != does, so the code has
// to differ. In the grid row x is held to 0..99, so 99 - x is too, and only the array's size tells
// the two apart. A static twice that is inlined leaves no function of its own, so its change shows
// in main; without static it is kept as well, hence 2 functions.
const Pair pairs[] = {
    {"a product the compiler folds into a sum",
     "int main() { int x; if (std::scanf(\"%d\", &x) != 1) return 1; std::printf(\"%d\\n\", x * 2); }\n",
     "int main() { int x; if (std::scanf(\"%d\", &x) != 1) return 1; std::printf(\"%d\\n\", x + x); }\n", true,
     "same machine code in its 1 function and 0 data objects"},
    {"a dead store dropped",
     "int main() { int x, y; if (std::scanf(\"%d\", &x) != 1) return 1; y = x * 7;\n y = x - 1; std::printf(\"%d\\n\", y); }\n",
     "int main() { int x, y; if (std::scanf(\"%d\", &x) != 1) return 1; \n y = x - 1; std::printf(\"%d\\n\", y); }\n", true,
     "same machine code"},
    {"< to != in a loop counted to a constant",
     "int main() { int s = 0, x; for (int i = 0; i < 10; ++i) if (std::scanf(\"%d\", &x) == 1) s += x;\n"
     " std::printf(\"%d\\n\", s); }\n",
     "int main() { int s = 0, x; for (int i = 0; i != 10; ++i) if (std::scanf(\"%d\", &x) == 1) s += x;\n"
     " std::printf(\"%d\\n\", s); }\n",
     true, "same machine code"},
    {"< to != in a loop counted to a number read",
     "int main() { int n, s = 0; if (std::scanf(\"%d\", &n) != 1) return 1; for (int i = 0; i < n; ++i) s += i ^ n;\n"
     " std::printf(\"%d\\n\", s); }\n",
     "int main() { int n, s = 0; if (std::scanf(\"%d\", &n) != 1) return 1; for (int i = 0; i != n; ++i) s += i ^ n;\n"
     " std::printf(\"%d\\n\", s); }\n",
     false, "differs in function main"},
    {"a global array's size",
     "int grid[100];\nint main() { int x; if (std::scanf(\"%d\", &x) != 1 || x < 0 || x >= 100) return 1;\n"
     " grid[x] = 1; std::printf(\"%d\\n\", grid[99 - x]); }\n",
     "int grid[101];\nint main() { int x; if (std::scanf(\"%d\", &x) != 1 || x < 0 || x >= 100) return 1;\n"
     " grid[x] = 1; std::printf(\"%d\\n\", grid[99 - x]); }\n",
     false, "differs in data object grid"},
    {"an assertion's text, its code the same",
     "int main() { int x; if (std::scanf(\"%d\", &x) != 1) return 1; assert(x * 2 != 6); }\n",
     "int main() { int x; if (std::scanf(\"%d\", &x) != 1) return 1; assert(x + x != 6); }\n", false, "differs"},
    {"a function inlined into its caller",
     "static int twice(int x) { return x * 2; }\n"
     "int main() { int x; if (std::scanf(\"%d\", &x) != 1) return 1; std::printf(\"%d\\n\", twice(x)); }\n",
     "static int twice(int x) { return x * 3; }\n"
     "int main() { int x; if (std::scanf(\"%d\", &x) != 1) return 1; std::printf(\"%d\\n\", twice(x)); }\n",
     false, "differs in function main"},
    {"a function inlined and also kept",
     "int twice(int x) { return x * 2; }\n"
     "int main() { int x; if (std::scanf(\"%d\", &x) != 1) return 1; std::printf(\"%d\\n\", twice(x)); }\n",
     "int twice(int x) { return x + x; }\n"
     "int main() { int x; if (std::scanf(\"%d\", &x) != 1) return 1; std::printf(\"%d\\n\", twice(x)); }\n",
     true, "same machine code in its 2 functions"},
    {"a mutant that does not compile",
     "int main() { return 0; }\n", "int main() { return 0 }\n", false, "the mutant does not compile to assembly"},
};

// The object file's bytes, for the check that the listings are never kinder than the bytes.
std::string object_of(const CodeBuild &b, const std::string &dir, const std::string &source) {
    make_dirs(dir);
    // Both sources of a pair are written under this one name in folders of their own, and compiled
    // by relative name from there. A file name that ends up in the object, as assert's does, is
    // then equal on both sides.
    write_atomic(dir + "/p.cpp", source);
    RunRequest r;
    r.path = b.compiler;
    r.args = b.flags;
    for (const char *a : {"-c", "-o", "p.o", "p.cpp"}) r.args.push_back(a);
    r.cwd = dir;
    // An empty string stands for a source that did not compile.
    return run_process(r).status == 0 ? read_file(dir + "/p.o") : "";
}

TEST(MachineCode, PairsOfSources) {
    TempDir tmp;
    CodeBuild b = tools_build(PROBLEMSET_INCLUDE_DIR, 60);
    for (auto &c : pairs) {
        SCOPED_TRACE(c.name);
        std::string original = prelude + c.original, mutant = prelude + c.mutant;
        // Both sources go through the same build, so a difference can come only from their text.
        CodeComparison r = compare_machine_code(b, tmp / "code", "p", original, mutant);
        EXPECT_EQ(r.same, c.same) << r.how;
        EXPECT_NE(r.how.find(c.where), std::string::npos) << r.how;
        // The scratch folder must be gone after every pair, the one that does not compile
        // included.
        EXPECT_FALSE(std::filesystem::exists(tmp / "code"));
        std::string a = object_of(b, tmp / "a", original), m = object_of(b, tmp / "m", mutant);
        // The original has to compile, or the check of the bytes below would have nothing to hold
        // the mutant to.
        ASSERT_FALSE(a.empty());
        // A mutant that does not compile has no bytes; its verdict was already checked against the
        // row above.
        if (!m.empty()) {
            // This holds both ways: equal listings need equal bytes, and equal bytes need equal
            // listings.
            EXPECT_EQ(r.same, a == m);
        }
    }
}

// Hand-written listings: what is renamed, and what is not.
struct Listings {
    // Both are assembly text, compared as they stand with no compiler run.
    const char *name, *original, *mutant;
    bool same;
};

// Local labels may be renumbered, as .L3 to .L5, if each use still matches its definition. A swap
// of two labels counts as a difference even where both mark the same place. .LC2 and .L2 must not
// be renamed to one name, since one is a constant and the other a jump target. Two empty listings
// are equal text but prove nothing, so they are not the same.
const Listings listings[] = {
    {"labels numbered apart", "f:\n\tjmp\t.L3\n.L3:\n\tleaq\t.LC7(%rip), %rdi\n\tret\n",
     "f:\n\tjmp\t.L5\n.L5:\n\tleaq\t.LC2(%rip), %rdi\n\tret\n", true},
    {"a jump to another label", "f:\n\tjb\t.L2\n\tjmp\t.L3\n.L2:\n.L3:\n\tret\n",
     "f:\n\tjb\t.L3\n\tjmp\t.L2\n.L2:\n.L3:\n\tret\n", false},
    {"a jump target where a constant stood", "f:\n\tleaq\t.LC2(%rip), %rdi\n", "f:\n\tleaq\t.L2(%rip), %rdi\n", false},
    {"blank lines and trailing blanks", "f:\n\n\tret  \n", "f:\n\tret\n", true},
    {"a label's name in a string is text", "\t.string\t\".L3\"\n", "\t.string\t\".L4\"\n", false},
    {"a quote escaped in a string", "\t.string\t\"\\\".L3\"\n.L3:\n", "\t.string\t\"\\\".L4\"\n.L3:\n", false},
    {"a global symbol with digits", "\tcall\tf3\n", "\tcall\tf4\n", false},
    {"a symbol ending in a local label's name", "\tcall\tg.L3\n", "\tcall\tg.L4\n", false},
    {"a section's alignment", "\t.p2align 4\nf:\n", "\t.p2align 3\nf:\n", false},
    {"nothing to compare", "", "", false},
};

TEST(MachineCode, Listings) {
    for (auto &c : listings) {
        SCOPED_TRACE(c.name);
        // Only the verdict is checked here; the wording is left to the pairs of sources.
        EXPECT_EQ(compare_listings(c.original, c.mutant).same, c.same);
    }
}

}  // namespace
