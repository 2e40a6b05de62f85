/*
 * Carries a list from the filter dialog to its output: each confirmed filter leads to one build,
 * for which the day orders are read by date and handed to a callback that fills the indexed work
 * table. The steps meet through the selected work area and the fixed aliases IGTORZS and WORK, so
 * a callback must mind which area it leaves selected. Closing drops every open table, which is why
 * each cycle opens its lookup tables anew.
 */
#include "app/orderlists/listparts.h"

#include "app/common/calendar.h"
#include "app/common/codelookup.h"
#include "app/common/printparams.h"
#include "app/common/siterange.h"
#include "app/common/textlistshow.h"
#include "app/groups/groupparts.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/wrkfile.h"
#include "proclib/textlist/document.h"

namespace dorvanw::orderlists {

namespace db = platform::db;
using platform::Value;

const char* const kNothingSelected = " A megadott szempontoknak egy tétel sem felel meg! ";

bool graphicLists() { return platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true); }

std::shared_ptr<kerno::MyPreview> startGraphicList(const std::string& title) {
  kerno::GralistArgs a;
  a.title = title;
  a.header = true;
  a.rule = false;
  a.footer = true;
  return kerno::GRALIST(a);
}

ListFonts makeListFonts(kerno::MyPreview& list) {
  const std::string font = platform::gui::nationalText(127);
  ListFonts f;
  f.small = list.font(platform::gui::nationalText(126));
  f.normal = list.font(font);
  f.bold = list.font(font + platform::gui::nationalText(108));
  return f;
}

bool createWorkTable(const std::vector<db::FieldSpec>& fields, const std::string& key) {
  const std::string path = kerno::WRKFIGEN("work", fields);
  if (path.empty()) return false;
  // Area 0 stands for a free work area, so the tables already open stay open.
  db::DBSELECTAREA(0);
  if (!db::DBUSEAREA(false, std::nullopt, path + ".dbf", "WORK", false)) return false;
  return db::DBCREATEINDEX(path + ".ntx", key);
}

// The tables are closed first because their files are erased next; a caller must reopen whatever
// it still needs.
void closeListTables() {
  db::DBCLOSEALL();
  groups::eraseWorkTables();
}

bool inRanges(const ListFilter& f, const std::string& site, const std::string& group) {
  return siteInRange(site, f.ttol, f.tig) && group >= f.cstol && group <= f.csig;
}

std::string periodLine(const ListFilter& f) {
  return "Időszak: " + platform::DTOC(f.kezd) + " - " + platform::DTOC(f.veg);
}

std::string siteRangeLine(const ListFilter& f) {
  return f.ttol == "  " ? std::string() : " Telep:   " + f.ttol + " - " + f.tig;
}

std::string groupRangeLine(const ListFilter& f) {
  return f.cstol == "   " ? std::string() : "Csoport:  " + f.cstol + " - " + f.csig;
}

// The early end relies on the date order: the first record past the period proves that no later
// one belongs to it. The bar's total is the whole table, so a period holding 50 of 2000 records
// stops at 50.
void forEachDayOrder(const ListFilter& f, kerno::CSIKBOX& bar, const std::string& title,
                     const std::function<void()>& take) {
  db::DBSELECTAREA("IGTORZS");
  db::DBSETORDER(2);
  db::DBGOTOP();
  bar.indul(static_cast<double>(db::RECCOUNT()), title);
  long read = 0;
  // The date order's key begins with the day's text, so a soft seek lands on the first
  // order of the period's first day that has one.
  db::DBSEEK(Value(platform::DTOC(f.kezd)), true);
  // The area is selected again before each skip because take may leave another one current, and
  // DBSKIP would then move that one.
  for (; !db::DBEOF(); db::DBSELECTAREA("IGTORZS"), db::DBSKIP(1)) {
    const platform::Date day = db::fieldGetByName("DAT").date();
    if (day > f.veg) break;
    bar.halad(static_cast<double>(++read));
    if (day >= f.kezd) take();
  }
}

bool gatherDayOrders(const ListFilter& f, const std::string& title, const std::function<void()>& take) {
  kerno::CSIKBOX bar;
  bar.create();
  forEachDayOrder(f, bar, title, take);
  bar.bezar();
  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  if (!db::DBEOF()) return true;
  kerno::HIBAUZ(kNothingSelected);
  return false;
}

// The comma keeps the codes apart: after 0012 and 0034 the text is "0012,0034,", so a third slot
// with 0012 is skipped, while 1200 is not found across the joint. fn must leave the orders' area
// selected, since the next slot is read from it.
void forEachOrderedMenu(const std::function<void(int slot, const std::string& menu)>& fn) {
  std::string seen;
  for (int i = 1; i <= 5; ++i) {
    const std::string menu = fieldText(("MENU" + std::to_string(i)).c_str());
    if (platform::ALLTRIM(menu).empty() || platform::contains(menu, seen)) continue;
    seen += menu + ",";
    fn(i, menu);
  }
}

void runListCycles(const std::string& title, const std::function<void(const ListFilter&)>& make) {
  // A true MENUTILT returns before the guard exists, so MENUIR is not called then; every later way
  // out runs the guard.
  if (shell::MENUTILT()) return;
  shell::ScopeExit end([] {
    closeListTables();
    shell::MENUIR();
  });
  ListFilter f;
  DATOLV(f.kezd, f.veg);
  while (true) {
    NYIT_EXTRA(Value(0), "telep", std::nullopt, std::nullopt, true);
    NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
    if (!askListFilter(f, title)) break;
    make(f);
    closeListTables();
  }
}

std::string fieldText(const char* name) { return db::fieldGetByName(name).textOr(); }
double fieldNumber(const char* name) { return db::fieldGetByName(name).numOr(0); }

TextListRun::TextListRun(const std::string& title, const std::vector<std::string>& header)
    : version_(platform::memvarGet("pub_ver").value_or(Value(std::string()))) {
  platform::setPub("pub_ver", Value(std::string()));
  LAPALL();
  doc_ = std::make_unique<kerno::DOCUMENT>();
  doc_->setheader(header);
  doc_->Title = title;
  doc_->HeaderWidth = 77;
}

TextListRun::~TextListRun() {
  // The document is destroyed while pub_ver is still empty; only then does the saved text return.
  doc_->Destroy();
  platform::setPub("pub_ver", version_);
}

void TextListRun::show() { showTextList(*doc_); }

}  // namespace dorvanw::orderlists
