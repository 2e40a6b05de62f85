/*
 * Keeps one picture in bmp_, filled from a resource, a file or encoded bytes, and draws it onto a
 * window or paper. A failed load() or loadFile() leaves the bitmap empty, while setBuffer()
 * replaces the picture only after the bytes have decoded. The paper draw() goes straight to
 * drawOn(); the window one hands this object to the space's bitmap(). drawOn() works on a copy, so
 * transparency and the disabled look leave bmp_ as it was.
 */
#include "platform/gui/bitmap.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include "platform/gui/drawing.h"
#include "platform/gui/resources.h"
#include "platform/print/pres.h"

namespace platform::gui {

const ClassInfo& VygBitmap::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygBitmap", {}).done();
  return info;
}

VygBitmap::VygBitmap() = default;
VygBitmap::~VygBitmap() = default;

void VygBitmap::destroy() { bmp_.destroy(); }

bool VygBitmap::load(const std::string& module, int id) {
  const QPixmap pm = resourceBitmap(id, module);
  if (pm.isNull()) {
    bmp_.destroy();
    return false;
  }
  bmp_.setImage(pm.toImage());
  return true;
}

bool VygBitmap::loadFile(const std::string& path) {
  const QString ext = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  // The suffix is tested before bmp_.loadFile(), so a metafile is refused without being opened and
  // also ends with an empty bitmap.
  if (ext == "emf" || ext == "wmf" || ext == "met" || !bmp_.loadFile(path)) {
    bmp_.destroy();
    return false;
  }
  return true;
}

int VygBitmap::xSize() const { return bmp_.xSize(); }
int VygBitmap::ySize() const { return bmp_.ySize(); }

std::string VygBitmap::getBuffer(int) const {
  if (bmp_.isNull()) return {};
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  bmp_.image().save(&buf, "PNG");
  return bytes.toStdString();
}

bool VygBitmap::setBuffer(const std::string& bytes, int) {
  // Decoding goes into a local image, which is what keeps the old picture when the bytes are no
  // picture.
  QImage img;
  if (!img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), qsizetype(bytes.size()))) return false;
  bmp_.setImage(img);
  return true;
}

QPixmap VygBitmap::pixmap() const { return QPixmap::fromImage(bmp_.image()); }

namespace {
print::Rect rectOf(const std::array<double, 4>& r) { return {r[0], r[1], r[2], r[3]}; }
}  // namespace

void VygBitmap::drawOn(print::PresSpace& ps, const std::array<double, 4>& target,
                       std::optional<std::array<double, 4>> source, bool disabledLook) const {
  QImage img = bmp_.image();
  // -6 is the runtime's "default transparent colour": the picture's own transparency only.
  const QColor clear = transparentClr == -6 ? QColor() : print::colorOf(transparentClr);
  if (clear.isValid()) {
    // The loop below reads pixels as 32-bit QRgb values and writes alpha, so the format must be
    // ARGB32 first.
    img = img.convertToFormat(QImage::Format_ARGB32);
    // The match is exact and ignores alpha: with key 0xFF00FF a pixel 0x80FF00FF is cleared too,
    // while 0xFFFF00FE stays.
    const QRgb key = clear.rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
  }
  // Styles and pixmaps need a QApplication; a process running without one draws the normal picture
  // instead.
  if (disabledLook && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QStyleOption opt;
    img = QApplication::style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(img), &opt).toImage();
  }
  print::Bitmap shown;
  shown.setImage(img);
  std::optional<print::Rect> src;
  if (source) src = rectOf(*source);
  ps.drawBitmap(shown, rectOf(target), src);
}

bool VygBitmap::draw(const std::shared_ptr<PresSpace>& ps, const std::array<double, 4>& target,
                     std::optional<std::array<double, 4>> source, long rop) const {
  return ps && ps->bitmap(*this, target, source, rop);
}

bool VygBitmap::draw(print::PresSpace& ps, const std::array<double, 4>& target,
                     std::optional<std::array<double, 4>> source, long rop) const {
  if (bmp_.isNull()) return false;
  // Paper knows no raster operations: the disabled look is drawn as a paler picture.
  drawOn(ps, target, source, rop == gra::RopPaint);
  return true;
}

}  // namespace platform::gui
