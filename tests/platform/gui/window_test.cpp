#include <QtCore/QCoreApplication>
#include <QtCore/Qt>
#include <QtGui/QFontMetrics>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

#include "gui_fixture.h"
#include "platform/core/error.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/modal.h"

using namespace platform;
using namespace platform::gui;

TEST_F(Gui, ChildrenKeepTheirDistanceToTheBottomEdge) {
  // Outer 400x300 with a sizing frame (4) and a caption (19): the drawing area is 392x273.
  auto d = dialog({400, 300});
  QWidget* area = d->drawingArea()->widget();
  EXPECT_EQ(area->width(), 392);
  EXPECT_EQ(area->height(), 273);
  EXPECT_EQ(d->currentSize(), (Size{400, 300}));
  EXPECT_EQ(d->currentPos(), (Point{50, 50}));

  auto s = child<VygStatic>(d->drawingArea(), {10, 20}, {100, 30}, "text");
  s->create();
  EXPECT_EQ(s->widget()->geometry(), QRect(10, 273 - 50, 100, 30));
  d->setSize({400, 400});
  EXPECT_EQ(area->height(), 373);
  EXPECT_EQ(s->widget()->geometry(), QRect(10, 373 - 50, 100, 30));
  EXPECT_EQ(s->currentPos(), (Point{10, 20}));
  s->setPosAndSize({10.5, 52.5}, {99.5, 30.4});  // rounded half away from zero
  EXPECT_EQ(s->currentPos(), (Point{11, 53}));
  EXPECT_EQ(s->currentSize(), (Size{100, 30}));

  // A drop-down combo box is given with its dropped list; the widget gets the closed height.
  auto c = child<VygComboBox>(d->drawingArea(), {10, 100}, {150, 140});
  c->create();
  EXPECT_EQ(c->currentSize(), (Size{150, 140}));
  EXPECT_EQ(c->widget()->y(), 373 - 240);
  EXPECT_LT(c->widget()->height(), 140);
  EXPECT_EQ(d->childList().front(), d->drawingArea());
  EXPECT_EQ(d->drawingArea()->childList(), (std::vector<WindowPtr>{s, c}));  // creation order
}

TEST_F(Gui, KeysGoThroughTheQueueBeforeTheWidgetSeesThem) {
  auto d = dialog();
  auto e1 = child<VygSLE>(d->drawingArea(), {10, 10}, {100, 22});
  auto e2 = child<VygSLE>(d->drawingArea(), {10, 40}, {100, 22});
  e1->create();
  e2->create();
  std::vector<double> keys;
  e1->on.keyboard = [&](const Args& a) {
    keys.push_back(a[0].num());
    return Value();
  };
  SetAppFocus(e1);
  harness::runUntilIdle();

  harness::sendQtKey('A', 0, "a");
  harness::sendQtKey(0x151, 0, "ő");
  EXPECT_EQ(e1->editBuffer(), "");  // not yet: the key waits in the queue
  EXPECT_EQ(harness::pendingCodes(), (std::vector<int>{ev::Keyboard, ev::Keyboard}));
  harness::runUntilIdle();
  EXPECT_EQ(e1->editBuffer(), "aő");
  EXPECT_EQ(keys, (std::vector<double>{97, 139}));

  // A posted key code is replayed to the widget like a typed one.
  harness::postKey(key::Home);
  harness::postKey('x');
  harness::runUntilIdle();
  EXPECT_EQ(e1->editBuffer(), "xaő");

  // Marking: 1-based, end excluded, anchor first.
  e1->setMarked(3, 1);
  EXPECT_EQ(e1->queryMarked(), (std::pair{3, 1}));
  e1->setMarked(1, 3);
  EXPECT_EQ(e1->queryMarked(), (std::pair{1, 3}));
  // A field without the focus keeps its mark unseen until the focus comes.
  e2->setData("abcdef");
  e2->setMarked(2, 5);
  EXPECT_EQ(e2->queryMarked(), (std::pair{2, 5}));
  auto* w2 = qobject_cast<QLineEdit*>(e2->widget());
  ASSERT_TRUE(w2);
  EXPECT_FALSE(w2->hasSelectedText());
  SetAppFocus(e2);
  harness::runUntilIdle();
  EXPECT_EQ(w2->selectedText().toStdString(), "bcd");
  EXPECT_EQ(e2->queryMarked(), (std::pair{2, 5}));
  SetAppFocus(e1);
  harness::runUntilIdle();

  // Without its own keyboard handling the field only reports keys.
  e1->autoKeyBoard = false;
  harness::sendQtKey('B', qtmod::Shift, "B");
  harness::runUntilIdle();
  EXPECT_EQ(e1->editBuffer(), "xaő");
  EXPECT_EQ(keys.back(), 66);

  // Tab belongs to the program: focus stays.
  harness::sendQtKey(Qt::Key_Tab, 0, "\t");
  harness::runUntilIdle();
  EXPECT_TRUE(e1->hasInputFocus());
  EXPECT_EQ(keys.back(), 9);
}

TEST_F(Gui, FocusEventsGoToTheControlsThatGainAndLoseIt) {
  auto d = dialog();
  auto e1 = child<VygSLE>(d->drawingArea(), {10, 10}, {100, 22});
  auto e2 = child<VygSLE>(d->drawingArea(), {10, 40}, {100, 22});
  e1->create();
  e2->create();
  SetAppFocus(e1);
  harness::runUntilIdle();
  std::vector<std::string> trace;
  e1->on.killInputFocus = [&](const Args&) { trace.push_back("e1 lost"); return Value(); };
  e2->on.setInputFocus = [&](const Args&) { trace.push_back("e2 got"); return Value(); };
  EXPECT_EQ(SetAppFocus(e2), e1);
  harness::runUntilIdle();
  EXPECT_EQ(trace, (std::vector<std::string>{"e1 lost", "e2 got"}));
  EXPECT_TRUE(e2->hasInputFocus());
  EXPECT_EQ(SetAppFocus(), e2);
}

TEST_F(Gui, ClicksArriveInTheWindowsOwnCoordinates) {
  auto d = dialog();
  auto s = child<VygStatic>(d->drawingArea(), {20, 30}, {100, 50}, "area");
  s->create();
  auto b = child<VygPushButton>(d->drawingArea(), {200, 30}, {80, 24}, "~OK");
  b->create();
  std::vector<std::string> trace;
  s->on.lbDown = [&](const Args& a) {
    trace.push_back("down " + std::to_string(int(a[0].items()[0].num())) + "," +
                    std::to_string(int(a[0].items()[1].num())));
    return Value();
  };
  s->on.lbClick = [&](const Args&) { trace.push_back("click"); return Value(); };
  s->on.rbDown = [&](const Args&) { trace.push_back("right"); return Value(); };
  b->on.activate = [&](const Args&) { trace.push_back("activate"); return Value(); };
  harness::click(*s, {5, 7});
  harness::click(*s, {0, 49}, 2);
  harness::click(*b, {10, 10});
  harness::runUntilIdle();
  EXPECT_EQ(trace, (std::vector<std::string>{"down 5,7", "click", "right", "activate"}));

  // Capture and pointers.
  EXPECT_TRUE(s->captureMouse(true));
  EXPECT_EQ(QWidget::mouseGrabber(), s->widget());
  s->captureMouse(false);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_TRUE(s->setPointer("", 3, 2));
  EXPECT_EQ(s->widget()->cursor().shape(), Qt::WaitCursor);
  EXPECT_FALSE(s->setPointer("", 4711, 1));  // no such resource pointer
  EXPECT_EQ(b->widget()->findChild<QWidget*>(), nullptr);
  EXPECT_EQ(static_cast<QPushButton*>(b->widget())->text().toStdString(), "&OK");

  // Enter on a focused button activates it; posting the activation presses it too.
  trace.clear();
  SetAppFocus(b);
  harness::runUntilIdle();
  harness::sendQtKey(Qt::Key_Return, 0, "\r");
  PostAppEvent(ev::Activate, {}, {}, b);
  harness::runUntilIdle();
  EXPECT_EQ(trace, (std::vector<std::string>{"activate", "activate"}));
}

TEST_F(Gui, CloseRequestsAreTheProgramsToAnswer) {
  auto d = dialog();
  int closes = 0;
  d->on.close = [&](const Args&) { ++closes; return Value(); };
  d->widget()->close();  // as the window manager's close box does
  harness::runUntilIdle();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(d->isVisible());
  // Alt+F4 is a key first and a close request after its default processing; Ctrl+F4 is a key.
  std::vector<double> keys;
  d->on.keyboard = [&](const Args& a) { keys.push_back(a[0].num()); return Value(); };
  SetAppFocus(d);
  harness::sendQtKey(Qt::Key_F4, qtmod::Alt);
  harness::sendQtKey(Qt::Key_F4, qtmod::Control);
  harness::runUntilIdle();
  EXPECT_EQ(keys, (std::vector<double>{327795, 589939}));
  EXPECT_EQ(closes, 2);
}

TEST_F(Gui, OptionControlsListsAndBars) {
  auto d = dialog();
  auto area = d->drawingArea();
  auto cb = child<VygCheckBox>(area, {10, 10}, {120, 20}, "~Aktív");
  cb->selection = true;
  cb->create();
  EXPECT_TRUE(cb->getData().logical());
  Value selected;
  cb->on.selected = [&](const Args& a) { selected = a[0]; return Value(); };
  harness::click(*cb, {5, 10});
  harness::runUntilIdle();
  EXPECT_FALSE(cb->getData().logical());
  ASSERT_TRUE(selected.isLogical());
  EXPECT_FALSE(selected.logical());

  auto three = child<Vyg3State>(area, {10, 40}, {120, 20}, "három");
  three->create();
  EXPECT_TRUE(three->setData(2));
  EXPECT_EQ(three->getData().num(), 2);
  EXPECT_FALSE(three->setData(5));

  auto r1 = child<VygRadioButton>(area, {150, 10}, {100, 20}, "egy");
  auto r2 = child<VygRadioButton>(area, {150, 40}, {100, 20}, "kettő");
  r1->selection = true;
  r1->create();
  r2->create();
  harness::click(*r2, {5, 10});
  harness::runUntilIdle();
  EXPECT_FALSE(r1->getData().logical());  // radio buttons of one parent exclude each other
  EXPECT_TRUE(r2->getData().logical());

  auto lb = child<VygListBox>(area, {10, 80}, {120, 100});
  lb->markMode = 3;
  lb->create();
  for (auto t : {"alma", "körte", "szilva"}) lb->addItem(t);
  EXPECT_EQ(lb->insItem(2, "barack"), 2);
  EXPECT_EQ(lb->getItem(3), "körte");
  EXPECT_TRUE(lb->setData({1, 4}));
  EXPECT_EQ(lb->getData(), (std::vector<int>{1, 4}));
  EXPECT_FALSE(lb->delItem(9));
  EXPECT_EQ(lb->numItems(), 4);
  EXPECT_EQ(lb->getTopItem(), 1);

  auto combo = child<VygComboBox>(area, {150, 80}, {120, 100});
  combo->create();
  combo->addItem("A");
  combo->addItem("B");
  EXPECT_TRUE(combo->setData(Value::array({2})));
  EXPECT_EQ(combo->getData().items()[0].num(), 2);
  EXPECT_EQ(combo->editBuffer(), "B");
  EXPECT_FALSE(combo->setItem(3, "C"));

  auto sb = child<VygScrollBar>(area, {300, 10}, {16, 150});
  sb->create();
  sb->setRange(0, 100);
  sb->setScrollBoxSize(10);
  std::vector<int> commands;
  sb->on.scroll = [&](const Args& a) {
    commands.push_back(int(a[0].items()[1].num()));
    return Value();
  };
  harness::click(*sb, {8, 2});  // the arrow at the bottom: one line forward
  harness::runUntilIdle();
  EXPECT_EQ(commands, (std::vector<int>{VygScrollBar::LineForward, VygScrollBar::Ended}));
  EXPECT_EQ(sb->getData(), 1);
  sb->setRange(10, 5);  // a maximum below the minimum is an empty range
  EXPECT_EQ(sb->range(), (std::pair{10, 10}));

  auto mle = child<VygMLE>(area, {10, 190}, {200, 60});
  mle->setData("ignored before create");
  mle->create();
  mle->setData("első\r\nmásodik");
  EXPECT_EQ(mle->editBuffer(), "első\r\nmásodik");
}

TEST_F(Gui, MenusRunItemBlocksAndOpenByHotLetter) {
  auto d = dialog();
  auto bar = d->MenuBar();
  auto file = std::make_shared<VygMenu>(bar);
  file->title = "~Fájl";
  file->create();
  std::vector<int> ran;
  auto block = [&](int n) {
    return Value::block([&ran, n](const Args&) {
      ran.push_back(n);
      return Value();
    });
  };
  file->addItem("~Megnyitás\tCtrl+O", block(1));
  file->addItem(Value::array({Value(), Value(), Value(menu::Separator), Value(0)}));
  file->addItem("~Kilépés", block(2), 0, menu::Disabled);
  EXPECT_EQ(bar->addSubmenu(file), 1);
  EXPECT_EQ(file->numItems(), 3);
  EXPECT_FALSE(file->isItemEnabled(3));
  EXPECT_EQ(file->getItem(1).items()[0].text(), "~Megnyitás\tCtrl+O");
  EXPECT_EQ(file->getItem(1).items().size(), 8u);
  EXPECT_FALSE(file->addItem(Value("not an item")));

  // The drawing area starts below the bar and keeps the rest of the client area.
  EXPECT_GT(bar->widget()->height(), 10);
  EXPECT_EQ(d->drawingArea()->widget()->y(), bar->widget()->height());
  EXPECT_EQ(d->drawingArea()->widget()->height() + bar->widget()->height(), 300 - 8 - 19);

  EXPECT_TRUE(file->selectItem(1));
  EXPECT_FALSE(file->selectItem(3));  // disabled
  file->enableItem(3);
  file->checkItem(3, true);
  EXPECT_TRUE(file->isItemChecked(3));
  static_cast<QMenu*>(file->widget())->actions()[2]->trigger();  // as a user's choice
  harness::runUntilIdle();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));

  EXPECT_TRUE(file->insItem(1, Value::array({"Új", block(3)})));
  EXPECT_TRUE(file->delItem(2));
  EXPECT_EQ(file->numItems(), 3);
  EXPECT_EQ(static_cast<QMenu*>(file->widget())->actions().size(), 3);

  // Alt + the hot letter pulls the menu down.
  SetAppFocus(d->drawingArea());
  harness::sendQtKey('F', qtmod::Alt, "f");
  harness::runUntilIdle();
  EXPECT_EQ(static_cast<QMenuBar*>(bar->widget())->activeAction(), file->widget()->actions().isEmpty()
                                                                        ? nullptr
                                                                        : static_cast<QMenu*>(file->widget())->menuAction());

  // The pull-down opens with its first item highlighted, and Enter chooses it.
  auto* pulldown = static_cast<QMenu*>(file->widget());
  ran.clear();
  EXPECT_EQ(pulldown->activeAction(), pulldown->actions()[0]);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(pulldown, &enter);
  harness::runUntilIdle();
  EXPECT_EQ(ran, std::vector<int>{3});
  pulldown->hide();

  // A pull-down that starts with a submenu opens with the submenu closed, and a typed letter
  // chooses the item of the pull-down whose letter is marked, not one of the submenu's.
  auto lists = std::make_shared<VygMenu>(bar);
  lists->title = "~Listák";
  lists->create();
  auto due = std::make_shared<VygMenu>(lists);
  due->title = "~Fizetendők";
  due->create();
  due->addItem("Fizetendők ~személyek szerint", block(4));
  lists->addSubmenu(due);
  lists->addItem("~Számlák listája", block(5));
  bar->addSubmenu(lists);
  ran.clear();
  SetAppFocus(d->drawingArea());
  harness::sendQtKey('L', qtmod::Alt, "l");
  harness::runUntilIdle();
  auto* listsMenu = static_cast<QMenu*>(lists->widget());
  EXPECT_FALSE(due->widget()->isVisible()) << "the submenu stays closed";
  QKeyEvent s(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s");
  QCoreApplication::sendEvent(listsMenu, &s);
  harness::runUntilIdle();
  EXPECT_EQ(ran, std::vector<int>{5});
  listsMenu->hide();
}

TEST_F(Gui, MessageBoxesAreAnsweredByTheHarness) {
  harness::onNextModal("Kérdés", [] { return mb::IdNo; });
  EXPECT_EQ(ConfirmBox(nullptr, "Mehet?\rBiztos?", "Kérdés", mb::YesNoCancel, mb::IconQuestion | 131072), mb::IdNo);
  harness::onNextModal("ConfirmBox", [] { return mb::IdRetry; });  // not on this box: closed without
  EXPECT_EQ(ConfirmBox(nullptr, "x", "y", mb::Ok), 0);
  harness::onNextModal("ALERT", [] { return 2; });
  EXPECT_EQ(ALERT("Válasszon", {"Igen", "Nem"}), 2);
}

TEST_F(Gui, WindowsAnswerByName) {
  auto d = dialog();
  auto s = child<VygStatic>(d->drawingArea(), {10, 20}, {100, 30}, "egy");
  s->create();
  ObjectPtr o = s;
  EXPECT_TRUE(o->isDerivedFrom("vygStatic"));
  EXPECT_TRUE(o->isDerivedFrom("VygWindow"));
  EXPECT_TRUE(d->drawingArea()->isDerivedFrom("vygIWindow"));
  EXPECT_EQ(o->send("caption").text(), "egy");
  EXPECT_EQ(o->send("caption", Args{Value("kettő")}).text(), "egy");  // assigning answers the old value
  EXPECT_EQ(s->caption(), "kettő");
  EXPECT_EQ(o->send("currentPos").items()[1].num(), 20);
  EXPECT_TRUE(o->send("setPos", Args{Value::array({15, 25})}).logical());
  EXPECT_EQ(s->currentPos(), (Point{15, 25}));
  o->send("Cargo", Args{Value("adat")});
  EXPECT_EQ(o->cargo.text(), "adat");
  const Value kids = ObjectPtr(d->drawingArea())->send("childList");
  ASSERT_EQ(kids.items().size(), 1u);
  EXPECT_TRUE(kids.items()[0].object() == o);
  EXPECT_TRUE(IsMethod(Value(o), "setCaption"));
  EXPECT_FALSE(IsMethod(Value(o), "noSuchMethod"));
  EXPECT_THROW(o->send("noSuchMethod"), RuntimeError);
}

TEST_F(Gui, FixedFramesResizeOnlyByTheProgram) {
  auto d = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{0, 0}, Size{300, 200});
  d->border = 4;  // fixed dialog frame: 3 on each side
  d->create();
  EXPECT_EQ(d->widget()->size(), QSize(294, 200 - 6 - 19));
  EXPECT_EQ(d->widget()->minimumSize(), d->widget()->maximumSize());
  d->setSize({320, 220});
  EXPECT_EQ(d->currentSize(), (Size{320, 220}));
  EXPECT_EQ(d->widget()->minimumSize(), d->widget()->maximumSize());
}

TEST_F(Gui, ModelessDialogsLiveInsideTheApplicationWindow) {
  auto app = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{0, 0}, Size{640, 480});
  app->border = 5;
  app->create();
  SetAppWindow(app);
  harness::showAndActivate(*app);
  const int areaHeight = app->drawingArea()->widget()->height();

  auto view = std::make_shared<VygDialog>(app->drawingArea(), nullptr, Point{10, 20}, Size{300, 200});
  view->setTitle("Nézet");
  view->create();
  ASSERT_TRUE(view->isSubWindow());
  QWidget* sub = view->widget()->parentWidget();
  EXPECT_EQ(sub->geometry(), QRect(10, areaHeight - 220, 300, 200));
  EXPECT_EQ(view->currentPos(), (Point{10, 20}));
  EXPECT_EQ(view->currentSize(), (Size{300, 200}));

  // Controls inside work as anywhere else.
  auto b = child<VygPushButton>(view->drawingArea(), {10, 10}, {80, 24}, "OK");
  b->create();
  int activated = 0, closes = 0;
  b->on.activate = [&](const Args&) { ++activated; return Value(); };
  view->on.close = [&](const Args&) { ++closes; return Value(); };
  harness::runUntilIdle();
  harness::click(*b, {5, 5});
  sub->close();  // the sub-window's close box only asks
  harness::runUntilIdle();
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(sub->isVisible());

  view->destroy();
  harness::runUntilIdle();
  EXPECT_TRUE(static_cast<QMdiArea*>(app->drawingArea()->widget())->subWindowList().isEmpty());
  SetAppWindow(nullptr);
}

// A window that belongs to another one is kept above it by the window manager: its native
// window is a dialog, transient for the window the user opened it from. A modal window is
// above the whole program: a window it disabled, when activated, hands the activation back.
TEST_F(Gui, OwnedWindowsStayAboveTheWindowTheyBelongTo) {
  auto main = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{20, 20}, Size{600, 400});
  main->taskList = true;
  main->create();
  const WindowPtr previousApp = SetAppWindow(main);
  auto owned = [&](const WindowPtr& owner) {
    auto d = std::make_shared<VygDialog>(AppDesktop(), owner, Point{100, 100}, Size{200, 120}, Value(), false);
    d->taskList = true;  // as a modal form of the class library is made
    d->create();
    return d;
  };
  auto transientOf = [](const WindowPtr& w) { return w->widget()->windowHandle()->transientParent(); };
  auto native = [](const WindowPtr& w) { return w->widget()->windowHandle(); };
  harness::showAndActivate(*main);
  ASSERT_EQ(QApplication::activeWindow(), main->widget());

  // A form owned by the main window, opened from it.
  auto form = owned(main);
  form->show();
  EXPECT_EQ(form->widget()->windowType(), Qt::Dialog) << "a main window to the window manager has no owner";
  EXPECT_EQ(transientOf(form), native(main));
  // The form runs modal: the main window is disabled; a box opened now belongs to the form.
  form->setModalState(2);
  harness::showAndActivate(*form);
  auto box = owned(main);
  box->show();
  EXPECT_EQ(transientOf(box), native(form));
  box->destroy();

  // A list preview opened from the form, and the print dialog opened from the preview: the
  // dialog belongs to the preview, not to the main window behind it.
  auto preview = owned(main);
  preview->show();
  harness::showAndActivate(*preview);
  EXPECT_EQ(transientOf(preview), native(form));
  auto print = owned(main);
  print->setModalState(2);
  print->show();
  EXPECT_EQ(transientOf(print), native(preview));
  // The user clicks the disabled main window: the print dialog comes back and takes the input.
  ASSERT_FALSE(main->isEnabled());
  main->widget()->activateWindow();
  harness::runUntilIdle();
  EXPECT_EQ(QApplication::activeWindow(), print->widget());
  print->destroy();
  preview->destroy();
  harness::runUntilIdle();

  // The form ends: the focus given back to the main window brings it up active again.
  form->setModalState(1);
  form->destroy();
  EXPECT_TRUE(main->isEnabled());
  SetAppFocus(main);
  harness::runUntilIdle();
  EXPECT_EQ(QApplication::activeWindow(), main->widget());
  // The main window itself, owned by nobody, is no one's dialog.
  EXPECT_EQ(main->widget()->windowType(), Qt::Window);
  EXPECT_EQ(transientOf(main), nullptr);
  WithdrawAppWindow(main);
  SetAppWindow(previousApp);
}

// The platform's own box: above the window it was asked from, as wide as its title.
TEST_F(Gui, PlatformBoxesBelongToTheirWindowAndShowTheirWholeTitle) {
  auto form = dialog({300, 200});
  const std::string title = "Indexelés sikeresen elkészült!";
  QWindow* transient = nullptr;
  int width = 0;
  scriptModalAnswer(title, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QString::fromStdString(title)) {
        transient = w->windowHandle()->transientParent();
        width = w->width();
      }
    return mb::IdOk;
  });
  EXPECT_EQ(ConfirmBox(nullptr, "Kész.", title), mb::IdOk);
  EXPECT_EQ(transient, form->widget()->windowHandle());
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(QString::fromStdString(title)) + 40);
}

// A dialog narrower than its title is made wide enough for the whole title, when it is
// created as when it is given a size later; a wide enough one keeps its size, as do one
// without a title bar and the application window. The drawing area keeps the width the
// dialog was given, centred in the wider frame, so that its controls stay centred; a move
// keeps it so.
TEST_F(Gui, ADialogIsAtLeastAsWideAsItsTitle) {
  const std::string title = "Egy adott csoport igényeinek egybeni megadása";
  auto d = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{10, 10}, Size{260, 200});
  d->border = 4;
  d->setTitle(title);
  d->create();
  QFont bold = QApplication::font();
  bold.setBold(true);
  const double needed = QFontMetrics(bold).horizontalAdvance(QString::fromStdString(title)) + 40;
  EXPECT_GE(d->currentSize().w, needed);
  EXPECT_EQ(d->currentSize().h, 200);
  EXPECT_EQ(d->widget()->width(), d->currentSize().w - 6) << "the frame gains the width";
  auto label = std::make_shared<VygStatic>(d->drawingArea(), nullptr, Point{10, 10}, Size{80, 20});
  label->create();
  EXPECT_EQ(label->currentPos(), (Point{10, 10}));
  auto centred = [&](double given) {
    const int gained = int(d->currentSize().w - given);
    EXPECT_EQ(d->titleWidening(), gained);
    const QRect area = d->drawingArea()->widget()->geometry();
    EXPECT_EQ(area.width(), int(given) - 6) << "the drawing area keeps the width given";
    EXPECT_EQ(area.x(), gained / 2) << "with the frame's gain shared by both sides";
    EXPECT_EQ(label->widget()->mapTo(d->widget(), QPoint(0, 0)).x(), gained / 2 + 10);
    EXPECT_EQ(label->currentPos(), (Point{10, 10}));
  };
  centred(260);
  d->setPos({40, 30});
  EXPECT_GE(d->currentSize().w, needed);
  centred(260);
  d->setSize({200, 150});
  EXPECT_GE(d->currentSize().w, needed);
  EXPECT_EQ(d->currentSize().h, 150);
  centred(200);

  auto wide = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{10, 10}, Size{900, 200});
  wide->setTitle(title);
  wide->create();
  EXPECT_EQ(wide->currentSize().w, 900);
  EXPECT_EQ(wide->titleWidening(), 0);
  EXPECT_EQ(wide->drawingArea()->widget()->geometry().x(), 0);
  auto bare = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{10, 10}, Size{100, 50});
  bare->border = 3;
  bare->setTitle(title);
  bare->create();
  EXPECT_EQ(bare->currentSize().w, 100);
  auto app = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{10, 10}, Size{200, 150});
  app->taskList = true;  // a window of its own
  app->setTitle(title);
  app->create();
  EXPECT_EQ(app->currentSize().w, 200);
}

// A window told its new size whatever way it got it: maximised as it first shows, or resized
// while hidden and then shown, its resize block hears of the size it has on the screen, so a
// layout made for the first size is made again for the one shown.
TEST_F(Gui, AWindowMaximisedOrResizedBeforeItShowsTellsItsResizeBlockTheSizeShown) {
  for (const bool maximise : {true, false}) {
    SCOPED_TRACE(maximise ? "maximised as it shows" : "resized while hidden");
    auto d = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{50, 50}, Size{600, 450});
    d->border = 2;
    d->maxButton = true;
    Size told{-1, -1};
    VygDialog* w = d.get();
    d->on.resize = [&told, w](const Args&) {
      told = w->currentSize();  // as the preview lays itself out: by the size it has now
      return Value();
    };
    d->create();
    if (maximise) {
      d->setFrameState(2);
    } else {
      d->widget()->window()->resize(700, 520);
      d->show();
    }
    harness::runUntilIdle();
    ASSERT_NE(d->currentSize(), (Size{600, 450})) << "the window did not change its size";
    EXPECT_EQ(told, d->currentSize()) << "the size the window had when its resize block last ran";
    d->destroy();
  }
}
