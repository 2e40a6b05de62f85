/*
 * Keeps one picture and the path it was read from, replacing both together so that the path does
 * not describe an older picture. The constructors make img_ and nothing resets the pointer, so the
 * other methods use it unchecked.
 */
#include "platform/print/bitmap.h"

#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include "platform/sys/path.h"

namespace platform::print {

Bitmap::Bitmap() : img_(std::make_unique<QImage>()) {}
Bitmap::~Bitmap() = default;
// Qt shares the pixels until one side changes them, so the copy a recorded drawBitmap command
// keeps is cheap.
Bitmap::Bitmap(const Bitmap& o) : img_(std::make_unique<QImage>(*o.img_)), file_(o.file_) {}
Bitmap& Bitmap::operator=(const Bitmap& o) {
  *img_ = *o.img_;
  file_ = o.file_;
  return *this;
}

bool Bitmap::loadFile(std::string_view path) {
  const std::string real = platform::path::resolve(path);
  QImageReader reader(QString::fromStdString(real));
  // ".jpe" is a JPEG too; the reader then goes by the content.
  reader.setDecideFormatFromContent(true);
  // Read into a local image first, so that a failed read cannot touch the held one.
  QImage img = reader.read();
  if (img.isNull()) return false;
  *img_ = std::move(img);
  file_ = real;
  return true;
}

bool Bitmap::loadResource(int id) {
  QImage img(QStringLiteral(":/bmp/%1").arg(id));
  if (img.isNull()) return false;
  *img_ = std::move(img);
  file_.clear();
  return true;
}

void Bitmap::setImage(const QImage& img) {
  *img_ = img;
  file_.clear();
}

void Bitmap::destroy() {
  *img_ = QImage();
  file_.clear();
}

bool Bitmap::isNull() const { return img_->isNull(); }
int Bitmap::xSize() const { return img_->width(); }
int Bitmap::ySize() const { return img_->height(); }
const QImage& Bitmap::image() const { return *img_; }

}  // namespace platform::print
