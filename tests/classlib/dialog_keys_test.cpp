// Keys typed into the controls of a real form: what the controls have no use for reaches the
// dialog, whose keyboard mixin moves the focus along the tab order and follows the shortcuts.

#include <gtest/gtest.h>

#include <QtCore/Qt>

#include "classlib/controls/kv3state.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;
namespace harness = gui::harness;

namespace {

class DialogKeys : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{80, 80}, gui::Size{420, 320});
    dlg->create();
    auto area = dlg->drawingArea();
    label(area, "&Név:", 230);
    name = std::make_shared<gui::VygSLE>(area, nullptr, gui::Point{110, 230}, gui::Size{150, 24});
    name->tabStop = true;
    name->create();
    active = std::make_shared<kvCheckBox>(area, nullptr, gui::Point{110, 195}, gui::Size{150, 24});
    active->setCaption("&Aktív");
    active->create();
    three = std::make_shared<kv3State>(area, nullptr, gui::Point{110, 165}, gui::Size{150, 24});
    three->setCaption("&Házhoz szállítva");
    three->create();
    label(area, "&Csoport:", 130);
    group = std::make_shared<kvComboBox>(area, nullptr, gui::Point{110, 40}, gui::Size{150, 110});
    group->type = 3;
    group->AddItem(Value::array({"Óvoda", "Iskola"}));
    group->create();
    save = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{110, 10}, gui::Size{90, 26});
    save->setCaption("&Mentés");
    save->tabStop = true;
    save->on.activate = Value::block([this](const Args&) {
      ++saved;
      return Value();
    });
    save->create();
    dlg->XKeyboard(Value::block([this](const Args& a) {
      formKeys.push_back(int(a[0].numOr()));
      return Value();
    }));
    dlg->Show();
    harness::showAndActivate(*dlg);
    focus(name);
  }

  void label(const gui::WindowPtr& area, const std::string& caption, double y) {
    auto s = std::make_shared<kvStatic>(area, nullptr, gui::Point{10, y}, gui::Size{90, 20});
    s->setCaption(caption);
    s->create();
  }
  void focus(const gui::WindowPtr& w) {
    gui::SetAppFocus(w);
    harness::runUntilIdle();
  }
  // A key as the user types it into the focused control.
  void type(int qtKey, int modifiers = 0, const std::string& text = {}) {
    harness::sendQtKey(qtKey, modifiers, text);
    harness::runUntilIdle();
  }
  ObjectPtr focused() const { return gui::SetAppFocus(); }

  std::shared_ptr<kvDialog> dlg;
  std::shared_ptr<gui::VygSLE> name;
  std::shared_ptr<kvCheckBox> active;
  std::shared_ptr<kv3State> three;
  std::shared_ptr<kvComboBox> group;
  std::shared_ptr<gui::VygPushButton> save;
  std::vector<int> formKeys;
  int saved = 0;
};

TEST_F(DialogKeys, TabAndShiftTabWalkTheFormFromInsideTheControls) {
  const std::vector<ObjectPtr> order{name, active, three, group, save, name};
  for (std::size_t i = 1; i < order.size(); ++i) {
    type(Qt::Key_Tab);
    EXPECT_EQ(focused(), order[i]) << "after Tab number " << i;
  }
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), order[i - 1]) << "after Shift+Tab number " << order.size() - i;
  }
  EXPECT_TRUE(formKeys.empty());
  // With the accelerator switched off, whether by the dialog or by its mixin, Tab reaches
  // the form's own block.
  EXPECT_TRUE(dlg->EnableAccelerator(false));
  EXPECT_FALSE(dlg->send("EnableAccelerator").logical());
  type(Qt::Key_Tab);
  EXPECT_EQ(focused(), name);
  EXPECT_EQ(formKeys, std::vector<int>{key::Tab});
}

TEST_F(DialogKeys, AltShortcutsFocusTheControlsAndPressTheButton) {
  struct Case {
    int qtKey;
    ObjectPtr target;
  };
  // Alt+C is the label's shortcut, handed on to the combo box after it.
  for (const Case& c : {Case{Qt::Key_A, active}, Case{Qt::Key_H, three}, Case{Qt::Key_C, group},
                        Case{Qt::Key_N, name}}) {
    type(c.qtKey, Qt::AltModifier);
    EXPECT_EQ(focused(), c.target) << char(c.qtKey);
  }
  EXPECT_EQ(saved, 0);
  type(Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(focused(), save);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(dlg->GetLastFocusCtrl(), save);
}

TEST_F(DialogKeys, FieldKeysMoveOnAndTypedTextStaysInTheField) {
  type(Qt::Key_K, 0, "k");
  EXPECT_EQ(name->editBuffer(), "k");
  EXPECT_EQ(focused(), name);
  type(Qt::Key_Down);
  EXPECT_EQ(focused(), active);
  focus(name);
  type(Qt::Key_Return, 0, "\r");
  EXPECT_EQ(focused(), active);
  focus(name);
  type(Qt::Key_PageDown);
  EXPECT_EQ(focused(), save);
  focus(three);
  type(Qt::Key_PageUp);
  EXPECT_EQ(focused(), name);
  // Check boxes leave the arrows to the form.
  focus(active);
  type(Qt::Key_Down);
  EXPECT_EQ(focused(), three);
  type(Qt::Key_Up);
  EXPECT_EQ(focused(), active);
  type(Qt::Key_Up);
  EXPECT_EQ(focused(), name);
  // The list of a combo box uses the arrows itself.
  focus(group);
  type(Qt::Key_Down);
  EXPECT_EQ(focused(), group);
  EXPECT_EQ(group->GetSelected(), 2);
  // A key nobody takes ends in the form's own block; typed text does not.
  type(Qt::Key_F7);
  EXPECT_EQ(formKeys, (std::vector<int>{key::F(7)}));
}

TEST_F(DialogKeys, EscInAFieldAsksTheDialogToClose) {
  gui::REMOVEEVENT({});
  harness::sendQtKey(Qt::Key_Escape, 0, "\x1b");
  // Dispatch the key alone: the close request it posts is still queued afterwards.
  ASSERT_EQ(gui::processOnePending(), ev::Keyboard);
  bool closing = false;
  for (const auto& p : gui::pendingEvents()) closing |= p.code == ev::Close && p.target == dlg;
  EXPECT_TRUE(closing);
}

}  // namespace
