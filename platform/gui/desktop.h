#pragma once
// The clipboard and tooltips.

#include <string>

#include "platform/gui/geometry.h"

namespace platform::gui {

// The clipboard as the program uses it: open, read or write text, close.
class VygClipBoard {
 public:
  // The object exists as soon as it is made; create and destroy only open and close it.
  VygClipBoard& create() { return *this; }
  void destroy() { close(); }
  bool open();
  bool close();
  bool isOpen() const { return open_; }
  // The text on the clipboard ("" when none or not open).
  std::string getText() const;
  // Replaces the clipboard's content; false when not open.
  bool setText(const std::string& text);
  bool clear();

 private:
  bool open_ = false;
};

// Shows a tooltip at a screen position (Qt's screen coordinates, y down) for durationHs.
void showToolTip(const std::string& text, int globalX, int globalY, int durationHs = 200);
void hideToolTip();

}  // namespace platform::gui
