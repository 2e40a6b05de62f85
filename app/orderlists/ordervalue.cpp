// Kind 2 of the order summaries: per site, fee type, meal group, menu and payment mode the
// number of orders, the fee of one order and their value, with totals per group, fee type,
// site and the whole list. A row's value is its count times the fee of its first order.
#include "app/orderlists/lisossz.h"
#include "app/shell/lookups.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"
#include "proclib/textlist/document.h"

namespace dorvanw::orderlists {

namespace db = platform::db;
using platform::SPACE;
using platform::STR;
using platform::Value;

namespace {

std::string name(const char* alias, const std::string& code, const char* field) {
  return shell::JIXSEEK(alias, Value(code), field, std::nullopt, false).textOr();
}

const char* const kColumns =
    "Térítés típusa  Étkezőcsoport                  Menü       Fizetési mód     Darab              Érték";

// The orders of the period and the ranges into the work table; false (after the message)
// when there is none.
bool gather(const std::string& qfej, const ListFilter& f) {
  if (!createWorkTable({{"IKOD", 'C', 3, 0},
                        {"TPH", 'C', 2, 0},
                        {"DAT", 'D', 8, 0},
                        {"MENU1", 'C', 4, 0},
                        {"TFT1", 'N', 11, 2},
                        {"FKOD", 'C', 1, 0},
                        {"TKOD", 'C', 1, 0},
                        {"DARAB", 'N', 5, 0}},
                       "TPH+TKOD+IKOD+MENU1+FKOD"))
    return false;
  return gatherDayOrders(f, qfej + " %", [&] {
    const std::string site = fieldText("TPH"), group = fieldText("IKOD");
    if (!inRanges(f, site, group)) return;
    // The payment mode is the person's as it stands now; a person without a record has none.
    shell::JIXSEEK("atorzs", db::fieldGetByName("KOD"), "Found()");
    const std::string mode = db::fieldGetByName("ATORZS->FKOD").textOr();
    const std::string feeType = fieldText("TMOD");
    const Value day = db::fieldGetByName("DAT");
    forEachOrderedMenu([&](int slot, const std::string& menu) {
      const double fee = fieldNumber(("TFT" + std::to_string(slot)).c_str());
      db::DBSELECTAREA("WORK");
      if (!shell::seekKey(Value(site + feeType + group + menu + mode))) {
        kerno::ADD_REC();
        db::fieldPutByName("IKOD", Value(group));
        db::fieldPutByName("TPH", Value(site));
        db::fieldPutByName("DAT", day);
        db::fieldPutByName("MENU1", Value(menu));
        db::fieldPutByName("DARAB", Value(1));
        db::fieldPutByName("FKOD", Value(mode));
        db::fieldPutByName("TKOD", Value(feeType));
        db::fieldPutByName("TFT1", Value(fee));
      } else {
        kerno::REC_LOCK();
        db::fieldPutByName("DARAB", Value(fieldNumber("DARAB") + 1));
      }
      db::DBSELECTAREA("IGTORZS");
    });
  });
}

std::string totalLine(int lead, const char* label, double count, double value) {
  return SPACE(lead) + label + STR(count, 7) + SPACE(8) + STR(value, 11, 2);
}

}  // namespace

void orderValueSummary(const std::string& qfej, const ListFilter& f) {
  if (!gather(qfej, f)) return;
  SummaryOutput out;
  const std::string condOn = platform::pub<std::string>("p_condbe"), condOff = platform::pub<std::string>("p_condki");
  // The site and group ranges the list was limited to stand under the period.
  if (!out.start(qfej, {qfej, periodLine(f), siteRangeLine(f), groupRangeLine(f)}, {kColumns}, "8.Courier New",
                 condOn))
    return;
  if (out.graphic()) out.fsorcb = out.obi->font(std::string("11.Courier New Bold"));

  db::DBSELECTAREA("WORK");
  std::string brk = fieldText("TPH") + fieldText("TKOD") + fieldText("IKOD");
  double i_db = 0, f_db = 0, t_db = 0, m_db = 0, i_er = 0, f_er = 0, t_er = 0, m_er = 0;
  int sorok = 0;
  bool feeTypeName = true, newSite = true, tcb = false;
  while (!db::DBEOF()) {
    if (newSite) {
      const std::string siteLine =
          "Telep: " + shell::JIXSEEK("telep", db::fieldGetByName("TPH"), "NEV").textOr();
      if (out.graphic()) {
        out.obi->fejlec(out.fejt, 250);
        out.obi->print(siteLine, std::nullopt, std::nullopt, out.fsorcb);
        tcb = true;
      } else {
        // The site line prints at normal width between the condensed lines.
        out.text->doc().addline(" " + condOff + siteLine + condOn);
      }
      newSite = false;
    }
    const double count = fieldNumber("DARAB"), fee = fieldNumber("TFT1");
    const double ossz = count * fee;
    const std::string line = (feeTypeName ? name("terites", fieldText("TKOD"), "SESZOV") : SPACE(15)) + " " +
                             platform::LEFT(name("igenylo", fieldText("IKOD"), "NEV"), 24) + " " +
                             platform::LEFT(name("menu", fieldText("MENU1"), "NEV"), 16) + " " +
                             name("fizmod", fieldText("FKOD"), "SESZOV") + STR(count, 7) + STR(fee, 8, 2) +
                             STR(ossz, 11, 2);
    feeTypeName = false;
    if (out.detail(line, tcb)) tcb = false;
    ++sorok;
    i_db += count, f_db += count, t_db += count, m_db += count;
    i_er += ossz, f_er += ossz, t_er += ossz, m_er += ossz;
    db::DBSELECTAREA("WORK");
    db::DBSKIP(1);
    const bool end = db::DBEOF();
    const std::string next = fieldText("TPH") + fieldText("TKOD") + fieldText("IKOD");
    if (end || next != brk) {
      if (sorok > 1) out.plain(totalLine(62, "* Összesen:", i_db, i_er));
      sorok = 0;
      i_db = i_er = 0;
      if (end || next.substr(0, 3) != brk.substr(0, 3)) {
        out.plain(totalLine(61, "** Összesen:", f_db, f_er));
        feeTypeName = true;
        f_db = f_er = 0;
        std::string closing = " ";
        if (end || next.substr(0, 2) != brk.substr(0, 2)) {
          closing = totalLine(60, "*** Összesen:", t_db, t_er);
          t_db = t_er = 0;
          newSite = true;
        }
        out.plain(closing);
      }
      brk = next;
    }
    db::DBSELECTAREA("WORK");
  }
  out.plain(totalLine(59, "**** Összesen:", m_db, m_er));
  out.finish();
}

}  // namespace dorvanw::orderlists
