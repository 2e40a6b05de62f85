#pragma once
// A dialog of the library as a control's holder; it records the keys its controls hand on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/dialog/kvdialog.h"
#include "platform/core/object.h"
#include "platform/gui/events.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/harness.h"

namespace ctrltest {

class TestForm : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  using kvDialog::kvDialog;
  std::vector<int> keys;
  kvDialog& Keyboard(int key) override {
    keys.push_back(key);
    return *this;
  }
};

class ControlTest : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    form = std::make_shared<TestForm>(platform::gui::AppDesktop(), nullptr, platform::gui::Point{50, 50},
                                      platform::gui::Size{420, 320});
    form->create();
    platform::gui::harness::showAndActivate(*form);
  }
  void idle() { platform::gui::harness::runUntilIdle(); }
  platform::gui::WindowPtr area() const { return form->drawingArea(); }
  // Whether a control reported an edit since the last call (the form's state 0 became 2).
  bool changeReported() {
    const bool reported = form->GetChangeState() == 2;
    form->SetChangeState(0);
    return reported;
  }

  // Validation off on the form, a disabled or a hidden control: the control passes without
  // running its block (whose calls are counted in calls).
  template <class C>
  void expectNothingValidated(C& c, const std::vector<platform::Value>& calls) {
    const auto before = calls.size();
    form->SetValidation(false);
    EXPECT_TRUE(c.Validate(true));
    form->SetValidation(true);
    c.Disable();
    EXPECT_TRUE(c.Validate(true));
    c.Enable();
    c.Hide();
    EXPECT_TRUE(c.Validate(true));
    c.Show();
    EXPECT_EQ(calls.size(), before);
  }
  // A temporary hide leaves the program's mark; a plain one sets it, Show clears it.
  template <class C>
  void expectHiddenMark(C& c) {
    c.Hide(true);
    EXPECT_FALSE(c.IsHidden());
    EXPECT_FALSE(c.isVisible());
    c.Hide();
    EXPECT_TRUE(c.IsHidden());
    c.Show();
    EXPECT_FALSE(c.IsHidden());
    EXPECT_TRUE(c.isVisible());
  }

  std::shared_ptr<TestForm> form;
};

// Records the blocks' calls: what they were given and how often.
struct Calls {
  std::vector<platform::Value> args;
  platform::Value result = true;
  platform::Value block() {
    return platform::Value::block([this](const platform::Args& a) {
      args.push_back(a[0]);
      return result;
    });
  }
};

}  // namespace ctrltest
