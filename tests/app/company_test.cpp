// The company master data: the company form with the run settings it refreshes, the VAT
// rates, the invoice addressees and sites with their lists, the cheque print shifts and the
// event-log viewer, driven as a user drives them.
#include <QtWidgets/QCheckBox>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <set>

#include "app/calendar/jogelod.h"
#include "app/charging/chargerun.h"
#include "app/company/afakep.h"
#include "app/company/cnev.h"
#include "app/company/companylists.h"
#include "app/company/csbe.h"
#include "app/company/esemeny.h"
#include "app/company/runsettings.h"
#include "app/company/szcim.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/bank/otpcnev.h"
#include "appdata.h"
#include "classlib/appsvc/app.h"
#include "classlib/select/dlgselectdir.h"
#include "folderchoice.h"
#include "formcapture.h"
#include "openwindow.h"
#include "otherws.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/browse/dbr.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::isOpen;
using apptest::Row;
using apptest::window;
using platform::Value;
using namespace dorvanw::company;

namespace {

// Character values come back padded to the width of their field or input, so the comparisons here
// go through this helper; a bare == would fail on the trailing blanks, as "OTP " against "OTP".
std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }

// The counterpart of isOpen<T>, kept as a named function template so that it can be handed to
// Steps::addWhen as a condition without writing a lambda. It is also true before a window has ever
// opened, so a step waiting on it must follow one that waited for the window to open.
template <class T>
bool isClosed() {
  return !isOpen<T>();
}

using apptest::chooseFolder;
using apptest::folderDialogShown;

// A folder short enough for the 25 characters of a stored GULARD folder, optionally with
// GULARD's menu table in it; removed with everything in it.
struct ShortFolder {
  // mkdtemp writes the six random characters into the buffer it is given, so the template must be
  // a writable array and not a string literal. The result, for example "/tmp/gulab12cd/", is 15
  // characters with its final separator, which leaves it well inside the limit of 25.
  explicit ShortFolder(bool withMenu) {
    char name[] = "/tmp/gulXXXXXX";
    path = std::string(::mkdtemp(name)) + "/";
    // One byte is enough: the form's folder check accepts this file although it is no readable
    // table, so the cases that pass with it rest on its presence and not on its contents.
    if (withMenu) std::ofstream(path + "menu.dbf") << "x";
  }
  // Runs when the owning test leaves its scope, so a folder path copied into a string, as the
  // tests do, is valid only as long as this object lives.
  ~ShortFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

// Shared ground for the tests: a data directory of their own, the message boxes recorded and
// answered by script, and a queue of steps that act on windows while a task runs its own loop. The
// forms read their run settings from named publics, so SetUp gives each one a known value before a
// form is created.
class Company : public ::testing::Test {
 protected:
  // The application must exist before any window is made. Registering the procedures is what lets
  // platform::evalText start a task by its menu text, such as "bcnev()" or "szcim(1)".
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("p_valtozat", Value("QUELM"));
    // The publics outlive a single test, so those that tests change, such as pub_jogelod,
    // pub_graflist, pub_csakez and the edition in p_valtozat, are put back here at the start of
    // the next one.
    platform::setPub("pub_jogelod", Value(false));
    platform::setPub("pub_graflist", Value(false));
    platform::setPub("pub_csakez", Value(true));
    platform::setPub("pub_gulardut", Value(""));
    platform::setPub("pub_rendsz", Value("DorvanW"));
    platform::setPub("pub_ver", Value("/v20m"));
    platform::setPub("kilephet", Value(true));
    registerCompanyProcedures();
    dorvanw::shell::registerMenuTaskProcedures();
    // The fee codes that exist are "1" and "3"; the tests below use "7" and "9" as codes without a
    // fee type.
    d.feeType("1", "Teljes árú");
    d.feeType("3", "Kedvezményes");
  }
  // Events still queued are run off before the tables close, so that a handler they reach still
  // finds its work area open. Closing comes before the data directory goes, since members are
  // destroyed only after TearDown has returned.
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
    // The run settings a save refreshes go back to a first start's, so that a later test
    // (a period that may begin mid-month, the bank format) does not run under this one's.
    for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
             {"pub_toki", Value(false)}, {"pub_rezsi", Value(false)}, {"pub_szlaw", Value(false)},
             {"pub_kedvkell", Value(false)}, {"pub_tkod", Value(" ")}, {"pub_bank", Value("OTP ")}})
      platform::setPub(name, value);
  }
  // The company form over the one record of cnev, created but not run.
  std::shared_ptr<CNEV> companyForm() {
    // The fee types are opened along with the company record because the form shows the text that
    // belongs to the stored fee code. cnev is opened last so that its work area is the selected
    // one when the form is created.
    kerno::NYIT(Value(0), "terites", false, std::nullopt, true);
    kerno::NYIT(Value(0), "cnev");
    // No modal loop is entered, so a test can call the form's handlers directly and look at the
    // result after each. The caller has to end the form, by a successful save or by destroy(),
    // before it closes the tables.
    auto form = std::make_shared<CNEV>(gui::AppDesktop(), nullptr);
    form->create();
    form->show();
    return form;
  }
  // Reads the first row anew at each call, so it shows what has been written and not what a form
  // holds. An empty table makes at(0) throw, which fails the test.
  Row companyRecord() { return d.rows("cnev").at(0); }

  // Members are destroyed in the reverse of this order: the steps and the recorded boxes go first,
  // and the data directory outlives both.
  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
};

// ---------------------------------------------------------------- company form

TEST_F(Company, TheCompanyFormLoadsAndSavesTheRecordCaseByCase) {
  // Two folders that differ just in menu.dbf, so a case refused with the second and accepted with
  // the first can only turn on that file. They are declared ahead of the table of cases and stay
  // in place for the whole loop.
  const ShortFolder withMenu(true), withoutMenu(false);
  const std::string gulardDir = withMenu.path;
  const std::string noData = withoutMenu.path;

  // One run of the form: the record as stored, an optional change made by hand (null saves it as
  // loaded), what the form must show on opening, and the outcome. An empty message means the save
  // must succeed and the fields in written must then hold these values; with a message, written is
  // not read, because the whole record must be unchanged.
  struct Case {
    const char* name;
    Row stored;
    std::function<void(CNEV&)> edit;
    bool showsOtp, showsGulard, showsBlock;
    std::string message;  // "" saved
    Row written;
  };
  // Rows that store no CSAKEZ behave like the unknown link: the Gulard box is ticked and its block
  // shown. CSAKEZ "I" is the value that hides both. The last refusals pin the order of the checks:
  // with the folder and the fee code both wrong, the folder message is the one that appears.
  const std::vector<Case> cases = {
      {"otp bank", {{"BANKTIP", Value("OTP ")}, {"CSAKEZ", Value("I")}}, nullptr, true, false, false, "",
       {{"BANKTIP", Value("OTP ")}, {"CSAKEZ", Value("I")}}},
      {"empty bank is giro", {{"BANKTIP", Value("")}, {"CSAKEZ", Value("I")}}, nullptr, false, false, false, "",
       {{"BANKTIP", Value("GIRO")}}},
      {"unknown link means gulard", {{"CSAKEZ", Value(" ")}}, nullptr, false, true, true, "",
       {{"CSAKEZ", Value("N")}, {"DIREKT", Value(false)}, {"CKUT", Value("")}}},
      {"exchange folders", {{"CSAKEZ", Value("N")}, {"DIREKT", Value(false)}}, nullptr, false, true, true, "",
       {{"CSAKEZ", Value("N")}, {"DIREKT", Value(false)}}},
      {"reached directly", {{"CSAKEZ", Value("N")}, {"DIREKT", Value(true)}, {"CKUT", Value(gulardDir)}}, nullptr,
       false, true, true, "", {{"DIREKT", Value(true)}, {"CKUT", Value(gulardDir)}}},
      {"directly without folder", {{"CSAKEZ", Value("N")}, {"DIREKT", Value(true)}}, nullptr, false, true, true,
       "A GULARD útvonala nincs megadva", {}},
      {"folder without final separator",
       {{"CSAKEZ", Value("N")}, {"DIREKT", Value(true)}, {"CKUT", Value(gulardDir.substr(0, gulardDir.size() - 1))}},
       nullptr, false, true, true, "A megadott GULARD útvonalon nem találhatóak a szükséges adatok!", {}},
      {"folder without menu", {{"CSAKEZ", Value("N")}, {"DIREKT", Value(true)}, {"CKUT", Value(noData)}}, nullptr,
       false, true, true, "A megadott GULARD útvonalon nem találhatóak a szükséges adatok!", {}},
      {"unticking gulard clears the block",
       {{"CSAKEZ", Value("N")}, {"DIREKT", Value(true)}, {"CKUT", Value(noData)}},
       [](CNEV& f) {
         // The stored folder has no menu, so saving it as loaded would be refused, as the case
         // before this one shows. Clearing the tick and setting it again, with vizsgal(1) run
         // after each change, drops the direct link and the folder, and the save then has no
         // folder to check.
         f.gulard->SetData(Value(false), Value(false));
         f.vizsgal(1);
         f.gulard->SetData(Value(true), Value(false));
         f.vizsgal(1);
       },
       false, true, true, "", {{"CSAKEZ", Value("N")}, {"DIREKT", Value(false)}, {"CKUT", Value("")}}},
      {"discounts with unknown fee code", {{"KEDVKELL", Value(true)}, {"TKOD", Value("9")}}, nullptr, false, true,
       true, "Nem adta meg vagy hibás a teljesáru térítés kódja!\r\rTeendő: Karbantartás / Térítési díj fajták menüpont", {}},
      {"discounts with empty fee code", {{"KEDVKELL", Value(true)}, {"TKOD", Value(" ")}}, nullptr, false, true, true,
       "Nem adta meg vagy hibás a teljesáru térítés kódja!\r\rTeendő: Karbantartás / Térítési díj fajták menüpont", {}},
      {"no discounts, any fee code", {{"KEDVKELL", Value(false)}, {"TKOD", Value("9")}}, nullptr, false, true, true,
       "", {{"TKOD", Value("9")}}},
      {"folder checked before fee code",
       {{"CSAKEZ", Value("N")}, {"DIREKT", Value(true)}, {"KEDVKELL", Value(true)}, {"TKOD", Value("9")}}, nullptr,
       false, true, true, "A GULARD útvonala nincs megadva", {}},
      {"supplier code zero-filled", {{"CSAKEZ", Value("I")}}, [](CNEV& f) { f.gameszkod->SetData(Value("12   ")); },
       false, false, false, "", {{"GAMESZKOD", Value("00012")}}},
      {"empty supplier code", {{"CSAKEZ", Value("I")}}, [](CNEV& f) { f.gameszkod->SetData(Value("     ")); }, false,
       false, false, "", {{"GAMESZKOD", Value("00000")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a directory of its own in place of the fixture's, so a record saved by one
    // case cannot be loaded by the next. It is removed at the end of the pass, hence the form and
    // the tables must be closed before that.
    apptest::DataDir fresh;
    // Here "1" is the single fee type, so a stored "9" is unknown and a blank one matches nothing.
    fresh.feeType("1", "Teljes árú");
    Row stored = c.stored;
    // emplace leaves a CEGNEV given by the case alone and fills it in otherwise. The two leading
    // blanks tell the shown name from the stored one: the form shows it stripped, while the record
    // must keep them after the save.
    stored.emplace("CEGNEV", Value("  Minta Iskola"));
    fresh.company(stored);
    boxes.shown().clear();
    // The record has to be in place first: the form loads its fields from the current record as it
    // is created, and the checks that follow read them at once.
    auto form = companyForm();
    EXPECT_EQ(form->getTitle(), "Cég adatainak karbantartása");
    EXPECT_EQ(trimmed(form->cegnev->GetData()), "Minta Iskola");
    EXPECT_FALSE(form->cegnev->isEnabled());
    EXPECT_EQ(form->r1->GetData(false), c.showsOtp);
    EXPECT_EQ(form->gulard->GetData(false), c.showsGulard);
    EXPECT_EQ(form->rr->isVisible(), c.showsBlock);
    if (c.edit) c.edit(*form);
    // Taken after the edit and before the save, so it is the state that a refused save has to
    // leave behind, and the source of the name that a successful one must not touch.
    const Row before = fresh.rows("cnev").at(0);
    form->rend();
    // The form keeps its lock and leaves its changes uncommitted until the task ends; without this
    // commit the row read next could still be the old one.
    db::DBCOMMITALL();
    const Row after = fresh.rows("cnev").at(0);
    if (c.message.empty()) {
      // The streamed front() is evaluated only if the check fails, that is when there is a text;
      // on the passing path, with no box shown, it is never called on the empty list.
      EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();
      for (const auto& [field, value] : c.written)
        EXPECT_EQ(trimmed(after.at(field)), trimmed(value)) << field;
      EXPECT_EQ(after.at("CEGNEV").textOr(), before.at("CEGNEV").textOr()) << "the name is never written";
      EXPECT_NE(form->Status(), 1) << "the form closed";
    } else {
      // An assertion rather than an expectation, since the next line indexes the list. Exactly one
      // box also proves that the checks stop at the first fault.
      ASSERT_EQ(boxes.texts().size(), 1u);
      EXPECT_EQ(boxes.texts()[0], c.message);
      for (const auto& [field, value] : before) EXPECT_EQ(trimmed(after.at(field)), trimmed(value)) << field;
      EXPECT_EQ(form->Status(), 1) << "the form stays open";
      // A refused save leaves the form open, so it is destroyed here before its tables are closed;
      // the other branch needs no such call because a successful save has closed it.
      form->destroy();
    }
    db::DBCLOSEALL();
  }
}

// On the row under the billing block the tick box "Van GulardW rendszer" stands clear of the
// end of the caption at its left, as it shows on the screen.
TEST_F(Company, TheGulardTickBoxStandsClearOfTheCaptionBeforeIt) {
  d.company({{"CSAKEZ", Value("N")}});
  auto form = companyForm();
  // The cast gives null if the wrapped widget is not a check box, and the assertion then ends the
  // test before sizeHint() is asked of it.
  auto* toki = qobject_cast<QCheckBox*>(form->toki->widget());
  ASSERT_TRUE(toki);
  // The size hint is the width that the box and its text need, which may differ from the width the
  // widget was given. Both edges are mapped to the same window, so they can be compared: with a
  // caption ending at 200 the Gulard box has to begin at 205 or later.
  const int captionEnd = toki->mapTo(toki->window(), QPoint(toki->sizeHint().width(), 0)).x();
  const int boxStart = form->gulard->widget()->mapTo(toki->window(), QPoint(0, 0)).x();
  EXPECT_LT(captionEnd + 4, boxStart) << "caption ends at " << captionEnd << ", the tick box begins at " << boxStart;
  form->destroy();
}

// ellenor("3") answers whether the fee code may be left. With "7", which has no fee type, it
// refuses without a box; it lets the user go when the lookup key was pressed, and also when
// discounts are off and the code does not matter.
TEST_F(Company, LeavingTheFeeCodeReportsOnTheStatusLineAndTheLookupPasses) {
  d.company({{"KEDVKELL", Value(true)}, {"TKOD", Value("1")}});
  auto form = companyForm();
  EXPECT_EQ(form->s_tkod->caption(), "Teljes árú");
  // The code is put into the field and the check called by hand, so the three answers below all
  // concern the same wrong code and differ only by hlp_Key and the discount tick.
  form->tkod->SetData(Value("7"));
  EXPECT_FALSE(form->ellenor("3"));
  EXPECT_TRUE(boxes.texts().empty()) << "leaving the field: the status line, no box";
  platform::setPub("hlp_Key", Value(true));
  EXPECT_TRUE(form->ellenor("3")) << "the focus went to the lookup list";
  // The flag is cleared again so that the last check passes because of the discount tick alone and
  // not because of the lookup.
  platform::setPub("hlp_Key", Value(false));
  form->kedvkell->SetData(Value(false), Value(false));
  EXPECT_TRUE(form->ellenor("3"));
  form->destroy();
}

// The form hides the discount box in this edition, yet the box still carries the stored KEDVKELL.
// Hidden must not be read as unticked: the fee code would go unchecked and the save would switch
// the discounts off.
TEST_F(Company, InTheBelloEditionTheHiddenDiscountBoxStillDecidesTheFeeCheck) {
  // Set before the form is created, since the visibility is checked right after that. SetUp puts
  // "QUELM" back for the next test.
  platform::setPub("p_valtozat", Value("BELLO"));
  d.company({{"KEDVKELL", Value(true)}, {"TKOD", Value("9")}});
  auto form = companyForm();
  EXPECT_FALSE(form->kedvkell->isVisible());
  form->rend();
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nem adta meg vagy hibás a teljesáru térítés kódja!\r\rTeendő: Karbantartás / Térítési díj fajták menüpont"});
  // The refused save left this same form open, so correcting the code and saving again continues
  // from it; "1" is one of the fee types of the fixture.
  form->tkod->SetData(Value("1"));
  form->rend();
  db::DBCOMMITALL();
  EXPECT_TRUE(companyRecord().at("KEDVKELL").logicalOr(false)) << "written back unchanged";
}

// The code is stripped of blanks and then filled with zeros from the left, to three digits for
// "MURVA" and to five for the other two editions tried: " 7 " becomes "007", "12" becomes "00012".
// An empty code gives zeros alone, not an empty text.
TEST_F(Company, SupplierCodesFollowTheEdition) {
  EXPECT_EQ(supplierCode("12", "QUELM"), "00012");
  EXPECT_EQ(supplierCode("", "BELLO"), "00000");
  EXPECT_EQ(supplierCode(" 7 ", "MURVA"), "007");
  EXPECT_EQ(supplierCode("", "MURVA"), "000");
}

TEST_F(Company, SavingRefreshesTheRunSettingsAndTheTitleOfThisWorkstation) {
  // Longer than the 50 characters the window title has room for, so the title must show a cut name
  // while pub_tulaj keeps all 60.
  const std::string longName(60, 'N');
  d.company({{"CEGNEV", Value(longName)},
             {"BANKTIP", Value("XY")},
             {"CSAKEZ", Value("I")},
             {"TOKI", Value(true)},
             {"REZSI", Value(true)},
             {"NUL", Value(true)},
             {"TKOD", Value("3")}});
  // Start-up reads the record by the same routine, the bank kind as stored.
  kerno::NYIT(Value(0), "cnev");
  // Loading takes the unknown bank kind as it stands, padded to four characters. The form further
  // down shows such a kind as giro, so its save turns the same setting into "GIRO"; the two values
  // tell the two routes apart.
  loadRunSettings();
  EXPECT_EQ(platform::pub<std::string>("pub_bank"), "XY  ");
  EXPECT_TRUE(platform::pub<bool>("pub_csakez"));
  db::DBCLOSEALL();

  gui::harness::ensureApplication();
  auto app = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{600, 400});
  app->create();
  // Makes this dialog the application window, the one whose title a save refreshes. Without it
  // there would be no title to compare with refreshedTitle().
  vexa2::GETAPP(app);
  // Differs from the value given in SetUp, so that the check after the save can tell whether the
  // refresh touched this setting.
  platform::setPub("pub_jogelod", Value(true));
  auto form = companyForm();
  EXPECT_FALSE(form->r1->GetData(false)) << "an unknown kind shows giro";
  form->rend();
  EXPECT_EQ(platform::pub<std::string>("pub_bank"), "GIRO");
  EXPECT_EQ(platform::pub<std::string>("pub_tulaj"), longName);
  EXPECT_TRUE(platform::pub<bool>("pub_toki"));
  EXPECT_TRUE(platform::pub<bool>("pub_rezsi"));
  EXPECT_TRUE(platform::pub<bool>("pub_szlaw"));
  EXPECT_FALSE(platform::pub<bool>("pub_kedvkell"));
  EXPECT_EQ(platform::pub<std::string>("pub_tkod"), "3");
  EXPECT_EQ(platform::pub<std::string>("pub_gulardut"), "");
  EXPECT_TRUE(platform::pub<bool>("pub_jogelod")) << "left alone";
  // The title is the system name, the version, four blanks and the owner's name in a field of 50
  // characters.
  EXPECT_EQ(app->getTitle(), "DorvanW /v20m    " + std::string(50, 'N'));
  EXPECT_EQ(refreshedTitle(), app->getTitle());
  platform::setPub("pub_tulaj", Value("Kis"));
  // A shorter name is centred in the 50 characters: "Kis" leaves 47 blanks, 23 before it and 24
  // after, the odd one going to the right.
  EXPECT_EQ(refreshedTitle(), "DorvanW /v20m    " + std::string(23, ' ') + "Kis" + std::string(24, ' '));
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf"), std::vector<std::string>{"A|Cég adatok karbantartása"});
  // The application window is forgotten before it is destroyed, so that a later title refresh does
  // not reach for a dialog that is gone.
  vexa2::forgetApp();
  app->destroy();
}

// Debits charged for the giro file wait when the format is set to OTP: the save asks first,
// saying how many wait, and No keeps the format and the form.
TEST_F(Company, ChangingTheBankFormatWithDebitsWaitingAsksFirst) {
  d.company({{"BANKTIP", Value("GIRO")}, {"CSAKEZ", Value("I")}, {"TKOD", Value("1")}});
  // The amounts are texts filled with zeros: 0000013000 and 0000006500 add up to the 19500 Ft that
  // the question must name, beside the count of 2.
  d.add("gir_tet", {{{"TTIP", Value("02")}, {"TAZON", Value("00001")}, {"TFT", Value("0000013000")}},
                    {{"TTIP", Value("02")}, {"TAZON", Value("00002")}, {"TFT", Value("0000006500")}}});
  gui::harness::ensureApplication();
  // 2 is No and 1 is Yes. No has to come first: it leaves the record on GIRO, so the second pass
  // starts from the same state and is asked again, and Yes then leaves OTP for the way back tested
  // after the loop.
  for (const int answer : {2, 1}) {
    auto form = companyForm();
    form->r1->SetData(Value(true));
    form->r2->SetData(Value(false));
    boxes.answer(answer);
    form->rend();
    // No keeps the form open: closed here, before the tables.
    if (form->Status() == 1) form->destroy();
    db::DBCLOSEALL();
    // The recorded texts pile up over both passes, so the latest one is compared. The assertion
    // guards back() against an empty list.
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(),
              "2 terhelés (19500 Ft) vár a GIRO formátumú banki állományra (Banknak átadandó adathordozó "
              "előállítása menüpont).\r\rHa most OTP-s formátumra állítja, ezek nem kerülnek banki állományba, amíg "
              "vissza nem állítja a GIRO formátumot.\r\rÁtállítja a formátumot?");
    EXPECT_EQ(apptest::rtrim(companyRecord().at("BANKTIP").textOr()), answer == 2 ? "GIRO" : "OTP") << answer;
  }
  // Back to giro nothing waits for OTP: no question.
  const size_t asked = boxes.texts().size();
  auto form = companyForm();
  form->r1->SetData(Value(false));
  form->r2->SetData(Value(true));
  form->rend();
  db::DBCLOSEALL();
  EXPECT_EQ(boxes.texts().size(), asked);
  EXPECT_EQ(apptest::rtrim(companyRecord().at("BANKTIP").textOr()), "GIRO");
}

TEST_F(Company, TheMenuTaskAddsTheMissingRecordAndTheFormTakesAFolderAndPredecessors) {
  const ShortFolder gulard(true);
  const std::string folder = gulard.path;
  // Thirty characters and a separator exceed the limit of 25 whatever the base folder is. The
  // folder gets a menu.dbf as well, so its length is the one thing the form can object to.
  const std::string tooLong = d.base() + std::string(30, 'x') + "/";
  std::filesystem::create_directories(tooLong);
  std::ofstream(tooLong + "menu.dbf") << "x";
  ASSERT_TRUE(d.rows("cnev").empty());
  // A predecessor row with a name of its own makes it visible later which of the two tables the
  // save wrote.
  d.add("cnevelod", {{{"JCEGNEV", Value("Elődintézmény")}}});
  platform::setPub("pub_jogelod", Value(true));
  // Steps run in the order they are added, each once its condition holds. The folder steps
  // therefore alternate between waiting for the dialog to open and waiting for it to close;
  // otherwise a step meant for the second dialog could act on the first. The lambdas hold
  // references to locals of this test, which stays in evalText until the task is over.
  steps->addWhen(isOpen<CNEV>, [&] {
    auto form = window<CNEV>();
    apptest::shot(*form, "cnev");
    form->gulard->SetData(Value(true), Value(false));
    form->vizsgal(1);
    form->guldirect->SetData(Value(true), Value(false));
    // Switching to the direct link swaps the exchange folder fields for the single folder field,
    // which the next two checks confirm. The folder button is tried after that, when its field is
    // in view.
    form->vizsgal(2);
    EXPECT_TRUE(form->ckut->isVisible());
    EXPECT_FALSE(form->s_atado->isVisible());
    // The folder dialog opens at the current folder; the user opens the tree down to a
    // folder (as the dialog opens a start folder) and confirms it.
    form->dir();
  });
  steps->addWhen(folderDialogShown, [&] {
    auto chooser = window<vexa2::dlgSelectDir>();
    EXPECT_EQ(chooser->getTitle(), "Gulard útvonal");
    // With no folder stored yet the dialog starts from the current directory.
    EXPECT_EQ(chooser->oTree->getData()->getData().textOr(), platform::sys::currentDirectory());
    chooseFolder(*chooser, tooLong);
  });
  steps->addWhen(isClosed<vexa2::dlgSelectDir>, [&] {
    auto form = window<CNEV>();
    // The refusal comes from the form after the dialog has closed, so it is checked in this step
    // and not in the one that made the choice.
    EXPECT_EQ(boxes.texts().back(), "Az útvonal túl hosszú, legfeljebb 25 karakter lehet!");
    EXPECT_EQ(trimmed(form->ckut->GetData()), "") << "the field keeps its value";
    form->dir();
  });
  steps->addWhen(folderDialogShown, [&] { chooseFolder(*window<vexa2::dlgSelectDir>(), folder); });
  steps->addWhen(isClosed<vexa2::dlgSelectDir>, [&] {
    auto form = window<CNEV>();
    EXPECT_EQ(trimmed(form->ckut->GetData()), folder);
    form->dir();
  });
  // The press of Cancel is posted as an event instead of calling the dialog, so the step returns
  // first and the dialog handles it in its own loop.
  steps->addWhen(folderDialogShown, [] { gui::PostAppEvent(gui::ev::Activate, Value(), Value(), window<vexa2::dlgSelectDir>()->pbCancel); });
  steps->addWhen(isClosed<vexa2::dlgSelectDir>, [&] {
    auto form = window<CNEV>();
    EXPECT_EQ(trimmed(form->ckut->GetData()), "") << "cancelling empties the field";
    form->dir();
  });
  // Cancelling has emptied the field, and a direct link without a folder is refused on saving, so
  // the folder is chosen once more before going on.
  steps->addWhen(folderDialogShown, [&] { chooseFolder(*window<vexa2::dlgSelectDir>(), folder); });
  // The list of predecessors opens a table of its own. It is visited just before the save to prove
  // that the save still writes to cnev when another work area has been in use in between.
  steps->addWhen(isClosed<vexa2::dlgSelectDir>, [] { window<CNEV>()->joge(); });
  steps->addWhen(isOpen<dorvanw::calendar::JOGELOD>, [] {
    auto view = window<dorvanw::calendar::JOGELOD>();
    EXPECT_EQ(view->getTitle(), "Jogelőd adatai");
    EXPECT_EQ(trimmed(Value(view->broz->GetColumn(3)->cellText())), "Elődintézmény");
    view->EndDialog();
  });
  steps->addWhen([] { return !isOpen<dorvanw::calendar::JOGELOD>(); }, [] { window<CNEV>()->rend(); });
  // The queue is started before the task, because evalText returns only when the form has closed.
  // After that finished() tells that no step was left waiting.
  steps->start();
  platform::evalText("bcnev()");
  EXPECT_TRUE(steps->finished());
  const auto rows = d.rows("cnev");
  ASSERT_EQ(rows.size(), 1u) << "one blank record added";
  EXPECT_EQ(trimmed(rows[0].at("CKUT")), folder) << "the company record is written, not the predecessors";
  EXPECT_EQ(trimmed(rows[0].at("CSAKEZ")), "N");
  EXPECT_EQ(d.rows("cnevelod").size(), 1u);
  EXPECT_EQ(platform::pub<std::string>("pub_gulardut"), folder);
  // SELECT gives 0 for an alias that no open table has, which is how this and the later task tests
  // check that a task has closed its tables.
  EXPECT_EQ(db::SELECT("CNEV"), 0) << "the task closes its tables";
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
}

// ---------------------------------------------------------------- lists

// The lines of a text list as laid out in its work table (tags kept; "<LF>" and the end of
// the header section end a line).
std::vector<std::string> documentLines(const kerno::DOCUMENT& doc) {
  // Starts with one empty line, and each end marker opens the next, so the last entry is always
  // the one after the final marker and is dropped: "a", "<LF>", "b", "<LF>" gives "a", "b" and an
  // empty line, of which two remain. Text behind the final marker would be dropped with it.
  std::vector<std::string> lines(1);
  for (const auto& p : doc.pieces()) {
    if (p.type == 'C' && p.text == "<LF>") lines.emplace_back();
    else if (p.type == 'C' && p.text == "<HE>") lines.emplace_back();  // the header section ends
    else lines.back() += p.text;
  }
  lines.pop_back();
  return lines;
}

// The texts a graphic list has drawn on its current page, in order.
std::vector<std::string> drawnTexts(const kerno::MyPreview& list) {
  // Keeps the drawing commands that begin with "SZOV", since rfind with position 0 matches at the
  // start alone, and takes the text from position 14 on. The order of drawing is kept, which the
  // VAT list test uses to check the order of the rows.
  std::vector<std::string> out;
  for (const auto& c : list.ptmb)
    if (c.rfind("SZOV", 0) == 0) out.push_back(platform::ALLTRIM(c.substr(14)));
  return out;
}

// Compares whole entries and not parts of them, so a search for "2" is not satisfied by "27%".
bool contains(const std::vector<std::string>& all, const std::string& one) {
  return std::find(all.begin(), all.end(), one) != all.end();
}

// The preview window of a graphic list while one is open.
std::shared_ptr<kerno::VygPreview> preview() {
  // Looks the window up by its class name among the open ones and takes the first; null means that
  // none is open, which is what the step below polls for.
  auto found = harness::findWindows([](const gui::Window& w) { return w.isDerivedFrom("VygPreview"); });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<kerno::VygPreview>(found.front());
}

// A step that waits for a list's preview, keeps the lines of its page and closes it.
void closePreview(apptest::Steps& steps, std::vector<std::string>* shown = nullptr) {
  // The vector pointed to is filled when the step runs, long after this call returns, so it has to
  // outlive the task. Null just closes the preview.
  steps.addWhen([] { return preview() != nullptr; }, [shown] {
    // A preview left without its list (a setting an earlier test changed) is still closed.
    if (auto list = preview()->szulo.lock(); list && shown) *shown = list->shown;
    // Posted and not sent, so the step is over before the preview handles the key and goes away.
    harness::postKey(gui::key::Esc);
  });
}

// ---------------------------------------------------------------- VAT rates

TEST_F(Company, TheInversePercentIsTheVatShareOfAGrossAmount) {
  // The share of the tax in the gross amount, rounded to two decimals: 27 / 127 is 21.26 percent,
  // 18 / 118 is 15.25 and 5 / 105 is 4.76. A rate of 0 gives 0.
  const std::pair<double, double> cases[] = {{27, 21.26}, {18, 15.25}, {5, 4.76}, {0, 0}};
  for (const auto& [percent, inverse] : cases) EXPECT_DOUBLE_EQ(inversePercent(percent), inverse) << percent;
}

// Adds the ways into the VAT form. afakarb(0) starts a new rate and afakarb(1) a change of the
// current one; rendben(true) saves and rendben(false) cancels. fmod is 0 while adding and 9 when
// nothing is being edited, and the tests use it to see whether a save was taken or refused.
class VatForm : public Company {
 protected:
  std::shared_ptr<AFAKEP> open() {
    kerno::NYIT(Value(0), "afa");
    // Puts the table on its first rate before the form is created; on an empty table, as in a new
    // directory, it simply stands at the end of file.
    db::DBGOTOP();
    auto form = std::make_shared<AFAKEP>(gui::AppDesktop(), nullptr);
    form->create();
    form->show();
    return form;
  }
  // Adds a rate through the form as the user does.
  void add(AFAKEP& form, const std::string& text, const std::string& full, double percent) {
    // Starting the addition comes first because it offers the order number and the code and
    // enables the fields; the code is left as offered, so the tests can see which one was chosen.
    form.afakarb(0);
    form.g_szov->SetData(Value(text));
    form.g_szov2->SetData(Value(full));
    form.g_bsz->SetData(Value(percent));
    form.rendben(true);
  }
};

// A new data directory's system articles name the codes "F" and "8": the first new rates
// are offered those codes, so the first charging run finds a rate for every article.
TEST_F(VatForm, NewRatesAreOfferedTheArticlesCodesThenTheNextAndCancellingWritesNothing) {
  // In a new directory some articles name a code that has no rate yet. The same call has to come
  // back empty once the first rates are saved.
  EXPECT_FALSE(dorvanw::charging::articlesWithoutVat().empty());
  auto form = open();
  EXPECT_EQ(form->getTitle(), "ÁFA karbantartás");
  EXPECT_EQ(form->b_afa->GetColumn(1)->heading(), "» Kód");
  EXPECT_EQ(form->b_afa->GetColumn(2)->heading(), "» Sorrend");
  EXPECT_FALSE(form->p_igen->isVisible());
  EXPECT_FALSE(form->g_bsz->isEnabled());
  EXPECT_FALSE(form->g_kod->isEnabled());
  form->afakarb(0);
  EXPECT_EQ(form->g_sorrend->GetData().numOr(0), 1);
  EXPECT_EQ(form->g_kod->GetData().textOr(), "F");
  EXPECT_TRUE(form->p_igen->isVisible());
  EXPECT_FALSE(form->p_fel->isVisible());
  EXPECT_TRUE(form->g_bsz->isEnabled());
  EXPECT_TRUE(form->g_kod->isEnabled()) << "a new rate's code can be typed";
  // Cancelling must use up neither the code nor the order number: the first rate saved after it
  // still gets "F" and 1.
  form->rendben(false);
  EXPECT_TRUE(d.rows("afa").empty());
  EXPECT_EQ(form->fmod, 9);
  EXPECT_FALSE(form->g_kod->isEnabled());

  add(*form, "27%", "Huszonhét százalék", 27);
  add(*form, "5%", "Öt százalék", 5);
  // Both codes named by the articles have rates by now, so the third comes from the highest one
  // present: "F" sorts above "8", and the character after it is "G".
  add(*form, "0%", "Nulla", 0);
  auto rows = d.rows("afa");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(trimmed(rows[0].at("KOD")), "F");
  EXPECT_EQ(rows[0].at("SORREND").numOr(0), 1);
  EXPECT_DOUBLE_EQ(rows[0].at("NSZ").numOr(0), 21.26);
  EXPECT_EQ(trimmed(rows[1].at("KOD")), "8");
  EXPECT_EQ(rows[1].at("SORREND").numOr(0), 2);
  EXPECT_EQ(trimmed(rows[2].at("KOD")), "G") << "then the code after the highest";
  EXPECT_TRUE(dorvanw::charging::articlesWithoutVat().empty()) << "the articles need no re-coding";

  // A modification changes the texts and percent, never the code or the order number.
  db::DBSELECTAREA("AFA");
  // The third record is the zero rate with code "G" and order number 3. It is selected by record
  // number, so the result does not hang on the index order in use.
  db::DBGOTO(3);
  form->afakarb(1);
  EXPECT_EQ(form->g_kod->GetData().textOr(), "G");
  EXPECT_FALSE(form->g_kod->isEnabled());
  // Written into the disabled field from code, which a user could not do: the save has to keep the
  // stored "G" even then. The percent changed along with it proves that the save did take place,
  // as 18 gives 15.25.
  form->g_kod->SetData(Value("H"));
  form->g_bsz->SetData(Value(18));
  form->rendben(true);
  rows = d.rows("afa");
  EXPECT_DOUBLE_EQ(rows[2].at("NSZ").numOr(0), 15.25);
  EXPECT_EQ(trimmed(rows[2].at("KOD")), "G");
  EXPECT_EQ(rows[2].at("SORREND").numOr(0), 3);
  form->destroy();
}

// The code offered can be replaced by one of the user's; an empty one or one a rate has
// is refused, also when another workstation took it since the check.
TEST_F(VatForm, ATypedCodeIsTakenWhenNoRateHasIt) {
  // One of the two codes that the articles name is taken here, so the form offers the other, "8".
  d.vatRate("F", 1, "27%", "Huszonhét", 27);
  auto form = open();
  form->afakarb(0);
  EXPECT_EQ(form->g_kod->GetData().textOr(), "8");
  form->g_szov->SetData(Value("5%"));
  form->g_szov2->SetData(Value("Öt százalék"));
  form->g_bsz->SetData(Value(5));
  // A blank code and one already in use are refused with their own messages, and the form stays in
  // adding mode with the other fields as typed, so each new attempt changes the code alone.
  const std::pair<const char*, const char*> refused[] = {{" ", "ÁFA kód kitöltése kötelező!"},
                                                         {"F", "Már van ilyen ÁFA kód!"}};
  for (const auto& [code, message] : refused) {
    form->g_kod->SetData(Value(code));
    form->rendben(true);
    EXPECT_EQ(boxes.texts().back(), message) << code;
    EXPECT_EQ(form->fmod, 0);
  }
  d.vatRate("5", 2, "x", "x", 0);  // taken meanwhile by another workstation
  // The rate added behind the form's back also took the order number offered, 2. The message is
  // still the one about the code, so the code is checked before the order number.
  form->g_kod->SetData(Value("5"));
  form->rendben(true);
  EXPECT_EQ(boxes.texts().back(), "Már van ilyen ÁFA kód!");
  EXPECT_EQ(d.rows("afa").size(), 2u) << "nothing written";
  EXPECT_EQ(form->fmod, 0);
  form->g_kod->SetData(Value("K"));
  // The order number has to be moved on too, because 2 now belongs to the other rate and a good
  // code alone would not get the save through.
  form->g_sorrend->SetData(Value(3));
  form->rendben(true);
  EXPECT_EQ(form->fmod, 9);
  ASSERT_EQ(d.rows("afa").size(), 3u);
  EXPECT_EQ(trimmed(d.rows("afa")[2].at("KOD")), "K");
  EXPECT_EQ(trimmed(d.rows("afa")[2].at("SZOV")), "5%");
  // appendRate works on the selected work area, so the table is selected first. An empty result is
  // its sign that nothing was appended.
  db::DBSELECTAREA("AFA");
  EXPECT_EQ(appendRate("K"), "") << "a code a rate has is never appended";
  EXPECT_EQ(d.rows("afa").size(), 3u);
  form->destroy();
}

// The next code is the next character and not the next number: after "9" comes ":", which still
// fits a code of one character. The order number is an ordinary number and goes from 9 to 10.
TEST_F(VatForm, CodesGoOnAfterNineWithTheNextCharacter) {
  for (int i = 1; i <= 9; ++i) d.vatRate(std::to_string(i), i, "x", "x", 0);
  // Articles whose codes all have rates: the next free code is offered.
  d.clear("cikk");
  // The single article left names "8", which has a rate, so no code is wanted by an article and
  // the form falls back to the one after the highest.
  d.add("cikk", {{{"CIKKSZ", Value("0001")}, {"CISZOV1", Value("Ebéd")}, {"CAFASZ", Value("8")}}});
  auto form = open();
  add(*form, "0%", "Nulla", 0);
  EXPECT_EQ(trimmed(d.rows("afa").back().at("KOD")), ":");
  EXPECT_EQ(d.rows("afa").back().at("SORREND").numOr(0), 10);
  form->destroy();
}

// The order is short text, percent, full text, order number. Each attempt mends just the fault
// that was reported and leaves a later one in place, so the next message shows which check comes
// next.
TEST_F(VatForm, ChecksRunInOrderAndStopAtTheFirstFailure) {
  d.vatRate("1", 1, "27%", "Huszonhét", 27);
  d.vatRate("2", 2, "5%", "Öt", 5);
  auto form = open();
  form->afakarb(0);
  form->g_szov->SetData(Value(std::string(6, ' ')));
  form->g_szov2->SetData(Value(std::string(40, ' ')));
  form->rendben(true);
  // Both texts are blank here, yet the whole list of boxes holds a single message: the first
  // failure ends the checks.
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"ÁFA szöveg kitöltése kötelező!"});
  EXPECT_EQ(boxes.shown().back().title, "Adatbeviteli hiba!");
  EXPECT_EQ(form->fmod, 0) << "the form stays in its mode";
  form->g_szov->SetData(Value("x"));
  // The full text is still blank, so getting the message about the percent shows that the percent
  // is looked at first.
  form->g_bsz->SetData(Value(-1));
  form->rendben(true);
  EXPECT_EQ(boxes.texts().back(), "ÁFA százalék nem lehet negatív!");
  form->g_bsz->SetData(Value(1));
  form->rendben(true);
  EXPECT_EQ(boxes.texts().back(), "ÁFA teljes szöveg kitöltése kötelező!");
  // The order number proposed is taken meanwhile by another workstation.
  form->g_szov2->SetData(Value("egy"));
  // With two rates present the form had offered order number 3, which this row now takes; the save
  // must look at the table again and not trust the number it offered.
  d.vatRate("3", 3, "x", "x", 0);
  form->rendben(true);
  EXPECT_EQ(boxes.texts().back(), "Már van ilyen ÁFA sorrend!");
  EXPECT_EQ(d.rows("afa").size(), 3u) << "nothing written";
  form->rendben(false);

  // Modifying: another rate's order number is refused with the code message.
  db::DBSELECTAREA("AFA");
  db::DBGOTO(1);
  form->afakarb(1);
  // In a change, the rate's own number does not count as taken; otherwise no rate could be saved
  // without renumbering it.
  EXPECT_TRUE(form->afaell(form->g_sorrend->GetData(), true, 5)) << "its own number";
  // Order number 2 belongs to the second rate while the first is being changed, so it is a true
  // duplicate.
  EXPECT_FALSE(form->afaell(Value(2), true, 5));
  EXPECT_EQ(boxes.texts().back(), "Már van ilyen ÁFA kód!");
  EXPECT_FALSE(form->afaell(Value(0), true, 5));
  EXPECT_EQ(boxes.texts().back(), "ÁFA sorrend kitöltése kötelező!");
  form->rendben(false);
  form->destroy();
}

TEST_F(VatForm, MovesSwapNeighboursOnlyInTheOrderOfOrderNumbers) {
  d.vatRate("1", 1, "a", "a", 1);
  d.vatRate("2", 2, "b", "b", 2);
  d.vatRate("3", 3, "c", "c", 3);
  auto form = open();
  // The table is still in its first order here, where neighbours on the screen need not be
  // neighbours by order number, so a move is refused with a message.
  form->mozog("L");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Csak a 'Sorrend' rendezettségnél használható!"});
  // Order 2 sorts by SORREND. From here on "F" moves a rate up and "L" moves it down.
  db::DBSETORDER(2);
  db::DBGOTOP();
  form->mozog("F");  // the first one cannot go up
  db::DBSKIP(1);     // "b"
  form->mozog("F");
  // Lists text and order number in the order of the records, which a move does not change, so the
  // numbers alone show the swap: "a2b1c3" means that "b" now comes first.
  auto order = [&] {
    std::string out;
    for (const auto& r : d.rows("afa")) out += trimmed(r.at("SZOV")) + std::to_string(int(r.at("SORREND").numOr(0)));
    return out;
  };
  EXPECT_EQ(order(), "a2b1c3");
  EXPECT_EQ(trimmed(db::fieldGetByName("SZOV")), "b") << "the cursor stays on the moved rate";
  // Two steps down for "b" from a2b1c3: first a1b2c3, then a1b3c2. The second move works only
  // because the cursor followed the rate in the first.
  form->mozog("L");
  form->mozog("L");
  EXPECT_EQ(order(), "a1b3c2");
  // The last rate has no neighbour below, so the numbers stay and nothing wraps round to the top.
  form->mozog("L");  // already the last
  EXPECT_EQ(order(), "a1b3c2");
  form->destroy();
}

// Two processes append at the same moment through the same table files, which is what separate
// workstations do. If finding the next code and appending it were not one locked step, both could
// arrive at "1".
TEST_F(VatForm, TwoWorkstationsSavingAtOnceGetTwoCodes) {
  kerno::NYIT(Value(0), "afa");
  // Closed before the fork so that the children inherit no open table; each opens its own.
  db::DBCLOSEALL();
  // The pipe is the starting gate: each child blocks on reading one byte, and the parent writes
  // two once both are running, so they reach the append as close together as possible.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      char c = 0;
      (void)!::read(go[0], &c, 1);
      kerno::NYIT(Value(0), "afa");
      appendRate();
      db::fieldPutByName("SZOV", Value("w" + std::to_string(i)));
      // The commit comes before the unlock: the next process to get the lock has to see this row
      // when it looks for the highest code.
      db::DBCOMMIT();
      db::DBUNLOCK();
      // The child leaves through _exit and so runs no destructors. An ordinary return would tear
      // down its copy of the fixture and remove the data directory that the parent and the other
      // child still use.
      db::DBCLOSEALL();
      ::_exit(0);
    }
    children.push_back(pid);
  }
  (void)!::write(go[1], "xx", 2);
  for (pid_t pid : children) {
    // Each child must have ended by itself with code 0; one that crashed while appending would
    // otherwise pass unnoticed.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A set folds equal codes into one, so the comparison with two codes fails if both processes got
  // the same.
  std::set<std::string> codes;
  for (const auto& r : d.rows("afa")) codes.insert(trimmed(r.at("KOD")));
  EXPECT_EQ(codes, (std::set<std::string>{"1", "2"}));
}

// The codes and the order numbers run against each other, 1 with 2 and 2 with 1, so a list that
// ignored the selected order would print the two rows the other way round.
TEST_F(VatForm, BothListsShowEveryRateInTheBrowsersOrder) {
  d.vatRate("1", 2, "27%", "Huszonhét százalék", 27);
  d.vatRate("2", 1, "5%", "Öt százalék", 5);
  kerno::NYIT(Value(0), "afa");
  db::DBSETORDER(2);
  auto doc = vatTextList();
  const auto lines = documentLines(*doc);
  const std::string first = " 2    1    5%      " + platform::PADR("Öt százalék", 40) + "      5.00    4.76";
  const std::string second = " 1    2    27%     " + platform::PADR("Huszonhét százalék", 40) + "     27.00   21.26";
  ASSERT_GE(lines.size(), 4u);
  // One further line lies between the two rates, so the first is third from the end.
  EXPECT_EQ(lines[lines.size() - 3], first);
  EXPECT_EQ(lines.back(), second);
  // The length is counted in characters: 19 before the full text, 40 for it and 18 for the two
  // percents make 77. The accented letters take more than a byte each, so a byte count would be
  // higher.
  EXPECT_EQ(platform::LEN(second), 77);
  EXPECT_TRUE(contains(lines, platform::PADC("ÁFA százalékok lista", 78)));
  doc->Destroy();

  // The graphic list writes its work files to this folder, so it has to be set before GRALIST is
  // called; the test's own directory is used.
  platform::setPub("pub_temput", Value(d.base()));
  auto list = kerno::GRALIST();
  ASSERT_TRUE(list);
  drawVatList(*list);
  const auto drawn = drawnTexts(*list);
  for (const char* t : {"ÁFA százalékok lista", "Kód", "Sorrend", "Százalékok", "2", "5%", "Öt százalék", "5.00", "4.76",
                        "27%", "21.26"})
    EXPECT_TRUE(contains(drawn, t)) << t;
  const auto five = std::find(drawn.begin(), drawn.end(), "5%");
  const auto twentySeven = std::find(drawn.begin(), drawn.end(), "27%");
  // The iterators compare by position, so the smaller one was drawn first. The loop above has
  // already checked that both texts are there.
  EXPECT_LT(five, twentySeven) << "in order 2";
  kerno::GRALISTELDOB(list);
}

// ---------------------------------------------------------------- addressees and sites

class Addresses : public Company {
 protected:
  // One form class serves both tables: progi 2 opens the sites and any other value the invoice
  // addressees. Table and title must follow the same number, which is why the tests come through
  // here.
  std::shared_ptr<SZLACIM> open(int progi) {
    kerno::NYIT(Value(0), progi == 2 ? "telep" : "szamla");
    auto form = std::make_shared<SZLACIM>(progi, progi == 2 ? "Telephelyek karbantartása"
                                                           : "Számla címzett adatok karbantartása",
                                          gui::AppDesktop(), nullptr);
    form->create();
    form->show();
    return form;
  }
};

TEST_F(Addresses, SiteCodesFillGapsAndNoCodeIsProposedPastTheWidth) {
  // mod(true) starts a new row and mod(false) a change of the current one. The list, delete and
  // change buttons depend on there being a row, so they are followed from the empty table through
  // the first save and back to empty after the delete.
  auto form = open(2);
  EXPECT_EQ(form->pbHelp->mutat, "teleph");
  EXPECT_FALSE(form->padosz->isVisible());
  EXPECT_FALSE(form->St1->isVisible());
  for (const auto& b : {form->g_lis, form->g_del, form->g_mod}) EXPECT_FALSE(b->isEnabled()) << "empty table";
  form->mod(true);
  EXPECT_EQ(trimmed(form->kod->GetData()), "01");
  form->megn->SetData(Value("FŐ TELEP"));
  form->ok(true);
  EXPECT_TRUE(boxes.texts().empty()) << "sites never warn";
  auto rows = d.rows("telep");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(trimmed(rows[0].at("KOD")), "01");
  EXPECT_EQ(trimmed(rows[0].at("NEV")), "FŐ TELEP");
  EXPECT_TRUE(form->g_lis->isEnabled());
  form->mod(false);
  form->utca->SetData(Value("Új utca 2."));
  form->ok(true);
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_EQ(trimmed(d.rows("telep")[0].at("TCIM2")), "Új utca 2.");
  // The answer is set beforehand because torol() asks and waits inside the call; 1 confirms the
  // deletion.
  boxes.answer(1);
  form->torol();
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Törölhető az elem?"});
  EXPECT_FALSE(form->g_mod->isEnabled()) << "the last row went";
  form->destroy();
  db::DBCLOSEALL();

  // Every code of the width taken: the add is refused and nothing appended.
  std::vector<Row> all;
  // A site code is two digits wide, so "01" to "99" fill it completely.
  for (int i = 1; i <= 99; ++i) all.push_back({{"KOD", Value(platform::STRZERO(i, 2))}, {"NEV", Value("T")}});
  d.add("telep", all);
  form = open(2);
  boxes.shown().clear();
  form->mod(true);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs több szabad kód!"});
  // The refused addition must not leave the form half in editing mode: fut stays false and the
  // save button stays hidden, so there is nothing to save without a code.
  EXPECT_FALSE(form->fut);
  EXPECT_FALSE(form->g_ren->isVisible());
  EXPECT_EQ(d.rows("telep").size(), 99u);
  form->destroy();
  db::DBCLOSEALL();
  apptest::DataDir fresh;
  fresh.addressee("99999", "Utolsó");
  kerno::NYIT(Value(0), "szamla");
  // The next code after 99999 would need a sixth digit, so none is offered. That 00001 is free
  // does not matter here: for addressees the codes go on from the highest one.
  EXPECT_EQ(SZLACIM::proposedCode(5), "") << "past 99999";
}

TEST_F(Addresses, ANewAddresseeStartsAsACopyAndTypingReplacesEachField) {
  d.addressee("00001", "Kiss Szülő", "2011", "Budakalász", "Fő utca 1.");
  auto form = open(1);
  // Typed keys go to the field that has the focus, so the form has to be really active; setting
  // the values with SetData would not show whether the first key replaces the copied text.
  harness::showAndActivate(*form);
  harness::runUntilIdle();
  form->mod(true);
  harness::runUntilIdle();
  EXPECT_EQ(trimmed(form->varos->GetData()), "Budakalász") << "a new row starts as a copy";
  // From field to field: the first key typed replaces what the copy put there.
  auto typeText = [](const std::string& text) {
    // The key code is the same for capitals and small letters, and the character itself travels as
    // the text: "N" is sent as the key for n with the text "N". Anything but plain letters and
    // digits is sent as the space key, so the texts used here have no accents.
    for (char c : text) {
      const char low = char(std::tolower(static_cast<unsigned char>(c)));
      const int qtKey = low >= 'a' && low <= 'z' ? Qt::Key_A + (low - 'a')
                        : low >= '0' && low <= '9' ? Qt::Key_0 + (low - '0')
                                                   : Qt::Key_Space;
      harness::sendQtKey(qtKey, 0, std::string(1, c));
    }
    harness::runUntilIdle();
  };
  // Changing the focus and letting the events run makes the new field ready to be overwritten
  // before the first key arrives.
  auto focus = [](const gui::WindowPtr& field) {
    gui::SetAppFocus(field);
    harness::runUntilIdle();
  };
  typeText("Nagy Anna");
  focus(form->irsz);
  typeText("2000");
  focus(form->varos);
  typeText("Szentendre");
  focus(form->utca);
  typeText("Kert utca 2");
  form->ok(true);
  const auto rows = d.rows("szamla");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(trimmed(rows[1].at("SESZOV")), "Nagy Anna");
  EXPECT_EQ(trimmed(rows[1].at("IRSZ")), "2000");
  EXPECT_EQ(trimmed(rows[1].at("VAROS")), "Szentendre");
  EXPECT_EQ(trimmed(rows[1].at("CIM")), "Kert utca 2");
  form->destroy();
}

// A change saved over another workstation's save of the same record asks which to keep: kept,
// the form shows the other's value beside what was typed here and writes nothing; saved
// again, both stand.
TEST_F(Addresses, TheCompanyFormsAskBeforeASaveOverAnotherWorkstationsChange) {
  d.addressee("00001", "KISS SZÜLŐ", "2011", "Budakalász", "Fő utca 1.");
  d.site("01", "KONYHA", "2000", "Szentendre", "Kert utca 1.");
  d.param({{"C_TIP", Value("1")}, {"C_VIZ", Value(30)}, {"C_FUG", Value(-200)}});
  d.company({{"CSAKEZ", Value("I")}, {"CEGCIM", Value("Fő tér 1.")}});
  {
    auto vat = std::make_shared<AFAKEP>(gui::AppDesktop(), nullptr);
    kerno::NYIT(Value(0), "afa");
    vat->create();
    vat->afakarb(0);
    vat->g_szov->SetData(Value("27%"));
    vat->g_szov2->SetData(Value("Huszonhét százalék"));
    vat->g_bsz->SetData(Value(27));
    vat->rendben(true);
    vat->destroy();
    db::DBCLOSEALL();
  }
  using Sle = std::shared_ptr<vexa2::kvSLE>;
  // One form and the field pair it is tried with: typedIn is what this user changes and theirsIn
  // what the other workstation changes. They are different fields, so both changes can stand at
  // the end. An empty keyField means that the first row of the table is meant.
  struct Case {
    std::string name;
    std::function<gui::WindowPtr()> open;  // opens the form on the record and starts a change
    std::function<Sle(gui::Window&)> typedIn, theirsIn;
    std::function<void(gui::Window&)> save;
    std::string table, keyField, key, typedField, theirsField, caption;
    Value typed, theirs;
  };
  // The null pointer passed in carries a type and is never followed. The result turns a plain
  // window into that form by reference, so a case paired with the wrong form throws and does not
  // read a wrong object.
  auto cast = [](auto* tag) {
    using F = std::remove_pointer_t<decltype(tag)>;
    return [](gui::Window& w) -> F& { return dynamic_cast<F&>(w); };
  };
  auto szlacim = cast(static_cast<SZLACIM*>(nullptr));
  auto afakep = cast(static_cast<AFAKEP*>(nullptr));
  auto cnev = cast(static_cast<CNEV*>(nullptr));
  auto csbe = cast(static_cast<CSBE*>(nullptr));
  auto cnevotp = cast(static_cast<dorvanw::bank::CNEVOTP*>(nullptr));
  d.bankData({{"TEPFJSZ", Value("GIRO000012345678")}, {"BANKNEV", Value("Első Bank")}});
  // Each open leaves its form in editing mode with the record already read, which is the state the
  // conflict needs. The VAT and address forms are switched to changing a row; the other three are
  // ready for it once created.
  const std::vector<Case> cases{
      {"bank data", [] {
         kerno::NYIT(Value(0), "otp_cnev");
         auto f = std::make_shared<dorvanw::bank::CNEVOTP>(gui::AppDesktop(), nullptr);
         f->create();
         return std::static_pointer_cast<gui::Window>(f);
       },
       [=](gui::Window& w) { return cnevotp(w).lkpfjsz; }, [=](gui::Window& w) { return cnevotp(w).banknev; },
       [=](gui::Window& w) { cnevotp(w).rend(); }, "otp_cnev", "", "", "LKPFJSZ", "BANKNEV", "Bank neve",
       Value("117730161111111100000000"), Value("Másik Bank")},
      {"addressee", [&] { auto f = open(1); f->mod(false); return f; },
       [=](gui::Window& w) { return szlacim(w).padosz; }, [=](gui::Window& w) { return szlacim(w).megn; },
       [=](gui::Window& w) { szlacim(w).ok(true); }, "szamla", "SEKUL", "00001", "PADOSZ", "SESZOV", "Név",
       Value("12345678113"), Value("KISS SZÜLŐ ANNA")},
      {"site", [&] { auto f = open(2); f->mod(false); return f; },
       [=](gui::Window& w) { return szlacim(w).utca; }, [=](gui::Window& w) { return szlacim(w).irsz; },
       [=](gui::Window& w) { szlacim(w).ok(true); }, "telep", "KOD", "01", "TCIM2", "TCIM3", "Ir.szám",
       Value("Kert utca 2."), Value("2001")},
      {"VAT rate", [] {
         kerno::NYIT(Value(0), "afa");
         db::DBGOTOP();
         auto f = std::make_shared<AFAKEP>(gui::AppDesktop(), nullptr);
         f->create();
         f->afakarb(1);
         return std::static_pointer_cast<gui::Window>(f);
       },
       [=](gui::Window& w) { return afakep(w).g_szov2; }, [=](gui::Window& w) { return afakep(w).g_szov; },
       [=](gui::Window& w) { afakep(w).rendben(true); }, "afa", "", "", "SZOV2", "SZOV", "Szöveg",
       Value("Huszonhét"), Value("27 %")},
      {"organisation", [&] { return std::static_pointer_cast<gui::Window>(companyForm()); },
       [=](gui::Window& w) { return cnev(w).telefon; }, [=](gui::Window& w) { return cnev(w).cegcim; },
       [=](gui::Window& w) { cnev(w).rend(); }, "cnev", "", "", "TELEFON", "CEGCIM", "Cím", Value("06-1-234"),
       Value("Fő tér 2.")},
      {"cheque parameters", [] {
         kerno::NYIT(Value(0), "paramet");
         auto f = std::make_shared<CSBE>(gui::AppDesktop(), nullptr);
         f->create();
         return std::static_pointer_cast<gui::Window>(f);
       },
       [=](gui::Window& w) { return csbe(w).c_tip; }, [=](gui::Window& w) { return csbe(w).c_viz; },
       [=](gui::Window& w) { csbe(w).vege(true); }, "paramet", "", "", "C_TIP", "C_VIZ", "Vízszintes korrekció",
       Value("2"), Value(45)},
  };
  // Reads the table anew and returns an empty value if no row has the key, which then fails the
  // comparison with the expected one.
  auto stored = [&](const Case& c, const std::string& field) {
    for (const Row& r : d.rows(c.table))
      if (c.keyField.empty() || trimmed(r.at(c.keyField)) == c.key) return r.at(field);
    return Value();
  };
  // The two defaults differ on purpose: a number that is absent on the second side reads as -1 and
  // so does not pass for a stored 0.
  auto same = [](const Value& a, const Value& b) {
    return a.isNumber() ? a.numOr(0) == b.numOr(-1) : trimmed(a) == trimmed(b);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown().clear();
    const Value before = stored(c, c.typedField);
    const gui::WindowPtr form = c.open();
    // The form has read the record by now, and the other workstation saves only after that. In the
    // opposite order the form would load the new value and there would be no conflict to ask
    // about.
    c.typedIn(*form)->SetData(c.typed);
    apptest::otherWorkstationSaves(c.table, c.keyField, c.key, c.theirsField, c.theirs);
    // 1 keeps the other workstation's change. One answer is given for two saves, because the
    // second must not ask.
    boxes.answer(1);
    c.save(*form);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "A rekordot közben megváltoztatta egy másik munkahely: " + c.caption +
                                    ".\r\rMegtartja a másik munkahely változtatását (a változott adatokat újra "
                                    "beolvasom, a többi beírt adat megmarad, és újra menthet), vagy felülírja a most "
                                    "látott adatokkal?");
    EXPECT_TRUE(same(c.theirsIn(*form)->GetData(), c.theirs)) << "the other's value is shown";
    EXPECT_TRUE(same(c.typedIn(*form)->GetData(), c.typed)) << "what was typed stays";
    EXPECT_TRUE(same(stored(c, c.typedField), before)) << "nothing written";
    // After the re-read the other's change is part of what the form knows, so this save is no
    // longer a conflict and writes what was typed.
    c.save(*form);
    db::DBCOMMITALL();  // the organisation and cheque forms keep their lock until the task ends
    EXPECT_EQ(boxes.texts().size(), 1u) << "nothing asked again";
    EXPECT_TRUE(same(stored(c, c.typedField), c.typed));
    EXPECT_TRUE(same(stored(c, c.theirsField), c.theirs));
    // Some of the forms close on a successful save and others go back to browsing, so the status
    // decides whether there is still one to destroy before the tables close.
    if (form->Status() == 1) form->destroy();
    db::DBCLOSEALL();
  }
}

// Keeping the other workstation's change re-reads the record into the grid's row as well as
// into the fields: the grid shows the street the other one saved, not the one read before.
TEST_F(Addresses, KeepingTheOthersChangeShowsItInTheGridToo) {
  d.addressee("00001", "KISS SZÜLŐ", "2011", "Budakalász", "Fő utca 1.");
  auto form = open(1);
  form->mod(false);
  // Saved after mod(false) has read the row, and in a field this user has not touched, so the new
  // street can reach the form only through the re-read.
  apptest::otherWorkstationSaves("szamla", "SEKUL", "00001", "CIM", Value("Új utca 2."));
  boxes.answer(1);
  form->ok(true);
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(trimmed(Value(form->utca->GetData())), "Új utca 2.");
  const auto* grid = form->broz.get();
  // Column 5 of the current row is read from the grid itself. The field and the grid are filled
  // separately, so one being right says nothing of the other.
  EXPECT_EQ(trimmed(Value(grid->cellText(grid->rowPos(), 5))), "Új utca 2.") << "the grid's row is read anew";
  form->destroy();
}

TEST_F(Addresses, SitesKeptByGulardAreOnlyShownAndListed) {
  // Set before the form opens: with this setting off, the sites can be listed but the buttons for
  // adding, deleting and changing are hidden.
  platform::setPub("pub_csakez", Value(false));
  auto form = open(2);
  for (const auto& b : {form->g_fel, form->g_del, form->g_mod}) EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(form->g_lis->isEnabled()) << "listed even when empty";
  // Fires the handler that choosing a row runs, which would be a second way into editing beside
  // the hidden buttons.
  form->broz->on.itemSelected();
  EXPECT_FALSE(form->fut) << "choosing a row starts no edit";
  form->destroy();
}

TEST_F(Addresses, ACodeTakenMeanwhileGivesTheNextFreeOne) {
  d.addressee("00001", "Egy");
  d.addressee("00002", "Kettő");
  auto form = open(1);
  form->mod(true);
  ASSERT_EQ(trimmed(form->kod->GetData()), "00003");
  form->megn->SetData(Value("HARMADIK"));
  {
    // The other workstation takes 00003 after the form has offered it and before the save. The
    // block ends before the save, so the other side is finished by then.
    apptest::OtherWorkstation other([] {
      kerno::NYIT(Value(0), "szamla", false, std::string("OTHER"));
      kerno::ADD_REC();
      db::fieldPutByName("SEKUL", Value("00003"));
      db::DBCOMMIT();
      db::DBUNLOCK();
    });
    ASSERT_TRUE(other.ready());
  }
  form->ok(true);
  // The clash is found while saving; the user is told the new code and the row is saved under it
  // without another question. Four rows are the two at the start, the other workstation's and this
  // one.
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"A kód közben foglalt lett, az új kód: 00004"});
  const auto rows = d.rows("szamla");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(trimmed(rows[3].at("SEKUL")), "00004");
  EXPECT_EQ(trimmed(rows[3].at("SESZOV")), "HARMADIK");
  form->destroy();
}

TEST_F(Addresses, ListsFollowTheBrowsersOrderInBothForms) {
  d.addressee("00002", "Antal Béla", "1111", "Budapest", "Fő utca 1.");
  // Entered second with the lower code, and with a name at the far end of the alphabet, so the
  // order by code and the order by name give opposite lists and neither needs to match the order
  // of entry by luck.
  d.add("szamla", {{{"SEKUL", Value("00001")},
                    {"SESZOV", Value("Zala Kft")},
                    {"IRSZ", Value("6720")},
                    {"VAROS", Value("Szeged")},
                    {"CIM", Value("Kert u. 2.")},
                    {"PADOSZ", Value("12345678123")},
                    {"PAMEGJSZ", Value("Szerződés 5")}}});
  d.site("01", "Fő telep", "1111", "Budapest", "Fő utca 1.");
  kerno::NYIT(Value(0), "szamla");
  auto byCode = documentLines(*addressTextList(true));
  // The tax number is printed in groups, 12345678123 as 12345678-1-23; the other addressee has
  // none, and its line keeps the dashes between blanks. The note "Szerződés 5" is not part of the
  // text line and is looked for in the graphic list below.
  const std::string zala = "00001 " + platform::PADR("Zala Kft", 40) + " <C+>6720   Szeged Kert u. 2.   12345678-1-23<C->";
  const std::string antal =
      "00002 " + platform::PADR("Antal Béla", 40) + " <C+>1111   Budapest Fő utca 1.           - -  <C->";
  ASSERT_GE(byCode.size(), 2u);
  EXPECT_EQ(byCode[byCode.size() - 2], zala);
  EXPECT_EQ(byCode.back(), antal);
  EXPECT_TRUE(contains(byCode, "  Kód Név                            Cím"));
  // Switches to the order by name, where "Antal Béla" comes before "Zala Kft". The list function
  // itself is called in the same way as before, so the change can come from the selected order
  // alone.
  db::DBSETORDER(2);
  auto byName = documentLines(*addressTextList(true));
  EXPECT_EQ(byName[byName.size() - 2], antal);
  EXPECT_EQ(byName.back(), zala);

  platform::setPub("pub_temput", Value(d.base()));
  auto list = kerno::GRALIST();
  ASSERT_TRUE(list);
  drawAddressList(*list, true);
  const auto drawn = drawnTexts(*list);
  EXPECT_TRUE(contains(drawn, "Számla címzett adatok"));
  EXPECT_TRUE(contains(drawn, "Megnevezés"));
  EXPECT_TRUE(contains(drawn, "6720   Szeged Kert u. 2.   12345678-1-23  Szerződés 5")) << "the note in graphic mode";
  kerno::GRALISTELDOB(list);

  kerno::NYIT(Value(0), "telep");
  const auto sites = documentLines(*addressTextList(false));
  // The line of a site has a shorter code and a name of 15 characters, and no tax number behind
  // the address.
  EXPECT_EQ(sites.back(), "01 " + platform::PADR("Fő telep", 15) + " <C+>1111 Budapest Fő utca 1.<C->");
  EXPECT_TRUE(contains(sites, platform::PADC("Telephelyek", 77)));
}

TEST_F(Addresses, TheAddresseeMenuTaskAddsAndListsAsText) {
  d.addressee("00001", "Kiss Szülő", "1111", "Budapest", "Fő utca 1.");
  platform::setPub("pub_temput", Value(d.base()));
  apptest::CapturedLists captured;
  // SetUp has turned graphic lists off, so list() produces a text list, and the captured object
  // records it instead of a window opening.
  steps->addWhen(isOpen<SZLACIM>, [] {
    auto form = window<SZLACIM>();
    EXPECT_EQ(form->pbHelp->mutat, "szlacim");
    form->mod(true);
    EXPECT_EQ(trimmed(form->megn->GetData()), "Kiss Szülő") << "a new row starts as a copy";
    form->ok(true);
    form->list();
  });
  // Waits until fut is false, that is until adding has ended, before closing the form; evalText
  // returns after that.
  steps->addWhen([] { return isOpen<SZLACIM>() && !window<SZLACIM>()->fut; }, [] { window<SZLACIM>()->EndDialog(); });
  steps->start();
  platform::evalText("szcim(1)");
  EXPECT_TRUE(steps->finished());
  const auto rows = d.rows("szamla");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(trimmed(rows[1].at("SEKUL")), "00002");
  EXPECT_EQ(trimmed(rows[1].at("VAROS")), "Budapest");
  ASSERT_EQ(captured.lists.size(), 1u);
  int listed = 0;
  // Each comparison adds 0 or 1, so this counts the lines with the name. Two are expected because
  // the new row is an unchanged copy of the first.
  for (const auto& l : captured.lists[0]) listed += l.find("Kiss Szülő") != std::string::npos;
  EXPECT_EQ(listed, 2) << "both rows in the text list";
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf"),
            std::vector<std::string>{"A|Számla címzett adatok karbantartása"});
}

TEST_F(Addresses, TheSiteMenuTaskListsAndLogsItsTitle) {
  d.site("01", "Fő telep");
  platform::setPub("pub_temput", Value(d.base()));
  // With graphic lists on, list() opens a preview window, and the step added next has to close
  // that before the form can be ended.
  platform::setPub("pub_graflist", Value(true));
  steps->addWhen(isOpen<SZLACIM>, [] {
    auto form = window<SZLACIM>();
    EXPECT_EQ(form->getTitle(), "Telephelyek karbantartása");
    EXPECT_EQ(form->broz->GetColumn(2)->heading(), "» Név");
    form->list();
  });
  std::vector<std::string> shown;
  closePreview(*steps, &shown);
  steps->addWhen([] { return isOpen<SZLACIM>() && !window<SZLACIM>()->fut; }, [] { window<SZLACIM>()->EndDialog(); });
  steps->start();
  platform::evalText("szcim(2)");
  EXPECT_TRUE(steps->finished());
  // The lines are copied from the list behind the preview; an empty vector would mean that the
  // window opened without a list or without any line.
  EXPECT_FALSE(shown.empty()) << "the graphic list was shown";
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf"), std::vector<std::string>{"A|Telephelyek karbantartása"});
  EXPECT_EQ(db::SELECT("TELEP"), 0);
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
}

// ---------------------------------------------------------------- cheque shifts

TEST_F(Company, ChequeShiftsAreStoredAndSetWithTheVerticalSignTurned) {
  // The form turns the sign of C_FUG: -200 in the record appears as 200, and the 350 typed further
  // down is stored as -350. pub_csea carries the stored sign, so it is set to match the record
  // here.
  d.param({{"C_TIP", Value("1")}, {"C_VIZ", Value(30)}, {"C_FUG", Value(-200)}});
  platform::setPub("pub_csea", Value(-200));
  // Cancelling by closing the window leaves record and settings.
  steps->addWhen(isOpen<CSBE>, [] {
    auto form = window<CSBE>();
    EXPECT_EQ(form->getTitle(), "Csekk nyomtatás paraméterei");
    EXPECT_EQ(form->c_fug->GetData().numOr(0), 200) << "shown as the downward shift";
    form->c_fug->SetData(Value(999));
    // Closing the window counts as cancelling. The 999 typed just before must reach neither the
    // record nor the run setting.
    form->QueryClose();
  });
  steps->start();
  platform::evalText("csbeall()");
  EXPECT_EQ(d.rows("paramet")[0].at("C_FUG").numOr(0), -200);
  EXPECT_EQ(platform::pub<double>("pub_csea"), -200);

  steps->addWhen(isOpen<CSBE>, [] {
    auto form = window<CSBE>();
    form->c_tip->SetData(Value("9"));
    form->c_viz->SetData(Value(0));
    form->c_fug->SetData(Value(350));
    // vege(true) saves and closes. The record and the settings of the running program are both
    // checked afterwards, since the new shifts have to hold without a restart.
    form->vege(true);
  });
  steps->start();
  platform::evalText("csbeall()");
  const Row p = d.rows("paramet")[0];
  EXPECT_EQ(trimmed(p.at("C_TIP")), "9");
  // The default of -1 keeps an absent value from passing as the stored 0, which is a real shift
  // here and not an empty field.
  EXPECT_EQ(p.at("C_VIZ").numOr(-1), 0);
  EXPECT_EQ(p.at("C_FUG").numOr(0), -350);
  EXPECT_EQ(platform::pub<std::string>("pub_csfaj"), "9");
  EXPECT_EQ(platform::pub<double>("pub_cseb"), 0);
  EXPECT_EQ(platform::pub<double>("pub_csea"), -350);
  EXPECT_EQ(db::SELECT("PARAMET"), 0);
}

// ---------------------------------------------------------------- event log

TEST_F(Company, TheViewerLogsItsViewingAfterItClosesAndClosesItsTables) {
  // Two events are logged before the viewer opens, so the grid must show exactly these; the
  // viewing itself is written after the viewer has closed and comes third in the file.
  dorvanw::shell::EESEMIR(std::string("A"), std::string("Belépés a rendszerbe"));
  dorvanw::shell::EESEMIR(std::string("00001"), std::string("Személy törzs"));
  int rowsSeen = 0;
  steps->addWhen(isOpen<ESEMENY>, [&] {
    auto form = window<ESEMENY>();
    EXPECT_EQ(form->getTitle(), "Rendszer események");
    apptest::shot(*form, "esemeny");
    EXPECT_EQ(form->broz->GetColumn(1)->heading(), "» Dátum");
    EXPECT_EQ(form->broz->GetColumn(4)->heading(), "» Megjegyzés");
    EXPECT_EQ(form->broz->GetColumn(2)->heading(), "Óra");
    // The count runs in the work area of the grid, which need not be the selected one inside a
    // step. Going back to the top leaves the cursor where the grid can go on.
    db::DBSELECTAREA(form->broz->DbSelect());
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) ++rowsSeen;
    db::DBGOTOP();
    form->keyboard(gui::key::Esc);
  });
  steps->start();
  platform::evalText("eslek()");
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(rowsSeen, 2) << "this viewing is not in the grid";
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf"),
            (std::vector<std::string>{"A|Belépés a rendszerbe", "00001|Személy törzs", "A|Esemény file lekérdezése"}));
  EXPECT_EQ(db::SELECT("ESEMENY"), 0) << "all tables closed";
}

TEST_F(Company, AnEventLogWithoutIndexOrdersStaysUsable) {
  // The catalogue lists no index for the event log.
  kerno::NYIT(Value(0), "ntx", false, std::string("CATALOGUE"));
  // The catalogue rows of the event log are deleted before the table is first opened in this test,
  // so it comes up without any order. The row has to be locked before it can be deleted, and the
  // commit makes the deletion count for the next opening.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
    if (trimmed(db::fieldGetByName("DBF")) == "ESEMENY") {
      db::RLOCK();
      db::DBDELETE();
    }
  db::DBCOMMIT();
  db::DBCLOSEALL();
  dorvanw::shell::EESEMIR(std::string("Első"));
  kerno::NYIT(Value(0), "esemeny", false, std::string("esemeny"), true);
  auto form = std::make_shared<ESEMENY>(gui::AppDesktop(), nullptr);
  form->create();
  form->show();
  // The counter runs on through the program, so its value is noted first and the test asks for one
  // more and not for a fixed number.
  const long tones = kerno::searchMissTones();
  form->broz->handleEvent(gui::ev::BrowseHeaderRbDown, Value::array({5, 5}), Value(4));
  EXPECT_EQ(db::INDEXORD(), 0) << "no order to switch to";
  // The only row begins with "E", so the search does not miss because of its text but because
  // there is no order to search in. The cursor must stay on the row.
  form->broz->handleEvent(gui::ev::Keyboard, Value(int('E')), Value());
  EXPECT_EQ(kerno::searchMissTones(), tones + 1) << "a typed search only sounds the miss tone";
  EXPECT_EQ(trimmed(db::fieldGetByName("ESZOV")), "Első");
  form->destroy();
}

// ---------------------------------------------------------------- end to end and pictures

TEST_F(VatForm, TheMenuTaskAddsARateAndListsThemAsText) {
  d.vatRate("1", 1, "27%", "Huszonhét százalék", 27);
  platform::setPub("pub_temput", Value(d.base()));
  apptest::CapturedLists captured;
  steps->addWhen(isOpen<AFAKEP>, [] {
    auto form = window<AFAKEP>();
    form->afakarb(0);
    form->g_szov->SetData(Value("5%"));
    form->g_szov2->SetData(Value("Öt százalék"));
    form->g_bsz->SetData(Value(5));
    apptest::shot(*form, "VatFormPicture");
    // A new rate is being typed, and closing the window now would lose it; the status still being
    // 1 shows that the form took no notice.
    form->QueryClose();  // ignored while adding
    EXPECT_EQ(form->Status(), 1);
    form->rendben(true);
    // Runs the block behind the list button, so the way from the button to the text list is tested
    // as well as the list.
    form->p_lis->Activate().eval(platform::Args{});
  });
  // Added as a separate step so that the first one, with its list, is over before the form is
  // closed and evalText can return.
  steps->addWhen(isOpen<AFAKEP>, [] { window<AFAKEP>()->vege(); });
  steps->start();
  platform::evalText("afakarb()");
  EXPECT_TRUE(steps->finished());
  ASSERT_EQ(d.rows("afa").size(), 2u);
  EXPECT_EQ(trimmed(d.rows("afa")[1].at("KOD")), "F") << "the code the articles name";
  ASSERT_EQ(captured.lists.size(), 1u);
  bool listed = false;
  // The list holds other lines too, so one line with the new rate's full text is enough.
  for (const auto& l : captured.lists[0]) listed = listed || l.find("Öt százalék") != std::string::npos;
  EXPECT_TRUE(listed) << "the text list shows the new rate";
  EXPECT_EQ(db::SELECT("AFA"), 0);
}

TEST_F(Company, CompanyFormPictureWithGulardReachedDirectly) {
  const ShortFolder gulard(true);
  d.company({{"CEGNEV", Value("Minta Általános Iskola")},
             {"CIRSZ", Value("6720")},
             {"CVAROS", Value("Szeged")},
             {"CEGCIM", Value("Kossuth u. 1.")},
             {"CEGSZM", Value("12345678123")},
             {"BANKTIP", Value("OTP ")},
             {"CSAKEZ", Value("N")},
             {"DIREKT", Value(true)},
             {"CKUT", Value(gulard.path)},
             {"KEDVKELL", Value(true)},
             {"TKOD", Value("1")}});
  auto form = companyForm();
  // Gives the form time to lay out and paint before its fields are checked and the picture is
  // taken.
  harness::runUntilIdle(50);
  // With DIREKT stored as true the form opens straight on the folder field and hides the exchange
  // fields, with no vizsgal() call as in the menu task test.
  EXPECT_TRUE(form->ckut->isVisible());
  EXPECT_FALSE(form->s_atvevo->isVisible());
  EXPECT_EQ(trimmed(form->cegszm->GetData()), "12345678123");
  apptest::shot(*form, "CompanyFormPicture");
  form->destroy();
}

}  // namespace
