/*
 * Draws a program's graphics into a pixmap kept for each window and lays that pixmap over the
 * widget when it paints. A PresSpace holds attributes, font and clip as plain state. Each window
 * primitive opens a PainterScope, which finds the pixmap, binds the drawing space to a painter on
 * it, hands over that state, and on leaving unbinds it and requests a repaint. From the widget's
 * paint event, paintWindowLayers runs the paint handler and then copies the pixmap to the widget.
 * The Gra functions forward to a PresSpace and accept a null one.
 */
#include "platform/gui/drawing.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <utility>

#include "platform/gui/bitmap.h"
#include "platform/gui/drawable.h"
#include "platform/gui/qtconv.h"

namespace platform::gui {

// --- the window side ---

namespace {
// The widget whose paint event is running the program's paint handler. What that handler
// draws is shown by the same paint event, so asking for another one would only start the
// handler again, and again, for as long as the window lives.
const QWidget* paintingWidget = nullptr;

void showDrawing(QWidget* widget) {
  if (widget && widget != paintingWidget) widget->update();
}
}  // namespace

// Null when there is no widget, when the widget lacks the mark set by Drawable's constructor, or
// when nothing exists yet and create is false. The window owns the result, and a call after a size
// change replaces the pixmap inside it.
Window::Backing* Window::backing(bool create) {
  if (!widget_ || !widget_->property("platformDrawable").toBool()) return nullptr;
  // No painter can start on a pixmap without width or height, so a 0 x 20 widget gets a 1 x 20
  // pixmap.
  const QSize size = widget_->size().expandedTo(QSize(1, 1));
  if (!backing_) {
    if (!create) return nullptr;
    backing_ = std::make_unique<Backing>();
    backing_->pixmap = QPixmap(size);
    // A new QPixmap has undefined content; transparent pixels let the widget's own look show
    // through.
    backing_->pixmap.fill(Qt::transparent);
  } else if (backing_->pixmap.size() != size) {
    // The window's size changed: keep what was drawn at its distance to the bottom edge.
    QPixmap grown(size);
    grown.fill(Qt::transparent);
    QPainter p(&grown);
    // Growing from 100 to 130 high puts the old picture at y = 30; shrinking to 80 puts it at y =
    // -20, and its top 20 rows are lost.
    p.drawPixmap(0, size.height() - backing_->pixmap.height(), backing_->pixmap);
    // Ended before the assignment, because copying a QPixmap that is being painted on duplicates
    // its pixels instead of sharing them.
    p.end();
    backing_->pixmap = grown;
  }
  return backing_.get();
}

// Creates the pixmap up front, so a window that cannot have one answers null here rather than
// failing at each primitive. The space refers to the window weakly and does not keep it alive.
std::shared_ptr<PresSpace> Window::lockPS() {
  assertGuiThread();
  if (!backing(true)) return nullptr;
  auto ps = std::make_shared<PresSpace>(weak_from_this());
  ps->setFont(fontCompoundName());
  return ps;
}

// The primitives are already in the pixmap, so there is nothing to flush; the argument is ignored.
void Window::unlockPS(const std::shared_ptr<PresSpace>&) {
  showDrawing(widget_);
}

void paintWindowLayers(QWidget* self, QPaintEvent* e) {
  Window* w = Window::fromWidget(self);
  if (!w || w->widget() != self) return;
  if (w->on.paint) {
    // The previous value is put back instead of null, so a paint event nested in another leaves
    // the outer widget marked.
    const QWidget* outer = std::exchange(paintingWidget, self);
    struct Restore {
      const QWidget* previous;
      ~Restore() { paintingWidget = previous; }
    } restore{outer};
    const QRect r = e->rect();
    const Point lo = pointFromQt(r.left(), r.bottom(), self->height());
    const Point hi = pointFromQt(r.right(), r.top(), self->height());
    runGuarded([&] { w->on.paint(Value::array({lo.x, lo.y, hi.x, hi.y}), Value(), w->shared_from_this()); });
  }
  // Looked up after the handler, which may have created or resized the pixmap, so its drawing
  // appears in this same paint event.
  if (auto* b = w->backing(false)) {
    QPainter p(self);
    p.drawPixmap(0, 0, b->pixmap);
  }
}

// --- the presentation space ---

namespace {

// Copies the old elements into a fresh array before writing, so the result keeps the earlier
// values. With current {5, nil, 2, nil}, changes {7} give {7, nil, 2, nil}. Since nil means
// unchanged, an element once set cannot be cleared through here.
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

}  // namespace

// A painter on the backing pixmap for one primitive, with the drawing space attached to it
// in pixel units.
struct PainterScope {
  // Each early return leaves the painter inactive, so a caller must test ok() before drawing. The
  // painter has to be active before the space is attached to it.
  explicit PainterScope(PresSpace& ps) : space(ps.space_) {
    window = ps.window();
    if (!window || window->Status() != 1) return;
    backing = window->backing(true);
    if (!backing) return;
    painter.begin(&backing->pixmap);
    if (ps.clip_) {
      const auto& b = *ps.clip_;
      // The pixmap's height is needed because y runs up in the clip box and down in the painter.
      const QtRect r = pixelBoxToQt(b[0], b[1], b[2], b[3], backing->pixmap.height());
      painter.setClipRect(QRect(r.x, r.y, r.w, r.h));
    }
    space.attach(&painter);
    ps.prepare(window->widget());
  }
  // Also runs after an early return of the constructor, hence the checks. The space is released
  // first, so it does not keep a painter that is about to go.
  ~PainterScope() {
    space.release();
    if (painter.isActive()) painter.end();
    if (window) showDrawing(window->widget());
  }
  bool ok() const { return backing != nullptr && painter.isActive(); }

  print::PresSpace& space;
  std::shared_ptr<Window> window;
  Window::Backing* backing = nullptr;
  QPainter painter;
};

// The lengths 4, 5 and 12 must match those the setters pass to mergeAttrs, which reads that many
// elements without checking the array's size.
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

Point PresSpace::currentPos() const {
  const print::Point p = space_.currentPos();
  return {p.x, p.y};
}

void PresSpace::setCurrentPos(Point p) { space_.setCurrentPos({p.x, p.y}); }

namespace {
long rgbOf(const QColor& c) { return print::rgbColor(c.red(), c.green(), c.blue()); }

// Replaces a colour that is set but has no valid QColor as well as one that is unset.
void withDefault(std::optional<long>& color, const QColor& fallback) {
  if (!color || !print::colorOf(*color).isValid()) color = rgbOf(fallback);
}

// The font of a window as the drawing space takes it.
print::Font fontOf(const QFont& f) {
  print::Font out;
  out.setFamilyName(f.family().toStdString());
  // pointSizeF is -1 for a font sized in pixels; 8 points are used then.
  out.setNominalPointSize(f.pointSizeF() > 0 ? f.pointSizeF() : 8);
  out.bold = f.bold();
  out.italic = f.italic();
  return out;
}
}  // namespace

// Runs for each primitive, so a changed palette or widget font takes effect at the next one. The
// defaults go only into local copies: line_, area_ and string_ keep their unset elements.
void PresSpace::prepare(const QWidget* w) const {
  const QPalette pal = w ? w->palette() : QPalette();
  const QColor fg = w ? pal.color(QPalette::WindowText) : QColor(Qt::black);
  const QColor bg = w ? pal.color(QPalette::Window) : QColor(Qt::white);
  print::LineAttrs line = print::lineAttrsFromValue(line_);
  withDefault(line.color, fg);
  print::AreaAttrs area = print::areaAttrsFromValue(area_);
  withDefault(area.color, fg);
  withDefault(area.bgColor, bg);
  print::StringAttrs str = print::stringAttrsFromValue(string_);
  withDefault(str.color, fg);
  withDefault(str.bgColor, bg);
  space_.setLineAttrs(line);
  space_.setAreaAttrs(area);
  space_.setStringAttrs(str);
  space_.setFont(!font_.empty() ? print::Font(font_) : fontOf(w ? w->font() : QFont()));
}

bool PresSpace::line(std::optional<Point> from, Point to) {
  PainterScope s(*this);
  if (!s.ok()) return false;
  // Without a start point the line continues from the position in space_, which outlasts the
  // painter of the previous primitive.
  if (from) space_.line({from->x, from->y}, {to.x, to.y});
  else space_.lineTo({to.x, to.y});
  return true;
}

bool PresSpace::box(Point p1, Point p2, int mode, int hRadius, int vRadius) {
  PainterScope s(*this);
  if (!s.ok()) return false;
  // Whole pixels: both corners are pixels of the box.
  space_.box({double(roundPixel(p1.x)), double(roundPixel(p1.y))}, {double(roundPixel(p2.x)), double(roundPixel(p2.y))},
             mode, hRadius, vRadius);
  space_.setCurrentPos({p2.x, p2.y});
  return true;
}

// The path was gathered in space_ across earlier primitives, each with a painter of its own; this
// scope supplies the one it is filled on.
bool PresSpace::fillPath() {
  PainterScope s(*this);
  if (!s.ok()) return false;
  space_.fillPath();
  return true;
}

bool PresSpace::outlinePath() {
  PainterScope s(*this);
  if (!s.ok()) return false;
  space_.outlinePath();
  return true;
}

bool PresSpace::stringAt(Point at, const std::string& text) {
  PainterScope s(*this);
  if (!s.ok()) return false;
  space_.stringAt({at.x, at.y}, text);
  return true;
}

bool PresSpace::arc(Point centre, double radius, double startAngle, double sweep, int mode) {
  PainterScope s(*this);
  if (!s.ok()) return false;
  space_.arc({centre.x, centre.y}, radius, startAngle, sweep, mode);
  return true;
}

bool PresSpace::drawSegment(int id) {
  // Tested before the scope opens, so an unknown id neither creates a pixmap nor requests a
  // repaint.
  if (!space_.segment(id)) return false;
  PainterScope s(*this);
  return s.ok() && space_.drawSegment(id);
}

int PresSpace::setDrawMode(int mode) {
  const auto previous = space_.drawMode();
  // A mode outside 1 to 3 changes nothing, so passing 0 just reads the current mode.
  if (mode >= 1 && mode <= 3) space_.setDrawMode(static_cast<print::DrawMode>(mode));
  return static_cast<int>(previous);
}

// Works without a live window too: prepare then takes Qt's default font unless one was set. Points
// the drawing space does not supply stay at their default.
std::array<Point, 5> PresSpace::queryTextBox(const std::string& text) const {
  auto w = window();
  QPixmap probe(1, 1);
  QPainter painter(&probe);
  // Measured on a pixmap of the screen's resolution, as the window's pixmap would be.
  space_.attach(&painter);
  prepare(w ? w->widget() : nullptr);
  const auto box = space_.queryTextBox(text);
  space_.release();
  std::array<Point, 5> out{};
  for (std::size_t i = 0; i < out.size() && i < box.size(); ++i) out[i] = {box[i].x, box[i].y};
  return out;
}

bool PresSpace::bitmap(const VygBitmap& bmp, const std::array<double, 4>& target,
                       std::optional<std::array<double, 4>> source, long rop) {
  if (bmp.isEmpty()) return false;
  PainterScope s(*this);
  if (!s.ok()) return false;
  // Lasts for this bitmap only, as the painter ends with the scope. Other values of rop leave the
  // painter's default mode.
  if (rop == gra::RopPaint) s.painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  bmp.drawOn(space_, target, source);
  return true;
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

void GraPathBegin(const PresSpacePtr& ps) {
  if (ps) ps->beginPath();
}

void GraPathEnd(const PresSpacePtr& ps) {
  if (ps) ps->endPath();
}

// Switching off also drops the rectangle given to setClip, since clipOff ends both kinds.
void GraPathClip(const PresSpacePtr& ps, bool on) {
  if (!ps) return;
  if (on) ps->clipToPath();
  else ps->clipOff();
}

// Lines take the foreground only. An absent colour is passed as nil and so keeps its old value:
// with fg absent and bg 5, just the second element of area and string changes.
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
