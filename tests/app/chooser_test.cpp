// The person chooser, the invoice-addressee chooser with the addressee maintenance behind
// it, and the person task driven through them as a user drives it.
#include <gtest/gtest.h>

#include <QtCore/Qt>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "app/company/szcim.h"
#include "app/persons/dolgjav.h"
#include "app/persons/dolgval.h"
#include "app/persons/e_torzs.h"
#include "app/persons/ember_val.h"
#include "app/persons/scval.h"
#include "app/shell/startup.h"
#include "appdata.h"
#include "openwindow.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/appsvc/app.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::Row;
using platform::Value;
using namespace dorvanw::persons;

namespace {

// Table texts come back padded to their field width (the addressee's name below is stored as 40
// characters), so comparisons with a plain literal go through this.
std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }

using apptest::isOpen;
using apptest::window;

// Both choosers run as blocking calls, so a test queues its steps first, calls start(), and only
// then opens the chooser; the queued steps act on the dialog while the call waits. The last step
// of a queue has to close the dialog, because the call returns the choice only after that.
class Choosers : public ::testing::Test {
 protected:
  // The publics here fix the choosers' starting state: pub_dolg 0 stands for no remembered person
  // and pub_indsor 1 for the name order. Tests change both by using the chooser, so they are set
  // again before each test. The fee types, group, payment mode and addressees are the rows that
  // the codes written by persons() point to.
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::setPub("pub_dolg", Value(0));
    platform::setPub("pub_indsor", Value(1));
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("p_valtozat", Value("RORO "));
    platform::setPub("pub_tkod", Value("1"));
    d.feeType("1", "Teljes árú");
    d.feeType("3", "Kedvezményes");
    d.paymentMode("1", "Készpénz", 0);
    d.group("001", "Napközi");
    d.addressee("00001", "Kiss Szülő", "1111", "Budapest", "Fő utca 1.");
    d.addressee("00002", "Nagy Szülő", "6720", "Szeged", "Kert u. 2.");
    d.delivery("0", "nem kér kiszállítást", 0);
    d.delivery("1", "Teljesárú", 90);
  }
  // Releasing the steps and then letting the event loop run dry keeps events queued by one test
  // from reaching the next test's dialogs.
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
  }
  // n persons "SZEMÉLY 001".. with codes 00001.. (every tenth marked invalid).
  void persons(int n) {
    // Codes and names run in opposite directions, so a test can tell which order the list is in.
    // With n = 300, code 00001 is named SZEMÉLY 300 and code 00300 is SZEMÉLY 001. Even codes get
    // fee type 3 and odd ones type 1.
    std::vector<Row> rows;
    for (int i = 1; i <= n; ++i)
      rows.push_back({{"KOD", Value(platform::STRZERO(i, 5))},
                      {"NEV", Value("SZEMÉLY " + platform::STRZERO(n + 1 - i, 3))},
                      {"IKOD", Value("001")},
                      {"FKOD", Value("1")},
                      {"TKOD", Value(i % 2 ? "1" : "3")},
                      {"SKOD", Value("00001")},
                      {"KISZALL", Value("1")},
                      {"BIZKE", Value(1)},
                      {"BIZEBED", Value(1)},
                      {"TOROLT", Value(i % 10 == 0 ? "*" : " ")}});
    d.add("atorzs", rows);
  }
  // A key pressed in the browse of the chooser open on top.
  static void press(int k) {
    // The key goes straight to the browse's event handler, so the focus plays no part here; the
    // focus test posts real keys instead. If both choosers were open, the addressee's browse would
    // win because it is looked up last.
    std::shared_ptr<kerno::DBR> browse;
    if (auto person = window<DOLGVAL>()) browse = person->broz;
    if (auto addressee = window<SCVAL>()) browse = addressee->broz;
    ASSERT_TRUE(browse);
    browse->handleEvent(gui::ev::Keyboard, Value(k), Value());
  }
  // Esc in the dialog open on top.
  template <class T>
  static void escape() {
    // The key is handed to the dialog itself, not to the browse as in press(). A failed ASSERT
    // leaves just this helper, not the test that queued it.
    auto dlg = window<T>();
    ASSERT_TRUE(dlg);
    dlg->keyboard(gui::key::Esc);
  }

  // Members are destroyed in reverse order, so the steps and the message box recorder go before
  // the data directory.
  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
};

TEST_F(Choosers, ThePersonChooserListsAFewHundredPersonsAndTellsTheChoice) {
  persons(300);
  d.dayRecord("00020", apptest::ymd(2024, 3, 4), {"M1"}, {400});
  // EMBER_VAL is called with the person table already open; the test opens it here under its own
  // name.
  kerno::NYIT(Value(0), "atorzs");
  std::string mszsz;
  steps->add([&] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->getTitle(), "Személy választás");
    EXPECT_FALSE(dlg->g_fel->isVisible());
    EXPECT_FALSE(dlg->g_csop->isVisible());
    EXPECT_EQ(dlg->pbHelp->mutat, "dolglek");
    EXPECT_EQ(dlg->g_mod->GetCaption(), "&Választás") << "shown with its hot letter";
    EXPECT_EQ(dlg->broz->GetColumn(2)->heading(), "» Név");
    EXPECT_EQ(dlg->broz->GetColumn(6)->heading(), "Fizetési mód");
    EXPECT_EQ(trimmed(db::fieldGetByName("ATORZS->NEV")), "SZEMÉLY 001") << "the first person in name order";
    EXPECT_EQ(dlg->broz->GetColumn(6)->cellText(), "Készpénz");
    // First in name order is code 00300, an even one, so its fee type is 3 and the text comes from
    // the fee type row "Kedvezményes".
    EXPECT_EQ(dlg->broz->GetColumn(7)->cellText(), "Kedvezményes");
    apptest::shot(*dlg, "person_chooser");
  });
  steps->add([] { press(gui::key::Down); });
  steps->add([] { press(gui::key::Down); });
  steps->add([] { press(gui::key::Enter); });
  steps->start();
  // The call blocks here while the three keys run. Two Downs from 00300 (name 001) pass 00299 and
  // stop on 00298 (name 003), which Enter chooses.
  EXPECT_EQ(EMBER_VAL(2, mszsz), ActionChoose);
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(mszsz, "00298") << "the third in name order";
  // Callers rely on more than the returned code: the person table stays selected and positioned on
  // the chosen record, and pub_dolg holds the code as a number, 298 for "00298".
  EXPECT_EQ(db::SELECT(), db::SELECT("ATORZS"));
  EXPECT_EQ(trimmed(db::fieldGetByName("KOD")), "00298");
  EXPECT_EQ(platform::pub<Value>("pub_dolg").numOr(0), 298);

  // The next call opens on that person; the code order chosen by its heading is kept.
  steps->add([&] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(trimmed(db::fieldGetByName("ATORZS->KOD")), "00298");
    // The heading's handler is called directly with column 3, the code column; the index order it
    // switches to is also number 3. That number must land in pub_indsor when the chooser closes,
    // so that a later call can open in the same order.
    dlg->broz->HeaderRbDown(Value(), Value::array({Value(3)}));
    EXPECT_EQ(db::INDEXORD(), 3);
  });
  steps->add([] { escape<DOLGVAL>(); });
  steps->start();
  EXPECT_EQ(EMBER_VAL(2, mszsz), ActionLeave);
  EXPECT_EQ(mszsz, "00298") << "leaving still names the person under the cursor";
  EXPECT_EQ(platform::pub<Value>("pub_indsor").numOr(0), 3);
}

// Keys go where the focus is, as a keyboard user's do: the list has the focus when the
// chooser opens, so the arrows move in it and Enter chooses the person moved to (not the one
// the chooser opened on), and a button's Alt key works from the list too.
TEST_F(Choosers, TheListHasTheFocusSoArrowsEnterAndAltKeysWorkFromTheKeyboard) {
  // With 30 persons the name order starts at code 00030, so two Downs lead to 00028. Had Enter
  // chosen the opening row, the code would be 00030.
  persons(30);
  kerno::NYIT(Value(0), "atorzs");
  std::string mszsz;
  std::string focused;
  steps->add([&] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg);
    // SetAppFocus() without an argument is used to read the focused window. The answer is kept in
    // a string so that it can be checked after the chooser has closed.
    focused = gui::SetAppFocus() == dlg->broz ? "list" : "elsewhere";
    // These keys are posted to the event queue and delivered in order to whatever holds the focus,
    // unlike press(). That is why all three can be posted from one step.
    harness::postKey(gui::key::Down);
    harness::postKey(gui::key::Down);
    harness::postKey(gui::key::Enter);
  });
  steps->start();
  EXPECT_EQ(EMBER_VAL(2, mszsz), ActionChoose);
  EXPECT_EQ(focused, "list");
  EXPECT_EQ(mszsz, "00028") << "the third in name order, where the arrows went";

  // In maintenance mode Alt+F from the list asks for a new person.
  steps->add([] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg);
    ASSERT_EQ(gui::SetAppFocus(), dlg->broz);
    harness::postKey(gui::key::altChar('F'));
  });
  steps->start();
  // Mode 1 is the maintenance mode, where adding is offered; mode 2, used above, hides that
  // button.
  EXPECT_EQ(EMBER_VAL(1, mszsz), ActionAdd);
}

// The heading of the active order is marked with the user's focus colour, here a dark blue:
// its text must stand out on it (light on dark), not stay dark on dark.
TEST_F(Choosers, TheMarkedOrderHeadingIsReadableOnADarkFocusColour) {
  persons(5);
  const QColor navy(20, 30, 110);
  // The focus colour is a program-wide public, so its earlier value is kept here and put back at
  // the end. An absent value is remembered too, as an empty result.
  const auto before = platform::memvarGet("xfocus_col");
  // The colour is packed with red in the lowest byte, then green, then blue: 20 + 256*30 +
  // 65536*110 gives 7216660, to which the constant is added.
  platform::setPub("xfocus_col", Value(double(navy.red() + 256 * navy.green() + 65536 * navy.blue() + 16777216)));
  kerno::NYIT(Value(0), "atorzs");
  std::string mszsz;
  // Both start at -1. If the step gives up at one of its assertions, text stays -1 and the
  // comparison after the chooser fails as well, rather than passing on unset values.
  double text = -1, background = -1;
  steps->add([&] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg);
    apptest::shot(*dlg, "person_chooser_marked_heading");
    // The check works on the painted pixels, since a colour setting alone would not show whether
    // the text can be read.
    const QImage shot = dlg->broz->widget()->grab().toImage();
    // The marked heading: the pixels of the focus colour in the top rows, and the text inside.
    int x0 = shot.width(), x1 = -1, y0 = shot.height(), y1 = -1;
    // The loop collects the bounding box of the focus colour in the top 40 pixel rows. The box
    // starts inverted (x0 at the width, x1 at -1), so if no pixel matches, x1 stays below x0 and
    // the assertion after the loop catches it.
    for (int y = 0; y < std::min(40, shot.height()); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y) == navy) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    ASSERT_GT(x1, x0) << "the heading is marked";
    // Inside the box whatever is not exactly the focus colour counts as text, including its
    // smoothed edges. The mean lightness is taken because those edges are blends of text and
    // background.
    double sum = 0;
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (const QColor c = shot.pixelColor(x, y); c != navy) sum += c.lightnessF(), ++n;
    ASSERT_GT(n, 0) << "the heading shows its text";
    text = sum / n;
    background = navy.lightnessF();
    dlg->vege(ActionLeave);
  });
  steps->start();
  EXPECT_EQ(EMBER_VAL(2, mszsz), ActionLeave);
  // The lightness of the navy is (110 + 20) / 2 / 255, about 0.25, so the text pixels must average
  // above roughly 0.55. Dark text on this heading stays below that.
  EXPECT_GT(text, background + 0.3) << "light text on the dark heading";
  // A failed assertion inside the step returns from the lambda alone, so this restoring line is
  // still reached.
  if (before) platform::setPub("xfocus_col", *before);
  else platform::publicRelease("xfocus_col");
}

TEST_F(Choosers, InvalidPersonsWithoutOrdersAreColouredAndAnEmptyTableIsTold) {
  persons(20);
  // Of the 20 persons, 00010 and 00020 are marked invalid. The day record gives 00020 an order,
  // which is the one difference between the two that szin() has to notice.
  d.dayRecord("00020", apptest::ymd(2024, 3, 4), {"M1"}, {400});
  kerno::NYIT(Value(0), "atorzs");
  std::string mszsz;
  steps->add([&] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg);
    // szin() judges the current record of ATORZS, so the lambda moves there first. Order 3 is the
    // code order; under the name order the seek would not look for a code.
    auto colour = [&](const std::string& code) {
      db::DBSELECTAREA("ATORZS");
      db::DBSETORDER(3);
      db::DBSEEK(Value(code));
      return dlg->szin();
    };
    EXPECT_TRUE(colour("00010")) << "invalid, no orders";
    EXPECT_FALSE(colour("00020")) << "invalid, orders left";
    EXPECT_FALSE(colour("00011"));
    // The last colour() call left the table on 00011, so the column's colour block is evaluated
    // for that row. A pair whose second item is -1 means no colour of its own.
    const Value pair = dlg->broz->GetColumn(2)->colorBlock.eval(platform::Args{});
    EXPECT_EQ(pair.items().at(1).numOr(-1), -1) << "00011 keeps the default colours";
    dlg->vege(ActionLeave);
  });
  steps->start();
  EXPECT_EQ(EMBER_VAL(1, mszsz), ActionLeave);
  EXPECT_TRUE(boxes.shown().empty());

  // The tables of the first directory are closed before another one takes its place; the new
  // DataDir must be made before NYIT, which then opens the empty table.
  db::DBCLOSEALL();
  apptest::DataDir empty;
  kerno::NYIT(Value(0), "atorzs");
  // The first half may have stored a person in pub_dolg, and the empty table has no such row to
  // open on.
  platform::setPub("pub_dolg", Value(0));
  // No steps are queued for this call: in choosing mode an empty table gives the message and
  // returns at once. Maintenance mode does open below, as a first person can be added there.
  EXPECT_EQ(EMBER_VAL(2, mszsz), ActionLeave);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincsenek személyek!"});
  steps->add([] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->g_fel->isVisible());
    EXPECT_FALSE(dlg->g_del->isVisible());
    EXPECT_FALSE(dlg->g_mod->isVisible());
    EXPECT_EQ(dlg->pbHelp->mutat, "dolgval");
    dlg->vege(ActionAdd);
  });
  steps->start();
  EXPECT_EQ(EMBER_VAL(1, mszsz), ActionAdd);
}

TEST_F(Choosers, TheAddresseeChooserChoosesCancelsAndTakesANewAddressee) {
  kerno::NYIT(Value(0), "szamla");
  steps->add([] {
    auto dlg = window<SCVAL>();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->getTitle(), "Számlacímzett választás");
    EXPECT_EQ(dlg->broz->GetColumn(1)->heading(), "» Kód");
    EXPECT_EQ(dlg->broz->GetColumn(4)->cellText(), "Budapest");
  });
  steps->add([] { press(gui::key::Down); });
  steps->add([] { press(gui::key::Enter); });
  steps->start();
  // chooseAddressee() blocks like EMBER_VAL and returns the code with the name, or nothing when
  // the user leaves with Esc.
  auto chosen = chooseAddressee();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->first, "00002");
  EXPECT_EQ(chosen->second, platform::PADR("Nagy Szülő", 40)) << "as stored";

  steps->add([] { escape<SCVAL>(); });
  steps->start();
  EXPECT_FALSE(chooseAddressee());

  // A new addressee made through the maintenance is shown and chosen at once.
  steps->add([] { window<SCVAL>()->g_uj->Activate().eval(platform::Args{}); });
  steps->addWhen(isOpen<dorvanw::company::SZLACIM>, [] {
    auto form = window<dorvanw::company::SZLACIM>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getTitle(), "Számla címzett adatok karbantartása");
    form->mod(true);
    EXPECT_EQ(trimmed(form->kod->GetData()), "00003");
    form->megn->SetData(Value("HARMADIK SZÜLŐ"));
    form->ok(true);
    form->EndDialog();
  });
  steps->addWhen([] { return !isOpen<dorvanw::company::SZLACIM>(); }, [] { window<SCVAL>()->ok(true); });
  steps->start();
  chosen = chooseAddressee();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->first, "00003");
  EXPECT_EQ(trimmed(Value(chosen->second)), "HARMADIK SZÜLŐ");
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf"),
            std::vector<std::string>{"A|Számla címzett adatok karbantartása"});
  EXPECT_EQ(db::SELECT(), db::SELECT("SZAMLA")) << "the chooser's table stays open";
}

TEST_F(Choosers, AddresseeCodesFillTheFirstGapAfterTheLowest) {
  // The search starts from the lowest code present, not from 1. Codes 1, 2, 4 give 3, the first
  // gap; codes 3, 4 give 5, and the free 1 and 2 below them are passed over.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "00001"}, {{"00001", "00002", "00004"}, "00003"}, {{"00003", "00004"}, "00005"}};
  for (const auto& [codes, expected] : cases) {
    // A directory of its own for each case keeps the fixture's two addressees out of the count.
    // Tables are closed at the end of the turn, before the directory is destroyed.
    apptest::DataDir fresh;
    for (const auto& c : codes) fresh.addressee(c, "X");
    kerno::NYIT(Value(0), "szamla");
    EXPECT_EQ(dorvanw::company::SZLACIM::proposedCode(5), expected);
    db::DBCLOSEALL();
  }
}

TEST_F(Choosers, AddresseeChangesOfNameOrAddressAskFirstAndDeletionWarns) {
  kerno::NYIT(Value(0), "szamla");
  using dorvanw::company::SZLACIM;
  // The form is created but not run, so the test calls its methods directly and needs no queued
  // steps.
  auto form = std::make_shared<SZLACIM>(11, "Számla címzett adatok karbantartása", gui::AppDesktop(), nullptr);
  form->create();
  EXPECT_EQ(trimmed(form->kod->GetData()), "00001") << "the current row is shown";
  EXPECT_FALSE(form->megn->isEnabled());
  form->mod(false);
  EXPECT_TRUE(form->megn->isEnabled());
  form->padosz->SetData(Value("12345678901"));
  form->ok(true);
  EXPECT_TRUE(boxes.shown().empty()) << "a tax number alone asks nothing";
  form->mod(false);
  form->megn->SetData(Value("MÁS NÉV"));
  // Answers are queued before the call that shows the box, because the call waits for one. Here 2
  // declines the change and 1 would accept it.
  boxes.answer(2);
  form->ok(true);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], dorvanw::company::addresseeWarning() + "\r\r\rFolytatja a módosítást?");
  // Declining ends the edit instead of returning to it, and the earlier tax number stays written.
  EXPECT_FALSE(form->fut);
  auto rows = d.rows("szamla");
  EXPECT_EQ(trimmed(rows[0].at("PADOSZ")), "12345678901");
  EXPECT_EQ(trimmed(rows[0].at("SESZOV")), "Kiss Szülő") << "declined: not written";

  // Deletion takes two answers, one for each box it shows in turn; the last box is the plain
  // question checked below.
  boxes.answer(1);
  boxes.answer(1);
  form->torol();
  EXPECT_EQ(boxes.texts().back(), "Törölhető az elem?");
  db::DBCOMMITALL();
  rows = d.rows("szamla");
  EXPECT_TRUE(rows[0].count("SESZOV"));
  db::DBSELECTAREA("SZAMLA");
  db::DBGOTOP();
  EXPECT_EQ(trimmed(db::fieldGetByName("SEKUL")), "00002") << "the deleted one is gone";
  form->destroy();
}

TEST_F(Choosers, ANewAddresseeCopiesTheAddressButNotTheHeaderNoteNorTheTaxNumber) {
  kerno::NYIT(Value(0), "szamla");
  using dorvanw::company::SZLACIM;
  auto form = std::make_shared<SZLACIM>(11, "Számla címzett adatok karbantartása", gui::AppDesktop(), nullptr);
  form->create();
  form->mod(false);
  // Row 00001 first gets a note and a tax number of its own, otherwise blank fields in the new row
  // would prove nothing about copying.
  form->pamegjsz->SetData(Value("Szerződésszám: 2026/117"));
  form->padosz->SetData(Value("12345678901"));
  form->ok(true);
  form->mod(true);
  EXPECT_EQ(trimmed(form->pamegjsz->GetData()), "") << "shown blank while adding";
  EXPECT_EQ(trimmed(form->padosz->GetData()), "");
  form->megn->SetData(Value("ÚJ CÍMZETT"));
  form->ok(true);
  db::DBCOMMITALL();
  const auto rows = d.rows("szamla");
  // The fixture's two addressees plus the new one make three. New records go to the end, so
  // rows[2] is the added row and rows[0] the one it was copied from.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(trimmed(rows[0].at("PAMEGJSZ")), "Szerződésszám: 2026/117");
  EXPECT_EQ(trimmed(rows[2].at("SESZOV")), "ÚJ CÍMZETT");
  EXPECT_EQ(trimmed(rows[2].at("VAROS")), trimmed(rows[0].at("VAROS"))) << "the address is copied";
  EXPECT_EQ(trimmed(rows[2].at("PAMEGJSZ")), "");
  EXPECT_EQ(trimmed(rows[2].at("PADOSZ")), "");
  form->destroy();
}

TEST_F(Choosers, PersonMaintenanceRunsFromItsMenuTextThroughChooserAndForm) {
  persons(3);
  // The task is started below by its menu text, so its procedures must be registered by name
  // before evalText can find them.
  registerPersonProcedures();
  // Add a person.
  steps->addWhen(isOpen<DOLGVAL>, [] { window<DOLGVAL>()->vege(ActionAdd); });
  steps->addWhen(isOpen<DOLGJAV>, [] {
    auto form = window<DOLGJAV>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getTitle(), "Személyi adatok felvítele");
    EXPECT_EQ(trimmed(form->kod->GetData()), "00004");
    form->nev->SetData(Value("UJ EMBER"));
    form->ikod->SetData(Value("001"));
    form->fkod->SetData(Value("1"));
    form->tkod->SetData(Value("1"));
    form->skod->SetData(Value("00002"));
    form->vege(true);
  });
  // Modify it.
  steps->addWhen(isOpen<DOLGVAL>, [] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg);
    db::DBSELECTAREA("ATORZS");
    // DBSETORDER returns the order that was active, which is put back after the seek by code so
    // that the browse goes on in its own order, still on the found record.
    const int order = db::DBSETORDER(3);
    ASSERT_TRUE(db::DBSEEK(Value("00004"))) << "the new person is in the table";
    db::DBSETORDER(order);
    dlg->vege(ActionChoose);
  });
  steps->addWhen(isOpen<DOLGJAV>, [] {
    auto form = window<DOLGJAV>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getTitle(), "Személyi adatok javítása");
    form->skod->SetData(Value("00001"));
    form->nev->SetData(Value("UJ EMBER MODOSITVA"));
    form->vege(true);
  });
  steps->addWhen(isOpen<DOLGVAL>, [this] {
    auto dlg = window<DOLGVAL>();
    ASSERT_TRUE(dlg) << ::testing::PrintToString(boxes.texts());
    dlg->vege(ActionLeave);
  });
  steps->start();
  platform::evalText("e_torzs(1)");
  EXPECT_TRUE(steps->finished());
  const auto rows = d.rows("atorzs");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(trimmed(rows[3].at("KOD")), "00004");
  EXPECT_EQ(trimmed(rows[3].at("NEV")), "UJ EMBER MODOSITVA");
  EXPECT_EQ(trimmed(rows[3].at("SKOD")), "00001");
  // SELECT with an alias gives 0 when no open table has that name.
  EXPECT_EQ(db::SELECT("ATORZS"), 0) << "the task closes its tables";
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf"),
            (std::vector<std::string>{"00004|Személy törzs új ember UJ EMBER",
                                      "00004|Személy törzs mód. UJ EMBER MODOSITVA"}));
}

}  // namespace
