// A package's statement as the report page shows it: the HTML that pandoc makes of its LaTeX,
// cut down to text, lists, tables and MathML; and the limits it states in its math, set against
// the bounds the input validator checks.
#pragma once

#include "report/report.h"

#include <string>
#include <vector>

// A program on PATH as execvp would find it; "" when there is none.
std::string find_on_path(const std::string &name);

// The statement's HTML, or why there is none (`fault` then says so in a few words). pandoc runs
// sandboxed (it reads no file, \input and \include among them) within `timeout` seconds.
struct Rendered {
    std::string html, fault;
};
Rendered render_statement(const std::string &pandoc, const std::string &latex, double timeout);

// HTML rebuilt from the elements and attributes a statement needs: no script, no style, no
// event handler, no link, no image, no frame, no id; every text escaped, every element closed.
std::string clean_html(const std::string &html);

// A limit as the input section states it, `$1 \le n \le 1000$`: the names it bounds (without
// subscripts) between two numbers, strict ends taken to the next integer in.
struct StatedLimit {
    std::string text;  // the math, as the statement writes it
    std::vector<std::string> names;
    long long low = 0, high = 0;
};
std::vector<StatedLimit> stated_limits(const std::string &latex);

// One line per stated limit that no checked limit bears out (see README for the rule).
std::vector<std::string> limit_differences(const std::vector<StatedLimit> &stated, const std::vector<CheckedLimit> &checked);
