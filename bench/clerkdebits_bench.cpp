// The clerk's actions that look at one person's direct debits, over a large kitchen's debit
// record book: a year of invoices' debits in the book (DORVAN_CLERK_BOOK records, 100,000 by
// default, twelve of each person, one in twelve of them a collected credit standing on a
// cancelled invoice), and for DORVAN_CLERK_ACTIONS persons (100 by default) an issued
// direct-debit invoice whose debit is at the bank. Each of three actions is done once for
// every one of those persons, as a clerk does it: the desk's question before a payment of the
// invoice, the storno's question about its debit, and the person's credit paying what the
// person owes (as the posting of a return does it for a person holding one). The first look
// of the run is timed apart; each action's wall-clock and processor time and the records read
// from the files are counted.
//
// Beside them, the person form's modify of one person over a year's orders
// (DORVAN_MODIFY_DAYS recorded days, 300 by default, every other one invoiced and finalised):
// renamed and moved to another fee type from the first of its days on, which recalculates
// every day's fee and billing line, keeps a saved copy of each finalised line and writes the
// name in the person's payment. Each save starts from the same tables (DORVAN_MODIFY_SAVES
// of them, 15 by default); the save alone is timed, the fastest and the median given.
//
// And the letters' texts saved, a unit over a table with memos (BM_LetterTextsSave).
//
// And the undo of a desk payment and of a storno broken off at their closing lines, over the
// same book (BM_ClerkUndo): for each of the persons, a child process enters the payment of
// the invoice (or cancels it) and dies as its closing line is written; the undo that follows
// is timed, its wall-clock and processor time added up.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/bank/debitstate.h"
#include "app/invoices/invoicedoc.h"
#include "app/invoices/storno.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/payments/posting.h"
#include "appdata.h"
#include "invoicing.h"
#include "benchutil.h"
#include "personform.h"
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
const int kBook = bench::envSetting("DORVAN_CLERK_BOOK", 100000);
const int kActions = bench::envSetting("DORVAN_CLERK_ACTIONS", 100);
const int kModifyDays = bench::envSetting("DORVAN_MODIFY_DAYS", 300);
const int kModifySaves = bench::envSetting("DORVAN_MODIFY_SAVES", 15);
const int kTextSaves = bench::envSetting("DORVAN_TEXT_SAVES", 50);

void fill(apptest::DataDir& d, const std::string& year) {
  platform::setPub("ctargyev", Value(year));
  platform::setPub("pub_bank", Value("OTP"));
  apptest::DataDir::Bulk bulk(d);
  for (int p = 1; p <= bench::bookPersons(kBook); ++p) d.person(personCode(p), "Személy " + personCode(p), "001");
  std::vector<apptest::Row> book = bench::debitBook(kBook, year);
  for (int n = 1; n <= kActions; ++n) {
    const double number = kBook + n;
    book.push_back({{"TAZON", Value(personCode(n))}, {"TFORMA", Value("O")}, {"TOSSZ", Value(600.0)},
                    {"TSZLASZ", Value(number)}, {"TEPER", Value(year)}, {"TFSZLA", Value(number)},
                    {"TFEPER", Value(year)}, {"TALLAP", Value("A")}, {"TFILE", Value("U1234567.061")},
                    {"TFDAT", Value(platform::DATE())}});
    d.invoiceHead(number, year, personCode(n), personCode(n), "2", 1000, 2);
  }
  d.add("terhtet", book);
}

// The undo of each person's desk payment (or storno) broken off at its closing line.
void BM_ClerkUndo(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  const std::string year = platform::DTOS(platform::DATE()).substr(0, 4);
  const bool storno = state.range(0) == 1;
  double wall = 0, cpu = 0;
  int undone = 0;
  for (auto _ : state) {
    apptest::DataDir d;
    fill(d, year);
    db::DBCLOSEALL();
    for (int n = 1; n <= kActions; ++n) {
      const pid_t child = ::fork();
      if (child == 0) {
        dorvanw::journal::JournalUnit::onWrite() = [] {
          if (dorvanw::journal::JournalUnit::writeKind() == "done") ::_exit(9);
        };
        const double number = kBook + n;
        if (storno) {
          apptest::openForStorno(personCode(n), year);
          kerno::REC_LOCK();
          dorvanw::invoices::stornoWrites(personCode(n), number, year);
        } else {
          for (const char* t : {"befizet", "szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
          dorvanw::payments::postPayment({number, year, personCode(n), personCode(n), "Személy " + personCode(n),
                                          platform::DATE(), 1000});
        }
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 9) return state.SkipWithError("not broken off at its closing line");
      const double c0 = bench::cpuSeconds();
      const auto t0 = Clock::now();
      undone += dorvanw::journal::undoBrokenUnits() ? 1 : 0;
      db::DBCLOSEALL();
      wall += seconds(t0, Clock::now());
      cpu += bench::cpuSeconds() - c0;
    }
  }
  platform::settings().set(platform::set::Deleted, hidden);
  if (undone != kActions) state.SkipWithError("not every unit was undone");
  state.counters["undone"] = undone;
  state.counters["undo_s"] = wall;
  state.counters["undo_cpu_s"] = cpu;
  std::fprintf(stderr, "%d %s broken off at the closing line over a book of %d records: undone in %.3f s (processor %.3f s)\n",
               undone, storno ? "stornos" : "desk payments", kBook, wall, cpu);
}
BENCHMARK(BM_ClerkUndo)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ClerkActions(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  const std::string year = platform::DTOS(platform::DATE()).substr(0, 4);
  int answered = 0;
  for (auto _ : state) {
    apptest::DataDir d;
    fill(d, year);
    db::DBCLOSEALL();
    const auto timed = [&](const char* name, const std::function<bool(int)>& action, int times) {
      const std::uint64_t r0 = db::recordsRead();
      const double c0 = bench::cpuSeconds();
      const auto t0 = Clock::now();
      for (int n = 1; n <= times; ++n) answered += action(n) ? 1 : 0;
      const double wall = seconds(t0, Clock::now()), cpu = bench::cpuSeconds() - c0;
      const auto read = static_cast<double>(db::recordsRead() - r0);
      state.counters[std::string(name) + "_s"] = wall;
      state.counters[std::string(name) + "_cpu_s"] = cpu;
      state.counters[std::string(name) + "_read"] = read;
      std::fprintf(stderr, "%-7s %4d over a book of %d records: %.3f s (processor %.3f s), %.0f records read\n", name,
                   times, kBook, wall, cpu, read);
    };
    const auto desk = [&](int n) {
      const bool asked = !dorvanw::bank::paymentWhileAtBankQuestion({kBook + n + 0.0, year}, 100).empty();
      db::DBCLOSEALL();
      return asked;
    };
    timed("first", desk, 1);
    timed("desk", desk, kActions);
    timed("storno", [&](int n) {
      kerno::NYIT(Value(0), "szlafej");
      db::DBSETORDER(5);
      db::DBSEEK(Value(year + platform::STR(kBook + n, 10)));
      const bool asked = !dorvanw::bank::stornoDebitText().empty();
      db::DBCLOSEALL();
      return asked;
    }, kActions);
    timed("credit", [&](int n) {
      for (const char* t : {"szlafej", "befizet", "atorzs"}) kerno::NYIT(Value(0), t);
      dorvanw::journal::JournalUnit unit;
      unit.begin("befizet", personCode(n));
      const bool paid = !dorvanw::bank::creditsPayOwed(unit, personCode(n)).empty();
      unit.done();
      db::DBCLOSEALL();
      return paid;
    }, kActions);
  }
  platform::settings().set(platform::set::Deleted, hidden);
  state.counters["book"] = kBook;
  state.counters["answered"] = answered;
}
BENCHMARK(BM_ClerkActions)->Iterations(1)->Unit(benchmark::kSecond);

// The person form's modify, saved as the clerk saves it (the question about the closed
// period answered yes twice).
void BM_PersonModify(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  const platform::Date today = platform::DATE();
  const std::string year = platform::DTOS(today).substr(0, 4);
  for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{{"ctargyev", Value(year)},
                                                                         {"pub_kedvkell", Value(false)},
                                                                         {"pub_tkod", Value("1")}})
    platform::setPub(name, v);
  std::vector<double> times;
  for (auto _ : state) {
    apptest::DataDir d;
    const platform::Date first = today.plusDays(-kModifyDays);
    {
      apptest::DataDir::Bulk bulk(d);
      d.paymentMode("1", "Készpénz", 0);
      d.addressee("S0001", "Kiss Anna", "7100", "Szekszárd", "Fő utca 1.");
      d.feeType("1", "Teljes árú");
      d.feeType("3", "Kedvezményes");
      d.menu("0001", "Ebéd");
      d.rate("0001", "1", 500, first.plusDays(-1000));
      d.rate("0001", "3", 250, first.plusDays(-1000));
      d.group("001", "Napközi", "01");
      d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"TKOD", Value("1")}, {"SKOD", Value("S0001")}});
      d.person("00002", "Tóth Ede", "001", {{"FKOD", Value("1")}, {"TKOD", Value("1")}, {"SKOD", Value("S0001")}});
      for (int n = 0; n < kModifyDays; ++n) {
        const platform::Date day = first.plusDays(n);
        for (const char* code : {"00001", "00002"}) {
          d.dayRecord(code, day, {"    ", "    ", "0001", "    ", "    "}, {0, 0, 500, 0, 0});
          if (n % 2 == 0) d.menuLine(code, day, "0001", 500, "*", 500, " ", dorvanw::invoices::invoiceRef(1, year));
          else d.menuLine(code, day, "0001", 500);
        }
      }
      d.add("befizet", {{{"BPART", Value("00002")}, {"BEPER", Value(year)}, {"BDATUM", Value(today.plusDays(-5))},
                         {"BOSSZ", Value(500)}, {"BTIPUS", Value("3")}, {"NEV", Value("Tóth Ede")}}});
    }
    db::DBCLOSEALL();
    const auto start = d.files();
    for (int n = 0; n < kModifySaves; ++n) {
      dorvanw::persons::PersonTask task;
      const auto form = apptest::openPersonForm(task, dorvanw::persons::ModeModify, "00002");
      form->nev->SetData(Value("Tóth Ede Péter"));
      form->tkod->SetData(Value("3"));
      form->erv_tol->SetData(Value(first));
      boxes.answer(1);
      boxes.answer(1);
      const auto t0 = Clock::now();
      form->vege(true);
      times.push_back(seconds(t0, Clock::now()));
      boxes.dropAnswers();
      if (form->Status() == 1) {
        form->destroy();
        state.SkipWithError("the modify was not saved");
        break;
      }
      db::DBCLOSEALL();
      // The save did the whole work: a saved copy of every finalised line.
      if (n == 0 && static_cast<int>(d.rows("ment_ink").size()) != (kModifyDays + 1) / 2) {
        state.SkipWithError("the modify did not recalculate every day");
        break;
      }
      d.putBack(start);
    }
  }
  platform::settings().set(platform::set::Deleted, hidden);
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["days"] = kModifyDays;
    state.counters["fastest_ms"] = times.front() * 1000;
    state.counters["median_ms"] = times[times.size() / 2] * 1000;
    std::fprintf(stderr, "person modify over %d days: fastest %.1f ms, median %.1f ms of %zu saves\n", kModifyDays,
                 times.front() * 1000, times[times.size() / 2] * 1000, times.size());
  }
}
BENCHMARK(BM_PersonModify)->Iterations(1)->Unit(benchmark::kMillisecond);

// The letters' texts saved as their form saves them: one unit over the four records of a
// letter, each changed under its lock, the two memos written over longer texts (in place, in
// their blocks) and the two fields. DORVAN_TEXT_SAVES saves (50 by default), each alone
// timed, the fastest and the median given.
void BM_LetterTextsSave(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) {
    apptest::DataDir d;
    std::vector<apptest::Row> records;
    for (const char* letter : {"Felszólító", "Egyenlegközlő"}) {
      records.push_back({{"MEMSZOV", Value::memo(std::string(letter) + " levél bevezető szövege, amely hosszabb a későbbinél.\r\n")}});
      records.push_back({{"MEMSZOV", Value::memo(std::string(letter) + " levél záró szövege, amely hosszabb a későbbinél.")}});
      records.push_back({{"ADAT", Value("Aláíró Neve")}});
      records.push_back({{"ADAT", Value("vezető")}});
    }
    d.letterTexts(records);
    kerno::NYIT(Value(0), "szov");
    for (int n = 0; n < kTextSaves; ++n) {
      const std::string tail = std::to_string(n % 10);
      const Value writes[] = {Value::memo("Kérjük, rendezze nyolc napon belül " + tail + ".\r\n"),
                              Value::memo("Köszönjük " + tail + "."), Value("Új Aláíró " + tail), Value("vezető")};
      const char* fields[] = {"MEMSZOV", "MEMSZOV", "ADAT", "ADAT"};
      const auto t0 = Clock::now();
      dorvanw::journal::JournalUnit unit;
      unit.begin("felszoveg");
      for (int r = 0; r < 4; ++r) {
        db::DBGOTO(r + 1);
        if (!db::DBRLOCK(r + 1)) {
          state.SkipWithError("a letter text could not be locked");
          return;
        }
        unit.changeLocked([&] { db::fieldPutByName(fields[r], writes[r]); });
      }
      unit.done();
      db::DBUNLOCK();
      times.push_back(seconds(t0, Clock::now()));
    }
    db::DBCLOSEALL();
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["fastest_ms"] = times.front() * 1000;
    state.counters["median_ms"] = times[times.size() / 2] * 1000;
    std::fprintf(stderr, "letter texts save: fastest %.2f ms, median %.2f ms of %zu saves\n", times.front() * 1000,
                 times[times.size() / 2] * 1000, times.size());
  }
}
BENCHMARK(BM_LetterTextsSave)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
