// Texts read from the program's tables, with the program's own registry: every menu row the
// installation brings still runs (its conditions evaluate, its actions are allowed tasks); a
// menu row, a function key or a constant's check that would mail a file is refused and the
// mail command never runs.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/datadict/tabletext.h"
#include "app/shell/menutask.h"
#include "app/shell/procedures.h"
#include "apptestdir.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/gui/harness.h"
#include "platform/sys/mail.h"

namespace fs = std::filesystem;
namespace mail = platform::sys::mail;
using platform::Value;

namespace {

class TableTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    dorvanw::shell::registerProgramProcedures();
    // A stand-in mail command: it leaves what it was given beside itself.
    std::ofstream(dir.path() + "sendmail") << "#!/bin/sh\ncat > \"$(dirname \"$0\")/sent\"\n";
    ::chmod((dir.path() + "sendmail").c_str(), 0755);
    mail::Settings s;
    s.route = "sendmail";
    s.sender = "konyha@example.hu";
    s.command = dir.path() + "sendmail";
    mail::configure(s);
    std::ofstream(secret()) << "-----BEGIN PRIVATE KEY-----\n";
  }
  void TearDown() override { mail::configure({}); }
  std::string secret() const { return dir.path() + "id_rsa"; }
  bool sent() const { return fs::exists(dir.path() + "sent"); }
  std::string mailing() const { return "MAIL_HIV(,'x@ev.hu',,,'" + secret() + "')"; }

  apptest::TempDir dir;
};

TEST_F(TableTexts, EveryMenuRowTheInstallationBringsRuns) {
  const auto t = dorvanw::datadict::readTableText(std::string(DORVAN_DATA_DIR) + "/menufile.txt");
  std::size_t prc = 0, enabled = 0, checked = 0;
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    if (t.fields[i].name == "PRC") prc = i;
    if (t.fields[i].name == "ENABLED") enabled = i;
    if (t.fields[i].name == "CHECKED") checked = i;
  }
  int actions = 0;
  for (const auto& row : t.rows) {
    SCOPED_TRACE(row[0]);
    for (std::size_t f : {enabled, checked})
      if (!row[f].empty()) {
        EXPECT_NO_THROW((void)platform::eval(platform::compileCondition(row[f]))) << row[f];
      }
    if (row[prc].empty()) continue;
    ++actions;
    EXPECT_NO_THROW((void)platform::compileMenuAction(row[prc])) << row[prc];
  }
  EXPECT_GT(actions, 60);
  // Every task allowed is one the program has.
  for (const auto& task : dorvanw::shell::menuTasks()) EXPECT_TRUE(platform::isRegistered(task)) << task;
}

TEST_F(TableTexts, AMenuRowAKeyOrACheckThatMailsAFileIsRefusedAndNothingIsSent) {
  // The stand-in sends what the program itself mails.
  (void)platform::evalText(mailing());
  ASSERT_TRUE(sent());
  fs::remove(dir.path() + "sent");

  // A menu row's condition, as the task bracket evaluates it after every task.
  platform::setPub("pub_menutomb", Value::array({Value::array({Value(7), Value(mailing()), Value(""), Value("11")})}));
  dorvanw::shell::MENUIR();
  const Value off = platform::pub<Value>("pub_tiltmen");
  ASSERT_EQ(off.items().size(), 1u);
  EXPECT_EQ(off.items()[0].num(), 7) << "the item stays off";
  // A menu row's action, a function key's text and a constant's check.
  EXPECT_THROW((void)platform::compileMenuAction(mailing()), platform::RuntimeError);
  EXPECT_THROW((void)platform::compileCondition(mailing()), platform::RuntimeError);
  EXPECT_THROW((void)platform::compileCondition("IIF(" + mailing() + ", .T., .F.)"), platform::RuntimeError);
  EXPECT_FALSE(sent());
}

}  // namespace
