// Character-mode windows: opening at a placement code as the application window, closing
// back to the window before, cell-to-pixel conversions and hit tests; their push buttons
// with borrowed keys, and button groups laid out as a matrix over a band of the window.

#include <gtest/gtest.h>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/kvcrt.h"
#include "classlib/appwin/kvcrtbuttongroup.h"
#include "classlib/appwin/kvcrtpushbutton.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/keys.h"

using namespace vexa2;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {

// Keeps the global application state apart between tests and supplies an event pump and a standard
// window.
class Crt : public Gui {
 protected:
  // The application object and the application window are global. Both are let go before the base
  // class takes the GUI down, so that the next test starts without them.
  void TearDown() override {
    forgetApp();
    gui::SetAppWindow(nullptr);
    Gui::TearDown();
  }
  // Takes the waiting events, running the bound blocks, and dispatches what comes out.
  static void pump() {
    // Code 0 means nothing is waiting and ends the loop early. The limit of 20 rounds keeps a
    // queue that refills itself from hanging the test.
    for (int i = 0; i < 20; ++i) {
      Value mp1, mp2;
      ObjectPtr target;
      const int code = gui::AppEvent(mp1, mp2, target, 2);
      if (code == 0) break;
      gui::dispatchEvent(code, mp1, mp2, target);
    }
  }
  // The last argument leaves the window not modal. The previous window is dropped, as the callers
  // don't close back to it.
  std::shared_ptr<kvCrt> window(int rows = 25, int cols = 80) {
    gui::WindowPtr prev;
    return OPENCRT(Value("Teszt"), &prev, Value(), Value(rows), Value(cols), Value(), Value(false));
  }
};

TEST_F(Crt, PlacementCodesOnTheDesktopAndOnTheApplicationWindow) {
  // Other shapes scale from the size for 25 by 80: 100 x 648 / 80 = 810 and 30 x 377 / 25 = 452.4.
  // That rule would give 648.44 for 43 rows, so 629 is a figure of its own.
  EXPECT_EQ(crtExpectedSize(25, 80), (gui::Size{648, 377}));
  EXPECT_EQ(crtExpectedSize(43, 80), (gui::Size{648, 629}));
  EXPECT_NEAR(crtExpectedSize(30, 100).w, 810, 1e-9);
  EXPECT_NEAR(crtExpectedSize(30, 100).h, 452.4, 1e-9);
  const gui::Size w{648, 377}, s{1000, 800};
  const gui::Point o{100, 50};
  const double b = 4;
  struct Case {
    int code;
    gui::Point pos;
  };
  // Traced for code 0: (1000 - 648) / 2 = 176 and (800 - 377) / 2 = 211.5, cut to 211, then the
  // origin 100, 50 is added. Code 1 stands at y 50 + 800 - 377 = 473, and code 6 adds the 4 of b
  // to both coordinates. The codes 12 and -1 give 0, 0 without the origin.
  const std::vector<Case> cases = {
      {0, {176 + 100, 211 + 50}}, {5, {276, 261}},       {1, {100, 473}},  {6, {104, 477}},
      {2, {100, 50}},             {7, {104, 54}},        {3, {452, 473}},  {8, {452, 473}},
      {4, {452, 50}},             {9, {452, 54}},        {12, {0, 0}},     {-1, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(crtPlacement(c.code, w, s, o, b), c.pos) << c.code;
}

TEST_F(Crt, OpensAsTheApplicationWindowAndClosesBackToThePreviousOne) {
  auto before = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{300, 200});
  before->create();
  gui::SetAppWindow(before);
  gui::WindowPtr prev;
  // With only the previous window asked for, the defaults apply: 25 by 80, modal, no caption,
  // centred on the desktop.
  auto crt = OPENCRT(Value(), &prev);
  ASSERT_TRUE(crt);
  EXPECT_EQ(prev, before);
  EXPECT_EQ(gui::SetAppWindow(), crt);
  EXPECT_EQ(crt->Rows(), 25);
  EXPECT_EQ(crt->Cols(), 80);
  EXPECT_EQ(crt->GetModalState(), 2);
  EXPECT_FALSE(before->isEnabled());
  EXPECT_FALSE(crt->closeAble || crt->minMax || crt->sysMenu);
  EXPECT_EQ(crt->caption(), "");
  const gui::Size desk = gui::AppDesktop()->currentSize();
  EXPECT_EQ(crt->currentPos(),
            gui::keepOnScreen({std::trunc((desk.w - 648) / 2), std::trunc((desk.h - 377) / 2)}, {648, 377}));
  CLOSECRT(before, before);  // no character-mode window: nothing
  EXPECT_EQ(gui::SetAppWindow(), crt);
  // Closing has to undo everything opening did: the window goes, the previous one is enabled again
  // and becomes the application window.
  CLOSECRT(crt, prev);
  EXPECT_NE(crt->Status(), 1);
  EXPECT_TRUE(before->isEnabled());
  EXPECT_EQ(gui::SetAppWindow(), before);

  // An auto-modal window makes a modal previous window modeless when it closes.
  for (const bool autoModal : {true, false}) {
    gui::WindowPtr p1, p2;
    auto outer = OPENCRT(Value("a"), &p1);
    auto inner = OPENCRT(Value("b"), &p2, Value(5), Value(), Value(), Value(autoModal));
    EXPECT_EQ(p2, outer);
    EXPECT_EQ(inner->lAutoModal, autoModal);
    CLOSECRT(inner, p2);
    EXPECT_EQ(outer->GetModalState(), autoModal ? 1 : 2) << autoModal;
    CLOSECRT(outer, p1);
  }
  // Not modal: never auto-modal.
  gui::WindowPtr p3;
  // The sixth argument asks for auto-modal and the seventh says not modal; the seventh wins, so
  // closing this window can't touch the state of another.
  auto free = OPENCRT(Value("c"), &p3, Value(2), Value(10), Value(40), Value(true), Value(false));
  EXPECT_FALSE(free->lAutoModal);
  EXPECT_EQ(free->GetModalState(), 1);
  CLOSECRT(free, p3);
  before->destroy();
}

TEST_F(Crt, CellsToPixelsAndHitTests) {
  auto crt = window();
  EXPECT_EQ(crt->currentSize().w, 640);
  // 640 pixels over 80 columns make 8 a column, so column 10 starts at 80.
  EXPECT_EQ(COL2X(*crt, 10), 80);
  EXPECT_EQ(COL2X(*crt, 0), 0);
  // A row is a 25th of the height, and the product is cut to whole pixels only at the end.
  EXPECT_EQ(ROW2X(*crt, 2), int(2 * crt->currentSize().h / 25));

  auto control = std::make_shared<gui::VygStatic>(nullptr, nullptr, gui::Point{10, 20}, gui::Size{100, 30});
  // All edges belong to the control: 10 + 100 = 110 and 20 + 30 = 50 are still inside, 111 and 51
  // are not.
  EXPECT_TRUE(MOUSEINXBP(*control, Value::array({110, 50})));
  EXPECT_TRUE(MOUSEINXBP(*control, Value::array({10, 20})));
  EXPECT_FALSE(MOUSEINXBP(*control, Value::array({111, 50})));
  EXPECT_FALSE(MOUSEINXBP(*control, Value::array({50, 51})));
  // Top, left, bottom and right in cells, while the mouse comes as row and column. Both corners
  // count as inside.
  const Value view = Value::array({2, 1, 20, 78});
  EXPECT_TRUE(MOUSEINTB(view, Value::array({2, 1})));
  EXPECT_TRUE(MOUSEINTB(view, Value::array({20, 78})));
  EXPECT_FALSE(MOUSEINTB(view, Value::array({21, 5})));

  // The get list is shown again from its variables, with the cursor back to normal.
  std::string name = "Kovács";
  // One block reads and writes the variable: a text argument is stored, and the current text is
  // always the answer.
  auto get = crt->addGet(3, 5, Value::block([&](const Args& a) {
    if (a.count() && a[0].isText()) name = a[0].text();
    return Value(name);
  }));
  name = "Szabó";
  gui::SetAppWindow(crt);
  // Set to something else than 1, so that the check below shows the refresh putting it back.
  crt->cursorShape = 0;
  GETREFRESH({get});
  // The text is UTF-8: "Szabó" takes six bytes and the blank over the old sixth letter one more,
  // hence seven.
  EXPECT_EQ(crt->screenRow(3).substr(5, 7), "Szabó ");  // the old last letter is cleared
  EXPECT_EQ(crt->cursorShape, 1);

  gui::VygBrowse browse(crt);
  BUILDBROWSE(browse, "NINCS");
  for (const auto* b : {&browse.skipBlock, &browse.goTopBlock, &browse.goBottomBlock, &browse.phyPosBlock,
                        &browse.posBlock, &browse.goPosBlock, &browse.lastPosBlock, &browse.firstPosBlock})
    EXPECT_TRUE(b->isBlock());
  // The fallback 0 differs from the expected 1, so an answer that is no number fails too.
  EXPECT_EQ(browse.firstPosBlock.eval(Args{}).numOr(0), 1);
}

TEST_F(Crt, PushButtonsTakeTheirHotKeyAndBorrowedCodesForTheirLifetime) {
  struct Case {
    const char* caption;
    Value key;
  };
  // The key is 327680 plus the character code of the capital letter after the mark: O is 79, so
  // 327759. A ~ is preferred to an earlier &, a caption without a mark has no key, and a mark at
  // the very end adds nothing to the base.
  const std::vector<Case> cases = {
      {"~Ok", Value(327759)}, {"&Cancel ~Now", Value(327758)}, {"e&xit", Value(327745 + 23)},
      {"Save", Value()},      {"Ok~", Value(327680)},
  };
  auto crt = window();
  for (const auto& c : cases) {
    auto b = CRTBUTTON(crt, Value(c.caption), Value());
    EXPECT_EQ(b->Hotkey().isNil(), c.key.isNil()) << c.caption;
    if (c.key.isNumber()) {
      EXPECT_EQ(b->Hotkey().numOr(0), c.key.num()) << c.caption;
      EXPECT_EQ(b->Events().front(), int(c.key.num()));
    }
    // Gives the key codes back before the next button asks for its own.
    b->destroy();
  }

  // Places and sizes in rows and columns.
  gui::Point pos;
  gui::Size size;
  // A column is 640 / 80 = 8 pixels and a row 400 / 25 = 16, so x is 20 x 8 = 160, the width 12 x
  // 8 = 96, and y, counted from the bottom, 400 - 10 x 16 = 240.
  crtButtonRect({25, 80, 640, 400, 8, 14}, 10, 20, 12, 1, pos, size);
  EXPECT_EQ(pos, (gui::Point{160, 240}));
  EXPECT_EQ(size, (gui::Size{96, 16}));
  crtButtonRect({25, 80, 640, 400, 8, 16}, 10, 20, 12, 1, pos, size);
  EXPECT_EQ(size.h, 20);
  // Without a place of its own the button starts hidden in the left corner, half a row up, until
  // something moves and shows it.
  auto ok = CRTBUTTON(crt, Value("~Ok"), Value());
  EXPECT_FALSE(ok->isVisible());
  const double rh = crt->YSize() / 25.0;
  EXPECT_EQ(ok->currentPos(), (gui::Point{0, std::trunc(0.5 * rh)}));
  EXPECT_EQ(ok->currentSize().w, 3 * crt->fontWidth);
  ok->destroy();

  // F1 carried a block: the button takes it and gives it back; a free code is left free.
  int helped = 0, pressed = 0;
  const int free = gui::key::F1 + 5;
  gui::SetAppEvent(gui::key::F1, Value::block([&](const Args&) {
    ++helped;
    return Value();
  }));
  auto button = CRTPUSHBUTTON(crt, Value(10), Value(20), Value(12), Value(1), Value("~Mentés"),
                              Value::block([&](const Args&) {
                                ++pressed;
                                return Value();
                              }),
                              Value::array({gui::key::F1, free}));
  EXPECT_TRUE(button->isVisible());
  // The button's own key comes first, here M with 327757, then the borrowed codes in the order
  // given.
  EXPECT_EQ(button->Events(), (std::vector<int>{327757, gui::key::F1, free}));
  for (const int key : {gui::key::F1, free, 327757}) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(key), {}, crt);
    pump();
  }
  EXPECT_EQ(pressed, 3);
  // While the button lives, F1 runs its block and not the earlier one.
  EXPECT_EQ(helped, 0);
  button->destroy();
  EXPECT_TRUE(gui::SetAppEvent(free).isNil());
  EXPECT_TRUE(gui::SetAppEvent(327757).isNil());
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::F1), {}, crt);
  pump();
  EXPECT_EQ(helped, 1);
  EXPECT_EQ(pressed, 3);
  // The binding is application-wide and its block refers to local variables of this test, so it
  // has to go before they do.
  gui::SetAppEvent(gui::key::F1, Value());
}

class ButtonGroup : public Crt {
 protected:
  // A fixed width makes the cell arithmetic of the tests predictable; without one the button keeps
  // the size it got from its caption.
  std::shared_ptr<kvCrtPushButton> button(const char* caption, double width = 0) {
    auto b = CRTBUTTON(crt, Value(caption), Value());
    if (width > 0) b->setSize({width, b->currentSize().h});
    return b;
  }
  void SetUp() override {
    // The base class must set up the GUI before a window can be opened in it.
    Crt::SetUp();
    crt = window();
  }
  std::shared_ptr<kvCrt> crt;
};

TEST_F(ButtonGroup, TheDefaultBandCoversTheTwoBottomRowsCentred) {
  // A group needs a character-mode window as its parent; for the desktop no group is made.
  EXPECT_EQ(CRTBUTTONGROUP(gui::AppDesktop()), nullptr);
  auto g = CRTBUTTONGROUP(crt);
  ASSERT_TRUE(g);
  // The default band is 75 columns wide and two rows high, centred at the bottom, and a row
  // without a setting of its own spans the whole of it.
  const double width = COL2X(*crt, 75);
  EXPECT_EQ(g->BandSize(), (gui::Size{width, double(ROW2X(*crt, 2))}));
  EXPECT_EQ(g->BandPos(), (gui::Point{(crt->XSize() - width) / 2, 0}));
  EXPECT_EQ(g->RowArea(1), (std::pair<double, double>{(crt->XSize() - width) / 2, width}));
  g->SetRowMatrix(1, Value(10), Value(30));
  EXPECT_EQ(g->RowArea(1), (std::pair<double, double>{double(COL2X(*crt, 10)), double(COL2X(*crt, 19))}));
}

TEST_F(ButtonGroup, CellsAreSpreadOverTheRowAndButtonsPlacedByTheirCode) {
  // Size and place are in pixels, the matrix is columns by rows, and a cell is named by column
  // first.
  kvCrtButtonGroup g(crt, Value::array({300, 40}), Value::array({30, 0}), Value::array({3, 1}));
  auto a = button("~Egy", 60), b = button("~Két"), c = button("~Hár");
  // Code 2 puts a button at the right edge of its cell, code 3 in the middle.
  g.SetButton(Value::array({1, 1}), a).SetButton(Value::array({2, 1}), b, Value(2)).SetButton(Value::array({3, 1}), c, Value(3));
  g.SetButton(Value::array({4, 1}), button("~Kívül"));  // outside the matrix: nothing
  // Read before Show, which places and resizes the buttons.
  const double own = b->currentSize().w;
  EXPECT_EQ(g.Status(), 0);
  g.Show();
  EXPECT_EQ(g.Status(), 1);
  // Gap (300 - 3 x 60) / 2 = 60: cells at 30, 150 and 270, each 0.8 of the 40-pixel row.
  EXPECT_EQ(a->currentPos(), (gui::Point{30, 0}));
  EXPECT_EQ(a->currentSize(), (gui::Size{60, 32}));
  EXPECT_EQ(b->currentPos().x, 150 + 60 - own);
  EXPECT_EQ(b->currentSize(), (gui::Size{own, 32}));
  EXPECT_EQ(c->currentPos().x, 270 + (60 - c->currentSize().w) / 2);
  EXPECT_TRUE(a->isVisible() && b->isVisible() && c->isVisible());

  // Packed from the left (type 0): the button of column 3 takes the second cell.
  kvCrtButtonGroup packed(crt, Value::array({300, 0}), Value::array({30, 0}), Value::array({3, 2}), Value(0));
  auto p1 = button("~A", 60), p3 = button("~C", 60);
  packed.SetButton(Value::array({1, 2}), p1).SetButton(Value::array({3, 2}), p3);
  packed.Show();
  // The spacing is still worked out for three columns, so the second cell starts at 30 + 60 + 60 =
  // 150. Row 2 of two lies at y 0: rows count downwards, pixels upwards.
  EXPECT_EQ(p3->currentPos(), (gui::Point{150, 0}));
  EXPECT_EQ(p3->currentSize().h, 32);  // no height: 40 pixels a row
}

TEST_F(ButtonGroup, HidingRemembersWhatShowingRestores) {
  kvCrtButtonGroup g(crt, Value::array({300, 40}), Value::array({30, 0}), Value::array({3, 1}));
  auto a = button("~Egy"), b = button("~Két"), c = button("~Hár");
  g.SetButton(Value::array({1, 1}), a).SetButton(Value::array({2, 1}), b).SetButton(Value::array({3, 1}), c);
  g.Show();
  // Sets up three different states before the whole group is hidden: the first button plain, the
  // second hidden, the third disabled.
  g.Hide(Value::array({2, 1}));
  g.Disable(Value::array({3, 1}));
  g.Hide();
  EXPECT_FALSE(a->isVisible() || a->isEnabled());
  // On a hidden group these calls change only the remembered state; the last one counts.
  g.Enable(Value::array({1, 1}));
  g.Disable(Value::array({1, 1}));  // while hidden: shown disabled next time
  g.Show();
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(b->isVisible());  // it was hidden: it stays so, and disabled now
  EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(c->isVisible());
  EXPECT_FALSE(c->isEnabled());
  // Naming a cell shows that button even though it was left out when the group came back.
  g.Show(Value::array({2, 1}));
  EXPECT_TRUE(b->isVisible());

  // NIL as the button clears and destroys the cell; with NIL as the cell too, every one.
  g.SetButton(Value::array({1, 1}), nullptr);
  EXPECT_EQ(g.GetButton(Value::array({1, 1})), nullptr);
  // The test's own pointer keeps the object alive after the cell is cleared, so its status can
  // still be asked.
  EXPECT_NE(a->Status(), 1);
  g.SetButton(Value(), nullptr);
  EXPECT_EQ(g.GetButton(Value::array({2, 1})), nullptr);
  EXPECT_NE(c->Status(), 1);
  // Emptying all cells doesn't end the group; it still counts as shown.
  EXPECT_EQ(g.Status(), 1);
}

}  // namespace
