#pragma once
// The library's about box: a small fixed dialog with a program name in a title font, a
// version line, a copyright text and a free text under a separator line, an "Ok" button and,
// with a bitmap, a framed column at its left where the picture is scaled to fit. KVABOUTBOX
// opens one in a single call; kvAbout can be driven step by step (modeless: the owner shows
// it, reads WantToClose and destroys it).

#include <memory>
#include <optional>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"

namespace vexa2 {

class kvAbout : public platform::gui::VygDialog {
  PLATFORM_CLASS();

 public:
  // On the desktop, owned by the application window, 250 x 280, invisible, fixed border,
  // neither in the task list nor with minimise and maximise buttons.
  kvAbout();
  // Creates the window and lays the texts out (widened for texts beyond 216 pixels), centred
  // over the application window's drawing area and kept inside the screen's free area; with a
  // bitmap the box grows by the bitmap column.
  kvAbout& Create();
  platform::gui::Window& create() override { return Create(); }
  // Modal: runs the event loop until a close is asked, then destroys itself and gives the
  // focus back. Modeless: shows the box and focuses its button.
  kvAbout& Show();
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  kvAbout& Center();
  // Paints the bitmap on the canvas, scaled keeping its aspect ratio (AutoScale) or at its
  // natural size, centred where it is smaller than the canvas.
  kvAbout& ShowBitmap();
  void destroy() override;
  kvAbout& Destroy() {
    destroy();
    return *this;
  }

  // Each takes a value of its type (anything else is ignored) and returns the setting.
  std::string Program(const platform::Value& v = {});
  std::string Version(const platform::Value& v = {});
  std::string Copyright(const platform::Value& v = {});
  std::string Misc(const platform::Value& v = {});
  double Bitmap(const platform::Value& v = {});
  std::string ResourceDll(const platform::Value& v = {});
  bool AsModal(const platform::Value& v = {});
  bool WantToClose(const platform::Value& v = {});
  bool AutoScale(const platform::Value& v = {});

  // The painted target rectangle {x1, y1, x2, y2} of a bitmap of that size on the canvas.
  static std::array<double, 4> bitmapTarget(platform::gui::Size bitmap, platform::gui::Size canvas, bool autoScale);

  // The parts (for the owner and for tests).
  std::shared_ptr<platform::gui::VygStatic> oProg, oVersion, oCRight, oLine, oMisc, oFrame, oCanvas;
  std::shared_ptr<platform::gui::VygPushButton> pbCancel;

 protected:
  void ChangePos(platform::gui::Point delta);
  kvAbout& CalcBmpPos();

 private:
  std::string cProgram, cVersion, cCopyright, cMisc, cDll;
  double nBitmap = 0;
  bool lModal = true, lExit = false, lAutoScale = true;
  std::shared_ptr<platform::gui::VygBitmap> oBitmap;
};

// The about box in one call: window title, program, version, copyright, free text, bitmap
// resource number, resource file, modal flag (NIL: modal). Arguments of the wrong type keep
// the defaults. A modal box returns after it was closed, already destroyed; a modeless one
// comes back created and invisible.
std::shared_ptr<kvAbout> KVABOUTBOX(const platform::Args& args);
// The typed form the library's version information uses; true when the box was shown.
bool KVABOUTBOX(const std::string& title, const std::string& program, const std::string& version,
                const std::string& copyright, const std::string& further, long bitmap = 0,
                const std::string& resourceLibrary = {}, std::optional<bool> modal = std::nullopt);

const platform::ClassInfo& KVABOUT();

}  // namespace vexa2
