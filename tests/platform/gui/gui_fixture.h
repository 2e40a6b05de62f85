#pragma once
#include <gtest/gtest.h>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

// Every test starts with an empty queue and no windows on the desktop.
class Gui : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    platform::gui::REMOVEEVENT({});
  }
  void TearDown() override {
    for (auto children = platform::gui::AppDesktop()->childList(); auto& w : children) w->destroy();
    platform::gui::harness::runUntilIdle();
    platform::gui::REMOVEEVENT({});
  }

  // A created dialog of that outer size on the desktop, shown and active.
  std::shared_ptr<platform::gui::VygDialog> dialog(platform::gui::Size size = {400, 300}) {
    auto d = std::make_shared<platform::gui::VygDialog>(platform::gui::AppDesktop(), nullptr,
                                                        platform::gui::Point{50, 50}, size);
    d->border = 2;
    d->create();
    platform::gui::harness::showAndActivate(*d);
    return d;
  }

  template <class T>
  std::shared_ptr<T> child(const platform::gui::WindowPtr& parent, platform::gui::Point pos,
                           platform::gui::Size size, const std::string& caption = {}) {
    auto w = std::make_shared<T>(parent, nullptr, pos, size);
    w->setCaption(caption);
    return w;
  }
};
