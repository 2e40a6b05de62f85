#pragma once
// Line handling shared by the readers of the installation's text files.

#include <string>
#include <string_view>
#include <vector>

namespace dorvanw::datadict {

struct TextLine {
  int number = 0;         // from 1
  std::string_view text;  // without the line end
};

// Splits at "\n", dropping a "\r" before it and a UTF-8 byte-order mark at the start.
std::vector<TextLine> splitLines(std::string_view text);

// Without surrounding blanks and tabs.
std::string_view trimBlanks(std::string_view s);

// Throws DataTextError when the line holds a control character or is not valid UTF-8.
void checkCharacters(const std::string& source, int line, std::string_view text);

// The whole file; throws DataTextError (line 0) naming the path when it cannot be read.
std::string readTextFile(const std::string& path);

}  // namespace dorvanw::datadict
