#pragma once
// Helpers of the procedures library tests: the library started once, presenters that
// record message boxes, status-bar texts and waits, and small tables built in a scratch
// directory.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/waithundredths.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/dbtest.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/install.h"

namespace kernotest {

// Runs fn while another workstation (a thread with work areas of its own) has the table
// open, shared and read-only: an exclusive open of it fails meanwhile.
inline void whileHeldElsewhere(const std::string& table, const std::function<void()>& fn) {
  std::atomic<bool> opened{false}, release{false};
  std::thread other([&] {
    platform::db::DBUSEAREA(true, std::nullopt, table, "HOLD", true, true);
    opened = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform::db::DBCLOSEALL();
  });
  while (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  struct Release {
    std::atomic<bool>& release;
    std::thread& other;
    ~Release() {
      release = true;
      other.join();
    }
  } done{release, other};
  fn();
}

struct RecordingBoxes : kerno::MessageBoxPresenter {
  std::vector<kerno::MessageBoxRequest> shown;
  std::vector<int> answers;  // the buttons chosen, in turn; past them the default
  int show(const kerno::MessageBoxRequest& b) override {
    shown.push_back(b);
    if (answers.empty()) return b.defaultButton;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

struct StatusText {
  std::string text;
  int displayTime;
};
// Status-bar texts with their display time (NIL counts as the default 1000).
struct RecordingStatus {
  std::vector<StatusText> shown;
  void showMessage(const std::string& t, const platform::Value& time) {
    shown.push_back({t, time.isNumber() ? static_cast<int>(time.num()) : 1000});
  }
  int count(const std::string& t) const {
    int n = 0;
    for (const auto& s : shown) n += s.text == t;
    return n;
  }
};

// A started library over a scratch data directory: pub_ut is the directory, the
// catalogue lives in its subdirectory "ntxdir/". Waits are recorded, not slept. The test
// runs in that directory, so what the library writes in the current folder (the error log
// "HIBAnnnn.LOG") goes with it.
class KernoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates a table (lower-case file name) with the records given as rows of values.
  void makeTable(const std::string& path, const std::vector<platform::db::FieldSpec>& fields,
                 const std::vector<std::vector<platform::Value>>& records = {});
  // Creates the catalogue pub_ntxut + "ntx.dbf" with rows {DBF, NTX, KULCS}.
  void makeCatalogue(const std::vector<std::vector<std::string>>& rows);
  std::string catDir() const { return dir.path() + "ntxdir/"; }

  dbtest::TempDir dir;
  std::shared_ptr<RecordingBoxes> boxes = std::make_shared<RecordingBoxes>();
  std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
  vexa2::StatusHandler previousStatus;
  std::vector<int> waits;
  vexa2::WaitHook waitHook;  // extra action run at each wait (after recording it)

 private:
  std::filesystem::path previousCwd_;
};

// Fields of the catalogue.
std::vector<platform::db::FieldSpec> catalogueFields();

}  // namespace kernotest
