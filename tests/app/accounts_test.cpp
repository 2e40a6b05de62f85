// The issued-invoice list, the unpaid-invoice list and the reminder letters, run as the
// menu runs them: the filter form filled and confirmed, the list read back as the character
// document's lines or as the texts drawn on the preview's page.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/accounts/accounts.h"
#include "app/accounts/felszolito.h"
#include "app/accounts/lisered.h"
#include "app/accounts/lisfoly.h"
#include "app/accounts/liskinem.h"
#include "app/accounts/lisszla.h"
#include "app/common/codelookup.h"
#include "app/shell/scopeguard.h"
#include "classlib/sysutil/inifile.h"
#include "appdata.h"
#include "previewcapture.h"
#include "formcapture.h"
#include "openwindow.h"
#include "pdftext.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/print/printer.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/prevdialogs.h"
#include "proclib/preview/vygpreview.h"
#include "steps.h"

namespace gui = platform::gui;
namespace harness = platform::gui::harness;
using platform::Value;
using namespace dorvanw::accounts;

namespace {

// Picks the newest match by taking the last entry of the windows found, and answers null while no
// form with Status 1 exists. That makes it usable both as the wait condition of a step and, inside
// the step, as the access to the form. Call it again in each step rather than keeping the pointer
// across steps, so a form that has closed meanwhile is not used.
std::shared_ptr<FO_LIS2> openForm() {
  auto found = harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const FO_LIS2*>(&w) != nullptr; });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<FO_LIS2>(found.back());
}

// Matches by the class name known to the window system and then casts to the C++ type, so the
// caller gets the whole preview window. The list control inside it comes from
// apptest::shownPreviewList() instead.
std::shared_ptr<kerno::VygPreview> previewWindow() {
  auto found = harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("VygPreview"); });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<kerno::VygPreview>(found.back());
}

// Compares whole lines, blanks included: "001 Napközi" does not match "001 Napközi " and a
// fragment of a line is never found. Tests that look for a part of a line use find on the string
// themselves.
bool has(const std::vector<std::string>& all, const std::string& one) {
  return std::find(all.begin(), all.end(), one) != all.end();
}

// A negative count gives a day ahead: daysAgo(-5) is five days from today. The date is read at
// each call, so a test that fixes the clock must do so before it builds its invoices, or data and
// expectation would be counted from different days.
platform::Date daysAgo(int n) { return platform::DATE().plusDays(-n); }
// The same date as the lists print it. Expected rows are put together with this, so they hold on
// whatever day the tests run.
std::string D(int ago) { return platform::DTOC(daysAgo(ago)); }

// Common ground of the list tests: a data directory of its own, the captured message boxes and a
// queue of steps that plays the user. The task under test runs in the test's own call and returns
// when its form has ended, so whatever the user would do has to be queued before the task is
// called.
class Accounts : public ::testing::Test {
 protected:
  // The derived fixtures call this first and add their records on top. The application is ensured
  // before anything else because the steps and forms work on its event queue.
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::setPub("hlp_Key", Value(false));
    // False sends a list to the character document, which CapturedLists collects; tests of the
    // drawn list and of the letters set it to true afterwards, before the task runs.
    platform::setPub("pub_graflist", Value(false));
    // The lists put their temporary files into the test's own directory, which lets a test search
    // it for page stores that were left behind.
    platform::setPub("pub_temput", Value(d.base()));
    // A marker value: the list tests read it again after the run to prove that a list which
    // changes this memvar puts the old text back.
    platform::setPub("pub_ver", Value("v9"));
    // Code 003 is left out on purpose. Range tests start from it to show that a range beginning at
    // a missing code goes on with the next group that exists, here 004.
    d.group("001", "Napközi");
    d.group("002", "Óvoda");
    d.group("004", "Konyha");
    d.person("00001", "KISS ANNA", "001");
    d.person("00002", "NAGY BELA", "001");
    // The one person of group 002. The invoice sets of these tests give this person nothing, so
    // 002 is the case of a group that is printed with a heading and zero totals.
    d.person("00003", "TOTH CILI", "002");
    d.person("00004", "VARGA DORA", "004");
    d.person("00005", "ZOLD ERIK", "004");
  }
  // Runs before the members are destroyed: the steps are released and the events still waiting are
  // worked off while the data directory and the box capture exist. Without that, a late event
  // could reach a window whose data is gone.
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
  }

  // Invoices of every status and age: the bucket bounds at 15/16 and 30/31 days, one not
  // yet due, a prepared one, a storno, a paid-up one, cancelled originals with and without
  // a payment, an overpaid correcting invoice.
  void owed() {
    // The arguments after the issue date are the due date, the amount, the amount paid and, when
    // given, the status. The issue date is the same for each invoice, so differences between the
    // rows come from the due date, the payment and the status alone.
    const platform::Date issued = daysAgo(40);
    // Due today: 0 days late, the lowest value the default day range of 0 to 9999 lets in. Invoice
    // 6 below, due in five days, is the counterpart that the default run leaves out.
    d.owedInvoice("00001", "2026", 1, issued, daysAgo(0), 1000, 0);
    // Invoices 2 to 5 sit on both sides of the bucket limits. 15 days is still the first bucket
    // and 16 the second; 30 is still the second and 31 the third. Moving any of these by a day
    // would leave a limit untested.
    d.owedInvoice("00001", "2026", 2, issued, daysAgo(15), 1500, 500, 5);
    d.owedInvoice("00001", "2026", 3, issued, daysAgo(16), 2000, 0);
    d.owedInvoice("00001", "2026", 4, issued, daysAgo(30), 3000, 0, 9);
    d.owedInvoice("00001", "2026", 5, issued, daysAgo(31), 4000, 0, 4);
    d.owedInvoice("00001", "2026", 6, issued, daysAgo(-5), 500, 0);
    d.owedInvoice("00001", "2026", 7, issued, daysAgo(50), 600, 0, 1);
    d.owedInvoice("00001", "2026", 8, issued, daysAgo(50), -700, 0, 8);
    d.owedInvoice("00001", "2026", 9, issued, daysAgo(50), 900, 900, 5);
    // Invoices 10 and 11 are both cancelled originals with status 3 and differ in the payment. The
    // 700 paid on number 10 has to be given back, so it is listed with amount 0 and -700; number
    // 11 was never paid and does not appear.
    d.owedInvoice("00001", "2026", 10, issued, daysAgo(60), 700, 700, 3);
    d.owedInvoice("00001", "2026", 11, issued, daysAgo(60), 800, 0, 3);
    // 1000 invoiced and 1200 paid leave -200, 40 days after the due date. The negative remainder
    // stays in the bucket of its age and lowers that bucket's total.
    d.owedInvoice("00001", "2026", 12, issued, daysAgo(40), 1000, 1200, 6);
    d.owedInvoice("00002", "2026", 20, issued, daysAgo(20), 800, 0);
    // Nothing owed, only a refund of a correcting invoice: a credit, not a debt.
    d.owedInvoice("00005", "2026", 40, issued, daysAgo(20), -345, 0, 9);
    d.owedInvoice("00004", "2026", 30, issued, daysAgo(100), 5000, 0);
  }

  // Runs the task; each change fills the form once and runs its list, then the form ends.
  void runTask(bool letters, const std::vector<std::function<void(FO_LIS2&)>>& runs) {
    // Each step takes a copy of its change, because it runs later, from inside the task's event
    // loop. The steps wait for the form, so a second change is applied once the run before it has
    // handed control back to the same form; values set by an earlier change stay in force until a
    // later one replaces them.
    for (const auto& change : runs)
      steps->addWhen([] { return openForm() != nullptr; },
                     [change] {
                       // The local pointer keeps the form alive while its own method runs the
                       // list.
                       auto form = openForm();
                       change(*form);
                       form->vege(form->hogy);
                     });
    // The last step ends the form, and with it the task. Without it the call below would go on
    // waiting for the user.
    steps->addWhen([] { return openForm() != nullptr; }, [] { openForm()->EndDialog(Value(false)); });
    // The queue has to be running before the task is called, since the call does not come back
    // until the form has ended.
    steps->start();
    LISKINEM(letters);
    // A condition that never came true leaves steps over. The number of steps done tells at which
    // point of the dialogue the run stopped.
    EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  }

  // Declared first and therefore destroyed last, after the steps and the box capture that work on
  // top of it.
  apptest::DataDir d;
  // Takes the texts of the message boxes, so tests can compare the exact sequence of messages,
  // including that there was none.
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
};

// ---------------------------------------------------------------- the filter form

TEST_F(Accounts, TheFilterFormStartsWithEverybodyAndTheDayRangeAndShowsLookedUpNames) {
  // The checks run inside the step because the form exists only while the task is running. The
  // step itself must end the form, even though it makes no list.
  steps->addWhen([] { return openForm() != nullptr; }, [] {
    FO_LIS2& f = *openForm();
    EXPECT_EQ(f.getTitle(), "Ki nem fizetett számlák");
    EXPECT_EQ(f.pbHelp->mutat, "folis2");
    const UnpaidFilter v = f.filter();
    // An empty code is a text of blanks in the width of its field, five for a person and three for
    // a group, not an empty string. Comparisons with \"\" would fail here.
    EXPECT_EQ(v.akt_gyerek, "     ");
    EXPECT_EQ(v.itol + "|" + v.iig, "   |   ");
    // The first dates start empty, which means no lower limit, while the last dates start at the
    // end of the current month. The two ends of a range are treated differently when empty: later
    // runs show that an emptied last date lets no dated invoice through.
    EXPECT_TRUE(v.akt_tol.isEmpty());
    EXPECT_TRUE(v.akt_btol.isEmpty());
    EXPECT_EQ(v.akt_ig, platform::EOM(platform::DATE()));
    EXPECT_EQ(v.akt_big, platform::EOM(platform::DATE()));
    EXPECT_EQ(v.akt_ftol, 0);
    EXPECT_EQ(v.akt_fig, 9999);
    EXPECT_EQ(f.nev->caption(), "");
    // A group code typed shows its name; the person code its person.
    f.csoptol->SetFocus();
    // The focus change is worked off before the code is put in, so the field really has the input
    // when the key arrives.
    harness::runUntilIdle();
    f.csoptol->SetData(Value("002"));
    // SetData puts the code in without any typing. The End key then makes the field handle it as
    // input, and the name is expected beside it after the events have run.
    harness::sendQtKey(Qt::Key_End, 0);
    harness::runUntilIdle();
    EXPECT_EQ(f.s_ct->caption(), "Óvoda");
    f.partner->SetFocus();
    harness::runUntilIdle();
    f.partner->SetData(Value("00004"));
    harness::sendQtKey(Qt::Key_End, 0);
    harness::runUntilIdle();
    EXPECT_EQ(f.nev->caption(), "VARGA DORA");
    apptest::shot(f, "app_accounts_unpaid_filter");
    f.EndDialog(Value(false));
  });
  steps->start();
  LISKINEM(false);
  EXPECT_TRUE(steps->finished());
  // The same step queue is used a second time: its first steps are finished, new ones are added
  // and it is started again. The letter variant shows the same form class and differs in the title
  // and the help page.
  steps->addWhen([] { return openForm() != nullptr; }, [] {
    EXPECT_EQ(openForm()->getTitle(), "Felszolitó levél");
    EXPECT_EQ(openForm()->pbHelp->mutat, "felszlev");
    // Ends the form through the close event instead of EndDialog, to prove that this way out also
    // returns from the task. The event is posted, so it is handled after the step has finished
    // with the form.
    gui::PostAppEvent(gui::ev::Close, {}, {}, openForm());
  });
  steps->start();
  LISKINEM(true);
  EXPECT_TRUE(steps->finished()) << "the close box ends the task";
}

// ---------------------------------------------------------------- the unpaid list

TEST_F(Accounts, TheUnpaidListSortsWhatIsOwedIntoAgeBucketsWithPersonGroupAndGrandTotals) {
  owed();
  // Has to exist before the task runs, since it collects the lists as they are shown.
  apptest::CapturedLists lists;
  // One run with an empty change: the list is made from the form's start values.
  runTask(false, {[](FO_LIS2&) {}});
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& l = lists.lists[0];
  // The buckets can be checked by hand. For KISS ANNA the first holds 1000 + 1000 - 700 = 1300,
  // the second 2000 + 3000 = 5000, the third 4000 - 200 = 3800. Together that is 10100, the same
  // as 12500 invoiced less 2400 paid. Invoices 6, 7, 8, 9 and 11 of the data must not show up, so
  // an extra row breaks the comparison as surely as a missing one.
  const std::vector<std::string> want{
      "001 Napközi",
      "   KISS ANNA (00001)",
      "       1/2026 " + D(40) + " " + D(0) + "    1000        0    0    1000",
      "       2/2026 " + D(40) + " " + D(15) + "    1500      500   15    1000",
      "       3/2026 " + D(40) + " " + D(16) + "    2000        0   16            2000",
      "       4/2026 " + D(40) + " " + D(30) + "    3000        0   30            3000",
      "       5/2026 " + D(40) + " " + D(31) + "    4000        0   31                    4000",
      // A cancelled original that was paid: its payment back, in the first bucket.
      "      10/2026 " + D(40) + " Sztornozva       0      700         -700",
      "      12/2026 " + D(40) + " " + D(40) + "    1000     1200   40                    -200",
      "                              ---------------------------------------------",
      "                          Összesen:   12500     2400         1300    5000    3800",
      "   NAGY BELA (00002)",
      "      20/2026 " + D(40) + " " + D(20) + "     800        0   20             800",
      "                              ---------------------------------------------",
      "                          Összesen:     800        0            0     800       0",
      "                      001 összesen:   13300     2400         1300    5800    3800",
      // A group of the range where nobody owes: its line and a subtotal of zeros.
      "002 Óvoda",
      "                      002 összesen:       0        0            0       0       0",
      "004 Konyha",
      "   VARGA DORA (00004)",
      "      30/2026 " + D(40) + " " + D(100) + "    5000        0  100                    5000",
      "                              ---------------------------------------------",
      "                          Összesen:    5000        0            0       0    5000",
      // Only a credit: listed, as an overpaid invoice is (but no letter).
      "   ZOLD ERIK (00005)",
      "      40/2026 " + D(40) + " " + D(20) + "    -345        0   20            -345",
      "                              ---------------------------------------------",
      "                          Összesen:    -345        0            0    -345       0",
      "                      004 összesen:    4655        0            0    -345    5000",
      "                      Mindösszesen:   17955     2400         1300    5455    8800",
  };
  // The list is compared from its first group line on; the heading before it carries dates that
  // are checked separately below.
  auto at = std::find(l.begin(), l.end(), want[0]);
  ASSERT_NE(at, l.end());
  const std::vector<std::string> got(at, std::min(l.end(), at + static_cast<long>(want.size())));
  EXPECT_EQ(got, want);
  // The header: the title centred, the date ranges, the day range of the start values.
  EXPECT_TRUE(lists.has(platform::PADC("Ki nem fizetett számlák", 77)));
  // An empty first date still prints its separators, so the range stands as \"    .  .  -\"
  // followed by the month's end. The line is centred over 77 columns, as the other heading lines
  // are.
  EXPECT_TRUE(lists.has(platform::PADC("Számla dátum:    .  .  -" + platform::DTOC(platform::EOM(platform::DATE())) +
                                           "  Fizetési határidő:    .  .  -" +
                                           platform::DTOC(platform::EOM(platform::DATE())),
                                       77)));
  EXPECT_TRUE(lists.has(platform::PADC("Késedelmes napok száma:    0 - 9999", 77)));
  EXPECT_TRUE(lists.has("Biz.szám          dátuma határidő    Összeg Fizetett  nap  1 - 15 16 - 30   31 -"));
  EXPECT_EQ(platform::memvarGet("pub_ver")->textOr(), "v9") << "the version text comes back";
}

TEST_F(Accounts, TheUnpaidListFiltersByPersonGroupRangeAndDaysAndSaysWhenNothingIsLeft) {
  // Mid-month: the invoice not yet due (in five days) falls before the month's end, the
  // list's default last due date.
  const apptest::FixedClock midMonth(platform::Date::fromYmd(2026, 11, 16));
  // Called after the clock is fixed: the due dates are then counted from 16 November, and the
  // form's default dates from the same month.
  owed();
  apptest::CapturedLists lists;
  // Five runs on one form, and three of them find something. Each change sets what differs from
  // the run before, so the order matters: the day bounds of 0 from the second run hold until the
  // third raises the upper one again, and the start group 003 of the third still applies to the
  // last two.
  runTask(false, {
                     // One person: no group lines, subtotals or grand total.
                     [](FO_LIS2& f) {
                       // The code alone does not bring the name. The lookup is called directly
                       // here and fills the label, and the heading is expected to name the person
                       // as \"00002 NAGY BELA\".
                       f.partner->SetData(Value("00002"));
                       dorvanw::F1KOD(gui::key::End, f.partner, "atorzs", f.nev);
                     },
                     // Both day bounds 0: invoices not yet due too, with 0 days; no days line.
                     [](FO_LIS2& f) {
                       f.partner->SetData(Value("00001"));
                       // With 0 in both bounds the days are no condition at all. Invoice 6, due in
                       // five days, now appears and prints 0 days rather than -5.
                       f.ntol->SetData(Value(0.0));
                       f.nig->SetData(Value(0.0));
                     },
                     // A range from a group nobody belongs to starts at the next group.
                     [](FO_LIS2& f) {
                       // Emptying the person field brings the group range back into use. From 003
                       // on there is only group 004, so the grand total is 5000 - 345 = 4655.
                       f.partner->SetData(Value("     "));
                       f.csoptol->SetData(Value("003"));
                       f.nig->SetData(Value(9999.0));
                     },
                     // A lower day bound with the upper bound 0, and an emptied last due date.
                     [](FO_LIS2& f) {
                       // Invoice 30 is 100 days late and would pass a lower bound of 50 taken
                       // alone. The run still finds nothing, which shows that an upper bound of 0
                       // is a real limit here and lifts the condition only together with a lower
                       // bound of 0.
                       f.ntol->SetData(Value(50.0));
                       f.nig->SetData(Value(0.0));
                     },
                     [](FO_LIS2& f) {
                       f.ntol->SetData(Value(0.0));
                       f.nig->SetData(Value(9999.0));
                       // The day range is open again, so it is the empty last due date alone that
                       // leaves nothing to list.
                       f.big->SetData(Value(platform::Date()));
                     },
                 });
  // Asserted rather than expected, because the following lines index the first three lists.
  ASSERT_EQ(lists.lists.size(), 3u) << "the runs that found nothing show no list";
  const auto& one = lists.lists[0];
  EXPECT_TRUE(has(one, "   NAGY BELA (00002)"));
  EXPECT_TRUE(has(one, platform::PADC("Személy: 00002 NAGY BELA", 77)));
  // Listing one person drops what belongs to groups: neither a total line of a group or of the
  // list nor the group's name may appear anywhere.
  for (const auto& line : one) {
    EXPECT_EQ(line.find("összesen:"), std::string::npos) << line;
    EXPECT_EQ(line.find("Napközi"), std::string::npos) << line;
  }
  const auto& all = lists.lists[1];
  EXPECT_TRUE(has(all, "       6/2026 " + D(40) + " " + D(-5) + "     500        0    0     500"));
  // With both day bounds at 0 the heading leaves out its line about the days late.
  for (const auto& line : all) EXPECT_EQ(line.find("Késedelmes"), std::string::npos) << line;
  const auto& range = lists.lists[2];
  EXPECT_TRUE(has(range, "004 Konyha"));
  EXPECT_FALSE(has(range, "001 Napközi"));
  // The bucket columns carry the sign: -345 in the second from the credit that is 20 days old,
  // 5000 in the third from the invoice that is 100 days late.
  EXPECT_TRUE(has(range, "                      Mindösszesen:    4655        0            0    -345    5000"));
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nincs listázandó tétel!", "Nincs listázandó tétel!"}));
}

TEST_F(Accounts, AGraphicListThatFindsNothingIsDroppedWithItsPageStore) {
  owed();
  platform::setPub("pub_graflist", Value(true));
  runTask(false, {[](FO_LIS2& f) {
            // No group of the test data lies between 005 and 009, so the run ends with the message
            // instead of a preview.
            f.csoptol->SetData(Value("005"));
            f.csopig->SetData(Value("009"));
          }});
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nincs listázandó tétel!"}));
  // The graphic list keeps its pages in files whose names begin with \"wrkli\" in the temporary
  // directory. A list that is given up before it is shown has to remove them itself, since no
  // preview follows that could do it.
  for (const auto& e : std::filesystem::directory_iterator(d.base()))
    EXPECT_NE(e.path().filename().string().rfind("wrkli", 0), 0u) << e.path();
}

// ---------------------------------------------------------------- the graphic list and the letters

TEST_F(Accounts, TheLetterVariantShowsTheGraphicListThenOneLetterPerPerson) {
  // The test goes through two previews in one run: the list first, then the letters. Closing the
  // first is what lets the second come, so the steps follow that order.
  owed();
  platform::setPub("pub_graflist", Value(true));
  // The tax and account numbers are given as plain digits. The letter is expected to group them:
  // 15731354217 becomes 15731354-2-17, and the 24 digits of the account become three groups of
  // eight.
  d.company("Mintaváros Önkormányzata", "7100", "Szekszárd", "Fő tér 1.", "15731354217", "OTP Bank",
            "117460002000000000000000");
  // The letter goes to the addressee of the person, so \"Kiss Szülő\" is expected on it and in its
  // greeting, while the list before it names KISS ANNA.
  d.addressee("00001", "Kiss Szülő", "7100", "Szekszárd", "Fő utca 1.");
  // The two words of 60 letters do not fit on one line together, so the text must break at the
  // blank between them. The line ends at the close of the text belong to the stored memo.
  d.reminderTexts("Kérjük, fizessen.\r\n\r\n" + std::string(60, 'x') + " " + std::string(60, 'y') + "\r\n",
                  "Köszönjük.", "Nagy Éva", "jegyző");
  // The window's x from the settings file; its missing y reads as 0.
  platform::sys::IniFile ini;
  // The existing settings are loaded first and saved back with one entry added, so the other
  // entries of the file survive.
  ini.load(platform::pub<std::string>("inifi"));
  ini.set("Level", "xpos", "1240");
  ASSERT_TRUE(ini.save());
  std::vector<std::string> listPage, letterPage;
  int letterPages = 0;
  steps->addWhen([] { return openForm() != nullptr; },
                 [] { openForm()->vege(true); });
  // Remembers the list's preview so the later step can tell the letters' preview from it. A weak
  // pointer is used so that the test does not keep the closed preview alive.
  std::weak_ptr<kerno::MyPreview> list;
  // A preview empties the event queue as it first shows; its page is read and the key sent
  // a step later.
  steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
  steps->add([] {});
  // The page has to be copied before the key is sent: Esc closes the preview, and its lines go
  // with it. The key is posted and therefore takes effect after this step.
  steps->add([&] {
    list = apptest::shownPreviewList();
    listPage = apptest::drawnLines(apptest::shownPreviewList()->shown);
    harness::postKey(gui::key::Esc);
  });
  // Waits for a preview that is not the first one. When the first has been destroyed, lock() gives
  // null and any shown preview counts as the new one.
  steps->addWhen([&] { return apptest::shownPreviewList() != nullptr && apptest::shownPreviewList() != list.lock(); }, [] {});
  steps->add([] {});
  steps->add([&] {
    auto p = apptest::shownPreviewList();
    letterPage = apptest::drawnLines(p->shown);
    // Four persons are listed, but ZOLD ERIK has nothing but a credit of -345. That leaves KISS
    // ANNA, NAGY BELA and VARGA DORA with a page each.
    letterPages = p->oldalmax;
    apptest::shot(*previewWindow(), "app_accounts_reminder_letter");
    harness::postKey(gui::key::Esc);
  });
  steps->addWhen([] { return openForm() != nullptr; }, [] { openForm()->EndDialog(Value(false)); });
  steps->start();
  LISKINEM(true);
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  EXPECT_TRUE(has(listPage, "001 Napközi"));
  EXPECT_TRUE(has(listPage, "KISS ANNA (00001)"));
  EXPECT_EQ(letterPages, 3) << "one page per person who owes";
  // The total on the first letter is 10 100: the 12500 invoiced less the 2400 paid from the list,
  // with the credits of invoices 10 and 12 already taken off, and written with a blank between the
  // thousands.
  for (const char* t : {"F e l s z ó l í t ó   l e v é l", "Mintaváros Önkormányzata", "7100 Szekszárd",
                        "Adóigazgatási szám: 15731354-2-17", "Bankszla: 11746000-20000000-00000000", "Kiss Szülő",
                        "Fő utca 1.", "Tisztelt Kiss Szülő!", "Kérjük, fizessen.", "Sztornozva",
                        "Összes hátralék:", "10 100", "Köszönjük.", "Nagy Éva", "jegyző"})
    EXPECT_TRUE(has(letterPage, t)) << t;
  // The long opening line wraps: the continuation starts with the second word.
  EXPECT_TRUE(has(letterPage, std::string(60, 'y')));
  // The credits come after the unpaid invoices, under their own line, and lower the total.
  const auto at = [&](const std::string& t) { return std::find(letterPage.begin(), letterPage.end(), t); };
  // The heading of the credits is asserted first because the order checks below compare positions
  // in the page. A text that is missing has the end position, which would count as coming after
  // everything else.
  ASSERT_NE(at("Jóváírás, a hátralékból levonva:"), letterPage.end());
  EXPECT_LT(at("5/2026"), at("Jóváírás, a hátralékból levonva:"));
  EXPECT_LT(at("Jóváírás, a hátralékból levonva:"), at("10/2026"));
  EXPECT_LT(at("Jóváírás, a hátralékból levonva:"), at("12/2026"));
  EXPECT_LT(at("12/2026"), at("Összes hátralék:"));
  // A person with only a credit stays on the list, as an overpaid invoice does, but owes
  // nothing: no letter (three letters for four persons listed).
  EXPECT_TRUE(std::any_of(listPage.begin(), listPage.end(),
                          [](const std::string& line) { return line.find("ZOLD ERIK") != std::string::npos; }));
}

// A reminder says of each invoice what becomes of its direct debit: a refused debit marked
// to go to the bank again is not asked for by hand (taken off under "Befizetendő:"), one
// left to cash is asked for as such; a person whose whole debt the bank will take gets no
// letter.
TEST_F(Accounts, TheReminderSaysWhatBecomesOfEachRefusedDebit) {
  // The sums to follow: KISS ANNA owes 1000 + 1500 = 2500, the bank will collect 600 of it, so
  // 1900 remains to be paid by hand. NAGY BELA owes 800, and the whole of it is with the bank.
  platform::setPub("pub_graflist", Value(true));
  d.reminderTexts("Kérjük, fizessen.", "Köszönjük.", "Nagy Éva", "jegyző");
  const platform::Date issued = daysAgo(40);
  d.owedInvoice("00001", "2026", 1, issued, daysAgo(20), 1000, 0);  // refused, to go again: 600 of it
  d.owedInvoice("00001", "2026", 2, issued, daysAgo(20), 1500, 0);  // refused, left to cash
  d.owedInvoice("00002", "2026", 20, issued, daysAgo(20), 800, 0);  // at the bank, whole
  // Builds one debit record. The number decides the person: below 20 it belongs to 00001, from 20
  // on to 00002, which matches the invoices set up above. Number and year are written to both
  // pairs of fields.
  const auto record = [](double number, double amount, const char* state) {
    return apptest::Row{{"TAZON", Value(number < 20 ? "00001" : "00002")}, {"TFORMA", Value("G")}, {"TOSSZ", Value(amount)},
               {"TSZLASZ", Value(number)}, {"TEPER", Value("2026")}, {"TFSZLA", Value(number)},
               {"TFEPER", Value("2026")}, {"TALLAP", Value(state)}};
  };
  // The amount of a debit may be smaller than its invoice: 600 stands against the 1000 of invoice
  // 1. That is why this invoice is split between the bank and the person and not left out as a
  // whole.
  d.add("terhtet", {record(1, 600, "E"), record(2, 1500, "E"), record(20, 800, "A")});
  // Both debits of 00001 carry the same state; this row, with the amount 600 in its digits, is
  // what the data adds for the one that goes to the bank again. The debit of 1500 has no such row
  // and is asked for in cash.
  d.add("elutgiro", {{{"TAZON", Value("00001")}, {"TFT", Value("0000000600")}, {"HIBAK", Value("00")},
                      {"TERHKOD", Value(1)}}});
  std::vector<std::vector<std::string>> pages;
  steps->addWhen([] { return openForm() != nullptr; }, [] { openForm()->vege(true); });
  std::weak_ptr<kerno::MyPreview> list;
  steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
  steps->add([] {});
  // The list's preview is just closed here; the letter is what the test reads.
  steps->add([&] {
    list = apptest::shownPreviewList();
    harness::postKey(gui::key::Esc);
  });
  steps->addWhen([&] { return apptest::shownPreviewList() != nullptr && apptest::shownPreviewList() != list.lock(); },
                 [] {});
  // Queues its own steps, so it has to stand between the wait for the letter's preview and the
  // step that ends the form.
  apptest::readPreview(*steps, &pages, "app_accounts_reminder_debits");
  steps->addWhen([] { return openForm() != nullptr; }, [] { openForm()->EndDialog(Value(false)); });
  steps->start();
  LISKINEM(true);
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  ASSERT_EQ(pages.size(), 1u) << "Béla's debt comes from the bank whole: no letter";
  const auto lines = apptest::drawnLines(pages[0]);
  // Gives the position as a number; a text that is not on the page gets the number of lines. The
  // assertions on toBank and toCash rest on that, and they print the whole page when one of them
  // fails.
  const auto at = [&](const std::string& t) { return std::find(lines.begin(), lines.end(), t) - lines.begin(); };
  const auto toBank = at("ebből 600 Ft-ot banki terheléssel szedünk be: ezt ne fizesse be külön");
  const auto toCash = at("a bank 1 500 Ft-os terhelését elutasította, nem küldjük újra: kérjük, fizesse be");
  ASSERT_LT(toBank, long(lines.size())) << ::testing::PrintToString(lines);
  ASSERT_LT(toCash, long(lines.size())) << ::testing::PrintToString(lines);
  // The sentence about a debit has to follow the invoice it speaks of and come before the next
  // invoice, otherwise the reader would connect it with the wrong one.
  EXPECT_LT(at("1/2026"), toBank);
  EXPECT_LT(toBank, at("2/2026"));
  EXPECT_LT(at("2/2026"), toCash);
  EXPECT_LT(at("Összes hátralék:"), at("Ebből banki terheléssel:"));
  // An amount is drawn directly after its label, so it is the next entry of the page. Looking for
  // \"600\" alone would not prove that it belongs to this label.
  EXPECT_EQ(lines[size_t(at("Ebből banki terheléssel:") + 1)], "600");
  // 2500 owed less the 600 the bank collects. The 1500 left to cash is still inside this sum.
  EXPECT_EQ(lines[size_t(at("Befizetendő:") + 1)], "1 900");
}

// The reminder letters of a signer left as the installation's stand-in are asked about first,
// naming where the reminder letter's own signer is set; No, the default, prints nothing.
TEST_F(Accounts, TheRemindersOfAStandInSignerAreAskedAboutFirst) {
  owed();
  platform::setPub("pub_graflist", Value(true));
  d.reminderTexts("Kérjük, fizessen.", "Köszönjük.", "Aláíró Neve", "vezető programozó");
  // Starts as true so that the test fails when the step never runs; the step has to prove that no
  // preview came up.
  bool listed = true;
  steps->addWhen([] { return openForm() != nullptr; }, [&] {
    // The question is answered while this call runs, so by the next line it is decided whether
    // anything is shown.
    openForm()->vege(true);
    listed = apptest::shownPreviewList() != nullptr;
    openForm()->EndDialog(Value(false));
  });
  steps->start();
  LISKINEM(true);
  EXPECT_TRUE(steps->finished());
  EXPECT_FALSE(listed) << "nothing printed";
  // Exactly one box: the question itself. Asserted because its text is read by index below.
  ASSERT_EQ(boxes.texts().size(), 1u);
  for (const char* part : {"felszólító levelek aláírója még nincs beállítva",
                           "Listák / Számlák és felszólítók / Felszólító levél beállításai", "Kinyomtatja így a leveleket?"})
    EXPECT_NE(boxes.texts()[0].find(part), std::string::npos) << part;
}

TEST(AccountLetters, MemoLinesKeepInnerEmptyLinesAndDropTheLastLineEnd) {
  // Pairs of a memo text and its lines. A line end closes a line rather than opening a new one:
  // \"a\\r\\n\" is one line, and \"\\r\\n\\r\\n\" is two empty ones. An empty memo has no line at
  // all, not one empty line.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
  };
  for (const auto& [memo, lines] : cases) EXPECT_EQ(letterLines(memo), lines) << memo;
}

// ---------------------------------------------------------------- the issued-invoice list

// The filter form of a list while it is on the screen.
template <class Form>
std::shared_ptr<Form> shownForm() {
  // The same search as openForm, for any form class. The dynamic cast inside the condition makes
  // the type decide, so forms of other lists that are open at the same time do not interfere.
  auto found = harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const Form*>(&w) != nullptr; });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<Form>(found.back());
}

std::shared_ptr<FO_LIS1> openIssuedForm() { return shownForm<FO_LIS1>(); }

// Runs a list's task: each change fills its form once and runs the list, then the form ends.
template <class Form>
void runListTask(apptest::Steps& steps, void (*task)(), const std::vector<std::function<void(Form&)>>& runs) {
  // The counterpart of Accounts::runTask for tasks without an argument. The task is passed as a
  // function pointer and called after the steps have been started, because it holds the control
  // until the last step has ended its form.
  for (const auto& change : runs)
    steps.addWhen([] { return shownForm<Form>() != nullptr; },
                  [change] {
                    auto form = shownForm<Form>();
                    change(*form);
                    form->vege();
                  });
  steps.addWhen([] { return shownForm<Form>() != nullptr; }, [] { shownForm<Form>()->EndDialog(Value(false)); });
  steps.start();
  task();
  EXPECT_TRUE(steps.finished()) << steps.done() << " steps run";
}

// The issued-invoice list over the same persons and groups, with the payment modes named.
class IssuedList : public Accounts {
 protected:
  // The base has to come first: it fills the directory with the persons and groups, and the
  // payment modes are added to the same directory.
  void SetUp() override {
    Accounts::SetUp();
    // Codes 1 to 4 have names, others do not. Invoices with mode 9 or 7 in these tests are
    // therefore the case of a mode that cannot be looked up.
    d.paymentMode("1", "Készpénz", 0);
    d.paymentMode("2", "Banki", 0);
    d.paymentMode("3", "Posta csekk", 0);
    d.paymentMode("4", "Pénztár", 0);
  }

  // Invoices of every status and payment mode over two years, one with a remark, items on
  // the first, one of an unknown mode.
  void invoices() {
    const platform::Date mar = platform::Date::fromYmd(2026, 3, 1), dec = platform::Date::fromYmd(2025, 12, 1);
    // The remark is stored with blanks around it and printed as \"Március\", so the list has to
    // trim it. A row without a remark still ends with the blank that separates the column.
    d.invoiceHead(1, "2026", "00001", "00001", "1", 1000, 2, {{"ESZDAT", Value(mar)}, {"ESZOVEG1", Value("  Március ")}});
    // The name is longer than its column and has to be cut there; the second item has no amount
    // and still gets its row, with 0.
    d.invoiceLine(1, "2026", 1, 20, 40, 1000, 1, {{"TNEV1", Value("Ebéd napközi " + std::string(30, 'x'))}});
    d.invoiceLine(1, "2026", 2, 1, 0, 0);
    // The fraction disappears in print: 2500.4 is listed as 2500.
    d.issuedInvoice("00001", "2026", 2, mar, 2500.4, 5, "2");
    // Numbers 3 and 4 have a payment mode that is listed otherwise, but carry the statuses 0 and
    // 7. The expected lists leave them out, in the run restricted to cash as well.
    d.issuedInvoice("00001", "2026", 3, mar, 300, 0, "1");
    d.issuedInvoice("00001", "2026", 4, mar, 400, 7, "1");
    // Makes two invoices at once, number 7 over 700 and number 8 over -700. Both are listed, and
    // together they add nothing to the total.
    d.cancelledInvoice("00001", "2025", 7, 8, dec, 700, "3");
    d.issuedInvoice("00002", "2026", 10, mar, 800, 2, "9");
    d.issuedInvoice("00004", "2026", 30, platform::Date::fromYmd(2026, 4, 30), 5000, 6, "4");
  }

  void runTask(const std::vector<std::function<void(FO_LIS1&)>>& runs) { runListTask(*steps, &LISSZLA, runs); }

  // The lines of a list from the first that reads `from`, as many as wanted.
  static std::vector<std::string> from(const std::vector<std::string>& l, const std::string& first, std::size_t n) {
    // The first line equal to the one given is the start. When it is missing the result is empty,
    // and the comparison in the test then fails and shows the expected lines.
    auto at = std::find(l.begin(), l.end(), first);
    if (at == l.end()) return {};
    return {at, std::min(l.end(), at + static_cast<long>(n))};
  }

};

TEST_F(IssuedList, TheFormStartsWithEverybodyDocumentLevelAllKindsAndNamesTheChequeMode) {
  steps->addWhen([] { return openIssuedForm() != nullptr; }, [] {
    FO_LIS1& f = *openIssuedForm();
    EXPECT_EQ(f.getTitle(), "Lista a kiadott számlákról");
    EXPECT_EQ(f.pbHelp->mutat, "folis1");
    // The text of this button is not fixed: it takes the name of payment mode 3, as the fixture
    // has set it.
    EXPECT_EQ(f.a4->caption(), "Csak Posta csekk");
    const IssuedFilter v = f.filter();
    EXPECT_EQ(v.akt_part, "     ");
    EXPECT_EQ(v.itol + "|" + v.iig, "   |   ");
    EXPECT_TRUE(v.akt_tol.isEmpty());
    EXPECT_EQ(v.akt_ig, platform::EOM(platform::DATE()));
    EXPECT_EQ(v.reszletezes, 1);
    EXPECT_EQ(v.adatkor, 1);
    // The buttons other than the first of each group start switched off, and the labels for
    // looked-up names start empty.
    for (const auto& r : {f.r2, f.a2, f.a3, f.a4}) EXPECT_FALSE(r->GetData()) << r->caption();
    for (const auto& l : {f.nev, f.s_ct, f.s_ci}) EXPECT_EQ(l->caption(), "");
    // Each group keeps its own selection.
    f.a3->SetData(Value(true));
    // Choosing a kind must not disturb the level of detail. The two sets of buttons share one
    // form, so this checks that switching one off others stays within its own set.
    harness::runUntilIdle();
    EXPECT_EQ(f.filter().adatkor, 3);
    EXPECT_EQ(f.filter().reszletezes, 1);
    apptest::shot(f, "app_accounts_issued_filter");
    f.EndDialog(Value(false));
  });
  steps->start();
  // As the menu row calls it.
  registerAccountProcedures();
  // The call goes through the text of the procedure's name, so the registration above has to come
  // before it.
  platform::evalText("LISSZLA()");
  EXPECT_TRUE(steps->finished());
}

TEST_F(IssuedList, ListsInvoicesByGroupAndPersonWithTotalsAndItems) {
  // The amounts add up as follows: 700 - 700 + 1000 + 2500 = 3500 for KISS ANNA, with 800 for NAGY
  // BELA 4300 for group 001, and with the 5000 of group 004 9300 for the list.
  invoices();
  apptest::CapturedLists lists;
  runTask({[](FO_LIS1&) {},
           // One person at item level: no group heading, its group's total and the list's.
           [](FO_LIS1& f) {
             f.partner->SetData(Value("00001"));
             // Setting the code does not start the lookup, so the label is filled by hand. The
             // heading is expected to carry this name.
             f.nev->setCaption("KISS ANNA");
             f.r2->SetData(Value(true));
             // First and last date are the same day. That drops the two invoices of December and
             // shows that both ends of the range are included.
             f.tol->SetData(Value(platform::Date::fromYmd(2026, 3, 1)));
             f.ig->SetData(Value(platform::Date::fromYmd(2026, 3, 1)));
           }});
  ASSERT_EQ(lists.lists.size(), 2u);
  const std::vector<std::string> all{
      "001 Napközi",
      "   KISS ANNA (00001)",
      "         7/2025 Posta csekk     2025.12.01             700 ",
      "         8/2025 Posta csekk     2025.12.01            -700 ",
      "         1/2026 Készpénz        2026.03.01            1000 Március",
      "         2/2026 Banki           2026.03.01            2500 ",
      "                                                        ----------",
      "                                 Összesen:            3500",
      "   NAGY BELA (00002)",
      // An unknown payment mode leaves out its name and shifts the rest.
      "        10/2026  2026.03.01             800 ",
      "                                                        ----------",
      "                                 Összesen:             800",
      "                             001 Összesen:            4300",
      // A group whose persons have no invoice: its heading and a zero total.
      "002 Óvoda",
      "                             002 Összesen:               0",
      "004 Konyha",
      "   VARGA DORA (00004)",
      "        30/2026 Pénztár         2026.04.30            5000 ",
      "                                                        ----------",
      "                                 Összesen:            5000",
      "                             004 Összesen:            5000",
      "                           Lista összesen:            9300",
  };
  EXPECT_EQ(from(lists.lists[0], all[0], all.size()), all);
  EXPECT_TRUE(lists.has(platform::PADC("Lista a kiadott számlákról", 77)));
  EXPECT_TRUE(lists.has(platform::PADC("Számla dátum:    .  .  -" + platform::DTOC(platform::EOM(platform::DATE())), 77)));
  EXPECT_TRUE(lists.has("     Bizonylat                       Dátum          Bruttó"));
  const std::vector<std::string> one{
      "   KISS ANNA (00001)",
      "         1/2026 Készpénz        2026.03.01            1000 Március",
      "                Ebéd napközi xxxxxxxxxxxxxxxxxx     1000",
      "                Ebéd                                   0",
      "         2/2026 Banki           2026.03.01            2500 ",
      "                                                        ----------",
      "                                 Összesen:            3500",
      "                             001 Összesen:            3500",
      "                           Lista összesen:            3500",
  };
  EXPECT_EQ(from(lists.lists[1], one[0], one.size()), one);
  EXPECT_TRUE(lists.has(platform::PADC("Személy: 00001 KISS ANNA", 77)));
  // The group's total line still stands with its code 001, but the group's name must not appear
  // when a single person is listed.
  for (const auto& line : lists.lists[1]) EXPECT_EQ(line.find("Napközi"), std::string::npos) << line;
  EXPECT_EQ(platform::memvarGet("pub_ver")->textOr(), "v9") << "the version text comes back";
}

TEST_F(IssuedList, FiltersByKindAndGroupRangeAndSaysWhenNothingIsLeft) {
  invoices();
  apptest::CapturedLists lists;
  // Five runs on one form, of which the last two find nothing. Later changes undo what would hide
  // their own case: the third goes back to the full choice before it narrows the groups, and the
  // fifth restores the last date before it names the unknown person.
  runTask({// Cash: payment modes 1 and 4.
           [](FO_LIS1& f) { f.a3->SetData(Value(true)); },
           // Postal cheque, from a group nobody belongs to: the range starts at the next group.
           [](FO_LIS1& f) {
             f.a4->SetData(Value(true));
             f.csoptol->SetData(Value("000"));
           },
           [](FO_LIS1& f) {
             f.a1->SetData(Value(true));
             f.csoptol->SetData(Value("003"));
           },
           // An emptied last date: only undated invoices could pass.
           [](FO_LIS1& f) { f.ig->SetData(Value(platform::Date())); },
           // A person without records.
           [](FO_LIS1& f) {
             f.partner->SetData(Value("00099"));
             f.ig->SetData(Value(platform::Date::fromYmd(2026, 12, 31)));
           }});
  ASSERT_EQ(lists.lists.size(), 3u) << "the runs that found nothing show no list";
  // Recognises an invoice row by the slash in the eleventh place, which closes the number column.
  // The first 15 characters then hold number and year: \"         7/2025\" gives \"7/2025\". Item
  // rows, headings and totals have another character there.
  auto numbers = [](const std::vector<std::string>& l) {
    std::vector<std::string> n;
    for (const auto& line : l)
      if (line.size() > 15 && line[10] == '/') n.push_back(platform::ALLTRIM(line.substr(0, 15)));
    return n;
  };
  EXPECT_EQ(numbers(lists.lists[0]), (std::vector<std::string>{"1/2026", "30/2026"}));
  EXPECT_EQ(numbers(lists.lists[1]), (std::vector<std::string>{"7/2025", "8/2025"}));
  EXPECT_EQ(numbers(lists.lists[2]), (std::vector<std::string>{"30/2026"}));
  EXPECT_EQ(from(lists.lists[2], "004 Konyha", 1), std::vector<std::string>{"004 Konyha"});
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nincs listázandó tétel!", "Nincs listázandó tétel!"}));
}

TEST_F(IssuedList, AGraphicListThatFindsNothingIsDroppedWithItsPageStore) {
  invoices();
  platform::setPub("pub_graflist", Value(true));
  // The upper end of the range stays blank and so sets no limit; it is the start at 005, behind
  // the last group, that leaves nothing.
  runTask({[](FO_LIS1& f) { f.csoptol->SetData(Value("005")); }});
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nincs listázandó tétel!"}));
  for (const auto& e : std::filesystem::directory_iterator(d.base()))
    EXPECT_NE(e.path().filename().string().rfind("wrkli", 0), 0u) << e.path();
}

TEST_F(IssuedList, TheGraphicListDrawsTheSameLinesOnThePreviewPage) {
  invoices();
  platform::setPub("pub_graflist", Value(true));
  std::vector<std::string> page;
  // The item level is chosen so that the page shows an item row as well as the invoice rows,
  // headings and totals.
  steps->addWhen([] { return openIssuedForm() != nullptr; }, [] {
    openIssuedForm()->r2->SetData(Value(true));
    openIssuedForm()->vege();
  });
  // A preview empties the event queue as it first shows; its page is read and the key sent
  // a step later.
  steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
  steps->add([] {});
  steps->add([&] {
    page = apptest::drawnLines(apptest::shownPreviewList()->shown);
    harness::postKey(gui::key::Esc);
  });
  steps->addWhen([] { return openIssuedForm() != nullptr; }, [] { openIssuedForm()->EndDialog(Value(false)); });
  steps->start();
  LISSZLA();
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  // The page keeps each drawn text trimmed.
  for (const char* t : {"Lista a kiadott számlákról", "001 Napközi", "KISS ANNA (00001)",
                        "Bizonylat                       Dátum          Bruttó",
                        "1/2026 Készpénz        2026.03.01            1000 Március",
                        "Ebéd napközi xxxxxxxxxxxxxxxxxx     1000", "Összesen:            3500",
                        "004 Összesen:            5000", "Lista összesen:            9300"})
    EXPECT_TRUE(has(page, t)) << t;
  // The row of dashes belongs to the character list. The drawn page has to do without it even
  // though the other lines have the same texts.
  EXPECT_FALSE(has(page, "----------"))
      << "the rule above a person's total is the text list's own";
}

// ---------------------------------------------------------------- the result statement

std::shared_ptr<FO_LIS3> openResultForm() { return shownForm<FO_LIS3>(); }

// Takes the persons, groups and payment modes from IssuedList, but not its invoices: these tests
// call resultInvoices() instead, because payments and their dates matter here.
class ResultList : public IssuedList {
 protected:
  // Invoices in every payment state: paid in full, in part, not at all, a zero total, an
  // overpaid one, a storno with the invoice it cancelled, one without a number, one whose
  // number is wider than its column; beyond the month's end one paid and one issued.
  void resultInvoices() {
    const platform::Date mar = apptest::ymd(2026, 3, 1), dec = apptest::ymd(2025, 12, 1);
    // Five days after the end of the current month, and so always beyond the last dates the form
    // starts with.
    const platform::Date later = platform::EOM(platform::DATE()).plusDays(5);
    // Gives the two fields of a payment, the amount and its date. Invoices made without it have
    // never been paid, which matters as soon as a payment date is used as a limit.
    auto paid = [](double amount, platform::Date on) {
      return apptest::Row{{"EFOSSZ", Value(amount)}, {"EUTDAT", Value(on)}};
    };
    // Takes the row by value and adds the issue date to the copy, so it can complete a payment row
    // as well as an empty one.
    auto with = [](apptest::Row r, platform::Date issued) {
      r["ESZDAT"] = Value(issued);
      return r;
    };
    d.invoiceHead(7, "2025", "00001", "00001", "1", 700, 3, with(paid(700, apptest::ymd(2025, 12, 5)), dec));
    d.invoiceHead(8, "2025", "00001", "00001", "1", -700, 8, with({}, dec));
    apptest::Row first = with(paid(1000, apptest::ymd(2026, 3, 10)), mar);
    first["ESZOVEG1"] = Value("  Március ");
    d.invoiceHead(1, "2026", "00001", "00001", "1", 1000, 5, first);
    d.invoiceHead(2, "2026", "00001", "00001", "1", 1500, 2, with(paid(500, apptest::ymd(2026, 3, 15)), mar));
    d.invoiceHead(3, "2026", "00001", "00001", "1", 2000, 2, with({}, mar));
    d.invoiceHead(4, "2026", "00001", "00001", "1", 0, 2, with({}, mar));
    // More paid than invoiced: the remainder is -200 and lowers the person's total. In the choice
    // by payment state it counts as partly paid.
    d.invoiceHead(5, "2026", "00001", "00001", "2", 800, 6, with(paid(1000, apptest::ymd(2026, 4, 2)), mar));
    d.invoiceHead(1234567, "2026", "00001", "00001", "1", 600, 2, with({}, mar));
    // An invoice without a number. It is absent from the expected lists, so NAGY BELA's total is
    // 900 and not 1000.
    d.invoiceHead(0, "2026", "00002", "00002", "1", 100, 2, with({}, mar));
    d.invoiceHead(10, "2026", "00002", "00002", "1", 900, 9, with({}, mar));
    // Invoices 30 and 31 check both last dates from either side: number 30 was issued in time but
    // paid too late, number 31 was issued too late. Neither may be listed by the default run,
    // which leaves number 32 as the one row of group 004.
    d.invoiceHead(30, "2026", "00004", "00004", "1", 5000, 5, with(paid(5000, later), mar));
    d.invoiceHead(31, "2026", "00004", "00004", "1", 300, 2, with({}, later));
    d.invoiceHead(32, "2026", "00004", "00004", "1", 400, 2, with({}, apptest::ymd(2026, 4, 30)));
  }

  void runResult(const std::vector<std::function<void(FO_LIS3&)>>& runs) { runListTask(*steps, &LISERED, runs); }

  // The "number/year" of each invoice row of a list.
  static std::vector<std::string> numbers(const std::vector<std::string>& l) {
    // Looks for the slash instead of expecting it in a fixed place, because the seven digits of
    // 1234567 push it one column to the right. The slash may not stand before the seventh place,
    // four characters and a blank must follow, and just blanks and digits may precede it. This
    // keeps headings and total lines out of the result.
    std::vector<std::string> n;
    for (const auto& line : l) {
      const std::size_t slash = line.find('/');
      if (slash == std::string::npos || slash < 6 || line.size() < slash + 6 || line[slash + 5] != ' ') continue;
      const std::string head = line.substr(0, slash);
      if (head.find_first_not_of(" 0123456789") == std::string::npos) n.push_back(platform::ALLTRIM(line.substr(0, slash + 5)));
    }
    return n;
  }
};

TEST_F(ResultList, TheFormStartsWithEverybodyEveryStateAndTheMonthsEndAsLastDates) {
  // Runs through a form that is never asked for a list: start values, one change of the payment
  // state and the lookups, then the close event ends the task.
  steps->addWhen([] { return openResultForm() != nullptr; }, [] {
    FO_LIS3& f = *openResultForm();
    EXPECT_EQ(f.getTitle(), "Eredmény kimutatás");
    EXPECT_EQ(f.pbHelp->mutat, "folis3");
    const ResultFilter v = f.filter();
    EXPECT_EQ(v.akt_gyerek, "     ");
    EXPECT_EQ(v.itol + "|" + v.iig, "   |   ");
    EXPECT_TRUE(v.akt_tol.isEmpty());
    EXPECT_TRUE(v.akt_btol.isEmpty());
    EXPECT_EQ(v.akt_ig, platform::EOM(platform::DATE()));
    EXPECT_EQ(v.akt_big, platform::EOM(platform::DATE()));
    EXPECT_EQ(v.akt_lfi, PaymentState::All);
    for (const auto& r : {f.r2, f.r3, f.r4, f.r5}) EXPECT_FALSE(r->GetData()) << r->caption();
    f.r4->SetData(Value(true));
    harness::runUntilIdle();
    EXPECT_EQ(f.filter().akt_lfi, PaymentState::Unpaid);
    // A code typed by hand shows its name, or nothing when no record has it.
    f.csopig->SetFocus();
    harness::runUntilIdle();
    f.csopig->SetData(Value("002"));
    harness::sendQtKey(Qt::Key_End, 0);
    harness::runUntilIdle();
    EXPECT_EQ(f.s_ci->caption(), "Óvoda");
    f.partner->SetFocus();
    harness::runUntilIdle();
    // No person has this code. The label has to be empty after the key, so a name from an earlier
    // lookup would not be left standing.
    f.partner->SetData(Value("00099"));
    harness::sendQtKey(Qt::Key_End, 0);
    harness::runUntilIdle();
    EXPECT_EQ(f.nev->caption(), "");
    apptest::shot(f, "app_accounts_result_filter");
    gui::PostAppEvent(gui::ev::Close, {}, {}, openResultForm());
  });
  steps->start();
  // As the menu row calls it.
  registerAccountProcedures();
  platform::evalText("lisered()");
  EXPECT_TRUE(steps->finished()) << "the close box ends the task";
}

TEST_F(ResultList, ListsInvoicedPaidAndRemainderByGroupAndPersonWithTotals) {
  resultInvoices();
  apptest::CapturedLists lists;
  // The second run sets a first payment date. Unpaid invoices have no payment date and drop out,
  // so 1, 2 and 5 remain: 1000 + 1500 + 800 = 3300 invoiced, 2500 paid, 800 left.
  runResult({[](FO_LIS3&) {},
             // One person: no group heading; the group total carries the person's group.
             [](FO_LIS3& f) {
               f.partner->SetData(Value("00001"));
               f.nev->setCaption("KISS ANNA ");
               f.ig->SetData(Value(apptest::ymd(2026, 3, 1)));
               f.btol->SetData(Value(apptest::ymd(2026, 3, 1)));
             }});
  ASSERT_EQ(lists.lists.size(), 2u);
  const std::string rule = std::string(47, ' ') + std::string(30, '-');
  // The remainder is the amount less the payment in each row, and the totals follow from the rows:
  // 5900 - 3200 = 2700 for KISS ANNA, with 900 for NAGY BELA 3600 for the group, and with the 400
  // of group 004 4000 for the list.
  const std::vector<std::string> all{
      "001 Napközi",
      " ",
      "     7/2025 KISS ANNA                     2025.12.01       700       700         0 ",
      "     8/2025 KISS ANNA                     2025.12.01      -700         0      -700 ",
      "     1/2026 KISS ANNA                     2026.03.01      1000      1000         0 Március",
      "     2/2026 KISS ANNA                     2026.03.01      1500       500      1000 ",
      "     3/2026 KISS ANNA                     2026.03.01      2000         0      2000 ",
      "     4/2026 KISS ANNA                     2026.03.01         0         0         0 ",
      "     5/2026 KISS ANNA                     2026.03.01       800      1000      -200 ",
      // A number wider than its six columns stands whole and pushes its row right.
      "1234567/2026 KISS ANNA                     2026.03.01       600         0       600 ",
      rule,
      "                                           Összesen:      5900      3200      2700",
      " ",
      "    10/2026 NAGY BELA                     2026.03.01       900         0       900 ",
      rule,
      "                                           Összesen:       900         0       900",
      "                                       001 összesen:      6800      3200      3600",
      // A group whose persons have nothing listed: its heading and a total of zeros.
      "002 Óvoda",
      "                                       002 összesen:         0         0         0",
      "004 Konyha",
      " ",
      "    32/2026 VARGA DORA                    2026.04.30       400         0       400 ",
      rule,
      "                                           Összesen:       400         0       400",
      "                                       004 összesen:       400         0       400",
      "                                     Lista összesen:      7200      3200      4000",
  };
  // One empty line is added to the expected rows, so the comparison also shows that nothing else
  // is printed between the total of the list and its end.
  std::vector<std::string> ended = all;
  ended.push_back("");
  EXPECT_EQ(from(lists.lists[0], all[0], ended.size()), ended) << "the list ends with its total";
  const std::string monthEnd = platform::DTOC(platform::EOM(platform::DATE()));
  const std::vector<std::string> head{
      platform::PADC("Eredmény kimutatás", 77), platform::PADC(" ", 77),
      platform::PADC("Számla dat.:    .  .  -" + monthEnd + "    Befizet dat.:    .  .  -" + monthEnd, 77),
      platform::PADC(" ", 77), "Bizonylat         Személy                 Dátum    Biz.összeg Fiz.összeg  Hátralék"};
  EXPECT_EQ(from(lists.lists[0], head[0], head.size()), head);
  // Counts the total lines of groups. Those of a person are written with a capital letter and do
  // not match the search text, and the total of the list is taken out by its first word.
  const auto groupTotals = std::count_if(lists.lists[0].begin(), lists.lists[0].end(), [](const std::string& l) {
    return l.find(" összesen:") != std::string::npos && l.find("Lista") == std::string::npos;
  });
  EXPECT_EQ(groupTotals, 3) << "no group total before the first group";
  const std::vector<std::string> one{
      " ",
      "     1/2026 KISS ANNA                     2026.03.01      1000      1000         0 Március",
      "     2/2026 KISS ANNA                     2026.03.01      1500       500      1000 ",
      "     5/2026 KISS ANNA                     2026.03.01       800      1000      -200 ",
      rule,
      "                                           Összesen:      3300      2500       800",
      "                                       001 összesen:      3300      2500       800",
      "                                     Lista összesen:      3300      2500       800",
  };
  // The search starts at the second expected line, the first invoice row. A line of a single blank
  // would be a poor mark to search for.
  EXPECT_EQ(from(lists.lists[1], one[1], one.size() - 1), std::vector<std::string>(one.begin() + 1, one.end()));
  EXPECT_TRUE(lists.has(platform::PADC("Személy: 00001 KISS ANNA", 77)));
  EXPECT_TRUE(lists.has(platform::PADC("Számla dat.:    .  .  -2026.03.01    Befizet dat.:2026.03.01-" + monthEnd, 77)));
  for (const auto& line : lists.lists[1]) EXPECT_EQ(line.find("Napközi"), std::string::npos) << line;
  EXPECT_EQ(platform::memvarGet("pub_ver")->textOr(), "v9") << "the version text comes back";
}

TEST_F(ResultList, EachPaymentStateListsItsInvoicesAndNamesItselfInTheHeading) {
  resultInvoices();
  apptest::CapturedLists lists;
  // One run for each button. The full choice comes last, to show that it can be restored after the
  // others and then lists everything again.
  runResult({[](FO_LIS3& f) { f.r2->SetData(Value(true)); }, [](FO_LIS3& f) { f.r3->SetData(Value(true)); },
             [](FO_LIS3& f) { f.r4->SetData(Value(true)); }, [](FO_LIS3& f) { f.r5->SetData(Value(true)); },
             [](FO_LIS3& f) { f.r1->SetData(Value(true)); }});
  ASSERT_EQ(lists.lists.size(), 5u);
  using N = std::vector<std::string>;
  // In the order of the runs above. A null caption stands for the full choice, whose heading names
  // no state.
  const struct {
    const char* caption;
    N listed;
  } states[] = {
      // Storno documents and the invoices they cancelled stand only in the full list; the
      // zero total counts as paid in full, the overpaid one as paid but not in full.
      {"Csak a teljesen befizetett", N{"1/2026", "4/2026"}},
      {"Teljesen vagy részben befizetett", N{"1/2026", "2/2026", "4/2026", "5/2026"}},
      {"Csak a nem befizetett", N{"3/2026", "1234567/2026", "10/2026", "32/2026"}},
      {"Nem vagy részben befizetett", N{"2/2026", "3/2026", "5/2026", "1234567/2026", "10/2026", "32/2026"}},
      {nullptr, N{"7/2025", "8/2025", "1/2026", "2/2026", "3/2026", "4/2026", "5/2026", "1234567/2026", "10/2026",
                  "32/2026"}},
  };
  // A failure prints i + 2, which for the first four runs is the number of the button, r2 to r5.
  // Invoice 2 with 500 of 1500 paid is in both lists that include partial payment and in neither
  // of the strict ones.
  for (std::size_t i = 0; i < std::size(states); ++i) {
    EXPECT_EQ(numbers(lists.lists[i]), states[i].listed) << i + 2;
    if (states[i].caption) {
      EXPECT_TRUE(has(lists.lists[i], platform::PADC(states[i].caption, 77))) << states[i].caption;
    }
  }
  for (const char* caption : {"Minden", "Csak a teljesen befizetett", "Csak a nem befizetett"})
    EXPECT_FALSE(has(lists.lists[4], platform::PADC(caption, 77))) << "the full list names no state";
  // The strict list holds invoice 1 with 1000 and invoice 4 with 0, so its totals are 1000
  // invoiced, 1000 paid and nothing left.
  EXPECT_TRUE(has(lists.lists[0], "                                     Lista összesen:      1000      1000         0"));
}

TEST_F(ResultList, FiltersByDatesAndGroupRangeAndSaysWhenNothingIsLeft) {
  resultInvoices();
  apptest::CapturedLists lists;
  // Seven runs on one form, and four of them find something. The second keeps the payment date of
  // the first and adds the choice of unpaid invoices, which contradict each other; the third
  // therefore clears both before it sets its own dates.
  runResult({// A first payment date drops every invoice never paid.
             [](FO_LIS3& f) { f.btol->SetData(Value(apptest::ymd(2026, 3, 1))); },
             // ... so nothing unpaid is left.
             [](FO_LIS3& f) { f.r4->SetData(Value(true)); },
             [](FO_LIS3& f) {
               f.r1->SetData(Value(true));
               f.btol->SetData(Value(platform::Date()));
               f.tol->SetData(Value(apptest::ymd(2025, 12, 1)));
               f.ig->SetData(Value(apptest::ymd(2025, 12, 31)));
             },
             // From a group nobody belongs to: the range starts at the next group.
             [](FO_LIS3& f) {
               f.tol->SetData(Value(platform::Date()));
               f.ig->SetData(Value(platform::EOM(platform::DATE())));
               f.csoptol->SetData(Value("003"));
             },
             [](FO_LIS3& f) {
               // A start at 000 and an end at 001 take in the whole of group 001 and nothing of
               // 002, which shows that the end of the range belongs to it.
               f.csoptol->SetData(Value("000"));
               f.csopig->SetData(Value("001"));
             },
             // An emptied last invoice date: every dated invoice falls outside.
             [](FO_LIS3& f) { f.ig->SetData(Value(platform::Date())); },
             // A person without a record.
             [](FO_LIS3& f) {
               // The last date is put back first. Otherwise the run would be empty because of the
               // date, and the unknown person would prove nothing.
               f.ig->SetData(Value(platform::EOM(platform::DATE())));
               f.partner->SetData(Value("00099"));
             }});
  ASSERT_EQ(lists.lists.size(), 4u) << "the runs that found nothing show no list";
  using N = std::vector<std::string>;
  EXPECT_EQ(numbers(lists.lists[0]), (N{"1/2026", "2/2026", "5/2026"}));
  EXPECT_EQ(numbers(lists.lists[1]), (N{"7/2025", "8/2025"}));
  EXPECT_EQ(numbers(lists.lists[2]), (N{"32/2026"}));
  EXPECT_EQ(from(lists.lists[2], "004 Konyha", 1), N{"004 Konyha"});
  EXPECT_EQ(numbers(lists.lists[3]),
            (N{"7/2025", "8/2025", "1/2026", "2/2026", "3/2026", "4/2026", "5/2026", "1234567/2026", "10/2026"}));
  EXPECT_FALSE(has(lists.lists[3], "002 Óvoda"));
  EXPECT_EQ(boxes.texts(), (N{"Nincs listázandó tétel!", "Nincs listázandó tétel!", "Nincs listázandó tétel!"}));
}

TEST_F(ResultList, TheGraphicListDrawsTheSameLinesAndDropsARunThatFindsNothing) {
  resultInvoices();
  platform::setPub("pub_graflist", Value(true));
  platform::print::setPdfFolder(d.base() + "pdf/");
  // Runs when the test is left in whatever way, so the folder does not stay set for the tests
  // after it.
  dorvanw::shell::ScopeExit noPdf([] { platform::print::setPdfFolder(""); });
  // The entry has to be in the settings file before the next line reads that file into the memvar;
  // in the other order the PDF printer would not be the default one.
  d.iniEntries("Printer", {{"DefaultPrinter", platform::print::kPdfPrinterName}});
  platform::setPub("oIni", Value(platform::ObjectPtr(vexa2::READINI(platform::pub<std::string>("inifi")))));
  dorvanw::shell::ScopeExit noIni([] { platform::setPub("oIni", Value()); });
  std::vector<std::string> page;
  std::string pdf;
  // True from the start, so the check at the end fails when the step that looks for the files has
  // not run.
  bool storeLeft = true;
  // Two runs in one step. The first asks for unpaid invoices with a payment date and finds
  // nothing, and the directory is searched at once, before the second run creates a page store
  // that is meant to be there.
  steps->addWhen([] { return openResultForm() != nullptr; }, [&] {
    FO_LIS3& f = *openResultForm();
    f.btol->SetData(Value(apptest::ymd(2026, 3, 1)));
    f.r4->SetData(Value(true));
    f.vege();
    storeLeft = false;
    for (const auto& e : std::filesystem::directory_iterator(d.base()))
      if (e.path().filename().string().rfind("wrkli", 0) == 0) storeLeft = true;
    f.btol->SetData(Value(platform::Date()));
    f.r1->SetData(Value(true));
    f.vege();
  });
  // A preview empties the event queue as it first shows; its page is read and the key sent
  // a step later.
  steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
  steps->add([] {});
  // The page is read, then printed to the PDF printer, whose dialog the next step confirms.
  steps->add([&] {
    auto list = apptest::shownPreviewList();
    page = list->shown;
    // Opens the print dialog and comes back when it is finished. The step that confirms the dialog
    // runs meanwhile, although it stands later in the queue; the output file can be read in the
    // next line for that reason.
    list->nyomtat();
    pdf = apptest::pdfText(list->lastOutput);
    gui::PostAppEvent(gui::ev::Close, {}, {}, list->odlg);
  });
  steps->addWhen([] { return apptest::isOpen<kerno::MYPREVPRT>(); },
                 [] { apptest::window<kerno::MYPREVPRT>()->kerveg(true); });
  steps->addWhen([] { return openResultForm() != nullptr; }, [] { openResultForm()->EndDialog(Value(false)); });
  steps->start();
  LISERED();
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  EXPECT_FALSE(storeLeft) << "the list that found nothing leaves no page store";
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs listázandó tétel!"});
  const std::vector<std::string> drawn = apptest::drawnLines(page);
  for (const char* t : {"Eredmény kimutatás", "001 Napközi", "002 Óvoda",
                        "Bizonylat         Személy                 Dátum    Biz.összeg Fiz.összeg  Hátralék",
                        // The remark would end past the page's right edge: it hangs below.
                        "1/2026 KISS ANNA                     2026.03.01      1000      1000         0", "Március",
                        "1234567/2026 KISS ANNA                     2026.03.01       600         0       600",
                        "Összesen:      5900      3200      2700", "002 összesen:         0         0         0",
                        "Lista összesen:      7200      3200      4000"})
    EXPECT_TRUE(has(drawn, t)) << t;
  EXPECT_FALSE(has(drawn, std::string(30, '-'))) << "the rule above a person's total is drawn, not written";
  // One drawn rule above each person's total, from 115 mm to the right edge.
  int rules = 0;
  // A line record holds its coordinates in fixed places of five characters. Start and end are
  // compared, so that other lines of the page, such as those of the heading, do not count.
  for (const auto& l : page)
    if (l.rfind("LINE", 0) == 0 && platform::VAL(platform::SUBSTR(l, 5, 5)).numOr(0) == 1250 &&
        platform::VAL(platform::SUBSTR(l, 15, 5)).numOr(0) == 1900)
      ++rules;
  // Three persons have rows: KISS ANNA, NAGY BELA and VARGA DORA. Group 002 has a total but no
  // person with rows, and gets no rule.
  EXPECT_EQ(rules, 3);
  // The printed page: the rows in their columns, the remainder's minus sign with it.
  for (const char* t : {"Eredmény kimutatás", "Befizet dat.:", "5/2026 KISS ANNA", "800 1000 -200",
                        "Összesen: 5900 3200 2700", "001 összesen: 6800 3200 3600", "Lista összesen: 7200 3200 4000"})
    EXPECT_NE(apptest::squeezed(pdf).find(t), std::string::npos) << t << "\n" << pdf;
}

// Each text drawn on a page of the list with the width of its first `lead` characters and its
// whole width, measured in the font it is drawn in.
struct Measured {
  // All three are places on the page in the units of the drawing: x is already added to lead and
  // right. They can be compared directly with the page's edge and with the x of another text.
  double x = 0, lead = 0, right = 0;
  std::string text;
};
// Goes through the page in its own order, because a font record applies to the texts after it. It
// sets the current font of the list as it goes, which the measuring uses, so the list is left with
// the last font of the page.
std::vector<Measured> measured(kerno::MyPreview& list, const std::vector<std::string>& page, long lead) {
  std::vector<Measured> out;
  for (const auto& l : page) {
    if (l.rfind("FOVA", 0) == 0) {
      // The font is given by its number, counted from 1, while the table is counted from 0. A
      // number outside the table leaves the font as it was.
      const auto n = static_cast<std::size_t>(platform::VAL(platform::SUBSTR(l, 5, 3)).numOr(0));
      if (n >= 1 && n <= list.fotmb.size()) list.akt_font = list.fotmb[n - 1].font;
    } else if (l.rfind("SZOV", 0) == 0) {
      const double x = platform::VAL(platform::SUBSTR(l, 5, 5)).numOr(0);
      const std::string text = platform::SUBSTR(l, 15);
      out.push_back({x, x + list.grahossz(platform::LEFT(text, lead)), x + list.grahossz(text), text});
    }
  }
  return out;
}

TEST_F(ResultList, ALongCrossReferenceHangsUnderTheNameColumnWithinThePage) {
  // Both cross-references are too long for the rest of their rows. The test checks that nothing
  // runs over the page's right edge and that the overlong remark goes to a line of its own in one
  // piece.
  const platform::Date dec = apptest::ymd(2025, 12, 1);
  // A cancelled original and its storno, with the cross-references the storno writes.
  d.invoiceHead(7, "2025", "00001", "00001", "1", 700, 3,
                {{"ESZDAT", Value(dec)}, {"ESZOVEG1", Value("     8/2025   számlával sztornozva")}});
  d.invoiceHead(8, "2025", "00001", "00001", "1", -700, 8,
                {{"ESZDAT", Value(dec)}, {"ESZOVEG1", Value("     7/2025   számla sztornója")}});
  platform::setPub("pub_graflist", Value(true));
  std::vector<std::string> page, past;
  // The value -1 is no place on the page, so the check of the remark's position fails when the row
  // is not found.
  double nameX = -1;  // where the row's name column begins
  steps->addWhen([] { return openResultForm() != nullptr; }, [] { openResultForm()->vege(); });
  steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
  steps->add([] {});
  steps->add([&] {
    auto list = apptest::shownPreviewList();
    page = list->shown;
    // 12 characters are the number, the year and the blank after them, \"     7/2025 \". The end
    // of that part is where the name begins, measured in the font of the row and not counted in
    // columns.
    for (const Measured& m : measured(*list, page, 12)) {
      // The right edge is the left margin plus the usable width. Half a unit is allowed for
      // rounding in the measurement.
      if (m.right > list->balmargo + list->max_xpos + 0.5) past.push_back(m.text);
      if (platform::ALLTRIM(m.text).rfind("7/2025 KISS ANNA", 0) == 0) nameX = m.lead;
    }
    gui::PostAppEvent(gui::ev::Close, {}, {}, list->odlg);
  });
  steps->addWhen([] { return openResultForm() != nullptr; }, [] { openResultForm()->EndDialog(Value(false)); });
  steps->start();
  LISERED();
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  // Compared with an empty list rather than counted, so a failure prints the texts that run over.
  EXPECT_EQ(past, std::vector<std::string>{}) << "drawn past the right edge";
  // The row keeps its columns; the cross-reference follows whole under the name.
  const std::vector<apptest::Drawn> drawn = apptest::drawnTexts(page);
  auto find = [&](const std::string& text) {
    return std::find_if(drawn.begin(), drawn.end(),
                        [&](const apptest::Drawn& t) { return platform::ALLTRIM(t.text) == text; });
  };
  const auto row = find("7/2025 KISS ANNA                     2025.12.01       700         0       700");
  ASSERT_NE(row, drawn.end()) << ::testing::PrintToString(apptest::drawnLines(page));
  // The remark has to be the very next text drawn after its row.
  const auto remark = row + 1;
  ASSERT_NE(remark, drawn.end());
  // The stored text begins with five blanks. They are gone here, while the blanks inside the text
  // stay.
  EXPECT_EQ(remark->text, "8/2025   számlával sztornozva");
  // Heights are counted from the bottom of the page, so the lower line has the smaller y.
  EXPECT_LT(remark->y, row->y) << "on the next line";
  EXPECT_NEAR(remark->x, nameX, 1) << "under the name column";
  EXPECT_NE(find("8/2025 KISS ANNA                     2025.12.01      -700         0      -700"), drawn.end());
  EXPECT_NE(find("7/2025   számla sztornója"), drawn.end());
}

// ---------------------------------------------------------------- the current-account statement

// Over the issued-invoice list's persons, groups and payment modes, every invoice and payment
// of a person up to the turning date 2026.03.31: a paid invoice with both its dates, one of an
// unknown payment mode to another addressee dated on the turning date, a cancelled original
// with its storno, correcting and corrected invoices, an overpaid one, a payment filed under
// its paired number and a refund on no document; and what the statement leaves out: a prepared
// invoice, one without number, an invoice and a payment a day after the turning date. A person
// with a payment and no invoice, a person with nothing, a person whose balance comes to 0.
class CurrentAccount : public IssuedList {
 protected:
  // The turning date of 31 March 2026 runs through this data: what is dated on it counts, and what
  // is dated a day later does not. Changing one of these dates moves a record to the other side
  // and alters the three expected lists below.
  void SetUp() override {
    IssuedList::SetUp();
    using apptest::ymd;
    d.invoiceHead(1, "2026", "00001", "00001", "2", 1000, 5,
                  {{"ESZDAT", Value(ymd(2026, 3, 1))}, {"ETDAT", Value(ymd(2026, 2, 28))},
                   {"EFIHAT", Value(ymd(2026, 3, 15))}});
    // Two payments of 600 and 400 settle the 1000 exactly, the second on the turning date itself.
    // The 99 of the next day would turn the balance into a credit if it were counted.
    d.paymentOn("00001", "2026", 1, ymd(2026, 3, 10), 600, "3");
    d.paymentOn("00001", "2026", 1, ymd(2026, 3, 31), 400, "1");
    d.paymentOn("00001", "2026", 1, ymd(2026, 4, 1), 99, "3");
    // Filed under person 00001 but addressed to 00009. It has to appear in the account of 00001,
    // and its payment mode has no name, so that column stays blank.
    d.invoiceHead(2, "2026", "00001", "00009", "7", 500, 2, {{"ESZDAT", Value(ymd(2026, 3, 31))}});
    d.invoiceHead(3, "2026", "00001", "00009", "1", 900, 2, {{"ESZDAT", Value(ymd(2026, 4, 1))}});
    d.cancelledInvoice("00001", "2026", 4, 5, ymd(2026, 1, 10), 700, "1");
    d.issuedInvoice("00001", "2026", 6, ymd(2026, 3, 1), 600, 1, "1");
    d.issuedInvoice("00001", "2026", 0, ymd(2026, 3, 1), 800, 2, "1");
    // 300 invoiced and 500 paid: the difference of 200 is a credit and belongs in the last column,
    // not in the debit column with a minus sign.
    d.issuedInvoice("00001", "2026", 7, ymd(2026, 3, 5), 300, 6, "1");
    d.paymentOn("00001", "2026", 7, ymd(2026, 3, 6), 500, "2");
    d.issuedInvoice("00001", "2026", 8, ymd(2026, 3, 20), 250, 4, "1");
    d.issuedInvoice("00001", "2026", 9, ymd(2026, 3, 20), -250, 9, "1");
    // Neither payment has an invoice number. The first has a paired number and is listed as
    // 77/2026; the second has none and is listed as 0/2026. Its negative amount makes it a refund,
    // shown as -50 paid with 50 in the credit column.
    d.add("befizet", {{{"BPART", Value("00001")}, {"BEPER", Value("2026")}, {"BSZLASZ", Value(0.0)},
                       {"BPAROS", Value(77.0)}, {"BDATUM", Value(ymd(2026, 2, 1))}, {"BOSSZ", Value(150.0)},
                       {"BTIPUS", Value("3")}},
                      {{"BPART", Value("00001")}, {"BEPER", Value("2026")}, {"BSZLASZ", Value(0.0)},
                       {"BDATUM", Value(ymd(2026, 2, 15))}, {"BOSSZ", Value(-50.0)}, {"BTIPUS", Value("1")}}});
    // A payment without an invoice: the account shows 0 invoiced and a credit of 800. The second
    // payment falls after the turning date.
    d.paymentOn("00002", "2026", 20, ymd(2026, 3, 5), 800, "3");
    d.paymentOn("00002", "2026", 20, ymd(2026, 4, 1), 100, "3");
    d.issuedInvoice("00004", "2026", 30, ymd(2026, 3, 1), 1000, 5, "4");
    d.paymentOn("00004", "2026", 30, ymd(2026, 3, 2), 1000, "3");
  }

  static std::shared_ptr<FO_LIS4> form() { return apptest::window<FO_LIS4>(); }

  // Runs the task; each change fills the form (turning date 2026.03.31 first) and runs the
  // statement, then the form ends.
  void runTask(const std::vector<std::function<void(FO_LIS4&)>>& runs) {
    // The turning date is set before the change is applied, so a run can put in a date of its own,
    // and it is set again for each run, so that date does not carry over to the next one.
    for (const auto& change : runs)
      steps->addWhen([] { return form() != nullptr; }, [change] {
        auto f = form();
        f->fordul->SetData(Value(apptest::ymd(2026, 3, 31)));
        change(*f);
        f->vege();
      });
    steps->addWhen([] { return form() != nullptr; }, [] { form()->EndDialog(Value(false)); });
    steps->start();
    LISFOLY();
    EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  }

  // The lines of a list from its first group line on, without the empty line after the last.
  static std::vector<std::string> body(const std::vector<std::string>& l) {
    // Looks for the first group's line and, for a range that starts later, for the line of group
    // 004. Without either the result is empty. The heading above is cut off because it depends on
    // the level of detail.
    auto at = std::find(l.begin(), l.end(), "001 Napközi");
    if (at == l.end()) at = std::find(l.begin(), l.end(), "004 Konyha");
    std::vector<std::string> lines(at, l.end());
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  // The same account at three levels of detail, kept side by side so that one set of data can be
  // checked against each of them.
  static const std::vector<std::string> kItemLevel, kDocumentLevel, kPersonLevel;
};

// The balance of a document stands on its last row, so the tag that switches the condensed type on
// opens the first row and the one that ends it closes the last. A positive balance goes to the
// debit column, a credit or zero to the column after it. For KISS ANNA 500 debit less 400 credit
// leaves 100. The letter in front shows the kind of row, with the refund marked differently from a
// payment.
const std::vector<std::string> CurrentAccount::kItemLevel{
      "001 Napközi",
      "KISS ANNA (00001)",
      "<C+>S      1/2026 2026.03.01 2026.02.28 2026.03.15 Banki                1000          ",
      "R      1/2026 2026.03.10     .  .       .  .   Befizetés                       600",
      "B      1/2026 2026.03.31     .  .       .  .   Utalás                          400                   0<C->",
      " ",
      "<C+>S      2/2026 2026.03.31     .  .       .  .                         500                 500<C->",
      " ",
      "<C+>S      4/2026 2026.01.10     .  .       .  .   Sztornozott           700                 700<C->",
      " ",
      "<C+>S      5/2026 2026.01.10     .  .       .  .   Sztornó              -700                -700<C->",
      " ",
      "<C+>S      7/2026 2026.03.05     .  .       .  .   Helyesbítő            300          ",
      "U      7/2026 2026.03.06     .  .       .  .   Étk.utalv                       500                 200<C->",
      " ",
      "<C+>S      8/2026 2026.03.20     .  .       .  .   Helyesbített          250                 250<C->",
      " ",
      "<C+>S      9/2026 2026.03.20     .  .       .  .   Helyesbítő           -250                -250<C->",
      " ",
      "<C+>R     77/2026 2026.02.01     .  .       .  .   Befizetés                       150                 150<C->",
      " ",
      "<C+>V      0/2026 2026.02.15     .  .       .  .   Visszafizetés                   -50                  50<C->",
      "                                                         -----------------------------------------",
      "                                                                    1800      1600       500       400",
      "                                                                         Egyenleg:       100",
      "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - <C->",
      "NAGY BELA (00002)",
      "<C+>R     20/2026 2026.03.05     .  .       .  .   Befizetés                       800                 800<C->",
      "                                                         -----------------------------------------",
      "                                                                       0       800         0       800",
      "                                                                         Egyenleg:                 800",
      "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - <C->",
      "004 Konyha",
      "VARGA DORA (00004)",
      "<C+>S     30/2026 2026.03.01     .  .       .  .   Pénztár              1000          ",
      "R     30/2026 2026.03.02     .  .       .  .   Befizetés                      1000                   0<C->",
      "                                                         -----------------------------------------",
      "                                                                    1000      1000         0         0",
      "                                                                         Egyenleg:                   0",
      "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - <C->",
};

// One row for each document, with its payments added up: the 600 and 400 on invoice 1 appear as
// 1000. The totals and balances equal those of the item level. This level is printed without the
// tags for condensed type.
const std::vector<std::string> CurrentAccount::kDocumentLevel{
      "001 Napközi",
      "KISS ANNA (00001)",
      "         1/2026       1000       1000                     0",
      "         2/2026        500          0        500",
      "         4/2026        700          0        700",
      "         5/2026       -700          0       -700",
      "         7/2026        300        500                   200",
      "         8/2026        250          0        250",
      "         9/2026       -250          0       -250",
      "        77/2026          0        150                   150",
      "         0/2026          0        -50                    50",
      "           -------------------------------------------",
      "                      1800       1600        500        400",
      "                            Egyenleg:        100",
      "- - - - - - - - - - - - - - - - - - - - - - - - - - - - ",
      "NAGY BELA (00002)",
      "        20/2026          0        800                   800",
      "           -------------------------------------------",
      "                         0        800          0        800",
      "                            Egyenleg:                   800",
      "- - - - - - - - - - - - - - - - - - - - - - - - - - - - ",
      "004 Konyha",
      "VARGA DORA (00004)",
      "        30/2026       1000       1000                     0",
      "           -------------------------------------------",
      "                      1000       1000          0          0",
      "                            Egyenleg:                     0",
      "- - - - - - - - - - - - - - - - - - - - - - - - - - - - ",
};

// Just the balance of each person is left. The columns carry the meaning: the 100 that KISS ANNA
// owes stands further left than the 800 that NAGY BELA has to her credit, and a balance of 0
// stands in the credit column.
const std::vector<std::string> CurrentAccount::kPersonLevel{
      "001 Napközi",
      "00001 KISS ANNA                             100",
      "00002 NAGY BELA                                        800",
      "004 Konyha",
      "00004 VARGA DORA                                         0",
};

TEST_F(CurrentAccount, TheFormStartsWithEverybodyItemLevelAndTheMonthsEndAndLeavesNoWorkFiles) {
  // Collects the files whose names begin with \"work\" in the scratch directory. It is called
  // while the form is open and again after the task has ended, to prove that the work files live
  // exactly as long as the task needs them.
  auto workFiles = [] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(platform::sys::scratchDirectory()))
      if (e.path().filename().string().rfind("work", 0) == 0) names.push_back(e.path().filename().string());
    return names;
  };
  std::vector<std::string> during;
  steps->addWhen([] { return form() != nullptr; }, [&] {
    FO_LIS4& f = *form();
    during = workFiles();
    EXPECT_EQ(f.getTitle(), "Folyószámla listázás");
    EXPECT_EQ(f.pbHelp->mutat, "folis4");
    // The names of the four payment modes, in the order of their codes, read when the form starts.
    EXPECT_EQ(f.fmodnev, (std::array<std::string, 4>{"Készpénz", "Banki", "Posta csekk", "Pénztár"}));
    EXPECT_EQ(f.partner->GetData().textOr() + "|" + f.csoptol->GetData().textOr() + "|" +
                  f.csopig->GetData().textOr(),
              "     |   |   ");
    const CurrentAccountFilter v = f.filter();
    // The field itself is blank; the filter replaces the blank by the highest code, so an upper
    // limit is always present when the persons are chosen.
    EXPECT_EQ(v.iig, "999") << "an empty last group means every group";
    EXPECT_EQ(v.akt_fdat, platform::EOM(platform::DATE()));
    EXPECT_EQ(v.reszletezes, 1);
    EXPECT_FALSE(f.r2->GetData());
    EXPECT_FALSE(f.r3->GetData());
    for (const auto& l : {f.nev, f.s_ct, f.s_ci}) EXPECT_EQ(l->caption(), "");
    // Switching on the third level has to switch off the first without further action; the idle
    // run lets the buttons settle before they are read.
    f.r3->SetData(Value(true));
    harness::runUntilIdle();
    EXPECT_FALSE(f.r1->GetData());
    EXPECT_EQ(f.filter().reszletezes, 3);
    f.partner->SetData(Value("00004"));
    dorvanw::F1KOD(gui::key::End, f.partner, "atorzs", f.nev);
    EXPECT_EQ(f.nev->caption(), "VARGA DORA");
    apptest::shot(f, "app_accounts_current_account_filter");
    f.EndDialog(Value(false));
  });
  steps->start();
  // As the menu row calls it.
  registerAccountProcedures();
  platform::evalText("lisfoly()");
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(during.size(), 2u) << "the work table and its index";
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(CurrentAccount, ListsDocumentsWithTheirBalancesOnEachLevelAndRepeatsTheSameRun) {
  apptest::CapturedLists lists;
  // The first two runs are the same on purpose. Rows of the first that were still in the work
  // table would double the amounts of the second.
  runTask({[](FO_LIS4&) {}, [](FO_LIS4&) {}, [](FO_LIS4& f) { f.r2->SetData(Value(true)); },
           [](FO_LIS4& f) { f.r3->SetData(Value(true)); }});
  ASSERT_EQ(lists.lists.size(), 4u);
  EXPECT_EQ(body(lists.lists[0]), kItemLevel);
  EXPECT_EQ(lists.lists[1], lists.lists[0]) << "a second run starts from an empty work table";
  EXPECT_EQ(body(lists.lists[2]), kDocumentLevel);
  EXPECT_EQ(body(lists.lists[3]), kPersonLevel);
  // The heads: the title centred; the item level's column heads condensed, the others not.
  for (const auto& l : lists.lists) EXPECT_TRUE(has(l, platform::PADC("Folyószámla listázás", 77)));
  EXPECT_TRUE(has(lists.lists[0], "<C+>Biz.szám           Dátum   Telj.dát.   Fiz.hat.  Megjegyzés    Számlázott  "
                                  "Bevizet  Tartozik   Követel<C->"));
  EXPECT_TRUE(has(lists.lists[2], "  Biz.szám       Számlázott   Befizet   Tartozik    Követel"));
  EXPECT_TRUE(has(lists.lists[3], "Kód   Személy                          Tartozik    Követel"));
  // No run here is limited to a person, so no heading may contain a line that names one.
  for (const auto& l : lists.lists)
    for (const auto& line : l) EXPECT_EQ(line.find("Személy:"), std::string::npos) << line;
  EXPECT_EQ(platform::memvarGet("pub_ver")->textOr(), "v9") << "the version text comes back";
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(CurrentAccount, FiltersByPersonGroupRangeAndTurningDateAndSaysWhenNothingIsLeft) {
  apptest::CapturedLists lists;
  // Five runs, of which the third and the fourth find nothing. The fourth clears the group range
  // so that its person is the one reason for the empty result.
  runTask({// One person: the group range does not count; the head names the person.
           [](FO_LIS4& f) {
             f.partner->SetData(Value("00002"));
             f.nev->setCaption("NAGY BELA ");
             // NAGY BELA belongs to group 001, which lies before this start. She is listed all the
             // same, which shows that a person given by code switches the range off.
             f.csoptol->SetData(Value("004"));
             f.r3->SetData(Value(true));
           },
           // A range from a group nobody belongs to starts at the next group.
           [](FO_LIS4& f) {
             f.partner->SetData(Value("     "));
             f.nev->setCaption("");
             f.csoptol->SetData(Value("003"));
             f.r1->SetData(Value(true));
           },
           // A group whose person has no records, and a person without records.
           [](FO_LIS4& f) {
             f.csoptol->SetData(Value("002"));
             f.csopig->SetData(Value("002"));
           },
           [](FO_LIS4& f) {
             f.csoptol->SetData(Value("   "));
             f.csopig->SetData(Value("   "));
             f.partner->SetData(Value("00003"));
           },
           // An earlier turning date, at document level.
           [](FO_LIS4& f) {
             f.partner->SetData(Value("00001"));
             f.fordul->SetData(Value(apptest::ymd(2026, 2, 28)));
             f.r2->SetData(Value(true));
           }});
  ASSERT_EQ(lists.lists.size(), 3u) << "the runs that found nothing show no list";
  EXPECT_EQ(body(lists.lists[0]),
            (std::vector<std::string>{"001 Napközi", "00002 NAGY BELA                                        800"}));
  EXPECT_TRUE(has(lists.lists[0], platform::PADC("Személy: NAGY BELA (00002)", 77)));
  // The last eight lines of the item level are the whole block of group 004, from its heading to
  // the line that closes the account of VARGA DORA.
  EXPECT_EQ(body(lists.lists[1]), std::vector<std::string>(kItemLevel.end() - 8, kItemLevel.end()));
  // With the turning date at the end of February the invoices of March drop out. The storno pair
  // cancels itself to 0, and the payment of 150 and the refund of 50 remain, both in the credit
  // column, which makes 200.
  const std::vector<std::string> early{
      "KISS ANNA (00001)",
      "         4/2026        700          0        700",
      "         5/2026       -700          0       -700",
      "        77/2026          0        150                   150",
      "         0/2026          0        -50                    50",
      "           -------------------------------------------",
      "                         0        100          0        200",
      "                            Egyenleg:                   200",
  };
  auto at = std::find(lists.lists[2].begin(), lists.lists[2].end(), early[0]);
  ASSERT_NE(at, lists.lists[2].end());
  EXPECT_EQ(std::vector<std::string>(at, std::min(lists.lists[2].end(), at + static_cast<long>(early.size()))), early);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nincs listázandó tétel!", "Nincs listázandó tétel!"}));
}

TEST_F(CurrentAccount, TheGraphicStatementDrawsTheSameRowsAndPrintsThem) {
  platform::setPub("pub_graflist", Value(true));
  platform::print::setPdfFolder(d.base() + "pdf/");
  std::vector<std::string> itemPage, personPage;
  std::string pdf;
  // Counts the runs that have ended. A run holds its step until its preview is closed, so the
  // number rises after that, and the later steps wait for it before they touch the form again.
  int runs = 0;
  // A preview empties the event queue as it first shows; its page is read and the key sent
  // a step later.
  auto read = [this](std::vector<std::string>* page) {
    // The three steps that read one page and close the preview. The target is passed as a pointer
    // because the steps run long after this call; the vectors live in the test until the task has
    // returned.
    steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
    steps->add([] {});
    steps->add([page] {
      *page = apptest::shownPreviewList()->shown;
      harness::postKey(gui::key::Esc);
    });
  };
  // Each run waits until the one before has ended.
  steps->addWhen([] { return form() != nullptr; }, [&runs] {
    form()->fordul->SetData(Value(apptest::ymd(2026, 3, 31)));
    form()->vege();
    ++runs;
  });
  read(&itemPage);
  steps->addWhen([&runs] { return runs == 1; }, [&runs] {
    form()->r2->SetData(Value(true));
    form()->vege();
    ++runs;
  });
  // The second run is printed as well as shown, so it has steps of its own in place of the common
  // ones.
  steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
  steps->add([] {});
  steps->add([&pdf] {
    auto l = apptest::shownPreviewList();
    // Returns after the print dialog has been confirmed by the next step, which runs while this
    // call is waiting. The name of the output file is therefore known in the line below.
    l->nyomtat();
    pdf = l->lastOutput;
    harness::postKey(gui::key::Esc);
  });
  // The print dialog, with its start values (every page, to the PDF printer).
  steps->addWhen([] { return apptest::isOpen<kerno::MYPREVPRT>(); },
                 [] { apptest::window<kerno::MYPREVPRT>()->kerveg(true); });
  steps->addWhen([&runs] { return runs == 2; }, [&runs] {
    form()->r3->SetData(Value(true));
    form()->vege();
    ++runs;
  });
  read(&personPage);
  // Waits for the third run to end, so the form is not closed under a list that is still being
  // shown.
  steps->addWhen([&runs] { return runs == 3; }, [] { form()->EndDialog(Value(false)); });
  steps->start();
  LISFOLY();
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";

  const std::vector<std::string> drawn = apptest::drawnLines(itemPage);
  for (const char* t : {"Folyószámla listázás", "001 Napközi", "KISS ANNA (00001)", "004 Konyha",
                               "Ö s s z e g      E g y e n l e g",
                               "S      1/2026 2026.03.01 2026.02.28 2026.03.15 Banki                1000",
                               "1800      1600       500       400", "Egyenleg:       100"})
    EXPECT_TRUE(has(drawn, t)) << t;
  // The drawn page changes the font instead of writing tags, so a tag must not reach it as a text
  // of its own.
  EXPECT_FALSE(has(drawn, "<C+>")) << "the condensed tags are the text list's";
  // A document's balance stands on the line of its last row, in the columns after it.
  const auto texts = apptest::drawnTexts(itemPage);
  // Finds a drawn text by its beginning, with the leading blanks counted. The balance is
  // recognised by those blanks, which place it in its column.
  auto find = [&texts](const std::string& start) {
    return std::find_if(texts.begin(), texts.end(), [&](const apptest::Drawn& t) { return t.text.rfind(start, 0) == 0; });
  };
  // The balance is drawn as a second text over the same line. It begins at the same place as the
  // row and reaches its column by 82 blanks for the columns before it and 19 more in front of the
  // 0.
  const auto last = find("B      1/2026"), balance = find(std::string(82, ' ') + std::string(19, ' ') + "0");
  ASSERT_NE(last, texts.end());
  ASSERT_NE(balance, texts.end());
  EXPECT_EQ(balance->y, last->y);
  EXPECT_EQ(balance->x, last->x);

  // The PDF comes from the second run, at document level. Runs of blanks are reduced to one, so
  // the expected texts show the order of the columns and not their width.
  const std::string printed = apptest::squeezed(apptest::pdfText(pdf));
  for (const char* t : {"Folyószámla listázás", "001 Napközi", "KISS ANNA (00001)", " 1/2026 1000 1000 0",
                        " 77/2026 0 150 150", " 5/2026 -700 0 -700", "1800 1600 500 400", "Egyenleg: 100",
                        "NAGY BELA (00002)", "Egyenleg: 800", "VARGA DORA (00004)"})
    EXPECT_TRUE(printed.find(t) != std::string::npos) << t << "\n" << printed;

  // The person level: the debit balance ends further left than the credit one.
  const auto people = apptest::drawnTexts(personPage);
  // Compares trimmed texts, since the amounts of this level are drawn apart from the names. A text
  // that is not on the page gives a marker with -1 for its position.
  auto at = [&people](const std::string& text) {
    for (const auto& t : people)
      if (platform::ALLTRIM(t.text) == text) return t;
    return apptest::Drawn{-1, -1, ""};
  };
  // Name and balance are separate texts and have to be on the same height to be read as one row.
  EXPECT_EQ(at("00001 KISS ANNA").y, at("100").y);
  EXPECT_EQ(at("00002 NAGY BELA").y, at("800").y);
  // The debit and credit columns must be clearly apart: at least 150 units lie between the
  // beginnings of the two amounts, more than their different number of digits could explain.
  EXPECT_GT(at("800").x, at("100").x + 150);
}

}  // namespace
