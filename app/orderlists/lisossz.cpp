/*
 * Adds up the day orders of a filtered period in a work table and prints them on the graphic page
 * or in a character document. gather keeps one WORK record per index key, so the print routines
 * can walk the table in key order and close totals when the key changes. They send their lines
 * through SummaryOutput, which hides the kind of output; start must succeed before a line is
 * printed, and finish comes last. Field reads depend on the work area selected at the moment, so
 * the code selects WORK or IGTORZS again after steps that leave it.
 */
#include "app/orderlists/lisossz.h"

#include <array>

#include "app/common/calendar.h"
#include "app/common/codelookup.h"
#include "app/orderlists/szurok2.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/textlist/document.h"

namespace dorvanw::orderlists {

namespace db = platform::db;
using platform::PADC;
using platform::SPACE;
using platform::STR;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

// ---------------------------------------------------------------- output

bool SummaryOutput::startGraphic(const std::string& title, const std::string& fixedFont) {
  obi = startGraphicList(title);
  if (!obi) return false;
  const ListFonts fonts = makeListFonts(*obi);
  fsorm = fonts.normal;
  fsormb = fonts.bold;
  fsorc = obi->font(fixedFont);
  return true;
}

bool SummaryOutput::start(const std::string& qfej, const std::vector<std::string>& titleLines,
                          const std::vector<std::string>& columns, const std::string& fixedFont,
                          const std::string& textLead) {
  if (graphicLists()) {
    if (!startGraphic(qfej, fixedFont)) return false;
    for (std::size_t i = 0; i < titleLines.size(); ++i) fejt.push_back(centred(titleLines[i], i == 0));
    fejt.push_back({false, {{" ", 0}}});
    for (const std::string& c : columns) fejt.push_back({false, {{c, 0, fsorc}}});
    fejt.push_back(Row::Rule());
    return true;
  }
  std::vector<std::string> header;
  for (const std::string& t : titleLines) header.push_back(PADC(t, 77));
  header.push_back(" ");
  for (const std::string& c : columns) header.push_back(textLead + c);
  text = std::make_unique<TextListRun>(qfej, header);
  return true;
}

Row SummaryOutput::centred(const std::string& text, bool bold) const {
  return {false, {{text, 0, bold ? fsormb : fsorm, 200}}};
}

void SummaryOutput::plain(const std::string& line) {
  if (graphic()) obi->eprint(line);
  else text->doc().addline(line);
}

bool SummaryOutput::detail(const std::string& line, bool resetFont) {
  if (!graphic()) {
    text->doc().addline(line);
    return false;
  }
  // fejlec has to stand first: with resetFont in front, a true value would skip the page test for
  // that row.
  if (obi->fejlec(fejt, 250) || resetFont) {
    obi->print(line, std::nullopt, std::nullopt, fsorc);
    return true;
  }
  obi->eprint(line);
  return false;
}

void SummaryOutput::finish() {
  if (graphic()) kerno::GRALISTVEG(obi, 0);
  else text->show();
}

namespace {

std::string name(const char* alias, const std::string& code, const char* field) {
  return shell::JIXSEEK(alias, Value(code), field, std::nullopt, false).textOr();
}
std::string groupName(const std::string& code) { return name("igenylo", code, "NEV"); }
std::string siteName(const std::string& code) { return name("telep", code, "NEV"); }
std::string menuName(const std::string& code) { return name("menu", code, "NEV"); }
std::string feeTypeName(const std::string& code) { return name("terites", code, "SESZOV"); }

// In the order of MENU1 to MENU5: element j counts slot j + 1. printByFeeType puts the fee in
// front, so there the same slot is summed in element j + 1.
const char* const kSlotFields[5] = {"RDB", "TDB", "EDB", "UDB", "VDB"};

// The day orders of the ranges into the work table of kind 1 or 3; false (after the
// message) when none is selected.
bool gather(int tipus, const std::string& qfej, const ListFilter& f) {
  const bool byDay = tipus == 1;
  // The index expressions must join the same fields in the same order as the seek key built below.
  // DTOS writes year, month, day, so the days of a group come out in date order.
  const bool ok = byDay ? createWorkTable({{"IKOD", 'C', 3, 0},
                                           {"TPH", 'C', 2, 0},
                                           {"DAT", 'D', 8, 0},
                                           {"MENU1", 'C', 4, 0},
                                           {"DARAB", 'N', 5, 0}},
                                          "TPH+IKOD+dtos(DAT)+MENU1")
                        : createWorkTable({{"TPH", 'C', 2, 0},
                                           {"IKOD", 'C', 3, 0},
                                           {"TKOD", 'C', 1, 0},
                                           {"OFT", 'N', 11, 2},
                                           {"RDB", 'N', 5, 0},
                                           {"TDB", 'N', 5, 0},
                                           {"EDB", 'N', 5, 0},
                                           {"UDB", 'N', 5, 0},
                                           {"VDB", 'N', 5, 0}},
                                          "TPH+IKOD+TKOD");
  if (!ok) return false;
  return gatherDayOrders(f, qfej + " %", [&] {
    const std::string site = fieldText("TPH"), group = fieldText("IKOD");
    if (!inRanges(f, site, group)) return;
    const Value day = db::fieldGetByName("DAT");
    const std::string feeType = fieldText("TMOD");
    std::array<std::string, 5> menus;
    for (int j = 1; j <= 5; ++j) menus[static_cast<std::size_t>(j - 1)] = fieldText(("MENU" + std::to_string(j)).c_str());
    forEachOrderedMenu([&](int slot, const std::string& menu) {
      // Read before WORK is selected, because the TFT fields belong to the day order.
      const double fee = fieldNumber(("TFT" + std::to_string(slot)).c_str());
      // Kind 3 gives a portion to every slot of the day that holds this menu.
      std::array<double, 5> ttdb{};
      // With menu A in slots 1 and 3, the call for A sets {1, 0, 1, 0, 0}; blank slots count
      // nothing.
      for (std::size_t j = 0; j < 5; ++j)
        if (!platform::ALLTRIM(menus[j]).empty() && menus[j] == menu) ttdb[j] = 1;
      db::DBSELECTAREA("WORK");
      const std::string key = byDay ? site + group + platform::DTOS(day.date()) + menu : site + group + feeType;
      // The first order of a key creates the record, later ones add to it: two orders of one group
      // for the same day and menu leave one kind 1 record with DARAB 2.
      if (!shell::seekKey(Value(key))) {
        kerno::ADD_REC();
        db::fieldPutByName("IKOD", Value(group));
        db::fieldPutByName("TPH", Value(site));
        if (byDay) {
          db::fieldPutByName("DAT", day);
          db::fieldPutByName("MENU1", Value(menu));
          db::fieldPutByName("DARAB", Value(1));
        } else {
          db::fieldPutByName("TKOD", Value(feeType));
          db::fieldPutByName("OFT", Value(fee));
          for (std::size_t j = 0; j < 5; ++j) db::fieldPutByName(kSlotFields[j], Value(ttdb[j]));
        }
      } else {
        kerno::REC_LOCK();
        if (byDay) {
          db::fieldPutByName("DARAB", Value(fieldNumber("DARAB") + 1));
        } else {
          db::fieldPutByName("OFT", Value(fieldNumber("OFT") + fee));
          for (std::size_t j = 0; j < 5; ++j)
            db::fieldPutByName(kSlotFields[j], Value(fieldNumber(kSlotFields[j]) + ttdb[j]));
        }
      }
      // The next slot's fee is read from the day order again, so its area must be current when the
      // callback returns.
      db::DBSELECTAREA("IGTORZS");
    });
  });
}

// The four title lines: the list's title, the period, the site and the group ranges.
std::vector<std::string> titles(const std::string& qfej, const ListFilter& f) {
  return {qfej, periodLine(f), siteRangeLine(f), groupRangeLine(f)};
}

// Kind 1: persons per site, group, day and menu.
void printByDay(const std::string& qfej, const ListFilter& f) {
  // Expects WORK to be selected and to stand on its first record: the site name is read before the
  // select below, and the loop starts from the current record.
  SummaryOutput out;
  const std::string columns = "       Étkezőcsoport                        Dátum   Menü      Darab";
  const std::string siteLine = "Telep: " + platform::ALLTRIM(siteName(fieldText("TPH")));
  // The site stands under the column heading: the heading's last line (its seventh in text).
  const bool graphic = graphicLists();
  std::vector<std::string> heads{columns};
  if (!graphic) heads.push_back(siteLine);
  if (!out.start(qfej, titles(qfej, f), heads, "10.Courier New")) return;
  // Appended after start has added the rule, so this is the last row of fejt; the site change
  // below relies on that when it rewrites fejt.back().
  if (graphic) out.fejt.push_back({false, {{siteLine, 0, out.fsorm}}});
  std::vector<std::string> textHeader;
  for (const std::string& t : titles(qfej, f)) textHeader.push_back(PADC(t, 77));
  textHeader.push_back(" ");
  textHeader.push_back(columns);
  textHeader.push_back(siteLine);
  // Each row feeds all three: i_db is the group total, t_db the site total, m_db the list total.
  double i_db = 0, t_db = 0, m_db = 0;
  bool groupStart = true, fontReset = true;
  db::DBSELECTAREA("WORK");
  std::string brk = fieldText("TPH") + fieldText("IKOD");
  while (!db::DBEOF()) {
    // The label takes 7 characters, so a name of 30 matches the 37 blanks of the other rows. With
    // a ten-character date a row is 37 + 3 + 10 + 2 + 20 + 8 = 80 wide, and the total lines end
    // there too: 56 + 14 + 10.
    const std::string lead =
        groupStart ? " Csop: " + groupName(fieldText("IKOD")) : SPACE(37);
    const std::string row = lead + SPACE(3) + platform::DTOC(db::fieldGetByName("DAT").date()) + "  " +
                            platform::LEFT(menuName(fieldText("MENU1")), 20) + STR(fieldNumber("DARAB"), 8);
    // In the document detail returns false and the first row of a group clears groupStart. On the
    // page the first row of a site resets the font and returns true; the flip then turns
    // groupStart from true to false as well.
    if (out.detail(row, fontReset)) {
      fontReset = false;
      // A row that opens a page inside a group lets the next one show the group again.
      groupStart = !groupStart;
    } else {
      groupStart = false;
    }
    const double n = fieldNumber("DARAB");
    i_db += n;
    t_db += n;
    m_db += n;
    db::DBSELECTAREA("WORK");
    db::DBSKIP(1);
    // The key is compared after the skip, so totals close behind a group's last row. At the end of
    // the table there is no key left to compare, and end closes both group and site.
    const bool end = db::DBEOF();
    if (end || fieldText("TPH") + fieldText("IKOD") != brk) {
      out.plain(SPACE(56) + "  * Összesen: " + STR(i_db, 10));
      groupStart = true;
      i_db = 0;
      if (end || fieldText("TPH") != brk.substr(0, 2)) {
        out.plain(SPACE(56) + " ** Összesen: " + STR(t_db, 10));
        // Names the site that follows, for the headings of later pages; at the end of the table
        // the label stays bare.
        const std::string yy = "Telep: " + (end ? std::string() : platform::ALLTRIM(siteName(fieldText("TPH"))));
        if (out.graphic()) {
          out.fejt.back().cells[0].text = yy;
        } else {
          textHeader[6] = yy;
          out.text->doc().setheader(textHeader);
        }
        t_db = 0;
        if (!end) {
          if (out.graphic()) {
            // This line is printed in the normal font, so the next row has to set the column font
            // again.
            out.obi->print(yy, std::nullopt, std::nullopt, out.fsorm);
            fontReset = true;
          } else {
            out.text->doc().addline(yy);
          }
        }
      }
      db::DBSELECTAREA("WORK");
      brk = fieldText("TPH") + fieldText("IKOD");
    }
  }
  out.plain(SPACE(56) + "*** Összesen: " + STR(m_db, 10));
  out.finish();
}

// Fee 11 wide with two decimals, portions 7 each; the detail rows use the same widths, which keeps
// totals under their columns.
std::string amounts(const std::array<double, 6>& a) {
  std::string s = STR(a[0], 11, 2);
  for (std::size_t k = 1; k < 6; ++k) s += STR(a[k], 7);
  return s;
}

// Clears the source after adding, so the lower level restarts at zero and nothing is carried up
// twice.
void addInto(std::array<double, 6>& to, std::array<double, 6>& from) {
  for (std::size_t k = 0; k < 6; ++k) to[k] += from[k];
  from = {};
}

// Kind 3: fees and portions per site, group and fee type.
void printByFeeType(const std::string& qfej, const ListFilter& f) {
  SummaryOutput out;
  const std::vector<std::string> columns{
      "                                       REGGELI TÍZÓRAI  EBÉD UZSONNA VACSORA",
      "               Térítés fajta     forint   adag   adag   adag   adag   adag"};
  if (!out.start(qfej, titles(qfej, f), columns, "10.Courier New")) return;
  // Sums of group, site and whole list: element 0 is the fee, 1 to 5 the slots. Rows are added to
  // idb alone; the other two are filled by the closing steps.
  std::array<double, 6> idb{}, xdb{}, mdb{};
  db::DBSELECTAREA("WORK");
  std::string brk = fieldText("TPH") + fieldText("IKOD");
  std::string mignev = platform::LEFT(groupName(fieldText("IKOD")), 25);
  std::string mtpnev = siteName(fieldText("TPH")) + SPACE(10);
  // Both closing steps print the name held since the last break, so a name may be replaced after
  // the call, not before. closeGroup must run before closeSite, or the site total would lack its
  // last group.
  auto closeGroup = [&] {
    out.plain(" * " + mignev + amounts(idb));
    addInto(xdb, idb);
  };
  auto closeSite = [&] {
    out.plain("** " + mtpnev + amounts(xdb));
    addInto(mdb, xdb);
  };
  for (; !db::DBEOF(); db::DBSELECTAREA("WORK"), db::DBSKIP(1)) {
    const std::string site = fieldText("TPH");
    if (site + fieldText("IKOD") != brk) {
      closeGroup();
      mignev = platform::LEFT(groupName(fieldText("IKOD")), 25);
      if (brk.substr(0, 2) != site) {
        closeSite();
        mtpnev = siteName(site) + SPACE(10);
      }
      if (out.graphic()) out.obi->lf();
      else out.text->doc().addline(" ");
      db::DBSELECTAREA("WORK");
      brk = site + fieldText("IKOD");
    }
    std::string row = SPACE(13) + feeTypeName(fieldText("TKOD")) + STR(fieldNumber("OFT"), 11, 2);
    for (const char* slot : kSlotFields) row += STR(fieldNumber(slot), 7);
    out.detail(row);
    idb[0] += fieldNumber("OFT");
    for (std::size_t k = 0; k < 5; ++k) idb[k + 1] += fieldNumber(kSlotFields[k]);
  }
  closeGroup();
  closeSite();
  out.plain("*** Mindösszesen            " + amounts(mdb));
  out.finish();
}

}  // namespace

void LIS_OSSZ(int tipus, const std::string& qfej) {
  runListCycles(qfej, [&](const ListFilter& f) {
    NYIT_EXTRA(Value(0), "MENU", std::nullopt, std::nullopt, true);
    for (const char* table : {"terites", "fizmod", "atorzs", "igtorzs"})
      kerno::NYIT(Value(0), table, std::nullopt, std::nullopt, true);
    db::DBSELECTAREA("ATORZS");
    db::DBSETORDER(3);
    // Kinds other than 1 and 3 bypass gather, whose work table has just these two layouts.
    if (tipus != 1 && tipus != 3) orderValueSummary(qfej, f);
    else if (gather(tipus, qfej, f)) {
      if (tipus == 1) printByDay(qfej, f);
      else printByFeeType(qfej, f);
    }
  });
}

}  // namespace dorvanw::orderlists
