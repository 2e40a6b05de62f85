#include "app/common/printparams.h"

#include <algorithm>

#include "proclib/msgbox/myconfirmbox.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/print/printer.h"
#include "platform/sys/ini.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/dates.h"
#include "proclib/table/nyit.h"

namespace dorvanw {

namespace db = platform::db;
using platform::Value;

namespace {

bool startsWithI(const std::string& value) { return platform::ALLTRIM(value).rfind("I", 0) == 0; }

// Reads the leading number, so "12 x" gives 12; text without one, or empty, gives 0. A setting
// with an unreadable value is thus 0, while one without a row has no value.
double number(const std::string& value) {
  try {
    return std::stod(platform::ALLTRIM(value));
  } catch (const std::exception&) {
    return 0;
  }
}

// The paper only: no printer is made for the question (making one asks the printing system
// for its default queue once more).
std::pair<double, double> printerPaper(const std::string& name) {
  const auto paper = platform::print::printerPaper(name);
  if (!paper) return {0, 0};
  return {paper->width, paper->height};
}

// Returns a reference, so that setPaperQuery can exchange the query in place.
PaperQuery& paperQuery() {
  static PaperQuery query = printerPaper;
  return query;
}

// The one-value input dialog in force (none installed: cancelled).
Value askValue(const kerno::ValueInputRequest& request) {
  // The installed dialog is learned only by replacing it, so it is put back at once; without the
  // second call later questions would find none.
  kerno::ValueInput input = kerno::setValueInput({});
  kerno::setValueInput(input);
  return input ? input(request) : Value();
}

Value askCount(const std::string& text, const std::string& label, double start, double least,
               const Value& owner) {
  kerno::ValueInputRequest r;
  r.text = text;
  r.label = label;
  // A stored default below the least (a new installation keeps 0 copies) offers the least.
  r.value = Value(std::max(start, least));
  r.picture = "@K 99";
  r.length = 2;
  // A refused number is told, with the numbers the field takes, not only kept in the field.
  r.ownErrorMessage = true;
  r.errorText = "Helytelen adatbevitel! Megadható: " + std::to_string(static_cast<int>(least)) + " - 99";
  // The check accepts either the control or its bare value. Anything that is not a number counts
  // as 0, which is refused whenever least is above 0.
  r.valid = Value::block([least](const platform::Args& a) {
    const Value v = a[0].isObject() ? a[0].object()->send("GetData") : a[0];
    return Value(v.numOr(0) >= least);
  });
  (void)owner;  // the dialog layer centres the input over the active dialog
  return askValue(r);
}

}  // namespace

InvoicePrintSettings FIXMEM() {
  InvoicePrintSettings s;
  kerno::NYIT(Value(0), "fixmem");
  // When a setting has several rows, the last one read wins.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    const std::string name = db::fieldGetByName("ANEV").textOr();
    const std::string value = db::fieldGetByName("AERT").textOr();
    // None of the tested names begins another, so their order does not matter; a new name that
    // extends an existing one would have to be tested before it.
    auto is = [&](const char* setting) { return name.rfind(setting, 0) == 0; };
    if (is("F_SZKEP")) s.pub_szkep = platform::ALLTRIM(value);
    else if (is("F_SZFM")) s.pub_szfm = number(value);
    else if (is("F_SZAM")) s.pub_szam = number(value);
    else if (is("F_SZPN")) s.pub_szpn = startsWithI(value);
    else if (is("F_SZPA")) s.pub_szpa = startsWithI(value);
    else if (is("F_SZVAZ")) s.pub_szvaz = startsWithI(value);
    else if (is("F_PLDSZ")) s.pub_pldsz = number(value);
    else if (is("F_MASSZ")) s.pub_massz = number(value);
    else if (is("F_MTIZ")) s.pub_mtiz = number(value);
    else if (is("F_ETIZ")) s.pub_etiz = number(value);
    else if (is("F_FTBL")) s.pub_ftbl = startsWithI(value);
    else if (is("F_DEVBL")) s.pub_devbl = true;
    else if (is("F_VTEP")) s.pub_vtep = platform::ALLTRIM(value);
  }
  db::DBCLOSEAREA();
  return s;
}

void PLD_BE(int least, const Value& owner, int& xpld_sz, int& xmas_sz, double pub_pldsz, double pub_massz) {
  const Value copies = askCount("Kérem a példányszámot megadni", "Példányszám:", pub_pldsz, least, owner);
  if (!copies.isNumber()) {
    xpld_sz = 0;
    return;
  }
  xpld_sz = static_cast<int>(copies.num());
  // With least 0 a typed 0 also ends here, and the caller sees the same 0 as after a cancel.
  if (xpld_sz != 1) return;
  // The least is 1, so the default pub_massz of 0 is offered as 1.
  const Value duplicates = askCount("Kérem a másolatszámot megadni", "Másolatszám:", pub_massz, 1, owner);
  if (!duplicates.isNumber()) {
    xpld_sz = 0;
    return;
  }
  xmas_sz = static_cast<int>(duplicates.num());
}

void LAPALL(const std::string& orientation, const Value& owner) {
  // A pub_graflist that is present but not a logical counts as graphic; a missing one lets the
  // check go on.
  if (auto graphic = platform::memvarGet("pub_graflist"); graphic && graphic->logicalOr(true)) return;
  std::string printer;
  // Without a readable settings file the name stays empty, and the query is asked with "".
  if (auto ini = platform::memvarGet("inifi"); ini && ini->isText()) {
    platform::sys::IniFile file;
    if (file.load(ini->text())) printer = file.value("Printer", "DefaultPrinter");
  }
  const auto [width, height] = paperQuery()(printer);
  // Paper the query cannot tell comes back as 0 by 0 and counts as portrait, so a landscape list
  // warns and a portrait list does not.
  const bool landscape = width > height;
  std::string text;
  if (orientation != "F" && landscape) {
    text = "Az alapnyomtató (" + printer + ") jelenleg \"Fekvő\" lapra van állítva!\r" +
           "A kiválasztott listát pedig \"Álló\" lapra célszerű nyomtatni.";
  } else if (orientation == "F" && !landscape) {
    text = "Az alapnyomtató (" + printer + ") jelenleg \"Álló\" lapra van állítva!\r" +
           "A kiválasztott listát pedig csak \"Fekvő\" lapra fér el.";
  }
  if (text.empty()) return;
  kerno::MYCONFIRMBOX(owner, Value(text), Value("Figyelem!"), Value(0), Value(48));
}

PaperQuery setPaperQuery(PaperQuery query) {
  if (!query) query = printerPaper;
  // After the swap query holds the former one, which the caller can pass back to restore it; an
  // empty query brings back the built-in one.
  std::swap(paperQuery(), query);
  return query;
}

}  // namespace dorvanw
