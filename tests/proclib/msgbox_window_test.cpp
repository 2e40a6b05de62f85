// The box window of the message-box engine, driven as a user would: keys, hot keys and
// clicks choose the answer, the layout follows the measured texts, the box stays on the
// screen, and the focus comes back where it was. BoxDemo saves pictures of two boxes when
// DORVAN_SHOTS names a directory; take them under a real X server with xvfb-run -a and
// QT_QPA_PLATFORM=xcb, filtering the tests to *BoxDemo*.

#include <gtest/gtest.h>

#include <thread>

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "classlib/appsvc/textsplit.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/sle/kvsle.h"
#include "guiscript.h"
#include "platform/gui/controls.h"
#include "platform/gui/desktop.h"
#include "platform/gui/drawing.h"
#include "platform/gui/keys.h"
#include "platform/gui/threads.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/table/otherwait.h"
#include "proclib/table/progend.h"

using platform::Value;
namespace gui = platform::gui;
namespace harness = gui::harness;
namespace key = gui::key;

namespace {

class BoxWindow : public kernotest::KernoGuiTest {
 protected:
  // The open box (the top-level dialog with that title).
  static std::shared_ptr<gui::VygDialog> box(const std::string& title) {
    for (const auto& w : gui::AppDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(w); d && d->Status() == 1 && d->getTitle() == title)
        return d;
    return nullptr;
  }
  static std::vector<std::shared_ptr<vexa2::kvPushButton>> buttons(const gui::WindowPtr& root) {
    std::vector<std::shared_ptr<vexa2::kvPushButton>> out;
    for (const auto& w : harness::findWindows([](const gui::Window& w) { return w.isDerivedFrom("kvPushButton"); },
                                              root))
      out.push_back(std::dynamic_pointer_cast<vexa2::kvPushButton>(w));
    return out;
  }
  // A step run from inside the loop of the box with that title.
  void onBox(const std::string& title, std::function<void()> step) {
    script->then([title, step = std::move(step)] {
      auto b = box(title);
      ASSERT_TRUE(b && b->isVisible()) << title;
      step();
    });
  }
  // A question box answered by the key, from inside its loop.
  int questionAnswered(int k, const Value& deflt = {}) {
    onBox("Kérdés", [k] { harness::postKey(k); });
    return kerno::MYCONFIRMBOX({}, Value("Mentsem?"), Value("Kérdés"), Value(3), Value(32), deflt);
  }
};

TEST_F(BoxWindow, KeysHotKeysAndClicksChooseTheAnswer) {
  // Enter chooses the focused default; Esc closes without a choice.
  EXPECT_EQ(questionAnswered(key::Enter), 6);
  EXPECT_EQ(questionAnswered(key::Enter, Value(256)), 7);
  EXPECT_EQ(questionAnswered(key::Enter, Value(512)), 2);
  EXPECT_EQ(questionAnswered(key::Esc), 5);
  // Hot keys: Alt and the letter, or the plain lower-case letter.
  EXPECT_EQ(questionAnswered(key::altChar('N')), 7);
  EXPECT_EQ(questionAnswered('m'), 2);
  EXPECT_EQ(questionAnswered('i', Value(256)), 6);

  // A click released inside a button.
  onBox("Kérdés", [] {
    auto b = buttons(box("Kérdés"))[1];
    harness::click(*b, {10, 10});
  });
  EXPECT_EQ(kerno::MYCONFIRMBOX({}, Value("Mentsem?"), Value("Kérdés"), Value(4), Value(32)), 7);

  // The close box of the window: closed without a choice.
  onBox("Kérdés", [] { gui::PostAppEvent(gui::ev::Close, {}, {}, box("Kérdés")); });
  EXPECT_EQ(kerno::MYCONFIRMBOX({}, Value("Mentsem?"), Value("Kérdés"), Value(2)), 2);

  // The caller's buttons: a disabled one is shown but cannot be chosen, not even by its
  // hot key; the earlier of two buttons with one hot key wins.
  const Value own = Value::array({Value::array({Value(), Value("~Első"), Value(false)}),
                                  Value("~Ehhez"), Value("Egyik")});
  onBox("Saját", [] {
    auto bs = buttons(box("Saját"));
    ASSERT_EQ(bs.size(), 3u);
    EXPECT_FALSE(bs[0]->isEnabled());
    EXPECT_TRUE(bs[1]->isEnabled());
    harness::postKey('e');
  });
  EXPECT_EQ(kerno::MYCONFIRMBOX({}, Value("Melyik?"), Value("Saját"), own, {}, Value(2)), 2);
  EXPECT_TRUE(script->done());
}

TEST_F(BoxWindow, LayoutFollowsTheMeasuredTexts) {
  onBox("Elrendezés", [] {
    auto b = box("Elrendezés");
    ASSERT_TRUE(b);
    auto bs = buttons(b);
    ASSERT_EQ(bs.size(), 2u);
    // Same-width buttons: 1.5 times the reference caption "Abbrechen" in the button font,
    // twice its height, 5 pixels apart, on one line half a button high.
    auto ps = b->drawingArea()->lockPS();
    ps->setFont("8.Helvetica");
    const auto r = ps->queryTextBox("Abbrechen");
    const double w = (r[2].x - r[1].x) * 1.5, h = (r[2].y - r[1].y) * 2;
    for (const auto& btn : bs) {
      EXPECT_NEAR(btn->currentSize().w, w, 1);
      EXPECT_NEAR(btn->currentPos().y, h / 2, 1);
    }
    EXPECT_NEAR(bs[1]->currentPos().x - bs[0]->currentPos().x, w + 5, 1);
    EXPECT_EQ(bs[0]->GetCaption(), "&Igen");
    // The icon sits in the upper left corner.
    auto icons = harness::findWindows(
        [](const gui::Window& w) {
          auto* s = dynamic_cast<const gui::VygStatic*>(&w);
          return s && s->type == 4;
        },
        b);
    ASSERT_EQ(icons.size(), 1u);
    const gui::Size area = b->drawingArea()->currentSize();
    EXPECT_NEAR(icons[0]->currentPos().y, area.h - 48, 1);
    EXPECT_NEAR(icons[0]->currentPos().x, 32.0 / 3, 1);
    // The default button has the focus.
    EXPECT_EQ(gui::SetAppFocus(), bs[1]);
    harness::postKey(key::Esc);
  });
  EXPECT_EQ(kerno::MYCONFIRMBOX({}, Value("Első sor;;A harmadik, jóval hosszabb sor"), Value("Elrendezés"), Value(4),
                                Value(48), Value(256)),
            5);

  // Own widths: each button as wide as 1.5 times its own caption.
  onBox("Szélesség", [] {
    auto bs = buttons(box("Szélesség"));
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_LT(bs[0]->currentSize().w, bs[1]->currentSize().w);
    harness::postKey(key::Enter);
  });
  EXPECT_EQ(kerno::MYCONFIRMBOX({}, Value("x"), Value("Szélesség"), Value::array({Value("Ok"), Value("Hosszú felirat")}),
                                {}, {}, {}, {}, {}, Value(false)),
            1);
}

TEST_F(BoxWindow, TheBoxStaysOnTheScreenAndTheFocusComesBack) {
  // An owner in the lower left corner of the screen: centred over it the box would leave
  // the screen, so it sits at x 5, y 30.
  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{120, 80});
  form->create();
  harness::showAndActivate(*form);
  auto field = std::make_shared<vexa2::kvSLE>(form->drawingArea(), nullptr, gui::Point{5, 5}, gui::Size{80, 20});
  field->create();
  auto other = std::make_shared<vexa2::kvSLE>(form->drawingArea(), nullptr, gui::Point{5, 30}, gui::Size{80, 20});
  other->create();
  gui::SetAppFocus(field);
  harness::runUntilIdle();
  ASSERT_EQ(gui::SetAppFocus(), field);

  onBox("Sarok", [] {
    auto b = box("Sarok");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->currentPos(), (gui::Point{5, 30}));
    const gui::ScreenArea free = gui::availableScreenArea();
    EXPECT_LE(b->currentPos().x + b->currentSize().w, free.pos.x + free.size.w);
    EXPECT_LE(b->currentPos().y + b->currentSize().h, free.pos.y + free.size.h);
    harness::postKey(key::Enter);
  });
  kerno::HIBAUZ(std::string(60, 'W'), "Sarok", Value(form));
  harness::runUntilIdle();
  EXPECT_EQ(gui::SetAppFocus(), field);
}

// An owner made but not shown (the main window while the start still works) gives the box
// no place: it opens in the middle of the screen, not at that window's corner.
TEST_F(BoxWindow, AnOwnerNotOnTheScreenLeavesTheBoxInTheMiddleOfTheScreen) {
  auto hidden = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{120, 80},
                                                 Value(), false);
  hidden->create();
  ASSERT_FALSE(hidden->isVisible());
  onBox("Közép", [] {
    auto b = box("Közép");
    ASSERT_TRUE(b);
    const gui::Size desk = gui::AppDesktop()->currentSize();
    const gui::Point at = b->currentPos();
    const gui::Size size = b->currentSize();
    EXPECT_NEAR(at.x + size.w / 2, desk.w / 2, 2);
    EXPECT_NEAR(at.y + size.h / 2, desk.h / 2, 2);
    harness::postKey(key::Enter);
  });
  kerno::MYMSGBOX("A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került.", "Közép", Value(hidden));
  harness::runUntilIdle();
  hidden->destroy();
}

// The box stays above the form it was asked from (the window manager keeps a window above
// the one it is transient for), is at least as wide as its title, which the window manager
// would cut otherwise, with its content in the middle, and gives the form back active.
TEST_F(BoxWindow, TheBoxStaysAboveItsFormShowsItsWholeTitleAndHandsTheFormBack) {
  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{200, 200}, gui::Size{300, 200});
  form->create();
  harness::showAndActivate(*form);
  const std::string title = "Indexelés sikeresen elkészült!";
  onBox(title, [&] {
    auto b = box(title);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->widget()->windowHandle()->transientParent(), form->widget()->windowHandle());
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(b->currentSize().w, QFontMetrics(bold).horizontalAdvance(QString::fromStdString(title)) + 40);
    auto bs = buttons(b);
    ASSERT_EQ(bs.size(), 1u);
    const double left = bs[0]->currentPos().x;
    const double right = b->drawingArea()->currentSize().w - left - bs[0]->currentSize().w;
    EXPECT_NEAR(left, right, 6) << "the button in the middle of the widened box";
    harness::postKey(key::Enter);
  });
  EXPECT_EQ(kerno::MYCONFIRMBOX(Value(form), Value("Kész."), Value(title)), 1);
  harness::runUntilIdle();
  EXPECT_EQ(QApplication::activeWindow(), form->widget());
}

// A progress window made for a form (the reindex's, over its form) is a window of its own on
// the screen: a box asked over it opens over it, not where its place in the form's terms
// would put it (the screen's lower right corner).
TEST_F(BoxWindow, ABoxOverAProgressWindowOfAFormOpensOverIt) {
  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{300, 250}, gui::Size{400, 300});
  form->create();
  harness::showAndActivate(*form);
  const Value formValue(std::static_pointer_cast<platform::Object>(form));
  kerno::CSIKBOX progress(formValue, formValue);
  progress.create();
  auto win = progress.window();
  ASSERT_TRUE(win && win->isVisible());
  harness::runUntilIdle();
  const gui::Point at = win->desktopPos();
  const gui::Size size = win->currentSize();
  onBox("Várakozás", [&] {
    auto b = box("Várakozás");
    ASSERT_TRUE(b);
    const gui::Point bat = b->desktopPos();
    const gui::Size bsize = b->currentSize();
    EXPECT_NEAR(bat.x + bsize.w / 2, at.x + size.w / 2, 12);
    EXPECT_NEAR(bat.y + bsize.h / 2, at.y + size.h / 2, 12);
    harness::postKey(key::Enter);
  });
  kerno::MYMSGBOX("A tábla foglalt.", "Várakozás", Value(std::static_pointer_cast<platform::Object>(win)));
  harness::runUntilIdle();
  progress.bezar();
  form->destroy();
}

// A long line of a box wraps at its blanks to a readable width: the box stays narrow, no
// line is wider than seventy average letters, and every word is shown in its order.
TEST_F(BoxWindow, ALongLineWrapsAtAReadableWidth) {
  const std::string refusal = "Nincs lekezelendő lemondás";
  const std::string reason =
      "A személynek nincs elszámolt, utólag lemondott vagy módosított napja. Lemondás: Igények és számlázás / "
      "Személyenkénti igények menüpont, az elszámolt időszakban a nap jelölésének törlése, majd Rendben.";
  onBox("Hiba!", [&] {
    auto b = box("Hiba!");
    ASSERT_TRUE(b);
    auto ps = b->drawingArea()->lockPS();
    ps->setFont("8.Helvetica");
    const auto width = [&ps](const std::string& t) {
      const auto r = ps->queryTextBox(t);
      return r[2].x - r[1].x;
    };
    const double readable = width("abcdefghijklmnopqrstuvwxyz") * 70 / 26;
    EXPECT_LT(b->currentSize().w, readable + 160);
    EXPECT_LT(b->currentSize().w, width(reason) / 2) << "the reason takes several lines";
    harness::postKey(key::Enter);
  });
  kerno::HIBAUZ(refusal + "\r\r" + reason);
  // The wrapping itself: in order, at blanks, each part within the width.
  const auto chars = [](const std::string& t) { return double(platform::LEN(t)); };
  const auto parts = vexa2::wrapToWidth(reason, 40, chars);
  ASSERT_GT(parts.size(), 4u);
  std::string joined;
  for (const auto& p : parts) {
    EXPECT_LE(chars(p), 40) << p;
    joined += (joined.empty() ? "" : " ") + p;
  }
  EXPECT_EQ(joined, reason);
  EXPECT_EQ(vexa2::wrapToWidth(refusal, 40, chars), std::vector<std::string>{refusal});
  EXPECT_EQ(vexa2::wrapToWidth("rövid egy-nagyon-hosszú-szó vége", 10, chars),
            (std::vector<std::string>{"rövid", "egy-nagyon-hosszú-szó", "vége"}));
}

TEST_F(BoxWindow, AThreadWithoutWindowsNeverWaits) {
  // Off the GUI thread nobody can answer: the default button answers the box at once and
  // the input dialog is cancelled.
  int answer = -1;
  Value typed("x");
  std::thread worker([&] {
    answer = kerno::MYCONFIRMBOX({}, Value("Háttérben"), Value("Szál"), Value(4), {}, Value(256));
    typed = kerno::ADATBE();
  });
  worker.join();
  EXPECT_EQ(answer, 7);
  EXPECT_TRUE(typed.isNil());
}

// The wait for another workstation comes up unasked while the clerk may be typing on into
// the form it holds up: what was typed before the box appeared ("k", the hot key of
// Kilépés, then Enter) never answers it; the key pressed while it is on the screen does.
TEST_F(BoxWindow, KeysTypedBeforeTheWaitBoxAppearedDoNotAnswerIt) {
  int gaveUp = 0;
  kerno::setGiveUpEnd([&](const std::string& reason, int code) {
    ++gaveUp;
    throw kerno::ProgramEnd(reason, code);
  });
  kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET táblához egy másik munkaállomás éppen rekordot fűz");
  wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox) - 1);
  harness::postKey('k');
  harness::postKey(key::Enter);
  int boxSteps = 0;
  onBox("Várakozás egy másik munkaállomásra", [&] {
    ++boxSteps;
    harness::postKey(key::Esc);
  });
  EXPECT_NO_THROW(wait.waited(1));
  EXPECT_EQ(boxSteps, 1);
  EXPECT_EQ(gaveUp, 0);
  EXPECT_TRUE(script->done());
}

// A form with a field that has the focus, as the wait holds it up (the clerk typing into
// it); destroyed with the test's windows.
std::shared_ptr<vexa2::kvSLE> typingInto() {
  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{300, 200});
  form->create();
  harness::showAndActivate(*form);
  auto field = std::make_shared<vexa2::kvSLE>(form->drawingArea(), nullptr, gui::Point{5, 5}, gui::Size{120, 20});
  field->create();
  gui::SetAppFocus(field);
  harness::runUntilIdle();
  return field;
}

// A key event as the window system sends it to the widget with the focus: repeat marks the
// presses of a key held down.
void sendKeyEvent(QEvent::Type type, int qtKey, bool repeat = false) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  ASSERT_TRUE(target);
  QKeyEvent e(type, qtKey, Qt::NoModifier, QString(), repeat);
  QCoreApplication::sendEvent(target, &e);
}

// The wait's box comes up unasked while the clerk types on into the form: nobody reads it
// in its first half second, so what is pressed then (Alt+K, Kilépés's own keys, 50 ms after it
// showed) and the repeats of a key held down from before it showed (Return, its default)
// answer nothing, and no single letter answers it ever ("k" later on); Alt with the letter,
// pressed once the box can be read, gives the wait up.
TEST_F(BoxWindow, TheWaitBoxTakesNoKeyInItsFirstMomentNoHeldKeyAndNoSingleLetter) {
  platform::setVirtualTime(true);
  int gaveUp = 0;
  kerno::setGiveUpEnd([&](const std::string& reason, int code) {
    ++gaveUp;
    throw kerno::ProgramEnd(reason, code);
  });
  typingInto();
  const std::string title = "Várakozás egy másik munkaállomásra";
  {
    kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET tábla 12. rekordját egy másik munkaállomás zárolta");
    wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox) - 1);
    sendKeyEvent(QEvent::KeyPress, Qt::Key_Return);  // held down from here on
    onBox(title, [] {
      platform::advanceVirtualTime(5);
      harness::sendQtKey(Qt::Key_K, Qt::AltModifier, "k");
    });
    onBox(title, [] {
      platform::advanceVirtualTime(100);
      sendKeyEvent(QEvent::KeyPress, Qt::Key_Return, true);
      harness::sendQtKey(Qt::Key_K, Qt::NoModifier, "k");
    });
    int still = 0;
    onBox(title, [&] {
      ++still;
      sendKeyEvent(QEvent::KeyRelease, Qt::Key_Return);
      harness::sendQtKey(Qt::Key_Escape, Qt::NoModifier, "");  // waits on
    });
    EXPECT_NO_THROW(wait.waited(1));
    EXPECT_EQ(still, 1) << "the box stood through the keys";
    EXPECT_EQ(gaveUp, 0);
    EXPECT_TRUE(script->done());
  }
  {
    kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET tábla 12. rekordját egy másik munkaállomás zárolta");
    onBox(title, [] {
      platform::advanceVirtualTime(60);
      harness::sendQtKey(Qt::Key_K, Qt::AltModifier, "k");
    });
    EXPECT_THROW(wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox)), kerno::ProgramEnd);
    EXPECT_EQ(gaveUp, 1);
    EXPECT_TRUE(script->done());
  }
  platform::setVirtualTime(false);
}

// A click on the wait box's "Kilépés" in its first half second is refused, and so is
// everything it would have done: the focus stays on the default, so that the Return pressed
// later (1.4 s on) answers "Tovább várok", not the button clicked too early.
TEST_F(BoxWindow, AClickRefusedInTheWaitBoxsFirstMomentLeavesTheFocusOnItsDefault) {
  platform::setVirtualTime(true);
  int gaveUp = 0;
  kerno::setGiveUpEnd([&](const std::string& reason, int code) {
    ++gaveUp;
    throw kerno::ProgramEnd(reason, code);
  });
  typingInto();
  const std::string title = "Várakozás egy másik munkaállomásra";
  kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET tábla 12. rekordját egy másik munkaállomás zárolta");
  bool focusMoved = true;
  onBox(title, [&] {
    platform::advanceVirtualTime(5);
    auto quit = harness::findByCaption("&Kilépés", box(title));
    ASSERT_TRUE(quit);
    harness::systemClick(*quit, {5, 5}, 1, 1000);
    focusMoved = gui::SetAppFocus() == quit || QApplication::focusWidget() == quit->widget();
    platform::advanceVirtualTime(140);
    harness::sendQtKey(Qt::Key_Return, Qt::NoModifier, "\r");
  });
  EXPECT_NO_THROW(wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox)));
  EXPECT_FALSE(focusMoved);
  EXPECT_EQ(gaveUp, 0) << "the default answered";
  EXPECT_TRUE(script->done());
  platform::setVirtualTime(false);
}

// The other workstation lets go while the box stands: the box goes by itself, and the
// clerk's next key (Return 100 ms later, meant for the box's default; a letter) goes nowhere,
// not into the form behind it; half a second on, the form takes its keys again.
TEST_F(BoxWindow, TheKeysRightAfterAWaitBoxWentByItselfGoNowhere) {
  platform::setVirtualTime(true);
  auto field = typingInto();
  {
    int tries = 0;
    kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET tábla 12. rekordját egy másik munkaállomás zárolta",
                                             [&] { return ++tries == 2; });
    onBox("Várakozás egy másik munkaállomásra", [] {});
    wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox));
    EXPECT_TRUE(script->done());
  }
  harness::runUntilIdle();
  ASSERT_EQ(gui::SetAppFocus(), field);
  platform::advanceVirtualTime(10);
  harness::sendQtKey(Qt::Key_X, Qt::NoModifier, "x");
  harness::runUntilIdle();
  EXPECT_EQ(platform::TRIM(field->editBuffer()), "");
  platform::advanceVirtualTime(50);
  harness::sendQtKey(Qt::Key_Y, Qt::NoModifier, "y");
  harness::runUntilIdle();
  EXPECT_EQ(platform::TRIM(field->editBuffer()), "y");
  platform::setVirtualTime(false);
}

// The other workstation lets go while the wait's box is on the screen: the box goes by
// itself, as if "Tovább várok" had been chosen, and the wait goes on without a key.
TEST_F(BoxWindow, TheWaitBoxGoesByItselfOnceTheOtherLetsGo) {
  int tries = 0;
  kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET tábla indexét (befizet2.ntx) egy másik munkaállomás éppen használja",
                                           [&] { return ++tries == 3; });
  bool seen = false;
  onBox("Várakozás egy másik munkaállomásra", [&] { seen = true; });
  EXPECT_NO_THROW(wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox)));
  EXPECT_TRUE(seen) << "the box stood on the screen";
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(box("Várakozás egy másik munkaállomásra"), nullptr);
  EXPECT_TRUE(script->done());
}

// The wait goes on under its box, and the box says so: its count of seconds runs on while it
// stands (3, then 5, then 12 seconds, a digit more), the box grown to the longer text with its
// buttons inside it; the time it stood counts in the next box too.
TEST_F(BoxWindow, TheWaitBoxsCountRunsOnWhileItStands) {
  platform::setVirtualTime(true);
  const std::string title = "Várakozás egy másik munkaállomásra";
  const auto says = [&] {
    auto b = box(title);
    return b ? b->widget()->accessibleDescription().toStdString() : std::string();
  };
  const auto counts = [&](const std::string& seconds) {
    return says().find("felszabadul (eddig " + seconds + " másodperce).") != std::string::npos;
  };
  kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET tábla 12. rekordját egy másik munkaállomás zárolta");
  onBox(title, [&] {
    EXPECT_TRUE(counts("3")) << says();
    platform::advanceVirtualTime(250);
  });
  onBox(title, [&] {
    EXPECT_TRUE(counts("5")) << says();
    platform::advanceVirtualTime(700);
  });
  onBox(title, [&] {
    EXPECT_TRUE(counts("12")) << says();
    auto b = box(title);
    const gui::Size area = b->drawingArea()->currentSize();
    for (const auto& btn : buttons(b)) {
      EXPECT_GE(btn->currentPos().x, 0);
      EXPECT_LE(btn->currentPos().x + btn->currentSize().w, area.w);
    }
    harness::postKey(key::Esc);  // waits on
  });
  wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox));
  EXPECT_TRUE(script->done());
  // The next box comes half a minute after this one went, and counts on from 12 s.
  wait.waited(static_cast<int>(kerno::detail::kNextWaitBox) - 1);
  EXPECT_EQ(box(title), nullptr);
  onBox(title, [&] {
    EXPECT_TRUE(counts("42")) << says();
    harness::postKey(key::Esc);
  });
  wait.waited(1);
  EXPECT_TRUE(script->done());
  platform::setVirtualTime(false);
}

// A wait goes on after its box was answered ("Tovább várok", or Esc, which waits on too): it
// takes no input, so the form it holds up and the main window with its menu are drawn
// disabled until the wait ends; then they take input again, the focus where it was.
TEST_F(BoxWindow, AWaitGoingOnAfterItsBoxLeavesNoWindowLookingAsIfItTookInput) {
  auto main = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{500, 400});
  main->create();
  harness::showAndActivate(*main);
  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), main, gui::Point{50, 50}, gui::Size{300, 200});
  form->create();
  harness::showAndActivate(*form);
  auto field = std::make_shared<vexa2::kvSLE>(form->drawingArea(), nullptr, gui::Point{5, 5}, gui::Size{80, 20});
  field->create();
  gui::SetAppFocus(field);
  harness::runUntilIdle();
  ASSERT_EQ(gui::SetAppFocus(), field);
  for (const int answer : {key::Esc, key::Enter}) {
    SCOPED_TRACE(answer);
    {
      kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET tábla indexét (befizet2.ntx) egy másik munkaállomás éppen használja");
      onBox("Várakozás egy másik munkaállomásra", [answer] { harness::postKey(answer); });
      wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox));
      EXPECT_TRUE(script->done());
      wait.waited(1);
      harness::runUntilIdle();
      EXPECT_FALSE(form->isEnabled()) << "the form waits on";
      EXPECT_FALSE(main->isEnabled()) << "the main window and its menu wait on";
      if (const std::string dir = kernotest::shotsDir(); !dir.empty() && answer == key::Esc) {
        EXPECT_TRUE(harness::saveGrab(*form, dir + "wait_after_box.png"));
      }
    }
    harness::runUntilIdle();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(gui::SetAppFocus(), field);
  }
  form->destroy();
  main->destroy();
}

// The session ends (a log-out or a shutdown) while boxes wait, one opened from another:
// each goes as its Esc leaves it, and a box asked after that answers so at once, so that
// the task under way comes to its end and the program with it.
TEST_F(BoxWindow, TheSessionsEndAnswersEveryBoxAsItsEsc) {
  int inner = -1;
  onBox("Külső", [&] {
    onBox("Kérem döntsön!", [] { kerno::sessionEnds(); });
    inner = kerno::DONTES("Indulhat a beépítés?") ? 1 : 0;
  });
  const int outer = kerno::MYCONFIRMBOX({}, Value("Nyomtatás kötelező!"), Value("Külső"),
                                        Value::array({Value("~Nyomtatás"), Value("~Később")}), Value(32));
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(outer, 0) << "closed, as Esc closes it";
  EXPECT_EQ(kerno::VALASZ("Még egy kérdés", Value::array({Value("&Igen"), Value("&Nem")})), 0);
  EXPECT_EQ(box("Figyelem!"), nullptr);
  kerno::sessionEnds(false);
  EXPECT_TRUE(script->done());
}

TEST_F(BoxWindow, BoxDemo) {
  const std::string dir = kernotest::shotsDir();
  platform::setPub("pub_vastag", Value("9.Arial Bold"));
  auto shoot = [&](const std::string& title, const std::string& file) {
    onBox(title, [title, file, dir] {
      auto b = box(title);
      ASSERT_TRUE(b);
      harness::runUntilIdle(200);
      if (!dir.empty()) {
        EXPECT_TRUE(harness::saveGrab(*b, dir + file));
      }
      harness::postKey(key::Esc);
    });
  };
  shoot("Hiba!", "msgbox_hibauz.png");
  kerno::HIBAUZ("A számla már nyomtatva van!;Előbb stornózza.");
  shoot("Kérem döntsön!", "msgbox_dontes.png");
  EXPECT_FALSE(kerno::DONTES("Indulhat a terhelés a 2026.12 időszakra?", std::nullopt, false));
  // The wait for another workstation, as a save that the other holds up shows it.
  shoot("Várakozás egy másik munkaállomásra", "msgbox_varakozas.png");
  const auto note = kerno::setGiveUpNote([] {
    return std::string(" (a félbemaradt Befizetések rögzítése: Kiss Anna (00083), 73. számla (11 500 Ft), befizetés "
                       "11 500 Ft lépéseit a következő indítás visszavonja, addig a többi munkaállomás a félkész "
                       "állapotot látja)");
  });
  kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET táblához egy másik munkaállomás éppen rekordot fűz");
  wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox));
  kerno::setGiveUpNote(note);
  EXPECT_TRUE(script->done());
}

}  // namespace

