#pragma once
// The period dialog every task over a span of days starts with, and the day table of the
// period from the calendar.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"

namespace dorvanw {

// One day of the period: "." a cooking day or "N" another day the calendar marks; the
// initial of the Hungarian weekday name; the date.
struct PeriodDay {
  std::string mark;
  std::string initial;
  platform::Date date;
  bool operator==(const PeriodDay&) const = default;
};

// The values a task keeps for its period (kezd, veg, qfej3, tnapok).
struct PeriodContext {
  platform::Date kezd, veg;
  std::string qfej3;
  std::vector<PeriodDay> tnapok;
};

// The layout of the period dialog: year, month and day fields for a month (mode 2), start
// and end fields for a span, the weekday names below them, and the buttons.
class _DATUM : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {393, 184}, {272, 144}, hidden; the font "8.Arial".
  _DATUM(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvSLE> ev, ho, nap, tol, ig;
  std::shared_ptr<vexa2::kvStatic> Static1, s_tol, s_ig;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg, pbHelp;
  std::string helpTopic;  // the help button's topic
};

// The logic: mode 1 a start with its month-long end (group ordering), 2 a month, 3 a free
// span of at most 31 days. OK ends with true after the checks; Cancel, Esc and the close
// box with false.
class DATUM : public _DATUM {
  PLATFORM_CLASS();

 public:
  DATUM(int mode, const std::string& helpKey, PeriodContext& period, platform::gui::WindowPtr parent = {},
        platform::gui::WindowPtr owner = {}, std::optional<platform::gui::Point> pos = std::nullopt,
        std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
        bool visible = false);
  platform::gui::Window& create() override;

  // Checks and recomputes: "1" the start changed, "2" the end changed (status-bar
  // messages), "0" everything before closing (message boxes). False on an error, with the
  // field in error in *failed.
  bool ellenor(const std::string& selector, std::shared_ptr<vexa2::kvSLE>* failed = nullptr);
  // OK: the checks, then the period into the context and the dialog ended with true.
  void vege();

  int mod = 3;

 private:
  platform::Date monthStart() const;
  void showWeekday(const std::shared_ptr<vexa2::kvStatic>& label, platform::Date d);
  void report(const std::string& text, const std::string& selector, const std::shared_ptr<vexa2::kvSLE>& field);
  PeriodContext& period_;
  platform::Value vEv, vHo, vNap, vTol, vIg;
};

// What a task does with its period: orders (the group and person orders, the enrolment
// forms and meal tickets) look at the month being worked in; charging (the charging run and
// its trial list) charges what was ordered, often the month just ended.
enum class PeriodUse { Ordering, Charging };

// FOZOSNAP(mode, [help key], [use]): asks the period in the dialog, starting from the stored
// working period; stores the chosen one as the working period. An ordering task offers the
// current month instead when the stored period ended in the month just before it (the last
// task chose last month, often its charging run): otherwise at every month's turn, and at
// the year's turn in the month form's year too, the user would have to retype the month.
// When the calendar bnap is open it also builds the heading qfej3 and the day table tnapok
// (days the calendar leaves blank are left out); a month missing from the calendar shows
// "Hiányos a naptár file!". In mode 1 with pub_toki the stored end is one month after the
// start less a day. False when the dialog was cancelled or the calendar lacks a month
// (nothing stored then).
bool FOZOSNAP(int mode, PeriodContext& period, const std::optional<std::string>& helpKey = std::nullopt,
              PeriodUse use = PeriodUse::Ordering);

// The heading of a period: "2024. március 01. - 2024. március 31.".
std::string periodHeading(platform::Date from, platform::Date to);

}  // namespace dorvanw
