// The fee and order lists: the list filter dialog, the amounts payable with their subtotal
// levels, the order summaries, the menu costs and the meal tickets, each run as the menu
// runs it (the filter dialog answered, the output read back as the PDF of the preview or
// as the bytes of the character job).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <tuple>

#include "app/common/codelookup.h"
#include "app/common/textlistshow.h"
#include "app/common/urlap.h"
#include "app/orderlists/jegylis.h"
#include "app/orderlists/lisfiz.h"
#include "app/orderlists/lisossz.h"
#include "app/orderlists/lisrezs.h"
#include "app/orderlists/orderlists.h"
#include "app/orderlists/szurok2.h"
#include "appdata.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/print/printer.h"
#include "platform/sys/ini.h"
#include "platform/text/cp852.h"
#include "platform/text/strings.h"
#include "proclib/browse/dbfhelp.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/prevdialogs.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/nyit.h"
#include "proclib/textlist/document.h"
#include "proclib/textlist/printchar.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = platform::gui::harness;
using apptest::ymd;
using platform::Value;
using namespace dorvanw::orderlists;

namespace {

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lets pdftotext write the text beside the PDF and reads it back. The -layout option keeps columns
// on one line, which the line comparisons need, and each page ends in a form feed, which is how
// pages are counted. A failed command gives an empty string, so a test then fails on its missing
// lines and its page count of 0.
std::string pdfText(const std::string& pdf) {
  const std::string out = pdf + ".txt";
  const std::string cmd = "pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return readAll(out);
}

// Keeps empty parts and returns at least one element. A separator at the very end leaves an empty
// last line: "a\r\nb\r\n" split at "\r\n" gives "a", "b" and "".
std::vector<std::string> splitLines(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

// Compares whole lines, so blanks and column positions count. Use Printed::has for a piece of text
// that may stand anywhere.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every text list handed to the user goes to the character printer: the job's lines as the
// printer takes them, and the document's lines with their tags.
struct CharacterJobs {
  // Puts itself in the place of the program's text list presenter, so a list run ends up here. The
  // callback holds this, so the object must stay where it is until its destructor has put the
  // former presenter back.
  CharacterJobs() {
    // The callback runs the list's own preparation first, when there is one, because it may still
    // change what is printed. It then rebuilds the lines from the pieces, prints the document and
    // keeps both forms.
    previous = dorvanw::setTextListPresenter([this](kerno::DOCUMENT& doc, const dorvanw::BeforePrinting& before) {
      if (before) before();
      std::vector<std::string> lines(1);
      for (const auto& p : doc.pieces()) {
        // Pieces of type 'C' are control tags. <LF> and <HE> end the line in hand and <HS> is
        // dropped; other tags stay in the text, which is why tests can look for "<FF>" at the
        // start of a line or for "<C->" around a site name.
        if (p.type == 'C' && (p.text == "<LF>" || p.text == "<HE>")) lines.emplace_back();
        else if (p.type != 'C' || p.text != "<HS>") lines.back() += p.text;
      }
      tagged.push_back(lines);
      doc.print(false, platform::print::kPdfPrinterName);
      // The printer object is read after print() has filled it. If it is not a character printer
      // the cast gives null and an empty job is stored, so that jobs[n] and tagged[n] keep
      // describing the same list.
      auto* printer = dynamic_cast<kerno::PRINTCHAR*>(doc.Printer.get());
      jobs.push_back(printer ? splitLines(printer->JobBytes, "\r\n") : std::vector<std::string>{});
    });
  }
  ~CharacterJobs() { dorvanw::setTextListPresenter(previous); }
  // Both are indexed by the order in which lists were shown: jobs holds the CP852 bytes cut at
  // line ends, tagged the UTF-8 document lines with their control tags.
  std::vector<std::vector<std::string>> jobs, tagged;
  dorvanw::TextListPresenter previous;
};

// Returns the last match among the windows with status 1, or null. The steps poll it to learn that
// the dialog has come up, so null is an ordinary answer here and a step may use the result once
// its condition has held.
std::shared_ptr<SZUROK2> openFilter() {
  auto found = harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const SZUROK2*>(&w) != nullptr; });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<SZUROK2>(found.back());
}

// The window found is the VygPreview on screen, while the tests need the MyPreview behind it,
// reached through the weak pointer szulo. Null means that no such window is open, that it is of
// another type or that its owner is gone.
std::shared_ptr<kerno::MyPreview> openPreview() {
  auto found = harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && w.isVisible() && w.isDerivedFrom("VygPreview"); });
  if (found.empty()) return nullptr;
  auto view = std::dynamic_pointer_cast<kerno::VygPreview>(found.back());
  return view ? view->szulo.lock() : nullptr;
}

std::shared_ptr<kerno::MYPREVPRT> openPrintDialog() {
  auto found = harness::findWindows([](const gui::Window& w) {
    return w.Status() == 1 && dynamic_cast<const kerno::MYPREVPRT*>(&w) != nullptr;
  });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<kerno::MYPREVPRT>(found.back());
}

// What a graphic list printed from its preview: the PDF's text, its pages.
struct Printed {
  // Stays empty until the last step of printPreview has run, so read it after run() has returned.
  std::string text;
  int pages = 0;
  std::vector<std::string> lines() const { return splitLines(text, "\n"); }
  bool has(const std::string& t) const { return text.find(t) != std::string::npos; }
  // The lines with their blanks squeezed to one and trimmed, whatever the layout's spacing.
  std::vector<std::string> squeezedLines() const {
    // Trims a line and drops a blank that follows another, so "00003 TOTH CILI      EBED A   1"
    // becomes "00003 TOTH CILI EBED A 1". Comparisons on these lines check words, figures and
    // their order but not the columns. A thousands blank survives as one blank, as in "1 000".
    std::vector<std::string> out;
    for (const auto& l : lines()) {
      std::string o;
      for (char c : platform::ALLTRIM(l))
        if (c != ' ' || o.empty() || o.back() != ' ') o += c;
      out.push_back(o);
    }
    return out;
  }
};

// Base of the list tests. A test queues its answers with confirm, cancel and printPreview in the
// order the windows will open, then calls run(), which starts the steps and the list. The queue
// has to be complete by then, since the list call keeps control while its dialogs are open.
class OrderLists : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::print::setPdfFolder(d.base() + "pdf/");
    // The PDF printer is made the default in the settings file, so that a list printed without
    // naming a printer lands in the test's PDF folder. The file goes to the path held in inifi,
    // which must be set by this point.
    platform::sys::IniFile ini;
    ini.set("Printer", "DefaultPrinter", platform::print::kPdfPrinterName);
    ASSERT_TRUE(ini.saveAs(platform::pub<std::string>("inifi")));
    platform::setPub("hlp_Key", Value(false));
    // With this off, LIS_FIZ and LIS_OSSZ hand over a character document, which CharacterJobs
    // catches. Tests that read a PDF of these lists switch it on before run().
    platform::setPub("pub_graflist", Value(false));
    platform::setPub("pub_temput", Value(d.base()));
    platform::setPub("pub_ver", Value("v9"));
    // The tests that confirm the dialog unchanged expect headings from 1 to 31 March 2024, the
    // same days as this period. Changing it means changing those headings and the orders placed
    // just outside it.
    d.param({{"E_KEZD", Value(ymd(2024, 3, 1))}, {"E_VEG", Value(ymd(2024, 3, 31))}});
    d.site("01", "Fő utca");
    d.site("02", "Kert utca");
    d.group("001", "Napközi", "01");
    d.group("002", "Óvoda", "01");
    d.group("003", "Konyha", "02");
    d.menu("0001", "EBED A");
    d.menu("0002", "REGGELI");
    d.feeType("1", "Teljes");
    d.feeType("2", "Kedvezmenyes");
    d.addressee("00001", "Kiss Szulo", "7100", "Szekszard", "Fo utca 1.");
    d.addressee("00002", "Nagy Szulo");
    // Persons 00001 and 00003 share addressee 00001 but stand in different groups, and 00002 has
    // another payment mode. The expected totals by addressee and by payment mode rest on this mix.
    // Code 00009 is left without a record on purpose of the tests that order under it.
    d.person("00001", "KISS ANNA", "001", {{"FKOD", Value("1")}, {"SKOD", Value("00001")}});
    d.person("00002", "NAGY BELA", "001", {{"FKOD", Value("3")}, {"SKOD", Value("00002")}});
    d.person("00003", "TOTH CILI", "002", {{"FKOD", Value("1")}, {"SKOD", Value("00001")}});
  }
  void TearDown() override {
    // The steps are let go before the pending events run, and the PDF folder is reset last. The
    // fixture's members are destroyed after this method, so windows that close during the idle run
    // still find them in place.
    steps->release();
    harness::runUntilIdle(50);
    platform::print::setPdfFolder("");
  }

  // The day orders of the amounts payable list: a person with a rate change and one menu in
  // two slots, a person who changes group, a person without a record who eats free, and
  // orders outside the period or the ranges.
  void payableOrders() {
    // Sums to keep in mind when changing a row: EBED A is ordered 8 times for 2150.00 (1250 for
    // 00001, 300 for 00002, 600 for 00003, 0 for 00009) and REGGELI twice for 200.00, which makes
    // the grand total of 2350.00.
    d.siteDayRecord("00001", "001", "01", ymd(2024, 3, 4), {"0001", "0002"}, {300, 100});
    d.siteDayRecord("00001", "001", "01", ymd(2024, 3, 5), {"0001"}, {300});
    d.siteDayRecord("00001", "001", "01", ymd(2024, 3, 6), {"0001"}, {350});
    // Menu 0001 stands in the first and third slot at 300 and 500. The lists by amount count the
    // day once at the first slot's 300, so the 500 must not show up in any total.
    d.siteDayRecord("00001", "001", "01", ymd(2024, 3, 7), {"0001", "", "0001"}, {300, 0, 500});
    d.siteDayRecord("00002", "001", "01", ymd(2024, 3, 4), {"0001"}, {300});
    d.siteDayRecord("00003", "001", "01", ymd(2024, 3, 4), {"0001"}, {300});
    d.siteDayRecord("00003", "002", "01", ymd(2024, 3, 5), {"0001"}, {300});
    d.siteDayRecord("00009", "002", "01", ymd(2024, 3, 5), {"0001"}, {0});
    d.siteDayRecord("00002", "003", "02", ymd(2024, 3, 6), {"0002"}, {100});
    // One day before and one day after the period, at a fee of 999 that no other order has. If a
    // date limit slipped by a day, the totals would be off by a figure that is easy to recognise.
    d.siteDayRecord("00001", "001", "01", ymd(2024, 2, 29), {"0001"}, {999});
    d.siteDayRecord("00001", "001", "01", ymd(2024, 4, 1), {"0001"}, {999});
  }

  // Answers the filter dialog: the change (nothing for OK unchanged), then Rendben.
  void confirm(std::function<void(SZUROK2&)> change = {}) {
    // The step waits until a filter dialog is open, so several confirm and cancel calls can be
    // queued at once, one for each time the list asks. The change runs before melo(), which takes
    // over the values in the fields.
    steps->addWhen([] { return openFilter() != nullptr; },
                   [change] {
                     auto dlg = openFilter();
                     if (change) change(*dlg);
                     dlg->melo();
                   });
  }
  // Cancels the filter dialog, after a look at it.
  void cancel(std::function<void(SZUROK2&)> look = {}) {
    // A list such as LIS_FIZ or LIS_OSSZ asks again after each run, so its queue has to end with a
    // cancel; otherwise the last dialog would have no answer. The false handed to EndDialog is
    // what makes askListFilter return false.
    steps->addWhen([] { return openFilter() != nullptr; },
                   [look] {
                     auto dlg = openFilter();
                     if (look) look(*dlg);
                     dlg->EndDialog(Value(false));
                   });
  }
  // Prints every page of the preview on show to the PDF printer, then closes the preview.
  void printPreview(Printed& out) {
    // The preview is known when the first step runs, long after this method has returned, so the
    // steps share a holder on the heap and the first one fills it. The Printed object is captured
    // by reference and must live until run() is over.
    auto list = std::make_shared<std::shared_ptr<kerno::MyPreview>>();
    steps->addWhen([] { return openPreview() != nullptr; },
                   [list] {
                     *list = openPreview();
                     // The print button: its dialog runs the next step.
                     (*list)->nyomtat();
                   });
    // The dialog is ready once its last control is made.
    steps->addWhen(
        [] {
          auto dlg = openPrintDialog();
          return dlg && dlg->p_nem && dlg->p_nem->Status() == 1;
        },
        [] { openPrintDialog()->kerveg(true); });
    // Printing lets events through: the PDF is read once the print has ended.
    steps->addWhen([list] { return !(*list)->aktiv && !(*list)->lastOutput.empty(); }, [list, &out] {
      // The text is read before the preview is asked to close, and the page count comes from the
      // form feeds in it. The close is posted as an event, so it takes effect after this step has
      // returned.
      out.text = pdfText((*list)->lastOutput);
      out.pages = static_cast<int>(std::count(out.text.begin(), out.text.end(), '\f'));
      gui::PostAppEvent(gui::ev::Close, {}, {}, (*list)->odlg);
    });
  }
  // The task returns when its dialogs are answered, and then no step may be left over. A leftover
  // step means that a window expected by the test did not open, for instance a list that did not
  // ask again.
  void run(const std::function<void()>& task) {
    steps->start();
    task();
    EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  }

  // Members are destroyed in reverse order, so the steps go first and the data folder, on which
  // the rest works, goes last. Keep d at the top.
  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
};

// ---------------------------------------------------------------- the filter dialog

TEST_F(OrderLists, FilterDialogWritesBackWhatIsConfirmedAndNothingOnCancel) {
  for (const char* t : {"telep", "igenylo"}) kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
  ListFilter f;
  f.kezd = ymd(2024, 3, 1);
  f.veg = ymd(2024, 3, 31);
  // A value no choice offers. Since the order choice is hidden, the dialog has to write back 1
  // when confirmed, and 7 shows that it really wrote.
  f.rend = 7;
  std::vector<kerno::PickRequest> asked;
  // Answers each pick list with its second row and records what was asked. The callback refers to
  // a local vector, so the former chooser must be back in place before the test ends.
  const kerno::PickChooser previous = kerno::setPickChooser([&](const kerno::PickRequest& r) {
    asked.push_back(r);
    return 2;
  });
  // OK unchanged: the values as prepared, and the hidden order choice as 1.
  confirm([](SZUROK2& dlg) {
    EXPECT_EQ(dlg.getTitle(), "Beállítások -Befizetések könyvelése");
    EXPECT_FALSE(dlg.rr->isVisible()) << "no list offers the order choice";
    EXPECT_TRUE(dlg.teleptol->isVisible());
  });
  run([&] { EXPECT_TRUE(askListFilter(f, "Befizetések könyvelése")); });
  // The four limits run together, sites from 00 to 99 and groups from 000 to 999: "00" + "99" +
  // "000" + "999".
  EXPECT_EQ(f.ttol + f.tig + f.cstol + f.csig, "0099000999");
  EXPECT_EQ(f.kezd, ymd(2024, 3, 1));
  EXPECT_EQ(f.veg, ymd(2024, 3, 31));
  EXPECT_EQ(f.rend, 1);

  // Typed ranges, reversed and emptied, go back as typed; F1 picks sites and groups.
  confirm([](SZUROK2& dlg) {
    // The field starts at the first site so that the lookup can be checked both ways: the request
    // must come with row 1 marked, and the answer 2 must replace "01" by "02" and show its name.
    dlg.teleptol->SetData(Value("01"));
    dlg.teleptol->SetFocus();
    harness::runUntilIdle();
    harness::postKey(gui::key::F1);
    harness::runUntilIdle();
    EXPECT_EQ(dlg.teleptol->GetData().textOr(), "02") << "the second site chosen";
    EXPECT_EQ(dlg.s_tt->caption(), "Kert utca");
    // Leaves the site range as 02 to 01. Together with the blank group limit and the first day
    // after the last, it shows that the dialog passes ranges on as typed; a list run on such a
    // range has to cope with it.
    dlg.telepig->SetData(Value("01"));
    dlg.csoptol->SetFocus();
    harness::runUntilIdle();
    harness::postKey(gui::key::F1);
    harness::runUntilIdle();
    EXPECT_EQ(dlg.csoptol->GetData().textOr(), "002");
    EXPECT_EQ(dlg.s_ct->caption(), "Óvoda");
    dlg.csopig->SetData(Value("   "));
    dlg.kezd->SetFocus();
    harness::runUntilIdle();
    harness::postKey(gui::key::F1);
    harness::runUntilIdle();
    dlg.kezd->SetData(Value(ymd(2024, 4, 30)));
  });
  run([&] { EXPECT_TRUE(askListFilter(f, "x")); });
  ASSERT_EQ(asked.size(), 2u) << "F1 in a date field looks nothing up";
  EXPECT_EQ(asked[0].title, "Telephelyek");
  EXPECT_EQ(asked[0].preselect, 1) << "the site list opens at the field's code";
  EXPECT_EQ(asked[1].title, "Étkezőcsoportok");
  EXPECT_EQ(f.ttol + "|" + f.tig + "|" + f.cstol + "|" + f.csig, "02|01|002|   ");
  EXPECT_EQ(f.kezd, ymd(2024, 4, 30)) << "a first day after the last is accepted";

  // A code typed shows its name; cancel writes nothing back.
  cancel([](SZUROK2& dlg) {
    EXPECT_EQ(dlg.teleptol->GetData().textOr(), "02") << "the values last confirmed";
    dlg.telepig->SetFocus();
    harness::runUntilIdle();
    // SetData changes the value, and the name beside it is brought up to date by the field's key
    // handler. That is why an End key, which alters nothing in the field, follows each change.
    dlg.telepig->SetData(Value("02"));
    harness::sendQtKey(Qt::Key_End, 0);
    harness::runUntilIdle();
    EXPECT_EQ(dlg.s_ti->caption(), "Kert utca");
    dlg.telepig->SetData(Value("07"));
    harness::sendQtKey(Qt::Key_End, 0);
    harness::runUntilIdle();
    EXPECT_EQ(dlg.s_ti->caption(), "") << "a code without a site shows no name";
  });
  // Copied before the cancelled run, because f itself is handed to askListFilter and would hide a
  // change if compared with itself.
  const ListFilter before = f;
  run([&] { EXPECT_FALSE(askListFilter(f, "x")); });
  EXPECT_EQ(f.ttol + f.tig + f.cstol + f.csig, before.ttol + before.tig + before.cstol + before.csig);
  // The window's close box is a cancel too.
  steps->addWhen([] { return openFilter() != nullptr; },
                 [] { gui::PostAppEvent(gui::ev::Close, {}, {}, openFilter()); });
  run([&] { EXPECT_FALSE(askListFilter(f, "x")); });

  // A row switched off hides its entry fields only.
  FilterRows rows;
  // This dialog is built directly and not run as a modal one, so nothing closes it and destroy()
  // has to be called by hand.
  rows.dates = false;
  auto dlg = std::make_shared<SZUROK2>(rows, f, gui::AppDesktop(), nullptr);
  dlg->create();
  EXPECT_TRUE(dlg->kezd->isHidden());
  EXPECT_TRUE(dlg->veg->isHidden());
  EXPECT_FALSE(dlg->Static5->isHidden()) << "its label stays";
  EXPECT_FALSE(dlg->teleptol->isHidden());
  dlg->destroy();
  kerno::setPickChooser(previous);
}

// The filter dialog of the amounts payable list, names beside the codes.
TEST_F(OrderLists, FilterDialogPicture) {
  // The names beside the codes are looked up in these two tables, which a list would have opened
  // itself; here askListFilter is called without one.
  for (const char* t : {"telep", "igenylo"}) kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
  ListFilter f;
  f.kezd = ymd(2024, 3, 1);
  f.veg = ymd(2024, 3, 31);
  cancel([](SZUROK2& dlg) {
    dlg.teleptol->SetData(Value("01"));
    dlg.telepig->SetData(Value("02"));
    dlg.csoptol->SetData(Value("001"));
    dlg.csopig->SetData(Value("003"));
    // What the fields' key handler does after a key.
    for (const auto& [field, table, name] : {std::tuple{dlg.teleptol, "telep", dlg.s_tt},
                                            std::tuple{dlg.telepig, "telep", dlg.s_ti},
                                            std::tuple{dlg.csoptol, "igenylo", dlg.s_ct},
                                            std::tuple{dlg.csopig, "igenylo", dlg.s_ci}})
      dorvanw::F1KOD(gui::key::End, field, table, name);
    harness::runUntilIdle();
    EXPECT_EQ(dlg.s_tt->caption(), "Fő utca");
    apptest::shot(dlg, "app_orderlists_filter");
  });
  run([&] { askListFilter(f, " Fizetendő összeg ==> személyek szerint "); });
}

// ---------------------------------------------------------------- amounts payable

TEST_F(OrderLists, PayableByPersonSumsEachLevelAndTheCharacterJobHoldsItsLines) {
  payableOrders();
  CharacterJobs jobs;
  // The dialog puts "Beállítások -" in front of the list's title as it is. The blank after the
  // dash therefore comes from the title, which begins with one, whereas the title in the first
  // test has none.
  confirm([](SZUROK2& dlg) { EXPECT_EQ(dlg.getTitle(), "Beállítások - Fizetendő összeg ==> személyek szerint "); });
  confirm([](SZUROK2& dlg) { dlg.teleptol->SetData(Value("02")); });
  cancel([](SZUROK2& dlg) { EXPECT_EQ(dlg.teleptol->GetData().textOr(), "02") << "reopened with the last values"; });
  // One call goes through three dialogs and two lists: the whole range, site 02 and up, then the
  // cancel that ends it.
  run([] { LIS_FIZ(1); });
  ASSERT_EQ(jobs.jobs.size(), 2u);
  // The 84-column lines of the job, byte for byte (CP852).
  std::vector<std::string> lines;
  // In CP852 a character is one byte, so the byte length is the column count and 84 picks the
  // person and total lines while headings of other widths drop out.
  for (const auto& l : jobs.jobs[0])
    if (l.size() == 84) lines.push_back(l);
  // The figures can be followed from payableOrders: person 00001 has 3 x 300 + 350 + 100 =
  // 1350.00. Group 001 adds 300 each for 00002 and 00003, so EBED A is 4 + 1 + 1 = 6 for 1850.00,
  // and with the 100.00 of REGGELI the group comes to 1950.00.
  std::vector<std::string> want{
      // A person who ordered the menu at 300, 300, 350 and 300 (the last day in two slots,
      // counted once): one line at 300 and a supplementary line at 350, then the total.
      "00001 KISS ANNA                      EBED A                   3   300.00      900.00",
      "                                     EBED A                   1   350.00      350.00",
      "                                     REGGELI                  1   100.00      100.00",
      "                                     -----------------------------------     1350.00",
      // Single-line persons: no total.
      "00002 NAGY BELA                      EBED A                   1   300.00      300.00",
      "00003 TOTH CILI                      EBED A                   1   300.00      300.00",
      "                         ** Csoport: EBED A                   6              1850.00",
      "                                     REGGELI                  1               100.00",
      "                                                            **               1950.00",
      // The person without a record, and the person who changed group, again.
      "00009                                EBED A                   1     0.00        0.00",
      "00003 TOTH CILI                      EBED A                   1   300.00      300.00",
      "                         ** Csoport: EBED A                   2               300.00",
      "                       **** Telep  : EBED A                   8              2150.00",
      "                                     REGGELI                  1               100.00",
      "                                                          ****               2250.00",
      // A group of one person line repeats nothing; a site of one menu has no total.
      "00002 NAGY BELA                      REGGELI                  1   100.00      100.00",
      "                       **** Telep  : REGGELI                  1               100.00",
      "                    *********** Cég: EBED A                   8              2150.00",
      "                                     REGGELI                  2               200.00",
      "                                                     *********               2350.00"};
  // The source text is UTF-8, where an accented letter such as é takes two bytes, so the expected
  // lines are turned into the printer's code page before the comparison.
  for (auto& w : want) w = platform::cp852::encodeLossy(w);
  EXPECT_EQ(lines, want);
  const auto& text = jobs.tagged[0];
  EXPECT_TRUE(contains(text, platform::PADC(" Fizetendő összeg ==> személyek szerint ", 77)));
  EXPECT_TRUE(contains(text, platform::PADC("2024. március 01. - 2024. március 31.", 77)));
  EXPECT_TRUE(contains(text, "Csoport:  001   Napközi"));
  // A group change announces the group in the running text without a page break; a site
  // change starts a page under the new heading.
  const auto announce = std::find(text.begin(), text.end(), "Csoport:  002   Óvoda");
  // Stops the test here when the line is missing, since the next check reads the line before it.
  ASSERT_NE(announce, text.end());
  EXPECT_EQ(*(announce - 1), " ") << "after the group's own heading";
  // Two sites give one page break in the text, between them. A second one would mean that a group
  // change had started a page as well.
  EXPECT_EQ(std::count_if(text.begin(), text.end(), [](const std::string& l) { return l.rfind("<FF>", 0) == 0; }), 1);
  EXPECT_TRUE(contains(text, platform::PADC("Telep: 02   Kert utca", 77)));
  // The second list took site 02 only.
  EXPECT_FALSE(contains(jobs.tagged[1], "Csoport:  001   Napközi"));
  // Site 02 holds a single order, REGGELI at 100.00, so that is the firm's total. The line is 53
  // blanks, 9 stars, 16 blanks and 6 characters of amount, 84 columns in all.
  EXPECT_TRUE(contains(jobs.tagged[1], std::string(53, ' ') + "*********" + std::string(16, ' ') + "100.00"));
  EXPECT_EQ(platform::pub<std::string>("pub_ver"), "v9") << "the version text is given back";
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu is released";
  // A result of 0 means that no work area has this alias, so the list has closed its temporary
  // table.
  EXPECT_EQ(db::SELECT("WORK"), 0);
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(OrderLists, PayableByAddresseeGroupsPersonsUnderTheirAddresseeAndAnEmptySelectionKeepsTheTotal) {
  payableOrders();
  CharacterJobs jobs;
  confirm();
  // A group range that holds no orders.
  confirm([](SZUROK2& dlg) {
    // The range 500 to 400 is reversed and lies beyond the groups in use, so no order can match
    // it.
    dlg.csoptol->SetData(Value("500"));
    dlg.csopig->SetData(Value("400"));
  });
  cancel();
  run([] { LIS_FIZ(2); });
  ASSERT_EQ(jobs.tagged.size(), 2u);
  const auto& text = jobs.tagged[0];
  // Each of the following searches starts where the one before it stopped, so finding all of them
  // proves their order too. A failed search leaves the end of the list, from which the next one
  // finds nothing either.
  const auto first = std::find(text.begin(), text.end(), "Számla cimzett:  00001   Kiss Szulo");
  ASSERT_NE(first, text.end()) << "the first addressee in the header";
  // Kiss Anna and Tóth Cili share the addressee; the orders of the person without a
  // record stand under a blank addressee.
  const auto anna = std::find(first, text.end(),
                              "00001 KISS ANNA                      EBED A                   3   300.00      900.00");
  const auto cili = std::find(anna, text.end(),
                              "00003 TOTH CILI                      EBED A                   2   300.00      600.00");
  const auto other = std::find(cili, text.end(), "Számla cimzett:  00002   Nagy Szulo");
  EXPECT_NE(anna, text.end());
  EXPECT_NE(cili, text.end()) << "her two groups' days together under the addressee";
  EXPECT_NE(other, text.end());
  // EBED A of the shared addressee: 4 orders of 00001 for 1250.00 and 2 of 00003 for 600.00 give 6
  // and 1850.00. It equals the total of group 001 in the list by person, but is made up of other
  // persons.
  EXPECT_TRUE(contains(text, "                          ** Számla: EBED A                   6              1850.00"));
  // Nothing selected: no message, the header and the grand total alone.
  EXPECT_TRUE(boxes.texts().empty());
  std::vector<std::string> body;
  // Amounts in this data end in "0.00", so the search picks every line with an amount, 300.00 as
  // well as 0.00. One line found means that the total is the only amount printed.
  for (const auto& l : jobs.tagged[1])
    if (l.find("0.00") != std::string::npos) body.push_back(l);
  EXPECT_EQ(body, std::vector<std::string>{std::string(53, ' ') + "*********" + std::string(18, ' ') + "0.00"});
}

TEST_F(OrderLists, PayableByPaymentModePrintsTheFourthLevelAndTheHeadCountsOnThePage) {
  payableOrders();
  d.paymentMode("5", "Utalvany", 0);  // a fifth mode has no place in the list and does no harm
  platform::setPub("pub_graflist", Value(true));
  Printed out;
  confirm();
  printPreview(out);
  cancel();
  run([] { LIS_FIZ(3); });
  // Site 01 has three modes, namely none for person 00009, mode 1 and mode 3; site 02 has mode 3
  // alone. That makes 3 + 1 = 4 pages.
  EXPECT_EQ(out.pages, 4) << "a page per payment mode and per site";
  // The head counts exceed the number of persons: Készpénz shows 3 for two payers, because 00003
  // ordered in two groups, and Postai csekk shows 2 for the one person 00002, who ordered at two
  // sites. Person 00009, without a record, is the one under mentes.
  const std::vector<std::string> text = out.squeezedLines();
  for (const char* want : {"Fizetési mód: 1 Készpénz", "Fizetési mód: 3 Postai csekk", "Csoport: 001 Napközi",
                           "00001 KISS ANNA EBED A 3 300.00 900.00", "EBED A 1 350.00 350.00",
                           "** Csoport: EBED A 5 1550.00", "**** Fizetési mód: EBED A 6 1850.00",
                           "****** Telep : EBED A 8 2150.00", "****** Telep : REGGELI 1 100.00",
                           "*********** Cég: EBED A 8 2150.00", "********* 2350.00", "Létszám:",
                           "Készpénz: 3 Csop. beszedés: 0 Postai csekk: 2 Átutalás: 0 mentes: 1"})
    EXPECT_TRUE(contains(text, want)) << want;
  EXPECT_FALSE(out.has("Utalvany")) << "the fifth payment mode is left out";
}

TEST_F(OrderLists, PayableHeaderBreaksThePageForAGroupNearTheBottom) {
  payableOrders();
  // Drives the page header routine alone. The run record, the tables for the names, the work table
  // and the list object are therefore set up by hand, in this order, before LAPDOBO is called.
  FizRun run;
  run.tipus = 1;
  run.qfej = "Próba";
  for (const char* t : {"telep", "igenylo"}) kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
  ASSERT_TRUE(createWorkTable({{"TPH", 'C', 2, 0}, {"IKOD", 'C', 3, 0}, {"SKOD", 'C', 5, 0}, {"SKODNEV", 'C', 40, 0},
                               {"SKODCIM", 'C', 70, 0}},
                              "TPH"));
  kerno::GralistArgs a;
  a.printer = std::string(platform::print::kPdfPrinterName);
  run.obi = kerno::GRALIST(a);
  ASSERT_TRUE(run.obi);
  // The key is the site code followed by the group code, "01" + "001". This call fills the heading
  // lines in run.fejt, which the test then prints itself with fejlec to get a first page.
  LAPDOBO(run, 1, "01001");
  EXPECT_EQ(run.fejt.at(5).cells.at(0).text, "Csoport:  001   Napközi");
  run.obi->fejlec(run.fejt);
  const int page = run.obi->oldalszam;
  // Room enough: the group is announced on the page.
  LAPDOBO(run, 3, "01002");
  EXPECT_EQ(run.obi->oldalszam, page);
  const auto announced = std::count_if(run.obi->ptmb.begin(), run.obi->ptmb.end(), [](const std::string& l) {
    return l.find("Csoport:  002   Óvoda") != std::string::npos;
  });
  EXPECT_EQ(announced, 1) << "in the running text; the header names it on the pages that follow";
  // Near the bottom: a new page whose header names the group, and no line of its own.
  run.obi->ypos = 240;
  LAPDOBO(run, 3, "01003");
  EXPECT_EQ(run.obi->oldalszam, page + 1);
  const auto onPage = std::count_if(run.obi->ptmb.begin(), run.obi->ptmb.end(), [](const std::string& l) {
    return l.find("Csoport:  003   Konyha") != std::string::npos;
  });
  EXPECT_EQ(onPage, 1);
  // No list run does the tidying up here, so the list object and the tables are disposed of by
  // hand, or they would stay open for the next test.
  kerno::GRALISTELDOB(run.obi);
  db::DBCLOSEALL();
}

// ---------------------------------------------------------------- order summaries

TEST_F(OrderLists, OrderSummariesCountAMenuOncePerDayAndSumEachKind) {
  payableOrders();
  // Brings a second fee type into group 002. In the daily summary that group then counts 3 (this
  // order, and on the 5th those of 00003 and 00009), site 01 counts 7 + 3 = 10 and the firm 11
  // with the one order of site 02.
  d.siteDayRecord("00002", "002", "01", ymd(2024, 3, 4), {"0001"}, {250}, "2");
  CharacterJobs jobs;
  confirm();
  cancel();
  run([] { LIS_OSSZ(1, "Igénylések napi összesítője"); });
  confirm();
  cancel();
  run([] { LIS_OSSZ(3, "Igénylések díja étkezésenként"); });
  // Kind 2 keeps to the site range it was given, and says so in its title.
  confirm([](SZUROK2& dlg) { dlg.telepig->SetData(Value("01")); });
  cancel();
  run([] { LIS_OSSZ(2, "Igénylések értéke díjfajtánként"); });
  ASSERT_EQ(jobs.jobs.size(), 3u);
  // Checks the width of each expected line before looking for it, so a slip in typing the
  // expectation is told apart from a wrong list. LEN counts characters, not UTF-8 bytes.
  auto printed = [&](std::size_t list, const std::vector<std::string>& want, std::size_t width) {
    for (const std::string& w : want) {
      EXPECT_EQ(platform::LEN(w), width) << w;
      // Capitals the printer builds from control codes (Ó, Á, ő) do not stand as one byte:
      // such a line is read from the document.
      const bool drawn =
          w.find("Ó") != std::string::npos || w.find("Á") != std::string::npos || w.find("ő") != std::string::npos;
      EXPECT_TRUE(drawn ? contains(jobs.tagged[list], w) : contains(jobs.jobs[list], platform::cp852::encodeLossy(w)))
          << w;
    }
  };
  // Kind 1: persons per day and menu; the day with one menu in two slots counts once.
  printed(0,
          {" Csop: Napközi                          2024.03.04  EBED A                     3",
           "                                        2024.03.04  REGGELI                    1",
           "                                        2024.03.07  EBED A                     1",
           "                                                          * Összesen:          7",
           " Csop: Óvoda                            2024.03.04  EBED A                     1",
           "                                                         ** Összesen:         10",
           "                                                        *** Összesen:         11"},
          80);
  EXPECT_TRUE(contains(jobs.tagged[0], "Telep: Kert utca")) << "the new site in the running text";
  EXPECT_TRUE(contains(jobs.tagged[0], platform::PADC("Időszak: 2024.03.01 - 2024.03.31", 77)));
  EXPECT_TRUE(contains(jobs.tagged[0], platform::PADC(" Telep:   00 - 99", 77)));
  // Kind 3: the first slot's fee once a day, a portion in every slot holding the menu.
  printed(1,
          {"             Teljes             1950.00      6      1      1      0      0",
           " * Napközi                      1950.00      6      1      1      0      0",
           "             Kedvezmenyes        250.00      1      0      0      0      0",
           "** Fő utca                      2500.00      9      1      1      0      0",
           "*** Mindösszesen                2600.00     10      1      1      0      0"},
          74);
  // Kind 2: count times the first order's fee; a person without a record has no payment
  // mode, and the rest of the line moves left.
  printed(2,
          {"Teljes          Napközi                  EBED A           Készpénz             5  300.00    1500.00",
           "                Napközi                  EBED A           Postai csekk         1  300.00     300.00",
           "                                                              * Összesen:      7            1900.00",
           "                                                             ** Összesen:      9            2200.00",
           "Kedvezmenyes    Óvoda                    EBED A           Postai csekk         1  250.00     250.00",
           "                                                            *** Összesen:     10            2450.00",
           "                                                           **** Összesen:     10            2450.00"},
          99);
  // In this kind the 1500.00 of the Készpénz line is 5 x 300.00, the fee of the first order,
  // although the order of the 6th cost 350.00. With 300.00 of Postai csekk and 100.00 of REGGELI
  // the group comes to 1900.00. Do not expect these sums to agree with those of kind 3, where the
  // same group has 1950.00.
  EXPECT_TRUE(contains(jobs.tagged[2], "                Óvoda                    EBED A                 1    0.00       0.00"));
  EXPECT_TRUE(contains(jobs.tagged[2], " <C->Telep: Fő utca<C+>")) << "the site line at normal width";
  EXPECT_TRUE(contains(jobs.tagged[2], platform::PADC(" Telep:   00 - 01", 77)));
  EXPECT_FALSE(contains(jobs.tagged[2], "Telep: Kert utca")) << "site 02 lies outside the range";
  EXPECT_TRUE(contains(jobs.tagged[2], "<C+>Térítés típusa  Étkezőcsoport                  Menü       Fizetési mód     "
                                       "Darab              Érték"));
}

TEST_F(OrderLists, OrderSummariesOnThePageCarryTheSiteInTheHeading) {
  payableOrders();
  platform::setPub("pub_graflist", Value(true));
  Printed byDay, byValue;
  confirm();
  printPreview(byDay);
  cancel();
  run([] { LIS_OSSZ(1, "Igénylések napi összesítője"); });
  confirm();
  printPreview(byValue);
  cancel();
  run([] { LIS_OSSZ(2, "Igénylések értéke díjfajtánként"); });
  const std::vector<std::string> day = byDay.squeezedLines();
  // Both sites fit on one page, so a site change in this kind does not start a new one.
  EXPECT_EQ(byDay.pages, 1);
  for (const char* want : {"Igénylések napi összesítője", "Időszak: 2024.03.01 - 2024.03.31", "Telep: Fő utca",
                           "Csop: Napközi 2024.03.04 EBED A 3", "* Összesen: 7", "** Összesen: 9",
                           "Telep: Kert utca", "*** Összesen: 10"})
    EXPECT_TRUE(contains(day, want)) << want;
  // Without the reduced order of the character test, site 01 has 7 + 2 = 9 orders for 1900 + 300 +
  // 0 = 2200.00, and the 100.00 of site 02 brings the firm to 10 and 2300.00.
  const std::vector<std::string> value = byValue.squeezedLines();
  for (const char* want : {"Telep: Fő utca", "Telep: Kert utca",
                           "Teljes Napközi EBED A Készpénz 5 300.00 1500.00", "*** Összesen: 9 2200.00",
                           "**** Összesen: 10 2300.00"})
    EXPECT_TRUE(contains(value, want)) << want;
}

TEST_F(OrderLists, OrderSummaryWithoutOrdersSaysSoAndAsksAgain) {
  payableOrders();
  CharacterJobs jobs;
  confirm([](SZUROK2& dlg) {
    // A reversed period beyond the orders. The dialog accepts it, the selection stays empty, and
    // the second dialog must still show the typed date.
    dlg.kezd->SetData(Value(ymd(2024, 5, 1)));
    dlg.veg->SetData(Value(ymd(2024, 4, 1)));
  });
  cancel([](SZUROK2& dlg) { EXPECT_EQ(dlg.kezd->GetData().date(), ymd(2024, 5, 1)); });
  run([] { LIS_OSSZ(3, "Igénylések díja étkezésenként"); });
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{" A megadott szempontoknak egy tétel sem felel meg! "});
  // The message replaces the list: the presenter was not called at all, not even with an empty
  // document.
  EXPECT_TRUE(jobs.jobs.empty());
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
}

// ---------------------------------------------------------------- menu costs

TEST(MenuCosts, TheNormIsTheGrossTimesPoint7874AndEveryAmountIsStoredWhole) {
  // One call of costRow: the full price, the number of billing lines, the sum charged, the
  // overhead per cent and the row expected.
  struct Case {
    double price, lines, charged, overhead;
    CostRow want;
  };
  // First case: 1000 x 0.7874 = 787.4 is stored as 787, leaving 213. The overhead is taken from
  // the whole 787, giving 82.635 (787.4 would give 82.677), and 27 % of that is 22.31145. The
  // total adds these unrounded, 1000 + 82.635 + 22.31145 = 1104.94645, and is stored as 1105.
  for (const Case& c : std::vector<Case>{
           // 4 lines at 250, 10.5 % overhead: 787.4, 82.635, 22.31145, 1104.94645.
           {250, 4, 1000, 10.5, {787, 213, 83, 22, 1105, 1000, 0}},
           // Charged less than the full price: the rest is the discount.
           {300, 1, 200, 0, {236, 64, 0, 0, 300, 200, 100}},
           // No full price in force: everything 0 but the fees charged, the discount negative.
           {0, 1, 100, 10, {0, 0, 0, 0, 0, 100, -100}},
       }) {
    const CostRow r = costRow(c.price, c.lines, c.charged, c.overhead);
    // The amounts are stored whole, so the doubles can be compared exactly and no tolerance is
    // needed.
    EXPECT_EQ((std::vector<double>{r.norma, r.afa, r.rezsi, r.afa2, r.szamla, r.befiz, r.kedv}),
              (std::vector<double>{c.want.norma, c.want.afa, c.want.rezsi, c.want.afa2, c.want.szamla, c.want.befiz,
                                   c.want.kedv}))
        << c.price << " x " << c.lines;
  }
}

// Adds rates, an overhead and billing lines to the base data. LIS_REZS works from the billing
// lines, so the tests using this fixture place no day orders.
class MenuCostList : public OrderLists {
 protected:
  void SetUp() override {
    OrderLists::SetUp();
    platform::setPub("pub_kedvkell", Value(true));
    platform::setPub("pub_rezsi", Value(true));
    platform::setPub("pub_tkod", Value("1"));
    platform::setPub("pub_graflist", Value(true));
    // Two full prices for one menu and fee type, in force from 1 January and from 15 March. The
    // lines of the 4th to the 7th are therefore priced at 250 and the one of the 18th at 300, and
    // the list shows a row for each price.
    d.rate("0001", "1", 250, ymd(2024, 1, 1));
    d.rate("0001", "1", 300, ymd(2024, 3, 15));
    d.add("rezsimen", {{{"MENUK", Value("0001")}, {"REZSISZAZ", Value(10.5)}}});
    for (int day : {4, 5, 6, 7}) d.feeLine("00001", ymd(2024, 3, day), "0001", "1", 250);
    // Charged 200 against a full price of 300, so this line yields the discount of 100 seen in the
    // second row.
    d.feeLine("00001", ymd(2024, 3, 18), "0001", "1", 200);             // the new price, a discount
    d.feeLine("00001", ymd(2024, 3, 19), "0001", "1", 300, "*", "L");   // finalised in state L
    d.feeLine("00001", ymd(2024, 3, 20), "0001", "1", 300, "*", " ", true);  // refunded
    d.feeLine("00001", ymd(2024, 4, 2), "0001", "1", 300);              // after the period
    d.feeLine("00003", ymd(2024, 3, 4), "0002", "1", 100);              // no rate for the menu
  }
};

TEST_F(MenuCostList, LinesTotalsAndSummariesFromTheBillingLines) {
  Printed out;
  confirm([](SZUROK2& dlg) { EXPECT_EQ(dlg.getTitle(), "Beállítások - Menünkénti költségek "); });
  printPreview(out);
  Value result;
  // One confirm and one preview are queued and no cancel: unlike the order lists, this one does
  // not ask again after printing.
  run([&] { result = LIS_REZS(); });
  // The fallback of -1 tells a returned 0 from no value at all, which is what the list gives when
  // it refuses to run.
  EXPECT_EQ(result.numOr(-1), 0);
  // The totals add the whole amounts of the rows. The overhead is 83 + 25 = 108, whereas the exact
  // 82.635 + 24.78 would round to 107. At site level the discount of 100 and the -100 of the
  // unpriced menu cancel out to 0.
  const std::vector<std::string> text = out.squeezedLines();
  for (const char* want : {
           "Menü Térítés mód Az ár érvényes Norma ÁFA 27% Befizetés Kedvezmény RezsiSzámlázandó",
           "2024. március 01. - 2024. március 31.",
           // 4 lines at 250 with 10.5 % overhead; the new price from the 15th with a discount.
           "0001 EBED A Teljes 2024.01.01-tól 787 213 1 000 0 83 1 105",
           "Teljes 2024.03.15-tól 236 64 200 100 25 331",
           "* Menü össz: 1 023 277 1 200 100 108 1 436",
           "** Csoport össz: 1 023 277 1 200 100 108 1 436",
           "Csoport: 002 Óvoda",
           // A menu without a full price: priced 0 with an empty date.
           "0002 REGGELI Teljes . . -tól 0 0 100 -100 0 0",
           "**** Telephely össz: 1 023 277 1 300 0 108 1 436",
           "******** Cég össz: 1 023 277 1 300 0 108 1 436"})
    EXPECT_TRUE(contains(text, want)) << want;
  EXPECT_FALSE(out.has("2024.03.15-tól 236 64 300")) << "the finalised line in state L and the refunded one count nothing";
  // The same line is expected twice, so a count is used; contains() would be satisfied with one of
  // the two summaries.
  EXPECT_EQ(std::count(text.begin(), text.end(), "0001 EBED A 1 023 277 1 200 100 108 1 436"), 2)
      << "in the site and the firm summaries";
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  EXPECT_EQ(db::SELECT("WORK"), 0);
}

TEST_F(MenuCostList, WithoutOverheadOnlyFeesAndDiscountsAndWithNeitherSettingNoList) {
  platform::setPub("pub_rezsi", Value(false));
  // The list is graphic whatever this setting says, so the preview must still open, and the value
  // has to be false again afterwards.
  platform::setPub("pub_graflist", Value(false));  // drawn all the same
  Printed out;
  confirm();
  printPreview(out);
  run([] { LIS_REZS(); });
  const std::vector<std::string> text = out.squeezedLines();
  EXPECT_TRUE(contains(text, "Menü Térítés mód Az ár érvényes Befizetés Kedvezmény"));
  EXPECT_TRUE(contains(text, "0001 EBED A Teljes 2024.01.01-tól 1 000 0"));
  EXPECT_TRUE(contains(text, "******** Cég össz: 1 300 0"));
  EXPECT_FALSE(out.has("Norma"));
  EXPECT_FALSE(platform::pub<bool>("pub_graflist")) << "the setting is left as it was";

  platform::setPub("pub_kedvkell", Value(false));
  // Called without run() and without steps, because no dialog may open when both settings are off.
  // A dialog here would find no answer waiting.
  const Value result = LIS_REZS();
  EXPECT_TRUE(result.isNil());
  // The size is asserted before the first box is read. It also covers the first half of the test,
  // which must not have shown a message.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "A lista készítés nem fut!\rSem a \"kedvezmények a számlán\" sem a \"Rezsi % figyelés\" nincs bekapcsolva");
  EXPECT_EQ(boxes.shown()[0].title, "Vége");
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu is usable again";
  EXPECT_EQ(db::SELECT("TERITES"), 0) << "nothing opened";
}

// ---------------------------------------------------------------- menu rows

TEST(OrderListProcedures, TheMenuRowsReachTheListsAndUrlapPrintsTicketsThroughJegylis) {
  registerOrderListProcedures();
  for (const char* name : {"LIS_FIZ", "LIS_OSSZ", "LIS_REZS"}) EXPECT_TRUE(platform::isRegistered(name)) << name;
  // Setting an empty record hands back the one that registration left, which is the way to look at
  // it. The record is shared by the whole program, so it is put back at the end.
  const dorvanw::UrlapPrinters printers = dorvanw::setUrlapPrinters({});
  EXPECT_TRUE(static_cast<bool>(printers.tickets));
  EXPECT_TRUE(static_cast<bool>(printers.graphicForm)) << "the forms' printers stay";
  dorvanw::setUrlapPrinters(printers);
}

// ---------------------------------------------------------------- meal tickets

TEST(MealTicketTexts, LettersDayNamesAndMenuNames) {
  EXPECT_EQ(mealLetter("1") + mealLetter("2") + mealLetter("3") + mealLetter("4") + mealLetter("5"), "RTEUV");
  // Day names are filled with blanks on the left to 8 characters: "Hétfő" has 5 and gets 3. A
  // longer name is not cut.
  EXPECT_EQ(ticketDayName(ymd(2024, 3, 7)), "Csütörtök") << "the one nine-letter name";
  EXPECT_EQ(ticketDayName(ymd(2024, 3, 4)), "   Hétfő");
  EXPECT_EQ(ticketDayName(ymd(2024, 3, 10)), "Vasárnap");
  // The trailing blank is removed before filling, so "abc " becomes 5 blanks and "ABC". Capitals
  // are made for accented letters too, as the next check shows.
  EXPECT_EQ(ticketMenuName("abc "), "     ABC");
  EXPECT_EQ(ticketMenuName("Rántott hús"), "RÁNTOTT HÚS") << "longer names unchanged";
}

// Sets up the tickets and the context that JEGYLIS receives. The base set-up must run first, since
// the persons, groups and menus of these orders come from it.
class MealTickets : public OrderLists {
 protected:
  void SetUp() override {
    OrderLists::SetUp();
    // 25 tickets of one person: five days of five meals (the 7th is a Thursday).
    for (int day = 4; day <= 8; ++day)
      d.siteDayRecord("00001", "001", "01", ymd(2024, 3, day), {"0001", "0002", "0001", "0002", "0009"}, {});
    // Two more orders, both of person 00002: one in group 001, which gives that group a second
    // person and so another page, and one at site 02, which the tickets of site 01 and of group
    // 001 must leave out.
    d.siteDayRecord("00002", "001", "01", ymd(2024, 3, 5), {"0002"}, {});
    d.siteDayRecord("00002", "003", "02", ymd(2024, 3, 6), {"0002"}, {});
    ctx.period.kezd = ymd(2024, 3, 1);
    ctx.period.veg = ymd(2024, 3, 31);
    ctx.period.qfej3 = "2024. március 01. - 2024. március 31.";
    ctx.qfej = "Étkezési jegyek";
    ctx.qfej1 = "Telep:   Fő utca";
    ctx.qfej2 = "Csoport:   Napközi";
    ctx.mtelep = "01";
    // The groups of the site as codes each followed by a comma, the last one too.
    ctx.mikod = "001,002,";
    // JEGYLIS is called directly with a ready context, so the tables it reads are opened here
    // before the call.
    for (const char* t : {"igtorzs", "igmenu"}) kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
    for (const char* t : {"MENU", "igenylo", "telep"}) kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
    for (const char* t : {"bnap", "atorzs"}) kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
  }
  // Reads the event log from its file, so it shows what was really written. An empty result means
  // that the run logged nothing.
  std::vector<std::string> events() { return apptest::eventRows(d.data() + "esemeny.dbf"); }
  dorvanw::UrlapContext ctx;
};

TEST_F(MealTickets, TwentyFourToAPageANewPageForEveryPersonAndTheRunLogged) {
  ctx.kulcs = "001";
  Printed out;
  int pages = 0;
  // Queued before printPreview, so the page number is read while the preview is still open. The
  // pages shown can then be compared with the pages printed.
  steps->addWhen([] { return openPreview() != nullptr; }, [&pages] { pages = openPreview()->oldalmax; });
  printPreview(out);
  run([&] { JEGYLIS(12, ctx); });
  EXPECT_EQ(pages, 3) << "24 and 1 tickets of the first person, then the second person";
  EXPECT_EQ(out.pages, 3);
  const std::vector<std::string> text = out.squeezedLines();
  // A full row of three tickets squeezes to the name three times, so 24 tickets make the 8 lines
  // counted below. The bare name is left for the two page headings and the 25th ticket.
  EXPECT_EQ(std::count(text.begin(), text.end(), "KISS ANNA"), 3)
      << "the name heads both of her pages and stands alone on her 25th ticket";
  EXPECT_EQ(std::count(text.begin(), text.end(), "KISS ANNA KISS ANNA KISS ANNA"), 8) << "eight full rows";
  EXPECT_EQ(std::count(text.begin(), text.end(), "Csoport: Napközi"), 3);
  EXPECT_TRUE(out.has("Csütörtök"));
  EXPECT_TRUE(out.has("EBED A"));
  EXPECT_TRUE(out.has("2024.03."));
  EXPECT_FALSE(out.has("Telep: Fő utca")) << "the site line belongs to the site's tickets";
  EXPECT_FALSE(out.has("Kert utca")) << "the other group's order";
  EXPECT_FALSE(platform::pub<bool>("pub_graflist")) << "drawn graphically, the setting given back";
  EXPECT_EQ(events(), std::vector<std::string>{"A|Ebédjegy nyomtatás Csoport:001"});
  EXPECT_EQ(db::SELECT("WORK"), 0);
}

// The first page of a group's tickets in the preview.
TEST_F(MealTickets, PreviewPicture) {
  // Nothing is printed here: the step enlarges the preview, lets it repaint, takes the picture and
  // closes it.
  ctx.kulcs = "001";
  steps->addWhen([] { return openPreview() != nullptr; },
                 [] {
                   auto list = openPreview();
                   list->odlg->setSize({900, 1100});
                   harness::runUntilIdle();
                   apptest::shot(*list->odlg, "app_orderlists_tickets");
                   gui::PostAppEvent(gui::ev::Close, {}, {}, list->odlg);
                 });
  run([&] { JEGYLIS(12, ctx); });
}

TEST_F(MealTickets, NoOrdersOrNoneOfTheChoiceGiveTheirMessagesAndNoLog) {
  ctx.period.kezd = ymd(2024, 4, 1);
  ctx.period.veg = ymd(2024, 4, 30);
  // For kind 13 the key is a person code. Person 00001 has orders in March but nobody has any in
  // April, which gives the message about the dates.
  ctx.kulcs = "00001";
  JEGYLIS(13, ctx);
  ctx.period.kezd = ymd(2024, 3, 1);
  ctx.period.veg = ymd(2024, 3, 31);
  // Now the period holds orders, but none of person 00003, so the other message comes. The pair
  // shows that the two cases are told apart.
  ctx.kulcs = "00003";
  JEGYLIS(13, ctx);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{" A megadott dátumra nincs igénylés! ",
                                                     " A megadott szempontoknak egy tétel sem felel meg! "}));
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(openPreview() == nullptr);
}

TEST_F(MealTickets, SiteTicketsNameTheGroupOfEachPage) {
  Printed out;
  printPreview(out);
  // Kind 11 takes the site from the context, and kulcs stays unset. The pages are the same three
  // as for group 001, since no tickets were ordered in group 002, but each page now also carries
  // the site line.
  run([&] { JEGYLIS(11, ctx); });
  const std::vector<std::string> text = out.squeezedLines();
  EXPECT_EQ(out.pages, 3);
  EXPECT_EQ(std::count(text.begin(), text.end(), "Telep: Fő utca"), 3);
  EXPECT_EQ(std::count(text.begin(), text.end(), "Csoport: Napközi"), 3);
  EXPECT_TRUE(contains(events(), "A|Ebédjegy nyomtatás Telep:01"));
}

}  // namespace
