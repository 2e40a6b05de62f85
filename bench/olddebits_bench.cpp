// The one-time reading of an older installation's direct debits into their records, as the
// first task after an upgrade does it: a large kitchen's year of invoices (DORVAN_OLDDEBIT_INVOICES,
// 100,000 by default, twelve of each person), one in twelve marked as at the bank, one in
// twenty-four waiting in the item table. The reading alone is timed, in wall-clock and
// processor time; the records it makes are counted.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/bank/debitstate.h"
#include "appdata.h"
#include "benchutil.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"

namespace {

namespace db = platform::db;
using bench::Clock;
using bench::seconds;
using platform::Value;

const int kInvoices =
    std::getenv("DORVAN_OLDDEBIT_INVOICES") ? std::atoi(std::getenv("DORVAN_OLDDEBIT_INVOICES")) : 100000;

std::string code(int i) { return platform::STRZERO(i, 5); }
double amount(int i) { return 1000 + (i % 97) * 10; }

void fill(apptest::DataDir& d) {
  platform::setPub("ctargyev", Value("2026"));
  platform::setPub("pub_bank", Value("GIRO"));
  apptest::DataDir::Bulk bulk(d);
  const int persons = (kInvoices + 11) / 12;
  for (int p = 1; p <= persons; ++p) d.person(code(p), "Személy " + code(p), "001", {{"FKOD", Value("2")}});
  for (int i = 1; i <= kInvoices; ++i) {
    const int p = 1 + (i - 1) % persons;
    const bool atBank = i % 12 == 0;
    d.invoiceHead(i, "2026", code(p), code(p), "2", amount(i), atBank ? 2 : 5,
                  {{"EFELAD", Value(atBank ? "A" : " ")}, {"EFOSSZ", Value(atBank ? 0.0 : amount(i))}});
    if (i % 24 == 5)
      d.add("gir_tet", {{{"TTIP", Value("02")}, {"TSOR", Value(platform::STRZERO(i, 6))},
                         {"TFT", Value(platform::STRZERO(amount(i), 10))}, {"TAZON", Value(code(p))}}});
  }
}

void BM_OlderDebitsRead(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  double wall = 0, cpu = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    apptest::DataDir d;
    fill(d);
    db::DBCLOSEALL();
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    const bool read = dorvanw::bank::convertOldDebits();
    wall = seconds(t0, Clock::now());
    cpu = bench::cpuSeconds() - c0;
    benchmark::DoNotOptimize(read);
    db::DBCLOSEALL();
    records = d.rows("terhtet").size();
  }
  platform::settings().set(platform::set::Deleted, hidden);
  state.counters["invoices"] = kInvoices;
  state.counters["records"] = static_cast<double>(records);
  state.counters["reading_s"] = wall;
  state.counters["reading_cpu_s"] = cpu;
  std::fprintf(stderr, "older debits of %d invoices: read in %.2f s (processor %.2f s), %zu records\n", kInvoices, wall,
               cpu, records);
}
BENCHMARK(BM_OlderDebitsRead)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
