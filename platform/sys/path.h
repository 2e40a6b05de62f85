#pragma once
// The path model: inside, paths are UTF-8 with "/"; every entry point accepts "\" too and
// maps drive letters through the drive map. Existing names are found case-insensitively;
// files the program creates get lower-case names.

#include <string>
#include <string_view>

namespace platform::path {

// Separators to "/", drive letters and UNC prefixes through the drive map.
std::string normalize(std::string_view p);
// The existing file or directory the path names, matching its last component (and any
// directory component that does not exist as written) without regard to case; when
// nothing matches, the normalized path as given.
std::string resolve(std::string_view p);
// The name a new file gets: the directory part as given, the file name lower-cased
// unless it carries mixed case on purpose.
std::string forCreate(std::string_view p);

}  // namespace platform::path
