/*
 * Builds a Qt font from the settings of a font object and measures it on demand. Height(),
 * baseLine() and width() each make a fresh QFont through qfont(), which takes its family from
 * generic(). Nothing is cached, so a setting changed through the class table shows in the next
 * measure without any refresh.
 */
#include "platform/gui/font.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>

#include <cmath>

namespace platform::gui {

const ClassInfo& VygFont::staticClassInfo() {
  static const ClassInfo& info =
      ClassDef("VygFont")
          .method("Height", [](Object& o, const Args&) { return Value(dynamic_cast<VygFont&>(o).Height()); })
          .method("baseLine", [](Object& o, const Args&) { return Value(dynamic_cast<VygFont&>(o).baseLine()); })
          .method("width", [](Object& o, const Args&) { return Value(dynamic_cast<VygFont&>(o).width()); })
          .member("bold", [](Object& o, const Args& a) { return accessAssign(dynamic_cast<VygFont&>(o).settings.bold, a); })
          .member("italic", [](Object& o, const Args& a) { return accessAssign(dynamic_cast<VygFont&>(o).settings.italic, a); })
          .member("underscore",
                  [](Object& o, const Args& a) { return accessAssign(dynamic_cast<VygFont&>(o).settings.underscore, a); })
          .member("strikeOut",
                  [](Object& o, const Args& a) { return accessAssign(dynamic_cast<VygFont&>(o).settings.strikeOut, a); })
          .member("codePage",
                  [](Object& o, const Args& a) { return accessAssign(dynamic_cast<VygFont&>(o).settings.codePage, a); })
          .done();
  return info;
}

VygFont& VygFont::create(const std::string& name) {
  if (!name.empty()) settings.setCompoundName(name);
  return *this;
}

std::string VygFont::compoundName() const { return settings.compoundName(); }

// The fixed flag wins over the face but leaves settings alone, so compoundName() still reports the
// face that was asked for.
std::string VygFont::generic() const { return fixed ? print::fontFamilyFor("Courier New") : settings.generic(); }

QFont VygFont::qfont() const {
  QFont f(QString::fromStdString(generic()));
  // Qt rejects point sizes of zero or less, so a font without a usable size gets 10 points.
  f.setPointSizeF(settings.nominalPointSize() > 0 ? settings.nominalPointSize() : 10);
  f.setBold(settings.bold);
  f.setItalic(settings.italic);
  f.setUnderline(settings.underscore);
  f.setStrikeOut(settings.strikeOut);
  return f;
}

int VygFont::Height() const {
  const QFontMetricsF m(qfont());
  // The sum is rounded, not its parts: 11.4 + 3.4 gives 15, where rounding each first would give
  // 14.
  return int(std::lround(m.ascent() + m.descent()));
}

int VygFont::baseLine() const { return int(std::lround(QFontMetricsF(qfont()).descent())); }

int VygFont::width() const { return int(std::lround(QFontMetricsF(qfont()).averageCharWidth())); }

}  // namespace platform::gui
