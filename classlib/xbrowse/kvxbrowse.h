#pragma once
// kvXBrowse, the data grid, and kvXColumn, its column over a field. So far the least the
// help key list and the file explorer need: a grid over a data server that shows the rows
// of the server's work area in its controlling order, or over an array of rows, columns
// over fields or row elements, the moves, row refreshes, an incremental search, appending
// a blank record, and the callback slots a form hangs its reactions on. Cell editing, column dragging and sizing by the user,
// footers and the search strip are still to come.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"

namespace vexa2 {

class kvDbServer;

class kvXColumn : public platform::gui::VygColumn {
  PLATFORM_CLASS();

 public:
  // new(oParent, cField, cHeading): a column over the field (the parent is not used).
  kvXColumn(const platform::ObjectPtr& parent = nullptr, std::string field = {}, std::string heading = {});

  const std::string& fieldName() const { return field_; }
  // The column's identifier: the grid gives one without its position as text on adding.
  std::string ColumnID;
  // The heading's foreground colour number (-1 none given).
  long headColorFG() const { return headColorFG_; }
  void setHeadColorFG(long colour);

 private:
  friend class kvXBrowse;
  std::string field_;
  long headColorFG_ = -1;
};
using XColumnPtr = std::shared_ptr<kvXColumn>;

class kvXBrowse : public platform::gui::VygBrowse {
  PLATFORM_CLASS();

 public:
  kvXBrowse(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
            platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // Binds the grid to a data server: the rows are its work area's, in its controlling order.
  kvXBrowse& Connect(const std::shared_ptr<kvDbServer>& server);
  std::shared_ptr<kvDbServer> Server() const { return server_; }

  // Array mode: the rows are the elements of an array, each an array of cells. The array
  // is shared (changes show after RefreshAll); the first row becomes current.
  kvXBrowse& ConnectArray(const platform::Value& rows);
  platform::Value Data() const { return array_; }
  // The number of the current row (while the grid paints, of the row being drawn); 0 when
  // there is none. Assigning makes row n current (0 counts as 1, beyond the end the last).
  long Recno() const;
  kvXBrowse& Recno(long n);
  // A column over one element of the array's rows: {element, heading, type letter
  // ("C", "N", "D", "L"), length, decimals, display width in characters}. A text is cut
  // to its length, a number shown in its length and decimals; a date column is at least
  // as wide as a date. The column added.
  XColumnPtr AddColumnA(const platform::Value& description);
  // The grid's background colour.
  kvXBrowse& SetColorBG(long colour);

  // One column per row {heading, field name, picture, width}; the columns added, in order.
  std::vector<XColumnPtr> AddColumnDB(const platform::Value& rows);
  // Appends a column, giving it its position as identifier when it has none; its number.
  int addColumn(const XColumnPtr& column);
  // Column n (1-based); nullptr outside.
  XColumnPtr getColumn(int n) const;
  std::vector<XColumnPtr> getColumns() const;
  kvXBrowse& delcolumn(int n);

  // Moves of the cursor row.
  kvXBrowse& Skip(int n = 1);
  kvXBrowse& SetSize(platform::gui::Size size);

  // Run each time the grid has settled on a row (with the grid).
  platform::Value StableBlock;
  bool enableColMove = true;
  bool EnableResize = true;

  // Typing searches incrementally: through SearchBlock when it is a block (called with the
  // grid and the text typed so far, true when a row was found), else in the server's order.
  bool EnableSearch = false;
  platform::Value SearchBlock;
  kvXBrowse& ResetSearch() {
    search_.clear();
    return *this;
  }
  const std::string& searchText() const { return search_; }

  // Appends a blank record through the server's work area and moves the cursor to it.
  bool Append();
  // Asks the grid to edit its current cell; the grid has no cell editors yet, so nothing.
  kvXBrowse& Edit() { return *this; }

  // Search keys first when searching is on; then the grid's keys and its keyboard slot.
  void keyboard(int key) override;

 private:
  void attachServer();
  void attachArray();
  // A character or Backspace of the incremental search: true when taken.
  bool searchKey(int key);

  std::shared_ptr<kvDbServer> server_;
  platform::Value array_;
  long row_ = 0;  // the array's current row
  std::string search_;
};

const platform::ClassInfo& KVXBROWSE();
const platform::ClassInfo& KVXCOLUMN();

}  // namespace vexa2
