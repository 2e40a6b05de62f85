// The data server's moves inside a scope: a table of 100,000 records whose index scope
// admits 1,000 of them (one key prefix, spread over the whole file). GoTop, GoBottom, a
// skip by a page and a seek must each read a bounded number of records, whatever the size
// of the table; a user scope of 100,000 entries moves by its list without reading the
// records it passes. The counter "reads" is the records read from the file per move.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "classlib/dbserver/dbserver.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/readcount.h"

using namespace platform;
using namespace platform::db;

namespace {

constexpr int kRows = 100000;
constexpr int kGroups = 100;  // each key prefix admits kRows / kGroups records
constexpr int kPage = 20;

std::string scratch() {
  static std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "dorvan-srvbench-XXXXXX").string();
    return std::string(::mkdtemp(t.data())) + "/";
  }();
  return dir;
}

// CODE: three digits of the group, then the record's own number: the records of one group
// lie spread over the whole table.
std::string code(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%03d%06d", i % kGroups, i);
  return b;
}

std::shared_ptr<vexa2::kvDbServer> table() {
  static std::shared_ptr<vexa2::kvDbServer> server = [] {
    const std::string file = scratch() + "scoped.dbf";
    DBCREATE(file, std::vector<FieldSpec>{{"CODE", 'C', 9, 0}, {"NAME", 'C', 30, 0}, {"AMOUNT", 'N', 12, 2}});
    DBUSEAREA(true, std::nullopt, file, "t", false);
    for (int i = 1; i <= kRows; ++i) {
      DBAPPEND();
      fieldPutByName("CODE", Value(code(i)));
      fieldPutByName("NAME", Value("name " + std::to_string(i)));
      fieldPutByName("AMOUNT", Value(i * 1.25));
    }
    DBCREATEINDEX(scratch() + "scoped.ntx", "CODE");
    DBCLOSEAREA();
    Value v = vexa2::OPENDBSERVER(Value(file));
    auto s = std::dynamic_pointer_cast<vexa2::kvDbServer>(v.object());
    s->TopScope(Value("042"));
    s->BottomScope(Value("042"));
    return s;
  }();
  return server;
}

// Runs one move per iteration and reports the records it read and whether it stayed in the
// scope.
template <class Move>
void measure(benchmark::State& state, Move move) {
  auto s = table();
  s->GoTop();
  const std::uint64_t before = recordsRead();
  for (auto _ : state) move(*s);
  state.counters["reads"] =
      benchmark::Counter(static_cast<double>(recordsRead() - before), benchmark::Counter::kAvgIterations);
  state.counters["in_scope"] = s->Eof() ? 0 : 1;
}

void BM_GoTop(benchmark::State& state) { measure(state, [](vexa2::kvDbServer& s) { s.GoTop(); }); }
void BM_GoBottom(benchmark::State& state) { measure(state, [](vexa2::kvDbServer& s) { s.GoBottom(); }); }

void BM_SkipPage(benchmark::State& state) {
  bool down = true;
  measure(state, [&down](vexa2::kvDbServer& s) {
    s.Skip(down ? kPage : -kPage);
    if (s.Eof() || s.Bof()) down = !down;
  });
}

void BM_Seek(benchmark::State& state) {
  int i = 0;
  measure(state, [&i](vexa2::kvDbServer& s) {
    i = (i + 7919) % (kRows / kGroups);
    benchmark::DoNotOptimize(s.Seek(Value(code(42 + i * kGroups)), false));
  });
}

void BM_ScopeCount(benchmark::State& state) {
  auto s = table();
  for (auto _ : state) state.counters["admitted"] = static_cast<double>(s->ScopeLastRec());
}

// A user scope listing every record backwards: its moves go to the listed record only.
void BM_UserScopeMoves(benchmark::State& state) {
  auto s = table();
  Value list = Value::array();
  for (int i = kRows; i >= 1; --i) list.items().push_back(Value(i));
  s->SetUserScope("all", list);
  s->EvalUserScope("all");
  const std::uint64_t before = recordsRead();
  long moves = 0;
  for (auto _ : state) {
    s->Skip(1000);
    if (s->Eof()) s->GoTop();
    s->GoBottom();
    s->Skip(-999);
    moves += 4;
  }
  state.counters["reads_per_move"] = static_cast<double>(recordsRead() - before) / static_cast<double>(moves);
  s->EvalUserScope("all", false);
}

}  // namespace

BENCHMARK(BM_GoTop);
BENCHMARK(BM_GoBottom);
BENCHMARK(BM_SkipPage);
BENCHMARK(BM_Seek);
BENCHMARK(BM_ScopeCount)->Iterations(3);
BENCHMARK(BM_UserScopeMoves);
