#pragma once
// The file and debit date dialog of a direct-debit file: the file date comes back as the
// dialog's result, the debit date in the task's private memvar terhel; the weekday of the
// debit date stands beside it. _OTP_NEK only makes and places the controls.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::bank {

class _OTP_NEK : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {311, 172}, {435, 258}, hidden; the font "8.Arial" appended.
  _OTP_NEK(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> s_qfej, Static1, Static2, Static3;
  std::shared_ptr<vexa2::kvSLE> keszit, terhel;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<vexa2::kvStatic> s_nap;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class OTP_NEK : public _OTP_NEK {
  PLATFORM_CLASS();

 public:
  // The file date today, the debit date the one debitDateFor gives.
  OTP_NEK(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  // hideHelp true hides the help button.
  OTP_NEK& create(bool hideHelp);
  platform::gui::Window& create() override { return create(false); }
  // true: checks the dates (both given, the debit date not before the file date and on a
  // working day) and ends with the file date; false: ends with no value.
  void rend(bool ok);
  // Shows the weekday of the debit date; never refuses.
  bool napir();
};

// The debit date offered for a file date: the second working day after it by the bank-day
// calendar (a month the calendar lacks counts Monday to Friday).
platform::Date debitDateFor(platform::Date fileDate);

// Runs the dialog modally over the application window: the file date, or nullopt when
// cancelled; the debit date is left in the task's memvar terhel.
std::optional<platform::Date> askFileDates(bool hideHelp);

}  // namespace dorvanw::bank
