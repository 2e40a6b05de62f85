#pragma once
// The table check at every start: every table of the dictionary is brought to its
// structure (created when missing, rebuilt with its records when it differs), the
// pending one-time upgrade steps are noted, the parameter table gets its one record and a
// user table without a record (a new one, or one a killed first start left empty) its two
// first users.

#include <optional>
#include <map>
#include <string>
#include <vector>

#include "app/datadict/dictionary.h"
#include "proclib/table/strupd.h"

namespace dorvanw::datadict {

// What a run did, table by table (names as the dictionary gives them).
struct DbfellReport {
  std::vector<std::string> created;
  std::vector<std::string> upgraded;
  // Tables that could not be made (told as they failed): a new database is not finished.
  std::vector<std::string> missing;
  int unchanged = 0;
  // The index catalogue's keys by index (trimmed, upper case) as the check found it at its
  // beginning (none where it did not read).
  std::map<std::string, std::string> catalogueKeys;
};

// DBFELL(): needs pub_ut, pub_listaut, pub_menuut, pub_ntxut, pub_menu, pub_ntx, pub_spec
// (an array, to which the codes of missing data-version fields are appended) and
// p_valtozat. Leaves no table open; returns 0. report, when given, receives the outcome.
int DBFELL(DbfellReport* report = nullptr);

// The new tables of a NewTablesTogether go to the disk now (when it is the outermost);
// a failure is told ("Az új táblák nem írhatók a lemezre: ...").
void finishNewTables(kerno::NewTablesTogether& newTables);

// A table whose header's fields are not those of the layout given (a width or decimals no
// version had): the start's message naming the file with the restore, "" when they are (or
// the table does not open: the table check tells that).
std::string layoutFault(const std::string& table, const std::string& path, const std::vector<FieldDef>& fields);

// The tables of one record whose every value the program counts on (the parameters'
// invoice counters and last charged days, the seller's data on every invoice): a value their
// field cannot hold is damage at the start and at every open by name (kerno::valuesRelied).
bool everyValueRelied(const std::string& tablePath);

// KREAL(table, fields, [directory]): hands directory + table and the field list to the
// structure upgrade; directory defaults to pub_ut. Returns .T. whatever the upgrade did;
// report, when given, receives the outcome.
bool KREAL(const std::string& table, const std::vector<FieldDef>& fields,
           const std::optional<std::string>& directory = std::nullopt, DbfellReport* report = nullptr);

}  // namespace dorvanw::datadict
