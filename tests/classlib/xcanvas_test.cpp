// The drawn grid's drawing surfaces: the part base, the drawing area with its motion zones
// and the canvas that lays out the head, data and foot areas and routes mouse events.

#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcol.h"
#include "platform/gui/events.h"
#include "xgrid_fixture.h"

using namespace vexa2::xgrid;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
using xgridtest::XGrid;

namespace {

// A part whose closing-line shift the test sets (the column sets it when drawing frames).
class ShiftedPart : public kvXCol {
 public:
  using kvXCol::kvXCol;
  void shift(int n) { nXShift = n; }
};

gui::Point at(const std::shared_ptr<gui::Window>& w) { return w->currentPos(); }
gui::Size sizeOf(const std::shared_ptr<gui::Window>& w) { return w->currentSize(); }

// The events now pending for a target, as {code, mp1, mp2}.
std::vector<std::tuple<int, Value, Value>> pendingFor(const platform::ObjectPtr& target) {
  std::vector<std::tuple<int, Value, Value>> out;
  for (const auto& e : gui::pendingEvents())
    if (e.target == target) out.emplace_back(e.code, e.mp1, e.mp2);
  return out;
}

}  // namespace

TEST(XColPart, StartsEmptyAndIgnoresArgumentsOfTheWrongKind) {
  auto parent = std::make_shared<kvXCol>();
  auto part = std::make_shared<kvXCol>(Value(parent), Value(), Value("not a position"));
  EXPECT_EQ(part->Alignment().num(), 0);
  EXPECT_EQ(part->Status(), 0);
  EXPECT_EQ(part->currentPos(), (gui::Point{0, 0}));
  EXPECT_EQ(part->currentSize(), (gui::Size{0, 0}));
  EXPECT_EQ(part->fontName(), "8.Arial");
  EXPECT_TRUE(part->setColorFG().isNil());

  for (const Value& wrong : {Value(3), Value(-1), Value("2")})
    EXPECT_EQ(part->Alignment({wrong}).num(), 0) << wrong.type();
  EXPECT_EQ(part->Alignment({Value(2)}).num(), 0);
  EXPECT_EQ(part->Alignment().num(), 2);

  part->setPos(Value::array({12, 4}));
  part->setPos(Value(5));
  EXPECT_EQ(part->currentPos(), (gui::Point{12, 4}));
  EXPECT_TRUE(part->setColorBG({Value("red")}).isNil());
  EXPECT_TRUE(part->setColorBG({Value(3)}).isNil());
  EXPECT_EQ(part->setColorBG().num(), 3);

  // A name is only recorded before Create; an empty one changes nothing.
  EXPECT_EQ(part->setFontCompoundName(Value("")), "8.Arial");
  EXPECT_EQ(part->setFontCompoundName(Value("10.Courier")), "8.Arial");
  EXPECT_EQ(part->fonts()[1], "10.Courier");
  EXPECT_FALSE(part->Font());
  part->Create();
  part->setFontCompoundName(Value("9.Arial"));
  EXPECT_TRUE(part->Font());

  // Destroy drops the grid and area links and the font but keeps the parent.
  part->Browse({Value(parent)});
  part->XArea({Value(parent)});
  EXPECT_FALSE(part->Browse({Value(7)}).isNil());
  part->Destroy();
  EXPECT_EQ(part->Status(), 0);
  EXPECT_TRUE(part->Browse().isNil());
  EXPECT_TRUE(part->XArea().isNil());
  EXPECT_FALSE(part->Font());
  EXPECT_EQ(part->GetParent().object(), parent);
}

TEST_F(XGrid, ACanvasLaysOutItsAreasAndKeepsTheHeightsWhenResized) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(18, 0);
  EXPECT_EQ(at(canvas->HeadArea()), (gui::Point{0, 182}));
  EXPECT_EQ(sizeOf(canvas->HeadArea()), (gui::Size{300, 18}));
  EXPECT_EQ(at(canvas->DataArea()), (gui::Point{0, 0}));
  EXPECT_EQ(sizeOf(canvas->DataArea()), (gui::Size{300, 181}));
  EXPECT_TRUE(canvas->headVisible());
  EXPECT_FALSE(canvas->footVisible());
  EXPECT_EQ(canvas->HeadArea()->Height(), 18);

  // Same heights: only the data area is placed again; a taller heading moves the head area.
  canvas->RebuildDataArea({18, 0}, {18, 0});
  EXPECT_EQ(sizeOf(canvas->HeadArea()), (gui::Size{300, 18}));
  canvas->RebuildDataArea({18, 0}, {30, 0});
  EXPECT_EQ(at(canvas->HeadArea()), (gui::Point{0, 170}));
  EXPECT_EQ(sizeOf(canvas->DataArea()), (gui::Size{300, 169}));
  canvas->RebuildDataArea({30, 0}, {18, 0});  // the larger height stays
  EXPECT_EQ(sizeOf(canvas->HeadArea()), (gui::Size{300, 30}));

  canvas->SetSize({400, 250});
  EXPECT_EQ(at(canvas->HeadArea()), (gui::Point{0, 220}));
  EXPECT_EQ(sizeOf(canvas->HeadArea()), (gui::Size{400, 30}));
  EXPECT_EQ(sizeOf(canvas->DataArea()), (gui::Size{400, 219}));
  EXPECT_EQ(canvas->DataArea()->Width(), 400);
  canvas->DataArea()->Window::setSize({50, 50});  // resized by other means: not recorded
  EXPECT_EQ(canvas->DataArea()->Height(), 219);
  canvas->DataArea()->setSize({400, 219});

  EXPECT_EQ(canvas->XSize().num(), 400);
  EXPECT_EQ(canvas->XSize(Value(500)).object(), canvas);
  EXPECT_EQ(sizeOf(canvas->HeadArea()).w, 500);
  EXPECT_EQ(canvas->XPos(Value(-120)), -120);
  EXPECT_EQ(canvas->XPos(Value("x")), -120);

  // A canvas that slipped below y 0 is put back by the next resize.
  canvas->setPos({-120, -5});
  canvas->SetSize({500, 250});
  EXPECT_EQ(at(canvas), (gui::Point{-120, 0}));
}

TEST_F(XGrid, AFootingShortensTheDataAreaAndWithoutHeightsOnlyTheDataAreaShows) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(18, 20);
  EXPECT_EQ(at(canvas->FootArea()), (gui::Point{0, 0}));
  EXPECT_EQ(sizeOf(canvas->FootArea()), (gui::Size{300, 20}));
  EXPECT_EQ(at(canvas->DataArea()), (gui::Point{0, 20}));
  EXPECT_EQ(sizeOf(canvas->DataArea()), (gui::Size{300, 161}));

  auto bare = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200}, Value(), false);
  bare->create();
  bare->BuildDataArea(0, 0);
  EXPECT_EQ(sizeOf(bare->DataArea()), (gui::Size{300, 200}));
  bare->Show();
  EXPECT_TRUE(bare->DataArea()->isVisible());
  EXPECT_FALSE(bare->HeadArea()->isVisible());
  EXPECT_FALSE(bare->FootArea()->isVisible());

  bare->destroy();
  EXPECT_NE(bare->DataArea()->Status(), 1);
  bare->destroy();  // a second time does nothing
}

TEST_F(XGrid, AreasForwardMouseEventsInTheGridsXAndTheCanvasTagsThemWithTheArea) {
  // Grid -> clip window at x 200 -> canvas panned to x -120 -> data area.
  auto clip = std::make_shared<gui::VygStatic>(grid, nullptr, gui::Point{200, 0}, gui::Size{200, 260});
  clip->create();
  auto canvas = std::make_shared<kvXCanvas>(clip, grid, gui::Point{-120, 0}, gui::Size{400, 200});
  canvas->create();
  canvas->BuildDataArea(18, 20);
  EXPECT_EQ(canvas->DataArea()->AbsolutePos({30, 7}), (gui::Point{110, 7}));

  gui::SetAppFocus(grid);
  gui::REMOVEEVENT({});
  canvas->DataArea()->handleEvent(ev::LbDown, Value::array({30, 7}), Value());
  auto forwarded = pendingFor(canvas);
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(std::get<0>(forwarded[0]), ev::LbDown);
  EXPECT_EQ(std::get<1>(forwarded[0]).items()[0].num(), 110);
  EXPECT_EQ(std::get<2>(forwarded[0]).object(), canvas->DataArea());

  // The canvas posts each area's events on to the grid with the area's number.
  gui::REMOVEEVENT({});
  for (const auto& area : {canvas->HeadArea(), canvas->DataArea(), canvas->FootArea()})
    canvas->handleEvent(ev::LbUp, Value::array({5, 5}), Value(area));
  canvas->handleEvent(ev::LbUp, Value::array({5, 5}), Value(grid));  // no area of it: dropped
  auto routed = pendingFor(grid);
  ASSERT_EQ(routed.size(), 3u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(std::get<2>(routed[n]).num(), n + 1);

  // Dispatched through the queue, the event reaches the grid after the area's handler.
  gui::REMOVEEVENT({});
  canvas->FootArea()->handleEvent(ev::LbDown, Value::array({1, 2}), Value());
  gui::harness::runUntilIdle();
  ASSERT_FALSE(grid->received.empty());
  EXPECT_EQ(std::get<0>(grid->received.back()), ev::LbDown);
  EXPECT_EQ(std::get<2>(grid->received.back()).num(), 3);
}

TEST_F(XGrid, MotionZonesHoldBackMotionOutsideAndSwitchThePointerOncePerChange) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(18, 0);
  auto head = canvas->HeadArea();
  gui::SetAppFocus(grid);
  grid->pointer->items = {Value(1), Value(7), Value(1)};
  auto moveTo = [&](double x, double y) {
    gui::REMOVEEVENT({});
    head->handleEvent(ev::Motion, Value::array({x, y}), Value());
    return pendingFor(canvas).size();
  };

  head->SetXMotion(Value::array({10, 20}));
  head->SetYMotion(Value::array({100, 200}));  // the horizontal zone wins
  EXPECT_EQ(moveTo(10, 5), 1u);
  EXPECT_EQ(moveTo(20, 5), 1u);
  EXPECT_EQ(grid->pointerIds, (std::vector<int>{7}));
  EXPECT_EQ(grid->pointer->items[2].num(), 2);
  EXPECT_EQ(moveTo(9, 5), 0u);
  EXPECT_EQ(moveTo(21, 5), 0u);
  EXPECT_EQ(grid->pointerIds, (std::vector<int>{7, 1}));

  // A zone of another length is no zone; without zones all motion goes on, pointer untouched.
  head->SetXMotion(Value::array({10}));
  EXPECT_EQ(moveTo(50, 150), 1u);
  EXPECT_EQ(moveTo(50, 5), 0u);
  head->SetXMotion(Value("x"));
  head->SetYMotion();
  grid->pointerIds.clear();
  EXPECT_EQ(moveTo(500, 500), 1u);
  EXPECT_TRUE(grid->pointerIds.empty());

  // An empty pointer array changes no pointer, but motion outside is still held back.
  grid->pointer->items.clear();
  head->SetYMotion(Value::array({0, 17}));
  EXPECT_EQ(moveTo(5, 40), 0u);
  EXPECT_TRUE(grid->pointerIds.empty());
}

TEST_F(XGrid, OnAnUnfocusedGridOnlyALeftPressOrMotionGoesOn) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(0, 0);
  auto other = std::make_shared<gui::VygSLE>(form->drawingArea(), nullptr, gui::Point{10, 290}, gui::Size{80, 20});
  other->create();
  gui::SetAppFocus(other);
  ASSERT_NE(gui::SetAppFocus(), grid);

  gui::REMOVEEVENT({});
  canvas->DataArea()->handleEvent(ev::RbDown, Value::array({5, 5}), Value());
  EXPECT_TRUE(pendingFor(canvas).empty());
  EXPECT_EQ(gui::SetAppFocus(), grid);

  gui::SetAppFocus(other);
  gui::REMOVEEVENT({});
  canvas->DataArea()->handleEvent(ev::LbDown, Value::array({5, 5}), Value());
  EXPECT_EQ(pendingFor(canvas).size(), 1u);
  EXPECT_EQ(gui::SetAppFocus(), other);
}

TEST_F(XGrid, APartClipsDrawingToItsBoxLessTheShift) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(0, 0);
  auto area = canvas->DataArea();
  EXPECT_EQ(area->LockPS(), area->LockPS());
  auto part = std::make_shared<ShiftedPart>(Value(), Value(), Value::array({40, 0}), Value::array({30, 50}));
  part->XArea({Value(area)});
  auto ps = part->oPS();
  ASSERT_TRUE(ps);
  const QColor red(255, 0, 0), white(255, 255, 255);
  auto paintAll = [&] {
    gui::GraSetColor(ps, 0);
    gui::GraBox(ps, {0, 0}, {299, 199}, gui::gra::Fill);
    part->BeginDraw();
    gui::GraSetColor(ps, 3);
    gui::GraBox(ps, {0, 0}, {299, 199}, gui::gra::Fill);
    part->EndDraw();
  };
  paintAll();
  EXPECT_EQ(pixel(*area, 41, 0), red);
  EXPECT_EQ(pixel(*area, 70, 50), red);
  EXPECT_EQ(pixel(*area, 40, 10), white);  // the left edge is the frame's, not the cell's
  EXPECT_EQ(pixel(*area, 71, 10), white);
  EXPECT_EQ(pixel(*area, 50, 51), white);
  part->shift(1);
  paintAll();
  EXPECT_EQ(pixel(*area, 69, 10), red);
  EXPECT_EQ(pixel(*area, 70, 10), white);
  // After EndDraw nothing is clipped any more.
  gui::GraSetColor(ps, 2);
  gui::GraBox(ps, {0, 0}, {299, 199}, gui::gra::Fill);
  EXPECT_EQ(pixel(*area, 200, 150), QColor(0, 0, 255));
}
