// Window placement over dialogs, the desktop and drawing areas with the margins measured at
// start-up, and the list keys of an array browse.

#include <gtest/gtest.h>

#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowse.h"
#include "guiscript.h"
#include "platform/core/memvar.h"
#include "platform/gui/controls.h"
#include "platform/gui/keys.h"
#include "proclib/msgbox/homekey.h"
#include "proclib/msgbox/mycenter.h"

using platform::Value;
namespace gui = platform::gui;
namespace harness = gui::harness;
namespace key = gui::key;

namespace {

class MyCenter : public kernotest::KernoGuiTest {
 protected:
  void SetUp() override {
    KernoGuiTest::SetUp();
    kerno::setMessageBoxPresenter(boxes);
    // Frame 3 pixels, status bar 22, caption 19.
    platform::setPub("ablakmeret", Value::array({Value::array({1024, 768}), Value::array({1024, 700}),
                                                 Value::array({3, 3, 3 + 22, 3}), Value::array({19, 0, 0, 22})}));
  }
  void TearDown() override {
    vexa2::forgetApp();
    KernoGuiTest::TearDown();
  }
  static std::shared_ptr<gui::VygDialog> dialog(gui::Point pos, gui::Size size) {
    auto d = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, pos, size);
    d->border = 2;
    d->create();
    return d;
  }
};

TEST_F(MyCenter, OverADialogTheDesktopAndADrawingArea) {
  auto parent = dialog({100, 50}, {600, 400});
  const gui::Point area = parent->drawingArea()->currentPos();
  auto w = dialog({7, 9}, {200, 100});

  // Over a dialog: the width as it is, the height less two captions, the lower frame and
  // the status bar; a modeless window is placed inside the parent's coordinates.
  kerno::MYCENTER(Value(parent), w);
  const double h = 400 - 2 * 19 - 25;
  EXPECT_EQ(w->currentPos(), (gui::Point{area.x + 200, area.y + std::trunc((h - 100) / 2)}));
  // The side and upper frames too when asked.
  kerno::MYCENTER(Value(parent), w, {}, {}, Value(true));
  EXPECT_EQ(w->currentPos(), (gui::Point{area.x + 3 + std::trunc((594 - 200) / 2.0),
                                         area.y + std::trunc((h - 3 - 100) / 2)}));
  // Edges and kept coordinates.
  struct Case {
    Value x, y;
    gui::Point expected;
  };
  const std::vector<Case> cases = {
      {Value(-1), Value(-1), {area.x, area.y}},
      {Value(-3), Value(-3), {area.x + 400, area.y + h - 100}},
      {Value(0), Value(-1), {area.x + 400, area.y}},  // x kept from the case before
      {Value(5), Value(17), {area.x + 400, area.y}},
  };
  for (const auto& c : cases) {
    kerno::MYCENTER(Value(parent), w, c.x, c.y);
    EXPECT_EQ(w->currentPos(), c.expected) << c.x.numOr() << "," << c.y.numOr();
  }
  // A modal window is placed on the desktop: the parent's position is added.
  w->setModalState(2);
  kerno::MYCENTER(Value(parent), w);
  w->setModalState(1);
  EXPECT_EQ(w->currentPos(), (gui::Point{100 + area.x + 200, 50 + area.y + std::trunc((h - 100) / 2)}));

  // Over the desktop: the whole screen from its corner, the frame flag changes nothing.
  const gui::Size screen = gui::AppDesktop()->currentSize();
  kerno::MYCENTER(Value(gui::AppDesktop()), w, {}, {}, Value(true));
  EXPECT_EQ(w->currentPos(), (gui::Point{std::trunc((screen.w - 200) / 2), std::trunc((screen.h - 100) / 2)}));
  // No parent: the window's own (the desktop here).
  w->setPos({1, 1});
  kerno::MYCENTER({}, w);
  EXPECT_EQ(w->currentPos(), (gui::Point{std::trunc((screen.w - 200) / 2), std::trunc((screen.h - 100) / 2)}));

  // Over a drawing area: the area's dialog less a caption; 5 pixels too wide sits 2 to the
  // left of the area's origin.
  auto wide = dialog({0, 0}, {605, 100});
  kerno::MYCENTER(Value(parent->drawingArea()), wide, {}, Value(-1));
  EXPECT_EQ(wide->currentPos(), (gui::Point{100 - 2, 50}));
  kerno::MYCENTER(Value(parent->drawingArea()), wide, Value(-1), Value(-1), Value(true));
  EXPECT_EQ(wide->currentPos(), (gui::Point{100 + 3, 50 + 3}));
}

TEST_F(MyCenter, AnythingElseMeansTheApplicationWindow) {
  auto app = dialog({40, 30}, {800, 600});
  vexa2::GETAPP(app);
  const gui::Point areaPos = app->drawingArea()->currentPos();
  const gui::Size area = app->drawingArea()->currentSize();
  auto w = dialog({0, 0}, {300, 200});
  // A parent that is no dialog, desktop or drawing area (a control here).
  auto label = std::make_shared<gui::VygStatic>(app->drawingArea(), nullptr, gui::Point{5, 5}, gui::Size{50, 20});
  label->create();
  kerno::MYCENTER(Value(label), w);
  EXPECT_EQ(w->currentPos(), (gui::Point{40 + std::trunc((area.w - 300) / 2),
                                         30 + areaPos.y + std::trunc((area.h - 200) / 2)}));
}

TEST_F(MyCenter, HomeKeyMovesToTheEndsAndClearsTheSearch) {
  const std::string path = dir.path() + "nevek";
  makeTable(path, {{"NEV", 'C', 10, 0}}, {{Value("Anna")}, {Value("Béla")}, {Value("Cili")}, {Value("Dóra")}});
  auto server = std::make_shared<vexa2::kvDbServer>();
  ASSERT_TRUE(server->Use(Value(path)).logicalOr(false));
  // The incremental search seeks in the grid's order.
  server->Select();
  ASSERT_TRUE(platform::db::DBCREATEINDEX(path + "n.ntx", "UPPER(NEV)"));
  auto form = dialog({50, 50}, {300, 250});
  auto grid = std::make_shared<vexa2::xgrid::kvXBrowse>(form->drawingArea(), nullptr, gui::Point{5, 5},
                                                        gui::Size{280, 200});
  grid->Connect(Value(platform::ObjectPtr(server)));
  grid->AddColumnDB(Value::array({Value::array({Value("Név"), Value("NEV"), Value(""), Value(10)})}));
  grid->EnableSearch({Value(true)});
  grid->create();
  grid->Show();
  harness::runUntilIdle();
  const Value rows = Value::array({Value(1), Value(2), Value(3), Value(4)});
  auto searchText = [&] { return grid->Searchwin()->text(); };

  grid->keyboard('c');  // finds Cili
  ASSERT_EQ(searchText(), "c");
  kerno::HOMEKEY(Value(key::Backspace), grid, rows);  // Backspace leaves everything alone
  EXPECT_EQ(searchText(), "c");
  kerno::HOMEKEY(Value(key::ctrl(key::PgDn)), grid, rows);
  EXPECT_EQ(server->Recno(), 4);
  EXPECT_EQ(searchText(), "");
  grid->keyboard('c');
  kerno::HOMEKEY(Value(), grid, rows);  // no number: only the search is emptied
  EXPECT_EQ(server->Recno(), 3);
  EXPECT_EQ(searchText(), "");
  grid->keyboard('a');
  kerno::HOMEKEY(Value(key::ctrl(key::PgDn)), grid, rows);
  kerno::HOMEKEY(Value(key::ctrl(key::PgUp)), grid, rows);
  EXPECT_EQ(server->Recno(), 1);
  EXPECT_EQ(searchText(), "");
  server->Close();
  for (const auto& b : boxes->shown) ADD_FAILURE() << b.title << ": " << b.text;
}

}  // namespace
