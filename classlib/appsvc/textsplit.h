#pragma once
// Splitting a text into an array of parts, and a file path into its parts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa2 {

// The parts of text between occurrences of the one-character delimiter, left to right.
// Neighbouring delimiters give an empty part; the text after the last delimiter is a part
// only when it is not empty; "" gives no part. Trim mode: 1 trailing blanks, 2 leading,
// 3 both, anything else none.
std::vector<std::string> ASTREXTRACT(std::string_view text, std::string_view delimiter, int trimMode = 1);

// The width a line of a box's text may take before it wraps: seventy average letters as
// width measures them, which still reads as one line.
double readableLineWidth(const std::function<double(const std::string&)>& width);
// The line broken at its blanks into lines no wider than maxWidth as width measures them; a
// word wider than that stands alone on its line. A line that fits comes back as it is.
std::vector<std::string> wrapToWidth(const std::string& line, double maxWidth,
                                     const std::function<double(const std::string&)>& width);

// Whether a box's text ends a line at position at: a carriage return does, and so does a
// ";" that is not followed by a blank. A ";" followed by a blank is the sentence's own
// semicolon ("... nem került átvételre; az adatokon ..."), which a box shows as written.
bool isBoxLineBreak(std::string_view text, std::size_t at);

struct PathParts {
  std::string drive;      // "C:" of an old Windows path, "//server" of a network name
  std::string directory;  // with its trailing separator
  std::string name;       // without the extension
  std::string extension;  // with its dot
};
// Splits at the last separator ("/" or "\"): everything up to it is the directory (with
// an old drive prefix up to the last ":" taken off the front), the rest name and extension
// (from the last dot). A path without a separator is all name. A path that starts with two
// separators is a network name: the drive is the two separators and the server (none when
// nothing follows the server); the rest splits as above, except that a rest without any dot
// is all directory.
PathParts SPLITPATH(std::string_view path);

}  // namespace vexa2
