/*
 * Moves whole records between the selected area and arrays, and looks things up in other tables.
 * An array from REC_GET or REC_GETNEV can be edited and handed to its REC_PUT counterpart, which
 * writes to whatever record is then current. The lookups work by switching the selected area,
 * order and record, so each remembers what it changes and puts it back in a fixed sequence before
 * returning.
 */
#include "proclib/table/rectrans.h"

#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/operators.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/neterr.h"
#include "proclib/table/nyit.h"

namespace kerno {

namespace db = platform::db;
using platform::ALLTRIM;
using platform::UPPER;
using platform::Value;

namespace {

// Runs the stores with every runtime error turned into a Break; the first failure ends
// the write and is passed on as a Break without a value, after the handler is restored.
template <class Fn>
void trappedStores(Fn&& stores) {
  bool failed = false;
  {
    platform::ErrorScope trap(platform::breakHandler());
    failed = !platform::sequence([&] { stores(); });
  }
  if (failed) platform::breakWith(Value());
}

}  // namespace

// The value of field n lands at index n - 1; REC_PUT relies on this order, so the array suits only
// a table with the same field layout.
Value REC_GET() {
  Value a = Value::array();
  for (int i = 1; i <= db::FCOUNT(); ++i) a.items().push_back(db::FIELDGET(i));
  return a;
}

// Each entry is {name, value, write flag}. Setting the flag to false makes REC_PUTNEV leave that
// field alone.
Value REC_GETNEV() {
  Value a = Value::array();
  for (int i = 1; i <= db::FCOUNT(); ++i)
    a.items().push_back(Value::array({Value(db::FIELDNAME(i)), db::FIELDGET(i), Value(true)}));
  return a;
}

// A failure part way ends in a Break, and nothing here puts back the fields stored before it.
Value REC_PUT(const Value& values) {
  if (!values.isArray()) return {};
  trappedStores([&] {
    const auto& items = values.items();
    for (std::size_t i = 0; i < items.size(); ++i) db::FIELDPUT(static_cast<int>(i) + 1, items[i]);
  });
  return {};
}

Value REC_PUTNEV(const Value& named) {
  if (!named.isArray()) return {};
  trappedStores([&] {
    for (const Value& e : named.items()) {
      if (!e.isArray() || e.items().size() < 3) continue;
      const auto& it = e.items();
      if (!(it[2].isLogical() && it[2].logical())) continue;
      // Fields are matched by name, so an array taken from another table fills the fields both
      // have; the rest are skipped.
      int pos = db::FIELDPOS(it[0].textOr());
      if (pos > 0) db::FIELDPUT(pos, it[1]);
    }
  });
  return {};
}

bool VANMEZO(const std::string& table, const std::string& field) {
  PLATFORM_FRAME("VANMEZO");
  const int remembered = db::SELECT();
  const bool openHere = db::SELECT(table) == 0;
  if (openHere) {
    for (;;) {
      detail::BusyAsNetErr scope;
      // Cleared first, so that the test after a failed open sees this attempt's result and not an
      // older one.
      db::NETERR(false);
      if (db::DBUSEAREA(true, std::nullopt, table, "dbnev", true, true) && db::USED()) break;
      if (!db::NETERR()) {
        // Not busy (a missing or damaged file): waiting would never end.
        db::DBSELECTAREA(remembered);
        return false;
      }
      HIBAUZ(table + " nem nyitható!;" +
             failureForUser(fileFailure({}, table, platform::os::SharingViolation,
                                        "A program erre a táblára vár, az adatokon nem változott semmi.",
                                        "nyomja meg a Rendben gombot: a program újra megpróbálja megnyitni",
                                        FileFailure::Open)));
    }
  } else {
    db::DBSELECTAREA(std::string_view(table));
  }
  bool found = false;
  const std::string want = UPPER(ALLTRIM(field));
  for (int i = 1; i <= db::FCOUNT() && !found; ++i) found = UPPER(ALLTRIM(db::FIELDNAME(i))) == want;
  if (openHere) {
    db::DBSELECTAREA(std::string_view("dbnev"));
    db::DBCLOSEAREA();
  }
  db::DBSELECTAREA(remembered);
  return found;
}

// An empty code with emptyAllowed counts as found without a seek, and the label is blanked.
bool GENVAN(const std::string& alias, const Value& code, const std::string& expression, CaptionTarget* label,
            std::optional<int> order, bool emptyAllowed) {
  const int remembered = db::SELECT();
  db::DBSELECTAREA(std::string_view(alias));
  const long rec = db::RECNO();
  const int oldOrder = db::INDEXORD();
  if (order) db::DBSETORDER(*order);
  bool found = true;
  if (emptyAllowed && platform::isEmptyValue(code)) {
    if (label) label->setCaption(" ");
  } else {
    found = db::DBSEEK(code, false);
    // The expression has to be evaluated here, while the found record is still current.
    if (label) label->setCaption(found ? ALLTRIM(platform::evalText(expression).textOr()) : std::string(" "));
  }
  db::DBSETORDER(oldOrder);
  db::DBGOTO(rec);
  db::DBSELECTAREA(remembered);
  return found;
}

// The expression is evaluated even when the seek misses, on whatever record the seek left current,
// so the result alone does not tell a hit from a miss.
Value GENSEEK(const std::string& table, const Value& key, const std::string& expression, std::optional<int> order,
              bool back) {
  const int remembered = db::SELECT();
  const bool openHere = db::SELECT(table) == 0;
  if (openHere) NYIT(0, table);
  db::DBSELECTAREA(std::string_view(openHere ? UPPER(ALLTRIM(table)) : table));
  const int oldOrder = db::INDEXORD();
  const long rec = db::RECNO();
  if (order) db::DBSETORDER(*order);
  db::DBSEEK(key, false);
  Value result = platform::evalText(expression);
  db::DBSETORDER(oldOrder);
  // Without back, a table that was already open stays on the record the seek reached.
  if (back) db::DBGOTO(rec);
  if (openHere) db::DBCLOSEAREA();
  db::DBSELECTAREA(remembered);
  return result;
}

bool KOZOTT(const Value& low, const Value& value, const Value& high, bool strict) {
  Value lo = low, hi = high;
  // The limits may come in either order: with 10 and 1, the value 10 is inside, but not when
  // strict.
  if (platform::xbLess(hi, lo)) std::swap(lo, hi);
  if (strict) return platform::xbLess(lo, value) && platform::xbLess(value, hi);
  return !platform::xbLess(value, lo) && !platform::xbLess(hi, value);
}

// A nil value only asks for the present scope; another kind changes nothing and gives an empty
// Value.
Value WUPSETSCOPE(int kind, const Value& value) {
  if (kind != 1 && kind != 2 && kind != 255) return {};
  Value before = db::DBSCOPE(kind);
  if (!value.isNil()) db::DBSETSCOPE(kind, value);
  return before;
}

Value WUPCLEARSCOPE(int kind) {
  if (kind == 1 || kind == 2 || kind == 255) db::DBCLEARSCOPE(kind);
  return {};
}

}  // namespace kerno
