#pragma once
// kvXColHeader and kvXColFooter: the heading and footing cells of a drawn grid column, parts
// (kvXCol) in the canvas's head and foot areas. So far the least the columns need: a caption
// of one or more lines (";" separates them), its character height, font and colours, and the
// drawing of the caption inside the cell. The column writes their x, their width and their
// area, and destroys them.

#include <string>
#include <vector>

#include "classlib/xcolumn/kvxcol.h"

namespace vexa2::xgrid {

class kvXColCaption : public kvXCol {
  PLATFORM_CLASS();

 public:
  // new(oCol, oOwner, aPos, aSize, aPresParam, lVisible): the column is the parent.
  using kvXCol::kvXCol;

  // Read and assign: a text or a number is taken as the caption.
  platform::Value caption(const platform::Args& a = {});
  // Read and assign: the character height in pixels (a number).
  platform::Value CharHeight(const platform::Args& a = {});
  // Takes a text or number as the caption at once: its lines are split again and, while
  // the cell is created, drawn.
  kvXColCaption& SetCaption(const platform::Value& text);
  // Splits the caption into its lines and creates the part.
  kvXColCaption& create(const platform::Value& parent = {});
  std::string setFontCompoundName(const platform::Value& font = {}, const platform::Value& create = {}) override;
  platform::Value setColorFG(const platform::Args& a = {}) override;
  platform::Value setColorBG(const platform::Args& a = {}) override;
  // Draws the caption lines into the cell.
  kvXColCaption& DrawCaption();

  const std::vector<std::string>& lines() const { return aLines; }

 private:
  platform::Value cCaption;
  void splitLines();

  std::vector<std::string> aLines;
  double nCharHeight = 0;
};

class kvXColHeader : public kvXColCaption {
  PLATFORM_CLASS();

 public:
  using kvXColCaption::kvXColCaption;
};

class kvXColFooter : public kvXColCaption {
  PLATFORM_CLASS();

 public:
  using kvXColCaption::kvXColCaption;
};

}  // namespace vexa2::xgrid
