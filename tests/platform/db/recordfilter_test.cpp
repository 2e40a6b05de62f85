// A filter typed as text and tested on the record bytes lets through exactly the records
// the evaluator lets through: the same text as a block the engine cannot look into is the
// measure, over texts, padding, case, accented letters, numbers, logicals and deleted
// records.
#include <gtest/gtest.h>

#include "dbtest.h"
#include "platform/core/error.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/workspace.h"

using namespace platform;
using namespace platform::db;

namespace {

class RecordFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DBCREATE(dir / "rows", std::vector<FieldSpec>{{"JEL", 'C', 1, 0},
                                                              {"T", 'C', 6, 0},
                                                              {"U", 'C', 4, 0},
                                                              {"KOD", 'N', 8, 2},
                                                              {"L", 'L', 1, 0},
                                                              {"M", 'M', 10, 0}}));
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "rows", "rows"));
    const std::vector<std::string> texts = {"", "a", "ab", "ab  x", "abc", "ABC", "b", "zz", "á", "Ab", " a", "abcdef"};
    const std::vector<std::string> accents = {"", "ő", "Ő", "ű", "öt", "o", "z", "é"};
    const std::vector<double> numbers = {0, -1, 1.5, 2500, 2499.99, -0.01, 99999.99, 10};
    int n = 0;
    for (const std::string& t : texts)
      for (std::size_t k = 0; k < accents.size(); ++k) {
        ASSERT_TRUE(DBAPPEND());
        FIELDPUT(1, Value(std::string(n % 3 == 0 ? "I" : n % 3 == 1 ? "N" : " ")));
        FIELDPUT(2, Value(t));
        FIELDPUT(3, Value(accents[(k + static_cast<std::size_t>(n)) % accents.size()]));
        FIELDPUT(4, Value(numbers[static_cast<std::size_t>(n) % numbers.size()]));
        if (n % 4 != 3) FIELDPUT(5, Value(n % 2 == 0));  // every fourth left blank
        if (n % 7 == 0) DBDELETE();
        ++n;
      }
    DBUNLOCK();
  }
  void TearDown() override {
    DBCLOSEALL();
    settings().set(set::Deleted, true);
  }
  std::vector<long> walk() {
    std::vector<long> seen;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) seen.push_back(RECNO());
    return seen;
  }
  WorkArea& area() { return Workspace::current().currentArea(); }
  dbtest::TempDir dir;
};

TEST_F(RecordFilters, LetThroughWhatTheEvaluatorLetsThrough) {
  const struct {
    const char* text;
    bool onBytes;  // decided on the record bytes
  } cases[] = {
      {"JEL == 'I' .AND. KOD < 2500", true},
      {"JEL = 'I'", true},
      {"JEL = ''", true},
      {"JEL == ' '", true},
      {"T = 'ab'", true},
      {"T == 'ab'", true},
      {"T == 'ab    '", true},
      {"T != 'ab'", true},
      {"T <> 'ab' .AND. T # 'a'", true},
      {"T < 'b'", true},
      {"T <= 'ab'", true},
      {"T > 'ab'", true},
      {"T >= 'ab    '", true},
      {"T < 'ab    '", true},
      {"'ab' = T", true},
      {"'ab    ' = T", true},
      {"'ab' < T", true},
      {"'b' $ T", true},
      {"T $ 'xxab    yy'", true},
      {"'' $ T", true},
      {"T < 'á'", true},
      {"T = 'á'", true},
      {"U = 'ő'", true},
      {"U > 'o'", true},
      {"U >= 'Ő' .AND. U <= 'ű'", true},
      {"t = 'a'", true},
      {"FIELD->T = 'a'", true},
      {"KOD < 2500", true},
      {"KOD = 2499.99", true},
      {"KOD == 0", true},
      {"KOD != 0", true},
      {"KOD >= -1", true},
      {"-1 < KOD", true},
      {"KOD > -0.01 .AND. KOD <= 10", true},
      {"L", true},
      {".NOT. L", true},
      {"!L .OR. KOD = 10", true},
      {"L = .T.", true},
      {"L == .F.", true},
      {"L < .T.", true},
      {".T. > L", true},
      {"JEL = 'I' .AND. KOD < 2500 .OR. .NOT. L", true},
      {"(T > 'a' .OR. KOD = 0) .AND. (L .OR. U = 'é')", true},
      {".NOT. (T = 'a' .AND. .NOT. L)", true},
      // Left to the evaluator: a memvar, a call, arithmetic, another table's alias.
      {"KOD > lim", false},
      {"T = 'a' .AND. UPPER(T) = 'AB'", false},
      {"T + 'x' = 'ax'", false},
      {"KOD + 1 > 11", false},
      {"rows->T = 'a'", false},
      {"M = ''", false},
      {"T = 'a' .AND. lim > 5", false},
  };
  PrivateFrame frame;
  frame.declare("lim", Value(7));
  for (bool hideDeleted : {true, false}) {
    settings().set(set::Deleted, hideDeleted);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (hideDeleted ? " (deleted hidden)" : ""));
      // The measure: the evaluator's own answer at every record.
      const Expr e = compile(c.text);
      DBSETFILTER(Value::block([e](const Args&) { return eval(e); }), c.text);
      ASSERT_FALSE(area().filterOnRecordBytes());
      const std::vector<long> evaluated = walk();
      DBSETFILTER(Value(), c.text);
      EXPECT_EQ(area().filterOnRecordBytes(), c.onBytes);
      EXPECT_EQ(walk(), evaluated);
      // The block a filter is read back as, set again, is still decided on the bytes.
      const Value again = DBFILTERBLOCK();
      DBCLEARFILTER();
      DBSETFILTER(again, c.text);
      EXPECT_EQ(area().filterOnRecordBytes(), c.onBytes);
      EXPECT_EQ(walk(), evaluated);
      DBCLEARFILTER();
    }
  }
}

// A comparison of values of different types is the evaluator's error, raised as before.
TEST_F(RecordFilters, ComparisonOfOtherTypesStaysAnError) {
  dbtest::DefaultAnswers answers;
  const Expr e = compile("KOD = 'a'");
  DBSETFILTER(Value::block([e](const Args&) { return eval(e); }), "KOD = 'a'");
  const std::vector<long> evaluated = walk();
  const int raised = answers.count;
  EXPECT_GT(raised, 0);
  DBSETFILTER(Value(), "KOD = 'a'");
  EXPECT_FALSE(area().filterOnRecordBytes());
  EXPECT_EQ(walk(), evaluated);
  EXPECT_EQ(answers.count, 2 * raised);
  EXPECT_EQ(answers.last.genCode, gen::ArgumentError);
}

// A number or a logical that its field cannot hold (a byte another program put there) is no
// value to compare: its leading digits would select the record by another amount. On the
// bytes as by the evaluator, the walk stops at it as the table's damage; a reader that only
// shows what the file holds lets both decide alike.
TEST_F(RecordFilters, AValueItsFieldCannotHoldIsTheTablesDamageNotItsLeadingDigits) {
  DBGOTO(2);
  ASSERT_TRUE(DBRLOCK());
  ASSERT_TRUE(area().fieldPutBytes(4, "  1?0.00"));
  DBGOTO(3);
  ASSERT_TRUE(DBRLOCK());
  ASSERT_TRUE(area().fieldPutBytes(5, "x"));
  DBUNLOCK();
  for (const char* text : {"KOD < 2500", "JEL = 'N' .AND. KOD = 1", "L", "L = .F."}) {
    SCOPED_TRACE(text);
    const Expr e = compile(text);
    DBSETFILTER(Value(), text);
    ASSERT_TRUE(area().filterOnRecordBytes());
    try {
      (void)walk();
      ADD_FAILURE() << "selected by what the damaged value begins with";
    } catch (const RuntimeError& err) {
      EXPECT_TRUE(isDamagedTable(err.error())) << err.error().description;
    }
    const ValuesShownOnly look;
    const std::vector<long> bytes = walk();
    DBSETFILTER(Value::block([e](const Args&) { return eval(e); }), text);
    EXPECT_EQ(bytes, walk());
    DBCLEARFILTER();
  }
}

// An edit not yet written is what the filter sees, as the evaluator sees it.
TEST_F(RecordFilters, SeeTheRecordBeingEdited) {
  DBSETFILTER(Value(), "T == 'edited'");
  ASSERT_TRUE(area().filterOnRecordBytes());
  EXPECT_EQ(walk(), std::vector<long>{});
  DBCLEARFILTER();
  DBGOTO(2);
  ASSERT_TRUE(DBRLOCK());
  FIELDPUT(2, Value(std::string("edited")));
  DBSETFILTER(Value(), "T == 'edited'");
  DBGOTO(2);
  EXPECT_EQ(DBFILTER(), "T == 'edited'");
  EXPECT_EQ(walk(), std::vector<long>{2});
  DBUNLOCK();
}

}  // namespace
