#pragma once
// The numbered system constants (fixmem): one typed value per row, kept as text. ALLANDOK
// runs the form ALLANDO: a browse of number, caption and value with the current row's help
// text beside it, and a modify that asks for one new value under a picture made from the
// row's type, length and decimals, checks it with the row's own check expression and
// stores it back as text. _ALLANDO only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/dataform/recordstamp.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvmle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::calendar {

class _ALLANDO : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {265, 106}, {796, 407}, hidden; the font "8.Arial" appended.
  _ALLANDO(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> br;
  std::shared_ptr<vexa2::kvStatic> Static1;
  std::shared_ptr<vexa2::kvPushButton> g_mod, g_ki;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvMLE> helpmemo;
  std::shared_ptr<vexa2::kvPushButton> g_m, g_ok;
};

// The text the value column shows: "C" and "D" the trimmed text, "N" the number in akar
// places with atiz decimals right-aligned in ten, any other type "".
std::string ertek(const std::string& aert, const std::string& atip, int akar, int atiz);

// The stored text form of an answer of the given type: "C" as typed, "N" the number in akar
// places with atiz decimals, "D" the date as "yyyy.mm.dd".
std::string storedConstant(const platform::Value& answer, const std::string& atip, int akar, int atiz);

class ALLANDO : public _ALLANDO {
  PLATFORM_CLASS();

 public:
  // Over the selected work area (fixmem).
  explicit ALLANDO(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  platform::gui::Window& create() override;

  // Asks for a new value of the current row, checks it and stores it.
  void modosit();
  // Leaves the form (each value saved logged its change in its own unit).
  void vege();
  // Developer mode: makes the help text editable, and stores it.
  void mmm();
  void mok();

 private:
  void showHelp();
  // The help text as the editor got it, so that it is stored over it only as it was.
  vexa2::kvRecordStamp helpStamp_;
  platform::Value self();
};

// ALLANDOK(): the menu task of the system constants. NIL.
platform::Value ALLANDOK();

}  // namespace dorvanw::calendar
