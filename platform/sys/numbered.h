#pragma once
// Numbered files claimed atomically ("hiba0004.log", "wrkli0002.dbf"): the first free
// number is taken by creating its file exclusively, so that two processes (or two
// workstations on one shared folder) that look at the same moment never get one name.

#include <optional>
#include <string>
#include <string_view>

namespace platform::sys {

// Tries dir + prefix + the number zero-padded to `digits` + ext for number = first .. last:
// a name that exists in any case counts as taken; otherwise its file is created with
// O_CREAT|O_EXCL under its lower-case name (empty, mode 0666 less the umask), and on a collision the next
// number is tried. Returns the number claimed and stores the created file's path into
// *created; nullopt when every number is taken (FERROR() 0) or the folder refuses the file
// (FERROR() its cause).
std::optional<int> claimNumberedFile(std::string_view dir, std::string_view prefix, int digits,
                                     std::string_view ext, int first, int last, std::string* created = nullptr);

}  // namespace platform::sys
