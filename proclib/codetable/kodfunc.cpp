/*
 * Looks up, deletes and writes the rows of a code table, where a row is found by category plus
 * code. VANKOD, KODNUM and KODMEGN select the table by alias and give the caller's area back
 * through CallerArea; KODTOROL and KODFELIR work in whatever area is selected, so the caller must
 * select the table first. The code sets no index order and relies on the controlling one. Display
 * lengths come from separate category rows, which the same index holds under kodCategoryMark.
 */
#include "proclib/codetable/kodfunc.h"

#include "platform/core/eval.h"
#include "platform/core/object.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"

namespace kerno {

namespace db = platform::db;
using platform::Args;
using platform::Value;

namespace {

// The caller's area with its record, given back when the call ends.
class CallerArea {
 public:
  // Must be built before another area is selected. Record 0 means that no table was open, so there
  // is none to return to.
  CallerArea() : area_(db::SELECT()), recno_(db::USED() ? db::RECNO() : 0) {}
  ~CallerArea() {
    // The area comes first, because USED and DBGOTO act on the selected one.
    db::DBSELECTAREA(area_);
    if (recno_ != 0 && db::USED()) db::DBGOTO(recno_);
  }
  CallerArea(const CallerArea&) = delete;
  CallerArea& operator=(const CallerArea&) = delete;
  // Only the selected area comes back; its record stays where the call left it.
  void areaOnly() { recno_ = 0; }

 private:
  int area_;
  long recno_;
};

// Category "abc" with code "x1" gives "ABCX1" and eight spaces. The category is not padded, and a
// code over ten characters is cut.
std::string itemKey(const std::string& category, const std::string& code) {
  return platform::UPPER(category) + platform::UPPER(platform::PADR(code, 10));
}

long lengthField(const char* name) { return static_cast<long>(db::fieldGetByName(name).numOr(0)); }

// The whole controlling key of the current row equals key (a partial seek may land on a
// longer key that only begins with it).
bool wholeKeyIs(const std::string& key) { return db::FOUND() && db::ORDKEYVAL().textOr() == key; }

// Missing and 0 must stay apart: in kodTextField 0 picks ROVMEGN, while no value picks MEGN.
std::optional<int> optInt(const Value& v) {
  return v.isNumber() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

}  // namespace

ObjectCaption::ObjectCaption(Value obj) : obj_(std::move(obj)) {}

void ObjectCaption::setCaption(const std::string& text) { obj_.object()->send("setcaption", Args{Value(text)}); }

// Pairs a text field of the item row with the field of the category row that holds its display
// length.
KodTextField kodTextField(std::optional<int> pmelyik) {
  if (pmelyik == 0) return {"ROVMEGN", "RMH"};
  if (pmelyik == 1) return {"EGYEB1", "E1H"};
  if (pmelyik == 2) return {"EGYEB2", "E2H"};
  return {"MEGN", "MH"};
}

std::string kodCategoryMark() { return platform::CHR(1) + platform::CHR(1); }

// On success the table stays on the item found; otherwise it returns to its former record. If
// palias is the caller's own area, CallerArea puts the record back in both cases.
bool VANKOD(const std::string& pvalkod, const std::string& pkod, CaptionTarget* pcimke, bool pkelluz, bool pures,
            std::optional<int> pmelyik, const std::string& palias) {
  CallerArea caller;
  db::DBSELECTAREA(palias);
  const long tableRec = db::RECNO();
  if (pures && platform::ALLTRIM(pkod).empty()) {
    if (pcimke) pcimke->setCaption("");
    db::DBGOTO(tableRec);
    return true;
  }
  if (db::DBSEEK(Value(itemKey(pvalkod, pkod)))) {
    const KodTextField field = kodTextField(pmelyik);
    if (pcimke) {
      std::string text = db::fieldGetByName(field.text).textOr();
      // The length lies in the category row, so the text is read before that seek and the item's
      // record is restored after it. Without a category row the caption is emptied.
      const long itemRec = db::RECNO();
      long length = 0;
      if (db::DBSEEK(Value(kodCategoryMark() + platform::UPPER(platform::PADR(pvalkod, 10)))))
        length = lengthField(field.length);
      else
        text.clear();
      db::DBGOTO(itemRec);
      pcimke->setCaption(platform::LEFT(text, length));
    }
    return true;
  }
  if (pkelluz) HIBAUZ("Nincs ilyen kód!");
  db::DBGOTO(tableRec);
  return false;
}

// A missing code gives 0, just like a stored 0; only the message, shown when puzen is true, tells
// them apart.
double KODNUM(const std::string& pvalkod, const std::string& pkod, bool pnum, bool puzen) {
  CallerArea caller;
  db::DBSELECTAREA("kodtar");
  const long tableRec = db::RECNO();
  double result = 0;
  if (db::DBSEEK(Value(itemKey(pvalkod, pkod))))
    result = db::fieldGetByName(pnum ? "ERTEK2" : "ERTEK").numOr(0);
  else if (puzen)
    HIBAUZ("KODNUM: Kódtárból hiányzó kód:" + pvalkod + "," + pkod);
  db::DBGOTO(tableRec);
  return result;
}

std::string KODMEGN(const std::string& pvalkod, const std::string& pkod, std::optional<double> phossz,
                    std::optional<int> pmelyik, const std::string& palias, bool keepPosition) {
  CallerArea caller;
  // Restoring the record too would undo keepPosition when the caller's area is the code table
  // itself.
  caller.areaOnly();
  db::DBSELECTAREA(palias);
  const long tableRec = db::RECNO();
  std::string result;
  if (!db::DBSEEK(Value(kodCategoryMark() + platform::UPPER(pvalkod)))) {
    std::string message = "Nincs ilyen kódtári kategória: ";
    message += pvalkod;
    HIBAUZ(message);
    result.assign(1, '?');
  } else {
    const KodTextField field = kodTextField(pmelyik);
    // No phossz means the category's length; 0 means the same length with the result trimmed; 12
    // cuts at 12 characters. The length has to be read now, while the category row is current.
    const bool categoryLength = !phossz || *phossz == 0;
    const long length = categoryLength ? lengthField(field.length) : static_cast<long>(*phossz);
    if (db::DBSEEK(Value(itemKey(pvalkod, pkod))))
      result = platform::LEFT(db::fieldGetByName(field.text).textOr(), length);
    else
      result = platform::SPACE(length);
    if (phossz && *phossz == 0) result = platform::ALLTRIM(result);
  }
  if (!keepPosition) db::DBGOTO(tableRec);
  return result;
}

// The key is used as given, so pkod must come padded as in the index: a shorter one fails
// wholeKeyIs and nothing is deleted. The result is 0 either way.
int KODTOROL(const std::string& pvalkod, const std::string& pkod) {
  const std::string key = pvalkod + pkod;
  if (db::DBSEEK(Value(key)) && wholeKeyIs(key)) {
    REC_LOCK();
    db::DBDELETE();
    db::DBRUNLOCK(0);
  }
  return 0;
}

int KODFELIR(const Args& a) {
  for (std::size_t i = 0; i < 5; ++i) {
    if (a.count() <= i || a[i].isNil()) {
      HIBAUZ("KODFELIR() hiba: pvalkod,pkod,pmegn,pkh,pmh kötelező!");
      return 0;
    }
  }
  auto text = [&a](std::size_t i) { return a[i].isText() ? a[i].textOr() : std::string(); };
  auto number = [&a](std::size_t i) { return a[i].isNumber() ? a[i].num() : 0.0; };
  const std::string key = a[0].textOr() + platform::PADR(a[1].textOr(), 10);
  // An existing row is changed only if argument 17 is true; a new row is always filled.
  bool overwrite = a[16].isLogical() && a[16].logical();
  if (db::DBSEEK(Value(key)) && wholeKeyIs(key)) {
    REC_LOCK();
  } else {
    ADD_REC();
    overwrite = true;
  }
  // The whole row is replaced: optional arguments left out, or of the wrong type, are stored as
  // empty, 0 or false.
  if (overwrite) {
    db::fieldPutByName("VALKOD", Value(text(0)));
    db::fieldPutByName("KOD", Value(text(1)));
    db::fieldPutByName("MEGN", Value(text(2)));
    db::fieldPutByName("KH", Value(number(3)));
    db::fieldPutByName("MH", Value(number(4)));
    db::fieldPutByName("FIX", Value(a[5].isLogical() && a[5].logical()));
    db::fieldPutByName("ROVMEGN", Value(text(6)));
    db::fieldPutByName("RMH", Value(number(7)));
    db::fieldPutByName("EGYEB1", Value(text(8)));
    db::fieldPutByName("E1H", Value(number(9)));
    db::fieldPutByName("EGYEB2", Value(text(10)));
    db::fieldPutByName("E2H", Value(number(11)));
    db::fieldPutByName("ERTEK", Value(number(12)));
    db::fieldPutByName("ERP", Value(text(13)));
    db::fieldPutByName("ERTEK2", Value(number(14)));
    db::fieldPutByName("ERP2", Value(text(15)));
    db::DBCOMMIT();
  }
  // The lock was taken even if nothing was written.
  db::DBRUNLOCK(0);
  return 0;
}

void registerCodeAccessFunctions() {
  platform::registerFunction("VANKOD", 2, 7, 'L', false, [](const Args& a) {
    // Declared outside the if, so the label outlives the pointer passed to VANKOD.
    std::optional<ObjectCaption> label;
    if (a[2].isObject()) label.emplace(a[2]);
    return Value(VANKOD(a[0].textOr(), a[1].textOr(), label ? &*label : nullptr, a[3].logicalOr(false),
                        a[4].logicalOr(false), optInt(a[5]), a[6].isText() ? a[6].textOr() : "kodtar"));
  });
  platform::registerFunction("KODNUM", 2, 4, 'N', false, [](const Args& a) {
    // Called by name, a missing code is reported unless the fourth argument is false.
    return Value(KODNUM(a[0].textOr(), a[1].textOr(), a[2].logicalOr(false), a[3].logicalOr(true)));
  });
  platform::registerFunction("KODMEGN", 2, 6, 'C', false, [](const Args& a) {
    // Any sixth argument other than NIL keeps the position, even a false one.
    return Value(KODMEGN(a[0].textOr(), a[1].textOr(), a[2].isNumber() ? std::optional<double>(a[2].num()) : std::nullopt,
                         optInt(a[3]), a[4].isText() ? a[4].textOr() : "kodtar", a.count() >= 6 && !a[5].isNil()));
  });
  platform::registerFunction("KODTOROL", 2, 2, 'N', false,
                             [](const Args& a) { return Value(KODTOROL(a[0].textOr(), a[1].textOr())); });
  // The minimum is 0, so a call with too few arguments reaches KODFELIR's own message.
  platform::registerFunction("KODFELIR", 0, 17, 'N', false, [](const Args& a) { return Value(KODFELIR(a)); });
}

}  // namespace kerno
