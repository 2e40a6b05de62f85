#include "proclib/codetable/kodstore.h"

#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodfunc.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace kerno {

namespace db = platform::db;
using platform::Value;

namespace {

std::string field(const char* name) { return db::fieldGetByName(name).textOr(); }
double number(const char* name) { return db::fieldGetByName(name).numOr(0); }

void selectCodeTable() { db::DBSELECTAREA("kodtar"); }

// The filter goes back as it was held: the same predicate with its text.
void restoreFilter(const KodContext& ctx) {
  if (ctx.filterBlock.isNil() && ctx.filtkif.empty()) db::DBCLEARFILTER();
  else db::DBSETFILTER(ctx.filterBlock, ctx.filtkif);
}

Value itemRow(const KodContext& ctx, int decimals1, int decimals2) {
  Value row = Value::array();
  auto& r = row.items();
  r.push_back(Value(platform::PADR(field("KOD"), 10)));
  r.push_back(Value(platform::ALLTRIM(platform::LEFT(field("MEGN"), static_cast<long>(ctx.pmh)))));
  r.push_back(Value(platform::ALLTRIM(platform::LEFT(field("ROVMEGN"), static_cast<long>(ctx.prmh)))));
  r.push_back(Value(platform::ROUND(number("ERTEK"), decimals1)));
  r.push_back(Value(platform::ROUND(number("ERTEK2"), decimals2)));
  r.push_back(Value(db::fieldGetByName("FIX").logicalOr(false) ? "X" : " "));
  r.push_back(Value(db::RECNO()));
  r.push_back(Value(" "));
  r.push_back(Value(platform::ALLTRIM(field("EGYEB1"))));
  r.push_back(Value(platform::ALLTRIM(field("EGYEB2"))));
  r.push_back(Value(ctx.lAvult && db::fieldGetByName("ELAVULT").logicalOr(false)));
  return row;
}

Value placeholderItem() {
  return Value::array({Value("0"), Value(kEmptyItemName), Value(" "), Value(0), Value(0), Value(" "), Value(0),
                       Value("F"), Value(" "), Value(" "), Value(false)});
}

void writeItemFields(const KodContext& ctx, const Value& row) {
  KodItemEntry e;
  e.name = el(row, tet::Name).textOr();
  e.shortName = el(row, tet::Short).textOr();
  e.other1 = el(row, tet::Other1).textOr();
  e.other2 = el(row, tet::Other2).textOr();
  e.value1 = el(row, tet::Value1).numOr(0);
  e.value2 = el(row, tet::Value2).numOr(0);
  e.fixed = el(row, tet::Fixed).textOr() == "X";
  e.obsolete = el(row, tet::Obsolete).logicalOr(false);
  putItemFields(e, {ctx.pkh, ctx.pmh, ctx.prmh, ctx.pe1h, ctx.pe2h, ctx.perp, ctx.perp2}, ctx.lAvult);
}

// Locks a row of its own, marks it deleted and releases that row only.
void deleteRow(long recno) {
  db::DBGOTO(recno);
  REC_LOCK();
  db::DBDELETE();
  db::DBRUNLOCK(recno);
}

}  // namespace

Value& el(const Value& row, int n) { return row.items()[static_cast<std::size_t>(n - 1)]; }

int pictureDecimals(const std::string& picture) {
  const std::string p = platform::ALLTRIM(picture);
  const long at = platform::AT(".", p);
  return at == 0 ? 0 : static_cast<int>(platform::LEN(p)) - static_cast<int>(at);
}

void loadCaptions(KodContext& ctx) {
  ctx.vezer.items().clear();
  ctx.vezer.items().push_back(
      Value::array({Value(kodCategoryMark()), Value("Érték"), Value("Érték-2"), Value("Egyéb-1"), Value("Egyéb-2")}));
  const std::string dir = platform::memvarGet("pub_ut").value_or(Value()).textOr();
  if (!platform::sys::FILE(db::existingPath(dir + "kodtarv", ".dbf"))) return;
  const int previous = db::SELECT();
  NYIT(Value(0), "kodtarv", std::nullopt, std::nullopt, true);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    ctx.vezer.items().push_back(Value::array({Value(field("VALKOD")), Value(platform::ALLTRIM(field("ERTEK"))),
                                              Value(platform::ALLTRIM(field("ERTEK2"))),
                                              Value(platform::ALLTRIM(field("EGYEB1"))),
                                              Value(platform::ALLTRIM(field("EGYEB2")))}));
  }
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

void loadCategories(KodContext& ctx) {
  ctx.valkodtomb.items().clear();
  selectCodeTable();
  const std::string mark = kodCategoryMark();
  for (db::DBGOTOP(); !db::DBEOF() && field("VALKOD") == mark; db::DBSKIP(1)) {
    ctx.valkodtomb.items().push_back(Value::array({Value(field("KOD")), Value(field("MEGN")), Value(number("KH")),
                                                   Value(number("MH")),
                                                   Value(db::fieldGetByName("FIX").logicalOr(false) ? "X" : " "),
                                                   Value(db::RECNO())}));
  }
  if (ctx.valkodtomb.items().empty())
    ctx.valkodtomb.items().push_back(Value::array(
        {Value("0"), Value("Első eset (üres a kódtár)"), Value(1), Value(30), Value(" "), Value(0)}));
}

bool isPlaceholder(const Value& categoryRow) { return el(categoryRow, kat::Recno).numOr(0) == 0; }

bool pbeolvas(KodContext& ctx, const Value& categoryRow) {
  if (isPlaceholder(categoryRow)) return false;
  selectCodeTable();
  db::DBGOTO(static_cast<long>(el(categoryRow, kat::Recno).num()));
  ctx.pvalkod = platform::ALLTRIM(field("KOD"));
  ctx.pvmegn = platform::ALLTRIM(field("MEGN"));
  ctx.pkh = number("KH");
  ctx.pmh = number("MH");
  ctx.pfix = db::fieldGetByName("FIX").logicalOr(false);
  ctx.prmh = number("RMH");
  ctx.pe1h = number("E1H");
  ctx.pe2h = number("E2H");
  ctx.perp = field("ERP");
  ctx.perp2 = field("ERP2");
  ctx.vezerind = 1;
  const auto& rows = ctx.vezer.items();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (el(rows[i], 1).textOr() == ctx.pvalkod) {
      ctx.vezerind = static_cast<int>(i) + 1;
      break;
    }
  }
  return true;
}

bool loadCategoryItems(KodContext& ctx, const Value& categoryRow) {
  if (!pbeolvas(ctx, categoryRow)) return false;
  ctx.filterBlock = db::DBFILTERBLOCK();
  ctx.filtkif = db::DBFILTER();
  db::DBCLEARFILTER();
  if (!db::DBSEEK(Value(kodCategoryMark() + ctx.pvalkod)) || !REC_LOCK(0.1)) {
    restoreFilter(ctx);
    HIBAUZ("Ezzel a választókóddal már más dolgozik", "Hiba!");
    return false;
  }
  ctx.lockedCategory = db::RECNO();
  PROGRESSBE();
  ctx.tetel.items().clear();
  const int decimals1 = pictureDecimals(ctx.perp), decimals2 = pictureDecimals(ctx.perp2);
  db::DBSEEK(Value(ctx.pvalkod));
  for (; !db::DBEOF() && field("VALKOD") == ctx.pvalkod; db::DBSKIP(1))
    ctx.tetel.items().push_back(itemRow(ctx, decimals1, decimals2));
  if (ctx.tetel.items().empty()) ctx.tetel.items().push_back(placeholderItem());
  restoreFilter(ctx);
  PROGRESSKI();
  return true;
}

void writeBackItems(KodContext& ctx) {
  writeBackRows(ctx);
  releaseCategory(ctx);
}

void releaseCategory(KodContext& ctx) {
  selectCodeTable();
  if (ctx.lockedCategory != 0) db::DBRUNLOCK(ctx.lockedCategory);
  ctx.lockedCategory = 0;
}

void writeBackRows(const KodContext& ctx) {
  selectCodeTable();
  for (const Value& row : ctx.tetel.items()) {
    if (el(row, tet::Name).textOr() == kEmptyItemName) continue;
    const std::string state = el(row, tet::State).textOr();
    const long recno = static_cast<long>(el(row, tet::Recno).numOr(0));
    if (state == "T") {
      if (recno != 0) deleteRow(recno);
    } else if (state == "F") {
      ADD_REC(std::nullopt, true);
      db::fieldPutByName("VALKOD", Value(ctx.pvalkod));
      db::fieldPutByName("KOD", el(row, tet::Code));
      writeItemFields(ctx, row);
      db::DBRUNLOCK(db::RECNO());
    } else if (state == "M" && recno != 0) {
      db::DBGOTO(recno);
      REC_LOCK();
      writeItemFields(ctx, row);
      db::DBRUNLOCK(recno);
    }
  }
}

bool deleteCategory(KodContext& ctx, std::size_t index) {
  auto& rows = ctx.valkodtomb.items();
  if (index >= rows.size() || isPlaceholder(rows[index])) return false;
  const Value row = rows[index];
  const std::string code = el(row, kat::Code).textOr();
  if (!DONTES("Az összes " + platform::ALLTRIM(code) + " " + platform::ALLTRIM(el(row, kat::Name).textOr()) +
              " kód törlődik. Mehet?", std::nullopt, true))
    return false;
  selectCodeTable();
  if (db::DBSEEK(Value(kodCategoryMark() + code))) {
    deleteRow(db::RECNO());
    const std::string trimmed = platform::ALLTRIM(code);
    db::DBSEEK(Value(trimmed));
    while (!db::DBEOF() && field("VALKOD") == trimmed) {
      const long recno = db::RECNO();
      deleteRow(recno);
      db::DBGOTO(recno);
      db::DBSKIP(1);
    }
  }
  ctx.esemir.push_back("Kódtári kat.törlés : " + code);
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

}  // namespace kerno

namespace kerno {

namespace {

std::string itemText(const KodContext& ctx, const char* what, const Value& row) {
  return std::string(what) + ctx.pvalkod + "," + el(row, tet::Code).textOr();
}

Value& itemAt(KodContext& ctx, int ttpoz) { return ctx.tetel.items()[static_cast<std::size_t>(ttpoz - 1)]; }

}  // namespace

void putItemFields(const KodItemEntry& e, const KodItemShape& shape, bool lAvult) {
  db::fieldPutByName("KH", Value(shape.kh));
  db::fieldPutByName("MEGN", Value(e.name));
  db::fieldPutByName("MH", Value(shape.mh));
  db::fieldPutByName("ROVMEGN", Value(e.shortName));
  db::fieldPutByName("RMH", Value(shape.rmh));
  db::fieldPutByName("EGYEB1", Value(e.other1));
  db::fieldPutByName("E1H", Value(shape.e1h));
  db::fieldPutByName("EGYEB2", Value(e.other2));
  db::fieldPutByName("E2H", Value(shape.e2h));
  db::fieldPutByName("FIX", Value(e.fixed));
  db::fieldPutByName("ERTEK", Value(e.value1));
  db::fieldPutByName("ERP", Value(shape.erp));
  db::fieldPutByName("ERTEK2", Value(e.value2));
  db::fieldPutByName("ERP2", Value(shape.erp2));
  if (lAvult) db::fieldPutByName("ELAVULT", Value(e.obsolete));
  db::DBCOMMIT();
}

bool isPlaceholderItem(const Value& itemRow) {
  return el(itemRow, tet::Name).textOr() == kEmptyItemName && el(itemRow, tet::Recno).numOr(0) == 0 &&
         platform::ALLTRIM(el(itemRow, tet::Code).textOr()) == "0";
}

std::string checkItemCode(const KodContext& ctx, const std::string& code) {
  const std::string trimmed = platform::ALLTRIM(code);
  if (static_cast<double>(platform::LEN(trimmed)) != ctx.pkh) return "A kód mezőt végig ki kell tölteni!";
  for (const Value& row : ctx.tetel.items())
    if (platform::ALLTRIM(el(row, tet::Code).textOr()) == trimmed) return "Van már ilyen kód!";
  return {};
}

std::string checkItemName(const std::string& name) {
  return platform::ALLTRIM(name).empty() ? "A megnevezés mezőt ki kell tölteni!" : std::string();
}

int storeItem(KodContext& ctx, bool felv, int ttpoz, const KodItemEntry& entry) {
  auto& rows = ctx.tetel.items();
  if (felv) {
    const bool onPlaceholder = ttpoz >= 1 && ttpoz <= static_cast<int>(rows.size()) && isPlaceholderItem(itemAt(ctx, ttpoz));
    if (!onPlaceholder) {
      Value row = Value::array();
      row.items().resize(11);
      el(row, tet::Recno) = Value(0);
      el(row, tet::State) = Value("F");
      rows.push_back(row);
      ttpoz = static_cast<int>(rows.size());
    }
  } else if (el(itemAt(ctx, ttpoz), tet::State).textOr() != "F") {
    el(itemAt(ctx, ttpoz), tet::State) = Value("M");
  }
  const Value row = itemAt(ctx, ttpoz);
  el(row, tet::Code) = Value(entry.code);
  el(row, tet::Name) = Value(entry.name);
  el(row, tet::Short) = Value(entry.shortName);
  el(row, tet::Value1) = Value(entry.value1);
  el(row, tet::Value2) = Value(entry.value2);
  el(row, tet::Other1) = Value(entry.other1);
  el(row, tet::Other2) = Value(entry.other2);
  el(row, tet::Obsolete) = Value(entry.obsolete);
  el(row, tet::Fixed) = Value(entry.fixed ? "X" : " ");
  ctx.esemir.push_back(itemText(ctx, felv ? "Kódtár felvitel: " : "Kódtár módosítás: ", row));
  return ttpoz;
}

void markItemDeleted(KodContext& ctx, int ttpoz) {
  const Value row = itemAt(ctx, ttpoz);
  el(row, tet::State) = Value("T");
  ctx.esemir.push_back(itemText(ctx, "Kódtár törlés: ", row));
}

void undeleteItem(KodContext& ctx, int ttpoz) {
  const Value row = itemAt(ctx, ttpoz);
  el(row, tet::State) = Value(el(row, tet::Recno).numOr(0) == 0 ? "F" : "M");
  ctx.esemir.push_back(itemText(ctx, "Kódtár törlés vissza: ", row));
}

}  // namespace kerno

namespace kerno {

namespace {

long shortNameWidth() {
  const int area = db::SELECT();
  db::DBSELECTAREA("kodtar");
  long width = 0;
  const Value structure = db::DBSTRUCT();
  for (const Value& f : structure.items())
    if (platform::UPPER(platform::TRIM(el(f, 1).textOr())) == "ROVMEGN") width = static_cast<long>(el(f, 3).numOr(0));
  db::DBSELECTAREA(area);
  return width;
}

bool categoryExists(const std::string& code) {
  const int area = db::SELECT();
  db::DBSELECTAREA("kodtar");
  const long at = db::RECNO();
  const bool found = db::DBSEEK(Value(kodCategoryMark() + platform::ALLTRIM(code)));
  db::DBGOTO(at);
  db::DBSELECTAREA(area);
  return found;
}

}  // namespace

std::string checkCategoryField(KatField field, const KodCategoryEntry& e) {
  switch (field) {
    case KatField::Code:
      if (platform::LEN(platform::ALLTRIM(e.code)) != 2) return "A választókód mezőt végig ki kell tölteni!";
      if (categoryExists(e.code)) return "Van már ilyen választókód!";
      break;
    case KatField::Name:
      if (platform::ALLTRIM(e.name).empty()) return "A megnevezés mezőt ki kell tölteni!";
      break;
    case KatField::CodeLen:
      if (e.kh == 0) return "A kód hossza mezőt ki kell tölteni!";
      if (e.kh > 10) return "A kód hossza mező max. 10 lehet!";
      break;
    case KatField::NameLen:
      if (e.mh == 0) return "A megnevezés hossza mezőt ki kell tölteni!";
      if (e.mh > 60 || e.mh < 10) return "A megnevezés hossza mezőnek 10 és 60 közé kell esnie!";
      break;
    case KatField::ShortLen:
      if (const long limit = shortNameWidth(); e.rmh > static_cast<double>(limit) || e.rmh < 0)
        return "A rövid megn. hossza mezőnek 0 és " + platform::STR(static_cast<double>(limit), 3) +
               " közé kell esnie!";
      break;
    case KatField::Other1Len:
      if (e.e1h > 40 || e.e1h < 0) return "Az egyéb adat-1 hossza mezőnek 0 és 40 közé kell esnie!";
      break;
    case KatField::Other2Len:
      if (e.e2h > 40 || e.e2h < 0) return "Az egyéb adat-2 hossza mezőnek 0 és 40 közé kell esnie!";
      break;
  }
  return {};
}

std::string checkCategory(const KodCategoryEntry& e, bool isNew) {
  for (KatField f : {KatField::Code, KatField::Name, KatField::CodeLen, KatField::NameLen, KatField::ShortLen,
                     KatField::Other1Len, KatField::Other2Len}) {
    if (f == KatField::Code && !isNew) continue;
    if (std::string m = checkCategoryField(f, e); !m.empty()) return m;
  }
  return {};
}

int storeCategory(KodContext& ctx, bool isNew, int ttpoz, const KodCategoryEntry& e) {
  auto& rows = ctx.valkodtomb.items();
  if (!isNew && (ttpoz < 1 || ttpoz > static_cast<int>(rows.size()) || isPlaceholder(rows[std::size_t(ttpoz - 1)])))
    return 0;
  selectCodeTable();
  if (isNew) {
    ADD_REC();
    rows.push_back(Value::array({Value(), Value(), Value(), Value(), Value(), Value()}));
    ttpoz = static_cast<int>(rows.size());
  } else {
    db::DBGOTO(static_cast<long>(el(rows[std::size_t(ttpoz - 1)], kat::Recno).num()));
    REC_LOCK();
  }
  db::fieldPutByName("VALKOD", Value(kodCategoryMark()));
  if (isNew) db::fieldPutByName("KOD", Value(e.code));
  db::fieldPutByName("MEGN", Value(e.name));
  db::fieldPutByName("KH", Value(e.kh));
  db::fieldPutByName("MH", Value(e.mh));
  db::fieldPutByName("RMH", Value(e.rmh));
  db::fieldPutByName("E1H", Value(e.e1h));
  db::fieldPutByName("E2H", Value(e.e2h));
  db::fieldPutByName("ERP", Value(e.erp));
  db::fieldPutByName("ERP2", Value(e.erp2));
  db::fieldPutByName("FIX", Value(e.fixed));
  db::DBCOMMIT();
  const Value row = rows[std::size_t(ttpoz - 1)];
  el(row, kat::Code) = Value(field("KOD"));
  el(row, kat::Name) = Value(field("MEGN"));
  el(row, kat::CodeLen) = Value(number("KH"));
  el(row, kat::NameLen) = Value(number("MH"));
  el(row, kat::Fixed) = Value(db::fieldGetByName("FIX").logicalOr(false) ? "X" : " ");
  el(row, kat::Recno) = Value(db::RECNO());
  db::DBRUNLOCK(db::RECNO());
  ctx.esemir.push_back((isNew ? "Kódtári kat. felvitel: " : "Kódtári kat. módosítás: ") + el(row, kat::Code).textOr());
  return ttpoz;
}

}  // namespace kerno
