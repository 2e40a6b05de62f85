#pragma once
// The layout of the current-account filter form: one person (or everybody), a range of meal
// groups, the level of detail and the turning date. It only creates and places the controls;
// FO_LIS4 gives them their values and actions.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::accounts {

class _FO_LIS4 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {675, 82}, {405, 406}, hidden; the font "8.Arial" appended.
  _FO_LIS4(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> cim, Static2, Static1;
  std::shared_ptr<vexa2::kvSLE> partner;
  std::shared_ptr<vexa2::kvStatic> Static21, nev, Static41, Static8;
  std::shared_ptr<vexa2::kvSLE> csoptol;
  std::shared_ptr<vexa2::kvStatic> s_ct, Static23, Static9;
  std::shared_ptr<vexa2::kvSLE> csopig;
  std::shared_ptr<vexa2::kvStatic> s_ci;
  std::shared_ptr<vexa2::kvSettingGroup> rr;
  std::shared_ptr<vexa2::kvStatic> Static3, Static4;
  std::shared_ptr<vexa2::kvRadiobutton> r1, r2, r3;
  std::shared_ptr<vexa2::kvStatic> Static11;
  std::shared_ptr<vexa2::kvSLE> fordul;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

}  // namespace dorvanw::accounts
