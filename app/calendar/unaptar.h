#pragma once
// The bank-day calendar (bnap): one record per month with a letter per day ("." working
// day, "S" Saturday, "V" Sunday, "F" public holiday, blank past the month's end) and the
// month's calendar days, working days and holidays. UNAPT runs the form UNAPTAR, which
// shows one year as a grid of twelve months by 31 days, cycles a marked day through the
// four kinds with the totals kept in step, generates a missing year (evgen) and writes the
// months changed when the user leaves and agrees to save. _UNAPTAR only makes and places the
// controls.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvspinbutton.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/multicell.h"
#include "platform/time/date.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::calendar {

// The first year the calendar offers.
inline constexpr int kFirstCalendarYear = 2004;

// Easter Sunday of a year of the Gregorian calendar.
platform::Date easterSunday(int year);
// The public holidays of a year in Hungary: the eight fixed dates, Easter Monday, Whit
// Monday and, from 2017, Good Friday.
std::vector<platform::Date> publicHolidays(int year);

// The task name of the generation's unit in the billing journal.
inline constexpr const char* kYearTask = "naptar";

// Appends the twelve months of year ev (four digits) to the selected work area (bnap),
// after removing its record filter: the public holidays as "F", Saturdays "S", Sundays
// "V"; a holiday on a weekend keeps the weekend letter and is not counted. Each record is
// locked from its append until its last field is written. The twelve appends are one unit
// of the journal (journalunit.h): a generation broken off is undone whole. A failed write
// is raised, the unit left open for that undo.
void evgen(const std::string& ev);

// A month's letters: 31 characters, the given ones padded with blanks.
struct MonthCounts {
  int days = 0, working = 0, holidays = 0;
};
MonthCounts countLetters(const std::string& letters);

class _UNAPTAR : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {305, 218}, {803, 391}, hidden; background 15 and "8.Arial".
  _UNAPTAR(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<platform::gui::VygMultiCellGroup> tabla, fej, honev, ossz;
  std::shared_ptr<vexa2::kvStatic> s_nap, Static1, Static2, Static3, s_nnap;
  std::shared_ptr<vexa2::kvPushButton> g_kil, g_lis;
  std::shared_ptr<vexa2::kvStatic> Static4;
  std::shared_ptr<vexa2::kvSpinButton> spin;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class UNAPTAR : public _UNAPTAR {
  PLATFORM_CLASS();

 public:
  // Over the selected work area (bnap); opens on the current year.
  explicit UNAPTAR(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  platform::gui::Window& create() override;

  // Loads the year of the spin field (offering to generate a missing one); adds to otmb.
  void betolt();
  // The user marked a cell (row = month, column = day): the day takes the next kind.
  bool javit(int row, int col);
  // Prints the stored year (pending changes saved or given up first).
  void list();
  // Leaves the form, asking whether to save pending changes.
  void kilep();
  // Another year in the spin field: the marks of the shown year are saved or given up as the
  // user answers (or the shown year stays), then the other year is loaded (the shown year
  // again is no other year: its letters stay as they are).
  void ujev();
  void evgen() { calendar::evgen(ev); }
  // Writes the months of the shown year whose letters the user changed, each over the month
  // only as the form read it (asking about one another workstation saved meanwhile). False
  // when a month was not written: kept as the other saved it (and shown so) or deleted.
  // event: the event-log line written with them, in their unit ("": none).
  bool ok(const std::string& event = {});

  // Day letters by month and day (blank where no such day); counters by month and the year
  // (row 12): holidays, working days, calendar days.
  std::array<std::array<char, 31>, 12> tmb{};
  std::array<std::array<int, 3>, 13> otmb{};
  bool fut = false;
  bool valt = false;
  std::string ev;

 private:
  // Before the grid moves to year next: true when the shown year's marks were saved or
  // given up; false to stay on it.
  bool leaveYear(const std::string& next);
  void showTotals(int month);
  // Shows a month's letters as stored, with its counters and the year's.
  void showMonth(int m, const std::string& letters);
  void colour(int row, int col, char letter);
  int area_ = 0;
  bool loading_ = false;
  // Per month: the stamp of its record and the letters as last read or written.
  std::array<vexa2::kvRecordStamp, 12> stamps_;
  std::array<std::string, 12> read_;
};

// UNAPT(): the menu task of the calendar. NIL.
platform::Value UNAPT();

}  // namespace dorvanw::calendar
