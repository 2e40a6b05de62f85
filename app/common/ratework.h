#pragma once
// The fee-rate form's work table: one row per menu and fee type with the rate in force,
// loaded from the menus, the fee types and the rate table; storing an edited row writes the
// rate table and keeps the replaced rate in the history of earlier rates.

#include <string>

#include "platform/core/value.h"
#include "platform/time/date.h"

namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw {

// What the fee-rate task keeps while its form is open.
struct RateWork {
  // The earlier rates: {menu code + fee type, fee, valid-from date}, by key and, within a
  // key, newest first.
  platform::Value elozm = platform::Value::array();
  // Set when a rate really changed: the open fees are recalculated when the form closes.
  bool valtozas = false;
};

// Creates the empty work table (MENU, MKEDV, MKEDVNEV, MFT, MDD, MREC) in the process's
// scratch directory, opens it exclusively under the alias "work" with its index on
// menu+mkedv and leaves it selected. Returns the table's path ("" when it could not be made).
std::string openRateWorkTable();

// Sorts a history by key and, within a key, from the latest valid-from date to the earliest.
void sortRateHistory(platform::Value& elozm);

// TERDIJ_K1(): fills the empty work table: a row for every menu from the current record of
// menu and every fee type of terites; deletes (and packs away) the rates of menus that no
// longer exist, teritft being open exclusively with JEL set on every row, then reopens
// teritft shared; gives each row its rate in force (MFT, MDD, MREC) and puts the older
// rates into work.elozm, sorted. unit: the open unit the marks were set in, whose writes the
// marks' clearing and the deletions are too; it is ended (done) before the pack. teritft is
// looked at whole before the first write (lookBeforePack, where the marks' task did not):
// damaged, it is told and nothing written.
void TERDIJ_K1(RateWork& work, journal::JournalUnit* unit = nullptr);

// TERDIJ_K2(date, fee): stores the fee entered on the current work row from the date; the
// current menu record is the row's menu. The same fee changes nothing; the same date
// corrects the rate in force in place; a new date appends a rate, keeps the replaced one
// in the history and replaces the work row. Returns the record number of the work row that
// now holds the menu and fee type.
long TERDIJ_K2(RateWork& work, platform::Date date, double fee);

}  // namespace dorvanw
