#pragma once
// The organisation's bank connection for direct debit: the one record of otp_cnev (the
// serial number from the OTP bank, the sender identifier of the bank files, the bank's
// name and the organisation's own account). _CNEVOTP only makes and places the controls;
// CNEVOTP loads the record, adapts the form to the bank format and writes it back.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::bank {

// True when the organisation's bank (pub_bank) uses the OTP formats, false for giro.
bool otpFormat();

class _CNEVOTP : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {514, 33}, {456, 222}, hidden; the font "8.Arial" appended.
  _CNEVOTP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static31, Static3;
  std::shared_ptr<vexa2::kvSLE> sorsz, tepfjsz, banknev, lkpfjsz;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class CNEVOTP : public _CNEVOTP {
  PLATFORM_CLASS();

 public:
  // Loads the current record of the selected work area (otp_cnev).
  CNEVOTP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  // In the giro format the serial number row goes and the identifier is named differently.
  platform::gui::Window& create() override;
  // Writes the four fields under the record lock, logs the change and ends the form; over
  // another workstation's change saved meanwhile only after asking.
  void rend();

 private:
  int area_ = 0;
  vexa2::kvRecordStamp stamp_;
};

// OTPCNEV(): the bank basic data as a menu task; appends the record on first use.
void OTPCNEV();

// Registers the bank tasks for the menu texts.
void registerBankProcedures();

}  // namespace dorvanw::bank
