// The table viewer on 1,000,000 indexed records: opening the table and its index, paging,
// going to the end and back, following the scroll thumb to ten positions, and a SEEK. The
// grid reads the table only through its skip and position blocks, so each step costs about
// one page of records whatever the table's size. Counted per iteration: the records the
// grid skipped over and the bytes the process read from the files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "proclib/table/install.h"
#include "proclib/tableview/brozer.h"

using namespace platform;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

constexpr int kRows = 1000000;

std::string scratch() {
  static std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "dorvan-tableviewbench-XXXXXX").string();
    return std::string(::mkdtemp(t.data())) + "/";
  }();
  return dir;
}

long long bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return 0;
}

std::string zeroFilled(long i, int width) {
  char b[24];
  std::snprintf(b, sizeof b, "%0*ld", width, i);
  return b;
}

// A table of a million records (code, name not in code order, amount) indexed on the name.
void makeTable() {
  static bool made = false;
  if (made) return;
  made = true;
  const std::string file = scratch() + "nagy";
  db::DBCREATE(file, std::vector<db::FieldSpec>{{"KOD", 'C', 7, 0}, {"NEV", 'C', 20, 0}, {"OSSZEG", 'N', 10, 2}});
  db::DBUSEAREA(true, std::nullopt, file, "NAGY", false);
  for (long i = 1; i <= kRows; ++i) {
    db::DBAPPEND();
    db::FIELDPUT(1, Value(zeroFilled(i, 7)));
    db::FIELDPUT(2, Value("Nev " + zeroFilled((i * 7919) % kRows, 7)));
    db::FIELDPUT(3, Value(double(i % 1000) / 4));
  }
  db::DBCREATEINDEX(scratch() + "nagynev", "NEV");
  db::DBCLOSEAREA();
}

void BM_Viewer_OpenPageEndThumbSeek(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gui::harness::ensureApplication();
  kerno::INSTALL();
  makeTable();
  long long skipped = 0, bytes = 0;
  double openMs = 0, pageMs = 0, endMs = 0, thumbMs = 0, seekMs = 0;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  for (auto _ : state) {
    const long long before = bytesRead();
    auto t0 = Clock::now();
    auto v = std::make_shared<kerno::BROZER>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt, gui::Size{900, 600});
    platform::setPub("pub_self", Value(platform::ObjectPtr(v)));
    v->create();
    v->menucsinal(v->MenuBar());
    v->Show();
    v->dbfnyit(scratch() + "nagy.dbf");
    v->indnyit(scratch() + "nagynev.ntx");
    const Value skip = v->obrowse->skipBlock;
    v->obrowse->skipBlock = Value::block([&skipped, skip](const Args& a) {
      const Value moved = skip.eval(a);
      skipped += std::abs(long(moved.numOr(0)));
      return moved;
    });
    auto t1 = Clock::now();
    for (int i = 0; i < 20; ++i) v->obrowse->PageDown();
    auto t2 = Clock::now();
    v->obrowse->GoBottom();
    v->obrowse->GoTop();
    auto t3 = Clock::now();
    for (int pos = 50; pos <= 1000; pos += 95) v->obrowse->scrolledV(-1, pos);
    auto t4 = Clock::now();
    const bool found = v->area()->seek(Value("Nev 0500000"), false);
    v->obrowse->RefreshAll();
    auto t5 = Clock::now();
    if (!found) state.SkipWithError("SEEK found nothing");
    openMs += ms(t0, t1);
    pageMs += ms(t1, t2);
    endMs += ms(t2, t3);
    thumbMs += ms(t3, t4);
    seekMs += ms(t4, t5);
    bytes += bytesRead() - before;
    v->ot1.leall();
    v->destroy();
    platform::publicRelease("pub_self");
    db::DBCLOSEALL();
    gui::REMOVEEVENT({});
  }
  const double n = double(state.iterations());
  state.counters["open_ms"] = openMs / n;
  state.counters["page20_ms"] = pageMs / n;
  state.counters["end_and_back_ms"] = endMs / n;
  state.counters["thumb11_ms"] = thumbMs / n;
  state.counters["seek_ms"] = seekMs / n;
  state.counters["records_skipped"] = double(skipped) / n;
  state.counters["bytes_read"] = double(bytes) / n;
  state.counters["table_bytes"] = double(std::filesystem::file_size(scratch() + "nagy.dbf"));
}
BENCHMARK(BM_Viewer_OpenPageEndThumbSeek)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
