// The lookup lists: DBFHELP per kind of condition, always giving the caller's work area
// back (selected area, order, record, filter, scope), the lookup dialog driven from the
// outside, TOMBHELP, and the pick list the older callers use.

#include <gtest/gtest.h>

#include "classlib/statics/kvstatic.h"
#include "kernotest.h"
#include "modalsteps.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "proclib/browse/abr.h"
#include "proclib/browse/dbfhelp.h"
#include "proclib/browse/dbr.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;
using platform::Value;

namespace {

// What the caller had in the lookup's area.
struct AreaState {
  // The area selected when the snapshot starts, which is not necessarily TELEP; the other members
  // describe TELEP itself.
  int selected = 0, order = 0;
  long recno = 0;
  std::string filter;
  Value top, bottom;
  // Scope bounds are compared as text with "-" standing in for a missing one, so two unset bounds
  // match while an unset and a set one differ.
  bool operator==(const AreaState& o) const {
    return selected == o.selected && order == o.order && recno == o.recno && filter == o.filter &&
           top.textOr("-") == o.top.textOr("-") && bottom.textOr("-") == o.bottom.textOr("-");
  }
};

// Takes a snapshot to compare before and after a lookup. The selected area has to be read before
// the guard moves to TELEP, or a lookup that leaves the wrong area selected would go unnoticed.
AreaState stateOf() {
  AreaState s;
  s.selected = db::SELECT();
  db::AreaSelect in("TELEP");
  s.order = db::INDEXORD();
  s.recno = db::RECNO();
  s.filter = db::DBFILTER();
  s.top = db::DBSCOPE(db::scope::Top);
  s.bottom = db::DBSCOPE(db::scope::Bottom);
  return s;
}

Value array(std::initializer_list<Value> items) { return Value::array(items); }

// Opens the same table in two areas: TELEP, which the lookup works on, with an order, filter and
// record of its own, and OTHER, which stays selected. The installed chooser records each request
// and replies with `answer`, so no dialog opens; a test that wants the real dialog clears the
// chooser first.
class DbfHelp : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    gui::harness::ensureApplication();
    gui::REMOVEEVENT({});
    // The records are stored in neither code nor name order, so a list in the right order must
    // have come through an index. By code they run 100, 123, 124, 200, 300; by name 100, 123, 124,
    // 200, 300 as well, from Fő utca to Rét.
    makeTable(dir.path() + "telep.dbf", {{"KOD", 'C', 3, 0}, {"NEV", 'C', 15, 0}},
              {{Value("300"), Value("Rét")},
               {Value("123"), Value("Kert utca")},
               {Value("100"), Value("Fő utca")},
               {Value("124"), Value("Liget")},
               {Value("200"), Value("Piac tér")}});
    db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, dir.path() + "telep.dbf", "TELEP", true));
    db::DBCREATEINDEX(dir.path() + "telep1.ntx", "KOD");
    db::DBCREATEINDEX(dir.path() + "telep2.ntx", "NEV");
    // The list is cleared and filled again so that the order numbers are certain: 1 is by code, 2
    // is by name. The scope case that names order 2 depends on it.
    db::ORDLISTCLEAR();
    db::ORDLISTADD(dir.path() + "telep1.ntx");
    db::ORDLISTADD(dir.path() + "telep2.ntx");
    db::DBSETORDER(1);
    // Hides 300 from the caller. Whether 300 turns up in a list therefore tells if the caller's
    // filter was kept or replaced.
    db::DBSETFILTER(Value(), "KOD <> '300'");
    // Record 4 is code 124, neither first nor last in any order, so a lookup that forgets to go
    // back to it is noticed.
    db::DBGOTO(4);
    db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, dir.path() + "telep.dbf", "OTHER", true));
    platform::setPub("pub_hlpKey", Value(false));
    label = std::make_shared<vexa2::kvStatic>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{100, 20});
    // The handler captures the fixture, so the one it replaces is kept and put back in TearDown
    // before the fixture goes away.
    previous = kerno::setPickChooser([this](const kerno::PickRequest& r) {
      requests.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    kerno::setPickChooser(previous);
    // The loop runs over its own copy of the child list, because destroying a window may change
    // the desktop's list.
    for (auto children = gui::AppDesktop()->childList(); auto& w : children) w->destroy();
    gui::harness::runUntilIdle();
    gui::REMOVEEVENT({});
    KernoTest::TearDown();
  }
  static std::vector<std::string> codes(const kerno::PickRequest& r) {
    std::vector<std::string> out;
    for (const auto& row : r.rows) out.push_back(row.first);
    return out;
  }

  std::vector<kerno::PickRequest> requests;
  // The 1-based row the chooser picks; 0 cancels.
  int answer = 0;
  kerno::PickChooser previous;
  std::shared_ptr<vexa2::kvStatic> label;
};

// The condition's form decides how rows are selected: a text is evaluated per record on top of the
// caller's filter, a one-element array replaces that filter, and a longer array gives the scope's
// top, bottom and, optionally, the order. For {"K", "P", 2} the names from Kert utca to Piac tér
// fall inside, since "P" as the bottom still takes in names beginning with it.
TEST_F(DbfHelp, EachKindOfConditionListsItsRowsAndGivesTheAreaBack) {
  struct Case {
    const char* what;
    Value condition;
    std::vector<std::string> listed;
    int answer;
    std::string code;  // "" the current value came back
  };
  const Case cases[] = {
      {"no condition: the caller's filter", Value(), {"100", "123", "124", "200"}, 4, "200"},
      {"a text that is no logical", Value("'abc'"), {"100", "123", "124", "200"}, 0, ""},
      {"an empty filter text lifts the caller's", array({""}), {"100", "123", "124", "200", "300"}, 5, "300"},
      {"a filter text", array({"KOD > '123'"}), {"124", "200", "300"}, 1, "124"},
      {"a scope in the current order", array({"12", "200"}), {"123", "124", "200"}, 2, "124"},
      {"a scope in another order", array({"K", "P", 2}), {"123", "124", "200"}, 3, "200"},
      {"a per-record condition", Value("KOD <> '124'"), {"100", "123", "200"}, 1, "100"},
  };
  // One snapshot serves all cases, so a change left behind by one case also fails those after it.
  const AreaState before = stateOf();
  for (const Case& c : cases) {
    requests.clear();
    answer = c.answer;
    label->setCaption("-");
    // The current value "12" is no complete code. It comes back unchanged on a cancel, which tells
    // a cancel apart from a choice.
    const Value got = kerno::DBFHELP("telep", "kod", "nev", std::nullopt, Value("12"), label, c.condition);
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(codes(requests[0]), c.listed) << c.what;
    EXPECT_EQ(got.textOr(), c.code.empty() ? "12" : c.code) << c.what;
    if (c.code.empty()) EXPECT_EQ(label->caption(), "-") << c.what << ": the label is not touched";
    else EXPECT_NE(label->caption(), "-") << c.what;
    EXPECT_TRUE(stateOf() == before) << c.what;
    EXPECT_FALSE(platform::pub<bool>("pub_hlpKey")) << c.what;
  }
  EXPECT_TRUE(boxes->shown.empty());
  // "12" preselects the first code beginning with it.
  requests.clear();
  // The chooser still holds the answer of the last case; here just the request matters, and the
  // call goes without a label.
  kerno::DBFHELP("telep", "kod", "nev", std::nullopt, Value("12"), nullptr, Value(".t."));
  EXPECT_EQ(requests.at(0).preselect, 2) << "100, 123, ...: 123 is the first beginning with 12";
}

// Runs the empty result through a per-record text, a filter text and a scope, which have to end
// the same way.
TEST_F(DbfHelp, NothingToChooseTellsSoReturnsBlanksAndGivesTheAreaBack) {
  const AreaState before = stateOf();
  for (const Value& condition : {Value("KOD = 'x'"), array({"KOD = 'x'"}), array({"9", "9"})}) {
    label->setCaption("-");
    const Value got = kerno::DBFHELP("telep", "kod", "nev", std::nullopt, Value("12"), label, condition);
    // The blanks are as long as the fields: 3 for KOD here, 15 for NEV in the label below.
    EXPECT_EQ(got.textOr(), "   ");
    EXPECT_EQ(label->caption(), std::string(15, ' '));
    EXPECT_TRUE(stateOf() == before);
    EXPECT_FALSE(platform::pub<bool>("pub_hlpKey"));
  }
  ASSERT_EQ(boxes->shown.size(), 3u);
  EXPECT_EQ(boxes->shown[0].text, "Nincsenek kiválasztható kódok!");
  EXPECT_TRUE(requests.empty());

  // A set flag means a lookup is already open. The refused call must leave it set, since it
  // belongs to the lookup that set it.
  platform::setPub("pub_hlpKey", Value(true));
  EXPECT_TRUE(kerno::DBFHELP("telep", "kod", "nev", std::nullopt, Value("12")).isNil())
      << "no second list while one is open";
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(platform::pub<bool>("pub_hlpKey"));
}

TEST_F(DbfHelp, TheArrayListIsSearchedAndChosenInTheDialog) {
  // With no chooser installed DBFHELP opens its dialog and does not return until that closes, so
  // the steps have to be queued and started before the call.
  kerno::setPickChooser({});
  auto steps = kernotest::ModalSteps::make();
  std::shared_ptr<kerno::HELPABL> dlg;
  steps->then([&] {
    dlg = kernotest::openWindow<kerno::HELPABL>("HELPABL");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->getTitle(), "Telephelyek");
    // A per-record condition collects its rows into an array and shows them in an ABR; the filter
    // array in the next test gives a DBR. The reference cast throws if the kind is wrong.
    auto& abr = dynamic_cast<kerno::ABR&>(*dlg->obrowse);
    EXPECT_EQ(abr.GetColumn(1)->heading(), "»Kód");
    EXPECT_EQ(abr.GetColumn(2)->heading(), "»Megnevezés");
    EXPECT_EQ(abr.adata.items()[std::size_t(abr.recno() - 1)].items()[0].textOr(), "123") << "preselected";
    EXPECT_GE(dlg->currentSize().w, 250);
    EXPECT_LE(dlg->currentSize().h, 400);
    abr.handleEvent(ev::BrowseHeaderRbDown, Value::array({1, 1}), Value(2));  // by name
  });
  steps->then([&] {
    auto& abr = dynamic_cast<kerno::ABR&>(*dlg->obrowse);
    // Sorting by name has made the name column the searched one, so "Pi" reaches Piac tér, whose
    // code 200 is returned on Enter.
    for (char c : std::string("Pi")) abr.handleEvent(ev::Keyboard, Value(int(c)), Value());
    abr.handleEvent(ev::Keyboard, Value(key::Enter), Value());
  });
  steps->start();
  int sorted = 0;
  const Value got = kerno::DBFHELP("telep", "kod", "nev", std::string("Telephelyek"), Value("12"), label,
                                   Value(".t."), std::nullopt, std::nullopt, std::nullopt, &sorted);
  // Without this count a dialog that never opened could pass for one that was driven.
  EXPECT_EQ(steps->done, 2);
  EXPECT_EQ(got.textOr(), "200");
  EXPECT_EQ(label->caption(), "Piac tér");
  EXPECT_EQ(sorted, 2) << "the column the user sorted by";
  EXPECT_FALSE(platform::pub<bool>("pub_hlpKey"));
}

TEST_F(DbfHelp, TheTableListStartsOnTheCurrentValueAndCancelGivesItBack) {
  kerno::setPickChooser({});
  const AreaState before = stateOf();
  auto steps = kernotest::ModalSteps::make();
  steps->then([&] {
    auto dlg = kernotest::openWindow<kerno::HELPABL>("HELPABL");
    ASSERT_TRUE(dlg);
    auto& dbr = dynamic_cast<kerno::DBR&>(*dlg->obrowse);
    EXPECT_EQ(dbr.GetColumn(1)->heading(), "Kód");
    // The dialog is still open here, so TELEP carries the lookup's own filter and position and not
    // the caller's.
    db::AreaSelect in("TELEP");
    EXPECT_EQ(platform::TRIM(db::fieldGetByName("KOD").textOr()), "123") << "the current value's record";
    EXPECT_EQ(db::DBFILTER(), "KOD > '100'");
    // Posted rather than handled on the spot, so the step can finish before the dialog closes.
    gui::PostAppEvent(ev::Activate, Value(), Value(), dlg->megsem);
  });
  steps->start();
  label->setCaption("-");
  const Value got = kerno::DBFHELP("telep", "kod", "nev", std::nullopt, Value("12"), label, array({"KOD > '100'"}));
  EXPECT_EQ(steps->done, 1);
  EXPECT_EQ(got.textOr(), "12");
  EXPECT_EQ(label->caption(), "-");
  EXPECT_TRUE(stateOf() == before);
}

// Unlike DBFHELP, a cancelled TOMBHELP gives nil and not the current value.
TEST_F(DbfHelp, TombhelpListsValuesOrRowsAndReturnsTheirCode) {
  // Single values: the code is the position.
  answer = 2;
  EXPECT_EQ(kerno::TOMBHELP(array({"alma", "körte", "szilva"})).numOr(0), 2);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rows[2], (std::pair<std::string, std::string>{"3", "szilva"}));
  answer = 0;
  EXPECT_TRUE(kerno::TOMBHELP(array({"alma"})).isNil());
  EXPECT_TRUE(kerno::TOMBHELP(Value::array()).isNil());
  EXPECT_TRUE(kerno::TOMBHELP(array({"alma"}), std::nullopt, std::nullopt, std::nullopt, Value(), nullptr,
                              Value(".f."))
                  .isNil());
  EXPECT_EQ(boxes->shown.size(), 1u) << "nothing to choose";

  // Numbered rows in the dialog: a number column two digits wide, halved, at least 3.
  kerno::setPickChooser({});
  Value months = Value::array();
  // Each row has the name first and the number second, hence the arguments 2 and 1 in the call:
  // code column, then name column. The dialog shows the code first all the same.
  for (int i = 1; i <= 12; ++i) months.items().push_back(array({Value("hó " + std::to_string(i)), Value(i)}));
  auto steps = kernotest::ModalSteps::make();
  steps->then([&] {
    auto dlg = kernotest::openWindow<kerno::HELPABL>("HELPABL");
    ASSERT_TRUE(dlg);
    auto& abr = dynamic_cast<kerno::ABR&>(*dlg->obrowse);
    EXPECT_EQ(abr.GetColumn(1)->align, 2) << "a number column";
    EXPECT_EQ(abr.GetColumn(1)->width, kerno::columnPixels(3));
    EXPECT_EQ(abr.GetColumn(2)->width, kerno::columnPixels(12));
    EXPECT_EQ(abr.adata.items()[std::size_t(abr.recno() - 1)].items()[0].numOr(0), 5) << "the current value";
    gui::PostAppEvent(ev::Activate, Value(), Value(), dlg->rendben);
  });
  steps->start();
  label->setCaption("-");
  EXPECT_EQ(kerno::TOMBHELP(months, 2, 1, std::nullopt, Value(5), label).numOr(0), 5);
  EXPECT_EQ(label->caption(), "hó 5");
}

TEST_F(DbfHelp, ThePickListShowsItsRowsInTheLookupDialog) {
  kerno::setPickChooser({});
  kerno::PickRequest r;
  r.title = "Személyek";
  r.codeHeading = "Kód";
  r.nameHeading = "Név";
  // Given out of code order on purpose. The dialog sorts them, so the preselected first row,
  // 00002, stands second there; Up moves to 00001, and the result is 2, its place in the list as
  // given and not as shown.
  r.rows = {{"00002", "Nagy Béla"}, {"00001", "Kiss Anna"}};
  r.preselect = 1;
  auto steps = kernotest::ModalSteps::make();
  steps->then([&] {
    auto dlg = kernotest::openWindow<kerno::HELPABL>("HELPABL");
    ASSERT_TRUE(dlg);
    auto& abr = dynamic_cast<kerno::ABR&>(*dlg->obrowse);
    EXPECT_EQ(abr.adata.items()[0].items()[0].textOr(), "00001") << "sorted by code";
    EXPECT_EQ(abr.recno(), 2) << "the preselected row";
    abr.handleEvent(ev::Keyboard, Value(key::Up), Value());
    abr.handleEvent(ev::Keyboard, Value(key::Enter), Value());
  });
  steps->start();
  EXPECT_EQ(kerno::pickFromList(r), 2) << "Kiss Anna, the second row given";
}

}  // namespace
