/*
 * Drives a text edit control through typed keys, direct calls and handed-in events, and checks its
 * text, change flags, validation, data link and context menu. The fixture's memo() builds an edit
 * that is already created, filled with "alma" and focused. Keys then take one of two routes:
 * type() posts and dispatches them, so the edit's text can be checked afterwards, while a direct
 * Keyboard() call leaves what it posts in the queue for posted() to count. Tests that count events
 * therefore empty the queue first and do not call idle() before counting.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/settings.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/listbox/kvmle.h"
#include "controls_fixture.h"
#include "platform/gui/desktop.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"
#include "platform/gui/menu.h"

#include <QtWidgets/QWidget>

using namespace vexa2;
using ctrltest::Calls;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;
namespace harness = gui::harness;

namespace {

class Memo : public ctrltest::ControlTest {
 protected:
  // Without a parent the edit goes into the fixture's area; the group box test passes its group
  // instead. The text is set after create(), so a SetData in a test that uses this helper is at
  // least the second one.
  std::shared_ptr<kvMLE> memo(const gui::WindowPtr& parent = nullptr) {
    auto m = std::make_shared<kvMLE>(parent ? parent : area(), nullptr, gui::Point{20, 60}, gui::Size{200, 100});
    m->create();
    m->SetData(Value("alma"));
    m->SetFocus();
    idle();
    return m;
  }
  void type(std::initializer_list<int> keys) {
    for (int k : keys) harness::postKey(k);
    idle();
  }
  // Counts events still waiting in the queue and removes none. Call it before idle(), which would
  // dispatch them.
  int posted(int code, const platform::ObjectPtr& target) {
    int n = 0;
    for (const auto& e : gui::pendingEvents())
      if (e.code == code && e.target == target) ++n;
    return n;
  }
};

TEST_F(Memo, TypingIsReportedAsAChangeOfTheForm) {
  auto m = memo();
  // The result is dropped on purpose: the call uses up any report left from setting up, so the
  // later check sees only the typing.
  changeReported();
  EXPECT_FALSE(m->Changed());
  type({'x'});
  EXPECT_EQ(m->GetValue(), "xalma");
  EXPECT_TRUE(m->Changed());
  EXPECT_TRUE(changeReported());
  // Ctrl+U puts the text back and clears the change.
  type({21});
  EXPECT_EQ(m->GetValue(), "alma");
  EXPECT_FALSE(m->lChanged);
  // Trailing blanks alone are no change for Changed, but are one for the form.
  m->setMarked(5, 5);
  type({' '});
  EXPECT_TRUE(changeReported());
  // Clearing the flag by hand leaves the text comparison to decide: "alma " against "alma" is no
  // change.
  m->lChanged = false;
  EXPECT_FALSE(m->Changed());
}

TEST_F(Memo, DeleteRemovesTheMarkedTextOnlyAndRunsTheHook) {
  auto m = memo();
  Calls hook;
  m->OnCutPaste(hook.block());
  // Positions count from 1 and the end is exclusive, so (1, 3) marks "al" and "ma" remains.
  m->setMarked(1, 3);
  type({key::Delete});
  EXPECT_EQ(m->GetValue(), "ma");
  EXPECT_EQ(hook.args.size(), 1u);
  // With nothing marked the key deletes the next character as usual.
  m->setMarked(1, 1);
  type({key::Delete});
  EXPECT_EQ(m->GetValue(), "a");
  EXPECT_TRUE(m->lChanged);
}

TEST_F(Memo, InsertTogglesTheSharedModeAndCtrlMovesGoToTheForm) {
  auto m = memo();
  const bool before = SETINSERTMODE();
  m->Keyboard(key::Insert);
  EXPECT_EQ(SETINSERTMODE(), !before);
  EXPECT_EQ(m->lInsert, !before);
  // The second Insert also restores the mode, which is shared beyond this edit and would otherwise
  // carry over into later tests.
  m->Keyboard(key::Insert);
  EXPECT_EQ(SETINSERTMODE(), before);
  gui::REMOVEEVENT({});
  m->Keyboard(589833);  // Ctrl+Tab
  m->Keyboard(key::ctrl(key::PgDn));
  EXPECT_EQ(posted(ev::Keyboard, form), 2);
  // The two Ctrl keys each leave one change check for the edit, besides the key event passed to
  // the form.
  EXPECT_EQ(posted(kvMLE::EvCheckChange, m), 2);
}

TEST_F(Memo, TabInAGroupBoxGoesToTheGroup) {
  auto g = std::make_shared<kvSettingGroup>(area(), nullptr, gui::Point{10, 10}, gui::Size{300, 250});
  g->Create();
  auto m = memo(g);
  gui::REMOVEEVENT({});
  m->Keyboard(key::Tab);
  EXPECT_EQ(posted(kvGroup::EvTabFromItem, g), 1);
  EXPECT_EQ(m->GetValue(), "alma");  // the edit did not take the key
}

TEST_F(Memo, KeyboardBlockOfTheFormRunsAfterTheEditsOwnHandling) {
  auto m = memo();
  std::string seen;
  // The block gets the key code first and the control third; 'z' gives "122:", and a missing
  // control would give "?".
  m->on.keyboard = Value::block([&](const Args& a) {
    seen = a[2].isObject() ? std::to_string(int(a[0].numOr(0))) + ":" : "?";
    return Value();
  });
  type({'z'});
  EXPECT_EQ(seen, std::to_string(int('z')) + ":");
  EXPECT_TRUE(m->XKeyboard(Args{}).isBlock());
  // One NIL argument removes the block, whereas an empty argument list only reads it.
  m->XKeyboard(Args{Value()});
  EXPECT_TRUE(m->XKeyboard(Args{}).isNil());
}

TEST_F(Memo, RequiredTextFailsAndAPostValidateBlockDecidesOtherwise) {
  auto m = memo();
  Calls post;
  m->PostValidate(Args{post.block()});
  m->SetRequired(true);
  // Blanks alone count as empty for the required check.
  m->SetData(Value("   "));
  EXPECT_FALSE(m->Validate(true));
  EXPECT_FALSE(m->Validate(false));
  EXPECT_TRUE(post.args.empty());  // a failed required check never runs the block
  m->SetData(Value("szöveg"));
  post.result = false;
  EXPECT_FALSE(m->Validate(true));
  EXPECT_EQ(post.args.size(), 1u);
  // An edit that is not editable passes, although the block would still answer false.
  m->setEditable(false);
  EXPECT_TRUE(m->Validate(true));
  m->setEditable(true);
  expectNothingValidated(*m, post.args);
}

TEST_F(Memo, SetDataChecksChangesFromTheSecondValueOn) {
  auto m = std::make_shared<kvMLE>(area(), nullptr, gui::Point{20, 60}, gui::Size{200, 100});
  EXPECT_FALSE(m->SetData(Value("x")).has_value());  // before creation: the edit itself
  EXPECT_TRUE(m->Disable());
  m->create();
  EXPECT_FALSE(m->isEnabled());
  EXPECT_EQ(gui::findPresParam(m->presParam(), 15).textOr(), SETDEFAULTEDITFONT());
  Value field = Value("mező");
  // The link works both ways: called with an argument it stores the value, without one it only
  // returns it.
  m->on.dataLink = Value::block([&](const Args& a) {
    if (a.count()) field = a[0];
    return field;
  });
  m->SetData();
  EXPECT_EQ(m->GetValue(), "mező");
  EXPECT_TRUE(m->lSetData);
  m->CheckChangeState(true);
  EXPECT_TRUE(m->lChanged);
  m->SetData(Value("új"));
  EXPECT_FALSE(m->lChanged);
  // Setting a value leaves the linked field alone; only GetData writes the edit's text back to it.
  EXPECT_EQ(field.textOr(), "mező");
  m->GetData();
  EXPECT_EQ(field.textOr(), "új");
}

TEST_F(Memo, ContextMenuOffersWhatTheEditCanDo) {
  auto m = memo();
  auto menu = kvMLE::contextMenu();
  ASSERT_EQ(menu->numItems(), 11);
  gui::VygClipBoard clip;
  // An empty clipboard is needed here, or Paste could be enabled by text left from elsewhere.
  clip.open();
  clip.clear();
  clip.close();
  m->setMarked(1, 1);
  m->enableMenuItems();
  for (int off : {kvMLE::ItemValidate, kvMLE::ItemUndo, kvMLE::ItemCut, kvMLE::ItemCopy, kvMLE::ItemDelete,
                  kvMLE::ItemPaste, kvMLE::ItemSave})
    EXPECT_FALSE(menu->isItemEnabled(off)) << off;
  EXPECT_TRUE(menu->isItemEnabled(kvMLE::ItemMarkAll));
  Calls write;
  m->WriteBlock(write.block());
  m->itemSelected(kvMLE::ItemMarkAll);
  // Four letters give {1, 5}: the end lies one past the last character.
  EXPECT_EQ(m->queryMarked(), (std::pair<int, int>{1, 5}));
  m->enableMenuItems();
  EXPECT_FALSE(menu->isItemEnabled(kvMLE::ItemMarkAll));
  EXPECT_TRUE(menu->isItemEnabled(kvMLE::ItemCut));
  EXPECT_TRUE(menu->isItemEnabled(kvMLE::ItemSave));
  m->itemSelected(kvMLE::ItemCopy);
  m->itemSelected(kvMLE::ItemSave);
  EXPECT_EQ(write.args.size(), 1u);
  // An empty mark at 5 puts the caret behind the last letter, so the paste appends.
  m->setMarked(5, 5);
  m->enableMenuItems();
  EXPECT_TRUE(menu->isItemEnabled(kvMLE::ItemPaste));
  m->itemSelected(kvMLE::ItemPaste);
  EXPECT_EQ(m->GetValue(), "almaalma");
  EXPECT_TRUE(m->changed);
}

TEST_F(Memo, TheSharedMenuActsOnTheEditThatPoppedItUp) {
  auto first = memo();
  auto second = std::make_shared<kvMLE>(area(), nullptr, gui::Point{240, 60}, gui::Size{150, 100});
  second->create();
  second->SetData(Value("körte"));
  second->SetFocus();
  idle();
  EXPECT_FALSE(second->Keyboard(int(EDITCONTEXTMENUKEY())));  // its own menu: the edit answers
  auto menu = kvMLE::contextMenu();
  EXPECT_TRUE(menu->widget() && menu->widget()->isVisible());
  menu->selectItem(kvMLE::ItemMarkAll);
  idle();
  // The five letters of "körte" give {1, 6}, so positions count characters and not UTF-8 bytes.
  EXPECT_EQ(second->queryMarked(), (std::pair<int, int>{1, 6}));
  EXPECT_EQ(first->queryMarked().first, first->queryMarked().second);
  // The popup is hidden because the menu object is shared and would stay open after the test.
  if (menu->widget()) menu->widget()->hide();
}

TEST_F(Memo, RightButtonReleaseNeverReachesThePlatformEdit) {
  auto m = memo();
  Calls rbUp;
  m->on.rbUp = rbUp.block();
  m->handleEvent(ev::RbUp, Value::array({5, 5}), {});
  EXPECT_TRUE(rbUp.args.empty());
  EXPECT_EQ(m->SetFocus(), m.get());
  m->DefaultContextMenu(false);
  // Neither its own menu nor a dialog menu: the press goes on to the platform edit.
  Calls rbDown;
  m->on.rbDown = rbDown.block();
  m->handleEvent(ev::RbDown, Value::array({5, 5}), {});
  EXPECT_EQ(rbDown.args.size(), 1u);
}

}  // namespace
