#pragma once
// DBR, the makers' browse over one work area: the records of a table in its controlling
// index order, inside a frame, with an optional search row. The form hands AddColumnDB all
// column definitions at once: {heading, field name or block, -, width in characters,
// footing, order, column type}, where order ties the column to an index order (a number,
// or {order, padded key length, [fill character]}).
//
// The grid reads the work area only through its navigation blocks (skip, top, bottom,
// relative position), so opening, paging and going to the end read no more records than
// are shown.
//
// Typing searches the controlling index incrementally (a key padded to a fixed length with
// a fill character where the order asks for it, after an optional prefix); a miss sounds
// the tone and moves nothing. With order switching on, a right press on an order column's
// heading makes its order the controlling one.

#include <string>
#include <vector>

#include "proclib/browse/framedbrowse.h"

namespace kerno {

class DBR : public FramedBrowse {
  PLATFORM_CLASS();

 public:
  // One column that stands for an index order.
  struct OrderRow {
    std::string heading;  // as shown, with the marker "» " when ordering was on
    int order = 0;        // index order of the work area
    int column = 0;       // column number in the grid
    int keyLength = 0;    // padded search key length; 0 plain search
    std::string fill = " ";
  };

  // The work area current now becomes the browse's.
  DBR(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
      platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // Builds the columns and the order rows; the columns made (a slot stays empty for a
  // definition that is no array). An argument that is no array: the error box, NIL.
  platform::Value AddColumnDB(const platform::Value& definitions);
  // One order switch (the default heading right-click block).
  void HeaderRbDown(const platform::Value& pos, const platform::Value& column, const platform::Value& browse = {});
  void ConnectDb(int area) { nSele = area; }
  // Access/assign operations: each returns the value before the call.
  bool EnableSearch(const platform::Value& on = {});
  bool EnableOrder(const platform::Value& on = {});
  platform::Value PreSearch(const platform::Value& prefix = {});
  platform::Value SearchBlock(const platform::Value& block = {});
  platform::Value FocusBlock(const platform::Value& block = {});
  platform::Value HeaderRbDownBlock(const platform::Value& block = {});
  platform::Value sorrendblock(const platform::Value& block = {});
  int DbSelect() const { return nSele; }

  // Search keys first, then the grid's own key handling.
  virtual void Keyboard(int key);
  void keyboard(int key) override { Keyboard(key); }
  // One search step: key appended (none: the current text sought again).
  void DefaultSearch(const platform::Value& browse, const platform::Value& key = {});

  // Deletes one column, or (no number) every column and the order rows.
  DBR& delcolumn(const platform::Value& n = {});
  // The browse's move in its work area: the grid's skip block.
  long Skipper(long n);
  // Redraw all rows (a deleted record under the cursor is stepped over while deleted records
  // are hidden) / the current row; nothing before creation.
  void refreshall();
  void refreshcurrent();

  bool lEnableSearch = false;
  bool lEnableOrder = false;
  platform::Value bSearchBlock;
  platform::Value bFocusBlock;
  platform::Value bHeaderRbDownBlock;
  int nDik = 0;
  std::vector<OrderRow> aOrd;
  int eltolas = 0;
  int nSzamKeres = 0;
  std::string cKeresKezdet = " ";
  int nSele = 0;
  platform::Value uPreSearch = platform::Value(std::string());
  int nAktivOszlop = 0;
  platform::Value bsorrendblock;

 protected:
  bool searchWanted() const override { return lEnableSearch; }
  void redraw() override { refreshall(); }
  void focusGained() override;
  void afterGridCreated() override;
  void headerPressed(const platform::Value& mp1, const platform::Value& mp2) override;

 public:
  platform::gui::Window& create() override;

 private:
  void installNavigation();
  std::string prefix() const;
  bool seek(const std::string& key);
};

const platform::ClassInfo& DBRClass();

}  // namespace kerno
