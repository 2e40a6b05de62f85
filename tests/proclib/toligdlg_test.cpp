// The date range and month range dialogs: their checks called directly over a created
// dialog, and whole runs of TOLIGDAT and TOLIGEH driven by keys and clicks. RangeDemo saves
// pictures of both dialogs when DORVAN_SHOTS names a directory (take them under a real X
// server: QT_QPA_PLATFORM=xcb xvfb-run -a, filtered to RangeDemo*).

#include <QtCore/Qt>

#include <cstdlib>
#include <filesystem>

#include "kernotest.h"
#include "modalsteps.h"
#include "platform/core/memvar.h"
#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/toligdlg.h"

namespace {

using platform::Date;
using platform::Value;
namespace gui = platform::gui;
namespace harness = gui::harness;
namespace db = platform::db;

// Shared by the tests that call a dialog's checks directly and by those that run it modally. The
// base fixture supplies the recorders `boxes` and `status`, which keep the message boxes and
// status line texts the code under test produced, so a test reads its results from there instead
// of from the screen.
class RangeDialogs : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    harness::ensureApplication();
    gui::REMOVEEVENT({});
  }
  // The order matters: windows a test left behind are destroyed first, the event loop then runs so
  // that whatever the destruction queued is handled, and REMOVEEVENT comes after that, while the
  // application state of the base fixture still stands.
  void TearDown() override {
    // The list is held in a variable of its own, so destroying a window does not alter the
    // sequence being walked.
    for (auto children = gui::AppDesktop()->childList(); auto& w : children) w->destroy();
    harness::runUntilIdle();
    gui::REMOVEEVENT({});
    KernoTest::TearDown();
  }
  // Creates a dialog on the desktop without running its modal loop, so control comes back at once
  // and the test can set fields and call the checks itself.
  template <class D>
  static std::shared_ptr<D> made() {
    auto d = std::make_shared<D>(gui::AppDesktop(), gui::AppDesktop());
    d->SetModal();
    d->create();
    return d;
  }
  // Qt numbers its digit keys consecutively, so '3' becomes Key_0 + 3, which is Key_3. The
  // argument must hold digits only, since another character would give an unrelated key code.
  static void typeDigits(const std::string& digits) {
    for (char c : digits) harness::sendQtKey(Qt::Key_0 + (c - '0'), 0, std::string(1, c));
  }
  // A caption without its hot-letter marks (the dialog assigns hot letters itself).
  static std::string plain(std::string caption) {
    // Removing single bytes is sound in UTF-8 text too: both marks are ASCII and cannot occur
    // inside a multibyte letter such as the é of "Mégsem".
    std::erase_if(caption, [](char c) { return c == '&' || c == '~'; });
    return caption;
  }
  // A last step: a dialog that should have ended by now fails the test and is closed, so
  // that the run does not wait for ever.
  template <class D>
  static void stillOpen(const std::shared_ptr<D>& d) {
    // Status 1 is the running state. A dialog that was never opened or has already ended passes
    // silently here.
    if (!d || d->Status() != 1) return;
    // ADD_FAILURE records the failure without returning, so EndDialog below is still reached.
    ADD_FAILURE() << "the dialog is still open: " << d->caption();
    d->EndDialog();
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> t;
    for (const auto& b : boxes->shown) t.push_back(b.text);
    return t;
  }
};

// An empty date sorts before every real one: an empty from-date with a to-date is accepted, while
// 1 March with an empty to-date is refused. Equal dates, including two empty ones, form a valid
// range.
TEST_F(RangeDialogs, TheDateRangeRefusesOnlyAFromDateLaterThanTheToDate) {
  const Date mar1 = Date::fromYmd(1996, 3, 1), feb1 = Date::fromYmd(1996, 2, 1);
  struct Case {
    Date from, to;
    bool accepted;
  } cases[] = {
      {mar1, feb1, false}, {feb1, feb1, true}, {Date(), Date(), true}, {mar1, Date(), false}, {Date(), mar1, true},
      {feb1, mar1, true},
  };
  for (const auto& c : cases) {
    // The recorder outlives each dialog, so a box from the previous case would otherwise be
    // counted in this one.
    boxes->shown.clear();
    auto d = made<kerno::dtolig>();
    d->dattol->SetData(Value(c.from));
    d->datig->SetData(Value(c.to));
    d->bezar(true);
    SCOPED_TRACE(c.from.isEmpty() ? "empty" : "dated");
    if (c.accepted) {
      EXPECT_TRUE(boxes->shown.empty());
      const Value r = d->Result();
      // These two are ASSERTs because the lines after them index into the array.
      ASSERT_TRUE(r.isArray());
      ASSERT_EQ(r.items().size(), 2u);
      EXPECT_EQ(r.items()[0].date(), c.from);
      EXPECT_EQ(r.items()[1].date(), c.to);
    } else {
      EXPECT_EQ(boxTexts(), std::vector<std::string>{"Hibás intervallum!"});
      EXPECT_EQ(boxes->shown[0].title, "Hiba!");
      EXPECT_FALSE(d->WantToClose());
      EXPECT_EQ(d->Status(), 1);  // stays on screen with the values as typed
      EXPECT_EQ(d->datig->GetData().date(), c.to);
    }
    d->destroy();
  }
  auto d = made<kerno::dtolig>();
  // Closing with false yields an empty array, which a caller can tell apart from an accepted pair,
  // even a pair of empty dates.
  d->bezar(false);
  EXPECT_TRUE(d->Result().isArray() && d->Result().items().empty());
}

TEST_F(RangeDialogs, TheDateRangeLayoutAndClassObjects) {
  auto d = made<kerno::dtolig>();
  EXPECT_EQ(d->dattol->currentPos().x, 72);
  EXPECT_EQ(d->datig->currentSize().w, 64);
  EXPECT_EQ(plain(d->Static2->caption()), "-");
  EXPECT_EQ(plain(d->rendben->GetCaption()), "Rendben");
  EXPECT_EQ(plain(d->megsem->GetCaption()), "Mégsem");
  EXPECT_EQ(d->getModalState(), 2);
  EXPECT_TRUE(d->dattol->GetData().isDate());
  EXPECT_TRUE(kerno::DTOLIG().isDerivedFrom("_dtolig"));
  EXPECT_TRUE(kerno::EHTOLIG().isDerivedFrom("kvDialog"));
  // Comparing addresses shows that repeated calls return the same class object.
  EXPECT_EQ(&kerno::DTOLIG(), &kerno::DTOLIG());
  // This local hides the fixture's made() for the rest of the test. The dialog is built here
  // through its registered name instead of its C++ type.
  auto made = platform::createObject("ehtolig");
  ASSERT_TRUE(made);
  EXPECT_EQ(dynamic_cast<gui::Window&>(*made).caption(), "Feldolgozandó hónapok:");
}

TEST_F(RangeDialogs, TolIgDatTakesTypedDatesAndLeavesThemAloneOnCancel) {
  Date from = Date::fromYmd(2020, 1, 1), to = Date::fromYmd(2020, 1, 31);
  auto steps = kernotest::ModalSteps::make();
  // Declared outside the steps because each of them captures it by reference: the first fills it
  // and the later ones act on the same dialog.
  std::shared_ptr<kerno::dtolig> d;
  steps->then([&] {
         d = kernotest::openWindow<kerno::dtolig>("dtolig");
         ASSERT_TRUE(d);
         EXPECT_EQ(d->caption(), "Időszak");
         EXPECT_EQ(plain(d->szoveg->caption()), "Kérem az időszakot:");
         EXPECT_EQ(d->dattol->GetData().date(), from);
         d->dattol->setInputFocus();
       })
      .then([&] { typeDigits("19960301"); })
      .then([&] { harness::sendQtKey(Qt::Key_Tab); })
      .then([&] { typeDigits("19960201"); })
      .then([&] { harness::click(*d->rendben, {20, 10}); })
      .then([&] {
        // The refused pair keeps the dialog open with the dates as typed.
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Hibás intervallum!"});
        EXPECT_EQ(d->Status(), 1);
        EXPECT_EQ(d->datig->editBuffer(), "1996.02.01");
        // Replaces only the to-date, so the second press of the button checks 1996.03.01 to
        // 1996.03.31 and passes.
        d->datig->SetData(Value(Date::fromYmd(1996, 3, 31)));
      })
      .then([&] { harness::click(*d->rendben, {20, 10}); })
      .then([&] { stillOpen(d); });
  // The steps must be started before TOLIGDAT is called, since that call returns only when the
  // dialog ends and the steps are what end it.
  steps->start();
  EXPECT_TRUE(kerno::TOLIGDAT("Időszak", "Kérem az időszakot:", from, to));
  // Eight steps are queued, but the seventh closes the dialog, so the stillOpen step must not have
  // run. A count of 8 would mean that the click did not end it.
  EXPECT_EQ(steps->done, 7);
  EXPECT_EQ(from, Date::fromYmd(1996, 3, 1));
  EXPECT_EQ(to, Date::fromYmd(1996, 3, 31));

  // Cancel by the button and by closing the window: false, the dates untouched.
  for (bool byButton : {true, false}) {
    auto cancel = kernotest::ModalSteps::make();
    cancel->then([&] {
      auto dlg = kernotest::openWindow<kerno::dtolig>("dtolig");
      ASSERT_TRUE(dlg);
      // A date differing from the caller's is put in first, so that a cancel which copied the
      // fields back would show up in the checks below.
      dlg->dattol->SetData(Value(Date::fromYmd(2001, 1, 1)));
      if (byButton)
        harness::click(*dlg->megsem, {20, 10});
      else
        gui::PostAppEvent(gui::ev::Close, {}, {}, dlg);
    });
    cancel->start();
    EXPECT_FALSE(kerno::TOLIGDAT("Időszak", "", from, to));
    EXPECT_EQ(cancel->done, 1);
    EXPECT_EQ(from, Date::fromYmd(1996, 3, 1));
    EXPECT_EQ(to, Date::fromYmd(1996, 3, 31));
  }
}

// Calls toligell with the field being left. The from-month is checked only for its own range, so
// "12" to "05" passes there. The to-month is checked for its range and then against the
// from-month, so "05" to "03" fails.
TEST_F(RangeDialogs, MonthFieldsAcceptOneToTwelveAndTheToMonthComparesBoth) {
  struct Case {
    std::string from, to;
    bool checkTo;  // the field being left
    std::string message;
  } cases[] = {
      {"00", "05", false, "A \"-Tól\" hónap hibás!"},
      {"13", "05", false, "A \"-Tól\" hónap hibás!"},
      {"  ", "05", false, "A \"-Tól\" hónap hibás!"},
      {"01", "05", false, ""},
      {"12", "05", false, ""},  // leaving the from-month does not compare the two
      {"01", "00", true, "Az \"-Ig\" hónap hibás!"},
      {"01", "13", true, "Az \"-Ig\" hónap hibás!"},
      {"01", "  ", true, "Az \"-Ig\" hónap hibás!"},
      {"05", "03", true, "A kezdő dátum nagyobb, mint a befejező!"},
      {"03", "03", true, ""},
      {"01", "12", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + "-" + c.to);
    boxes->shown.clear();
    auto d = made<kerno::ehtolig>();
    d->wtol->SetData(Value(c.from));
    d->wig->SetData(Value(c.to));
    // The second argument chooses where an error is reported: true gives a message box, false the
    // status line.
    const bool ok = d->toligell(c.checkTo ? d->wig : d->wtol, Value(true));
    EXPECT_EQ(ok, c.message.empty());
    if (c.message.empty()) {
      EXPECT_TRUE(boxes->shown.empty());
    } else {
      ASSERT_EQ(boxTexts(), std::vector<std::string>{c.message});
      EXPECT_EQ(boxes->shown[0].title, "Adatbeviteli hiba!");
    }
    d->destroy();
  }
  // With the field's false flag the report goes to the status line, with a tone.
  auto d = made<kerno::ehtolig>();
  d->wtol->SetData(Value("13"));
  // Cleared so that the count of 1 below belongs to this call alone.
  status->shown.clear();
  EXPECT_FALSE(d->toligell(d->wtol, Value(false)));
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_EQ(status->count("A \"-Tól\" hónap hibás!"), 1);
  EXPECT_TRUE(platform::pub<bool>("pub_validuzen"));
  // While an earlier report is on screen nothing more is reported.
  platform::memvarSet("pub_validuzen", Value(false));
  EXPECT_FALSE(d->toligell(d->wtol, Value(true)));
  EXPECT_TRUE(boxes->shown.empty());
  // Puts back the value that was found above, before the test ends.
  platform::memvarSet("pub_validuzen", Value(true));
}

TEST_F(RangeDialogs, TolIgEhRunsOnTheEkiaTableAndEndsWithTheFieldsAsTheyStand) {
  // The table is opened beforehand and left in an unfavourable state, on its last record and with
  // another work area current, so the checks after the run show that TOLIGEH itself selected ekia
  // and went to its first record.
  makeTable(dir.path() + "ekia", {{"HO", 'C', 2, 0}}, {{Value("01")}, {Value("02")}});
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "ekia", "ekia", false, false));
  db::DBGOBOTTOM();
  db::DBSELECTAREA(0);
  auto steps = kernotest::ModalSteps::make();
  std::shared_ptr<kerno::ehtolig> d;
  steps->then([&] {
         d = kernotest::openWindow<kerno::ehtolig>("ehtolig");
         ASSERT_TRUE(d);
         EXPECT_EQ(d->wtol->GetData().textOr(), "05");
         // With a single argument the to-month starts as two blanks, not as a copy of the
         // from-month.
         EXPECT_EQ(d->wig->GetData().textOr(), "  ");
         d->wig->setInputFocus();
       })
      .then([&] { typeDigits("03"); })
      .then([&] { harness::sendQtKey(Qt::Key_Tab); })
      .then([&] {
        // Leaving the to-month compares it with the from-month: reported on the status
        // line, and the field keeps the focus.
        EXPECT_EQ(status->count("A kezdő dátum nagyobb, mint a befejező!"), 1);
        // Called without an argument, SetAppFocus only reports which window has the focus.
        EXPECT_EQ(gui::SetAppFocus(), d->wig);
        d->wig->SetData(Value("07"));
      })
      .then([&] { harness::click(*d->rendben, {20, 10}); })
      .then([&] { stillOpen(d); });
  steps->start();
  const auto range = kerno::TOLIGEH("05");
  // Six steps are queued and the fifth closes the dialog, so stillOpen is not reached.
  EXPECT_EQ(steps->done, 5);
  EXPECT_EQ(range, (std::array<std::string, 2>{"05", "07"}));
  EXPECT_EQ(platform::UPPER(db::ALIAS(0)), "EKIA");
  EXPECT_EQ(db::RECNO(), 1);

  auto cancel = kernotest::ModalSteps::make();
  // Closing the window cancels.
  cancel->then([&] {
          d = kernotest::openWindow<kerno::ehtolig>("ehtolig");
          ASSERT_TRUE(d);
          gui::PostAppEvent(gui::ev::Close, {}, {}, d);
        })
      .then([&] { stillOpen(d); });
  cancel->start();
  // Cancelling returns two empty strings, not the months passed in, so "02" and "04" must not come
  // back.
  EXPECT_EQ(kerno::TOLIGEH("02", "04"), (std::array<std::string, 2>{"", ""}));
  EXPECT_EQ(cancel->done, 1);
}

using RangeDemo = RangeDialogs;

// The alias gives this test a suite name of its own for filtering, with the same fixture. Without
// the variable it still shows both dialogs, but saves nothing.
TEST_F(RangeDemo, BothRangeDialogs) {
  auto dates = made<kerno::dtolig>();
  dates->setTitle("Időszak megadása");
  dates->szoveg->setCaption("Kérem a lista időszakát:");
  dates->dattol->SetData(Value(Date::fromYmd(2026, 1, 1)));
  dates->datig->SetData(Value(Date::fromYmd(2026, 12, 31)));
  auto months = made<kerno::ehtolig>();
  months->wtol->SetData(Value("03"));
  months->wig->SetData(Value("11"));
  // Both pointers are cast to the common base because a braced list needs one element type.
  for (const auto& d : {std::static_pointer_cast<vexa2::kvDialog>(dates), std::static_pointer_cast<vexa2::kvDialog>(months)}) {
    d->Show();
    harness::showAndActivate(*d);
  }
  harness::runUntilIdle();
  // An empty value counts as unset, so no picture is written to the root directory.
  if (const char* out = std::getenv("DORVAN_SHOTS"); out && *out) {
    std::filesystem::create_directories(out);
    EXPECT_TRUE(harness::saveGrab(*dates, std::string(out) + "/dtolig.png"));
    EXPECT_TRUE(harness::saveGrab(*months, std::string(out) + "/ehtolig.png"));
  }
}

}  // namespace
