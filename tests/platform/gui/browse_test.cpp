#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "gui_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/keys.h"
#include "platform/gui/qtconv.h"

using namespace platform;
using namespace platform::gui;

namespace {

// A data source over n rows "r1".."rn" that only answers the navigation blocks, and counts
// how far it was asked to skip (a browse must never walk the whole source to draw a page).
struct ArraySource {
  int n = 0;
  int at = 1;
  int skipped = 0;
  void attach(VygBrowse& b) {
    b.skipBlock = Value::block([this](const Args& a) {
      const int want = int(a[0].numOr());
      const int target = n == 0 ? at : std::clamp(at + want, 1, n);
      skipped += std::abs(target - at);
      const int moved = target - at;
      at = target;
      return Value(moved);
    });
    b.goTopBlock = Value::block([this](const Args&) { at = 1; return Value(); });
    b.goBottomBlock = Value::block([this](const Args&) { at = std::max(1, n); return Value(); });
    b.phyPosBlock = Value::block([this](const Args&) { return Value(n == 0 ? 0 : at); });
    b.firstPosBlock = Value::block([](const Args&) { return Value(1); });
    b.lastPosBlock = Value::block([this](const Args&) { return Value(std::max(1, n)); });
    b.posBlock = Value::block([this](const Args&) { return Value(at); });
    b.goPosBlock = Value::block([this](const Args& a) { at = std::clamp(int(a[0].numOr()), 1, std::max(1, n)); return Value(); });
  }
  Value nameBlock() {
    return Value::block([this](const Args&) { return Value("r" + std::to_string(at)); });
  }
  Value numberBlock() {
    return Value::block([this](const Args&) { return Value::number(at * 10, 6, 0); });
  }
};

// The centre of a cell in the browse's own coordinates.
Point cellCentre(const VygBrowse& b, int row, int col) {
  const Value r = b.GetColumn(col)->CellRect(row);
  const auto& i = r.items();
  return {(i[0].num() + i[2].num()) / 2, (i[1].num() + i[3].num()) / 2};
}

}  // namespace

class BrowseTest : public Gui {
 protected:
  std::shared_ptr<VygBrowse> browse(ArraySource& src, int rowsShown = 5) {
    d = dialog({500, 400});
    auto b = std::make_shared<VygBrowse>(d->drawingArea(), nullptr, Point{10, 10}, Size{300, 100});
    src.attach(*b);
    b->addColumn(src.nameBlock(), 80, "Név", "össz");
    b->addColumn(src.numberBlock(), 80, "Érték");
    b->hScroll = false;
    b->create();
    // Size the browse so it shows rowsShown full rows.
    b->setSize({300, double(b->headingHeight() + b->footingHeight() + rowsShown * b->rowHeight() + 2)});
    harness::runUntilIdle();
    b->RefreshAll();
    b->setInputFocus();
    harness::runUntilIdle();
    REMOVEEVENT({});
    return b;
  }
  std::shared_ptr<VygDialog> d;
};

TEST_F(BrowseTest, NavigationKeysFollowTheSkipProtocol) {
  struct Case {
    int rows;
    std::vector<int> keys;
    int rowPos, at;
    std::string firstShown;
  };
  const int CtrlPgUp = key::CtrlFlag + key::PgUp, CtrlPgDn = key::CtrlFlag + key::PgDn;
  const std::vector<Case> cases = {
      {0, {key::Down, key::PgDn, CtrlPgDn, key::Up}, 1, 1, ""},
      {1, {key::Down, key::PgDn, key::Up, CtrlPgDn}, 1, 1, "r1"},
      {1000, {key::Down, key::Down}, 3, 3, "r1"},
      {1000, {key::Down, key::Down, key::Down, key::Down, key::Down}, 5, 6, "r2"},  // scrolls by one
      {1000, {key::PgDn}, 1, 6, "r6"},                                              // keeps the cursor row
      {1000, {key::Down, key::PgDn, key::PgUp}, 2, 2, "r1"},
      {1000, {CtrlPgDn}, 5, 1000, "r996"},                                          // the last row at the bottom
      {1000, {CtrlPgDn, key::Down}, 5, 1000, "r996"},
      {1000, {CtrlPgDn, key::PgUp, key::PgUp, CtrlPgUp}, 1, 1, "r1"},
      {1000, {CtrlPgDn, key::Up, key::Up, key::Up, key::Up, key::Up}, 1, 995, "r995"},
      {7, {key::PgDn}, 4, 6, "r3"},                      // a full page: the view stays full
      {7, {key::Down, key::Down, key::PgDn}, 5, 7, "r3"},  // the end comes first: last row
      {3, {CtrlPgDn}, 3, 3, "r1"},   // fewer rows than the view: no empty rows above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.rows) + ", case ending at " + std::to_string(c.at));
    ArraySource src{c.rows};
    auto b = browse(src);
    ASSERT_EQ(b->rowCount(), 5);
    src.skipped = 0;
    for (int k : c.keys) harness::postKey(k);
    harness::runUntilIdle();
    EXPECT_EQ(b->rowPos(), c.rowPos);
    EXPECT_EQ(src.at, c.at);
    EXPECT_EQ(b->cellText(1, 1), c.firstShown);
    if (c.rows > 0) {
      EXPECT_EQ(b->cellText(b->rowPos(), 1), "r" + std::to_string(c.at));
    }
    EXPECT_LT(src.skipped, 100) << "the browse walked the source";
    EXPECT_EQ(b->filledRows(), std::min(c.rows, 5));
    d->destroy();
  }
}

// A dialog deletes its widget tree before its child windows go: a browse whose view Qt
// deleted with its dialog's widgets must not touch it when it goes itself.
TEST_F(BrowseTest, ABrowseWhoseViewWentWithItsDialogsWidgetsLeavesItAlone) {
  ArraySource src{3};
  auto b = browse(src);
  delete d->widget();
  EXPECT_EQ(b->widget(), nullptr);
  b->destroy();
  d->destroy();
}

TEST_F(BrowseTest, ColumnsPanAndTheCursorReportsItsCell) {
  ArraySource src{20};
  auto b = browse(src);
  for (int i = 0; i < 4; ++i) b->addColumn(src.nameBlock(), 90, "Extra " + std::to_string(i + 1));
  ASSERT_EQ(b->colCount(), 6);
  std::vector<Value> marked;
  b->on.itemMarked = [&](const Args& a) { marked.push_back(a[0]); return Value(); };
  Value selected;
  b->on.itemSelected = [&](const Args& a) { selected = a[0]; return Value(); };

  struct Step { int key, colPos, leftVisible; };
  const std::vector<Step> steps = {
      {key::Right, 2, 1}, {key::Left, 1, 1}, {key::Left, 1, 1},
      {key::CtrlFlag + key::End, 6, b->colCount() - 2}, {key::Home, 4, 4},
      {key::CtrlFlag + key::Home, 1, 1}, {key::End, 3, 1},
  };
  for (const Step& s : steps) {
    harness::postKey(s.key);
    harness::runUntilIdle();
    EXPECT_EQ(b->colPos(), s.colPos) << "key " << s.key;
    EXPECT_EQ(b->leftVisible(), s.leftVisible) << "key " << s.key;
  }
  harness::postKey(key::Down);
  harness::postKey(key::Enter);
  harness::runUntilIdle();
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(marked.back().items()[0].num(), 2);
  EXPECT_EQ(marked.back().items()[1].num(), 3);
  ASSERT_EQ(selected.kind(), Kind::Array);
  EXPECT_EQ(selected.items()[0].num(), 2);
}

TEST_F(BrowseTest, MouseMovesTheCursorAndRightClicksTellWhere) {
  ArraySource src{50};
  auto b = browse(src);
  harness::click(*b, cellCentre(*b, 4, 2));
  harness::runUntilIdle();
  EXPECT_EQ(b->rowPos(), 4);
  EXPECT_EQ(b->colPos(), 2);
  EXPECT_EQ(src.at, 4);

  std::vector<int> codes;
  b->itemRbDown = [&](const Args& a) { codes.push_back(ev::BrowseRbDown); EXPECT_EQ(a[1].items()[0].num(), 3); return Value(); };
  b->headerRbDown = [&](const Args& a) { codes.push_back(ev::BrowseHeaderRbDown); EXPECT_EQ(a[1].num(), 1); return Value(); };
  b->footerRbDown = [&](const Args&) { codes.push_back(ev::BrowseFooterRbDown); return Value(); };
  const double top = b->currentSize().h - 1;
  harness::click(*b, cellCentre(*b, 3, 1), 2);
  harness::click(*b, {10, top - 3}, 2);  // heading
  harness::click(*b, {10, 3}, 2);        // footing
  harness::runUntilIdle();
  EXPECT_EQ(codes, (std::vector<int>{ev::BrowseRbDown, ev::BrowseHeaderRbDown, ev::BrowseFooterRbDown}));

  // The wheel scrolls the source, away from the user is up.
  harness::wheel(*b, cellCentre(*b, 2, 1), -120);
  harness::runUntilIdle();
  EXPECT_EQ(src.at, 5);
}

// An override of hiliteRow sees the row it leaves while the source is still on it.
class WritingBrowse : public VygBrowse {
 public:
  using VygBrowse::VygBrowse;
  ArraySource* src = nullptr;
  std::vector<std::pair<int, bool>> calls;  // source row, on
  void hiliteRow(int row, bool on) override {
    if (row == rowPos_ && src) calls.emplace_back(src->at, on);
    VygBrowse::hiliteRow(row, on);
  }
};

TEST_F(BrowseTest, LeavingARowComesBeforeTheMove) {
  ArraySource src{30};
  d = dialog({500, 400});
  auto b = std::make_shared<WritingBrowse>(d->drawingArea(), nullptr, Point{10, 10}, Size{300, 200});
  src.attach(*b);
  b->src = &src;
  b->addColumn(src.nameBlock(), 80);
  b->create();
  b->calls.clear();
  b->Down();
  b->PageDown();
  const std::vector<std::pair<int, bool>> want = {{1, false}, {2, true}, {2, false}, {2 + b->rowCount(), true}};
  EXPECT_EQ(b->calls, want);
}

TEST_F(BrowseTest, PaintsCursorHeadingAndColourBlocks) {
  ArraySource src{10};
  auto b = browse(src);
  // Odd rows red on yellow by the column's colour block.
  b->GetColumn(2)->colorBlock = Value::block([&](const Args&) {
    return src.at % 2 ? Value::array({3, 7}) : Value::array({Value(), Value()});
  });
  b->GetColumn(1)->setColorBg(5);  // green heading
  b->RefreshAll();
  harness::runUntilIdle();
  const auto at = [&](int row, int col) {
    const Point c = cellCentre(*b, row, col);
    const int x1 = int(b->GetColumn(col)->CellRect(row).items()[0].num());
    return pixel(*b, x1 + 1, int(c.y));  // inside the cell, before any text
  };
  const QColor highlight = b->widget()->palette().color(QPalette::Highlight);
  EXPECT_EQ(at(1, 1), highlight);                    // the cell cursor
  EXPECT_NE(at(1, 2), highlight);
  EXPECT_EQ(at(1, 2), qtColor(7));                   // row 1: yellow background
  EXPECT_EQ(at(2, 2), b->widget()->palette().color(QPalette::Base));
  EXPECT_EQ(pixel(*b, 70, int(b->currentSize().h) - 4), qtColor(5));  // the heading

  b->cursorMode = 3;  // row cursor
  b->Down();
  harness::runUntilIdle();
  EXPECT_EQ(at(2, 1), highlight);
  EXPECT_EQ(at(2, 2), highlight);
  EXPECT_NE(at(1, 1), highlight);
  ASSERT_TRUE(harness::saveGrab(*b, ::testing::TempDir() + "browse.png"));
}

TEST_F(Gui, QuickBrowseShowsAnArray) {
  auto d = dialog({500, 400});
  auto q = std::make_shared<VygQuickBrowse>(d->drawingArea(), nullptr, Point{10, 10}, Size{300, 200});
  q->create();
  Value rows = Value::array({Value::array({"alma", 3}), Value::array({"körte", 12.5}), Value::array({"szilva", 7})});
  q->setArray(rows, {"Gyümölcs", "Db"});
  EXPECT_EQ(q->colCount(), 2);
  EXPECT_EQ(q->filledRows(), 3);
  EXPECT_EQ(q->cellText(2, 1), "körte");
  q->GoBottom();
  EXPECT_EQ(q->currentIndex(), 3);
  EXPECT_EQ(q->getData().items()[0].text(), "szilva");
  // An empty array: no rows, no moves, no reads past its end.
  q->setArray(Value::array());
  EXPECT_EQ(q->filledRows(), 0);
  EXPECT_FALSE(q->Down());
  EXPECT_FALSE(q->GoBottom());
  EXPECT_TRUE(q->getData().isNil());
}

// A column given too little width for its values still shows each value it has shown whole:
// it grows to the widest text of the rows that came into view, whether its width was given
// in pixels or in characters, and does not shrink back when those rows scroll away.
TEST_F(BrowseTest, AColumnGrowsToTheWidestTextItShowed) {
  ArraySource src;
  src.n = 20;
  d = dialog({600, 400});
  auto b = std::make_shared<VygBrowse>(d->drawingArea(), nullptr, Point{10, 10}, Size{500, 100});
  src.attach(*b);
  const auto text = [&src] { return src.at == 2 ? std::string("Csop. beszedés") : "r" + std::to_string(src.at); };
  b->addColumn(Value::block([text](const Args&) { return Value(text()); }), 20, "Név");
  auto byChars = b->addColumn(Value::block([text](const Args&) { return Value(text()); }), 0, "Megn.");
  byChars->widthChars = 2;
  b->hScroll = false;
  b->create();
  harness::runUntilIdle();
  b->RefreshAll();
  harness::runUntilIdle();
  const QFontMetrics fm(b->widget()->font());
  const int need = fm.horizontalAdvance(QStringLiteral("Csop. beszedés"));
  for (int col : {1, 2}) {
    const auto& r = b->GetColumn(col)->CellRect(2).items();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_GE(r[2].num() - r[0].num() + 1, need) << "column " << col;
  }
  const double before = b->GetColumn(1)->CellRect(1).items()[2].num();
  b->GoBottom();
  harness::runUntilIdle();
  EXPECT_EQ(b->GetColumn(1)->CellRect(b->rowPos()).items()[2].num(), before) << "no shrinking back";
}
