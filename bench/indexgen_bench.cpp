// The reindex task's build of one index with its progress window (the bar moved at every
// record), against the table engine's plain build of the same key, on the 1,000,000-record
// meals table opened exclusively, as the reindex task opens its tables. The two files are
// the same; the window must cost little beside the build.
#include <benchmark/benchmark.h>

#include "benchutil.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/table/indexgen.h"

namespace {

namespace db = platform::db;
constexpr int kRows = 1000000;
const char* const kKey = "NAME+STR(AMOUNT,10,2)";

void openMeals() {
  bench::setUpHeadless("indexgen-bench");
  const std::string table = bench::mealsTable(kRows);
  db::DBCLOSEALL();
  db::DBUSEAREA(true, std::nullopt, table, "MEALS", false);
}

void BM_IndexgenWithProgressWindow(benchmark::State& state) {
  openMeals();
  const std::string dir = bench::setUpHeadless("indexgen-bench");
  kerno::CSIKBOX win;
  win.create();
  for (auto _ : state) kerno::INDEXGEN(kKey, dir + "meals_w", &win);
  win.bezar();
  db::DBCLOSEALL();
}
BENCHMARK(BM_IndexgenWithProgressWindow)->Unit(benchmark::kSecond)->Iterations(3);

void BM_PlainBuild(benchmark::State& state) {
  openMeals();
  const std::string dir = bench::setUpHeadless("indexgen-bench");
  for (auto _ : state) db::DBCREATEINDEX(dir + "meals_p.ntx", kKey);
  db::DBCLOSEALL();
}
BENCHMARK(BM_PlainBuild)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
