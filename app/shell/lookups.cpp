/*
 * Opens tables on demand, looks values up in them by key, and formats numbers, months and weekdays
 * for evaluated texts. A lookup selects the table's area, checks that the key's type fits the
 * controlling index, seeks, and evaluates an expression on the row found; a miss gives an empty
 * value of the expression's type. Those types are remembered in static caches shared by all
 * lookups. Code that opens a table here must close only what it opened itself, which is what the
 * result of the opening call tells.
 */
#include "app/shell/lookups.h"

#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

#include "app/shell/scopeguard.h"
#include "platform/core/error.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"

namespace dorvanw::shell {

namespace db = platform::db;
using platform::Value;

namespace {

// The type letter of an expression in the selected area ('C' for memos); cached per area
// alias and text, since the same key is asked for every priced meal.
char expressionType(const std::string& text, const std::string& alias) {
  // The last few answers first, compared as they are: no key of the map to build.
  struct Recent {
    std::string alias, text;
    char type = 0;
  };
  static std::array<Recent, 8> recent;
  static std::size_t next = 0;
  // A slot whose type is still 0 has never been filled. The slots are overwritten in turn, so the
  // oldest entry goes first, and an answer taken from the map below is put back here.
  for (const Recent& r : recent)
    if (r.type != 0 && r.text == text && r.alias == alias) return r.type;
  static std::map<std::string, char> cache;
  // The separator keeps pairs apart that would otherwise join to the same key, such as "a" with
  // "bc" and "ab" with "c".
  const std::string id = alias + "\x1f" + text;
  char c;
  if (auto it = cache.find(id); it != cache.end()) {
    c = it->second;
  } else {
    const std::string t = platform::typeOf(text);
    c = t.size() == 1 ? t[0] : 'U';
    if (c == 'M') c = 'C';
    // An undetermined type is not remembered, so the same text is tried again at the next call,
    // when it may have become evaluable.
    if (c == 'U') return c;
    cache.emplace(id, c);
  }
  recent[next++ % recent.size()] = Recent{alias, text, c};
  return c;
}

char expressionType(const std::string& text) { return expressionType(text, db::ALIAS()); }

// Memos count as text here as they do in expressionType, so that the two letters can be compared.
char valueType(const Value& v) {
  const char c = v.type();
  return c == 'M' ? 'C' : c;
}

// The area's position after a seek that found nothing, without soft seek: its end.
void toEnd() {
  db::DBGOBOTTOM();
  // On an empty table the bottom is already the end, and no further step is taken.
  if (!db::DBEOF()) db::DBSKIP(1);
  db::DBSETFOUND(false);
}

}  // namespace

// Returns true when this call opened the table, so the caller has to close it, and false when the
// area was open before. In that case exclusive and readOnly have no effect: the area keeps the
// mode it was opened with.
bool MYSELECT(const std::string& table, bool exclusive, const std::optional<std::string>& alias, bool readOnly) {
  const std::string name = alias.value_or(table);
  const int open = db::SELECT(name);
  if (open == 0) {
    kerno::NYIT(Value(0), table, exclusive, name, readOnly);
    return true;
  }
  db::DBSELECTAREA(open);  // found once, not by its name again
  return false;
}

// area_ is the area MYSELECT has just selected, so opened_ must stay declared before area_ in the
// class. The count of exceptions in flight is kept for the destructor to compare with.
UseTable::UseTable(const std::string& table, bool readOnly)
    : opened_(MYSELECT(table, false, std::nullopt, readOnly)), area_(db::SELECT()),
      unwinding_(std::uncaught_exceptions()) {}

// May throw, because a failed close is an error the caller must hear of. Only when more exceptions
// are in flight than at construction is this scope being left by an error, and then the close
// failure is swallowed; an object made and destroyed normally during an outer unwinding still
// reports its own.
UseTable::~UseTable() noexcept(false) {
  if (std::uncaught_exceptions() <= unwinding_) {
    close();
    return;
  }
  try {
    close();
  } catch (const platform::RuntimeError&) {
    // The failure on its way is the one the user reads; this one is the same disk's.
  }
}

void UseTable::close() {
  if (!opened_) return;
  // Cleared before the close, so that a close that throws is not tried again by the destructor.
  opened_ = false;
  const int current = db::SELECT();
  db::DBSELECTAREA(area_);
  db::DBCLOSEAREA();
  // The caller may have selected another area meanwhile and gets it back; if the closed area was
  // the selected one, there is nothing to return to.
  if (current != area_) db::DBSELECTAREA(current);
}

// A key whose type differs from the index's, or an area without a controlling index, counts as not
// found and never reaches DBSEEK; the area then stands at its end, as after a real miss.
bool seekKey(const Value& key) {
  // Asked for every priced meal: the area's own texts, no copies of them.
  db::Workspace& ws = db::Workspace::current();
  const db::WorkArea* area = ws.area(ws.selected());
  const char want = !area || area->controllingKey().empty() ? 'U' : expressionType(area->controllingKey(), area->alias());
  if (want == 'U' || valueType(key) != want) {
    toEnd();
    return false;
  }
  return db::DBSEEK(key);
}

Value JIXSEEK(const std::string& alias, const Value& key, const std::string& expression, std::optional<int> order,
              bool trim) {
  // A table that is not open has nothing to find; the caller's area is not touched.
  if (db::SELECT(alias) == 0) return Value();
  SelectedAreaGuard back;
  db::DBSELECTAREA(alias);
  const int oldOrder = db::INDEXORD();
  if (order) db::DBSETORDER(*order);
  // Taken before the seek, with the alias selected, because a miss has no row whose value could
  // show the type.
  const char type = expressionType(expression);
  Value out;
  if (seekKey(key)) {
    // Evaluated while the alias and the requested order are still selected; the order is put back
    // only afterwards.
    out = platform::evalText(expression);
    if (out.isText() && trim) out = Value(platform::ALLTRIM(out.text()));
  } else {
    switch (type) {
      case 'C': out = Value(std::string()); break;
      case 'N': out = Value(0); break;
      case 'D': out = Value(platform::Date()); break;
      case 'L': out = Value(false); break;
      default: break;
    }
  }
  if (order) db::DBSETORDER(oldOrder);
  return out;
}

std::string JIXSEEKTEXT(const std::string& alias, const Value& key, const std::string& expression,
                        std::optional<int> order) {
  return JIXSEEK(alias, key, expression, order).textOr();
}

// Cuts the mask out of a template with fifteen grouped digits before the point, which is its 20th
// character. For (10,2) there are 7 whole digits and 2 separators, so the cut starts at 20 - 9 =
// 11 and takes 12 characters: "9 999 999.99".
std::string NUMMASK(std::optional<int> length, std::optional<int> decimals) {
  static const std::string templ = "999 999 999 999 999.999999999999";
  int len = length.value_or(15), dec = decimals.value_or(0);
  // With decimals, at least one whole digit must remain beside the point; bad lengths are reported
  // and replaced by 15 and 3, so a usable mask still comes back.
  if ((dec > 0 && len <= dec + 1) || len > 15 || len < 1 || dec > 13 || dec < 0) {
    kerno::MYMSGBOX("Hibás numerikus hossz paraméterek!!!  (" + platform::PADL(std::to_string(len), 2) + "," +
                        platform::PADL(std::to_string(dec), 2) + ")",
                    std::string("HIBA!"));
    len = 15;
    dec = 3;
  }
  const int digits = dec == 0 ? len : len - dec - 1;
  // Adding 0.49 makes the rounding go up for every incomplete group: 7 digits give 2.82, so 3
  // groups and 2 separators, while 6 give 2.49, so 2 groups and 1.
  const int separators = static_cast<int>(std::lround(digits / 3.0 + 0.49)) - 1;
  const int start = 20 - (digits + separators);
  // The template holds twelve decimal places; more decimals than that are cut to them.
  return templ.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len + separators));
}

std::string CSTF(double value, std::optional<int> length, std::optional<int> decimals) {
  return platform::TRANSFORM(Value(value), "@R " + NUMMASK(length, decimals));
}

std::string HONAPNEV(int month) {
  static const std::array<const char*, 12> names{"január",  "február", "március",  "április",
                                                 "május",   "június",  "július",   "augusztus",
                                                 "szeptember", "október", "november", "december"};
  return month >= 1 && month <= 12 ? names[static_cast<std::size_t>(month - 1)] : "";
}

std::string MAGYARNAP(platform::Date date) {
  static const std::array<const char*, 7> names{"Vasárnap ", "Hétfő    ", "Kedd     ", "Szerda   ",
                                                "Csütörtök", "Péntek   ", "Szombat  "};
  // An empty date has no weekday to index the names with. DOW counts from 1 for Sunday, hence the
  // order of the names.
  if (date.isEmpty()) return "";
  return names[static_cast<std::size_t>(platform::DOW(date) - 1)];
}

bool SZINT(int level, bool message) {
  std::string own = "1";
  if (auto v = platform::memvarGet("pub_userjog"); v && v->isText() && !platform::ALLTRIM(v->text()).empty())
    own = platform::ALLTRIM(v->text());
  int ownLevel = 1;
  try {
    ownLevel = std::stoi(own);
  } catch (const std::exception&) {
    ownLevel = 1;
  }
  // The smaller number is the wider right: an own level of 2 passes a check for 2 or 3 and fails
  // one for 1.
  if (ownLevel <= level) return true;
  if (message) kerno::HIBAUZ("Ön nem jogosult ennek a feladatnak használatára!", std::string("Szint HIBA!"));
  return false;
}

void registerLookupFunctions() {
  using platform::Args;
  // An argument that is not a number counts as left out, so the called function's own default
  // applies.
  auto optInt = [](const Value& v) { return v.isNumber() ? std::optional<int>(int(v.num())) : std::nullopt; };
  platform::registerFunction("JIXSEEK", 3, 5, 'U', false, [=](const Args& a) {
    return JIXSEEK(a[0].text(), a[1], a[2].text(), optInt(a[3]), a[4].logicalOr(true));
  });
  platform::registerFunction("CSTF", 0, 3, 'C', true, [=](const Args& a) {
    return Value(CSTF(a[0].numOr(0), optInt(a[1]), optInt(a[2])));
  });
  platform::registerFunction("NUMMASK", 0, 2, 'C', true,
                             [=](const Args& a) { return Value(NUMMASK(optInt(a[0]), optInt(a[1]))); });
  platform::registerFunction("HONAPNEV", 1, 1, 'C', true,
                             [](const Args& a) { return Value(HONAPNEV(int(a[0].numOr(0)))); });
  platform::registerFunction("MAGYARNAP", 1, 1, 'C', true, [](const Args& a) {
    return Value(MAGYARNAP(a[0].isDate() ? a[0].date() : platform::Date()));
  });
  platform::registerFunction("SZINT", 1, 2, 'L', false,
                             [](const Args& a) { return Value(SZINT(int(a[0].numOr(1)), a[1].logicalOr(false))); });
}

}  // namespace dorvanw::shell
