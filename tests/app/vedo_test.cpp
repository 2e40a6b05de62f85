/*
 * Checks that VEDO grants its lock to one process at a time, by calling it in a forked child and
 * in the test process over the same table. The two take turns through a pair of pipes: each blocks
 * in read until the other writes a byte, so no step depends on timing. The fixture builds the
 * tables and swaps in a message box recorder, which lets the parent check the refusal without a
 * window.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/upkeep/vedo.h"
#include "apptestdir.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/winapi.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/install.h"

namespace db = platform::db;
using platform::Value;

namespace {

struct Recorder : kerno::MessageBoxPresenter {
  std::vector<kerno::MessageBoxRequest> boxes;
  int show(const kerno::MessageBoxRequest& box) override {
    // Kept for the test to inspect; returning 1 at once means a box never waits for a user.
    boxes.push_back(box);
    return 1;
  }
};

// An empty vedo table, as the table check creates it, in a fresh data directory.
class ProtectedTaskLock : public ::testing::Test {
 protected:
  void SetUp() override {
    kerno::INSTALL("MENUFILE", "NTX", "DOCUMENT", "GRAFTAR");
    for (const char* dir : {"pub_ut", "pub_ntxut", "pub_menuut", "pub_listaut"}) platform::setPub(dir, Value(t.path()));
    db::DbfFile::create(t.path() + "vedo.dbf", {{"VEDELEM", 'L', 1, 0}});
    db::DbfFile::create(t.path() + "ntx.dbf", {{"DBF", 'C', 8, 0}, {"NTX", 'C', 8, 0}, {"KULCS", 'C', 250, 0}});
    recorder_ = std::make_shared<Recorder>();
    previous_ = kerno::setMessageBoxPresenter(recorder_);
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so no area is still open when the directory
    // object goes.
    db::DBCLOSEALL();
    kerno::setMessageBoxPresenter(previous_);
  }
  apptest::TempDir t;
  std::shared_ptr<Recorder> recorder_;
  std::shared_ptr<kerno::MessageBoxPresenter> previous_;
};

TEST_F(ProtectedTaskLock, ExcludesAnotherProcessUntilItClosesItsAreas) {
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  // Forked before either side calls VEDO, so each process opens the table for itself.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c = 0;
    const bool got = dorvanw::upkeep::VEDO();
    (void)!::write(toParent[1], got ? "1" : "0", 1);
    (void)!::read(toChild[0], &c, 1);  // hold the lock until told
    // The child stays alive after this, which shows that closing the areas frees the lock and not
    // the end of the process.
    db::DBCLOSEALL();
    (void)!::write(toParent[1], "c", 1);
    (void)!::read(toChild[0], &c, 1);  // stay alive with the areas closed
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, '1') << "the other process took the lock";

  EXPECT_FALSE(dorvanw::upkeep::VEDO());
  ASSERT_EQ(recorder_->boxes.size(), 1u);
  // The refusal names the process that holds the lock, another one on this machine.
  EXPECT_EQ(recorder_->boxes[0].text, "A(z) " + platform::sys::win::GetComputerNameA() + " munkaállomás " +
                                          std::to_string(pid) + ". folyamata (" + platform::sys::win::GetUserNameA() +
                                          ") védett feladaton dolgozik!\r\rPróbálja meg kicsit később!");
  EXPECT_EQ(recorder_->boxes[0].title, "Figyelem!");
  EXPECT_EQ(recorder_->boxes[0].style, kerno::icon::Information);
  EXPECT_TRUE(db::USED()) << "vedo stays open, unlocked";
  // The refused call left vedo open here, so it is closed before the second attempt.
  db::DBCLOSEALL();

  (void)!::write(toChild[1], "x", 1);
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  EXPECT_TRUE(dorvanw::upkeep::VEDO()) << "closing the other's areas released the lock";
  // Still the one box from the refusal: a granted lock shows none.
  EXPECT_EQ(recorder_->boxes.size(), 1u);
  db::DBCLOSEALL();
  (void)!::write(toChild[1], "x", 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
