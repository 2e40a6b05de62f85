#pragma once
// Whole text files as arrays of lines and back. A missing or unusable file is reported in
// an error box (the system message, then " <" file name ">", titled "Hiba"/"Error") and
// gives an empty result.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa2 {

// Reads the whole file, deletes every occurrence of each string of `removals` (default LF
// and TAB), splits at `delimiter` (default CR) and trims each part (1 trailing blanks,
// 2 leading, 3 both, other none). A final delimiter adds no empty line. *ok (when given)
// tells whether the file was found.
std::vector<std::string> AFILEREADEX(std::string_view file,
                                     const std::optional<std::vector<std::string>>& removals = std::nullopt,
                                     int trimMode = 1, bool* ok = nullptr, std::string_view delimiter = "\r");
// The same splitting on a text already in memory.
std::vector<std::string> splitLinesEx(std::string text, const std::vector<std::string>& removals, int trimMode,
                                      std::string_view delimiter);

// Reads the file (or, with an empty name, the open handle from the line that holds its
// position) line by line, trailing blanks removed. With neither a name nor a handle the
// result is empty and *ok stays true.
std::vector<std::string> AFILEREAD(std::string_view file, int handle = -1, bool* ok = nullptr);

// Writes lines first..last (defaults: the whole array; out of range: 1 and the length)
// to the file, replacing it as a whole, or at the present position of the handle when the
// name is empty. With asIs false every line that does not end with LF gets CR LF. The
// number of bytes written, or -1 when the file cannot be created (after the box) or there
// is neither name nor handle (silently).
long AFILEWRITE(std::string_view file, const std::vector<std::string>& lines, bool asIs = true,
                std::optional<long> first = std::nullopt, std::optional<long> last = std::nullopt, int handle = -1);

}  // namespace vexa2
