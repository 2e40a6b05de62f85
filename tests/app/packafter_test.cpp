// The pack after a task's deletions: what it may take as read since the task's look, and what
// it must read again.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "app/common/packafter.h"
#include "app/datadict/dbfell.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/archivecheck.h"
#include "appdata.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "proclib/table/nyit.h"

namespace db = platform::db;
using platform::Value;

namespace {

// The offset of a field's bytes within a record of a table's file bytes (past the deleted
// mark), and its width.
std::pair<std::size_t, std::size_t> fieldPlace(const std::string& b, const std::string& name) {
  const std::size_t header = static_cast<unsigned char>(b[8]) | static_cast<unsigned char>(b[9]) << 8;
  std::size_t at = 1;
  for (std::size_t d = 32; d + 32 <= header && b[d] != '\x0d'; d += 32) {
    const std::size_t len = static_cast<unsigned char>(b[d + 16]);
    if (std::string(b.c_str() + d) == name) return {at, len};
    at += len;
  }
  return {0, 0};
}

// A table of three overhead rows, the first of which the task deletes; the look sees the others
// whole. Between the look and the pack the task lets the table go, and meanwhile another
// workstation leaves in the third a share no number field can hold. The pack (whose open of the
// table is not the look's) reads the records again and tells the damage: it never writes the
// garbage into the packed table as a value, and the table keeps its records, the garbage as it
// was left.
TEST(PackAfterTask, ATableLetGoBetweenTheLookAndThePackIsReadAgainAndDamageWrittenMeanwhileTold) {
  apptest::DataDir d;
  apptest::Boxes boxes;
  // Every open checks as the program's start sets it up.
  kerno::fieldsOfTable() = dorvanw::upkeep::megnyitottMezokHibaja;
  kerno::valuesRelied() = dorvanw::datadict::everyValueRelied;
  dorvanw::shell::ScopeExit unchecked([] {
    kerno::fieldsOfTable() = nullptr;
    kerno::valuesRelied() = nullptr;
  });
  d.menu("0001", "Ebéd");
  d.add("rezsimen", {{{"MENUK", Value("0001")}, {"REZSISZAZ", Value(5.0)}},
                     {{"MENUK", Value("0002")}, {"REZSISZAZ", Value(7.5)}},
                     {{"MENUK", Value("0003")}, {"REZSISZAZ", Value(12.0)}}});
  const std::string file = d.data() + "rezsimen.dbf";
  const struct {
    const char* what;
    bool lookedAlone;  // the look's open held the table alone
  } rows[] = {{"looked at alone, opened again", true}, {"looked at shared, opened alone", false}};
  const std::string start = platform::sys::readFile(file).value_or("");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << start;
    boxes.shown().clear();
    bool looked = false, packed = true;
    std::string damaged;
    apptest::runAsMenuTask(boxes, [&] {
      ASSERT_TRUE(kerno::NYIT(Value(0), "rezsimen", row.lookedAlone));
      looked = dorvanw::lookBeforePack();
      ASSERT_TRUE(looked);
      db::DBGOTOP();
      if (!row.lookedAlone) { ASSERT_TRUE(db::DBRLOCK()); }
      db::DBDELETE();
      db::DBCLOSEAREA();
      // Another workstation's write while nobody here holds the table.
      damaged = platform::sys::readFile(file).value_or("");
      const auto [at, len] = fieldPlace(damaged, "REZSISZAZ");
      ASSERT_EQ(len, 5u);
      const std::size_t header = static_cast<unsigned char>(damaged[8]) | static_cast<unsigned char>(damaged[9]) << 8;
      const std::size_t length = static_cast<unsigned char>(damaged[10]) | static_cast<unsigned char>(damaged[11]) << 8;
      damaged.replace(header + 2 * length + at, len, " 1?.0");
      std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
      ASSERT_TRUE(kerno::NYIT(Value(0), "rezsimen", true));
      packed = dorvanw::packStanding("A menük rezsi százalékainak rendezése");
    });
    db::DBCLOSEALL();
    std::string texts;
    for (const std::string& t : boxes.texts()) texts += t + "\n";
    EXPECT_TRUE(looked) << texts;
    EXPECT_FALSE(packed) << texts;
    EXPECT_NE(texts.find("rezsimen.dbf"), std::string::npos) << texts;
    EXPECT_NE(texts.find("sérült"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Visszatöltés"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Rendellenes"), std::string::npos) << texts;
    EXPECT_TRUE(platform::sys::readFile(file).value_or("") == damaged) << "the damaged table written: " << texts;
  }
}

}  // namespace
