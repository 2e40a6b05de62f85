#pragma once
// A bitmap object: loaded from a resource number of the program (or of a named module) or
// from a picture file, kept as a Qt pixmap. Drawing it goes through a presentation space.

#include <memory>
#include <string>

#include "platform/core/object.h"

class QPixmap;

namespace platform::gui {

class VygBitmap : public Object {
  PLATFORM_CLASS();

 public:
  VygBitmap();
  ~VygBitmap() override;

  // The colour drawn transparent (-6 for file pictures unless set).
  long transparentClr = -6;

  VygBitmap& create() { return *this; }
  void destroy();
  // A resource number; false (and the bitmap empty) when none has that number.
  bool load(const std::string& module, int id);
  // BMP, GIF, JPEG, PNG, TIFF where the image-formats plugin is installed; metafiles are not
  // pictures here: false.
  bool loadFile(const std::string& path);
  int xSize() const;
  int ySize() const;
  // The picture as bytes of the buffer format 512 (PNG), and back; false for bytes that are
  // not a picture (the bitmap then stays as it was).
  std::string getBuffer(int format = 512) const;
  bool setBuffer(const std::string& bytes, int format = 512);
  const QPixmap& pixmap() const;

 private:
  std::unique_ptr<QPixmap> pm_;
};

}  // namespace platform::gui
