// The classic browse over a table of 100,000 records: opening it (creating, connecting,
// adding the columns and showing it), then the moves that read a whole view: a page down,
// the end (Ctrl+PgDn) and a released scroll-bar slider at the middle. The browse must read
// only the rows it shows, whatever the size of the table: a counter column notes every
// record whose cells are read, and the benchmark reports the distinct records read per step
// next to the rows shown.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "classlib/browse/kvbrowse.h"
#include "benchutil.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/harness.h"

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
using vexa2::kvBrowse;

namespace {

constexpr int kRecords = 100000;


std::set<long> reads;

// The browse over the open table, with a first column that notes the record it reads.
std::shared_ptr<kvBrowse> countingBrowse(const std::shared_ptr<gui::VygDialog>& form) {
  auto b = std::make_shared<kvBrowse>(form->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{600, 420});
  b->EnableSearch(Value(true));
  b->ConnectDB(Value(db::SELECT()));
  b->AddColumn(Value::block([](const Args&) {
                 const long r = db::RECNO();
                 reads.insert(r);
                 return Value(double(r));
               }),
               8, "Rec");
  b->AddColumnDB(Value::array({"NAME", "AMOUNT", "PAID"}));
  return b;
}

std::shared_ptr<gui::VygDialog> openTableAndForm() { return bench::openMealsAndForm(kRecords); }

double ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

void BM_ClassicBrowseOpen(benchmark::State& state) {
  auto form = openTableAndForm();
  double opened = 0, records = 0, rows = 0;
  for (auto _ : state) {
    reads.clear();
    const auto start = std::chrono::steady_clock::now();
    auto b = countingBrowse(form);
    b->Create();
    b->Show();
    opened += ms(start);
    records += double(reads.size());
    rows += b->rowCount();
    b->Destroy();
  }
  const double n = double(state.iterations());
  state.counters["rows_shown"] = rows / n;
  state.counters["records_read_open"] = records / n;
  state.counters["ms_open"] = opened / n;
  form->destroy();
  db::DBCLOSEAREA();
}
BENCHMARK(BM_ClassicBrowseOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ClassicBrowseViewMoves(benchmark::State& state) {
  auto form = openTableAndForm();
  auto b = countingBrowse(form);
  b->Create();
  b->Show();
  struct Step {
    const char* name;
    std::function<void()> run;
    double ms = 0, records = 0;
  };
  std::vector<Step> steps{{"pgdn", [&] { b->PageDown(); }},
                          {"ctrl_pgdn", [&] { b->GoBottom(); }},
                          {"ctrl_pgup", [&] { b->GoTop(); }},
                          {"slider_500", [&] { b->scrolledV(-1, 500); }}};
  for (auto _ : state) {
    for (auto& step : steps) {
      reads.clear();
      const auto start = std::chrono::steady_clock::now();
      step.run();
      step.ms += ms(start);
      step.records += double(reads.size());
      gui::harness::runUntilIdle();
    }
  }
  const double n = double(state.iterations());
  state.counters["rows_shown"] = b->rowCount();
  for (const auto& step : steps) {
    state.counters[std::string("records_read_") + step.name] = step.records / n;
    state.counters[std::string("ms_") + step.name] = step.ms / n;
  }
  b->Destroy();
  form->destroy();
  db::DBCLOSEAREA();
}
BENCHMARK(BM_ClassicBrowseViewMoves)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
