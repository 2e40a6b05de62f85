#pragma once
// The company form: the one record of cnev (the organisation's address, signer, supplier
// organisation, billing settings, bank file kind and the link to the sibling canteen
// program GULARD). Saving writes the record, refreshes the run settings of this
// workstation and logs the change. _CNEV only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::company {

class _CNEV : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {432, 74}, {646, 549}, hidden; the font "8.Arial" appended.
  _CNEV(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
        std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
        platform::Value presParam = {}, bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static61, Static7, Static31, Static21, Static11;
  std::shared_ptr<vexa2::kvSLE> gamesznev, gameszazon, gameszkod;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3, Static4, Static5, Static6, sz_tkod, sz_tkodf1, Static17;
  std::shared_ptr<vexa2::kvSLE> cegnev, cegszm;
  std::shared_ptr<vexa2::kvPushButton> jogelod;
  std::shared_ptr<vexa2::kvSLE> cirsz, cvaros, cegcim, alairo, oszt, otpkapcs, telefon;
  std::shared_ptr<vexa2::kvCheckBox> kedvkell;
  std::shared_ptr<vexa2::kvSLE> tkod;
  std::shared_ptr<vexa2::kvStatic> s_tkod;
  std::shared_ptr<vexa2::kvCheckBox> rezsi;
  std::shared_ptr<vexa2::kvSLE> megj1, megj2;
  std::shared_ptr<vexa2::kvCheckBox> toki;
  std::shared_ptr<vexa2::kvSettingGroup> bank;
  std::shared_ptr<vexa2::kvStatic> Static62;
  std::shared_ptr<vexa2::kvRadiobutton> r1, r2;
  // The GULARD block: a frame whose heading is the check box gulard.
  std::shared_ptr<vexa2::kvStatic> rr, s_gulut;
  std::shared_ptr<vexa2::kvSLE> ckut;
  std::shared_ptr<vexa2::kvPushButton> g_dir;
  std::shared_ptr<vexa2::kvStatic> s_atvevo, s_atado;
  std::shared_ptr<vexa2::kvCheckBox> guldirect;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvStatic> Static8, Static81, Static82, Static9, Static10, Static41, Static51;
  std::shared_ptr<vexa2::kvCheckBox> nul, gulard;
};

class CNEV : public _CNEV {
  PLATFORM_CLASS();

 public:
  // Loads the current record of the selected work area (cnev) into the controls.
  CNEV(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
       std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
       platform::Value presParam = {}, bool visible = false);
  platform::gui::Window& create() override;

  // Checks, saves and closes; a refused check keeps the form open.
  void rend();
  // The form's fields into the organisation's record.
  void putFields(const std::string& code, const std::string& bankKind);
  // Lets the user choose GULARD's data folder.
  void dir();
  // 1 and 2: the GULARD block follows the two check boxes (true); 3: the folder check
  // before saving (false when refused).
  bool vizsgal(int n);
  // The full-price fee-code check: mode "0" saving (message box), "3" leaving the field
  // (status bar). A failure names the field to focus in *failed.
  bool ellenor(const std::string& mode, platform::ObjectPtr* failed = nullptr);
  // Shows the legal predecessors.
  void joge();

 private:
  int area_ = 0;  // the work area of cnev
  // The record as the form read it, so that a save writes over it only as it was.
  vexa2::kvRecordStamp stamp_;
  void takeStamp();
  platform::Value self();
};

// The supplier code as stored: the keyed digits zero-filled to 3 (MURVA) or 5 characters.
std::string supplierCode(const std::string& keyed, const std::string& edition);

// BCNEV(): the company form as a menu task. An empty cnev gets its one blank record first.
void BCNEV();

}  // namespace dorvanw::company
