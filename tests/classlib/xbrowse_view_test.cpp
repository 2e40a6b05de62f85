// The drawn grid's view: panning by pages past frozen columns, the scroll bars (the source
// on the cursor row after every move), the outer rectangle with the search strip and the
// layout after a resize, heading drags that move and resize columns, the value tip and the
// search strip's own keys.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

#include "classlib/sle/kvsle.h"
#include "platform/gui/qtconv.h"
#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowsem_motion.h"
#include "platform/text/strings.h"
#include "xbrowse_fixture.h"
#include "eventwait.h"

using namespace xbrowsetest;
using platform::Args;
namespace xkey = vexa2::xgrid::xkey;

namespace {

class XBrowseView : public XBrowseNav {
 protected:
  // An array of rows "r<row>c<col>" in `cols` columns of `width` characters.
  static Value rows(int count, int cols) {
    Value all = Value::array();
    for (int r = 1; r <= count; ++r) {
      Value row = Value::array();
      for (int c = 1; c <= cols; ++c) row.items().push_back(Value("r" + std::to_string(r) + "c" + std::to_string(c)));
      all.items().push_back(row);
    }
    return all;
  }
  std::shared_ptr<kvXBrowse> arrayGrid(int cols, int width, int freeze = 0, gui::Size size = {480, 300}) {
    auto g = grid({10, 10}, size);
    g->EnableAutoFit({Value(false)});
    g->Freeze({Value(freeze)});
    Value defs = Value::array();
    for (int c = 1; c <= cols; ++c) defs.items().push_back(Value::array({c, "Col " + std::to_string(c), "C", width, 0}));
    g->AddColumnA(defs);
    g->Connect(rows(40, cols));
    return show(g);
  }
  static double left(const kvXBrowse& g, int c) { return col(g, c)->currentPos().x; }
  static double right(const kvXBrowse& g, int c) { return left(g, c) + col(g, c)->currentSize().w; }
  // A scroll bar action as the bar itself reports it.
  static void scroll(const std::shared_ptr<gui::VygScrollBar>& bar, int pos, int command) {
    gui::PostAppEvent(gui::ev::Scroll, Value::array({pos, command}), Value(), bar);
  }
};

}  // namespace

TEST_F(XBrowseView, PanningShowsPagesOfColumnsAndKeepsTheFrozenOnes) {
  auto g = arrayGrid(12, 12);
  const double W = g->rightArea()->currentSize().w;
  auto x = [&] { return g->rightCanvas()->XPos(); };
  ASSERT_GT(right(*g, 12), 2 * W) << "the columns must be wider than two pages";
  // The first column not wholly shown becomes the first one shown, left-aligned.
  bool fit = true;
  const int r = g->RightCol(&fit);
  ASSERT_FALSE(fit);
  press(*g, xkey::CtrlRight);
  EXPECT_EQ(g->leftCol(), r);
  EXPECT_EQ(x(), -left(*g, r));
  EXPECT_EQ(column(*g), r);
  EXPECT_TRUE(g->stable());
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(marked.back().items()[1].num(), r);
  // Pages on until the last page stands with the last column ending at the right edge.
  for (int i = 0; i < 12 && right(*g, 12) + x() > W; ++i) press(*g, xkey::CtrlRight);
  EXPECT_EQ(right(*g, 12) + x(), W);
  const int lastPageLeft = g->leftCol();
  // At the end only the cursor goes to the last column; then only the notification.
  press(*g, xkey::CtrlRight);
  EXPECT_EQ(column(*g), 12);
  EXPECT_EQ(g->leftCol(), lastPageLeft);
  marked.clear();
  press(*g, xkey::CtrlRight);
  EXPECT_EQ(column(*g), 12);
  EXPECT_EQ(marked.size(), 1u);
  // Back left: the page ending before the old first column, left-aligned, then home.
  press(*g, xkey::CtrlLeft);
  EXPECT_LT(g->leftCol(), lastPageLeft);
  EXPECT_EQ(column(*g), g->leftCol());
  EXPECT_EQ(x(), g->leftCol() == 1 ? 0 : -left(*g, g->leftCol()));
  for (int i = 0; i < 12 && x() != 0; ++i) press(*g, xkey::CtrlLeft);
  EXPECT_EQ(g->leftCol(), 1);
  press(*g, xkey::CtrlLeft);
  EXPECT_EQ(column(*g), 1);
  EXPECT_EQ(g->hScroll()->getData(), 0);
  // PanEnd and PanHome only move the cursor over what is shown.
  const int shownLast = g->RightCol();
  g->PanEnd();
  testwait::settle();
  EXPECT_EQ(column(*g), shownLast);
  g->PanHome();
  testwait::settle();
  EXPECT_EQ(column(*g), 1);
  EXPECT_EQ(x(), 0);
}

TEST_F(XBrowseView, FrozenColumnsStayAndTheCursorMayBeKeptOutOfThem) {
  auto g = grid({10, 10}, {480, 300});
  EXPECT_EQ(g->SetLeftFrozen(Value::array()).items()[0].num(), 0);
  EXPECT_EQ(g->SetLeftFrozen(Value::array({1, 2})).items()[0].num(), 2);
  g->EnableAutoFit({Value(false)});
  Value defs = Value::array();
  for (int c = 1; c <= 12; ++c) defs.items().push_back(Value::array({c, "Col " + std::to_string(c), "C", 8, 0}));
  g->AddColumnA(defs);
  g->Connect(rows(40, 12));
  show(g);
  // Frozen only before creation.
  EXPECT_EQ(g->Freeze({Value(5)}).num(), 2);
  EXPECT_EQ(g->SetLeftFrozen(Value::array({4})).items()[0].num(), 2);
  EXPECT_EQ(g->freezeCount(), 2);
  EXPECT_TRUE(g->CursorInFreezedCol({Value(false)}).logical());
  for (int i = 0; i < 4; ++i) {
    press(*g, xkey::CtrlRight);
    EXPECT_GE(column(*g), 3);
    EXPECT_EQ(col(*g, 1)->canvas(), g->leftCanvas());
  }
  EXPECT_GT(g->leftCol(), 3);
  for (int i = 0; i < 6; ++i) {
    press(*g, xkey::CtrlLeft);
    EXPECT_GE(column(*g), 3);
  }
  EXPECT_EQ(g->rightCanvas()->XPos(), 0);
  EXPECT_EQ(column(*g), 3);
  EXPECT_TRUE(g->stable());
}

TEST_F(XBrowseView, ScrollBarsMoveTheCursorAndTheSourceFollows) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->Connect(Value(area));
  g->AddColumnDB(Value::array({"NAME", "AMOUNT"}));
  show(g);
  const int R = g->rowCount();
  const auto& bar = g->vScroll();
  // Three quick clicks on the down arrow before the first is carried out: one row.
  for (int i = 0; i < 3; ++i) scroll(bar, 0, 2);
  testwait::settle();
  EXPECT_EQ(onCursor(*g), 2);
  EXPECT_TRUE(g->stable());
  scroll(bar, 0, 4);
  testwait::settle();
  EXPECT_EQ(onCursor(*g), 2 + R);
  scroll(bar, 0, 1);
  testwait::settle();
  EXPECT_EQ(onCursor(*g), 1 + R);
  scroll(bar, 0, 3);
  testwait::settle();
  EXPECT_EQ(onCursor(*g), 1);
  // A released slider jumps, is never dropped, notifies and runs the main stable block.
  int stableRuns = 0;
  g->StableBlock({Value::block([&](const Args&) { return ++stableRuns, Value(); })});
  marked.clear();
  scroll(bar, 500, 6);
  testwait::settle();
  const long mid = onCursor(*g);
  EXPECT_NEAR(mid, 150, 2);
  EXPECT_NEAR(bar->getData(), 500, 5);
  EXPECT_FALSE(marked.empty());
  EXPECT_GE(stableRuns, 1);
  // Without a go-to-position block the slider moves nothing but still notifies.
  EXPECT_TRUE(g->goPosBlock({Value()}).isBlock());
  marked.clear();
  scroll(bar, 900, 6);
  testwait::settle();
  EXPECT_EQ(onCursor(*g), mid);
  EXPECT_EQ(marked.size(), 1u);
  // The block properties: the two skip properties share one block; an empty hit block is
  // kept as given, an empty position block becomes NIL.
  const Value skip = Value::block([](const Args& a) { return a[0]; });
  g->SkipBlockEx({skip});
  EXPECT_TRUE(g->SkipBlock().identical(skip));
  g->hitTopBlock({Value("")});
  EXPECT_TRUE(g->hitTopBlock().isText());
  g->posBlock({Value("")});
  EXPECT_TRUE(g->posBlock().isNil());
  EXPECT_TRUE(g->VScroll({Value(false)}).logical());
  EXPECT_TRUE(g->VScroll().logical());
}

TEST_F(XBrowseView, TheHorizontalBarStepsAndJumpsOverColumns) {
  auto g = arrayGrid(4, 10);
  const auto& bar = g->hScroll();
  scroll(bar, 0, 2);
  testwait::settle();
  EXPECT_EQ(column(*g), 2);
  struct Jump {
    int pos, col;
  };
  for (const Jump j : {Jump{1000, 4}, Jump{500, 2}, Jump{0, 1}}) {
    scroll(bar, j.pos, 6);
    testwait::settle();
    EXPECT_EQ(column(*g), j.col) << "slider at " << j.pos;
    EXPECT_TRUE(g->stable());
  }
  // Backward commands at the first column do nothing.
  scroll(bar, 0, 3);
  testwait::settle();
  EXPECT_EQ(column(*g), 1);
  EXPECT_EQ(row(*g), 1);
}

TEST_F(XBrowseView, TheGridAndItsStripAreOneRectangleThatFollowsItsParent) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = grid({10, 10}, {300, 200});
  g->EnableSearch({Value(true)});
  g->Connect(Value(area));
  g->AddColumnDB(Value::array({"NAME", "AMOUNT"}));
  show(g);
  EXPECT_EQ(g->bodyPos(), (gui::Point{10, 37}));
  EXPECT_EQ(g->bodySize(), (gui::Size{300, 173}));
  EXPECT_EQ(g->currentPos(), (gui::Point{10, 10}));
  EXPECT_EQ(g->currentSize(), (gui::Size{300, 200}));
  // A new outer size: the body {400, 300} with both bars.
  for (int i = 0; i < 40; ++i) press(*g, xkey::Down);
  const long record = onCursor(*g);
  ASSERT_TRUE(g->setSize({400, 327}));
  EXPECT_EQ(g->bodySize(), (gui::Size{400, 300}));
  EXPECT_EQ(g->Searchwin()->currentSize(), (gui::Size{400, 26}));
  EXPECT_EQ(g->vScroll()->currentPos(), (gui::Point{383, 16}));
  EXPECT_EQ(g->vScroll()->currentSize(), (gui::Size{16, 282}));
  EXPECT_EQ(g->hScroll()->currentSize(), (gui::Size{381, 16}));
  EXPECT_EQ(g->rightArea()->currentSize(), (gui::Size{382, 282}));
  // After a resize the cursor's record is in the first row of the view.
  EXPECT_EQ(row(*g), 1);
  EXPECT_EQ(onCursor(*g), record);
  // A tall view holds at most 100 rows.
  ASSERT_TRUE(g->setSize({400, 3000}));
  EXPECT_EQ(g->rowCount(), 100);
  ASSERT_TRUE(g->setSize({300, 200}));
  // Moving keeps the strip below the body.
  ASSERT_TRUE(g->setPos({20, 30}));
  EXPECT_EQ(g->Searchwin()->currentPos(), (gui::Point{20, 30}));
  EXPECT_EQ(g->bodyPos(), (gui::Point{20, 57}));
  // A grid that keeps its size follows the parent's right edge.
  const gui::Size room = form->currentSize();
  g->OrgDistance(Value::array({20, 30, room.w - 20 - 300, room.h - 30 - 200}));
  g->SetResizePos(Value(2));
  form->setSize({room.w + 50, room.h});
  g->kvDoResize();
  EXPECT_EQ(g->currentPos(), (gui::Point{70, 30}));
  EXPECT_EQ(g->Searchwin()->currentPos(), (gui::Point{70, 30}));
  g->SetResizePos(Value(1));
  form->setSize({room.w + 80, room.h});
  g->kvDoResize();
  EXPECT_EQ(g->currentPos(), (gui::Point{70, 30}));
  // A grid not created takes no size.
  auto bare = grid();
  EXPECT_FALSE(bare->setSize({100, 100}));
  EXPECT_EQ(g->MaxRow({Value("x")}).num(), g->MaxRow());
}

TEST_F(XBrowseView, NotificationsRunTheSlotsOrTheColumnsHeadingBlock) {
  auto g = arrayGrid(3, 8);
  std::vector<Value> heads;
  col(*g, 2)->HeaderBlock({Value::block([&](const Args& a) { return heads.push_back(a[1]), Value(); })});
  g->HeaderRbDown(Value::array({0, 0}), Value(2));
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_TRUE(heads[0].isObject());
  g->headerRbDown = Value::block([&](const Args& a) { return heads.push_back(a[1]), Value(); });
  g->HeaderRbDown(Value::array({0, 0}), Value(2));
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[1].num(), 2);
  EXPECT_TRUE(g->EnableFullView({Value(false)}).logical());
  EXPECT_FALSE(g->EnableFullView());
}

TEST_F(XBrowseView, HeadingDragsResizeAndMoveColumns) {
  auto g = arrayGrid(6, 10);
  const auto& head = g->rightCanvas()->HeadArea();
  ASSERT_GT(head->currentSize().h, 0);
  const double hy = head->currentSize().h / 2;
  // Mouse events as the heading area gets them: in its own coordinates.
  auto mouse = [&](int code, double x, double y = -1) {
    gui::PostAppEvent(code, Value::array({x, y < 0 ? hy : y}), Value(), head);
    testwait::settle();
  };
  const double w2 = col(*g, 2)->currentSize().w, l3 = left(*g, 3);
  // Hovering over the resize zone shows the resize pointer.
  mouse(gui::ev::Motion, right(*g, 2) - 3);
  EXPECT_FALSE(g->normalPointer());
  mouse(gui::ev::Motion, left(*g, 2) + w2 / 2 + 20);
  EXPECT_TRUE(g->normalPointer());
  // Resize: press on the edge, drag 30 pixels right, release.
  mouse(gui::ev::LbDown, right(*g, 2) - 2);
  ASSERT_TRUE(g->sizeMode());
  ASSERT_TRUE(g->moveLine());
  mouse(gui::ev::Motion, right(*g, 2) + 30);
  EXPECT_EQ(g->moveLine()->currentPos().x, right(*g, 2) + 30);
  mouse(gui::ev::LbUp, right(*g, 2) + 30);
  EXPECT_FALSE(g->sizeMode());
  EXPECT_FALSE(g->moveLine());
  EXPECT_EQ(col(*g, 2)->currentSize().w, w2 + 30);
  EXPECT_EQ(left(*g, 3), l3 + 30);
  EXPECT_TRUE(g->normalPointer());
  EXPECT_TRUE(g->stable());
  // A release left of the smallest width changes nothing.
  mouse(gui::ev::LbDown, right(*g, 2) - 2);
  mouse(gui::ev::Motion, left(*g, 2) + 3);
  mouse(gui::ev::LbUp, left(*g, 2) + 3);
  EXPECT_EQ(col(*g, 2)->currentSize().w, w2 + 30);
  // Releasing at the smallest width gives that width, and what the last column left behind
  // is cleared to the grid's background.
  const double oldEnd = right(*g, 6);
  mouse(gui::ev::LbDown, right(*g, 2) - 2);
  mouse(gui::ev::Motion, left(*g, 2) + 5);
  mouse(gui::ev::LbUp, left(*g, 2) + 5);
  EXPECT_EQ(col(*g, 2)->currentSize().w, 5);
  const QImage data = g->rightCanvas()->DataArea()->widget()->grab().toImage();
  const int y = int(data.height() - g->yPos()[0]) - 2;
  const QRgb background = gui::qtColor(g->colours()[0]).rgb();
  ASSERT_LT(right(*g, 6) + 3, std::min(oldEnd, double(data.width())));
  EXPECT_EQ(data.pixel(int(right(*g, 6)) + 3, y), background);
  EXPECT_EQ(data.pixel(data.width() - 2, y), background);
  // A column that forbids resizing starts nothing.
  col(*g, 3)->EnableColResize({Value(false)});
  mouse(gui::ev::LbDown, right(*g, 3) - 2);
  EXPECT_FALSE(g->sizeMode());
  mouse(gui::ev::LbUp, right(*g, 3) - 2);
  // Move: column 1 dropped on column 3; the cursor follows the mouse meanwhile.
  const std::string first = col(*g, 1)->HeadCaption().textOr();
  const double w1 = col(*g, 1)->currentSize().w;
  mouse(gui::ev::LbDown, left(*g, 1) + w1 / 2 - 10);
  ASSERT_TRUE(g->moveMode());
  mouse(gui::ev::Motion, left(*g, 3) + 2);
  EXPECT_EQ(column(*g), 3);
  mouse(gui::ev::LbUp, left(*g, 3) + 2);
  EXPECT_FALSE(g->moveMode());
  EXPECT_EQ(col(*g, 3)->HeadCaption().textOr(), first);
  EXPECT_EQ(platform::TRIM(text(*g, 1, 3)), "r1c1");
  // A move released above the heading moves nothing.
  const std::string second = col(*g, 2)->HeadCaption().textOr();
  mouse(gui::ev::LbDown, left(*g, 2) + 3);
  if (!g->moveMode()) mouse(gui::ev::LbDown, left(*g, 2) + col(*g, 2)->currentSize().w / 2 - 5);
  ASSERT_TRUE(g->moveMode());
  mouse(gui::ev::Motion, left(*g, 4) + 2, head->currentSize().h + 10);
  mouse(gui::ev::LbUp, left(*g, 4) + 2, head->currentSize().h + 10);
  EXPECT_FALSE(g->moveMode());
  EXPECT_EQ(col(*g, 2)->HeadCaption().textOr(), second);
  // A change of focus cancels a drag and gives the normal pointer back.
  mouse(gui::ev::LbDown, right(*g, 4) - 2);
  ASSERT_TRUE(g->sizeMode());
  gui::PostAppEvent(gui::ev::KillInputFocus, Value(), Value(), g);
  testwait::settle();
  EXPECT_FALSE(g->sizeMode());
  EXPECT_FALSE(g->moveLine());
  EXPECT_TRUE(g->normalPointer());
}

TEST_F(XBrowseView, TheHitTestFindsColumnsRowsAndTheDropPastTheLastColumn) {
  auto g = arrayGrid(2, 6);
  const double areaX = g->rightArea()->currentPos().x;
  ASSERT_LT(right(*g, 2) + 30, g->rightArea()->currentSize().w);
  Value colPos, canvasPos;
  struct Case {
    int event, area;
    double x, y;
    int row, col;
  };
  const double y3 = g->yPos()[2] + 2;
  for (const Case c : {Case{gui::ev::Motion, 2, areaX + left(*g, 2) + 4, y3, 3, 2},
                       Case{gui::ev::LbUp, 1, areaX + right(*g, 2) + 10, 0, 0, 2},
                       Case{gui::ev::Motion, 1, areaX + right(*g, 2) + 10, 0, 0, 0},
                       Case{gui::ev::Motion, 2, areaX + left(*g, 1) + 1, -5, 0, 1}}) {
    Value at = Value::array({c.x, c.y});
    const Value hit = g->TransMPos(c.event, at, Value(c.area), colPos, canvasPos);
    EXPECT_EQ(hit.items()[0].num(), c.row) << c.x << "," << c.y;
    EXPECT_EQ(hit.items()[1].num(), c.col) << c.x << "," << c.y;
  }
}

TEST_F(XBrowseView, TheValueTipShowsACutTextAndAClickOnItSelects) {
  // The names in a column four characters wide, the amounts in a wide one.
  const int area = openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->EnableAutoFit({Value(false)});
  g->Connect(Value(area));
  g->AddColumnDB(Value::array({Value::array({"Név", "NAME", Value(), 4}), Value::array({"Összeg", "AMOUNT", Value(), 12})}));
  show(g);
  auto move = [&](int r, int c) {
    gui::PostAppEvent(gui::ev::Motion,
                      Value::array({g->rightArea()->currentPos().x + left(*g, c) + 2, g->yPos()[std::size_t(r - 1)] + 2}),
                      Value(2), g);
    testwait::settle();
  };
  const auto& tip = g->motion();
  move(2, 1);
  ASSERT_TRUE(tip->IsVisible());
  // Any other event hides it; the same cell and text do not show it again.
  press(*g, 'q');
  EXPECT_FALSE(tip->IsVisible());
  move(2, 1);
  EXPECT_FALSE(tip->IsVisible());
  // A text that fits shows nothing; a column that switches the tip off neither.
  move(3, 2);
  EXPECT_FALSE(tip->IsVisible());
  col(*g, 1)->EnableFullView({Value(false)});
  move(4, 1);
  EXPECT_FALSE(tip->IsVisible());
  col(*g, 1)->EnableFullView({Value(true)});
  // Over the cell, inside the canvas holding the column.
  move(3, 1);
  ASSERT_TRUE(tip->IsVisible());
  EXPECT_EQ(tip->value(), "Name 003");
  EXPECT_EQ(tip->window()->parent(), g->rightCanvas());
  EXPECT_EQ(tip->coveredColumns().first, 1);
  EXPECT_GE(tip->coveredColumns().second, 1);
  EXPECT_EQ(tip->window()->currentPos().x, left(*g, 1) + 2);
  // A click on the tip of another cell moves the cursor there.
  tip->M_Handler();
  testwait::settle();
  EXPECT_FALSE(tip->IsVisible());
  EXPECT_EQ(row(*g), 3);
  EXPECT_EQ(onCursor(*g), 3);
  ASSERT_FALSE(marked.empty());
  // On the current cell it selects, as from the mouse.
  move(4, 1);
  move(3, 1);
  ASSERT_TRUE(tip->IsVisible());
  tip->M_Handler();
  testwait::settle();
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_TRUE(selected[0].logical());
  // Another row assigned to a shown tip hides it.
  move(5, 1);
  EXPECT_TRUE(tip->IsVisible());
  tip->Row({Value(6)});
  EXPECT_FALSE(tip->IsVisible());
}

TEST_F(XBrowseView, TheSearchStripHandsItsTextBackToTheGrid) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->EnableSearch({Value(true)});
  g->Connect(Value(area));
  g->AddColumnDB(Value::array({"NAME", "AMOUNT"}));
  show(g);
  const auto& strip = g->Searchwin();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->prompt()->caption(), "Keresőkulcs: ");
  EXPECT_EQ(strip->SLE()->currentPos().x, 4 + strip->promptWidth());
  EXPECT_EQ(strip->SLE()->currentSize().h, 22);
  EXPECT_EQ(strip->prompt()->currentSize().h, 22);
  std::vector<std::string> sought;
  g->SearchBlock({Value::block([&](const Args& a) { return sought.push_back(a[1].text()), Value(true); })});
  press(*g, 'a');
  EXPECT_EQ(strip->GetData(), "a");
  // Ctrl+Down steps into the strip; editing there does not search; Enter searches once.
  press(*g, xkey::CtrlDown);
  EXPECT_TRUE(strip->SLE()->hasInputFocus());
  strip->SetData("Name 01");
  const std::size_t before = sought.size();
  strip->Keyboard(xkey::Enter);
  testwait::settle();
  EXPECT_TRUE(g->hasInputFocus());
  ASSERT_EQ(sought.size(), before + 1);
  EXPECT_EQ(sought.back(), "Name 01");
  // A new picture empties the text.
  g->SearchPicture({Value("@!")});
  EXPECT_EQ(strip->GetData(), "");
  EXPECT_EQ(strip->Picture(), "@R!");
}

// The picture of a grid over a real table with its search strip holding a text and a value
// tip over a cut name. Under a real X server (xvfb-run -a with QT_QPA_PLATFORM=xcb) and
// DORVAN_SHOTS naming a directory, the form is saved there.
TEST_F(XBrowseView, PictureOfAGridWithSearchStripAndValueTip) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = grid({10, 10}, {480, 300});
  g->EnableSearch({Value(true)});
  g->EnableAutoFit({Value(false)});
  g->Connect(Value(area));
  g->AddColumnDB(Value::array({Value::array({"Nap", "DAY", Value(), 10}), Value::array({"Név", "NAME", Value(), 5}),
                               Value::array({"Összeg", "AMOUNT", Value(), 10}), Value::array({"Fizetve", "PAID", Value(), 6})}));
  show(g);
  for (char c : std::string("Name 00")) press(*g, c);
  gui::PostAppEvent(gui::ev::Motion,
                    Value::array({g->rightArea()->currentPos().x + left(*g, 2) + 2, g->yPos()[3] + 2}), Value(2), g);
  testwait::settle();
  ASSERT_TRUE(g->motion()->IsVisible());
  EXPECT_EQ(g->motion()->value(), "Name 004");
  // The tip reaches over the next column, which it repaints when it goes.
  EXPECT_EQ(g->motion()->coveredColumns(), (std::pair<int, int>{2, 3}));
  if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir) {
    std::filesystem::create_directories(dir);
    const std::string path = std::string(dir) + "/classlib_xbrowse_search_tip.png";
    ASSERT_TRUE(form->widget()->grab().save(QString::fromStdString(path))) << path;
  }
  (void)area;
}
