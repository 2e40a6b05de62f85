// The engine's text and graphic output: cells, rows, columns, lines, boxes and pictures.

#include <cmath>
#include <filesystem>

#include "classlib/report/repdesign.h"
#include "classlib/sysutil/convert.h"
#include "platform/print/bitmap.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "platform/text/utf8.h"

namespace vexa2 {

using platform::Value;
namespace utf8 = platform::utf8;

namespace {

// A cell attribute array of exactly seven elements (the caller's array, cut or extended).
Value attrArray(Value a, bool cut = false) {
  // Arrays longer than seven keep their extra elements unless cut is set; shorter ones are filled
  // up with empty values.
  if (!a.isArray()) return Value::array(7);
  auto& items = a.items();
  if (items.size() < 7 || cut) items.resize(7);
  return a;
}

// Counts from 1. A position past the end answers a shared empty value, so callers can test the
// type without checking the size first. The reference points into the array and lasts no longer
// than its elements.
const Value& attr(const Value& a, int n) {
  static const Value nil;
  return a.isArray() && int(a.items().size()) >= n ? a.items()[std::size_t(n - 1)] : nil;
}

std::string cellText(const Value& v) {
  if (v.isLogical()) return v.logical() ? "T" : "F";
  return ASSTRING(v);
}

double intPart(double v) { return std::trunc(v); }

// What a row and a column of cells share: the values as an array, the positions array
// (the caller's when it is large enough), the start x and the right bound R relative to the
// left border, and each cell's attribute array of exactly seven elements.
struct CellRun {
  Value values;
  Value positions;
  double x1 = 0;
  double R = 0;
  Value cellAttrs;

  // An array in where replaces the default right bound even if its second element is missing, and
  // R is then 0; a number sets the start alone. Whether attrs belongs to one cell or to several is
  // decided by its first element, so a list per cell must begin with an array.
  CellRun(Value vals, Value pos, const Value& where, const Value& attrs, double defaultRight)
      : values(std::move(vals)), positions(std::move(pos)), R(defaultRight), cellAttrs(attrs) {
    if (!values.isArray()) values = Value::array({values});
    const std::size_t n = values.items().size();
    if (!positions.isArray() || positions.items().size() < n) positions = Value::array(n);
    if (where.isArray()) {
      x1 = attr(where, 1).numOr(0);
      R = attr(where, 2).numOr(0);
    } else if (where.isNumber()) {
      x1 = where.num();
    }
    // One attribute array given for the first cell alone.
    if (attrs.isArray() && !attrs.items().empty() && !attrs.items()[0].isArray()) cellAttrs = Value::array({attrs});
  }
  std::size_t count() const { return values.items().size(); }
  // A cell without an attribute array of its own gets seven empty values, so _PrintRow falls back
  // to its defaults for it.
  Value attrsOf(std::size_t i) const {
    if (cellAttrs.isArray() && i < cellAttrs.items().size() && cellAttrs.items()[i].isArray()) {
      Value a = cellAttrs.items()[i];
      a.items().resize(7);
      return a;
    }
    return Value::array(7);
  }
};

}  // namespace

// Measures one cell and, if print is set, draws it; the result is the cell width plus gap, which
// callers add up to place the next cell. The attributes are, in order: length in characters, gap,
// font, reference character, colour, background colour and alignment.
double kvRepDesign::_PrintRow(const Value& pos, double y, const Value& value, Value attrs, bool print,
                              std::optional<double> width, double gap, bool exact, int align) {
  std::string refChar = cRefChar;
  const RepFontPtr keptPS = curPS_, keptCalc = curCalc_;
  attrs = attrArray(std::move(attrs));
  double x = 0;
  std::optional<double> x2;
  if (pos.isNumber()) {
    x = pos.num();
  } else if (pos.isArray()) {
    x = attr(pos, 1).numOr(0);
    if (attr(pos, 2).isNumber()) x2 = attr(pos, 2).num();
  }
  bool fontChanged = false;
  // The cell's font must be current before GetRefCharWidth is called, because that looks up the
  // table of the current font.
  if (const Value& f = attr(attrs, 3); !f.isNil()) {
    RepFontPtr font = f.isObject() ? std::dynamic_pointer_cast<platform::gui::VygFont>(f.object())
                      : f.isNumber() ? GetFont(f)
                                     : nullptr;
    if (font) {
      makeCurrent(font);
      fontChanged = true;
    }
  }
  if (const Value& r = attr(attrs, 4); r.isText() && !repEmpty(r)) refChar = r.text();
  const double refWidth = GetRefCharWidth(Value(refChar));
  std::string text = cellText(value);
  double w = 0;
  // A given width is taken as it is, which lets a caller draw with the width it measured earlier.
  // Otherwise the length attribute shortens a longer text but adds no blanks to a shorter one.
  if (width) {
    w = *width;
  } else {
    double n = double(utf8::length(text));
    if (const Value& len = attr(attrs, 1); len.isNumber()) {
      n = len.num();
      if (n < double(utf8::length(text))) text = std::string(utf8::sub(text, 0, std::size_t(std::max(0.0, n))));
    }
    const double textWidth = StringWidth(text);
    // The cell is as wide as its length in reference characters, or wider if the text needs it:
    // length 10, reference width 7 and a text of 45 give 70, while exact gives 45.
    w = exact ? textWidth : std::max(n * refWidth, textWidth);
  }
  double gapWidth = 0;
  if (const Value& g = attr(attrs, 2); g.isNumber() && g.num() > 0)
    gapWidth = nXDist * g.num();
  else if (gap > 0)
    gapWidth = nXDist * gap;
  // The two fonts are put back one by one, since they may have differed before; makeCurrent would
  // give both the same one.
  auto restoreFonts = [&] {
    if (!fontChanged) return;
    if (keptCalc) {
      curCalc_ = keptCalc;
      oCalcPS->setFont(keptCalc->settings);
    }
    if (keptPS) {
      curPS_ = keptPS;
      _oPS->setFont(keptPS->settings);
    }
  };
  // Measuring ends here, before the drawing attributes are touched, but the fonts have to be
  // restored on this path as well.
  if (!print) {
    restoreFonts();
    return w + gapWidth;
  }
  if (const Value& c = attr(attrs, 5); c.isNumber()) aSAttr.color = long(c.num());
  if (const Value& c = attr(attrs, 6); c.isNumber()) aSAttr.bgColor = long(c.num());
  // The cut happens while the cell's font is still current, so the text is measured in the font it
  // is drawn in.
  if (x2 && x + w > *x2) text = WordCut(text, *x2 - x);
  if (const Value& a = attr(attrs, 7); a.isNumber()) align = int(a.num());
  // Numbers are set to the right whatever alignment was asked for; the alignment decides for other
  // values.
  const int code = value.isNumber() || align == 2 ? 2 : align == 1 ? 6 : 0;
  aSAttr.hAlign = code;
  _oPS->setStringAttrs(aSAttr);
  const double L = nXLBorder;
  // Texts keep 3 units from the cell edge. With x 100, L 20 and w 50 a left text starts at 123, a
  // right one ends at 167 and a centred one sits at 145. With a right bound x2, that bound
  // replaces x + w.
  double ax = x + L + 3;
  if (code == 2)
    ax = x2 ? *x2 + L - 3 : x + L + w - 3;
  else if (code == 6)
    ax = x2 ? x + intPart((*x2 - x) / 2) + L : x + L + intPart(w / 2);
  _oPS->stringAt(platform::Point{ax, y}, text);
  _oPS->setStringAttrs(aDefSAttr);
  restoreFonts();
  return w + gapWidth;
}

// Lays the cells side by side and returns the x after the last one, its gap included. When align
// is not 0 a first pass measures the whole row, because the start x depends on the total width.
double kvRepDesign::PrintRow(const Value& pos, const Value& y, Value values, const Value& attrs, double gap,
                             const Value& alignArg, bool print, Value positions, bool exact) {
  const int align = alignArg.isNumber() ? int(alignArg.num()) : 0;
  if (print && y.isNumber()) nYPos = y.num();
  CellRun run(std::move(values), std::move(positions), pos, attrs, PageRightBorder() - nXLBorder);
  const std::size_t n = run.count();
  double x1 = run.x1;
  const double R = run.R;
  auto attrOf = [&](std::size_t i) { return run.attrsOf(i); };
  auto& vals = run.values.items();
  std::optional<double> width;
  if (align == 0) {
    if (pos.isArray() && n == 1 && vals[0].isText()) {
      // The single value fitted to the range, measured in the font current now.
      const std::string& full = vals[0].text();
      std::string fitted;
      std::size_t i = 0;
      while (i < full.size()) {
        std::size_t next = i;
        utf8::next(full, next);
        const std::string attempt = fitted + full.substr(i, next - i);
        const double w = StringWidth(attempt);
        // A positive R is a right bound, any other R gives the width by its absolute value: with
        // x1 10, R 100 leaves 90 for the text and R -80 leaves 80.
        const bool tooWide = R > 0 ? w + x1 > R : w > std::fabs(R);
        if (tooWide) break;
        fitted = attempt;
        i = next;
      }
      vals[0] = Value(fitted);
    }
  } else {
    // A single cell is measured without the gap, so that it can end exactly at the bound.
    const double mgap = n >= 2 ? gap : 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double adv = _PrintRow(Value(sum), nYPos, vals[i], attrOf(i), false, std::nullopt, mgap, exact);
      if (n == 1 && (align == 1 || align == 2)) width = adv;
      sum += adv;
    }
    // With x1 0, R 500 and a total of 120, right alignment starts at 380 and centring at 190.
    if (align == 2)
      x1 = R - sum;
    else if (align == 1)
      x1 = x1 + intPart((R - sum - x1) / 2);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double adv = _PrintRow(Value(x1), nYPos, vals[i], attrOf(i), print, width, gap, false, align);
    // The position entry holds the left and right edge of the cell, relative to the left border
    // and with the gap counted in.
    run.positions.items()[i] = Value::array({Value(x1), Value(x1 + adv)});
    x1 += adv;
  }
  return x1;
}

// Puts the cells one below the other, with y falling by the step. Alignment shifts the column as a
// block by its widest cell; inside a cell, attribute 7 and the rule for numbers decide. The result
// is the right edge of the widest cell.
double kvRepDesign::PrintColumn(const Value& pos, const Value& yArg, const Value& step, Value values,
                                const Value& attrs, double gap, const Value& alignArg, bool print, Value positions) {
  const double keptY = nYPos;
  const int align = alignArg.isNumber() ? int(alignArg.num()) : 0;
  double y = yArg.isNumber() ? yArg.num() : nYPos;
  if (print && yArg.isNumber()) nYPos = yArg.num();
  CellRun run(std::move(values), std::move(positions), pos.isArray() ? pos : Value(pos.numOr(0)), attrs,
              PageRightBorder() - nXLBorder);
  const std::size_t n = run.count();
  double x1 = run.x1;
  const double R = run.R;
  auto attrOf = [&](std::size_t i) { return run.attrsOf(i); };
  // The line step: a fixed number, a block, or the current font's height plus 2 (its own
  // default, not the engine's row step).
  auto stepOf = [&]() -> double {
    if (step.isNumber()) return step.num();
    // The block receives the engine, which must therefore be owned by a shared_ptr. It runs once
    // per cell, and when align is not 0 once more per cell in the measuring pass, so side effects
    // happen twice.
    if (step.isBlock()) return step.eval(platform::Args{Value(shared_from_this())}).numOr(0);
    return FontHeight() + 2;
  };
  auto& vals = run.values.items();
  if (align != 0) {
    double widest = 0, my = y;
    for (std::size_t i = 0; i < n; ++i) {
      widest = std::max(widest, _PrintRow(Value(x1), my, vals[i], attrOf(i), false));
      my -= stepOf();
    }
    if (align == 2)
      x1 = R - widest;
    else if (align == 1)
      x1 = intPart(x1 + (R - widest - x1) / 2);
  }
  double widest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Here the entry is the cell's x and y, not its two edges as in PrintRow.
    run.positions.items()[i] = Value::array({Value(x1), Value(y)});
    widest = std::max(widest, _PrintRow(Value(x1), y, vals[i], attrOf(i), print, std::nullopt, gap));
    y -= stepOf();
  }
  // A step block may move the engine's row; after mere measuring the old row is put back.
  if (!print) nYPos = keptY;
  return x1 + widest;
}

std::string kvRepDesign::WordCut(std::string text, double width, const Value&, const Value&) const {
  // Characters are taken from the end, blanks like any other, and nothing marks the cut.
  std::size_t n = utf8::length(text);
  // Whole characters are dropped until the rest fits: six characters of width 7 in a width of 30
  // shrink to four, which take 28.
  while (n > 0 && StringWidth(text) > width) {
    --n;
    text = std::string(utf8::sub(text, 0, n));
  }
  return StringWidth(text) > width ? std::string() : text;
}

// A number as start is the y of a level line, an array is a point, and anything else takes a new
// row from NewRow. Coordinates missing from an array come from the defaults, so start 200 and end
// {300} draw from the left border to x 300 at y 200.
kvRepDesign& kvRepDesign::PrintLine(const Value& start, const Value& end) {
  double y = 0;
  if (start.isNumber())
    y = start.num();
  else if (!start.isArray())
    y = NewRow();
  auto pointOf = [](const Value& a, platform::Point def) {
    if (!a.isArray()) return def;
    return platform::Point{attr(a, 1).numOr(def.x), attr(a, 2).numOr(def.y)};
  };
  const platform::Point from = pointOf(start, {PageLeftBorder(), y});
  const platform::Point to = pointOf(end, {PageRightBorder(), start.isArray() ? from.y : y});
  _oPS->line(from, to);
  return *this;
}

kvRepDesign& kvRepDesign::PrintBox(platform::Point p1, platform::Point p2, const Value& color, const Value& pattern,
                                   const Value& modeArg) {
  int mode = modeArg.isNumber() ? int(modeArg.num()) : 2;
  // A colour resets the pattern, so this step must come before the pattern is taken over. Either
  // of the two forces mode 1, whatever modeArg says.
  if (color.isNumber()) {
    aAAttr.color = long(color.num());
    aAAttr.pattern = 0;
    mode = 1;
  }
  if (pattern.isNumber()) {
    aAAttr.pattern = int(pattern.num());
    mode = 1;
  }
  // The area attributes of the space apply to this box alone and are put back afterwards.
  const platform::print::AreaAttrs kept = _oPS->setAreaAttrs(aAAttr);
  _oPS->box(p1, p2, mode);
  _oPS->setAreaAttrs(kept);
  return *this;
}

// Draws a resource, given by number, or a picture file, given by name. Without four numeric
// corners or a loadable picture it draws nothing and answers false.
bool kvRepDesign::PrintImage(const Value& picture, Value rect, const Value&, bool keep) {
  if (!rect.isArray() || rect.items().size() < 4) return false;
  for (int i = 1; i <= 4; ++i)
    if (!attr(rect, i).isNumber()) return false;
  platform::print::Bitmap bmp;
  if (picture.isNumber()) {
    if (!bmp.loadResource(int(picture.num()))) return false;
  } else {
    if (!picture.isText()) return false;
    const std::string name = picture.text();
    std::error_code ec;
    if (name.empty() || !std::filesystem::exists(platform::path::resolve(name), ec)) return false;
    const std::string upper = platform::UPPER(name);
    bool kind = false;
    // The ending is searched anywhere in the upper-case name, so ".jpeg" passes through ".JPE" and
    // ".tiff" through ".TIF".
    for (const char* ext : {".BMP", ".JPG", ".JPE", ".GIF", ".TIF"}) kind = kind || upper.find(ext) != std::string::npos;
    // A name of an accepted kind that is no readable picture answers like a missing file.
    if (!kind || !bmp.loadFile(name)) return false;
  }
  auto& r = rect.items();
  double x1 = r[0].num(), y1 = r[1].num(), x2 = r[2].num(), y2 = r[3].num();
  if (keep && bmp.xSize() > 0 && bmp.ySize() > 0) {
    // The picture is fitted by height first and by width if that is too wide; the corner x1, y1
    // stays. In a 100 by 100 rectangle a 200 by 400 bitmap becomes 50 wide, a 400 by 200 one 50
    // high.
    const double ratio = double(bmp.ySize()) / double(bmp.xSize());
    const double w = x2 - x1, h = y2 - y1;
    double k = intPart(h / ratio);
    if (k <= w) {
      x2 = x1 + k;
    } else {
      k = w * ratio;
      if (k <= h) y2 = y1 + k;
    }
    // The fitted corner goes back into the rect array, so the array describes the area really
    // drawn.
    r[2] = Value(x2);
    r[3] = Value(y2);
  }
  _oPS->drawBitmap(bmp, platform::print::Rect{x1, y1, x2, y2});
  return true;
}

}  // namespace vexa2
