// The print of a range of direct-debit invoices over a large kitchen's debit record book: a
// year of invoices' debits in the book (DORVAN_ISSUE_BOOK records, 100,000 by default, twelve
// of each person, one in twelve of them a collected credit standing on a cancelled invoice),
// and DORVAN_ISSUE_INVOICES prepared direct-debit invoices (200 by default), each issued as
// the print of a range issues it, every one of them looking for its person's credit. The
// issues alone are timed, in wall-clock and processor time; the records read from the files
// are counted.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/bank/debitstate.h"
#include "app/invoices/szlakep.h"
#include "appdata.h"
#include "benchutil.h"
#include "debitbook.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/readcount.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"

namespace {

namespace db = platform::db;
using bench::Clock;
using bench::seconds;
using platform::Value;

using bench::personCode;
const int kBook = bench::envSetting("DORVAN_ISSUE_BOOK", 100000);
const int kIssued = bench::envSetting("DORVAN_ISSUE_INVOICES", 200);

void fill(apptest::DataDir& d, const std::string& year) {
  platform::setPub("ctargyev", Value(year));
  platform::setPub("pub_bank", Value("OTP"));
  const platform::Date today = platform::DATE();
  d.paymentMode("2", "Csoportos beszedés", 3);
  for (int m = 0; m < 3; ++m) {
    const int month = (platform::MONTH(today) + m - 1) % 12 + 1;
    d.workMonth(platform::YEAR(today) + (platform::MONTH(today) + m - 1) / 12, month);
  }
  d.param({{"CUTSZLA", Value(static_cast<double>(kBook + kIssued + 10))}});
  apptest::DataDir::Bulk bulk(d);
  for (int p = 1; p <= bench::bookPersons(kBook); ++p)
    d.person(personCode(p), "Személy " + personCode(p), "001",
             {{"FKOD", Value("2")}, {"INKAKOD", Value("ABCDEFGHIJKLMNOPQRSTUVWX")}, {"INKASZ", Value("1174600012345678")}});
  d.add("terhtet", bench::debitBook(kBook, year));
  for (int n = 1; n <= kIssued; ++n) {
    const double number = kBook + n;
    d.invoiceHead(number, year, personCode(n), personCode(n), "2", 1000, 1, {{"ETETEL", Value(1)}});
    d.invoiceLine(number, year, 1, 2, 393.7, 1000);
  }
}

void BM_IssueRange(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  const std::string year = platform::DTOS(platform::DATE()).substr(0, 4);
  double wall = 0, cpu = 0;
  std::uint64_t read = 0;
  int issued = 0;
  for (auto _ : state) {
    apptest::DataDir d;
    fill(d, year);
    db::DBCLOSEALL();
    for (const char* t : {"szlafej", "szlatet", "fizmod", "bnap"}) kerno::NYIT(Value(0), t);
    db::DBSELECTAREA("SZLAFEJ");
    std::vector<long> records;
    for (long r = 1; r <= db::LASTREC(); ++r) {
      db::DBGOTO(r);
      if (db::fieldGetByName("EJEL").numOr(0) == 1) records.push_back(r);
    }
    const std::uint64_t r0 = db::recordsRead();
    const double c0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    for (const long r : records) issued += dorvanw::invoices::issueInvoice(r, 1, 0) ? 1 : 0;
    wall = seconds(t0, Clock::now());
    cpu = bench::cpuSeconds() - c0;
    read = db::recordsRead() - r0;
    db::DBCLOSEALL();
  }
  platform::settings().set(platform::set::Deleted, hidden);
  state.counters["book"] = kBook;
  state.counters["issued"] = issued;
  state.counters["issue_s"] = wall;
  state.counters["issue_cpu_s"] = cpu;
  state.counters["records_read"] = static_cast<double>(read);
  std::fprintf(stderr, "%d invoices issued over a book of %d records: %.3f s (processor %.3f s), %llu records read\n",
               issued, kBook, wall, cpu, static_cast<unsigned long long>(read));
}
BENCHMARK(BM_IssueRange)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
