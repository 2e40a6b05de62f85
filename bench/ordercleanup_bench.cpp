// The clean-up of old orders (Takarítás a már elszámolt igények közül) at a large kitchen: a
// thousand persons' day orders and billing lines over DORVAN_CLEANUP_DAYS days (200 by
// default: 200,000 records in each table), their vouchers and the event log; the limit takes
// away the first tenth. The clean-up alone (its look at every table it packs, the deletions'
// unit, the packs and the balances) is timed, in wall-clock and processor time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/orders/igtakarit.h"
#include "appdata.h"
#include "benchutil.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"

namespace {

namespace db = platform::db;
using bench::Clock;
using bench::seconds;
using platform::Date;
using platform::Value;

const int kDays = std::getenv("DORVAN_CLEANUP_DAYS") ? std::atoi(std::getenv("DORVAN_CLEANUP_DAYS")) : 200;
constexpr int kPersons = 1000;
const Date kFirst = Date::fromYmd(2025, 1, 1);

std::string code(int i) { return platform::STRZERO(i, 5); }

void fill(apptest::DataDir& d) {
  platform::setPub("ctargyev", Value("2025"));
  apptest::DataDir::Bulk bulk(d);
  for (int p = 1; p <= kPersons; ++p) d.person(code(p), "Személy " + code(p), "001");
  for (int day = 0; day < kDays; ++day) {
    const Date at = kFirst.plusDays(day);
    for (int p = 1; p <= kPersons; ++p) {
      d.dayRecord(code(p), at, {"0001"}, {500});
      d.menuLine(code(p), at, "0001", 500, "*");
    }
    d.add("esemeny", {{{"EDATUM", Value(at)}, {"ESZOV", Value("nap")}}});
  }
  for (int p = 1; p <= kPersons; ++p)
    for (int m = 1; m <= 6; ++m) d.voucher(code(p), "2025" + platform::STRZERO(m, 2), 100);
}

void BM_OrderCleanup(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  double wall = 0, cpu = 0;
  std::size_t kept = 0;
  for (auto _ : state) {
    apptest::DataDir d;
    fill(d);
    db::DBCLOSEALL();
    kerno::NYIT(Value(0), "igtorzs", true);
    db::DBSETORDER(2);
    bench::PerfWindow window;
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    dorvanw::orders::cleanOrders(kFirst.plusDays(kDays / 10));
    wall = seconds(t0, Clock::now());
    cpu = bench::cpuSeconds() - c0;
    db::DBCLOSEALL();
    kept = d.rows("igtorzs").size();
  }
  platform::settings().set(platform::set::Deleted, hidden);
  state.counters["orders"] = static_cast<double>(kDays) * kPersons;
  state.counters["kept"] = static_cast<double>(kept);
  state.counters["cleanup_s"] = wall;
  state.counters["cleanup_cpu_s"] = cpu;
  std::fprintf(stderr, "order clean-up of %d orders a table: %.3f s (processor %.3f s), %zu orders kept\n",
               kDays * kPersons, wall, cpu, kept);
}
BENCHMARK(BM_OrderCleanup)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
