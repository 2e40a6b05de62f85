// The drawn grid over a table of 100,000 records: creating it (layout and data image),
// its first paint, and a refresh; then the moves that read a whole view (PgDn, Ctrl+PgDn,
// Ctrl+PgUp and a released scroll-bar slider). The grid must read only the rows it shows, whatever the
// size of the table: a counter column notes every record whose cells are read, and the
// benchmark reports the distinct records read and the value reads per step next to the
// rows shown. (Every paint waits a hundredth of a second before it draws, as the grid
// always did; the times include that wait.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "benchutil.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
using vexa2::xgrid::kvXBrowse;

namespace {

constexpr int kRecords = 100000;


struct Reads {
  std::set<long> records;
  long values = 0;
  void clear() {
    records.clear();
    values = 0;
  }
} reads;

// A grid over the table whose first column reads the record number as its value and notes
// it; not created yet.
std::shared_ptr<kvXBrowse> countingGrid(const std::shared_ptr<gui::VygDialog>& form) {
  auto g = std::make_shared<kvXBrowse>(form->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{600, 420});
  g->AddColumnDB(Value::array({Value::array({"Rec", Value::block([](const Args&) {
                                                const long r = db::RECNO();
                                                reads.records.insert(r);
                                                ++reads.values;
                                                return Value(double(r));
                                              }),
                                             Value(), 8}),
                               "NAME", "AMOUNT", "PAID"}));
  return g;
}

std::shared_ptr<gui::VygDialog> openTableAndForm() { return bench::openMealsAndForm(kRecords); }

void BM_GridCreatePaintRefresh(benchmark::State& state) {
  auto form = openTableAndForm();
  double created = 0, painted = 0, refreshed = 0, rows = 0, createReads = 0, refreshReads = 0, values = 0;
  for (auto _ : state) {
    reads.clear();
    auto start = std::chrono::steady_clock::now();
    auto g = countingGrid(form);
    g->Create();
    g->Show();
    auto mid = std::chrono::steady_clock::now();
    createReads += double(reads.records.size());
    g->handleEvent(gui::ev::Paint, Value::array({0, 0, 0, 0}), Value());
    auto drawn = std::chrono::steady_clock::now();
    reads.clear();
    g->RefreshAll();
    auto end = std::chrono::steady_clock::now();
    refreshReads += double(reads.records.size());
    values += double(reads.values);
    rows += g->rowCount();
    created += std::chrono::duration<double, std::milli>(mid - start).count();
    painted += std::chrono::duration<double, std::milli>(drawn - mid).count();
    refreshed += std::chrono::duration<double, std::milli>(end - drawn).count();
    g->Destroy();
  }
  const double n = double(state.iterations());
  state.counters["rows_shown"] = rows / n;
  state.counters["records_read_create"] = createReads / n;
  state.counters["records_read_refresh"] = refreshReads / n;
  state.counters["value_reads_refresh"] = values / n;
  state.counters["ms_create"] = created / n;
  state.counters["ms_first_paint"] = painted / n;
  state.counters["ms_refresh"] = refreshed / n;
  form->destroy();
  db::DBCLOSEAREA();
}
BENCHMARK(BM_GridCreatePaintRefresh)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each whole-view move on its own: the distinct records whose cells it reads (one view is
// rows_shown) and its time.
void BM_GridViewMoves(benchmark::State& state) {
  auto form = openTableAndForm();
  auto g = countingGrid(form);
  g->Create();
  g->Show();
  g->handleEvent(gui::ev::Paint, Value::array({0, 0, 0, 0}), Value());
  struct Step {
    const char* name;
    std::function<void()> run;
    double ms = 0, records = 0;
  };
  std::vector<Step> steps{{"pgdn", [&] { g->PageDown(); }},
                          {"ctrl_pgdn", [&] { g->goBottom(); }},
                          {"ctrl_pgup", [&] { g->goTop(); }},
                          {"slider_500", [&] { g->ScrollVertical(Value(500), Value(6)); }}};
  for (auto _ : state) {
    for (auto& step : steps) {
      reads.clear();
      const auto start = std::chrono::steady_clock::now();
      step.run();
      step.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      step.records += double(reads.records.size());
      // The posted notifications are not part of the move.
      gui::harness::runUntilIdle();
    }
  }
  const double n = double(state.iterations());
  state.counters["rows_shown"] = g->rowCount();
  for (const auto& step : steps) {
    state.counters[std::string("records_read_") + step.name] = step.records / n;
    state.counters[std::string("ms_") + step.name] = step.ms / n;
  }
  g->Destroy();
  form->destroy();
  db::DBCLOSEAREA();
}
BENCHMARK(BM_GridViewMoves)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
