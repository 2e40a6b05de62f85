// The record stamp of a form's save against another workstation: the record it checks and
// locks, and the question asked with nothing locked.
#include <gtest/gtest.h>

#include "appdata.h"
#include "otherws.h"
#include "classlib/dataform/recordstamp.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/recstamp.h"

namespace db = platform::db;
using platform::Value;
using Outcome = vexa2::kvRecordStamp::Outcome;

namespace {

class RecordStamp : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    d.addressee("00001", "KISS SZÜLŐ");
    d.addressee("00002", "NAGY SZÜLŐ");
    d.addressee("00003", "TÓTH SZÜLŐ");
    kerno::NYIT(Value(0), "szamla");
    area = db::SELECT();
    db::DBSETORDER(0);
  }
  void TearDown() override { db::DBCLOSEALL(); }
  static std::string name() { return platform::ALLTRIM(db::fieldGetByName("SESZOV").textOr()); }
  static void otherRenames(long recno, const char* to) {
    apptest::otherWorkstationChanges("szamla", [recno] { db::DBGOTO(recno); },
                                     [to] { db::fieldPutByName("SESZOV", Value(to)); });
  }
  vexa2::kvRecordStamp stamp{{{"SESZOV", "Név", {}}}};
  apptest::DataDir d;
  apptest::Boxes boxes;
  int area = 0;
};

// A save that moves to another record and to another area before it settles is checked on
// the record stamped, which it then stands on, locked.
TEST_F(RecordStamp, TheStampedRecordIsCheckedAndLockedWhereverItsAreaStands) {
  db::DBGOTO(2);
  stamp.Take();
  otherRenames(2, "NAGY ANNA");
  db::DBGOTO(3);
  kerno::NYIT(Value(0), "atorzs");
  boxes.answer(2);  // overwrite
  EXPECT_EQ(kerno::RECSTAMP_LOCK(stamp), Outcome::Write);
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0].substr(0, boxes.texts()[0].find('\r')),
            "A rekordot közben megváltoztatta egy másik munkahely: Név.");
  EXPECT_EQ(db::SELECT(), area);
  EXPECT_EQ(db::RECNO(), 2);
  EXPECT_EQ(db::DBRLOCKLIST(), std::vector<long>{2});
  db::DBUNLOCK();

  // Deleted meanwhile, while another record is current: refused, not written.
  apptest::otherWorkstationChanges("szamla", [] { db::DBGOTO(2); }, [] { db::DBDELETE(); });
  db::DBGOTO(1);
  EXPECT_EQ(kerno::RECSTAMP_LOCK(stamp), Outcome::Deleted);
  EXPECT_EQ(boxes.texts().back(), vexa2::kvRecordStamp::DeletedText());
  EXPECT_TRUE(db::DBRLOCKLIST().empty());
}

// While the user reads the question the record is not locked: another workstation's lock
// gets it at once. A change it makes meanwhile is asked about again before the write.
TEST_F(RecordStamp, TheQuestionIsAskedWithTheRecordFreeAndAskedAgainAfterALaterChange) {
  db::DBGOTO(1);
  stamp.Take();
  otherRenames(1, "KISS ANNA");
  int asked = 0;
  boxes.whenShown([&](const kerno::MessageBoxRequest&) {
    if (++asked > 1) return;
    // The other workstation's lock attempt does not wait: a single try, and it writes.
    apptest::OtherWorkstation other([] {
      kerno::NYIT(Value(0), "szamla", false, std::string("OTHER"));
      db::DBGOTO(1);
      if (db::DBRLOCK(1)) {
        db::fieldPutByName("SESZOV", Value("KISS ÉVA"));
        db::DBCOMMIT();
        db::DBUNLOCK();
      }
      db::DBCLOSEAREA();
    });
    ASSERT_TRUE(other.ready());
  });
  boxes.answer(2);
  boxes.answer(2);
  EXPECT_EQ(kerno::RECSTAMP_LOCK(stamp), Outcome::Write);
  EXPECT_EQ(asked, 2) << "the change made while the question was read is asked about";
  EXPECT_EQ(name(), "KISS ÉVA") << "the other workstation wrote while the question was open";
  EXPECT_EQ(db::DBRLOCKLIST(), std::vector<long>{1});
  db::DBUNLOCK();

  // Kept: the stamp takes the other's value, and the next save asks nothing.
  otherRenames(1, "KISS IDA");
  boxes.answer(1);
  EXPECT_EQ(kerno::RECSTAMP_LOCK(stamp), Outcome::Reread);
  EXPECT_TRUE(db::DBRLOCKLIST().empty()) << "nothing stays locked";
  const std::size_t shown = boxes.texts().size();
  EXPECT_EQ(kerno::RECSTAMP_LOCK(stamp), Outcome::Write);
  EXPECT_EQ(boxes.texts().size(), shown);
  db::DBUNLOCK();
}

}  // namespace
