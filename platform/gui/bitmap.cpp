#include "platform/gui/bitmap.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>

#include "platform/gui/resources.h"

namespace platform::gui {

const ClassInfo& VygBitmap::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygBitmap", {}).done();
  return info;
}

VygBitmap::VygBitmap() : pm_(std::make_unique<QPixmap>()) {}
VygBitmap::~VygBitmap() = default;

void VygBitmap::destroy() { *pm_ = QPixmap(); }

bool VygBitmap::load(const std::string& module, int id) {
  *pm_ = resourceBitmap(id, module);
  return !pm_->isNull();
}

bool VygBitmap::loadFile(const std::string& path) {
  const QString p = QString::fromStdString(path);
  const QString ext = QFileInfo(p).suffix().toLower();
  if (ext == "emf" || ext == "wmf" || ext == "met") {
    *pm_ = QPixmap();
    return false;
  }
  QImageReader reader(p);
  reader.setDecideFormatFromContent(true);
  const QImage img = reader.read();
  *pm_ = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
  return !pm_->isNull();
}

int VygBitmap::xSize() const { return pm_->width(); }
int VygBitmap::ySize() const { return pm_->height(); }

std::string VygBitmap::getBuffer(int) const {
  if (pm_->isNull()) return {};
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  pm_->save(&buf, "PNG");
  return bytes.toStdString();
}

bool VygBitmap::setBuffer(const std::string& bytes, int) {
  QPixmap pm;
  if (!pm.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size()))) return false;
  *pm_ = pm;
  return true;
}

const QPixmap& VygBitmap::pixmap() const { return *pm_; }

}  // namespace platform::gui
