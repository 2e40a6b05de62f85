// Tables damaged or removed from outside between two starts: what the start tells, what it
// offers, and that it writes nothing in place of the clerk's records.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/shell/startup.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ntx.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/progend.h"
#include "programtest.h"
#include "readfault.h"
#include "damagedstart.h"
#include "toldwords.h"

namespace db = platform::db;
namespace shell = dorvanw::shell;
using platform::Value;

namespace {

using apptest::fileBytes;
using apptest::writeBytes;

class DamagedTables : public apptest::DamagedStartTest {
 protected:
  // A first start, then a person recorded, so that the persons' table holds a record.
  void SetUp() override {
    ProgramTest::SetUp();
    shell::startUp(t.path());
    shell::shutDown();
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "atorzs", "ATORZS", false, false));
    db::DBAPPEND();
    db::fieldPutByName("KOD", Value("00001"));
    db::fieldPutByName("NEV", Value("Kiss Anna"));
    db::DBCLOSEALL();
  }
  // GULARD's data linked, as the company data set it.
  void linkGulard() {
    std::filesystem::create_directories(t.path() + "gulard/");
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "cnev", "CNEV", false, false));
    if (db::LASTREC() == 0) db::DBAPPEND();
    db::DBGOTOP();
    db::fieldPutByName("CSAKEZ", Value("N"));
    db::fieldPutByName("DIREKT", Value(true));
    db::fieldPutByName("CKUT", Value(t.path() + "gulard/"));
    db::DBCLOSEALL();
  }
  // The offer of the restore among the boxes, or nullptr.
  static const kerno::MessageBoxRequest* offer(const std::vector<kerno::MessageBoxRequest>& shown) {
    for (const auto& box : shown)
      if (box.title == "Adatbázis ellenőrzés" &&
          box.buttons == std::vector<std::string>{"~Visszatöltés", "~Kilépés"})
        return &box;
    return nullptr;
  }
};

// A table of the clerk's records removed while its indexes stand (or, for the parameters,
// which have none, while the event log shows the data in use) is told as damage with the
// restore offered, and nothing is made in its place; the tables the installation fills are
// made anew and the start goes on.
TEST_F(DamagedTables, ARemovedTableIsDamageUnlessTheInstallationFillsIt) {
  struct Case {
    const char* table;
    bool damage;
  };
  for (const Case& c : {Case{"atorzs", true}, Case{"szlafej", true}, Case{"paramet", true}, Case{"cnev", true}, Case{"menu", true},
                        Case{"ntx", false}, Case{"menufile", false}, Case{"kodtar", false}, Case{"gir_hibk", false},
                        Case{"nyomvar", false}}) {
    SCOPED_TRACE(c.table);
    const std::string dbf = data() + c.table + ".dbf";
    const std::string saved = fileBytes(dbf);
    ASSERT_FALSE(saved.empty());
    std::filesystem::remove(dbf);
    bool went = false;
    const auto shown = startQuitting(&went);
    if (c.damage) {
      EXPECT_FALSE(went) << "the start went on over a table made empty";
      const auto* box = offer(shown);
      ASSERT_TRUE(box) << (shown.empty() ? std::string("no box") : shown.front().text);
      EXPECT_EQ(box->text.rfind(dbf + ": ", 0), 0u) << box->text;
      EXPECT_NE(box->text.find("hiányzik"), std::string::npos) << box->text;
      EXPECT_FALSE(std::filesystem::exists(dbf)) << "nothing made in its place";
      writeBytes(dbf, saved);
    } else {
      EXPECT_TRUE(went);
      EXPECT_FALSE(offer(shown)) << offer(shown)->text;
      EXPECT_TRUE(std::filesystem::exists(dbf)) << "made anew";
    }
  }
  // Put back, every table passes again.
  bool went = false;
  (void)startQuitting(&went);
  EXPECT_TRUE(went);
  // The meal menus of this data directory while GULARD's are linked: not read, nor brought
  // back by a restore, so made anew.
  linkGulard();
  std::filesystem::remove(data() + "menu.dbf");
  const auto shown = startQuitting(&went);
  EXPECT_TRUE(went) << (shown.empty() ? std::string() : shown.front().text);
  EXPECT_TRUE(shown.empty()) << shown.front().text;
  EXPECT_TRUE(std::filesystem::exists(data() + "menu.dbf"));
}

// A field descriptor of a table's header changed from outside (its name, or only its type
// letter) is no structure of any version: told as damage with the restore offered, and the
// table is left as it was, its column's values kept.
TEST_F(DamagedTables, AFieldDescriptorDamagedInNameOrTypeIsToldAndNothingIsWritten) {
  const std::string dbf = data() + "atorzs.dbf";
  const std::string saved = fileBytes(dbf);
  // The descriptor of NEV: 32 bytes each from offset 32, the name in its first 11, the type
  // letter in its 12th.
  std::size_t at = 32;
  while (at + 32 <= saved.size() && saved.compare(at, 4, std::string("NEV\0", 4)) != 0) at += 32;
  ASSERT_LT(at + 32, saved.size());
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    const char* told;
  };
  for (const Case& c : {Case{"name", at, std::string("XQ\0", 3), "XQ"}, Case{"type", at + 11, "N", "NEV"}}) {
    SCOPED_TRACE(c.what);
    std::string damaged = saved;
    damaged.replace(c.offset, c.bytes.size(), c.bytes);
    writeBytes(dbf, damaged);
    bool went = false;
    const auto shown = startQuitting(&went);
    EXPECT_FALSE(went);
    const auto* box = offer(shown);
    ASSERT_TRUE(box) << (shown.empty() ? std::string("no box") : shown.front().text);
    EXPECT_EQ(box->text.rfind(dbf + ": ", 0), 0u) << box->text;
    EXPECT_NE(box->text.find(c.told), std::string::npos) << box->text;
    EXPECT_TRUE(fileBytes(dbf) == damaged) << "nothing of it written";
    EXPECT_TRUE(std::filesystem::exists(data() + "atorzs1.ntx")) << "its indexes kept";
    writeBytes(dbf, saved);
  }
  bool went = false;
  (void)startQuitting(&went);
  EXPECT_TRUE(went);
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "atorzs", "ATORZS", true, true));
  EXPECT_EQ(platform::ALLTRIM(db::fieldGetByName("NEV").textOr()), "Kiss Anna");
  db::DBCLOSEALL();
}

}  // namespace

namespace {

// The ways a table's header is damaged from outside: a record count past the file's end,
// a header cut short, a header zeroed.
std::string damagedHeader(const std::string& bytes, int how) {
  std::string out = bytes;
  const std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  if (how == 0) out[5] = static_cast<char>(static_cast<unsigned char>(out[5]) + 1);  // 256 records more
  if (how == 1) out.resize(header - 7);
  if (how == 2) std::fill(out.begin(), out.begin() + 32, '\0');
  return out;
}

// The parameters damaged are told with the restore offered, nothing written; the code table
// and the giro reject codes, which the installation fills, are set aside and made anew, the
// clerk told, and the start goes on.
TEST_F(DamagedTables, DamagedParametersOfferTheRestoreAndTheInstallationsTablesAreMadeAnew) {
  for (const char* table : {"paramet", "kodtar", "gir_hibk"})
    for (int how = 0; how < 3; ++how) {
      SCOPED_TRACE(std::string(table) + " " + std::to_string(how));
      const std::string dbf = data() + table + ".dbf";
      const std::string saved = fileBytes(dbf);
      const std::string damaged = damagedHeader(saved, how);
      writeBytes(dbf, damaged);
      bool went = false;
      const auto shown = startQuitting(&went);
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.front().text.rfind(dbf + ": ", 0), 0u) << shown.front().text;
      EXPECT_EQ(apptest::englishIn(shown.front().text), "") << shown.front().text;
      if (std::string(table) == "paramet") {
        EXPECT_FALSE(went);
        EXPECT_TRUE(offer(shown)) << shown.front().text;
        EXPECT_TRUE(fileBytes(dbf) == damaged) << "nothing of it written";
        writeBytes(dbf, saved);
      } else {
        EXPECT_TRUE(went) << shown.front().text;
        EXPECT_EQ(shown.front().buttons, (std::vector<std::string>{"~Visszatöltés", "~Újra elkészíti"}));
        ASSERT_GE(shown.size(), 2u);
        EXPECT_NE(shown[1].text.find(std::string(table) + "_serult1.dbf néven"), std::string::npos) << shown[1].text;
        EXPECT_NE(shown[1].text.find("Teendő: "), std::string::npos) << shown[1].text;
        EXPECT_TRUE(fileBytes(data() + table + "_serult1.dbf") == damaged) << "kept as it was";
        EXPECT_NO_THROW(db::DbfFile::open(dbf)) << "made anew";
        std::filesystem::remove(data() + table + "_serult1.dbf");
      }
    }
}

}  // namespace

namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// The catalogue's own index damaged (a page that leads back to itself, a root past the
// file's end, emptied) is built again as the other indexes are, and the start goes on.
TEST_F(DamagedTables, ADamagedCatalogueIndexIsBuiltAgain) {
  const std::string ntx = data() + "ntx.ntx";
  const std::string saved = fileBytes(ntx);
  ASSERT_GE(saved.size(), 3u * 1024);
  const std::uint32_t root = le32(saved, 4);
  ASSERT_EQ(root % 1024, 0u);
  std::string cycle = saved;
  // The root's first entry leads down to the root itself.
  const std::size_t firstItem = static_cast<unsigned char>(saved[root + 2]) | static_cast<unsigned char>(saved[root + 3]) << 8;
  ASSERT_NE(le32(saved, root + firstItem), 0u) << "the root is a branch page";
  put32(cycle, root + firstItem, root);
  std::string pastEnd = saved;
  put32(pastEnd, 4, static_cast<std::uint32_t>(saved.size() + 8 * 1024));
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : {Case{"root past the end", pastEnd}, Case{"emptied", ""}, Case{"cycle", cycle}}) {
    SCOPED_TRACE(c.what);
    writeBytes(ntx, c.bytes);
    bool went = false;
    const auto shown = startQuitting(&went);
    EXPECT_TRUE(went) << (shown.empty() ? std::string() : shown.front().text);
    EXPECT_NO_THROW(db::NtxFile::verify(ntx, db::DbfFile::open(data() + "ntx.dbf")->readCount()));
  }
}

}  // namespace

namespace {

// The memo field of record `record` (from 1) of a table file's bytes: where it lies.
std::size_t memoFieldAt(const std::string& dbf, std::uint32_t record, const std::string& field) {
  const std::size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  const std::size_t recordLen = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
  std::size_t offset = 1;
  for (std::size_t d = 32; d + 32 <= header && dbf[d] != '\x0D'; d += 32) {
    if (dbf.compare(d, field.size() + 1, field + '\0') == 0) return header + (record - 1) * recordLen + offset;
    offset += static_cast<unsigned char>(dbf[d + 16]);
  }
  return std::string::npos;
}

// A record whose memo pointer was turned to another record's text is told at the start as
// damage with the restore offered: a save of its text would overwrite the other's.
TEST_F(DamagedTables, AMemoTextClaimedByTwoRecordsIsToldAtTheStart) {
  const std::string dbf = data() + "szov.dbf";
  const std::string saved = fileBytes(dbf);
  const std::size_t first = memoFieldAt(saved, 1, "MEMSZOV"), sixth = memoFieldAt(saved, 6, "MEMSZOV");
  ASSERT_NE(first, std::string::npos);
  ASSERT_LE(sixth + 10, saved.size()) << "the letter texts are in";
  ASSERT_NE(saved.substr(sixth, 10), std::string(10, ' ')) << "the balance letter's opening has a text";
  std::string pointed = saved;
  pointed.replace(first, 10, saved.substr(sixth, 10));
  writeBytes(dbf, pointed);
  bool went = false;
  const auto shown = startQuitting(&went);
  EXPECT_FALSE(went);
  const auto* box = offer(shown);
  ASSERT_TRUE(box) << (shown.empty() ? std::string("no box") : shown.front().text);
  EXPECT_EQ(box->text.rfind(data() + "szov.dbt: a(z) 1. és a(z) 6. rekord ugyanarra a szövegre", 0), 0u) << box->text;
  EXPECT_TRUE(fileBytes(dbf) == pointed) << "nothing of it written";
}

}  // namespace

namespace {

// A damaged table that no backup brings back (the event log, the saved lists' tables, this
// data directory's meal menus while GULARD's are linked) is set aside and made anew, the
// clerk told, and the start goes on: a restore offered there would only throw away the work
// since the backup, start after start.
TEST_F(DamagedTables, ADamagedTableNoBackupBringsBackIsSetAsideAndMadeAnew) {
  linkGulard();
  struct Case {
    std::string folder, table;
  };
  for (const Case& c : {Case{data(), "esemeny"}, Case{t.path() + "lista/", "graftar"}, Case{data(), "menu"}}) {
    SCOPED_TRACE(c.table);
    const std::string dbf = c.folder + c.table + ".dbf";
    const std::string damaged = damagedHeader(fileBytes(dbf), 0);
    writeBytes(dbf, damaged);
    bool went = false;
    const auto shown = startQuitting(&went);
    EXPECT_TRUE(went) << (shown.empty() ? std::string() : shown.front().text);
    EXPECT_FALSE(offer(shown)) << offer(shown)->text;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text.rfind(dbf + ": ", 0), 0u) << shown.front().text;
    EXPECT_NE(shown.front().text.find(c.table + "_serult1.dbf néven"), std::string::npos) << shown.front().text;
    EXPECT_NE(shown.front().text.find("Teendő: "), std::string::npos) << shown.front().text;
    EXPECT_EQ(shown.front().text.find("elveszt"), std::string::npos) << "kept aside, told as lost: " << shown.front().text;
    EXPECT_EQ(shown.front().text.find("; "), std::string::npos) << "a box line starting with a blank: " << shown.front().text;
    EXPECT_TRUE(fileBytes(c.folder + c.table + "_serult1.dbf") == damaged) << "kept as it was";
    EXPECT_NO_THROW(db::DbfFile::open(dbf)) << "made anew";
  }
}

}  // namespace

namespace {

// A folder standing where a table's file should be is told at the start as what it is,
// whether the table stood there (its indexes beside it) or not: neither a table gone
// missing, nor a refused permission, nor a restore that could not put a file there; nothing
// is made in its place.
TEST_F(DamagedTables, AFolderInATablesPlaceIsToldAsAFolder) {
  const std::string dbf = data() + "atorzs.dbf";
  const std::string saved = fileBytes(dbf);
  for (const bool indexes : {true, false}) {
    SCOPED_TRACE(indexes ? "its indexes beside it" : "nothing beside it");
    std::filesystem::remove(dbf);
    std::filesystem::create_directory(dbf);
    std::map<std::string, std::string> kept;
    if (!indexes)
      for (const auto& e : std::filesystem::directory_iterator(data()))
        if (e.path().filename().string().rfind("atorzs", 0) == 0 && e.path().extension() == ".ntx") {
          kept[e.path().string()] = fileBytes(e.path().string());
          std::filesystem::remove(e.path());
        }
    bool went = false;
    const auto shown = startQuitting(&went);
    EXPECT_FALSE(went);
    EXPECT_FALSE(offer(shown)) << offer(shown)->text;
    ASSERT_EQ(shown.size(), 1u);
    const std::string& t = shown.front().text;
    EXPECT_EQ(t.rfind(data() + "ATORZS.DBF fájl nem nyitható!;" + dbf + ": a fájl helyén egy mappa áll", 0), 0u) << t;
    EXPECT_NE(t.find(";Teendő: a mappa áthelyezése"), std::string::npos) << t;
    for (const char* never : {"hiányzik", "nem található", "nincs jogosultság"}) EXPECT_EQ(t.find(never), std::string::npos) << t;
    EXPECT_EQ(apptest::notForTheClerkIn(t), "") << t;
    EXPECT_TRUE(std::filesystem::is_directory(dbf)) << "nothing made in its place";
    std::filesystem::remove(dbf);
    writeBytes(dbf, saved);
    for (const auto& [file, bytes] : kept) writeBytes(file, bytes);
  }
  bool went = false;
  (void)startQuitting(&went);
  EXPECT_TRUE(went);
}

}  // namespace

namespace {

// A table no backup brings back (the event log, the saved lists' tables) removed while its
// indexes or its memo file stand beside it is made anew, the clerk told what is lost and
// what to do, as of a damaged one; with nothing beside it (as at a first start) it is made
// anew without a word.
TEST_F(DamagedTables, ARemovedTableNoBackupBringsBackIsMadeAnewWithANote) {
  struct Case {
    std::string folder, table;
  };
  for (const Case& c : {Case{data(), "esemeny"}, Case{t.path() + "lista/", "graftar"}, Case{t.path() + "lista/", "document"}})
    for (const bool beside : {true, false}) {
      SCOPED_TRACE(c.table + (beside ? ", its files beside it" : ", nothing beside it"));
      const std::string dbf = c.folder + c.table + ".dbf";
      ASSERT_TRUE(std::filesystem::exists(dbf));
      std::filesystem::remove(dbf);
      std::vector<std::string> others;
      for (const auto& e : std::filesystem::directory_iterator(c.folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(c.table.substr(0, 7), 0) == 0) others.push_back(name);
      }
      if (beside) ASSERT_FALSE(others.empty()) << "an index or memo file of it stands";
      else
        for (const std::string& name : others) std::filesystem::remove(c.folder + name);
      bool went = false;
      const auto shown = startQuitting(&went);
      EXPECT_TRUE(went) << (shown.empty() ? std::string() : shown.front().text);
      EXPECT_FALSE(offer(shown)) << offer(shown)->text;
      EXPECT_TRUE(std::filesystem::exists(dbf)) << "made anew";
      if (!beside) {
        EXPECT_TRUE(shown.empty()) << shown.front().text;
        continue;
      }
      EXPECT_EQ(shown.size(), 1u);
      if (shown.empty()) continue;
      const std::string& text = shown.front().text;
      EXPECT_EQ(shown.front().title, "Adatbázis ellenőrzés");
      EXPECT_EQ(text.rfind(dbf + ": a tábla hiányzik, pedig ", 0), 0u) << text;
      EXPECT_NE(text.find("újra elkészíti"), std::string::npos) << text;
      EXPECT_NE(text.find("Teendő: "), std::string::npos) << text;
      EXPECT_EQ(text.find("; "), std::string::npos) << "a box line starting with a blank: " << text;
      EXPECT_EQ(apptest::notForTheClerkIn(text), "") << text;
    }
}

}  // namespace

namespace {

// The catalogue's index the system will not let the program read (a refused right, a disk
// error) is told as the index that cannot be read, named as the clerk sees it, with what
// stands and what to do; no work folder of a rebuild is named, and the file stays.
TEST_F(DamagedTables, ACatalogueIndexTheSystemWillNotReadIsToldAsSuch) {
  const std::string ntx = data() + "ntx.ntx";
  const std::string saved = fileBytes(ntx);
  for (int err : {EACCES, EIO}) {
    SCOPED_TRACE(err);
    std::vector<kerno::MessageBoxRequest> shown;
    bool went = false;
    {
      testfault::ReadFault fault("ntx.ntx", err);
      shown = startQuitting(&went);
      EXPECT_GT(testfault::ReadFault::seen(), 0);
    }
    EXPECT_FALSE(went);
    ASSERT_FALSE(shown.empty());
    const std::string& text = shown.back().text;
    EXPECT_EQ(text.rfind(ntx + ": az indexkatalógus indexe nem olvasható (", 0), 0u) << text;
    EXPECT_NE(text.find("Az adatokon nem változott semmi"), std::string::npos) << text;
    EXPECT_NE(text.find("Teendő: "), std::string::npos) << text;
    EXPECT_EQ(text.find("/."), std::string::npos) << "no hidden folder: " << text;
    EXPECT_EQ(apptest::notForTheClerkIn(text), "") << text;
    EXPECT_TRUE(fileBytes(ntx) == saved);
  }
}

}  // namespace

namespace {

// A folder standing where a memo file should be is told as what it is, not as a memo gone;
// the folder stays where it is.
TEST_F(DamagedTables, AFolderInAMemoFilesPlaceIsToldAsAFolder) {
  const std::string dbt = data() + "szov.dbt";
  const std::string saved = fileBytes(dbt);
  std::filesystem::remove(dbt);
  std::filesystem::create_directory(dbt);
  bool went = false;
  const auto shown = startQuitting(&went);
  EXPECT_FALSE(went);
  ASSERT_FALSE(shown.empty());
  std::string all;
  for (const auto& box : shown) all += box.text + "\n";
  EXPECT_NE(all.find("szov.dbt helyén egy mappa áll"), std::string::npos) << all;
  EXPECT_EQ(all.find("hiányzik"), std::string::npos) << all;
  EXPECT_EQ(all.find("Hiányzik"), std::string::npos) << all;
  EXPECT_EQ(apptest::notForTheClerkIn(all), "") << all;
  EXPECT_TRUE(std::filesystem::is_directory(dbt));
  std::filesystem::remove(dbt);
  writeBytes(dbt, saved);
}

}  // namespace
