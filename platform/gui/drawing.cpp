#include "platform/gui/drawing.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include "platform/gui/drawable.h"
#include "platform/gui/presparam.h"
#include "platform/gui/qtconv.h"

namespace platform::gui {

// --- the window side ---

Window::Backing* Window::backing(bool create) {
  if (!widget_ || !widget_->property("platformDrawable").toBool()) return nullptr;
  const QSize size = widget_->size().expandedTo(QSize(1, 1));
  if (!backing_) {
    if (!create) return nullptr;
    backing_ = std::make_unique<Backing>();
    backing_->pixmap = QPixmap(size);
    backing_->pixmap.fill(Qt::transparent);
  } else if (backing_->pixmap.size() != size) {
    // The window's size changed: keep what was drawn at its distance to the bottom edge.
    QPixmap grown(size);
    grown.fill(Qt::transparent);
    QPainter p(&grown);
    p.drawPixmap(0, size.height() - backing_->pixmap.height(), backing_->pixmap);
    p.end();
    backing_->pixmap = grown;
  }
  return backing_.get();
}

std::shared_ptr<PresSpace> Window::lockPS() {
  assertGuiThread();
  if (!backing(true)) return nullptr;
  auto ps = std::make_shared<PresSpace>(weak_from_this());
  ps->setFont(fontCompoundName());
  return ps;
}

void Window::unlockPS(const std::shared_ptr<PresSpace>&) {
  if (widget_) widget_->update();
}

void paintWindowLayers(QWidget* self, QPaintEvent* e) {
  Window* w = Window::fromWidget(self);
  if (!w || w->widget() != self) return;
  if (w->on.paint) {
    const QRect r = e->rect();
    const Point lo = pointFromQt(r.left(), r.bottom(), self->height());
    const Point hi = pointFromQt(r.right(), r.top(), self->height());
    runGuarded([&] { w->on.paint(Value::array({lo.x, lo.y, hi.x, hi.y}), Value(), w->shared_from_this()); });
  }
  if (auto* b = w->backing(false)) {
    QPainter p(self);
    p.drawPixmap(0, 0, b->pixmap);
  }
}

// --- the presentation space ---

namespace {

Value mergeAttrs(Value& current, const Value& changes, std::size_t n) {
  if (!current.isArray()) current = Value::array(n);
  Value previous = Value::array(n);
  for (std::size_t i = 0; i < n; ++i) previous.items()[i] = current.items()[i];
  if (changes.isArray()) {
    const auto& c = changes.items();
    for (std::size_t i = 0; i < n && i < c.size(); ++i)
      if (!c[i].isNil()) current.items()[i] = c[i];
  }
  return previous;
}

const Value& attr(const Value& a, std::size_t i) {
  static const Value nil;
  return a.isArray() && i < a.items().size() ? a.items()[i] : nil;
}

QColor colorOr(const Value& v, const QColor& fallback) {
  if (!v.isNumber()) return fallback;
  const QColor c = qtColor(long(v.num()));
  return c.isValid() ? c : fallback;
}

}  // namespace

// A painter on the backing pixmap in the window's coordinates, for one primitive.
struct PainterScope {
  explicit PainterScope(PresSpace& ps) {
    window = ps.window();
    if (!window || window->Status() != 1) return;
    backing = window->backing(true);
    if (!backing) return;
    height = backing->pixmap.height();
    painter.begin(&backing->pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (ps.clip_) {
      const auto& b = *ps.clip_;
      painter.setClipRect(rect(b[0], b[1], b[2], b[3]));
    }
  }
  ~PainterScope() {
    if (painter.isActive()) painter.end();
    if (window && window->widget()) window->widget()->update();
  }
  bool ok() const { return backing != nullptr && painter.isActive(); }
  // The pixel rectangle between two corners, both included.
  QRect rect(int x1, int y1, int x2, int y2) const {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int low = std::min(y1, y2), high = std::max(y1, y2);
    return QRect(left, height - 1 - high, right - left + 1, high - low + 1);
  }
  QPoint point(Point p) const { return QPoint(roundPixel(p.x), height - 1 - roundPixel(p.y)); }
  QColor foreground() const {
    return window && window->widget() ? window->widget()->palette().color(QPalette::WindowText) : QColor(Qt::black);
  }
  QColor background() const {
    return window && window->widget() ? window->widget()->palette().color(QPalette::Window) : QColor(Qt::white);
  }

  std::shared_ptr<Window> window;
  Window::Backing* backing = nullptr;
  QPainter painter;
  int height = 0;
};

PresSpace::PresSpace(std::weak_ptr<Window> window)
    : window_(std::move(window)), line_(Value::array(4)), area_(Value::array(5)), string_(Value::array(12)) {}

PresSpace::~PresSpace() = default;

bool PresSpace::valid() const {
  auto w = window();
  return w && w->Status() == 1;
}

Value PresSpace::setAttrLine(const Value& a) { return mergeAttrs(line_, a, 4); }
Value PresSpace::setAttrArea(const Value& a) { return mergeAttrs(area_, a, 5); }
Value PresSpace::setAttrString(const Value& a) { return mergeAttrs(string_, a, 12); }

std::string PresSpace::setFont(const std::string& name) {
  std::string previous = font_;
  font_ = name;
  return previous;
}

bool PresSpace::line(std::optional<Point> from, Point to) {
  PainterScope s(*this);
  if (!s.ok()) return false;
  QPen pen(colorOr(attr(line_, 0), s.foreground()));
  pen.setWidth(std::max(1, int(attr(line_, 2).numOr(1))));
  if (attr(line_, 3).numOr(gra::LineSolid) != gra::LineSolid) pen.setStyle(Qt::DashLine);
  s.painter.setPen(pen);
  const Point start = from.value_or(pos_);
  s.painter.drawLine(s.point(start), s.point(to));
  s.painter.drawPoint(s.point(to));  // both ends belong to the line
  pos_ = to;
  return true;
}

bool PresSpace::box(Point p1, Point p2, int mode, int hRadius, int vRadius) {
  PainterScope s(*this);
  if (!s.ok()) return false;
  const QRect r = s.rect(roundPixel(p1.x), roundPixel(p1.y), roundPixel(p2.x), roundPixel(p2.y));
  const bool rounded = hRadius > 0 || vRadius > 0;
  if (mode == gra::Fill || mode == gra::FillOutline) {
    const QColor fill = colorOr(attr(area_, 0), s.foreground());
    if (rounded) {
      s.painter.setPen(Qt::NoPen);
      s.painter.setBrush(fill);
      s.painter.drawRoundedRect(r, hRadius, vRadius);
    } else {
      s.painter.fillRect(r, fill);
    }
  }
  if (mode == gra::Outline || mode == gra::FillOutline) {
    s.painter.setBrush(Qt::NoBrush);
    s.painter.setPen(QPen(colorOr(attr(line_, 0), s.foreground()), 1));
    const QRect outline = r.adjusted(0, 0, -1, -1);
    if (rounded) s.painter.drawRoundedRect(outline, hRadius, vRadius);
    else s.painter.drawRect(outline);
  }
  pos_ = p2;
  return true;
}

bool PresSpace::stringAt(Point at, const std::string& text) {
  PainterScope s(*this);
  if (!s.ok()) return false;
  const QFont f = font_.empty() ? s.window->widget()->font() : qtFont(font_);
  s.painter.setFont(f);
  const QFontMetricsF m(f);
  const QString t = QString::fromStdString(text);
  const double width = m.horizontalAdvance(t);
  QPointF base = QPointF(s.point(at));
  base.ry() += 1;  // the baseline lies on the point's row
  const int align = int(attr(string_, 8).numOr(gra::AlignLeft));
  if (align == gra::AlignRight) base.rx() -= width;
  else if (align == gra::AlignCenter) base.rx() -= width / 2;
  if (attr(string_, 3).numOr(0) == gra::BgMixOpaque) {
    s.painter.fillRect(QRectF(base.x(), base.y() - m.ascent(), width, m.height()),
                       colorOr(attr(string_, 1), s.background()));
  }
  s.painter.setPen(colorOr(attr(string_, 0), s.foreground()));
  s.painter.drawText(base, t);
  // The next string starts where this one ended.
  const double end = align == gra::AlignRight ? 0 : align == gra::AlignCenter ? width / 2 : width;
  pos_ = {at.x + end, at.y};
  return true;
}

std::array<Point, 5> PresSpace::queryTextBox(const std::string& text) const {
  auto w = window();
  QFont f = !font_.empty() ? qtFont(font_) : (w && w->widget() ? w->widget()->font() : QFont());
  const QFontMetricsF m(f);
  const double width = m.horizontalAdvance(QString::fromStdString(text));
  const double up = m.ascent(), down = -m.descent();
  return {Point{0, up}, Point{0, down}, Point{width, up}, Point{width, down}, Point{width, 0}};
}

bool GraLine(const PresSpacePtr& ps, std::optional<Point> from, Point to) { return ps && ps->line(from, to); }

bool GraBox(const PresSpacePtr& ps, Point p1, Point p2, int mode, int hRadius, int vRadius) {
  return ps && ps->box(p1, p2, mode, hRadius, vRadius);
}

bool GraStringAt(const PresSpacePtr& ps, Point at, const std::string& text) { return ps && ps->stringAt(at, text); }

std::array<Point, 5> GraQueryTextBox(const PresSpacePtr& ps, const std::string& text) {
  return ps ? ps->queryTextBox(text) : std::array<Point, 5>{};
}

std::string GraSetFont(const PresSpacePtr& ps, const std::string& name) { return ps ? ps->setFont(name) : std::string(); }

bool GraSetColor(const PresSpacePtr& ps, std::optional<long> fg, std::optional<long> bg) {
  if (!ps) return false;
  const Value f = fg ? Value(*fg) : Value();
  const Value b = bg ? Value(*bg) : Value();
  ps->setAttrLine(Value::array({f}));
  ps->setAttrArea(Value::array({f, b}));
  ps->setAttrString(Value::array({f, b}));
  return true;
}

}  // namespace platform::gui
