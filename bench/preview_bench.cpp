// Graphic lists: drawing a long list into the page store, showing its first page in the
// preview window, turning a page (one page read and replayed), and the memory a list takes
// at 50 and at 500 pages. Targets: 500 pages drawn and page 1 shown in seconds, a page turn
// under 0.2 s, memory at 500 pages within a few MB of that at 50 (pages live in the store,
// not in memory). Runs headless (QT_QPA_PLATFORM=offscreen).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QtWidgets/QWidget>

#include "benchutil.h"
#include "platform/core/memvar.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/print/printer.h"
#include "platform/text/strings.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/install.h"

namespace {

using bench::Clock;
using bench::rssMb;
using bench::seconds;

void setUp() {
  const std::string dir = bench::setUpHeadless("preview_bench");
  platform::setPub("pub_temput", dir);
}

// A list of n pages as the fee lists draw them: a header with column heads, 50 rows of
// name, code and amounts, a rule every ten rows.
std::shared_ptr<kerno::MyPreview> drawList(int pages) {
  kerno::GralistArgs a;
  a.title = std::string("Befizetendő díjak");
  a.printer = std::string(platform::print::kPdfPrinterName);
  auto l = kerno::GRALIST(a);
  const int body = l->font("9.Arial");
  const int bold = l->font("9.Arial Bold");
  const std::vector<kerno::MyPreview::HeaderRow> rows = {
      {false, {{"Befizetendő díjak 2024. március", 0, bold, 200}}},
      {false, {{"Név", 0, bold}, {"Kód", 900, bold}, {"Összeg", 1500, bold, 300}}}};
  int row = 0;
  for (int p = 0; p < pages; ++p) {
    l->fejlec(rows);
    for (int r = 0; r < 50; ++r, ++row) {
      l->print("Kovács Éva Mária " + std::to_string(row), 0, std::nullopt, body);
      l->eprint(platform::PADL(std::to_string(10000 + row), 5), 900, 0);
      l->nprint(std::to_string(12000 + row * 7) + " Ft", 1500, 0);
      if (r % 10 == 9) l->line({0, l->ypos - 10}, {1800, l->ypos - 10}, 15);
    }
  }
  return l;
}

void BM_DrawShowAndTurn(benchmark::State& state) {
  setUp();
  // A short list first, so that what every run sets up once (fonts, the window classes)
  // is not counted as the list's memory.
  static const bool warm = [] {
    kerno::GRALISTELDOB(drawList(5));
    return true;
  }();
  (void)warm;
  const int pages = static_cast<int>(state.range(0));
  double draw = 0, show = 0, turn = 0, memory = 0, stored = 0;
  for (auto _ : state) {
    const double before = rssMb();
    const auto t0 = Clock::now();
    auto l = drawList(pages);
    const auto t1 = Clock::now();
    memory = rssMb() - before;
    stored = l->oldalmax;
    Clock::time_point shown;
    // The window's loop takes this event once page 1 is up and painted.
    platform::gui::postToGui([&] {
      platform::gui::harness::runUntilIdle(50);
      shown = Clock::now();
      auto& v = *l->oview;
      const int turns = 20;
      const auto a = Clock::now();
      for (int i = 0; i < turns; ++i) {
        v.kovezkezLap();
        v.ojixodk->widget()->repaint();
      }
      turn = seconds(a, Clock::now()) / turns;
      platform::gui::PostAppEvent(platform::gui::ev::Keyboard, platform::Value(double(platform::gui::key::Esc)));
    });
    kerno::GRALISTVEG(l);
    draw = seconds(t0, t1);
    show = seconds(t1, shown);
  }
  state.counters["pages"] = stored;
  state.counters["draw_s"] = draw;
  state.counters["show_page1_s"] = show;
  state.counters["page_turn_s"] = turn;
  state.counters["rss_growth_MB"] = memory;
}
BENCHMARK(BM_DrawShowAndTurn)->Arg(50)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
