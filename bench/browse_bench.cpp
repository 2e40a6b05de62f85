// The makers' table browse over 100,000 persons: opening it, paging down fifty pages and
// going to the end. The browse reads the table only through its skip and position blocks,
// so each step reads about one page of records whatever the table's size. Counted per
// iteration: the rows the browse read (cell reads of one column), the records it skipped
// over, and the bytes the process read from table and index files while opening, paging
// and going to the end, beside the table's size. (The first scroll position counts the
// keys of the controlling index once per open: that reads the index, not the table.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "classlib/dialog/kvdialog.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "proclib/browse/dbr.h"
#include "proclib/table/install.h"

using namespace platform;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

constexpr int kRows = 100000;
constexpr int kPages = 50;

std::string scratch() {
  static std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "dorvan-browsebench-XXXXXX").string();
    return std::string(::mkdtemp(t.data())) + "/";
  }();
  return dir;
}

// Bytes this process has read through read() so far.
long long bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return 0;
}

std::string zeroFilled(int i, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*d", width, i);
  return b;
}

// The persons table: code, name (not in code order), group; indexes on name and code.
void makeTable() {
  static bool made = false;
  if (made) return;
  made = true;
  const std::string file = scratch() + "atorzs";
  db::DBCREATE(file, std::vector<db::FieldSpec>{{"KOD", 'C', 6, 0}, {"NEV", 'C', 30, 0}, {"IKOD", 'C', 3, 0}});
  db::DBUSEAREA(true, std::nullopt, file, "ATORZS", false);
  db::DBCREATEINDEX(scratch() + "atorzs1", "NEV");
  db::DBCREATEINDEX(scratch() + "atorzs2", "KOD");
  db::ORDLISTCLEAR();
  db::ORDLISTADD(scratch() + "atorzs1");
  db::ORDLISTADD(scratch() + "atorzs2");
  for (int i = 1; i <= kRows; ++i) {
    db::DBAPPEND();
    db::FIELDPUT(1, Value(zeroFilled(i, 6)));
    db::FIELDPUT(2, Value("Name " + zeroFilled(int((long(i) * 7919) % kRows), 6)));
    db::FIELDPUT(3, Value(zeroFilled(i % 40, 3)));
  }
  db::DBCLOSEAREA();
}

void BM_Dbr_OpenPageEnd(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gui::harness::ensureApplication();
  kerno::INSTALL();
  makeTable();
  long long rows = 0, skipped = 0, openBytes = 0, pageBytes = 0, endBytes = 0;
  for (auto _ : state) {
    db::DBCLOSEALL();
    db::DBUSEAREA(true, std::nullopt, scratch() + "atorzs", "ATORZS", true);
    db::ORDLISTADD(scratch() + "atorzs1");
    db::ORDLISTADD(scratch() + "atorzs2");
    db::DBSETORDER(1);
    db::DBGOTOP();
    const long long before = bytesRead();
    auto form = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{700, 460});
    form->create();
    auto b = std::make_shared<kerno::DBR>(form->drawingArea(), nullptr, gui::Point{4, 52}, gui::Size{676, 356});
    b->ConnectDb(db::SELECT());
    b->EnableOrder(Value(true));
    b->EnableSearch(Value(true));
    Value code = Value::block([&rows](const Args&) {
      ++rows;
      return db::fieldGetByName("ATORZS->KOD");
    });
    b->AddColumnDB(Value::array({Value::array({"Név", "nev", Value(), 20, Value(), 1}),
                                 Value::array({"Azonosító", code, Value(), 6, Value(), Value::array({2, 6, "0"})}),
                                 Value::array({"Csoport", "ikod", Value(), 3})}));
    const Value skip = b->skipBlock;
    b->skipBlock = Value::block([&skipped, skip](const Args& a) {
      const Value moved = skip.eval(a);
      skipped += std::abs(long(moved.numOr(0)));
      return moved;
    });
    b->create();
    const long long opened = bytesRead();
    for (int i = 0; i < kPages; ++i) b->keyboard(gui::key::PgDn);
    const long long paged = bytesRead();
    b->keyboard(gui::key::ctrl(gui::key::PgDn));
    openBytes += opened - before;
    pageBytes += paged - opened;
    endBytes += bytesRead() - paged;
    form->destroy();
    gui::REMOVEEVENT({});
  }
  const double n = double(state.iterations());
  state.counters["rows_read"] = double(rows) / n;
  state.counters["records_skipped"] = double(skipped) / n;
  state.counters["open_bytes"] = double(openBytes) / n;
  state.counters["page_bytes"] = double(pageBytes) / n;
  state.counters["end_bytes"] = double(endBytes) / n;
  state.counters["table_bytes"] = double(std::filesystem::file_size(scratch() + "atorzs.dbf"));
}
BENCHMARK(BM_Dbr_OpenPageEnd)->Unit(benchmark::kMillisecond);

}  // namespace
