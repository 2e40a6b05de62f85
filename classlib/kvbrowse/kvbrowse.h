#pragma once
// KVBROWSE, the classic browse over a work area: the records of the area in its order, one
// column per data block, a row cursor, and an incremental search whose text the form's
// search block interprets. So far the least the text list print dialog needs: the search
// text is kept and handed to the block, not shown in a window of its own.

#include <functional>
#include <string>

#include "platform/gui/browse.h"

namespace vexa2 {

class KVBROWSE : public platform::gui::VygBrowse {
  PLATFORM_CLASS();

 public:
  using VygBrowse::VygBrowse;

  // The browse shows the records of that work area, in the area's order, from its current
  // record on.
  KVBROWSE& ConnectDB(int area);
  int dbSelect() const { return area_; }

  // A column width characters wide: the block is evaluated in the browse's work area for
  // every row shown.
  platform::gui::ColumnPtr AddColumn(const platform::Value& block, int width, const std::string& heading);

  // Printable keys extend the search text, Backspace shortens it; after each change the
  // search block runs in the work area with the browse and the text, which it may rewrite.
  bool EnableSearch = false;
  std::function<bool(KVBROWSE&, std::string&)> SearchBlock;
  const std::string& searchText() const { return search_; }
  // Types the key into the search (what a printable key does in the grid).
  void searchKey(int key);

  void keyboard(int key) override;

 private:
  void runSearch();
  int area_ = 0;
  std::string search_;
};

}  // namespace vexa2
