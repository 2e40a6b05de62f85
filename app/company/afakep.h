#pragma once
// The VAT-rate form: the rates of afa in a browse with the current one in fields below it;
// a new rate is offered a code (one the articles name and no rate has, else the next free
// one), which the user may change before saving, and the next order number; a rate's code
// never changes afterwards, its texts and percent can be, its place in the order moved up
// or down, and the rates listed. _AFAKEP only makes and places the controls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/dataform/recordstamp.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::company {

class _AFAKEP : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {384, 166}, {592, 457}, hidden; the font "8.Arial" appended.
  _AFAKEP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> b_afa;
  std::shared_ptr<vexa2::kvStatic> Static2, Static31, Static3, Static1, Static11;
  std::shared_ptr<vexa2::kvSLE> g_kod, g_sorrend, g_bsz, g_szov, g_szov2;
  std::shared_ptr<vexa2::kvPushButton> p_fel1, p_le, p_mod, p_fel, p_lis, p_vege, p_igen, p_nem;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class AFAKEP : public _AFAKEP {
  PLATFORM_CLASS();

 public:
  // Over the selected work area (afa).
  AFAKEP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  platform::gui::Window& create() override;

  // Starts an addition (0) or a modification (1) of the current rate.
  void afakarb(int mode);
  // Saves (true) or cancels (false) the addition or modification.
  void rendben(bool ok);
  // One check by number (1 code, 2 short text, 3 percent, 4 full text, 5 order number) of a
  // field or a value; box: the message in an error box, else on the status line.
  bool afaell(const platform::Value& x, bool box, int check);
  // true: every check in order, stopping at the first failure (focus there); false: the
  // fields' frames reset.
  bool valid_egy(bool check);
  // Shows, hides, enables and disables the controls for the mode.
  void tilt();
  // The current record in the fields.
  void statir();
  // Ends the form in browse mode only.
  void vege();
  // Moves the current rate up ("F") or down ("L") in the order of the order numbers.
  void mozog(const std::string& direction);
  // The rates as a text list or a graphic list.
  void afalist();
  void afagra();

  int fmod = 9;  // 9 browse, 0 add, 1 modify
  struct Check {
    int number;
    std::shared_ptr<vexa2::kvSLE> field;
    bool stop;
  };
  std::vector<Check> ellt;

 private:
  // The row as the fields show it, so that a change is written over it only as it was.
  vexa2::kvRecordStamp stamp_;
  int area_ = 0;
  platform::Value self();
};

// The inverse percent of a VAT percent: the share of the VAT in a gross amount.
double inversePercent(double percent);

// Appends a rate to the selected afa with the code given, or with the next free code when
// none is given, under the table's lock, which lasts with the new record's lock until the
// caller unlocks after its write. Returns the code; "" (nothing appended, the lock released)
// when a rate already has the code given.
std::string appendRate(const std::string& code = {});

// The code a new rate is offered: the first code an article names (in the articles' order)
// that no rate has yet, else the next free code.
std::string proposedRateCode();

// AFAKARB(): the VAT-rate form as a menu task.
void AFAKARB();

}  // namespace dorvanw::company
