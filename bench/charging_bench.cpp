// The charging run at size: 10,000 persons with a month of daily orders (two menus, two fee
// types, bank payers with accounts, vouchers, care hours, corrections, lunch delivery with
// committee discounts, discounts shown on invoices) are charged as the menu task charges
// them, journal included, and timed against one sequential read of every table the run
// reads, made in the same process just before.
// Target: the run takes at most 3 times the read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/charging/chargerun.h"
#include "app/common/textlistshow.h"
#include "appdata.h"
#include "benchutil.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "proclib/table/nyit.h"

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

// The processor time of this process so far: on a shared machine the run's own work shows
// here even while other processes make the wall-clock figures wander.
double cpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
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

void BM_ChargeTenThousandPersons(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  double made = 0, read = 0, charged = 0, readCpu = 0, chargedCpu = 0;
  std::size_t invoices = 0, items = 0;
  for (auto _ : state) {
    apptest::DataDir d;
    const auto t0 = Clock::now();
    fill(d);
    made = seconds(t0, Clock::now());
    // The charge list is made in full and then dropped (no print dialog to wait for).
    auto previous = dorvanw::setTextListPresenter([](kerno::DOCUMENT&) {});
    const double c0 = cpuSeconds();
    read = sequentialRead();
    const double c1 = cpuSeconds();
    readCpu = c1 - c0;
    const auto t1 = Clock::now();
    {
      dorvanw::charging::RunJournal journal;
      dorvanw::charging::ChargeRun run;
      run.kezd = ymd(2024, 3, 1);
      run.veg = ymd(2024, 3, 31);
      run.run(&journal);
      db::DBCLOSEALL();
    }
    charged = seconds(t1, Clock::now());
    chargedCpu = cpuSeconds() - c1;
    dorvanw::setTextListPresenter(previous);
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
  std::fprintf(stderr,
               "charging %d persons: fill %.2f s, sequential read %.3f s, run %.2f s (%.1f times the read); "
               "processor time: read %.3f s, run %.2f s (%.1f times)\n",
               kPersons, made, read, charged, read > 0 ? charged / read : 0, readCpu, chargedCpu,
               readCpu > 0 ? chargedCpu / readCpu : 0);
}
BENCHMARK(BM_ChargeTenThousandPersons)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
