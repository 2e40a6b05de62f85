#pragma once
// Inside the table layer: the parts of the table paths the routines build. A directory is a
// prefix ending with "/" or "\"; only the name after it is ever upper-cased.

#include <string>

namespace kerno::detail {

// Position after the last "/" or "\" (0 when there is none).
std::size_t nameStart(const std::string& path);
// The path with its name part trimmed and upper-cased, the directory part as given.
std::string upperNamePart(const std::string& path);
// A field of the selected area as trimmed text ("" when absent or not text).
std::string fieldText(const char* name);

}  // namespace kerno::detail
