// The report window's pictures: its tool bar (page moves, zoom, window size, print, close),
// the OK and Cancel marks of the printer choice, and the memo window's browse, save and
// edit buttons, drawn by the layer.

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygon>

#include "platform/gui/resources.h"

namespace platform::gui {

namespace {

void triangle(QPainter& p, int x, bool left) {
  if (left)
    p.drawPolygon(QPolygon({QPoint(x + 6, 3), QPoint(x, 8), QPoint(x + 6, 13)}));
  else
    p.drawPolygon(QPolygon({QPoint(x, 3), QPoint(x + 6, 8), QPoint(x, 13)}));
}

void cross(QPainter& p) {
  p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(4, 4, 12, 12);
  p.drawLine(12, 4, 4, 12);
}

void magnifier(QPainter& p, bool plus) {
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  p.setBrush(QColor(220, 240, 255));
  p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  p.setPen(QPen(QColor(40, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
  if (plus) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

void window(QPainter& p, const QRect& r) {
  p.setPen(QColor(0, 0, 96));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.fillRect(r.x() + 1, r.y() + 1, r.width() - 1, 2, QColor(0, 64, 160));
}

}  // namespace

QPixmap drawnReportBitmap(int id) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 64, 160));
  switch (id) {
    case 2002:  // close the report
    case 2035:  // cancel the printer choice
      cross(p);
      break;
    case 2007:  // first page: a bar and a triangle pointing left
      p.drawRect(3, 3, 2, 10);
      triangle(p, 6, true);
      break;
    case 2018: triangle(p, 5, true); break;   // previous page
    case 2019: triangle(p, 5, false); break;  // next page
    case 2084: magnifier(p, true); break;
    case 2085: magnifier(p, false); break;
    case 2086: window(p, QRect(3, 4, 9, 8)); break;   // normal size
    case 2087: window(p, QRect(1, 1, 13, 13)); break;  // maximal size
    case 2012:  // print: a printer with a sheet
      p.setPen(QColor(64, 64, 64));
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 8, 6);
      p.setBrush(QColor(160, 160, 160));
      p.drawRect(1, 6, 14, 6);
      p.setBrush(Qt::white);
      p.drawRect(4, 10, 8, 5);
      p.setPen(QColor(0, 160, 0));
      p.drawPoint(13, 8);
      break;
    case 2001:  // back to the browse: a small table
      p.setPen(QColor(0, 0, 96));
      p.setBrush(Qt::white);
      p.drawRect(2, 3, 12, 10);
      p.drawLine(2, 6, 14, 6);
      p.drawLine(2, 9, 14, 9);
      p.drawLine(7, 3, 7, 13);
      break;
    case 2003:  // save: a disk
      p.drawRect(2, 2, 12, 12);
      p.setBrush(Qt::white);
      p.drawRect(4, 2, 8, 5);
      p.setBrush(QColor(160, 160, 160));
      p.drawRect(5, 10, 6, 4);
      break;
    case 2076:  // switch between reading and editing: a pencil
      p.setPen(QPen(QColor(200, 140, 0), 3, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(4, 12), QPointF(12, 4));
      p.setPen(QPen(QColor(40, 40, 40), 1.5));
      p.drawLine(QPointF(2, 14), QPointF(4, 12));
      break;
    case 2033:  // OK: a tick
      p.setPen(QPen(QColor(0, 140, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 3)}));
      break;
    default:
      p.end();
      return {};
  }
  p.end();
  return pm;
}

}  // namespace platform::gui
