/*
 * Tests kvMenu and what hangs on it: context menus, the window list, the history menu, tool bar
 * buttons and status texts. A menu is first a definition filled by AddItem; creating it builds the
 * platform menu and an index from identifier to popup and position, which enabling, checking and
 * activating rely on. Disables are counted per identifier, and many tests follow that count
 * through enable-all, disable-all and Refresh. The window list and the history menu are reached
 * through global functions, so the fixture destroys them after each test.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/history.h"
#include "classlib/appwin/historymenu.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/dynwinmenu.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvtbbutton.h"
#include "classlib/statics/kvtoolbar.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// A tool bar that records what its menu passes on.
class FakeToolbar : public platform::Object {
  PLATFORM_CLASS();

 public:
  std::vector<std::string> calls;
};
// Registers the messages the menu sends to its tool bar. A handler logs its name and, if the first
// argument is an array, the number of its elements, so a list of one identifier gives "enable 1"
// and a call without a list just "disableAll".
const platform::ClassInfo& FakeToolbar::staticClassInfo() {
  auto record = [](const char* what) {
    return platform::MessageFn([what](platform::Object& o, const Args& a) {
      std::string call = what;
      if (a[0].isArray()) call += " " + std::to_string(a[0].items().size());
      dynamic_cast<FakeToolbar&>(o).calls.push_back(call);
      return Value();
    });
  };
  static const platform::ClassInfo& info = platform::ClassDef("TestMenuToolbar")
                                               .method("DisableItem", record("disable"))
                                               .method("EnableItem", record("enable"))
                                               .method("DisableAllItem", record("disableAll"))
                                               .method("EnableAllItem", record("enableAll"))
                                               .method("DelItem", record("del"))
                                               .done();
  return info;
}

// The log is held by reference and must outlive any run of the block, while the text is copied
// into it.
Value block(std::vector<std::string>& log, std::string text) {
  return Value::block([&log, text](const Args&) {
    log.push_back(text);
    return Value();
  });
}

class Menus : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{400, 300});
  }
  // The application object, the window list and the history menu are global and would otherwise
  // carry over into the next test. They go before the GUI itself is taken down.
  void TearDown() override {
    forgetApp();
    if (auto list = std::dynamic_pointer_cast<kvDynamicWinMenu>(GETDYNAMICWINMENU())) list->Destroy();
    CREATEDYNAMICWINMENU(Value(""));
    if (auto list = std::dynamic_pointer_cast<kvDynamicHistoryMenu>(GETHISTORYMENU())) list->Destroy();
    Gui::TearDown();
  }

  // The main menu as the menu-table builder defines it: bar items 100 and 200, items by
  // record number, a separator, a nested submenu with a separator and a deeper one, an item
  // defined disabled and one defined checked.
  std::shared_ptr<kvMenu> mainMenu() {
    auto m = std::dynamic_pointer_cast<kvMenu>(
        dlg->CreateMenu(Value::array({Value::array({100, "~Törzsadatok"}), Value::array({200, "~Listák"})})));
    // The arguments are the bar item, the item's own identifier, the caption, the block and the
    // status text.
    m->AddItem(100, 101, "~Személyek", block(log, "101"), "Személyek &karbantartása\tF2");
    // The identifier -2 asks for a separator. Its row in the index has the identifier 0, which is
    // why "0@2" turns up in the expected list.
    m->AddItem(100, -2);
    auto deeper = Value::array({Value::array({121, "~Havi", block(log, "121"), "Havi lista"})});
    // An array where the block would stand makes the entry a submenu. Its rows have the same form
    // again, so item 113 can lead to a deeper one.
    m->AddItem(100, 102, "~Csoportok",
               Value::array({Value::array({111, "~Étkezők", block(log, "111"), "Étkező csoportok"}),
                             Value::array({112, -2}), Value::array({113, "~Mélyebb", deeper})}),
               "nem látszik");
    m->AddItem(100, 103, "~Tiltott", block(log, "103"), "Tiltott tétel", 0, gui::menu::Disabled);
    m->AddItem(200, 201, "~Napló", {}, "Eseménynapló", 0, gui::menu::Checked);
    // Creating the dialog builds its menu as well, so the definition has to be complete by now.
    dlg->create();
    return m;
  }
  // Turns index rows into "identifier@position", where the position counts from 1 within the
  // item's own popup. Item 121 is alone in its submenu and gives "121@1".
  std::vector<std::string> ids(const Value& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows.items())
      out.push_back(std::to_string(int(r.items()[0].numOr(-9))) + "@" + std::to_string(int(r.items()[2].numOr(0))));
    return out;
  }
  // Returns how many disables are outstanding for an identifier. An item without a row gives 0, so
  // 0 does not tell an enabled item from an unknown one.
  double count(const kvMenu& m, double id) {
    for (const auto& r : m.GetDisabled().items())
      if (r.items()[0].numOr(0) == id) return r.items()[1].numOr(0);
    return 0;
  }

  std::shared_ptr<kvDialog> dlg;
  std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

TEST_F(Menus, TheMainMenuIsBuiltFromItsDefinitionWithIndexStatusTextsAndDefinedStates) {
  auto m = mainMenu();
  EXPECT_EQ(m->Status(), 1);
  auto bar = std::dynamic_pointer_cast<gui::VygMenuBar>(m->GetMenuBar());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->numItems(), 2);
  // Bar row first, the rows of a submenu before the row of the entry leading to it.
  EXPECT_EQ(ids(m->GetMenuItems()),
            (Strings{"100@1", "101@1", "0@2", "111@1", "112@2", "121@1", "113@3", "102@3", "103@4", "200@2", "201@1"}));
  int pos = 0;
  // Id2Pos returns the popup that holds the item and writes its position, counted from 1. The
  // cargo of that popup holds the status texts by position, so position 1 is element 0.
  auto popup = m->Id2Pos(101, &pos);
  ASSERT_TRUE(popup);
  EXPECT_EQ(pos, 1);
  // Status texts lose their marks, a tab turns into blanks; a submenu entry has none.
  EXPECT_EQ(popup->cargo.items().size(), 4u);
  EXPECT_EQ(popup->cargo.items()[0].textOr(), "Személyek karbantartása    F2");
  EXPECT_EQ(popup->cargo.items()[2].textOr(), "");
  // The first pull-down is the window list.
  EXPECT_EQ(m->Definition().items()[0].items()[0].items()[2].numOr(0), 1);
  // Defined disabled: built disabled with a count of one and a grown row.
  EXPECT_FALSE(m->isItemEnabled(103));
  EXPECT_EQ(count(*m, 103), 1);
  // Element 4 of the answer is the status text and element 7 the enabled state from the
  // definition: false for 103, nil for 101, which was defined without one. An unknown identifier
  // gives an empty array.
  const Value ex = m->GetItemEx(103);
  EXPECT_EQ(ex.items()[4].textOr(), "Tiltott tétel");
  EXPECT_TRUE(ex.items()[7].isLogical() && !ex.items()[7].logical());
  EXPECT_TRUE(m->GetItemEx(101).items()[7].isNil());
  EXPECT_EQ(m->GetItemEx(100).items()[4].textOr(), "");
  EXPECT_EQ(m->GetItemEx(999).items().size(), 0u);
  // Defined checked through the attribute.
  EXPECT_TRUE(m->isItemChecked(201));
  // numItems counts the menu that contains the item, not the one it opens. For 101 that is 101,
  // the separator, 102 and 103; for 100 it is the two bar items.
  EXPECT_EQ(m->numItems(101), 4);
  EXPECT_EQ(m->numItems(100), 2);
  EXPECT_EQ(m->numItems(999), 0);
}

TEST_F(Menus, RemembersDisablesAcrossEnableAll) {
  auto m = mainMenu();
  auto bar = std::make_shared<FakeToolbar>();
  m->_Toolbar_(Value(platform::ObjectPtr(bar)));
  struct Case {
    const char* name;
    std::function<void()> steps;
    bool enabled;
    double count;
  };
  // A disable adds one to the item's row. A plain enable-all drops rows with a count of one and
  // disables the items with more again, so two disables survive it with the count still 2.
  // Disable-all adds one to a row that exists, which takes a single disable from 1 to 2. Enabling
  // an item by its identifier removes the row whatever its count, here 3. With true, enable-all
  // enables everything but keeps the rows.
  const std::vector<Case> cases = {
      {"twice, enable-all", [&] { m->disableItem(101).disableItem(101).enableAllItem(); }, false, 2},
      {"once, enable-all", [&] { m->disableItem(101).enableAllItem(); }, true, 0},
      {"once, disable-all, enable-all", [&] { m->disableItem(101).disableAllItem().enableAllItem(); }, false, 2},
      {"three times, enable", [&] { m->disableItem(Value::array({101, 101, 101})).enableItem(101); }, true, 0},
      {"enable-all keeping", [&] { m->disableItem(101).disableItem(101).enableAllItem(true); }, true, 2},
  };
  for (const auto& c : cases) {
    // Enabling by identifier clears the counts left by the case before, so the cases don't depend
    // on one another.
    m->enableItem(Value::array({101, 103}));
    c.steps();
    EXPECT_EQ(m->isItemEnabled(101), c.enabled) << c.name;
    EXPECT_EQ(count(*m, 101), c.count) << c.name;
  }
  // After a keeping enable-all, a plain one re-disables rows above one.
  m->enableAllItem();
  EXPECT_FALSE(m->isItemEnabled(101));
  EXPECT_EQ(count(*m, 101), 2);
  // Unknown identifiers and empty lists reach only the tool bar.
  bar->calls.clear();
  // A single identifier is passed on as a list of one, hence "enable 1". This call also removes
  // the count of 2 left from above.
  m->enableItem(101);
  m->disableItem(Value::array());
  m->disableItem(999);
  EXPECT_EQ(count(*m, 999), 0);
  EXPECT_EQ(bar->calls, (Strings{"enable 1", "disable 0", "disable 1"}));
}

TEST_F(Menus, TheTaskBracketEndsWithExactlyTheListedItemsDisabled) {
  auto m = mainMenu();
  // Closing half at start-up: the defined disable is forgotten, the list disabled.
  m->enableAllItem().disableItem(Value::array({201}));
  // Item 103 had a count of one from its definition, so the enable-all just made dropped its row.
  EXPECT_TRUE(m->isItemEnabled(103));
  for (int task = 0; task < 3; ++task) {
    // The listed item is enabled first to remove its row. Otherwise disable-all would raise its
    // count from 1 to 2, and the row would outlive the enable-all that closes the bracket.
    m->enableItem(Value::array({201})).disableAllItem();
    // Disable-all reaches bar items, submenu entries, nested items and the separator, which is
    // addressed by its identifier 0.
    for (double id : {100., 101., 0., 102., 111., 112., 121., 200., 201.}) EXPECT_FALSE(m->isItemEnabled(id)) << id;
    // Disable-all opens no rows of its own. With the table empty at this point, a second call
    // leaves no count behind, and one enable-all still undoes both.
    if (task == 1) m->disableAllItem();  // the reindex task disables once more
    m->enableAllItem().disableItem(Value::array({201}));
    EXPECT_TRUE(m->isItemEnabled(101));
    EXPECT_FALSE(m->isItemEnabled(201));
    // One row with a count of one after each of the three rounds shows that nothing piles up from
    // task to task.
    ASSERT_EQ(m->GetDisabled().items().size(), 1u) << task;
    EXPECT_EQ(count(*m, 201), 1);
  }
}

TEST_F(Menus, ChosenItemsRunTheirBlockOrTheMenuProcedureWithTheirOwnIdentifier) {
  std::vector<double> chosen;
  auto m = std::dynamic_pointer_cast<kvMenu>(
      dlg->CreateMenu(Value::array({Value::array({100, "~Törzsadatok"}), Value::array({200, "~Listák"})})));
  m->AddItem(100, 101, "~Saját", block(log, "own"));
  m->AddItem(100, 102, "~Al", Value::array({Value::array({111, "~Egy"}), Value::array({112, "~Kettő"})}));
  m->AddItem(100, 103, "~Három");
  m->AddItem(200, 201, "~Tiltott");
  // The menu procedure receives the identifier of the chosen item and an object as its second
  // argument.
  const Value proc = Value::block([&](const Args& a) {
    chosen.push_back(a[0].numOr(-1));
    EXPECT_TRUE(a[1].isObject());
    return Value();
  });
  // The former value is returned, and that is nil because no procedure was set yet. It has to be
  // set before the dialog is created: a later assignment is ignored, as the next lines show.
  EXPECT_TRUE(m->MenuProcedure(Args{proc}).isNil());
  dlg->create();
  // Assigned after creation: kept as it was.
  m->MenuProcedure(Args{Value::block([](const Args&) { return Value(); })});
  EXPECT_TRUE(m->MenuProcedure().identical(proc));
  // A user's choice goes through the platform: the own block, then the procedure.
  int pos = 0;
  auto sub = m->Id2Pos(112, &pos);
  ASSERT_TRUE(sub);
  // selectItem acts as the user's choice, and its effect is checked after the event loop has run.
  // Item 112 reports its own identifier, not that of the entry 102 that leads to it.
  sub->selectItem(pos);
  m->Id2Pos(103, &pos)->selectItem(pos);
  gui::harness::runUntilIdle();
  EXPECT_EQ(chosen, (std::vector<double>{112, 103}));
  // From program code.
  chosen.clear();
  // Item 101 has a block of its own, so the procedure is not called for it. That is why chosen
  // holds just 111 at the end, although two items were activated.
  EXPECT_TRUE(m->Activate(101));
  EXPECT_EQ(log, Strings{"own"});
  EXPECT_TRUE(m->ActivateItem(111));
  // A disabled item and an unknown identifier both make Activate return false, and nothing runs.
  m->disableItem(201);
  EXPECT_FALSE(m->Activate(201));
  EXPECT_FALSE(m->Activate(999));
  EXPECT_EQ(chosen, (std::vector<double>{111}));
  // Without a procedure an item without a block runs nothing.
  auto plain = std::make_shared<kvMenu>(dlg, Value::array({Value::array({1, "~A"})}));
  plain->AddItem(1, 2, "~B");
  plain->Create();
  EXPECT_FALSE(plain->Activate(2));
}

TEST_F(Menus, AddItemDerivesStatesFromTheAttributeAndMakesSeparators) {
  auto m = std::dynamic_pointer_cast<kvMenu>(dlg->CreateMenu(Value::array({Value::array({1, "~A"})})));
  m->AddItem(1, 10, "a", {}, {}, 0, gui::menu::Disabled);
  // The last two arguments are the checked and the enabled state. The explicit true wins over the
  // Disabled attribute, which otherwise makes the state false, as for item 10.
  m->AddItem(1, 11, "b", {}, {}, 0, gui::menu::Disabled, {}, true);
  m->AddItem(1, 12, "c", {}, {}, 0, gui::menu::Checked);
  // Two attributes combined set neither state: both columns stay nil for this item, while Checked
  // or Disabled alone is turned into a state.
  m->AddItem(1, 13, "d", {}, {}, 0, gui::menu::Checked | gui::menu::Disabled);
  m->AddItem(1, 14, -2);
  m->AddItem(-2, 15, "never");  // no bar item -2
  m->AddItem(1, 16, "sub", Value::array({}), "s", 7, 8, true, false);
  // Item 17 goes in before item 11. The ampersand leaves the status text at once, while the tab
  // stays in the definition and becomes blanks when the menu is built.
  m->InsItem(17, 11, "e", {}, "x&y\tz");
  const auto& entries = m->Definition().items()[0].items();
  // The heading is entry 0, followed by 10, 17, 11, 12, 13, the separator 14 and the submenu 16.
  // The call for bar item -2 added nothing.
  ASSERT_EQ(entries.size(), 8u);
  // Columns are counted from 1 here: 1 is the identifier, 4 the status text, 5 the style, 7 the
  // checked state and 8 the enabled state.
  auto el = [&](std::size_t entry, std::size_t i) { return entries[entry].items()[i - 1]; };
  EXPECT_FALSE(el(1, 8).logicalOr(true));
  EXPECT_TRUE(el(3, 8).logicalOr(false));  // the inserted entry moved 11 on
  EXPECT_EQ(el(2, 4).textOr(), "xy\tz");
  EXPECT_TRUE(el(4, 7).logicalOr(false));
  EXPECT_TRUE(el(5, 7).isNil());
  EXPECT_TRUE(el(5, 8).isNil());
  EXPECT_EQ(el(6, 1).numOr(0), 14);
  EXPECT_EQ(el(6, 5).numOr(0), gui::menu::Separator);
  // For an entry with a submenu the style passed in is not kept, but the checked state is.
  EXPECT_TRUE(el(7, 5).isNil());
  EXPECT_TRUE(el(7, 7).logicalOr(false));
  // A context menu: -2 as first argument makes a separator with the identifier.
  auto ctx = std::make_shared<kvMenu>(dlg);
  ctx->AddItem(-2, 5);
  // Without a bar item and with -2 as the identifier, the separator gets the identifier 0.
  ctx->AddItem({}, -2);
  const auto& c = ctx->Definition().items()[0].items();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1].items()[0].numOr(-1), 5);
  EXPECT_EQ(c[2].items()[0].numOr(-1), 0);
}

TEST_F(Menus, WindowListAndHistoryBarItemsFollowInsertsAndDeletes) {
  auto bars = [](std::initializer_list<int> idList) {
    auto a = Value::array();
    for (int id : idList) a.items().push_back(Value::array({id, "x" + std::to_string(id)}));
    return a;
  };
  // A case holds the steps applied before Create and the bar positions expected afterwards for the
  // window list and the history menu. 0 means there is none.
  struct Case {
    std::function<void(kvMenu&)> steps;
    double update, history;
  };
  // Both setters take a position or an identifier: 30 is no position among three bar items, so it
  // is looked up and gives 3. Values of 0, -1 and the unknown 99 leave the window list at 1. If
  // both menus claim the same bar item, the window list keeps it and the history gets 0. Inserting
  // before bar item 20 moves a window list at 2 to 3; deleting bar item 10 moves one at 3 to 2.
  const std::vector<Case> cases = {
      {[](kvMenu& m) { m.SetAutoUpdate(0).SetAutoUpdate(-1); }, 1, 0},
      {[](kvMenu& m) { m.SetAutoUpdate(30); }, 3, 0},
      {[](kvMenu& m) { m.SetAutoUpdate(2); }, 2, 0},
      {[](kvMenu& m) { m.SetAutoUpdate(99); }, 1, 0},
      {[](kvMenu& m) { m.SetAutoUpdate(20).SetAutoHistory(2); }, 2, 0},
      {[](kvMenu& m) { m.SetAutoHistory(30); }, 1, 3},
      {[](kvMenu& m) { m.InsBarItem(5, "új", 10); }, 1, 0},
      {[](kvMenu& m) { m.SetAutoUpdate(2).InsBarItem(5, "új", 20); }, 3, 0},
      {[](kvMenu& m) { m.DelBarItem(10); }, 1, 0},
      {[](kvMenu& m) { m.SetAutoUpdate(3).DelBarItem(Value::array({10, 77, 20})); }, 2, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{300, 200});
    auto m = std::make_shared<kvMenu>(d, bars({10, 20, 30}));
    cases[i].steps(*m);
    m->Create();
    EXPECT_EQ(m->AutoUpdate(), cases[i].update) << i;
    EXPECT_EQ(m->AutoHistory(), cases[i].history) << i;
  }
  // DelBarItem stops at the first unknown identifier.
  auto m = std::make_shared<kvMenu>(dlg, bars({10, 20, 30}));
  m->DelBarItem(Value::array({10, 77, 20}));
  // Bar item 10 is gone, 77 ended the loop, and so 20 and 30 remain.
  EXPECT_EQ(m->Definition().items().size(), 2u);
}

TEST_F(Menus, RefreshRebuildsTheIndexAndCountsDefinedDisablesAgainDestroyEmptiesAll) {
  auto m = mainMenu();
  const auto before = ids(m->GetMenuItems());
  m->Refresh();
  EXPECT_EQ(ids(m->GetMenuItems()), before);
  // Refresh builds the items anew and applies the defined disable of 103 once more on top of the
  // count of one it already had. From then on a plain enable-all leaves the item disabled.
  EXPECT_EQ(count(*m, 103), 2);
  EXPECT_EQ(std::dynamic_pointer_cast<gui::MenuBase>(m->GetMenuBar())->numItems(), 2);
  // delItem: unknown identifiers pass, later rows follow their items up.
  EXPECT_TRUE(m->delItem(Value::array({101, 999})));
  int pos = 0;
  m->Id2Pos(103, &pos);
  // Item 103 stood at 4, behind 101, the separator and 102. With 101 deleted the index must give
  // 3, or later calls would reach the wrong entry.
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(m->Activate(101));
  EXPECT_TRUE(m->checkItem(103, true));
  EXPECT_TRUE(m->isItemChecked(103));
  // Groups of items answer the menu's own messages.
  m->AddCtrlGroup(Value(1), Value::array({103, 201}));
  // The message is sent by name for the members of the group, and so 201 ends up disabled. An
  // unknown message or an unknown group makes the call return false.
  EXPECT_TRUE(m->SendCtrlGroup(Value(1), Value("disableItem")));
  EXPECT_FALSE(m->isItemEnabled(201));
  EXPECT_FALSE(m->SendCtrlGroup(Value(1), Value("noSuchMessage")));
  EXPECT_FALSE(m->SendCtrlGroup(Value(2), Value("disableItem")));
  // Destroy empties the index, the definition and the platform's bar. GetMenuBar still returns the
  // bar object, now without items.
  m->Destroy();
  EXPECT_EQ(m->Status(), 0);
  EXPECT_EQ(m->GetMenuItems().items().size(), 0u);
  EXPECT_EQ(m->Definition().items().size(), 0u);
  EXPECT_EQ(std::dynamic_pointer_cast<gui::MenuBase>(m->GetMenuBar())->numItems(), 0);
}

TEST_F(Menus, AContextMenuSkipsItsHeadingOnDisableAllAndRunsItsPreContextBlock) {
  auto ctx = std::make_shared<kvMenu>(dlg);
  // A context menu has no bar item to name, so the first argument stays empty.
  ctx->AddItem({}, 5, "~Első", block(log, "first"), "nincs");
  ctx->AddItem({}, 6, "~Második");
  dlg->create();
  ctx->Create();
  EXPECT_TRUE(ctx->isContext());
  // The heading has its own row, "1@1", although it is no item the user can choose. The items
  // after it are counted from 1 again.
  EXPECT_EQ(ids(ctx->GetMenuItems()), (Strings{"1@1", "5@1", "6@2"}));
  ctx->disableAllItem();
  // No item had been disabled by its identifier, so disable-all found no count to raise and opened
  // none.
  EXPECT_EQ(ctx->GetDisabled().items().size(), 0u);
  ctx->enableAllItem();
  EXPECT_TRUE(ctx->isItemEnabled(5));
  EXPECT_TRUE(ctx->PreContext(Args{Value(3)}).isNil());
  ctx->PreContext(Args{block(log, "pre")});
  // A number is no block and is ignored: the block set just before stays and is the one that popup
  // runs. Nil, in contrast, removes it.
  ctx->PreContext(Args{Value(3)});
  EXPECT_TRUE(ctx->popup(dlg, Value::array({10, 10})));
  EXPECT_EQ(log, Strings{"pre"});
  ctx->PreContext(Args{Value()});
  EXPECT_TRUE(ctx->PreContext().isNil());
  auto popupMenu = std::dynamic_pointer_cast<gui::VygMenu>(ctx->GetMenuBar());
  ASSERT_TRUE(popupMenu);
  // The popup is still open at this point and is closed here, so that it does not stay up after
  // the test.
  popupMenu->widget()->hide();
}

TEST_F(Menus, AContextMenuRefreshCountsItsDefinedDisablesAgainAndCallContextPopsItUp) {
  auto ctx = std::make_shared<kvContextMenu>(dlg);
  ctx->AddItem({}, 5, "~Első", {}, {}, 0, gui::menu::Disabled);
  ctx->AddItem({}, 6, "~Második");
  ctx->Create();
  // Added after Create, so the item is read back from the index after the Refresh that follows.
  ctx->AddItem({}, 7, "~Harmadik");
  ctx->Refresh();
  EXPECT_EQ(ids(ctx->GetMenuItems()), (Strings{"1@1", "5@1", "6@2", "7@3"}));
  // The defined disable counts once in Create and once in Refresh. At 2 it outlasts enable-all,
  // and enabling the item by its identifier is what clears it.
  EXPECT_EQ(count(*ctx, 5), 2);
  ctx->enableAllItem();
  EXPECT_FALSE(ctx->isItemEnabled(5));
  ctx->enableItem(5);
  EXPECT_TRUE(ctx->isItemEnabled(5));
  EXPECT_EQ(ctx->send("Title", Args{Value("x")}).textOr("?"), "");
  std::vector<platform::ObjectPtr> asked;
  // The block gets the menu itself as its first argument. Collecting the calls also shows that
  // CALLCONTEXT runs it exactly once.
  ctx->PreContext(Args{Value::block([&](const Args& a) {
    asked.push_back(a[0].object());
    return Value();
  })});
  CALLCONTEXT(ctx, Value::array({10, 10}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], ctx);
  asWindow(ctx->GetMenuBar())->hide();
}

TEST_F(Menus, TheHighlightedItemShowsItsStatusTextOnTheApplicationStatusBar) {
  auto m = mainMenu();
  int pos = 0;
  auto popup = m->Id2Pos(101, &pos);
  // An ordinary dialog as application object: nothing happens.
  GETAPP(dlg);
  SHOWSELECTEDITEM(Value(1), {}, popup);
  auto app = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{500, 300}, Value(),
                                        true, 2);
  auto bar = std::dynamic_pointer_cast<kvStatusBar>(app->CreateStatusbar());
  // The status bar is prepared before the dialog is created, and Create and Show follow once the
  // dialog has its window. GETAPP then makes this dialog the application object, where
  // SHOWSELECTEDITEM finds the bar.
  bar->BuildStatusMsg();
  app->create();
  bar->Create();
  bar->Show();
  GETAPP(app);
  struct Case {
    int pos;
    std::string shown;
  };
  bar->SetMessage(Value("Kész"), Value(0));
  // The text of the standing message is kept as displayed, so that the last case can compare
  // against it.
  const std::string ready = bar->CurrentMessage();
  // Position 1 has a status text, shown after a leading blank. Position 2 is the separator,
  // without a text, and clears the line with 80 blanks. Position 9 lies beyond the four entries,
  // so the standing message comes back.
  for (const Case& c : {Case{1, " Személyek karbantartása    F2"}, Case{2, " " + std::string(80, ' ')}, Case{9, ready}}) {
    SHOWSELECTEDITEM(Value(c.pos), {}, popup);
    EXPECT_EQ(bar->CurrentMessage(), c.shown) << c.pos;
  }
}

}  // namespace

namespace {

// Captions of a platform menu's items ("-" for a separator).
Strings captions(const gui::MenuBase& m) {
  // Element 2 of an item is its style and element 0 its caption. If the caption is not a text,
  // "<sub>" is listed instead.
  Strings out;
  for (int i = 1; i <= m.numItems(); ++i) {
    const Value item = m.getItem(i);
    out.push_back(item.items()[2].numOr(0) == gui::menu::Separator ? "-" : item.items()[0].textOr("<sub>"));
  }
  return out;
}

TEST_F(Menus, TheWindowListNumbersTheDialogsBelowTheOrdinaryItems) {
  auto m = std::dynamic_pointer_cast<kvMenu>(dlg->CreateMenu(Value::array({Value::array({1, "~Ablak"})})));
  m->AddItem(1, 11, "~Mozaik", {}, "Mozaik elrendezés").AddItem(1, 12, "~Lépcső");
  dlg->create();
  auto list = std::dynamic_pointer_cast<kvDynamicWinMenu>(GETDYNAMICWINMENU());
  ASSERT_TRUE(list);
  // The pull-down of the first bar item is the window list itself, so ordinary items and window
  // entries share one popup and one numbering of positions.
  EXPECT_EQ(m->Id2Pos(11), list);
  EXPECT_EQ(list->title, "~Ablak");
  // The title is set before Show, because the first show puts the dialog into the list under that
  // title.
  auto form = [&](const std::string& title) {
    auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{30, 30}, gui::Size{200, 150});
    d->create();
    d->setTitle(title);
    d->Show();  // a modeless dialog lists itself at its first show
    return d;
  };
  auto a = form("Személyek");
  EXPECT_EQ(captions(*list), (Strings{"~Mozaik", "~Lépcső", "-", "~1 Személyek"}));
  // The count covers the two ordinary items and the separator, so the first window entry stands at
  // 4.
  EXPECT_EQ(list->NormCount(), 3);
  EXPECT_TRUE(list->isItemChecked(4));
  auto b = form("Csoportok");
  auto c = form("Napló");
  // The check mark follows the dialog shown last: it leaves entry 4 and goes to entry 6, the third
  // window.
  EXPECT_FALSE(list->isItemChecked(4));
  EXPECT_TRUE(list->isItemChecked(6));
  EXPECT_EQ(list->GetItemObject(5), b);
  // Entry 2 is an ordinary item and has no window behind it, so the answer is null.
  EXPECT_EQ(list->GetItemObject(2), nullptr);
  // An ordinary item added while windows are listed goes above the separator.
  list->AddItem(Value::array({"~Bezár", Value()}));
  EXPECT_EQ(captions(*list), (Strings{"~Mozaik", "~Lépcső", "~Bezár", "-", "~1 Személyek", "~2 Csoportok", "~3 Napló"}));
  // Closing the second renumbers the rest.
  b->destroy();
  EXPECT_EQ(captions(*list), (Strings{"~Mozaik", "~Lépcső", "~Bezár", "-", "~1 Személyek", "~2 Napló"}));
  // Three ordinary items and the separator come first, which puts the two remaining windows at 5
  // and 6.
  EXPECT_EQ(list->GetItemNumber(Value(platform::ObjectPtr(c))), 6);
  // A rebuild of the bar keeps the window entries under the ordinary items.
  m->Refresh();
  // The item added straight to the list is gone, because the rebuild takes the ordinary items from
  // the menu's definition, and it was never entered there.
  EXPECT_EQ(captions(*list), (Strings{"~Mozaik", "~Lépcső", "-", "~1 Személyek", "~2 Napló"}));
  list->RemoveNormItem();
  // The ordinary items are removed but the separator stays while windows are listed, and it still
  // counts as one.
  EXPECT_EQ(list->NormCount(), 1);
  // Checking any item clears the window marks first.
  list->CheckItem(2, true);
  list->CheckItem(1, true);
  EXPECT_FALSE(list->isItemChecked(2) || list->isItemChecked(3));
  EXPECT_TRUE(list->isItemChecked(1));
  // Choosing a separator activates nothing; choosing an entry focuses its dialog (which a
  // screenless run cannot show).
  list->ActivateWin(1);
  list->ActivateWin(3);
  a->destroy();
  c->destroy();
  // With the last window closed the separator goes as well, and the list is empty.
  EXPECT_EQ(captions(*list), Strings{});
  EXPECT_EQ(list->NormCount(), 0);
  // Ten windows: the tenth is numbered 10; the same window twice has two entries.
  auto d = form("D");
  // Given an object instead of a caption row, AddItem makes a window entry. The show has listed
  // the dialog once, so nine more give ten.
  for (int i = 0; i < 9; ++i) list->AddItem(Value(platform::ObjectPtr(d)));
  EXPECT_EQ(captions(*list).back(), "~10 D");
  // One call removes a single entry of the window, not all ten. The captions and the window stack
  // both drop to nine and must stay in step.
  list->DelItem(Value(platform::ObjectPtr(d)));
  EXPECT_EQ(captions(*list).size(), 9u);
  EXPECT_EQ(list->WindowStack().size(), 9u);
  m->Destroy();
  EXPECT_EQ(GETDYNAMICWINMENU(), nullptr);
}

}  // namespace

namespace {

TEST_F(Menus, TheHistoryMenuListsTheHistoryUnderItsOrdinaryItemsAndRunsTheChosenEntry) {
  auto m = std::dynamic_pointer_cast<kvMenu>(
      dlg->CreateMenu(Value::array({Value::array({1, "~Ablak"}), Value::array({2, "~Előzmények"})})));
  m->AddItem(2, 21, "~Törlés");
  // Has to come before the dialog is created, since the second bar item's pull-down is then built
  // as the history menu.
  m->SetAutoHistory(2);
  dlg->create();
  auto menu = std::dynamic_pointer_cast<kvDynamicHistoryMenu>(GETHISTORYMENU());
  ASSERT_TRUE(menu);
  EXPECT_EQ(m->Id2Pos(21), menu);
  std::vector<std::string> ran;
  // The history is not joined to the menu by hand. Its entries appear there as soon as they are
  // added, and they go from it when deleted.
  kvHistory h;
  h.Init();
  // The block receives the chosen entry as its first argument and reads the caption from it.
  h.Activate(Value::block([&](const Args& a) {
    ran.push_back(std::dynamic_pointer_cast<kvHistoryEntry>(a[0].object())->MenuCaption());
    return Value();
  }));
  h.AddEntry("Kiss Péter");
  h.AddEntry("~Nagy Anna");
  h.AddEntry("kiss péter");  // the same caption: not moved
  EXPECT_EQ(captions(*menu), (Strings{"~Törlés", "-", "Kiss Péter", "~Nagy Anna"}));
  // Entries start below the ordinary item and the separator, so position 4 is the second history
  // entry.
  menu->selectItem(4);
  menu->selectItem(1);  // an ordinary item runs no entry
  gui::harness::runUntilIdle();
  EXPECT_EQ(ran, Strings{"~Nagy Anna"});
  h.DelEntry(1);
  EXPECT_EQ(captions(*menu), (Strings{"~Törlés", "-", "~Nagy Anna"}));
  // Without a number the call removes the one entry left. The separator goes with it, since
  // nothing stands below it any more.
  h.DelEntry();
  EXPECT_EQ(captions(*menu), Strings{"~Törlés"});
  m->Destroy();
  EXPECT_EQ(GETHISTORYMENU(), nullptr);
}

}  // namespace

namespace {

TEST_F(Menus, ToolBarButtonsStandForMenuItems) {
  auto m = std::dynamic_pointer_cast<kvMenu>(dlg->CreateMenu(Value::array({Value::array({1, "~Fájl"})})));
  m->AddItem(1, 11, "~Új", block(log, "new"), "Új tétel");
  m->AddItem(1, 12, "~Törlés", block(log, "delete"), "Tétel törlése", 0, gui::menu::Disabled);
  auto bar = std::dynamic_pointer_cast<kvToolBar>(dlg->CreateToolbar());
  // The first argument is the button's identifier. Because it equals that of a menu item, the
  // button follows the item's state and runs its block.
  bar->AddItem(Value(11), Value(1)).AddItem(Value(12), Value(2));
  dlg->create();
  ASSERT_EQ(m->Toolbar(), bar);
  ASSERT_EQ(bar->aTbButton.size(), 2u);
  auto& first = *bar->aTbButton[0].button;
  auto& second = *bar->aTbButton[1].button;
  EXPECT_TRUE(first.isEnabled());
  EXPECT_FALSE(second.isEnabled());  // defined disabled in the menu
  // A button without an action of its own runs the item of its identifier.
  first.Activate();
  EXPECT_EQ(log, Strings{"new"});
  // The menu passes its disables on.
  m->disableAllItem();
  EXPECT_FALSE(first.isEnabled());
  m->enableAllItem();
  // This item had no disable of its own, so enable-all brings it back in the menu and the menu
  // passes that on to the button.
  EXPECT_TRUE(first.isEnabled());
}

}  // namespace

// Covers the path from a real key press in an open Qt menu to the menu procedure, where other
// tests call selectItem or Activate directly. The items have no block, so the choice has to arrive
// at the procedure with the identifier of the highlighted one.
TEST_F(Menus, EnterOnTheHighlightedItemOfAnOpenPullDownChoosesIt) {
  std::vector<double> chosen;
  auto m = std::dynamic_pointer_cast<kvMenu>(dlg->CreateMenu(Value::array({Value::array({100, "~Törzsadatok"})})));
  m->AddItem(100, 101, "~Egy");
  m->AddItem(100, 102, "~Kettő");
  m->MenuProcedure(Args{Value::block([&](const Args& a) {
    chosen.push_back(a[0].numOr(-1));
    return Value();
  })});
  dlg->create();
  dlg->show();
  int pos = 0;
  // Yields both the popup to open and the position of the item to highlight in it.
  auto sub = m->Id2Pos(102, &pos);
  ASSERT_TRUE(sub);
  auto* pulldown = qobject_cast<QMenu*>(sub->widget());
  ASSERT_TRUE(pulldown);
  pulldown->popup(QPoint(30, 30));
  // Lets the pull-down finish opening before an item is highlighted in it.
  gui::harness::runUntilIdle();
  // Positions count from 1 and Qt's action list from 0, so position 2 is action 1. This relies on
  // one action for each menu item.
  pulldown->setActiveAction(pulldown->actions()[pos - 1]);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  // sendEvent delivers the key at once and does not take ownership, so the event may live on the
  // stack. The procedure's result is read after the event loop has run again.
  QCoreApplication::sendEvent(pulldown, &enter);
  gui::harness::runUntilIdle();
  EXPECT_EQ(chosen, (std::vector<double>{102}));
}
