// The goods and services form, moving or deleting a meal group's members, the person list,
// and the person form's picture in the care edition, on small data directories.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/groups/cikkkep.h"
#include "app/groups/csopath.h"
#include "app/persons/dolgjav.h"
#include "app/persons/szurok1.h"
#include "appdata.h"
#include "formcapture.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/nyit.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::CapturedLists;
using apptest::Row;
using apptest::window;
using apptest::ymd;
using platform::Value;

namespace {

// Table fields come back padded to their width; without the blanks a value can be compared with
// plain text.
std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }

// Common ground of the form tests: a data directory, the recorded message boxes and the queue of
// steps. A derived fixture calls this SetUp before its own work and this TearDown after it, so its
// form is created with the public variables set and destroyed while the event loop still runs.
class Members : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    // Public variables outlive a test, so they are set anew each time. One person list test
    // switches pub_graflist on, and the next fixture has to start with text lists again.
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("p_valtozat", Value("QUELM"));
    platform::setPub("pub_graflist", Value(false));
  }
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
  }
  // Commits first, so that the rows read include what a form has just written.
  std::vector<Row> rows(const std::string& table) {
    db::DBCOMMITALL();
    return d.rows(table);
  }
  // Unlike rows, this has no commit of its own. The tests here call rows, through article or
  // persons, before they look for an event.
  std::vector<std::string> events() { return apptest::eventRows(d.data() + "esemeny.dbf"); }
  bool hasEvent(const std::string& row) {
    // Kept in a variable because events() returns a new vector on each call, and begin and end
    // must belong to the same one.
    const auto e = events();
    return std::find(e.begin(), e.end(), row) != e.end();
  }
  // Looks through the texts recorded since the test began and needs the whole text to match,
  // blanks included.
  bool told(const std::string& text) {
    const auto t = boxes.texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
};

// ---------------------------------------------------------------- goods and services

class Articles : public Members {
 protected:
  void SetUp() override {
    Members::SetUp();
    // The list prints SZOV2 and not the code, so an article with VAT code F shows "27 %-os ÁFA".
    // No row is added to cikk here, yet the tests count on 0005 being there once the form exists.
    d.add("afa", {{{"KOD", Value("F")}, {"SZOV", Value("27%")}, {"SZOV2", Value("27 %-os ÁFA")}},
                  {{"KOD", Value("8")}, {"SZOV", Value("5%")}, {"SZOV2", Value("5 %-os ÁFA")}}});
    kerno::NYIT(Value(0), "afa");
    kerno::NYIT(Value(0), "cikk");
    form = std::make_shared<dorvanw::groups::CIKKKEP>();
    form->create();
  }
  void TearDown() override {
    form->destroy();
    Members::TearDown();
  }
  // Sets the four fields that are checked on saving. The second name line is not touched, so a
  // test that wants one sets it separately.
  void fill(const std::string& code, const std::string& name, const std::string& unit, const std::string& vat) {
    form->g_cikksz->SetData(Value(code));
    form->g_ciszov1->SetData(Value(name));
    form->g_cmbjel->SetData(Value(unit));
    form->g_cafasz->SetData(Value(vat));
  }
  // Order 1 has to be chosen first, since the seek is by code and a test may have left the name
  // order active. The seek moves the table behind the form's back; statir then brings the form to
  // the new row.
  void go(const std::string& code) {
    db::DBSELECTAREA("CIKK");
    db::DBSETORDER(1);
    db::DBSEEK(Value(code));
    form->statir();
  }
  // Gives name, unit and VAT code joined by bars, or "" when no row has the code. A row with blank
  // fields would give "||", so a missing article cannot be mistaken for an empty one.
  std::string article(const std::string& code) {
    for (const Row& r : rows("cikk"))
      if (trimmed(r.at("CIKKSZ")) == code)
        return trimmed(r.at("CISZOV1")) + "|" + trimmed(r.at("CMBJEL")) + "|" + trimmed(r.at("CAFASZ"));
    return "";
  }
  std::shared_ptr<dorvanw::groups::CIKKKEP> form;
};

TEST_F(Articles, NewArticlesAreCheckedInOrderAndTheSystemCodesAreReserved) {
  struct Case {
    std::string code, name, unit, vat;
    std::vector<std::string> messages;
  };
  // The cases fix the order of the checks. A blank code brings two messages, first as incomplete
  // and then as reserved. With 0005 the name, unit and VAT code are missing too, but the existing
  // code is reported alone, so that check comes first and ends the round.
  const std::vector<Case> cases{
      {"    ", "Tej", "l", "F", {"Azonosítót végig ki kell tölteni!", "A 0000 - 0013 azonosítók a rendszer számára fentartva!"}},
      {"0000", "Tej", "l", "F", {"A 0000 - 0013 azonosítók a rendszer számára fentartva!"}},
      {"0005", "", "", " ", {"Ez a kód már létezik"}},
      {"0020", "", "l", "F", {"Megnevezés kitöltése kötelező!"}},
      {"0020", "Tej", " ", "F", {"Mmennyiségi egység kitöltése kötelező!"}},
      {"0020", "Tej", "l", " ", {"ÁFA kód kitöltése kötelező!"}},
      {"0020", "Tej", "l", "Z", {"Ismeretlen ÁFA kód!"}},
  };
  for (const Case& c : cases) {
    form->cikkkarb(dorvanw::groups::ArticleNew);
    fill(c.code, c.name, c.unit, c.vat);
    // The boxes pile up over the loop, so the count before saving marks where this case's messages
    // begin. After the first case's two messages, the second case reads from index 2.
    const std::size_t before = boxes.texts().size();
    form->rendben(true);
    const auto texts = boxes.texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()), c.messages)
        << "code " << c.code;
    EXPECT_TRUE(form->g_cikksz->isEnabled()) << "the new state stays";
    // Leaves the new state without saving, so that the next case starts from the browse.
    form->rendben(false);
  }
  EXPECT_EQ(article("0020"), "");

  form->cikkkarb(dorvanw::groups::ArticleNew);
  // Read before fill puts its own value into the unit field.
  EXPECT_EQ(trimmed(form->g_cmbjel->GetData()), "hó") << "a new article starts with the unit";
  fill("0020", "Tej", "hó", "F");
  form->rendben(true);
  EXPECT_EQ(article("0020"), "Tej|hó|F");
  EXPECT_TRUE(hasEvent("|Áru / szolgáltatás felvitel (0020)"));
  EXPECT_FALSE(form->g_cikksz->isEnabled()) << "back in the browse";
}

TEST_F(Articles, SystemRowsMayBeCorrectedButNotDeletedAndADeletedCodeComesBack) {
  go("0005");
  form->cikkkarb(dorvanw::groups::ArticleChange);
  EXPECT_FALSE(form->g_cikksz->isEnabled()) << "a code is never changed";
  form->g_ciszov1->SetData(Value("Ebédszállítás díja"));
  form->rendben(true);
  // Only the name was typed in; the unit alkal and VAT code F come from the row itself and must
  // survive the correction.
  EXPECT_EQ(article("0005"), "Ebédszállítás díja|alkal|F");
  EXPECT_TRUE(hasEvent("|Áru / szolgáltatás módosítás (0005)"));

  form->cikkkarb(dorvanw::groups::ArticleDelete);
  // The button's caption shows the state of the form: &Töröl while a deletion waits for approval,
  // &Rendben otherwise. After the refusal it must have changed back.
  EXPECT_EQ(form->p_igen->GetCaption(), "&Töröl");
  form->rendben(true);
  EXPECT_TRUE(told("A 0000 - 0013 kódok a rendszer számára fentartva! NEM törölhető"));
  EXPECT_EQ(form->p_igen->GetCaption(), "&Rendben");
  EXPECT_NE(article("0005"), "");

  // 0030 lies outside the reserved range, so the same steps that were refused for 0005 go through
  // here.
  form->cikkkarb(dorvanw::groups::ArticleNew);
  fill("0030", "Kenyér", "db", "8");
  form->rendben(true);
  go("0030");
  form->cikkkarb(dorvanw::groups::ArticleDelete);
  form->rendben(true);
  EXPECT_EQ(article("0030"), "");
  EXPECT_TRUE(hasEvent("|Cikk törlés (0030)"));
  form->cikkkarb(dorvanw::groups::ArticleNew);
  fill("0030", "Kenyér", "db", "8");
  form->rendben(true);
  EXPECT_EQ(article("0030"), "Kenyér|db|8") << "a deleted code is accepted again";
}

TEST_F(Articles, TheListFollowsTheBrowsesOrderAndPrintsFurtherNameLinesOnlyWhenFilled) {
  CapturedLists lists;
  form->cikkkarb(dorvanw::groups::ArticleNew);
  fill("0021", "Alma", "kg", "F");
  form->g_ciszov2->SetData(Value("jonatán"));
  form->rendben(true);
  db::DBSELECTAREA("CIKK");
  // Order 2 is the name order. cikklist takes over the order it finds, in its heading as well as
  // in the sequence of the rows.
  db::DBSETORDER(2);
  form->cikklist();
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& l = lists.lists[0];
  EXPECT_TRUE(lists.has(platform::PADC("Áru / szolgáltatás lista - megnevezés sorrendben", 78)));
  const auto alma = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("0021 ", 0) == 0; });
  ASSERT_NE(alma, l.end());
  // The code is followed by the name padded to 50, the VAT text and the unit padded to 5.
  EXPECT_EQ(*alma, "0021 " + platform::PADR("Alma", 50) + " 27 %-os ÁFA kg   ");
  EXPECT_EQ(*(alma + 1), "      " + platform::PADR("jonatán", 50));
  // Finds the first line that starts with a digit and has a blank after four characters, which is
  // the first article line. In code order a system row such as 0005 would stand there instead of
  // 0021.
  const auto first = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.size() > 5 && s[4] == ' ' && std::isdigit(static_cast<unsigned char>(s[0])); });
  EXPECT_EQ(first, alma) << "name order: Alma first";
}

// ---------------------------------------------------------------- moving and deleting members

class GroupMove : public Members {
 protected:
  // The members of 003 cover the cases: ALFA is plain, BÉTA has a day record and GAMMA is already
  // marked as deleted. 001 has no members and serves as the empty group, 007 as the target.
  void SetUp() override {
    Members::SetUp();
    d.group("001", "Napközi");
    d.group("003", "Menza");
    d.group("007", "Óvoda");
    d.person("00001", "ALFA", "003");
    d.person("00002", "BÉTA", "003");
    d.person("00003", "GAMMA", "003", {{"TOROLT", Value("*")}});
    d.person("00004", "DELTA", "007");
    d.dayRecord("00002", ymd(2024, 3, 4), {"M1"}, {400});
  }
  // Moves the group table without telling the form, so stabil or celstabil has to follow,
  // depending on which of the two choices is open.
  static void onGroup(const std::string& code) {
    db::DBSELECTAREA("IGENYLO");
    db::DBSEEK(Value(code));
  }
  // Gives name, group code and deletion mark in table order; a marked person reads like "GAMMA
  // 007*".
  std::vector<std::string> persons() {
    std::vector<std::string> out;
    for (const Row& r : rows("atorzs"))
      out.push_back(trimmed(r.at("NEV")) + " " + trimmed(r.at("IKOD")) + trimmed(r.at("TOROLT")));
    return out;
  }
};

TEST_F(GroupMove, EveryMemberMovesMarkedOnesTooAndTheSourceIsEmptyAfterwards) {
  // The step is queued before ATHELY is called, because ATHELY comes back only after the form has
  // closed. The step works the open form and ends it with EndDialog.
  steps->add([&] {
    auto form = window<dorvanw::groups::CSOPATH>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getTitle(), "Étkezőcsoportok áthelyezése");
    EXPECT_EQ(form->pbHelp->mutat, "csopath");
    onGroup("001");
    form->stabil();
    EXPECT_EQ(form->s_most->caption(), "* Nincs kit áthelyezni *");
    EXPECT_EQ(form->dolg->GetItem(Value(1)).textOr(), "... Üres");
    form->inpval();
    EXPECT_FALSE(form->celbroz->isVisible()) << "an empty group is not moved";
    onGroup("003");
    form->stabil();
    // A member line is a two-character mark, "* " for a person marked as deleted, and the name
    // padded to 30: ALFA takes 26 blanks, GAMMA 25.
    EXPECT_EQ(form->etmb, (std::vector<std::string>{"  ALFA" + std::string(26, ' '), "  BÉTA" + std::string(26, ' '),
                                                    "* GAMMA" + std::string(25, ' ')}));
    EXPECT_EQ(form->s_most->caption(), "Menza");
    form->inpval();
    onGroup("003");
    form->celstabil();
    EXPECT_EQ(form->s_cel->caption(), " ***  azonos a két csoprt ***");
    form->ok(true);  // the source itself: nothing asked
    onGroup("007");
    form->celstabil();
    EXPECT_EQ(form->s_cel->caption(), "Óvoda");
    // The answer must be waiting before ok asks. The earlier ok on the source itself had none, and
    // the check after ATHELY allows for this one question alone.
    boxes.answer(1);
    form->ok(true);
    EXPECT_FALSE(form->celbroz->isVisible()) << "back in the source choice";
    onGroup("003");
    form->stabil();
    EXPECT_EQ(form->dolg->GetItem(Value(1)).textOr(), "... Üres");
    form->EndDialog();
  });
  steps->start();
  dorvanw::groups::ATHELY(1);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Indulhat az áthelyezés?"});
  // GAMMA moves with the mark intact, and DELTA, who was in 007 already, is unchanged.
  EXPECT_EQ(persons(), (std::vector<std::string>{"ALFA 007", "BÉTA 007", "GAMMA 007*", "DELTA 007"}));
  EXPECT_TRUE(hasEvent("A|Csoportos áthelyezés 003->007"));
  // The emptied group stays in the table; the move takes its members and not the group.
  EXPECT_EQ(rows("igenylo").size(), 3u);
}

TEST_F(GroupMove, DeleteRemovesPersonsWithoutOrdersMarksTheOthersAndPacksAfterwards) {
  steps->add([&] {
    auto form = window<dorvanw::groups::CSOPATH>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->pbHelp->mutat, "csopdel");
    onGroup("003");
    form->stabil();
    // In the delete form inpval asks at once, with no target to choose, so the answer is set
    // before it.
    boxes.answer(1);
    form->inpval();
    // ALFA and GAMMA have no day record and disappear. BÉTA has one, so the person stays in the
    // group and gets the mark.
    EXPECT_EQ(form->etmb, std::vector<std::string>{"* BÉTA" + std::string(26, ' ')});
    form->EndDialog();
  });
  steps->start();
  dorvanw::groups::ATHELY(2);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Valóban ezt az étkezőcsoportot akarja TÖRÖLNI?"});
  EXPECT_EQ(persons(), (std::vector<std::string>{"BÉTA 003*", "DELTA 007"})) << "packed: the deleted are gone";
  EXPECT_TRUE(hasEvent("A|Csoport törlése 003"));
}

// ---------------------------------------------------------------- person list

class PersonList : public Members {
 protected:
  void SetUp() override {
    Members::SetUp();
    d.site("01", "Fő utca");
    d.site("02", "Kert utca");
    d.group("001", "Napközi", "01");
    d.group("002", "Óvoda", "02");
    d.feeType("1", "Teljes árú");
    d.paymentMode("1", "Készpénz", 0);
    d.addressee("00001", "Kiss Szülő", "1111", "Budapest", "Fő utca 1.");
    const Row extra{{"FKOD", Value("1")}, {"TKOD", Value("1")}, {"SKOD", Value("00001")}};
    // 00003 is added before 00002 although both have the same name, which lets a test see that
    // equal names keep table order. Further down, 00004 is marked as deleted and 00005 points to
    // group 009, which does not exist.
    d.person("00003", "KISS ANNA", "001", extra);
    d.person("00001", "NAGY BÉLA", "002", extra);
    d.person("00002", "KISS ANNA", "002", extra);
    d.person("00004", "TÖRÖLT TIBOR", "001", {{"TOROLT", Value("*")}});
    d.person("00005", "CSOPORT NÉLKÜL", "009");
    work = dorvanw::persons::openPersonListTables();
    dlg = std::make_shared<dorvanw::persons::SZUROK1>();
    // The dialog gets the name of the work table before create; the tables themselves were opened
    // by the call above.
    dlg->workFile = work;
    dlg->create();
  }
  void TearDown() override {
    dlg->destroy();
    Members::TearDown();
  }
  // The person lines of the one text list made.
  std::vector<std::string> personLines() {
    std::vector<std::string> out;
    if (lists.lists.empty()) return out;
    // Reads the latest list. A person line starts with two blanks and the code, and the codes here
    // begin with 0; the detail lines are indented by four and drop out.
    for (const auto& l : lists.lists.back())
      if (l.rfind("  0", 0) == 0) out.push_back(l);
    return out;
  }
  CapturedLists lists;
  std::string work;
  std::shared_ptr<dorvanw::persons::SZUROK1> dlg;
};

TEST_F(PersonList, RangesAndOrdersPickAndSortTheLivingPersons) {
  EXPECT_EQ(dlg->getTitle(), "Személyi adtok litája");
  dlg->melo();
  EXPECT_EQ(personLines(), (std::vector<std::string>{"  00005   " + platform::PADR("CSOPORT NÉLKÜL", 30),
                                                     "  00003   " + platform::PADR("KISS ANNA", 30),
                                                     "  00002   " + platform::PADR("KISS ANNA", 30),
                                                     "  00001   " + platform::PADR("NAGY BÉLA", 30)}))
      << "the preset ranges take everyone living, a person without a group too; equal names in table order";
  const auto& first = lists.lists.back();
  EXPECT_NE(std::find(first.begin(), first.end(), platform::PADC("Adatok sorrendje: Név", 78)), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(),
                      "    <C+>Készpénz        Teljes árú      Kiss Szülő 1111 Budapest Fő utca 1.<C->"),
            first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "    <C+>Telep: Fő utca Csoport: Napközi<C->"), first.end());

  dlg->teleptol->SetData(Value("02"));
  // r2 selects the code order. r1, the name order used so far, is switched off explicitly.
  dlg->r2->SetData(Value(true));
  dlg->r1->SetData(Value(false));
  dlg->melo();
  // Site 02 belongs to group 002, which leaves 00001 and 00002. 00003 is in site 01, and 00005 has
  // no group and so no site to compare.
  EXPECT_EQ(personLines(), (std::vector<std::string>{"  00001   " + platform::PADR("NAGY BÉLA", 30),
                                                     "  00002   " + platform::PADR("KISS ANNA", 30)}))
      << "the site of the person's group is tested; code order";
  EXPECT_EQ(db::ALIAS(), "ATORZS") << "the persons selected again";
  db::DBSELECTAREA("WORK");
  // Rows left behind would turn up again in the next list, as the same work table serves every
  // call of melo.
  EXPECT_EQ(db::LASTREC(), 0) << "the work table is emptied after each list";

  // From 03 to 01 is an empty range that no site can meet. The dialog must say so, print nothing
  // and stay usable.
  dlg->teleptol->SetData(Value("03"));
  dlg->telepig->SetData(Value("01"));
  dlg->melo();
  EXPECT_EQ(boxes.texts().back(), " A megadott szempontoknak egy tétel sem felel meg! ");
  EXPECT_EQ(lists.lists.size(), 2u) << "nothing printed";
  EXPECT_TRUE(dlg->isEnabled());
}

TEST_F(PersonList, GroupedOrdersStartANewPageForEverySiteAndGroup) {
  dlg->r3->SetData(Value(true));
  dlg->r1->SetData(Value(false));
  // With a lower limit set, 00005 drops out for want of a site. 00003 in group 001 and the two
  // persons in 002 remain, which makes two groups.
  dlg->teleptol->SetData(Value("01"));
  dlg->melo();
  const auto& text = lists.lists.back();
  const long pages =
      std::count_if(text.begin(), text.end(), [](const std::string& l) { return l.rfind("<FF>", 0) == 0; });
  EXPECT_EQ(pages, 1) << "two groups: one page break";
  EXPECT_NE(std::find(text.begin(), text.end(), "Telep: Kert utca Csoport: Óvoda"), text.end());

  platform::setPub("pub_graflist", Value(true));
  platform::setPub("pub_temput", Value(d.base()));
  // Filled inside the step and checked after melo, when the preview is already closed, so the
  // values are copied out.
  int pageCount = 0;
  std::vector<std::string> firstPage;
  steps->add([&] {
    auto found = harness::findWindows([](const gui::Window& w) { return w.isDerivedFrom("VygPreview"); });
    ASSERT_FALSE(found.empty());
    auto view = std::dynamic_pointer_cast<kerno::VygPreview>(found.front());
    pageCount = view->maxoldal;
    firstPage = view->szulo.lock()->shown;
    // Esc closes the preview; melo does not return before that.
    harness::postKey(gui::key::Esc);
  });
  steps->start();
  dlg->melo();
  EXPECT_EQ(pageCount, 2);
  // A drawn text is a command line that starts with SZOV and has the text from its 15th character
  // on. The whole remainder has to match, so a part of a longer text does not count.
  auto drawn = [&](const std::string& t) {
    return std::any_of(firstPage.begin(), firstPage.end(),
                       [&](const std::string& l) { return l.rfind("SZOV", 0) == 0 && platform::SUBSTR(l, 15) == t; });
  };
  EXPECT_TRUE(drawn("Telep:  Fő utca     Csoport: Napközi"));
  EXPECT_TRUE(drawn("Telep: 01 - 99   Csoport:     - 999  Azonosító:       - 99999"));
  EXPECT_TRUE(drawn("00003"));
  EXPECT_FALSE(drawn("00001")) << "the other group is on the second page";
}

// ---------------------------------------------------------------- the person form

TEST(PersonFormPicture, PictureOfThePersonFormInTheCareEdition) {
  // This test has no fixture, so it sets up the application, the data directory and the public
  // variables itself.
  harness::ensureApplication();
  apptest::DataDir d;
  apptest::Boxes boxes;
  platform::setPub("hlp_Key", Value(false));
  platform::setPub("p_valtozat", Value("RORO "));
  platform::setPub("pub_tkod", Value("1"));
  d.feeType("1", "Teljes árú");
  d.group("001", "Napközi");
  d.addressee("00001", "Kiss Szülő");
  d.delivery("0", "nem kér kiszállítást", 0);
  d.delivery("1", "Teljesárú", 90);
  d.person("00001", "KISS ANNA", "001",
           {{"FKOD", Value("1")}, {"TKOD", Value("1")}, {"SKOD", Value("00001")}, {"KISZALL", Value("1")},
            {"BIZKE", Value(1)}, {"BIZEBED", Value(1)}, {"GONDOZAS", Value(true)}});
  dorvanw::persons::PersonTask task;
  // The form is made directly here, so the test opens the tables and fills in the task that the
  // form is given.
  for (const char* t : {"igenylo", "ment_ink", "atorzs", "inka", "igtorzs", "archivt", "szamla", "fizmod", "terites"})
    kerno::NYIT(Value(0), t);
  task.bizktmb = dorvanw::persons::discountChoices();
  task.ebedtmb = dorvanw::persons::deliveryChoices();
  // The person's row has to be current before the form is created, and mszsz carries the same
  // code.
  db::DBSELECTAREA("ATORZS");
  db::DBSETORDER(3);
  db::DBSEEK(Value("00001"));
  task.mszsz = "00001";
  auto form = std::make_shared<dorvanw::persons::DOLGJAV>(task, gui::AppDesktop(), nullptr);
  form->mod = dorvanw::persons::ModeModify;
  form->create();
  form->Show();
  harness::runUntilIdle(100);
  EXPECT_TRUE(form->bizke->isVisible()) << "the care edition shows the discounts and the delivery";
  EXPECT_TRUE(form->gondozas->isVisible());
  apptest::shot(*form, "person_form_roro");
  form->destroy();
  harness::runUntilIdle(50);
  // Destroyed and let go, the form's fields go with it.
  const std::weak_ptr<vexa2::kvSLE> field = form->ikod;
  // The weak pointer does not keep the field alive. Should the form and its fields still hold each
  // other after destroy, the field would outlive this reset and the check below would fail.
  form.reset();
  EXPECT_TRUE(field.expired());
}

}  // namespace
