#include "app/calendar/unaptar.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::calendar {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Date;
using platform::Value;
using namespace layout;

namespace {

constexpr long kWhite = 0, kBlack = 1, kGreen = 5, kDefault = -1;
constexpr int kDayWidth = 20;
constexpr int kRowHeight = 20;
// Column numbers of the counters.
constexpr int kHolidays = 0, kWorking = 1, kDays = 2;
constexpr int kYear = 12;

// The fixed public holidays, as {month, day}.
constexpr std::array<std::array<int, 2>, 8> kHolidayDates{
    {{1, 1}, {3, 15}, {5, 1}, {8, 20}, {10, 23}, {11, 1}, {12, 25}, {12, 26}}};

// Good Friday has been a public holiday since 2017.
constexpr int kFirstGoodFridayYear = 2017;

std::shared_ptr<gui::VygMultiCellGroup> grid(gui::Point pos, int rows, int cols, int colWidth) {
  auto g = std::make_shared<gui::VygMultiCellGroup>(nullptr, nullptr, pos,
                                                    gui::Size{double(cols * colWidth), double(rows * kRowHeight)});
  g->clipSiblings = true;
  g->type = 2;
  g->style = 2;
  g->maxrow = rows;
  g->maxcol = cols;
  g->rowHeight = kRowHeight;
  return g;
}

// Only the shown year's records pass.
void filterYear(const std::string& ev) {
  db::DBSETFILTER(
      Value::block([ev](const Args&) { return Value(db::fieldGetByName("EVHO").textOr().rfind(ev, 0) == 0); }),
      "LEFT(EVHO, 4) == \"" + ev + "\"");
  db::DBGOTOP();
}

}  // namespace

Date easterSunday(int year) {
  // The Gregorian computus (Meeus, Jones, Butcher).
  const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return Date::fromYmd(year, month, day);
}

std::vector<Date> publicHolidays(int year) {
  std::vector<Date> out;
  for (const auto& [m, d] : kHolidayDates) out.push_back(Date::fromYmd(year, m, d));
  // The holidays that move with Easter: Easter Monday and Whit Monday (their Sundays are
  // rest days anyway), and Good Friday.
  const Date easter = easterSunday(year);
  if (year >= kFirstGoodFridayYear) out.push_back(easter.plusDays(-2));
  out.push_back(easter.plusDays(1));
  out.push_back(easter.plusDays(50));
  return out;
}

MonthCounts countLetters(const std::string& letters) {
  MonthCounts c;
  for (char l : letters) {
    if (l == ' ') continue;
    ++c.days;
    if (l == '.') ++c.working;
    if (l == 'F') ++c.holidays;
  }
  return c;
}

void evgen(const std::string& ev) {
  db::DBCLEARFILTER();
  const int year = std::stoi(ev);
  const std::vector<Date> holidays = publicHolidays(year);
  // The twelve months are one unit: a break anywhere (a kill, a power cut, a full disk)
  // leaves the months appended so far to the undo, which takes them back, and the year is
  // offered for generation again; never a year of some months that no load accepts.
  journal::JournalUnit unit;
  unit.begin(kYearTask, journal::unitFor({ev + ". év naptára", ""}));
  for (int m = 1; m <= 12; ++m) {
    const int n = platform::daysInMonth(year, m);
    std::string letters(n, '.');
    for (const Date day : holidays)
      if (day.month() == m) letters[day.day() - 1] = 'F';
    int working = 0, holidays = 0;
    for (int d = 1; d <= n; ++d) {
      const int dow = platform::DOW(Date::fromYmd(year, m, d));
      char& l = letters[d - 1];
      if (dow == 7)
        l = 'S';
      else if (dow == 1)
        l = 'V';
      else if (l == 'F')
        ++holidays;
      else
        ++working;
    }
    unit.appendRecord();
    db::fieldPutByName("EVHO", Value(ev + platform::STRZERO(m, 2)));
    db::fieldPutByName("OHNAP", Value(n));
    db::fieldPutByName("STNAP", Value(letters));
    db::fieldPutByName("MHNAP", Value(working));
    db::fieldPutByName("UHNAP", Value(holidays));
    unit.store();
    db::DBUNLOCK();
  }
  unit.done();
}

// ---------------------------------------------------------------- layout

_UNAPTAR::_UNAPTAR(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(
          parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{305, 218}),
          size.value_or(gui::Size{803, 391}),
          presParam.isArray() ? presParam : pp({{gui::pp::Bg, Value(15)}, {gui::pp::Font, Value("8.Arial")}}),
          visible) {
  taskList = true;
  setTitle("unaptar");
  // Months down, days across: the month names left, the day numbers above, the month's
  // holidays and working days right, the year's totals in the last row of those.
  tabla = grid({92, 60}, 12, 31, kDayWidth);
  fej = grid({92, 300}, 1, 31, kDayWidth);
  honev = grid({8, 60}, 12, 1, 80);
  ossz = grid({716, 40}, 13, 2, 36);
  s_nap = label({92, 324}, {400, 20}, "", kLeft, "10.System Bold");
  Static1 = label({716, 302}, {80, 20}, "Ü.nap      M.nap", kLeft);
  Static2 = label({620, 40}, {92, 20}, "Összesen:");
  Static3 = label({296, 8}, {104, 20}, "Naptári napok:");
  s_nnap = label({404, 8}, {40, 20}, "", kRight);
  g_kil = button({680, 8}, {100, 24}, "~Kilépés");
  g_lis = button({560, 8}, {100, 24}, "~Lista");
  Static4 = label({36, 8}, {84, 20}, "Aktuális év:");
  spin = std::make_shared<vexa2::kvSpinButton>(nullptr, nullptr, gui::Point{124, 8}, gui::Size{64, 20});
  spin->tabStop = true;
  spin->bufferLength = 4;
  pbHelp = helpButton({8, 8});
}

gui::Window& _UNAPTAR::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(
      *this, {tabla, fej, honev, ossz, s_nap, Static1, Static2, Static3, s_nnap, g_kil, g_lis, Static4, spin, pbHelp});
  return *this;
}

const platform::ClassInfo& _UNAPTAR::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_UNAPTAR", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

UNAPTAR::UNAPTAR(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _UNAPTAR(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  area_ = db::SELECT();
  setTitle("Naptár karbantartás");
  SetQueryClose(Value::block([this](const Args&) {
    kilep();
    return Value(false);
  }));
  AutoAccelerator(false);
  const int thisYear = platform::DATE().year();
  spin->SetNumLimits(Value(kFirstCalendarYear), Value(thisYear + 1));
  spin->SetData(Value(thisYear));
  spin->editable = false;
  const auto another = [this](const Args&) {
    ujev();
    return Value();
  };
  spin->on.keyboard = another;
  spin->on.up = another;
  spin->on.down = another;
  tabla->on.itemMarked = [this](const Args& a) {
    if (a.count() > 0 && a[0].isArray() && a[0].items().size() >= 2)
      javit(static_cast<int>(a[0].items()[0].numOr()), static_cast<int>(a[0].items()[1].numOr()));
    return Value();
  };
  g_kil->Activate(action([this] { kilep(); }));
  g_lis->Activate(action([this] { list(); }));
}

gui::Window& UNAPTAR::create() {
  if (Status() == 1) return *this;
  _UNAPTAR::create();
  if (Status() != 1) return *this;
  for (int d = 1; d <= 31; ++d) {
    tabla->setColWidth(d, kDayWidth);
    fej->setColWidth(d, kDayWidth);
    fej->setAlignment(d, 5);
    fej->setCell(1, d, platform::STR(d, 2));
  }
  honev->setAlignment(1, 5);
  for (int m = 1; m <= 12; ++m) honev->setCell(m, 1, shell::HONAPNEV(m));
  betolt();
  if (Status() != 1) return *this;
  ossz->setAlignment(1, 5);
  ossz->setAlignment(2, 5);
  pbHelp->mutat = "kozos_unap";
  return *this;
}

void UNAPTAR::colour(int row, int col, char letter) {
  switch (letter) {
    case 'S':
    case 'V':
      tabla->setCellColor(row, col, kBlack, kWhite);
      break;
    case 'F':
      tabla->setCellColor(row, col, kBlack, kGreen);
      break;
    case ' ':
      tabla->setCellColor(row, col, kBlack, kBlack);
      break;
    default:
      break;
  }
}

void UNAPTAR::showTotals(int month) {
  ossz->setCell(month + 1, 1, platform::STR(otmb[month][kHolidays], 2));
  ossz->setCell(month + 1, 2, platform::STR(otmb[month][kWorking], 3));
}

void UNAPTAR::betolt() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  s_nap->setCaption("");
  ev = platform::STR(spin->GetData().numOr(platform::DATE().year()), 4);
  filterYear(ev);
  if (db::DBEOF()) {
    // The question names the year: the form behind it may not show its year field yet.
    if (kerno::DONTES("Ez az év (" + ev + ") még nem szerepel a naptárban generáljam?", std::nullopt, true,
                      Value(shared_from_this()))) {
      evgen();
    } else {
      const int thisYear = platform::DATE().year();
      spin->SetData(Value(thisYear));
      ev = platform::STR(thisYear, 4);
    }
    db::DBSELECTAREA(area_);
    filterYear(ev);
  }
  for (int m = 0; m < 12; ++m) {
    if (db::DBEOF() || db::fieldGetByName("EVHO").textOr() != ev + platform::STRZERO(m + 1, 2)) {
      kerno::HIBAUZ("Hibás a Naptár file!", std::nullopt, Value(shared_from_this()));
      // Closed without the question about pending changes.
      WantToClose(true);
      EndDialog();
      return;
    }
    // Each month is its own record: a save writes only the months changed here, each over
    // the month only as it was read.
    stamps_[m] = vexa2::kvRecordStamp({{"STNAP", ev + ". " + shell::HONAPNEV(m + 1),
                                        [this, m](const Value& v) { showMonth(m, v.textOr()); }}});
    stamps_[m].Take();
    showMonth(m, db::fieldGetByName("STNAP").textOr());
    db::DBSKIP();
  }
}

void UNAPTAR::showMonth(int m, const std::string& stored) {
  const std::string letters = platform::PADR(stored, 31);
  for (int c : {kHolidays, kWorking, kDays}) otmb[kYear][c] -= otmb[m][c];
  otmb[m] = {};
  for (int d = 0; d < 31; ++d) {
    const char l = letters[d];
    tabla->setAlignment(d + 1, 5);
    tabla->setCell(m + 1, d + 1, std::string(1, l));
    tmb[m][d] = l;
    if (l == ' ') {
      colour(m + 1, d + 1, l);
      continue;
    }
    if (l == 'F') ++otmb[m][kHolidays];
    else if (l == '.') {
      ++otmb[m][kWorking];
      tabla->setCellColor(m + 1, d + 1, kDefault, kDefault);
    }
    ++otmb[m][kDays];
    colour(m + 1, d + 1, l);
  }
  for (int c : {kHolidays, kWorking, kDays}) otmb[kYear][c] += otmb[m][c];
  read_[m] = letters;
  showTotals(m);
  showTotals(kYear);
  s_nnap->setCaption(platform::STR(otmb[kYear][kDays], 3));
}

void UNAPTAR::ujev() {
  // A key and the step it makes both report the year, and the question about a missing year
  // lets the events waiting behind it run: only a year not yet shown is loaded, one load at
  // a time, so no year is generated twice. A year the spin field reached meanwhile is loaded
  // after the one being loaded.
  if (loading_) return;
  loading_ = true;
  const shell::ScopeExit done([this] { loading_ = false; });
  while (Status() == 1 && platform::STR(spin->GetData().numOr(0), 4) != ev) {
    if (!leaveYear(platform::STR(spin->GetData().numOr(0), 4))) {
      spin->SetData(Value(std::stoi(ev)));
      break;
    }
    tabla->hide();
    tmb = {};
    otmb = {};
    betolt();
    if (Status() == 1) tabla->show();
  }
}

bool UNAPTAR::leaveYear(const std::string& next) {
  if (!valt) return true;
  // The marks live in this form only: another year in the grid would drop them unseen,
  // and the question on leaving would then offer to save a year nobody changed.
  const int answer = kerno::VALASZ(
      "Volt változás a " + ev + ". év naptárában!\r\rMentsem a változásokat, mielőtt a " + next +
          ". évre lépek?\r\r(Nem: a jelölések elvesznek. Mégsem: a " + ev + ". év marad a képen.)",
      Value::array({Value("~Igen"), Value("~Nem"), Value("~Mégsem")}), std::string("Kérem döntsön!"), Value(1),
      Value(shared_from_this()));
  if (answer == 1) return ok();  // a month kept from another workstation is shown here first
  if (answer != 2) return false;
  valt = false;
  return true;
}

bool UNAPTAR::javit(int row, int col) {
  if (row < 1 || row > 12 || col < 1 || col > 31) return false;
  const int m = row - 1;
  char& letter = tmb[m][col - 1];
  if (letter == ' ') {
    s_nap->setCaption("");
    return false;
  }
  const Date day = Date::fromYmd(std::stoi(ev), row, col);
  s_nap->setCaption(ev + ". " + shell::HONAPNEV(row) + " " + platform::STR(col, 2) + ". " +
                    platform::TRIM(shell::MAGYARNAP(day)));
  valt = true;
  char next = letter;
  int holidays = 0, working = 0;
  switch (letter) {
    case '.':
      next = 'F';
      working = -1;
      holidays = 1;
      break;
    case 'F':
      next = 'S';
      holidays = -1;
      break;
    case 'S':
      next = 'V';
      break;
    default:
      next = '.';
      working = 1;
      break;
  }
  for (int r : {m, kYear}) {
    otmb[r][kHolidays] += holidays;
    otmb[r][kWorking] += working;
  }
  tabla->setCell(row, col, std::string(1, next));
  showTotals(m);
  showTotals(kYear);
  // A day turned back to "." keeps the colours it had as a Sunday.
  colour(row, col, next);
  letter = next;
  return true;
}

bool UNAPTAR::ok(const std::string& event) {
  if (fut) return false;
  fut = true;
  bool all = true;
  {
    shell::SelectedAreaGuard back;
    // The months written and the event line are one unit: a break leaves the year as it was
    // or every month saved, never some of them. Each month stays locked to the unit's end.
    journal::JournalUnit unit;
    unit.begin("naptar", "Naptár " + ev);
    for (int m = 0; m < 12; ++m) {
      const std::string letters(tmb[m].begin(), tmb[m].end());
      if (letters == read_[m] || !stamps_[m].Taken()) continue;
      db::DBSELECTAREA(area_);
      // A month another workstation saved meanwhile is asked about; kept, the form shows
      // it as stored and the other months are saved.
      const auto outcome = kerno::RECSTAMP_LOCK(stamps_[m], Value(shared_from_this()));
      if (outcome != vexa2::kvRecordStamp::Outcome::Write) {
        all = false;
        continue;
      }
      unit.changeLocked([&] {
        db::fieldPutByName("OHNAP", Value(otmb[m][kDays]));
        db::fieldPutByName("MHNAP", Value(otmb[m][kWorking]));
        // The one-digit field cannot hold ten holidays or more: it keeps 9, the letters
        // stay as the user set them.
        db::fieldPutByName("UHNAP", Value(std::min(otmb[m][kHolidays], 9)));
        db::fieldPutByName("STNAP", Value(letters));
      });
      db::DBUNLOCK();
      stamps_[m].Take();
      read_[m] = letters;
    }
    if (!event.empty()) unit.event("", event);
    unit.done();
  }
  fut = false;
  valt = false;
  for (int m = 0; m < 12; ++m)
    if (std::string(tmb[m].begin(), tmb[m].end()) != read_[m]) valt = true;
  return all;
}

void UNAPTAR::kilep() {
  if (valt &&
      kerno::DONTES("Volt változás!\r\rMentsem a változásokat?", std::nullopt, false, Value(shared_from_this()))) {
    const bool all = ok("Naptár karbantartás");
    if (!all) return;  // the months kept from another workstation are shown: the user looks again
  }
  WantToClose(true);
  EndDialog();
}

void UNAPTAR::list() {
  using Row = kerno::MyPreview::HeaderRow;
  if (valt) {
    if (kerno::DONTES("Volt változás!\r\rMentsem a változásokat?", std::nullopt, false, Value(shared_from_this()))) {
      if (!ok()) return;
    } else {
      // Given up: the grid shows the stored year, and leaving has nothing to offer.
      tmb = {};
      otmb = {};
      betolt();
      valt = false;
    }
  }
  kerno::GralistArgs args;
  args.title = "Naptár lista";
  auto ops = kerno::GRALIST(args);
  if (!ops) return;
  const int body = ops->font(gui::nationalText(127));
  const int heading = ops->font(gui::nationalText(126));
  const Row blank{false, {{" ", 0, body}}};
  ops->fejlec({blank, blank, blank, blank, {false, {{ev + ".évi   N A P T Á R", 0, std::nullopt, 200}}}, blank}, 0);
  ops->print("HÓNAP", 50, std::nullopt, heading);
  for (int d = 1; d <= 31; ++d) ops->print(platform::STR(d, 2), 260 + (d - 1) * 40, 0);
  ops->print("MUNKA", 1500, 0, std::nullopt, 200, 1650);
  ops->print("FIZ", 1650, 0, std::nullopt, 200, 1800);
  ops->print("NAP", 1500, std::nullopt, std::nullopt, 200, 1650);
  ops->print("ÜNNEP", 1650, 0, std::nullopt, 200, 1800);
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  db::DBGOTOP();
  double working = 0, holidays = 0, days = 0;
  while (!db::DBEOF() && std::stoi(db::fieldGetByName("EVHO").textOr().substr(4, 2)) <= 12) {
    const int month = std::stoi(db::fieldGetByName("EVHO").textOr().substr(4, 2));
    ops->print(shell::HONAPNEV(month), 0, std::nullopt, month == 1 ? std::optional<int>(body) : std::nullopt);
    const std::string letters = platform::PADR(db::fieldGetByName("STNAP").textOr(), 31);
    for (int d = 1; d <= 31; ++d) ops->print(letters.substr(d - 1, 1), 260 + (d - 1) * 40 + 3, 0);
    const double mh = db::fieldGetByName("MHNAP").numOr(0), uh = db::fieldGetByName("UHNAP").numOr(0);
    ops->print(platform::STR(mh, 2), 0, 0, std::nullopt, 300, 1600);
    ops->print(platform::STR(uh, 2), 0, 0, std::nullopt, 300, 1750);
    working += mh;
    holidays += uh;
    days += db::fieldGetByName("OHNAP").numOr(0);
    db::DBSKIP();
  }
  ops->print("");
  ops->print("ÖSSZES MUNKANAP: " + platform::STR(working, 4) + "     FIZETETT ÜNNEP: " + platform::STR(holidays, 2) +
                 "    ÖSSZES NAPTÁRI NAP: " + platform::STR(days, 4),
             100);
  kerno::GRALISTVEG(ops, 0);
}

const platform::ClassInfo& UNAPTAR::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("UNAPTAR", {&_UNAPTAR::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

Value UNAPT() {
  shell::MENUTILT(false);
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  // A generation of a year broken off on any workstation is undone before the year is
  // read: its months would make the load refuse the year.
  journal::recoverBrokenUnits();
  kerno::NYIT(Value(0), "bnap");
  auto form = std::make_shared<UNAPTAR>(gui::AppDesktop(), groups::appWindow());
  groups::showCentred(form);
  return Value();
}

}  // namespace dorvanw::calendar
