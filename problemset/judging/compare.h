// The judging systems' default output validator: a contestant output held to the answer token by
// token, a token being a maximal run of bytes that are not white space (space, \t, \n, \v, \f,
// \r). Its flags: case_sensitive, space_change_sensitive, float_absolute_tolerance ε,
// float_relative_tolerance ε and float_tolerance ε (both tolerances).
#pragma once

#include "judging/policy.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What the flags ask for. By default white space of any amount and kind separates tokens and
// tokens compare without regard to the case of ASCII letters.
struct Comparison {
    bool case_sensitive = false;
    bool space_change_sensitive = false;  // the white space around and between tokens must be the answer's
    std::optional<double> absolute, relative;  // a number of the answer allows an output this far off
};

// Reads the flags, each one word (a tolerance and its number are two): "" when the default
// validator takes them, else what is wrong (an unknown flag, one given twice, a tolerance
// without a finite number).
std::string read_comparison(const std::vector<std::string> &flags, Comparison &c);

// Where `output` (the program `name`'s) parts from `answer`, as the default validator judges it.
struct Compared {
    Verdict verdict = Verdict::accepted;  // or wrong_answer; judge_error when the flags are wrong
    std::string message;                  // where they part, the two tokens echoed
    size_t answer_line = 0, output_line = 0;  // the lines where they part, from 1
};
Compared compare_output(const std::string &answer, const std::string &output, const std::vector<std::string> &flags,
                        const std::string &name);
