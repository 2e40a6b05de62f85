#pragma once
// ABR, the makers' browse over an array: each element of the array is one row (itself an
// array), each column shows one element of the rows. The rows are the caller's own array,
// so rows the caller changes show at the next redraw; the row count is taken when the
// array is connected.
//
// The grid sits inside a frame and may carry a search row. Typing finds the first row whose
// sorted column begins with the typed key (a miss sounds the tone and keeps the key); a
// right press on a sortable heading sorts the whole array by that column, or reverses the
// sort when it is the sorted one. The headings show the direction ("»" ascending, "«"
// descending) and the sorted one has the focus colour.

#include <optional>
#include <string>
#include <vector>

#include "proclib/browse/framedbrowse.h"

namespace kerno {

class ABR : public FramedBrowse {
  PLATFORM_CLASS();

 public:
  ABR(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
      platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // The rows (the array itself) and their count; the current row and the display stay.
  // Without an array the current one is kept. Returns the connected array.
  platform::Value connectarray(const platform::Value& rows = {});
  // A column {row element, heading, type letter, width in characters, decimals, [display
  // width replacing the width]}; the column made (nullptr for a description that is no
  // array). Add every column before creation, so that all of them may be sorted.
  platform::gui::ColumnPtr addcolumna(const platform::Value& description);
  platform::gui::ColumnPtr getcolumn(int n) const { return GetColumn(n); }

  // The current row (1-based index into the rows); while the browse paints, the row drawn.
  int recno() const { return nrec; }
  void recno(int row) { nrec = row; }
  int rowpos() const { return rowPos(); }
  int rowcount() const { return rowCount(); }

  // Redraws all rows; with a row number, re-sorts the rows by the sorted column and keeps
  // that row current. Nothing before creation.
  void refreshall(const platform::Value& row = {});
  void refreshcurrent();
  bool hide() override;

  // Search and sort.
  void defaultsearch(int key);
  void kerurit();
  void sorrend(int column, bool first = false);

  // Settings: each returns the value before the call.
  bool enableorder(std::optional<bool> on = std::nullopt);
  bool enablesearch(std::optional<bool> on = std::nullopt);  // only before creation
  platform::Value sorrendblock(const platform::Value& block = {});
  int indsor(std::optional<int> column = std::nullopt);
  bool novcsok(std::optional<bool> ascending = std::nullopt);

  // The grid's navigation over the rows.
  int Skipper(int n);
  int posblock() const;
  int goposblock(int n);

  void keyboard(int key) override;

  int lastrec = 0;
  platform::Value adata;
  int ndik = 0;
  std::string kereso;
  bool lenablesearch = true;
  bool lenableorder = true;
  std::vector<int> ordertmb;
  int nindsor = 1;
  platform::Value bsorrendblock;
  std::vector<int> oszloptmb;
  bool lnov = true;
  bool lnovcsok = true;

 protected:
  bool searchWanted() const override { return lenablesearch; }
  void redraw() override { RefreshAll(); }
  void clearSearch() override { kerurit(); }
  void headerPressed(const platform::Value& mp1, const platform::Value& mp2) override;
  void beforeFirstShow() override;

 private:
  int rowCountNow() const;
  // Widens the column to the widest shape of the element its rows hold.
  void fitRows(platform::gui::VygColumn& column, int element) const;
  // Sorts the rows by the element column n shows; then the first row equal to `keep`.
  int sortRows(int column, bool ascending, const platform::Value& keep);
  int firstMatch(const std::string& key) const;
  void showSearch(const std::string& key);
  int nrec = 1;
};

}  // namespace kerno
