#pragma once
// Structure upgrade: STRUPD brings one table to a wanted structure with its records kept,
// creates a missing table, and gives a memo table that lost its memo file an empty one.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/dbf.h"

namespace kerno {

class STRUMOD;

// STRUPD(table path, structure, [window], [quiet], [condition], [delete index files]).
// table path: directory and name without extension. Names in the structure may carry
// trailing blanks. Result without a condition: .T. when the table was created or rebuilt,
// .F. when it was right already, could not be opened, or the rebuild failed. With a
// condition: its value when it was evaluated, .T. when it was not, .F. when the table
// could not be opened.
//
// A rebuild happens only under an exclusive open of the old table, held until the new
// files are in place: the work table is built in the table's own directory, the old
// .dbf/.dbt are kept under a second name, the new ones renamed over the old names (so the
// table's name never goes missing for another workstation), and the kept old files are
// deleted only after both renames succeeded; any failure restores the old files, shows a
// message and returns .F. A new table never replaces one that another workstation made
// meanwhile (.F., no message). The index files the catalogue lists for the table are
// deleted while the new table is still held exclusively.
// Duplicate field names: the message, then ProgramEnd.
bool STRUPD(const std::string& tablePath, const std::vector<platform::db::FieldSpec>& structure,
            STRUMOD* window = nullptr, bool quiet = false, const std::optional<std::string>& condition = std::nullopt,
            bool deleteIndexes = true);
// The same with the structure as an array of {name, type, length, decimals}.
bool STRUPD(const std::string& tablePath, const platform::Value& structure, STRUMOD* window = nullptr,
            bool quiet = false, const std::optional<std::string>& condition = std::nullopt, bool deleteIndexes = true);

namespace detail {
// Called before each file step of a rebuild with its number (1 old table kept aside, 2 old
// memo kept aside, 3 new table in, 4 new memo in); a test makes one fail by throwing.
extern std::function<void(int)> strupdRenameHook;
}  // namespace detail

}  // namespace kerno
