#pragma once
// The drawn grid over real data: a table of a few hundred meal rows (name, amount, paid,
// day) in a temp directory, opened in a work area or through a data server, and a shown
// dialog to put grids in. paint() gives a shown grid its first paint, as the window
// system would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classlib/dbserver/dbserver.h"
#include "classlib/xbrowse/kvxcolcaption.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/gui/gui_fixture.h"
#include "platform/sys/testdir.h"
#include "platform/time/date.h"
#include "eventwait.h"

namespace xbrowsetest {

using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
using vexa2::xgrid::kvXBrowse;
using vexa2::xgrid::kvXColumn;
namespace dml = vexa2::xgrid::dml;

// meals.dbf: NAME C 20 ("Name 001" ...), AMOUNT N 8 2 (n * 1.5), PAID L (every third), DAY D.
inline void makeMeals(const testutil::TempDir& dir, int records, const std::string& name = "meals") {
  ASSERT_TRUE(db::DBCREATE(dir / (name + ".dbf"),
                           Value::array({Value::array({"NAME", "C", 20, 0}), Value::array({"AMOUNT", "N", 8, 2}),
                                         Value::array({"PAID", "L", 1, 0}), Value::array({"DAY", "D", 8, 0})})));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / (name + ".dbf"), "", false));
  char text[32];
  for (int i = 1; i <= records; ++i) {
    db::DBAPPEND();
    std::snprintf(text, sizeof text, "Name %03d", i);
    db::fieldPutByName("NAME", Value(text));
    db::fieldPutByName("AMOUNT", Value(i * 1.5));
    db::fieldPutByName("PAID", Value(i % 3 == 0));
    db::fieldPutByName("DAY", Value(platform::Date::fromYmd(2026, 1 + i % 12, 1 + i % 28)));
  }
  db::DBCOMMIT();
  db::DBCLOSEAREA();
}

class XBrowse : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    makeMeals(dir, 300);
    form = dialog({520, 400});
  }
  void TearDown() override {
    db::DBCLOSEALL();
    Gui::TearDown();
  }

  // Opens meals.dbf in a new work area (selected afterwards); its number.
  int openMeals(const std::string& alias = "MEALS") {
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "meals.dbf", alias, true));
    return db::SELECT();
  }

  std::shared_ptr<kvXBrowse> grid(gui::Point pos = {10, 10}, gui::Size size = {480, 300}) {
    return std::make_shared<kvXBrowse>(form->drawingArea(), nullptr, pos, size);
  }

  // The first paint of a shown grid.
  static void paint(kvXBrowse& g) {
    testwait::settle();
    if (g.showState() < 3) g.handleEvent(gui::ev::Paint, Value::array({0, 0, 0, 0}), Value());
    testwait::settle();
  }

  static std::shared_ptr<kvXColumn> col(const kvXBrowse& g, int n) { return g.column(n); }
  static std::string text(const kvXBrowse& g, int row, int column) {
    return g.rowData().items()[std::size_t(row - 1)].items()[std::size_t(column)].textOr();
  }
  static double key(const kvXBrowse& g, int row) {
    return g.rowData().items()[std::size_t(row - 1)].items()[0].numOr(-1);
  }

  testutil::TempDir dir;
  std::shared_ptr<gui::VygDialog> form;
};

// A grid shown, painted and focused, with the form's marked and selected notifications
// collected, keys pressed through the event queue, and the cursor read back.
class XBrowseNav : public XBrowse {
 protected:
  // A shown, painted, focused grid with the name and amount columns over the source.
  std::shared_ptr<kvXBrowse> shownGrid(const Value& source, bool search = false) {
    auto g = grid();
    g->EnableSearch({Value(search)});
    if (source.isArray()) {
      g->AddColumnA(Value::array({Value::array({1, "Name", "C", 10, 0}), Value::array({2, "No", "N", 5, 0})}));
      g->Connect(source);
    } else {
      g->Connect(source);
      g->AddColumnDB(Value::array({"NAME", "AMOUNT"}));
    }
    return show(g);
  }
  // Creates, shows, paints and focuses a grid built by the test.
  std::shared_ptr<kvXBrowse> show(const std::shared_ptr<kvXBrowse>& g) {
    g->itemMarked = Value::block([this](const platform::Args& a) { return marked.push_back(a[0]), Value(); });
    g->itemSelected = Value::block([this](const platform::Args& a) { return selected.push_back(a[1]), Value(); });
    g->Create();
    g->Show();
    paint(*g);
    gui::SetAppFocus(g);
    testwait::settle();
    marked.clear();
    return g;
  }
  static void press(kvXBrowse& g, int key) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(key), Value(), g.shared_from_this());
    testwait::settle();
  }
  static int row(kvXBrowse& g) { return int(g.rowPos().num()); }
  static int column(kvXBrowse& g) { return int(g.colPos().num()); }
  // The record of the cursor row, checked against where the source stands.
  static long onCursor(kvXBrowse& g) {
    const long k = long(key(g, row(g)));
    EXPECT_EQ(g.Recno(), k) << "the source is not on the cursor row";
    return k;
  }

  std::vector<Value> marked, selected;
};

}  // namespace xbrowsetest
