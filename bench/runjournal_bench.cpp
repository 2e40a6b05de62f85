// Whether a charging run broke off, as every start and every charging run asks the billing
// journal, over a journal that was not emptied for a year (something stayed open all along):
// twelve monthly runs of DORVAN_RUNJOURNAL_PERSONS persons (1,000 by default), each with a
// line for every day line it changed (22 a person), and 250 working days of 40 other units
// (payments, orders) of five lines each between them. The last run either broke off after
// half its steps or ended. The question alone is timed (the median of 21 askings), in
// wall-clock and processor time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/charging/runjournal.h"
#include "app/journal/journalfile.h"
#include "appdata.h"
#include "benchutil.h"

namespace {

using bench::Clock;
using bench::seconds;
namespace journal = dorvanw::journal;

const int kPersons = std::getenv("DORVAN_RUNJOURNAL_PERSONS") ? std::atoi(std::getenv("DORVAN_RUNJOURNAL_PERSONS")) : 1000;
constexpr int kBatch = 100;  // persons a step of the run

// The journal's text, line by line, each unit known by the offset of its opening line.
struct Writer {
  std::string text;
  long line(const std::string& l) {
    const long at = static_cast<long>(text.size()) + 1;  // after the leading line end
    text += journal::framed(l);
    return at;
  }
  long unit(const std::string& task) { return line("UNIT\t" + task + "\t20270101 08:00\tgep1\t00001"); }
};

std::string ymd(int m, int d) {
  char b[16];
  std::snprintf(b, sizeof b, "2027%02d%02d", m, d);
  return b;
}

void otherUnits(Writer& w, int n) {
  for (int u = 0; u < n; ++u) {
    const std::string id = std::to_string(w.unit("befizet"));
    for (int i = 0; i < 4; ++i) w.line("CHG\t" + id + "\tbefizet\t" + std::to_string(u * 4 + i) + "\tBOSSZ\tN1000\tN1200\t1a2b3c4d");
    w.line("DONE\t" + id);
  }
}

// A month's run: its steps, each person's day lines changed; broken: it stops after half.
void run(Writer& w, int month, bool broken) {
  w.line("RUN\t" + ymd(month, 1) + "\t" + ymd(month, 28) + "\t2027\t" + ymd(month, 28) + " 09:00\tgep1");
  const int steps = (kPersons + kBatch - 1) / kBatch;
  for (int s = 0; s < (broken ? steps / 2 : steps); ++s) {
    const std::string id = std::to_string(w.unit("terheles"));
    for (int p = s * kBatch; p < std::min(kPersons, (s + 1) * kBatch); ++p) {
      for (int day = 0; day < 22; ++day)
        w.line("CHG\t" + id + "\tinka\t" + std::to_string(p * 22 + day) + "\tZARVA\tC \tCI\t9f8e7d6c");
      w.line("NUM\t" + id + "\t" + std::to_string(month * 10000 + p));
      w.line("LIST\t" + id + "\t" + std::to_string(p) + "\tSzemély neve\t12000");
    }
    if (!broken && s + 1 == steps) w.line("FINAL\t" + id);
    w.line("DONE\t" + id + "\t" + std::to_string(s) + "\tF\t" + ymd(month, 28));
  }
  if (!broken) w.line("END");
}

void BM_UnfinishedRunInAYearsJournal(benchmark::State& state) {
  const bool broken = state.range(0) != 0;
  apptest::DataDir d;
  Writer w;
  for (int month = 1; month <= 12; ++month) {
    otherUnits(w, 21 * 40);
    run(w, month, broken && month == 12);
  }
  std::ofstream(journal::journalFile(), std::ios::binary | std::ios::trunc) << w.text;
  std::vector<double> walls, cpus;
  std::size_t listed = 0;
  for (auto _ : state) {
    for (int i = 0; i < 21; ++i) {
      const double c0 = bench::cpuSeconds();
      const auto t0 = Clock::now();
      const auto left = dorvanw::charging::RunJournal().unfinished();
      walls.push_back(seconds(t0, Clock::now()));
      cpus.push_back(bench::cpuSeconds() - c0);
      listed = left ? left->listed.size() : 0;
      if (left.has_value() != broken) state.SkipWithError("the run read wrongly");
    }
  }
  std::sort(walls.begin(), walls.end());
  std::sort(cpus.begin(), cpus.end());
  state.counters["journal_MiB"] = static_cast<double>(w.text.size()) / (1024.0 * 1024.0);
  state.counters["ask_ms"] = walls[walls.size() / 2] * 1e3;
  state.counters["ask_cpu_ms"] = cpus[cpus.size() / 2] * 1e3;
  state.counters["listed"] = static_cast<double>(listed);
  std::fprintf(stderr, "journal of %.1f MiB, last run %s: asked in %.3f ms (processor %.3f ms), %zu persons listed\n",
               static_cast<double>(w.text.size()) / (1024.0 * 1024.0), broken ? "broken off" : "ended",
               walls[walls.size() / 2] * 1e3, cpus[cpus.size() / 2] * 1e3, listed);
}
BENCHMARK(BM_UnfinishedRunInAYearsJournal)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
