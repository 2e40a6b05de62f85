// The split control on a dialog with two panels over two tables: the one-time layout, the
// keys and the focus between the panels, dragging the middle bar and resizing, a panel in
// scroll mode, the panel's registry, and writing, appending, undoing and deleting over both
// panels (also against a second process). With DORVAN_SHOTS set a picture is saved there.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "classlib/appsvc/settings.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvscrollbar.h"
#include "classlib/split/kvsplitcontrol.h"
#include "classlib/split/kvsplitpanel.h"
#include "classlib/tabctrl/kvtabdrawarea.h"
#include "dataform_fixture.h"
#include "platform/gui/events.h"

using namespace vexa2;
using namespace dftest;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;

namespace {

constexpr int kTab = 9, kShiftTab = 131081, kCtrlTab = 589833, kCtrlLeft = 589861, kCtrlRight = 589863;

// A dialog menu that records over which window it was asked to pop up.
class MenuRecorder : public platform::Object {
  PLATFORM_CLASS();

 public:
  std::vector<ObjectPtr> over;
};

}  // namespace

const platform::ClassInfo& MenuRecorder::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestSplitMenuRecorder")
          .method("popup", platform::MessageFn([](platform::Object& o, const Args& a) {
                    dynamic_cast<MenuRecorder&>(o).over.push_back(a[0].object());
                    return Value(true);
                  }))
          .done();
  return info;
}

namespace {

class Split : public DataFormTest {
 protected:
  void SetUp() override {
    DataFormTest::SetUp();
    std::filesystem::copy_file(file(), dir / "town.dbf");
    dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{640, 360});
    dlg->create();
    split = std::make_shared<kvSplitControl>(dlg->drawingArea(), nullptr, nullptr);
    left = std::make_shared<kvSplitPanel>(split, nullptr, gui::Point{20, 30}, gui::Size{200, 150});
    right = std::make_shared<kvSplitPanel>(split, nullptr, gui::Point{300, 40}, gui::Size{180, 120});
    split->SetLeftPanel(Value(ObjectPtr(left)));
    split->SetRightPanel(Value(ObjectPtr(right)));
  }
  // Two fields in each panel, on NAME and CITY of the panel's table (none: unbound): the
  // left panel on the town table, the right one on the customer table.
  void build(bool bound = true) {
    if (bound) {
      EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "town.dbf", "TOWN", true));
      areaL = db::SELECT();
      areaR = openCust("CUST");
    }
    left->create();
    right->create();
    auto field = [&](const std::shared_ptr<kvSplitPanel>& p, gui::Point at, const char* name, int area) {
      auto f = std::make_shared<kvSLE>(p, nullptr, at, gui::Size{150, 22});
      if (area > 0) f->dataLink = db::FIELDWBLOCK(name, area);
      f->create();
      return f;
    };
    l1 = field(left, {10, 110}, "NAME", areaL);
    l2 = field(left, {10, 70}, "CITY", areaL);
    r1 = field(right, {10, 80}, "NAME", areaR);
    r2 = field(right, {10, 40}, "CITY", areaR);
    if (bound) {
      left->Connect(Value(areaL));
      right->Connect(Value(areaR));
      db::DBSELECTAREA(areaR);
    }
    split->Create();
  }
  void show() {
    dlg->Show();
    gui::harness::showAndActivate(*dlg);
    settle();
  }
  static void settle() { gui::harness::runUntilIdle(); }
  // A field of record n of the town table as stored.
  Value town(long n, const std::string& field) {
    const int previous = db::SELECT();
    db::DBSELECTAREA(areaL);
    const long at = db::RECNO();
    db::DBGOTO(n);
    Value v = db::fieldGetByName(field);
    db::DBGOTO(at);
    db::DBSELECTAREA(previous);
    return v;
  }
  void post(int code, double x, double y) {
    gui::PostAppEvent(code, Value::array({Value(x), Value(y)}), Value(), split);
    settle();
  }
  static void type(kvSLE& f, const std::string& text) { CustForm<kvDataDialog>::type(f, text); }
  static std::string shown(kvSLE& f) { return CustForm<kvDataDialog>::shown(f); }

  std::shared_ptr<kvDialog> dlg;
  std::shared_ptr<kvSplitControl> split;
  std::shared_ptr<kvSplitPanel> left, right;
  std::shared_ptr<kvSLE> l1, l2, r1, r2;
  int areaL = 0, areaR = 0;
};

// The second Create encloses both panels with 5-pixel margins, keeps the left panel's place
// in the form and moves the right one 15 pixels beside it; the controls go onto the drawing
// areas; later Creates change nothing.
TEST_F(Split, LaysThePanelsOutOnce) {
  build(false);
  EXPECT_TRUE(split->Build());
  EXPECT_EQ(split->currentPos(), (gui::Point{15, 25}));
  EXPECT_EQ(split->currentSize(), (gui::Size{405, 160}));
  EXPECT_EQ(left->currentPos(), (gui::Point{5, 5}));
  EXPECT_EQ(right->currentPos(), (gui::Point{220, 15}));
  EXPECT_EQ(right->currentSize(), (gui::Size{180, 120}));
  EXPECT_EQ(l1->parent(), left->drawingArea());
  EXPECT_EQ(r2->parent(), right->drawingArea());
  split->setPos({0, 0});
  split->Create();
  EXPECT_EQ(left->currentPos(), (gui::Point{5, 5}));
  // The dialog takes the split control as one control and does not descend into it.
  show();
  EXPECT_TRUE(left->isVisible());
  EXPECT_TRUE(right->isVisible());
  EXPECT_EQ(left->GetAllControls(), (std::vector<ObjectPtr>{l1, l2}));
  EXPECT_TRUE(ObjectPtr(left)->isDerivedFrom("kvSplitPanel"));
  EXPECT_FALSE(ObjectPtr(left)->isDerivedFrom("kvTabPage"));
  // A value of the wrong kind is ignored.
  EXPECT_EQ(split->ActivePanel(Value(ObjectPtr(l1))), left);
  EXPECT_EQ(split->ActivePanel(), left);
  EXPECT_TRUE(split->PanelResize(Value("x")));
}

// Tab on the last stop, Shift+Tab on the first, Ctrl+Tab and Ctrl+arrows move between the
// panels; the panel that takes the focus is recorded as active.
TEST_F(Split, KeysMoveTheFocusBetweenThePanels) {
  build(false);
  show();
  struct Step {
    const char* what;
    std::shared_ptr<kvSplitPanel> from;
    std::shared_ptr<kvSLE> at;
    int key;
    std::shared_ptr<kvSLE> lands;
    std::shared_ptr<kvSplitPanel> active;
  };
  const std::vector<Step> steps = {
      {"Tab on the left's last stop", left, l2, kTab, r1, right},
      {"Tab on the right's last stop", right, r2, kTab, l1, left},
      {"Shift+Tab on the left's first stop", left, l1, kShiftTab, r2, right},
      {"Ctrl+Tab in the right panel", right, r1, kCtrlTab, l2, left},
  };
  for (const auto& s : steps) {
    s.at->setInputFocus();
    settle();
    s.from->Keyboard(s.key);
    settle();
    EXPECT_TRUE(s.lands->hasInputFocus()) << s.what;
    EXPECT_EQ(split->ActivePanel(), s.active) << s.what;
  }
  r1->setInputFocus();
  settle();
  split->Keyboard(kCtrlLeft);
  settle();
  EXPECT_EQ(split->ActivePanel(), left);
  EXPECT_TRUE(l2->hasInputFocus());  // the panel's last focus control
  int extra = 0;
  split->InternalKeyboard(Value::block([](const Args& a) { return Value(a[0].numOr(0) == kCtrlRight); }));
  split->XKeyboard(Value::block([&](const Args&) { return ++extra, Value(); }));
  split->Keyboard(kCtrlRight);
  settle();
  EXPECT_EQ(split->ActivePanel(), left);
  EXPECT_EQ(extra, 0);
  EXPECT_TRUE(right->InternalKeyboard().isBlock());
  split->send("InternalKeyboard", {Value()});
  EXPECT_TRUE(right->InternalKeyboard().isNil());
  split->ChangeActivePanel(Value("x"));  // no mode: nothing moves
  settle();
  EXPECT_EQ(split->ActivePanel(), left);
  // The context-menu key pops the dialog's context menu up over the focused field; without
  // one the key goes on to the panel's own handling.
  int passed = 0;
  left->XKeyboard(Value::block([&](const Args& a) { return passed += a[0].numOr(0) == CONTEXTMENUKEY(), Value(); }));
  l1->setInputFocus();
  settle();
  left->Keyboard(int(CONTEXTMENUKEY()));
  EXPECT_EQ(passed, 1);
  auto menu = std::make_shared<MenuRecorder>();
  dlg->useContextMenu(menu);
  left->Keyboard(int(CONTEXTMENUKEY()));
  ASSERT_EQ(menu->over.size(), 1u);
  EXPECT_EQ(menu->over[0], ObjectPtr(l1));
  EXPECT_EQ(passed, 1);
}

// A press on the bar, motion beyond the 30-pixel limit and a release size the panels from
// the last accepted position; a resize keeps the bar's proportion.
TEST_F(Split, DraggingTheBarAndResizingSizeThePanels) {
  build(false);
  // Before the bar was ever drawn a resize takes the bar from the left panel's edge.
  split->DoResize({405, 160}, {405, 160});
  EXPECT_EQ(left->currentSize().w, 200);
  show();
  split->Repaint();
  const auto bar = split->MoveArea();
  EXPECT_EQ(bar[4], 210);  // the left panel's right edge + 5
  post(gui::ev::Motion, 211, 50);
  EXPECT_EQ(split->widget()->cursor().shape(), Qt::SizeAllCursor);
  post(gui::ev::LbDown, 211, 50);
  ASSERT_TRUE(split->IsMoving());
  ASSERT_TRUE(split->MoveLine());
  post(gui::ev::Motion, 120, 50);
  post(gui::ev::Motion, 20, 50);  // within 30 pixels of the left panel's edge: ignored
  EXPECT_EQ(split->MoveLine()->currentPos().x, split->currentPos().x + 1 + 120);
  post(gui::ev::LbUp, 20, 50);
  EXPECT_FALSE(split->IsMoving());
  EXPECT_FALSE(split->MoveLine());
  EXPECT_EQ(split->widget()->cursor().shape(), Qt::ArrowCursor);
  // The bar's first line lands at the last accepted x + 1.
  EXPECT_EQ(left->currentSize().w, 121 - 5 - 5);
  EXPECT_EQ(right->currentPos().x, 131);
  EXPECT_EQ(right->currentPos().x + right->currentSize().w, 400);
  // Off: no pointer change and no drag.
  split->PanelResize(Value(false));
  post(gui::ev::LbDown, 126, 50);
  EXPECT_FALSE(split->IsMoving());
  split->PanelResize(Value(true));

  // A wider control keeps the proportion; a taller one passes the height change on.
  split->Repaint();
  const double p = split->MoveArea()[4];
  split->DoResize({405, 160}, {810, 200});
  EXPECT_EQ(left->currentSize().w, std::trunc(100 * p / 405 * 810 / 100) - 10);
  EXPECT_EQ(left->currentSize().h, 190);
  // No proportion without an old width, and never a width below 0.
  split->DoResize({0, 160}, {810, 160});
  split->SizePanel(-50);
  EXPECT_EQ(left->currentSize().w, 0);
}

// A panel whose controls overflow enters scroll mode at its first show, scrolls by bar
// commands and brings a focused control into view.
TEST_F(Split, APanelWhoseControlsOverflowScrolls) {
  build(false);
  auto far = std::make_shared<kvSLE>(right->drawingArea(), nullptr, gui::Point{260, 10}, gui::Size{150, 22});
  far->create();
  show();
  ASSERT_TRUE(right->IsScrollMode()) << right->currentSize().w;
  ASSERT_TRUE(right->HScrollBar());
  EXPECT_EQ(right->HScrollBar()->range().second, (410 - 180) + 25);
  EXPECT_FALSE(left->IsScrollMode());
  right->Scroll(Value::array({Value(100), Value(gui::VygScrollBar::Ended)}), right->HScrollBar(), 1);
  EXPECT_EQ(right->drawingArea()->currentPos().x, -100);
  right->SetFocusTo(Value(ObjectPtr(r1)), Value(true));
  settle();
  EXPECT_GE(right->drawingArea()->currentPos().x + r1->currentPos().x, 0);
  gui::PostAppEvent(kvSplitPanel::EvOverflow, Value(false), Value(), right);
  settle();
  EXPECT_FALSE(right->IsScrollMode());
}

// Bringing a focused control into view in a panel 300 by 200 in scroll mode: each edge in
// turn, the right and top edges only when the left and bottom ones did not move the area,
// and a control wider than the room keeps its left edge at the panel's left edge.
TEST_F(Split, AFocusedControlIsBroughtIntoViewByThePanelsSteps) {
  auto p = std::make_shared<kvSplitPanel>(dlg->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{300, 200});
  p->create();
  p->drawingArea()->setSize({700, 600});
  p->handleEvent(kvSplitPanel::EvOverflow, Value(true), Value::array({Value(400), Value(400)}));
  ASSERT_TRUE(p->IsScrollMode());
  const int u = p->VScrollBar()->range().second;
  struct Case {
    const char* what;
    gui::Point from;
    gui::Point at;
    gui::Size size;
    gui::Point to;
  };
  const Case cases[] = {
      {"past the right edge", {0, 0}, {280, 100}, {60, 22}, {-65, 0}},
      {"wider than the room", {0, 0}, {100, 100}, {400, 22}, {-100, 0}},
      {"left of the view and wider than the room", {-150, 0}, {100, 100}, {400, 22}, {-100, 0}},
      {"below the bottom margin", {0, -100}, {10, 50}, {60, 22}, {0, -25}},
      {"above the top margin", {0, -100}, {10, 280}, {60, 20}, {0, -110}},
      {"below the bottom and higher than the room", {0, 0}, {10, 10}, {60, 300}, {0, 15}},
      {"inside every margin", {-20, -30}, {100, 100}, {60, 22}, {-20, -30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = std::make_shared<kvSLE>(p->drawingArea(), nullptr, c.at, c.size);
    f->create();
    p->drawingArea()->setPos(c.from);
    p->HScrollBar()->setData(int(-c.from.x));
    p->VScrollBar()->setData(int(u + c.from.y));
    p->SetLastFocusCtrl(Value(ObjectPtr(f)));
    EXPECT_EQ(p->drawingArea()->currentPos(), c.to);
    EXPECT_EQ(p->HScrollBar()->getData(), int(-c.to.x));
    EXPECT_EQ(p->VScrollBar()->getData(), std::min(int(u + c.to.y), u)) << "a bar keeps to its range";
    f->destroy();
  }
  p->destroy();
}

// The panel's size keeps its drawing area at least at the initial size; centring moves the
// controls by half the growth, again at every call; a resize reports the overflow.
TEST_F(Split, PanelLayoutFollowsItsSize) {
  build(false);
  gui::Size asked{100, 170};
  left->SetSize(asked);
  EXPECT_EQ(left->currentSize(), (gui::Size{100, 170}));
  EXPECT_EQ(asked, (gui::Size{200, 170}));
  EXPECT_EQ(left->drawingArea()->currentSize(), (gui::Size{200, 170}));
  gui::Size wide{300, 150};
  left->SetSize(wide);
  const double x = l1->currentPos().x;
  left->CenterPanel();
  EXPECT_EQ(l1->currentPos().x, x + 50);
  EXPECT_EQ(l1->currentPos().y, 110);
  left->CenterPanel();
  EXPECT_EQ(l1->currentPos().x, x + 100);
  // A panel not made for a split control centres nothing.
  auto loose = std::make_shared<kvSplitPanel>(dlg->drawingArea(), nullptr, gui::Point{0, 0}, gui::Size{100, 100});
  loose->create();
  EXPECT_FALSE(loose->SplitControl());
  loose->CenterPanel();

  gui::REMOVEEVENT({});
  left->ResizeChilds({200, 150}, {300, 150});
  bool posted = false;
  for (const auto& e : gui::pendingEvents())
    if (e.code == kvSplitPanel::EvOverflow && e.mp1.isLogical() && e.mp2.isArray()) {
      posted = true;
      EXPECT_EQ(e.mp1.logical(), l1->currentPos().x + 150 > 300);
    }
  EXPECT_TRUE(posted);
  settle();
}

// The registry: the controls in creation order, the edit controls, the append controls and
// the default button of the panel.
TEST_F(Split, ThePanelRegistersItsControls) {
  build(false);
  auto ok = std::make_shared<kvPushButton>(left, nullptr, gui::Point{10, 10}, gui::Size{80, 24});
  ok->SetDefault(Value(true));
  ok->create();
  left->SetChildParent();
  left->RegisterAppendControl(Value(ObjectPtr(l2)));
  show();
  EXPECT_EQ(ok->parent(), left->drawingArea());
  EXPECT_EQ(left->GetAllControls(), (std::vector<ObjectPtr>{l1, l2, ok}));
  EXPECT_EQ(left->GetEditControls(true), (std::vector<ObjectPtr>{l1, l2}));
  EXPECT_EQ(left->GetAppendControls(), (std::vector<ObjectPtr>{l2}));
  EXPECT_EQ(left->DefaultButton(), ok);
  EXPECT_EQ(right->GetAllControls(), (std::vector<ObjectPtr>{r1, r2}));
}

// Panels without a table write through their data links only; a hidden control stays
// hidden for the form, a temporary hide does not; an exchanged panel takes the old place.
TEST_F(Split, UnboundPanelsHidingAndExchangingAPanel) {
  build(false);
  Value kept("Anna ");
  auto linked = std::make_shared<kvSLE>(left->drawingArea(), nullptr, gui::Point{10, 30}, gui::Size{150, 22});
  linked->dataLink = Value::block([&](const Args& a) {
    if (a.count() > 0 && !a[0].isNil()) kept = a[0];
    return kept;
  });
  linked->create();
  show();
  EXPECT_EQ(shown(*linked), "Anna");
  type(*linked, "Z");
  EXPECT_TRUE(split->WriteData());
  EXPECT_EQ(trimmed(kept), "ZAnna");  // the field keeps the length of the value it read

  split->Hide(Value(true));
  EXPECT_FALSE(split->IsHidden());
  split->Hide();
  EXPECT_TRUE(split->IsHidden());
  split->Show();
  EXPECT_TRUE(right->isVisible());

  auto fresh = std::make_shared<kvSplitPanel>(split, nullptr, gui::Point{0, 0}, gui::Size{50, 50});
  fresh->create();
  EXPECT_EQ(split->SetRightPanel(Value(ObjectPtr(fresh))), right);
  EXPECT_EQ(fresh->currentPos(), right->currentPos());
  EXPECT_EQ(fresh->currentSize(), right->currentSize());
  EXPECT_TRUE(right->isHidden());
  EXPECT_EQ(split->SetRightPanel(Value("no panel")), fresh);
  EXPECT_EQ(split->panel(1), fresh);
}

// WriteData over both panels writes only the changed fields, in their own tables.
TEST_F(Split, WritesTheChangedFieldsOfBothPanels) {
  build();
  show();
  right->Goto(2);
  right->ReadData();
  EXPECT_EQ(shown(*l1), "Anna");
  EXPECT_EQ(shown(*r1), "Bela");
  EXPECT_TRUE(split->WriteData());  // nothing changed
  type(*l2, "Z");
  type(*r1, "A");
  ASSERT_EQ(left->GetChangedCtrl().size(), 1u);
  EXPECT_TRUE(split->WriteData());
  EXPECT_EQ(trimmed(town(1, "CITY")), "ZPécs");
  EXPECT_EQ(trimmed(town(1, "NAME")), "Anna");
  EXPECT_EQ(trimmed(stored(2, "NAME")), "ABela");
  EXPECT_EQ(trimmed(stored(2, "CITY")), "Győr");
  EXPECT_TRUE(left->GetChangedCtrl().empty());
  EXPECT_TRUE(right->GetChangedCtrl().empty());
}

// A failed field gets the focus back, a record another process changed is read again (the
// user's values go), and while another process holds a record nothing is written in either
// panel: a record appended for the other panel in the same pass is deleted again.
TEST_F(Split, WritesNothingWhenAFieldFailsARecordChangedOrALockIsHeld) {
  build();
  show();
  right->Goto(2);
  right->ReadData();
  r2->on.validate = Value::block([](const Args&) { return Value(false); });
  type(*l1, "X");
  type(*r2, "Y");
  l1->setInputFocus();
  settle();
  EXPECT_FALSE(split->WriteData());
  settle();
  EXPECT_TRUE(r2->hasInputFocus());
  EXPECT_EQ(trimmed(town(1, "NAME")), "Anna");
  r2->on.validate = Value();

  otherWrites(2, "CITY", Value("Szeged"));
  answerNextBox();
  EXPECT_FALSE(split->WriteData());
  EXPECT_EQ(shown(*r2), "Szeged");
  EXPECT_EQ(trimmed(town(1, "NAME")), "Anna");

  // The left panel on a new record, the right one's record held by another process.
  left->Goto(0);
  left->ReadData();
  ASSERT_TRUE(left->IsAppendMode());
  type(*l1, "Nora");
  type(*r1, "Q");
  otherHolds(2);
  platform::setVirtualTime(true);
  db::DBSELECTAREA(areaR);
  EXPECT_FALSE(split->WriteData());
  EXPECT_EQ(db::SELECT(), areaR);  // the area selected before
  EXPECT_EQ(trimmed(stored(2, "NAME")), "Bela");
  db::DBSELECTAREA(areaL);
  ASSERT_EQ(db::LASTREC(), 4);
  EXPECT_EQ(trimmed(town(4, "NAME")), "");
  db::DBGOTO(4);
  EXPECT_TRUE(db::DELETED());
}

// Append, undo twice and delete in one panel leave the other panel as it was.
TEST_F(Split, AppendsUndoesAndDeletesInOnePanel) {
  build();
  show();
  right->Goto(1);
  right->ReadData();
  split->AppendData(Value(ObjectPtr(right)));
  EXPECT_TRUE(right->IsAppendMode());
  EXPECT_FALSE(left->IsAppendMode());
  type(*r1, "Dora");
  EXPECT_EQ(right->GetChangeState(), 4);
  right->UndoAll();  // an edited new record stays new
  EXPECT_EQ(right->GetChangeState(), 3);
  EXPECT_TRUE(right->IsAppendMode());
  right->UndoAll();
  EXPECT_FALSE(right->IsAppendMode());
  EXPECT_EQ(shown(*r1), "Anna");
  type(*l1, "X");
  split->UndoAll();  // both panels
  EXPECT_EQ(shown(*l1), "Anna");
  split->AppendData(Value(ObjectPtr(right)));
  type(*r1, "Dora");
  ASSERT_TRUE(split->WriteData());
  EXPECT_EQ(trimmed(stored(4, "NAME")), "Dora");
  EXPECT_FALSE(right->IsAppendMode());
  right->Goto(4);
  right->ReadData();
  ASSERT_TRUE(right->DeleteData());
  EXPECT_EQ(right->Recno(), 3);
  EXPECT_EQ(shown(*l1), "Anna");
  split->AppendData(Value("no panel"));  // nothing
  EXPECT_FALSE(left->IsAppendMode());
}

}  // namespace

namespace {

// The picture: both panels filled, the right one in scroll mode, the bar painted.
TEST_F(Split, Picture) {
  build();
  auto far = std::make_shared<kvSLE>(right->drawingArea(), nullptr, gui::Point{260, 10}, gui::Size{150, 22});
  far->create();
  show();
  right->Goto(2);
  right->ReadData();
  split->Repaint();
  settle();
  ASSERT_TRUE(right->IsScrollMode());
  EXPECT_EQ(split->MoveArea()[4], 210);
  const char* dir = std::getenv("DORVAN_SHOTS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  const std::string path = std::string(dir) + "/split_panels.png";
  EXPECT_TRUE(dlg->widget()->grab().save(QString::fromStdString(path))) << path;
}

}  // namespace
