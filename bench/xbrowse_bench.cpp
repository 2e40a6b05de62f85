// The drawn grid over a table of 100,000 records: creating it (layout and data image),
// its first paint, and a refresh. The grid must read only the rows it shows, whatever the
// size of the table: a counter column notes every record whose cells are read, and the
// benchmark reports the distinct records read and the value reads per step next to the
// rows shown. (Every paint waits a hundredth of a second before it draws, as the grid
// always did; the times include that wait.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcolumn.h"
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

std::string table() {
  static std::string path = [] {
    std::string t = (std::filesystem::temp_directory_path() / "dorvan-xbrowse-XXXXXX").string();
    std::string file = std::string(::mkdtemp(t.data())) + "/meals.dbf";
    db::DBCREATE(file, Value::array({Value::array({"NAME", "C", 20, 0}), Value::array({"AMOUNT", "N", 10, 2}),
                                     Value::array({"PAID", "L", 1, 0})}));
    db::DBUSEAREA(true, std::nullopt, file, "", false);
    char text[32];
    for (int i = 1; i <= kRecords; ++i) {
      db::DBAPPEND();
      std::snprintf(text, sizeof text, "Name %06d", i);
      db::fieldPutByName("NAME", Value(text));
      db::fieldPutByName("AMOUNT", Value(i * 1.5));
      db::fieldPutByName("PAID", Value(i % 3 == 0));
    }
    db::DBCOMMIT();
    db::DBCLOSEAREA();
    return file;
  }();
  return path;
}

struct Reads {
  std::set<long> records;
  long values = 0;
  void clear() {
    records.clear();
    values = 0;
  }
} reads;

void BM_GridCreatePaintRefresh(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gui::harness::ensureApplication();
  const std::string file = table();
  db::DBUSEAREA(true, std::nullopt, file, "MEALS", true);
  db::DBGOTO(kRecords / 2);
  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{640, 480});
  form->create();
  gui::harness::showAndActivate(*form);
  double created = 0, painted = 0, refreshed = 0, rows = 0, createReads = 0, refreshReads = 0, values = 0;
  for (auto _ : state) {
    reads.clear();
    auto start = std::chrono::steady_clock::now();
    auto g = std::make_shared<kvXBrowse>(form->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{600, 420});
    // The counter column reads the record number as its value and notes it.
    g->AddColumnDB(Value::array({Value::array({"Rec", Value::block([](const Args&) {
                                                  const long r = db::RECNO();
                                                  reads.records.insert(r);
                                                  ++reads.values;
                                                  return Value(double(r));
                                                }),
                                               Value(), 8}),
                                 "NAME", "AMOUNT", "PAID"}));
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

}  // namespace
