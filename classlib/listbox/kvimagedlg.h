#pragma once
// kvImageDlg, a small dialog that shows one picture: an image control fills its drawing
// area; by default it has neither title bar nor frame and takes the size of the bitmap it
// shows, centred when the dialog was asked to centre.

#include <memory>

#include "classlib/dialog/kvdialog.h"

namespace vexa2 {

class kvImage;

class kvImageDlg : public kvDialog {
  PLATFORM_CLASS();

 public:
  // A size element of 0 (or no size) becomes 10; the dialog is always made invisible.
  kvImageDlg(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
             std::optional<platform::gui::Point> pos = std::nullopt,
             std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
             bool visible = false);

  platform::gui::Window& create() override;
  kvImageDlg& Create() {
    create();
    return *this;
  }
  kvImageDlg& Show();
  kvImageDlg& Destroy();
  kvImageDlg& Load(const platform::Value& source, const platform::Value& dll = {});
  bool SetAutoscale(const platform::Value& on = {});
  bool SetAutoSize(const platform::Value& on = {});
  bool SetFrame(const platform::Value& on = {});
  std::shared_ptr<kvImage> Image() const { return oImage; }

  std::shared_ptr<kvImage> oImage;
  bool lFrame = false;
  bool lAutoSize = true;
};

const platform::ClassInfo& KVIMAGEDLG();

}  // namespace vexa2
