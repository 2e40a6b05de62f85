// The memory a bank return's take-over needs: a return of DORVAN_RETURN_ITEMS items (100,000
// unless asked otherwise), in the format of DORVAN_RETURN_FORMAT ("otp" or "giro", OTP unless
// asked otherwise), is written to a file piece by piece and taken over. The counters give the
// process's peak resident memory before the take-over and after it (getrusage), so that
// /usr/bin/time -v and the counters tell the same: the take-over's own need is the growth.
// A giro return holds at most 999,999 items (its count has six digits). Target: the growth
// does not depend on the number of items.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/bank/returnfile.h"
#include "appdata.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "returnlines.h"

namespace {

namespace db = platform::db;
using platform::Value;

const long kItems = std::getenv("DORVAN_RETURN_ITEMS") ? std::atol(std::getenv("DORVAN_RETURN_ITEMS")) : 100000;
const bool kOtp = !std::getenv("DORVAN_RETURN_FORMAT") || std::string(std::getenv("DORVAN_RETURN_FORMAT")) != "giro";

double peakMb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The return file, written a thousand items at a time so that the writing needs no memory
// of its own.
void writeReturn(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  double total = 0;
  out << (kOtp ? apptest::otpReturnHeader("20260520")
               : "01DETSTA9" + std::string(13, ' ') + "202605150001" + std::string(92, ' '))
      << "\r\n";
  std::string chunk;
  for (long i = 1; i <= kItems; ++i) {
    const double amount = 1000 + double(i % 97) * 10;
    total += amount;
    const std::string code = platform::STRZERO(double(i % 100000), 5);
    chunk += kOtp ? apptest::otpReturnItem(int(i), amount, "PAYER" + code, "11773016" + platform::STRZERO(double(i), 16),
                                           "Személy " + code, '1', "00")
                  : apptest::giroReturnLine(int(i), amount, "00", "20260519", code);
    chunk += "\r\n";
    if (i % 1000 == 0 || i == kItems) {
      out << platform::cp852::encodeLossy(chunk);
      chunk.clear();
    }
  }
  out << (kOtp ? apptest::otpReturnTrailer(int(kItems), total) : "03" + platform::STRZERO(double(kItems), 6) +
                                                                     platform::STRZERO(total, 16))
      << "\r\n";
}

void BM_ReturnTakeOverMemory(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  std::string error;
  double before = 0, after = 0;
  for (auto _ : state) {
    apptest::DataDir d;
    platform::setPub("pub_bank", Value(kOtp ? "OTP " : "GIRO"));
    const std::string file = d.base() + "ret.txt";
    writeReturn(file);
    before = peakMb();
    error = kOtp ? dorvanw::bank::takeOverOtp(file, "ret.txt", platform::Date::fromYmd(2026, 5, 15))
                 : dorvanw::bank::takeOverGiro(file);
    after = peakMb();
    db::DBCLOSEALL();
  }
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["items"] = double(kItems);
  state.counters["peak_before_mb"] = before;
  state.counters["peak_after_mb"] = after;
  std::fprintf(stderr, "%s return of %ld items: peak %.1f MB before the take-over, %.1f MB after (%.1f MB more)\n",
               kOtp ? "OTP" : "giro", kItems, before, after, after - before);
}
BENCHMARK(BM_ReturnTakeOverMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
