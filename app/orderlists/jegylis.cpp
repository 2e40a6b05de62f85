/*
 * Turns the day orders of a period into meal tickets in two passes. gather writes one WORK record
 * for each ordered menu, and the index of WORK gives the printing order. JEGYLIS then walks WORK,
 * and TicketPages draws each record, opening a new page when the person changes or the grid is
 * full. The selected work area is shared state: the passes move between tables, so their loops
 * select their own table again before each skip.
 */
#include "app/orderlists/jegylis.h"

#include "app/groups/groupparts.h"
#include "app/orderlists/listparts.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/reclock.h"

namespace dorvanw::orderlists {

namespace db = platform::db;
using platform::Date;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

constexpr double kWidth = 1950;   // three columns of 650
constexpr double kColumn = 650;
constexpr int kRows = 8;

// Gathers the tickets of the mode into the work table from the first day of the period
// that has orders; false (after its message) when there is nothing to print.
bool gather(int mode, const UrlapContext& ctx) {
  const Date kezd = ctx.period.kezd, veg = ctx.period.veg;
  db::DBSELECTAREA("IGTORZS");
  db::DBSETORDER(2);
  bool any = false;
  // Each day is sought by itself, because a seek hits only a day that has orders. With a period
  // from the 1st to the 5th and the first orders on the 3rd, two seeks miss and the third leaves
  // the table on the first order of the 3rd. An empty start date skips the loop and ends in the
  // message below.
  for (Date day = kezd; !kezd.isEmpty() && day <= veg && !any; day = day.plusDays(1))
    any = db::DBSEEK(Value(platform::DTOC(day)));
  if (!any) {
    kerno::HIBAUZ(" A megadott dátumra nincs igénylés! ");
    return false;
  }
  // The place is kept as a record number, since other tables are used before the walk begins;
  // DBGOTO below returns to it.
  const long first = db::RECNO();
  if (!createWorkTable({{"KOD", 'C', 5, 0},
                        {"NEV", 'C', 30, 0},
                        {"IKOD", 'C', 3, 0},
                        {"TPH", 'C', 2, 0},
                        {"DAT", 'D', 8, 0},
                        {"MENUTIP", 'C', 1, 0},
                        {"MENUNEV", 'C', 10, 0}},
                       "tph+ikod+Upper(nev)+Dtoc( dat)+menutip"))
    return false;
  db::DBSELECTAREA("IGTORZS");
  // The step selects IGTORZS before it skips, because the body can end with WORK selected and the
  // skip would then move there. The rows come in date order, so the first one after veg ends the
  // walk.
  for (db::DBGOTO(first); !db::DBEOF(); db::DBSELECTAREA("IGTORZS"), db::DBSKIP(1)) {
    if (db::fieldGetByName("DAT").date() > veg) break;
    const std::string person = fieldText("KOD"), group = fieldText("IKOD");
    // In mode 11 the group is looked for together with its comma, so the list in ctx.mikod needs a
    // comma after its last code too.
    const bool taken = mode == 11   ? fieldText("TPH") == ctx.mtelep && platform::contains(group + ",", ctx.mikod)
                       : mode == 12 ? group == ctx.kulcs
                                    : person == ctx.kulcs;
    if (!taken) continue;
    const Value name = shell::JIXSEEK("atorzs", Value(person), "NEV", 3, false);
    // Site and day are read while IGTORZS is selected. Inside the slot loop WORK becomes the
    // selected area, and the same field names would then read the new record.
    const Value site = db::fieldGetByName("TPH"), day = db::fieldGetByName("DAT");
    for (int slot = 1; slot <= 5; ++slot) {
      db::DBSELECTAREA("IGTORZS");
      const std::string menu = fieldText(("MENU" + std::to_string(slot)).c_str());
      if (platform::ALLTRIM(menu).empty()) continue;
      // A menu the menu table lacks still gives a ticket, without a name.
      const std::string menuName = platform::LEFT(shell::JIXSEEK("menu", Value(menu), "NEV", 1, false).textOr(), 10);
      db::DBSELECTAREA("WORK");
      kerno::ADD_REC();
      db::fieldPutByName("KOD", Value(person));
      db::fieldPutByName("NEV", name);
      db::fieldPutByName("IKOD", Value(group));
      db::fieldPutByName("TPH", site);
      db::fieldPutByName("DAT", day);
      db::fieldPutByName("MENUTIP", Value(std::to_string(slot)));
      db::fieldPutByName("MENUNEV", Value(menuName));
    }
  }
  db::DBSELECTAREA("WORK");
  // Besides the test for an empty table, this sets the starting point of the loop in JEGYLIS,
  // which does not go to the top itself.
  db::DBGOTOP();
  if (db::DBEOF()) {
    kerno::HIBAUZ(kNothingSelected);
    db::DBCLOSEAREA();
    return false;
  }
  return true;
}

// The drawing of the tickets, one page after the other.
class TicketPages {
 public:
  // The context is kept by reference and must outlive the object. Only qfej2 is copied, because
  // startPage writes the group heading into it.
  TicketPages(int mode, const UrlapContext& ctx, const std::shared_ptr<kerno::MyPreview>& list)
      : mode_(mode), ctx_(ctx), qfej2_(ctx.qfej2), obi_(list) {
    const ListFonts fonts = makeListFonts(*obi_);
    fsorm_ = fonts.normal;
    fsormb_ = fonts.bold;
    fsorms_ = obi_->font(std::string("10.Times New Roman"));
    fsormm_ = obi_->font(std::string("13.Times New Roman Bold"));
    fsorex_ = obi_->font(std::string("50.Times New Roman Bold"));
    obi_->max_xpos = kWidth;
    obi_->balmargo = 50;
  }

  // The ticket of the current work record.
  void add() {
    // The step to the next row waits until another ticket really comes. A page holds 3 x 8 = 24
    // tickets: the 25th finds column_ at 4, moves row_ to 9, which is above kRows, and so opens a
    // new page.
    if (column_ > 3) {
      ++row_;
      column_ = 1;
    }
    const std::string key = fieldText("TPH") + fieldText("IKOD") + fieldText("NEV");
    // Every person begins a page of their own.
    if (row_ > kRows || key != break_) startPage(key);
    ticket();
    ++column_;
  }

  // Needs at least one ticket before it, since only startPage sets gridTop_; gather returns false
  // when WORK is empty. It closes the last page, as startPage closes the earlier ones.
  void finish() {
    obi_->lf();
    rule();
    bottom_ = obi_->ypos;
    columnRules();
  }

 private:
  void rule() { obi_->line({0, obi_->ypos}, {kWidth, obi_->ypos}); }
  void columnRules() {
    for (double x : {kColumn, 2 * kColumn}) obi_->line({x, gridTop_}, {x, bottom_});
  }

  void startPage(const std::string& key) {
    // The column lines of the page being left must be drawn before fejlec goes on to the next one.
    // They wait until now because bottom_ is final only after the page's last ticket.
    if (!break_.empty()) columnRules();
    if (mode_ != 12)
      qfej2_ = "Csoport:   " + shell::JIXSEEK("igenylo", db::fieldGetByName("IKOD"), "NEV").textOr();
    std::vector<Row> lines{{false, {{ctx_.qfej, 0, fsormb_, 200}}}};
    if (mode_ == 11) lines.push_back({false, {{ctx_.qfej1, 0, fsorm_, 200}}});
    if (mode_ == 11 || mode_ == 12) lines.push_back({false, {{qfej2_, 0, fsorm_, 200}}});
    lines.push_back({false, {{ctx_.period.qfej3, 0, fsorm_, 200}}});
    lines.push_back({false, {{platform::ALLTRIM(fieldText("NEV")), 0, fsormb_, 200}}});
    obi_->fejlec(lines);
    obi_->print(" ", 0, std::nullopt, fsorm_);
    rule();
    gridTop_ = obi_->ypos;
    obi_->lf();
    column_ = 1;
    row_ = 1;
    break_ = key;
  }

  void ticket() {
    // The second ticket of a row spans 650 to 1300. It and the third go back to the height that
    // the first one noted in rowTop_; as each ticket ends with a rule and a line feed, the next
    // row begins below them.
    const double x0 = (column_ - 1) * kColumn, x1 = x0 + kColumn;
    // The three tickets of a row stand side by side.
    if (column_ == 1) rowTop_ = obi_->ypos;
    else obi_->ypos = rowTop_;
    const Date day = db::fieldGetByName("DAT").date();
    obi_->print(platform::ALLTRIM(fieldText("NEV")), x0, std::nullopt, fsorms_, 200, x1);
    obi_->print(ticketMenuName(fieldText("MENUNEV")), x0 + 205, std::nullopt, fsormm_);
    obi_->print(platform::LEFT(platform::DTOC(day), 8), x0 + 252, std::nullopt, fsorm_);
    obi_->eprint(ticketDayName(day), x0 + 243);
    obi_->print(mealLetter(fieldText("MENUTIP")), x0 + 40, 0, fsorex_);
    obi_->eprint(platform::STR(platform::DAY(day), 2), x0 + 450, 0);
    obi_->print(" ", x0, std::nullopt, fsorm_);
    rule();
    bottom_ = obi_->ypos;
    obi_->lf();
  }

  int mode_;
  const UrlapContext& ctx_;
  std::string qfej2_;
  std::shared_ptr<kerno::MyPreview> obi_;
  int fsorm_ = 0, fsormb_ = 0, fsorms_ = 0, fsormm_ = 0, fsorex_ = 0;
  // row_ starts beyond the last row, so the first add opens a page, and the empty break_ tells
  // startPage that there is no earlier grid to finish.
  int column_ = 0, row_ = 99;
  std::string break_;
  double rowTop_ = 0, gridTop_ = 0, bottom_ = 0;
};

}  // namespace

std::string mealLetter(const std::string& slot) {
  static const char* const letters[] = {"R", "T", "E", "U", "V"};
  // "1" gives R and "5" gives V; an empty text, "6" or "12" gives an empty letter instead of an
  // index outside the table.
  return slot.size() == 1 && slot[0] >= '1' && slot[0] <= '5' ? letters[slot[0] - '1'] : std::string();
}

std::string ticketDayName(Date day) {
  static const char* const names[] = {"Vasárnap", "   Hétfő", "    Kedd", "  Szerda",
                                      "Csütörtök", "  Péntek", " Szombat"};
  // DOW counts from 1 for Sunday and returns 0 for an empty date, so the names begin with Sunday
  // and an empty date prints nothing.
  const int d = platform::DOW(day);
  return d >= 1 && d <= 7 ? names[d - 1] : std::string();
}

std::string ticketMenuName(const std::string& name) {
  const std::string upper = platform::UPPER(platform::ALLTRIM(name));
  // " leves " becomes "   LEVES". A name of eight or more characters stays whole; gather has
  // already cut it to ten.
  return platform::LEN(upper) < 8 ? platform::PADL(upper, 8) : upper;
}

int JEGYLIS(int mode, const UrlapContext& ctx) {
  const Value graflist = platform::memvarGet("pub_graflist").value_or(Value(true));
  if (!gather(mode, ctx)) return 0;
  db::DBSELECTAREA("WORK");
  kerno::PROGRESSKI();
  kerno::CSIKBOX bar;
  bar.create();
  bar.indul(static_cast<double>(db::RECCOUNT()), ctx.qfej + " %");
  // The tickets are drawn whatever the text-list setting says; it is given back afterwards.
  platform::setPub("pub_graflist", Value(true));
  if (auto list = startGraphicList(ctx.qfej)) {
    TicketPages pages(mode, ctx, list);
    long done = 0;
    for (db::DBSELECTAREA("WORK"); !db::DBEOF(); db::DBSELECTAREA("WORK"), db::DBSKIP(1)) {
      bar.halad(static_cast<double>(++done));
      pages.add();
    }
    pages.finish();
    bar.bezar();
    kerno::GRALISTVEG(list, 0);
  }
  // After a drawn list bezar has already run once, so it must bear a second call; this one serves
  // the path on which no list was started.
  bar.bezar();
  platform::setPub("pub_graflist", graflist);
  const std::string what = mode == 11 ? "Telep:" + ctx.mtelep : mode == 12 ? "Csoport:" + ctx.kulcs : "Személy:" + ctx.kulcs;
  shell::EESEMIR(std::string("A"), "Ebédjegy nyomtatás " + what);
  db::DBSELECTAREA("WORK");
  db::DBCLOSEAREA();
  groups::eraseWorkTables();
  return 0;
}

}  // namespace dorvanw::orderlists
