// A bank's answer to a debit file of 20,000 items (DORVAN_RETURN_ITEMS asks for another
// number, up to a million and more), in both formats (OTP and giro), taken over from the
// file and then posted as the menu tasks do it, journal included: as many persons, each with
// an unpaid invoice; nine items in ten are debited and booked on the invoice, one in twenty
// is rejected with a reason, one in twenty names nobody known. The take-over and the
// posting are timed separately, in wall-clock and processor time, and the process's peak
// resident memory is reported (getrusage) before the take-over, after it and after the posting.
// Targets: each under 2 s at 20,000 items; a million taken over in 3 s and posted in 20 s,
// the peak under 300 MiB whatever the count. The OneAddressee variants give every person
// the same invoice addressee, as a municipality or a care home that pays for all of them:
// the posting must take no longer. A return full of "&nbsp;" is read as fast as any other.
// The Handed variants answer a file of as many items that this data folder handed over on
// the day the return answers (its copy store and its debit records at the bank, as the
// hand-over leaves them, every item ours): the take-over holds the return against that
// file item by item before it writes anything, which costs it a reading of the day's copy
// and of the records (no further reading of the return), its peak under 300 MiB; the
// take-over of a return that answers no file of ours is the measure. SqliteMatch does the
// same matching on SQLite: the file's items in a table on the disk (made untimed), the
// return read from the disk and each item looked up by its serial. SqlitePost does the
// posting's work on SQLite (see sqlitePost).

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/bank/debitfile.h"
#include "app/bank/debitstate.h"
#include "app/bank/posting.h"
#include "app/bank/returnfile.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "appdata.h"
#include "benchutil.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/sys/writefault.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"
#include "returnlines.h"

namespace {

// SQLite is loaded at the first benchmark that runs on it: the program never loads it, and
// linked to the bench its code and relocated data (some 0.25 MiB) would be in the memory
// of every benchmark here, the take-over's peak too.
#define DORVAN_SQLITE_CALLS(X)                                                                              \
  X(open) X(close) X(exec) X(prepare_v2) X(finalize) X(reset) X(step) X(bind_double) X(bind_int64) X(bind_text) \
      X(column_bytes) X(column_double) X(column_int) X(column_int64) X(column_text) X(db_cacheflush) X(db_handle) X(errmsg)
struct Sqlite {
#define DORVAN_SQLITE_CALL(name) decltype(&::sqlite3_##name) name = nullptr;
  DORVAN_SQLITE_CALLS(DORVAN_SQLITE_CALL)
#undef DORVAN_SQLITE_CALL
};
const Sqlite& sq() {
  static const Sqlite calls = [] {
    Sqlite c;
    void* lib = ::dlopen(DORVAN_SQLITE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      std::fprintf(stderr, "SQLite: %s\n", ::dlerror());
      std::abort();
    }
#define DORVAN_SQLITE_CALL(name) c.name = reinterpret_cast<decltype(c.name)>(::dlsym(lib, "sqlite3_" #name));
    DORVAN_SQLITE_CALLS(DORVAN_SQLITE_CALL)
#undef DORVAN_SQLITE_CALL
    return c;
  }();
  return calls;
}

namespace db = platform::db;
using apptest::Row;
using bench::Clock;
using bench::seconds;
using platform::Value;

// DORVAN_RETURN_ITEMS may ask for fewer, to look at where the time goes, or for more.
const int kItems = std::getenv("DORVAN_RETURN_ITEMS") ? std::atoi(std::getenv("DORVAN_RETURN_ITEMS")) : 20000;
const platform::Date kListed = platform::Date::fromYmd(2026, 5, 15);
// DORVAN_RETURN_POST=0 leaves the posting out, to look at the take-over alone.
const bool kPost = !std::getenv("DORVAN_RETURN_POST") || std::string(std::getenv("DORVAN_RETURN_POST")) != "0";

// A person's code: five base-36 characters (a person code field holds five), enough for
// sixty million persons where five decimal digits end at 99,999.
std::string code(int i) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string c(5, '0');
  for (int k = 4; k >= 0 && i > 0; --k, i /= 36) c[static_cast<std::size_t>(k)] = kDigits[i % 36];
  return c;
}
std::string account(int i) { return "11773016" + platform::STRZERO(i, 16); }
std::string payer(int i) { return "PAYER" + platform::STRZERO(i, 15) + "AB12"; }
double amount(int i) { return 1000 + (i % 97) * 10; }
// What the bank answered for item i: debited, rejected ("07"), or for a payer not known.
bool rejected(int i) { return i % 20 == 7; }
bool unknown(int i) { return i % 20 == 13; }

// The process's processor time so far in user mode and in the kernel, in seconds: a task
// that writes much spends as much in the kernel as in its own code.
std::pair<double, double> userSystem() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {s(u.ru_utime), s(u.ru_stime)};
}

// A figure of /proc/self/status in MiB ("VmRSS:" what the process holds now, "VmHWM:" its
// peak since the start or since the peak was set back); 0 where it cannot be read.
double statusMb(const char* name) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name, 0) == 0) return std::atof(line.c_str() + std::strlen(name)) / 1024.0;
  return 0;
}

// The process's peak resident memory so far, in MiB.
double peakMb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The persons, each with one unpaid invoice, each their own invoice's addressee or all of
// one addressee, and the reject code of both formats; put in a few thousand at a time, so
// that the filling needs little memory of its own.
void fill(apptest::DataDir& d, bool oneAddressee) {
  platform::setPub("ctargyev", Value("2026"));
  {
    apptest::DataDir::Bulk bulk(d);
    for (int g = 1; g <= 20; ++g) d.group(platform::STRZERO(g, 3), "Csoport " + std::to_string(g));
    d.add("otphibk", {{{"SEKUL", Value("07")}, {"SESZOV", Value("Fedezethiány")}}});
    d.add("gir_hibk", {{{"SEKUL", Value("07")}, {"SESZOV", Value("Fedezethiány")}}});
  }
  constexpr int kStep = 5000;
  for (int from = 1; from <= kItems; from += kStep) {
    apptest::DataDir::Bulk bulk(d);
    for (int i = from; i < from + kStep && i <= kItems; ++i) {
      const std::string addressee = oneAddressee ? code(1) : code(i);
      d.person(code(i), "Személy " + code(i), platform::STRZERO(1 + i % 20, 3),
               {{"FKOD", Value("2")}, {"SKOD", Value(addressee)}, {"INKASZ", Value(account(i))}, {"INKAKOD", Value(payer(i))}});
      d.invoiceHead(i, "2026", code(i), addressee, "2", amount(i), 2);
    }
  }
  malloc_trim(0);
}

// The data folder's own bank data, with which the file handed over went.
const std::string kSender = "ABCD1234567EFGH9";
const std::string kOwnAccount = "117730161111111100000000";
const platform::Date kDebitDate = platform::Date::fromYmd(2026, 5, 19);

std::string padded(const std::string& s, long n) { return platform::PADR(platform::LEFT(s, n), n); }
std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The records of the file of kItems items (or `items`) handed over on kListed (or `fileDate`),
// as the hand-over writes them (header, items, trailer), given to `each` one at a time.
template <class Each>
void handedRecords(bool otp, Each each, platform::Date fileDate = kListed, int items = kItems) {
  const int kItems = items;
  const std::string file = platform::DTOS(fileDate), debit = platform::DTOS(kDebitDate);
  double total = 0;
  if (otp)
    each("80102" + kSender + file + "01" + spaces(10) + "00000000" + debit + "00000000" + spaces(50) + "EEK" + spaces(60));
  else
    each("01BESZED0" + kSender.substr(0, 13) + file + "0000" + kOwnAccount + debit + "EEK" +
         padded("Városi Étkeztető Intézmény", 35) + spaces(70));
  for (int i = 1; i <= kItems; ++i) {
    total += amount(i);
    const std::string name = "Személy " + code(i);
    if (otp)
      each("88000" + platform::STRZERO(i, 7) + platform::STRZERO(amount(i), 14) + "000" + "HUF " + spaces(9) +
           payer(i).substr(0, 20) + account(i) + padded(name, 32) + spaces(8) + "0" + "00" + spaces(21) +
           payer(i).substr(20, 4) + spaces(24));
    else
      each("02" + platform::STRZERO(i, 6) + debit + platform::STRZERO(amount(i), 10) + account(i) + padded(code(i), 24) +
           padded(name, 35) + padded("7600  Pécs Kert utca 2.", 35) + padded(name + " szülője", 35) +
           padded(payer(i), 70));
  }
  if (otp)
    each("88888" + kSender.substr(0, 12) + spaces(4) + file + "01" + spaces(10) + "00000000" +
         platform::STRZERO(kItems, 7) + platform::STRZERO(total, 14) + "000" + "0000000" + std::string(14, '0') + "000" +
         spaces(81));
  else
    each("03" + platform::STRZERO(kItems, 6) + "0" + platform::STRZERO(total, 15));
}

// The file of kItems items handed over on kListed, as the hand-over leaves it: its copy
// store (the first of the day's) and each item's debit record at the bank, in that file at
// its place. Written a few thousand at a time, so that the setting up needs little memory.
void handOver(apptest::DataDir& d, bool otp) {
  d.bankData({{"TEPFJSZ", Value(kSender)}, {"LKPFJSZ", Value(kOwnAccount)}, {"BANKNEV", Value("OTP Bank")}});
  const std::string storeName = dorvanw::bank::copyStoreName(otp, kListed);
  const std::string store = d.data() + storeName;
  std::vector<std::string> ends;  // the header and the trailer: they name the file
  {
    db::DBCREATE(store, std::vector<db::FieldSpec>{{"ADATOK", 'C', dorvanw::bank::storeWidth(otp), 0}});
    const int previous = db::SELECT();
    db::DBSELECTAREA(0);
    db::DBUSEAREA(true, std::nullopt, store, "MENTO", false);
    long n = 0;
    handedRecords(otp, [&](const std::string& r) {
      if (++n == 1 || n == kItems + 2) ends.push_back(r);
      db::DBAPPEND();
      db::fieldPutByName("ADATOK", Value(r));
    });
    db::DBCOMMIT();
    db::DBCLOSEAREA();
    db::DBSELECTAREA(previous);
  }
  const std::string file = dorvanw::bank::handedOverOf(ends, storeName, otp).name;
  constexpr int kStep = 5000;
  for (int from = 1; from <= kItems; from += kStep) {
    apptest::DataDir::Bulk bulk(d);
    std::vector<Row> rows;
    for (int i = from; i < from + kStep && i <= kItems; ++i)
      rows.push_back({{"TAZON", Value(code(i))}, {"TFORMA", Value(otp ? "O" : "G")}, {"TOSSZ", Value(amount(i))},
                      {"TSZLASZ", Value(static_cast<double>(i))}, {"TEPER", Value("2026")},
                      {"TFSZLA", Value(static_cast<double>(i))}, {"TFEPER", Value("2026")},
                      {"TALLAP", Value(std::string(1, dorvanw::bank::debit::AtBank))}, {"TFILE", Value(file)},
                      {"TFDAT", Value(kListed)}, {"TFSOR", Value(static_cast<double>(i))}});
    d.add("terhtet", rows);
  }
  malloc_trim(0);
}

// The return file of kItems items in the bank's format, written a thousand items at a time.
// Answering our handed file, every item is ours and the giro return carries our sender and
// the file's identification.
void writeReturnFile(const std::string& path, bool otp, bool handed = false) {
  std::ofstream out(path, std::ios::binary);
  double total = 0;
  std::string text;
  if (otp) text = apptest::otpReturnHeader("20260520") + "\r\n";
  else if (handed) text = "01DETSTA9" + kSender.substr(0, 13) + "202605150000" + std::string(92, ' ') + "\r\n";
  else text = "01DETSTA9" + std::string(13, ' ') + "202605150001" + std::string(92, ' ') + "\r\n";
  for (int i = 1; i <= kItems; ++i) {
    const bool stranger = unknown(i) && !handed;
    const int who = stranger ? kItems + i : i;
    total += amount(i);
    if (otp)
      text += apptest::otpReturnItem(i, amount(i), payer(who), account(who), "Személy " + code(i), rejected(i) ? '2' : '1',
                                     rejected(i) ? "07" : "00");
    else
      text += apptest::giroReturnLine(i, amount(i), rejected(i) ? "07" : "00", "20260519", stranger ? "X" + code(i) : code(i));
    text += "\r\n";
    if (i % 1000 == 0) {
      out << platform::cp852::encodeLossy(text);
      text.clear();
    }
  }
  if (otp) text += apptest::otpReturnTrailer(kItems, total) + "\r\n";
  else text += "03" + platform::STRZERO(kItems, 6) + platform::STRZERO(total, 16) + "\r\n";
  out << platform::cp852::encodeLossy(text);
}

// The live records of a table of the data directory, counted without holding them.
std::size_t liveRecords(const apptest::DataDir& d, const std::string& table) {
  const int previous = db::SELECT();
  db::DBSELECTAREA(0);
  db::DBUSEAREA(false, std::nullopt, d.data() + table + ".dbf", "COUNTED", true, true);
  std::size_t n = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) ++n;
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
  return n;
}

void takeOverAndPost(benchmark::State& state, bool otp, bool oneAddressee = false, bool handed = false) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  double taken = 0, posted = 0, takenCpu = 0, postedCpu = 0, postedUser = 0, postedSystem = 0, peakBefore = 0,
         peakTaken = 0, peakAfter = 0;
  std::size_t returned = 0, payments = 0, refused = 0;
  std::string error;
  for (auto _ : state) {
    apptest::DataDir d;
    platform::setPub("pub_bank", Value(otp ? "OTP " : "GIRO"));
    fill(d, oneAddressee);
    if (handed) handOver(d, otp);
    const std::string file = d.base() + "ret.txt";
    writeReturnFile(file, otp, handed);
    peakBefore = peakMb();
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    error = otp ? dorvanw::bank::takeOverOtp(file, "ret.txt", kListed) : dorvanw::bank::takeOverGiro(file);
    taken = seconds(t0, Clock::now());
    const double c1 = bench::cpuSeconds();
    takenCpu = c1 - c0;
    peakTaken = peakMb();
    returned = liveRecords(d, otp ? "otp_vit" : "gir_vit");
    if (!kPost) {
      db::DBCLOSEALL();
      continue;
    }
    // Older data are read into the debit records once, at the first bank task: not timed.
    dorvanw::bank::convertOldDebits();
    db::DBCLOSEALL();
    const double c2 = bench::cpuSeconds();
    const auto [u2, s2] = userSystem();
    const auto t2 = Clock::now();
    const auto rows = dorvanw::bank::postConfirmedDebits();
    posted = seconds(t2, Clock::now());
    postedCpu = bench::cpuSeconds() - c2;
    const auto [u3, s3] = userSystem();
    postedUser = u3 - u2;
    postedSystem = s3 - s2;
    benchmark::DoNotOptimize(rows.size());
    peakAfter = peakMb();
    payments = liveRecords(d, "befizet");
    refused = liveRecords(d, otp ? "elutasit" : "elutgiro");
    db::DBCLOSEALL();
  }
  platform::settings().set(platform::set::Deleted, hidden);
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["items"] = kItems;
  state.counters["taken_over"] = static_cast<double>(returned);
  state.counters["payments"] = static_cast<double>(payments);
  state.counters["rejected"] = static_cast<double>(refused);
  state.counters["takeover_s"] = taken;
  state.counters["takeover_cpu_s"] = takenCpu;
  state.counters["posting_s"] = posted;
  state.counters["posting_cpu_s"] = postedCpu;
  state.counters["posting_user_s"] = postedUser;
  state.counters["posting_sys_s"] = postedSystem;
  state.counters["peak_before_mb"] = peakBefore;
  state.counters["peak_takeover_mb"] = peakTaken;
  state.counters["peak_mb"] = peakAfter;
  std::fprintf(stderr,
               "%s return of %d items%s%s: take-over %.2f s (processor %.2f s), %zu rows; posting %.2f s (processor "
               "%.2f s: user %.2f s, kernel %.2f s), %zu payments, %zu rejected; peak memory %.1f MiB before the take-over, "
               "%.1f MiB after it, %.1f MiB after the posting\n",
               otp ? "OTP" : "giro", kItems, oneAddressee ? " of one addressee" : "",
               handed ? " answering our file of the day" : "", taken, takenCpu, returned, posted,
               postedCpu, postedUser, postedSystem, payments, refused, peakBefore, peakTaken, peakAfter);
}

void BM_OtpReturn(benchmark::State& state) { takeOverAndPost(state, true); }
void BM_GiroReturn(benchmark::State& state) { takeOverAndPost(state, false); }
void BM_OtpReturnOneAddressee(benchmark::State& state) { takeOverAndPost(state, true, true); }
void BM_GiroReturnOneAddressee(benchmark::State& state) { takeOverAndPost(state, false, true); }
void BM_OtpReturnHanded(benchmark::State& state) { takeOverAndPost(state, true, false, true); }
void BM_GiroReturnHanded(benchmark::State& state) { takeOverAndPost(state, false, false, true); }
BENCHMARK(BM_OtpReturn)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OtpReturnHanded)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GiroReturnHanded)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GiroReturn)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OtpReturnOneAddressee)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GiroReturnOneAddressee)->Iterations(1)->Unit(benchmark::kSecond);

// A return of a day on which no file was handed over (the 16th of May), taken over in a data
// folder that keeps a year's daily copies of both formats, from the 16th of May of the year
// before (DORVAN_COPY_ITEMS items each, 200 unless asked): the take-over refuses it naming
// the last files handed over. Its processor time, wall time and the peak memory the
// refusal adds are the measure: what it reads of the copies.
void refusalAtAYearOfCopies(benchmark::State& state, bool otp) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  const int copyItems = std::getenv("DORVAN_COPY_ITEMS") ? std::atoi(std::getenv("DORVAN_COPY_ITEMS")) : 200;
  constexpr int kReturned = 10;
  double wall = 0, cpu = 0, peakBefore = 0, peakAfter = 0;
  std::string told;
  for (auto _ : state) {
    apptest::DataDir d;
    platform::setPub("pub_bank", Value(otp ? "OTP " : "GIRO"));
    d.bankData({{"TEPFJSZ", Value(kSender)}, {"LKPFJSZ", Value(kOwnAccount)}, {"BANKNEV", Value("OTP Bank")}});
    const platform::Date first = platform::Date::fromYmd(2025, 5, 16);
    for (platform::Date day = first; day < platform::Date::fromYmd(2026, 5, 16); day = day.plusDays(1))
      for (const bool format : {true, false}) {
        std::vector<std::string> rows;
        handedRecords(format, [&](const std::string& r) { rows.push_back(r); }, day, copyItems);
        dorvanw::bank::writeCopyStore(d.data() + dorvanw::bank::copyStoreName(format, day), format, rows);
      }
    std::string text;
    double total = 0;
    if (otp) text = apptest::otpReturnHeader("20260520") + "\r\n";
    else text = "01DETSTA9" + kSender.substr(0, 13) + "202605160000" + std::string(92, ' ') + "\r\n";
    for (int i = 1; i <= kReturned; ++i) {
      total += amount(i);
      text += (otp ? apptest::otpReturnItem(i, amount(i), payer(i), account(i), "Személy " + code(i), '1', "00")
                   : apptest::giroReturnLine(i, amount(i), "00", "20260519", code(i))) +
              "\r\n";
    }
    if (otp)
      text += platform::PADR("88888OIBA", 21) + "20260516" + std::string(20, ' ') + platform::STRZERO(kReturned, 7) +
              platform::STRZERO(total, 14) + std::string(108, ' ') + "\r\n";
    else text += "03" + platform::STRZERO(kReturned, 6) + platform::STRZERO(total, 16) + "\r\n";
    const std::string file = d.base() + "ret.txt";
    std::ofstream(file, std::ios::binary) << platform::cp852::encodeLossy(text);
    malloc_trim(0);
    // The refusal's own peak: the process's high-water mark set back to what it holds now.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    peakBefore = statusMb("VmRSS:");
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    told = otp ? dorvanw::bank::takeOverOtp(file, "ret.txt", platform::Date::fromYmd(2026, 5, 16))
               : dorvanw::bank::takeOverGiro(file);
    wall = seconds(t0, Clock::now());
    cpu = bench::cpuSeconds() - c0;
    peakAfter = statusMb("VmHWM:");
    db::DBCLOSEALL();
  }
  platform::settings().set(platform::set::Deleted, hidden);
  if (told.find(dorvanw::bank::kNoHandedFileText) == std::string::npos)
    state.SkipWithError(("not refused as a return of no file handed over: " + told).c_str());
  state.counters["copies"] = 730;
  state.counters["copy_items"] = copyItems;
  state.counters["refusal_s"] = wall;
  state.counters["refusal_cpu_s"] = cpu;
  state.counters["refusal_added_mb"] = peakAfter - peakBefore;
  std::fprintf(stderr, "%s refusal at a year of daily copies of %d items in both formats: %.3f s (processor %.3f s), "
               "peak %.1f MiB over %.1f MiB before\n",
               otp ? "OTP" : "giro", copyItems, wall, cpu, peakAfter - peakBefore, peakBefore);
}
void BM_OtpRefusalAtAYearOfCopies(benchmark::State& state) { refusalAtAYearOfCopies(state, true); }
void BM_GiroRefusalAtAYearOfCopies(benchmark::State& state) { refusalAtAYearOfCopies(state, false); }
BENCHMARK(BM_OtpRefusalAtAYearOfCopies)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GiroRefusalAtAYearOfCopies)->Iterations(1)->Unit(benchmark::kSecond);

// The undo of a posting broken off: the return's items in one batch, posted by a child
// process killed just before the batch's closing line (every item's lines and records
// written), then the undo of that batch timed in this process, as the next start makes it
// (its processor time and the syncs of the tables it waited for). BrokenUndoSqlite is the
// same on SQLite: the batch's transaction written to the database file (its journal synced
// first) by a child that dies before the commit, then rolled back by the next open.
void brokenUndo(benchmark::State& state, bool otp) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  double wall = 0, cpu = 0, undoPeak = 0, journalMb = 0;
  std::size_t left = 0;
  std::uint64_t syncs = 0;
  std::string error;
  for (auto _ : state) {
    apptest::DataDir d;
    platform::setPub("pub_bank", Value(otp ? "OTP " : "GIRO"));
    fill(d, false);
    const std::string file = d.base() + "ret.txt";
    writeReturnFile(file, otp);
    error = otp ? dorvanw::bank::takeOverOtp(file, "ret.txt", kListed) : dorvanw::bank::takeOverGiro(file);
    dorvanw::bank::convertOldDebits();
    db::DBCLOSEALL();
    dorvanw::bank::postingBatchItems() = kItems + 1;
    const pid_t child = ::fork();
    if (child == 0) {
      long steps = 0;
      dorvanw::journal::JournalUnit::onWrite() = [&] {
        if (++steps > kItems && dorvanw::journal::JournalUnit::writeKind() == "done") ::_exit(9);
      };
      dorvanw::bank::postConfirmedDebits();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 9) error = "the posting was not broken off at its closing line";
    malloc_trim(0);
    static std::uint64_t seen = 0;
    seen = 0;
    platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string&) {
      if (op == platform::sys::WriteOp::Sync) ++seen;
      return platform::sys::InjectedFault{};
    };
    // The undo's own peak: the process's high-water mark set back to what it holds now.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    const double held = statusMb("VmRSS:");
    std::error_code none;
    journalMb = static_cast<double>(std::filesystem::file_size(d.data() + "terheles.jnl", none)) / (1 << 20);
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    if (!dorvanw::journal::undoBrokenUnits()) error = "nothing was undone";
    db::DBCLOSEALL();
    wall = seconds(t0, Clock::now());
    cpu = bench::cpuSeconds() - c0;
    undoPeak = statusMb("VmHWM:") - held;
    platform::sys::writeFaultHook = nullptr;
    syncs = seen;
    left = liveRecords(d, "befizet");
  }
  platform::settings().set(platform::set::Deleted, hidden);
  if (left != 0) error = "payments left after the undo";
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["items"] = kItems;
  state.counters["undo_s"] = wall;
  state.counters["undo_cpu_s"] = cpu;
  state.counters["syncs"] = static_cast<double>(syncs);
  state.counters["undo_peak_mb"] = undoPeak;
  state.counters["journal_mb"] = journalMb;
  std::fprintf(stderr, "%s posting of %d items broken off at its closing line (a journal of %.1f MiB): undone in %.2f s "
               "(processor %.2f s), %llu syncs, %.1f MiB more at its peak than at its start\n", otp ? "OTP" : "giro",
               kItems, journalMb, wall, cpu, static_cast<unsigned long long>(syncs), undoPeak);
}
void BM_OtpReturnBrokenUndo(benchmark::State& state) { brokenUndo(state, true); }
BENCHMARK(BM_OtpReturnBrokenUndo)->Iterations(1)->Unit(benchmark::kSecond);

// The same matching on SQLite: our file's items (serial, payer key, amount) in a table on
// the disk, made before the clock starts; timed, the return is read from the disk line by
// line and each item looked up by its serial, its payer key and amount compared (a collected
// item may bring less), no item of ours taken twice.
void sqliteMatch(benchmark::State& state, bool otp) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/";
  const std::string path = dir + "match.sqlite", file = dir + "match-ret.txt";
  double wall = 0, cpu = 0;
  long matched = 0;
  for (auto _ : state) {
    std::filesystem::remove(path);
    writeReturnFile(file, otp, true);
    sqlite3* lite = nullptr;
    sq().open(path.c_str(), &lite);
    sq().exec(lite, "CREATE TABLE ourfile(serial INTEGER PRIMARY KEY, place INTEGER, key TEXT, amount REAL)", nullptr,
                 nullptr, nullptr);
    sq().exec(lite, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sq().prepare_v2(lite, "INSERT INTO ourfile VALUES(?, ?, ?, ?)", -1, &ins, nullptr);
    long place = 0;
    handedRecords(otp, [&](const std::string& row) {
      if (otp ? row.compare(0, 5, "88000") != 0 : row.compare(0, 2, "02") != 0) return;
      const std::string key = otp ? row.substr(62, 24) + row.substr(42, 20) : platform::ALLTRIM(row.substr(50, 24));
      sq().reset(ins);
      sq().bind_int64(ins, 1, std::atol(row.substr(otp ? 5 : 2, otp ? 7 : 6).c_str()));
      sq().bind_int64(ins, 2, ++place);
      sq().bind_text(ins, 3, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sq().bind_double(ins, 4, std::atof(otp ? row.substr(12, 14).c_str() : row.substr(16, 10).c_str()));
      sq().step(ins);
    });
    sq().finalize(ins);
    sq().exec(lite, "COMMIT", nullptr, nullptr, nullptr);
    sq().close(lite);
    malloc_trim(0);
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    sq().open(path.c_str(), &lite);
    sqlite3_stmt* find = nullptr;
    sq().prepare_v2(lite, "SELECT place, key, amount FROM ourfile WHERE serial = ?", -1, &find, nullptr);
    std::vector<char> used(static_cast<std::size_t>(kItems) + 1, 0);
    std::ifstream in(file, std::ios::binary);
    std::string line;
    matched = 0;
    bool fits = true;
    while (fits && std::getline(in, line)) {
      if (otp ? line.compare(0, 5, "88000") != 0 : line.compare(0, 2, "02") != 0) continue;
      const std::string key = otp ? line.substr(62, 24) + line.substr(42, 20) : platform::ALLTRIM(line.substr(102, 24));
      const double amount = std::atof(line.substr(otp ? 12 : 8, otp ? 14 : 10).c_str());
      const bool collected = otp ? line[126] == '1' : line.compare(26, 2, "00") == 0;
      sq().reset(find);
      sq().bind_int64(find, 1, std::atol(line.substr(otp ? 5 : 2, otp ? 7 : 6).c_str()));
      fits = false;
      if (sq().step(find) == SQLITE_ROW) {
        const auto at = static_cast<std::size_t>(sq().column_int64(find, 0));
        const std::string ours(reinterpret_cast<const char*>(sq().column_text(find, 1)),
                               static_cast<std::size_t>(sq().column_bytes(find, 1)));
        const double asked = sq().column_double(find, 2);
        fits = !used[at] && ours == key && (asked == amount || (collected && amount > 0 && amount < asked));
        used[at] = 1;
      }
      matched += fits ? 1 : 0;
    }
    sq().finalize(find);
    sq().close(lite);
    wall = seconds(t0, Clock::now());
    cpu = bench::cpuSeconds() - c0;
  }
  if (matched != kItems) state.SkipWithError("the return did not match the file on SQLite");
  state.counters["items"] = kItems;
  state.counters["matched"] = static_cast<double>(matched);
  state.counters["match_s"] = wall;
  state.counters["match_cpu_s"] = cpu;
  state.counters["peak_mb"] = peakMb();
  std::fprintf(stderr, "%s return of %d items matched on SQLite: %.2f s (processor %.2f s), %ld matched; peak %.1f MiB\n",
               otp ? "OTP" : "giro", kItems, wall, cpu, matched, peakMb());
  std::filesystem::remove(path);
  std::filesystem::remove(file);
}
void BM_OtpReturnSqliteMatch(benchmark::State& state) { sqliteMatch(state, true); }
void BM_GiroReturnSqliteMatch(benchmark::State& state) { sqliteMatch(state, false); }
BENCHMARK(BM_OtpReturnSqliteMatch)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GiroReturnSqliteMatch)->Iterations(1)->Unit(benchmark::kSecond);

// The posting on SQLite, on the disk: the persons (the six indexes of ours), each with an
// unpaid invoice (six), the payments (four), the refused items (two), the debit records and
// the return's items in tables, made before the clock starts. Timed, a batch of items is read
// at a time and each item posted as ours is: the person sought by the item's payer key (OTP:
// account and payer id; giro: the person's code), a refused item copied with its reason to
// the refused items, a collected one of nobody known kept in the debit records, any other
// booked on the person's oldest unpaid invoice of its amount (paid, status, date), a payment
// row added and the person's totals moved; then the item is marked posted. One transaction
// per batch of our posting's size (20,000 items), synchronous=FULL, journal_mode=DELETE and a
// page cache of 128 MiB as the charging run's SQLite side has. The posting list is not made
// on this side (ours spools its rows to a scratch file: some 4 % of our posting's work).
struct LiteStmt {
  sqlite3_stmt* s = nullptr;
  LiteStmt(sqlite3* db, const char* sql) {
    if (sq().prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "SQLite: %s: %s\n", sql, sq().errmsg(db));
      std::abort();
    }
  }
  ~LiteStmt() { sq().finalize(s); }
  LiteStmt(const LiteStmt&) = delete;
  LiteStmt& operator=(const LiteStmt&) = delete;
  LiteStmt& text(int i, const std::string& t) {
    sq().bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    return *this;
  }
  LiteStmt& num(int i, double v) {
    sq().bind_double(s, i, v);
    return *this;
  }
  LiteStmt& id(int i, std::int64_t v) {
    sq().bind_int64(s, i, v);
    return *this;
  }
  bool row() { return sq().step(s) == SQLITE_ROW; }
  void run() {
    const int rc = sq().step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      std::fprintf(stderr, "SQLite: %s\n", sq().errmsg(sq().db_handle(s)));
      std::abort();
    }
    sq().reset(s);
  }
  void reset() { sq().reset(s); }
  std::string column(int i) const {
    const auto* t = reinterpret_cast<const char*>(sq().column_text(s, i));
    return t ? std::string(t, static_cast<std::size_t>(sq().column_bytes(s, i))) : std::string();
  }
};

void liteExec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sq().exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "SQLite: %s: %s\n", sql, error ? error : "");
    std::abort();
  }
}

// The tables of the posting on SQLite, filled as fill() and the take-over leave ours.
void liteFill(sqlite3* db, bool otp) {
  liteExec(db, "PRAGMA journal_mode=DELETE");
  liteExec(db, "PRAGMA synchronous=FULL");
  liteExec(db, "PRAGMA cache_size=-131072");
  liteExec(db,
           "CREATE TABLE persons(kod TEXT, nev TEXT, ikod TEXT, fkod TEXT, skod TEXT, inkasz TEXT, inkakod TEXT, "
           "paszbe REAL DEFAULT 0, padbbe REAL DEFAULT 0);"
           "CREATE TABLE invoices(esorsz INTEGER, eszlasz INTEGER, eper TEXT, ekazon TEXT, epart TEXT, efm TEXT, "
           "eszdat TEXT, eszossz REAL, efossz REAL DEFAULT 0, ejel INTEGER, eutdat TEXT);"
           "CREATE TABLE payments(bszlasz INTEGER, bpart TEXT, beper TEXT, bdatum TEXT, bskod TEXT, bossz REAL, "
           "nev TEXT, btipus TEXT);"
           "CREATE TABLE refused(serial INTEGER, amount REAL, account TEXT, payer TEXT, name TEXT, result TEXT, "
           "reason TEXT, debit INTEGER);"
           "CREATE TABLE debits(person TEXT, amount REAL, state TEXT, file TEXT, payer TEXT);"
           "CREATE TABLE items(serial INTEGER PRIMARY KEY, booked TEXT, amount REAL, account TEXT, payer TEXT, "
           "code TEXT, result TEXT, posted INTEGER DEFAULT 0);");
  liteExec(db, "BEGIN");
  {
    LiteStmt person(db, "INSERT INTO persons(kod, nev, ikod, fkod, skod, inkasz, inkakod) VALUES(?,?,?,?,?,?,?)");
    LiteStmt invoice(db,
                     "INSERT INTO invoices(esorsz, eszlasz, eper, ekazon, epart, efm, eszdat, eszossz, ejel) "
                     "VALUES(?,?,'2026',?,?,'2','20260501',?,2)");
    LiteStmt item(db, "INSERT INTO items(serial, booked, amount, account, payer, code, result) VALUES(?,?,?,?,?,?,?)");
    for (int i = 1; i <= kItems; ++i) {
      person.text(1, code(i)).text(2, "Személy " + code(i)).text(3, platform::STRZERO(1 + i % 20, 3)).text(4, "2");
      person.text(5, code(i)).text(6, account(i)).text(7, payer(i)).run();
      invoice.id(1, i).id(2, i).text(3, code(i)).text(4, code(i)).num(5, amount(i)).run();
      const bool stranger = unknown(i);
      const int who = stranger ? kItems + i : i;
      item.id(1, i).text(2, "20260519").num(3, amount(i)).text(4, account(who)).text(5, payer(who));
      item.text(6, stranger ? "X" + code(i) : code(i)).text(7, rejected(i) ? "07" : "00").run();
    }
  }
  liteExec(db, "COMMIT");
  liteExec(db,
           "CREATE INDEX persons1 ON persons(nev); CREATE INDEX persons2 ON persons(ikod, nev);"
           "CREATE INDEX persons3 ON persons(kod); CREATE INDEX persons4 ON persons(skod, nev);"
           "CREATE INDEX persons5 ON persons(fkod, ikod, nev); CREATE INDEX persons6 ON persons(inkasz, inkakod);"
           "CREATE INDEX invoices1 ON invoices(esorsz, eper); CREATE INDEX invoices2 ON invoices(eszdat, esorsz);"
           "CREATE INDEX invoices3 ON invoices(ejel, eper, esorsz); CREATE INDEX invoices4 ON invoices(epart, eper, eszlasz);"
           "CREATE INDEX invoices5 ON invoices(eper, eszlasz); CREATE INDEX invoices6 ON invoices(ekazon, eper, eszlasz);"
           "CREATE INDEX payments1 ON payments(bpart, bszlasz, beper); CREATE INDEX payments2 ON payments(bdatum, bpart);"
           "CREATE INDEX payments3 ON payments(nev); CREATE INDEX payments4 ON payments(bskod, beper, bszlasz);"
           "CREATE INDEX refused1 ON refused(name); CREATE INDEX refused2 ON refused(result, name);"
           "CREATE INDEX debits1 ON debits(person);");
  (void)otp;
}

// The posting's work on SQLite (see sqlitePost), its batches of batch items, each one
// transaction; broken: the first batch's transaction written to the database file (its
// journal synced first, as a commit would) and left uncommitted, the rest not done.
void litePost(sqlite3* db, bool otp, int kBatch, bool broken, long& booked, long& refusedRows, long& kept) {
  LiteStmt items(db, "SELECT serial, booked, amount, account, payer, code, result FROM items "
                     "WHERE serial BETWEEN ? AND ? AND posted = 0 ORDER BY serial");
  LiteStmt person(db, otp ? "SELECT rowid, kod, nev, skod FROM persons WHERE inkasz = ? AND inkakod = ? "
                            "ORDER BY inkasz, inkakod, rowid LIMIT 1"
                          : "SELECT rowid, kod, nev, skod FROM persons WHERE kod = ? ORDER BY kod, rowid LIMIT 1");
  LiteStmt invoice(db, "SELECT rowid, eszlasz, eper, epart, efm, eszossz, efossz, ejel FROM invoices "
                       "WHERE ekazon = ? ORDER BY ekazon, eper, eszlasz");
  LiteStmt pay(db, "UPDATE invoices SET efossz = ?, ejel = ?, eutdat = ? WHERE rowid = ?");
  LiteStmt payment(db, "INSERT INTO payments VALUES(?,?,?,?,?,?,?,'1')");
  LiteStmt totals(db, "UPDATE persons SET paszbe = paszbe + ?, padbbe = padbbe + 1 WHERE rowid = ?");
  LiteStmt refuse(db, "INSERT INTO refused VALUES(?,?,?,?,?,?,?,0)");
  LiteStmt keep(db, "INSERT INTO debits VALUES(?,?,'U','ret.txt',?)");
  LiteStmt posted(db, "UPDATE items SET posted = 1 WHERE serial = ?");
  // The refusal codes' texts, read once as ours are.
  const std::string reason = "Fedezethiány";
  struct Item {
    std::int64_t serial;
    std::string booked, account, payer, code, result;
    double amount;
  };
  std::vector<Item> batch;
  for (int from = 1; from <= kItems; from += kBatch) {
    liteExec(db, "BEGIN");
    batch.clear();
    items.id(1, from).id(2, from + kBatch - 1);
    while (items.row())
      batch.push_back({sq().column_int64(items.s, 0), items.column(1), items.column(3), items.column(4),
                       items.column(5), items.column(6), sq().column_double(items.s, 2)});
    items.reset();
    for (const Item& i : batch) {
      if (otp) person.text(1, i.account).text(2, i.payer);
      else person.text(1, i.code);
      const bool found = person.row();
      const std::int64_t personAt = found ? sq().column_int64(person.s, 0) : 0;
      const std::string kod = found ? person.column(1) : std::string(), name = found ? person.column(2) : "",
                        addressee = found ? person.column(3) : "";
      person.reset();
      if (i.result != "00") {
        refuse.id(1, i.serial).num(2, i.amount).text(3, i.account).text(4, i.payer).text(5, name);
        refuse.text(6, i.result).text(7, reason).run();
        ++refusedRows;
      } else {
        std::int64_t invoiceAt = 0;
        double number = 0, paid = 0;
        std::string year;
        if (found) {
          invoice.text(1, kod);
          while (invoice.row()) {
            const double total = sq().column_double(invoice.s, 5), was = sq().column_double(invoice.s, 6);
            const int ejel = sq().column_int(invoice.s, 7);
            if (invoice.column(3) == addressee && invoice.column(4) == "2" && (ejel == 2 || (ejel == 5 && was < total)) &&
                (total == i.amount || total - was == i.amount)) {
              invoiceAt = sq().column_int64(invoice.s, 0);
              number = sq().column_double(invoice.s, 1);
              year = invoice.column(2);
              paid = was + i.amount;
              break;
            }
          }
          invoice.reset();
        }
        if (invoiceAt == 0) {
          keep.text(1, kod).num(2, i.amount).text(3, i.payer).run();
          ++kept;
        } else {
          pay.num(1, paid).id(2, 5).text(3, i.booked).id(4, invoiceAt).run();
          payment.num(1, number).text(2, kod).text(3, year).text(4, i.booked).text(5, addressee);
          payment.num(6, i.amount).text(7, name).run();
          totals.num(1, i.amount).id(2, personAt).run();
          ++booked;
        }
      }
      posted.id(1, i.serial).run();
    }
    if (broken) {
      sq().db_cacheflush(db);
      return;
    }
    liteExec(db, "COMMIT");
  }
}

void sqlitePost(benchmark::State& state, bool otp) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/";
  const std::string path = dir + "post.sqlite";
  double wall = 0, cpu = 0, peakAfter = 0;
  long booked = 0, refusedRows = 0, kept = 0;
  constexpr int kBatch = 20000;  // postingBatchItems() of the posting
  for (auto _ : state) {
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sq().open(path.c_str(), &db);
    liteFill(db, otp);
    sq().close(db);
    malloc_trim(0);
    booked = refusedRows = kept = 0;
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    sq().open(path.c_str(), &db);
    liteExec(db, "PRAGMA synchronous=FULL");
    liteExec(db, "PRAGMA cache_size=-131072");
    litePost(db, otp, kBatch, false, booked, refusedRows, kept);
    sq().close(db);
    wall = seconds(t0, Clock::now());
    cpu = bench::cpuSeconds() - c0;
    peakAfter = peakMb();
  }
  if (booked + refusedRows + kept != kItems) state.SkipWithError("the posting on SQLite missed items");
  state.counters["items"] = kItems;
  state.counters["payments"] = static_cast<double>(booked);
  state.counters["rejected"] = static_cast<double>(refusedRows);
  state.counters["posting_s"] = wall;
  state.counters["posting_cpu_s"] = cpu;
  state.counters["peak_mb"] = peakAfter;
  std::fprintf(stderr,
               "%s return of %d items posted on SQLite: %.2f s (processor %.2f s), %ld payments, %ld rejected, %ld kept; "
               "peak %.1f MiB\n",
               otp ? "OTP" : "giro", kItems, wall, cpu, booked, refusedRows, kept, peakAfter);
  std::filesystem::remove(path);
}
void BM_OtpReturnSqlitePost(benchmark::State& state) { sqlitePost(state, true); }
void BM_GiroReturnSqlitePost(benchmark::State& state) { sqlitePost(state, false); }
BENCHMARK(BM_OtpReturnSqlitePost)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GiroReturnSqlitePost)->Iterations(1)->Unit(benchmark::kSecond);

void BM_OtpReturnBrokenUndoSqlite(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/";
  const std::string path = dir + "undo.sqlite";
  double wall = 0, cpu = 0;
  long payments = -1;
  std::string error;
  for (auto _ : state) {
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
    sqlite3* db = nullptr;
    sq().open(path.c_str(), &db);
    liteFill(db, true);
    sq().close(db);
    const pid_t child = ::fork();
    if (child == 0) {
      long booked = 0, refusedRows = 0, kept = 0;
      sqlite3* broken = nullptr;
      sq().open(path.c_str(), &broken);
      liteExec(broken, "PRAGMA synchronous=FULL");
      liteExec(broken, "PRAGMA cache_size=-131072");
      litePost(broken, true, kItems + 1, true, booked, refusedRows, kept);
      ::_exit(9);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 9 || !std::filesystem::exists(path + "-journal"))
      error = "the posting on SQLite was not broken off before its commit";
    malloc_trim(0);
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    sq().open(path.c_str(), &db);
    liteExec(db, "PRAGMA synchronous=FULL");
    {
      LiteStmt count(db, "SELECT count(*) FROM payments");
      payments = count.row() ? sq().column_int64(count.s, 0) : -1;
    }
    sq().close(db);
    wall = seconds(t0, Clock::now());
    cpu = bench::cpuSeconds() - c0;
  }
  if (payments != 0) error = "payments left after the rollback";
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["items"] = kItems;
  state.counters["undo_s"] = wall;
  state.counters["undo_cpu_s"] = cpu;
  std::fprintf(stderr, "OTP posting of %d items on SQLite broken off before its commit: rolled back in %.2f s "
               "(processor %.2f s)\n", kItems, wall, cpu);
  std::filesystem::remove(path);
}
BENCHMARK(BM_OtpReturnBrokenUndoSqlite)->Iterations(1)->Unit(benchmark::kSecond);

// A page saved by a browser full of "&nbsp;" (a million of them behind the header's 178
// characters), read whole: one pass, as fast as any return of its size.
void BM_OtpReturnFullOfNbsp(benchmark::State& state) {
  std::string filler;
  filler.reserve(6'000'000);
  for (int i = 0; i < 1'000'000; ++i) filler += "&nbsp;";
  const std::string bytes = apptest::otpReturnHeader("20260520") + filler + "\r\n" +
                            apptest::otpReturnItem(1, 500, "P", "111111112222222233333333", "Nev", '1', "00") +
                            "\r\n" + apptest::otpReturnTrailer(1, 500) + "\r\n";
  std::string error;
  for (auto _ : state) {
    const auto r = dorvanw::bank::readOtpReturn(bytes, &error);
    if (!r) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(r->itemCount);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OtpReturnFullOfNbsp)->Unit(benchmark::kMillisecond);

}  // namespace
