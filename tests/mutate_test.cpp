/*
 * Checks make_mutants and describe in two ways. A table of short snippets fixes the exact mutated
 * sources, in order, that one operator yields, and includes snippets that must yield nothing. A
 * separate test pins the reported line, operator and change text. The last suite runs make_mutants
 * over real solution sources, where listing the expected texts is impractical, and instead
 * compares each mutant with its source to check general properties of the result.
 */
#include "mutation/mutate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
    const char *name, *source, *op;
    // An empty list beside a named operator says only that this operator finds nothing; other
    // operators may still mutate the snippet.
    std::vector<std::string> mutants;   // the mutated sources of that operator, in order
};

// Several rows pin edge cases of the replacement text. For 1, both one less and zero give "x =
// 0;", which is expected once. After a minus sign, -1 comes in parentheses, since y--1 would read
// as a decrement. 1'000 becomes 1001 and 999 without separators, while a suffix or a hex prefix
// stays: 0x7f gives 0x80.
const Case cases[] = {
    {"less_to_each_other_relation", "if (a < b) x = 1;", "relational",
     {"if (a <= b) x = 1;", "if (a > b) x = 1;", "if (a >= b) x = 1;", "if (a == b) x = 1;", "if (a != b) x = 1;"}},
    {"not_equal_to_each_other_relation", "ok = a != b;", "relational",
     {"ok = a < b;", "ok = a <= b;", "ok = a > b;", "ok = a >= b;", "ok = a == b;"}},
    {"greater_next_to_a_template", "v = std::vector<int>(n > m);", "relational",
     {"v = std::vector<int>(n < m);", "v = std::vector<int>(n <= m);", "v = std::vector<int>(n >= m);",
      "v = std::vector<int>(n == m);", "v = std::vector<int>(n != m);"}},
    {"plus_to_each_other_operation", "s = a + b;", "arithmetic",
     {"s = a - b;", "s = a * b;", "s = a / b;", "s = a % b;"}},
    {"compound_assignment", "s += a;", "arithmetic", {"s -= a;", "s *= a;", "s /= a;", "s %= a;"}},
    {"binary_minus_not_unary", "s = -a - b[1];", "arithmetic",
     {"s = -a + b[1];", "s = -a * b[1];", "s = -a / b[1];", "s = -a % b[1];"}},
    {"times_after_a_parenthesis", "s = (a) * 2;", "arithmetic", {"s = (a) + 2;", "s = (a) - 2;", "s = (a) / 2;", "s = (a) % 2;"}},
    {"constant_up_down_zero", "x = 5;", "constant", {"x = 6;", "x = 4;", "x = 0;"}},
    {"constant_one_gives_zero_once", "x = 1;", "constant", {"x = 2;", "x = 0;"}},
    {"constant_zero", "x = 0;", "constant", {"x = 1;", "x = -1;"}},
    {"constant_zero_after_minus", "x = y-0;", "constant", {"x = y-1;", "x = y-(-1);"}},
    {"constant_keeps_suffix", "x = 1LL << 62;", "constant",
     {"x = 2LL << 62;", "x = 0LL << 62;", "x = 1LL << 63;", "x = 1LL << 61;", "x = 1LL << 0;"}},
    {"constant_keeps_base", "x = 0x7f;", "constant", {"x = 0x80;", "x = 0x7e;", "x = 0x0;"}},
    {"constant_digit_separators", "x = 1'000;", "constant", {"x = 1001;", "x = 999;", "x = 0;"}},
    {"and_to_or", "if (a && b) x = 1;", "logical", {"if (a || b) x = 1;"}},
    {"or_to_and", "ok = (a > 0) || b;", "logical", {"ok = (a > 0) && b;"}},
    {"negate_if", "if (a < b) x = 1;", "negate", {"if (!(a < b)) x = 1;"}},
    {"negate_while", "while (f(x) && y) g();", "negate", {"while (!(f(x) && y)) g();"}},
    {"negate_do_while", "do g(); while (n--);", "negate", {"do g(); while (!(n--));"}},
    {"negate_for_middle_clause", "for (i = 0; i < n; ++i) g();", "negate", {"for (i = 0; !(i < n); ++i) g();"}},
    {"negate_ternary", "x = a > 0 ? a : -a;", "negate", {"x = !(a > 0) ? a : -a;"}},
    {"negate_ternary_in_call", "f(k, c[i] == 'X' ? 1 : 2);", "negate", {"f(k, !(c[i] == 'X') ? 1 : 2);"}},
    {"drop_assignment", "{\n    x = 1;\n    y = 2;\n}\n", "drop", {"{\n\n    y = 2;\n}\n", "{\n    x = 1;\n\n}\n"}},
    {"drop_compound_and_increments", "{ s += a; ++i; j--; }", "drop", {"{  ++i; j--; }", "{ s += a;  j--; }", "{ s += a; ++i;  }"}},
    {"drop_break_and_continue", "for (;;) { if (a) break; if (b) continue; x[i] = 1; }", "drop",
     {"for (;;) { if (a) ; if (b) continue; x[i] = 1; }", "for (;;) { if (a) break; if (b) ; x[i] = 1; }",
      "for (;;) { if (a) break; if (b) continue;  }"}},
    {"narrow_long_long", "long long x = 0;", "narrow", {"int x = 0;"}},
    {"narrow_unsigned_long_long", "unsigned long long x;", "narrow", {"unsigned x;"}},
    {"narrow_fixed_width", "std::int64_t a; uint64_t b;", "narrow", {"std::int32_t a; uint64_t b;", "std::int64_t a; uint32_t b;"}},
    {"narrow_long", "long x; long double y;", "narrow", {"int x; long double y;"}},
    {"narrow_cast", "y = static_cast<long long>(x);", "narrow", {"y = static_cast<int>(x);"}},

    // Places that look like operators but are not.
    {"comments", "// a < b + 1\n/* x && y || 2 */\n", "", {}},
    {"string_and_character_literals", "f(\"a < b && c\", '<', '-', R\"(x + 1)\");", "", {}},
    {"preprocessor_lines", "#include <vector>\n#define N (1 + 2)\n#if A > 1\n#endif\n", "", {}},
    {"template_arguments", "std::set<std::string> s; std::map<int, std::vector<int>> m;", "", {}},
    {"casts", "static_cast<int>(v);", "", {}},
    {"arrow_and_shifts", "p->x; std::cout << a >> b;", "", {}},
    {"unary_operators", "f(-a, *p, &q, !r);", "", {}},
    {"pointer_declarations", "const char *why; int *p = q;", "", {}},
    {"rvalue_references", "void f(std::string &&s, T &&t, std::vector<int> &&v);", "", {}},
    {"floating_literals", "f(1e9, 2.5, .5f, 0x1p3);", "", {}},
    {"operator_names", "bool operator<(const S &o) const; bool operator==(const S &o) const;", "", {}},
    {"text_joined_not_added", "s = \"n = \" + t + \"\\n\"; s += \"x\";", "arithmetic", {}},
    {"declarations_kept", "{ int x = 1; std::string s = t; auto &r = u; }", "drop", {}},
    {"range_for_and_empty_condition", "for (int v : w) for (;;) g();", "negate", {}},
};

// Failures name the row, not its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Table : public testing::TestWithParam<Case> {};

// A row with an operator lists that operator's mutants; a row without one has no mutant at all.
TEST_P(Table, Mutants) {
    const Case &c = GetParam();
    std::vector<std::string> got;
    // An empty op makes the first test true, so mutants of every operator are collected and the
    // comparison with an empty list fails on any of them.
    for (const Mutant &m : make_mutants(c.source))
        if (!*c.op || m.op == c.op) got.push_back(m.source);
    // Vector equality also checks order and count, so a repeated or reordered mutant fails the
    // row.
    EXPECT_EQ(got, c.mutants);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Mutate, Table, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST(Mutate, ReportsLineOperatorAndChange) {
    std::vector<Mutant> ms = make_mutants("int f() {\n    // none here: 1 < 2\n    return a[0] <= n;\n}\n");
    // Stops the test on a wrong count, because the checks below index into the list.
    ASSERT_EQ(ms.size(), 7u);
    EXPECT_EQ(ms[0].line, 3);
    EXPECT_EQ(ms[0].op, "constant");
    EXPECT_EQ(describe("x.cpp", ms[0]), "x.cpp:3: 0 to 1");
    // Index 2 is the first relational mutant, after the two for the constant 0.
    EXPECT_EQ(describe("x.cpp", ms[2]), "x.cpp:3: <= to <");
    // The drop comes before the mutants of the 1 inside it, as the statement starts earlier in the
    // text.
    EXPECT_EQ(make_mutants("{ x = 1; break; }")[0].change, "dropped 'x = 1;'");
    EXPECT_EQ(make_mutants("if (a) g();")[0].change, "negated 'a'");
}

const char *const solutions[] = {
    "ttt/ttt_reach.cpp",    "ttt/ttt_rules.cpp",     "walk/walk_count.cpp",   "crossing/crossing_solve.cpp",
    "tiling/tiling_dp.cpp", "tiling/tiling_rec.cpp", "fact/fact_table.cpp",   "fact/fact_scan.cpp",
    "quota/quota_check.cpp", "span/span_extremes.cpp", "power/power_divide.cpp", "power/power_search.cpp",
};

int line_of(const std::string &s, std::size_t at) {
    return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

class Solutions : public testing::TestWithParam<const char *> {};

// Each mutant changes one region that starts on its reported line; only a negated condition or a
// dropped statement may reach past that line. Lines never go backwards and texts never repeat.
TEST_P(Solutions, OneChangeEach) {
    std::ifstream in(std::string(SOURCE_DIR) + "/" + GetParam());
    ASSERT_TRUE(in) << GetParam();
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string src = ss.str();
    std::vector<Mutant> ms = make_mutants(src);
    std::set<std::string> seen, ops;
    int last = 1;
    // Relies on the order make_mutants returns, since last carries the previous mutant's line into
    // the next round.
    for (const Mutant &m : ms) {
        SCOPED_TRACE(describe(GetParam(), m));
        EXPECT_TRUE(seen.insert(m.source).second) << "repeated";
        ops.insert(m.op);
        // Finds the changed region as what remains between the longest common prefix and suffix.
        // The suffix is limited to n - pre so that the two never overlap: for "x = 11;" against "x
        // = 1;", pre is 5 and suf stops at 1, leaving the second 1 as the region. Without the
        // limit suf would reach 2 and the region would look empty.
        std::size_t n = std::min(src.size(), m.source.size()), pre = 0, suf = 0;
        while (pre < n && src[pre] == m.source[pre]) ++pre;
        while (suf < n - pre && src[src.size() - 1 - suf] == m.source[m.source.size() - 1 - suf]) ++suf;
        ASSERT_NE(src, m.source);
        // One past the last changed character in src. It equals pre when the mutant only inserts
        // text, as in < to <=.
        std::size_t end = src.size() - suf;
        EXPECT_EQ(line_of(src, pre), m.line);
        if (m.op != "negate" && m.op != "drop") {
            EXPECT_EQ(line_of(src, end), m.line);
        }
        // Bounds the replaced source text, not the mutant's. The unsigned subtraction cannot wrap,
        // because suf is at most n - pre.
        EXPECT_LE(end - pre, 200u);
        EXPECT_GE(m.line, last);
        last = m.line;
    }
    // The set is filled afresh for each file, so every listed solution must yield these four
    // operators by itself. The others are not required, as a solution may have nothing for them to
    // change.
    for (const char *op : {"relational", "constant", "negate", "drop"}) EXPECT_TRUE(ops.count(op)) << op;
}

INSTANTIATE_TEST_SUITE_P(Mutate, Solutions, testing::ValuesIn(solutions),
                         [](const testing::TestParamInfo<const char *> &i) {
                             // Turns "ttt/ttt_reach.cpp" into "ttt_reach", since slashes and dots
                             // are not allowed in test names. Without a slash, find gives npos and
                             // adding 1 wraps to 0, which keeps the whole name.
                             std::string name = i.param;
                             name = name.substr(name.find('/') + 1);
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
