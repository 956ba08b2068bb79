// The judging systems' default output validator in process: a contestant output against the
// answer, token by token, under each of its flags. The verdicts are the ones both releases of the
// judging systems' verifier give on the same answer, output and flags.
#include "judging/compare.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One row is one call of compare_output: the answer, the output and the flags go in, and the
// verdict and a piece of the message must come out. The same flags and verdict also serve for the
// separate check of read_comparison.
struct Case {
    // The name becomes the last part of the gtest name, so it has to be unique within the table
    // and made of letters, digits and underscores. gtest refuses a duplicate or another character
    // when it registers the tests.
    const char *name;
    // These are std::string and not char pointers because a text may hold a NUL byte. The row
    // nul_byte_is_not_white_space builds its output with an explicit length of 4; read as a C
    // string it would end after the 'a'.
    std::string answer, output;
    const char *flags;  // words split at spaces, as a legacy problem.yaml's validator_flags
    Verdict verdict;
    std::string says;  // held by the message; "" for an accepted output
};
// gtest finds this overload through the namespace of its argument, so it has to stay in the same
// namespace as Case. Without it a failure would show the row as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// JE does double duty in the table: besides the verdict, it marks the rows whose flags
// read_comparison has to refuse by themselves.
const Verdict AC = Verdict::accepted, WA = Verdict::wrong_answer, JE = Verdict::judge_error;

// Some rows tell two readings of a rule apart. With a relative tolerance of 0.5, answer 2 and
// output 3.5, the answer allows 0.5 * 2 = 1 and the gap of 1.5 is refused; taken of the output it
// would be 1.75 and pass. Answer 4 and output 2 test the other side: 2 is allowed, where the
// output would allow 1. The edge rows use values that binary floating point holds exactly, so a
// gap equal to the tolerance must pass. The no-break space literal is split because the hex escape
// would otherwise take in the letter b.
const Case cases[] = {
    // White space of any amount and kind only separates tokens.
    {"equal", "1 2\n", "1 2\n", "", AC, ""},
    {"trailing_space", "1 2\n", "1 2 \n", "", AC, ""},
    {"extra_blank_line", "1 2\n", "1 2\n\n", "", AC, ""},
    {"missing_final_newline", "1 2\n", "1 2", "", AC, ""},
    {"crlf", "1\n2\n", "1\r\n2\r\n", "", AC, ""},
    {"tabs_vertical_tab_form_feed", "a b c d\n", "a\tb\vc\fd\n", "", AC, ""},
    {"leading_blank_lines", "a\n", "\n\n  a\n", "", AC, ""},
    {"lines_joined", "a\nb\n", "a b\n", "", AC, ""},
    {"both_empty", "", "\n", "", AC, ""},
    {"nul_byte_is_not_white_space", "a b\n", std::string("a\0b\n", 4), "", WA, "token 1 (line 1): .ans 'a', program 'a\\x00b'"},
    {"no_break_space_is_not_white_space", "a b\n", "a\xc2\xa0" "b\n", "", WA, "program 'a\\xc2\\xa0b'"},
    // Case.
    {"case_ignored", "Yes\n", "yES\n", "", AC, ""},
    {"case_sensitive", "Yes\n", "yES\n", "case_sensitive", WA, "token 1 (line 1): .ans 'Yes', program 'yES'"},
    {"case_sensitive_spaces_still_free", "Yes\n", " Yes \n\n", "case_sensitive", AC, ""},
    {"only_ascii_letters_fold", "\xc3\xa9\n", "\xc3\x89\n", "", WA, ".ans '\\xc3\\xa9', program '\\xc3\\x89'"},
    // Tokens missing, extra or wrong, and where.
    {"extra_token", "1 2\n", "1 2 3\n", "", WA, "program goes on past the .ans's 2 tokens with '3' (line 1 of program)"},
    {"extra_line", "1\n", "1\n2\n", "", WA, "goes on past the .ans's 1 token with '2' (line 2 of program)"},
    {"missing_token", "1 2\n3\n", "1 2\n", "", WA, "program ends after 2 tokens where the .ans goes on with '3' (line 2 of the .ans)"},
    {"empty_output", "3\n", "", "", WA, "program ends after 0 tokens where the .ans goes on with '3' (line 1 of the .ans)"},
    {"wrong_token_on_other_lines", "a\nb\nc\n", "a b\nd\n", "", WA,
     "token 3 (line 3 of the .ans, 2 of program): .ans 'c', program 'd'"},
    {"long_token_cut", "x\n", std::string(100, 'y') + "\n", "", WA, "program '" + std::string(40, 'y') + "...'"},
    // space_change_sensitive: the white space too must be the answer's, byte for byte.
    {"space_sensitive_equal", "1 2\n", "1 2\n", "space_change_sensitive", AC, ""},
    {"space_sensitive_trailing_space", "1 2\n", "1 2 \n", "space_change_sensitive", WA,
     "the white space after token 2 (line 1): .ans '\\n', program ' \\n'"},
    {"space_sensitive_extra_blank_line", "1 2\n", "1 2\n\n", "space_change_sensitive", WA, ".ans '\\n', program '\\n\\n'"},
    {"space_sensitive_missing_final_newline", "1 2\n", "1 2", "space_change_sensitive", WA, ".ans '\\n', program ''"},
    {"space_sensitive_crlf", "1\n2\n", "1\r\n2\r\n", "space_change_sensitive", WA,
     "the white space after token 1 (line 1): .ans '\\n', program '\\r\\n'"},
    {"space_sensitive_two_spaces", "1 2\n", "1  2\n", "space_change_sensitive", WA, "after token 1"},
    {"space_sensitive_tab", "1 2\n", "1\t2\n", "space_change_sensitive", WA, ".ans ' ', program '\\t'"},
    {"space_sensitive_leading", "1\n", "\n1\n", "space_change_sensitive", WA, "the white space before the first token (line 1)"},
    {"space_sensitive_case_still_free", "Yes\n", "yes\n", "space_change_sensitive", AC, ""},
    {"space_sensitive_extra_token_told_as_such", "1 2\n", "1 2 3\n", "space_change_sensitive", WA, "goes on past"},
    {"answer_against_itself", "Yes 1.0\n\n", "Yes 1.0\n\n", "case_sensitive space_change_sensitive", AC, ""},
    // Without a tolerance numbers are text.
    {"numbers_are_text", "1.5\n", "1.50\n", "", WA, "token 1 (line 1): .ans '1.5', program '1.50'"},
    // float_absolute_tolerance.
    {"absolute_within", "1.5\n", "1.5000009\n", "float_absolute_tolerance 1e-6", AC, ""},
    {"absolute_past", "1.5\n", "1.500002\n", "float_absolute_tolerance 1e-6", WA, "off by 2e-06, past the tolerance"},
    {"absolute_at_the_edge", "1\n", "1.5\n", "float_absolute_tolerance 0.5", AC, ""},
    {"absolute_is_not_relative", "100\n", "100.00009\n", "float_absolute_tolerance 1e-6", WA, "off by"},
    {"absolute_at_zero", "0\n", "-0.0000009\n", "float_absolute_tolerance 1e-6", AC, ""},
    // float_relative_tolerance, of the answer's value.
    {"relative_within", "100\n", "100.00009\n", "float_relative_tolerance 1e-6", AC, ""},
    {"relative_past", "100\n", "100.0002\n", "float_relative_tolerance 1e-6", WA, "past the tolerance"},
    {"relative_at_the_edge", "2\n", "3\n", "float_relative_tolerance 0.5", AC, ""},
    {"relative_of_the_answer_below", "4\n", "2\n", "float_relative_tolerance 0.5", AC, ""},
    {"relative_of_the_answer_above", "2\n", "3.5\n", "float_relative_tolerance 0.5", WA, "off by 1.5"},
    {"relative_at_zero", "0\n", "0.0000009\n", "float_relative_tolerance 1e-6", WA, "off by"},
    // float_tolerance: either of the two.
    {"tolerance_absolute_side", "0\n", "0.0000009\n", "float_tolerance 1e-6", AC, ""},
    {"tolerance_relative_side", "100\n", "100.00009\n", "float_tolerance 1e-6", AC, ""},
    {"tolerance_past_both", "100\n", "100.0002\n", "float_tolerance 1e-6", WA, "token 1 (line 1): .ans '100', program '100.0002': off by"},
    {"tolerance_on_a_later_token", "1 2.5\nx\n", "1 2.6\nx\n", "float_tolerance 0.01", WA, "token 2 (line 1)"},
    // Which tokens are numbers: whole tokens as strtod reads them.
    {"integer_answer", "3\n", "3.0000001\n", "float_tolerance 1e-6", AC, ""},
    {"number_forms", "1.5 100 0 3\n", "15e-1 +1e2 -.0 3.\n", "float_tolerance 1e-6", AC, ""},
    {"hexadecimal", "1.5\n", "0x1.8p0\n", "float_tolerance 1e-6", AC, ""},
    {"underflow_reads_as_zero", "1e-400\n", "0\n", "float_tolerance 1e-6", AC, ""},
    {"output_not_a_number", "1.5\n", "abc\n", "float_tolerance 1e-6", WA, ".ans '1.5', program 'abc': not a number"},
    {"output_number_with_a_tail", "1.5\n", "1.5x\n", "float_tolerance 1e-6", WA, "not a number"},
    {"text_answer_under_tolerance", "abc\n", "ABC\n", "float_tolerance 1e-6", AC, ""},
    {"text_answer_wrong_under_tolerance", "abc\n", "abd\n", "float_tolerance 1e-6", WA, ".ans 'abc', program 'abd'"},
    {"answer_with_a_tail_is_text", "1.5x\n", "1.5000001x\n", "float_tolerance 1e-6", WA, "program '1.5000001x'"},
    {"text_answer_number_output", "abc\n", "1\n", "float_tolerance 1e-6", WA, ".ans 'abc', program '1'"},
    // nan and inf: equal as text, never within a tolerance.
    {"nan_inf_equal_as_text", "nan inf -inf\n", "NaN INF -Inf\n", "float_tolerance 1e-6", AC, ""},
    {"inf_spelt_otherwise", "inf\n", "infinity\n", "float_tolerance 1e-6", WA, "off by nan"},
    {"overflow_is_not_inf", "inf\n", "1e400\n", "float_tolerance 1e-6", WA, "token 1"},
    {"nan_output", "1.5\n", "nan\n", "float_tolerance 1e-6", WA, "off by nan"},
    {"nan_without_tolerance", "nan\n", "NAN\n", "", AC, ""},
    // The flags themselves: a fault of the problem, whatever the output.
    {"unknown_flag", "1\n", "1\n", "bogus", JE, "flags: 'bogus' is not a flag of the default output validator"},
    {"flag_in_another_case", "1\n", "1\n", "Case_Sensitive", JE, "'Case_Sensitive' is not a flag"},
    {"flag_twice", "1\n", "1\n", "case_sensitive case_sensitive", JE, "case_sensitive is given twice"},
    {"tolerance_twice", "1\n", "1\n", "float_tolerance 1e-6 float_tolerance 1e-6", JE, "float_tolerance is given twice"},
    {"tolerance_set_twice", "1\n", "1\n", "float_tolerance 1e-6 float_absolute_tolerance 1e-3", JE,
     "float_absolute_tolerance sets a tolerance that float_tolerance sets too"},
    {"tolerance_set_twice_other_way", "1\n", "1\n", "float_relative_tolerance 1e-3 float_tolerance 1e-6", JE,
     "float_tolerance sets a tolerance that float_relative_tolerance sets too"},
    {"both_tolerances_apart", "100\n", "100.00009\n", "float_absolute_tolerance 1e-6 float_relative_tolerance 1e-6", AC, ""},
    {"tolerance_a_word", "1\n", "1\n", "float_tolerance abc", JE, "float_tolerance 'abc' is not a finite number"},
    {"tolerance_with_a_tail", "1\n", "1\n", "float_tolerance 1e-6x", JE, "'1e-6x' is not a finite number"},
    {"tolerance_nan", "1\n", "1\n", "float_relative_tolerance nan", JE, "'nan' is not a finite number"},
    {"tolerance_inf", "1\n", "1\n", "float_absolute_tolerance inf", JE, "'inf' is not a finite number"},
    {"tolerance_without_number", "1\n", "1\n", "case_sensitive float_tolerance", JE, "float_tolerance needs a number after it"},
    {"tolerance_a_flag", "1\n", "1\n", "float_tolerance case_sensitive", JE, "'case_sensitive' is not a finite number"},
    {"tolerance_hexadecimal", "1\n", "1.1\n", "float_tolerance 0x1p-3", AC, ""},
    // A negative tolerance is a number: only equal tokens pass.
    {"tolerance_negative_equal", "1.5\n", "1.5\n", "float_tolerance -1", AC, ""},
    {"tolerance_negative_same_value", "1.5\n", "1.50\n", "float_tolerance -1", WA, "off by 0"},
};

// The fixture holds no state. It ties the row type to TEST_P, and the instantiation below names
// the same class to feed it the table.
class Compare : public testing::TestWithParam<Case> {};

// The row is judged twice: once through compare_output for verdict and message, then through
// read_comparison for the flags alone, so that a flag fault is shown not to depend on the two
// texts.
TEST_P(Compare, GivesTheDefaultValidatorsVerdict) {
    const Case &c = GetParam();
    std::vector<std::string> flags;
    // Extraction skips runs of white space, so an empty string gives an empty list and not one
    // empty flag. "float_tolerance 1e-6" gives two entries: the flag, and its number as the next
    // word.
    std::istringstream words(c.flags);
    for (std::string w; words >> w;) flags.push_back(w);
    Compared r = compare_output(c.answer, c.output, flags, "program");
    // Comparing the words and not the enum values makes a mismatch readable, and the std::string
    // on one side makes it a comparison of text and not of pointers.
    EXPECT_EQ(verdict_word(r.verdict), std::string(verdict_word(c.verdict))) << r.message;
    // An empty string is found in every message, so a search would prove nothing for an accepted
    // output. Those rows go to the else branch, which demands that the message is empty.
    if (!c.says.empty()) EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    else EXPECT_EQ(r.message, "");
    // The flags alone tell a fault of the problem.
    Comparison settings;
    // read_comparison returns the fault as text, and an empty text means the flags were read. The
    // check runs both ways: flags of a judge_error row must be refused, and flags of a
    // wrong_answer row must be read without complaint.
    EXPECT_EQ(read_comparison(flags, settings).empty(), c.verdict != JE);
}

// The generator turns a row into a name such as
// Outputs/Compare.GivesTheDefaultValidatorsVerdict/crlf, which can be given to a test filter.
// Without it the rows would be numbered, and inserting one would shift the rest.
INSTANTIATE_TEST_SUITE_P(Outputs, Compare, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The lines where they part, for the failure's context: the token's own, in each text.
TEST(CompareLines, AreWhereTheOutputPartsFromTheAnswer) {
    Compared r = compare_output("a\nb\nc\n", "a b\n\nd\n", {}, "program");
    EXPECT_EQ(r.answer_line, 3u);
    EXPECT_EQ(r.output_line, 3u);
    r = compare_output("a b c\n", "a\nb\nx\n", {}, "program");
    EXPECT_EQ(r.answer_line, 1u);
    EXPECT_EQ(r.output_line, 3u);
    // A text that ended is marked at its last token.
    r = compare_output("a\nb\n", "a\n\n", {}, "program");
    EXPECT_EQ(r.answer_line, 2u);
    EXPECT_EQ(r.output_line, 1u);
}

}  // namespace
