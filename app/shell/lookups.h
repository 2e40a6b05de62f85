#pragma once
// Small lookups every task shares, often from the blocks of grid columns, entry fields and
// lists: a table's work area opened on demand (MYSELECT), one field of another table by key
// (JIXSEEK), amount pictures with blank thousands separators (NUMMASK, CSTF), Hungarian
// month and weekday names (HONAPNEV, MAGYARNAP) and the right-level check (SZINT).
// None keeps state; all but MYSELECT give back the work area that was selected.

#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/time/date.h"

namespace dorvanw::shell {

// MYSELECT(table, [exclusive], [alias], [read-only]): selects the work area that holds the
// table (looked up by the alias, the table name by default). True only when it had to open
// the table (NYIT in the next free area), so the caller knows to close it again.
bool MYSELECT(const std::string& table, bool exclusive = false, const std::optional<std::string>& alias = std::nullopt,
              bool readOnly = false);

// Selects a table's work area for the time of one routine: the area that holds it, or one
// opened (shared) for it, which is closed again when the routine is done, so a routine
// whose caller has not opened the table neither fails nor works on the caller's area.
class UseTable {
 public:
  explicit UseTable(const std::string& table, bool readOnly = false);
  // Closes an area opened for the routine as close() does, its failure raised to the caller
  // the same way; while an earlier failure is on its way out of the routine, a close that
  // fails as well (the same disk's) leaves that one to be told.
  ~UseTable() noexcept(false);
  UseTable(const UseTable&) = delete;
  UseTable& operator=(const UseTable&) = delete;
  bool opened() const { return opened_; }
  int area() const { return area_; }
  // Closes an area opened for the routine now, where a failed close (the sync of a table
  // this process made) is raised to the caller rather than from the destructor.
  void close();

 private:
  bool opened_;
  int area_;
  int unwinding_;  // the exceptions on their way when it was made
};

// Seeks key in the selected area's controlling order. A key whose type differs from the
// order's key type (a NIL, a number into a text key, ...) finds nothing and leaves the
// area at its end instead of failing. Answers FOUND().
bool seekKey(const platform::Value& key);

// JIXSEEK(alias, key, expression, [order], [trim]): the value of the expression (a field
// name or any text the evaluator takes, "Found()" among them) on the record found by key,
// or the empty value of its type when the key is not found (NIL for other types). Texts
// are trimmed unless trim is false. The looked-up table stays on the record found (or at
// its end); a given order is restored afterwards. NIL when no area holds the alias.
platform::Value JIXSEEK(const std::string& alias, const platform::Value& key, const std::string& expression,
                        std::optional<int> order = std::nullopt, bool trim = true);
// The text form most callers want: the trimmed text, "" when not found.
std::string JIXSEEKTEXT(const std::string& alias, const platform::Value& key, const std::string& expression,
                        std::optional<int> order = std::nullopt);

// NUMMASK([length=15], [decimals=0]): "9" places grouped by three with blanks, a point and
// the decimals ("9 999 999.99" for 10, 2). An impossible pair shows "Hibás numerikus hossz
// paraméterek!!!" and gives the picture for 15, 3.
std::string NUMMASK(std::optional<int> length = std::nullopt, std::optional<int> decimals = std::nullopt);
// CSTF(value, [length], [decimals]): the value through "@R " + NUMMASK(length, decimals).
std::string CSTF(double value = 0, std::optional<int> length = std::nullopt,
                 std::optional<int> decimals = std::nullopt);

// HONAPNEV(1..12): "január" ... "december"; "" for any other number.
std::string HONAPNEV(int month);
// MAGYARNAP(date): the weekday name padded to nine characters ("Vasárnap ", "Hétfő    ");
// "" for the empty date.
std::string MAGYARNAP(platform::Date date);

// SZINT(level, [message]): true when the current user's level (pub_userjog, "1" the
// highest; "1" while nobody has logged in) is at most the level asked for. A refusal with
// message true shows "Ön nem jogosult ennek a feladatnak használatára!".
bool SZINT(int level, bool message = false);

// Registers the lookups that evaluated texts call (JIXSEEK, CSTF, NUMMASK, HONAPNEV,
// MAGYARNAP, SZINT). Safe to call again.
void registerLookupFunctions();

}  // namespace dorvanw::shell
