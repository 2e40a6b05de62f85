// The charging run at size: 10,000 persons with a month of daily orders (two menus, two fee
// types, bank payers with accounts, vouchers, care hours, corrections, lunch delivery with
// committee discounts, discounts shown on invoices) are charged as the menu task charges
// them, journal included, and timed against one sequential read of every table the run
// reads, made in the same process just before, and against a plain SQLite program doing
// the same work on the same records (the baseline; see LiteRun).
// It prints the bytes each side sent to the disk, and a physical reference: the read plus one
// sequential write of what the run left in its tables and wrote to its journal, synced (the
// fastest of three such writes: see bestSequentialWrite).
// Targets: the run takes at most twice that reference, and at most a fifth of the SQLite
// program's time.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/charging/chargerun.h"
#include "app/common/textlistshow.h"
#include "app/journal/journalfile.h"
#include "appdata.h"
#include "benchutil.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "platform/sys/heldfolder.h"
#include "proclib/table/nyit.h"
#include "proclib/textlist/document.h"

namespace {

namespace db = platform::db;
using apptest::Row;
using apptest::ymd;
using bench::Clock;
using bench::seconds;
using platform::Value;

// DORVAN_CHARGING_PERSONS may ask for fewer, to look at where the time goes.
const int kPersons = std::getenv("DORVAN_CHARGING_PERSONS") ? std::atoi(std::getenv("DORVAN_CHARGING_PERSONS")) : 10000;

// The settings and code tables of the run, then the persons and their month in bulk.
void fill(apptest::DataDir& d) {
  platform::setPub("pub_kedvkell", Value(true));
  platform::setPub("pub_szlaw", Value(false));
  platform::setPub("pub_tkod", Value("1"));
  platform::setPub("p_valtozat", Value(" "));
  platform::setPub("pub_bank", Value("OTP "));
  platform::setPub("ctargyev", Value("2024"));
  platform::setPub("pub_graflist", Value(false));
  for (const char* code : {"1", "2", "3", "4"}) d.paymentMode(code, std::string("Mód ") + code, 0);
  d.param({{"CUTSZLA", Value(0)}, {"UTINKA", Value(ymd(2024, 2, 29))}, {"TVZAR", Value(ymd(2024, 2, 29))}});
  d.constant(50, "150");
  d.constant(70, "I");
  apptest::DataDir::Bulk bulk(d);
  d.vatRate("F", 1, "27%", "27 %", 27);
  d.feeType("1", "Teljes árú");
  d.feeType("3", "Kedvezményes");
  for (const char* menu : {"0001", "0002"}) {
    d.menu(menu, std::string("Menü ") + menu);
    d.rate(menu, "1", 600, ymd(2000, 1, 1));
    d.rate(menu, "3", 300, ymd(2000, 1, 1));
  }
  d.delivery("1", "Alap", 120);
  d.delivery("2", "Kedvezményes", 90);
  for (int g = 1; g <= 20; ++g) d.group(platform::STRZERO(g, 3), "Csoport " + std::to_string(g));
  for (int i = 1; i <= kPersons; ++i) {
    const std::string code = platform::STRZERO(i, 5);
    const std::string mode = std::to_string(1 + i % 4);
    const bool care = i % 10 == 0;
    d.addressee(code, "Címzett " + code, "7600  ", "Pécs", "Fő utca " + std::to_string(i % 200) + ".");
    d.person(code, "Személy " + code, platform::STRZERO(1 + i % 20, 3),
             {{"FKOD", Value(mode)},
              {"SKOD", Value(code)},
              {"INKASZ", Value(mode == "2" ? "11773016-" + code : std::string())},
              {"INKAKOD", Value("PAYER" + code + "XXXXXXXXXXXXXX")},
              {"KISZALL", Value(i % 4 == 0 ? "2" : "0")},
              {"BIZEBED", Value(i % 8 == 0 ? 3 : 0)},
              {"GONDOZAS", Value(care)}});
    // One order a day, the menu alternating; every third person pays the reduced fee, and
    // half of those a committee-reduced one below it.
    const std::string feeType = i % 3 == 0 ? "3" : "1";
    const double fee = i % 3 != 0 ? 600 : i % 2 == 0 ? 300 : 250;
    for (int day = 1; day <= 31; ++day)
      d.add("inka", {{{"IG_KOD", Value(code)},
                      {"DATUM", Value(ymd(2024, 3, day))},
                      {"MENU_K", Value(day % 2 ? "0001" : "0002")},
                      {"TMOD", Value(feeType)},
                      {"TADAG", Value(fee)},
                      {"STADAG", Value(0)},
                      {"UTALT", Value(" ")},
                      {"ZARVA", Value(" ")}}});
    if (i % 5 == 0) d.voucher(code, "202403", 2000);
    if (care) d.careRow(code, ymd(2024, 3, 1), "1", 12, 3600);
    if (i % 7 == 0) d.correction(code, 2024, 2, i % 2 ? 450 : -450, "0001", "Februári korrekció");
  }
}

// The processor time of this process so far (user and system): on a shared machine the
// run's own work shows here even while other processes make the wall-clock figures wander.
double cpuSeconds(bool systemOnly = false) {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return systemOnly ? sec(u.ru_stime) : sec(u.ru_utime) + sec(u.ru_stime);
}

// The tables the run reads, each walked once in record order, every field of every record.
double sequentialRead() {
  static const char* const tables[] = {"atorzs", "inka",   "utalvany", "roro", "korrek", "ment_ink", "storno",
                                       "szamla", "menu",   "kiszall",  "archivt", "teritft", "terites", "cikk",
                                       "afa",    "igenylo", "fixmem",  "fizmod", "elutasit", "cnev",   "paramet"};
  const auto t0 = Clock::now();
  double sum = 0;
  for (const char* t : tables) {
    kerno::NYIT(Value(0), t, false, std::string("READ"), true);
    db::DBSETORDER(0);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
      for (int f = 1; f <= db::FCOUNT(); ++f) {
        const Value v = db::FIELDGET(f);
        sum += v.isNumber() ? v.num() : v.isText() ? static_cast<double>(v.text().size()) : 1;
      }
    db::DBCLOSEAREA();
  }
  benchmark::DoNotOptimize(sum);
  return seconds(t0, Clock::now());
}

// The files under a folder with their size and change time, to tell which ones a run wrote.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> filesUnder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() != ".sqlite") out[e.path().string()] = {e.file_size(), e.last_write_time()};
  return out;
}

// The physical side of the reference: one sequential write of as many bytes as the run left
// in the files it wrote (each such file's size: the run's changes lie all over the tables it
// settles, and its appends and journal are new), each written as a file of its own in
// megabyte writes in the same folder, then every one synced once, and the journal's file
// once more (its lines before the tables' writes, the closing line after them): what one unit
// over the whole run needs at least. Returns the seconds; bytes gets what it wrote.
double sequentialWrite(const std::vector<std::uintmax_t>& sizes, const std::string& folder, double& bytes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(folder) / "physref";
  fs::create_directories(dir);
  std::vector<char> block(1 << 20, 'x');
  std::vector<int> fds;
  bytes = 0;
  const auto t0 = Clock::now();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int fd = ::open((dir / std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("physref open");
    for (std::uintmax_t left = sizes[i]; left > 0;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
      const ssize_t w = ::write(fd, block.data(), n);
      if (w <= 0) throw std::runtime_error("physref write");
      left -= static_cast<std::uintmax_t>(w);
      bytes += static_cast<double>(w);
    }
    fds.push_back(fd);
  }
  for (int fd : fds) ::fdatasync(fd);
  if (!fds.empty()) ::fdatasync(fds.front());  // the journal's closing line
  const double took = seconds(t0, Clock::now());
  for (int fd : fds) ::close(fd);
  fs::remove_all(dir);
  return took;
}

// The same write made a few times over, the fastest kept. On this kind of disk one write of
// a few hundred megabytes now and then takes two or three times as long as the ones beside it
// (a stall of the disk's host, not of this process), while the run it is set against moves by
// a tenth; a single write made the run's ratio to the reference wander more than the run did.
// Each repeat writes, syncs and removes the same files, so the fastest is what that write
// costs on this disk. spread gets the slowest over the fastest.
double bestSequentialWrite(const std::vector<std::uintmax_t>& sizes, const std::string& folder, double& bytes,
                           double& spread) {
  constexpr int kRepeats = 3;
  double best = 0, worst = 0;
  for (int i = 0; i < kRepeats; ++i) {
    const double took = sequentialWrite(sizes, folder, bytes);
    best = i == 0 ? took : std::min(best, took);
    worst = std::max(worst, took);
  }
  spread = best > 0 ? worst / best : 0;
  return best;
}

// ---------------------------------------------------------------------------------------
// The baseline: a plain SQLite program doing the run's work on the same records. Every
// table the run reads or writes is copied record by record into a SQLite database with
// the indexes the run's tables carry (untimed); the program then walks the persons in the
// run's order and, in one transaction, makes the same lookups, the same estimate, the same
// tallies and items, marks the same day lines, vouchers and care rows settled, deletes the
// corrections, appends headers, items and debit items and raises the persons' sums.

class Lite {
 public:
  explicit Lite(const std::string& path) {
    std::remove(path.c_str());
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("sqlite open");
  }
  ~Lite() {
    for (auto& [sql, st] : stmts_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  Lite(const Lite&) = delete;
  Lite& operator=(const Lite&) = delete;
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string text = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(sql + ": " + text);
    }
  }
  // A statement prepared once, reset and unbound for the next use.
  sqlite3_stmt* st(const char* sql) {
    auto it = stmts_.find(sql);
    if (it == stmts_.end()) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
      it = stmts_.emplace(sql, s).first;
    }
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  void done(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> stmts_;
};

void setParam(sqlite3_stmt* s, int i, const std::string& v) { sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
void setParam(sqlite3_stmt* s, int i, double v) { sqlite3_bind_double(s, i, v); }
void setParam(sqlite3_stmt* s, int i, long long v) { sqlite3_bind_int64(s, i, v); }
std::string text(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}
double number(sqlite3_stmt* s, int i) { return sqlite3_column_double(s, i); }
long long cents(double v) { return std::llround(v * 100.0); }
bool blankText(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; }
long long roundForint(long long c) { return (c >= 0 ? c + 50 : c - 50) / 100 * 100; }
double round0(double v) { return platform::ROUND(v, 0); }
double round2(double v) { return platform::ROUND(v, 2); }

// The day line's state, as the open-state index keys it (INDI6).
constexpr const char* kIndi6 =
    "(CASE WHEN trim(utalt) <> '' OR zarva <> '*' OR tadag <> stadag THEN 'K' ELSE ' ' END)";

// The tables of the run with the indexes their catalogue gives them.
const std::vector<std::pair<const char*, std::vector<std::string>>>& liteTables() {
  static const std::vector<std::pair<const char*, std::vector<std::string>>> tables = {
      {"atorzs", {"nev", "ikod,nev", "kod", "skod,nev", "fkod,ikod,nev", "inkasz,inkakod"}},
      {"inka", {"ig_kod,datum,menu_k", std::string(kIndi6) + ",ig_kod,datum,menu_k", "ig_kod,zarva"}},
      {"utalvany", {"azon,evho"}},
      {"roro", {"ig_kod,datum"}},
      {"korrek", {"azon"}},
      {"ment_ink", {"ig_kod,datum"}},
      {"storno", {"ig_kod,datum,menu_k"}},
      {"szamla", {"sekul", "seszov"}},
      {"szlafej",
       {"esorsz,eper", "eszdat,esorsz", "ejel,eper,esorsz", "epart,eper,eszlasz", "eper,eszlasz", "ekazon,eper,eszlasz"}},
      {"szlatet", {"tsorsz,teper,tetsorsz", "tsorsz,teper,tafasor,tetsorsz"}},
      {"archivt", {"kod,tipus,erv_tol"}},
      {"teritft", {"mkod,artipus,ddat"}},
      {"menu", {"menuk", "nev"}},
      {"kiszall", {"sekul", "seszov"}},
      {"cikk", {"cikksz", "ciszov1"}},
      {"afa", {"kod", "sorrend"}},
      {"fixmem", {"asorsz"}},
      {"paramet", {}},
      {"otp_tet", {}},
  };
  return tables;
}

// Copies the tables of the data directory into the database, columns as the fields.
void liteCopy(Lite& lite) {
  lite.exec("PRAGMA journal_mode=DELETE");
  // SQLite's default cache of 2 MB would make it read the pages of a large run from the
  // file again and again; the engine keeps up to 32 MiB of pages per index.
  lite.exec("PRAGMA cache_size=-131072");
  lite.exec("BEGIN");
  for (const auto& [table, indexes] : liteTables()) {
    kerno::NYIT(Value(0), table, false, std::string("COPY"), true);
    db::DBSETORDER(0);
    const int n = db::FCOUNT();
    std::vector<char> types;
    std::string cols, marks;
    const std::vector<platform::db::FieldSpec> specs = db::Workspace::current().currentArea().structure();
    for (int f = 1; f <= n; ++f) {
      const char type = specs[static_cast<std::size_t>(f - 1)].type;
      const int dec = specs[static_cast<std::size_t>(f - 1)].dec;
      types.push_back(type);
      cols += std::string(f > 1 ? ", " : "") + db::FIELDNAME(f) +
              (type == 'N' ? (dec ? " REAL" : " INTEGER") : type == 'L' ? " INTEGER" : " TEXT");
      marks += f > 1 ? ",?" : "?";
    }
    lite.exec(std::string("CREATE TABLE ") + table + "(" + cols + ")");
    const std::string insert = std::string("INSERT INTO ") + table + " VALUES(" + marks + ")";
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(lite.db(), insert.c_str(), -1, &ins, nullptr);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      sqlite3_reset(ins);
      for (int f = 1; f <= n; ++f) {
        const Value v = db::FIELDGET(f);
        const char type = types[static_cast<std::size_t>(f - 1)];
        if (type == 'N') setParam(ins, f, v.numOr(0));
        else if (type == 'L') setParam(ins, f, static_cast<long long>(v.logicalOr(false)));
        else if (type == 'D') setParam(ins, f, platform::DTOS(v.isDate() ? v.date() : platform::Date()));
        else setParam(ins, f, v.isText() ? v.text() : std::string());
      }
      lite.done(ins);
    }
    sqlite3_finalize(ins);
    db::DBCLOSEAREA();
    int i = 0;
    for (const auto& cols : indexes)
      lite.exec(std::string("CREATE INDEX ") + table + std::to_string(++i) + " ON " + table + "(" + cols + ")");
  }
  lite.exec("COMMIT");
}

// The run's work on the copy, for a period within one month.
struct LiteRun {
  Lite& lite;
  std::string kezd, veg;  // yyyymmdd
  std::string evho;       // the voucher month of the period's start
  std::string year = "2024";
  bool kedvkell = true;
  std::string tkod = "1";
  long long fCsekk = 0, alapFt = 0;
  bool rounding = false;
  std::map<std::string, std::vector<std::pair<std::string, double>>> rates;  // newest first
  std::map<std::string, std::string> menus;
  struct Delivery {
    long long price = 0;
    std::string name;
  };
  std::map<std::string, Delivery> deliveries;
  struct Article {
    std::string name, vat, code, unit;
  };
  std::map<std::string, Article> articles;
  std::map<std::string, std::pair<double, double>> vats;  // percent, order
  long invoices = 0, items = 0, debits = 0;

  std::string constant(int number) {
    sqlite3_stmt* s = lite.st("SELECT aert FROM fixmem WHERE asorsz = ?");
    setParam(s, 1, static_cast<long long>(number));
    return sqlite3_step(s) == SQLITE_ROW ? platform::ALLTRIM(text(s, 0)) : std::string();
  }
  double rate(const std::string& menu, const std::string& feeType, const std::string& day) {
    auto it = rates.find(menu + feeType);
    if (it == rates.end()) {
      std::vector<std::pair<std::string, double>> rows;
      sqlite3_stmt* s = lite.st("SELECT ddat, ft FROM teritft WHERE mkod = ? AND artipus = ? ORDER BY ddat DESC");
      setParam(s, 1, menu);
      setParam(s, 2, feeType);
      while (sqlite3_step(s) == SQLITE_ROW) rows.emplace_back(text(s, 0), number(s, 1));
      it = rates.emplace(menu + feeType, std::move(rows)).first;
    }
    for (const auto& [from, fee] : it->second)
      if (from <= day) return fee;
    return 0;
  }
  const std::string& menuName(const std::string& menu) {
    auto it = menus.find(menu);
    if (it == menus.end()) {
      sqlite3_stmt* s = lite.st("SELECT nev FROM menu WHERE menuk = ?");
      setParam(s, 1, menu);
      it = menus.emplace(menu, sqlite3_step(s) == SQLITE_ROW ? text(s, 0) : std::string()).first;
    }
    return it->second;
  }
  const Delivery& delivery(const std::string& code) {
    auto it = deliveries.find(code);
    if (it == deliveries.end()) {
      Delivery d;
      sqlite3_stmt* s = lite.st("SELECT ar, seszov FROM kiszall WHERE sekul = ?");
      setParam(s, 1, platform::PADR(code, 1));
      if (sqlite3_step(s) == SQLITE_ROW) d = {cents(number(s, 0)), platform::ALLTRIM(text(s, 1))};
      it = deliveries.emplace(code, d).first;
    }
    return it->second;
  }
  const Article& article(const std::string& code) {
    auto it = articles.find(code);
    if (it == articles.end()) {
      Article a;
      sqlite3_stmt* s = lite.st("SELECT ciszov1, cafasz, cikksz, cmbjel FROM cikk WHERE cikksz = ?");
      setParam(s, 1, code);
      if (sqlite3_step(s) == SQLITE_ROW) a = {platform::ALLTRIM(text(s, 0)), text(s, 1), text(s, 2), text(s, 3)};
      it = articles.emplace(code, a).first;
    }
    return it->second;
  }
  const std::pair<double, double>& vat(const std::string& code) {
    auto it = vats.find(code);
    if (it == vats.end()) {
      std::pair<double, double> v{0, 0};
      sqlite3_stmt* s = lite.st("SELECT bsz, sorrend FROM afa WHERE kod = ?");
      setParam(s, 1, code);
      if (sqlite3_step(s) == SQLITE_ROW) v = {number(s, 0), number(s, 1)};
      it = vats.emplace(code, v).first;
    }
    return it->second;
  }
  // A person's history rows of a kind, oldest first.
  std::vector<std::pair<std::string, std::string>> history(const std::string& person, const char* kind) {
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3_stmt* s = lite.st("SELECT erv_tol, tmod FROM archivt WHERE kod = ? AND tipus = ? ORDER BY erv_tol");
    setParam(s, 1, person);
    setParam(s, 2, platform::PADR(kind, 7));
    while (sqlite3_step(s) == SQLITE_ROW) rows.emplace_back(text(s, 0), text(s, 1));
    return rows;
  }

  struct Item {
    std::string article, name, vat, unit;
    double vatOrder = 0, quantity = 0, net = 0;
    long long gross = 0;
  };

  void run() {
    fCsekk = cents(platform::VAL(constant(50)).numOr(0));
    rounding = platform::TRIM(constant(70)) == "I";
    alapFt = delivery("1").price;
    lite.exec("BEGIN");
    std::vector<long long> people;
    {
      sqlite3_stmt* s = lite.st("SELECT rowid FROM atorzs ORDER BY fkod, ikod, nev");
      while (sqlite3_step(s) == SQLITE_ROW) people.push_back(sqlite3_column_int64(s, 0));
    }
    std::string wtvzar;
    for (long long rowid : people) person(rowid, wtvzar);
    sqlite3_stmt* s = lite.st("UPDATE paramet SET eutinka = utinka, utinka = ?, tvzar = max(tvzar, ?)");
    setParam(s, 1, veg);
    setParam(s, 2, wtvzar);
    lite.done(s);
    lite.exec("COMMIT");
  }

  void person(long long rowid, std::string& wtvzar) {
    sqlite3_stmt* p = lite.st(
        "SELECT kod, fkod, nev, skod, kiszall, bizebed, gondozas, skiszall, inkasz, inkakod, paszki "
        "FROM atorzs WHERE rowid = ?");
    setParam(p, 1, rowid);
    if (sqlite3_step(p) != SQLITE_ROW) return;
    const std::string kod = text(p, 0), fkod = platform::TRIM(text(p, 1)), nev = platform::TRIM(text(p, 2)),
                      skod = text(p, 3), kiszall = text(p, 4), inkasz = text(p, 8), inkakod = text(p, 9),
                      wnev = nev;
    const int bizebed = static_cast<int>(number(p, 5));
    const bool care = sqlite3_column_int(p, 6) != 0;
    const double paszki = number(p, 10);
    long long mft = 0;

    // The estimate.
    long long voucherRow = 0, voucher = 0;
    {
      sqlite3_stmt* s = lite.st("SELECT rowid, utalvany, zarva FROM utalvany WHERE azon = ? AND evho = ?");
      setParam(s, 1, kod);
      setParam(s, 2, evho);
      if (sqlite3_step(s) == SQLITE_ROW && blankText(text(s, 2)) && number(s, 1) > 0) {
        voucherRow = sqlite3_column_int64(s, 0);
        voucher = cents(number(s, 1));
        mft -= voucher;
      }
    }
    struct CareRow {
      long long rowid;
      double hours;
      long long alap, sima, bizott;
    };
    std::vector<CareRow> careRows;
    bool vanRoro = false;
    if (care) {
      sqlite3_stmt* s = lite.st(
          "SELECT rowid, zarva, haviora, obkod, hbizott, halap, hsima FROM roro WHERE ig_kod = ? ORDER BY datum");
      setParam(s, 1, kod);
      long long sum = 0;
      while (sqlite3_step(s) == SQLITE_ROW)
        if (blankText(text(s, 1)) && number(s, 2) != 0 && text(s, 3) > "0") {
          careRows.push_back({sqlite3_column_int64(s, 0), number(s, 2), cents(number(s, 5)), cents(number(s, 6)),
                              cents(number(s, 4))});
          sum += cents(number(s, 4));
        }
      mft += sum;
      vanRoro = sum > 0;
    }
    struct Correction {
      long long rowid, ft;
      std::string cikk, cikkn, afa;
    };
    std::vector<Correction> corrections;
    {
      sqlite3_stmt* s = lite.st("SELECT rowid, ft, cikk, cikkn, afa FROM korrek WHERE azon = ?");
      setParam(s, 1, kod);
      while (sqlite3_step(s) == SQLITE_ROW) {
        corrections.push_back({sqlite3_column_int64(s, 0), cents(number(s, 1)), text(s, 2), text(s, 3), text(s, 4)});
        mft += corrections.back().ft;
      }
    }
    struct Line {
      long long rowid;
      std::string day, menu, feeType, utalt, zarva;
      long long tadag, stadag;
    };
    std::vector<Line> lines;
    bool firstOpen = false, first = true;
    int qqadag = 0;
    {
      static const std::string sql = std::string(
                                         "SELECT rowid, datum, menu_k, tmod, utalt, zarva, tadag, stadag FROM inka "
                                         "WHERE ") +
                                     kIndi6 + " = 'K' AND ig_kod = ? ORDER BY datum, menu_k";
      sqlite3_stmt* s = lite.st(sql.c_str());
      setParam(s, 1, kod);
      std::string counted;
      while (sqlite3_step(s) == SQLITE_ROW) {
        Line l{sqlite3_column_int64(s, 0), text(s, 1), text(s, 2), text(s, 3), text(s, 4), text(s, 5),
               cents(number(s, 6)), cents(number(s, 7))};
        if (first) firstOpen = l.day <= veg;
        first = false;
        if (l.day > veg) continue;
        mft += l.tadag - l.stadag;
        if (l.day >= kezd && blankText(l.utalt) && blankText(l.zarva) && l.day != counted) {
          ++qqadag;
          counted = l.day;
        }
        lines.push_back(std::move(l));
      }
    }
    const long long price = delivery(kiszall).price;
    if (price > 0 && qqadag > 0) mft += price * qqadag;
    bool vegePlusz = mft >= 0;
    if (!firstOpen && !vanRoro) return;

    // The addressee and the invoice number.
    std::string pkul, anev, irsz, varos, cim;
    {
      sqlite3_stmt* s = lite.st("SELECT sekul, seszov, irsz, varos, cim FROM szamla WHERE sekul = ?");
      setParam(s, 1, skod);
      if (sqlite3_step(s) == SQLITE_ROW) {
        pkul = text(s, 0);
        anev = text(s, 1);
        irsz = text(s, 2);
        varos = platform::ALLTRIM(text(s, 3));
        cim = platform::ALLTRIM(text(s, 4));
      } else {
        vegePlusz = false;
      }
    }
    double number = 0;
    if (vegePlusz) {
      sqlite3_stmt* s = lite.st("UPDATE paramet SET cutszla = cutszla + 1 RETURNING cutszla");
      if (sqlite3_step(s) == SQLITE_ROW) number = sqlite3_column_double(s, 0);
      sqlite3_reset(s);
    }
    const std::string mark = platform::STR(number, 10) + "/" + year;

    // The day lines: saved lines and copies, tallies and the breakdown, then settled.
    bool anySaved = false, anyCopy = false;
    {
      sqlite3_stmt* s = lite.st("SELECT 1 FROM ment_ink WHERE ig_kod = ? LIMIT 1");
      setParam(s, 1, kod);
      anySaved = sqlite3_step(s) == SQLITE_ROW;
      s = lite.st("SELECT 1 FROM storno WHERE ig_kod = ? LIMIT 1");
      setParam(s, 1, kod);
      anyCopy = vegePlusz && sqlite3_step(s) == SQLITE_ROW;
    }
    (void)anySaved;
    (void)anyCopy;
    struct Row {
      std::string menu;
      long long full = 0, feeTypeSum = 0, charged = 0;
      double count = 0;
      int month = 0;
    };
    std::vector<Row> rezso;
    std::map<std::string, long long> byMenu;
    const auto dated = history(kod, "EBEDSZA");
    const auto steps = history(kod, "EBEDBIZ");
    double qebDb = 0;
    long long qebAlap = 0, qebAft = 0, qebFt = 0;
    for (const Line& l : lines) {
      const long long d = l.tadag - l.stadag;
      const std::string name = platform::LEFT(menuName(l.menu), 20);
      const long long alap = cents(rate(l.menu, tkod, l.day));
      const long long terit = cents(rate(l.menu, l.feeType, l.day));
      const int month = std::stoi(l.day.substr(0, 6));
      auto it = std::find_if(rezso.begin(), rezso.end(),
                             [&](const Row& r) { return r.menu == l.menu && r.full == alap && r.month == month; });
      if (it == rezso.end()) it = rezso.insert(rezso.end(), Row{l.menu, alap, 0, 0, 0, month});
      it->charged += d;
      it->feeTypeSum += d >= 0 ? terit : -terit;
      it->count += 1;
      byMenu[name] += l.tadag;
      // The delivery price on the day: the dated code and step in force, else the person's.
      std::string code = kiszall;
      int step = bizebed;
      for (const auto& [from, value] : dated)
        if (l.day >= from) code = value;
      for (const auto& [from, value] : steps)
        if (l.day >= from) step = static_cast<int>(platform::VAL(value).numOr(0));
      const long long codePrice = delivery(code).price;
      long long full = 0, final = codePrice;
      if (platform::TRIM(code) != "0") {
        full = alapFt;
        static const double factors[] = {1, 1, 0.75, 0.5, 0.25, 0};
        if (step >= 2 && step <= 5) final = cents(round0(codePrice / 100.0 * factors[step]));
      }
      qebDb += 1;
      qebAlap += full;
      qebAft += codePrice;
      qebFt += final;
      if (!vegePlusz) continue;
      sqlite3_stmt* s = lite.st("UPDATE inka SET stadag = tadag, utalt = ' ', zarva = '*', okszla = ? WHERE rowid = ?");
      setParam(s, 1, mark);
      setParam(s, 2, l.rowid);
      lite.done(s);
      if (l.day > wtvzar) wtvzar = l.day;
    }

    // The invoice.
    std::vector<Item> out;
    long long brutto = 0;
    auto item = [&](const std::string& code, const std::string& suffix, double quantity, long long gross,
                    std::optional<double> net = std::nullopt) {
      const Article& a = article(code);
      const auto& [percent, order] = vat(platform::LEFT(a.vat + " ", 1));
      const double n = net ? *net : quantity == 0 ? round0(gross / 100.0 / (1 + percent / 100))
                                                  : round2(gross / 100.0 / quantity / (1 + percent / 100));
      out.push_back({a.code, a.name + suffix, platform::LEFT(a.vat + " ", 1), a.unit, order, quantity, n, gross});
    };
    // An amount charged above its base in up to two steps by way of mid: the first code's
    // item for the step to mid, the second's for the rest; one item where mid is either end.
    auto twoSteps = [&](long long base, long long mid, long long top, const char* first, const char* second) {
      if (mid == top) {
        item(first, "", 0, top - base);
      } else if (mid == base) {
        item(second, "", 0, top - base);
      } else {
        item(first, "", 0, mid - base);
        item(second, "", 0, top - mid);
      }
    };
    if (vegePlusz) {
      for (const auto& r : rezso) brutto += r.charged;
      for (const Row& r : rezso) {
        const long long full = static_cast<long long>(static_cast<double>(r.full) * r.count);
        item("0001", " - " + std::to_string(r.month % 100) + " (" + wnev + ")", 1, full);
        if (full == r.charged) continue;
        twoSteps(full, r.feeTypeSum, r.charged, "0002", "0011");
      }
      if (voucherRow) {
        sqlite3_stmt* s = lite.st("UPDATE utalvany SET zarva = '*', okszla = ? WHERE rowid = ?");
        setParam(s, 1, mark);
        setParam(s, 2, voucherRow);
        lite.done(s);
        item("0004", "", 0, -voucher);
        brutto -= voucher;
      }
      if (qebAlap > 0) {
        item("0005", "", qebDb, qebAlap);
        brutto += qebAlap;
        if (qebAlap != qebFt) {
          twoSteps(qebAlap, qebAft, qebFt, "0008", "0012");
          brutto += qebFt - qebAlap;
        }
      }
      if (care) {
        double hours = 0;
        long long alap = 0, sima = 0, bizott = 0;
        for (const CareRow& c : careRows) {
          hours += c.hours;
          alap += c.alap;
          sima += c.sima;
          bizott += c.bizott;
          sqlite3_stmt* s = lite.st("UPDATE roro SET zarva = '*', okszla = ? WHERE rowid = ?");
          setParam(s, 1, mark);
          setParam(s, 2, c.rowid);
          lite.done(s);
        }
        item("0006", "", hours, alap);
        brutto += alap;
        if (alap != bizott) {
          twoSteps(alap, sima, bizott, "0007", "0013");
          brutto += bizott - alap;
        }
      }
      for (const Correction& c : corrections) {
        if (c.ft != 0) {
          brutto += c.ft;
          const auto& [percent, order] = vat(c.afa);
          out.push_back({c.cikk, c.cikkn, c.afa, platform::ALLTRIM(article(c.cikk).unit), order, 0,
                         round2(c.ft / 100.0 / (1 + percent / 100)), c.ft});
        }
        sqlite3_stmt* s = lite.st("DELETE FROM korrek WHERE rowid = ?");
        setParam(s, 1, c.rowid);
        lite.done(s);
      }
      if (fkod == "3" && fCsekk > 0 && brutto != 0) {
        item("0003", "", 1, fCsekk, round0(fCsekk / 100.0 / 1.27));
        brutto += fCsekk;
      }
      if (rounding) {
        const double total = brutto / 100.0;
        const long long k = cents(round0(platform::ROUND(2 * total, -1) / 2 - total));
        brutto += k;
        if (k != 0) item("0010", "", 0, k, k / 100.0);
      }
      int row = 0;
      for (const Item& i : out) {
        sqlite3_stmt* s = lite.st(
            "INSERT INTO szlatet(tsorsz, tszlasz, tetsorsz, teper, tcikksz, tnev1, tafasor, tafa, tme, tmenny, tjel, "
            "telad, belad) VALUES(?,?,?,?,?,?,?,?,?,?,1,?,?)");
        setParam(s, 1, number);
        setParam(s, 2, number);
        setParam(s, 3, static_cast<double>(++row));
        setParam(s, 4, year);
        setParam(s, 5, i.article);
        setParam(s, 6, i.name);
        setParam(s, 7, i.vatOrder);
        setParam(s, 8, i.vat);
        setParam(s, 9, i.unit);
        setParam(s, 10, i.quantity);
        setParam(s, 11, i.net);
        setParam(s, 12, i.gross / 100.0);
        lite.done(s);
        ++items;
      }
      sqlite3_stmt* s = lite.st(
          "INSERT INTO szlafej(eszlasz, esorsz, epart, efm, etdat, eszdat, efihat, eutdat, ejel, stjel, ekazon, eper, "
          "etetel, eszossz, ebrutto) VALUES(?,?,?,?,?,?,?,?,1,1,?,?,?,?,?)");
      setParam(s, 1, number);
      setParam(s, 2, number);
      setParam(s, 3, pkul);
      setParam(s, 4, fkod);
      setParam(s, 5, veg);
      setParam(s, 6, kezd);
      setParam(s, 7, kezd);
      setParam(s, 8, kezd);
      setParam(s, 9, kod);
      setParam(s, 10, year);
      setParam(s, 11, static_cast<double>(row));
      setParam(s, 12, roundForint(brutto) / 100.0);
      setParam(s, 13, brutto / 100.0);
      lite.done(s);
      ++invoices;
      s = lite.st("UPDATE atorzs SET paszki = ?, padbki = padbki + 1 WHERE rowid = ?");
      setParam(s, 1, roundForint(cents(paszki) + brutto) / 100.0);
      setParam(s, 2, rowid);
      lite.done(s);
      if (fkod == "2" && !blankText(inkasz) && brutto > 0) {
        s = lite.st("INSERT INTO otp_tet(ot1, ot2, ot3, ot4, ot6, ot7, ot8, ot14) VALUES('88000',?,?,'HUF',?,?,?,?)");
        setParam(s, 1, platform::STRZERO(static_cast<double>(++debits), 7));
        setParam(s, 2, platform::STRZERO(roundForint(brutto) / 100.0, 14));
        setParam(s, 3, platform::LEFT(inkakod, 20));
        setParam(s, 4, inkasz);
        setParam(s, 5, nev);
        setParam(s, 6, platform::SUBSTR(inkakod, 21, 4));
        lite.done(s);
      }
    }
    (void)anev;
    (void)irsz;
    (void)varos;
    (void)cim;
    (void)byMenu;
  }
};

// DORVAN_CHARGING_SIDE=engine or =sqlite runs only that side (for a profiler).
bool side(const char* name) {
  const char* only = std::getenv("DORVAN_CHARGING_SIDE");
  return !only || std::string(only) == name;
}

void BM_ChargeTenThousandPersons(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  double made = 0, read = 0, charged = 0, readCpu = 0, chargedCpu = 0, chargedSys = 0, lite = 0, liteCpu = 0,
         liteSys = 0, chargedMb = 0, droppedMb = 0, liteMb = 0, physicalWrite = 0, physicalBytes = 0, physicalSpread = 0, peakMb = 0;
  std::size_t physicalFiles = 0;
  std::size_t invoices = 0, items = 0;
  long liteInvoices = 0, liteItems = 0;
  for (auto _ : state) {
    apptest::DataDir d;
    const auto t0 = Clock::now();
    fill(d);
    made = seconds(t0, Clock::now());
    // The data folder held as the program's start holds it: every open of the run resolved
    // beneath it.
    platform::sys::releaseHeldForTheRun();
    (void)platform::sys::holdForTheRun(d.data());
    // The baseline's copy of the same records, before the run changes them.
    std::optional<Lite> base;
    if (side("sqlite")) {
      base.emplace(d.base() + "baseline.sqlite");
      liteCopy(*base);
    }
    // The charge list is made in full and then dropped (no print dialog to wait for, so
    // nor the paper question asked before it, which loads the print support: 8-10 ms of
    // processor time in a fresh process; DORVAN_CHARGING_PAPER=1 asks it, to count it too);
    // DORVAN_CHARGING_LISTDUMP=file writes the records of its work table there, one a line
    // (the fields' bytes as stored), so that two builds' lists can be compared byte for byte.
    auto previous = dorvanw::setTextListPresenter([](kerno::DOCUMENT& doc, const dorvanw::BeforePrinting& before) {
      if (before && std::getenv("DORVAN_CHARGING_PAPER")) before();
      const char* dump = std::getenv("DORVAN_CHARGING_LISTDUMP");
      auto* area = db::Workspace::current().area(doc.DocWorkArea);
      if (!dump || !area) return;
      std::FILE* f = std::fopen(dump, "w");
      if (!f) return;
      for (area->goTop(); !area->eof(); area->skip()) {
        const std::string_view bytes = area->fieldsBytes();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fputc('\n', f);
      }
      std::fclose(f);
    });
    const double c0 = cpuSeconds();
    // DORVAN_CHARGING_NOREAD leaves the sequential read out (a system call count of the run alone).
    read = std::getenv("DORVAN_CHARGING_NOREAD") ? 0 : sequentialRead();
    const double c1 = cpuSeconds();
    readCpu = c1 - c0;
    if (side("engine")) {
      const auto before = filesUnder(d.base());
      const std::uint64_t journalBefore = dorvanw::journal::ownBytes();
      const double s1 = cpuSeconds(true), w1 = bench::writtenMb(), x1 = bench::droppedMb();
      // DORVAN_CHARGING_PEAK=1 counts the run's own peak memory: resident size above the
      // run's start, the heap's free pages given back first and the process's peak mark set
      // back to what it holds now. (Asked only then: the process's peak as its parent sees it
      // would drop to the run's, and the run would take fresh pages for what it reused.)
      const bool peak = std::getenv("DORVAN_CHARGING_PEAK") != nullptr;
      if (peak) {
        malloc_trim(0);
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
          std::fputs("5", f);
          std::fclose(f);
        }
      }
      const double rss0 = bench::rssMb();
      const auto t1 = Clock::now();
      {
        const bench::PerfWindow profiled;
        dorvanw::charging::RunJournal journal;
        dorvanw::charging::ChargeRun run;
        run.kezd = ymd(2024, 3, 1);
        run.veg = ymd(2024, 3, 31);
        run.run(&journal);
        db::DBCLOSEALL();
      }
      charged = seconds(t1, Clock::now());
      if (peak) peakMb = bench::procNumber("/proc/self/status", "VmHWM:") / 1024.0 - rss0;
      chargedCpu = cpuSeconds() - c1;
      chargedSys = cpuSeconds(true) - s1;
      chargedMb = bench::writtenMb() - w1;
      droppedMb = bench::droppedMb() - x1;
      // The files the run wrote, the journal first (the reference's second sync is its).
      std::vector<std::uintmax_t> sizes;
      for (const auto& [path, seen] : filesUnder(d.base())) {
        const auto it = before.find(path);
        if (it != before.end() && it->second == seen) continue;
        if (!path.ends_with(".jnl")) sizes.push_back(seen.first);
      }
      // The journal is emptied at the run's end: what the run wrote to it counts.
      sizes.insert(sizes.begin(), dorvanw::journal::ownBytes() - journalBefore);
      physicalWrite = bestSequentialWrite(sizes, d.base(), physicalBytes, physicalSpread);
      physicalFiles = sizes.size();
    }
    dorvanw::setTextListPresenter(previous);
    // DORVAN_CHARGING_KEEP=folder keeps the tables and indexes the run left, so that two
    // builds' results can be compared byte for byte.
    if (const char* keep = std::getenv("DORVAN_CHARGING_KEEP"); keep && side("engine")) {
      namespace fs = std::filesystem;
      fs::create_directories(keep);
      for (const auto& e : fs::recursive_directory_iterator(d.base())) {
        const std::string ext = e.path().extension().string();
        if (ext != ".dbf" && ext != ".DBF" && ext != ".ntx" && ext != ".NTX" && ext != ".dbt" && ext != ".DBT") continue;
        const fs::path to = fs::path(keep) / fs::relative(e.path(), d.base());
        fs::create_directories(to.parent_path());
        fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
      }
    }
    if (base) {
      const double c2 = cpuSeconds(), s2 = cpuSeconds(true), w2 = bench::writtenMb();
      const auto t2 = Clock::now();
      LiteRun r{*base, "20240301", "20240331", "202403"};
      r.run();
      lite = seconds(t2, Clock::now());
      liteCpu = cpuSeconds() - c2;
      liteSys = cpuSeconds(true) - s2;
      liteMb = bench::writtenMb() - w2;
      liteInvoices = r.invoices;
      liteItems = r.items;
    }
    invoices = d.rows("szlafej").size();
    items = d.rows("szlatet").size();
  }
  state.counters["persons"] = kPersons;
  state.counters["invoices"] = static_cast<double>(invoices);
  state.counters["items"] = static_cast<double>(items);
  state.counters["fill_s"] = made;
  state.counters["read_s"] = read;
  state.counters["run_s"] = charged;
  state.counters["run_per_read"] = read > 0 ? charged / read : 0;
  state.counters["read_cpu_s"] = readCpu;
  state.counters["run_cpu_s"] = chargedCpu;
  state.counters["sqlite_s"] = lite;
  state.counters["sqlite_cpu_s"] = liteCpu;
  state.counters["run_sys_s"] = chargedSys;
  state.counters["sqlite_sys_s"] = liteSys;
  state.counters["run_per_sqlite"] = lite > 0 ? charged / lite : 0;
  state.counters["run_written_mb"] = chargedMb;
  state.counters["run_dropped_mb"] = droppedMb;
  state.counters["run_peak_mb"] = peakMb;
  const double physical = read + physicalWrite;
  state.counters["physical_s"] = physical;
  state.counters["run_per_physical"] = physical > 0 ? charged / physical : 0;
  state.counters["physical_write_spread"] = physicalSpread;
  state.counters["sqlite_written_mb"] = liteMb;
  std::fprintf(stderr,
               "charging %d persons: fill %.2f s, sequential read %.3f s, run %.2f s (%.1f times the read); "
               "processor time: read %.3f s, run %.2f s (%.1f times; %.2f s of it in the system)\n"
               "SQLite doing the same work: %.2f s, processor time %.2f s (%.2f s in the system; %ld invoices, "
               "%ld items; the run made %zu, %zu); run / SQLite: %.2f, processor time %.2f\n"
               "written to the disk: run %.1f MB (%.1f MB of it dropped unwritten: work files removed first), SQLite %.1f MB\n"
               "physical reference: the read %.3f s + one sequential write of the %.1f MB the run left in %zu files, "
               "synced, %.3f s (fastest of three; the slowest %.2f times it) = %.3f s; run / reference: %.2f\n",
               kPersons, made, read, charged, read > 0 ? charged / read : 0, readCpu, chargedCpu,
               readCpu > 0 ? chargedCpu / readCpu : 0, chargedSys, lite, liteCpu, liteSys, liteInvoices, liteItems,
               invoices, items,
               lite > 0 ? charged / lite : 0, liteCpu > 0 ? chargedCpu / liteCpu : 0, chargedMb, droppedMb, liteMb, read, physicalBytes / 1e6, physicalFiles,
               physicalWrite, physicalSpread, physical, physical > 0 ? charged / physical : 0);
}
BENCHMARK(BM_ChargeTenThousandPersons)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
