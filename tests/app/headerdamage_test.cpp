// A table's header changed from outside (a field's width or decimals, the record count)
// or a value its field cannot hold (a counter, a total, a date), in the tables that hold
// the money and the numbering and in the index catalogue: never trusted over the file. At
// the start, at an open during work and in an archive to restore the damage is told with
// the restore offered, and nothing is written: every file stays byte for byte as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>

#include "app/common/counters.h"
#include "app/shell/startup.h"
#include "app/upkeep/restore.h"
#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ntx.h"
#include "platform/db/workspace.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"
#include "proclib/table/progend.h"
#include "programtest.h"
#include "damagedstart.h"
#include "fieldnames.h"
#include "headerdamages.h"
#include "toldwords.h"

namespace db = platform::db;
namespace fs = std::filesystem;
namespace shell = dorvanw::shell;
using platform::Value;

namespace {

using apptest::fileBytes;
using apptest::writeBytes;

using apptest::Damage;
using apptest::decimalsUp;
using apptest::descriptor;
using apptest::Descriptor;
using apptest::headerDamages;
using apptest::le16;
using apptest::le32;

// A value its field cannot hold, in the first record.
struct Garbage {
  const char* table;
  const char* field;
  const char* bytes;  // as wide as the field
};
const std::vector<Garbage>& garbages() {
  static const std::vector<Garbage> g = {
      {"paramet", "CUTSZLA", "      1?40"},  // the invoice counter
      {"paramet", "UTINKA", "2026?617"},     // the last charged day
      {"szlafej", "EBRUTTO", "      9?00.00"},
      {"szlafej", "ESZDAT", "2026061?"},     // the invoice's date
      {"szlatet", "TELAD", "        95O0.00"},
      {"befizet", "BOSSZ", "     9500x"},
      {"inka", "DATUM", "20261340"},
      {"atorzs", "GONDOZAS", "x"},           // a logical
      {"atorzs", "PASZBE", "    1?9500"},    // the person's paid total
      {"cnev", "DIREKT", "x"},               // the seller's direct debit mark
      {"jelszo", "AZON", "9?"},              // the user's number (99: the service user)
  };
  return g;
}
// Every damage of the header: those of the count and of a width against the record length,
// and those the record length does not show (decimals, a width moved to the next field).
std::vector<Damage> layoutDamages() {
  std::vector<Damage> damages = headerDamages();
  damages.push_back({"tizedesek", decimalsUp});
  damages.push_back({"szélesség áthelyezve a következő mezőre", apptest::widthMoved});
  return damages;
}
bool putGarbage(std::string& b, const Garbage& g) {
  const Descriptor d = descriptor(b, g.field);
  if (d.at == 0 || le32(b, 4) == 0 || std::string(g.bytes).size() != static_cast<std::size_t>(d.len)) {
    ADD_FAILURE() << g.table << "." << g.field << ": no such field of that width with a record";
    return false;
  }
  b.replace(le16(b, 8) + d.value, static_cast<std::size_t>(d.len), g.bytes);
  return true;
}

class HeaderDamage : public apptest::DamagedStartTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // A first start, then three records in each table of money and numbering, then a start
  // that builds their indexes again: the files every case is compared with.
  void SetUp() override {
    ProgramTest::SetUp();
    shell::startUp(t.path());
    shell::shutDown();
    for (const char* table : {"atorzs", "szlafej", "szlatet", "inka", "befizet", "cnev", "gir_hibk"}) {
      ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + table, "T", false, false));
      for (int i = 1; i <= 3; ++i) {
        if (std::string(table) == "cnev" && db::LASTREC() > 0) break;
        db::DBAPPEND();
        for (const auto& f : db::Workspace::current().currentArea().structure()) {
          if (f.type == 'N') db::fieldPutByName(f.name, Value(f.len - f.dec > 4 ? 9500.0 + i : double(i)));
          if (f.type == 'D') db::fieldPutByName(f.name, Value(platform::Date::fromYmd(2026, 6, i)));
          if (f.type == 'C') db::fieldPutByName(f.name, Value(std::string(static_cast<std::size_t>(std::min(f.len, 3)), char('0' + i))));
        }
      }
      db::DBCLOSEALL();
    }
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "paramet", "P", false, false));
    db::fieldPutByName("CUTSZLA", Value(140.0));
    db::fieldPutByName("UTINKA", Value(platform::Date::fromYmd(2026, 6, 3)));
    db::DBCLOSEALL();
    bool went = false;
    (void)startQuitting(&went);
    ASSERT_TRUE(went);
  }
  // The tables, memos and indexes of the data folder (the event log, which a start writes,
  // and the marks of the workstations aside), with their bytes.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(data())) {
      const std::string name = e.path().filename().string();
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || name.rfind("esemeny", 0) == 0 || (ext != ".dbf" && ext != ".dbt" && ext != ".ntx"))
        continue;
      out[name] = fileBytes(e.path().string());
    }
    return out;
  }
  static std::string texts(const std::vector<kerno::MessageBoxRequest>& shown) {
    std::string all;
    for (const auto& b : shown) all += "[" + b.title + "] " + b.text + "\n";
    return all;
  }
  // The start told the damage of the file with the restore offered, and wrote nothing: the
  // damaged file as it was (or, for one the installation fills and made anew at the
  // clerk's word, kept aside as it was), every other file as before.
  // told: the offer's text.
  void expectToldAndKept(const std::string& table, const std::map<std::string, std::string>& before,
                         const std::string& damaged, std::string* told = nullptr) {
    const std::string dbf = data() + table + ".dbf";
    bool went = false;
    const auto shown = startQuitting(&went);
    const kerno::MessageBoxRequest* offer = nullptr;
    for (const auto& box : shown)
      if (box.title == "Adatbázis ellenőrzés" && !box.buttons.empty() && box.buttons.front() == "~Visszatöltés")
        offer = &box;
    ASSERT_TRUE(offer) << texts(shown);
    if (told) *told = offer->text;
    EXPECT_EQ(offer->text.rfind(dbf + ": ", 0), 0u) << offer->text;
    EXPECT_NE(offer->text.find("Teendő: "), std::string::npos) << offer->text;
    EXPECT_EQ(apptest::englishIn(offer->text), "") << offer->text;
    EXPECT_EQ(apptest::labelledFieldNamedIn(table, offer->text), "") << offer->text;
    // A field's width is told in characters, never in the engine's notation "(10,0)".
    EXPECT_FALSE(std::regex_search(offer->text, std::regex("\\(\\d+,\\d+\\)"))) << offer->text;
    EXPECT_EQ(texts(shown).find("Rendellenes"), std::string::npos) << texts(shown);
    auto now = files();
    if (went) {
      // Made anew at the clerk's word: the damaged one kept aside, whole.
      ASSERT_TRUE(now.count(table + "_serult1.dbf")) << texts(shown);
      EXPECT_TRUE(now.at(table + "_serult1.dbf") == damaged) << "kept aside as it was";
      fs::remove(data() + table + "_serult1.dbf");
      writeBytes(dbf, before.at(table + ".dbf"));
      return;
    }
    EXPECT_TRUE(now.at(table + ".dbf") == damaged) << "nothing of it written";
    now[table + ".dbf"] = before.at(table + ".dbf");
    for (const auto& [name, bytes] : before) {
      ASSERT_TRUE(now.count(name)) << name << " gone";
      EXPECT_TRUE(now.at(name) == bytes) << name << " written";
    }
    EXPECT_EQ(now.size(), before.size());
    writeBytes(dbf, before.at(table + ".dbf"));
  }
};

// Every damage of the header at the start.
TEST_P(HeaderDamage, AtTheStart) {
  const std::string table = GetParam();
  const std::string dbf = data() + table + ".dbf";
  const auto before = files();
  std::vector<Damage> damages = layoutDamages();
  // The values the start reads through are the parameters' (the counters, the last charged
  // day) and the seller's: those of the other tables are told where they are read (below).
  for (const auto& g : garbages())
    if (table == g.table && (table == "paramet" || table == "cnev"))
      damages.push_back({g.field, [g](std::string& b) { return putGarbage(b, g); }});
  for (const Damage& d : damages) {
    std::string damaged = before.at(table + ".dbf");
    if (!d.apply(damaged)) continue;
    SCOPED_TRACE(table + ": " + d.what);
    writeBytes(dbf, damaged);
    expectToldAndKept(table, before, damaged);
  }
  bool went = false;
  (void)startQuitting(&went);
  EXPECT_TRUE(went) << "put back, the table passes";
}

// Damage met while the program runs: the open of the table refuses it (the field list and
// the count against the file), a counter that is no number gives no invoice number, and a
// value read where a task counts on it (the day lines of a charging run, the totals of a
// payment or a list, the person's logicals) stops that task; told, nothing written.
TEST_P(HeaderDamage, AtAnOpenDuringWork) {
  const std::string table = GetParam();
  const std::string dbf = data() + table + ".dbf";
  // A count lowered while the program runs too: a record appended would go over a hidden one.
  std::vector<Damage> damages = layoutDamages();
  for (const auto& g : garbages())
    if (table == g.table) damages.push_back({g.field, [g](std::string& b) { return putGarbage(b, g); }});
  for (const Damage& d : damages) {
    shell::startUp(t.path());
    const auto before = files();
    std::string damaged = before.at(table + ".dbf");
    if (!d.apply(damaged)) {
      shell::shutDown();
      continue;
    }
    SCOPED_TRACE(table + ": " + d.what);
    writeBytes(dbf, damaged);
    boxes->shown.clear();
    std::string told;
    std::optional<double> number;
    // A task of the menu opens the table itself (the start's areas closed).
    db::DBCLOSEALL();
    kerno::TaskRuns running;
    try {
      if (std::string(d.what) == "CUTSZLA" || (table == "paramet" && std::string(d.what).rfind("rekordszám", 0) == 0)) {
        number = dorvanw::SOR_ADO(2);
      } else {
        (void)kerno::NYIT(Value(0.0), table);
        // Read as the tasks that count on the values read them.
        const db::ValuesReliedOn relied;
        for (long r = 1; r <= db::LASTREC(); ++r) {
          db::DBGOTO(r);
          for (int i = 1; i <= db::FCOUNT(); ++i) (void)db::FIELDGET(i);
        }
      }
    } catch (const platform::RuntimeError& e) {
      told = kerno::failureForUser(e.error());
    } catch (const kerno::TaskEndedByOpen&) {
    } catch (const kerno::ProgramEnd&) {
    }
    db::DBCLOSEALL();
    told += texts(boxes->shown);
    EXPECT_FALSE(number) << "an invoice number given: " << *number;
    EXPECT_NE(told.find(db::existingPath(data() + table, ".dbf")), std::string::npos) << told;
    EXPECT_NE(told.find("sérült tábla"), std::string::npos) << told;
    EXPECT_EQ(apptest::englishIn(told), "") << told;
    EXPECT_EQ(apptest::labelledFieldNamedIn(table, told), "") << told;
    EXPECT_TRUE(fileBytes(dbf) == damaged) << "nothing of it written";
    shell::shutDown();
    writeBytes(dbf, before.at(table + ".dbf"));
    EXPECT_TRUE(files() == before);
  }
}

// An archive whose table is damaged so is refused whole: the data folder stays as it was.
TEST_P(HeaderDamage, InAnArchiveToRestore) {
  const std::string table = GetParam();
  shell::startUp(t.path());
  const auto before = files();
  std::vector<Damage> damages = layoutDamages();
  for (const auto& g : garbages())
    if (table == g.table) damages.push_back({g.field, [g](std::string& b) { return putGarbage(b, g); }});
  const std::string copy = t.path() + "masolat/";
  for (const Damage& d : damages) {
    std::string damaged = before.at(table + ".dbf");
    if (!d.apply(damaged)) continue;
    SCOPED_TRACE(table + ": " + d.what);
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const auto& [name, bytes] : before) writeBytes(copy + name, bytes);
    writeBytes(copy + table + ".dbf", damaged);
    const std::string archive = t.path() + "serult.zip";
    fs::remove(archive);
    ASSERT_EQ(platform::sys::runProgram("sh", {"-c", "cd '" + copy + "' && zip -q '" + archive + "' *"}), 0);
    const auto r = dorvanw::upkeep::visszatolt(archive);
    EXPECT_EQ(r.eredmeny, dorvanw::upkeep::Toltes::Hibas) << r.szoveg << " (" << r.indok << ")";
    EXPECT_NE(r.szoveg.find(table + ".dbf"), std::string::npos) << r.szoveg;
    EXPECT_EQ(apptest::englishIn(r.indok), "") << r.indok;
    EXPECT_EQ(apptest::labelledFieldNamedIn(table, r.szoveg + "\n" + r.indok), "") << r.szoveg << " (" << r.indok << ")";
    EXPECT_TRUE(files() == before) << "nothing restored";
  }
}

class IndexKeyChanged : public HeaderDamage {};

// An index file whose key is not its catalogue row's, under the row's own name (another
// program or version wrote it): its order would seek by another key than every task asks.
// At an open during work it is told as the damage of that index and built again from the
// catalogue's key; at the start the index check builds it again alike. The table stays byte
// for byte as it was.
TEST_F(IndexKeyChanged, IsToldAsTheIndexsDamageAndBuiltAgainFromTheCatalogue) {
  const std::string ntx = data() + "szlafej1.ntx";
  const std::string key = "STR(ESORSZ,10)+EPER";
  auto changeKey = [&] {
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "szlafej", "T", false, false));
    ASSERT_TRUE(db::DBCREATEINDEX(ntx, "EPER+STR(ESORSZ,10)"));
    db::DBCLOSEALL();
  };
  auto storedKey = [&] { return platform::UPPER(platform::ALLTRIM(db::NtxFile::open(ntx, false)->info().keyText)); };
  shell::startUp(t.path());
  db::DBCLOSEALL();
  const std::string table = fileBytes(data() + "szlafej.dbf");
  changeKey();
  ASSERT_NE(storedKey(), key);
  boxes->shown.clear();
  {
    kerno::TaskRuns running;
    ASSERT_TRUE(kerno::NYIT(Value(0.0), "szlafej")) << texts(boxes->shown);
    EXPECT_EQ(platform::UPPER(db::ORDKEY(1)), key);
  }
  db::DBCLOSEALL();
  const std::string told = texts(boxes->shown);
  EXPECT_NE(told.find("szlafej1.ntx: sérült index (a kulcsa EPER+STR(ESORSZ,10), de a katalógus szerint " + key + ")"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
  EXPECT_EQ(apptest::englishIn(told), "") << told;
  EXPECT_EQ(storedKey(), key);
  EXPECT_TRUE(fileBytes(data() + "szlafej.dbf") == table) << "nothing of the table written";
  // Under a quiet open that tells only its failures itself, the index built again is told
  // all the same.
  changeKey();
  boxes->shown.clear();
  {
    const kerno::QuietOpen quiet(true);
    ASSERT_TRUE(kerno::NYIT(Value(0.0), "szlafej")) << quiet.told();
  }
  db::DBCLOSEALL();
  EXPECT_NE(texts(boxes->shown).find("szlafej1.ntx: sérült index"), std::string::npos) << texts(boxes->shown);
  EXPECT_EQ(storedKey(), key);
  shell::shutDown();

  changeKey();
  bool went = false;
  (void)startQuitting(&went);
  EXPECT_TRUE(went);
  EXPECT_EQ(storedKey(), key);
  EXPECT_TRUE(fileBytes(data() + "szlafej.dbf") == table);
}

// The catalogue's key of an index changed under the index's own name (a byte of the
// catalogue, another program's write): an open would build the index on it, as would the
// index check at the start, and every task would seek and walk that order by another key,
// untold. At an open during work and at the start it is the catalogue's damage, told with the
// restore: no index is built on it, and every file stays as it was.
TEST_F(IndexKeyChanged, ACatalogueKeyChangedUnderItsIndexNameIsToldAndNoIndexBuiltOnIt) {
  const std::string catalogue = data() + "ntx.dbf";
  std::string damaged = fileBytes(catalogue);
  const Descriptor table = descriptor(damaged, "DBF"), index = descriptor(damaged, "NTX"), key = descriptor(damaged, "KULCS");
  ASSERT_GT(key.at, 0u);
  const std::size_t header = le16(damaged, 8), length = le16(damaged, 10);
  bool changed = false;
  for (std::size_t at = header; at + length <= damaged.size() && !changed; at += length)
    if (damaged.compare(at + table.value, 8, "SZLAFEJ ") == 0 && damaged.compare(at + index.value, 8, "SZLAFEJ1") == 0) {
      std::string swapped = "EPER+STR(ESORSZ,10)";
      swapped.resize(static_cast<std::size_t>(key.len), ' ');
      damaged.replace(at + key.value, swapped.size(), swapped);
      changed = true;
    }
  ASSERT_TRUE(changed);
  const auto named = [&](const std::string& told) {
    EXPECT_NE(told.find(catalogue + ": sérült tábla: "), std::string::npos) << told;
    EXPECT_NE(told.find("SZLAFEJ1"), std::string::npos) << told;
    EXPECT_NE(told.find("EPER+STR(ESORSZ,10)"), std::string::npos) << told;
    EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
    EXPECT_EQ(apptest::englishIn(told), "") << told;
  };
  const auto before = files();

  // Changed while the program runs: the task's open.
  shell::startUp(t.path());
  db::DBCLOSEALL();
  writeBytes(catalogue, damaged);
  boxes->shown.clear();
  {
    kerno::TaskRuns running;
    try {
      EXPECT_FALSE(kerno::NYIT(Value(0.0), "szlafej"));
    } catch (const kerno::TaskEndedByOpen&) {
    }
  }
  db::DBCLOSEALL();
  const std::string told = texts(boxes->shown);
  named(told);
  EXPECT_EQ(told.find("Index javítása"), std::string::npos) << told;
  auto now = files();
  EXPECT_TRUE(now.at("ntx.dbf") == damaged) << "nothing of it written";
  now["ntx.dbf"] = before.at("ntx.dbf");
  EXPECT_TRUE(now == before) << "an index built on the changed key";
  shell::shutDown();

  // At the start.
  std::string offered;
  expectToldAndKept("ntx", before, damaged, &offered);
  named(offered);
  bool went = false;
  (void)startQuitting(&went);
  EXPECT_TRUE(went) << "put back, the catalogue passes";
}

class KeyOverDamage : public HeaderDamage {};

// An index the start builds again (its file gone) over a key whose value is no number: told
// as the table's damage with the restore offered, and nothing built from its leading digits
// (an invoice number 1 for "1?0"); the table stays as it was, no index made from it.
TEST_F(KeyOverDamage, AnIndexTheStartBuildsOverAValueThatIsNoneIsToldWithTheRestore) {
  const std::string dbf = data() + "szlafej.dbf", ntx = data() + "szlafej1.ntx";
  std::string damaged = fileBytes(dbf);
  ASSERT_TRUE(putGarbage(damaged, {"szlafej", "ESORSZ", "       1?0"}));
  writeBytes(dbf, damaged);
  fs::remove(ntx);
  bool went = false;
  const auto shown = startQuitting(&went);
  EXPECT_FALSE(went);
  const kerno::MessageBoxRequest* offer = nullptr;
  for (const auto& box : shown)
    if (box.title == "Adatbázis ellenőrzés" && !box.buttons.empty() && box.buttons.front() == "~Visszatöltés") offer = &box;
  ASSERT_TRUE(offer) << texts(shown);
  EXPECT_EQ(offer->text.rfind(dbf + ": sérült tábla: egyik rekordjában a számla sorszáma helyén", 0), 0u) << offer->text;
  EXPECT_NE(offer->text.find("Teendő: "), std::string::npos) << offer->text;
  EXPECT_EQ(texts(shown).find("Rendellenes"), std::string::npos) << texts(shown);
  EXPECT_TRUE(fileBytes(dbf) == damaged) << "nothing of it written";
  EXPECT_FALSE(fs::exists(ntx)) << "an index built from the damaged value";
}

INSTANTIATE_TEST_SUITE_P(MoneyAndNumbering, HeaderDamage,
                         ::testing::Values("paramet", "szlafej", "szlatet", "atorzs", "inka", "befizet", "jelszo", "cnev",
                                           "ntx", "kodtar", "gir_hibk"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
