// The options: the settings file read and saved by the options dialog, the colour test,
// printer.ini through the control-code form and the print engine, the own password change
// over table user and the user maintenance over jelszo, driven as a user drives them.
// With DORVAN_SHOTS set, pictures of the options dialog and of the user form are saved.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/common/passwords.h"
#include "app/options/jelszo.h"
#include "app/options/opciok.h"
#include "app/options/prtinit.h"
#include "app/options/pswmod.h"
#include "app/shell/byname.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "appdata.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/settings.h"
#include "classlib/sysutil/inifile.h"
#include "classlib/tabctrl/kvtabdrawarea.h"
#include "openwindow.h"
#include "otherws.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/sys/path.h"
#include "platform/sys/pwhash.h"

#include "platform/text/strings.h"
#include "platform/text/utf8.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/textlist/printchar.h"
#include "steps.h"
#include "writefault.h"

namespace db = platform::db;
namespace fs = std::filesystem;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::isOpen;
using apptest::Row;
using apptest::window;
using platform::Value;
using namespace dorvanw::options;

namespace {

// The file is opened in binary so that CR LF pairs reach the comparisons untouched. A file that
// cannot be opened gives an empty string, the same as an empty file, so a test that cares about
// the difference has to ask fs::exists as well.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed when the
// statement ends and the dialog opened next reads the complete text.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Base of the tests here. SetUp puts the process into a known state (publics, printers, current
// directory), and TearDown undoes what would reach the next test. The dialogs are used in two
// ways: dialog() shows one without running it, so the test calls its methods directly, while tests
// of a modal call first queue a step that works the window and closes it, since the call returns
// when the window is gone.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    // Publics belong to the process, not to the fixture, so they are set anew for each test. The
    // two list-mode flags start false, so a true found later was set by an OK of the dialog, and
    // lWinJel starts false, so a test of the password page has to switch it on.
    platform::setPub("kilephet", Value(true));
    platform::setPub("lWinJel", Value(false));
    platform::setPub("pub_graflist", Value(false));
    platform::setPub("pub_rilograf", Value(false));
    dorvanw::shell::registerMenuTaskProcedures();
    registerOptionsProcedures();
    // Two fixed names replace the printers of the machine. Their order matters: entry 2 of the
    // list box is Epson LX, and a default printer in the settings file is shown when it equals one
    // of them exactly.
    setPrinterSource([] { return std::vector<std::string>{"Laser", "Epson LX"}; });
    // The old directory is kept for TearDown. The tests, like the code-page form and the engine,
    // deal with printer.ini by its bare name, so the current directory has to be the data
    // directory.
    cwd = fs::current_path();
    fs::current_path(d.base());
    ini = platform::path::resolve(platform::pub<std::string>("inifi"));
  }
  // The order counts: the steps are released and pending events run off before the tables close,
  // so that nothing late works on a closed table. The directory is left while d still exists, as
  // members are destroyed after TearDown.
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
    fs::current_path(cwd);
    // The frame colours are kept outside the dialog and an OK changes them, so they go back to
    // zeros for the next test.
    vexa2::SETFRAMECOLOR(std::vector<long>{0, 0, 0});
  }
  // The dialog has read the settings file by the time this returns, so a test writes the file
  // first. It is shown but not run, which leaves the test free to change controls, call kiir() and
  // look at Status(), where 1 means still open.
  std::shared_ptr<OPCIOK> dialog() {
    auto dlg = std::make_shared<OPCIOK>(gui::AppDesktop(), nullptr);
    dlg->create();
    dlg->show();
    harness::runUntilIdle();
    return dlg;
  }
  // Counts the rows of esemeny whose trimmed ESZOV equals the text, whoever caused them. The count
  // comes back as text, so it is compared with "0" or "1".
  std::string logged(const std::string& text) {
    int n = 0;
    for (const Row& r : d.rows("esemeny"))
      if (platform::TRIM(r.at("ESZOV").textOr()) == text) ++n;
    return std::to_string(n);
  }

  // Declared first, so it is built before the boxes and the steps and destroyed after them.
  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
  fs::path cwd;
  std::string ini;
};

// ---------------------------------------------------------------- the settings file

TEST_F(Options, TheSettingsFileIsShownAndSavedCaseByCase) {
  // One settings file, what the dialog must show for it, and what the file must hold after OK. Box
  // entries count from 1 and colour codes from 0, so code 3 is entry 4 and code 0 is entry 1; the
  // background is entry 17, reached from both 16 and -34.
  struct Case {
    const char* what;
    std::string file;
    int colour1, colour4;  // entries shown in the first and the fourth box
    bool graphic, maximum;
    const char* printer;   // the current printer shown
    // Anything but 0 also makes the test press OK once beforehand and expect a refusal.
    int setError;          // entry chosen for the error colour before OK (0: none)
    // Looked up one by one, so neither their order nor other lines of the file matter here.
    std::vector<std::string> saved;  // lines the file holds afterwards
  };
  const std::string crlf = "\r\n";
  // In the first case 16 is read as entry 17 and saved as -34, and "laser" does not equal "Laser",
  // so no printer is shown and an empty one is saved. In the second, "igen" is not "Igen": the
  // lists stay in character mode and Nem is written. The last case has no colour section, so one
  // is added under the name [COLOR], while the foreign section stays.
  const std::vector<Case> cases = {
      {"codes -34 and 16 both show the background; Igen, Maximum, a printer differing in case",
       "; own comment\r\n[Data]\r\nadat=./adat/\r\n[Color]\r\nDefaultColor=-34\r\nFocusColor=16\r\n"
       "RequiredColor=2\r\nErrorColor=3\r\n[Printer]\r\nDefaultPrinter=laser\r\nGrafikus=Igen\r\n"
       "[Window]\r\nSize=Maximum\r\nLastWidth=800\r\n",
       17, 4, true, true, "", 0,
       {"; own comment", "[Data]", "adat=./adat/", "DefaultColor=-34", "FocusColor=-34", "RequiredColor=2",
        "ErrorColor=3", "DefaultPrinter=", "Grafikus=Igen", "Size=Maximum", "LastWidth=800"}},
      {"lower-case igen and Last; the exact printer name is kept",
       "[Color]\r\nDefaultColor=1\r\nFocusColor=2\r\nRequiredColor=3\r\nErrorColor=4\r\n[Printer]\r\n"
       "DefaultPrinter=Epson LX\r\nGrafikus=igen\r\n[Window]\r\nSize=Last\r\n",
       2, 5, false, false, "Epson LX", 0,
       {"DefaultPrinter=Epson LX", "Grafikus=Nem", "Size=Last", "ErrorColor=4"}},
      {"white everywhere, as chosen: the error colour is refused until it differs",
       "[Color]\r\nDefaultColor=0\r\nFocusColor=0\r\nRequiredColor=0\r\nErrorColor=0\r\n[Other]\r\nx=1\r\n", 1, 1,
       false, false, "", 4, {"[Other]", "x=1", "DefaultColor=0", "ErrorColor=3", "Grafikus=Nem", "Size=Last"}},
      {"no entries at all: the delivered colours, which OK takes as they are; character lists, the previous size",
       "[Other]\r\nx=1\r\n", 17, 4, false, false, "", 0,
       {"[Other]", "x=1", "[COLOR]", "DefaultColor=-34", "FocusColor=5", "RequiredColor=7", "ErrorColor=3",
        "Grafikus=Nem", "Size=Last"}},
  };
  // The publics carry over from one case to the next, so the second case also shows that an OK
  // switches graphic lists off after the first had switched them on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(ini, c.file);
    auto dlg = dialog();
    auto colours = dlg->colourPage();
    EXPECT_EQ(colours->Combobox1->GetSelected(), c.colour1);
    EXPECT_EQ(colours->Combobox4->GetSelected(), c.colour4);
    EXPECT_EQ(dlg->printerPage()->r1->GetData(Value(false)), c.graphic);
    EXPECT_EQ(dlg->printerPage()->r2->GetData(Value(false)), !c.graphic);
    EXPECT_EQ(dlg->windowPage()->Radiobutton1->GetData(Value(false)), c.maximum);
    EXPECT_EQ(dlg->windowPage()->Radiobutton2->GetData(Value(false)), !c.maximum);
    EXPECT_EQ(dlg->printerPage()->s_alap->caption(), c.printer);
    if (c.setError) {
      // With every colour the same the error colour is refused first; nothing is written,
      // while the list mode of the refused OK already holds for the run.
      dlg->printerPage()->r1->SetData(Value(true));
      boxes.shown().clear();
      dlg->kiir();
      EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Hibás az adat színe, nem lehet azonos a többivel!"});
      // The colour check comes before any writing, so a refused OK leaves the file byte for byte
      // the same.
      EXPECT_EQ(readFile(ini), c.file);
      EXPECT_TRUE(platform::pub<bool>("pub_graflist"));
      EXPECT_TRUE(platform::pub<bool>("pub_rilograf"));
      EXPECT_EQ(dlg->Status(), 1);
      // Back to character lists, as the final checks expect c.graphic, which is false in this
      // case. Entry 4 then gives the error colour code 3, different from the three zeros, and the
      // second OK passes.
      dlg->printerPage()->r2->SetData(Value(true));
      colours->Combobox4->SelectItem(Value(c.setError));
    }
    boxes.shown().clear();
    dlg->kiir();
    harness::runUntilIdle();
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    const std::string saved = readFile(ini);
    // The line end is part of the search, which pins the end of the value: "DefaultPrinter=" is
    // found just when the value is empty.
    for (const std::string& line : c.saved) EXPECT_NE(saved.find(line + crlf), std::string::npos) << line;
    // An empty line written in CR LF form has a CR between its two LFs, so blank lines between
    // sections do not trip this check.
    EXPECT_EQ(saved.find("\n\n"), std::string::npos) << "every line ends in CR LF";
    EXPECT_EQ(platform::pub<bool>("pub_graflist"), c.graphic);
    EXPECT_EQ(platform::pub<bool>("pub_rilograf"), c.graphic);
  }
}

TEST_F(Options, OkSetsTheFrameColoursOfTheRunAndTheSettingsObject) {
  writeFile(ini, "[Color]\r\nDefaultColor=15\r\nFocusColor=2\r\nRequiredColor=9\r\nErrorColor=3\r\n");
  auto dlg = dialog();
  // Entry 6 is code 5 by the same shift of one. The other three boxes stay untouched, so their
  // codes must come through OK as they were read.
  dlg->colourPage()->Combobox2->SelectItem(Value(6));  // green, 5
  dlg->kiir();
  EXPECT_EQ(platform::pub<double>("xdefault_col"), 15);
  EXPECT_EQ(platform::pub<double>("xfocus_col"), 5);
  EXPECT_EQ(platform::pub<double>("xrequired_col"), 9);
  EXPECT_EQ(platform::pub<double>("xerror_col"), 3);
  // The list holds focus, required and default colour in that order: 5 was chosen in the box, 9
  // and 15 come from the file. The error colour has no place in it and is reached through
  // xerror_col.
  EXPECT_EQ(vexa2::SETFRAMECOLOR(), (std::vector<long>{5, 9, 15}));
  // The run's settings object must know the new value too; otherwise later readers of oIni would
  // go on with focus colour 2 although the file says 5.
  const Value settings = platform::memvarGet("oIni").value_or(Value());
  ASSERT_TRUE(settings.isObject());
  auto* file = dynamic_cast<vexa2::kvInifile*>(settings.object().get());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetEntry("Color", "FocusColor").textOr(), "5");
}

// A save the disk fails (here the settings file's sync, as a disk error reports it once)
// names the file and the cause in Hungarian, leaves the file as it was, and keeps the dialog
// open with what was typed: the next Rendben saves it.
TEST_F(Options, AFailedSaveIsToldWithItsCauseAndTheDialogKeepsWhatWasTyped) {
  writeFile(ini, "[Color]\r\nDefaultColor=15\r\nFocusColor=2\r\nRequiredColor=9\r\nErrorColor=3\r\n");
  const std::string before = readFile(ini);
  auto dlg = dialog();
  dlg->colourPage()->Combobox2->SelectItem(Value(6));  // green, 5
  std::vector<std::string> errors;
  // Takes the place of the usual box display, so the error text is collected and no box waits for
  // a click.
  const auto previous = vexa2::setBoxPresenter([&](vexa2::BoxKind, const std::string& text, const std::string&) {
    errors.push_back(text);
    return false;
  });
  // Puts the former presenter back even when an ASSERT leaves the test early. The temporary one
  // refers to the local list of errors, and as this guard is declared after the list it runs
  // before the list is destroyed.
  dorvanw::shell::ScopeExit back([&] { vexa2::setBoxPresenter(previous); });
  {
    // The fault lives in this block alone, so the OK pressed further down meets a working disk.
    // The count of failures shows that the save really ran into it and the refusal has no other
    // cause.
    testfault::WriteFault fault({1, EIO, false, testfault::WriteOp::Sync, ""});
    dlg->kiir();
    EXPECT_EQ(testfault::WriteFault::failed(), 1);
  }
  EXPECT_EQ(readFile(ini), before);
  EXPECT_EQ(dlg->Status(), 1) << "the dialog stays open";
  ASSERT_EQ(errors.size(), 1u);
  const std::string told = errors[0];
  EXPECT_NE(told.find("írási hiba (" + ini + ")"), std::string::npos) << told;
  EXPECT_NE(told.find("A lemez hibájának elhárítása után próbálja újra."), std::string::npos) << told;
  // The same dialog is used again without choosing anything anew: entry 6 must still be marked in
  // the second box for code 5 to arrive in the file.
  dlg->kiir();
  EXPECT_NE(readFile(ini).find("FocusColor=5"), std::string::npos) << readFile(ini);
  EXPECT_EQ(platform::pub<double>("xfocus_col"), 5);
}

TEST_F(Options, CancelAndTheCloseBoxWriteNothingAndPage900NeedsTheMultiUserFlag) {
  const std::string file = "[Color]\r\nDefaultColor=1\r\nErrorColor=3\r\n";
  writeFile(ini, file);
  {
    auto probe = dialog();
    // The page cannot be chosen: its rider is disabled.
    EXPECT_FALSE(probe->otabctrl->IsEnabled(Value(probe->passwordPage()->PageRider())));
    // Destroyed before the modal runs, as window<OPCIOK>() returns the newest open dialog and
    // isOpen<OPCIOK>() would still find this one after the run.
    probe->destroy();
  }
  // The two ways of leaving without saving, Cancel first. Each makes the same changes beforehand
  // and must drop them.
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    // Shown, that is past its creation (a step may otherwise run while the pages are made).
    steps->addWhen([] { auto w = window<OPCIOK>(); return w && w->isVisible(); }, [closeBox] {
      auto dlg = window<OPCIOK>();
      EXPECT_EQ(dlg->getTitle(), "Opciók beállítása");
      EXPECT_FALSE(dlg->otabctrl->IsEnabled(Value(dlg->passwordPage()->PageRider())));
      EXPECT_TRUE(dlg->otabctrl->IsEnabled(Value(dlg->colourPage()->PageRider())));
      // A colour and the list mode are both changed, so a leak would show either in the file or in
      // pub_graflist, which the refused OK of another test is known to set early.
      dlg->colourPage()->Combobox1->SelectItem(Value(9));
      dlg->printerPage()->r1->SetData(Value(true));
      if (closeBox) dlg->QueryClose();
      else dlg->megsemgomb->Activate().eval(platform::Args{});
    });
    steps->start();
    // Runs until the dialog closes, which is why the step is queued and started first. The call
    // goes by name through the evaluator, so the registration done in SetUp is covered as well.
    platform::evalText("opciokarb()");
    EXPECT_FALSE(isOpen<OPCIOK>());
    EXPECT_EQ(readFile(ini), file);
    EXPECT_FALSE(platform::pub<bool>("pub_graflist"));
  }
  // The flag is read when a dialog is made, so a new one is opened after the change; its password
  // page can now be chosen.
  platform::setPub("lWinJel", Value(true));
  auto dlg = dialog();
  EXPECT_TRUE(dlg->otabctrl->IsEnabled(Value(dlg->passwordPage()->PageRider())));
  dlg->destroy();
}

TEST_F(Options, AMissingSettingsFileIsCreatedEmptyAndSavingWritesAllSevenEntries) {
  fs::remove(ini);
  // Opening is enough to create the file, empty and without any defaults in it. The existence is
  // checked apart from the content, since readFile gives an empty string for a missing file too.
  auto dlg = dialog();
  EXPECT_TRUE(fs::exists(ini));
  EXPECT_EQ(readFile(ini), "");
  dlg->kiir();
  EXPECT_TRUE(boxes.texts().empty()) << "the delivered colours pass the check";
  const std::string saved = readFile(ini);
  // The delivered codes -34, 5, 7 and 3 all differ, so the check on the error colour lets them
  // through without a choice by the user.
  for (const char* key : {"DefaultColor=-34", "FocusColor=5", "RequiredColor=7", "ErrorColor=3", "DefaultPrinter=",
                          "Grafikus=Nem", "Size=Last"})
    EXPECT_NE(saved.find(std::string(key) + "\r\n"), std::string::npos) << key;
}

TEST_F(Options, TheCurrentPrinterChangesOnlyThroughItsButton) {
  writeFile(ini, "[Printer]\r\nDefaultPrinter=Laser\r\n");
  auto dlg = dialog();
  auto page = dlg->printerPage();
  // Entry 2 is Epson LX in the fixture's printer list. Marking and taking over are two steps: the
  // current printer stays Laser until the button is pressed.
  page->ListBox1->SelectItem(Value(2));
  EXPECT_EQ(dlg->aktprinter, "Laser") << "marking alone changes nothing";
  page->aktprint->Activate().eval(platform::Args{});
  EXPECT_EQ(dlg->aktprinter, "Epson LX");
  EXPECT_EQ(page->s_alap->caption(), "Epson LX");
  // The control codes of the marked printer (no control runs this; the dialog offers it).
  steps->addWhen(isOpen<PRTINIT>, [] {
    auto form = window<PRTINIT>();
    EXPECT_EQ(form->getTitle(), "Epson LX vezérlő karakterei");
    form->gomb_nem->Activate().eval(platform::Args{});
  });
  steps->start();
  dlg->prtpar();
  EXPECT_FALSE(isOpen<PRTINIT>());
  // Takes the mark off the list box. Pressing the button now is no error: it clears the current
  // printer, which is the way to have none.
  page->ListBox1->SelectItem(Value(), Value(false));
  page->aktprint->Activate().eval(platform::Args{});
  EXPECT_EQ(dlg->aktprinter, "") << "nothing marked empties the current printer";
  dlg->prtpar();
  // The boxes have not been cleared in this test, so a single text also shows that the earlier
  // presses and the first prtpar() raised none.
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs aktív nyomtató!"});
  dlg->destroy();
}

TEST_F(Options, TheColourTestFramesEachFieldInItsColour) {
  writeFile(ini, "[Color]\r\nDefaultColor=2\r\nFocusColor=3\r\nRequiredColor=5\r\nErrorColor=-34\r\n");
  auto dlg = dialog();
  // szinteszt() returns when its window closes, so the checks run inside this step, and its last
  // action has to press the close button.
  steps->addWhen(isOpen<SZINTESZT>, [] {
    auto t = window<SZINTESZT>();
    EXPECT_EQ(t->getTitle(), "Színteszt");
    // The code expected on each field, in the order default, focus, required, error. The value -34
    // must arrive as such, not as the entry number 17 under which the dialog shows it.
    const std::pair<std::shared_ptr<vexa2::kvSLE>, long> expected[] = {
        {t->col1, 2}, {t->col2, 3}, {t->col3, 5}, {t->col4, -34}};
    for (const auto& [field, colour] : expected) {
      // The frame has three colours, one list place each; all three are the field's own colour, so
      // the frame looks the same whatever state the field is in.
      EXPECT_EQ(field->SetFocusFrame(), (std::vector<long>{colour, colour, colour}));
      EXPECT_FALSE(field->editAble);
    }
    EXPECT_EQ(platform::TRIM(t->col4->GetData().textOr()), "Hibás adat keretszín");
    t->bezargomb->Activate().eval(platform::Args{});
  });
  steps->start();
  dlg->szinteszt();
  EXPECT_FALSE(isOpen<SZINTESZT>());
  dlg->destroy();
}

// Every control of every page takes the mouse once the dialog has had its first show (which
// puts its client area into the drawing area beside the pages), and a click on a radio
// button through the dialog selects it.
TEST_F(Options, EveryControlOfEveryPageTakesTheMouse) {
  // Built by hand because the helper dialog() goes through show(), while this test is about what
  // the first Show() does to the areas of the window.
  auto dlg = std::make_shared<OPCIOK>(gui::AppDesktop(), nullptr);
  dlg->create();
  dlg->Show();
  harness::runUntilIdle();
  QWidget* top = dlg->widget();
  // Centre of a control in the coordinates of the dialog's top widget, whose origin is the upper
  // left corner, as Qt's childAt expects.
  auto centre = [&](const gui::Window& control) {
    QWidget* c = control.widget();
    return c->mapTo(top, c->rect().center());
  };
  // Walks down the children of a window; it is a std::function so that it can call itself.
  // Controls without a widget or not visible at the moment are passed over together with what they
  // contain.
  std::function<void(const gui::WindowPtr&)> check = [&](const gui::WindowPtr& parent) {
    for (const auto& child : parent->childList()) {
      if (!child->widget() || !child->widget()->isVisible()) continue;
      // childAt gives the innermost widget under the point. That may be the control itself or a
      // part inside it; anything else lies over the control and would take the click in its place.
      QWidget* hit = top->childAt(centre(*child));
      EXPECT_TRUE(hit && (hit == child->widget() || child->widget()->isAncestorOf(hit)))
          << typeid(*child).name() << " '" << child->caption() << "' is covered by "
          << (hit ? hit->metaObject()->className() : "nothing");
      check(child);
    }
  };
  // A page has to be activated before its check, since controls of a page not in front are not
  // visible and would be passed over, leaving nothing tested.
  for (int id : {600, 700, 800}) {
    SCOPED_TRACE(id);
    dlg->otabctrl->Activate(Value(id));
    harness::runUntilIdle();
    check(dlg->otabctrl->GetActivePage()->drawingArea());
  }
  auto page = dlg->printerPage();
  dlg->otabctrl->Activate(Value(700));
  harness::runUntilIdle();
  // The click proves something just when the button is not selected beforehand, hence the ASSERT.
  ASSERT_FALSE(page->r1->GetData());
  const QPoint at = centre(*page->r1);
  // The point was worked out in Qt's coordinates; the height of the top widget is needed to turn
  // it into a point of the gui layer, which click() takes.
  harness::click(*dlg, gui::pointFromQt(at.x(), at.y(), top->height()));
  harness::runUntilIdle();
  EXPECT_TRUE(page->r1->GetData());
  EXPECT_FALSE(page->r2->GetData());
  dlg->destroy();
}

TEST_F(Options, OptionsDialogPictureOnItsColourPage) {
  // Four different colours, so the boxes show four different entries: 16, 3, 4 and 17.
  writeFile(ini, "[Color]\r\nDefaultColor=15\r\nFocusColor=2\r\nRequiredColor=3\r\nErrorColor=-34\r\n");
  auto dlg = dialog();
  apptest::shot(*dlg, "OptionsDialogPicture");
  dlg->destroy();
}

// ---------------------------------------------------------------- printer.ini

TEST_F(Options, ThePrinterCodesFormKeepsPrinterIniForTheEngine) {
  {
    // A new printer.ini: its section after an empty line, as every section the settings
    // object adds, in the encoding of the other settings files.
    auto keep = std::make_shared<PRTINIT>("Irodai nyomtató");
    // The section does not exist yet, and no key is filled in: saving must still create the
    // section and its empty keys.
    keep->create();
    keep->kiir();
  }
  const std::string fresh = readFile("printer.ini");
  // Found at position 0, so the file begins with the empty line. The printer's name becomes the
  // section name in upper case, accented letter included.
  EXPECT_EQ(fresh.find("\r\n[IRODAI NYOMTATÓ]\r\nP_INIT=\r\n"), 0u) << fresh;
  // The accented letter in the section name gives this check its force: in a single-byte code page
  // it would not be valid UTF-8.
  EXPECT_TRUE(platform::utf8::isValid(fresh));
  const std::string long200(200, '1');
  // Prepared for both forms that follow: a comment, a section in mixed case, a value longer than
  // its field, a key the form does not know, and a section of another printer. All but the edited
  // keys must survive.
  writeFile("printer.ini", "; codes\r\n[Laser]\r\nP_INIT=27,64\r\nP_BOLDBE=" + long200 +
                               "\r\nP_EXTRA=keep\r\n[Other]\r\nP_INIT=1\r\n");
  {
    auto keep = std::make_shared<PRTINIT>("Epson LX");
    auto& form = *keep;
    EXPECT_EQ(form.getTitle(), "Epson LX vezérlő karakterei");
    for (const auto& f : form.keyFields()) EXPECT_EQ(platform::TRIM(f->GetData().textOr()), "");
    // Values are set before create() and must still be there when kiir() saves, so create() may
    // not load the fields again.
    form.g_boldbe->SetData(Value("27,69,"));
    form.g_convbe->SetData(Value("130 , 101"));
    form.g_convki->SetData(Value("101, 9"));
    form.create();
    form.kiir();
  }
  std::string text = readFile("printer.ini");
  const std::size_t at = text.find("\r\n\r\n[EPSON LX]\r\nP_INIT=\r\n");
  ASSERT_NE(at, std::string::npos) << text;
  std::size_t keys = 0;
  // Counts the keys from the new section on. It was added at the end of the file, so the keys of
  // the older sections lie before the starting point and are not counted. Moving on by one
  // character after a match keeps the loop from finding it again.
  for (std::size_t p = at; (p = text.find("\r\nP_", p + 1)) != std::string::npos;) ++keys;
  EXPECT_EQ(keys, 20u);
  EXPECT_NE(text.find("P_CONVBE=130 , 101"), std::string::npos) << "conversion lists as typed";

  kerno::PrinterCodes codes = kerno::readPrinterCodes("Epson LX");
  // The text "27,69," gives the bytes 0x1B and 0x45, and the nothing after the last comma gives 0.
  // The length 3 is spelled out because a C string would end at that zero.
  EXPECT_EQ(codes.codes[7], std::string("\x1b\x45\0", 3)) << "a final comma sends a zero byte";
  EXPECT_EQ(codes.codes[0], kerno::Text2Code("", kerno::kPrinterCodeDefaults[0])) << "empty keys: built-in codes";
  // 0x82 is 130: the first conversion makes it 101, the next turns 101 into 9, which is the tab. A
  // conversion working on the original text alone would stop at 101.
  EXPECT_EQ(kerno::CPCONVERT("\x82", codes.convIn, codes.convOut), "\t") << "a later pair acts on what an earlier one made";

  {
    auto keep = std::make_shared<PRTINIT>("Laser");
    auto& form = *keep;
    EXPECT_EQ(platform::TRIM(form.g_init->GetData().textOr()), "27,64");
    // 200 digits were in the file and the field holds 150, so saving the form shortens the stored
    // value even though nobody touched this key.
    EXPECT_EQ(form.g_boldbe->GetData().textOr(), std::string(150, '1')) << "cut at 150";
    form.g_init->SetData(Value(" 27,65 "));
    form.create();
    form.kiir();
  }
  text = readFile("printer.ini");
  // Position 0 shows that the comment stayed on top and that the section kept its own spelling
  // [Laser] instead of being added again in upper case. The blanks typed around 27,65 are gone.
  EXPECT_EQ(text.find("; codes\r\n[Laser]\r\nP_INIT=27,65\r\nP_BOLDBE=" + std::string(150, '1') + "\r\n"), 0u)
      << "keys replaced in place";
  EXPECT_NE(text.find("\r\nP_EXTRA=keep\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Other]\r\nP_INIT=1\r\n"), std::string::npos);
  // The name is asked in upper case while the file says [Laser]. 27,65 gives the bytes 0x1B and
  // 0x41.
  EXPECT_EQ(kerno::readPrinterCodes("LASER").codes[0], "\x1b\x41") << "the engine finds a section in any case";

  // Compared as a whole afterwards, so that no other key or section may change through a cancelled
  // form either.
  const std::string before = readFile("printer.ini");
  {
    auto keep = std::make_shared<PRTINIT>("Laser");
    auto& form = *keep;
    form.g_init->SetData(Value("1"));
    form.create();
    form.gomb_nem->Activate().eval(platform::Args{});
  }
  EXPECT_EQ(readFile("printer.ini"), before) << "Mégsem writes nothing";
}

}  // namespace

namespace {

// ---------------------------------------------------------------- own password change

class OwnPassword : public Options {
 protected:
  // Adds the logged-in user 0007 and a table with a second user, whose row serves to show that a
  // change touches the own row alone. The passwords are stored through userPasswordForm, the form
  // the window checks against.
  void SetUp() override {
    Options::SetUp();
    platform::setPub("pub_userid", Value("0007"));
    d.multiUserTable({{{"USERID", Value("0003")}, {"USERNEV", Value("MÁS")}, {"USERPSW", Value(userPasswordForm("masik"))}},
                      {{"USERID", Value("0007")}, {"USERNEV", Value("KATA")}, {"USERPSW", Value(userPasswordForm("REGI1"))}}});
  }
  // Reads the stored password from the table itself, not from the form. An id without a row gives
  // an empty string.
  std::string stored(const std::string& id) {
    for (const Row& r : d.rows("user"))
      if (platform::TRIM(r.at("USERID").textOr()) == id) return r.at("USERPSW").textOr();
    return {};
  }
  // One OK press with the three entries typed.
  std::shared_ptr<PSWMOD> press(const std::string& old, const std::string& now, const std::string& again) {
    // The window works on the open table, so it is opened here, and the caller closes it with
    // DBCLOSEALL before the next press. A press that was refused leaves its window open, so the
    // caller destroys that too.
    kerno::NYIT(Value(0), "user");
    auto form = std::make_shared<PSWMOD>(gui::AppDesktop(), nullptr);
    form->create();
    form->get_rj->SetData(Value(old));
    form->get_uj->SetData(Value(now));
    form->get_uj2->SetData(Value(again));
    // Cleared right before the press, so texts() afterwards holds what this one press raised.
    boxes.shown().clear();
    form->rendben();
    return form;
  }
};

TEST_F(OwnPassword, TheChecksRunInOrderAndTheNewPasswordIsStoredStripped) {
  struct Case {
    const char* what;
    std::string old, now, again, message;
  };
  // The first entry breaks two rules and must report the old password, which fixes the order of
  // the checks. In the third, each new entry is eight characters long but four without its blanks,
  // and it is the four that count.
  const std::vector<Case> refused = {
      {"wrong old password (and a short new one)", "rossz", "abc", "abc", "Nem megfelelő a régi jelszó"},
      {"four letters", "regi1", "abcd", "abcd", "A jelszó minimum 5 karakter lehet"},
      {"four letters in blanks", " regi1 ", "  abcd  ", "  abcd  ", "A jelszó minimum 5 karakter lehet"},
      {"confirmation differs in a letter", "REGI1", "abcde", "abcdf", "Az új jelszó megerősítés nem megfelelő"},
  };
  const std::string before = stored("0007");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    auto form = press(c.old, c.now, c.again);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(form->Status(), 1) << "the window stays";
    EXPECT_EQ(stored("0007"), before);
    form->destroy();
    // Closes the table the press opened, so that the next press opens it afresh.
    db::DBCLOSEALL();
  }
  EXPECT_EQ(logged("Jelszó módosítás"), "0");

  // Old password in lower case with blanks; the confirmation differs only in case; the new
  // one has a leading blank, which the next check strips too.
  const std::string other = stored("0003");
  auto form = press("  regi1 ", " Ujjel", " ujJEL");
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_NE(form->Status(), 1);
  // The match ignores case and outer blanks, which is why entries differing in both were accepted
  // as equal.
  EXPECT_EQ(matchUserPassword(stored("0007"), "ujjel"), UserPasswordMatch::Yes);
  EXPECT_EQ(matchUserPassword(stored("0007"), "regi1"), UserPasswordMatch::No);
  EXPECT_EQ(stored("0007").size(), 30u);
  EXPECT_EQ(stored("0003"), other);
  EXPECT_EQ(logged("Jelszó módosítás"), "1");
  db::DBCLOSEALL();
  // A second change, with the password just stored as the old one: what is written must be
  // readable by the check that reads it.
  form = press("ujjel", "harmadik", "harmadik");
  EXPECT_TRUE(boxes.texts().empty()) << "the stored form matches the next old-password check";
  db::DBCLOSEALL();
}

TEST_F(OwnPassword, AMissingRowOrALockedRowWritesAndLogsNothing) {
  // No row has this id, so the old password cannot even be compared, and the message is about the
  // user.
  platform::setPub("pub_userid", Value("0009"));
  auto form = press("regi1", "abcde", "abcde");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs ilyen felhasználó!"});
  form->destroy();
  db::DBCLOSEALL();

  platform::setPub("pub_userid", Value("0007"));
  const std::string before = stored("0007");
  {
    // Holds a lock on the row of user 0007 from another workstation for as long as this block
    // lasts. Order 2 is the one in which the table is searched by user id, and the alias OTHER
    // keeps this opening apart from the window's.
    apptest::OtherWorkstation other([] {
      kerno::NYIT(Value(0), "user", false, std::string("OTHER"));
      db::DBSETORDER(2);
      db::DBSEEK(Value("0007"));
      db::DBRLOCK();
    });
    // The press must not start before the lock is held, or the change would go through.
    ASSERT_TRUE(other.ready());
    form = press("regi1", "abcde", "abcde");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"A jelszó módosítása nem sikerült: a rekordot más használja."});
    EXPECT_EQ(form->Status(), 1);
    form->destroy();
    db::DBCLOSEALL();
  }
  EXPECT_EQ(stored("0007"), before);
  EXPECT_EQ(logged("Jelszó módosítás"), "0");
}

TEST_F(OwnPassword, ThePasswordPageRunsTheChangeOverTableUser) {
  platform::setPub("lWinJel", Value(true));
  // A settings file of no options but the installation's password key, which the stored
  // passwords were made with.
  writeFile(ini, "[Users]\r\nPasswordKey=" + dorvanw::passwordKey() + "\r\n");
  auto dlg = dialog();
  steps->addWhen(isOpen<PSWMOD>, [] {
    auto form = window<PSWMOD>();
    EXPECT_EQ(form->getTitle(), "Jelszó megváltoztatása");
    EXPECT_TRUE(form->get_rj->unReadable);
    form->get_rj->SetData(Value("regi1"));
    form->get_uj->SetData(Value("masodik"));
    // The confirmation differs in case from the new password and is still accepted, here through
    // the real button.
    form->get_uj2->SetData(Value("MASODIK"));
    form->g_ok->Activate().eval(platform::Args{});
  });
  steps->start();
  // Returns after the step has pressed OK and the window has closed; the step therefore has to be
  // started before.
  dlg->passwordPage()->g_jmod->Activate().eval(platform::Args{});
  EXPECT_FALSE(isOpen<PSWMOD>());
  // A work area number of 0 means that no open table has this alias, so the page opens and closes
  // the table itself.
  EXPECT_EQ(db::SELECT("USER"), 0) << "the table is closed again";
  EXPECT_EQ(matchUserPassword(stored("0007"), "MASODIK"), UserPasswordMatch::Yes);
  dlg->destroy();
}

// The password is kept as a salted hash that gives nothing back; the reversible form of older
// versions ("TITOK#2024" below, which the by-name SZTC reads back) is accepted once and
// replaced by the hash at once, even when the change itself is refused.
TEST_F(OwnPassword, TheStoredFormIsASaltedHashAndAnOldFormIsRewrittenOnFirstUse) {
  const std::string oldForm = "B85E75H87K83N80Q41T57W56Z59]62";
  // Both directions are checked first: the old text reads back to the password, and the old form
  // made from the password, typed with a blank and in lower case, gives the same text. Without
  // this the later match would prove little about old rows.
  ASSERT_EQ(dorvanw::shell::SZTC(oldForm, 10), "TITOK#2024");
  ASSERT_EQ(legacyUserPasswordForm(" titok#2024"), oldForm);

  auto form = press("regi1", "Titkos1", "titkos1");
  EXPECT_TRUE(boxes.texts().empty());
  const std::string hash = stored("0007");
  EXPECT_TRUE(platform::sys::isPasswordHash(hash)) << hash;
  EXPECT_EQ(hash.find("TITKOS1"), std::string::npos);
  EXPECT_NE(dorvanw::shell::SZTC(hash, 10), "TITKOS1   ");
  // A second hash of the same password differs, so stored forms cannot be compared with ==;
  // matchUserPassword has to be used.
  EXPECT_NE(hash, userPasswordForm("titkos1")) << "salted: the same password hashes differently";
  db::DBCLOSEALL();

  // Puts the old form into the row directly, past the window, since a change made through it
  // stores a hash. The row is found by id in order 2 and must be locked before the field is
  // written.
  kerno::NYIT(Value(0), "user");
  db::DBSETORDER(2);
  ASSERT_TRUE(db::DBSEEK(Value("0007")));
  ASSERT_TRUE(db::DBRLOCK());
  db::fieldPutByName("USERPSW", Value(oldForm));
  db::DBCLOSEALL();

  form = press("titok#2024", "abc", "abc");
  // The complaint about the length comes after the check of the old password, so seeing it means
  // that the old form was accepted.
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"A jelszó minimum 5 karakter lehet"}) << "the old form matched";
  EXPECT_TRUE(platform::sys::isPasswordHash(stored("0007"))) << stored("0007");
  EXPECT_EQ(matchUserPassword(stored("0007"), "TITOK#2024"), UserPasswordMatch::Yes);
  form->destroy();
  db::DBCLOSEALL();
  // Now that the row holds a hash, a wrong old password must be refused as before, and the right
  // one must open the change.
  form = press("rossz1", "abcde", "abcde");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nem megfelelő a régi jelszó"});
  form->destroy();
  db::DBCLOSEALL();
  form = press("titok#2024", "abcde", "abcde");
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_EQ(matchUserPassword(stored("0007"), "abcde"), UserPasswordMatch::Yes);
  db::DBCLOSEALL();
}

// ---------------------------------------------------------------- user maintenance

class Users : public Options {
 protected:
  std::vector<Row> users() {
    std::vector<Row> out;
    for (const Row& r : d.rows("jelszo")) out.push_back(r);
    return out;
  }
  // Looks for the exact stored name, case included, and gives nullptr when there is none. The row
  // is copied into a static because d.rows() returns rows that do not outlast the loop; the next
  // successful call overwrites it, so what is needed longer has to be copied out, as the hash is
  // below.
  const Row* byName(const std::string& name) {
    static Row found;
    for (const Row& r : d.rows("jelszo"))
      if (platform::TRIM(r.at("NEV").textOr()) == name) return &(found = r);
    return nullptr;
  }
  // The form over jelszo, shown but not run.
  std::shared_ptr<JELSZO> form() {
    // The form works on the table's current row, so the table is opened first, and tests move the
    // row with gotoName() before they change or delete.
    kerno::NYIT(Value(0), "jelszo");
    auto f = std::make_shared<JELSZO>("Felhasználó és jelszó karbantartás", gui::AppDesktop(), nullptr);
    f->create();
    f->show();
    harness::runUntilIdle();
    return f;
  }
  // Fills the three fields and saves with ok(true). The boxes are cleared after filling, so
  // texts() shows what the save raised. When adding, p1 is the new password; when changing, p1 is
  // the old one and p2 the new one, where an empty p2 keeps the password.
  void type(const std::shared_ptr<JELSZO>& f, const std::string& name, const std::string& p1,
            const std::string& p2 = {}) {
    f->user->SetData(Value(name));
    f->jel1->SetData(Value(p1));
    f->jel2->SetData(Value(p2));
    boxes.shown().clear();
    f->ok(true);
  }
  void gotoName(const std::string& name) {
    // The name is padded to 30 characters to match the whole key, so "KOVÁCS" does not stop at
    // "KOVÁCS ANNA".
    db::DBSEEK(Value(platform::PADR(name, 30)));
    ASSERT_TRUE(db::FOUND()) << name;
  }
};

TEST_F(Users, AChangeIsCheckedAgainstTheUserAsAnotherWorkstationLeftIt) {
  auto f = form();
  f->mod(true);
  type(f, "kovács", "Titok1");
  // The password changed elsewhere: the old one typed here no longer opens the change.
  gotoName("KOVÁCS");
  f->mod(false);
  // Saved after mod(false) has loaded the row into the form, so the form's picture of the user is
  // out of date when OK comes.
  apptest::otherWorkstationSaves("jelszo", "NEV", "KOVÁCS", "JELSZO", Value(dorvanw::hashUserPassword("Masik22")));
  type(f, "kovács", "Titok1", "Sajat33");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Hibás a régi jelszó!"});
  EXPECT_TRUE(dorvanw::checkUserPassword(byName("KOVÁCS")->at("JELSZO").textOr(), "Masik22"));
  // A refused save leaves the form in its entry state; ok(false) gives the entry up so that
  // another row can be chosen.
  f->ok(false);
  // Renamed elsewhere: asked, and kept, the form shows the other name.
  gotoName("KOVÁCS");
  f->mod(false);
  apptest::otherWorkstationSaves("jelszo", "NEV", "KOVÁCS", "NEV", Value("KOVÁCS ANNA"));
  boxes.answer(1);
  type(f, "kovács éva", "Masik22");
  ASSERT_EQ(boxes.texts().size(), 1u);
  // Compares the text up to its first full stop, which names the field in question, and leaves the
  // rest of the question open.
  EXPECT_EQ(boxes.texts()[0].substr(0, boxes.texts()[0].find('.')),
            "A rekordot közben megváltoztatta egy másik munkahely: Felhasználó");
  EXPECT_EQ(platform::TRIM(f->user->GetData().textOr()), "KOVÁCS ANNA");
  EXPECT_NE(byName("KOVÁCS ANNA"), nullptr);
  EXPECT_EQ(byName("KOVÁCS ÉVA"), nullptr);
  f->destroy();
}

// A password hashed ahead, on a helper thread of its own, is the one checked; one asked for
// and never taken is still waited for: no helper outlives its future.
TEST_F(Users, APasswordHashedAheadIsCheckedAndItsHelperEndsWithItsFuture) {
  // Linux lists one entry per running thread of the process in this directory, so the distance is
  // the number of threads at that moment.
  const auto threads = [] {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return std::distance(begin(tasks), end(tasks));
  };
  auto ahead = dorvanw::hashUserPasswordAhead("Elore-15");
  const std::string hash = ahead.get();
  EXPECT_TRUE(dorvanw::checkUserPassword(hash, "Elore-15"));
  // In this table the case of a password counts, unlike in table user.
  EXPECT_FALSE(dorvanw::checkUserPassword(hash, "elore-15"));
  // Counted after the first helper has been collected, so the number is that of the process at
  // rest. The future dropped in the next block must wait in its destructor; were it to return at
  // once, the helper could still be running and the count would be one higher.
  const auto before = threads();
  { const auto dropped = dorvanw::hashUserPasswordAhead("Eldobott-15"); }
  EXPECT_EQ(threads(), before);
}

TEST_F(Users, UsersAreAddedRenamedGivenNewPasswordsAndDeleted) {
  auto f = form();
  // Adding: a short password, then a good one; the name is stored in upper case.
  f->mod(true);
  // A new user has no old password, so one password field is enough.
  EXPECT_FALSE(f->jel2->isVisible());
  type(f, "", "titok1");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nem adott meg nevet!"});
  type(f, "kovács", "abcd");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nem adott meg jelszót vagy rövidebb min 5 karakter!"});
  type(f, "kovács", "Titok1");
  EXPECT_TRUE(boxes.texts().empty());
  ASSERT_NE(byName("KOVÁCS"), nullptr);
  // Copied out of the row byName() shares between calls; the test compares it again after the
  // renaming.
  const std::string hash = byName("KOVÁCS")->at("JELSZO").textOr();
  EXPECT_EQ(hash.find("Titok1"), std::string::npos) << "never stored in clear";
  EXPECT_TRUE(dorvanw::checkUserPassword(hash, "Titok1"));
  EXPECT_FALSE(dorvanw::checkUserPassword(hash, "titok1"));

  // The same name again in another case is refused, when adding and when renaming another.
  f->mod(true);
  type(f, "KOVÁCS", "valami1");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Már létező felhasználó!"});
  f->ok(false);
  gotoName("ELSŐ FELHASZNÁLÓ");
  f->mod(false);
  // Changing starts from the values of the current row, unlike adding.
  EXPECT_EQ(platform::TRIM(f->user->GetData().textOr()), platform::TRIM(db::fieldGetByName("NEV").textOr()));
  type(f, "Kovács", "bixom");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Már létező felhasználó!"});
  f->ok(false);

  // Renaming keeps the password; a wrong old password (even in another case) is refused.
  gotoName("KOVÁCS");
  f->mod(false);
  type(f, "kovács anna", "titok1");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Hibás a régi jelszó!"});
  // No new mod(false) is needed after a refusal, as the form is still in the change. "rov" has
  // three characters; an empty new password would have meant keeping the old one.
  type(f, "kovács anna", "Titok1", "rov");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Az új jelszó min. 5 karaktert kell tartalmazzon!"});
  // The user's own row does not count as a duplicate of itself. This save ends the change, so the
  // next one needs gotoName() and mod(false) again.
  type(f, "kovács", "Titok1");
  EXPECT_TRUE(boxes.texts().empty()) << "saving the same name again is allowed";
  gotoName("KOVÁCS");
  f->mod(false);
  type(f, "kovács anna", "Titok1");
  EXPECT_TRUE(boxes.texts().empty());
  ASSERT_NE(byName("KOVÁCS ANNA"), nullptr);
  // Equal to the last character: a renaming leaves the stored hash alone, since hashing the same
  // password again would give another salt and another text.
  EXPECT_EQ(byName("KOVÁCS ANNA")->at("JELSZO").textOr(), hash);
  gotoName("KOVÁCS ANNA");
  f->mod(false);
  // The new password has 16 characters and the check below uses the first 15, so the last one is
  // cut by the field.
  type(f, "kovács anna", "Titok1", "Uj-jelszo-15-kar");
  EXPECT_TRUE(dorvanw::checkUserPassword(byName("KOVÁCS ANNA")->at("JELSZO").textOr(), "Uj-jelszo-15-ka"))
      << "the field takes 15 characters";

  // Deleting asks; No keeps the user, yes removes it.
  gotoName("KOVÁCS ANNA");
  // Answers count the buttons from 1: here 2 is No and 1 is Yes.
  boxes.answer(2);
  f->torol();
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Törölhető ez a felhasználó?"});
  EXPECT_NE(byName("KOVÁCS ANNA"), nullptr);
  boxes.shown().clear();
  boxes.answer(1);
  f->torol();
  EXPECT_EQ(byName("KOVÁCS ANNA"), nullptr);
  EXPECT_FALSE(f->fut);
  f->destroy();
}

TEST_F(Users, TheServiceUserIsKeptAndEachRunLogsOnce) {
  // Two runs, so that the log is seen to grow by one per run: "1" after the first and "2" after
  // the second. The refused attempts inside a run add no row under this text.
  for (int run = 0; run < 2; ++run) {
    steps->addWhen(isOpen<JELSZO>, [this] {
      auto f = window<JELSZO>();
      EXPECT_EQ(f->getTitle(), "Felhasználó és jelszó karbantartás");
      // The service user is found by AZON 99, not by its name, and must be the current row when
      // mod() and torol() are called.
      db::DBGOTOP();
      while (!db::DBEOF() && db::fieldGetByName("AZON").numOr(0) != 99) db::DBSKIP();
      ASSERT_FALSE(db::DBEOF());
      boxes.shown().clear();
      f->mod(false);
      f->torol();
      EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Ez a felhasználó nem módosítható!",
                                                         "Ez a felhasználó nem törölhető!"}));
      EXPECT_FALSE(f->fut);
      // jelszokar() does not return before the form is closed.
      f->g_kil->Activate().eval(platform::Args{});
    });
    steps->start();
    platform::evalText("jelszokar()");
    EXPECT_EQ(logged("Felhasználó és jelszó karbantartás"), std::to_string(run + 1));
  }
  // Read from the table after both runs, when the forms are gone.
  bool service = false;
  for (const Row& r : users()) service = service || r.at("AZON").numOr(0) == 99;
  EXPECT_TRUE(service);
}

TEST_F(Users, UserFormPictureEnteringAUser) {
  auto f = form();
  f->mod(true);
  f->user->SetData(Value("KOVÁCS ANNA"));
  f->jel1->SetData(Value("Titok1"));
  harness::runUntilIdle();
  apptest::shot(*f, "UserFormPicture");
  // Gives up the entry, so the picture leaves no new user in the table.
  f->ok(false);
  f->destroy();
}

}  // namespace
