#pragma once
// kvCrtButtonGroup: character-mode push buttons laid out as a matrix of columns and rows over
// a horizontal band of a character-mode window (by default its two bottom rows): equal row
// bands, equal-width cells spread over each row's extent, each button placed in its cell by
// its placement code. The group shows, hides, enables, disables and destroys its buttons
// all at once or one cell at a time; hiding remembers which were visible and enabled, and
// showing again restores exactly those. It is no window: the buttons' parent is the window.

#include <memory>
#include <vector>

#include "classlib/appwin/kvcrtpushbutton.h"

namespace vexa2 {

class kvCrtButtonGroup : public platform::Object {
  PLATFORM_CLASS();

 public:
  // The size comes before the position; NIL arguments take {0, 0}, {30, 0}, {1, 1}, type 1.
  kvCrtButtonGroup(const std::shared_ptr<platform::gui::VygCrt>& parent, const platform::Value& size = {},
                   const platform::Value& pos = {}, const platform::Value& matrix = {},
                   const platform::Value& type = {});
  kvCrtButtonGroup& create() { return *this; }
  // A cell {column, row}: that cell's button. Otherwise the first call (or with reconfigure)
  // lays the group out and shows every button; later calls show again the buttons that were
  // visible when the group was hidden, with their enable state.
  kvCrtButtonGroup& Show(const platform::Value& cell = {}, const platform::Value& reconfigure = {});
  kvCrtButtonGroup& Hide(const platform::Value& cell = {});
  kvCrtButtonGroup& Enable(const platform::Value& cell = {}) { return setEnabled(cell, true); }
  kvCrtButtonGroup& Disable(const platform::Value& cell = {}) { return setEnabled(cell, false); }
  kvCrtButtonGroup& Destroy(const platform::Value& cell = {});
  int Status() const override { return nStatus; }
  // A button (anything else clears the cell, or every cell without a coordinate) with its
  // placement code: 0 fills the cell, 1 left, 2 right, 3 centred, 4 in place (1-4 keep the
  // button's width); the button moves at the next layout.
  kvCrtButtonGroup& SetButton(const platform::Value& cell, const std::shared_ptr<kvCrtPushButton>& button,
                              const platform::Value& position = {});
  kvCrtButtonGroup& Configure();
  // One row's own horizontal extent, in columns (no right column: centred).
  kvCrtButtonGroup& SetRowMatrix(int row, const platform::Value& left = {}, const platform::Value& right = {});
  std::shared_ptr<kvCrtPushButton> GetButton(const platform::Value& cell) const;

  platform::gui::Size BandSize() const { return aSize; }
  platform::gui::Point BandPos() const { return aPos; }
  // The extent {x, width} of a row (1-based).
  std::pair<double, double> RowArea(int row) const { return aRowArea[std::size_t(row - 1)]; }

 protected:
  kvCrtButtonGroup& ConfigureRow(int row, double cellWidth);

 private:
  kvCrtButtonGroup& setEnabled(const platform::Value& cell, bool on);
  // The cell's button when the coordinate lies in the matrix and the cell holds one.
  std::shared_ptr<kvCrtPushButton> cellButton(const platform::Value& cell) const;
  bool inMatrix(const platform::Value& cell, int& col, int& row) const;
  template <class F>
  void eachByRow(F f) const;

  platform::gui::Size aSize{0, 0};
  platform::gui::Point aPos{30, 0};
  int nCols = 1, nRows = 1;
  std::vector<std::vector<std::shared_ptr<kvCrtPushButton>>> aPushb;  // [column][row]
  std::weak_ptr<platform::gui::VygCrt> oParent;
  int nStatus = 0;
  int nType = 1;
  std::vector<std::pair<double, double>> aRowArea;
};

// The group over rows nTop to nBottom (NIL: the last two) and columns nLeft (2) to nRight
// (NIL: the band centred, as wide as the window less nLeft on each side); nullptr when the
// window is no character-mode window.
std::shared_ptr<kvCrtButtonGroup> CRTBUTTONGROUP(const std::shared_ptr<platform::gui::Window>& crt,
                                                 const platform::Value& top = {}, const platform::Value& left = {},
                                                 const platform::Value& bottom = {}, const platform::Value& right = {},
                                                 const platform::Value& matrix = {}, const platform::Value& type = {});

const platform::ClassInfo& KVCRTBUTTONGROUP();

}  // namespace vexa2
