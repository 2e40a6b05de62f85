#pragma once
// Bitmaps for presentation spaces: loaded from a file (BMP, JPEG, GIF, PNG, TIFF where
// Qt has the plug-in) found without regard to case, or from a resource number of the
// program (":/bmp/<n>").

#include <memory>
#include <string>
#include <string_view>

class QImage;

namespace platform::print {

class Bitmap {
 public:
  Bitmap();
  ~Bitmap();
  Bitmap(const Bitmap&);
  Bitmap& operator=(const Bitmap&);

  // false (and the bitmap unchanged) when the file is missing or not an image.
  bool loadFile(std::string_view path);
  bool loadResource(int id);
  void setImage(const QImage& img);
  void destroy();

  bool isNull() const;
  int xSize() const;
  int ySize() const;
  const QImage& image() const;
  // The file it came from (resolved), "" for resources and images.
  const std::string& fileName() const { return file_; }

 private:
  std::unique_ptr<QImage> img_;
  std::string file_;
};

}  // namespace platform::print
