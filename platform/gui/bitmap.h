#pragma once
// A bitmap object: loaded from a resource number of the program (or of a named module) or
// from a picture file, drawn into a presentation space of a window or of a printer.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/object.h"
#include "platform/print/bitmap.h"

class QPixmap;

namespace platform::print {
class PresSpace;
}

namespace platform::gui {

class PresSpace;

class VygBitmap : public Object {
  PLATFORM_CLASS();

 public:
  VygBitmap();
  ~VygBitmap() override;

  // The colour drawn transparent: a palette, RGB or system colour number whose pixels are
  // left out when the bitmap is drawn. The default -6 (and any number that is no colour)
  // leaves out nothing but what the picture itself marks transparent.
  long transparentClr = -6;

  VygBitmap& create() { return *this; }
  void destroy();
  bool isEmpty() const { return bmp_.isNull(); }
  // A resource number; false (and the bitmap empty) when none has that number.
  bool load(const std::string& module, int id);
  // BMP, GIF, JPEG, PNG, TIFF where the image-formats plugin is installed, found without
  // regard to case; metafiles are not pictures here: false.
  bool loadFile(const std::string& path);
  int xSize() const;
  int ySize() const;
  // The picture as bytes of the buffer format 512 (PNG), and back; false for bytes that are
  // not a picture (the bitmap then stays as it was).
  std::string getBuffer(int format = 512) const;
  bool setBuffer(const std::string& bytes, int format = 512);
  QPixmap pixmap() const;
  const print::Bitmap& bitmap() const { return bmp_; }

  // Draws the bitmap, or its source rectangle {x1, y1, x2, y2} in bitmap pixels (y up),
  // stretched into the target rectangle {x1, y1, x2, y2} of the space; the raster operation
  // 13369376 copies, 15597702 gives the disabled look (ORed onto a window, paler on paper).
  // false when there is nothing to draw or nothing to draw on.
  bool draw(const std::shared_ptr<PresSpace>& ps, const std::array<double, 4>& target,
            std::optional<std::array<double, 4>> source = std::nullopt, long rop = 13369376) const;
  bool draw(print::PresSpace& ps, const std::array<double, 4>& target,
            std::optional<std::array<double, 4>> source = std::nullopt, long rop = 13369376) const;

  // For the window space: the picture as drawn (transparent colour applied) onto a space.
  void drawOn(print::PresSpace& ps, const std::array<double, 4>& target, std::optional<std::array<double, 4>> source,
              bool disabledLook = false) const;

 private:
  print::Bitmap bmp_;
};

}  // namespace platform::gui
