#pragma once
// kvImage, a data-bound picture control: a bitmap (from a picture file, a numbered
// resource or a binary buffer held in a field), a metafile, or a video clip playing in a
// loop, drawn on an inner canvas, scaled keeping its proportions (or stretched, or at its
// natural size) and centred. It can make a dialog take the size of each bitmap it shows,
// and exchanges the picture with its field as binary data or as the picture's name.

#include <memory>

#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/dataref.h"

namespace platform::gui {
class PresSpace;
class VygBitmap;
}

namespace vexa2 {

class kvImage : public kvStatic, public kvEdit, public platform::gui::DataRef {
  PLATFORM_CLASS();

 public:
  enum Mode { Nothing = 0, Bitmap = 1, Metafile = 2, Clip = 3 };

  kvImage(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
          platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);
  ~kvImage() override;

  platform::gui::Window& create() override;
  kvImage& Create() {
    create();
    return *this;
  }
  // A new source (a file name, without a directory taken from the default path, or a
  // resource number) and resource library; without them the current picture is reloaded.
  bool load(const platform::Value& source = {}, const platform::Value& dll = {});
  // Paints the canvas, or the rectangle {x1, y1, x2, y2} of it.
  void draw(const platform::Value& rect = {});
  void destroy() override;
  kvImage& resize();
  void widgetResized(int oldW, int oldH, int newW, int newH) override;
  void keyboard(int key) override { Keyboard(key); }
  virtual kvImage& Keyboard(int key);
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  bool SetAutoscale(const platform::Value& on = {});
  bool SetAutoSize(const platform::Value& on = {});
  bool SetFrame(const platform::Value& on = {});
  kvImage& Show();
  kvImage& AutoSizeParent(const platform::Value& window = {}, const platform::Value& center = {});
  // The field's value: binary data (field type 0) or the picture's name (1).
  platform::Value SetData(const platform::Value& value = {}) override;
  platform::Value GetData() override { return getData(); }
  platform::Value getData(const platform::Value& write = {});
  platform::Value getValue() const;
  std::string editBuffer() const;
  int FieldType(const platform::Value& type = {});
  std::string DefaultPath(const platform::Value& path = {});
  platform::Value XKeyboard(const platform::Value& block = {}, bool clear = false);
  platform::Value Image() const;

  std::shared_ptr<kvStatic> oCanvas;
  std::shared_ptr<platform::gui::PresSpace> oPS;
  std::shared_ptr<platform::gui::VygBitmap> oBitmap;
  std::weak_ptr<platform::gui::Window> oSizeDlg;
  int nMode = Nothing;
  int nDbMode = 0;
  double nFrame = 0;
  bool lAutoScale = true;
  bool lAutoSize = false;
  bool lFrame = true;
  bool lCenter = false;
  platform::Value uImage;
  std::string cDll;
  std::string cDefPath;
  platform::Value hAnimate;
  platform::Value bXKeyboard;

 private:
  bool exists() const { return Status() == 1; }
  void stopClip();
  void sizeDialogToBitmap();
  bool inPaint_ = false;
};

const platform::ClassInfo& KVIMAGE();

}  // namespace vexa2
