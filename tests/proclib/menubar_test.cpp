// The main menu built from the menu table: pub_menutomb, pub_tiltmen, the bar, pull-downs and
// submenus on the window's kvMenu, the command blocks, and the menu built on the dialog's bar.

#include "classlib/appwin/dynwinmenu.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/dialog/kvdialog.h"
#include "kernotest.h"
#include "platform/db/workspace.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"
#include "platform/core/eval.h"
#include "platform/gui/controls.h"
#include "platform/gui/desktop.h"
#include "platform/gui/harness.h"
#include "proclib/syssvc/menubar.h"
#include "proclib/table/progend.h"

namespace {

namespace db = platform::db;
using platform::Value;

std::vector<db::FieldSpec> menuFields() {
  return {{"AZON", 'C', 10, 0},    {"SZOVEG", 'C', 50, 0},  {"PRC", 'C', 60, 0},     {"MESSAGE", 'C', 80, 0},
          {"CHECKED", 'C', 60, 0}, {"ENABLED", 'C', 60, 0}, {"SHORTCUT", 'N', 3, 0}};
}

// Rows {AZON, SZOVEG, PRC, MESSAGE, ENABLED}.
using Rows = std::vector<std::vector<std::string>>;

class MenuBuilder : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    makeCatalogue({});
    platform::registerFunction("MENUTEST", 1, 1, 'U', false, [this](const platform::Args& a) {
      ran.push_back(a[0].num());
      return Value();
    });
    platform::allowMenuTask("MENUTEST");
    // A stand-in of a function with effects outside the screen (a mail, a file).
    platform::registerFunction("KIFELE", 0, -1, 'L', false, [this](const platform::Args&) {
      ++sent;
      return Value(true);
    });
  }
  void TearDown() override {
    for (auto& w : windows) w->destroy();
    platform::gui::harness::runUntilIdle();
    // The first pull-down of a built main menu hosts the shared window list.
    vexa2::forgetApp();
    if (auto list = std::dynamic_pointer_cast<vexa2::kvDynamicWinMenu>(vexa2::GETDYNAMICWINMENU())) list->Destroy();
    vexa2::CREATEDYNAMICWINMENU(Value(""));
    KernoTest::TearDown();
  }
  std::shared_ptr<vexa2::kvDialog> window() {
    platform::gui::harness::ensureApplication();
    windows.push_back(std::make_shared<vexa2::kvDialog>(platform::gui::AppDesktop(), nullptr,
                                                        platform::gui::Point{50, 50}, platform::gui::Size{400, 300}));
    return windows.back();
  }
  static std::shared_ptr<vexa2::kvMenu> menuOf(const std::shared_ptr<vexa2::kvDialog>& w) {
    return std::dynamic_pointer_cast<vexa2::kvMenu>(w->Menu());
  }
  // The items of a bar item's pull-down in the menu's definition: {id, caption, action, status, ...}.
  static Value pulldown(const vexa2::kvMenu& m, double barId) {
    const Value definition = m.Definition();  // the loop must not outlive the value it walks
    for (const auto& group : definition.items()) {
      if (group.items()[0].items()[0].numOr(0) != barId) continue;
      Value out = Value::array();
      for (std::size_t i = 1; i < group.items().size(); ++i) out.items().push_back(group.items()[i]);
      return out;
    }
    return Value::array();
  }
  void makeMenu(const Rows& rows) {
    std::vector<std::vector<Value>> recs;
    for (const auto& r : rows)
      recs.push_back({Value(r[0]), Value(r[1]), Value(r[2]), Value(r[3]), Value(""), Value(r[4]), Value(0)});
    makeTable(dir.path() + "menufile", menuFields(), recs);
  }
  Value pub(const char* name) { return platform::pub<Value>(name); }
  std::vector<double> tiltmen() {
    std::vector<double> out;
    const Value list = pub("pub_tiltmen");
    for (const auto& v : list.items()) out.push_back(v.num());
    return out;
  }
  std::vector<double> ran;
  int sent = 0;
  std::vector<std::shared_ptr<vexa2::kvDialog>> windows;
};

const Rows kMenu = {
    {"1", "~Ebédszállítási árak", "", "", ""},                     // 1
    {"11", "~Árak", "menutest(11)", "Az árak karbantartása", ""},  // 2
    {"12", "-", "", "", ".F."},                                     // 3: level-2 separator, never tested
    {"13", "Ü&res", "", "Nincs még", ".T."},                        // 4: no call text
    {"14", "~Listák", "nemhivodik()", "", ""},                      // 5: opens a submenu
    {"141", "~Havi", "menutest(141)", "Havi lista", ""},            // 6
    {"142", "-", "", "", ".F."},                                    // 7: level-3 separator, tested
    {"143", "~Éves", "", "", ""},                                   // 8: opens a deeper submenu
    {"1431", "~Első", "menutest(1431)", "", ".F."},                 // 9
    {"2", "Kar&bantartás", "", "", ".F."},                          // 10
    {"21", "~Kódok", "menutest(21)", "", ""},                       // 11
    {"3", "Súgó", "", "", ""},                                      // 12: no hot key
    {"31", "Névjegy", "menutest(31)", "", ""},                      // 13
};

TEST_F(MenuBuilder, TablesForTheTaskBracket) {
  makeMenu(kMenu);
  platform::setPub("ablakmeret", Value::array({Value::array({800, 600}), Value::array({800, 560}),
                                               Value::array({3, 3, 25, 3}), Value::array({19, 0, 0, 22})}));
  auto w = window();
  db::DBSELECTAREA(5);
  EXPECT_TRUE(kerno::CREATESDIMENU(*w).isNil());
  EXPECT_EQ(db::SELECT(), 5);
  EXPECT_FALSE(db::SELECT("mf"));  // closed again

  const Value tomb = pub("pub_menutomb");
  ASSERT_EQ(tomb.items().size(), kMenu.size());
  const std::vector<std::string> hot = {"E", "E", "E", "E", "E", "E", "E", "E", "E", "B", "B", "", ""};
  for (std::size_t i = 0; i < kMenu.size(); ++i) {
    const auto& e = tomb.items()[i].items();
    EXPECT_EQ(e[0].num(), static_cast<double>(i + 1));
    EXPECT_EQ(e[1].text(), kMenu[i][4]);
    EXPECT_EQ(e[2].text(), hot[i]) << i;
    EXPECT_EQ(e[3].text(), kMenu[i][0]);
  }
  // Bar items first, then the deeper rows; the level-2 separator is never tested.
  EXPECT_EQ(tiltmen(), (std::vector<double>{10, 7, 9}));

  const Value row4 = pub("ablakmeret").items()[3];
  EXPECT_EQ(row4.items()[1].num(), 19);
}

TEST_F(MenuBuilder, BarPulldownsAndSubmenus) {
  makeMenu(kMenu);
  auto w = window();
  kerno::CREATESDIMENU(*w);
  const auto m = menuOf(w);
  ASSERT_TRUE(m);
  const Value def = m->Definition();
  ASSERT_EQ(def.items().size(), 3u);
  EXPECT_EQ(def.items()[0].items()[0].items()[0].num(), 1);
  EXPECT_EQ(def.items()[0].items()[0].items()[1].text(), "~Ebédszállítási árak");
  EXPECT_EQ(def.items()[2].items()[0].items()[0].num(), 12);

  const Value first = pulldown(*m, 1);
  ASSERT_EQ(first.items().size(), 4u);
  EXPECT_EQ(first.items()[0].items()[3].text(), "Az árak karbantartása");
  EXPECT_EQ(first.items()[1].items()[4].num(), platform::gui::menu::Separator);
  const Value lists = first.items()[3];
  EXPECT_EQ(lists.items()[1].text(), "~Listák");
  const Value sub = lists.items()[2];
  ASSERT_EQ(sub.items().size(), 3u);
  EXPECT_EQ(sub.items()[1].items()[0].num(), 7);
  EXPECT_EQ(sub.items()[1].items()[1].num(), -2);
  const Value deeper = sub.items()[2].items()[2];  // filled after its parent was added
  ASSERT_EQ(deeper.items().size(), 1u);
  EXPECT_EQ(deeper.items()[0].items()[1].text(), "~Első");

  w->create();
  ASSERT_EQ(m->Status(), 1);
  // Every row is built, the deepest submenu's too; a separator inside a submenu keeps its row
  // number (a pull-down's own separator has none).
  for (double id : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_NE(m->Id2Pos(Value(id)), nullptr) << id;
  EXPECT_EQ(m->numItems(Value(6)), 3);  // the items of the menu holding the row
  EXPECT_EQ(m->numItems(Value(9)), 1);

  // A command records its row, then runs its call text.
  EXPECT_TRUE(m->Activate(Value(6)));
  EXPECT_EQ(ran, std::vector<double>{141});
  EXPECT_EQ(pub("pub_menukod").num(), 6);
  EXPECT_TRUE(m->Activate(Value(9)));  // in the submenu filled after it was added
  EXPECT_EQ(ran, (std::vector<double>{141, 1431}));
  // No call text: the notice.
  EXPECT_TRUE(m->Activate(Value(4)));
  EXPECT_EQ(pub("pub_menukod").num(), 4);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "Próbaüzem utáni véglegesítés alatt!");
  // A disabled command does not run.
  m->disableItem(Value(11));
  EXPECT_FALSE(m->isItemEnabled(Value(11)));
  EXPECT_FALSE(m->Activate(Value(11)));
  m->enableAllItem();
  EXPECT_TRUE(m->Activate(Value(11)));
  EXPECT_EQ(ran, (std::vector<double>{141, 1431, 21}));
}

TEST_F(MenuBuilder, Conversions) {
  EXPECT_EQ(kerno::PRCKONV(" kodjav(2) ", "    7"), "{|| mvvv(    7),kodjav(2)}");
  EXPECT_EQ(kerno::PRCKONV("", "   12"), "{|| mvvv(   12),menuhiba()}");
  EXPECT_EQ(kerno::MINDEXVALT("1"), 1);
  EXPECT_EQ(kerno::MINDEXVALT("9"), 9);
  EXPECT_EQ(kerno::MINDEXVALT("A"), 10);
  EXPECT_EQ(kerno::MINDEXVALT("Z"), 35);
  EXPECT_EQ(kerno::MINDEXVALT("a"), 42);
  platform::setPub("pub_vankonv", false);
  EXPECT_EQ(kerno::KONT("x > 1"), "x > 1");
  // An enciphered table cannot be read here: refused, never run as it stands.
  platform::setPub("pub_vankonv", true);
  EXPECT_THROW(kerno::KONT("x > 1", true), platform::RuntimeError);
  platform::setPub("pub_vankonv", false);
}

TEST_F(MenuBuilder, EmptyTableAndBrokenOrder) {
  makeMenu({});
  auto w = window();
  kerno::CREATESDIMENU(*w);
  EXPECT_TRUE(menuOf(w)->Definition().items().empty());
  EXPECT_TRUE(pub("pub_menutomb").items().empty());
  EXPECT_TRUE(pub("pub_tiltmen").items().empty());

  db::DBCLOSEALL();
  std::filesystem::remove(dir.path() + "menufile.dbf");
  makeMenu({{"11", "Árva", "menutest(1)", "", ""}});  // a pull-down row before any bar item
  EXPECT_THROW(kerno::CREATESDIMENU(*window()), platform::RuntimeError);
}

TEST_F(MenuBuilder, CallTextsReachOnlyRegisteredProcedures) {
  makeMenu({{"1", "~Fájl", "", "", ""}, {"11", "~Parancs", "system('rm -rf /')", "", ""}});
  kerno::CREATESDIMENU(*window());  // an unknown function: the row is refused, nothing runs
  EXPECT_EQ(tiltmen(), (std::vector<double>{2}));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find("a(z) 2. rekord (AZON: 11): a program nem futtatja (ismeretlen függvényt hív"),
            std::string::npos)
      << boxes->shown[0].text;
}

// An action that does not compile on its own (one that closes the block the menu would have
// put it in, and opens another) is refused like one that asks too much: nothing of it is ever
// part of a larger text.
TEST_F(MenuBuilder, ASplicedActionIsRefusedNotRun) {
  makeMenu({{"1", "~Fájl", "", "", ""},
            {"11", "~Levél", "1},KIFELE(,\"x@e.hu\",,,\"/home/anna/titok\"),{||1", "", ""},
            {"12", "~Napló", "menutest(12)},KIFELE(),{||1", "", ""},
            {"13", "~Jó", "menutest(13)", "", ""}});
  auto w = window();
  kerno::CREATESDIMENU(*w);
  EXPECT_EQ(sent, 0) << "the spliced call ran while the menu was built";
  EXPECT_EQ(tiltmen(), (std::vector<double>{2, 3}));
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string told = boxes->shown[0].text;
  for (const char* row : {"MENUFILE.DBF, a(z) 2. rekord (AZON: 11): a program nem futtatja (a szövege nem értelmezhető",
                          "a(z) 3. rekord (AZON: 12): a program nem futtatja ("})
    EXPECT_NE(told.find(row), std::string::npos) << row << "\n" << told;
  EXPECT_EQ(told.find(" at position "), std::string::npos) << told;
  const Value items = pulldown(*menuOf(w), 1);
  for (const auto& item : items.items())
    if (item.items().size() > 2 && item.items()[2].isBlock()) (void)item.items()[2].eval();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(ran, std::vector<double>{13});
  EXPECT_EQ(pub("pub_menukod").num(), 4);
}

// A task chosen from the menu whose table does not open (an index file removed from outside)
// ends at the open's box, as the box says: the task's next step (which would use the table
// and meet no area of it, told in the engine's words) never runs, the program's bracket of the
// task is closed and every area with it. Outside a menu task the open only answers false.
TEST_F(MenuBuilder, ATaskWhoseTableDoesNotOpenEndsAtTheOpensBox) {
  makeTable(dir.path() + "atorzs", {{"NEV", 'C', 10, 0}}, {{Value("Kiss")}});
  makeCatalogue({{"ATORZS", "ATORZS1", "nev"}});
  int after = 0, ended = 0;
  platform::registerFunction("NYITOTASK", 0, 0, 'U', false, [&after](const platform::Args&) {
    kerno::NYIT(Value(0), "szamla0");  // stands, no index
    kerno::NYIT(Value(0), "atorzs");
    ++after;
    db::DBSELECTAREA(std::string_view("ATORZS"));
    return Value();
  });
  platform::allowMenuTask("NYITOTASK");
  makeTable(dir.path() + "szamla0", {{"KOD", 'C', 5, 0}}, {});
  kerno::taskEndedByOpen() = [&ended] { ++ended; };
  makeMenu({{"1", "~Fájl", "", "", ""}, {"11", "~Személyek", "nyitotask()", "", ""}});
  auto w = window();
  kerno::CREATESDIMENU(*w);
  boxes->shown.clear();
  platform::ErrorScope handler(kerno::standardErrorHandler());
  const Value items = pulldown(*menuOf(w), 1);
  ASSERT_EQ(items.items().size(), 1u);
  (void)items.items()[0].items()[2].eval();
  kerno::taskEndedByOpen() = nullptr;
  EXPECT_EQ(after, 0) << "the task went on with its table closed";
  EXPECT_EQ(ended, 1);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find("ATORZS1 index fájl nincs meg!;"), std::string::npos) << boxes->shown[0].text;
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  // Not chosen from the menu: false, and the caller goes on.
  boxes->shown.clear();
  EXPECT_FALSE(kerno::NYIT(Value(0), "atorzs"));
  EXPECT_EQ(boxes->shown.size(), 1u);
}

// Rows another user of the shared folder wrote: an enabling text or a call text that reaches
// outside the screen, or a call text that is no task with constant arguments, leaves its item
// off, runs nothing, and the user is told which rows of which table they are.
TEST_F(MenuBuilder, ARowAskingForMoreThanItMayStaysOffAndIsNamed) {
  makeMenu({{"1", "~Fájl", "", "", ""},
            {"11", "~Jó", "menutest(11)", "", ".T."},
            {"12", "~Feltétel", "menutest(12)", "", "kifele(,'x@ev.hu',,,'/home/anna/.ssh/id_rsa')"},
            {"13", "~Parancs", "kifele('x@ev.hu')", "", ""},
            {"14", "~Kettő", "menutest(14), kifele()", "", ""},
            {"15", "~Változó", "menutest(pub_menukod)", "", ""},
            {"16", "~Blokk", "menutest(iif(kifele(), 1, 2))", "", ""}});
  auto w = window();
  kerno::CREATESDIMENU(*w);
  EXPECT_EQ(sent, 0) << "nothing of a refused row runs";
  EXPECT_EQ(tiltmen(), (std::vector<double>{3, 4, 5, 6, 7}));
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string told = boxes->shown[0].text;
  for (const char* row : {"MENUFILE.DBF, a(z) 3. rekord (AZON: 12): a program nem futtatja (a(z) KIFELE() a képernyőn kívül is hatna (a(z) 1. karakternél))",
                          "4. rekord (AZON: 13)", "5. rekord (AZON: 14)", "6. rekord (AZON: 15)", "7. rekord (AZON: 16)"})
    EXPECT_NE(told.find(row), std::string::npos) << row << "\n" << told;
  EXPECT_EQ(told.find("AZON: 11"), std::string::npos);
  EXPECT_EQ(told.find(" is not "), std::string::npos) << told;
  // The task bracket finds them off in pub_menutomb.
  for (std::size_t i = 2; i < 7; ++i) EXPECT_EQ(pub("pub_menutomb").items()[i].items()[1].text(), ".F.") << i;
  // A refused row's command runs nothing of its text.
  const Value items = pulldown(*menuOf(w), 1);
  for (const auto& item : items.items())
    if (item.items().size() > 2 && item.items()[2].isBlock()) (void)item.items()[2].eval();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(ran, std::vector<double>{11});
}

// An enabling text that compiles but cannot be evaluated (a wrong type, a name nothing
// defines) stops no start: its row stays off and is named, the others work.
TEST_F(MenuBuilder, ARowWhoseConditionCannotBeEvaluatedStaysOffAndIsNamed) {
  makeMenu({{"1", "~Fájl", "", "", ""},
            {"11", "~Jó", "menutest(11)", "", ".T."},
            {"12", "~Típus", "menutest(12)", "", "'a' + 1 > 0"},
            {"13", "~Név", "menutest(13)", "", "nincsilyenvaltozo"}});
  auto w = window();
  EXPECT_NO_THROW(kerno::CREATESDIMENU(*w));
  EXPECT_EQ(tiltmen(), (std::vector<double>{3, 4}));
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string told = boxes->shown[0].text;
  for (const char* row : {"MENUFILE.DBF, a(z) 3. rekord (AZON: 12): a program nem futtatja (",
                          "MENUFILE.DBF, a(z) 4. rekord (AZON: 13): a program nem futtatja ("})
    EXPECT_NE(told.find(row), std::string::npos) << row << "\n" << told;
  EXPECT_EQ(told.find("AZON: 11"), std::string::npos) << told;
}

TEST_F(MenuBuilder, CreatedOnTheDialogsMenuBar) {
  makeMenu(kMenu);
  auto w = window();
  kerno::CREATESDIMENU(*w);
  const auto m = menuOf(w);
  w->create();
  m->disableItem(Value(10));  // the task bracket disables on the built menu
  auto bar = std::dynamic_pointer_cast<platform::gui::VygMenuBar>(m->GetMenuBar());
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->numItems(), 3);
  EXPECT_FALSE(bar->isItemEnabled(2));
  const Value first = bar->getItem(1);
  auto* pull = dynamic_cast<platform::gui::VygMenu*>(first.items()[1].object().get());
  ASSERT_NE(pull, nullptr);
  EXPECT_EQ(pull->title, "~Ebédszállítási árak");
  EXPECT_GE(pull->numItems(), 4);  // the window list may follow
  EXPECT_EQ(pull->getItem(3).items()[0].text(), "Ü&res");
  EXPECT_TRUE(pull->selectItem(1));
  platform::gui::harness::runUntilIdle();
  EXPECT_EQ(ran, std::vector<double>{11});
  EXPECT_EQ(pub("pub_menukod").num(), 2);
}

}  // namespace
