#pragma once
// A dialog of the library as a control's holder; it records the keys its controls hand on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/dialog/kvdialog.h"
#include "platform/core/object.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

namespace ctrltest {

class TestForm : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  using kvDialog::kvDialog;
  std::vector<int> keys;
  bool Keyboard(int key) override {
    keys.push_back(key);
    return false;
  }
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    platform::gui::REMOVEEVENT({});
    form = std::make_shared<TestForm>(platform::gui::AppDesktop(), nullptr, platform::gui::Point{50, 50},
                                      platform::gui::Size{420, 320});
    form->create();
    platform::gui::harness::showAndActivate(*form);
  }
  void TearDown() override {
    form->destroy();
    platform::gui::harness::runUntilIdle();
    platform::gui::REMOVEEVENT({});
  }
  void idle() { platform::gui::harness::runUntilIdle(); }
  platform::gui::WindowPtr area() const { return form->drawingArea(); }
  // Whether a control reported an edit since the last call (the form's state 0 became 2).
  bool changeReported() {
    const bool reported = form->GetChangeState() == 2;
    form->SetChangeState(0);
    return reported;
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
