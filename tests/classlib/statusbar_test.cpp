// The status bar and its items: layout, timed and static messages, items found by name,
// bitmap switching and the progress item's squares and runs. When DORVAN_SHOTS names a
// directory a picture of a dialog with its bar is saved there (take it under xvfb-run -a
// with QT_QPA_PLATFORM=xcb, filtering the tests to StatusBar.Picture).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "classlib/dialog/kvdialog.h"
#include "classlib/status/kvitem.h"
#include "classlib/status/kvprogressitem.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/status/kvtextitem.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/presparam.h"
#include "platform/gui/threads.h"
#include "eventwait.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;

namespace {

class StatusBar : public Gui {
 protected:
  void TearDown() override {
    if (platform::virtualTime()) platform::setVirtualTime(false);
    Gui::TearDown();
  }

  // A created dialog of the mode (1 to 3 an application window) with a bar holding the
  // items given, created and shown.
  std::shared_ptr<kvStatusBar> bar(int appMode, std::vector<std::shared_ptr<gui::Window>> items = {},
                                   gui::Size size = {600, 300}) {
    dlg_ = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, size, Value(), true, appMode);
    dlg_->create();
    gui::harness::showAndActivate(*dlg_);
    auto b = std::make_shared<kvStatusBar>(dlg_);
    for (auto& item : items) b->AddItem(item);
    b->Create();
    b->Show();
    gui::harness::runUntilIdle();
    return b;
  }

  static long textColour(const kvTextItem& item) {
    return long(gui::findPresParam(item.TextControl()->presParam(), gui::pp::Fg).numOr(0));
  }

  std::shared_ptr<kvDialog> dlg_;
};

}  // namespace

TEST_F(StatusBar, TextItemDefaultsAndProperties) {
  auto made = std::make_shared<kvTextItem>(nullptr, Value(100));
  kvTextItem& plain = *made;
  EXPECT_EQ(gui::findPresParam(plain.presParam(), gui::pp::Bg).num(), -34);
  EXPECT_EQ(gui::findPresParam(plain.presParam(), gui::pp::Fg).num(), -17);
  EXPECT_EQ(gui::findPresParam(plain.presParam(), gui::pp::Font).text(), "8.Helv");
  auto coloured = std::make_shared<kvTextItem>(nullptr, Value("wide"), Value::array({Value::array({gui::pp::Fg, 9})}));
  EXPECT_EQ(coloured->Color(), 9);
  EXPECT_EQ(coloured->Width(), 0);
  EXPECT_EQ(gui::findPresParam(coloured->presParam(), gui::pp::Font).text(), "8.Helv");

  EXPECT_EQ(plain.SymName(Value("  statusMsg ")), "");
  EXPECT_EQ(plain.SymName(Value("")), "STATUSMSG");  // empty: kept
  EXPECT_EQ(plain.SymName(), "STATUSMSG");
  EXPECT_EQ(plain.Style(Value(0)), 3);
  EXPECT_EQ(plain.Style(Value(-1)), 3);
  EXPECT_EQ(plain.Style(Value(2)), 3);
  EXPECT_EQ(plain.Style(), 2);
  plain.SetCaption(Value("text"));
  EXPECT_EQ(plain.SetCaption(Value(5)), "text");  // a number changes nothing
  EXPECT_EQ(plain.ItemCaption(), "text");

  auto clock = std::make_shared<kvTimeItem>(nullptr, Value(60));
  EXPECT_EQ(clock->formatTime("09:05:33"), "09:05:33");
  clock->TimeFormat(Value("HH.MM"));
  EXPECT_EQ(clock->TimeFormat(), "hh.mm");
  EXPECT_EQ(clock->formatTime("09:05:33"), "09.05");
}

TEST_F(StatusBar, ItemsInnerTextAndColours) {
  auto b = bar(2);
  auto item = std::make_shared<kvTextItem>(b, Value(100));
  item->Create(b, nullptr, gui::Point{300, 1}, gui::Size{100, 20});
  ASSERT_TRUE(item->TextControl());
  EXPECT_EQ(item->TextControl()->currentPos(), (gui::Point{2, 1}));
  EXPECT_EQ(item->TextControl()->currentSize(), (gui::Size{96, 18}));
  item->setSize({120, 20});
  gui::harness::runUntilIdle();
  EXPECT_EQ(item->TextControl()->currentSize(), (gui::Size{116, 18}));

  // A new colour shows with the next caption, not before.
  item->SetCaption(Value("one"));
  EXPECT_EQ(item->SetTextColor(Value(3)), -17);
  EXPECT_EQ(textColour(*item), -17);
  item->SetCaption(Value("two"), Value(true));  // keeping the colour on screen
  EXPECT_EQ(textColour(*item), -17);
  item->SetCaption(Value("three"));
  EXPECT_EQ(textColour(*item), 3);
  EXPECT_EQ(item->TextControl()->caption(), "three");

  // The clock shows the time at once and keeps it up to date until it goes.
  auto clock = std::make_shared<kvTimeItem>(b, Value(70));
  clock->TimeFormat(Value("hh:mm"));
  clock->Create(b, nullptr, gui::Point{200, 1}, gui::Size{70, 20});
  EXPECT_EQ(clock->ItemCaption().size(), 5u);
  clock->destroy();
  gui::harness::runUntilIdle();
}

TEST_F(StatusBar, LayoutRightAlignsItemsAndHidesWhatDoesNotFit) {
  // Items are as high as the bar less 2 (IH), and the grip keeps a square of IH free: on a
  // bar 22 high, the one item of 200 stands at W - 225, 198 wide, the message area 2 to
  // W - 230. A placeholder of 15 keeps 20 more free, and the item is then not the last.
  for (bool placeholder : {false, true}) {
    SCOPED_TRACE(placeholder);
    auto progress = std::make_shared<kvProgressItem>(nullptr, Value(200));
    progress->SymName(Value("ProgressBar"));
    std::vector<std::shared_ptr<gui::Window>> items{progress};
    auto spacer = std::make_shared<kvItem>(nullptr, Value(15));
    spacer->Style(Value(4));
    if (placeholder) items.push_back(spacer);
    auto b = bar(2, items);
    const double W = b->currentSize().w, H = b->currentSize().h, IH = H - 2;
    const double progressX = W - IH - (placeholder ? 20 : 0) - 205;
    ASSERT_EQ(b->Items().size(), items.size() + 1);
    auto msg = b->MessageItem();
    ASSERT_TRUE(msg);
    EXPECT_EQ(b->Items().front(), msg);
    EXPECT_EQ(progress->currentPos(), (gui::Point{progressX, 0}));
    EXPECT_EQ(progress->currentSize(), (gui::Size{placeholder ? 200.0 : 198.0, IH}));
    EXPECT_EQ(msg->currentPos(), (gui::Point{2, 0}));
    EXPECT_EQ(msg->currentSize(), (gui::Size{progressX - 5, IH}));
    EXPECT_NE(spacer->Status(), 1);  // a placeholder never gets a window
    ASSERT_TRUE(b->Grip());
    EXPECT_EQ(b->Grip()->currentPos(), (gui::Point{W - 27, 1}));
    EXPECT_FALSE(b->Line());  // the application window's bar has no separator line

    // Too narrow: the message area and then the items go from the left; wider, back.
    b->setSize({IH + (placeholder ? 20 : 0) + 210, H});  // room for the item, none left
    gui::harness::runUntilIdle();
    EXPECT_FALSE(msg->isVisible());
    EXPECT_TRUE(progress->isVisible());
    b->setSize({150, H});
    gui::harness::runUntilIdle();
    EXPECT_FALSE(progress->isVisible());
    b->setSize({W, H});
    gui::harness::runUntilIdle();
    EXPECT_TRUE(msg->isVisible());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->currentPos(), (gui::Point{progressX, 0}));
    dlg_->destroy();
  }
}

TEST_F(StatusBar, TimedStaticAndStandingMessages) {
  platform::setVirtualTime(true);
  auto b = bar(2);
  auto msg = b->MessageItem();
  ASSERT_TRUE(msg);
  EXPECT_EQ(b->StaticMessage(), " ");
  auto shown = [&] { return msg->TextControl()->caption(); };

  b->SetMessage(Value("saved"));  // ten seconds by default
  EXPECT_EQ(shown(), " saved");
  platform::advanceVirtualTime(990);
  EXPECT_EQ(shown(), " saved");
  platform::advanceVirtualTime(20);
  EXPECT_EQ(shown(), " ");

  b->SetMessage(Value("Ready"), Value(0));  // the static message
  EXPECT_EQ(shown(), " Ready");
  b->SetMessage(Value("busy"), Value(-1));
  platform::advanceVirtualTime(2000);
  EXPECT_EQ(shown(), " busy");  // stands
  b->SetMessage();
  EXPECT_EQ(shown(), " Ready");
  b->SetMessage(Value(42));  // no text: the static message
  EXPECT_EQ(shown(), " Ready");

  // A standing message given while a restore is pending goes with that restore; a newer
  // timed message stands for its own time.
  b->SetMessage(Value("first"), Value(300));
  platform::advanceVirtualTime(200);
  b->SetMessage(Value("second"), Value(300));
  platform::advanceVirtualTime(200);
  EXPECT_EQ(shown(), " second");
  b->SetMessage(Value("standing"), Value(-1));
  platform::advanceVirtualTime(200);
  EXPECT_EQ(shown(), " Ready");

  // In a colour for two seconds, then the static message in the colour before.
  b->SetMessageEx(Value("Hibás adat"), Value(10), Value(200));
  EXPECT_EQ(shown(), " Hibás adat");
  EXPECT_EQ(textColour(*msg), 10);
  platform::advanceVirtualTime(210);
  EXPECT_EQ(shown(), " Ready");
  EXPECT_EQ(textColour(*msg), -17);

  // By name, as SETSTATUSMESSAGE sends it: message, colour, time, tone.
  b->send("SetMessageEx", {Value("A rekord foglalt"), Value(3), Value(500), Value(false)});
  EXPECT_EQ(shown(), " A rekord foglalt");
  EXPECT_EQ(textColour(*msg), 3);
  platform::advanceVirtualTime(510);
  EXPECT_EQ(shown(), " Ready");

  // From another thread the message reaches the window through the GUI thread.
  std::thread([&] { b->SetMessage(Value("from a worker"), Value(-1)); }).join();
  gui::harness::runUntilIdle();
  EXPECT_EQ(shown(), " from a worker");

  // Destroying the bar drops the pending restore.
  b->SetMessage(Value("last"), Value(100));
  b->destroy();
  platform::advanceVirtualTime(200);
}

TEST_F(StatusBar, ItemsByNameAndDialogBars) {
  auto progress = std::make_shared<kvProgressItem>(nullptr, Value(200));
  progress->SymName(Value("ProgressBar"));
  auto text = std::make_shared<kvTextItem>(nullptr, Value(100));
  text->SymName(Value("TextMsg"));
  auto b = bar(2, {progress});
  EXPECT_EQ(b->GetItem(Value("progressbar ")), progress);
  EXPECT_EQ(b->GetItem(Value("StatusMsg")), b->MessageItem());
  EXPECT_FALSE(b->GetItem(Value("")));
  EXPECT_FALSE(b->GetItem(Value("TextMsg")));  // made, never added
  EXPECT_EQ(progress->Statusbar(), b);
  b->AddItem(std::make_shared<kvStatic>());  // no item: ignored
  EXPECT_EQ(b->Items().size(), 2u);

  // Control groups hold item names; the message goes to the items that have it.
  b->AddCtrlGroup(Value(1), Value::array({Value("ProgressBar"), Value("nothing")}));
  EXPECT_TRUE(b->SendCtrlGroup(Value(1), Value("SetMessage"), Value("grouped")));
  EXPECT_EQ(progress->SetMessage(), "grouped");
  EXPECT_FALSE(b->SendCtrlGroup(Value(2), Value("SetMessage")));
  EXPECT_FALSE(b->SendCtrlGroup(Value(1), Value("NoSuchMethod")));
  EXPECT_TRUE(b->send("ShowGrap", {Value(false)}).logical());
  EXPECT_FALSE(b->ShowGrap());

  // An ordinary dialog's bar: no message item (messages do nothing), a separator line.
  auto plain = bar(0);
  EXPECT_FALSE(plain->MessageItem());
  plain->SetMessage(Value("nowhere"));
  EXPECT_EQ(plain->SetTextColor(Value(3)), 0);
  EXPECT_EQ(plain->MessageWidth(Value(50)), 0);
  ASSERT_TRUE(plain->Line());
  EXPECT_EQ(plain->Line()->currentPos().y, plain->Height() - 1);

  // A bar for something that is no dialog stays unusable.
  auto lost = std::make_shared<kvStatusBar>(std::make_shared<kvTextItem>());
  EXPECT_FALSE(lost->usable());
  lost->Create();
  EXPECT_NE(lost->Status(), 1);
}

TEST_F(StatusBar, BitmapItemSwitchesAndFlashes) {
  auto b = bar(2);
  auto item = std::make_shared<kvItem>(b, Value(40));
  EXPECT_EQ(item->Statusbar(), b);
  EXPECT_EQ(item->SymName(Value(" flag ")), "");
  EXPECT_EQ(item->SymName(Value("   ")), "FLAG");
  item->Bitmap(Value(100));
  item->Create(b, nullptr, gui::Point{100, 0}, gui::Size{40, 20});
  item->FlashOn();  // no alternate bitmaps: nothing
  EXPECT_FALSE(item->Flashing());
  item->SwitchBitmap();  // no index yet: unchanged
  EXPECT_EQ(item->ShownBitmap().num(), 100);

  item->AlternateBitmap(Value::array({Value(1), Value(2), Value(3)}));
  std::vector<int> seen;
  item->SwitchBitmap(Value(1));
  for (int i = 0; i < 4; ++i) {
    item->SwitchBitmap();
    seen.push_back(int(item->ShownBitmap().num()));
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));
  item->SwitchBitmap(Value(0));
  EXPECT_EQ(item->ShownBitmap().num(), 100);
  EXPECT_EQ(item->ActBmp(), 2);
  item->SwitchBitmap(Value(7));  // out of range: the current one again
  EXPECT_EQ(item->ShownBitmap().num(), 2);
  item->SwitchBitmap();
  EXPECT_EQ(item->ShownBitmap().num(), 3);

  kvFlashThread slow(item, Value(250)), quick(item, Value(50)), plain(item);
  EXPECT_EQ(slow.Sleep(), 250);
  EXPECT_EQ(quick.Sleep(), 100);
  EXPECT_EQ(plain.Sleep(), 100);

  platform::setVirtualTime(true);
  item->FlashOn();
  EXPECT_EQ(item->ShownBitmap().num(), 1);
  platform::advanceVirtualTime(105);
  EXPECT_EQ(item->ShownBitmap().num(), 2);
  item->FlashOff();
  EXPECT_EQ(item->ShownBitmap().num(), 100);
  platform::advanceVirtualTime(300);
  EXPECT_EQ(item->ShownBitmap().num(), 100);

  // The colour is the caption's too, except on a progress item.
  item->Color(Value(9));
  EXPECT_EQ(item->TextColor(), 9);
  auto progress = std::make_shared<kvProgressItem>(b, Value(100));
  progress->Color(Value(9));
  EXPECT_EQ(progress->Color().num(), 9);
  EXPECT_EQ(progress->TextColor(), 0);
}

TEST_F(StatusBar, ProgressSquaresRangeAndValue) {
  auto b = bar(2);
  auto p = std::make_shared<kvProgressItem>(b, Value(200));
  p->Create(b, nullptr, gui::Point{10, 0}, gui::Size{200, 18});
  EXPECT_EQ(p->Range(Value(100), Value(0)), (std::pair<double, double>{0, 100}));
  EXPECT_EQ(p->Range(Value(5), Value(5)), (std::pair<double, double>{0, 100}));
  EXPECT_EQ(p->Current(), 0);
  EXPECT_EQ(p->Range(Value("a"), Value(5)), (std::pair<double, double>{0, 100}));
  EXPECT_EQ(p->Current(Value(150)), 0);
  EXPECT_EQ(p->Current(Value(100)), 0);
  EXPECT_EQ(p->Current(), 100);
  EXPECT_EQ(p->Speed(Value(0)), 3);
  p->Current(Value(0));

  Value idle = Value::block([](const platform::Args& a) {
    auto item = std::dynamic_pointer_cast<kvProgressItem>(a[0].object());
    item->Advance();
    while (!item->Terminated()) platform::sleepHundredths(1);
    return Value();
  });
  ASSERT_TRUE(p->Start(idle));
  EXPECT_FALSE(p->Start(idle));  // already running
  EXPECT_EQ(p->SquareSize(), 9);
  EXPECT_EQ(p->SquareCount(), 21);
  EXPECT_EQ(p->StepSize(), 4);
  struct Step {
    double value;
    int squares;
    double after;
  };
  for (const Step& s : {Step{84, 21, 84}, Step{88, 1, 1}, Step{150, 1, 1}, Step{9, 2, 9}}) {
    SCOPED_TRACE(s.value);
    p->Current(Value(s.value));
    if (s.value > 100) {
      p->Current(Value(100));
      p->Advance(Value(s.value - 100));
    } else {
      p->Display();
    }
    EXPECT_EQ(p->SquaresShown(), s.squares);
    EXPECT_EQ(p->Current(), s.after);
  }
  // Squares from x 3 to 10, 12 to 19: a gap at 11.
  const QColor square = pixel(*p, 5, 8), gap = pixel(*p, 11, 8);
  EXPECT_NE(square, gap);
  EXPECT_EQ(pixel(*p, 14, 8), square);
  EXPECT_EQ(pixel(*p, 25, 8), gap);  // the third square is not lit

  p->SetMessage(Value("Mentés"));
  p->Advance();
  p->Stop();
  EXPECT_FALSE(p->Running());
  EXPECT_EQ(p->Current(), 0);
  EXPECT_EQ(p->SetMessage(), "");
  EXPECT_EQ(p->SquaresShown(), 0);
  p->Stop();  // a second Stop does nothing

  // An item too small for a square, or a range narrower than its row, paints none.
  auto tiny = std::make_shared<kvProgressItem>(b, Value(3));
  tiny->Create(b, nullptr, gui::Point{300, 0}, gui::Size{3, 1});
  tiny->Range(Value(0), Value(2));
  EXPECT_TRUE(tiny->Start(idle));
  tiny->Advance(Value(5));
  EXPECT_EQ(tiny->SquaresShown(), 0);
  tiny->Stop();
}

TEST_F(StatusBar, ProgressRunsWorkerAndBusyIndicator) {
  auto b = bar(2);
  auto p = std::make_shared<kvProgressItem>(b, Value(200));
  p->Create(b, nullptr, gui::Point{10, 0}, gui::Size{200, 18});

  // A worker's function: Start returns after its first advance; Stop from inside the
  // function does not wait for itself; the repaint reaches the window.
  std::atomic<int> rounds{0};
  Value worker = Value::block([&](const platform::Args& a) {
    auto item = std::dynamic_pointer_cast<kvProgressItem>(a[0].object());
    ++rounds;
    item->Advance(Value(a[1].numOr(1)));
    if (item->Current() >= 20) item->Stop();
    platform::sleepHundredths(1);
    return Value();
  });
  ASSERT_TRUE(p->Start(worker, {Value(5)}));
  EXPECT_TRUE(testwait::untilEvents([&] { return !p->Running(); }));
  EXPECT_EQ(rounds, 4);  // the function ran again each time it returned, until stopped

  // The default function: the busy indicator moves on the GUI-thread timer...
  EXPECT_TRUE(p->ProgressFunc().isBlock());
  EXPECT_TRUE(p->ProgressFunc().isNil());  // reading it empties it: the default is used
  p->Speed(Value(1));
  // (a stop from another thread reaches the GUI thread late: it does not stop the run
  // started after it)
  ASSERT_TRUE(p->Start());
  std::thread([&] { p->Stop(); }).join();
  ASSERT_TRUE(p->Start());
  EXPECT_TRUE(testwait::untilEvents([&] { return p->Current() >= 10; })) << p->Current();
  // ...and through the heartbeat while a long task holds the GUI thread.
  const double before = p->Current();
  EXPECT_TRUE(testwait::until([&] { return p->Current() >= before + 3; }, [] { platform::heartbeat(); }));
  p->Stop();
  const double stopped = p->Current();
  gui::pollKeyboard(5);
  EXPECT_EQ(p->Current(), stopped);

  // Destroying a running item ends its worker first.
  std::atomic<bool> ended{false};
  Value endless = Value::block([&](const platform::Args& a) {
    auto item = std::dynamic_pointer_cast<kvProgressItem>(a[0].object());
    item->Advance();
    while (!item->Terminated()) platform::sleepHundredths(1);
    ended = true;
    return Value();
  });
  ASSERT_TRUE(p->Start(endless));
  p->destroy();
  EXPECT_TRUE(ended);
  p->Advance();  // no window: nothing
}

TEST_F(StatusBar, Picture) {
  auto progress = std::make_shared<kvProgressItem>(nullptr, Value(200));
  progress->SymName(Value("ProgressBar"));
  progress->Color(Value(9));
  progress->Tooltip(Value("Folyamatjelző"));
  auto spacer = std::make_shared<kvItem>(nullptr, Value(15));
  spacer->Style(Value(4));
  auto b = bar(2, {progress, spacer}, {640, 200});
  dlg_->setTitle("DorvanW");
  b->SetMessage(Value("Étkezési díjak: 2026. december"), Value(-1));
  progress->Current(Value(0));
  progress->Range(Value(0), Value(100));
  progress->Start(Value::block([](const platform::Args& a) {
    auto item = std::dynamic_pointer_cast<kvProgressItem>(a[0].object());
    item->Advance();
    while (!item->Terminated()) platform::sleepHundredths(1);
    return Value();
  }));
  progress->Current(Value(52));
  progress->Display();
  gui::harness::runUntilIdle();
  EXPECT_EQ(progress->SquaresShown(), int(52 / progress->StepSize()));
  if (const char* dir = std::getenv("DORVAN_SHOTS")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(gui::harness::saveGrab(*dlg_, std::string(dir) + "/statusbar.png"));
  }
  progress->Stop();
}
