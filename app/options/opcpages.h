#pragma once
// The pages of the options dialog and the colour test window. The colour, printer and
// window-size pages are bare layouts: the options dialog fills, binds and reads their
// controls. The password page only offers the button that opens the own password change.
// The colour test shows four read-only fields framed in the colours chosen at that moment.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/tabpage/kvtabpage.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::options {

// A tab page layout of the options dialog: page background -2 and "8.Arial"; its controls
// are made by the constructor and created on the page's drawing area by create.
class OptionPage : public vexa2::kvTabPage {
 public:
  OptionPage(platform::gui::WindowPtr tabControl, platform::gui::WindowPtr owner, platform::gui::Size designSize,
             platform::Value presParam, bool visible);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::JIXHELP> pbHelp;

 protected:
  // Creates the page's controls once the page and its drawing area exist.
  virtual void createControls() = 0;
};

// The colour page: the frame colours of an ordinary, the current, a required and a failed field.
class _OPC2 : public OptionPage {
  PLATFORM_CLASS();

 public:
  explicit _OPC2(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
                 std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                 bool visible = false);

  std::shared_ptr<vexa2::kvStatic> Static1, Static11, Static2, Static3;
  std::shared_ptr<vexa2::kvComboBox> Combobox1, Combobox2, Combobox3, Combobox4;
  std::shared_ptr<vexa2::kvPushButton> tesztgomb;

 protected:
  void createControls() override;
};

// The printer page: the installed printers, the current default printer and the choice
// between graphic (r1) and character (r2) lists.
class _OPC3 : public OptionPage {
  PLATFORM_CLASS();

 public:
  explicit _OPC3(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
                 std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                 bool visible = false);

  std::shared_ptr<vexa2::kvStatic> Static1;
  std::shared_ptr<vexa2::kvListBox> ListBox1;
  std::shared_ptr<vexa2::kvPushButton> aktprint;
  std::shared_ptr<vexa2::kvStatic> r;
  std::shared_ptr<vexa2::kvRadiobutton> r1, r2;
  std::shared_ptr<vexa2::kvStatic> s_alap;

 protected:
  void createControls() override;
};

// The window-size page: full screen (Radiobutton1) or the previous size at the next start.
class _OPC4 : public OptionPage {
  PLATFORM_CLASS();

 public:
  explicit _OPC4(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
                 std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                 bool visible = false);

  std::shared_ptr<vexa2::kvStatic> kepmeret;
  std::shared_ptr<vexa2::kvRadiobutton> Radiobutton1, Radiobutton2;
  std::shared_ptr<vexa2::kvStatic> Static1;

 protected:
  void createControls() override;
};

// The password page: one button, bound by the options dialog to the own password change.
class _JMOD : public OptionPage {
  PLATFORM_CLASS();

 public:
  explicit _JMOD(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
                 std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                 bool visible = false);

  std::shared_ptr<vexa2::kvStatic> Static1;
  std::shared_ptr<vexa2::kvPushButton> g_jmod;

 protected:
  void createControls() override;
};

class JMOD : public _JMOD {
  PLATFORM_CLASS();

 public:
  using _JMOD::_JMOD;
};

class _SZINTESZT : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {324, 44}, {249, 265}, hidden; background 15, "8.Arial".
  _SZINTESZT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
             std::optional<platform::gui::Point> pos = std::nullopt,
             std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
             bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvSLE> col1, col2, col3, col4;
  std::shared_ptr<vexa2::kvPushButton> bezargomb;
};

// The four colours in the order default, focus, required, error.
struct FrameColours {
  long normal = 0, focus = 0, required = 0, error = 0;
};

class SZINTESZT : public _SZINTESZT {
  PLATFORM_CLASS();

 public:
  explicit SZINTESZT(const FrameColours& colours, platform::gui::WindowPtr parent = {},
                     platform::gui::WindowPtr owner = {}, std::optional<platform::gui::Point> pos = std::nullopt,
                     std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                     bool visible = false);
  // Ends the window.
  void bezar();
};

}  // namespace dorvanw::options
