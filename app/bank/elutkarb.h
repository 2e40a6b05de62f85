#pragma once
// The rejected debits of the current bank format and their fate: each item the bank
// refused is either sent again with the next direct-debit file or left to be paid in
// cash, and the next charging run obeys the mark. _OTP_UJRA only makes and places the
// controls; OTP_UJRA shows the items and flips the mark of one item at a time.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::bank {

// The grid's texts of the two fates.
inline constexpr const char* kSendAgain = "-- újraküld--";
inline constexpr const char* kPayInCash = "-- majd kp-ben --";

class _OTP_UJRA : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {170, 54}, {701, 367}, hidden; the font "8.Arial" appended.
  _OTP_UJRA(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class OTP_UJRA : public _OTP_UJRA {
  PLATFORM_CLASS();

 public:
  // The grid shows the table of the selected work area (the rejected debits).
  OTP_UJRA(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);

  // Flips the fate of the grid's current item and gives the grid the focus back.
  void jelzes();

 private:
  bool otp_;
};

// ELUT_KARB(): the menu task "Elutasított tételek további sorsa".
void ELUT_KARB();

}  // namespace dorvanw::bank
