#pragma once
#include <gtest/gtest.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

// While it lives, counts the times the GUI thread blocks to wait for events (or timers).
struct BlockingWaits {
  int n = 0;
  QObject scope;
  BlockingWaits() {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &scope,
                     [this] { ++n; });
  }
};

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

  // A raised-box static of 100 x 60 at {10, 10} in the dialog, to draw on.
  std::shared_ptr<platform::gui::VygStatic> canvas(const std::shared_ptr<platform::gui::VygDialog>& d) {
    auto s = child<platform::gui::VygStatic>(d->drawingArea(), {10, 10}, {100, 60});
    s->type = 12;
    s->create();
    platform::gui::harness::runUntilIdle();
    return s;
  }

  // The colour of a pixel of a picture, or of a window's picture, counted from the lower left.
  static QColor pixel(const QImage& img, int x, int y) { return img.pixelColor(x, img.height() - 1 - y); }
  static QColor pixel(const platform::gui::Window& w, int x, int y) {
    return pixel(w.widget()->grab().toImage(), x, y);
  }

  template <class T>
  std::shared_ptr<T> child(const platform::gui::WindowPtr& parent, platform::gui::Point pos,
                           platform::gui::Size size, const std::string& caption = {}) {
    auto w = std::make_shared<T>(parent, nullptr, pos, size);
    w->setCaption(caption);
    return w;
  }
};
