#pragma once
// Drawing on a window: a presentation space on the window's backing pixmap, in the window's
// own coordinates (lower-left, y up, whole pixels). Drawing through it works at any time on
// the GUI thread: what is drawn shows at once and stays until drawn over (erasing is drawing
// the background). The widget paints its own look, then the paint callback runs, then the
// backing pixmap goes on top; child windows stay above.
//
// The drawing itself is done by the printing presentation space (platform/print/pres.h) in
// pixel units on a painter over the backing pixmap, so windows, previews and paper share one
// set of primitives. Colours left unset draw in the window's own text and background colours.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/gui/geometry.h"
#include "platform/print/pres.h"

class QWidget;

namespace platform::gui {

class Window;
class VygBitmap;

namespace gra {
// Box modes.
inline constexpr int Fill = 1, Outline = 2, FillOutline = 3;
// Horizontal string alignment.
inline constexpr int AlignLeft = 0, AlignRight = 2, AlignCenter = 6;
// Background mix of strings: 2 opaque.
inline constexpr int BgMixOpaque = 2;
// Line types: 0 solid, anything else a broken line.
inline constexpr int LineSolid = 0;
// Raster operations of bitmap drawing.
inline constexpr long RopCopy = 13369376, RopPaint = 15597702;
}  // namespace gra

class PresSpace {
 public:
  explicit PresSpace(std::weak_ptr<Window> window);
  ~PresSpace();

  std::shared_ptr<Window> window() const { return window_.lock(); }
  bool valid() const;

  // Attribute arrays: line (4: colour, mix, width, type), area (5: colour, background
  // colour, mix, background mix, pattern), string (12: colour, background colour, mix,
  // background mix, box, angle, shear, direction, horizontal alignment, vertical alignment,
  // extra, break). A setter takes NIL elements as "unchanged" and returns the array in force
  // before.
  Value setAttrLine(const Value& attrs);
  Value setAttrArea(const Value& attrs);
  Value setAttrString(const Value& attrs);
  // The font (compound name); returns the previous one.
  std::string setFont(const std::string& compoundName);
  std::string font() const { return font_; }

  Point currentPos() const;
  void setCurrentPos(Point p);

  // Clipping to one rectangle {x1, y1, x2, y2} (both corners included); nullopt: off.
  void setClip(std::optional<std::array<int, 4>> box) { clip_ = box; }

  // Paths: between beginPath and endPath, lines, boxes and arcs add to the path instead of
  // drawing; the path can then be filled, outlined or made the clipping area.
  void beginPath() { space_.beginPath(); }
  void endPath() { space_.endPath(); }
  bool fillPath();
  bool outlinePath();
  void clipToPath() { space_.clipToPath(); }
  // Ends clipping of both kinds.
  void clipOff() {
    clip_.reset();
    space_.clipOff();
  }

  // Primitives; false when there is nothing to draw on.
  bool line(std::optional<Point> from, Point to);
  bool box(Point p1, Point p2, int mode = gra::Outline, int hRadius = 0, int vRadius = 0);
  bool stringAt(Point at, const std::string& text);
  // Centre, radius, start angle and sweep in degrees counter-clockwise; mode as box.
  bool arc(Point centre, double radius, double startAngle = 0, double sweep = 360, int mode = gra::Outline);

  // Retained graphic segments: while one is open, drawing mode 2 records the primitives
  // without drawing them and mode 3 draws and records; drawSegment replays one on the
  // window. Ids are > 0; an unknown id answers false.
  int openSegment() { return space_.openSegment(); }
  bool closeSegment() { return space_.closeSegment(); }
  bool drawSegment(int id);
  bool destroySegment(int id) { return space_.destroySegment(id); }
  // 1 draw, 2 record only, 3 draw and record; returns the mode in force before.
  int setDrawMode(int mode);
  // Points relative to the start: 1 upper-left, 2 lower-left, 3 upper-right, 4 lower-right,
  // 5 where the next string would start (height = y1 - y2, width = x3 - x1).
  std::array<Point, 5> queryTextBox(const std::string& text) const;
  // A bitmap (or its source rectangle {x1, y1, x2, y2} in bitmap pixels) stretched into the
  // target rectangle {x1, y1, x2, y2}; raster operation 13369376 copies, 15597702 ORs the
  // picture onto what is there (the disabled look of tool bar pictures).
  bool bitmap(const VygBitmap& bmp, const std::array<double, 4>& target,
              std::optional<std::array<double, 4>> source = std::nullopt, long rop = gra::RopCopy);

 private:
  friend struct PainterScope;
  // Hands the attributes and font in force, with the window's colours for unset ones, to
  // the drawing space.
  void prepare(const QWidget* w) const;
  std::weak_ptr<Window> window_;
  Value line_, area_, string_;
  std::string font_;
  std::optional<std::array<int, 4>> clip_;
  // Mutable: measuring binds it to the window's pixmap as drawing does.
  mutable print::PresSpace space_;
};
using PresSpacePtr = std::shared_ptr<PresSpace>;

// The runtime's drawing functions over a presentation space.
bool GraLine(const PresSpacePtr& ps, std::optional<Point> from, Point to);
bool GraBox(const PresSpacePtr& ps, Point p1, Point p2, int mode = gra::Outline, int hRadius = 0, int vRadius = 0);
bool GraStringAt(const PresSpacePtr& ps, Point at, const std::string& text);
std::array<Point, 5> GraQueryTextBox(const PresSpacePtr& ps, const std::string& text);
std::string GraSetFont(const PresSpacePtr& ps, const std::string& compoundName);
// Paths as the runtime names them: begin, end, and clipping to the last path (off: none).
void GraPathBegin(const PresSpacePtr& ps);
void GraPathEnd(const PresSpacePtr& ps);
void GraPathClip(const PresSpacePtr& ps, bool on);
// Sets the foreground and (when given) background colour of lines, areas and strings.
bool GraSetColor(const PresSpacePtr& ps, std::optional<long> fg, std::optional<long> bg = std::nullopt);

}  // namespace platform::gui
