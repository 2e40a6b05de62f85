#pragma once
// The own password change of the multi-user environment: the current user (pub_userid)
// types the old password, the new one and the new one again; the new password is stored
// in table user (USERPSW) as a salted hash, like the passwords of the user maintenance
// (the 30-character field holds it exactly). The window works
// on the work area of table user that the caller has opened. _PSWMOD only makes and
// places the controls.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"

namespace dorvanw::options {

class _PSWMOD : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {150, 155}, {366, 131}, hidden; background 15, "8.Arial".
  _PSWMOD(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3;
  std::shared_ptr<vexa2::kvSLE> get_rj, get_uj, get_uj2;
  std::shared_ptr<vexa2::kvPushButton> g_ok, g_nem;
};

class PSWMOD : public _PSWMOD {
  PLATFORM_CLASS();

 public:
  PSWMOD(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  // Checks the three entries and stores the new password; a failed check keeps the window.
  void rendben();
  // Ends the window.
  void vege();

 private:
  int area_ = 0;
};

// The stored form of a password in table user: the salted hash (hashUserPassword) of the
// upper-cased password without its surrounding blanks, 30 characters.
std::string userPasswordForm(const std::string& typed);
// The reversible form older versions stored: CTSZ of that password padded to 10 characters.
std::string legacyUserPasswordForm(const std::string& typed);

enum class UserPasswordMatch { No, Yes, OldForm };
// Whether the typed password matches a stored USERPSW: Yes against a hash, OldForm against
// the reversible form of older versions (which the caller replaces by the hash).
UserPasswordMatch matchUserPassword(const std::string& stored, const std::string& typed);

}  // namespace dorvanw::options
