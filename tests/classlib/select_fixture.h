#pragma once
// Drives the selection dialogs from outside their modal runs: an action runs once a window
// of the class shows in its modal run and the queue is empty (the dialogs' own creation
// lets events run, which must not meet the action yet).

#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <string>

#include "dbserver_fixture.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "eventwait.h"

namespace selecttest {

template <class T>
std::shared_ptr<T> shownWindow() {
  auto found = platform::gui::harness::findWindows([](const platform::gui::Window& w) {
    return w.Status() == 1 && w.isVisible() && dynamic_cast<const T*>(&w) != nullptr;
  });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<T>(found.back());
}

template <class T>
void whenShown(std::function<void(T&)> action,
               std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + testwait::kHangGuard) {
  QTimer::singleShot(10, [action = std::move(action), until]() mutable {
    auto w = shownWindow<T>();
    if ((!w || !platform::gui::pendingEvents().empty()) && std::chrono::steady_clock::now() < until) {
      whenShown<T>(std::move(action), until);
      return;
    }
    if (w) action(*w);
  });
}

// A key pressed in a window, through the queue as a user's key comes.
inline void press(const std::shared_ptr<platform::gui::Window>& w, int key) {
  platform::gui::PostAppEvent(platform::gui::ev::Keyboard, platform::Value(key), platform::Value(), w);
}

// items (see dbserver_fixture.h) open in a new area with two orders, the code (1) and the
// name (2); in code order: A01(2) A02(6) B01(4) B02(1) B03(7) C01(3) C02(9) D01(8) E01(5)
// E02(10). The area's number.
inline int openItemsWithNameOrder(const testutil::TempDir& dir) {
  namespace db = platform::db;
  dbfix::makeItems(dir);
  dbfix::useItems(dir);
  EXPECT_TRUE(db::DBCREATEINDEX(dir / "itemname.ntx", "NAME"));
  db::ORDLISTCLEAR();
  EXPECT_TRUE(db::ORDLISTADD(dir / "items.ntx"));
  EXPECT_TRUE(db::ORDLISTADD(dir / "itemname.ntx"));
  db::ORDSETFOCUS(1);
  return db::SELECT();
}

// Runs the call (which opens a dialog of class T) while the action drives the dialog; the
// call's result.
template <class T>
platform::Value choose(const std::function<platform::Value()>& call, std::function<void(T&)> act) {
  bool acted = false;
  whenShown<T>([&](T& d) {
    act(d);
    acted = true;
  });
  const platform::Value result = call();
  EXPECT_TRUE(acted);
  return result;
}

}  // namespace selecttest
