#pragma once
// kvXCol: the base of every drawn part of a grid column (the column itself, its heading and
// its footing cell). A part is no window of its own: it is a rectangle inside one drawing
// area (kvXArea) with the links, colours, text alignment and font needed to paint into that
// area's presentation space, and a pair of calls that confine drawing to the rectangle.
// Positions are the runtime's: pixels from the area's lower-left corner, y upwards.
//
// Arguments of the wrong kind are ignored: a position or size that is not an array of two
// numbers, a colour that is not a number, a link that is not an object, an empty font name.

#include <array>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/gui/drawing.h"
#include "platform/gui/font.h"
#include "platform/gui/geometry.h"

namespace vexa2::xgrid {

class kvXArea;

class kvXCol : public platform::Object, public std::enable_shared_from_this<kvXCol> {
  PLATFORM_CLASS();

 public:
  // new(oParent, oOwner, aPos, aSize, aPresParam, lVisible): only the parent, the position
  // and the size are used.
  explicit kvXCol(const platform::Value& parent = {}, const platform::Value& owner = {},
                  const platform::Value& pos = {}, const platform::Value& size = {},
                  const platform::Value& presParam = {}, const platform::Value& visible = {});
  ~kvXCol() override = default;

  // Status 1; an object replaces the parent, arrays the position and the size. No font yet.
  kvXCol& Create(const platform::Value& parent = {}, const platform::Value& owner = {},
                 const platform::Value& pos = {}, const platform::Value& size = {},
                 const platform::Value& presParam = {}, const platform::Value& visible = {});
  // Status 0, the area and grid links dropped, the font released; the parent stays.
  virtual kvXCol& Destroy();
  platform::Value GetParent() const;
  virtual kvXCol& setPos(const platform::Value& pos);
  virtual kvXCol& setSize(const platform::Value& size);
  platform::gui::Point currentPos() const { return aPos; }
  platform::gui::Size currentSize() const { return aSize; }
  int Status() const override { return nStatus; }

  // The colour held before; a number replaces it, a call without one only reads.
  virtual platform::Value setColorBG(const platform::Args& a = {});
  virtual platform::Value setColorFG(const platform::Args& a = {});
  // The name held before; an empty name changes nothing. A created part (with lCreate not
  // false) makes its font object anew.
  virtual std::string setFontCompoundName(const platform::Value& font = {}, const platform::Value& create = {});
  // A new font object from cFont for the area's presentation space; an older one is not
  // released here (callers do that).
  kvXCol& CreateFont();
  // The part's box becomes the clipping path of the area's presentation space, until EndDraw.
  kvXCol& BeginDraw();
  kvXCol& EndDraw();

  // Read and assign: an object is stored; the assignment yields the value held before.
  platform::Value Browse(const platform::Args& a = {});
  virtual platform::Value XArea(const platform::Args& a = {});
  // 0 left, 1 centred, 2 right; 0 while never set. Only 0 to 2 are taken.
  platform::Value Alignment(const platform::Args& a = {});
  const std::shared_ptr<platform::gui::VygFont>& Font() const { return oFont; }
  // The presentation space of the part's area (nullptr without an area).
  platform::gui::PresSpacePtr oPS() const;

  const std::string& fontName() const { return cFont; }
  const std::array<std::string, 3>& fonts() const { return aFont; }
  int xShift() const { return nXShift; }
  platform::ObjectPtr browse() const { return oBrowse.lock(); }
  std::shared_ptr<kvXArea> area() const;

  platform::Value Cargo;

 protected:
  std::shared_ptr<platform::gui::VygFont> oFont;
  std::weak_ptr<platform::Object> oBrowse;
  std::weak_ptr<platform::Object> oXArea;
  std::weak_ptr<platform::Object> oParent;
  int nStatus = 0;
  platform::Value nColorFG;
  platform::Value nColorBG;
  int nXShift = 0;
  platform::Value nTxtAlign;
  std::string cFont = "8.Arial";
  // [0] heading font, [1] data font (the part's own), [2] footing font; empty: none.
  std::array<std::string, 3> aFont;
  platform::gui::Point aPos;
  platform::gui::Size aSize;
};

// A position or size given as an array {a, b} of two numbers; nullopt for anything else.
std::optional<std::array<double, 2>> pairOf(const platform::Value& v);

}  // namespace vexa2::xgrid
