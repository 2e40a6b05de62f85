#pragma once
// The meal menus (menu) and, while overhead monitoring is on (pub_rezsi), each menu's
// overhead percent (rezsimen). MENUMOD runs under the protected-task lock: it brings the
// overhead rows into step with the menus, then shows the form MENUKARB, which adds,
// changes, deletes and lists menus. When the sibling canteen program keeps the menus
// (pub_csakez .F.) a menu itself is never written. _MENUKARB only makes and places the
// controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::calendar {

class _MENUKARB : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {350, 35}, {705, 415}, hidden; the font "8.Arial" appended.
  _MENUKARB(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, s_ala, Static2, Static11;
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvSLE> kod, ala, megn;
  std::shared_ptr<vexa2::kvCheckBox> tr, tt, te, tu, tv;
  std::shared_ptr<vexa2::kvSLE> rezsiszaz;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg, g_lis, g_fel, g_del, g_mod, g_kil;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvStatic> s_rezsi;
};

// Brings rezsimen into step with the menus of the selected area (menu): a row per code of a
// menu not deleted, existing percentages kept, new rows 0.0; rows of other codes and second
// rows of one code removed. Opens rezsimen exclusively (waiting while another workstation
// has it open) and closes it again; menu is selected afterwards.
// The rows it changes are one unit of the journal (kOverheadTask), the table looked at whole
// before the first of them (lookBeforePack: damaged, it is told and nothing written) and
// packed after it (packStanding).
void syncOverheadRows();
inline constexpr const char* kOverheadTask = "rezsimen";

class MENUKARB : public _MENUKARB {
  PLATFORM_CLASS();

 public:
  // Over the selected work area (menu), related to rezsimen when overhead is monitored.
  explicit MENUKARB(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                    std::optional<platform::gui::Point> pos = std::nullopt,
                    std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                    bool visible = false);
  platform::gui::Window& create() override;

  void stabil();
  // Ends an edit: true checks and writes it, false drops it.
  void ok(bool save);
  // Starts an edit: true a new menu, false the current one.
  void mod(bool add);
  void list();
  void torol();
  // The checks: "0" all, "1" the code, "3" the name; the control of the last failed one
  // goes to failed.
  bool ellenor(const std::string& which, platform::gui::WindowPtr* failed = nullptr);

  bool fut = false;
  bool felvitel = false;

 private:
  void emptyTableButtons();
  void graphicList(const std::string& title);
  void textList(const std::string& title);
  platform::Value self();
  bool own_ = true;
  bool overhead_ = false;
  int area_ = 0;
};

// MENUMOD(): the menu task of the meal menus. NIL.
platform::Value MENUMOD();

}  // namespace dorvanw::calendar
