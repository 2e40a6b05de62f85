// Compiling and evaluating index keys and a filter against an in-memory record.
// Target: a compiled key such as UPPER(NEV)+DTOS(DATUM) evaluates in under a microsecond.

#include <benchmark/benchmark.h>

#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "tests/platform/core/fake_fieldsource.h"

namespace {

using platform::Value;

const char* const kTexts[] = {
    "UPPER(NEV)+DTOS(DATUM)",
    "IG_KOD+DTOC(DATUM)+MENU_K",
    "STR(TSORSZ,10)+TEPER+STR(TETSORSZ,3)",
    "IG_KOD== mszsz .And. Empty( ZARVA )",
};

platform::testing::FakeFieldSource& source() {
  static platform::testing::FakeFieldSource fs = [] {
    platform::testing::FakeFieldSource s;
    // A realistic width of table: the fields used sit among others.
    s.open(1, "ETKEZES",
           {{"AZON", "000123"},
            {"NEV", "Kovács Éva Mária              "},
            {"IG_KOD", "0012"},
            {"DATUM", Value(platform::Date::fromYmd(2024, 3, 5))},
            {"MENU_K", "A1"},
            {"TSORSZ", Value::number(42, 10, 0)},
            {"TEPER", "202402"},
            {"TETSORSZ", Value::number(7, 3, 0)},
            {"ZARVA", " "},
            {"MEGJ", "megjegyzés"}});
    return s;
  }();
  return fs;
}

void BM_Compile(benchmark::State& state) {
  const char* text = kTexts[state.range(0)];
  state.SetLabel(text);
  for (auto _ : state) benchmark::DoNotOptimize(platform::compile(text));
}
BENCHMARK(BM_Compile)->DenseRange(0, 3);

void BM_Eval(benchmark::State& state) {
  const char* text = kTexts[state.range(0)];
  state.SetLabel(text);
  platform::testing::FieldSourceScope scope(&source());
  platform::PrivateFrame frame;
  frame.declare("mszsz", Value("0012"));
  platform::Expr e = platform::compile(text);
  for (auto _ : state) benchmark::DoNotOptimize(platform::eval(e));
}
BENCHMARK(BM_Eval)->DenseRange(0, 3);

// The same key through the code block the table engine keeps per order.
void BM_EvalBlock(benchmark::State& state) {
  platform::testing::FieldSourceScope scope(&source());
  Value block = platform::toBlock(platform::compile(kTexts[0]));
  state.SetLabel(kTexts[0]);
  for (auto _ : state) benchmark::DoNotOptimize(block.eval());
}
BENCHMARK(BM_EvalBlock);

void BM_Type(benchmark::State& state) {
  platform::testing::FieldSourceScope scope(&source());
  state.SetLabel(kTexts[0]);
  for (auto _ : state) benchmark::DoNotOptimize(platform::typeOf(kTexts[0]));
}
BENCHMARK(BM_Type);

}  // namespace
