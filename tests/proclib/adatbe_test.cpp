// The one-value input dialog driven as a user would: typed values come back in the type
// they went in, a refused value keeps the dialog, Esc and Cancel give NIL, F1 fills the
// field from the help, and the date and period inputs ask through it. AdatbeDemo saves a
// picture of the dialog when DORVAN_SHOTS names a directory (see msgbox_window_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/sysutil/winapi.h"
#include "guiscript.h"
#include "platform/gui/keys.h"
#include "platform/gui/ownership.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/syssvc/dates.h"

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace harness = gui::harness;
namespace key = gui::key;

namespace {

class Adatbe : public kernotest::KernoGuiTest {
 protected:
  void TearDown() override {
    kerno::installAdatbeInput();
    KernoGuiTest::TearDown();
  }
  // The open dialog.
  static std::shared_ptr<kerno::ABE> dialog() {
    for (const auto& w : gui::AppDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<kerno::ABE>(w); d && d->Status() == 1) return d;
    return nullptr;
  }
  static void type(const std::string& text) {
    for (char c : text) harness::postKey(static_cast<unsigned char>(c));
  }
  // Types the text and presses Enter once the dialog is up.
  void typeAndEnter(const std::string& text) {
    script->then([text] {
      ASSERT_TRUE(dialog());
      type(text);
      harness::postKey(key::Enter);
    });
  }
};

TEST_F(Adatbe, TheDefaultDialogReturnsWhatWasTyped) {
  script->then([] {
    auto d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getTitle(), "Adatbekérés");
    EXPECT_EQ(d->say1->caption(), "");
    EXPECT_EQ(d->say2->caption(), "Adat:");
    EXPECT_EQ(d->get->Picture(), "XXXXXXXXXX");
    EXPECT_EQ(d->get->editBuffer(), std::string(10, ' '));
    ASSERT_TRUE(d->rendben && d->megsem);
    EXPECT_EQ(d->rendben->GetCaption(), "&Rendben");
    EXPECT_EQ(d->megsem->GetCaption(), "&Mégsem");
    // Widened for the buttons, as high as ever; the text line sits above the buttons.
    const double T = static_cast<double>(vexa2::APIGETSYSTEMMETRICS(32));
    EXPECT_GE(d->currentSize().w, 180 + 2 * T);
    EXPECT_EQ(d->currentSize().h, 140 + T);
    EXPECT_EQ(d->say1->currentPos().y, 76);
    EXPECT_EQ(gui::SetAppFocus(), d->get);
    type("abc");
    harness::postKey(key::Enter);
  });
  EXPECT_EQ(kerno::ADATBE().textOr("NIL"), "abc       ");

  // The OK button accepts like Enter; Esc, Cancel and the close box give NIL, never the
  // value the field started with.
  script->then([] {
    type("x");
    gui::PostAppEvent(gui::ev::Activate, {}, {}, dialog()->rendben);
  });
  EXPECT_EQ(kerno::ADATBE().textOr("NIL"), "x         ");
  script->then([] { harness::postKey(key::Esc); });
  EXPECT_TRUE(kerno::ADATBE(Value("Szöveg"), Value("Név:"), Value("Kovács")).isNil());
  script->then([] { gui::PostAppEvent(gui::ev::Activate, {}, {}, dialog()->megsem); });
  EXPECT_TRUE(kerno::ADATBE(Value("Szöveg"), Value("Név:"), Value("Kovács")).isNil());
  script->then([] { gui::PostAppEvent(gui::ev::Close, {}, {}, dialog()); });
  EXPECT_TRUE(kerno::ADATBE(Value("Szöveg"), Value("Név:"), Value("Kovács")).isNil());
  EXPECT_TRUE(script->done());
}

TEST_F(Adatbe, ARefusedValueKeepsTheDialog) {
  kerno::setMessageBoxPresenter(boxes);
  int checks = 0;
  const Value onlyB = Value::block([&](const Args& a) {
    ++checks;
    return Value(a[0].object()->send("GetData").textOr().rfind("B", 0) == 0);
  });
  // Refused with the error box, refused silently, then accepted.
  script->then([] { type("A"); harness::postKey(key::Enter); })
      .then([] {})  // the dialog hands the focus back through its queue
      .then([this] {
        ASSERT_TRUE(dialog());
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].text, "Helytelen adatbevitel!");
        EXPECT_EQ(gui::SetAppFocus(), dialog()->get);
        harness::postKey(key::Home);
        harness::postKey(key::Delete);
        type("B");
        harness::postKey(key::Enter);
      });
  EXPECT_EQ(kerno::ADATBE({}, {}, {}, {}, {}, onlyB).textOr("NIL"), "B         ");
  EXPECT_EQ(checks, 2);

  boxes->shown.clear();
  script->then([] { type("A"); harness::postKey(key::Enter); }).then([] {
    ASSERT_TRUE(dialog());
    harness::postKey(key::Esc);
  });
  EXPECT_TRUE(kerno::ADATBE({}, {}, {}, {}, {}, onlyB, {}, {}, {}, Value(false)).isNil());
  EXPECT_TRUE(boxes->shown.empty());

  // A text of its own for the box.
  script->then([] { harness::postKey(key::Enter); }).then([] { harness::postKey(key::Esc); });
  kerno::ADATBE({}, {}, {}, {}, {}, onlyB, {}, {}, {}, {}, Value("Csak B-vel kezdődhet!"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "Csak B-vel kezdődhet!");
}

// The session ends (a log-out or a shutdown) while the dialog asks: it is answered as its Esc
// (no value, never what was typed so far nor what the field started with), and one asked
// after that answers so at once; the check never runs.
TEST_F(Adatbe, TheSessionsEndAnswersItAsItsEsc) {
  struct SessionBack {
    ~SessionBack() { kerno::sessionEnds(false); }
  } back;
  int checks = 0;
  const Value check = Value::block([&](const Args&) {
    ++checks;
    return Value(true);
  });
  script->then([] {
    ASSERT_TRUE(dialog());
    type("12");
    kerno::sessionEnds();
  });
  EXPECT_TRUE(kerno::ADATBE(Value("Melyik évre?"), Value("Év:"), Value("2026"), Value("9999"), Value(4), check).isNil());
  EXPECT_TRUE(kerno::ADATBE(Value("Melyik hónapra?"), {}, {}, {}, {}, check).isNil()) << "answered at once";
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(script->done());
}

TEST_F(Adatbe, HelpTypesAndLayout) {
  // F1 puts the help's value into the field and the dialog stays.
  script->then([] { harness::postKey(key::F1); }).then([] {
    EXPECT_EQ(dialog()->get->editBuffer(), "Segítség  ");
    harness::postKey(key::Enter);
  });
  EXPECT_EQ(kerno::ADATBE({}, {}, {}, {}, {}, {}, Value::block([](const Args&) { return Value("Segítség"); }))
                .textOr("NIL"),
            "Segítség  ");
  // The default help gives NIL: the field reads its value again.
  script->then([] { harness::postKey(key::F1); }).then([] {
    EXPECT_EQ(dialog()->get->editBuffer(), "Kovács    ");
    harness::postKey(key::Enter);
  });
  EXPECT_EQ(kerno::ADATBE({}, {}, Value("Kovács    ")).textOr("NIL"), "Kovács    ");

  // A date under "@D" comes back as a date, a number as a number.
  typeAndEnter("20260315");
  const Value d = kerno::ADATBE({}, Value("Dátum:"), Value(platform::Date()), Value("@D"), Value(10));
  ASSERT_TRUE(d.isDate());
  EXPECT_EQ(d.date(), platform::Date::fromYmd(2026, 3, 15));
  typeAndEnter("42");
  const Value n = kerno::ADATBE({}, Value("Adag:"), Value(0), Value("999"), Value(3));
  ASSERT_TRUE(n.isNumber());
  EXPECT_EQ(n.num(), 42);

  // Without buttons: not widened for them (only as far as its title needs), the lines 32
  // pixels lower, the same height.
  const double T = static_cast<double>(vexa2::APIGETSYSTEMMETRICS(32));
  script->then([T] {
    auto dlg = dialog();
    EXPECT_FALSE(dlg->rendben);
    EXPECT_LE(dlg->currentSize().w, std::max(180 + 2 * T - 1, double(gui::titleBarWidth(dlg->getTitle()))));
    EXPECT_EQ(dlg->currentSize().h, 140 + T);
    EXPECT_EQ(dlg->say1->currentPos().y, 44);
    EXPECT_EQ(dlg->get->currentPos().y, 12);
    harness::postKey(key::Esc);
  });
  EXPECT_TRUE(kerno::ADATBE({}, Value("Év:"), Value("2026"), Value("9999"), Value(4), {}, {}, Value(false)).isNil());

  // A long text line sets the width; the label and the field are centred under it.
  script->then([] {
    auto dlg = dialog();
    const double w = dlg->currentSize().w;
    const double left = dlg->say2->currentPos().x;
    const double right = dlg->get->currentPos().x + dlg->get->currentSize().w;
    EXPECT_NEAR(left, w - right - 2, 2);
    EXPECT_NEAR(dlg->say1->currentPos().x, (w - dlg->say1->currentSize().w) / 2, 1);
    harness::postKey(key::Esc);
  });
  kerno::ADATBE(Value("Kérem adja meg a tárgyév első napját, amelytől a díjak érvényesek"), Value("Év:"),
                Value("2026"), Value("9999"), Value(4));
  EXPECT_TRUE(script->done());
}

TEST_F(Adatbe, TheDateInputsAskThroughIt) {
  typeAndEnter("1996");
  EXPECT_EQ(kerno::TEVBE(), "1996");
  script->then([] {
    EXPECT_EQ(dialog()->say1->caption(), "Tárgyidőszak bekérése");
    EXPECT_EQ(dialog()->say2->caption(), "Tárgyidőszak:");
    harness::postKey(key::Esc);
  });
  EXPECT_EQ(kerno::TDATBE(), "      ");
}

TEST_F(Adatbe, AdatbeDemo) {
  const std::string dir = kernotest::shotsDir();
  script->then([dir] {
    auto d = dialog();
    ASSERT_TRUE(d);
    type("202612");
    harness::runUntilIdle(200);
    if (!dir.empty()) {
      EXPECT_TRUE(harness::saveGrab(*d, dir + "adatbe.png"));
    }
    harness::postKey(key::Esc);
  });
  kerno::ADATBE(Value("Tárgyidőszak bekérése"), Value("Tárgyidőszak:"), Value("      "), Value("@R 9999.99"),
                Value(6));
  EXPECT_TRUE(script->done());
}

}  // namespace
