#pragma once
// The pick list: the possible items on the left, the selected items on the right, buttons
// that move the marked items across and move one selected item up or down. The caller's
// arrays change only when the user confirms.

#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/statics/kvstatic.h"

namespace vexa2 {

class _dlgPickList : public kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {573, 542}, 536 x 337, hidden; the background colour and the font
  // "8.Arial" are appended to the presentation parameters.
  _dlgPickList(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               std::optional<platform::gui::Point> pos = std::nullopt,
               std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
               std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  std::shared_ptr<kvStatic> txtLeft, txtRight;
  std::shared_ptr<kvListBox> lbLeft, lbRight;
  std::shared_ptr<kvPushButton> pbOkay, pbCancel, pbRight, pbLeft, pbUp, pbDown;
};

class dlgPickList : public _dlgPickList {
  PLATFORM_CLASS();

 public:
  // The arrays themselves are kept (not copied): a confirmed choice of plain values is
  // written into them.
  dlgPickList(const std::string& title = "Choice...", platform::Value left = platform::Value::array(),
              platform::Value right = platform::Value::array(), const std::string& leftHeading = "Possible",
              const std::string& rightHeading = "Selected", bool canResize = false);
  platform::gui::Window& create() override;

  dlgPickList& Right();
  dlgPickList& Left();
  dlgPickList& Up();
  dlgPickList& Down();
  dlgPickList& Save();
  // Re-lays the controls out after a size change (the first notification only arms it).
  dlgPickList& Resize(platform::gui::Size oldSize, platform::gui::Size newSize);

  platform::Value aLeft, aRight;
  bool lCanResize = false;
  bool lIsBuild = false;

 private:
  void move(kvListBox& from, kvListBox& to);
};

// The pick list over the two arrays: true when confirmed (the arrays then hold the items
// left and the selection in its order), false otherwise; -1 at once while another is open.
platform::Value KVPICKLIST(const platform::Value& title = {}, const platform::Value& left = {},
                           const platform::Value& right = {}, const platform::Value& leftHeading = {},
                           const platform::Value& rightHeading = {}, const platform::Value& canResize = {},
                           const platform::Value& icon = {});

const platform::ClassInfo& _DLGPICKLIST();
const platform::ClassInfo& DLGPICKLIST();

}  // namespace vexa2
