#pragma once
// The clipboard, tooltips and the screen's usable area.

#include <array>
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

// The part of the screen windows may use (the screen less task bars and docks), in the
// runtime's coordinates on the desktop: {x, y, width, height}; without a screen the
// desktop's whole size.
std::array<double, 4> availableScreenArea();

}  // namespace platform::gui
