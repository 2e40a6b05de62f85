// Index keys read straight from the record bytes: the same bytes as the evaluator's key on
// every record (odd field contents, both date settings, keys cut and padded), and indexes
// kept by them through appends, changes and deletions hold exactly the evaluator's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "dbtest.h"
#include "ntx_support.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/keyexpr.h"
#include "platform/db/ntx.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/time/dates.h"

using namespace platform;
using namespace platform::db;

namespace {

const std::vector<FieldSpec> kFields = {
    {"IG_KOD", 'C', 5, 0},  {"DATUM", 'D', 8, 0},   {"MENU_K", 'C', 4, 0},  {"ESORSZ", 'N', 10, 0},
    {"EPER", 'C', 6, 0},    {"ESZDAT", 'D', 8, 0},  {"EKAZON", 'C', 8, 0},  {"ESZLASZ", 'N', 10, 0},
    {"TSORSZ", 'N', 10, 0}, {"TEPER", 'C', 6, 0},   {"TAFASOR", 'N', 2, 0}, {"TETSORSZ", 'N', 3, 0},
    {"NEV", 'C', 12, 0},    {"AMOUNT", 'N', 8, 2},  {"FLAG", 'L', 1, 0},    {"ZARVA", 'C', 1, 0}};

// A key function of the program's kind: reads fields of the selected area by name.
void registerKeyFunction() {
  registerFunction("KEYFN", 0, 0, 'C', true, [](const Args&) {
    return Value(fieldGetByName("ZARVA").textOr() == "*" ? " " : "K");
  });
}

// The same function read from the record bytes, as the program registers its own.
std::string_view keyFnOf(const DbfFile& dbf, const char* rec, const int* fields) {
  const FieldInfo& f = dbf.fields()[static_cast<std::size_t>(fields[0])];
  return rec[f.offset] == '*' && f.len == 1 ? " " : "K";
}

std::string_view lenFnOf(const DbfFile& dbf, const char* rec, const int* fields) {
  const FieldInfo& f = dbf.fields()[static_cast<std::size_t>(fields[0])];
  return rec[f.offset] == '*' && f.len == 1 ? "" : "KKK";
}

class FastKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    registerKeyFunction();
    registerFunction("RECFN", 0, 0, 'C', true, [](const Args&) {
      return Value(fieldGetByName("ZARVA").textOr() == "*" ? " " : "K");
    });
    registerRecordKeyFunction("RECFN", {"ZARVA"}, keyFnOf);
    // A text whose length depends on the record: the terms after it shift.
    registerFunction("RECLEN", 0, 0, 'C', true, [](const Args&) {
      return Value(fieldGetByName("ZARVA").textOr() == "*" ? "" : "KKK");
    });
    registerRecordKeyFunction("RECLEN", {"ZARVA"}, lenFnOf);
    registerFunction("NOFLD", 0, 0, 'C', true, [](const Args&) { return Value("K"); });
    registerRecordKeyFunction("NOFLD", {"NOSUCH"}, keyFnOf);
    setPub("KEYMV", Value("m\xC5\x90"));  // "mŐ"
    ASSERT_TRUE(DBCREATE(dir / "keys", kFields));
  }
  void TearDown() override {
    DBCLOSEALL();
    settings().set(set::Century, true);
    setDateFormat("yyyy.mm.dd");
  }
  // Ordinary records through the engine, then records whose bytes other programs (or
  // damage) left: blank and garbage dates and numbers, overflow stars, every byte value
  // in the text fields.
  void fill() {
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "keys", "keys", false));
    struct Row {
      const char* kod;
      Date day;
      double num, amount;
      const char* nev;
      const char* zarva;
    };
    const Row rows[] = {{"00012", Date::fromYmd(2024, 3, 1), 12, 600, "Kovács Ödön", "*"},
                        {"00013", Date::fromYmd(1999, 12, 31), -45, -12.34, "árvíztűrő", " "},
                        {"", Date(), 0, 0, "", ""},
                        {"ZZZZZ", Date::fromYmd(2000, 2, 29), 9999999999, 99999.99, "ŐŰÉÁ", "*"}};
    for (const Row& r : rows) {
      ASSERT_TRUE(DBAPPEND());
      fieldPutByName("IG_KOD", Value(r.kod));
      fieldPutByName("DATUM", Value(r.day));
      fieldPutByName("ESZDAT", Value(r.day));
      fieldPutByName("MENU_K", Value("0001"));
      fieldPutByName("EPER", Value("2024 3"));
      fieldPutByName("EKAZON", Value(r.kod));
      for (const char* n : {"ESORSZ", "ESZLASZ", "TSORSZ"}) fieldPutByName(n, Value(r.num));
      fieldPutByName("TAFASOR", Value(std::fmod(std::fabs(r.num), 100)));
      fieldPutByName("TETSORSZ", Value(std::fmod(std::fabs(r.num), 1000)));
      fieldPutByName("AMOUNT", Value(r.amount));
      fieldPutByName("NEV", Value(r.nev));
      fieldPutByName("ZARVA", Value(r.zarva));
    }
    const int raw = 22;  // 22 * 12 bytes of NEV cover every byte value
    for (int i = 0; i < raw; ++i) ASSERT_TRUE(DBAPPEND());
    DBCLOSEALL();

    auto dbf = DbfFile::open(dir / "keys.dbf");
    const char* dates[] = {"        ", "2024 3 1", "abcdefgh", "00000000", "20240231", "2024031 ", "19991231"};
    const char* numbers[] = {"          ", "**********", "     -12.5", "1.2.3     ", "  -0000000", "9999999999",
                             "   1e5    ", "-999999999", "0000000012"};
    const char* amounts[] = {"        ", "********", "  -12.34", "12345.67", "   0.005", " -.5    "};
    const char* smalls[] = {"  ", "**", "-9", "9 ", " 5"};
    std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
    auto put = [&](const char* name, std::string_view bytes) {
      for (const auto& f : dbf->fields())
        if (f.name == name) rec.replace(static_cast<std::size_t>(f.offset), bytes.size(), bytes);
    };
    for (int i = 0; i < raw; ++i) {
      dbf->readRecord(static_cast<std::uint32_t>(5 + i), rec.data());
      std::string nev;
      for (int b = 0; b < 12; ++b) nev += static_cast<char>((i * 12 + b) % 256);
      put("NEV", nev);
      put("IG_KOD", nev.substr(0, 5));
      put("DATUM", dates[i % 7]);
      put("ESZDAT", dates[(i + 3) % 7]);
      put("ESORSZ", numbers[i % 9]);
      put("TSORSZ", numbers[(i + 5) % 9]);
      put("AMOUNT", amounts[i % 6]);
      put("TAFASOR", smalls[i % 5]);
      put("TETSORSZ", i % 2 ? "***" : "-99");
      put("FLAG", i % 3 ? "x" : "T");
      put("ZARVA", i % 2 ? "*" : "\xB5");
      dbf->writeRecord(static_cast<std::uint32_t>(5 + i), rec.data());
    }
  }
  dbtest::TempDir dir;
};

// The evaluator's key of the current record.
std::string evaluatorKey(const std::string& text, int keySize, int keyDecimals) {
  return encodeKey(evalText(text), keySize, keyDecimals);
}

TEST_F(FastKeys, SameBytesAsTheEvaluatorOnEveryRecord) {
  // Every byte form, those no field can hold too: both readers as a look at the file reads them.
  const ValuesShownOnly look;
  fill();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "keys", "keys"));
  WorkArea& area = *Workspace::current().area(SELECT());
  auto dbf = DbfFile::open(dir / "keys.dbf");
  std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
  const long count = LASTREC();

  // Every key form of the installed catalogue and the shapes around them; false: the
  // text must stay with the evaluator.
  const std::pair<const char*, bool> keys[] = {
      {"IG_KOD+DTOC(DATUM)+MENU_K", true},
      {"KEYFN()+IG_KOD+DTOC(DATUM)+MENU_K", true},
      {"IG_KOD+ZARVA", true},
      {"STR(ESORSZ,10)+EPER", true},
      {"DTOS(ESZDAT)+STR(ESORSZ,10)", true},
      {"EKAZON+Eper+STR(ESZLASZ,10)", true},
      {"str(tsorsz,10)+teper+str(tafasor,2)+str(TETSORSZ,3)", true},
      {"Str( ESORSZ,6)+Str( TAFASOR,1)+STR(TETSORSZ,2)", true},
      {"STR(AMOUNT,5,1)+STR(AMOUNT,12,3)+STR(AMOUNT,8,2)+STR(AMOUNT,4)", true},
      {"UPPER(NEV)+NEV", true},
      {"KEYMV+IG_KOD+M->KEYMV", true},
      {"FIELD->IG_KOD + keys->MENU_K + DTOC( ESZDAT )", true},
      {"IG_KOD+STR(99999999-VAL(DTOS(DATUM)),8)", true},
      {"UPPER(PADR(IG_KOD,10))+UPPER(NEV)", true},
      {"(IG_KOD)+'x'+NEV", true},
      {"DATUM", true},
      {"AMOUNT", true},
      {"FLAG", true},
      {"NEV", true},
      {"KEYFN()", false},
      {"ESORSZ+AMOUNT", false},
      {"IG_KOD-EPER+MENU_K", false},
      {"IG_KOD+EPER=MENU_K", false},
      {"DTOS(DATUM+1)+IG_KOD", true},
      {"RECFN()+IG_KOD+DTOC(DATUM)+MENU_K", true},
      {"recfn( )", true},
      {"NOFLD()+IG_KOD", true},
  };
  const char* formats[] = {"yyyy.mm.dd", "mm/dd/yy"};
  for (const char* format : formats) {
    setDateFormat(format);
    for (const auto& [text, compiles] : keys) {
      SCOPED_TRACE(std::string(format) + "  " + text);
      auto key = FastKey::make(text, *dbf, "KEYS");
      ASSERT_EQ(key != nullptr, compiles);
      if (!key) continue;
      DBGOTO(1);
      int size = 0, dec = 0;
      keyShape(evalText(text), size, dec);
      for (long r = 1; r <= count; ++r) {
        DBGOTO(r);
        dbf->readRecord(static_cast<std::uint32_t>(r), rec.data());
        // The natural size, and keys cut and padded.
        for (int want : {size, std::max(1, size - 4), size + 6}) {
          std::optional<std::string> fast = key->eval(area, *dbf, rec.data(), want, dec);
          ASSERT_TRUE(fast) << "record " << r;
          ASSERT_EQ(*fast, evaluatorKey(text, want, dec)) << "record " << r << " size " << want;
        }
      }
    }
  }
  // A registered record function reads fields only, and two records alike in every field
  // it and the other terms read have the same key; a table without its fields leaves the
  // call to the evaluator.
  auto recKey = FastKey::make("RECFN()+IG_KOD", *dbf, "KEYS");
  ASSERT_TRUE(recKey && recKey->fieldsOnly());
  EXPECT_FALSE(FastKey::make("NOFLD()+IG_KOD", *dbf, "KEYS")->fieldsOnly());
  std::string other = rec;
  auto fieldNamed = [&](const char* name) {
    return *std::find_if(dbf->fields().begin(), dbf->fields().end(), [&](const FieldInfo& f) { return f.name == name; });
  };
  const FieldInfo zarva = fieldNamed("ZARVA"), nev = fieldNamed("NEV");
  other[static_cast<std::size_t>(nev.offset)] ^= 1;
  EXPECT_TRUE(recKey->sameFields(*dbf, rec.data(), other.data()));
  other[static_cast<std::size_t>(zarva.offset)] = rec[static_cast<std::size_t>(zarva.offset)] == '*' ? ' ' : '*';
  EXPECT_FALSE(recKey->sameFields(*dbf, rec.data(), other.data()));
  // A term that gives no text leaves the whole key to the evaluator.
  setPub("KEYMV", Value(5));
  auto key = FastKey::make("IG_KOD+KEYMV", *dbf, "KEYS");
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->eval(area, *dbf, rec.data(), 10, 0));
}

// Builds write keys of fields straight from the record bytes where those are the key: on
// every record the same bytes as the evaluator, or no key at all (the build then asks the
// evaluator); ordinary records take the straight way. Wide number fields too, where the
// key's rounding no longer keeps the digits.
TEST_F(FastKeys, BuildKeysAreTheEvaluatorsOrLeftToIt) {
  fill();
  ASSERT_TRUE(DBCREATE(dir / "wide", std::vector<FieldSpec>{{"BIG", 'N', 15, 2}, {"WHOLE", 'N', 14, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "wide", "wide", false));
  for (double v : {600000000000.0, 123456789.01, 99999999999.0, 0.0, 7.5}) {
    ASSERT_TRUE(DBAPPEND());
    fieldPutByName("BIG", Value(v));
    fieldPutByName("WHOLE", Value(std::floor(v)));
  }
  DBCLOSEALL();
  // Text fields side by side in the record: a key of them is copied as one run, cut where
  // the key ends.
  ASSERT_TRUE(DBCREATE(dir / "runs", std::vector<FieldSpec>{{"KOD", 'C', 5, 0}, {"NEV", 'C', 12, 0}, {"JEL", 'C', 1, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "runs", "runs", false));
  const std::array<std::array<const char*, 3>, 3> runRows = {
      {{"00012", "Kovács Ödön", "*"}, {"", "", ""}, {"ZZZZZ", "árvíztűrő tükör", " "}}};
  for (const auto& [kod, nev, jel] : runRows) {
    ASSERT_TRUE(DBAPPEND());
    fieldPutByName("KOD", Value(kod));
    fieldPutByName("NEV", Value(nev));
    fieldPutByName("JEL", Value(jel));
  }
  DBCLOSEALL();
  // Each key with whether ordinary records take the straight way.
  using Keys = std::vector<std::pair<const char*, bool>>;
  const std::pair<const char*, Keys> tables[] = {
      {"keys",
       {{"IG_KOD+ZARVA", true}, {"DTOS(ESZDAT)+NEV+DTOS(DATUM)", true}, {"DATUM", true}, {"AMOUNT", true},
        {"ESORSZ", true}, {"TAFASOR", true}, {"NEV", true}, {"FLAG", false}, {"UPPER(NEV)", false},
        {"STR(ESORSZ,10)+EPER", true}, {"STR(AMOUNT,8,2)+NEV", true}, {"STR(ESORSZ,12)", false}, {"KEYFN()+IG_KOD", false},
        {"RECFN()+IG_KOD", true}, {"RECFN()+DTOC(DATUM)", true}, {"IG_KOD+DTOC(ESZDAT)+NEV", true},
        {"RECLEN()+IG_KOD+DTOC(DATUM)+ZARVA", true}}},
      {"wide", {{"BIG", true}, {"WHOLE", true}}},
      {"runs", {{"KOD+NEV", true}, {"KOD+NEV+JEL", true}, {"JEL+KOD+NEV", true}, {"NEV+KOD", true}, {"KOD+KOD+JEL", true}}}};
  // DTOC() follows the date format in force.
  for (const char* format : {"yyyy.mm.dd", "dd/mm/yyyy", "mm-dd-yy"})
  for (const auto& [table, keys] : tables) {
    SCOPED_TRACE(format);
    setDateFormat(format);
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / table, table));
    auto dbf = DbfFile::open(dir / (std::string(table) + ".dbf"));
    std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
    for (const auto& [text, straight] : keys) {
      SCOPED_TRACE(text);
      auto key = FastKey::make(text, *dbf, table);
      ASSERT_TRUE(key);
      DBGOTO(1);
      int size = 0, dec = 0;
      keyShape(evalText(text), size, dec);
      int written = 0;
      std::vector<std::string> recs;
      for (long r = 1; r <= LASTREC(); ++r) {
        DBGOTO(r);
        dbf->readRecord(static_cast<std::uint32_t>(r), rec.data());
        recs.push_back(rec);
        for (int want : {size, std::max(1, size - 4), size + 6}) {
          char out[kNtxMaxKeySize];
          if (!key->writeFields(*dbf, rec.data(), want, dec, out)) continue;
          ++written;
          ASSERT_EQ(std::string(out, static_cast<std::size_t>(want)), evaluatorKey(text, want, dec))
              << "record " << r << " size " << want;
        }
      }
      EXPECT_EQ(written > 0, straight);
      EXPECT_EQ(key->writable(), straight);
      // A change from any record to any other: both keys as each record alone gives them,
      // or refused where either is.
      for (std::size_t i = 0; i < recs.size(); ++i)
        for (std::size_t j = 0; j < recs.size(); ++j)
          for (int want : {size, std::max(1, size - 4), size + 6}) {
            char a[kNtxMaxKeySize], b[kNtxMaxKeySize], pa[kNtxMaxKeySize], pb[kNtxMaxKeySize];
            const bool alone = key->writeFields(*dbf, recs[i].data(), want, dec, a) &&
                               key->writeFields(*dbf, recs[j].data(), want, dec, b);
            ASSERT_EQ(key->writeFieldsOfChange(*dbf, recs[i].data(), recs[j].data(), want, dec, pa, pb), alone)
                << "records " << i + 1 << " -> " << j + 1 << " size " << want;
            if (!alone) continue;
            const auto n = static_cast<std::size_t>(want);
            ASSERT_EQ(std::string(pa, n), std::string(a, n)) << "records " << i + 1 << " -> " << j + 1;
            ASSERT_EQ(std::string(pb, n), std::string(b, n)) << "records " << i + 1 << " -> " << j + 1;
          }
    }
    DBCLOSEALL();
  }
}

// One key written again and again while the date format and SET CENTURY change under it:
// each date's text is the one the format in force gives, and dates on the same day of other
// months and years keep their own.
TEST_F(FastKeys, DateTextsFollowTheFormatInForce) {
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "keys", "keys", false));
  for (const Date d : {Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 4, 1), Date::fromYmd(1999, 4, 1), Date(),
                       Date::fromYmd(2024, 3, 31)}) {
    ASSERT_TRUE(DBAPPEND());
    fieldPutByName("IG_KOD", Value("00012"));
    fieldPutByName("DATUM", Value(d));
  }
  DBCLOSEALL();
  const std::string text = "IG_KOD+DTOC(DATUM)";
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "keys", "keys"));
  auto dbf = DbfFile::open(dir / "keys.dbf");
  auto key = FastKey::make(text, *dbf, "keys");
  ASSERT_TRUE(key);
  std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
  for (int round = 0; round < 2; ++round)
    for (const char* format : {"yyyy.mm.dd", "dd/mm/yyyy", "mm-dd-yy"})
      for (const bool century : {true, false}) {
        SCOPED_TRACE(std::string(format) + (century ? " century" : ""));
        setDateFormat(format);
        settings().set(set::Century, century);
        int size = 0, dec = 0;
        keyShape(evalText(text), size, dec);
        for (long r = 1; r <= LASTREC(); ++r) {
          DBGOTO(r);
          dbf->readRecord(static_cast<std::uint32_t>(r), rec.data());
          char out[kNtxMaxKeySize];
          ASSERT_TRUE(key->writeFields(*dbf, rec.data(), size, dec, out)) << "record " << r;
          ASSERT_EQ(std::string(out, static_cast<std::size_t>(size)), evaluatorKey(text, size, dec)) << "record " << r;
        }
      }
}

// An index built or rebuilt over key texts is the file the evaluator's blocks build.
TEST_F(FastKeys, BuildsOverKeyTextsWriteTheBlocksFiles) {
  // Every byte form, those no field can hold too: both readers as a look at the file reads them.
  const ValuesShownOnly look;
  fill();
  const char* keys[] = {"IG_KOD+ZARVA", "DTOS(ESZDAT)+NEV", "DATUM", "AMOUNT", "ESORSZ", "KEYFN()+IG_KOD"};
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "keys", "keys", false));
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    const std::string n = std::to_string(i);
    ASSERT_TRUE(DBCREATEINDEX(dir / ("b" + n), keys[i], toBlock(compile(keys[i]))));
    ASSERT_TRUE(DBCREATEINDEX(dir / ("t" + n), keys[i]));
    EXPECT_EQ(ntxtest::readFile(dir / ("t" + n + ".ntx")), ntxtest::readFile(dir / ("b" + n + ".ntx"))) << keys[i];
  }
  // A rebuild of all the text orders at once.
  ORDLISTCLEAR();
  for (std::size_t i = 0; i < std::size(keys); ++i) ASSERT_TRUE(ORDLISTADD(dir / ("t" + std::to_string(i))));
  DBREINDEX();
  DBCLOSEALL();
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    auto built = ntxtest::readFile(dir / ("t" + std::to_string(i) + ".ntx"));
    auto want = ntxtest::readFile(dir / ("b" + std::to_string(i) + ".ntx"));
    ASSERT_GT(built.size(), 16u);
    ASSERT_EQ(built.size(), want.size()) << keys[i];
    // The rebuild counts on its file's update counter (header bytes 2, 3, 1022 and 1023).
    for (auto* f : {&built, &want})
      for (std::size_t b : {2, 3, 1022, 1023}) (*f)[b] = 0;
    EXPECT_EQ(built, want) << keys[i];
  }
}

// Reads an index file's entries and checks it as the start-up check does.
std::vector<std::pair<std::string, std::uint32_t>> entriesOf(const std::string& path, std::uint32_t records) {
  EXPECT_NO_THROW(NtxFile::verify(path, records));
  auto entries = ntxtest::rawWalk(path).entries;
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The index at path holds the evaluator's key of every record of the current area, and
// nothing else.
void expectEvaluatorsKeys(const std::string& path, const std::string& key, std::uint32_t records) {
  SCOPED_TRACE(key);
  const int keySize = static_cast<int>(ntxtest::u16(ntxtest::readFile(path), 14));
  std::vector<std::pair<std::string, std::uint32_t>> want;
  for (std::uint32_t r = 1; r <= records; ++r) {
    DBGOTO(static_cast<long>(r));
    want.emplace_back(evaluatorKey(key, keySize, 0), r);
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(entriesOf(path, records), want);
}

TEST_F(FastKeys, KeptIndexesHoldTheEvaluatorsKeys) {
  // Every byte form, those no field can hold too: both readers as a look at the file reads them.
  const ValuesShownOnly look;
  fill();
  // The first, controlling, is of fields only (a record function among them): its key is
  // worked out at the flush only when a change reaches its fields.
  // The last three are written straight from the record's bytes on every change.
  const char* keys[] = {"RECFN()+IG_KOD+DTOC(DATUM)+MENU_K", "KEYFN()+IG_KOD+DTOC(DATUM)+MENU_K",
                        "STR(ESORSZ,10)+EPER", "UPPER(NEV)", "IG_KOD+ZARVA", "DTOS(DATUM)+EPER", "ESORSZ"};
  constexpr int kKeys = 7;
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared under the file lock" : "exclusive");
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "keys", "keys", shared));
    if (shared) {
      ASSERT_TRUE(FLOCK());
    }
    for (int i = 0; i < kKeys; ++i) ASSERT_TRUE(DBCREATEINDEX(dir / ("k" + std::to_string(i)), keys[i]));
    ORDLISTCLEAR();
    for (int i = 0; i < kKeys; ++i) ASSERT_TRUE(ORDLISTADD(dir / ("k" + std::to_string(i))));
    // Appends, changes that move records in every order, deletions.
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(DBAPPEND());
      fieldPutByName("IG_KOD", Value(std::to_string(i % 7)));
      fieldPutByName("DATUM", Value(Date::fromYmd(2024, 3, 1 + i % 28)));
      fieldPutByName("ESORSZ", Value(i * 37 % 11));
      fieldPutByName("NEV", Value(i % 2 ? "őz" : "Ábel"));
      fieldPutByName("ZARVA", Value(i % 3 ? "*" : " "));
    }
    for (long r = 1; r <= LASTREC(); r += 3) {
      DBGOTO(r);
      fieldPutByName("ZARVA", Value(fieldGetByName("ZARVA").text() == "*" ? " " : "*"));
      fieldPutByName("DATUM", Value(Date::fromYmd(2023, 1 + r % 12, 1)));
      fieldPutByName("EPER", Value("x" + std::to_string(r)));
      if (r % 2) DBDELETE();
    }
    // A walk in the controlling order that changes each record outside its key meets every
    // record it shows (the deleted ones are hidden) once.
    long shown = 0, met = 0;
    for (long r = 1; r <= LASTREC(); ++r) {
      DBGOTO(r);
      shown += DELETED() ? 0 : 1;
    }
    for (DBGOTOP(); !DBEOF(); DBSKIP(1), ++met) fieldPutByName("NEV", Value("walk " + std::to_string(RECNO())));
    EXPECT_EQ(met, shown);
    DBCOMMIT();
    const auto records = static_cast<std::uint32_t>(LASTREC());
    for (int i = 0; i < kKeys; ++i) expectEvaluatorsKeys(dir / ("k" + std::to_string(i) + ".ntx"), keys[i], records);
    DBCLOSEALL();
  }
}

// A change reaches a key of fields only when it writes one of the key's fields, whichever
// way it writes it: a value into a record changed already or not yet, its bytes, a field
// from the 64th on (those share one mark), a field written back with what it held, or a
// field outside the key first and the key's after it. Every index holds the evaluator's
// keys after each kind of change, exclusive and under the file lock.
TEST_F(FastKeys, EveryWayOfWritingAKeysFieldMovesItsEntry) {
  std::vector<FieldSpec> fields;
  for (int i = 1; i <= 70; ++i) fields.push_back({"F" + std::string(i < 10 ? "0" : "") + std::to_string(i), 'C', 3, 0});
  ASSERT_TRUE(DBCREATE(dir / "wide", fields));
  const char* keys[] = {"F02", "F66", "F64+F01", "F02+F70"};
  struct Write {
    const char* field;
    const char* text;  // nullptr: what the field held before the record's first write
    bool bytes;        // by fieldPutBytes, else by value
  };
  struct Case {
    const char* name;
    std::vector<Write> writes;
  };
  const std::vector<Case> cases = {
      {"a key's field by value", {{"F02", "b", false}}},
      {"another field, then a key's by value", {{"F03", "x", false}, {"F02", "c", false}}},
      {"a key's field by bytes", {{"F02", "d  ", true}}},
      {"another field by bytes, then a key's by bytes", {{"F05", "y  ", true}, {"F01", "e  ", true}}},
      {"another field by value, then a key's by bytes", {{"F04", "z", false}, {"F02", "f  ", true}}},
      {"a key's field from the 64th on", {{"F66", "g", false}}},
      {"a field sharing its mark, then a key's", {{"F65", "h", false}, {"F64", "i  ", true}}},
      {"only a field sharing the mark", {{"F67", "j", false}}},
      {"the last field, a key's", {{"F03", "k", false}, {"F70", "l", false}}},
      {"a key's field written back", {{"F02", "m", false}, {"F02", nullptr, false}}},
      {"a key's field written with what it holds", {{"F01", nullptr, true}, {"F06", "n", false}}},
      {"fields outside every key", {{"F10", "o", false}, {"F20", "p  ", true}}},
  };
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared under the file lock" : "exclusive");
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "wide", "wide", shared));
    if (shared) {
      ASSERT_TRUE(FLOCK());
    }
    if (LASTREC() == 0) {
      for (std::size_t r = 0; r < cases.size(); ++r) {
        ASSERT_TRUE(DBAPPEND());
        for (const FieldSpec& f : fields) fieldPutByName(f.name, Value("a"));
      }
    }
    for (std::size_t i = 0; i < std::size(keys); ++i)
      ASSERT_TRUE(DBCREATEINDEX(dir / ("w" + std::to_string(i)), keys[i]));
    ORDLISTCLEAR();
    for (std::size_t i = 0; i < std::size(keys); ++i) ASSERT_TRUE(ORDLISTADD(dir / ("w" + std::to_string(i))));
    WorkArea& area = Workspace::current().currentArea();
    for (std::size_t r = 0; r < cases.size(); ++r) {
      DBGOTO(static_cast<long>(r + 1));
      std::vector<std::string> held;
      for (const Write& w : cases[r].writes) held.emplace_back(area.fieldBytes(area.fieldPos(w.field)));
      for (std::size_t k = 0; k < cases[r].writes.size(); ++k) {
        const Write& w = cases[r].writes[k];
        const int pos = area.fieldPos(w.field);
        // Each round writes other texts, so that the second moves entries too.
        std::string text = w.text ? w.text + std::string(shared ? "s" : "") : "";
        if (w.bytes) text.resize(3, ' ');
        if (!w.text) text = held[k];
        if (w.bytes) ASSERT_TRUE(area.fieldPutBytes(pos, text)) << cases[r].name;
        else fieldPutByName(w.field, Value(text));
      }
    }
    DBCOMMIT();
    const auto records = static_cast<std::uint32_t>(LASTREC());
    for (std::size_t i = 0; i < std::size(keys); ++i)
      expectEvaluatorsKeys(dir / ("w" + std::to_string(i) + ".ntx"), keys[i], records);
    DBCLOSEALL();
  }
}

}  // namespace

// An index file's key and condition are text another user of the shared folder can write:
// a key that calls a function with effects outside the screen (a mailing, a file, a
// program start) is refused at the open as a damaged index, naming the file, and the function never runs; a
// key of plain computations opens as before.
TEST(IndexKeyText, AKeyCallingAFunctionWithEffectsIsRefusedAtTheOpenAndNeverRuns) {
  dbtest::TempDir dir;
  static int sent = 0;
  sent = 0;
  registerFunction("SENDOUT", 0, 0, 'C', false, [](const Args&) {
    ++sent;
    return Value("x");
  });
  ASSERT_TRUE(DBCREATE(dir / "t", std::vector<FieldSpec>{{"CODE", 'C', 4, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "t", false));
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(1, Value("ab"));
  const Value code = Value::block([](const Args&) { return FIELDGET(1); });
  // The files as another program would leave them: the block given here is the program's,
  // the text in the header is what a later open compiles.
  ASSERT_TRUE(DBCREATEINDEX(dir / "bad", "CODE+SENDOUT()", code));
  ASSERT_TRUE(DBCREATEINDEX(dir / "good", "UPPER(CODE)", code));
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "t", false));
  {
    dbtest::DefaultAnswers answers;
    bool opened = false;
    try {
      opened = ORDLISTADD(dir / "bad");
    } catch (const RuntimeError&) {
    }
    EXPECT_FALSE(opened);
    // No index this program wrote: a damaged one, saying which text asks for what.
    EXPECT_EQ(answers.last.genCode, dbgen::Corruption) << answers.last.description;
    EXPECT_NE(refusedIndexTextOf(answers.last).find("kulcs nem megengedett: a(z) SENDOUT()"), std::string::npos)
        << answers.last.description;
    EXPECT_NE(answers.last.fileName.find("bad"), std::string::npos);
  }
  EXPECT_TRUE(ORDLISTADD(dir / "good"));
  DBGOTOP();
  EXPECT_EQ(FIELDGET(1).text(), "ab  ");
  DBCLOSEALL();
  EXPECT_EQ(sent, 0);
}

// The in-place compares of keys and record bytes against the library's memcmp: every length
// on either side of the word widths they switch at (4, 8, 16, 24), two keys differing at
// each position, by one step up or down, with bytes on both sides of the high bit.
TEST(KeyBytes, CompareAndLikenessAgreeWithMemcmp) {
  const auto sign = [](int c) { return (c > 0) - (c < 0); };
  const unsigned char byteSteps[][2] = {{'A', 'B'}, {'B', 'A'}, {0x7F, 0x80}, {0x80, 0x7F}, {0x00, 0xFF},
                                        {0xFF, 0xFE}, {' ', 0xB5}, {0xB5, 0xB6}};
  int cases = 0;
  for (std::size_t n = 0; n <= 33; ++n) {
    // The same text in both, ragged so that no word of it repeats.
    std::string a(n + 1, '\0');
    for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<char>(i % 2 ? 0xA0 + i : '0' + i);
    a[n] = 'x';  // a byte past the length, unlike in b: never read as the key's
    std::string b = a;
    b[n] = 'y';
    EXPECT_EQ(keyBytesCmp(a.data(), b.data(), n), 0) << n;
    EXPECT_TRUE(sameBytes(a.data(), b.data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (const auto& step : byteSteps) {
        std::string x = a, y = b;
        x[at] = static_cast<char>(step[0]);
        y[at] = static_cast<char>(step[1]);
        // A later byte ordered the other way must not decide.
        if (at + 1 < n) {
          x[n - 1] = '\xFF';
          y[n - 1] = '\x00';
        }
        const int want = sign(std::memcmp(x.data(), y.data(), n));
        ASSERT_NE(want, 0);
        EXPECT_EQ(sign(keyBytesCmp(x.data(), y.data(), n)), want) << "length " << n << " at " << at;
        EXPECT_EQ(sign(keyBytesCmp(y.data(), x.data(), n)), -want) << "length " << n << " at " << at;
        EXPECT_FALSE(sameBytes(x.data(), y.data(), n)) << "length " << n << " at " << at;
        ++cases;
      }
    }
  }
  EXPECT_GT(cases, 4000);
}
