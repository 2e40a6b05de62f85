#pragma once
// DBFELL's data dictionary: the field lists of every table of the program, in the order in
// which the start-up checks them. Plain data; creating and upgrading the tables is the
// table layer's work.

#include <string>
#include <string_view>
#include <vector>

namespace dorvanw::datadict {

// One field: name (at most ten characters), type 'C' 'N' 'D' 'L' 'M', length, decimals.
struct FieldDef {
  std::string name;
  char type = 'C';
  int len = 0;
  int dec = 0;
};

// The directory setting a table lives in.
enum class DirKind {
  Data,       // pub_ut
  List,       // pub_listaut: the saved-list tables
  Menu,       // pub_menuut: the menu table
  Catalogue,  // pub_ntxut: the index catalogue
};

struct TableDef {
  std::string name;  // lower case, without directory and extension
  DirKind dir = DirKind::Data;
  std::vector<FieldDef> fields;
};

// Name of the memvar that holds the directory of a kind ("pub_ut", "pub_listaut",
// "pub_menuut", "pub_ntxut").
const char* dirMemvar(DirKind kind);

// Names under which the start-up keeps the menu table and the index catalogue (pub_menu,
// pub_ntx); the dictionary lists both tables under these names.
inline constexpr const char* kMenuTable = "menufile";
inline constexpr const char* kCatalogueTable = "ntx";
// The code table of the procedures library, delivered with the installation but not in the
// dictionary: the program never changes its structure.
inline constexpr const char* kCodeTable = "kodtar";
// The giro bank's reject codes (the layout of otphibk), delivered with the installation as an
// empty table, likewise never restructured.
inline constexpr const char* kGiroRejectTable = "gir_hibk";

// The edition code (p_valtozat) whose organisation table has a three-character GAMESZKOD.
inline constexpr std::string_view kShortCodeEdition = "MURVA";

// Width of cnev's GAMESZKOD for an edition code: 3 in the edition "MURVA", 5 otherwise
// (any other code, or a blank one). Trailing blanks of the code do not count.
int gameszkodWidth(std::string_view edition);

// All 54 tables in the order of the start-up check. The list is built once per width of
// GAMESZKOD and lives for the run.
const std::vector<TableDef>& dictionary(std::string_view edition);

// The table of that name (case and surrounding blanks ignored), or nullptr.
const TableDef* findTable(const std::vector<TableDef>& dict, std::string_view name);

// The table of the users of a multi-user environment ("user"), which the installation of
// that environment brings and no code of the program makes or changes: its layout, which
// its header is held against at every open as a table of the dictionary is, so that a
// width or a count changed from outside is told rather than read through. Not in
// dictionary(): the start neither makes nor upgrades it.
const TableDef& userTable();

// The layout of a table the installation delivers outside the dictionary (the code table
// "kodtar", the giro reject codes "gir_hibk"), as the installation's text of it makes it (the
// table is never restructured afterwards); nullptr for any other table, or where that text
// cannot be read (the start tells it). Held against the table's header at every open, the
// start and the restore alike.
const TableDef* installedLayout(std::string_view table);

// The layout a table of that name (its file name without extension) is held to at its open:
// the dictionary's, the user table's or an installed table's; nullptr for any other.
const TableDef* layoutHeldAtOpen(std::string_view edition, std::string_view name);

// The tables of the data directory that the data of every version of the program hold, and
// so every backup of them: the persons, their orders and billing lines, the invoices with
// their items and payments, the organisation and the parameters. Tables that came with
// later versions (szocgond, korrek, roro, kiszall, cnevelod among them, whose catalogue rows
// the upgrade steps add) may be missing from an older backup.
const std::vector<std::string>& everyVersionTables();

// Codes of the data-version fields of paramet that have a one-time upgrade step, in the
// order they are tested and run ("V04" .. "V13", "V16" .. "V20").
const std::vector<std::string>& upgradeStepCodes();

}  // namespace dorvanw::datadict
