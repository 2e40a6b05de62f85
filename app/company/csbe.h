#pragma once
// The postal-cheque print parameters: the cheque layout and the horizontal and vertical
// shifts of the print, kept in the parameter record (C_TIP, C_VIZ, C_FUG) and, for the
// running program, in pub_csfaj, pub_cseb and pub_csea. The vertical shift is stored
// counted upward and shown counted downward. _CSBE only makes and places the controls.

#include <memory>
#include <optional>

#include "classlib/dataform/recordstamp.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::company {

class _CSBE : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {468, 312}, {515, 218}, hidden; the font "8.Arial" appended.
  _CSBE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
        std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
        platform::Value presParam = {}, bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static2, Static3, Static4;
  std::shared_ptr<vexa2::kvSLE> c_tip, c_viz, c_fug;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<vexa2::kvStatic> Static1, Static5, Static51;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class CSBE : public _CSBE {
  PLATFORM_CLASS();

 public:
  // Loads the current record of the selected work area (paramet).
  CSBE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
       std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
       platform::Value presParam = {}, bool visible = false);
  // Ends the form; true first writes the record and the memvars.
  void vege(bool save);

 private:
  int area_ = 0;
  // The parameters as the form read them, so that a save writes over them only as they were.
  vexa2::kvRecordStamp stamp_;
};

// CSBEALL(): the cheque parameters as a menu task.
void CSBEALL();

}  // namespace dorvanw::company
