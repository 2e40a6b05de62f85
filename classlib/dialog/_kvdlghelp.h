#pragma once
// _kvDlgHelp, the layout of the help topic dialog: it only makes and places the controls;
// the help topic dialog kvDlgHelp derives from it and gives them data and actions. A row of
// buttons along the bottom (Browse, Edit, Save, Cancel), the help text in the middle, the
// language list at the top left, the section and topic fields at the top right.
//
// The controls are made by the constructor; a dialog's drawing area exists only once the
// dialog does, so they are placed on it and created by create().

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/dataform/kvdatadialog.h"
#include "classlib/listbox/kvmle.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"

namespace vexa2 {

class _kvDlgHelp : public kvDataEditDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {567, 259}, {613, 520}, hidden; the presentation parameters
  // always get background colour 15 and the font "8.Arial" appended.
  _kvDlgHelp(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
             std::optional<platform::gui::Point> pos = std::nullopt,
             std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
             std::optional<bool> visible = std::nullopt);

  // Creates the dialog, then each control's window in member order.
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<kvPushButton> pbCancel, pbEdit, pbSave, pbBrowse;
  std::shared_ptr<kvMLE> mleText;
  std::shared_ptr<kvStatic> txtSection, txtTopic, txtLanguage;
  std::shared_ptr<kvSLE> sleSection, sleTopic;
  std::shared_ptr<kvComboBox> cmbLanguage;

  // The controls in member (and creation) order.
  std::vector<platform::gui::WindowPtr> layoutControls() const;
};

const platform::ClassInfo& _KVDLGHELP();

}  // namespace vexa2
