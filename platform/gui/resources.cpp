#include "platform/gui/resources.h"

#include <QtCore/QFile>
#include <QtGui/QBitmap>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygon>

#include <algorithm>
#include <cctype>

namespace platform::gui {
namespace {

QString resourcePath(const std::string& module, const char* kind, int id) {
  std::string m = module;
  // "xyz.dll" and "XYZ" name the same module.
  if (auto dot = m.rfind('.'); dot != std::string::npos) m.erase(dot);
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return m.empty() ? QStringLiteral(":/%1/%2").arg(kind).arg(id)
                   : QStringLiteral(":/%1/%2/%3").arg(QString::fromStdString(m)).arg(kind).arg(id);
}

QPixmap loadShipped(const std::string& module, const char* kind, int id) {
  for (const char* ext : {"", ".png", ".bmp", ".ico"}) {
    const QString p = resourcePath(module, kind, id) + ext;
    if (QFile::exists(p)) {
      QPixmap pm(p);
      if (!pm.isNull()) return pm;
    }
  }
  return {};
}

QPixmap canvas(int w, int h) {
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  return pm;
}

void folder(QPainter& p, bool open) {
  p.setPen(QColor(128, 96, 0));
  p.setBrush(QColor(240, 200, 80));
  p.drawRect(1, 4, 13, 10);
  p.drawRect(1, 2, 5, 2);
  if (open) {
    p.setBrush(QColor(255, 230, 140));
    p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
  }
}

void arrows(QPainter& p, bool up) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  for (int y : {3, 9}) {
    if (up) p.drawPolygon(QPolygon({QPoint(3, y + 5), QPoint(8, y), QPoint(13, y + 5)}));
    else p.drawPolygon(QPolygon({QPoint(3, y), QPoint(8, y + 5), QPoint(13, y)}));
  }
}

// The pictures the program uses but does not ship: tree images, double arrows, the help
// face, select marks, a neutral tool bar button face for the rest of the tool bar numbers,
// the logo and the program's icon.
QPixmap drawn(int id) {
  if (id == 2004) {  // splash/logo, 637 x 389
    QPixmap pm(637, 389);
    pm.fill(QColor(0, 64, 128));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f("Liberation Sans", 48, QFont::Bold);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("DorvanW"));
    return pm;
  }
  if (id == 9998) {  // logo, 236 x 107, one bit
    QBitmap bm(236, 107);
    bm.clear();
    QPainter p(&bm);
    p.setPen(Qt::color1);
    p.setFont(QFont("Liberation Sans", 28, QFont::Bold));
    p.drawText(QRect(0, 0, 236, 107), Qt::AlignCenter, QStringLiteral("DorvanW"));
    p.end();
    return bm;
  }
  if (id == 9999 || id == 2) {  // the program's icon
    QPixmap pm = canvas(48, 48);
    QPainter q(&pm);
    q.setRenderHint(QPainter::Antialiasing, true);
    q.setBrush(QColor(0, 96, 160));
    q.setPen(Qt::NoPen);
    q.drawRoundedRect(2, 2, 44, 44, 8, 8);
    q.setPen(Qt::white);
    q.setFont(QFont("Liberation Sans", 22, QFont::Bold));
    q.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("D"));
    q.end();
    return pm;
  }
  if (QPixmap report = drawnReportBitmap(id); !report.isNull()) return report;
  QPixmap pm = canvas(16, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (id) {
    case 201: folder(p, false); break;
    case 202: folder(p, true); break;
    case 203:  // a document
      p.setPen(QColor(64, 64, 64));
      p.setBrush(Qt::white);
      p.drawRect(3, 1, 10, 14);
      p.drawLine(5, 5, 11, 5);
      p.drawLine(5, 8, 11, 8);
      p.drawLine(5, 11, 9, 11);
      break;
    case 2024:  // the tool bar's separator: an etched upright line
      p.setPen(QColor(128, 128, 128));
      p.drawLine(7, 1, 7, 14);
      p.setPen(Qt::white);
      p.drawLine(8, 1, 8, 14);
      break;
    case 2005: arrows(p, true); break;
    case 2006: arrows(p, false); break;
    case 2038:  // help face
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QColor(0, 0, 128));
      p.setBrush(QColor(255, 255, 160));
      p.drawEllipse(1, 1, 14, 14);
      p.setFont(QFont("Liberation Sans", 9, QFont::Bold));
      p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
      break;
    case 2072:  // the entry field's select button: three dots
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      for (int x : {3, 7, 11}) p.drawRect(x, 10, 2, 2);
      break;
    case 2064:
    case 2065:  // select marks: empty and ticked
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawRect(2, 2, 11, 11);
      if (id == 2065) {
        p.setPen(QPen(Qt::black, 2));
        p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
      }
      break;
    default:
      if ((id >= 2001 && id <= 2087) || id == 3004 || id == 3005) {
        // A plain raised face with the number's last digits: recognisable, never missing.
        p.setPen(QColor(128, 128, 128));
        p.setBrush(QColor(224, 224, 224));
        p.drawRect(0, 0, 15, 15);
        p.setPen(Qt::black);
        p.setFont(QFont("Liberation Sans", 6));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(id % 100));
        break;
      }
      p.end();
      return {};
  }
  p.end();
  return pm;
}

}  // namespace

bool isDrawnResource(int id) {
  return loadShipped({}, "bmp", id).isNull() && !drawn(id).isNull();
}

QPixmap resourceBitmap(int id, const std::string& module) {
  QPixmap pm = loadShipped(module, "bmp", id);
  if (pm.isNull() && module.empty()) pm = drawn(id);
  return pm;
}

QPixmap resourceIcon(int id, const std::string& module) {
  QPixmap pm = loadShipped(module, "ico", id);
  return pm.isNull() ? resourceBitmap(id, module) : pm;
}

bool resourcePointer(int id, QCursor& cursor, const std::string& module) {
  const QPixmap pm = loadShipped(module, "cur", id);
  if (!pm.isNull()) {
    cursor = QCursor(pm);
    return true;
  }
  switch (id) {
    case 2500: cursor = QCursor(Qt::PointingHandCursor); return true;   // hand
    case 2502: cursor = QCursor(Qt::SizeAllCursor); return true;        // sizing
    // The grid's column drags: hovering over a heading's resize or move zone, dragging,
    // and a drag held outside the range where it may be dropped.
    case 2503: cursor = QCursor(Qt::SplitHCursor); return true;         // resizing
    case 2504: cursor = QCursor(Qt::ClosedHandCursor); return true;     // moving
    case 2505: cursor = QCursor(Qt::ForbiddenCursor); return true;      // resize refused here
    case 2506: cursor = QCursor(Qt::ForbiddenCursor); return true;      // move refused here
    case 2507: cursor = QCursor(Qt::SizeHorCursor); return true;        // over a resize zone
    case 2508: cursor = QCursor(Qt::OpenHandCursor); return true;       // over a move zone
    default: return false;
  }
}

}  // namespace platform::gui
