#include "app/datadict/upgradesteps.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/datadict/installrows.h"
#include "app/letters/lettertexts.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "proclib/table/reclock.h"
#include "proclib/table/wrkfile.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/ntxell.h"
#include "proclib/table/nyit.h"

namespace dorvanw::datadict {

namespace db = platform::db;
using platform::Value;

namespace {

using Puts = std::vector<std::pair<std::string, Value>>;
struct Row {
  std::string key;
  Puts puts;
};

bool pending(const char* code) {
  const Value noted = platform::pub<Value>("pub_spec");
  if (!noted.isArray()) return false;
  for (const Value& v : noted.items()) {
    if (v.isText() && v.text() == code) return true;
  }
  return false;
}

bool editionRoro() { return platform::pub<Value>("p_valtozat").textOr() == "RORO "; }

void put(const Puts& puts) {
  for (const auto& [field, value] : puts) db::fieldPutByName(field, value);
}

// Opens a table exclusively with its catalogue indexes, the first controlling. False when
// an index file is missing (the table opener has said so and closed every area): the
// step then leaves that table alone rather than write without its indexes.
bool openExclusive(const std::string& table) { return kerno::NYIT(Value(0), table, true); }

std::string menuTable() { return platform::pub<std::string>("pub_menu"); }

// Each row is appended when its key is not found on the controlling index; a row that is
// there is left alone. The seek compares only the characters of the key.
// A record with every field empty is one an earlier run of the step appended and could not
// fill (a kill, or a full disk at its fields or memo): none of these tables has such a
// record of its own. Taken back before the rows are added again: cut off at the table's
// end, which the step has alone, otherwise marked deleted.
void dropUnfilledRecords() {
  auto& area = db::Workspace::current().currentArea();
  for (long r = db::LASTREC(); r >= 1; --r) {
    db::DBGOTO(r);
    if (db::DELETED()) continue;
    bool blank = true;
    for (int i = 1; i <= db::FCOUNT() && blank; ++i) blank = platform::isEmptyValue(db::FIELDGET(i));
    if (!blank) continue;
    if (r != db::LASTREC() || !area.truncateFrom(r)) db::DBDELETE();
  }
  db::DBCOMMIT();
}

void addRows(const std::string& table, const std::vector<Row>& rows) {
  if (!openExclusive(table)) return;
  dropUnfilledRecords();
  for (const Row& r : rows) {
    if (db::DBSEEK(Value(r.key), false)) continue;
    kerno::ADD_REC();
    put(r.puts);
    db::DBUNLOCK();
  }
  db::DBCLOSEALL();
}

// Each row found by its key gets the fields given; a key not found changes nothing.
void changeRows(const std::string& table, const std::vector<Row>& rows) {
  if (!openExclusive(table)) return;
  for (const Row& r : rows) {
    if (!db::DBSEEK(Value(r.key), false)) continue;
    put(r.puts);
    db::DBCOMMIT();
  }
  db::DBCLOSEALL();
}

Row article(const char* code, const char* name, const char* unit, const char* vat) {
  return {code, {{"CIKKSZ", Value(code)}, {"CISZOV1", Value(name)}, {"CMBJEL", Value(unit)}, {"CAFASZ", Value(vat)}}};
}

// System constants are looked up by their number as three right-aligned characters.
std::string constantKey(int n) {
  std::string s = std::to_string(n);
  return std::string(3 - s.size(), ' ') + s;
}

Row constant(int n, const char* caption, const char* value, const char* name, const char* type, int len, int dec,
             const std::string& help) {
  return {constantKey(n),
          {{"ASORSZ", Value(n)},
           {"AMEGN", Value(caption)},
           {"AERT", Value(value)},
           {"ANEV", Value(name)},
           {"ATIP", Value(type)},
           {"AKAR", Value(len)},
           {"ATIZ", Value(dec)},
           {"AHELP", Value::memo(help)}}};
}

// A main-menu row: caption, call text, status text; nullptr leaves a field out.
Row menuRow(const char* azon, const char* caption, const char* prc = nullptr, const char* message = nullptr) {
  Row r{azon, {{"AZON", Value(azon)}}};
  if (caption) r.puts.push_back({"SZOVEG", Value(caption)});
  if (prc) r.puts.push_back({"PRC", Value(prc)});
  if (message) r.puts.push_back({"MESSAGE", Value(message)});
  return r;
}

Row menuChange(const char* azon, const char* field, const char* value) { return {azon, {{field, Value(value)}}}; }

// The index catalogue, opened directly and exclusively in its own directory with its own
// index (DBF+NTX) as the only order; rows are sought by the table name padded to eight
// characters, followed by the index name for one row.
class Catalogue {
 public:
  Catalogue() {
    const std::string ntxut = platform::pub<std::string>("pub_ntxut");
    path_ = ntxut + platform::path::foldCase(platform::pub<std::string>("pub_ntx"));
    db::DBSELECTAREA(0);
    const bool haveIndex = platform::sys::FILE(path_ + ".ntx");
    kerno::INXNYIT(path_, haveIndex ? path_ : std::string(), true, std::string("ntx"));
    if (!haveIndex) kerno::INDEXGEN("DBF+NTX", path_);
  }
  ~Catalogue() { db::DBCLOSEALL(); }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  static std::string tableKey(const std::string& table) { return table + std::string(8 - table.size(), ' '); }
  bool hasTable(const std::string& table) { return db::DBSEEK(Value(tableKey(table)), false); }
  bool hasRow(const std::string& table, const std::string& index) {
    return db::DBSEEK(Value(tableKey(table) + index), false);
  }
  void add(const std::string& table, const std::string& index, const std::string& key) {
    kerno::ADD_REC();
    db::fieldPutByName("DBF", Value(table));
    db::fieldPutByName("NTX", Value(index));
    db::fieldPutByName("KULCS", Value(key));
    db::DBUNLOCK();
  }
  // Adds the rows of a table when the catalogue has none for it.
  void addTable(const std::string& table, const std::vector<std::pair<std::string, std::string>>& rows) {
    if (hasTable(table)) return;
    for (const auto& [index, key] : rows) add(table, index, key);
  }
  void setKey(const std::string& table, const std::string& index, const std::string& key) {
    if (!hasRow(table, index)) return;
    db::fieldPutByName("KULCS", Value(key));
    db::DBCOMMIT();
  }

 private:
  std::string path_;
};

void rebuildIndexes(bool all = false) {
  db::DBCLOSEALL();
  if (all) {
    kerno::NTXELL(true);
  } else {
    kerno::NTXELL();
  }
}

void seedWhenEmpty(const std::string& table, const std::vector<Puts>& rows) {
  if (!openExclusive(table)) return;
  db::DBGOTOP();
  if (db::DBEOF()) {
    for (const Puts& p : rows) {
      kerno::ADD_REC();
      put(p);
      db::DBUNLOCK();
    }
  }
  db::DBCLOSEALL();
}

// The letters' places on the page, in one write of the settings file.
void setLetterPositions(std::initializer_list<const char*> sections, bool onlyMissing = false) {
  platform::sys::IniFile ini;
  const std::string file = platform::pub<std::string>("inifi");
  ini.load(file);
  bool changed = false;
  for (const char* section : sections) {
    if (onlyMissing && (ini.get(section, "xpos") || ini.get(section, "ypos"))) continue;
    ini.set(section, "xpos", "1240");
    ini.set(section, "ypos", "2400");
    changed = true;
  }
  if (changed) ini.save();
}

// The four rows of a letter; the area's locks (a file lock of the filler) stay, and the
// caller's close commits them with whatever else it added.
void appendLetter(const char* opening, const char* closing) {
  const Puts rows[] = {{{"MEMSZOV", Value::memo(opening)}},
                       {{"MEMSZOV", Value::memo(closing)}},
                       {{"ADAT", Value(letters::kStandInSigner)}},
                       {{"ADAT", Value(letters::kStandInPosition)}}};
  for (const Puts& p : rows) {
    kerno::ADD_REC(std::nullopt, true);
    put(p);
  }
}

// Walks a table in record order (no controlling index, so changing a key field cannot
// disturb the walk) and applies fn to every record.
template <class Fn>
void walkRecords(const std::string& table, Fn fn, kerno::CSIKBOX* progress = nullptr,
                 const std::string& title = {}) {
  if (!openExclusive(table)) return;
  db::DBSETORDER(0);
  if (progress != nullptr) progress->indul(db::LASTREC(), title);
  long walked = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    fn();
    db::DBCOMMIT();
    if (progress != nullptr) progress->halad(++walked);
  }
  db::DBCLOSEALL();
}

const char* const kReminderOpening =
    "Ezúton tájékoztatom Önt arról, hogy az alábbiakban részletezett keltezésű, számú, esedékességű és "
    "végösszegű számláinkat mindezidáig nem egyenlítette ki:";
const char* const kReminderClosing =
    "Kérjük, hogy a fenti összegeket a levél kézhezvételétől számított 30 napon belül szíveskedjen "
    "kiegyenlíteni, ellenkező esetben követelésünket bírósági úton érvényesítjük. Amennyiben a befizetés "
    "időközben megtörtént, levelünket kérjük tekintse tárgytalannak.";
const char* const kBalanceOpening = "A fenti időszakról közöljük nyilvántartásunk szerinti pénzügyi egyenlegét:";
const char* const kBalanceClosing =
    "Amennyiben az egyenleg tartozást mutat, kérjük annak mielőbbi rendezését. Ha az egyenleg eltér az Ön "
    "nyilvántartásától, kérjük, a befizetéseket igazoló bizonylatokkal keresse fel irodánkat egyeztetés "
    "céljából.";

const char* const kSzlatet2Key = "str(tsorsz,10)+teper+str(tafasor,2)+str(TETSORSZ,3)";

// The system constants the steps add, each as its step first adds it, and the changes a
// later step makes to one of them: one source for the steps and for a new directory's start.
Row deliveryFeeConstant() {
  return constant(51, "Ebédszállítás díja", "90", "F_ESZAL", "N", 4, 0, "Szociális ellátottak ebédszállítási dija");
}

Row deliveryBaseChange() {
  return {constantKey(51),
          {{"AMEGN", Value("Ebédszállítási árak alap kódja")},
           {"AERT", Value("1")},
           {"ATIP", Value("C")},
           {"AKAR", Value(1)},
           {"ATIZ", Value(0)},
           {"AHELP", Value::memo("Ebédszállítási árak teljes értékü kódja. (pl:  1. teljes  90 ft és   "
                                 "2. 50%-os 45 ft -- akkor itt az 1-ests kell megadni)")}}};
}

Row careBaseConstant() {
  return constant(52, "Gondozási díj órabér alap kodja", "1", "F_GON", "N", 1, 0,
                  "Szociális gondozás órabérének teljes értékü kódja. (pl:  1. teljes  330 ft/óra és   2. 50%-os "
                  "165 ft/óra -- akkor itt az 1-ests kell megadni)");
}

// Constant 53 carries the name "F_GON" as constant 52 does.
Row everyDayGroupsConstant() {
  return constant(53, "Minden napra fözős csoportok kódjai", "", "F_GON", "C", 30, 0,
                  "Sorolja fel azon étkezőcsoportok kódjait akik a normál naptárhoz képest minden nap kapnak "
                  "étkezést  (pl:  036,037,038 )  Figyelem! a felsorolásban a kódok kőzé feltétlenül tegyen egy "
                  "elválasztó vesszőt");
}

Row transportCostConstant() {
  return constant(55, "Szállítási költség", "10", "F_SKISZALL", "N", 4, 0,
                  "Sima ebéd kiszállítási díj (benzin költség) 10.- Ft");
}

Row partnersLeftOutConstant() {
  return constant(60, "Számlázásaból kihagyandó partnerek", "", "F_KISKOD", "C", 30, 0,
                  "Számlázásaból kihagyandó partnerek (számla címzettek)\r\nSorolja fel vesszővel elválasztva "
                  "azoknak a számla cimzetteknek a kódját, akinek nem akar számlát készíteni (pl: "
                  "00011,00012,00013)");
}

Row partnersLeftOutWidthChange() { return {constantKey(60), {{"AKAR", Value(130)}}}; }

Row roundingConstant() {
  return constant(70, "Számla összeg kerekitést kér?", "N", "F_KER", "C", 1, 0,
                  "Kéri-e a számla végösszegének kerekitését 5 ill. 10 forintra ");
}

// Every constant of the steps as the last of them leaves it.
std::vector<Row> constantsAsTheStepsLeaveThem() {
  std::vector<Row> rows{deliveryFeeConstant(),   careBaseConstant(),        everyDayGroupsConstant(),
                        transportCostConstant(), partnersLeftOutConstant(), roundingConstant()};
  for (const Row& change : {deliveryBaseChange(), partnersLeftOutWidthChange()}) {
    for (Row& r : rows) {
      if (r.key != change.key) continue;
      for (const auto& [field, value] : change.puts) {
        auto at = std::find_if(r.puts.begin(), r.puts.end(), [&](const auto& p) { return p.first == field; });
        if (at != r.puts.end()) at->second = value;
        else r.puts.push_back({field, value});
      }
    }
  }
  return rows;
}

void stepV04() {
  addRows("cikk", {article("0005", "Ebédszállítás", "alkalom", "F"), article("0006", "Gondozási díj", "óra", "8")});
  addRows("fixmem", {deliveryFeeConstant()});
  addRows(menuTable(), {menuRow("4I", "-"), menuRow("4J", "~Szociális gondozás órabérei", "kodjav(2)",
                                                    "Szociális gondozás órabérei")});
  {
    Catalogue c;
    c.addTable("SZOCGOND", {{"SZOCGON1", "SEKUL"}, {"SZOCGON2", "SESZOV"}});
    c.addTable("KORREK", {{"KORREK1", "AZON"}});
  }
  rebuildIndexes();
  seedWhenEmpty("szocgond", {{{"SEKUL", Value("0")}, {"SESZOV", Value("nem gondozott")}, {"ORABER", Value(0)}}});
}

void stepV05() {
  addRows("cikk", {article("0007", "Gondozási díj kedvezménye", "óra", "8")});
  addRows("fixmem", {careBaseConstant()});
  {
    Catalogue c;
    c.addTable("RORO", {{"RORO1", "IG_KOD+Dtoc(DATUM)"}});
  }
  rebuildIndexes();
}

void stepV06() { addRows("fixmem", {everyDayGroupsConstant()}); }

// The delivery price code of a person of the edition "RORO " who has social catering,
// from the fee type; "0" for everyone else.
std::string deliveryCode(bool roro) {
  if (!roro || !db::fieldGetByName("SZOCETK").logicalOr(false)) return "0";
  const std::string t = db::fieldGetByName("TKOD").textOr();
  if (t == "1") return "1";
  if (t == "2") return "3";
  if (t == "3") return "5";
  if (t == "4") return "2";
  if (t == "5") return "4";
  return "0";
}

void stepV07() {
  changeRows("fixmem", {deliveryBaseChange()});
  addRows(menuTable(), {menuRow("4K", "~Ebédszállítási árak", "kodjav(4)", "Ebédszállítási árak")});
  // The item "16" moves with its sub-items to "18", so that the monthly corrections ("16")
  // and a separator ("17") take its place. Each seek finds the first row whose code begins
  // with the code sought.
  if (!openExclusive(menuTable())) return;
  const char* const moves[][2] = {{"16", "18"},   {"161", "181"}, {"162", "182"},
                                  {"163", "183"}, {"164", "184"}, {"165", "185"}};
  for (const auto& m : moves) {
    if (db::DBSEEK(Value(m[0]), false)) {
      db::fieldPutByName("AZON", Value(m[1]));
      db::DBCOMMIT();
    }
  }
  db::DBCLOSEALL();
  addRows(menuTable(), {menuRow("17", "-"), menuRow("16", "~Korrekció", "korigal()", "Korrekció")});
  {
    Catalogue c;
    c.addTable("KISZALL", {{"KISZALL1", "SEKUL"}, {"KISZALL2", "SESZOV"}});
    c.addTable("KORREK", {{"KORREK1", "AZON"}});
    c.setKey("SZLATET", "SZLATET2", kSzlatet2Key);
  }
  rebuildIndexes(true);
  auto seed = [](const char* code, const char* text, int price) {
    return Puts{{"SEKUL", Value(code)}, {"SESZOV", Value(text)}, {"AR", Value(price)}};
  };
  seedWhenEmpty("kiszall", {seed("0", "nem kér kiszállítást", 0), seed("1", "Teljesárú", 90),
                            seed("2", "25%-ot kell téríteni", 25), seed("3", "50%-ot kell téríteni", 45),
                            seed("4", "75%-ot kell téríteni", 70), seed("5", "Térítés mentes", 0)});
  const bool roro = editionRoro();
  if (!openExclusive("atorzs")) return;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    db::fieldPutByName("KISZALL", Value(deliveryCode(roro)));
    db::DBCOMMIT();
  }
  db::DBCLOSEALL();
  addRows("cikk", {article("0008", "Ebédszállítás kedvezménye", "alkalom", "F")});
}

void stepV08() { changeRows(menuTable(), {menuChange("4J", "SZOVEG", "Szociális ~gondozás óra/napi díj")}); }

void stepV09() {
  addRows("cikk", {article("0009", "Szállítási költség", "alkal", "F")});
  addRows("fixmem", {transportCostConstant(), partnersLeftOutConstant()});
  {
    Catalogue c;
    if (!c.hasRow("SZLAFEJ", "SZLAFEJ6")) c.add("SZLAFEJ", "SZLAFEJ6", "EKAZON+Eper+STR(ESZLASZ,10)");
    c.setKey("SZLATET", "SZLATET1", "STR(TSORSZ,10)+TEPER+STR(TETSORSZ,3)");
    c.setKey("SZLATET", "SZLATET2", kSzlatet2Key);
  }
  db::DBCLOSEALL();
  const std::string ut = platform::pub<std::string>("pub_ut");
  kerno::FILTOR("ntx.ntx", platform::pub<std::string>("pub_ntxut"));
  kerno::FILTOR("szlafej*.ntx", ut);
  kerno::FILTOR("szlatet*.ntx", ut);
  rebuildIndexes();
}

void stepV10() {
  if (!openExclusive("szov")) return;
  db::DBZAP();
  appendLetter(kReminderOpening, kReminderClosing);
  db::DBCLOSEALL();
  setLetterPositions({"LEVEL"});
  addRows(menuTable(),
          {menuRow("238", "-"), menuRow("239", "Felszólító ~levél", "liskinem(.t.)", "Felszólító levél"),
           menuRow("23A", "Felszólító levél ~beállításai", "felszob()", "Felszólító levél beállításai"),
           menuRow("257", "-"),
           menuRow("258", "ÁFA kimutatás a 0 forintos számlákról", "lis_afa(2)",
                   "ÁFA kimutatás a 0 forintos számlákról"),
           menuRow("259", "ÁFA kimutatás a késedelmes számlákról", "lis_afa(3)",
                   "ÁFA kimutatás a késedelmes számlákról"),
           menuRow("25A", "ÁFA kimutatás a késve de befizetett számlákról", "lis_afa(4)",
                   "ÁFA kimutatás a késve de befizetett számlákról")});
}

void stepV11() {
  changeRows(menuTable(), {menuChange("64", "PRC", "e_indhiv(.t.)"), menuChange("66", "PRC", "e_menthiv()"),
                           menuChange("67", "PRC", "e_tolthiv(.t.)")});
}

void stepV12() {
  changeRows("fixmem", {partnersLeftOutWidthChange()});
  addRows("fixmem", {roundingConstant()});
  addRows("cikk", {article("0010", "Számla végösszeg kerekítés", "érték", "8")});
}

void stepV13() {
  if (!openExclusive("szov")) return;
  appendLetter(kBalanceOpening, kBalanceClosing);
  db::DBCLOSEALL();
  setLetterPositions({"EGYEN"});
  changeRows(menuTable(), {menuChange("23A", "PRC", "felszob('FEL')")});
  addRows(menuTable(), {menuRow("23B", "Egyenleg közlő levél", "egyklev()"),
                        menuRow("23C", "Egyenlegközlő levél ~beállításai", "felszob('EGY')")});
}

void stepV16() {
  addRows(menuTable(), {menuRow("25B", "-"), menuRow("25C", "Havi számlák könyvelése", "lis_afa2()")});
}

void stepV17() {
  if (!editionRoro()) return;
  const char* const tables[][2] = {{"inka", "IG_KOD"}, {"igtorzs", "KOD"}, {"befizet", "BPART"}, {"szlafej", "EKAZON"}};
  kerno::CSIKBOX progress;
  progress.create();
  int n = 0;
  for (const auto& t : tables) {
    const std::string field = t[1];
    ++n;
    walkRecords(
        t[0],
        [&field] {
          if (db::fieldGetByName(field).textOr() == "01277") db::fieldPutByName(field, Value("01505"));
        },
        &progress, "Adat javitás " + std::to_string(n) + " / 4   %");
  }
  progress.bezar();
}

void stepV18() {
  walkRecords("archivt", [] { db::fieldPutByName("TIPUS", Value("ETKEZES")); });
  walkRecords("atorzs", [] {
    db::fieldPutByName("BIZKE", Value(1));
    db::fieldPutByName("BIZEBED", Value(1));
  });
  walkRecords("roro", [] { db::fieldPutByName("BIZKE", Value(1)); });
  addRows("cikk", {article("0011", "Étkezés bizottsági kedv.", "alkal", "F"),
                   article("0012", "Ebédszállítás biz.kedv.", "alkal", "F"),
                   article("0013", "Gondozási díj biz.kedv.", "óra", "8")});
  db::DBCLOSEALL();
  {
    Catalogue c;
    if (c.hasTable("ARCHIVT")) {
      db::fieldPutByName("KULCS", Value("KOD+TIPUS+DTOC(ERV_TOL)"));
      db::DBCOMMIT();
    }
  }
  rebuildIndexes();
}

void stepV19() {
  db::DBCLOSEALL();
  {
    Catalogue c;
    c.addTable("CNEV", {{"", ""}});
    c.addTable("CNEVELOD", {{"", ""}});
  }
  rebuildIndexes();
}

void stepV20() {
  changeRows(menuTable(), {menuChange("51", "PRC", "nyomtathiv(.t.)"), menuChange("52", "PRC", "grahiv(.t.)"),
                           menuChange("54", "ENABLED", ".F."), menuChange("56", "ENABLED", ".F.")});
}

}  // namespace

void seedLetterTexts() {
  // Looked at by every start, filled by the first.
  if (!openEmptyToFill("szov")) return;
  appendLetter(kReminderOpening, kReminderClosing);
  appendLetter(kBalanceOpening, kBalanceClosing);
  db::DBUNLOCK();
  db::DBCLOSEALL();
  setLetterPositions({"LEVEL", "EGYEN"}, true);
}

void seedStepConstants() {
  const std::vector<Row> rows = constantsAsTheStepsLeaveThem();
  const int previous = db::SELECT();
  if (!kerno::NYIT(Value(0), "fixmem")) return db::DBSELECTAREA(previous), void();
  auto missing = [&rows] {
    std::vector<const Row*> out;
    for (const Row& r : rows)
      if (!db::DBSEEK(Value(r.key), false)) out.push_back(&r);
    return out;
  };
  // Looked at without a lock first, so that a start on data that has them never waits;
  // looked at again under the lock they are added with. A lock not had leaves them to the
  // next start, and so does a power cut before the rows reach the disk: they are not
  // waited for, since the next start looks for every one.
  if (!missing().empty() && kerno::FIL_LOCK(50)) {
    for (const Row* r : missing()) {
      kerno::ADD_REC(std::nullopt, true);
      put(r->puts);
    }
  }
  db::DBUNLOCK();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

int SPECTEV() {
  struct Step {
    const char* code;
    void (*run)();
  };
  static const Step steps[] = {{"V04", stepV04}, {"V05", stepV05}, {"V06", stepV06}, {"V07", stepV07},
                               {"V08", stepV08}, {"V09", stepV09}, {"V10", stepV10}, {"V11", stepV11},
                               {"V12", stepV12}, {"V13", stepV13}, {"V16", stepV16}, {"V17", stepV17},
                               {"V18", stepV18}, {"V19", stepV19}, {"V20", stepV20}};
  for (const Step& s : steps) {
    if (!pending(s.code)) continue;
    s.run();
    db::DBCLOSEALL();
  }
  return 0;
}

}  // namespace dorvanw::datadict
