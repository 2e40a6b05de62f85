#pragma once
// Work files: WRKFIGEN reserves a numbered work table name and creates the table; FILTOR
// deletes the files matching a mask, each through TORLFUN.

#include <optional>
#include <string>
#include <vector>

#include "platform/db/dbf.h"

namespace kerno {

// WRKFIGEN(base name, [structure], [directory], [wait]): directory + base name + four
// digits (0000..9999), without extension, or "" when no number is free or the table was
// not created (an error box says which). The directory defaults to the process's scratch
// directory. The number is reserved atomically: the ".dbf" file is created exclusively,
// the next number tried on a collision, so two workstations or threads never get the same
// name. Without a structure the reserved (empty) file is left for the caller's table.
// A wait (hundredths of a second) runs the status bar's progress item meanwhile.
std::string WRKFIGEN(const std::string& base,
                     const std::optional<std::vector<platform::db::FieldSpec>>& structure = std::nullopt,
                     const std::string& directory = {}, int wait = 0);

// FILTOR(mask, [directory]): erases every file of directory + mask; returns 0.
int FILTOR(const std::string& mask, const std::string& directory = {});
// TORLFUN(directory, name): erases directory + name, unchecked; returns 0.
int TORLFUN(const std::string& directory, const std::string& name);

namespace detail {
// Reserves dir + prefix + number (digits wide, from first up to last) by creating its
// ".dbf" exclusively (lower-case name); returns the name without extension, "" when every
// number is taken.
std::string reserveNumbered(const std::string& dir, const std::string& prefix, int digits, int first, int last);
}  // namespace detail

}  // namespace kerno
