#pragma once
// The person chooser: every person of atorzs in a table browse with incremental search and
// order switching by heading. In maintenance mode its buttons ask the person task for an
// action (add, delete, modify, add a group); in choice mode it lets another task pick a
// person. _DOLGVAL only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::persons {

class _DOLGVAL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {257, 35}, {798, 452}, hidden; the font "8.Arial" appended.
  _DOLGVAL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_fel, g_del, g_mod, g_kil, g_csop;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// The chooser's actions.
enum PersonAction { ActionLeave = 0, ActionAdd = 1, ActionDelete = 2, ActionChoose = 3, ActionGroupAdd = 9 };

class DOLGVAL : public _DOLGVAL {
  PLATFORM_CLASS();

 public:
  // The browse over the selected work area (atorzs); the chosen person's code goes to mszsz.
  explicit DOLGVAL(std::string& mszsz, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  // Creates the window; choice mode over an empty table says so and ends with 0.
  platform::gui::Window& create() override;
  // Ends with the action: the person under the cursor into mszsz, its record number into
  // pub_dolg and the browse's order into pub_indsor, whatever the action.
  void vege(int action);
  // True for a person marked deleted who has no day order left (the name cell is coloured).
  bool szin() const;

  int progi = 1;  // above 1: choice mode

 private:
  void remember();
  std::string& mszsz_;
  bool ending_ = false;  // vege is ending the dialog with its action
};

// The column headings and contents of the person chooser's browse.
platform::Value personColumns();

}  // namespace dorvanw::persons
