/*
 * Shows one person's orders as a grid of menus by days and saves the changes together with the
 * month's voucher amount. The constructor builds grids sized from the loaded task, and create
 * fills them and settles which fields are open. A left click changes one cell through javit, a
 * right click fills the rest of the row through egerjobb; both work on task_.tadat first, check
 * the meals per day and then update the display. vege takes the person's lock, writes what changed
 * and ends the dialog unless the voucher is refused.
 */
#include "app/orders/igenykarb.h"

#include <optional>

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/orders/igenysave.h"
#include "app/persons/roro.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"

namespace dorvanw::orders {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

constexpr int kDayWidth = 18;
constexpr int kRowHeight = 24;
// The y axis runs upwards, so this is the upper edge of the grids and they grow downwards from it
// with the number of menus.
constexpr int kGridTop = 399;
constexpr int kGridLeft = 210;
constexpr long kGrey = 8, kBlack = 1, kWhite = 0, kRed = 3;
const std::string kBold = "10.System Bold";

std::shared_ptr<vexa2::kvSLE> boldEntry(gui::Point pos, gui::Size size) {
  auto e = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, pos, size,
                                          pp({{gui::pp::Bg, Value(kEntryBackground)}, {gui::pp::Font, Value(kBold)}}));
  e->tabStop = true;
  return e;
}

std::shared_ptr<gui::VygMultiCellGroup> cellGroup(gui::Point pos, gui::Size size, int rows, int cols,
                                                  const std::string& font) {
  Value params = Value::array();
  if (!font.empty()) params = pp({{gui::pp::Font, Value(font)}});
  auto g = std::make_shared<gui::VygMultiCellGroup>(nullptr, nullptr, pos, size, params);
  g->clipSiblings = true;
  g->type = 2;
  g->style = 2;
  g->maxrow = rows;
  g->maxcol = cols;
  // rows must be above zero, as the height is divided by it. Three menus give 72 / 3 = 24; the
  // two-line heading gives 50 / 2 = 25.
  g->rowHeight = static_cast<int>(size.h) / rows;
  return g;
}

std::string field(const char* name) { return platform::TRIM(db::fieldGetByName(name).textOr()); }

std::string monthCaption(platform::Date d) { return platform::STRZERO(d.year(), 4) + "." + shell::HONAPNEV(d.month()); }

// The month line is a global setting; a missing pub_toki or one without a logical value counts as
// off.
bool monthLineOn() {
  const auto toki = platform::memvarGet("pub_toki");
  return toki && toki->logicalOr(false);
}

// The meal letters of a menu as the calendar shows them: "(R T E U V)".
std::string lettersShown(const std::string& rev) { return "(" + platform::TRANSFORM(Value(rev), "@R X X X X X") + ")"; }

}  // namespace

// ---------------------------------------------------------------- layout

_IGENYKARB::_IGENYKARB(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                       std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{371, 79}),
                      size.value_or(gui::Size{805, 531}), withFormFont(std::move(presParam)), visible) {
  // As the controls have no parent yet, nothing appears until create places them on the drawing
  // area.
  taskList = true;
  setTitle("igenykarb");
  utalvany = boldEntry({116, 36}, {76, 20});
  g_ren = button({520, 4}, {100, 24}, "~Rendben");
  g_meg = button({648, 4}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({764, 4});
  s_ev = label({32, 456}, {144, 20}, "Text", kRight, kBold);
  Static1 = label({172, 480}, {40, 20}, "Név:");
  s_nev = label({216, 480}, {240, 20}, "Text", kLeft, kBold);
  Static2 = label({460, 480}, {80, 20}, "Csoport:");
  s_csop = label({544, 480}, {248, 20}, "Text", kLeft, kBold);
  // Wide up to the Rendben button: the hint is cut at the layout's width in the fonts here.
  Static3 = label({260, 4}, {256, 20}, "Jelölés jobb egérgombbal az adott naptól végig", kLeft, "8.MS Sans Serif", 1);
  Static4 = label({12, 4}, {228, 20}, "Jelölés bal egérgombbal egyesével", kLeft);
  s_termod = label({12, 420}, {120, 20}, "Text", kLeft);
  s_ev2 = label({652, 456}, {144, 20}, "Text", kRight, kBold);
  s_utalvany = label({12, 36}, {96, 20}, "Étkezési utalvány:");
  g_okarb = button({228, 32}, {164, 24}, "~Gondozási órák megadása");
  Static5 = label({404, 36}, {80, 20}, "órák:");
  Static6 = label({572, 36}, {80, 20}, "Gondozás díj:");
  gora = boldEntry({488, 36}, {80, 20});
  gft = boldEntry({656, 36}, {80, 20});
}

gui::Window& _IGENYKARB::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  // Without a created dialog there is no drawing area to put the controls on.
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {utalvany, g_ren, g_meg, pbHelp, s_ev, Static1, s_nev, Static2, s_csop, Static3,
                                     Static4, s_termod, s_ev2, s_utalvany, g_okarb, Static5, Static6, gora, gft});
  return *this;
}

const platform::ClassInfo& _IGENYKARB::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_IGENYKARB", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

IGENYKARB::IGENYKARB(OrderTask& task, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : _IGENYKARB(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), task_(task) {
  setTitle("Igények személyenkénti karbantartása");
  s_ev->setCaption(monthCaption(task_.period.kezd));
  s_ev2->setCaption(monthCaption(task_.period.veg));
  {
    // The names come from the records loadPerson left current in the three tables, so the form
    // must be built before any of them moves. The guard restores the caller's work area.
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA("ATORZS");
    s_nev->setCaption(field("NEV"));
    db::DBSELECTAREA("IGENYLO");
    s_csop->setCaption(field("NEV"));
    db::DBSELECTAREA("TERITES");
    s_termod->setCaption(field("SESZOV"));
  }
  utalvany->Picture(Value("@KR 999 999"));
  utalvany->SetData(Value(0));
  gora->Picture(Value("@KR 9 999.99"));
  gora->SetData(Value(0));
  gft->Picture(Value("@KR 999 999"));
  gft->SetData(Value(0));

  const int n = static_cast<int>(task_.period.tnapok.size());
  const int m = static_cast<int>(task_.tmenuk.size());
  // With 3 menus the grid starts at 399 - 72 = 327, with the 12 that loadPerson allows at 111,
  // which is still above the voucher line at 36.
  const int bottom = kGridTop - m * kRowHeight;
  // The heading and adat share left edge, column width and column count; this keeps each date
  // above its cells.
  fej = cellGroup({kGridLeft, 403}, {double(n * kDayWidth), 50}, 2, n, "7.Arial");
  menu = cellGroup({2, double(bottom)}, {144, double(m * kRowHeight)}, m, 1, "7.Arial");
  menu2 = cellGroup({145, double(bottom)}, {64, double(m * kRowHeight)}, m, 1, "7.Arial");
  adat = cellGroup({kGridLeft, double(bottom)}, {double(n * kDayWidth), double(m * kRowHeight)}, m, n, {});
  // The totals stand 2 pixels to the right of the last day: 31 days end at 210 + 558 = 768, so the
  // column begins at 770 and ends at 794, inside the width of 805.
  osszeg = cellGroup({212.0 + n * kDayWidth, double(bottom)}, {24, double(m * kRowHeight)}, m, 1, {});

  // A left click arrives as a row and column pair, while the right click below delivers a pixel
  // position that egerjobb has to convert.
  adat->on.itemMarked = [this](const Args& a) {
    if (a.count() > 0 && a[0].isArray() && a[0].items().size() >= 2)
      javit(static_cast<int>(a[0].items()[0].numOr()), static_cast<int>(a[0].items()[1].numOr()));
    return Value();
  };
  adat->on.rbClick = [this](const Args& a) {
    if (a.count() > 0 && a[0].isArray() && a[0].items().size() >= 2)
      egerjobb({a[0].items()[0].numOr(), a[0].items()[1].numOr()});
    return Value();
  };
  g_meg->Activate(Value::block([this](const Args&) {
    // Leaves without saving; edits live only in the task, whose days and grid the next loadPerson
    // builds anew.
    EndDialog();
    return Value();
  }));
  g_ren->Activate(Value::block([this](const Args&) {
    vege();
    return Value();
  }));
  g_okarb->Activate(Value::block([this](const Args&) {
    // The care form returns hours and fee, which replace the two displayed sums; the fields
    // themselves are never typed into.
    const auto totals = persons::GONDKARB(std::static_pointer_cast<gui::Window>(shared_from_this()), task_.mszsz,
                                          task_.period.kezd);
    gora->SetData(Value(totals[0]));
    gft->SetData(Value(totals[1]));
    return Value();
  }));
  pbHelp->mutat = "igenykarb";
}

gui::Window& IGENYKARB::create() {
  if (Status() == 1) return *this;
  _IGENYKARB::create();
  if (Status() != 1) return *this;
  gora->Disable();
  gft->Disable();
  // The grids are created after the base layout because they need its drawing area, and before any
  // cell, width or colour is set on them.
  vexa2::createOnDrawingArea(*this, {fej, menu, menu2, adat, osszeg});
  const auto& days = task_.period.tnapok;
  const int n = static_cast<int>(days.size());

  // Heading; the last month that begins inside the period gets the line.
  vonind = 0;
  // Starting from the month of the first day means the period's own beginning draws no line. For
  // 20 March to 19 April only column 13, the 1st of April, sets vonind.
  int month = days.empty() ? 0 : days.front().date.month();
  for (int j = 1; j <= n; ++j) fej->setColWidth(j, kDayWidth);
  for (int j = 1; j <= n; ++j) {
    const auto& day = days[size_t(j - 1)];
    if (day.date.month() != month) {
      vonind = j;
      month = day.date.month();
    }
    fej->setAlignment(j, 5);
    fej->setCell(1, j, platform::STR(day.date.day(), 2));
    fej->setCell(2, j, day.initial);
    if (day.mark == "N") {
      fej->setCellColor(1, j, kBlack, kGrey);
      fej->setCellColor(2, j, kBlack, kGrey);
    }
  }
  // Without a month change inside the period vonind stays 0, and neither the presentation space
  // nor the paint handler is made.
  if (monthLineOn() && vonind != 0) {
    oPs = std::make_shared<gui::PresSpace>(drawingArea());
    oPs->setAttrLine(Value::array({Value(kRed)}));
    // Places the line one pixel left of the month's first column: for column 13 that is 12 * 18 +
    // 210 - 1 = 425.
    xpoz = (vonind - 1) * kDayWidth + kGridLeft - 1;
    // The line is no control, so it has to be drawn again whenever the area is painted.
    drawingArea()->on.paint = [this](const Args&) {
      vonal();
      return Value();
    };
  }

  menu->setColWidth(1, 144);
  menu2->setColWidth(1, 64);
  menu->setAlignment(1, 5);
  menu2->setAlignment(1, 5);
  for (size_t i = 0; i < task_.tmenuk.size(); ++i) {
    menu->setCell(int(i + 1), 1, task_.tmenuk[i].name);
    menu2->setCell(int(i + 1), 1, lettersShown(task_.tmenuk[i].rev));
  }

  for (int j = 1; j <= n; ++j) {
    adat->setColWidth(j, kDayWidth);
    adat->setAlignment(j, 5);
  }
  // The row totals are counted afresh from the grid; from here on tossz has one entry per menu, as
  // showTotal and the click methods expect.
  task_.tossz.clear();
  for (size_t i = 0; i < task_.tadat.size(); ++i) {
    int count = 0;
    for (int j = 1; j <= n; ++j) {
      const char c = task_.tadat[i][size_t(j - 1)];
      adat->setCell(int(i + 1), j, std::string(1, c));
      if (c == kOrdered) ++count;
      // Only non-ordering cells are coloured, in the same grey as their heading.
      if (c == kNoOrderDay) adat->setCellColor(int(i + 1), j, kBlack, kGrey);
    }
    task_.tossz.push_back(count);
  }
  osszeg->setColWidth(1, 24);
  osszeg->setAlignment(1, 5);
  for (size_t i = 0; i < task_.tossz.size(); ++i) showTotal(int(i + 1));

  {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA("UTALVANY");
    // The voucher is kept per person and month; a period that spans two months uses the month of
    // its first day.
    const bool found = shell::seekKey(Value(task_.mszsz + monthKey(days.empty() ? task_.period.kezd : days.front().date)));
    // utal_zart may already come set from loading. A voucher record marked closed sets it too, so
    // that vege later leaves the voucher alone.
    if (task_.utal_zart) {
      utalvany->Disable();
    } else if (found && db::fieldGetByName("ZARVA").textOr() == "*") {
      utalvany->Disable();
      task_.utal_zart = true;
    }
    utalvany->SetData(Value(db::fieldGetByName("UTALVANY").numOr(0)));

    db::DBSELECTAREA("ATORZS");
    // The care controls were created with the rest and are merely hidden for a person without
    // care, so the other code can still address them.
    if (!db::fieldGetByName("GONDOZAS").logicalOr(false)) {
      g_okarb->Hide();
      gora->Hide();
      gft->Hide();
    } else {
      const auto [hours, fee] = openCareTotals(task_.mszsz);
      gora->SetData(Value(hours));
      gft->SetData(Value(fee));
    }
  }
  return *this;
}

// Adds up hours and fees of the person's rows whose ZARVA is empty. An open row of 10 hours and
// 5000 plus a closed one of 8 hours and 4000 give 10 and 5000.
std::pair<double, double> openCareTotals(const std::string& person) {
  shell::SelectedAreaGuard back;
  shell::MYSELECT("roro");
  // The care-hours form leaves roro filtered on the person it showed; the sums here are of
  // this person's rows, whoever was shown before.
  db::DBCLEARFILTER();
  double hours = 0, fee = 0;
  // Needs roro ordered by person, since the loop stops at the first row of another one.
  for (shell::seekKey(Value(person)); !db::DBEOF() && db::fieldGetByName("IG_KOD").textOr() == person; db::DBSKIP()) {
    if (!platform::TRIM(db::fieldGetByName("ZARVA").textOr()).empty()) continue;
    hours += db::fieldGetByName("HAVIORA").numOr(0);
    fee += db::fieldGetByName("HBIZOTT").numOr(0);
  }
  return {hours, fee};
}

// row counts from 1. A zero is shown as a blank instead of a number.
void IGENYKARB::showTotal(int row) {
  const int count = task_.tossz[size_t(row - 1)];
  if (count != 0) {
    osszeg->setCell(row, 1, platform::STR(count, 2));
    osszeg->setCellColor(row, 1, kBlack, kWhite);
  } else {
    osszeg->setCell(row, 1, " ");
  }
}

// Counts the meal letters of all menus ordered on one day and returns the first objection, or an
// empty string. Menus RTE and EU together hold two E, which makes 5 letters and brings the lunch
// message; RTEUV and E make 6 and bring the general one. It reads the grid, so a new mark must be
// entered before the check.
std::string IGENYKARB::mealCheck(int col) const {
  int r = 0, t = 0, e = 0, u = 0, v = 0;
  for (size_t i = 0; i < task_.tadat.size(); ++i) {
    if (task_.tadat[i][size_t(col - 1)] != kOrdered) continue;
    const std::string& rev = task_.tmenuk[i].rev;
    // The letters are compared as capitals, which loadPerson ensured. A letter counts once per
    // menu, however often it stands in rev.
    auto has = [&](char c) { return rev.find(c) != std::string::npos ? 1 : 0; };
    r += has('R');
    e += has('E');
    v += has('V');
    t += has('T');
    u += has('U');
  }
  if (r + t + e + u + v > 5) return " Egy napra max. 5 étkezést lehet megadni! ";
  if (r > 1) return " Egynél több a reggeli! ";
  if (t > 1) return " Egynél több a tizórai! ";
  if (e > 1) return " Egynél több az ebéd! ";
  if (u > 1) return " Egynél több az uzsonna! ";
  if (v > 1) return " Egynél több a vacsora! ";
  return {};
}

// Checks the one day a left click touched; mkontrol does the same for the whole period and adds
// the number of the day's column to the message.
bool IGENYKARB::kontrol(int col) {
  const std::string message = mealCheck(col);
  if (message.empty()) return true;
  kerno::HIBAUZ(message, std::nullopt, Value(shared_from_this()));
  return false;
}

bool IGENYKARB::mkontrol() {
  for (int j = 1; j <= static_cast<int>(task_.period.tnapok.size()); ++j) {
    // Stops at the first faulty day, so the clerk gets one message even if a filled row clashes on
    // many days.
    const std::string message = mealCheck(j);
    if (message.empty()) continue;
    kerno::HIBAUZ(message + "(" + platform::STR(j, 2) + ")", std::nullopt, Value(shared_from_this()));
    return false;
  }
  return true;
}

// Switches one cell between ordered and not ordered, keeping the row's total in step. Row and
// column count from 1, the task's strings from 0.
bool IGENYKARB::javit(int row, int col) {
  if (row < 1 || row > static_cast<int>(task_.tadat.size()) || col < 1 ||
      col > static_cast<int>(task_.period.tnapok.size()))
    return false;
  char& cell = task_.tadat[size_t(row - 1)][size_t(col - 1)];
  if (cell == kNotOrdered) {
    // The mark is set provisionally because kontrol reads the grid. If the day is refused it is
    // taken back before the display, the total or valtozas has changed.
    cell = kOrdered;
    if (!kontrol(col)) {
      cell = kNotOrdered;
      vonal();
      return false;
    }
    task_.valtozas = true;
    ++task_.tossz[size_t(row - 1)];
  } else if (cell == kOrdered) {
    cell = kNotOrdered;
    task_.valtozas = true;
    --task_.tossz[size_t(row - 1)];
  } else {
    // Neither of the two order states: the day is closed to orders, so only the reason is shown.
    tellNoOrderDay(col);
    vonal();
    return true;
  }
  adat->setCell(row, col, std::string(1, cell));
  showTotal(row);
  // The line is drawn by hand across the grids, so it is renewed after cells have been set.
  vonal();
  return true;
}

void IGENYKARB::tellNoOrderDay(int col) {
  // A greyed day takes no click: a word says why, or the click seems lost.
  const platform::Date day = task_.period.tnapok[size_t(col - 1)].date;
  // There are two reasons for a grey day, and the start of the fee type is tested first. An empty
  // start date sets no limit, so then it can only be the calendar. col must already be within the
  // period, which both callers check.
  const platform::Date first = firstOrderDay(task_.termod);
  const std::string text =
      !first.isEmpty() && day < first
          ? platform::DTOC(day) + ": a térítési mód első érvényes napja " + platform::DTOC(first) +
                ", előtte nem rendelhető."
          : platform::DTOC(day) + " " + platform::LOWER(platform::TRIM(shell::MAGYARNAP(day))) +
                " a naptár szerint nem étkezési nap: erre a napra nem rendelhető.";
  vexa2::SETSTATUSMESSAGE(text, std::nullopt, Value(500));
}

// Applies the opposite of the clicked cell's state from that day to the end of the period in this
// row.
bool IGENYKARB::egerjobb(gui::Point pos) {
  // The cell under the pointer by the grid's own rule, the one a left click marks: a click
  // on a cell's first pixel column or its lowest pixel row is that cell's too.
  const auto [row, col] = adat->cellAt(pos);
  const int rows = static_cast<int>(task_.tadat.size());
  const int n = static_cast<int>(task_.period.tnapok.size());
  // A position outside the cells changes nothing.
  if (row < 1 || row > rows || col < 1 || col > n) return false;
  std::string& line = task_.tadat[size_t(row - 1)];
  const char clicked = line[size_t(col - 1)];
  if (clicked == kNoOrderDay) {
    tellNoOrderDay(col);
    return false;
  }
  auto fill = [&](char to) {
    // Closed days in between are skipped and keep their mark, so a run may continue across a
    // weekend.
    for (int j = col; j <= n; ++j) {
      if (line[size_t(j - 1)] == kNoOrderDay) continue;
      line[size_t(j - 1)] = to;
      adat->setCell(row, j, std::string(1, to));
    }
  };
  if (clicked == kNotOrdered) {
    fill(kOrdered);
    // All days are checked after the fill, because each filled day may clash with the other menus
    // ordered on it.
    if (!mkontrol()) fill(kNotOrdered);
  } else {
    fill(kNotOrdered);
  }
  task_.valtozas = true;
  // Counted anew rather than adjusted by the length of the fill, since some cells may have had the
  // new state already. With day 4 ordered, a fill of days 2 to 5 makes 4 orders, not 5.
  task_.tossz[size_t(row - 1)] = static_cast<int>(std::count(line.begin(), line.end(), kOrdered));
  showTotal(row);
  vonal();
  return true;
}

void IGENYKARB::vonal() {
  if (!monthLineOn() || vonind == 0 || !oPs) return;
  const double from = kGridTop - kRowHeight * static_cast<double>(task_.tmenuk.size()) - 10;
  oPs->line(gui::Point{xpoz, from}, gui::Point{xpoz, 460});
  oPs->line(gui::Point{xpoz + 2, from}, gui::Point{xpoz + 2, 460});
}

// Returns true when the dialog has been ended, also after a refused lock, and false when it stays
// open for a new voucher amount.
bool IGENYKARB::vege() {
  // What is written was decided on when the person was read: it is written only while that
  // still holds, under the person's lock.
  const bool writes = task_.valtozas || !task_.utal_zart;
  // An empty answer means the lock was obtained; otherwise the text is shown and the dialog ends
  // with false, without writing.
  if (const std::string refusal = writes ? lockPersonForSave(task_) : std::string(); !refusal.empty()) {
    kerno::HIBAUZ(refusal, std::nullopt, Value(shared_from_this()));
    db::DBSELECTAREA("IGTORZS");
    EndDialog(Value(false));
    return true;
  }
  // Gives the lock back on every exit below, including the one that leaves the dialog open, so the
  // next OK takes it and checks again. It is skipped when no lock was taken.
  shell::ScopeExit release([writes] {
    if (writes) releasePerson();
  });
  if (task_.valtozas) {
    std::string code, event;
    {
      shell::SelectedAreaGuard back;
      db::DBSELECTAREA("ATORZS");
      code = db::fieldGetByName("KOD").textOr();
      event = "Igények modósítása " + field("NEV");
    }
    // The event line and the month's voucher amount are writes of the save's unit: never
    // logged for a save that did not happen, and the days never saved without the voucher
    // the clerk gave with them. The voucher is checked against the fees of the days as saved.
    const bool voucher = !task_.utal_zart;
    // Read before the save begins. A closed voucher is neither read nor written.
    const double amount = voucher ? utalvany->GetData().numOr(0) : 0;
    std::optional<double> refusedOver;  // the fees a voucher above them was refused for
    // The callback runs as part of the save, so periodFees sees the days as changed. A voucher
    // above the fees is not written and does not undo the days; the limit is carried out in
    // refusedOver, because the message must wait until the save is over.
    const bool invoicedChange = saveOrderDays(task_, code, event, [&](journal::JournalUnit& unit) {
      if (!voucher) return;
      if (const double fees = periodFees(task_); amount > fees) refusedOver = fees;
      else writeVoucher(task_, amount, unit);
    });
    // The days are saved: the clerk's next OK after a refused voucher saves the voucher alone.
    task_.valtozas = false;
    // A change of an invoiced day is kept as a change after invoicing: say where the money goes.
    if (invoicedChange) kerno::MYMSGBOX(invoicedChangeText(), "Tájékoztatás", Value(shared_from_this()));
    // Example: fees of 12000 and a voucher of 15000. The days are stored, the message names 12000
    // and the dialog stays open. valtozas is already false, so an OK with 12000 takes the branch
    // below and stores just the voucher.
    if (refusedOver) {
      kerno::HIBAUZ(voucherTooHighText(*refusedOver), std::nullopt, Value(shared_from_this()));
      utalvany->SetFocus();
      return false;
    }
  } else if (!task_.utal_zart) {
    const double fees = periodFees(task_);
    const double amount = utalvany->GetData().numOr(0);
    // An amount equal to the fees is accepted.
    if (amount > fees) {
      kerno::HIBAUZ(voucherTooHighText(fees), std::nullopt, Value(shared_from_this()));
      utalvany->SetFocus();
      return false;
    }
    saveVoucher(task_, amount);
  }
  db::DBSELECTAREA("IGTORZS");
  EndDialog(Value(true));
  return true;
}

const platform::ClassInfo& IGENYKARB::staticClassInfo() {
  // Registered on first use and after its parent class, whose info is fetched in the argument.
  static const platform::ClassInfo& info = platform::ClassDef("IGENYKARB", {&_IGENYKARB::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::orders
