#pragma once
// The library's about box: a dialog of fixed size with a program name in a heading font, a
// version line, a copyright block, a separator line, a free text block and an "Ok" button,
// optionally with a picture from a bitmap resource at its left; centred over the
// application window's client area. Modal by default, it can close itself after some
// seconds. Every text comes from the caller.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"

namespace kerno {

class MYABOUT : public platform::gui::VygDialog {
  PLATFORM_CLASS();

 public:
  // 250 x 280 at {0, 0} on the desktop, owned by the application window, invisible; no
  // task-list entry, no minimise or maximise button, a fixed dialog border.
  MYABOUT();

  // The window and its controls, sized to the widest text and centred (invisible still).
  MYABOUT& Create();
  // Modal: shows the box and runs its loop until a close request (or nSec seconds when not
  // 0), then destroys it. Not modal: shows it and returns.
  MYABOUT& Show(double nSec = 0);
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  MYABOUT& Center();
  // Paints the picture into its canvas (the canvas's paint handler).
  MYABOUT& ShowBitmap();
  MYABOUT& Destroy();

  // Access/assign: each answers the value before the call; a value of another type (NIL
  // included) changes nothing.
  platform::Value Program(const platform::Value& v = {}) { return assign(cProgram, v); }
  platform::Value Version(const platform::Value& v = {}) { return assign(cVersion, v); }
  platform::Value Copyright(const platform::Value& v = {}) { return assign(cCopyright, v); }
  platform::Value Misc(const platform::Value& v = {}) { return assign(cMisc, v); }
  platform::Value Bitmap(const platform::Value& v = {});
  platform::Value ResourceDll(const platform::Value& v = {}) { return assign(cDll, v); }
  platform::Value AsModal(const platform::Value& v = {}) { return assign(lModal, v); }
  platform::Value WantToClose(const platform::Value& v = {}) { return assign(lExit, v); }
  platform::Value AutoScale(const platform::Value& v = {}) { return assign(lAutoScale, v); }

  std::shared_ptr<platform::gui::VygStatic> oProg, oVersion, oCRight, oLine, oMisc, oFrame, oCanvas;
  std::shared_ptr<platform::gui::VygPushButton> pbCancel;
  std::shared_ptr<platform::gui::VygBitmap> oBitmap;
  platform::gui::PresSpacePtr oPS;
  // The width of the text column Create settled on.
  double columnWidth() const { return column_; }

 private:
  static platform::Value assign(std::string& slot, const platform::Value& v);
  static platform::Value assign(bool& slot, const platform::Value& v);
  void ChangePos(platform::gui::Point by);
  MYABOUT& CalcBmpPos();

  std::string cProgram, cVersion, cCopyright, cMisc, cDll;
  double nBitmap = 0;
  bool lModal = true;
  bool lExit = false;
  bool lAutoScale = true;
  double column_ = 0;
};

// MYABOUTBOX(title, program, version, copyright, misc, bitmap, dll, modal, seconds): makes
// and creates the box; a modal one is shown and has been closed when this returns.
std::shared_ptr<MYABOUT> MYABOUTBOX(const platform::Value& cTitle = {}, const platform::Value& cProgram = {},
                                    const platform::Value& cVersion = {}, const platform::Value& cCopyright = {},
                                    const platform::Value& cMisc = {}, const platform::Value& nBitmap = {},
                                    const platform::Value& cDll = {}, const platform::Value& lModal = {},
                                    const platform::Value& nSec = {});

// The text box of a text of several lines (split at carriage returns): the element-wise
// largest of the boxes of its lines, from five points at {0, 0}. A text without a carriage
// return: the space's own text box.
std::array<platform::gui::Point, 5> MSQUERYTEXTBOX(const platform::gui::PresSpacePtr& ps, const std::string& text);

// Where ShowBitmap draws a picture of that size in a canvas of that size: {x1, y1, x2, y2}.
std::array<double, 4> aboutPictureTarget(platform::gui::Size canvas, platform::gui::Size picture, bool autoScale);

}  // namespace kerno
