// Text as the command shows it: lines, differences, quoting and escaping.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string &text);
std::string first_line(const std::string &s);
// Where two outputs first differ: "line N: a 'x', b 'y'", or "" when equal.
std::string first_difference(const std::string &a, const std::string &b, const std::string &name_a,
                             const std::string &name_b);
std::string shorten(const std::string &s, size_t max = 80);
// The width of a table's column: its longest entry's, and at least its header's.
int column_width(const std::vector<std::string> &entries, const std::string &header = "");
// A command as a shell would show it, each word quoted where needed.
std::string show_command(const std::vector<std::string> &words);
// Text of a file or a folder as a refusal shows it: cut at `max` characters, every byte outside
// printable ASCII escaped (\n, \t, \r, \xNN) and backslashes doubled, so it stays one line.
std::string echo(const std::string &s, size_t max = 80);
