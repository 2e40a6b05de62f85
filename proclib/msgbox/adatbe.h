#pragma once
// ADATBE asks the user for one value in a small modal dialog (class ABE): a text line, a
// label with an entry field under a picture, and optionally "~Rendben" and "~Mégsem". Enter
// or OK runs the caller's check; an accepted value ends the dialog and is the answer, a
// refused one keeps the dialog (with an error box when wanted). Esc, Cancel and closing give
// NIL; F1 puts the help block's result into the field.

#include <memory>
#include <string>

#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"

namespace vexa2 {
class kvStatic;
class kvSLE;
class kvPushButton;
}  // namespace vexa2

namespace kerno {

// The call options the dialog reads (the private memvars of the original call).
struct AbeOptions {
  bool buttons = true;                          // OK and Cancel shown
  bool unreadable = false;                      // the field masks what is typed
  bool errorBox = true;                         // a refused value shows the error box
  std::string errorText = "Helytelen adatbevitel!";
  // The field's picture, buffer length and first value, set before it is created.
  std::string picture = "XXXXXXXXXX";
  int length = 10;
  platform::Value value = platform::Value(std::string(10, ' '));
};

class ABE : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: parent the desktop, position {222, 294}, size {224, 99}, hidden. The dialog's
  // presentation parameters get the background -34 and the font BETUMERET().
  ABE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
      std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
      platform::Value presParam = {}, bool visible = false, AbeOptions options = {});

  // The dialog, then the text line, the label, the field and (when wanted) the buttons.
  platform::gui::Window& create() override;

  // Runs the check on the field's value: accepted ends the dialog with the value (true);
  // refused shows the error box when wanted and gives the field the focus back (false).
  bool abevalid();
  // Ends the dialog with the value as its result (NIL: no result). Returns NIL.
  platform::Value bezar(const platform::Value& value);
  // The field's key handler: Esc cancels, Enter checks, F1 puts the help block's result in.
  platform::Value billkez(const platform::Value& key, const platform::ObjectPtr& field);

  std::shared_ptr<vexa2::kvStatic> say1, say2;
  std::shared_ptr<vexa2::kvSLE> get;
  platform::Value validslot;  // called with the field; true accepts
  platform::Value helpslot;   // called without arguments; the value for the field
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;
  const AbeOptions& options() const { return options_; }

 private:
  AbeOptions options_;
};

// ADATBE([text], [label], [value], [picture], [length], [valid], [help], [buttons],
// [unreadable], [error box], [error text], [owner]) -> the accepted value, or NIL when the
// user cancels. Defaults: "", "Adat:", ten blanks, "XXXXXXXXXX", 10, a check that accepts
// everything, a help that gives NIL, buttons true, unreadable false, error box true,
// "Helytelen adatbevitel!", the desktop. The dialog centres itself over the owner. A run
// without windows cannot ask and answers NIL at once.
platform::Value ADATBE(const platform::Value& text = {}, const platform::Value& label = {},
                       const platform::Value& value = {}, const platform::Value& picture = {},
                       const platform::Value& length = {}, const platform::Value& valid = {},
                       const platform::Value& help = {}, const platform::Value& buttons = {},
                       const platform::Value& unreadable = {}, const platform::Value& errorBox = {},
                       const platform::Value& errorText = {}, const platform::Value& owner = {});

// Hands the date and period inputs (TEVBE, TDATBE, DATUMBE) to ADATBE. The library does
// this when it loads; a test that replaced the input puts the dialog back with it.
void installAdatbeInput();

}  // namespace kerno
