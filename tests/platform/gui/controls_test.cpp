#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>

#include "gui_fixture.h"
#include "platform/gui/dataref.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/presparam.h"

using namespace platform;
using namespace platform::gui;

// Marked ranges of a multi-line field count in the program's text, where a line end is
// CR LF; cut, paste and delete work on them, and undo returns to what setData put in.
TEST_F(Gui, MleMarksInTheProgramsTextAndEditsTheMarkedPart) {
  auto d = dialog();
  auto m = child<VygMLE>(d->drawingArea(), {10, 10}, {200, 100});
  m->create();
  m->setData("abc\r\ndef\r\nghi");
  EXPECT_EQ(m->UndoBuffer(), "abc\r\ndef\r\nghi");

  // "def" starts at character 6 (a, b, c, CR, LF).
  ASSERT_TRUE(m->setMarked(6, 9));
  EXPECT_EQ(m->queryMarked(), (std::pair{6, 9}));
  EXPECT_EQ(static_cast<QPlainTextEdit*>(m->widget())->textCursor().selectedText().toStdString(), "def");
  // The anchor stays first when marking backwards, across a line end.
  m->setMarked(9, 3);
  EXPECT_EQ(m->queryMarked(), (std::pair{9, 3}));

  m->setMarked(6, 9);
  EXPECT_TRUE(m->cutMarked());
  EXPECT_EQ(m->editBuffer(), "abc\r\n\r\nghi");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "def");
  m->setMarked(1, 1);
  EXPECT_TRUE(m->pasteMarked());
  EXPECT_EQ(m->editBuffer(), "defabc\r\n\r\nghi");
  m->setMarked(4, 9);  // "abc" and the first line end
  EXPECT_TRUE(m->deleteMarked());
  EXPECT_EQ(m->editBuffer(), "def\r\nghi");
  EXPECT_FALSE(m->deleteMarked());  // nothing marked now
  EXPECT_EQ(m->UndoBuffer(), "abc\r\ndef\r\nghi");

  // A read-only field keeps its text.
  m->setEditable(false);
  m->setMarked(1, 4);
  EXPECT_FALSE(m->deleteMarked());
  EXPECT_FALSE(m->cutMarked());
  EXPECT_EQ(m->editBuffer(), "def\r\nghi");
}

// SetFirstChar scrolls a long entry so that the character is the leftmost one shown.
// A picture standing on the desktop by itself (the splash) gets no frame from a window
// manager, and so no title bar showing its resource number.
namespace {
// The program's splash: its picture standing on the desktop by itself.
std::shared_ptr<VygStatic> splashPicture(Size size) {
  auto pic = std::make_shared<VygStatic>(AppDesktop(), nullptr, Point{100, 100}, size);
  pic->type = 5;
  pic->setCaption(2004);
  pic->create();
  pic->show();
  return pic;
}
}  // namespace

TEST_F(Gui, APictureOnTheDesktopIsAWindowWithoutAFrame) {
  auto pic = splashPicture({200, 100});
  QWidget* w = pic->widget();
  ASSERT_TRUE(w && w->isWindow());
  EXPECT_EQ(w->windowType(), Qt::SplashScreen);
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  pic->destroy();
}

// While a box holds the program (a wait's box at the start, say), the splash picture stays on
// the screen beneath it and is drawn there, taking no input; it takes it again once the box
// is answered, also when a box was asked from the box.
TEST_F(Gui, TheSplashStaysDrawnBeneathABoxAndTakesNoInputMeanwhile) {
  auto pic = splashPicture({400, 300});
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++count;
      return false;
    }
  } paints;
  pic->widget()->installEventFilter(&paints);
  const auto drawnNow = [&] {
    paints.count = 0;
    pic->widget()->update();
    for (int i = 0; i < 20 && paints.count == 0; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return paints.count > 0;
  };
  auto outer = dialog({200, 100});
  outer->setModalState(2);
  outer->show();
  EXPECT_TRUE(pic->widget()->isVisible()) << "the picture went from beneath the box";
  EXPECT_TRUE(drawnNow()) << "the picture is not drawn while the box stands";
  EXPECT_FALSE(pic->widget()->isEnabled()) << "the picture takes input while the box holds the program";
  auto inner = dialog({150, 80});
  inner->setModalState(2);
  inner->show();
  inner->setModalState(1);
  inner->destroy();
  EXPECT_TRUE(pic->widget()->isVisible());
  EXPECT_FALSE(pic->widget()->isEnabled()) << "the outer box still holds the program";
  outer->setModalState(1);
  EXPECT_TRUE(pic->widget()->isVisible());
  EXPECT_TRUE(pic->widget()->isEnabled());
  outer->destroy();
  pic->widget()->removeEventFilter(&paints);
  pic->destroy();
}

TEST_F(Gui, SleScrollsToTheFirstCharacterAsked) {
  auto d = dialog();
  auto e = child<VygSLE>(d->drawingArea(), {10, 10}, {60, 22});
  e->bufferLength = 200;
  e->create();
  std::string text;
  for (int i = 0; i < 60; ++i) text += char('a' + i % 26);
  e->setData(text);
  auto* le = static_cast<QLineEdit*>(e->widget());
  auto leftmost = [&] { return le->cursorPositionAt(QPoint(le->contentsRect().left() + 4, le->height() / 2)); };
  ASSERT_TRUE(e->SetFirstChar(40));
  EXPECT_NEAR(leftmost(), 39, 1);
  ASSERT_TRUE(e->SetFirstChar(1));
  EXPECT_EQ(leftmost(), 0);
  EXPECT_EQ(e->editBuffer(), text);  // scrolling changes nothing of the text
}

// Setting controls share one base; a setting group answers its first selected item in
// creation order, and its radio buttons form a group of their own.
TEST_F(Gui, SettingGroupAnswersItsSelectedItem) {
  auto d = dialog();
  auto g = child<VygSettingGroup>(d->drawingArea(), {10, 10}, {200, 120}, "Fizetés");
  g->create();
  auto r1 = child<VygRadioButton>(g, {10, 10}, {100, 20}, "készpénz");
  auto r2 = child<VygRadioButton>(g, {10, 40}, {100, 20}, "átutalás");
  auto outside = child<VygRadioButton>(d->drawingArea(), {250, 10}, {100, 20}, "más");
  for (auto& r : {r1, r2, outside}) r->create();
  EXPECT_TRUE(g->isDerivedFrom("VygStatic"));
  for (const WindowPtr& w : {WindowPtr(r1), WindowPtr(child<VygCheckBox>(g, {}, {})), WindowPtr(child<Vyg3State>(g, {}, {}))})
    EXPECT_TRUE(w->isDerivedFrom("VygSetting")) << w->className();
  EXPECT_FALSE(r1->isDerivedFrom("VygCheckBox"));

  EXPECT_EQ(g->getSelectedItem(), nullptr);
  outside->setData(true);
  r2->setData(true);
  EXPECT_EQ(g->getSelectedItem(), r2);
  harness::click(*r1, {5, 10});
  harness::runUntilIdle();
  EXPECT_EQ(g->getSelectedItem(), r1);
  EXPECT_EQ(r2->getData().logical(), false);
  EXPECT_EQ(outside->getData().logical(), true);  // another group
}

// The list part of a drop-down combo box is what its given height leaves below the entry;
// a spin button's entry takes at most bufferLength digits and marks like an entry field.
TEST_F(Gui, ComboListHeightAndSpinEntry) {
  auto d = dialog();
  auto c = child<VygComboBox>(d->drawingArea(), {10, 100}, {150, 140});
  c->create();
  EXPECT_EQ(c->getItemsHeight(), 140 - c->widget()->height());
  EXPECT_EQ(c->getItemsHeight() + c->SleSize().h, 140);

  auto s = child<VygSpinButton>(d->drawingArea(), {200, 10}, {80, 22});
  s->bufferLength = 3;
  s->create();
  s->SetNumLimits(0, 99999);
  s->setData(12345);
  auto* le = s->widget()->findChild<QLineEdit*>();
  ASSERT_TRUE(le);
  EXPECT_EQ(le->maxLength(), 3);
  EXPECT_TRUE(s->setMarked(2, 4));
  EXPECT_EQ(le->selectionStart(), 1);
  EXPECT_EQ(le->selectionLength(), 2);
}

// A spin field the user may not type into still steps: by Up and Down, and by a click on
// its arrows; a typed digit changes nothing.
TEST_F(Gui, ASpinFieldWithoutTypingStepsByItsArrowsAndKeys) {
  auto d = dialog();
  auto s = child<VygSpinButton>(d->drawingArea(), {200, 10}, {80, 22});
  s->editable = false;
  s->bufferLength = 4;
  s->create();
  s->SetNumLimits(2004, 2027);
  s->setData(2026);
  s->setInputFocus();
  harness::runUntilIdle();
  std::vector<int> steps;
  s->on.up = [&](const Args&) {
    steps.push_back(1);
    return Value();
  };
  s->on.down = [&](const Args&) {
    steps.push_back(-1);
    return Value();
  };
  harness::sendQtKey(Qt::Key_Up);
  harness::runUntilIdle();
  EXPECT_EQ(s->getData(), 2027);
  harness::sendQtKey(Qt::Key_Up);  // the upper limit holds
  harness::runUntilIdle();
  EXPECT_EQ(s->getData(), 2027);
  harness::sendQtKey('5', 0, "5");
  harness::runUntilIdle();
  EXPECT_EQ(s->getData(), 2027);
  harness::sendQtKey(Qt::Key_Down);
  harness::runUntilIdle();
  EXPECT_EQ(s->getData(), 2026);
  // The lower arrow sits at the bottom of the field's right end.
  harness::click(*s, {74, 4});
  harness::runUntilIdle();
  EXPECT_EQ(s->getData(), 2025);
  EXPECT_EQ(steps, (std::vector<int>{1, -1, -1}));
}

// With event mask 3 switched off, keys passed on by the program no longer edit the field.
TEST_F(Gui, EventMaskThreeStopsTheWidgetsOwnKeyProcessing) {
  auto d = dialog();
  auto e = child<VygSLE>(d->drawingArea(), {10, 10}, {100, 22});
  e->create();
  SetAppFocus(e);
  harness::runUntilIdle();
  harness::sendQtKey(Qt::Key_A, 0, "a");
  harness::runUntilIdle();
  EXPECT_EQ(e->editBuffer(), "a");
  EXPECT_FALSE(e->SetEventMask(1, false));
  EXPECT_TRUE(e->SetEventMask(3, false));
  int seen = 0;
  e->on.keyboard = [&](const Args& a) {
    seen = int(a[0].num());
    return Value();
  };
  harness::sendQtKey(Qt::Key_B, 0, "b");
  harness::runUntilIdle();
  EXPECT_EQ(seen, 'b');  // the program still gets the key
  EXPECT_EQ(e->editBuffer(), "a");
  EXPECT_EQ(e->send("SetEventMask", Args{3, true}).logical(), true);
  harness::sendQtKey(Qt::Key_C, 0, "c");
  harness::runUntilIdle();
  EXPECT_EQ(e->editBuffer(), "ac");
  EXPECT_EQ(e->send("winDevice").object(), e);
}

// The data link reads the value shown when none is given and receives the edited one.
TEST(DataRefTest, ReadsAndWritesThroughTheDataLink) {
  struct Field : Object, DataRef {
    const ClassInfo& classInfo() const override {
      static const ClassInfo& info = ClassDef("TestDataField", {&DataRef::staticClassInfo()}).done();
      return info;
    }
  };
  Value stored = "eredeti";
  Field f;
  f.dataLink = Value::block([&](const Args& a) {
    if (a.count() && !a[0].isNil()) stored = a[0];
    return stored;
  });
  EXPECT_EQ(f.SetData().text(), "eredeti");
  EXPECT_EQ(f.dataBuffer().text(), "eredeti");
  f.setDataBuffer("új");
  f.changed = true;
  EXPECT_EQ(f.GetData().text(), "új");
  EXPECT_EQ(stored.text(), "új");
  EXPECT_FALSE(f.changed);
  EXPECT_EQ(f.SetData("kézi").text(), "kézi");  // a value given is shown as it is
  EXPECT_EQ(stored.text(), "új");
  EXPECT_TRUE(f.isDerivedFrom("DataRef"));
}

TEST(NationalTextTest, DefaultFontNamesJoinWithTheBoldWord) {
  EXPECT_EQ(nationalText(127) + nationalText(108), "10.Arial Bold");
  const FontSpec bold = parseFontName(nationalText(119) + nationalText(108));
  EXPECT_TRUE(bold.bold);
  EXPECT_EQ(bold.family, "Liberation Sans");
  for (int n : {114, 118, 122, 126, 128}) EXPECT_GT(parseFontName(nationalText(n)).points, 0) << n;
  EXPECT_EQ(nationalText(1), "");
}

// The frame rectangle for a drawing-area rectangle gives a dialog whose drawing area has
// exactly that size, with or without a menu bar; the client rectangle goes back.
TEST_F(Gui, FrameRectangleFromTheDrawingAreaAndBack) {
  auto d = dialog({400, 300});  // sizing frame 4, caption 19
  EXPECT_EQ(d->calcFrameRect({0, 0, 392, 273}), (std::array<double, 4>{-4, -4, 400, 300}));
  EXPECT_EQ(d->calcClientRect({-4, -4, 400, 300}), (std::array<double, 4>{0, 0, 392, 273}));

  d->MenuBar()->addItem("~Fájl");
  harness::runUntilIdle();
  const auto fr = d->calcFrameRect({0, 0, 300, 200});
  d->setSize({fr[2], fr[3]});
  harness::runUntilIdle();
  EXPECT_EQ(d->drawingArea()->widget()->size(), QSize(300, 200));
  EXPECT_EQ(d->calcClientRect(fr), (std::array<double, 4>{0, 0, 300, 200}));

  auto fixed = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{50, 50}, Size{200, 100});
  fixed->border = 1;
  fixed->create();
  EXPECT_EQ(fixed->calcFrameRect({10, 10, 100, 50}), (std::array<double, 4>{7, 7, 106, 75}));
}

// The data controls carry the data link: SetData() shows what the link reads, GetData()
// writes back what the control holds, and a user's change sets the changed flag.
TEST_F(Gui, DataControlsReadAndWriteThroughTheirDataLink) {
  auto d = dialog();
  auto area = d->drawingArea();
  auto e = child<VygSLE>(area, {10, 10}, {100, 22});
  auto c = child<VygCheckBox>(area, {10, 40}, {100, 20}, "aktív");
  auto l = child<VygListBox>(area, {150, 10}, {100, 100});
  auto s = child<VygSpinButton>(area, {300, 10}, {60, 22});
  e->create();
  c->create();
  l->create();
  s->create();
  for (int i = 0; i < 3; ++i) l->addItem("tétel " + std::to_string(i + 1));
  s->SetNumLimits(0, 100);

  Value name = "Kovács", active = true, marked = Value::array({2}), count = 7;
  auto link = [](Value& slot) {
    return Value::block([&slot](const Args& a) {
      if (a.count() && !a[0].isNil()) slot = a[0];
      return slot;
    });
  };
  e->dataLink = link(name);
  c->dataLink = link(active);
  l->dataLink = link(marked);
  s->dataLink = link(count);
  for (const WindowPtr& w : {WindowPtr(e), WindowPtr(c), WindowPtr(l), WindowPtr(s)}) {
    EXPECT_TRUE(w->isDerivedFrom("DataRef")) << w->className();
    w->send("SetData");  // by name, as the class library calls it
  }
  EXPECT_EQ(e->editBuffer(), "Kovács");
  EXPECT_EQ(c->getData().logical(), true);
  EXPECT_EQ(l->getData(), (std::vector<int>{2}));
  EXPECT_EQ(s->getData(), 7);
  EXPECT_FALSE(e->changed || c->changed || l->changed || s->changed);

  SetAppFocus(e);
  harness::runUntilIdle();
  harness::sendQtKey(Qt::Key_End);
  harness::sendQtKey(Qt::Key_A, 0, "a");
  harness::click(*c, {5, 10});
  harness::runUntilIdle();
  EXPECT_TRUE(e->changed);
  EXPECT_TRUE(c->changed);
  l->setData({3});
  s->setData(9);
  EXPECT_FALSE(l->changed || s->changed);  // the program's own changes are no user's

  e->GetData();
  c->GetData();
  l->GetData();
  s->GetData();
  EXPECT_EQ(name.text(), "Kovácsa");
  EXPECT_EQ(active.logical(), false);
  ASSERT_TRUE(marked.isArray());
  EXPECT_EQ(marked.items().at(0).num(), 3);
  EXPECT_EQ(count.num(), 9);
  EXPECT_FALSE(e->changed || c->changed);
}

// A list item is marked by its text; a dialog shows the icon of its resource number.
TEST_F(Gui, ListMarksByTextAndDialogsShowTheirIcon) {
  auto d = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{50, 50}, Size{300, 200});
  d->icon = 9999;
  d->create();
  EXPECT_FALSE(d->widget()->windowIcon().isNull());

  auto l = child<VygListBox>(d->drawingArea(), {10, 10}, {100, 100});
  l->markMode = 3;
  l->create();
  for (const char* t : {"alma", "körte", "szilva"}) l->addItem(t);
  EXPECT_TRUE(l->setData("szilva"));
  EXPECT_TRUE(l->setData("alma"));
  EXPECT_EQ(l->getData(), (std::vector<int>{1, 3}));
  EXPECT_TRUE(l->setData("alma", false));
  EXPECT_FALSE(l->setData("barack"));
  EXPECT_EQ(l->getData(), (std::vector<int>{3}));
}
