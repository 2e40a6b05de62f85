#pragma once
// A fixed grid of rows x columns of short texts (calendars, small pick grids): cell texts and
// colours set by the program, a left click marks a cell.

#include <string>
#include <vector>

#include "platform/gui/window.h"

namespace platform::gui {

class VygMultiCellGroup : public Window {
  PLATFORM_CLASS();

 public:
  VygMultiCellGroup(WindowPtr parent = {}, WindowPtr owner = {}, Point pos = {}, Size size = {},
                    Value presParam = {}, bool visible = true);

  int maxrow = 1;
  int maxcol = 1;
  int type = 2;
  int style = 2;
  int rowHeight = 20;

  // Column widths in pixels (columns without one share the rest equally).
  bool setColWidth(int col, int width);
  // Alignment bits as statics take them: 1 horizontally centred, 2 right, 4 vertically
  // centred (5: centred both ways).
  bool setAlignment(int col, int align);
  bool setCell(int row, int col, const std::string& text);
  std::string getCell(int row, int col) const;
  // Colour numbers; NIL-like -1 keeps the group's colour.
  bool setCellColor(int row, int col, long fg, long bg);
  // The cell under a point of the group's coordinates ({0, 0} outside).
  std::pair<int, int> cellAt(Point p) const;
  // The marked cell ({0, 0} when none).
  std::pair<int, int> marked() const { return marked_; }

  void handleEvent(int code, const Value& mp1, const Value& mp2) override;
  Window& create() override;

  // Layer use.
  void paintCells(QWidget* w);
  int colX(int col) const;
  int colW(int col) const;

 protected:
  QWidget* makeWidget(QWidget* host) override;

 private:
  struct Cell {
    std::string text;
    long fg = -1;
    long bg = -1;
  };
  Cell* cell(int row, int col);
  const Cell* cell(int row, int col) const;
  void ensureShape();
  std::vector<Cell> cells_;
  std::vector<int> widths_;
  std::vector<int> aligns_;
  std::pair<int, int> marked_{0, 0};
};

}  // namespace platform::gui
