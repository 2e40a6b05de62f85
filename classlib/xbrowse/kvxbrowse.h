#pragma once
// kvXBrowse, the data grid, and kvXColumn, its column over a field. So far the least the
// help key list needs: a grid over a data server that shows the rows of the server's work
// area in its controlling order, columns over fields, the moves, row refreshes, an
// incremental search in the current order, appending a blank record, and the callback slots
// a form hangs its reactions on. Cell editing, column dragging and sizing by the user,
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

  // Typing searches incrementally in the current order.
  bool EnableSearch = false;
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
  // A character or Backspace of the incremental search: true when taken.
  bool searchKey(int key);

  std::shared_ptr<kvDbServer> server_;
  std::string search_;
};

const platform::ClassInfo& KVXBROWSE();
const platform::ClassInfo& KVXCOLUMN();

}  // namespace vexa2
