/*
 * Runs the expression evaluator end to end: compile turns a text into an Expr, eval runs it
 * against the current record of an in-memory field source, and evalText does both in one call. The
 * fixture opens area 1 with one record and installs that source for the calling thread, so field
 * names resolve there before privates and publics. Two of the registered functions bump a shared
 * counter, which shows whether a branch, a type query or a refused text ran code. Failures arrive
 * as RuntimeError and are compared by genCode and by parts of the description. Registered
 * functions and publics outlive a single test, so a test that declares a public also releases it.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "tests/platform/core/fake_fieldsource.h"

using platform::Args;
using platform::Date;
using platform::Value;
using platform::testing::FakeFieldSource;
using platform::testing::FieldSourceScope;
namespace gen = platform::gen;

namespace {

// The keys below pass STR an explicit width, so 42 in ten columns gives eight blanks and "42",
// whatever width the field itself has.
Value N(double v, int width, int dec = 0) { return Value::number(v, width, dec); }
Value D(int y, int m, int d) { return Value(Date::fromYmd(y, m, d)); }

// One record that carries every field the index keys of the system name.
void openFixture(FakeFieldSource& fs) {
  // Text values keep their trailing blanks because the expected keys are plain concatenations of
  // full field widths. ERV_TOL holds an empty date, which DTOC writes as blanks around the two
  // dots.
  fs.open(1, "FIX",
          {{"dbf", "kodtar  "},       {"ntx", "kodtar1 "},      {"SEKUL", "AB   "},
           {"SESZOV", "szoveg    "},  {"AZON", "000123"},       {"IG_KOD", "0012"},
           {"DATUM", D(2024, 3, 5)},  {"MENU_K", "A1"},         {"KOD", "K01"},
           {"TIPUS", "B"},            {"ERV_TOL", Value(Date())}, {"EKAZON", "E00001"},
           {"EPER", "202403"},        {"ESZLASZ", N(1234, 10)}, {"TSORSZ", N(42, 10)},
           {"TEPER", "202402"},       {"TETSORSZ", N(7, 3)},    {"TAFASOR", N(3, 2)},
           {"ZARVA", " "},            {"DAT", D(2023, 12, 31)}, {"EVHO", "202401"},
           {"BPART", "P001"},         {"BSZLASZ", N(-5, 10)},   {"BEPER", "202312"},
           {"SOR", N(12, 6)},         {"OLDAL", N(3, 5)},       {"TELEPH", "01"},
           {"IKOD", "123"},           {"HIBAK", "H"},           {"TNEV", "Telep     "},
           {"NEV", "Kovács Éva     "}, {"BDATUM", D(1999, 1, 2)}, {"TPH", "T1"},
           {"MENU1", "R"},            {"MENUTIP", "e"},         {"VALKOD", "huf"},
           {"HELPID", "help_01 "},    {"MENU", "M001"},         {"MKEDV", "1"},
           {"OT8", "ot8value"}});
}

// A new fixture object is built for each test, so every test starts from a fresh record, while the
// function registry and the counter are shared by all of them.
class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openFixture(fs_);
    // SetUp runs before each test, but the functions stay registered for the whole process, so the
    // flag limits registration to the first run.
    static bool registered = false;
    if (!registered) {
      registered = true;
      // An app function inside a key: safe, reads the current record.
      platform::registerFunction("INDI6", 0, 0, 'C', true, [](const Args&) { return Value("X"); });
      // After the name come the least and greatest argument count, the letter of the result type
      // and the flag that marks a function as free of effects. With false here, typeOf answers "N"
      // from the declared letter without calling it, and compileCondition refuses it.
      platform::registerFunction("EVT_UNSAFE", 0, 1, 'N', false, [](const Args&) {
        ++unsafeCalls;
        return Value(1);
      });
      // A maximum of -1 sets no upper limit. This function is marked safe yet bumps the same
      // counter, so tests can see evaluation that the safe flag would not have prevented.
      platform::registerFunction("EVT_COUNT", 0, -1, 'N', true, [](const Args& a) {
        ++unsafeCalls;
        return Value(static_cast<int>(a.count()));
      });
    }
    // Expected counts are per test, so a value left by an earlier test would break them.
    unsafeCalls = 0;
  }

  // Static, because the lambdas registered during the first test are still called in later ones
  // and so cannot capture a fixture object.
  static inline int unsafeCalls = 0;
  FakeFieldSource fs_;
  // Declared after fs_, so it is destroyed first and puts the previous source back while fs_ still
  // exists.
  FieldSourceScope scope_{&fs_};
};

// Error object of a compile or evaluation, or genCode 0 when none was thrown.
platform::ErrorObject errorOf(const std::function<void()>& f) {
  // Only RuntimeError is turned into a result; another exception type escapes and fails the
  // calling test.
  try {
    f();
  } catch (const platform::RuntimeError& e) {
    return e.error();
  }
  return {};
}

// Each key is compiled once and evaluated twice, because the first run leaves looked-up field
// indexes behind that the second one uses.
TEST_F(EvalTest, EveryIndexKeyOfTheSystemOnAFixtureRecord) {
  struct Case {
    const char* key;
    const char* expected;
  };
  // Names match in any case, so "Eper" and "tsorsz" find EPER and TSORSZ. Numbers are
  // right-aligned: BSZLASZ is -5, and STR(BSZLASZ,10) gives eight blanks and "-5". UPPER also has
  // to raise accented letters, as in "KOVÁCS ÉVA".
  const Case cases[] = {
      {"dbf+ntx", "kodtar  kodtar1 "},
      {"SEKUL", "AB   "},
      {"SESZOV", "szoveg    "},
      {"AZON", "000123"},
      {"IG_KOD+Dtoc(DATUM)", "00122024.03.05"},
      {"KOD+TIPUS+DTOC(ERV_TOL)", "K01B    .  .  "},
      {"EKAZON+Eper+STR(ESZLASZ,10)", "E00001202403      1234"},
      {"STR(TSORSZ,10)+TEPER+STR(TETSORSZ,3)", "        42202402  7"},
      {"str(tsorsz,10)+teper+str(tafasor,2)+str(TETSORSZ,3)", "        42202402 3  7"},
      {"IG_KOD+DTOC(DATUM)+MENU_K", "00122024.03.05A1"},
      {"INDI6()+IG_KOD+DTOC(DATUM)+MENU_K", "X00122024.03.05A1"},
      {"IG_KOD+ZARVA", "0012 "},
      {"KOD+DTOC(DAT)", "K012023.12.31"},
      {"AZON+EVHO", "000123202401"},
      {"BPART+STR(BSZLASZ,10)+BEPER", "P001        -5202312"},
      {"Str( sor,6)+Str( oldal,5)", "    12    3"},
      {"TELEPH+IKOD+HIBAK+TNEV", "01123HTelep     "},
      {"NEV+BEPER+Str( BSZLASZ,10 )", "Kovács Éva     202312        -5"},
      {"Dtoc( BDATUM)+NEV", "1999.01.02Kovács Éva     "},
      {"TPH+IKOD+dtos(DAT)+MENU1", "T112320231231R"},
      {"tph+ikod+Upper(nev)+Dtoc( dat)+menutip", "T1123KOVÁCS ÉVA     2023.12.31e"},
      {"UPPER(VALKOD)+UPPER(PADR(KOD,10))", "HUFK01       "},
      {"upper(HELPID)", "HELP_01 "},
      {"menu+mkedv", "M0011"},
      {"OT8", "ot8value"},
  };
  for (const auto& c : cases) {
    platform::Expr e = platform::compile(c.key);
    EXPECT_EQ(e.text(), c.key);
    Value v = platform::eval(e);
    // A wrong type ends the test here, before text() is read from a value that is not text.
    ASSERT_TRUE(v.isText()) << c.key;
    EXPECT_EQ(v.text(), c.expected) << c.key;
    EXPECT_EQ(platform::eval(e).text(), c.expected) << c.key << " (second evaluation)";
  }
}

// Expected values are compared by type first and then with identical(), not with the language's
// own "=", whose prefix rule would let wrong texts pass.
TEST_F(EvalTest, PrecedenceAndPrefixEquality) {
  struct Case {
    const char* text;
    Value expected;
  };
  // .AND. binds tighter than .OR., so ".T. .OR. .F. .AND. .F." is true. "=" compares only as far
  // as the right operand reaches: 'abc' = 'ab' and 'x' = '' hold, 'ab' = 'abc' does not, and "!=",
  // "<>" and "#" negate that rule. "==" also counts trailing blanks. In the INT row the terms are
  // -2 + 1 + 2 + 1 + 2 = 4, so MOD(-1, 3) takes the sign of the divisor. 2.675 lies slightly below
  // its decimal value in binary, yet ROUND must still give 2.68.
  const Case cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"-2*3+1", -5},
      {"2*-3", -6},
      {"10-4-3", 3},
      {"7%4", 3},
      {"12/4", 3},
      {".T. .OR. .F. .AND. .F.", true},
      {"(.T. .OR. .F.) .AND. .F.", false},
      {".NOT. .T. .OR. .T.", true},
      {".NOT. 1 = 2", true},
      {"!.F.", true},
      {"! 1 > 2 .and. .y.", true},
      {"1=1.AND.2=2", true},
      {"1 < 2 .AND. 'b' > 'a'", true},
      {"'abc' = 'ab'", true},
      {"'ab' = 'abc'", false},
      {"'x' = ''", true},
      {"'' = 'x'", false},
      {"'ab' == 'ab '", false},
      {"'ab' == 'ab'", true},
      {"'ab' != 'abc'", true},
      {"'abc' <> 'ab'", false},
      {"'abc' # 'ab'", false},
      {"'a' $ ''", false},
      {"'' $ 'abc'", true},
      {"'b' $ 'abc' .and. !('d' $ 'abc')", true},
      {"[x] + 'y' + \"z\"", "xyz"},
      {"NIL == NIL", true},
      {"1, 2, 3", 3},
      {"(1, 'a') + 'b'", "ab"},
      {"IIF(.T., 1, 2)", 1},
      {"if(1 > 2, 'a', 'b')", "b"},
      {"Empty('  ') .And. !Empty(1)", true},
      {"DTOS(STOD('20240229') + 1)", "20240301"},
      {"STOD('20240301') - STOD('20240229')", 1},
      {"LEN(SPACE(3) + 'x')", 4},
      {"SUBSTR('abcdef', 2, 3) + LEFT('xy', 1) + RIGHT('xy', 1)", "bcdxy"},
      {"AT('c', 'abcabc') + RAT('c', 'abcabc')", 9},
      {"STRZERO(5, 4)", "0005"},
      {"ROUND(2.675, 2) == 2.68", true},
      {"INT(-2.5) + ABS(-1) + MAX(1, 2) + MIN(1, 2) + MOD(-1, 3)", 4},
      {"VALTYPE(DATE()) + VALTYPE(.F.) + VALTYPE(NIL) + VALTYPE({|| 1})", "DLUB"},
      {"ASC(CHR(65)) == 65 .and. STRTRAN('a-b', '-') == 'ab'", true},
  };
  for (const auto& c : cases) {
    Value v = platform::evalText(c.text);
    ASSERT_EQ(v.type(), c.expected.type()) << c.text;
    EXPECT_TRUE(v.identical(c.expected)) << c.text;
  }
  // Types known at compile time.
  EXPECT_EQ(platform::compile("'a' + DTOS(DATE())").resultType(), 'C');
  // A comparison is logical whatever its operands are, so the type is known although the field's
  // is not.
  EXPECT_EQ(platform::compile("NEV = 'x'").resultType(), 'L');
  // A bare name may turn out to be a field, a private or a public, and that is settled only at
  // evaluation.
  EXPECT_EQ(platform::compile("NEV").resultType(), 'U');
  // A number literal carries its written decimals.
  EXPECT_EQ(platform::evalText("12.50").numDecimals(), 2);
  // The sum keeps the larger number of decimals of its operands: two from 1.50, none from 1.
  EXPECT_EQ(platform::evalText("1.50 + 1").numDecimals(), 2);
}

// The skipped branch calls a function marked safe, so a count of zero means the branch was not
// evaluated at all. The counter is read before the direct calls below raise it.
TEST_F(EvalTest, IifEvaluatesOnlyTheChosenBranch) {
  EXPECT_EQ(platform::evalText("IIF(.T., 1, EVT_COUNT())").num(), 1);
  EXPECT_EQ(platform::evalText("IF(.F., EVT_COUNT(), 2)").num(), 2);
  EXPECT_EQ(unsafeCalls, 0);
  EXPECT_EQ(platform::evalText("EVT_COUNT(1,,3)").num(), 3);  // an omitted argument counts
  EXPECT_EQ(platform::evalText("EVT_COUNT()").num(), 0);
}

TEST_F(EvalTest, BlockLiteralsTakeParametersAsLocals) {
  Value add = platform::evalText("{|a, b| a + b}");
  ASSERT_TRUE(add.isBlock());
  EXPECT_EQ(add(1, 2).num(), 3);
  // The block keeps its source exactly as written, including blanks.
  EXPECT_EQ(add.blockPtr()->text, "{|a, b| a + b}");

  // Fewer arguments leave NIL; more are ignored.
  Value second = platform::evalText("{|a, b| b == NIL}");
  EXPECT_TRUE(second(1).logical());
  EXPECT_FALSE(second(1, 2).logical());
  EXPECT_EQ(platform::evalText("{|a| a}")(5, 6).num(), 5);

  // A parameter shadows a field of the same name; an inner block sees the outer's.
  Value shadow = platform::evalText("{|nev| nev}");
  // The fixture record has a NEV field, so getting "mine" back shows that the parameter won.
  EXPECT_EQ(shadow("mine").text(), "mine");
  Value outer = platform::evalText("{|x| {|y| x + y}}");
  // outer(10) returns the inner block, which still holds x = 10 after the outer call has ended; 10
  // + 5 = 15.
  EXPECT_EQ(outer(10)(5).num(), 15);

  // Comma lists in the body: each in turn, the value of the last.
  Value list = platform::evalText("{|| EVT_COUNT(), EVT_COUNT(1, 2)}");
  // The first call returns 0 and the second 2, so the result comes from the last item, while the
  // counter of 2 shows that both ran.
  EXPECT_EQ(list().num(), 2);
  EXPECT_EQ(unsafeCalls, 2);

  // The compiled text outlives the Expr it came from.
  Value blk;
  {
    // The Expr is destroyed at the closing brace; the block must own or share what it needs to
    // give 42 afterwards.
    platform::Expr e = platform::compile("{|n| n * 2}");
    blk = platform::eval(e);
  }
  EXPECT_EQ(blk(21).num(), 42);
  // toBlock wraps a whole expression as a block without parameters, which reads the record when it
  // is called.
  Value whole = platform::toBlock(platform::compile("IG_KOD + 'x'"));
  EXPECT_EQ(whole().text(), "0012x");
}

TEST_F(EvalTest, NamesResolveFieldThenPrivateThenPublic) {
  platform::publicDeclare("evt_pub", Value("public"));
  platform::PrivateFrame f;
  // Deliberately named like a field: the plain name must give the field, and only the M-> prefix
  // reaches this private.
  f.declare("NEV", Value("private nev"));
  f.declare("evt_priv", Value("private"));
  EXPECT_EQ(platform::evalText("NEV").text(), "Kovács Éva     ");
  EXPECT_EQ(platform::evalText("M->NEV").text(), "private nev");
  EXPECT_EQ(platform::evalText("FIELD->nev").text(), "Kovács Éva     ");
  // The alias was opened as "FIX"; aliases match without regard to case, like field names.
  EXPECT_EQ(platform::evalText("fix->IG_KOD").text(), "0012");
  EXPECT_EQ(platform::evalText("evt_priv + evt_pub").text(), "privatepublic");
  {
    platform::PrivateFrame inner;
    // The inner private hides the public only while its frame lives, and the public's own value is
    // untouched.
    inner.declare("evt_pub", Value("shadow"));
    EXPECT_EQ(platform::evalText("evt_pub").text(), "shadow");
  }
  EXPECT_EQ(platform::evalText("evt_pub").text(), "public");
  platform::publicRelease("evt_pub");

  // An unknown alias is reported with the whole qualified name, and a known alias with an unknown
  // field does not fall back to memvars.
  auto err = errorOf([] { platform::evalText("nosuch->NEV"); });
  EXPECT_EQ(err.genCode, gen::UnknownName);
  EXPECT_NE(err.description.find("nosuch->NEV"), std::string::npos) << err.description;
  err = errorOf([] { platform::evalText("FIX->nosuch"); });
  EXPECT_EQ(err.genCode, gen::UnknownName);
}

TEST_F(EvalTest, FilterReadsAPrivateAtEvaluationTime) {
  // Compiled before mszsz exists: an unresolved name is no compile error, because it is looked up
  // at each evaluation.
  platform::Expr filter = platform::compile("IG_KOD== mszsz .And. Empty( ZARVA )");
  {
    platform::PrivateFrame f;
    f.declare("mszsz", Value("0012"));
    // ZARVA is a blank, so the result depends on IG_KOD alone: "0012" equals the private, then the
    // private becomes "0013" and the filter fails, then the field becomes "0013" and it holds
    // again.
    EXPECT_TRUE(platform::eval(filter).logical());
    platform::memvarSet("mszsz", Value("0013"));
    EXPECT_FALSE(platform::eval(filter).logical());
    fs_.set(1, "IG_KOD", Value("0013"));
    EXPECT_TRUE(platform::eval(filter).logical());
  }
  // With the frame closed the same Expr raises an error instead of using the value it last found.
  auto err = errorOf([&] { platform::eval(filter); });
  EXPECT_EQ(err.genCode, gen::UnknownName);
  EXPECT_NE(err.description.find("mszsz"), std::string::npos);
}

TEST_F(EvalTest, WorkAreaReaders) {
  // The reference points into the source's vector and holds only until an open call makes that
  // vector grow.
  auto& a = fs_.area(1);
  a.found = true;
  a.recno = 17;
  EXPECT_TRUE(platform::evalText("FOUND() .AND. !DELETED() .AND. !EOF() .AND. !BOF()").logical());
  EXPECT_EQ(platform::evalText("RECNO()").num(), 17);
  // scope_ still restores the earlier source when the fixture is destroyed, so the null source
  // does not reach the next test.
  platform::setFieldSource(nullptr);  // no table engine: readers answer as for no area
  EXPECT_FALSE(platform::evalText("FOUND()").logical());
  EXPECT_EQ(platform::evalText("RECNO()").num(), 0);
  EXPECT_EQ(errorOf([] { platform::evalText("NEV"); }).genCode, gen::UnknownName);
}

TEST_F(EvalTest, RegistryRefusesNamesNoTextCanCall) {
  auto fn = [](const Args&) { return Value(); };
  // Bad registrations raise std::invalid_argument, not RuntimeError, so errorOf would not catch
  // them. They cover an empty name, a name that is no identifier, and a minimum of 2 above a
  // maximum of 1.
  EXPECT_THROW(platform::registerFunction("", 0, 0, 'U', true, fn), std::invalid_argument);
  EXPECT_THROW(platform::registerFunction("rm -rf", 0, 0, 'U', true, fn), std::invalid_argument);
  EXPECT_THROW(platform::registerFunction("EVT_BAD", 2, 1, 'U', true, fn), std::invalid_argument);
  // Registered in mixed case, then found in upper case and called in another spelling.
  platform::registerFunction("evt_Mixed", 1, 1, 'C', true, [](const Args& a) { return a[0]; });
  EXPECT_TRUE(platform::isRegistered("EVT_MIXED"));
  EXPECT_EQ(platform::evalText("Evt_mixed('x')").text(), "x");
}

TEST_F(EvalTest, OneCompiledKeyOnSeveralThreads) {
  // Each thread has its own work areas; the field cache of the shared text must not mix them.
  platform::Expr key = platform::compile("IG_KOD + DTOS(DATUM)");
  // The lambda holds the key by reference, which is valid because both threads are joined before
  // the key goes out of scope.
  auto run = [&key](std::string kod, std::string* out) {
    FakeFieldSource own;
    own.open(1, "T", {{"DATUM", D(2024, 1, 2)}, {"IG_KOD", kod}});
    // The source setting is per thread, so the one installed by the fixture is not in force here
    // and each thread needs its own guard.
    FieldSourceScope scope(&own);
    // Many rounds make it likely that the two threads overlap on the shared Expr.
    for (int i = 0; i < 20000; ++i) {
      Value v = platform::eval(key);
      if (v.text() != kod + "20240102") {
        *out = v.text();
        // A mismatch is handed back as the text that was read, and the main thread checks it after
        // the join.
        return;
      }
    }
    *out = "ok";
  };
  std::string r1, r2;
  std::thread t1(run, "AAAA", &r1), t2(run, "BBBB", &r2);
  t1.join();
  t2.join();
  EXPECT_EQ(r1, "ok");
  EXPECT_EQ(r2, "ok");
}

TEST_F(EvalTest, FieldIndexesAreCachedUntilTheAreaIsReopened) {
  platform::Expr e = platform::compile("IG_KOD + MENU_K");
  EXPECT_EQ(platform::eval(e).text(), "0012A1");
  // The first evaluation has done its lookups by now, so the ten that follow must add none.
  int lookups = fs_.fieldIndexCalls();
  for (int i = 0; i < 10; ++i) platform::eval(e);
  EXPECT_EQ(fs_.fieldIndexCalls(), lookups);
  // Reopened with another field order: the stamp changes, the names are looked up again.
  fs_.open(1, "FIX", {{"MENU_K", "B2"}, {"IG_KOD", "0099"}});
  // IG_KOD was at index 5 and MENU_K at 7; the reopened area has only two fields, so the old
  // indexes would point past its record.
  EXPECT_EQ(platform::eval(e).text(), "0099B2");
  // Another area selected: its fields, then memvars.
  fs_.open(2, "OTHER", {{"IG_KOD", "2222"}});
  // Opening a second area does not select it, because area 1 is already current.
  fs_.select(2);
  platform::PrivateFrame f;
  f.declare("MENU_K", Value("pv"));
  // Area 2 has no MENU_K, so that name falls through to the private while IG_KOD still comes from
  // the field.
  EXPECT_EQ(platform::eval(e).text(), "2222pv");
}

TEST_F(EvalTest, MacroNameIsBoundWhenCompiled) {
  platform::Expr e;
  {
    platform::PrivateFrame f;
    f.declare("filterkif", Value("IG_KOD = '00'"));
    f.declare("fld", Value("MENU_K"));
    // The dot after &fld ends the macro name. With both values put in, the text reads IG_KOD =
    // '00' .and. MENU_K == 'A1', which holds for "0012" by the prefix rule.
    e = platform::compile("&filterkif .and. &fld. == 'A1'");
    EXPECT_EQ(platform::typeOf("&fld"), "C");
  }
  EXPECT_TRUE(platform::eval(e).logical());  // the private is gone; the text stays
  // text() gives back what was written, not the substituted form.
  EXPECT_EQ(e.text(), "&filterkif .and. &fld. == 'A1'");
  EXPECT_EQ(errorOf([] { platform::compile("&undefined_name"); }).genCode, gen::UnknownName);
  {
    platform::PrivateFrame f;
    f.declare("broken", Value("1 +"));
    auto err = errorOf([] { platform::compile("&broken"); });
    EXPECT_EQ(err.genCode, gen::SyntaxError);
    // The message quotes both the substituted text and the written one, so the faulty variable can
    // be found.
    EXPECT_NE(err.description.find("\"1 +\" (written \"&broken\")"), std::string::npos)
        << err.description;
    f.declare("nonText", Value(1));
    // A macro variable has to hold text; a number is refused as a syntax error.
    EXPECT_EQ(errorOf([] { platform::compile("&nonText"); }).genCode, gen::SyntaxError);
  }
  EXPECT_EQ(platform::typeOf("&undefined_name"), "U");
  // Inside quotes "&" is an ordinary character.
  EXPECT_EQ(platform::evalText("'a&b'").text(), "a&b");
}

TEST_F(EvalTest, TypeNeverRaisesAndCallsNoUnsafeFunction) {
  platform::PrivateFrame f;
  f.declare("qfej", Value("text"));
  int handled = 0;
  // If typeOf raised its errors through the handler, this one would answer them with 0 and count
  // them; the final zero shows that they stay inside.
  platform::ErrorScope scope([&](platform::ErrorObject&) -> Value {
    ++handled;
    return Value(0);
  });
  struct Case {
    const char* text;
    const char* type;
  };
  // An unknown name or a blank text gives "U", a text that cannot be compiled or that fails when
  // evaluated gives "UE", and otherwise the answer is the type letter.
  const Case cases[] = {
      {"nonexistent", "U"},
      {"nonexistent + 1", "U"},
      {"", "U"},
      {"   ", "U"},
      {"1+", "UE"},
      {"x := 1", "UE"},
      {"nosuchfunction()", "UE"},
      {"UPPER()", "UE"},
      {"1/0", "UE"},
      {"'a' + 1", "UE"},
      {"Date()", "D"},
      {"qfej", "C"},
      {"M->qfej", "C"},
      {"NEV", "C"},
      {"SESZOV = 'x'", "L"},
      {"ESZLASZ * 2", "N"},
      {"{|a| a}", "B"},
      {"EVT_UNSAFE()", "N"},
      {"EVT_UNSAFE() + 1", "N"},
      {"IIF(.F., EVT_UNSAFE(1), 'x')", "C"},
      {"EVT_COUNT(1, 2)", "N"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::typeOf(c.text), c.type) << c.text;
  EXPECT_EQ(unsafeCalls, 1);  // only the safe EVT_COUNT ran
  EXPECT_EQ(handled, 0);
}

TEST_F(EvalTest, CompileErrorsNameTheTextAndThePosition) {
  struct Case {
    const char* text;
    int genCode;
    const char* what;
  };
  // Unknown functions and wrong argument counts are found while compiling, before anything runs.
  // Function names appear in upper case in the message, so nosuch(1) is reported as NOSUCH.
  const Case cases[] = {
      {"x := 1", gen::SyntaxError, ":="},
      {"::szin()", gen::SyntaxError, "::"},
      {"oObj:Method()", gen::SyntaxError, "\":\""},
      {"{1, 2}", gen::SyntaxError, "array literals"},
      {"a[1]", gen::SyntaxError, "array indexes"},
      {"&(x)", gen::SyntaxError, "&(...)"},
      {"1 +", gen::SyntaxError, "end of text"},
      {"'abc", gen::SyntaxError, "unterminated"},
      {"(1", gen::SyntaxError, "end of text"},
      {"1 2", gen::SyntaxError, "\"2\""},
      {"", gen::SyntaxError, "empty"},
      {"{|a, a| a}", gen::SyntaxError, "twice"},
      {"Upper(NEV) + nosuch(1)", gen::UnknownFunction, "NOSUCH"},
      {"UPPER()", gen::WrongArgCount, "UPPER"},
      {"SUBSTR('a', 1, 2, 3)", gen::WrongArgCount, "2 to 3"},
      {"IIF(.T., 1)", gen::WrongArgCount, "IIF"},
      {"RUN('rm -rf /')", gen::UnknownFunction, "RUN"},
  };
  for (const auto& c : cases) {
    auto err = errorOf([&] { platform::compile(c.text); });
    EXPECT_EQ(err.genCode, c.genCode) << c.text;
    EXPECT_NE(err.description.find(c.what), std::string::npos) << c.text << ": " << err.description;
    EXPECT_NE(err.description.find(std::string("\"") + c.text + "\""), std::string::npos)
        << err.description;
    EXPECT_EQ(err.operation, c.text);
  }
  // The position is in characters.
  auto err = errorOf([] { platform::compile("'é' + nosuch()"); });
  ASSERT_TRUE(err.args.isArray());
  // Positions count from 1 in characters: the literal takes 1 to 3, the blanks and "+" take 4 to
  // 6, and nosuch starts at 7. Counted in UTF-8 bytes it would be 8, since é takes two.
  EXPECT_EQ(err.args.items()[1].num(), 7);
}

TEST_F(EvalTest, RunErrorsGoThroughTheHandlerInForce) {
  auto err = errorOf([] { platform::evalText("'a' + 1"); });
  EXPECT_EQ(err.genCode, gen::ArgumentError);
  EXPECT_EQ(err.operation, "+");
  // Two arguments are a valid count for SUBSTR, so this compiles; the wrong type of the first is
  // noticed only at evaluation.
  err = errorOf([] { platform::evalText("SUBSTR(1, 2)"); });
  EXPECT_EQ(err.genCode, gen::ArgumentError);
  EXPECT_EQ(err.operation, "SUBSTR");
  err = errorOf([] { platform::evalText("nonexistent"); });
  EXPECT_EQ(err.genCode, gen::UnknownName);

  // Substitute, default (NIL) and retry answers.
  int calls = 0;
  // Installed after the checks above, which need the errors to reach errorOf as exceptions.
  platform::ErrorScope scope([&](platform::ErrorObject& e) -> Value {
    ++calls;
    if (e.genCode == gen::ZeroDivide) return Value(0);
    if (e.genCode == gen::UnknownName) {
      // The name has to exist before the retry, otherwise the same error would come straight back
      // to this handler.
      platform::publicDeclare("evt_late", Value("now here"));
      return Value(true);  // retry
    }
    return Value(false);
  });
  EXPECT_EQ(platform::evalText("1/0").num(), 0);
  EXPECT_TRUE(platform::evalText("'a' + 1").isNil());
  EXPECT_EQ(platform::evalText("evt_late").text(), "now here");
  // One call for each of the three texts: the retry succeeds and does not ask again.
  EXPECT_EQ(calls, 3);
  platform::publicRelease("evt_late");
}

TEST_F(EvalTest, HostileTextIsAnErrorNeverACrash) {
  // Deep nesting is refused; long flat chains evaluate without deep recursion.
  std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  // Parentheses and the prefix operators "!" and "-" each have to hit the depth limit, as each of
  // them nests.
  EXPECT_EQ(errorOf([&] { platform::compile(deep); }).genCode, gen::SyntaxError);
  EXPECT_EQ(errorOf([] { platform::compile(std::string(5000, '!') + ".T."); }).genCode,
            gen::SyntaxError);
  EXPECT_EQ(errorOf([] { platform::compile(std::string(5000, '-') + "1"); }).genCode,
            gen::SyntaxError);
  std::string flat = "1";
  for (int i = 0; i < 20000; ++i) flat += "+1";
  // 1 plus 20000 times 1 gives 20001; a chain this long must not use one stack level per operator.
  EXPECT_EQ(platform::evalText(flat).num(), 20001);
  std::string ands = ".T.";
  for (int i = 0; i < 20000; ++i) ands += " .AND. .T.";
  EXPECT_TRUE(platform::evalText(ands).logical());
  EXPECT_EQ(platform::evalText("(((((((((((((((((((1)))))))))))))))))))").num(), 1);
  // A text cannot ask for a gigabyte.
  EXPECT_EQ(errorOf([] { platform::evalText("LEN(SPACE(1000000000))"); }).genCode,
            gen::ArgumentError);
  // The result would be 2 * 3,000,000 = 6,000,000 characters, which is over the limit too, so it
  // is the resulting length that counts and not just the repeat count.
  EXPECT_EQ(errorOf([] { platform::evalText("REPLICATE('ab', 3000000)"); }).genCode,
            gen::ArgumentError);

  // Random texts over the language's pieces: any outcome but a crash or a foreign exception.
  const char* pieces[] = {"NEV", "IG_KOD", "DATUM", "ESZLASZ", "x", "1", "2.5", "'a'", "\"\"",
                          "[b]", ".T.", ".F.", "NIL", "+", "-", "*", "/", "%", "=", "==",
                          "!=", "<", ">=", "$", ".AND.", ".OR.", ".NOT.", "!", "(", ")", ",",
                          "{|", "|", "}", "->", "FIX->", "M->", "UPPER(", "SUBSTR(", "IIF(",
                          "STR(", "DTOC(", "EMPTY(", "&", ":=", "::", ":", "[", "]", " "};
  // The fixed seed repeats the same texts on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20241216);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> len(1, 12);
  int compiled = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int n = len(rng); n > 0; --n) text += pieces[pick(rng)];
    try {
      platform::Expr e = platform::compile(text);
      ++compiled;
      Value v = platform::eval(e);
      // A block's body runs only when it is called, so a random block is called as well, with a
      // number and a text.
      if (v.isBlock()) v.eval(Args{Value(1), Value("a")});
    } catch (const platform::RuntimeError&) {
    }
    // Outside the try on purpose: typeOf must not raise for any of these texts, even those that
    // failed to compile.
    std::string t = platform::typeOf(text);
    EXPECT_TRUE(t == "U" || t == "UE" || t.size() == 1) << text;
  }
  // Guards the loop itself: if nearly all texts were rejected by the parser, evaluation would
  // hardly be exercised.
  EXPECT_GT(compiled, 50);
}

}  // namespace

// A text read from a table: a condition calls only functions without effects, wherever the
// call stands (an argument, a branch, a block, a name substituted by &); a menu action is one
// call of an allowed task with constant arguments. Nothing of a refused text runs.
TEST_F(EvalTest, TextsFromTablesReachNothingOutsideTheScreen) {
  platform::PrivateFrame f;
  f.declare("qmac", Value("EVT_UNSAFE()"));
  // The unsafe call also stands in a branch not taken and in a block never called, so the refusal
  // has to come from compiling, not from running.
  for (const char* text : {"EVT_UNSAFE()", "UPPER(EVT_UNSAFE())", "IIF(.F., EVT_UNSAFE(), .T.)", "{|| EVT_UNSAFE()}",
                           "&qmac"}) {
    try {
      (void)platform::compileCondition(text);
      ADD_FAILURE() << text;
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, platform::gen::NotAllowed) << text;
      EXPECT_NE(e.error().description.find("EVT_UNSAFE"), std::string::npos) << e.error().description;
    }
  }
  // Functions marked safe are accepted; this evaluation is the single call counted at the end.
  EXPECT_EQ(platform::eval(platform::compileCondition("EVT_COUNT(1) > 0 .AND. UPPER('a') == 'A'")).logical(), true);

  // A menu task is permitted by name, in any case, although the function itself is registered as
  // not safe.
  platform::allowMenuTask("evt_task");
  platform::registerFunction("EVT_TASK", 0, 3, 'U', false, [](const platform::Args&) { return Value(); });
  // Literals and an omitted argument both pass as constant arguments.
  for (const char* text : {"evt_task()", "EVT_TASK(1, 'x', .T.)", "evt_task(,2)"})
    EXPECT_NO_THROW((void)platform::compileMenuAction(text)) << text;
  // In turn: a function that is no allowed task, a variable as argument, a call as argument, a
  // second call after a comma, no call at all, and a task wrapped in IIF.
  for (const char* text : {"EVT_UNSAFE()", "evt_task(qmac)", "evt_task(EVT_UNSAFE())", "evt_task(), EVT_UNSAFE()",
                           "1 + 1", "IIF(.T., evt_task(), 1)"}) {
    try {
      (void)platform::compileMenuAction(text);
      ADD_FAILURE() << text;
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, platform::gen::NotAllowed) << text;
    }
  }
  EXPECT_EQ(unsafeCalls, 1);  // only the safe EVT_COUNT ran
}
