// Which return answers which of our direct-debit files, in both formats: before or after our
// own answer of the March file come the returns a shared download folder and a bank bring
// (a bank's partial answer, another site's return of some of the same items, a copy of an
// answer under another name or day, its items in another order, a longer person code, a
// header without our sender; a changed copy, a restore to an older backup). Each case is
// followed by our true return, the posting and April's file: every forint the bank took is
// booked once on its invoice, and April's file debits nobody again for March.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "app/bank/debitfile.h"
#include "app/bank/returnfile.h"
#include "app/payments/posting.h"
#include "bankcyclefixture.h"
#include "copydamages.h"
#include "readfault.h"

namespace {

using namespace bankcycle;

// The OTP return's records with item k's payer id crafted so that its payer key (account
// and payer id) hashes as ours did under the plain, unkeyed hash the match once used: its
// first sixteen characters changed, printable all.
std::vector<std::string> withCraftedPayer(std::vector<std::string> records, size_t k) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  std::string key = records[k].substr(62, 24) + records[k].substr(42, 20);
  const auto word = [](const std::string& s, size_t at) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + at, 8);
    return w;
  };
  std::uint64_t h = key.size() * kMix;
  for (size_t at = 0; at < 24; at += 8) h = std::rotl(h ^ word(key, at), 29) * kMix;
  const std::uint64_t ours = std::rotl(h ^ word(key, 24), 29) * kMix;
  std::mt19937_64 random(7);
  for (;;) {
    std::string first(8, ' ');
    for (char& c : first) c = char('A' + random() % 26);
    std::uint64_t w = 0;
    std::memcpy(&w, first.data(), 8);
    const std::uint64_t theirs = std::rotl(h ^ w, 29) * kMix;
    const std::uint64_t next = word(key, 32) ^ ours ^ theirs;
    std::string second(8, ' ');
    std::memcpy(second.data(), &next, 8);
    if (first == key.substr(24, 8) ||
        !std::all_of(second.begin(), second.end(), [](char c) { return c > ' ' && c < 0x7f; }))
      continue;
    records[k].replace(42, 16, first + second);
    return records;
  }
}

class ReturnMatch : public BankCycle {
 protected:
  using BankCycle::BankCycle;

  // The data folder as the fixture fills it, this test's clock and bank folder.
  void fresh() {
    steps->release();
    platform::gui::harness::runUntilIdle(50);
    boxes.dropAnswers();
    d().renew();
    steps = apptest::Steps::make(true);
    fill();
  }
  // The file's header, the items of those places (from 1), and a trailer counting them.
  std::vector<std::string> only(const std::vector<std::string>& records, const std::vector<size_t>& places) const {
    std::vector<std::string> out{records.front()};
    double total = 0;
    for (const size_t k : places) {
      out.push_back(records[k]);
      total += platform::VAL(records[k].substr(otp() ? 12 : 16, otp() ? 14 : 10)).numOr(0);
    }
    std::string trailer = records.back();
    if (otp()) trailer.replace(49, 21, zero(double(places.size()), 7) + zero(total, 14));
    else trailer.replace(2, 22, zero(double(places.size()), 6) + "0" + zero(total, 15));
    out.push_back(trailer);
    return out;
  }
  // The return with its items in the reverse order.
  std::vector<std::string> reversed(std::vector<std::string> records) const {
    std::reverse(records.begin() + 1, records.end() - 1);
    return records;
  }
  // The giro file's records with item k's person code written longer.
  std::vector<std::string> withCode(std::vector<std::string> records, size_t k, const std::string& code) const {
    records[k].replace(50, 24, pad(code, 24));
    return records;
  }
  // What the bank took of each payer's March debit, as our true return says (Béla refused).
  static double collected(const Payer& p) { return &p == &refused() ? 0 : p.march; }

  // After the case: every March invoice paid by the bank what it took, once; April's file
  // debits each payer April's fee (and, OTP, Béla's refused March debit sent again), no more.
  void checkMoney(const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
    for (const Payer& p : kPayers) {
      double booked = 0;
      for (const Row& b : d().rows("befizet"))
        if (text(b, "BPART") == p.code && text(b, "BTIPUS") == dorvanw::payments::type::Transfer) booked += num(b, "BOSSZ");
      EXPECT_EQ(booked, collected(p)) << p.name << ": booked";
      const Row invoice = bankcycle::only(d().rows("szlafej"), "EKAZON", p.code);
      EXPECT_EQ(num(invoice, "EFOSSZ"), collected(p)) << p.name << ": paid on the invoice";
    }
    charge(4, &Payer::april);
    apptest::issuePreparedInvoices();
    const std::vector<std::string> next = recordsOf(produce());
    std::map<std::string, double> debited;
    for (const std::string& r : next) {
      if (otp() && r.starts_with("88000")) {
        for (const Payer& p : kPayers)
          if (r.substr(62, 24) == p.account) debited[p.code] += platform::VAL(r.substr(12, 14)).numOr(0);
      } else if (!otp() && r.starts_with("02")) {
        debited[platform::TRIM(r.substr(50, 24))] += platform::VAL(r.substr(16, 10)).numOr(0);
      }
    }
    for (const Payer& p : kPayers)
      EXPECT_EQ(debited[p.code], p.april + (otp() && &p == &refused() ? p.march : 0)) << p.name << ": April's file";
  }

  // One case of the table: the March file made, the returns offered in order (each taken or
  // refused as said, a refusal naming what it should), each taken one posted.
  struct Offered {
    std::function<std::string(const std::vector<std::string>& sent)> bytes;
    const char* name;
    bool taken;
    const char* says = "";  // a refusal holds it
    const char* listed = "";  // taken, its posting's list has a line that holds it
  };
  struct Case {
    const char* name;
    std::vector<Offered> offered;
    bool otpOnly = false, giroOnly = false;
    std::function<void()> before = {};  // after the hand-over, before the returns
  };
  void run(const Case& c) {
    if ((c.otpOnly && !otp()) || (c.giroOnly && otp())) return;
    SCOPED_TRACE(c.name);
    fresh();
    charge(3, &Payer::march);
    apptest::issuePreparedInvoices();
    const std::vector<std::string> sent = recordsOf(produce());
    ASSERT_EQ(sent.size(), 5u);
    if (c.before) c.before();
    for (const Offered& o : c.offered) {
      const std::string told = tryTakeOver(o.bytes(sent), o.name);
      if (o.taken) {
        EXPECT_EQ(told, "") << o.name;
        boxes.answer(1);  // "Indulhat a beépítés"
        post();
        boxes.dropAnswers();
        EXPECT_GT(linesWith(o.listed), 0) << o.name << " lists no line with " << o.listed;
      } else {
        EXPECT_NE(told, "") << o.name << " taken over";
        EXPECT_NE(told.find(o.says), std::string::npos) << o.name << ": " << told;
        EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty()) << o.name;
      }
    }
    checkMoney(c.name);
  }
  void table();
  void aCopyOfTheFirstAnswerOfTheDayIsNoAnswerOfTheSecond();
  void aReturnOfAFileHandedOverBeforeARestoreIsRefusedNamingIt();
  void aCopyWithAnItemNoNumberIsToldAndNothingDone();
  void aCopyThatCannotBeReadIsToldAndNothingDone();
  void aReturnOfADayOfNoFileNamesTheLastHandedOverAndTellsADamagedCopyOnlyOfThose();
  // The March file handed over (its records) and April charged, a further file of the day to come.
  std::vector<std::string> sentWithAnotherCharged() {
    charge(3, &Payer::march);
    apptest::issuePreparedInvoices();
    const std::vector<std::string> sent = recordsOf(produce());
    charge(4, &Payer::march);
    apptest::issuePreparedInvoices();
    return sent;
  }
  // The names in the data folder.
  std::set<std::string> listing() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d().data())) names.insert(e.path().filename().string());
    return names;
  }
};

void ReturnMatch::table() {
  using Records = std::vector<std::string>;
  const auto ours = [this](const Records& s) { return bankReturn(s); };
  const char* notOurs = dorvanw::bank::kNoHandedFileText;
  const char* takenBefore = dorvanw::bank::kTakenBefore;
  // Another site's return of some of our items, for less than ours (collected in part).
  const auto lower = [this](std::vector<size_t> places) {
    return [this, places](const Records& s) {
      Records r = s;
      for (const size_t k : places) r = withAmount(r, k, platform::VAL(s[k].substr(otp() ? 12 : 16, otp() ? 14 : 10)).numOr(0) - 500 + 250);
      return bankReturn(only(r, places));
    };
  };
  const auto exact = [this](std::vector<size_t> places) {
    return [this, places](const Records& s) { return bankReturn(only(s, places)); };
  };
  const std::vector<Case> cases{
      {"our whole answer", {{ours, "R1.TXT", true}}},
      {"the bank's partial answer, then the rest", {{exact({1}), "R1.TXT", true}, {exact({2, 3}), "R2.TXT", true}}},
      {"the bank's partial answer, then the whole again",
       {{exact({1, 3}), "R1.TXT", true}, {ours, "R2.TXT", true}}},
      {"another site's one item for less, before ours", {{lower({1}), "MASIK.TXT", false, notOurs}, {ours, "R1.TXT", true}}},
      {"another site's items for less, before ours",
       {{lower({1, 3}), "MASIK.TXT", false, notOurs}, {ours, "R1.TXT", true}}},
      {"another site's items for less, after ours", {{ours, "R1.TXT", true}, {lower({1, 3}), "MASIK.TXT", false, takenBefore}}},
      {"another site's exact items, after ours", {{ours, "R1.TXT", true}, {exact({3}), "MASIK.TXT", false, takenBefore}}},
      {"a copy under another name", {{ours, "R1.TXT", true}, {ours, "R1COPY.TXT", false, takenBefore}}},
      {"the same items in another order", {{ours, "R1.TXT", true},
                                           {[&](const Records& s) { return bankReturn(reversed(s)); }, "R1B.TXT", false,
                                            takenBefore}}},
      {"a payer key crafted to our payer's hash", {{[&](const Records& s) { return bankReturn(withCraftedPayer(s, 1)); },
                                                    "MASIK.TXT", false, notOurs},
                                                   {ours, "R1.TXT", true}},
       true},
      {"a longer person code", {{[&](const Records& s) { return bankReturn(withCode(s, 2, refused().code + "77")); },
                                 "MASIK.TXT", false, notOurs},
                                {ours, "R1.TXT", true}},
       false, true},
      {"a header without our sender",
       {{[&](const Records& s) {
           std::string b = bankReturn(s);
           b.replace(9, 13, pad("MASIK12345678", 13));
           return b;
         },
         "R1.TXT", true},
        {ours, "R1COPY.TXT", false, takenBefore}},
       false, true},
      // (A debit booked by a wrong earlier answer: the later refusal of it names the
      // invoice and what to do, and takes nothing back itself, nor sends it again.)
      {"a refusal of a debit an earlier answer booked as collected",
       {{ours, "R1.TXT", true},
        {[this](const Records& s) {
           return bankReturn(s, kDebitDate, [this](const std::string& item) {
             return otp() ? item.substr(62, 24) == kPayers[0].account || item.substr(62, 24) == refused().account
                          : item.substr(50, 5) == kPayers[0].code || item.substr(50, 5) == refused().code;
           });
         },
         "R2.TXT", true, "", "ellentmondó válasz"}}},
      {"a changed copy store",
       {{ours, "R1.TXT", true}},
       false, false,
       [&] {
         const std::string store = d().data() + (otp() ? "otpm0406.dbf" : "giro0406.dbf");
         std::vector<std::string> rows = dorvanw::bank::readCopyStore(store).value();
         ASSERT_EQ(rows.size(), 5u);
         rows[1].replace(otp() ? 12 : 16, otp() ? 14 : 10, zero(1234, otp() ? 14 : 10));
         // (Changed whole: its trailer closes the items as they now stand.)
         const std::vector<std::string> changed = only(rows, {1, 2, 3});
         ASSERT_TRUE(dorvanw::bank::writeCopyStore(store, otp(), changed));
       }},
  };
  for (const Case& c : cases) run(c);
  // The same answer fetched again the next day, under its own name (the OTP folder lists it
  // with that day).
  if (otp()) {
    fresh();
    charge(3, &Payer::march);
    apptest::issuePreparedInvoices();
    const std::vector<std::string> sent = recordsOf(produce());
    EXPECT_EQ(tryTakeOver(bankReturn(sent), "R1.TXT"), "");
    boxes.answer(1);
    post();
    const std::string again = tryTakeOver(bankReturn(sent), "R1.TXT", kFileDate.plusDays(1));
    EXPECT_NE(again.find(takenBefore), std::string::npos) << again;
    checkMoney("fetched again the next day");
  }
}

// Two files of one day of the same items (the same flat fees two months running): the
// first's answer, taken over and posted, offered again under another name or the next day
// is refused (the clerk, asked whether it is the second's answer, says No), though its
// items fit the second's by their places; the second's own answer is then taken over and
// every invoice paid once, the refused payer's by nothing.
void ReturnMatch::aCopyOfTheFirstAnswerOfTheDayIsNoAnswerOfTheSecond() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> first = recordsOf(produce());
  charge(4, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> second = recordsOf(produce());
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(tryTakeOver(bankReturn(first), "R1.TXT"), "");
  boxes.answer(1);
  post();
  boxes.dropAnswers();
  for (const auto& [name, day] : {std::pair{"R1COPY.TXT", kFileDate}, std::pair{"R1.TXT", kFileDate.plusDays(1)}}) {
    const std::string told = tryTakeOver(bankReturn(first), name, day);
    EXPECT_NE(told, "") << name << " taken over";
    EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty()) << name;
  }
  EXPECT_EQ(tryTakeOver(bankReturn(second), "R2.TXT"), "");
  boxes.answer(1);
  post();
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
  for (const Row& i : d().rows("szlafej"))
    EXPECT_EQ(num(i, "EFOSSZ"), text(i, "EKAZON") == refused().code ? 0 : num(i, "ESZOSSZ")) << num(i, "ESZLASZ");
  EXPECT_EQ(d().rows("befizet").size(), 4u);
}

// The data folder restored to a backup older than a file handed over (its copy stays, its
// debit records go), the month's debits handed over again that day: the first file's answer
// is refused naming that file and why; the second file's own answer books every forint once.
void ReturnMatch::aReturnOfAFileHandedOverBeforeARestoreIsRefusedNamingIt() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  namespace fs = std::filesystem;
  const std::string backup = d().base() + "mentes/";
  fs::create_directories(backup);
  std::set<std::string> saved;
  for (const auto& e : fs::directory_iterator(d().data())) {
    const std::string n = platform::LOWER(e.path().filename().string());
    if (e.is_regular_file() && (n.ends_with(".dbf") || n.ends_with(".ntx") || n.ends_with(".dbt") || n.ends_with(".fpt"))) {
      fs::copy_file(e.path(), backup + e.path().filename().string(), fs::copy_options::overwrite_existing);
      saved.insert(e.path().filename().string());
    }
  }
  const std::vector<std::string> lost = recordsOf(produce());
  ASSERT_EQ(lost.size(), 5u);
  // The restore: every table back as it was; the copy of the file made since stays.
  for (const std::string& n : saved) {
    fs::remove(d().data() + n);
    fs::copy_file(backup + n, d().data() + n);
  }
  ASSERT_TRUE(fs::exists(d().data() + (otp() ? "otpm0406.dbf" : "giro0406.dbf")));
  const std::vector<std::string> sent = recordsOf(produce());
  ASSERT_EQ(sent.size(), 5u);
  if (!otp()) {
    EXPECT_EQ(lost[0].substr(22, 12), "202604060000");
    EXPECT_EQ(sent[0].substr(22, 12), "202604060001");
  }
  const std::string told = tryTakeOver(bankReturn(lost), "R0.TXT");
  EXPECT_NE(told.find("nincsenek az adatok között"), std::string::npos) << told;
  EXPECT_NE(told.find(otp() ? "U1234567.061" : "Giro0406.csb (202604060000)"), std::string::npos) << told;
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
  EXPECT_EQ(tryTakeOver(bankReturn(sent), "R1.TXT"), "");
  boxes.answer(1);
  post();
  checkMoney("after the restore");
}

// The copy kept of the day's file with an item's serial that is no number (a byte of another
// program): our answer's take-over, and a further file of the day numbered on from the copy,
// each tell the copy damaged with the restore; nothing is taken over, no file made, never
// from the digits the serial begins with.
void ReturnMatch::aCopyWithAnItemNoNumberIsToldAndNothingDone() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> sent = recordsOf(produce());
  ASSERT_EQ(sent.size(), 5u);
  const std::string store = d().data() + (otp() ? "otpm0406.dbf" : "giro0406.dbf");
  std::vector<std::string> rows = dorvanw::bank::readCopyStore(store).value();
  ASSERT_EQ(rows.size(), 5u);
  rows[3][otp() ? 10 : 6] = '?';  // the last item's serial
  ASSERT_TRUE(dorvanw::bank::writeCopyStore(store, otp(), rows));
  const auto toldDamaged = [&](const std::string& told) {
    EXPECT_NE(told.find(store), std::string::npos) << told;
    EXPECT_NE(told.find("sérült"), std::string::npos) << told;
    EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
    EXPECT_NE(told.find("Visszatöltés"), std::string::npos) << told;
  };
  toldDamaged(tryTakeOver(bankReturn(sent), "R1.TXT"));
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
  charge(4, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::set<std::string> before = listing();
  boxes.shown().clear();
  produce();
  std::string texts;
  for (const std::string& t : boxes.texts()) texts += t + "\n";
  toldDamaged(texts);
  EXPECT_EQ(listing(), before) << "a file made";
}

// The copy kept of the day's file that cannot be read (another file's bytes in its place, the
// disk refusing any read of it, the first rows read and a later one refused), or whose rows
// its format does not close, or the data folder whose names cannot be listed: our answer's
// take-over and a further file of the day each tell it (the copy damaged, with the restore;
// the folder with its cause), and nothing is taken over, no file made. What cannot be read is
// never taken for no copy.
void ReturnMatch::aCopyThatCannotBeReadIsToldAndNothingDone() {
  const std::vector<std::string> sent = sentWithAnotherCharged();
  ASSERT_EQ(sent.size(), 5u);
  const std::string store = d().data() + (otp() ? "otpm0406.dbf" : "giro0406.dbf");
  const std::string kept = platform::sys::readFile(store).value_or("");
  std::set<std::string> before = listing();
  const auto nothingDone = [&](const std::string& told) {
    EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty()) << told;
    EXPECT_EQ(listing(), before) << "a file made: " << told;
  };
  const auto toldDamaged = [&](const std::string& told) {
    EXPECT_NE(told.find(store), std::string::npos) << told;
    EXPECT_NE(told.find("sérült"), std::string::npos) << told;
    EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
    EXPECT_NE(told.find("Visszatöltés"), std::string::npos) << told;
    nothingDone(told);
  };
  // The take-over and a further file of the day both tell the damaged copy; then it is put back.
  const auto bothTellTheCopy = [&] {
    toldDamaged(tryTakeOver(bankReturn(sent), "R1.TXT"));
    boxes.shown().clear();
    produce();
    std::string texts;
    for (const std::string& t : boxes.texts()) texts += t + "\n";
    toldDamaged(texts);
    EXPECT_TRUE(platform::sys::writeFile(store, kept));
  };
  {
    SCOPED_TRACE("another file's bytes in the copy's place");
    ASSERT_TRUE(platform::sys::writeFile(store, "Ez nem egy tábla, csak néhány bájt."));
    bothTellTheCopy();
  }
  // A copy with no rows, or with its header alone: the hand-over never places one so.
  for (const size_t rows : {size_t(0), size_t(1)}) {
    SCOPED_TRACE("a copy of " + std::to_string(rows) + " rows");
    std::vector<std::string> head = dorvanw::bank::readCopyStore(store).value();
    head.resize(rows);
    ASSERT_TRUE(dorvanw::bank::writeCopyStore(store, otp(), head));
    before = listing();
    bothTellTheCopy();
  }
  // A copy whose rows its format does not close: a row of another kind where the header, an
  // item or the trailer stands, the trailer gone, its count or total not the items'.
  for (const apptest::CopyDamage& damage : apptest::copyDamages()) {
    SCOPED_TRACE(damage.what);
    std::vector<std::string> rows = dorvanw::bank::readCopyStore(store).value();
    damage.apply(rows, otp());
    ASSERT_TRUE(dorvanw::bank::writeCopyStore(store, otp(), rows));
    before = listing();
    bothTellTheCopy();
  }
  {
    SCOPED_TRACE("the data folder's names not listed");
    static std::string folder;
    folder = platform::memvarGet("pub_ut").value_or(Value("")).textOr();
    platform::sys::readFaultHook = [](const std::string& path) {
      return path == folder ? platform::sys::InjectedFault{platform::sys::FaultAnswer::Error, EIO}
                            : platform::sys::InjectedFault{};
    };
    const std::string took = tryTakeOver(bankReturn(sent), "R1.TXT");
    boxes.shown().clear();
    produce();
    platform::sys::readFaultHook = nullptr;
    std::string texts;
    for (const std::string& t : boxes.texts()) texts += t + "\n";
    for (const std::string& told : {took, texts}) {
      EXPECT_NE(told.find(folder), std::string::npos) << told;
      EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
      nothingDone(told);
    }
  }
  for (int after = 0;; ++after) {
    SCOPED_TRACE("the hand-over's read " + std::to_string(after + 1) + " of the copy refused");
    boxes.shown().clear();
    {
      testfault::ReadFault fault(store, EIO, platform::sys::FaultAnswer::Error, after);
      produce();
      if (testfault::ReadFault::seen() <= after) break;
    }
    std::string texts;
    for (const std::string& t : boxes.texts()) texts += t + "\n";
    toldDamaged(texts);
    ASSERT_LT(after, 50);
  }
  // (The further file made once its reads went through.)
  before = listing();

  // The disk refusing the copy's n-th read, for every n until the task reads it whole: for the
  // take-over, refused before its rows are read, and after the first of them.
  bool cut = false;
  for (int after = 0;; ++after) {
    SCOPED_TRACE("the copy's read " + std::to_string(after + 1) + " refused");
    std::string took;
    {
      testfault::ReadFault fault(store, EIO, platform::sys::FaultAnswer::Error, after);
      took = tryTakeOver(bankReturn(sent), "R1.TXT");
      if (testfault::ReadFault::seen() <= after) break;
    }
    toldDamaged(took);
    cut = cut || took.find("nem olvasható végig") != std::string::npos;
    ASSERT_LT(after, 50);
  }
  EXPECT_TRUE(cut) << "no read refused after the copy's first rows";
}

class OtpReturnMatch : public ReturnMatch {
 protected:
  OtpReturnMatch() : ReturnMatch(true) {}
};
class GiroReturnMatch : public ReturnMatch {
 protected:
  GiroReturnMatch() : ReturnMatch(false) {}
};

TEST_F(OtpReturnMatch, EachReturnOfTheTableIsTakenOnceAndOursBooksEveryForintOnce) { table(); }
TEST_F(GiroReturnMatch, EachReturnOfTheTableIsTakenOnceAndOursBooksEveryForintOnce) { table(); }
TEST_F(OtpReturnMatch, ACopyOfTheFirstAnswerOfTheDayIsNoAnswerOfTheSecond) {
  aCopyOfTheFirstAnswerOfTheDayIsNoAnswerOfTheSecond();
}
TEST_F(GiroReturnMatch, ACopyOfTheFirstAnswerOfTheDayIsNoAnswerOfTheSecond) {
  aCopyOfTheFirstAnswerOfTheDayIsNoAnswerOfTheSecond();
}
TEST_F(OtpReturnMatch, AReturnOfAFileHandedOverBeforeARestoreIsRefusedNamingIt) {
  aReturnOfAFileHandedOverBeforeARestoreIsRefusedNamingIt();
}
TEST_F(GiroReturnMatch, AReturnOfAFileHandedOverBeforeARestoreIsRefusedNamingIt) {
  aReturnOfAFileHandedOverBeforeARestoreIsRefusedNamingIt();
}

}  // namespace
TEST_F(OtpReturnMatch, ACopyWithAnItemNoNumberIsToldAndNothingDone) { aCopyWithAnItemNoNumberIsToldAndNothingDone(); }
TEST_F(GiroReturnMatch, ACopyWithAnItemNoNumberIsToldAndNothingDone) { aCopyWithAnItemNoNumberIsToldAndNothingDone(); }
TEST_F(OtpReturnMatch, ACopyThatCannotBeReadIsToldAndNothingDone) { aCopyThatCannotBeReadIsToldAndNothingDone(); }
TEST_F(GiroReturnMatch, ACopyThatCannotBeReadIsToldAndNothingDone) { aCopyThatCannotBeReadIsToldAndNothingDone(); }

// A return of a day on which no file was handed over is refused naming the last three files
// handed over. A copy is placed by its header alone: the copies of the days named are read
// whole, and one of them damaged is told as its damage; a damaged copy of an older day, of
// which nothing is named, does not stop the refusal; a copy whose header is none is told.
void ReturnMatch::aReturnOfADayOfNoFileNamesTheLastHandedOverAndTellsADamagedCopyOnlyOfThose() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> sent = recordsOf(produce());
  ASSERT_EQ(sent.size(), 5u);
  const std::vector<std::string> rows = dorvanw::bank::readCopyStore(d().data() + (otp() ? "otpm0406.dbf" : "giro0406.dbf")).value();
  // The copy of the same file as handed over on another day (its header's file date).
  const auto copyOf = [&](Date day, const std::function<void(std::vector<std::string>&)>& spoil = {}) {
    std::vector<std::string> r = rows;
    r.front().replace(otp() ? 21 : 22, 8, platform::DTOS(day));
    if (spoil) spoil(r);
    const std::string store = d().data() + dorvanw::bank::copyStoreName(otp(), day);
    EXPECT_TRUE(dorvanw::bank::writeCopyStore(store, otp(), r));
    return store;
  };
  const std::function<void(std::vector<std::string>&)> countOff = [this](std::vector<std::string>& r) {
    r.back()[otp() ? 55 : 7] = '9';
  };
  for (int day = 2; day <= 6; ++day) copyOf(ymd(2026, 3, day), day == 2 ? countOff : nullptr);
  // Our own file's answer, as if of the 10th of April.
  std::vector<std::string> other = sent;
  if (otp()) other.back().replace(21, 8, "20260410");
  else other.front().replace(22, 8, "20260410");
  const auto refused = [&] { return tryTakeOver(bankReturn(other), "R10.TXT", ymd(2026, 4, 10)); };
  std::string told = refused();
  EXPECT_NE(told.find(dorvanw::bank::kNoHandedFileText), std::string::npos) << told;
  EXPECT_NE(told.find("a legutóbb átadottak: "), std::string::npos) << told;
  for (const char* named : {"(2026.04.06)", "(2026.03.06)", "(2026.03.05)"})
    EXPECT_NE(told.find(named), std::string::npos) << named << ": " << told;
  EXPECT_EQ(told.find("(2026.03.04)"), std::string::npos) << told;
  EXPECT_EQ(told.find("sérült"), std::string::npos) << "a copy of a day not named told: " << told;
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty()) << told;
  // A damaged copy of a day named; then a copy whose first row is no header.
  const std::function<void(std::vector<std::string>&)> noHeader = [this](std::vector<std::string>& r) {
    r.front().replace(0, otp() ? 5 : 2, otp() ? "88000" : "02");
  };
  for (const auto& [what, day, spoil] : {std::tuple{"a copy named", ymd(2026, 3, 5), countOff},
                                         std::tuple{"a copy with no header", ymd(2026, 3, 1), noHeader}}) {
    SCOPED_TRACE(what);
    const std::string store = copyOf(day, spoil);
    told = refused();
    EXPECT_NE(told.find(store), std::string::npos) << told;
    EXPECT_NE(told.find("sérült"), std::string::npos) << told;
    EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
    EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty()) << told;
    copyOf(ymd(2026, 3, 5));
  }
}
TEST_F(OtpReturnMatch, AReturnOfADayOfNoFileNamesTheLastHandedOverAndTellsADamagedCopyOnlyOfThose) {
  aReturnOfADayOfNoFileNamesTheLastHandedOverAndTellsADamagedCopyOnlyOfThose();
}
TEST_F(GiroReturnMatch, AReturnOfADayOfNoFileNamesTheLastHandedOverAndTellsADamagedCopyOnlyOfThose) {
  aReturnOfADayOfNoFileNamesTheLastHandedOverAndTellsADamagedCopyOnlyOfThose();
}
