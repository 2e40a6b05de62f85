/*
 * Turns drawing calls in page units, with y growing upwards, into QPainter calls on a paint
 * device, a printer or a painter lent by the caller. Calls that draw or change attributes, path or
 * clip wrap their work in a command; run() executes it and, while a segment is open and the mode
 * allows, stores it for drawSegment. The do... methods update the position or the path first and
 * paint last, so they also work without a painter. Geometry is mapped to device pixels here rather
 * than by the painter's transform, and text is measured at one large reference size.
 */
#include "platform/print/pres.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtGui/QTransform>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/print/printer.h"

namespace platform::print {

// ---- Units and colours --------------------------------------------------------------

Unit unitFromCode(int code) { return code == kUnitLoMetric ? Unit::LoMetric : Unit::Pixel; }
// LoMetric counts in 0.1 mm, 254 to the inch: 254 units at 300 dpi are 300 pixels, and 72 points
// are 254 units.
double loMetricToPixels(double v, double dpi) { return v * dpi / 254.0; }
double pixelsToLoMetric(double px, double dpi) { return px * 254.0 / dpi; }
double pointsToLoMetric(double points) { return points * 254.0 / 72.0; }

namespace {

// The index is the colour number, so the order is fixed; colorOf checks the range before it
// indexes.
constexpr std::array<QRgb, 16> kPalette{{
    qRgb(255, 255, 255),  // 0 white
    qRgb(0, 0, 0),        // 1 black
    qRgb(0, 0, 255),      // 2 blue
    qRgb(255, 0, 0),      // 3 red
    qRgb(255, 0, 255),    // 4 pink
    qRgb(0, 255, 0),      // 5 green
    qRgb(0, 255, 255),    // 6 cyan
    qRgb(255, 255, 0),    // 7 yellow
    qRgb(128, 128, 128),  // 8 dark grey
    qRgb(0, 0, 128),      // 9 dark blue
    qRgb(128, 0, 0),      // 10 dark red
    qRgb(128, 0, 128),    // 11 dark pink
    qRgb(0, 128, 0),      // 12 dark green
    qRgb(0, 128, 128),    // 13 dark cyan
    qRgb(128, 128, 0),    // 14 brown
    qRgb(192, 192, 192),  // 15 pale grey
}};

// The palette role standing for each system colour (the same table as the windows use).
bool systemRole(long color, QPalette::ColorRole& role) {
  switch (color) {
    case -2: case -34: case -6: role = QPalette::Window; return true;
    case -11: case -17: role = QPalette::WindowText; return true;
    case -12: case -47: role = QPalette::Base; return true;
    case -13: role = QPalette::Mid; return true;
    case -22: role = QPalette::Midlight; return true;
    case -26: case -29: role = QPalette::Text; return true;
    case -30: case -32: role = QPalette::Highlight; return true;
    case -33: role = QPalette::HighlightedText; return true;
    case -40: case -53: role = QPalette::Button; return true;
    case -51: role = QPalette::Shadow; return true;
    case -52: role = QPalette::Dark; return true;
    case -55: role = QPalette::Light; return true;
    case -56: role = QPalette::ToolTipText; return true;
    case -57: role = QPalette::ToolTipBase; return true;
    case -58: role = QPalette::ButtonText; return true;
    default: return false;
  }
}

// Measures for a space without a device: a page at 1200 dpi.
constexpr double kNoDeviceDpi = 1200;

QPaintDevice* measuringImage() {
  static QImage img = [] {
    QImage i(8, 8, QImage::Format_RGB32);
    i.setDotsPerMeterX(int(std::lround(kNoDeviceDpi / 0.0254)));
    i.setDotsPerMeterY(int(std::lround(kNoDeviceDpi / 0.0254)));
    return i;
  }();
  return &img;
}

// Pattern 16 fills nothing; 0 and unlisted numbers fill solid.
Qt::BrushStyle brushStyle(int pattern) {
  switch (pattern) {
    case 1: return Qt::Dense1Pattern;
    case 2: return Qt::Dense2Pattern;
    case 3: return Qt::Dense3Pattern;
    case 4: return Qt::Dense4Pattern;
    case 5: return Qt::Dense5Pattern;
    case 6: return Qt::Dense6Pattern;
    case 7: return Qt::Dense7Pattern;
    case 8: return Qt::VerPattern;
    case 9: return Qt::HorPattern;
    case 10: return Qt::BDiagPattern;
    case 11: return Qt::FDiagPattern;
    case 12: return Qt::CrossPattern;
    case 13: return Qt::DiagCrossPattern;
    case 16: return Qt::NoBrush;
    default: return Qt::SolidPattern;
  }
}

Qt::PenStyle penStyle(int type) {
  switch (type) {
    case 1: case 3: return Qt::DotLine;
    case 2: return Qt::DashLine;
    case 4: return Qt::DashDotLine;
    default: return Qt::SolidLine;
  }
}

template <class T>
void take(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

}  // namespace

// Numbers 0 to 15 index the palette. From 16777216 up, the rest holds red in the lowest byte, then
// green and blue: 16777216 + 255 is pure red. Negative system codes are looked up in the
// application's palette, or in a default one without a GUI application. Other numbers give an
// invalid QColor.
QColor colorOf(long color) {
  if (color >= 0 && color < 16) return QColor(kPalette[std::size_t(color)]);
  if (color >= 16777216 && color < 2 * 16777216L) {
    const long v = color - 16777216;
    return QColor(int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255));
  }
  QPalette::ColorRole role;
  if (color < 0 && systemRole(color, role)) {
    const QPalette pal = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                             ? QGuiApplication::palette()
                             : QPalette();
    return pal.color(QPalette::Active, role);
  }
  return QColor();
}

// ---- Segments -----------------------------------------------------------------------

struct Segment {
  // A command gets its space as the argument and must not capture the one that recorded it,
  // because adoptSegment hands commands to another space. Whatever else it needs is captured by
  // value, as a replay may come long after the call.
  std::vector<std::function<void(PresSpace&)>> commands;
};

// What drawSegment puts back after a replay and what a new segment starts from. Path, clip and
// viewport are not part of it.
struct PresSpace::State {
  LineAttrs line;
  AreaAttrs area;
  StringAttrs string;
  Font font;
  Point pos;
};

const ClassInfo& PresSpace::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygPresSpace").done();
  return info;
}

PresSpace::PresSpace() : path_(std::make_unique<QPainterPath>()) {}
PresSpace::~PresSpace() { release(); }

// ---- Binding --------------------------------------------------------------------------

void PresSpace::bindCommon(Unit unit, Size pageSize) {
  // The device or printer must be set before this call, because a page without a positive width
  // and height takes the device's size, converted at its dpi: 2480 pixels at 300 dpi become about
  // 2099.7 units of 0.1 mm.
  unit_ = unit;
  page_ = pageSize;
  if (page_.w <= 0 || page_.h <= 0) {
    QPaintDevice* d = device();
    const double w = d ? d->width() : 0, h = d ? d->height() : 0;
    page_ = unit_ == Unit::LoMetric ? Size{pixelsToLoMetric(w, dpiX()), pixelsToLoMetric(h, dpiY())}
                                    : Size{w, h};
  }
}

bool PresSpace::create(QPaintDevice* device, Size pageSize, Unit unit) {
  // The own painter has to end first: still active on the old device, it would be handed out by
  // painter() for the new one. The new device is held by a plain pointer, so it must outlive its
  // use here.
  release();
  device_ = device;
  printer_ = nullptr;
  bindCommon(unit, pageSize);
  return true;
}

bool PresSpace::create(Printer& printer, Size pageSize, Unit unit) {
  // Checked before release(), so a refusal leaves the earlier binding at work. The token, not the
  // pointer, later tells whether the printer still exists.
  if (printer.Status() != 1) return false;
  release();
  printer_ = &printer;
  printerAlive_ = printer.aliveToken();
  device_ = nullptr;
  bindCommon(unit, pageSize);
  return true;
}

// Changes the target only: unit, page size, viewport and segments stay, so what was recorded can
// be drawn on another device. A viewport that was not set follows the new resolution.
bool PresSpace::configure(QPaintDevice* device) {
  release();
  device_ = device;
  printer_ = nullptr;
  return true;
}

bool PresSpace::configure(Printer& printer) {
  if (printer.Status() != 1) return false;
  release();
  printer_ = &printer;
  printerAlive_ = printer.aliveToken();
  device_ = nullptr;
  return true;
}

bool PresSpace::attach(QPainter* painter, Size pageSize, Unit unit) {
  if (!painter || !painter->isActive()) return false;
  release();
  // A borrowed painter is not ended here, only forgotten by release(), and must stay valid until
  // then. Its device is kept for the resolution and the height.
  borrowed_ = painter;
  device_ = painter->device();
  printer_ = nullptr;
  bindCommon(unit, pageSize);
  return true;
}

void PresSpace::release() {
  // Ending the painter completes the drawing on the device. The object itself is kept, and
  // painter() begins it again when something is drawn later.
  if (own_ && own_->isActive()) own_->end();
  borrowed_ = nullptr;
}

void PresSpace::destroy() {
  release();
  device_ = nullptr;
  printer_ = nullptr;
  // The open id must go together with the segments, since run() follows it without a check. The
  // counter runs on, so an old id does not come to mean a new segment.
  segments_.clear();
  openId_ = 0;
}

// A printer comes first, then a borrowed painter, then the own one, begun at the first drawing and
// left active until release(). A null result is a normal answer: the do... methods then skip the
// painting.
QPainter* PresSpace::painter() {
  if (printer_) return printerAlive_.expired() ? nullptr : printer_->painter();
  if (borrowed_) return borrowed_;
  if (!device_) return nullptr;
  // A printer's job is begun by its Printer object only, never as a side effect of drawing.
  if (device_->devType() == QInternal::Printer) return nullptr;
  if (!own_) own_ = std::make_unique<QPainter>();
  if (!own_->isActive() && !own_->begin(device_)) return nullptr;
  return own_.get();
}

QPaintDevice* PresSpace::device() const {
  // A printer's device lives as long as the printer and changes when it is created again.
  if (printer_) return printerAlive_.expired() ? nullptr : printer_->device();
  return device_;
}

double PresSpace::dpiX() const {
  QPaintDevice* d = device();
  return d ? d->logicalDpiX() : kNoDeviceDpi;
}
double PresSpace::dpiY() const {
  QPaintDevice* d = device();
  return d ? d->logicalDpiY() : kNoDeviceDpi;
}

// In device pixels from the lower-left corner. Unless set, it is the page at the device's
// resolution, worked out at each call: 2100 x 2970 units at 300 dpi give about 2480 x 3508 pixels,
// a scale of 300 / 254 = 1.18.
Rect PresSpace::viewport() const {
  if (viewport_) return *viewport_;
  const double kx = unit_ == Unit::LoMetric ? dpiX() / 254.0 : 1.0;
  const double ky = unit_ == Unit::LoMetric ? dpiY() / 254.0 : 1.0;
  return Rect{0, 0, page_.w * kx, page_.h * ky};
}

Rect PresSpace::setViewport(const Rect& r) {
  const Rect prev = viewport();
  // A rectangle without width or height returns to the default, which also keeps the scale from
  // becoming 0, by which toPage divides. The result is the rectangle in force before, even when
  // that was the default.
  if (r.x2 == r.x1 || r.y2 == r.y1)
    viewport_.reset();
  else
    viewport_ = r;
  return prev;
}

double PresSpace::scaleX() const {
  const Rect v = viewport();
  return page_.w > 0 ? (v.x2 - v.x1) / page_.w : 1.0;
}
double PresSpace::scaleY() const {
  const Rect v = viewport();
  return page_.h > 0 ? (v.y2 - v.y1) / page_.h : 1.0;
}

double PresSpace::deviceHeight() const {
  if (QPaintDevice* d = device()) return d->height();
  return unit_ == Unit::LoMetric ? loMetricToPixels(page_.h, kNoDeviceDpi) : page_.h;
}

// Flips y: on a device 600 pixels high, with scale 1 and the viewport at the origin, page point
// (10, 20) lands at (10, 580). toPage is the inverse and must change along with it.
void PresSpace::devicePoint(Point p, double& qx, double& qy) const {
  const Rect v = viewport();
  qx = v.x1 + p.x * scaleX();
  qy = deviceHeight() - (v.y1 + p.y * scaleY());
}

Point PresSpace::toPage(double dx, double dy) const {
  const Rect v = viewport();
  return Point{(dx - v.x1) / scaleX(), (deviceHeight() - dy - v.y1) / scaleY()};
}

DrawMode PresSpace::setDrawMode(DrawMode m) {
  const DrawMode prev = mode_;
  mode_ = m;
  return prev;
}

// ---- Recording --------------------------------------------------------------------

void PresSpace::run(Command cmd, bool isDrawing) {
  // A non-zero openId_ must name an entry of segments_: for a missing one the map would insert a
  // null pointer, which is followed at once. That is why destroySegment and destroy() clear the id
  // as well.
  if (!replaying_ && openId_ && mode_ != DrawMode::Draw) segments_[openId_]->commands.push_back(cmd);
  // In record-only mode a drawing command still runs for its state (current position,
  // path), without painting.
  dryRun_ = isDrawing && !replaying_ && mode_ == DrawMode::Record;
  cmd(*this);
  dryRun_ = false;
}

PresSpace::State PresSpace::state() const { return State{line_, area_, string_, font_, pos_}; }

void PresSpace::restore(const State& s) {
  line_ = s.line;
  area_ = s.area;
  string_ = s.string;
  font_ = s.font;
  pos_ = s.pos;
}

int PresSpace::openSegment() {
  if (openId_) closeSegment();
  const int id = nextId_++;
  auto seg = std::make_shared<Segment>();
  // The first command puts back the state at opening, so a replay does not depend on the
  // attributes in force when it is drawn.
  seg->commands.push_back([s = state()](PresSpace& ps) { ps.restore(s); });
  segments_[id] = seg;
  openId_ = id;
  return id;
}

bool PresSpace::closeSegment() {
  if (!openId_) return false;
  openId_ = 0;
  return true;
}

bool PresSpace::drawSegment(int id) {
  auto it = segments_.find(id);
  if (it == segments_.end()) return false;
  // The extra reference keeps the commands alive during the replay. They are called directly, not
  // through run(), so nothing is added to an open segment, and they paint even in record-only
  // mode.
  const std::shared_ptr<Segment> seg = it->second;
  const State saved = state();
  const bool was = replaying_;
  replaying_ = true;
  for (const auto& cmd : seg->commands) cmd(*this);
  replaying_ = was;
  restore(saved);
  return true;
}

bool PresSpace::destroySegment(int id) {
  if (id == openId_) openId_ = 0;
  return segments_.erase(id) > 0;
}

std::shared_ptr<const Segment> PresSpace::segment(int id) const {
  auto it = segments_.find(id);
  return it == segments_.end() ? nullptr : it->second;
}

int PresSpace::adoptSegment(std::shared_ptr<const Segment> seg) {
  if (!seg) return 0;
  const int id = nextId_++;
  // A copy of the command list, so commands the source space still records into its segment do not
  // appear here.
  segments_[id] = std::make_shared<Segment>(*seg);
  return id;
}

// ---- Attributes ---------------------------------------------------------------------

namespace {
// Gives unset fields their defaults, so that drawing code may dereference them. It works on a
// copy: the space itself keeps the fields unset.
LineAttrs resolved(LineAttrs a) {
  if (!a.color) a.color = 1;
  if (!a.mix) a.mix = 0;
  if (!a.width) a.width = 1;
  if (!a.type) a.type = 0;
  return a;
}
AreaAttrs resolved(AreaAttrs a) {
  if (!a.color) a.color = 1;
  if (!a.bgColor) a.bgColor = 0;
  if (!a.mix) a.mix = 0;
  if (!a.bgMix) a.bgMix = 0;
  if (!a.pattern) a.pattern = 0;
  return a;
}
// The box gets no default, so it may still be unset in the result and must be tested before use.
StringAttrs resolved(StringAttrs a) {
  if (!a.color) a.color = 1;
  if (!a.bgColor) a.bgColor = 0;
  if (!a.mix) a.mix = 0;
  if (!a.bgMix) a.bgMix = 0;
  if (!a.angle) a.angle = 0;
  if (!a.shear) a.shear = 0;
  if (!a.direction) a.direction = 0;
  if (!a.hAlign) a.hAlign = 0;
  if (!a.vAlign) a.vAlign = 0;
  if (!a.extra) a.extra = 0;
  if (!a.breakExtra) a.breakExtra = 0;
  return a;
}
}  // namespace

LineAttrs PresSpace::setLineAttrs(const LineAttrs& a) {
  // The new set is the current one with the given fields laid over it, and the command stores that
  // whole set, so a replay gives the same attributes whatever was in force. The previous set is
  // returned with its defaults filled in; passing it back therefore undoes the change.
  LineAttrs prev = resolved(line_), next = line_;
  take(next.color, a.color);
  take(next.mix, a.mix);
  take(next.width, a.width);
  take(next.type, a.type);
  run([next](PresSpace& ps) { ps.line_ = next; }, false);
  return prev;
}

AreaAttrs PresSpace::setAreaAttrs(const AreaAttrs& a) {
  AreaAttrs prev = resolved(area_), next = area_;
  take(next.color, a.color);
  take(next.bgColor, a.bgColor);
  take(next.mix, a.mix);
  take(next.bgMix, a.bgMix);
  take(next.pattern, a.pattern);
  run([next](PresSpace& ps) { ps.area_ = next; }, false);
  return prev;
}

StringAttrs PresSpace::setStringAttrs(const StringAttrs& a) {
  StringAttrs prev = resolved(string_), next = string_;
  take(next.color, a.color);
  take(next.bgColor, a.bgColor);
  take(next.mix, a.mix);
  take(next.bgMix, a.bgMix);
  take(next.box, a.box);
  take(next.angle, a.angle);
  take(next.shear, a.shear);
  take(next.direction, a.direction);
  take(next.hAlign, a.hAlign);
  take(next.vAlign, a.vAlign);
  take(next.extra, a.extra);
  take(next.breakExtra, a.breakExtra);
  run([next](PresSpace& ps) { ps.string_ = next; }, false);
  return prev;
}

long PresSpace::setColor(long color) {
  // The text colour answers for all three sets, which may have differed before; an unset one
  // counts as 1.
  const long prev = string_.color.value_or(1);
  setLineAttrs(LineAttrs{color, {}, {}, {}});
  setAreaAttrs(AreaAttrs{color, {}, {}, {}, {}});
  StringAttrs s;
  s.color = color;
  setStringAttrs(s);
  return prev;
}

long PresSpace::setBackColor(long color) {
  const long prev = string_.bgColor.value_or(0);
  AreaAttrs a;
  a.bgColor = color;
  setAreaAttrs(a);
  StringAttrs s;
  s.bgColor = color;
  setStringAttrs(s);
  return prev;
}

Font PresSpace::setFont(const Font& f) {
  const Font prev = font_;
  run([f](PresSpace& ps) { ps.font_ = f; }, false);
  return prev;
}

// Text is laid out with the font's design metrics: glyphs are shaped at a large reference
// size and scaled to the device, so a text is exactly as wide in page units on a screen
// preview as on paper (hinted small sizes would round every advance to whole pixels).
namespace {
constexpr int kRefPixels = 1000;
}

double PresSpace::emPixels() const {
  // The result is the font's size in device pixels; a requested height wins over the point size.
  // With 0.1 mm units, 10 points are 35.28 units, at 300 dpi and the default viewport 41.67
  // pixels. In pixel units the device's dpi converts the points, so 9 points at 96 dpi are 12
  // pixels.
  if (font_.height > 0) return font_.height * scaleY();
  if (unit_ == Unit::LoMetric) return pointsToLoMetric(font_.nominalPointSize()) * scaleY();
  return font_.nominalPointSize() * dpiY() / 72.0 * scaleY();
}

QFont PresSpace::qfont() const {
  QFont f(QString::fromStdString(font_.generic()));
  f.setPixelSize(kRefPixels);
  f.setBold(font_.bold);
  f.setItalic(font_.italic);
  f.setUnderline(font_.underscore);
  f.setStrikeOut(font_.strikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  // Without kerning a letter's advance does not depend on its neighbour.
  f.setKerning(false);
  const double k = emPixels() / kRefPixels;
  // The requested width goes from page units to device pixels, then to reference pixels, and
  // becomes a percentage of the natural width. Width 20 at scale 1 and k = 0.04 is 500 reference
  // pixels; against a natural 600 the stretch is 83. The natural width has to be measured before
  // the stretch is set, and the clamp is the range setStretch accepts.
  if (font_.width > 0 && k > 0) {
    const double natural = QFontMetricsF(f, measuringImage()).averageCharWidth();
    if (natural > 0)
      f.setStretch(std::clamp(int(std::lround(100.0 * font_.width * scaleX() / k / natural)), 1, 4000));
  } else if (const double aspect = scaleY() > 0 ? scaleX() / scaleY() : 1.0; std::fabs(aspect - 1) > 0.005) {
    // A viewport that stretches the page one way more than the other (the preview fits the
    // page to its window) stretches the glyphs alike, so a text keeps its width in page
    // units and never runs into what stands beside it.
    f.setStretch(std::clamp(int(std::lround(100.0 * aspect)), 1, 4000));
  }
  return f;
}

FontMetrics PresSpace::fontMetrics() const {
  const QFontMetricsF fm(qfont(), measuringImage());
  const double k = emPixels() / kRefPixels;
  // Reference pixels per page unit, so dividing by them gives page units. For 10 points in 0.1 mm
  // units, an ascent of 900 reference pixels becomes 900 / 1000 * 35.28 = 31.75 units. doString
  // must use the same k, or measured and drawn text would differ.
  const double sx = scaleX() / k, sy = scaleY() / k;
  FontMetrics m;
  m.ascent = fm.ascent() / sy;
  m.descent = fm.descent() / sy;
  m.height = m.ascent + m.descent;
  m.averageWidth = fm.averageCharWidth() / sx;
  m.maxWidth = fm.maxWidth() / sx;
  m.externalLeading = fm.leading() / sy;
  m.nominalPoints = font_.nominalPointSize();
  return m;
}

double PresSpace::textWidth(std::string_view text) const {
  const QFontMetricsF fm(qfont(), measuringImage());
  const double k = emPixels() / kRefPixels;
  return fm.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size()))) * k / scaleX();
}

std::vector<Point> PresSpace::queryTextBox(std::string_view text) const {
  // Points relative to the start of the baseline, y upwards: top left, bottom left, top right,
  // bottom right, and last the end of the baseline, where the next text would go on. The angle
  // attribute is not applied.
  const FontMetrics m = fontMetrics();
  const double w = textWidth(text);
  return {{0, m.ascent}, {0, -m.descent}, {w, m.ascent}, {w, -m.descent}, {w, 0}};
}

// ---- Primitives ---------------------------------------------------------------------

void PresSpace::setCurrentPos(Point p) {
  run([p](PresSpace& ps) { ps.pos_ = p; }, false);
}

void PresSpace::line(Point from, Point to) {
  run([from, to](PresSpace& ps) { ps.doLine(from, to); });
}

void PresSpace::lineTo(Point to) {
  // The start is read from the space when the command runs, not when it is recorded, so a replayed
  // chain of lines follows its own current position.
  run([to](PresSpace& ps) { ps.doLine(ps.pos_, to); });
}

void PresSpace::box(Point p1, Point p2, int fillMode, double hr, double vr) {
  run([=](PresSpace& ps) { ps.doBox(p1, p2, fillMode, hr, vr); });
}

void PresSpace::arc(Point c, double r, double start, double sweep, int fillMode) {
  run([=](PresSpace& ps) { ps.doArc(c, r, start, sweep, fillMode); });
}

void PresSpace::stringAt(Point p, std::string_view text) {
  // The view is copied into a string because the caller's text may be gone when the segment is
  // replayed.
  run([p, t = std::string(text)](PresSpace& ps) { ps.doString(p, t); });
}

void PresSpace::drawBitmap(const Bitmap& bmp, const Rect& target, std::optional<Rect> source) {
  run([bmp, target, source](PresSpace& ps) { ps.doBitmap(bmp, target, source); });
}

void PresSpace::beginPath() {
  run([](PresSpace& ps) {
    *ps.path_ = QPainterPath();
    ps.pathOpen_ = true;
  }, false);
}

void PresSpace::endPath() {
  run([](PresSpace& ps) { ps.pathOpen_ = false; }, false);
}

void PresSpace::fillPath() {
  run([](PresSpace& ps) { ps.doFillPath(true, false); });
}

void PresSpace::outlinePath() {
  run([](PresSpace& ps) { ps.doFillPath(false, true); });
}

void PresSpace::clipToPath() {
  // The clip gets its own copy, so a later beginPath does not change it. It is kept in page units
  // and mapped at each drawing.
  run([](PresSpace& ps) { ps.clip_ = std::make_unique<QPainterPath>(*ps.path_); }, false);
}

void PresSpace::clipToRect(Point p1, Point p2) {
  run([p1, p2](PresSpace& ps) {
    auto c = std::make_unique<QPainterPath>();
    QRectF r = QRectF(QPointF(p1.x, p1.y), QPointF(p2.x, p2.y)).normalized();
    // In pixels both corners are inside, as with boxes.
    if (ps.unit_ == Unit::Pixel) r.adjust(-0.5, -0.5, 0.5, 0.5);
    c->addRect(r);
    ps.clip_ = std::move(c);
  }, false);
}

void PresSpace::clipOff() {
  run([](PresSpace& ps) { ps.clip_.reset(); }, false);
}

// ---- The drawing itself --------------------------------------------------------------

namespace {

// Saves the painter around one primitive (a borrowed painter gets its own settings back).
class Scope {
 public:
  explicit Scope(QPainter* p) : p_(p) {
    if (p_) p_->save();
  }
  ~Scope() {
    if (p_) p_->restore();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  QPainter* p_;
};

}  // namespace

// The page-to-device transform; pixel spaces address pixel centres.
static QTransform pageTransform(const PresSpace& ps) {
  // Scales like devicePoint and turns y over. In pixel units the half pixel moves each point to
  // the middle of its pixel: with a height of 600 and scale 1, page point (0, 0) maps to (0.5,
  // 599.5), the centre of the lowest left pixel.
  double qx0, qy0;
  ps.devicePoint(Point{0, 0}, qx0, qy0);
  const Rect v = ps.viewport();
  const Size pg = ps.pageSize();
  const double sx = pg.w > 0 ? (v.x2 - v.x1) / pg.w : 1, sy = pg.h > 0 ? (v.y2 - v.y1) / pg.h : 1;
  const double c = ps.unit() == Unit::Pixel ? 0.5 : 0.0;
  return QTransform(sx, 0, 0, -sy, qx0 + c, qy0 - c);
}

void PresSpace::applyClip(QPainter* p) {
  // Set anew for each primitive inside its Scope, so clipOff only has to drop the path.
  // Intersecting keeps a borrowed painter's own clip in force. The path is already in device
  // pixels, so this must come before a primitive changes the painter's transform.
  if (clip_) p->setClipPath(pageTransform(*this).map(*clip_), Qt::IntersectClip);
}

void PresSpace::doLine(Point from, Point to) {
  // Moved before any early return, so lineTo goes on from the right place while recording only,
  // building a path or without a device.
  pos_ = to;
  if (pathOpen_) {
    // A new subpath starts only when the line does not begin where the last one ended; joined
    // lines stay one outline that can be filled.
    if (path_->elementCount() == 0 || path_->currentPosition() != QPointF(from.x, from.y))
      path_->moveTo(from.x, from.y);
    path_->lineTo(to.x, to.y);
    return;
  }
  QPainter* p = dryRun_ ? nullptr : painter();
  if (!p) return;
  Scope scope(p);
  applyClip(p);
  const LineAttrs a = resolved(line_);
  QPen pen(colorOf(*a.color));
  double w = *a.width <= 1 ? 1.0 : *a.width;
  // The end points are mapped before drawing, so the pen is in device pixels and must be scaled by
  // hand: width 5 in 0.1 mm units at 300 dpi is about 5.9 pixels. The floor of 1 keeps thin lines
  // visible on coarse devices.
  w *= unit_ == Unit::Pixel ? 1.0 : scaleX();
  pen.setWidthF(std::max(1.0, w));
  pen.setStyle(penStyle(*a.type));
  // The square cap covers the pixel of the end point itself; the flat one keeps a page line at its
  // exact length.
  pen.setCapStyle(unit_ == Unit::Pixel ? Qt::SquareCap : Qt::FlatCap);
  p->setPen(pen);
  p->setRenderHint(QPainter::Antialiasing, unit_ != Unit::Pixel);
  const QTransform t = pageTransform(*this);
  p->drawLine(t.map(QLineF(from.x, from.y, to.x, to.y)));
}

void PresSpace::doBox(Point p1, Point p2, int fillMode, double hr, double vr) {
  pos_ = p2;
  const QRectF pr = QRectF(QPointF(p1.x, p1.y), QPointF(p2.x, p2.y)).normalized();
  if (pathOpen_) {
    // In pixels a box of a path is the outline around its pixels (both corners inside, as
    // when drawn), so that filling or clipping to it covers them all.
    const QRectF outline = unit_ == Unit::Pixel ? pr.adjusted(-0.5, -0.5, 0.5, 0.5) : pr;
    if (hr > 0 || vr > 0)
      path_->addRoundedRect(outline, hr, vr > 0 ? vr : hr);
    else
      path_->addRect(outline);
    return;
  }
  QPainter* p = dryRun_ ? nullptr : painter();
  if (!p) return;
  Scope scope(p);
  applyClip(p);
  const QTransform t = pageTransform(*this);
  // Maps the corners to pixel centres: a box from 0 to 9 spans 0.5 to 9.5 across. The outline runs
  // along these centres, while the fill is widened by half a pixel on each side to cover all 10
  // pixels.
  QRectF dr = t.mapRect(pr);
  const bool pix = unit_ == Unit::Pixel;
  const double rx = hr * scaleX(), ry = (vr > 0 ? vr : hr) * scaleY();
  p->setRenderHint(QPainter::Antialiasing, !pix || rx > 0);
  if (fillMode == 1 || fillMode == 3) {
    const AreaAttrs a = resolved(area_);
    QBrush brush(colorOf(*a.color), brushStyle(*a.pattern));
    // Filled boxes include both corner pixels.
    const QRectF fr = pix ? dr.adjusted(-0.5, -0.5, 0.5, 0.5) : dr;
    p->setPen(Qt::NoPen);
    // A pattern brush leaves gaps, which mix 2 fills with the background colour first. A solid
    // brush would hide it, and an empty one is meant to paint nothing.
    if (*a.bgMix == 2 && brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
      p->fillRect(fr, colorOf(*a.bgColor));
    p->setBrush(brush);
    if (rx > 0)
      p->drawRoundedRect(fr, rx, ry);
    else
      p->drawRect(fr);
  }
  // Mode 3 does both, the outline last so that the fill does not cover its inner half.
  if (fillMode == 2 || fillMode == 3) {
    const LineAttrs a = resolved(line_);
    QPen pen(colorOf(*a.color));
    double w = *a.width <= 1 ? 1.0 : *a.width;
    w *= pix ? 1.0 : scaleX();
    pen.setWidthF(std::max(1.0, w));
    pen.setStyle(penStyle(*a.type));
    pen.setJoinStyle(Qt::MiterJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    if (rx > 0)
      p->drawRoundedRect(dr, rx, ry);
    else
      p->drawRect(dr);
  }
}

void PresSpace::doArc(Point c, double r, double start, double sweep, int fillMode) {
  // Page y grows upwards, so Qt's angles are mirrored to keep counter-clockwise.
  const QRectF pr(c.x - r, c.y - r, 2 * r, 2 * r);
  QPainterPath arcPath;
  // A filled arc is a pie: it starts at the centre and closes there, so in mode 3 the two radii
  // are outlined too and the current position ends at the centre. Otherwise only the curve is
  // built, and the position ends at its far end.
  if (fillMode == 1 || fillMode == 3) {
    arcPath.moveTo(c.x, c.y);
    arcPath.arcTo(pr, -start, -sweep);
    arcPath.closeSubpath();
  } else {
    arcPath.arcMoveTo(pr, -start);
    arcPath.arcTo(pr, -start, -sweep);
  }
  pos_ = Point{arcPath.currentPosition().x(), arcPath.currentPosition().y()};
  if (pathOpen_) {
    path_->addPath(arcPath);
    return;
  }
  QPainter* p = dryRun_ ? nullptr : painter();
  if (!p) return;
  Scope scope(p);
  applyClip(p);
  p->setRenderHint(QPainter::Antialiasing, true);
  // Mapping the path instead of setting a transform keeps the pen equally wide all round when the
  // viewport stretches one axis more.
  const QPainterPath dp = pageTransform(*this).map(arcPath);
  const LineAttrs la = resolved(line_);
  const AreaAttrs aa = resolved(area_);
  QPen pen(colorOf(*la.color));
  pen.setWidthF(std::max(1.0, (*la.width <= 1 ? 1.0 : *la.width) * (unit_ == Unit::Pixel ? 1.0 : scaleX())));
  pen.setStyle(penStyle(*la.type));
  p->setPen(fillMode == 2 || fillMode == 3 ? pen : QPen(Qt::NoPen));
  p->setBrush(fillMode == 1 || fillMode == 3 ? QBrush(colorOf(*aa.color), brushStyle(*aa.pattern))
                                             : QBrush(Qt::NoBrush));
  p->drawPath(dp);
}

void PresSpace::doFillPath(bool fill, bool outline) {
  QPainter* p = dryRun_ ? nullptr : painter();
  if (!p) return;
  Scope scope(p);
  applyClip(p);
  p->setRenderHint(QPainter::Antialiasing, unit_ != Unit::Pixel);
  // The path is left as it was, so it can be filled, then outlined, then used as a clip; beginPath
  // empties it.
  const QPainterPath dp = pageTransform(*this).map(*path_);
  const LineAttrs la = resolved(line_);
  const AreaAttrs aa = resolved(area_);
  if (fill) p->fillPath(dp, QBrush(colorOf(*aa.color), brushStyle(*aa.pattern)));
  if (outline) {
    QPen pen(colorOf(*la.color));
    pen.setWidthF(std::max(1.0, (*la.width <= 1 ? 1.0 : *la.width) * (unit_ == Unit::Pixel ? 1.0 : scaleX())));
    pen.setStyle(penStyle(*la.type));
    p->strokePath(dp, pen);
  }
}

void PresSpace::doString(Point pt, const std::string& text) {
  const QString s = QString::fromStdString(text);
  const QFont f = qfont();
  const QFontMetricsF fm(f, measuringImage());
  const double k = emPixels() / kRefPixels;  // device pixels per reference pixel
  const double w = fm.horizontalAdvance(s) * k, ascent = fm.ascent() * k, descent = fm.descent() * k;
  const StringAttrs a = resolved(string_);
  // Offsets from the point along the (possibly turned) baseline, in device pixels.
  double dx = 0, dy = 0;
  switch (*a.hAlign) {
    case 2: dx = -w; break;
    case 6: dx = -w / 2; break;
    default: break;
  }
  // Device y grows downwards, so a positive offset lowers the baseline. Case 2 puts the point at
  // the top of the text, 4 at the bottom, 6 in the middle: with ascent 30 and descent 10 the
  // baseline drops by 10 and the text reaches 20 to either side.
  switch (*a.vAlign) {
    case 2: dy = ascent; break;
    case 4: dy = -descent; break;
    case 6: dy = (ascent - descent) / 2; break;
    default: break;
  }
  double qx, qy;
  devicePoint(pt, qx, qy);
  // The angle turns the baseline counter-clockwise around the point.
  QTransform turn;
  turn.translate(qx, qy);
  turn.rotate(-*a.angle);
  // The position moves to the end of the turned baseline, the alignment offsets included. This is
  // worked out without a painter, so a text continued from there is placed alike while only
  // recording.
  const QPointF end = turn.map(QPointF(dx + w, dy));
  pos_ = toPage(end.x(), end.y());
  QPainter* p = dryRun_ ? nullptr : painter();
  if (!p || k <= 0) return;
  Scope scope(p);
  applyClip(p);
  // Combined with the painter's transform, not put in its place, so a borrowed painter keeps its
  // own. The offsets are applied before the scaling below because they are in device pixels, while
  // the glyphs are in reference pixels.
  p->setTransform(turn, true);
  if (*a.bgMix == 2) p->fillRect(QRectF(dx, dy - ascent, w, ascent + descent), colorOf(*a.bgColor));
  p->setRenderHint(QPainter::TextAntialiasing, true);
  p->translate(dx, dy);
  p->scale(k, k);
  p->setFont(f);
  p->setPen(colorOf(*a.color));
  p->drawText(QPointF(0, 0), s);
}

void PresSpace::doBitmap(const Bitmap& bmp, const Rect& target, std::optional<Rect> source) {
  if (bmp.isNull()) return;
  QPainter* p = dryRun_ ? nullptr : painter();
  if (!p) return;
  Scope scope(p);
  applyClip(p);
  const QImage& img = bmp.image();
  QRectF src(0, 0, img.width(), img.height());
  if (source) {
    const QRectF s = QRectF(QPointF(source->x1, source->y1), QPointF(source->x2, source->y2)).normalized();
    // Source rows are counted from the bottom of the picture, QImage's from the top: in a picture
    // 100 rows high, 0 to 30 selects the rows from 70 on.
    src = QRectF(s.left(), img.height() - s.bottom(), s.width(), s.height());
  }
  const QRectF pr = QRectF(QPointF(target.x1, target.y1), QPointF(target.x2, target.y2)).normalized();
  QRectF dr = pageTransform(*this).mapRect(pr);
  // Both corner pixels belong to the target, as with filled boxes: 0 to 9 covers 10 pixels.
  if (unit_ == Unit::Pixel) dr.adjust(-0.5, -0.5, 0.5, 0.5);
  // On a pixel space (a window) stretched pictures repeat whole pixels, as the runtime's
  // stretch mode 3 drops or repeats scan lines; pages in 0.1 mm are smoothed.
  p->setRenderHint(QPainter::SmoothPixmapTransform, unit_ != Unit::Pixel);
  p->drawImage(dr, img, src);
}

}  // namespace platform::print
