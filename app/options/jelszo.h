#pragma once
// The users of the system and their passwords in table jelszo: a list by name and entries
// to add a user, to rename a user or change a user's password (the old one is asked), and
// to delete a user. The built-in service user (AZON 99) can be neither changed nor deleted
// here. Passwords are kept as salted hashes (hashUserPassword); they are case-sensitive,
// 5 to 15 characters, never shown. _JELSZO only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::options {

class _JELSZO : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {570, 78}, {433, 494}, hidden; the font "8.Arial" appended.
  _JELSZO(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvStatic> s_user, s_jel1, s_jel2;
  std::shared_ptr<vexa2::kvSLE> user, jel1, jel2;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg, g_fel, g_del, g_mod, g_kil;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class JELSZO : public _JELSZO {
  PLATFORM_CLASS();

 public:
  // Browses the selected work area (jelszo); title is the task's heading.
  JELSZO(const std::string& title, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  platform::gui::Window& create() override;

  // Stores (true) or drops (false) the entry on screen.
  void ok(bool save);
  // Starts an entry: a new user, or the current row.
  void mod(bool add);
  // Deletes the current row after a question.
  void torol();

  bool fut = false;
  bool felvitel = false;

 private:
  // The user as the form read it, so that a change is written over it only as it was.
  vexa2::kvRecordStamp stamp_;
  // Back to the list: the entry hidden, the list usable and refreshed.
  void toList();
  void stop(const char* message, const std::shared_ptr<vexa2::kvSLE>& field);
  int area_ = 0;
};

// JELSZOKAR(): the user maintenance as a menu task; one event-log entry per run.
void JELSZOKAR();

}  // namespace dorvanw::options
