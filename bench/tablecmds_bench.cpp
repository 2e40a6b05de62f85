// The table viewer's conditional commands on the 1,000,000-record meals table: a REPLACE
// FOR of the amount under a condition on the name, with an index open on the amount (so
// every write moves a key), and a COUNT FOR. Both scan the whole table once in the index's
// order; REPLACE then locks and writes each of its 2,000 matching records on the shared
// table (each write its own record lock, record and index pages, as other workstations
// must see them). Reported per iteration: the records written or counted.
#include <benchmark/benchmark.h>

#include "benchutil.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/workarea.h"
#include "platform/gui/desktop.h"
#include "proclib/tableview/brozer.h"
#include "proclib/tableview/tablecmds.h"

namespace {

constexpr int kRows = 1000000;

// The viewer open on the meals table with an index on the amount, made once.
std::shared_ptr<kerno::BROZER> viewer() {
  static std::shared_ptr<kerno::BROZER> v = [] {
    namespace gui = platform::gui;
    const std::string dir = bench::setUpHeadless("tablecmds-bench");
    const std::string table = bench::mealsTable(kRows);
    auto w = std::make_shared<kerno::BROZER>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt, gui::Size{700, 480});
    platform::setPub("pub_self", platform::Value(platform::ObjectPtr(w)));
    w->create();
    w->dbfnyit(table);
    w->area()->createIndex(dir + "amount.ntx", "AMOUNT", {}, false);
    return w;
  }();
  return v;
}

void BM_ReplaceForWithTheReplacedFieldIndexed(benchmark::State& state) {
  auto v = viewer();
  long written = 0;
  for (auto _ : state) {
    written = kerno::replaceFor(*v, "AMOUNT", "AMOUNT + 1", "NAME <= \"Name 002000\"");
  }
  state.counters["written"] = double(written);
}
BENCHMARK(BM_ReplaceForWithTheReplacedFieldIndexed)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CountFor(benchmark::State& state) {
  auto v = viewer();
  const platform::Expr cond = platform::compile("AMOUNT > 750000 .AND. .NOT. PAID");
  long counted = 0;
  for (auto _ : state) counted = kerno::countFor(*v->area(), cond);
  state.counters["counted"] = double(counted);
}
BENCHMARK(BM_CountFor)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
