#pragma once
// myBrowse, the makers' grid on the class library's drawn grid. It adds ordering by a right
// click on a column heading (over an array the rows themselves are sorted, ascending, and a
// further click on the active column reverses the direction; over a work area the index
// order tied to the column becomes the controlling order), its own incremental search
// (numeric codes sought at their full key width first, array rows in the active sort
// column), a hook run by the Insert key, and the forwarding of every heading right click to
// the window that holds the grid.
//
// A heading right click (or IndSor) only posts the private event SortEvent; the sort runs
// when the event comes back, after the code that clicked has finished.

#include <string>
#include <vector>

#include "classlib/xbrowse/xbrowse.h"

namespace kerno {

class myBrowse : public vexa2::xgrid::kvXBrowse {
  PLATFORM_CLASS();

 public:
  // The grid's private event that carries out a heading right click: {position, column}.
  static constexpr int SortEvent = 134217728 + 208;
  // Heading markers of a sortable column: ascending (and every sortable heading), descending.
  static constexpr const char* Ascending = "»";
  static constexpr const char* Descending = "«";
  // The colours a heading gets back when its column stops being the active one.
  static constexpr long PlainHeadingBG = -34, PlainHeadingFG = -26;
  static constexpr int InsertKey = 65581;

  myBrowse(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
           platform::gui::Size size = {}, platform::Value presParam = {}, platform::Value visible = {});

  // In array mode with ordering on, the active column's heading gets the focus colour first.
  platform::gui::Window& create() override;
  myBrowse& Create(const platform::Value& visible = {});

  // One array column {element, heading, type letter, length, decimals[, display width]};
  // with ordering on the column becomes sortable (and the first one, or the one IndSor
  // named beforehand, the active one: the rows are sorted by it at once). The columns made.
  platform::Value AddColumnA(const platform::Value& def);
  // Work-area columns {heading, field, picture, width, fifth[, order]}; the sixth element
  // ties the column to an index order: its number, or {number, key width[, pad character]}.
  // Reads the selected work area's controlling order.
  platform::Value AddColumnDB(const platform::Value& defs);
  // Reposts the click, in the parent's coordinates, as SortEvent.
  kvXBrowse& HeaderRbDown(const platform::Value& pos, const platform::Value& column) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  myBrowse& HandleEvent(int code, const platform::Value& mp1 = {}, const platform::Value& mp2 = {}) {
    handleEvent(code, mp1, mp2);
    return *this;
  }
  // Insert runs the insert block first; every key then goes to the grid.
  void keyboard(int key) override { Keyboard(platform::Value(key)); }
  myBrowse& Keyboard(const platform::Value& key);
  // The incremental search over the text typed so far: true when a row or record was found.
  bool DefaultSearch(const platform::Value& text);
  // The width element of the property array ({{_, width}, ...}) sizes column n to 5 × width.
  myBrowse& SetColumnProperty(const platform::Value& column, const platform::Value& property);

  // Properties: each answers the value held before and stores an argument of its type.
  platform::Value EnableOrder(const platform::Args& a = {});
  platform::Value InsertBlock(const platform::Args& a = {});
  platform::Value sorrendblock(const platform::Args& a = {});
  // A number is stored; with ordering on and a column over that element or order, the
  // column is sorted as if its heading had been right-clicked. Stored before any column is
  // added it chooses the initially active column.
  platform::Value IndSor(const platform::Args& a = {});

  // One sortable column.
  struct OrderEntry {
    std::string heading;  // without marker
    int source = 0;       // array: the row element; work area: the index order number
    int column = 0;       // the column's number
    int state = 0;        // array: 0 none, 1 ascending, 2 descending
    int keyWidth = 0;     // work area: width of a numeric key (0 none)
    std::string pad = " ";
  };

  // Array: the element of the active sort column; work area: the active index order.
  int nDik = 0;
  // Direction of the last array sort.
  bool lNov = true;
  std::vector<OrderEntry> aOrd;
  // Work area: added to a definition's position to give its column number.
  int eltolas = 0;
  // Work area: key width and pad character of the active order's numeric search.
  int nSzamKeres = 0;
  std::string cKeresKezdet = " ";

  int activeColumn() const { return nAktivOrder; }

 protected:
  bool lEnableOrder = false;
  int nAktivOrder = 0;
  int nIndSor = 0;
  platform::Value bInsertBlock;
  platform::Value bsorrendblock;

 private:
  OrderEntry* entryOfColumn(int column);
  // The heading-right-click event handed on to the window that holds the grid.
  void forwardHeadingClick(const platform::Value& pos);
  void changeOrder(OrderEntry& entry);
  void sortArray(OrderEntry& entry);
  // Sorts the bound rows by element k in place; the new position of row `keep` (1-based).
  long sortRows(int element, bool ascending, long keep);
  bool searchWorkArea(const std::string& text);
  bool searchArray(const std::string& text);
  void markActive(int column, const std::string& caption);
  void unmarkActive();
};

const platform::ClassInfo& MYBROWSE();

}  // namespace kerno
