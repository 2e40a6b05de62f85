// Text lists: filling a document of many pages, its preview (every page laid out into the
// preview table) and its character job written to the PDF printer's ".prn" file, with the
// memory taken at 50 and at 500 pages. Targets: a 500-page list previewed and its job
// written in seconds; memory nearly flat with the page count (the lines live in the work
// tables, not in memory). Runs headless (QT_QPA_PLATFORM=offscreen).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchutil.h"

#include "platform/core/memvar.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "platform/text/strings.h"
#include "proclib/table/install.h"
#include "proclib/textlist/document.h"

namespace {

using bench::Clock;
using bench::rssMb;
using bench::seconds;

void setUp() {
  bench::setUpHeadless("textlist_bench");
}

// A list as the fee lists write it: a header, then 60 lines a page of name, code and
// amount with condensed and bold tags, a page break after each page.
void fill(kerno::DOCUMENT& d, int pages) {
  d.HeaderWidth = 77;
  d.setheader({"<B+>Befizetendő díjak 2024. március<B->", "Név                      Kód      Összeg"});
  int row = 0;
  for (int p = 0; p < pages; ++p) {
    for (int r = 0; r < 60; ++r, ++row)
      d.addline("<C+>" + platform::PADR("Kovács Éva Mária " + std::to_string(row), 25) +
                platform::PADL(std::to_string(10000 + row), 5) + "<C-> " +
                platform::PADL(std::to_string(12000 + row * 7) + " Ft", 12));
    d.NewPage();
  }
}

void BM_FillPreviewAndPrint(benchmark::State& state) {
  setUp();
  const int pages = static_cast<int>(state.range(0));
  double filled = 0, previewed = 0, printed = 0, memory = 0, laidOut = 0;
  for (auto _ : state) {
    const double before = rssMb();
    const auto t0 = Clock::now();
    kerno::DOCUMENT d;
    fill(d, pages);
    const auto t1 = Clock::now();
    d.Preview(false, platform::print::kPdfPrinterName);
    const auto t2 = Clock::now();
    d.print(false, platform::print::kPdfPrinterName);
    const auto t3 = Clock::now();
    memory = rssMb() - before;
    laidOut = d.PageNo;
    filled = seconds(t0, t1);
    previewed = seconds(t1, t2);
    printed = seconds(t2, t3);
  }
  state.counters["pages"] = laidOut;
  state.counters["fill_s"] = filled;
  state.counters["preview_s"] = previewed;
  state.counters["char_job_s"] = printed;
  state.counters["rss_growth_MB"] = memory;
}
BENCHMARK(BM_FillPreviewAndPrint)->Arg(50)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
