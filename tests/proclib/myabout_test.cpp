// The library's about box: layout by its texts, the picture, the modal run and its time-out,
// the access methods and the text box of several lines.

#include <cstdlib>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "platform/gui/gui_fixture.h"
#include "proclib/msgbox/myabout.h"

namespace {

namespace gui = platform::gui;
using platform::Value;

// Builds the about box over a 600 by 500 dialog registered as the application window, then checks
// its geometry, property methods, text measuring and modal closing against exact numbers. SetUp
// makes and registers that dialog, made() opens a box over it without a modal run, and
// clientCentre() gives the point the plain box must be centred on. Tests that get a box from
// made() destroy it themselves, while the modal tests queue their closing events first and look at
// the box after Show returns.
class AboutBox : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    app = dialog({600, 500});
    vexa2::GETAPP(app);
  }
  void TearDown() override {
    // Undoes the GETAPP of SetUp before the base class takes the GUI down, so the registration
    // does not outlast the test.
    vexa2::forgetApp();
    Gui::TearDown();
  }
  // The eighth argument, false, turns the modal run off. Left empty, as in the time-out test, the
  // call would return only after the box had closed.
  std::shared_ptr<kerno::MYABOUT> made(const Value& program = Value(""), const Value& bitmap = {}) {
    return kerno::MYABOUTBOX(Value("Névjegy"), program, {}, {}, {}, bitmap, {}, Value(false));
  }
  // The client area's centre in desktop coordinates.
  gui::Point clientCentre() const {
    // The drawing area's position is relative to its dialog, so both positions are added before
    // half the area's size.
    const gui::Point p = app->currentPos(), c = app->drawingArea()->currentPos();
    const gui::Size s = app->drawingArea()->currentSize();
    return {p.x + c.x + s.w / 2, p.y + c.y + s.h / 2};
  }
  std::shared_ptr<gui::VygDialog> app;
};

TEST_F(AboutBox, EmptyTextsGiveTheSmallBoxCentred) {
  auto box = made();
  ASSERT_EQ(box->Status(), 1);
  EXPECT_FALSE(box->isVisible());  // not modal: the caller shows it
  EXPECT_EQ(box->getTitle(), "Névjegy");
  EXPECT_EQ(box->columnWidth(), 216);
  EXPECT_EQ(box->currentSize(), (gui::Size{250, 280}));
  EXPECT_EQ(box->pbCancel->currentPos(), (gui::Point{86, 12}));
  EXPECT_EQ(box->pbCancel->caption(), "Ok");
  EXPECT_EQ(box->oProg->currentSize(), (gui::Size{216, 24}));
  EXPECT_EQ(box->oLine->type, 16);
  EXPECT_FALSE(box->oFrame);
  const gui::Point c = clientCentre(), p = box->currentPos();
  // 125 and 140 are half of the 250 by 280 box; one pixel of tolerance leaves room for rounding.
  EXPECT_NEAR(p.x + 125, c.x, 1);
  EXPECT_NEAR(p.y + 140, c.y, 1);
  EXPECT_EQ(box->oProg->fontCompoundName(), "12.Arial Bold");
  box->Destroy();
}

TEST_F(AboutBox, TheWidestTextWidensTheColumn) {
  const std::string name(40, 'W');
  auto box = made(Value(name));
  auto ps = box->drawingArea()->lockPS();
  ASSERT_TRUE(ps);
  ps->setFont("12.Arial Bold");
  const auto tb = ps->queryTextBox(name);
  box->drawingArea()->unlockPS(ps);
  // Corners 0 and 2 of the text box lie opposite each other, so their x difference is the text's
  // width. The column is that width rounded up plus 2: 300.4 would give 303.
  const double column = std::ceil(tb[2].x - tb[0].x) + 2;
  // 216 is the width with empty texts; a narrower name would not show any widening.
  ASSERT_GT(column, 216);
  EXPECT_EQ(box->columnWidth(), column);
  // The 34 pixels beside the column stay fixed, so a column of 303 makes a box 337 wide.
  EXPECT_EQ(box->currentSize().w, 250 + column - 216);
  for (const auto& s : {box->oProg, box->oVersion, box->oCRight, box->oMisc}) EXPECT_EQ(s->currentSize().w, column);
  EXPECT_EQ(box->pbCancel->currentPos(), (gui::Point{86, 12}));
  box->Destroy();
}

TEST_F(AboutBox, ThePictureStandsAtTheLeft) {
  const gui::Point plain = made()->currentPos();
  auto box = made(Value(""), Value(2004));
  ASSERT_TRUE(box->oFrame);
  EXPECT_EQ(box->currentSize(), (gui::Size{466, 280}));
  // The box grows by 216 but moves left by 106, so its centre lies 2 pixels to the right of the
  // plain box's.
  EXPECT_EQ(box->currentPos().x, plain.x - 106);
  EXPECT_EQ(box->oProg->currentPos(), (gui::Point{228, 204}));
  EXPECT_EQ(box->pbCancel->currentPos(), (gui::Point{298, 12}));
  EXPECT_EQ(box->oFrame->currentPos(), (gui::Point{12, 18}));
  EXPECT_EQ(box->oFrame->currentSize(), (gui::Size{204, 210}));
  EXPECT_EQ(box->oCanvas->currentSize(), (gui::Size{200, 206}));
  EXPECT_FALSE(box->oBitmap->isEmpty());
  box->Destroy();
  // A picture the program does not hold: the canvas stays pale grey, nothing fails.
  auto none = made(Value(""), Value(99999));
  EXPECT_TRUE(none->oBitmap->isEmpty());
  none->Destroy();
}

TEST_F(AboutBox, PictureTargets) {
  struct Case {
    gui::Size picture;
    bool autoScale;
    std::array<double, 4> target;
  };
  // Targets are two corners, the second one inclusive. Unscaled, the 50 by 40 picture starts at
  // (200 - 50) / 2 = 75 and (206 - 40) / 2 = 83 and ends at 124 and 122. Scaled, the wide picture
  // spans the canvas's width and the tall one its height.
  const Case cases[] = {{{400, 100}, true, {1, 78.25, 198, 126.75}},
                        {{100, 200}, true, {49, 1, 150, 204}},
                        {{100, 100}, true, {1, 1, 204, 204}},  // cut by the canvas's right edge
                        {{50, 40}, false, {75, 83, 124, 122}}};
  // The doubles are compared exactly, which works because quarters such as 78.25 have an exact
  // binary form.
  for (const auto& c : cases) EXPECT_EQ(kerno::aboutPictureTarget({200, 206}, c.picture, c.autoScale), c.target);
}

TEST_F(AboutBox, AccessMethodsAnswerTheValueBefore) {
  kerno::MYABOUT box;
  EXPECT_EQ(box.Program(Value("X")).text(), "");
  EXPECT_EQ(box.Program().text(), "X");
  EXPECT_EQ(box.Program(Value(5)).text(), "X");  // a number changes nothing
  EXPECT_EQ(box.Program().text(), "X");
  // Each call answers the value held before it, so the 7 set here is seen only in the next line's
  // answer.
  EXPECT_EQ(box.Bitmap(Value(7)).num(), 0);
  EXPECT_EQ(box.Bitmap(Value("7")).num(), 7);
  EXPECT_TRUE(box.AsModal(Value(false)).logical());
  EXPECT_FALSE(box.AsModal(Value(1)).logical());
  EXPECT_FALSE(box.WantToClose().logical());
  EXPECT_TRUE(box.AutoScale().logical());
}

TEST_F(AboutBox, TextBoxOfSeveralLines) {
  auto box = made();
  auto ps = box->drawingArea()->lockPS();
  ASSERT_TRUE(ps);
  const auto width = [](const std::array<gui::Point, 5>& b) { return b[2].x - b[0].x; };
  EXPECT_EQ(kerno::MSQUERYTEXTBOX(ps, ""), ps->queryTextBox(""));
  EXPECT_EQ(kerno::MSQUERYTEXTBOX(ps, "ab"), ps->queryTextBox("ab"));
  // The widest line decides, and the empty line between the two carriage returns adds no width.
  EXPECT_EQ(width(kerno::MSQUERYTEXTBOX(ps, "ab\r\rcdef")), width(ps->queryTextBox("cdef")));
  EXPECT_EQ(width(kerno::MSQUERYTEXTBOX(ps, "wide line\rx")), width(ps->queryTextBox("wide line")));
  // A closing carriage return adds no empty line: the box of "cdef" kept from {0, 0}.
  auto kept = ps->queryTextBox("cdef");
  // Measuring several lines starts from {0, 0}, so negative corners are lost. Text without a
  // carriage return keeps them, as the plain comparisons above show.
  for (auto& p : kept) p = {std::max(p.x, 0.0), std::max(p.y, 0.0)};
  EXPECT_EQ(kerno::MSQUERYTEXTBOX(ps, "cdef\r"), kept);
  for (const auto& p : kerno::MSQUERYTEXTBOX(ps, "a\rb")) {
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
  }
  box->drawingArea()->unlockPS(ps);
  box->Destroy();
}

TEST_F(AboutBox, ModalRunEndsOnOkKeysAndTimeOut) {
  // Enter and Esc on the Ok button close; another key does not.
  for (int key : {13, 27}) {
    auto box = std::make_shared<kerno::MYABOUT>();
    box->Create();
    // Both keys are queued before Show, because a modal Show returns only once the box has closed
    // and nothing could be posted after it.
    gui::PostAppEvent(gui::ev::Keyboard, Value(65), {}, box->pbCancel);
    gui::PostAppEvent(gui::ev::Keyboard, Value(key), {}, box->pbCancel);
    box->Show();
    // Status is 1 while a box is alive, so any other value shows that the modal run has ended it.
    EXPECT_NE(box->Status(), 1) << key;
    EXPECT_TRUE(box->WantToClose().logical());
  }
  // The window's close command.
  auto closed = std::make_shared<kerno::MYABOUT>();
  closed->Create();
  // The target is the box itself, not its button as with the keys.
  gui::PostAppEvent(gui::ev::Close, {}, {}, closed);
  closed->Show();
  EXPECT_NE(closed->Status(), 1);
  // A negative time-out closes after the first wait; the other windows work again.
  auto box = kerno::MYABOUTBOX(Value("Névjegy"), Value("DorvanW"), {}, {}, {}, {}, {}, {}, Value(-1));
  EXPECT_NE(box->Status(), 1);
  EXPECT_TRUE(app->isEnabled());
}

// The box as a user sees it; DORVAN_SHOTS names the folder for the picture.
TEST_F(AboutBox, DemoPicture) {
  auto box = kerno::MYABOUTBOX(Value("Névjegy"), Value("DorvanW"), Value("Verzió: 20 (2026.12.17)"),
                               Value("Copyright (c) Dorvan Kft.\r1998-2026"),
                               Value("Étkezési díjak nyilvántartása\rLicenc: Példa Önkormányzat"), Value(2004), {},
                               Value(false));
  EXPECT_EQ(box->oCRight->caption(), "Copyright (c) Dorvan Kft.\n1998-2026");  // a line a carriage return
  box->Show();
  // Pending events must run first so that the box is painted before it is grabbed.
  gui::harness::runUntilIdle();
  // Without the variable no picture is written, and the test still checks the caption and shows
  // the box.
  if (const char* dir = std::getenv("DORVAN_SHOTS")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(gui::harness::saveGrab(*box, std::string(dir) + "/myabout.png"));
  }
  box->Destroy();
}

}  // namespace
