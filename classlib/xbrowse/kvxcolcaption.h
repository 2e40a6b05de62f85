#pragma once
// kvXColHeader and kvXColFooter: the heading and footing cells of a drawn grid column, parts
// (kvXCol) in the canvas's head and foot areas. A cell holds a caption of one or two lines
// (the first ";" separates them; later ones stay in the second line), the character height
// that places the lines, and draws itself: the heading raised, the footing sunken, the caption
// inside the frame by the column's alignment. The column makes, places, sizes and destroys
// them; the grid's painting calls Draw.
//
// Caption and the drawn lines are kept apart: Caption only stores, SetCaption only rebuilds
// the lines (and draws a created cell), Create joins the two.

#include <string>
#include <vector>

#include "classlib/xcolumn/kvxcol.h"

namespace vexa2::xgrid {

class kvXColCaption : public kvXCol {
  PLATFORM_CLASS();

 public:
  // new(oCol, oOwner, aPos, aSize, aPresParam, lVisible): the column is the parent; the
  // colours start as -53 background and -58 text.
  kvXColCaption(const platform::Value& parent = {}, const platform::Value& owner = {}, const platform::Value& pos = {},
                const platform::Value& size = {}, const platform::Value& presParam = {},
                const platform::Value& visible = {});

  // Read and assign: a text or a number is stored (lines are not rebuilt).
  platform::Value caption(const platform::Args& a = {});
  platform::Value Caption(const platform::Args& a = {}) { return caption(a); }
  // Read and assign: the character height in pixels (a number).
  platform::Value CharHeight(const platform::Args& a = {});
  // Rebuilds the lines from a text or number (NIL changes nothing) and draws a created
  // cell; the caption the lines made before ("" when none; a number stays a number).
  platform::Value SetCaption(const platform::Value& text);
  // Builds the lines from the caption, then creates the part.
  kvXColCaption& create(const platform::Value& parent = {});
  std::string setFontCompoundName(const platform::Value& font = {}, const platform::Value& create = {}) override;
  platform::Value setColorFG(const platform::Args& a = {}) override;
  platform::Value setColorBG(const platform::Args& a = {}) override;
  // Background, frame and caption.
  virtual kvXColCaption& Draw() = 0;
  // Repaints the inside of the frame and the caption lines.
  kvXColCaption& DrawCaption();

  const std::vector<std::string>& lines() const { return aText; }

 protected:
  // The second line's offset below the middle: 2 in a heading, 1 in a footing; the inner box.
  virtual double secondLineLift() const = 0;
  virtual std::array<double, 4> innerBox() const = 0;

  double nCharHeight = 0;
  std::vector<std::string> aText;
  platform::Value uCaption;
  bool lNumeric = false;
};

class kvXColHeader : public kvXColCaption {
  PLATFORM_CLASS();

 public:
  using kvXColCaption::kvXColCaption;
  kvXColHeader& Draw() override;

 protected:
  double secondLineLift() const override { return 2; }
  std::array<double, 4> innerBox() const override;
};

class kvXColFooter : public kvXColCaption {
  PLATFORM_CLASS();

 public:
  using kvXColCaption::kvXColCaption;
  kvXColFooter& Draw() override;

 protected:
  double secondLineLift() const override { return 1; }
  std::array<double, 4> innerBox() const override;
};

}  // namespace vexa2::xgrid
