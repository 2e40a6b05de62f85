// Record transfer and lookups.

#include <atomic>
#include <chrono>
#include <thread>

#include "kernotest.h"
#include "platform/core/errorsys.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/rectrans.h"

namespace {

namespace db = platform::db;
using platform::Value;

// Checks copying a record to arrays and back, lookups of fields and codes in other tables, and the
// range and scope helpers, on a table of three records. SetUp builds the table, both indexes and
// their catalogue entries, so that a lookup can open the table by name alone. openAfa adds no
// index, so tests that seek add theirs in order. The selected work area is shared state: lookup
// tests select another one first and check it afterwards.
class RecTransTest : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    makeTable(dir / "afa", {{"KOD", 'C', 2, 0}, {"SZOV", 'C', 10, 0}, {"KULCS", 'N', 3, 0}},
              {{Value("05"), Value("ot"), Value(5)}, {Value("27"), Value("huszonhet"), Value(27)}, {Value("00"), Value("nulla"), Value(0)}});
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "afa", "AFA", false, false));
    kerno::INDEXGEN("kod", dir / "afa1");
    kerno::INDEXGEN("szov", dir / "afa2");
    db::DBCLOSEAREA();
    makeCatalogue({{"AFA", "AFA1", "kod"}, {"AFA", "AFA2", "szov"}});
  }
  void openAfa() { ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "afa", "AFA", true, false)); }
};

struct Label : kerno::CaptionTarget {
  // Starts as a text the lookups below do not write, so an untouched caption differs from a
  // blanked one.
  std::string text = "?";
  void setCaption(const std::string& t) override { text = t; }
};

TEST_F(RecTransTest, RecordToArraysAndBack) {
  openAfa();
  db::DBGOTO(2);
  Value v = kerno::REC_GET();
  ASSERT_EQ(v.items().size(), 3u);
  EXPECT_EQ(v.items()[1].text(), "huszonhet ");
  // An item holds field name, value and a flag, which comes out set; REC_PUTNEV below takes such
  // triples and skips those with a cleared flag.
  Value n = kerno::REC_GETNEV();
  EXPECT_EQ(n.items()[2].items()[0].text(), "KULCS");
  EXPECT_TRUE(n.items()[2].items()[2].logical());

  ASSERT_TRUE(db::RLOCK());
  kerno::REC_PUT(Value::array({Value("99")}));  // shorter array: only the leading field
  EXPECT_EQ(db::FIELDGET(1).text(), "99");
  EXPECT_EQ(db::FIELDGET(3).num(), 27);
  // Unknown name skipped, a cleared flag not written.
  kerno::REC_PUTNEV(Value::array({Value::array({Value("NINCS"), Value(1), Value(true)}),
                                  Value::array({Value("SZOV"), Value("x"), Value(false)}),
                                  Value::array({Value("KULCS"), Value(18), Value(true)})}));
  EXPECT_EQ(db::FIELDGET(2).text(), "huszonhet ");
  EXPECT_EQ(db::FIELDGET(3).num(), 18);
}

TEST_F(RecTransTest, FailingStoreStopsTheWriteAndBreaks) {
  openAfa();
  ASSERT_TRUE(db::RLOCK());
  int before = 0;
  platform::ErrorScope mine([&](platform::ErrorObject&) {
    ++before;
    return Value(false);
  });
  bool broke = false;
  // The number 5 does not fit the character field SZOV, so the store fails at the second of three
  // values and REC_PUT breaks to the recovery block with nil.
  platform::sequence([&] { kerno::REC_PUT(Value::array({Value("11"), Value(5), Value(7)})); },
                     [&](const Value& v) { broke = v.isNil(); });
  EXPECT_TRUE(broke);
  EXPECT_EQ(db::FIELDGET(1).text(), "11");
  EXPECT_EQ(db::FIELDGET(3).num(), 5);  // after the failing one: not written
  // The caller's handler is in force again and was not asked.
  EXPECT_EQ(before, 0);
  // An error raised by hand now reaches the handler installed above, so REC_PUT put it back
  // although it left by a break.
  platform::ErrorObject e;
  e.canDefault = true;
  platform::raise(e);
  EXPECT_EQ(before, 1);
}

TEST_F(RecTransTest, VanmezoByAliasOrPath) {
  openAfa();
  db::DBSELECTAREA(9);
  EXPECT_TRUE(kerno::VANMEZO("afa", " kulcs"));
  EXPECT_EQ(db::SELECT("AFA"), 1);  // left open
  db::DBCLOSEALL();
  db::DBSELECTAREA(9);
  // No area has the table open now, so the path is opened for the check and closed again, with
  // area 9 still selected.
  EXPECT_TRUE(kerno::VANMEZO(dir / "afa", "Szov "));
  EXPECT_FALSE(kerno::VANMEZO(dir / "afa", "packtilt"));
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  EXPECT_EQ(db::SELECT(), 9);
  // A missing file is the error handler's business, not an endless row of boxes.
  platform::ErrorScope handler([](platform::ErrorObject& e) -> platform::Value { throw platform::RuntimeError(e); });
  EXPECT_THROW(kerno::VANMEZO(dir / "nincs", "x"), platform::RuntimeError);
  EXPECT_TRUE(boxes->shown.empty());
}

// A table another workstation holds alone: each box names it with its cause, that nothing
// changed and what to do, in Hungarian; once it is let go, the test goes on.
TEST_F(RecTransTest, VanmezoOnATableHeldElsewhereSaysWhyAndWhatToDo) {
  std::atomic<bool> opened{false}, release{false};
  // Plays the other workstation; opened keeps the main thread from asking before this thread has
  // tried to take the table.
  std::thread other([&] {
    db::DBUSEAREA(true, std::nullopt, dir / "afa", "HOLD", false, false);
    opened = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    db::DBCLOSEALL();
  });
  while (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  struct LetGo : kerno::MessageBoxPresenter {
    std::vector<std::string> shown;
    std::function<void()> onShow;
    int show(const kerno::MessageBoxRequest& b) override {
      shown.push_back(b.text);
      onShow();
      return 1;
    }
  };
  auto box = std::make_shared<LetGo>();
  box->onShow = [&] {
    // Joining before the answer is returned means the table is closed when VANMEZO tries again, so
    // one box is enough; joinable keeps a second box from joining twice.
    release = true;
    if (other.joinable()) other.join();
  };
  kerno::setMessageBoxPresenter(box);
  EXPECT_TRUE(kerno::VANMEZO(dir / "afa", "kulcs"));
  // Still joinable if no box was shown; destroying a running std::thread would end the whole test
  // program.
  if (other.joinable()) {
    release = true;
    other.join();
  }
  ASSERT_EQ(box->shown.size(), 1u);
  const std::string& told = box->shown[0];
  EXPECT_EQ(told.rfind(dir / "afa" + " nem nyitható!;" + dir / "afa" + ": a fájlt egy másik program vagy munkahely használja.;", 0), 0u) << told;
  EXPECT_NE(told.find("az adatokon nem változott semmi.;Teendő: amint a másik munkahely befejezi"), std::string::npos) << told;
  for (const char* never : {"error", "Error", "cannot", "failed"}) EXPECT_EQ(told.find(never), std::string::npos) << told;
}

TEST_F(RecTransTest, GenvanAndGenseekRestorePosition) {
  openAfa();
  ASSERT_TRUE(db::ORDLISTADD(dir / "afa1"));
  ASSERT_TRUE(db::ORDLISTADD(dir / "afa2"));
  db::DBGOTO(3);
  db::DBSELECTAREA(5);
  Label l;
  EXPECT_TRUE(kerno::GENVAN("AFA", Value("27"), "szov", &l));
  EXPECT_EQ(l.text, "huszonhet");
  EXPECT_FALSE(kerno::GENVAN("AFA", Value("77"), "szov", &l));
  EXPECT_EQ(l.text, " ");
  l.text = "?";
  // With the last argument true an empty code is accepted without a match, and the caption still
  // changes from "?" to a blank.
  EXPECT_TRUE(kerno::GENVAN("AFA", Value("  "), "szov", &l, std::nullopt, true));
  EXPECT_EQ(l.text, " ");
  EXPECT_FALSE(kerno::GENVAN("AFA", Value("  "), "szov", &l));  // seeks the empty code
  EXPECT_EQ(db::SELECT(), 5);

  Value f = kerno::GENSEEK("afa", Value("nulla"), " Found( )", 2, true);
  EXPECT_TRUE(f.logicalOr());
  db::DBSELECTAREA(std::string_view("AFA"));
  EXPECT_EQ(db::RECNO(), 3);
  // The seek for "nulla" used order 2, the szov index; order 1 is in control again afterwards.
  EXPECT_EQ(db::INDEXORD(), 1);
  db::DBCLOSEALL();
  // Not open: opened by name through the catalogue and closed again.
  EXPECT_EQ(kerno::GENSEEK("afa", Value("05"), "kulcs").num(), 5);
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
}

TEST_F(RecTransTest, KozottAndScopes) {
  struct Case {
    Value lo, v, hi;
    bool strict, want;
  };
  // Bounds may come in either order: 5 lies between 10 and 1. Strict leaves the bounds themselves
  // out, so 1 within 1 to 10 passes only without it.
  for (const Case& c : {Case{10, 5, 1, false, true}, Case{1, 1, 10, false, true}, Case{1, 1, 10, true, false},
                        Case{Value("a"), Value("b"), Value("c"), true, true}, Case{1, 11, 10, false, false}})
    EXPECT_EQ(kerno::KOZOTT(c.lo, c.v, c.hi, c.strict), c.want);
  openAfa();
  ASSERT_TRUE(db::ORDLISTADD(dir / "afa1"));
  EXPECT_TRUE(kerno::WUPSETSCOPE(3, Value("x")).isNil());
  // The setting call returns nil here, not the new value; the call without a value reads "05"
  // back.
  EXPECT_TRUE(kerno::WUPSETSCOPE(1, Value("05")).isNil());
  EXPECT_EQ(kerno::WUPSETSCOPE(1).text(), "05");
  kerno::WUPCLEARSCOPE(1);
  EXPECT_TRUE(kerno::WUPSETSCOPE(1).isNil());
}

}  // namespace
