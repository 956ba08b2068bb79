// The statement as the report shows it, in process: the HTML that survives the rebuild, pandoc
// on hostile LaTeX, and the limits a statement states set against the validator's.
#include "report/statement.h"

#include <gtest/gtest.h>

namespace {

// clean_html(in) must equal out exactly, so a row also fixes spacing, quoting and the order of
// closing tags. The name is free prose and is turned into a valid test name further down.
struct HtmlCase {
    const char *name, *in, *out;
};

// When a tag is dropped, its content has one of two fates: script, style, iframe and svg take
// theirs with them, while links, forms and unknown elements leave their text behind. Nesting is
// repaired as well: with ul, li and em open, a closing ul first closes em, then li, so the b after
// it lands outside the list.
const HtmlCase html_cases[] = {
    {"text and its entities stay", "<p>a &lt; b &amp;&amp; c&#8804;d</p>", "<p>a &lt; b &amp;&amp; c&#8804;d</p>"},
    {"a bare ampersand and brackets are escaped", "<p>a & b > c</p>", "<p>a &amp; b &gt; c</p>"},
    {"script goes with its content", "<p>x<script>alert('<p>')</script>y</p>", "<p>xy</p>"},
    {"upper-case script too", "<SCRIPT SRC=x></SCRIPT>z", "z"},
    {"an unclosed script takes the rest", "a<script>b", "a"},
    {"style and iframe go whole", "<style>p{background:url(x)}</style><iframe src=\"http://e\">f</iframe>ok", "ok"},
    {"event handlers and style attributes go", "<p onclick=\"x()\" style=\"color:red\" class=\"c\">t</p>", "<p class=\"c\">t</p>"},
    {"a link keeps its text only", "<a href=\"javascript:alert(1)\">x</a> <a href=\"http://e.com\" class=\"uri\">http://e.com</a>",
     "x http://e.com"},
    {"an image is its description", "<img src=\"http://e.com/x.png\" alt=\"a <b>\" />", "<span class=\"image\">[a &lt;b&gt;]</span>"},
    {"ids go: they would clash with the page's", "<h4 id=\"sum\">Input</h4>", "<h4>Input</h4>"},
    {"a quoted attribute value cannot break out", "<td class='a\" onmouseover=\"x'>t</td>", "<td>t</td>"},
    {"MathML stays, its namespace goes", "<math display=\"inline\" xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>n</mi></math>",
     "<math display=\"inline\"><mi>n</mi></math>"},
    {"a MathML link goes", "<math><mi href=\"http://e\">n</mi></math>", "<math><mi>n</mi></math>"},
    {"svg goes whole", "<svg><a href=\"x\"><text>t</text></a></svg>u", "u"},
    {"comments and doctypes go", "<!DOCTYPE html><!-- <script> -->a", "a"},
    {"stray closing tags go, open ones are closed", "</div></section><div><p>a", "<div><p>a</p></div>"},
    {"a closing tag closes what it holds", "<ul><li><em>a</ul>b", "<ul><li><em>a</em></li></ul>b"},
    {"a lone < is text", "a < b <3", "a &lt; b &lt;3"},
    {"an unfinished tag is text", "a <p class=\"x", "a &lt;p class=&quot;x"},
    {"unknown elements keep their text", "<form action=\"http://e\"><input value=\"v\">t</form>", "t"},
    {"self-closing is closed", "<mspace width=\"0.2em\" />", "<mspace width=\"0.2em\"></mspace>"},
};

class CleanHtml : public testing::TestWithParam<HtmlCase> {};

TEST_P(CleanHtml, KeepsOnlyWhatAStatementNeeds) { EXPECT_EQ(clean_html(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Statement, CleanHtml, testing::ValuesIn(html_cases), [](const auto &info) {
    std::string n;
    // gtest takes no spaces or punctuation in a test name, so "a lone < is text" becomes
    // a_lone___is_text. Two names that differ only in punctuation would collide. The cast matters
    // because isalnum is undefined for negative char values.
    for (const char *c = info.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

// Hostile LaTeX through pandoc itself: what comes back holds none of it.
struct LatexCase {
    const char *name, *latex;
    // A text here also selects the shorter time limit in the test and requires the HTML to be
    // empty.
    const char *fault;  // in the fault, or "" when it renders
    const char *shown;  // in the HTML when it renders
};

// The row for the endless macro expects "2 s", the limit the test passes for rows with a fault, so
// the two have to change together. The row after it leaves out the status number, so the exact
// value is not fixed.
const LatexCase latex_cases[] = {
    {"input of a file outside", "a \\input{/etc/passwd} b", "", "a"},
    {"include and verbatim input", "\\include{/etc/hostname}\\verbatiminput{/etc/passwd}\\lstinputlisting{/etc/passwd} c",
     "", "c"},
    {"raw html environments", "\\begin{html}<script>alert(1)</script>\\end{html}\\begin{rawhtml}<iframe>\\end{rawhtml} d", "",
     "d"},
    {"links and images", "\\href{javascript:alert(1)}{e} \\url{http://e.com} \\includegraphics{http://e.com/x.png}", "", "e"},
    {"a label that quotes", "\\section{f}\\label{\" onclick=\"x} g", "", "g"},
    {"a macro that never ends", "\\def\\a{x\\a}\\a", "pandoc ran past its 2 s", ""},
    {"a macro that calls itself at once", "\\newcommand{\\b}{\\b}\\b", "pandoc ended with status", ""},
};

class Render : public testing::TestWithParam<LatexCase> {};

TEST_P(Render, HostileLatexGivesNothingOfItsOwn) {
    std::string pandoc = find_on_path("pandoc");
    // On a machine without pandoc these rows are skipped rather than failed, so such a run tells
    // nothing about them.
    if (pandoc.empty()) GTEST_SKIP() << "no pandoc on PATH";
    const LatexCase &c = GetParam();
    Rendered r = render_statement(pandoc, c.latex, *c.fault ? 2 : 20);  // a loaded machine starts pandoc slowly
    if (*c.fault) {
        EXPECT_NE(r.fault.find(c.fault), std::string::npos) << r.fault;
        EXPECT_EQ(r.html, "");
        return;
    }
    // The checks on the HTML mean something only after a render without fault, so a fault ends the
    // test here and is printed by the comparison.
    ASSERT_EQ(r.fault, "");
    // An empty result would pass the whole loop below, so the harmless text of the row must be
    // found first.
    EXPECT_NE(r.html.find(c.shown), std::string::npos) << r.html;
    // "root:" is how /etc/passwd usually begins, so it would show that one of the input commands
    // had read the file. The space in "<a " keeps other elements whose names start with a from
    // matching.
    for (const char *bad : {"root:", "<script", "<iframe", "<a ", "<img", "href", "src=", "onclick", "id="})
        EXPECT_EQ(r.html.find(bad), std::string::npos) << bad << " in " << r.html;
}

INSTANTIATE_TEST_SUITE_P(Statement, Render, testing::ValuesIn(latex_cases), [](const auto &info) {
    std::string n;
    for (const char *c = info.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

// The expected limits stand in the order they appear in the text. An empty list means that nothing
// in the text may be read as a limit.
struct StatedCase {
    // A std::string rather than a literal, because some rows are put together with 30000 spaces.
    std::string latex;
    std::vector<StatedLimit> limits;  // text, names, ends
};

TEST(Statement, StatedLimits) {
    // Ends are inclusive whatever the relation: 0 < x_i < 2^{31} becomes 1 to 2147483647.
    // Subscripts are dropped from names, and a chain written with \ge still yields the smaller
    // number as low. In the last row neither "Inputs" nor "INPUT" counts as the input heading, so
    // the whole text is read and both limits are expected.
    const StatedCase cases[] = {
        {"\\section*{Input}\nA line with $n$ ($1 \\le n \\le 500$).", {{"1 \\le n \\le 500", {"n"}, 1, 500}}},
        {"$-10 \\leq a, b \\leq 10$", {{"-10 \\leq a, b \\leq 10", {"a", "b"}, -10, 10}}},
        {"$0 < x_i < 2^{31}$", {{"0 < x_i < 2^{31}", {"x"}, 1, 2147483647}}},
        {"$10^{18} \\ge y_{j} \\geq -2\\,147\\,483\\,648$", {{"10^{18} \\ge y_{j} \\geq -2\\,147\\,483\\,648", {"y"}, -2147483648LL, 1000000000000000000LL}}},
        {"\\(1 \\le T \\le 2 \\cdot 10^5\\) and \\[0\\le m\\le 10{,}000\\]",
         {{"1 \\le T \\le 2 \\cdot 10^5", {"T"}, 1, 200000}, {"0\\le m\\le 10{,}000", {"m"}, 0, 10000}}},
        // Not limits this reads: an end that is a name or a formula, one side only, mixed ways,
        // a number past 64 bits, a relation between names, a comment, an escaped dollar.
        {"$1 \\le a \\le n$ $0 \\le m \\le n(n-1)/2$ $n \\ge 1$ $1 \\le a \\ge 3$ $1 \\le z \\le 10^{19}$ "
         "$a \\le b \\le c$ % $1 \\le q \\le 5$\n\\$1 \\le r \\le 5\\$ $\\left(1\\right)$",
         {}},
        // Only the input section, when there is one.
        {"$1 \\le p \\le 9$\n\\section*{Input}\n$1 \\le n \\le 5$\n\\section*{Output}\n$0 \\le k \\le 3$",
         {{"1 \\le n \\le 5", {"n"}, 1, 5}}},
        // The heading with any white space inside, and a long run of it that is no heading.
        {"$1 \\le p \\le 9$\n\\section" + std::string(30000, ' ') + "\n\\section*\t{ input\n}$1 \\le n \\le 5$",
         {{"1 \\le n \\le 5", {"n"}, 1, 5}}},
        {"\\section" + std::string(30000, ' ') + "{Input}$1 \\le n \\le 5$\\section{Output}$1 \\le p \\le 9$",
         {{"1 \\le n \\le 5", {"n"}, 1, 5}}},
        {"\\section{Inputs}$1 \\le p \\le 9$\\section*{INPUT}$1 \\le n \\le 5$",
         {{"1 \\le p \\le 9", {"p"}, 1, 9}, {"1 \\le n \\le 5", {"n"}, 1, 5}}},
    };
    for (auto &c : cases) {
        std::vector<StatedLimit> got = stated_limits(c.latex);
        // The loop indexes both lists by the size of got, so a different count must stop the test
        // before it.
        ASSERT_EQ(got.size(), c.limits.size()) << c.latex;
        for (size_t i = 0; i < got.size(); ++i) {
            // The text is the formula without its dollar signs or brackets, with its LaTeX spacing
            // and commands unchanged.
            EXPECT_EQ(got[i].text, c.limits[i].text) << c.latex;
            EXPECT_EQ(got[i].names, c.limits[i].names) << c.latex;
            EXPECT_EQ(got[i].low, c.limits[i].low) << c.latex;
            EXPECT_EQ(got[i].high, c.limits[i].high) << c.latex;
        }
    }
}

TEST(Statement, LimitDifferences) {
    // a and b have the same ends, so only a name can tell them apart. No stated limit below shares
    // an end with year, so it should not turn up in a message.
    const std::vector<CheckedLimit> checked = {{"pair count", 1, 500}, {"a", -10, 10}, {"b", -10, 10}, {"year", 1960, 2160}};
    struct Case {
        StatedLimit stated;
        const char *difference;  // "" when it agrees
    };
    // A stated name that matches no checked limit is judged by its ends. For n from 1 to 1000 only
    // pair count shares an end, the low 1, so the message compares against it; 7 to 8 shares none,
    // so the message can point to no limit.
    const Case cases[] = {
        {{"1 \\le n \\le 500", {"n"}, 1, 500}, ""},  // no limit named n: the ends agree with pair count
        {{"-10 \\le a, b \\le 10", {"a", "b"}, -10, 10}, ""},
        {{"1 \\le n \\le 1000", {"n"}, 1, 1000},
         "the statement states $1 \\le n \\le 1000$ where the validator checks pair count from 1 to 500"},
        {{"-10 \\le a \\le 20", {"a"}, -10, 20},
         "the statement states $-10 \\le a \\le 20$ where the validator checks a from -10 to 10"},
        // Named: the name decides, even where another limit has the same ends.
        {{"1 \\le b \\le 500", {"b"}, 1, 500},
         "the statement states $1 \\le b \\le 500$ where the validator checks b from -10 to 10"},
        // Two limits share an end with it: which one it means is not known.
        {{"-10 \\le y \\le 500", {"y"}, -10, 500},
         "the statement states $-10 \\le y \\le 500$, and no limit the validator checks has those ends"},
        {{"7 \\le y \\le 8", {"y"}, 7, 8}, "the statement states $7 \\le y \\le 8$, and no limit the validator checks has those ends"},
    };
    for (auto &c : cases) {
        // Each stated limit is passed alone, so every message that comes back belongs to this row.
        std::vector<std::string> d = limit_differences({c.stated}, checked);
        // Comparing whole vectors demands exactly one message with this wording. In the other
        // branch d[0] is evaluated only when the expectation fails, and then d holds at least one
        // message.
        if (*c.difference) EXPECT_EQ(d, std::vector<std::string>{c.difference});
        else EXPECT_TRUE(d.empty()) << d[0];
    }
}

}  // namespace
