#pragma once
// _kvDlgAllHelp, the layout of the help key list: a small dialog beside the help topic
// dialog holding one data grid. The help key list kvDlgAllHelp derives from it and gives the
// grid its data, columns, menu and actions.

#include "classlib/dataform/kvdatadialog.h"
#include "classlib/xbrowse/xbrowse.h"

namespace vexa2 {

class _kvDlgAllHelp : public kvDataDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {542, 317}, {306, 503}, hidden; the presentation parameters get
  // background -12, foreground -11 and the font "8.Arial" where they have no entry of that
  // number.
  _kvDlgAllHelp(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                std::optional<platform::gui::Point> pos = std::nullopt,
                std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                std::optional<bool> visible = std::nullopt);

  // Creates the dialog, then the grid's window.
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<xgrid::kvXBrowse> oBrowse;
};

const platform::ClassInfo& _KVDLGALLHELP();

}  // namespace vexa2
