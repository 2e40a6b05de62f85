#pragma once
// kvCrtPushButton, the push button of a character-mode window: placed and sized in rows and
// columns, with the Alt hot key of its caption's marker and any further key or event codes
// bound in the application's event table to a block that presses it. The block a code
// carried before is kept and bound again when the button is destroyed, so a button borrows
// its keys only for its lifetime.

#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialogs.h"

namespace vexa2 {

class kvCrtPushButton : public platform::gui::VygPushButton {
  PLATFORM_CLASS();

 public:
  using platform::gui::VygPushButton::VygPushButton;
  // Creates the button and binds its hot key (from the caption when none was set).
  platform::gui::Window& create() override;
  // Unbinds every code the button took, binds the earlier blocks again, then goes.
  void destroy() override;
  // A code or an array of codes that press the button too; anything else adds none.
  kvCrtPushButton& AddEvent(const platform::Value& codes);
  // The Alt key code of the caption's "~" (else "&") marker; NIL without a marker.
  platform::Value GetShortCut() const;
  kvCrtPushButton& SaveEvent(int code);
  kvCrtPushButton& RestEvent(int code);
  platform::Value Hotkey() const { return nHotkey; }
  // A number sets the hot key (after create it changes no binding); the hot key after.
  platform::Value Hotkey(const platform::Value& key);
  const std::vector<int>& Events() const { return aEvent; }

  // The button group's bookkeeping and the button's place in its cell (0 to 4).
  bool lWasVisible = true;
  bool lWasEnabled = true;
  int nPosition = 0;

 private:
  void bind(int code);
  platform::Value nHotkey;
  std::vector<int> aEvent;
  std::vector<std::pair<int, platform::Value>> aOldEvent;
};

// The cell geometry of a character-mode window as the buttons read it.
struct CrtMetrics {
  double rows = 25, cols = 80;        // cells
  double xSize = 640, ySize = 400;    // pixels
  double fontWidth = 8, fontHeight = 16;
};
CrtMetrics crtMetrics(const platform::gui::VygCrt& crt);
// The pixel rectangle of a button whose lower edge lies on row (from the top), left edge on
// col, width in columns and height in rows.
void crtButtonRect(const CrtMetrics& m, double row, double col, double width, double height, platform::gui::Point& pos,
                   platform::gui::Size& size);

// Row: the lower edge (NIL: the last row less half); col (0); width in columns (the
// caption's length); height in rows (1.5); show (true).
std::shared_ptr<kvCrtPushButton> CRTPUSHBUTTON(const std::shared_ptr<platform::gui::VygCrt>& crt,
                                               const platform::Value& row, const platform::Value& col,
                                               const platform::Value& width, const platform::Value& height,
                                               const platform::Value& caption, const platform::Value& activate,
                                               const platform::Value& events = {}, const platform::Value& show = {});
// A button of default place and size, created but not shown: what a button group takes.
std::shared_ptr<kvCrtPushButton> CRTBUTTON(const std::shared_ptr<platform::gui::VygCrt>& crt,
                                           const platform::Value& caption, const platform::Value& activate,
                                           const platform::Value& events = {});

const platform::ClassInfo& KVCRTPUSHBUTTON();

}  // namespace vexa2
