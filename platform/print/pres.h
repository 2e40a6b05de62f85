#pragma once
// The presentation space: drawing over any QPainter target (an image, a window's painter, a
// printer) in page units of 0.1 mm or in pixels, with y growing upwards from the bottom.
//
// Drawing goes through one mapping from page to device: the viewport, a rectangle of the
// device (pixels from the device's lower-left corner) onto which the page is laid. By
// default it lays the page at the device's own resolution from its lower-left corner, so a
// page in 0.1 mm comes out at true size on paper and on an image alike; previews zoom and
// scroll by setting another viewport. Fonts are sized with the same mapping and measured
// on the bound device, so measurements on the printer hold for its preview.
//
// Graphic segments record one page's drawing: in drawing mode 2 the primitives are only
// recorded, in mode 3 drawn and recorded. A segment replays its commands through the same
// primitives on whatever device the space is bound to then, so a page recorded once comes
// out identically on the preview and on paper. A segment starts with the attributes, font
// and current position in force when it was opened, so the state at replay does not matter.

#include "platform/core/planar.h"
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/print/bitmap.h"
#include "platform/print/font.h"

class QPaintDevice;
class QPainter;
class QPainterPath;
class QColor;

namespace platform::print {

class Printer;

using Point = platform::Point;
using Size = platform::Size;
// Two corners, lower-left first as the runtime writes them ({x1, y1, x2, y2}).
struct Rect {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  bool operator==(const Rect&) const = default;
};

// Units of a presentation space.
enum class Unit { Pixel, LoMetric };
inline constexpr int kUnitLoMetric = 12;  // the runtime's code for 0.1 mm
Unit unitFromCode(int code);

// 0.1 mm <-> device pixels at a resolution in dots per inch; points <-> 0.1 mm.
double loMetricToPixels(double v, double dpi);
double pixelsToLoMetric(double px, double dpi);
double pointsToLoMetric(double points);

// Colours: palette numbers 0-15, RGB numbers (R + 256 G + 65536 B + 16777216) and the
// negative system colours; invalid for a number with no colour.
QColor colorOf(long color);
inline constexpr long rgbColor(int r, int g, int b) { return r + 256L * g + 65536L * b + 16777216L; }

// Attribute sets. An element left empty keeps the attribute in force when the set is applied;
// a setter returns the complete set in force before.
struct LineAttrs {
  std::optional<long> color;   // default 1 (black)
  std::optional<int> mix;      // kept; only overpaint is drawn
  std::optional<double> width;  // in units of the space; 0 or 1: a hairline (one pixel
                                // on screens, 0.1 mm on paper)
  std::optional<int> type;     // 0 solid, 2 broken (dashes), 1/3 dotted, 4 dash-dot
};
struct AreaAttrs {
  std::optional<long> color;    // default 1
  std::optional<long> bgColor;  // default 0 (white), behind hatch patterns
  std::optional<int> mix;
  std::optional<int> bgMix;    // 2 opaque hatch background, else transparent
  std::optional<int> pattern;  // 0 solid, 1-7 dense 1-7, 8 vertical, 9 horizontal,
                               // 10/11 diagonals, 12 cross, 13 diagonal cross, 16 none
};
struct StringAttrs {
  std::optional<long> color;    // default 1
  std::optional<long> bgColor;  // default 0
  std::optional<int> mix;
  std::optional<int> bgMix;   // 2: the text's box is filled with the background colour
  std::optional<Size> box;    // kept; shear, direction and extras below are kept too
  std::optional<double> angle;  // degrees counter-clockwise, around the point
  std::optional<double> shear;
  std::optional<int> direction;
  std::optional<int> hAlign;  // 0 left, 2 right, 6 centre on the point
  std::optional<int> vAlign;  // 0 baseline, 2 top, 4 bottom (below descenders), 6 centre
  std::optional<double> extra;
  std::optional<double> breakExtra;
};

// The same sets as the runtime's arrays (line 4, area 5, string 12 elements; the string
// box as {w, h}); an element that is not a number stays empty.
LineAttrs lineAttrsFromValue(const Value& arr);
AreaAttrs areaAttrsFromValue(const Value& arr);
StringAttrs stringAttrsFromValue(const Value& arr);
Value toValue(const LineAttrs& a);
Value toValue(const AreaAttrs& a);
Value toValue(const StringAttrs& a);

// Font measurements in the units of the space.
struct FontMetrics {
  double height = 0;        // ascent + descent
  double ascent = 0;        // above the baseline
  double descent = 0;       // below the baseline
  double averageWidth = 0;
  double maxWidth = 0;
  double externalLeading = 0;
  double nominalPoints = 0;
};

enum class DrawMode { Draw = 1, Record = 2, DrawAndRecord = 3 };

struct Segment;

class PresSpace : public Object {
  PLATFORM_CLASS();

 public:
  PresSpace();
  ~PresSpace() override;
  PresSpace(const PresSpace&) = delete;
  PresSpace& operator=(const PresSpace&) = delete;

  // Binds the space to a device with a page size in the given units (an empty size: the
  // device's own size). A space may be created without a device: it then records and
  // measures (at 1200 dpi) but draws nothing. A bare QPrinter given here only measures:
  // print jobs are begun by a Printer object, never as a side effect of drawing.
  bool create(QPaintDevice* device, Size pageSize = {}, Unit unit = Unit::Pixel);
  // On a printer: draws through the printer's job while a document is started; measures
  // on the printer always.
  bool create(Printer& printer, Size pageSize = {}, Unit unit = Unit::LoMetric);
  // Re-binds to another device (or printer, or none) keeping page size, units, viewport
  // setting, attributes and segments. The default viewport follows the new device.
  bool configure(QPaintDevice* device);
  bool configure(Printer& printer);
  // Draws through a painter another part has begun (a widget's paint event), pixel units
  // by default; release() forgets it.
  bool attach(QPainter* painter, Size pageSize = {}, Unit unit = Unit::Pixel);
  // Ends the space's own painter on its device (an image may be read safely afterwards);
  // forgets a borrowed painter. The space stays bound and begins again on the next drawing.
  void release();
  // Unbinds and forgets every segment.
  void destroy();

  QPaintDevice* device() const;
  Unit unit() const { return unit_; }
  Size pageSize() const { return page_; }
  // Device resolution in dots per inch (1200 without a device).
  double dpiX() const;
  double dpiY() const;

  // The device rectangle (pixels from its lower-left corner) the page is laid onto.
  Rect viewport() const;
  // Sets it and returns the one in force before; an empty rectangle restores the default.
  Rect setViewport(const Rect& r);

  DrawMode drawMode() const { return mode_; }
  DrawMode setDrawMode(DrawMode m);

  // ---- Segments --------------------------------------------------------------------
  // Opens a new segment (closing one still open) and returns its id (> 0).
  int openSegment();
  // Closes the open segment; false when none is open.
  bool closeSegment();
  // Replays a segment on the bound device; false for an unknown id. The attributes in
  // force are kept as they were before the replay.
  bool drawSegment(int id);
  bool destroySegment(int id);
  int openSegmentId() const { return openId_; }
  // A segment to replay through another space, and a segment taken over from another.
  std::shared_ptr<const Segment> segment(int id) const;
  int adoptSegment(std::shared_ptr<const Segment> seg);

  // ---- Attributes ------------------------------------------------------------------
  LineAttrs setLineAttrs(const LineAttrs& a);
  AreaAttrs setAreaAttrs(const AreaAttrs& a);
  StringAttrs setStringAttrs(const StringAttrs& a);
  const LineAttrs& lineAttrs() const { return line_; }
  const AreaAttrs& areaAttrs() const { return area_; }
  const StringAttrs& stringAttrs() const { return string_; }
  // Shortcuts: the colour of lines, areas and text at once, and the background colour;
  // each returns the previous (the text colour).
  long setColor(long color);
  long setBackColor(long color);
  Font setFont(const Font& f);
  const Font& font() const { return font_; }
  FontMetrics fontMetrics() const;

  // ---- Primitives (page units, y up) --------------------------------------------------
  Point currentPos() const { return pos_; }
  void setCurrentPos(Point p);
  // From a point, or from the current position; the end becomes the current position.
  void line(Point from, Point to);
  void lineTo(Point to);
  // Fill mode 1 fills, 2 outlines, 3 does both; corner radii round the corners. Both
  // corners are inside the box (in pixel units a box from {0,0} to {9,9} is 10 pixels wide).
  void box(Point p1, Point p2, int fillMode = 2, double hRadius = 0, double vRadius = 0);
  // Centre, radius, start angle and sweep in degrees counter-clockwise; fill mode as box
  // (a filled arc is a pie slice).
  void arc(Point centre, double radius, double startAngle = 0, double sweep = 360, int fillMode = 2);
  // The text with its baseline at the point, aligned by the string attributes; the
  // current position moves to the end of the text.
  void stringAt(Point p, std::string_view text);
  // The box of a text drawn at {0, 0}: 1 upper-left, 2 lower-left, 3 upper-right,
  // 4 lower-right, 5 the point after the text. Width = x3 - x1, height = y1 - y2.
  std::vector<Point> queryTextBox(std::string_view text) const;
  double textWidth(std::string_view text) const;

  // Paths: while a path is open, lines, boxes and arcs add to it instead of drawing.
  void beginPath();
  void endPath();
  void fillPath();
  void outlinePath();
  // Clipping to the last path, or to a rectangle; clipOff() ends it.
  void clipToPath();
  void clipToRect(Point p1, Point p2);
  void clipOff();

  // A bitmap (or its source rectangle in bitmap pixels, y up) stretched into the target
  // rectangle in page units.
  void drawBitmap(const Bitmap& bmp, const Rect& target, std::optional<Rect> source = {});

  // The page point of a device pixel (e.g. a mouse position) and back.
  Point toPage(double deviceX, double deviceY) const;

  // For the layers above: the mapping of a page point to Qt device coordinates.
  void devicePoint(Point p, double& qx, double& qy) const;

 private:
  friend struct Segment;
  using Command = std::function<void(PresSpace&)>;
  struct State;

  void run(Command cmd, bool isDrawing = true);
  QPainter* painter();
  void bindCommon(Unit unit, Size pageSize);
  State state() const;
  void restore(const State& s);

  // The drawing itself, run directly or from a segment.
  void doLine(Point from, Point to);
  void doBox(Point p1, Point p2, int fillMode, double hr, double vr);
  void doArc(Point c, double r, double start, double sweep, int fillMode);
  void doString(Point p, const std::string& text);
  void doBitmap(const Bitmap& bmp, const Rect& target, std::optional<Rect> source);
  void doFillPath(bool fill, bool outline);
  void applyClip(QPainter* p);

  double scaleX() const;
  double scaleY() const;
  double deviceHeight() const;
  double emPixels() const;
  QFont qfont() const;
  bool pixelCentres() const { return unit_ == Unit::Pixel; }

  QPaintDevice* device_ = nullptr;
  Printer* printer_ = nullptr;
  std::weak_ptr<char> printerAlive_;  // expires with the printer
  QPainter* borrowed_ = nullptr;
  std::unique_ptr<QPainter> own_;
  Unit unit_ = Unit::Pixel;
  Size page_;
  std::optional<Rect> viewport_;
  DrawMode mode_ = DrawMode::Draw;

  LineAttrs line_;
  AreaAttrs area_;
  StringAttrs string_;
  Font font_;
  Point pos_;
  std::unique_ptr<QPainterPath> path_;
  bool pathOpen_ = false;
  std::unique_ptr<QPainterPath> clip_;  // in page units

  std::map<int, std::shared_ptr<Segment>> segments_;
  int nextId_ = 1;
  int openId_ = 0;
  bool replaying_ = false;
  bool dryRun_ = false;
};

}  // namespace platform::print
