// The report engine at size: a 500-page table report is built, its preview goes to the last
// page and back, and pages 100 to 120 are printed to the PDF printer.
// Target: the build stays well under a second per hundred pages; page moves and printing
// replay recorded pages and never run the report again.

#include <benchmark/benchmark.h>

#include <QtCore/QTimer>

#include <filesystem>

#include "classlib/report/kvreport.h"
#include "classlib/report/nytolig.h"
#include "classlib/report/repdesign.h"
#include "classlib/report/reppreview.h"
#include "classlib/report/reptable.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"

namespace {

using platform::Args;
using platform::Value;
using namespace vexa2;

constexpr int kPages = 500;

// The report: a heading and rows of three columns until 500 pages are full.
void tableReport(kvRepDesign& e) {
  int n = 0;
  Value cells = Value::array({Value::block([&](const Args&) { return Value(std::to_string(100000 + n)); }),
                              Value::block([&](const Args&) { return Value("Kovács Éva " + std::to_string(n % 97)); }),
                              Value::block([&](const Args&) { return Value(1234.5 * (n % 31)); })});
  e.StartReport();
  auto t = e.CreateTable({}, Value::array({"Számla", "Név", "Összeg;Ft"}), cells);
  t->ResetNotification();
  t->ColSep(Value(true));
  t->Create();
  t->PrintHeader();
  while (e.PageCount() < kPages || !t->PendingBreak()) {
    ++n;
    t->PrintRow();
  }
  t->Close();
  e.EndReport();
}

std::string scratch() {
  const auto dir = std::filesystem::temp_directory_path() / "dorvan_report_bench";
  std::filesystem::create_directories(dir);
  platform::print::setPdfFolder(dir.string());
  return dir.string();
}

std::shared_ptr<kvReport> shownReport() {
  static std::shared_ptr<kvReport> r = [] {
    platform::gui::harness::ensureApplication();
    scratch();
    auto printer = std::make_shared<platform::print::Printer>();
    printer->create(platform::print::kPdfPrinterName);
    auto w = KVREPORT(nullptr, nullptr, platform::gui::Point{10, 10}, platform::gui::Size{900, 700});
    w->ReportBuilder(kvRepDesign::block(tableReport));
    w->Printer(printer);
    w->Create();
    w->Show();
    return w;
  }();
  return r;
}

void BM_Build500PageTableReport(benchmark::State& state) {
  platform::gui::harness::ensureApplication();
  for (auto _ : state) {
    auto ps = std::make_shared<platform::print::PresSpace>();
    ps->create(nullptr, {2000, 2870}, platform::print::Unit::LoMetric);
    auto e = std::make_shared<kvRepDesign>(nullptr, ps);
    tableReport(*e);
    benchmark::DoNotOptimize(e->PageCount());
    state.counters["pages"] = e->PageCount();
    e->Destroy();
  }
}
BENCHMARK(BM_Build500PageTableReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewToLastPageAndBack(benchmark::State& state) {
  auto r = shownReport();
  for (auto _ : state) {
    r->goBottom();
    r->goTop();
  }
  state.counters["pages"] = r->PageCount();
}
BENCHMARK(BM_PreviewToLastPageAndBack)->Unit(benchmark::kMillisecond);

void BM_PrintPages100To120(benchmark::State& state) {
  auto r = shownReport();
  r->EnableTolIg(Value(true));
  for (auto _ : state) {
    // The range dialog is answered as soon as it shows.
    std::function<void()> answer = [&answer] {
      auto found = platform::gui::harness::findWindows(
          [](const platform::gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("nytolig"); });
      if (found.empty()) {
        QTimer::singleShot(1, answer);
        return;
      }
      auto d = std::dynamic_pointer_cast<NYTOLIG>(found.front());
      d->wtol->SetData(Value(100));
      d->wig->SetData(Value(120));
      d->bezar(true);
    };
    QTimer::singleShot(1, answer);
    r->Print();
  }
}
BENCHMARK(BM_PrintPages100To120)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
