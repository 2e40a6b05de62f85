// What a user waits for at the start and at the first window: the program's first start on
// an empty working folder (every table created), its second start (the main window of an
// existing data directory), and the time from choosing a master-data menu entry until its
// window shows. Timed headless, with the table layer's real pauses.
// Goals: the second start under 0.5 s, a master-data window under 0.3 s.

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/shell/startup.h"
#include "apptestdir.h"
#include "benchutil.h"
#include "classlib/appsvc/app.h"
#include "classlib/appwin/dynwinmenu.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/memvar.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"

namespace {

namespace shell = dorvanw::shell;
using bench::Clock;
using bench::seconds;
using platform::Value;

void endProgram() {
  shell::shutDown();
  platform::gui::harness::runUntilIdle();
  vexa2::forgetApp();
  if (auto list = std::dynamic_pointer_cast<vexa2::kvDynamicWinMenu>(vexa2::GETDYNAMICWINMENU())) list->Destroy();
  vexa2::CREATEDYNAMICWINMENU(Value(""));
}

double rowOf(const std::string& code) {
  for (const Value& e : platform::pub<Value>("pub_menutomb").items())
    if (e.items()[3].textOr() == code) return e.items()[0].num();
  return 0;
}

// The class library's dialogs open at the moment (their modal runs are the library's own,
// not Qt's, so Qt knows no modal widget of them).
std::set<platform::gui::Window*> openDialogs() {
  std::set<platform::gui::Window*> open;
  for (const auto& w : platform::gui::harness::findWindows([](const platform::gui::Window& w) {
         return w.Status() == 1 && w.isVisible() && dynamic_cast<const vexa2::kvDialog*>(&w) != nullptr;
       }))
    open.insert(w.get());
  return open;
}

// Seconds from choosing the menu entry until its first window shows (a dialog of the class
// library or a message box); the window is then closed with Esc until the task gives the
// menu back.
double windowOf(const std::string& code) {
  auto menu = std::dynamic_pointer_cast<vexa2::kvMenu>(vexa2::APPMENU());
  double shown = -1;
  const std::set<platform::gui::Window*> before = openDialogs();
  const auto start = Clock::now();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget(); box && box->isVisible()) {
      if (shown < 0) shown = seconds(start, Clock::now());
      platform::gui::harness::postKey(platform::gui::key::Esc);
      return;
    }
    for (platform::gui::Window* w : openDialogs()) {
      if (before.count(w)) continue;
      if (shown < 0) shown = seconds(start, Clock::now());
      w->keyboard(platform::gui::key::Esc);
      break;
    }
  });
  poll.start(1);
  menu->Activate(Value(rowOf(code)));
  poll.stop();
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  apptest::TempDir dir;
  std::printf("%-46s %8s\n", "", "seconds");
  const auto t0 = Clock::now();
  shell::startUp(dir.path());
  std::printf("%-46s %8.3f\n", "first start (every table created)", seconds(t0, Clock::now()));
  endProgram();
  // DORVAN_STARTUP_ROUNDS: how many second starts follow the first (3; 0 to count the first
  // start's system calls alone, 1 for a second start's after it).
  const char* rounds = std::getenv("DORVAN_STARTUP_ROUNDS");
  for (int round = 1; round <= (rounds ? std::atoi(rounds) : 3); ++round) {
    const auto t1 = Clock::now();
    shell::startUp(dir.path());
    std::printf("%-46s %8.3f\n", ("second start, round " + std::to_string(round)).c_str(), seconds(t1, Clock::now()));
    for (const char* code : {"11", "14", "1E"})
      std::printf("%-46s %8.3f\n", (std::string("  window of menu entry ") + code).c_str(), windowOf(code));
    endProgram();
  }
  return 0;
}
