// The package rules on single names in process: file names, the uuid and the statement's path,
// at their edges and, over every byte, against the patterns that state them.
#include "package/package.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Every string that is one byte away from each of `seeds`: each byte replaced, added or removed.
std::vector<std::string> near(const std::vector<std::string> &seeds) {
    // A seed of n bytes yields 1 + n + 256 * (2n + 1) strings: itself, n removals, 256 * (n + 1)
    // insertions and 256 * n replacements. The empty seed gives 257. Duplicates stay in, as when a
    // byte is replaced by itself; they only repeat a check.
    std::vector<std::string> all;
    for (auto &s : seeds) {
        all.push_back(s);
        // The loop runs one past the last byte so that a byte is also added at the end. Nothing
        // stands there to remove or replace, hence the two guards; without them substr(at + 1)
        // would start past the end and throw.
        for (size_t at = 0; at <= s.size(); ++at) {
            if (at < s.size()) all.push_back(s.substr(0, at) + s.substr(at + 1));
            // The counter is an int because a char cannot count to 256: it would wrap and the loop
            // would never end.
            for (int b = 0; b < 256; ++b) {
                char c = static_cast<char>(b);
                all.push_back(s.substr(0, at) + c + s.substr(at));
                if (at < s.size()) all.push_back(s.substr(0, at) + c + s.substr(at + 1));
            }
        }
    }
    return all;
}

TEST(PackageNames, FileNamesAtTheEdges) {
    struct Case {
        std::string name;
        bool allowed;
    };
    // The length limit is tried from both sides: "a" and 254 dots make 255 bytes and pass, "a" and
    // 255 dashes make 256 and fail. The name with a NUL inside is given its length, since a plain
    // literal would end at the NUL and test just "a".
    const Case cases[] = {
        {"", false}, {"a", true}, {"Z", true}, {"0", true}, {"_", true}, {".", false}, {"-", false},
        {".timelimit", false}, {"-a", false}, {"a.", true}, {"a-", true}, {"a_b.c-d", true}, {"_.-", true},
        {"a b", false}, {"a/b", false}, {"a\n", false}, {"\na", false}, {std::string("a\0b", 3), false}, {"caf\xc3\xa9", false},
        {"a+b", false}, {"a~", false}, {"a:b", false},
        {std::string(255, 'a'), true}, {std::string(256, 'a'), false}, {"a" + std::string(254, '.'), true},
        {"a" + std::string(255, '-'), false}, {std::string(255, '_'), true},
    };
    for (auto &c : cases) EXPECT_EQ(allowed_file_name(c.name), c.allowed) << '"' << c.name << '"';
    // Each character alone, first and after an allowed one.
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        // Plain ranges keep the expectation to ASCII in any locale, and bytes from 128 up fall
        // outside them whether char is signed or not.
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        EXPECT_EQ(allowed_file_name(std::string(1, c)), word) << b;
        // Dot and dash are refused as a first character but allowed after one, so this expectation
        // is wider than the one above.
        EXPECT_EQ(allowed_file_name(std::string("a") + c), word || c == '.' || c == '-') << b;
    }
}

TEST(PackageNames, UuidsAtTheEdges) {
    const std::string uuid = "0123abcd-ef01-4A5B-89CD-0123456789ef";
    struct Case {
        std::string text;
        bool is_uuid;
    };
    // Some refused texts keep the right length of 36, so a length check alone would not catch
    // them: a digit in place of the first dash, a final g, and a first dash one place early
    // (groups of 7 and 5).
    const Case cases[] = {
        {uuid, true}, {"00000000-0000-0000-0000-000000000000", true}, {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", true},
        {"", false}, {uuid.substr(1), false}, {uuid + "0", false}, {"0" + uuid, false},
        {"0123abcd0ef01-4A5B-89CD-0123456789ef", false}, {"0123abcd-ef01-4A5B-89CD-0123456789eg", false},
        {"0123abc-def01-4A5B-89CD-0123456789ef", false}, {"{0123abcd-ef01-4A5B-89CD-0123456789ef}", false},
        {"0123abcdef014A5B89CD0123456789ef", false}, {uuid + "\n", false},
    };
    for (auto &c : cases) EXPECT_EQ(package_uuid(c.text), c.is_uuid) << c.text;
}

TEST(PackageNames, StatementPathsAtTheEdges) {
    struct Case {
        std::string path;
        bool legacy, current;
    };
    // problem.tex.pdf is a legacy name because "tex" also fits as a three-letter language code;
    // problem.en.tex.pdf has one part too many. The language may be left out in the legacy format
    // but not in the current one.
    const Case cases[] = {
        {"problem_statement/problem.tex", true, false},      {"problem_statement/problem.pdf", true, false},
        {"problem_statement/problem.en.tex", true, false},   {"problem_statement/problem.eng.pdf", true, false},
        {"problem_statement/problem.tex.pdf", true, false},  {"problem_statement/problem.md", false, false},
        {"problem_statement/problem.en.md", false, false},   {"problem_statement/problem.e.tex", false, false},
        {"problem_statement/problem.engl.tex", false, false}, {"problem_statement/problem.EN.tex", false, false},
        {"problem_statement/problem.en.tex.pdf", false, false}, {"problem_statement/x/problem.tex", false, false},
        {"statement/problem.en.tex", false, true},          {"statement/problem.de.md", false, true},
        {"statement/problem.nld.pdf", false, true},         {"statement/problem.tex", false, false},
        {"statement/problem.en.txt", false, false},         {"statement/problem..tex", false, false},
        {"statement/problem.en.tex/", false, false},        {"statement/problem.en.", false, false},
        {"statement/problem.en.texx", false, false},        {"statement/Problem.en.tex", false, false},
        {"problem.en.tex", false, false},                   {"", false, false},
    };
    for (auto &c : cases) {
        EXPECT_EQ(statement_file(c.path, Format::legacy), c.legacy) << c.path;
        EXPECT_EQ(statement_file(c.path, Format::current), c.current) << c.path;
    }
}

// The checks by hand agree with the patterns that state the rules on every string one byte
// away from the names at their edges.
TEST(PackageNames, AgreeWithThePatternsOnEveryByte) {
    const std::regex name_rule("^[a-zA-Z0-9_][a-zA-Z0-9_.-]{0,254}$");
    // The seeds of 254 and 255 bytes put the limit within one insertion or removal. The longest
    // alone gives 131072 strings, so ASSERT stops at the first disagreement instead of printing
    // thousands.
    for (auto &name : near({"", "a", "a-", "_.", std::string(254, 'a'), std::string(255, 'b')}))
        ASSERT_EQ(allowed_file_name(name), std::regex_match(name, name_rule)) << name;
    const std::regex uuid_rule("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    for (auto &text : near({"0123abcd-ef01-4A5B-89CD-0123456789ef"}))
        ASSERT_EQ(package_uuid(text), std::regex_match(text, uuid_rule)) << text;
    const std::regex legacy(R"(^problem_statement/problem(\.[a-z]{2,3})?\.(tex|pdf)$)");
    const std::regex current(R"(^statement/problem\.[a-z]{2,3}\.(tex|md|pdf)$)");
    // The seed with the one-letter language "e" is itself refused, and adding a lowercase letter
    // beside it makes it valid, so that edge is crossed from outside too.
    for (auto &path : near({"problem_statement/problem.tex", "problem_statement/problem.en.pdf", "problem_statement/problem.eng.tex",
                            "statement/problem.en.md", "statement/problem.eng.pdf", "statement/problem.e.tex"})) {
        ASSERT_EQ(statement_file(path, Format::legacy), std::regex_match(path, legacy)) << path;
        ASSERT_EQ(statement_file(path, Format::current), std::regex_match(path, current)) << path;
    }
}

}  // namespace
