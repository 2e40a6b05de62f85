// F1 code lookups of entry fields and the sibling program's tables.
#include <gtest/gtest.h>

#include "app/common/codelookup.h"
#include "appdata.h"
#include "personpick.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "proclib/browse/dbfhelp.h"
#include "proclib/table/nyit.h"
#include "proclib/table/progend.h"

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using dorvanw::F1KOD;

namespace {

// Pick lists are answered by a stub instead of a window: it records each request and returns the
// row number set in answer. Persons are the exception, as they go through the real chooser and
// need queued steps.
class CodeLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::harness::ensureApplication();
    d.site("01", "Fő utca", "1111", "Budapest", "Fő utca 1.");
    d.site("02", "Kert utca", "6720", "Szeged", "Kert u. 2.");
    d.group("001", "Napközi", "01");
    d.group("002", "Óvoda", "02");
    d.add("cikk", {{{"CIKKSZ", Value("C1")}, {"CISZOV1", Value("Tej")}}});
    d.person("00001", "Kiss Anna", "001");
    d.person("00002", "Nagy Béla", "001");
    // The lookup tables are opened up front, before any F1KOD call. The afa table gets no rows
    // here; it serves as the caller's work area, which a lookup must select again.
    for (const char* t : {"telep", "igenylo", "cikk", "afa", "atorzs"}) kerno::NYIT(Value(0), t);
    platform::setPub("hlp_Key", Value(false));
    form = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{400, 200});
    form->create();
    field = entry();
    name = std::make_shared<vexa2::kvStatic>(form->drawingArea(), nullptr, gui::Point{150, 100}, gui::Size{200, 20});
    name->create();
    address = std::make_shared<vexa2::kvStatic>(form->drawingArea(), nullptr, gui::Point{150, 70}, gui::Size{200, 20});
    address->create();
    // The stub captures this fixture, so it may not outlive it; the chooser it replaces is kept
    // and put back in TearDown.
    previous = kerno::setPickChooser([this](const kerno::PickRequest& r) {
      requests.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    kerno::setPickChooser(previous);
    form->destroy();
  }
  // The entry field reads and writes through a block: called with an argument it stores the value,
  // without one it returns it. The value is shared with links, so a test can change it behind the
  // field; links[0] belongs to field, the first one made.
  std::shared_ptr<vexa2::kvSLE> entry() {
    auto values = std::make_shared<Value>(std::string());
    links.push_back(values);
    auto f = std::make_shared<vexa2::kvSLE>(form->drawingArea(), nullptr, gui::Point{10, 100}, gui::Size{100, 20});
    f->dataLink = Value::block([values](const Args& a) {
      if (a.count() > 0) *values = a[0];
      return *values;
    });
    f->create();
    // SetData() without an argument loads the control from its linked value.
    f->SetData();
    return f;
  }
  static std::string text(const Value& v) { return platform::TRIM(v.textOr()); }

  apptest::DataDir d;
  std::shared_ptr<vexa2::kvDialog> form;
  std::shared_ptr<vexa2::kvSLE> field;
  std::shared_ptr<vexa2::kvStatic> name, address;
  std::vector<std::shared_ptr<Value>> links;
  std::vector<kerno::PickRequest> requests;
  // The row the stub picks, counted from 1; 0 stands for leaving the list without a choice.
  int answer = 0;
  kerno::PickChooser previous;
};

TEST_F(CodeLookup, F1PicksASiteWritesItsCodeAndShowsNameAndAddress) {
  field->SetData(Value("01"));
  answer = 2;
  // The AFA area is made current so that the later check can tell whether the lookup returned to
  // it after working in the site table.
  const int caller = db::SELECT("AFA");
  db::DBSELECTAREA(caller);
  F1KOD(gui::key::F1, field, "telep", name, address, 1, form);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Telephelyek");
  EXPECT_EQ(requests[0].preselect, 1) << "the field's code is preselected";
  EXPECT_EQ(requests[0].rows.size(), 2u);
  EXPECT_EQ(text(field->GetData()), "02");
  EXPECT_EQ(name->caption(), "Kert utca");
  EXPECT_EQ(address->caption(), "6720 Szeged Kert u. 2.");
  EXPECT_EQ(db::SELECT(), caller);
  EXPECT_FALSE(platform::pub<bool>("hlp_Key"));

  // Another key: the name and address follow the code typed; an unknown one empties them.
  field->SetData(Value("01"));
  // Any key other than F1 opens no list and refreshes the two texts from the code in the field,
  // which is why the request count stays at 1 to the end.
  F1KOD('x', field, "telep", name, address, 1, form);
  EXPECT_EQ(name->caption(), "Fő utca");
  EXPECT_EQ(address->caption(), "1111 Budapest Fő utca 1.");
  field->SetData(Value("09"));
  F1KOD('x', field, "telep", name, address, 1, form);
  EXPECT_EQ(name->caption(), "");
  EXPECT_EQ(address->caption(), "");
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(CodeLookup, GroupListStartsWithoutAChoiceAndLeavingItKeepsTheField) {
  field->SetData(Value("002"));
  answer = 0;
  F1KOD(gui::key::F1, field, "igenylo", name);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Étkezőcsoportok");
  // For groups the list opens without a preselected row even though the field holds 002, while the
  // site list above preselects the field's code.
  EXPECT_EQ(requests[0].preselect, 0);
  EXPECT_EQ(text(field->GetData()), "002");
  answer = 1;
  F1KOD(gui::key::F1, field, "igenylo", name);
  EXPECT_EQ(text(field->GetData()), "001");
  EXPECT_EQ(name->caption(), "Napközi");
}

TEST_F(CodeLookup, PersonsComeFromTheChooserAndArticlesFillTheCorrectionText) {
  auto steps = apptest::Steps::make(true);
  // The person steps are queued before F1KOD, which blocks while the chooser is open. An empty
  // code means leaving the chooser, and the field then keeps 00001.
  apptest::pickPerson(*steps, "00002");
  steps->start();
  F1KOD(gui::key::F1, field, "atorzs", name);
  EXPECT_EQ(text(field->GetData()), "00002");
  EXPECT_EQ(name->caption(), "Nagy Béla");
  field->SetData(Value("00001"));
  apptest::pickPerson(*steps, "");
  steps->start();
  F1KOD(gui::key::F1, field, "atorzs", name);
  steps->release();
  EXPECT_EQ(text(field->GetData()), "00001") << "no choice: nothing written";
  EXPECT_TRUE(requests.empty()) << "persons are not offered in a pick list";

  auto article = entry();
  auto description = entry();
  article->SetData(Value("C1"));
  // In this form the third target is an entry field, not a caption, and receives the correction
  // text built around the article's name. An unknown code such as C9 leaves the name out but keeps
  // the frame, "* - korrekció* ".
  F1KOD('x', article, "cikk", name, description, 2, form, article);
  EXPECT_EQ(name->caption(), "Tej");
  EXPECT_EQ(description->GetData().textOr(), "*Tej - korrekció* ");
  article->SetData(Value("C9"));
  F1KOD('x', article, "cikk", name, description, 2, form, article);
  EXPECT_EQ(description->GetData().textOr(), "* - korrekció* ");
}

TEST_F(CodeLookup, NothingHappensWhileALookupRunsAndNoCodeBreaksTheRefresh) {
  platform::setPub("hlp_Key", Value(true));
  name->setCaption("régi");
  // With hlp_Key set the call reports the key as handled and returns before touching anything, so
  // a lookup cannot start inside another.
  EXPECT_TRUE(F1KOD(gui::key::F1, field, "telep", name).logicalOr(false));
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(name->caption(), "régi");
  platform::setPub("hlp_Key", Value(false));

  // A field holding no text (a number, nothing) finds no name instead of failing.
  for (const Value& v : {Value(), Value(12)}) {
    *links[0] = v;
    // The value is changed through the link and then loaded, which gets a number or nothing into
    // the field as its data.
    field->SetData();
    EXPECT_NO_THROW(F1KOD('x', field, "telep", name));
    EXPECT_EQ(name->caption(), "");
  }
}

TEST(SiblingTables, OpenedFromTheSiblingsDirectoryOnlyForItsTablesAndPubUtKept) {
  // The directory made last becomes the current one, so the sibling's is created first and its
  // path saved; pub_ut then names the directory of own.
  apptest::DataDir sibling;
  sibling.group("777", "Testvér csoport", "01");
  const std::string siblingDir = sibling.data();
  apptest::DataDir own;
  own.group("001", "Saját", "01");
  const std::string ut = platform::pub<std::string>("pub_ut");

  platform::setPub("pub_gulardut", Value(ut));
  dorvanw::NYIT_EXTRA(Value(0), "igenylo");
  EXPECT_EQ(platform::TRIM(db::fieldGetByName("KOD").text()), "001") << "the same directory: plain NYIT";
  db::DBCLOSEALL();

  // The path is passed without its closing separator, although data() returns it with one, so the
  // opening must cope with a directory name written that way.
  platform::setPub("pub_gulardut", Value(siblingDir.substr(0, siblingDir.size() - 1)));
  dorvanw::NYIT_EXTRA(Value(0), "igenylo");
  EXPECT_EQ(platform::TRIM(db::fieldGetByName("KOD").text()), "777");
  EXPECT_EQ(platform::pub<std::string>("pub_ut"), ut);
  // The sibling's igenylo is still open, so the program's own table is opened beside it under the
  // alias OWN. Reading 001 shows that NYIT went back to the own directory.
  kerno::NYIT(Value(0), "igenylo", false, std::string("OWN"));
  EXPECT_EQ(platform::TRIM(db::fieldGetByName("KOD").text()), "001");
  db::DBCLOSEALL();

  // A table missing over there ends the program, and pub_ut is still the data directory.
  apptest::Boxes boxes;
  apptest::TempDir empty;
  platform::setPub("pub_gulardut", Value(empty.path()));
  EXPECT_THROW(dorvanw::NYIT_EXTRA(Value(0), "telep"), kerno::ProgramEnd);
  EXPECT_EQ(platform::pub<std::string>("pub_ut"), ut);
  // Left set, this public would send later tests' sibling tables to a directory that no longer
  // exists.
  platform::setPub("pub_gulardut", Value(std::string()));
}

}  // namespace
