#pragma once
// Opening tables for the class library. DBOPEN opens a table into a work area (the index
// file of the table's name too, when there is one) under its own error handler: a file
// that cannot be opened after the table is open (error code 71) offers abort, retry and
// ignore; other errors are shown and the open goes on. A table that cannot be opened at
// all answers false without a message.
//
// The open bracket (DBBEGINOPEN .. DBENDOPEN): a failed DBOPEN inside it closes the tables
// opened since DBBEGINOPEN and throws DbOpenFailure to the caller's recovery.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

// What a failed DBOPEN throws inside the open bracket (it carries no value).
class DbOpenFailure : public std::runtime_error {
 public:
  DbOpenFailure() : std::runtime_error("table not opened") {}
};

// newArea (default true) opens in the lowest free area, else in the current one; engine
// empty: the default engine; alias empty: the file's base name; shared default true;
// index: also the index file named like the table, when it exists; messages false: any
// error makes the open fail silently. True with the table's area current.
bool DBOPEN(bool newArea, const std::string& engine, const std::string& file, const std::string& alias = {},
            std::optional<bool> shared = std::nullopt, bool readOnly = false, bool index = true,
            bool messages = true);
// The same with the index files given by name (those that exist are added).
bool DBOPEN(bool newArea, const std::string& engine, const std::string& file, const std::string& alias,
            std::optional<bool> shared, bool readOnly, const std::vector<std::string>& indexes,
            bool messages = true);

void DBBEGINOPEN();
// Closes every table opened inside the bracket, in the order they were opened.
void DBRECOVEROPEN();
void DBENDOPEN();
bool dbOpenBracketActive();

// Whether the table is held by someone else: an exclusive open in a free area is tried;
// area receives that area's number when it failed (0 otherwise).
bool ISUSED(const std::string& file, const std::string& engine, int& area);
// Closes every data server on the server stack, then every work area.
void CLOSEALLDB(int mode = 1);

// The box that offers abort, retry or ignore for a file that cannot be opened; answers the
// button code (4 retry). Replaceable so that tests can answer it; returns the previous one.
using OpenErrorBox = std::function<int(const std::string& text, const std::string& title)>;
OpenErrorBox setOpenErrorBox(OpenErrorBox box);

}  // namespace vexa2
