#pragma once
// The part the makers' two browses (ABR over an array, DBR over a work area) share: the
// grid sits inside a frame static and may carry a search row under it (the label
// "Keresőkulcs:" and a disabled field echoing the typed key). Frame, grid, label and field
// are sibling windows of one parent; the browse moves, resizes, shows and hides them
// together, reports the frame as its rectangle (the grid only to the form's focus-frame
// painter), tells its form when it gains the focus, and on its first show clears the
// event queue and posts itself the focus event.
//
// The search and order logic belongs to each browse; the grid's own navigation blocks too.

#include <memory>
#include <string>

#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/browse.h"

namespace kerno {

// The width of one character of a column, in pixels.
inline constexpr int kAbrCharWidth = 7;
// A column width given in characters (halves allowed), in pixels.
int columnPixels(double chars);
// The column is never narrower than the widest shape of a value it shows (widestShape): a
// number, a date or a text of digits is shown whole, whatever width in characters it had.
void fitValue(platform::gui::VygColumn& column, const platform::Value& value);

// The search miss: a 200 Hz tone. Counted, so that a headless run can tell it sounded.
void searchMissTone();
long searchMissTones();

class FramedBrowse : public platform::gui::VygBrowse, public vexa2::kvEdit, public vexa2::kvParent {
  PLATFORM_CLASS();

 public:
  // The grid goes 6 pixels inside the frame on the left and bottom; it is gridLess pixels
  // narrower than the frame and 12 lower.
  FramedBrowse(platform::gui::WindowPtr parent, platform::gui::WindowPtr owner, platform::gui::Point pos,
               platform::gui::Size size, platform::Value presParam, bool visible, int gridLess);

  // Creates frame and grid (and the search row when search is on); shows the browse.
  platform::gui::Window& create() override;
  void destroy() override;

  // Show or hide frame, grid and search row (the grid's own operations hidden here). The
  // first show clears the event queue, reads the rows and posts the focus event.
  bool show();
  virtual bool hide();
  void Show() { show(); }
  void Hide() { hide(); }
  // Resize or move the whole control; false before creation.
  bool setsize(platform::gui::Size size, bool paint = true);
  bool setpos(platform::gui::Point pos, bool paint = true);
  // The frame's rectangle; the grid's while the form paints the focus frame round a grid
  // without a horizontal scroll bar.
  platform::gui::Point currentPos() const override;
  platform::gui::Size currentSize() const override;
  // The enclosing form: the nearest dialog or tab page above the browse (the browse itself
  // when it has no parent).
  platform::ObjectPtr findForm();
  kvEdit& PaintFocusFrame(const platform::Value& ignored, const platform::Value& colour) override;
  kvParent& kvDoResize() override;

  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // Whether the search row exists (search was on at creation) and its key.
  bool searchRow() const { return keres != nullptr; }
  const std::string& searchText() const { return searchText_; }
  // The key shown in the search field; nothing without the search row.
  void setSearchText(const std::string& text);

  std::shared_ptr<vexa2::kvStatic> alap;
  std::shared_ptr<vexa2::kvStatic> s_keres;
  std::shared_ptr<vexa2::kvSLE> keres;
  std::weak_ptr<platform::Object> parentje;
  bool elsoshow = true;

 protected:
  // Whether search is wanted at creation.
  virtual bool searchWanted() const = 0;
  // The browse's redraw of all rows (refreshall without arguments).
  virtual void redraw() { RefreshAll(); }
  // Empties the search key (a left click in the grid).
  virtual void clearSearch() { setSearchText(std::string()); }
  // A right press on a column heading: mp1 the position, mp2 the column.
  virtual void headerPressed(const platform::Value& mp1, const platform::Value& mp2) = 0;
  // The column a heading event names: a number, or an array whose first element is the
  // column's number or the column itself; 0 when none.
  int clickedColumn(const platform::Value& info) const;
  // Runs after the focus is taken (DBR's focus block).
  virtual void focusGained() {}
  // Creation steps between the grid and the search row (DBR colours its active heading).
  virtual void afterGridCreated() {}
  // Creation steps after the search row, before the first show (ABR's first sort).
  virtual void beforeFirstShow() {}
  // The form's set-focus operation with this browse.
  void focusFromForm();

 private:
  void buildSearchRow();
  bool paintingFrame_ = false;
  std::string searchText_;
};

}  // namespace kerno
