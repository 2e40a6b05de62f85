// Value selection, key checks, long texts and the lookup of entry fields over a small
// items table (work area and data server) on a form.

#include <functional>

#include "classlib/select/kvdlgselect.h"
#include "classlib/select/lookup.h"
#include "classlib/select/selectvalue.h"
#include "classlib/select/validate.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/xbrowse/xbrowse.h"
#include "controls_fixture.h"
#include "dbserver_fixture.h"
#include "platform/db/workspace.h"
#include "platform/text/strings.h"
#include "select_fixture.h"

namespace {

using platform::Args;
using platform::Value;
using vexa2::kvDlgSelect;
using vexa2::kvSLE;
namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;

constexpr int kEnter = 13;
const std::string kTitle = "Adathiba|";

// Items in CODE order: A01(2) A02(6) B01(4) B02(1) B03(7) C01(3) C02(9) D01(8) E01(5) E02(10).
class SelectValue : public ctrltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    items = selecttest::openItemsWithNameOrder(dir);
    home();
    other = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 100}, gui::Size{150, 22});
    other->dataLink = Value::block([this](const Args& a) {
      if (a.count() > 0) otherVar = a[0];
      return otherVar;
    });
    other->create();
    other->SetData();
  }
  void TearDown() override {
    db::DBCLOSEALL();
    ControlTest::TearDown();
  }
  // The table on record 3 (C01) in the code order, the current area.
  void home() {
    db::DBSELECTAREA(items);
    db::ORDSETFOCUS(1);
    db::DBGOTO(3);
  }
  std::shared_ptr<kvSLE> field(const std::string& text) {
    var = Value(text);
    auto f = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 200}, gui::Size{150, 22});
    f->dataLink = Value::block([this](const Args& a) {
      if (a.count() > 0) var = a[0];
      return var;
    });
    f->create();
    f->SetData();
    return f;
  }
  static std::string text(kvSLE& f) { return f.GetValue().textOr(); }
  static Value columns() {
    return vexa2::xgrid::XBUILDCOLUMN(Value::array({"Kód", "Név"}), Value::array({"CODE", "NAME"}));
  }
  static Value choose(const std::function<Value()>& call, std::function<void(kvDlgSelect&)> act) {
    return selecttest::choose<kvDlgSelect>(call, std::move(act));
  }
  static void enter(kvDlgSelect& d) { selecttest::press(d.oBrowse, kEnter); }
  static void cancel(kvDlgSelect& d) { gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbCancel); }

  testutil::TempDir dir;
  int items = 0;
  Value var, otherVar = Value("xx");
  std::shared_ptr<kvSLE> other;
};

TEST_F(SelectValue, KeyChecksRefuseWithTheirMessagesAndPutTheTableBack) {
  using Check = std::function<bool(const Value& form, const Value& f)>;
  struct Case {
    const char* name;
    std::string text;
    Check check;
    bool result;
    std::vector<std::string> boxes;
    std::string after;  // the field afterwards ("=" unchanged)
    long recno;         // the table afterwards
  } cases[] = {
      {"not empty", "   ", [](auto& fo, auto& f) { return vexa2::V_NOTEMPTY(fo, f, false, true); }, false,
       {kTitle + "Az adatot ki kell tölteni!"}, "=", 3},
      {"empty alias", "  ", [](auto& fo, auto& f) { return vexa2::V_EMPTY(fo, f); }, false,
       {kTitle + "Az adatot ki kell tölteni!"}, "=", 3},
      {"own text", "", [](auto& fo, auto& f) { return vexa2::V_NOTEMPTY(fo, f, false, "Kell!"); }, false,
       {kTitle + "Kell!"}, "=", 3},
      {"no message", "", [](auto& fo, auto& f) { return vexa2::V_NOTEMPTY(fo, f, false, false); }, false, {}, "=", 3},
      {"only on all, field alone", "", [](auto& fo, auto& f) { return vexa2::V_NOTEMPTY(fo, f, false, true, true); },
       true, {}, "=", 3},
      {"only on all, whole form", "", [](auto& fo, auto& f) { return vexa2::V_NOTEMPTY(fo, f, true, true, true); },
       false, {kTitle + "Az adatot ki kell tölteni!"}, "=", 3},
      {"is key with prefix", "01",
       [this](auto& fo, auto& f) { return vexa2::V_ISKEY(fo, f, false, {}, Value(items), {}, Value("B")); }, true, {}, "=",
       3},
      {"is key padded", "7 ", [this](auto& fo, auto& f) { return vexa2::V_ISKEY(fo, f, false, "000", Value(items)); },
       false, {kTitle + "Hibás adat!"}, "007", 3},
      {"is key, empty allowed", "",
       [this](auto& fo, auto& f) { return vexa2::V_ISKEY(fo, f, false, {}, Value(items), {}, {}, {}, true); }, true, {},
       "=", 3},
      {"is key, empty with own text", "",
       [this](auto& fo, auto& f) {
         return vexa2::V_ISKEY(fo, f, false, {}, Value(items), {}, {}, {}, false, "Nincs");
       },
       false, {kTitle + "Az adatot ki kell tölteni!"}, "=", 3},
      {"is key in the name order", "N5",
       [this](auto& fo, auto& f) { return vexa2::V_ISKEY(fo, f, false, {}, Value(items), 2); }, true, {}, "=", 3},
      {"is key of another type", "", [this](auto& fo, auto&) { return vexa2::V_ISKEY(fo, Value(4), false, {}, Value(items)); },
       false, {kTitle + "Hibás adat!"}, "=", 3},
      {"unique, own unchanged key", "C01",
       [this](auto& fo, auto& f) { return vexa2::V_UNIQUEKEY(fo, f, false, {}, Value(items)); }, false,
       {kTitle + "Az adatnak egyedinek kell lennie!"}, "=", 3},
      {"unique, new key", "Z99 ", [this](auto& fo, auto& f) { return vexa2::V_UNIQUEKEY(fo, f, false, {}, Value(items)); },
       true, {}, "=", 3},
      {"xvalidate found, stays", "1",
       [this](auto&, auto& f) { return vexa2::XVALIDATE(f, "B", {}, "00", Value(items)); }, true, {}, "01", 4},
      {"xvalidate missing", "Q",
       [this](auto&, auto& f) { return vexa2::XVALIDATE(f, {}, {}, {}, Value(items)); }, false,
       {kTitle + "Hibás adat!"}, "=", 3},
      {"xvalidate unique present", "B01",
       [this](auto&, auto& f) { return vexa2::XVALIDATE(f, {}, {}, {}, Value(items), {}, {}, {}, true); }, false,
       {kTitle + "Az adatnak egyedinek kell lennie!"}, "=", 3},
      {"xvalidate unique missing", "Q",
       [this](auto&, auto& f) { return vexa2::XVALIDATE(f, {}, {}, {}, Value(items), {}, {}, {}, true); }, true, {}, "=",
       -1},
      {"xvalidate empty", "", [this](auto&, auto& f) { return vexa2::XVALIDATE(f, {}, {}, {}, Value(items)); }, false,
       {kTitle + "Az adatot ki kell tölteni!"}, "=", 3},
      {"xvalidate empty allowed", "",
       [this](auto&, auto& f) { return vexa2::XVALIDATE(f, {}, {}, {}, Value(items), {}, {}, {}, {}, true); }, true, {},
       "=", 3},
      {"xvalidate own text", "Q",
       [this](auto&, auto& f) { return vexa2::XVALIDATE(f, {}, {}, {}, Value(items), {}, {}, "Nincs ilyen"); }, false,
       {kTitle + "Nincs ilyen"}, "=", 3},
      {"xvalidate block decides", "Q",
       [this](auto&, auto& f) {
         return vexa2::XVALIDATE(f, {}, {}, {}, Value(items), {}, Value::block([](const Args&) { return Value(true); }));
       },
       true, {}, "=", -1},
      {"xcheckvalue refuses", " 7 ",
       [](auto&, auto& f) {
         return vexa2::XCHECKVALUE(f, "000", Value::block([](const Args& a) { return Value(a[0].textOr() == "x"); }),
                                   "Rossz");
       },
       false, {kTitle + "Rossz"}, "007", 3},
      {"xcheckvalue without a message", "a",
       [](auto&, auto& f) { return vexa2::XCHECKVALUE(f, {}, Value::block([](const Args&) { return Value(false); })); },
       false, {kTitle + "Hibás adat!"}, "=", 3},
      {"xcheckvalue without a block", "a", [](auto&, auto& f) { return vexa2::XCHECKVALUE(f); }, true, {}, "=", 3},
  };
  for (const auto& c : cases) {
    home();
    auto f = field(c.text);
    other->setInputFocus();
    idle();
    testbox::Boxes boxes;
    EXPECT_EQ(c.check(Value(platform::ObjectPtr(form)), Value(platform::ObjectPtr(f))), c.result) << c.name;
    idle();
    EXPECT_EQ(boxes.shown, c.boxes) << c.name;
    EXPECT_EQ(platform::RTRIM(text(*f)), c.after == "=" ? platform::RTRIM(c.text) : c.after) << c.name;
    if (c.recno >= 0) {
      EXPECT_EQ(db::RECNO(), c.recno) << c.name;
    }
    EXPECT_EQ(db::INDEXORD(), 1) << c.name;
    EXPECT_EQ(db::Workspace::current().area(items)->notificationsSuspended(), 0) << c.name;
    EXPECT_TRUE(form->SetValidation()) << c.name << ": validation is on again";
    // A value checked without its field leaves the focus alone.
    if (!c.result && std::string(c.name) != "is key of another type") {
      EXPECT_TRUE(f->hasInputFocus()) << c.name << ": the field has the focus back";
    }
    f->destroy();
  }
}

TEST_F(SelectValue, IsKeyOffersTheFieldsSelectionOnceAndChecksThePickedValue) {
  struct Case {
    const char* name;
    std::string picked;
    bool all;
    bool result;
    std::vector<std::string> boxes;
    int selections;
  } cases[] = {
      {"picked value found", "B01", false, true, {}, 1},
      {"picked value missing", "ZZZ", false, false, {kTitle + "Hibás adat!"}, 1},
      {"whole form: no selection", "B01", true, false, {kTitle + "Hibás adat!"}, 0},
  };
  for (const auto& c : cases) {
    home();
    auto f = field("Q  ");
    int selections = 0;
    f->SelectBlock(Args{Value::block([&](const Args& a) {
      ++selections;
      a[0].object()->send("SetData", {Value(c.picked)});
      return Value();
    })});
    testbox::Boxes boxes;
    EXPECT_EQ(vexa2::V_ISKEY(Value(platform::ObjectPtr(form)), Value(platform::ObjectPtr(f)), c.all, {}, Value(items),
                             {}, {}, {}, {}, true, true),
              c.result)
        << c.name;
    EXPECT_EQ(boxes.shown, c.boxes) << c.name;
    EXPECT_EQ(selections, c.selections) << c.name;
    EXPECT_EQ(db::RECNO(), 3) << c.name;
    f->destroy();
  }
}

TEST_F(SelectValue, LongTextsShowTheFieldOfTheCodeAndLeaveTheTableAsFound) {
  auto label = std::make_shared<vexa2::kvStatic>(area(), nullptr, gui::Point{10, 50}, gui::Size{100, 20});
  label->create();
  struct Case {
    const char* name;
    Value code, order, what, prefix, suffix;
    std::string shown;
  } cases[] = {
      {"a code", Value("B01"), Value(1), Value("NAME"), {}, {}, "N4"},
      {"prefix and suffix", Value("0"), {}, Value("NAME"), Value("B"), Value("1"), "N4"},
      {"a number ignores them", Value(4), {}, Value("NAME"), Value("B"), Value("1"), ""},
      {"a missing code", Value("ZZZ"), {}, Value("NAME"), {}, {}, ""},
      {"an empty code is never sought", Value(""), {}, Value(3), {}, {}, ""},
      {"no code shows the current record", Value(), {}, Value("NAME"), {}, {}, "N3"},
      {"a block in the name order", Value("N5"), Value(2),
       Value::block([](const Args&) { return Value(db::fieldGetByName("CODE").textOr() == "E01 "); }), {}, {}, ".T."},
  };
  for (const auto& c : cases) {
    home();
    vexa2::SHOWLONGTEXT(Value(platform::ObjectPtr(label)), c.code, Value(items), c.order, c.what, c.prefix, c.suffix);
    EXPECT_EQ(label->caption(), c.shown) << c.name;
    EXPECT_EQ(db::RECNO(), 3) << c.name;
    EXPECT_EQ(db::INDEXORD(), 1) << c.name;
    EXPECT_EQ(db::Workspace::current().area(items)->notificationsSuspended(), 0) << c.name;
  }
  // From an entry field, through the server, whose scope does not hide the code.
  db::DBCLOSEALL();
  auto server = dbfix::openServer(dir);
  ASSERT_TRUE(server);
  server->SetIndexTopScope(Value::array(), Value("A"));
  server->SetIndexBottomScope(Value::array(), Value("A"));
  server->GoTop();
  const long before = server->Recno();
  auto f = field("E01");
  vexa2::KVSHOWLONGTEXT(Value(platform::ObjectPtr(label)), Value(platform::ObjectPtr(f)), Value(server), {}, Value("NAME"));
  EXPECT_EQ(label->caption(), "N5");
  EXPECT_EQ(server->Recno(), before);
  EXPECT_EQ(server->TopScope().textOr(), "A");
}

TEST_F(SelectValue, SelectValuePreparesOrdersAndSeeksAndUndoesThem) {
  // A numeric order is controlling only for the choice; the table stays on the choice.
  db::ORDSETFOCUS(2);
  Value chosen = choose([&] { return vexa2::KVSELECTVALUE({}, {}, "Tétel", Value(items), columns(), {}, "B01", 1); },
                        [&](kvDlgSelect& d) {
                          EXPECT_EQ(d.getTitle(), "Tétel");
                          EXPECT_EQ(db::INDEXORD(), 1);
                          EXPECT_TRUE(d.aOrder.empty());
                          EXPECT_EQ(db::RECNO(), 4);
                          enter(d);
                        });
  EXPECT_EQ(chosen.numOr(-1), 4);
  EXPECT_EQ(db::RECNO(), 4);
  EXPECT_EQ(db::INDEXORD(), 2);

  // Without an order the choice offers order 1, which stays; a start value not found (in
  // the name order still controlling) opens on the first record, where a cancelled choice
  // leaves the table.
  chosen = choose([&] { return vexa2::KVSELECTVALUE({}, {}, {}, Value(items), columns(), {}, "ZZZ"); },
                  [&](kvDlgSelect& d) {
                    EXPECT_EQ(d.aOrder.size(), 1u);
                    EXPECT_EQ(db::RECNO(), 1);
                    cancel(d);
                  });
  EXPECT_EQ(chosen.numOr(-1), 0);
  EXPECT_EQ(db::RECNO(), 1);
  EXPECT_EQ(db::INDEXORD(), 1);

  // A data server: a text scope on the current order prefixes the seek and the search; a
  // scope on two orders is taken from both afterwards; a block is a filter for the choice.
  db::DBCLOSEALL();
  auto server = dbfix::openServer(dir);
  ASSERT_TRUE(server);
  ASSERT_TRUE(db::ORDLISTADD(dir / "itemname.ntx"));
  server->SetOrder(Value(1));
  Value nested = "unset";
  chosen = choose([&] { return vexa2::KVSELECTVALUE({}, {}, {}, Value(server), columns(), "B", "0  "); },
                  [&](kvDlgSelect& d) {
                    EXPECT_EQ(server->TopScope().textOr(), "B");
                    EXPECT_EQ(server->BottomScope().textOr(), "B");
                    EXPECT_EQ(server->Recno(), 4) << "B + 0 finds B01";
                    EXPECT_EQ(d.oBrowse->PreSearch(Args{}).textOr(), "B");
                    nested = vexa2::KVSELECTVALUE({}, {}, {}, Value(server), columns());
                    enter(d);
                  });
  EXPECT_EQ(chosen.numOr(-1), 4);
  EXPECT_EQ(nested.numOr(-1), 0);
  EXPECT_FALSE(server->IsScoped());

  const Value pairs = Value::array({Value::array({1, 2}), Value::array({2, 1})});
  chosen = choose([&] { return vexa2::KVSELECTVALUE({}, Value(3), {}, Value(server), columns(), Value::array({"N1", "N3"}), {}, pairs); },
                  [&](kvDlgSelect& d) {
                    EXPECT_EQ(server->IndexOrd(), 2);
                    EXPECT_EQ(server->TopScope().textOr(), "N1");
                    EXPECT_EQ(d.aSelected.size(), 1u) << "the start row is marked";
                    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbOK);
                  });
  ASSERT_TRUE(chosen.isArray());
  EXPECT_EQ(chosen.items().size(), 1u);
  for (int order : {1, 2}) {
    server->SetOrder(Value(order));
    EXPECT_FALSE(server->IsScoped()) << "order " << order;
  }

  choose([&] {
    return vexa2::KVSELECTVALUE({}, {}, {}, Value(server), columns(),
                                Value::block([](const Args&) { return Value(db::fieldGetByName("N").numOr(0) > 50); }));
  },
         [&](kvDlgSelect& d) {
           db::AreaSelect sel(server->dbSelect());
           EXPECT_TRUE(db::DBFILTERBLOCK().isBlock()) << "the block filters the choice";
           cancel(d);
         });
  {
    db::AreaSelect sel(server->dbSelect());
    EXPECT_TRUE(db::DBFILTERBLOCK().isNil()) << "the filter is gone";
  }
}

TEST_F(SelectValue, SleValueAndLookupWriteTheChosenFieldIntoTheEntryField) {
  // Padded and written back before the choice; the chosen record's field afterwards.
  auto f = field(" 1 ");
  Value chosen = choose(
      [&] { return vexa2::KVSELECTSLEVALUE({}, {}, Value(items), columns(), {}, "NAME", "A", Value(platform::ObjectPtr(f)), "00"); },
      [&](kvDlgSelect& d) {
        EXPECT_EQ(text(*f), "01");
        EXPECT_EQ(db::RECNO(), 2) << "A + 01";
        enter(d);
      });
  EXPECT_EQ(chosen.numOr(-1), 2);
  EXPECT_EQ(platform::RTRIM(text(*f)), "N2");

  // An array row shorter than the field number writes nothing.
  const Value list = Value::array({Value::array({"alma", 1}), Value::array({"körte", 2})});
  auto g = field("körte");
  chosen = choose([&] {
    return vexa2::KVSELECTSLEVALUE({}, {}, list, Value::array({Value::array({1, "Gyümölcs", "C", 10, 0, 10})}), {}, 3, {},
                                   Value(platform::ObjectPtr(g)));
  },
                  enter);
  EXPECT_EQ(chosen.numOr(-1), 1);
  EXPECT_EQ(platform::RTRIM(text(*g)), "körte");

  // The lookup leaves the table and the work area as found and moves the field on.
  home();
  db::ORDSETFOCUS(2);
  db::DBSELECTAREA(0);
  const int free = db::SELECT();
  auto h = field("1");
  int validated = 0;
  h->PostValidate(Args{Value::block([&](const Args&) {
    ++validated;
    return Value(true);
  })});
  bool postEnter = false;
  Value written = choose(
      [&] {
        return vexa2::LOOKUPTAB(Value(items), 1, "NAME", "B", Value(platform::ObjectPtr(h)), "00", Value::array({"Kód"}),
                                Value::array({"CODE"}), {}, {}, {}, {}, {}, {}, {}, &postEnter);
      },
      [&](kvDlgSelect& d) {
        EXPECT_EQ(text(*h), "01");
        EXPECT_FALSE(form->SetValidation()) << "validation is off meanwhile";
        db::AreaSelect sel(items);
        EXPECT_EQ(db::INDEXORD(), 1);
        EXPECT_EQ(db::RECNO(), 4);
        enter(d);
      });
  EXPECT_EQ(platform::RTRIM(written.textOr()), "N4");
  EXPECT_EQ(platform::RTRIM(text(*h)), "N4");
  EXPECT_EQ(validated, 1);
  EXPECT_FALSE(postEnter);
  EXPECT_EQ(db::SELECT(), free);
  EXPECT_TRUE(form->SetValidation());
  {
    db::AreaSelect sel(items);
    EXPECT_EQ(db::INDEXORD(), 2);
    EXPECT_EQ(db::RECNO(), 3);
  }

  // Inside the field's own selection the field is told to post Enter instead; view only
  // writes nothing.
  home();
  h->SelectBlock(Args{Value::block([&](const Args&) {
    postEnter = false;
    written = vexa2::LOOKUPTAB(Value(items), 1, "CODE", {}, Value(platform::ObjectPtr(h)), {}, Value::array({"Kód"}),
                               Value::array({"CODE"}), {}, {}, {}, {}, {}, {}, {}, &postEnter);
    return Value();
  })});
  choose([&] {
    h->EvalSelectBlock();
    return Value();
  },
         enter);
  EXPECT_TRUE(postEnter);
  EXPECT_EQ(validated, 1) << "not validated from inside the selection";
  written = choose([&] {
    return vexa2::LOOKUPTAB(Value(items), {}, "NAME", {}, Value(platform::ObjectPtr(h)), {}, Value::array({"Kód"}),
                            Value::array({"CODE"}), {}, {}, {}, {}, true);
  },
                   [](kvDlgSelect& d) {
                     EXPECT_EQ(d.SelectMode(), 0);
                     selecttest::press(d.oBrowse, 27);
                   });
  EXPECT_EQ(written.textOr("x"), "");
}

}  // namespace
