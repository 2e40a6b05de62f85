// The direct debit as a state machine: random sequences of a kitchen's events (charging a
// month, printing, the hand-over in the format set, a change of the format, a storno, a
// charge again, the bank's return of a file with each item collected or refused, the
// posting, a payment by hand, the clock passing a month's and a year's end) for four payers,
// with the bank's own model beside the tables: which items each file holds, read from its
// bytes, and what the bank did with each. After every step the tables and files are read
// (never a mark of the program's own) and held against what a payer owes and the bank did:
//  - nobody is debited more than owed: the debits collected or at the bank, over all files,
//    stay within the net of the person's invoices;
//  - every forint collected is booked once as a bank payment, or waits in the return table
//    where the posting list names it;
//  - no invoice is paid more than its total;
//  - the person's invoiced and paid sums are those of the invoices and payments;
//  - the storno's question says "at the bank" exactly when a file not yet posted holds a
//    debit of the invoice or of one it replaced;
// and when the sequence is settled (everything printed, charged again, handed over and
// collected), whatever is still open was refused and left to cash, the user told so, and
// collected money stands on a cancelled invoice (the person's credit) only while its person
// owes nothing.
//
// A failing sequence prints its seed and its events; DORVAN_DEBIT_SEED=s alone replays it
// (whatever DORVAN_TEST_SLICE says), with DORVAN_DEBIT_RUNS=n the n sequences from it in one
// process; without a seed DORVAN_DEBIT_RUNS=n runs n sequences over the slices;
// DORVAN_DEBIT_LENGTH=n makes each n random events long; DORVAN_DEBIT_TRACE=1 prints the
// tables at every event.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "app/bank/atadotp.h"
#include "app/bank/otpmas.h"
#include "app/bank/returnfile.h"
#include "app/payments/posting.h"
#include "bankcyclefixture.h"
#include "slice.h"

namespace {

using namespace bankcycle;

const std::vector<Payer> kFour{kPayers[0], kPayers[1], kPayers[2],
                               {"00004", "Szabó Dani", "S0002", "121212123434343456565656",
                                "DANI-PAYER-000000004GH78", 0, 0}};

// A field the tables keep as a number or as digits.
double amountOf(const Value& v) { return v.isNumber() ? v.numOr(0) : platform::VAL(v.textOr()).numOr(0); }

std::string key(const std::string& year, double number) {
  return platform::ALLTRIM(platform::STR(number, 10)) + "/" + platform::ALLTRIM(year);
}

struct Invoice {
  std::string person, year, name;
  double number = 0, total = 0, paid = 0;
  int status = 0;
  bool live() const { return status != 3 && status != 8; }  // neither cancelled nor a storno invoice
};

// What the bank does with one item of a file.
// Part: collected in part (half of it, in whole forints), the rest refused.
enum class Fate { Collected, Again, Cash, Part };
char fateLetter(Fate f) { return f == Fate::Collected ? 'C' : f == Fate::Again ? 'A' : f == Fate::Part ? 'P' : 'K'; }
// What the bank collects of an item collected in part.
double partOf(double amount) { return std::floor(amount / 2); }

// An item as a file holds it, and the invoice the model knows it for.
struct Sent {
  std::string person;
  double amount = 0;
  std::string invoice;  // "?" when the model knows no invoice it could be of
};
struct BankFile {
  std::string name;
  bool otp = false;
  Date debitDay;
  std::vector<std::string> records;
  std::string bytes;
  std::vector<Sent> items;
  bool takenOver = false, posted = false;
  std::string answer;  // the bank's return taken over for it
  std::vector<Fate> fates;
};
struct Refusal {
  Sent item;
  bool otp = false, again = false, posted = false, fateSet = false, requeued = false;
  long serial = 0;  // the item's place in its file, which the refused row keeps
};

// An event of a named case: its word and argument ("storno:1", "return:CAKC").
struct Word {
  std::string verb, arg;
};
std::vector<Word> words(const std::string& s) {
  std::vector<Word> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) {
    const auto colon = w.find(':');
    out.push_back({w.substr(0, colon), colon == std::string::npos ? "" : w.substr(colon + 1)});
  }
  return out;
}

// Another workstation, started now (while this process holds no lock and no table of a
// task), that runs `work` when told to and says when it is through: what it does then
// happens between two steps of a task of this process, at a point of the test's choosing.
class ReadyWorkstation {
 public:
  explicit ReadyWorkstation(const std::function<void()>& work) {
    int go[2], done[2];
    if (::pipe(go) != 0 || ::pipe(done) != 0) {
      ADD_FAILURE() << "no pipe for the other workstation";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(go[1]);
      ::close(done[0]);
      char c = 0;
      if (::read(go[0], &c, 1) == 1 && c == 'g') {
        try {
          work();
        } catch (...) {
          ::_exit(3);
        }
        (void)!::write(done[1], "d", 1);
      }
      ::_exit(0);
    }
    ::close(go[0]);
    ::close(done[1]);
    toChild_ = go[1];
    fromChild_ = done[0];
  }
  ~ReadyWorkstation() {
    if (pid_ <= 0) return;
    ::close(toChild_);
    ::close(fromChild_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ReadyWorkstation(const ReadyWorkstation&) = delete;
  ReadyWorkstation& operator=(const ReadyWorkstation&) = delete;
  // Runs the work on the other workstation; false when it did not get through.
  bool runNow() {
    if (pid_ <= 0 || ran_) return false;
    ran_ = true;
    char c = 0;
    if (::write(toChild_, "g", 1) != 1) return false;
    return ::read(fromChild_, &c, 1) == 1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  bool ran_ = false;
};

class DebitMachine : public BankCycle {
 protected:
  DebitMachine() : BankCycle(true) {}

  // --- the tables, read as they are --------------------------------------------------

  std::vector<Invoice> invoices() const {
    std::vector<Invoice> out;
    for (const Row& r : d().rows("szlafej"))
      out.push_back({text(r, "EKAZON"), text(r, "EPER"), "", num(r, "ESZLASZ"), num(r, "ESZOSSZ"), num(r, "EFOSSZ"),
                     int(num(r, "EJEL"))});
    for (Invoice& i : out) i.name = key(i.year, i.number);
    return out;
  }
  const Payer* byAccount(const std::string& account) const {
    for (const Payer& p : kFour)
      if (p.account == account) return &p;
    return nullptr;
  }
  // The items a table of the format holds (the waiting items, the return table): person,
  // amount and, for a return, whether collected.
  struct TableItem {
    std::string person;
    double amount = 0;
    bool collected = false;
  };
  std::vector<TableItem> tableItems(const std::string& table, bool isOtp) const {
    std::vector<TableItem> out;
    for (const Row& r : d().rows(table)) {
      TableItem t;
      if (isOtp) {
        const Payer* p = byAccount(text(r, "OT7"));
        t.person = p ? p->code : "?" + text(r, "OT7");
        t.amount = amountOf(r.at("OT3"));
        t.collected = r.contains("OT11") && amountOf(r.at("OT11")) == 1;
      } else {
        t.person = text(r, "TAZON");
        t.amount = platform::VAL(text(r, "TFT")).numOr(0);
        t.collected = r.contains("HIBAK") && text(r, "HIBAK") == "00";
      }
      out.push_back(t);
    }
    return out;
  }
  std::vector<Sent> itemsOfFile(const std::vector<std::string>& records, bool isOtp) const {
    std::vector<Sent> out;
    for (const std::string& r : records) {
      if (isOtp && r.starts_with("88000")) {
        const Payer* p = byAccount(r.substr(62, 24));
        out.push_back({p ? p->code : "?" + r.substr(62, 24), platform::VAL(r.substr(12, 14)).numOr(0), "?"});
      }
      if (!isOtp && r.starts_with("02"))
        out.push_back({platform::TRIM(r.substr(50, 24)), platform::VAL(r.substr(16, 10)).numOr(0), "?"});
    }
    return out;
  }

  // --- the model ---------------------------------------------------------------------

  std::mt19937 rng;
  bool plain = false;  // no storno, charge again or format change: the paths last round mended
  bool spaced = false;  // a posting only when a charging run took the refusals of the one before
  bool distinct = false;  // no two invoices of a person of the same amount
  bool cashOnly = false;  // a refusal is left to cash, never sent again
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  std::vector<std::string> log;
  std::string failure;  // the first invariant broken, with what broke it
  bool isOtp = true;
  Date today;
  int lastYear = 2026, lastMonth = 2;  // the last month charged
  std::set<int> months{2026 * 12 + 3, 2026 * 12 + 4};
  std::vector<BankFile> files;
  std::vector<Refusal> refusals;
  std::map<bool, std::vector<Sent>> waiting;              // by format: the items the model knows in the item table
  std::map<std::string, std::string> replaces;            // invoice -> the cancelled one it replaced
  std::map<std::string, std::vector<std::string>> opened;  // person -> invoices cancelled since the last charge
  std::map<std::string, double> handPaid, handPaidOn;  // by person, by invoice
  bool charged = false;  // a month charged in the sequence
  std::set<std::string> knownInvoices;
  // Collected money a clerk took off the books by hand (a bank payment of a cancelled
  // invoice corrected or deleted), by person.
  std::map<std::string, double> byHand;
  // The bank files stay in the data folder from one hand-over to the next (each month's
  // OTP file of a day has the same name): none of them may be lost.
  bool stay = false;
  // Another workstation that reads the older debits at the same moment as the next task.
  std::unique_ptr<ReadyWorkstation> second;
  // Persons and amounts of which older data held two debits at the bank: their marks tell
  // neither the file nor the format, so which of the two a return collected is the
  // program's guess (the money is the person's either way), not the model's to check.
  std::set<std::pair<std::string, double>> twoOfOld;

  void fail(const std::string& what) {
    if (failure.empty()) failure = what;
  }
  void note(const std::string& s) {
    log.push_back(s);
    if (std::getenv("DORVAN_DEBIT_TRACE")) {
      std::fprintf(stderr, "%zu. %s\n", log.size(), s.c_str());
      for (const char* t : {"otp_tet", "elutasit", "otp_vit", "gir_tet", "elutgiro", "gir_vit"})
        for (const Row& r : d().rows(t))
          std::fprintf(stderr, "     %s %s %s %s\n", t, (r.contains("OT7") ? text(r, "OT7") : text(r, "TAZON")).c_str(),
                       (r.contains("OT3") ? text(r, "OT3") : text(r, "TFT")).c_str(),
                       (r.contains("OT11") ? text(r, "OT11") : r.contains("HIBAK") ? text(r, "HIBAK") : "").c_str());
      for (const char* t : {"otp_vit", "gir_vit"})
        for (const Row& r : d().records(t))
          if (r.at("*").logical()) std::fprintf(stderr, "     %s deleted record\n", t);
      std::fprintf(stderr, "     deleted hidden: %d\n", int(platform::settings().get(platform::set::Deleted).logical()));
      for (const Row& r : d().rows("terhtet"))
        std::fprintf(stderr, "     terhtet %s %s %d own %d/%s pays %d/%s %s %d\n", text(r, "TAZON").c_str(),
                     text(r, "TFORMA").c_str(), int(num(r, "TOSSZ")), int(num(r, "TSZLASZ")), text(r, "TEPER").c_str(),
                     int(num(r, "TFSZLA")), text(r, "TFEPER").c_str(), text(r, "TALLAP").c_str(), int(num(r, "TFSOR")));
      for (const Invoice& i : invoices())
        std::fprintf(stderr, "     invoice %s of %s: %d total %d paid %d\n", i.name.c_str(), i.person.c_str(), i.status,
                     int(i.total), int(i.paid));
    }
  }

  void moveClock(Date day) {
    today = day;
    setToday(day);
    // Every menu task takes the year of its invoices from the day it starts on.
    platform::setPub("ctargyev", Value(platform::STR(day.year(), 4)));
  }

  std::string tetTable(bool f) const { return f ? "otp_tet" : "gir_tet"; }
  std::string vitTable(bool f) const { return f ? "otp_vit" : "gir_vit"; }
  std::string refusedTable(bool f) const { return f ? "elutasit" : "elutgiro"; }

  // The invoice a new item is of: a refused debit sent again, else the person's newest live
  // invoice of the amount that no item holds yet.
  std::string attribute(const std::string& person, double amount, bool f) {
    for (Refusal& r : refusals)
      if (r.again && r.posted && !r.requeued && r.otp == f && r.item.person == person && r.item.amount == amount) {
        r.requeued = true;
        return r.item.invoice;
      }
    std::set<std::string> held;
    for (const auto& [format, items] : waiting)
      for (const Sent& s : items) held.insert(s.invoice);
    for (const BankFile& b : files)
      for (const Sent& s : b.items) held.insert(s.invoice);
    const auto all = invoices();
    for (auto i = all.rbegin(); i != all.rend(); ++i)
      if (i->person == person && i->live() && i->total == amount && !held.contains(i->name)) return i->name;
    // A difference of a replacement larger than the debit at the bank.
    for (auto i = all.rbegin(); i != all.rend(); ++i)
      if (i->person == person && i->live() && !held.contains(i->name)) return i->name;
    return "?";
  }
  // The model's item tables brought to what the tables hold.
  void syncWaiting() {
    for (bool f : {true, false}) {
      std::vector<Sent> kept, was = waiting[f];
      for (const TableItem& t : tableItems(tetTable(f), f)) {
        auto found = std::find_if(was.begin(), was.end(),
                                  [&](const Sent& s) { return s.person == t.person && s.amount == t.amount; });
        if (found != was.end()) {
          kept.push_back(*found);
          was.erase(found);
        } else {
          kept.push_back({t.person, t.amount, ""});
        }
      }
      waiting[f] = kept;
      for (Sent& s : waiting[f])
        if (s.invoice.empty()) s.invoice = attribute(s.person, s.amount, f);
    }
  }
  void learnInvoices() {
    for (const Invoice& i : invoices()) {
      if (knownInvoices.contains(i.name)) continue;
      knownInvoices.insert(i.name);
      if (i.status == 8 || i.status == 3) continue;
      if (auto o = opened.find(i.person); o != opened.end() && !o->second.empty()) {
        replaces[i.name] = o->second.back();
        o->second.clear();
      }
    }
  }

  // --- the events --------------------------------------------------------------------

  void chargeNext(const std::map<std::string, double>& fees) {
    charged = true;
    if (++lastMonth == 13) lastMonth = 1, ++lastYear;
    if (months.insert(lastYear * 12 + lastMonth).second) d().workMonth(lastYear, lastMonth);
    std::string s = "charge " + std::to_string(lastYear) + "-" + std::to_string(lastMonth);
    for (const auto& [p, fee] : fees) s += " " + p + ":" + std::to_string(int(fee));
    note(s);
    charge(lastYear, lastMonth, fees);
    boxes.dropAnswers();
    recover();
    learnInvoices();
    syncWaiting();
  }
  void chargeAgain() {
    note("recharge");
    charge(lastYear, lastMonth, {});
    boxes.dropAnswers();
    recover();
    learnInvoices();
    syncWaiting();
  }
  // A task that ended before the steps awaited its dialog: told, and the steps dropped.
  void recover() {
    if (steps->finished()) return;
    fail("the charging run ended early: " + (boxes.texts().empty() ? std::string() : boxes.texts().back()));
    steps->release();
    platform::gui::harness::runUntilIdle(50);
    steps = apptest::Steps::make(true);
  }
  void print() {
    note("print");
    // The invoicing task reads the older debits first, as every task that meets them does.
    dorvanw::bank::convertOldDebits();
    db::DBCLOSEALL();
    apptest::issuePreparedInvoices();
    // A debit a hand-over left out for a credit gone since is made again at the printing.
    syncWaiting();
  }
  std::set<std::string> bankFilesThere() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(d().data())) {
      const std::string n = e.path().filename().string();
      const std::string u = platform::UPPER(n);
      if (u.starts_with("U1234567") || (u.starts_with("GIRO") && u.ends_with(".CSB"))) out.insert(n);
    }
    return out;
  }
  std::map<std::string, std::string> bankFileBytes() const {
    std::map<std::string, std::string> out;
    for (const std::string& n : bankFilesThere()) out[n] = platform::sys::readFile(d().data() + n).value_or("");
    return out;
  }
  void handOverNow() {
    if (!stay)
      for (const std::string& n : bankFilesThere()) std::filesystem::remove(d().data() + n);
    const auto there = bankFileBytes();
    const Date debit = dorvanw::bank::debitDateFor(today);
    const size_t shown = boxes.texts().size();
    apptest::handOver(*steps, today, debit);
    // The items the hand-over told the user it left out, by their invoice.
    std::set<std::string> leftOut;
    const std::vector<std::string> told = boxes.texts();
    for (size_t k = shown; k < told.size(); ++k) {
      const std::string& t = told[k];
      for (size_t at = t.find(": a "); at != std::string::npos; at = t.find(": a ", at + 1)) {
        const size_t end = t.find(" számla (", at);
        const size_t line = t.find("nem került az állományba", at);
        if (end != std::string::npos && line != std::string::npos && line < t.find(": a ", at + 1))
          leftOut.insert(t.substr(at + 4, end - at - 4));
      }
    }
    // The file made: under the format's name (a file kept aside has a name of its own), new
    // or with other bytes than the one there before.
    std::optional<std::pair<std::string, std::string>> made;
    for (const auto& [n, bytes] : bankFileBytes())
      if (n.find('_') == std::string::npos && (!there.contains(n) || there.at(n) != bytes)) made.emplace(n, bytes);
    if (!made) {
      note(std::string("file ") + (isOtp ? "OTP" : "GIRO") + ": none");
      syncWaiting();
      return;
    }
    BankFile b;
    b.name = made->first;
    b.bytes = made->second;
    b.otp = isOtp;
    b.debitDay = debit;
    b.records = recordsOf(b.bytes);
    b.items = itemsOfFile(b.records, isOtp);
    std::vector<Sent>& w = waiting[isOtp];
    // The items as they waited; then those the hand-over cut to what their invoice still
    // needs (a credit or a debit at the bank pays the rest), which keep their invoice.
    // Of two equal items, the one whose invoice still owes: the hand-over leaves out an item
    // whose invoice is paid or cancelled.
    std::set<std::string> owing;
    for (const Invoice& i : invoices())
      if (i.live() && i.paid < i.total && !leftOut.contains(i.name)) owing.insert(i.name);
    std::vector<Sent*> unknown;
    for (Sent& s : b.items) {
      auto found = std::find_if(w.begin(), w.end(), [&](const Sent& x) {
        return x.person == s.person && x.amount == s.amount && owing.contains(x.invoice);
      });
      if (found == w.end())
        found = std::find_if(w.begin(), w.end(), [&](const Sent& x) { return x.person == s.person && x.amount == s.amount; });
      if (found != w.end()) {
        s.invoice = found->invoice;
        w.erase(found);
      } else {
        unknown.push_back(&s);
      }
    }
    for (Sent* s : unknown) {
      auto cut = std::find_if(w.begin(), w.end(), [&](const Sent& x) { return x.person == s->person && x.amount > s->amount; });
      if (cut != w.end()) {
        s->invoice = cut->invoice;
        w.erase(cut);
      } else {
        s->invoice = attribute(s->person, s->amount, isOtp);
      }
    }
    std::string s = "file#" + std::to_string(files.size()) + " " + (isOtp ? "OTP" : "GIRO") + ":";
    for (const Sent& i : b.items) s += " " + i.person + ":" + std::to_string(int(i.amount)) + "(" + i.invoice + ")";
    note(s);
    files.push_back(b);
    if (stay) {
      // Every file handed over is still there, under its name or one of its own.
      const auto now = bankFileBytes();
      for (const BankFile& f : files) {
        const bool kept = std::any_of(now.begin(), now.end(), [&](const auto& n) { return n.second == f.bytes; });
        if (!kept) fail("the bank file " + f.name + " handed over before is no longer in the data folder");
      }
    } else {
      for (const std::string& n : bankFilesThere()) std::filesystem::remove(d().data() + n);
    }
    syncWaiting();
    // The bank tells its files by their day: the next one goes on another day.
    moveClock(today.plusDays(1));
    note("clock " + platform::DTOS(today));
  }
  // What the invoice still needs of a debit at most: its open amount, less what files at the
  // bank debit for it or for the invoices it replaced.
  double stillOwed(const Invoice& i) const {
    std::set<std::string> line{i.name};
    for (std::string k = i.name; replaces.contains(k);) line.insert(k = replaces.at(k));
    double atBankFor = 0;
    // (A file taken over may be posted in part: what of it is booked is paid already.)
    for (const BankFile& b : files)
      if (!b.takenOver)
        for (size_t k = 0; k < b.items.size(); ++k)
          if (line.contains(b.items[k].invoice)) atBankFor += b.items[k].amount;
    return std::max(0.0, i.total - i.paid - atBankFor);
  }
  void changeFormat() {
    const bool toOtp = !isOtp;
    const std::string asked = dorvanw::bank::formatChangeQuestion(toOtp);
    // The question counts only what the items left in the format still ask for: none of an
    // invoice paid, cancelled or covered by a debit at the bank.
    if (!asked.empty()) {
      std::map<std::string, Invoice> byName;
      for (const Invoice& i : invoices()) byName[i.name] = i;
      int most = 0;
      double upTo = 0;
      std::map<std::string, double> left;
      for (const Sent& w : waiting[isOtp]) {
        const auto i = byName.find(w.invoice);
        // An item the model puts on an invoice no longer live is one it cannot place (a
        // storno takes its own invoice's items out of the table): counted whole.
        const bool placed = i != byName.end() && i->second.live();
        const double owed = !placed ? w.amount : left.contains(w.invoice) ? left[w.invoice] : stillOwed(i->second);
        const double part = std::min(w.amount, owed);
        if (placed) left[w.invoice] = owed - part;
        if (part > 0) ++most, upTo += part;
      }
      const int said = std::atoi(asked.c_str());
      const size_t open = asked.find(" terhelés (");
      const double saidTotal = open == std::string::npos ? 0 : std::atof(asked.c_str() + open + 11);
      if (said > most || saidTotal > upTo)
        fail("the format change asks of " + std::to_string(said) + " debits (" + std::to_string(int(saidTotal)) +
             " Ft) waiting, the items left ask for " + std::to_string(most) + " (" + std::to_string(int(upTo)) + " Ft) at most: " + asked);
    }
    note(std::string("format ") + (toOtp ? "OTP" : "GIRO") + (asked.empty() ? "" : " (asked, Igen)"));
    isOtp = toOtp;
    platform::setPub("pub_bank", Value(toOtp ? "OTP " : "GIRO"));
  }
  // Whether a file not yet posted holds a debit of the invoice or of one it replaced: 1
  // yes, 0 no, -1 either (taken over, its item still waiting in the return table).
  int atBank(const std::string& invoice) const {
    std::set<std::string> line{invoice};
    for (std::string i = invoice; replaces.contains(i);) line.insert(i = replaces.at(i));
    int answer = 0;
    for (const BankFile& b : files)
      for (size_t k = 0; k < b.items.size(); ++k)
        if (line.contains(b.items[k].invoice)) {
          if (!b.takenOver) return 1;
          if (!b.posted) answer = -1;
        }
    return answer;
  }
  std::optional<Invoice> lastOfYear(const std::string& person) const {
    std::optional<Invoice> last;
    const std::string year = platform::STR(today.year(), 4);
    for (const Invoice& i : invoices())
      if (i.person == person && i.year == year && (!last || i.number > last->number)) last = i;
    return last;
  }
  bool stornoable(const std::string& person) const {
    const auto last = lastOfYear(person);
    return last && (last->status == 1 || last->status == 2 || last->status == 5);
  }
  void storno(const std::string& person) {
    const Invoice was = *lastOfYear(person);
    const int expected = atBank(was.name);
    // The storno task reads the older debits before its form opens.
    dorvanw::bank::convertOldDebits();
    db::DBCLOSEALL();
    cancel(person, platform::STR(today.year(), 4));
    const bool said = !asked.empty();
    note("storno " + person + " " + was.name + (said ? " asked: at the bank" : " asked nothing"));
    // The question is not asked of an invoice paid in part: the user is told the paid part.
    if (expected >= 0 && said != (expected == 1) && was.paid == 0 && !twoOfOld.contains({person, was.total}))
      fail(std::string("the storno question ") + (said ? "says the debit of " + was.name + " is at the bank, no file not yet posted holds it"
                                                       : "says nothing of the debit of " + was.name + " a file at the bank holds"));
    opened[person].push_back(was.name);
    learnInvoices();
    syncWaiting();
  }
  // The bank's return of the file, each item by its fate.
  void bankAnswers(size_t index, std::vector<Fate> fates) {
    BankFile& b = files[index];
    // (Nothing to collect in part of an item of less than 2 forints.)
    for (size_t i = 0; i < fates.size() && i < b.items.size(); ++i)
      if (fates[i] == Fate::Part && b.items[i].amount < 2) fates[i] = Fate::Collected;
    b.fates = fates;
    size_t k = 0;
    std::string s = "return#" + std::to_string(index) + " ";
    for (Fate f : fates) s += fateLetter(f);
    note(s);
    otp_ = b.otp;
    // An item collected in part comes back collected, for what the bank collected of it.
    std::vector<std::string> answered = b.records;
    for (size_t i = 0; i < fates.size(); ++i)
      if (fates[i] == Fate::Part) answered = withAmount(answered, i + 1, partOf(b.items[i].amount));
    const std::string bytes = bankReturn(answered, b.debitDay, [&](const std::string&) {
      const Fate f = fates[k++];
      return f != Fate::Collected && f != Fate::Part;
    });
    const long before = apptest::takeOverReports(boxes);
    const size_t shown = boxes.texts().size();
    const std::string folder = d().base() + "bankrol/", name = "Valasz" + std::to_string(index) + ".txt";
    std::filesystem::create_directories(folder);
    platform::sys::writeFile(folder + name, bytes);
    apptest::chooseReturns(*steps, folder, {platform::UPPER(name)});
    // A giro return refused (a box of one button, no report) leaves the file list open for
    // another choice: given up then.
    if (!b.otp)
      steps->addWhen(
          [this, before, shown] {
            return apptest::takeOverReports(boxes) == before && boxes.shown().size() > shown &&
                   boxes.shown().back().buttons.size() == 1 && apptest::isOpen<dorvanw::bank::OTP_MAS>();
          },
          [] { apptest::window<dorvanw::bank::OTP_MAS>()->g_meg->Activate().eval(); });
    // While a return of the other format waits for its posting none is taken over: the
    // posting takes the register's last row for its return's.
    const bool otherWaits = !d().rows(vitTable(!b.otp)).empty();
    steps->start();
    platform::evalText("otpvissza()");
    if (otherWaits) {
      const bool named = boxes.texts().size() > shown &&
                         boxes.texts()[shown].find(std::string(b.otp ? "GIRO" : "OTP-s") + " formátumú, átvett visszaigazolás") !=
                             std::string::npos;
      if (apptest::takeOverReports(boxes) != before) fail("the return of " + b.name + " was taken over while one of the other format waits");
      else if (!named) fail("the refusal of the return of " + b.name + " does not name the other format's return that waits");
      note("  refused: the other format's return waits");
      steps->release();
      platform::gui::harness::runUntilIdle(50);
      steps = apptest::Steps::make(true);
      return;
    }
    if (apptest::takeOverReports(boxes) == before) {
      std::string told;
      for (size_t k = shown; k < boxes.texts().size(); ++k) told += " [" + boxes.texts()[k] + "]";
      fail("the return of " + b.name + " was not taken over:" + told);
      // The dialogs it awaited never came: its steps go, so that no later task meets them.
      steps->release();
      platform::gui::harness::runUntilIdle(50);
      steps = apptest::Steps::make(true);
      return;
    }
    // (The guard above waits in vain when the return was taken over.)
    if (!steps->finished()) {
      steps->release();
      platform::gui::harness::runUntilIdle(50);
      steps = apptest::Steps::make(true);
    }
    b.takenOver = true;
    b.answer = bytes;
    for (size_t i = 0; i < b.items.size(); ++i)
      if (fates[i] == Fate::Part) {
        // The rest is owed, a refused debit of its own that the clerk may leave to cash.
        Sent rest = b.items[i];
        rest.amount -= partOf(rest.amount);
        refusals.push_back({rest, b.otp, cashOnly ? false : pick(2) == 0});
        refusals.back().serial = long(i + 1);
      } else if (fates[i] != Fate::Collected) {
        refusals.push_back({b.items[i], b.otp, fates[i] == Fate::Again});
        refusals.back().serial = long(i + 1);
      }
  }
  // The posting, then the fate of each refused debit set as the grid of rejected debits does.
  void posting() {
    note("post");
    const size_t listsBefore = lists.lists.size();
    post();
    // The giro list goes by site and group, the collected items before the refused ones:
    // none stands under "Elutasítva".
    if (!isOtp && lists.lists.size() > listsBefore) {
      bool refusedPart = false;
      for (const std::string& l : lists.lists.back()) {
        if (l.find("Elutasítva") != std::string::npos && l.find("<C+>") == std::string::npos) refusedPart = true;
        else if (l.find("Elfogadott utalások") != std::string::npos || l.find("Étkezőcsoport:") != std::string::npos)
          refusedPart = false;
        else if (refusedPart && l.find("<C+>") != std::string::npos && l.find(" OK") != std::string::npos)
          fail("the posting list has a collected item under \"Elutasítva\": " + l);
      }
    }
    // Nothing to post asks nothing.
    boxes.dropAnswers();
    const bool waitingStill = !d().rows(vitTable(isOtp)).empty();
    for (BankFile& b : files)
      if (b.takenOver && b.otp == isOtp && !waitingStill) b.posted = true;
    kerno::NYIT(Value(0), refusedTable(isOtp));
    std::set<long> used;
    for (Refusal& r : refusals) {
      if (r.posted || r.otp != isOtp) continue;
      r.posted = true;
      const Payer& p = kFour[size_t(std::stoi(r.item.person) - 1)];
      // From the bottom: the rows of the return just posted come after those of an earlier
      // one still waiting for the charging run, which may hold an item of the same payer,
      // amount and place.
      for (db::DBGOBOTTOM(); !db::BOF(); db::DBSKIP(-1)) {
        // The row of this very item: its payer, amount and place in the file.
        const bool same = isOtp ? platform::TRIM(db::fieldGetByName("OT7").textOr()) == p.account &&
                                      amountOf(db::fieldGetByName("OT3")) == r.item.amount &&
                                      amountOf(db::fieldGetByName("OT2")) == double(r.serial)
                                : platform::TRIM(db::fieldGetByName("TAZON").textOr()) == p.code &&
                                      platform::VAL(db::fieldGetByName("TFT").textOr()).numOr(0) == r.item.amount &&
                                      platform::VAL(db::fieldGetByName("TSOR").textOr()).numOr(0) == double(r.serial);
        if (!same || used.contains(db::RECNO())) continue;
        used.insert(db::RECNO());
        // OTP sends a refusal again unless marked 1; giro leaves it to cash unless marked "00".
        const bool again = isOtp ? amountOf(db::fieldGetByName("OT11")) == 0 : db::fieldGetByName("HIBAK").textOr() == "00";
        if (again != r.again) {
          kerno::REC_LOCK();
          if (isOtp)
            db::fieldPutByName("OT11", Value(r.again ? 0 : 1));
          else
            db::fieldPutByName("HIBAK", Value(r.again ? "00" : "AA"));
          db::DBCOMMIT();
          db::DBUNLOCK();
        }
        r.fateSet = true;
        break;
      }
    }
    db::DBCLOSEALL();
  }
  // What the refused debits left to cash ask of an invoice, and the desk has not taken yet:
  // the clerk takes that, not the invoice's whole open amount, part of which a debit still
  // at the bank may pay.
  double cashOwed(const Invoice& i) const {
    const auto paid = handPaidOn.find(i.name);
    double owed = paid == handPaidOn.end() ? 0 : -paid->second;
    for (const Refusal& r : refusals)
      if (r.posted && !r.again && r.item.invoice == i.name) owed += r.item.amount;
    return std::min(owed, i.total - i.paid);
  }
  std::vector<Invoice> cashOwedInvoices() const {
    std::vector<Invoice> out;
    for (const Invoice& i : invoices())
      if (i.live() && i.status != 1 && cashOwed(i) > 0) out.push_back(i);
    return out;
  }
  // A payment at the desk on the invoice (true when taken); `word` names it in the story.
  bool payAtDesk(const Invoice& i, double amount, const std::string& word = "pay at the desk") {
    const Payer& p = kFour[size_t(std::stoi(i.person) - 1)];
    dorvanw::payments::Payment pay{i.number, i.year, p.code, p.addressee, p.name, today, amount};
    pay.recheck = true;
    for (const char* t : {"befizet", "szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
    const bool posted = dorvanw::payments::postPayment(pay) != 0;
    db::DBCLOSEALL();
    note(word + " " + i.name + " " + std::to_string(int(amount)) + (posted ? "" : " refused"));
    if (posted) handPaidOn[i.name] += amount;
    return posted;
  }
  // The invoice's own debit, or that of an invoice it replaced, at the bank: the replaced
  // one's, collected, pays what the desk left of it, and the rest is the person's credit.
  bool payWhileAtBank() {
    std::vector<Invoice> open;
    for (const Invoice& i : invoices())
      if (i.live() && i.status != 1 && i.paid < i.total && atBank(i.name) == 1) open.push_back(i);
    if (open.empty()) return false;
    const Invoice& i = open[size_t(pick(int(open.size())))];
    return payAtDesk(i, std::min(200.0, i.total - i.paid), "pay at the desk while at the bank");
  }
  // The clerk takes at the desk what the refusals left to cash.
  void payByHand(const Invoice& i) {
    const double amount = cashOwed(i);
    if (payAtDesk(i, amount, "pay")) handPaid[i.person] += amount;
  }
  void clockOn() {
    const Date end = lastDay(today.year(), today.month());
    moveClock(today < end ? end : ymd(end.plusDays(1).year(), end.plusDays(1).month(), 4));
    note("clock " + platform::DTOS(today));
  }

  // The data as a version before the debit records left them (an older installation
  // upgraded): each debit at the bank marked on its invoice, a credit on its cancelled
  // invoice, no record, and no copy of a bank file (the data folder cleaned up); the next
  // task reads them again. With `together`, another workstation reads them at the same
  // moment as the next task of this one. Only where the marks tell all the records know
  // (no refusal or return waiting, no money kept for the clerk, no debit cut to a
  // difference): false, nothing changed, otherwise.
  // Whether the older debits are read into the records (no task read them since they were
  // made older).
  bool recordsRead() const { return d().rows("paramet").at(0).at("TERHKONV").logicalOr(true); }
  bool beforeTheRecords(bool together) {
    if (!recordsRead()) return false;
    for (const char* t : {"elutasit", "elutgiro", "otp_vit", "gir_vit"})
      if (!d().rows(t).empty()) return false;
    const auto all = invoices();
    std::map<std::string, Invoice> byName;
    for (const Invoice& i : all) byName[i.name] = i;
    std::map<std::string, char> marks;
    for (const Row& r : d().rows("terhtet")) {
      const std::string state = text(r, "TALLAP"), own = key(text(r, "TEPER"), num(r, "TSZLASZ"));
      const std::string pays = key(text(r, "TFEPER"), num(r, "TFSZLA"));
      const bool free = num(r, "TFSZLA") == 0;
      // (Money kept for the clerk, or a part of a debit left out for a credit counted for an
      // invoice not printed: no mark tells them.)
      if (state == "N" || state == "P") return false;
      if (state != "A" && state != "K" && state != "V") continue;
      if (!byName.contains(own)) return false;
      const Invoice& i = byName[own];
      if (state == "A" && (num(r, "TOSSZ") != i.total || !(i.live() ? pays == own : free) ||
                           !marks.emplace(own, 'A').second))
        return false;
      if (state == "K" && (pays != own || num(r, "TOSSZ") != i.paid || i.live() || !marks.emplace(own, 'K').second))
        return false;
      if (state == "V") {
        // (A refusal sent again for an invoice cancelled since: its row names no invoice.)
        if (pays != own || num(r, "TOSSZ") != i.total || i.paid != 0 || !i.live()) return false;
        for (const Invoice& o : all)
          if (o.person == i.person && o.name != own && o.live() && o.total == i.total && o.paid == 0) return false;
      }
    }
    std::map<std::pair<std::string, double>, int> atBankOf;
    for (const auto& [name, mark] : marks)
      if (mark == 'A' && ++atBankOf[{byName[name].person, byName[name].total}] == 2)
        twoOfOld.insert({byName[name].person, byName[name].total});
    kerno::NYIT(Value(0), "szlafej");
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
      const auto mark = marks.find(key(db::fieldGetByName("EPER").textOr(), db::fieldGetByName("ESZLASZ").numOr(0)));
      kerno::REC_LOCK();
      db::fieldPutByName("EFELAD", Value(std::string(1, mark == marks.end() ? ' ' : mark->second)));
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
    db::DBCLOSEALL();
    d().clear("terhtet");
    d().param({{"TERHKONV", Value(false)}});
    for (const auto& e : std::filesystem::directory_iterator(d().data())) {
      const std::string n = platform::LOWER(e.path().filename().string());
      if (n.size() == 12 && n.ends_with(".dbf") && (n.starts_with("otpm") || n.starts_with("giro")) &&
          std::all_of(n.begin() + 4, n.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
        std::filesystem::remove(e.path());
    }
    if (together) {
      second = std::make_unique<ReadyWorkstation>([] {
        std::string refused;
        dorvanw::bank::convertOldDebits(&refused);
      });
      dorvanw::bank::onOldDebitsUnread() = [this] {
        if (second) second->runNow();
      };
    }
    note(std::string("before the records") + (together ? ", another workstation reads them at the same moment" : ""));
    return true;
  }

  // A clerk corrects (halves) or deletes by hand a bank payment standing on a cancelled
  // invoice of the person: collected money taken off the books (paid back at the desk, say).
  bool correctByHand(const std::string& person, bool remove) {
    std::map<std::string, int> status;
    for (const Invoice& i : invoices()) status[i.name] = i.status;
    long record = 0;
    double amount = 0;
    dorvanw::payments::Payment as;
    const auto paid = d().records("befizet");
    for (size_t k = 0; k < paid.size(); ++k)
      if (const Row& r = paid[k]; !r.at("*").logical() && text(r, "BPART") == person &&
                                  text(r, "BTIPUS") == dorvanw::payments::type::Transfer &&
                                  status[key(text(r, "BEPER"), num(r, "BSZLASZ"))] == 3 && num(r, "BOSSZ") >= 2) {
        record = long(k + 1);
        amount = num(r, "BOSSZ");
        as = {num(r, "BSZLASZ"), text(r, "BEPER"), person, text(r, "BSKOD"), text(r, "NEV"), r.at("BDATUM").date(),
              amount, dorvanw::payments::type::Transfer};
      }
    if (record == 0) return false;
    for (const char* t : {"befizet", "szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
    double off = amount;
    if (remove) {
      dorvanw::payments::deletePayment(record);
    } else {
      const dorvanw::payments::Previous was{record, as.number, as.year, amount};
      as.amount = std::floor(amount / 2);
      off = amount - as.amount;
      dorvanw::payments::postPayment(as, &was);
    }
    db::DBCLOSEALL();
    byHand[person] += off;
    note("by hand: " + person + "'s bank payment of " + key(as.year, as.number) + " (" + std::to_string(int(amount)) +
         ") " + (remove ? "deleted" : "lowered by " + std::to_string(int(off))));
    return true;
  }

  // The return in the bank's folder, offered through the take-over task's file choice: the
  // number of boxes shown before it.
  size_t offerReturn(const std::string& bytes, const std::string& name) {
    const std::string folder = d().base() + "bankrol/";
    std::filesystem::create_directories(folder);
    platform::sys::writeFile(folder + name, bytes);
    const size_t shown = boxes.texts().size();
    apptest::chooseReturns(*steps, folder, {platform::UPPER(name)});
    // A giro file refused leaves the file list open for another choice: given up then.
    if (!isOtp)
      steps->addWhen([this, shown] { return boxes.texts().size() > shown && apptest::isOpen<dorvanw::bank::OTP_MAS>(); },
                     [] { apptest::window<dorvanw::bank::OTP_MAS>()->g_meg->Activate().eval(); });
    steps->start();
    platform::evalText("otpvissza()");
    if (!steps->finished()) {
      steps->release();
      platform::gui::harness::runUntilIdle(50);
      steps = apptest::Steps::make(true);
    }
    return shown;
  }
  // The same: whether the take-over refused it as the answer to no file of this data folder.
  bool refusedAsNotOurs(const std::string& bytes, const std::string& name) {
    const size_t shown = offerReturn(bytes, name);
    bool told = false;
    for (size_t k = shown; k < boxes.texts().size(); ++k)
      told = told || boxes.texts()[k].find(dorvanw::bank::kNoHandedFileText) != std::string::npos;
    return told;
  }
  // The bank's return of a file this data folder never handed over: the items waiting in
  // the item table of the format, as a file of a day no file was made on would hold them,
  // every one collected. Told and kept out: nothing of it is taken over or booked.
  // (Before any task read the older debits the take-over has no records to hold a return
  // against: the posting, which reads them first, books nothing of it then.)
  bool returnOfNoFile() {
    // (While a return of either format waits none is taken over: bankAnswers walks that.)
    if (!d().rows(vitTable(isOtp)).empty() || !d().rows(vitTable(!isOtp)).empty() || !recordsRead()) return false;
    std::vector<std::string> records;
    const Date day = today.plusDays(3);
    const std::string date = platform::DTOS(day);
    double total = 0;
    int n = 0;
    // An item of the person and amount of a debit at the bank from older data (whose file
    // nothing knows) could be that file's: such a return is not told apart, and left out.
    std::multiset<std::pair<std::string, double>> olderAtBank;
    for (const Row& r : d().rows("terhtet"))
      if (text(r, "TALLAP") == "A" && text(r, "TFILE").empty()) olderAtBank.insert({text(r, "TAZON"), num(r, "TOSSZ")});
    for (const TableItem& t : tableItems(tetTable(isOtp), isOtp)) {
      const auto p = std::find_if(kFour.begin(), kFour.end(), [&](const Payer& x) { return x.code == platform::TRIM(t.person); });
      if (p == kFour.end() || t.amount <= 0 || olderAtBank.contains({p->code, t.amount})) continue;
      const bool first = p->addressee == "S0001";
      records.push_back(isOtp ? "88000" + zero(++n, 7) + zero(t.amount, 14) + "000" + "HUF " + sp(9) +
                                    p->payerId.substr(0, 20) + p->account + pad(p->name, 32) + sp(8) + "0" + "00" +
                                    sp(21) + p->payerId.substr(20, 4) + sp(24)
                              : "02" + zero(++n, 6) + date + zero(t.amount, 10) + p->account + pad(p->code, 24) +
                                    pad(p->name, 35) + pad(first ? "1234  Pécs Fő utca 1." : "7600  Pécs Kert utca 2.", 35) +
                                    pad(first ? "Kiss Anna szülője" : "Nagy Béla szülője", 35) + pad(p->payerId, 70));
      total += t.amount;
    }
    if (records.empty()) return false;
    if (isOtp) {
      records.insert(records.begin(), "80102" + kSender + date + "01" + sp(10) + "00000000" + date + "00000000" +
                                          sp(50) + "EEK" + sp(60));
      records.push_back("88888" + kSender.substr(0, 12) + sp(4) + date + "01" + sp(10) + "00000000" + zero(n, 7) +
                        zero(total, 14) + "000" + "0000000" + std::string(14, '0') + "000" + sp(81));
    } else {
      records.insert(records.begin(), "01BESZED0" + kSender.substr(0, 13) + date + "0000" + kOwnAccount + date + "EEK" +
                                          pad("Városi Étkeztető Intézmény", 35) + sp(70));
      records.push_back("03" + zero(n, 6) + "0" + zero(total, 15));
    }
    for (auto& r : records) r = platform::cp852::encodeLossy(r);
    otp_ = isOtp;
    const std::string bytes = bankReturn(records, day, [](const std::string&) { return false; });
    const bool told = refusedAsNotOurs(bytes, "Idegen" + std::to_string(log.size()) + ".txt");
    note("return of a file never handed over (" + std::to_string(n) + " items collected)" + (told ? ": refused" : ""));
    if (!told || !d().rows(vitTable(isOtp)).empty())
      fail("the return of a file never handed over was not refused with the file it does not match");
    return true;
  }

  // Another site's return of a day one of our files was handed over on (it shares the
  // bank's download folder): our file's items with one of another amount or payer. Refused, naming our file: nothing of it is taken over or booked.
  bool strangersReturn() {
    if (!d().rows(vitTable(isOtp)).empty() || !d().rows(vitTable(!isOtp)).empty() || !recordsRead()) return false;
    std::vector<size_t> ours;
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].otp == isOtp && !files[i].items.empty()) ours.push_back(i);
    if (ours.empty()) return false;
    const BankFile& b = files[ours[size_t(pick(int(ours.size())))]];
    // (A file known by the marks of older data alone has no copy and no record to hold against.)
    bool known = false;
    for (const Row& r : d().rows("terhtet")) known = known || platform::TRIM(text(r, "TFILE")) == b.name;
    if (!known) return false;
    otp_ = isOtp;
    const size_t k = 1 + size_t(pick(int(b.items.size())));
    // (A header without our sender is no sign of another's: the items tell.)
    const int how = pick(2);
    const auto records = how == 0 ? withAmount(b.records, k, b.items[k - 1].amount + 500) : withStranger(b.records, k);
    const std::string bytes = bankReturn(records, b.debitDay, [](const std::string&) { return false; });
    const long before = apptest::takeOverReports(boxes);
    const bool told = refusedAsNotOurs(bytes, "Masik" + std::to_string(log.size()) + ".txt");
    note(std::string("another site's return of ") + b.name + " (" +
         (how == 0 ? "item " + std::to_string(k) + " of another amount" : "item " + std::to_string(k) + " another's") +
         ")" + (told ? ": refused" : ""));
    if (!told || apptest::takeOverReports(boxes) != before || !d().rows(vitTable(isOtp)).empty())
      fail("another site's return of " + b.name + " was not refused as not ours");
    return true;
  }

  // Another site's return of some of the items of one of our files still at the bank (the
  // same sender, the same person codes), each for less than ours (one item, or every other
  // one): it answers none of our file whole, and is refused before anything is written.
  bool subsetOfAnother(bool oneItem) {
    if (!d().rows(vitTable(isOtp)).empty() || !d().rows(vitTable(!isOtp)).empty() || !recordsRead()) return false;
    std::vector<size_t> atBank;
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].otp == isOtp && !files[i].takenOver && files[i].items.size() >= 2 && knownFile(files[i])) atBank.push_back(i);
    if (atBank.empty()) return false;
    const BankFile& b = files[atBank[size_t(pick(int(atBank.size())))]];
    otp_ = isOtp;
    std::vector<std::string> records{b.records.front()};
    double total = 0;
    for (size_t k = 1; k + 1 < b.records.size(); ++k) {
      const double amount = b.items[k - 1].amount;
      if ((oneItem ? k != 1 : k % 2 == 0) || amount < 2) continue;
      records.push_back(withAmount(b.records, k, std::floor(amount / 2))[k]);
      total += std::floor(amount / 2);
    }
    if (records.size() == 1) return false;
    std::string trailer = b.records.back();
    const double n = double(records.size() - 1);
    if (isOtp) trailer.replace(49, 21, zero(n, 7) + zero(total, 14));
    else trailer.replace(2, 22, zero(n, 6) + "0" + zero(total, 15));
    records.push_back(trailer);
    const long before = apptest::takeOverReports(boxes);
    const bool told = refusedAsNotOurs(bankReturn(records, b.debitDay, [](const std::string&) { return false; }),
                                       "Masik" + std::to_string(log.size()) + ".txt");
    note("another site's return of " + std::to_string(records.size() - 2) + " items of " + b.name + " for less" +
         (told ? ": refused" : ""));
    if (!told || apptest::takeOverReports(boxes) != before || !d().rows(vitTable(isOtp)).empty())
      fail("another site's return of some items of " + b.name + " for less was not refused as not ours");
    return true;
  }
  // Whether the records name the file (one known only by the marks of older data is held
  // against nothing but them).
  bool knownFile(const BankFile& b) const {
    for (const Row& r : d().rows("terhtet"))
      if (platform::TRIM(text(r, "TFILE")) == b.name) return true;
    return false;
  }
  // The answer of a file taken over and posted, offered again: under another name (how 0),
  // its items in the reverse order (1), or under its own name the next day (2). Refused
  // (asked, the clerk says No): nothing of it is taken over or booked.
  bool answerAgain(int how) {
    if (!d().rows(vitTable(isOtp)).empty() || !d().rows(vitTable(!isOtp)).empty() || !recordsRead()) return false;
    std::vector<size_t> answered;
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].otp == isOtp && files[i].posted && !files[i].answer.empty() && knownFile(files[i])) answered.push_back(i);
    if (answered.empty()) return false;
    const BankFile& b = files[answered[size_t(pick(int(answered.size())))]];
    std::string bytes = b.answer;
    if (how == 1) {
      std::vector<std::string> lines = recordsOf(bytes);
      std::vector<size_t> items;
      for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].starts_with(isOtp ? "88000" : "02")) items.push_back(k);
      for (size_t a = 0, z = items.size(); a + 1 < z; ++a, --z) std::swap(lines[items[a]], lines[items[z - 1]]);
      bytes.clear();
      for (size_t k = 0; k < lines.size(); ++k) bytes += lines[k] + (k + 1 < lines.size() ? "\r\n" : "");
    }
    const std::string name = how == 2 ? "Valasz" + std::to_string(&b - files.data()) + ".txt" : "Ujra" + std::to_string(log.size()) + ".txt";
    const long before = apptest::takeOverReports(boxes);
    // (The next day: the folder lists the file with that day.)
    if (how == 2) moveClock(today.plusDays(1));
    offerReturn(bytes, name);
    const bool taken = apptest::takeOverReports(boxes) != before || !d().rows(vitTable(isOtp)).empty();
    note("the answer of " + b.name + " again" +
         (how == 0 ? " under another name" : how == 1 ? ", its items in another order" : ", the next day") +
         (taken ? ": taken over" : ": refused"));
    if (taken) fail("the answer of " + b.name + ", taken over and posted before, was taken over again");
    return true;
  }

  // --- the invariants ----------------------------------------------------------------

  void check() {
    if (!failure.empty()) return;
    const auto all = invoices();
    std::map<std::string, double> net, invoicedAll, paidAll, debited, collected, booked, paidPayments, kept;
    for (const Invoice& i : all) {
      invoicedAll[i.person] += i.total;
      paidAll[i.person] += i.paid;
      // A cancelled invoice whose lines wait to be charged again is owed still.
      const auto& o = opened[i.person];
      if (i.live() || (i.status == 3 && std::find(o.begin(), o.end(), i.name) != o.end())) net[i.person] += i.total;
      // What was paid at the desk while the invoice's whole debit was at the bank is paid
      // twice: the person's overpayment.
      if (i.live() && i.paid > i.total + handPaidOn[i.name])
        return fail("invoice " + i.name + " paid " + std::to_string(int(i.paid)) + " of its " + std::to_string(int(i.total)));
    }
    for (const BankFile& b : files)
      for (size_t k = 0; k < b.items.size(); ++k) {
        const bool part = b.takenOver && b.fates[k] == Fate::Part;
        const bool refused = b.takenOver && b.fates[k] != Fate::Collected && !part;
        const double amount = part ? partOf(b.items[k].amount) : b.items[k].amount;
        if (!refused) debited[b.items[k].person] += amount;
        if (b.takenOver && !refused) collected[b.items[k].person] += amount;
      }
    for (const Row& r : d().rows("befizet")) {
      paidPayments[text(r, "BPART")] += num(r, "BOSSZ");
      if (text(r, "BTIPUS") == dorvanw::payments::type::Transfer) booked[text(r, "BPART")] += num(r, "BOSSZ");
    }
    for (bool f : {true, false})
      for (const TableItem& t : tableItems(vitTable(f), f))
        if (t.collected) kept[t.person] += t.amount;
    // Collected money no invoice took waits in the records for the clerk.
    for (const Row& r : d().rows("terhtet"))
      if (text(r, "TALLAP") == "N") kept[text(r, "TAZON")] += num(r, "TOSSZ");
    for (const Payer& p : kFour) {
      const std::string& c = p.code;
      // Money a clerk paid back by hand is debited again rightly.
      if (debited[c] - byHand[c] > net[c])
        return fail(p.name + " debited " + std::to_string(int(debited[c])) + " (collected or at the bank) for " +
                    std::to_string(int(net[c])) + " invoiced");
      if (booked[c] + kept[c] + byHand[c] != collected[c])
        return fail("of " + p.name + "'s " + std::to_string(int(collected[c])) + " collected " +
                    std::to_string(int(booked[c])) + " booked and " + std::to_string(int(kept[c])) +
                    " kept in the return table" +
                    (byHand[c] != 0 ? ", " + std::to_string(int(byHand[c])) + " taken off by hand" : std::string()));
    }
    // One record for each debit at the bank: none read twice (two workstations reading the
    // older debits at once).
    size_t atBankRecords = 0, unposted = 0;
    for (const Row& r : d().rows("terhtet")) atBankRecords += text(r, "TALLAP") == "A" ? 1 : 0;
    for (const BankFile& b : files) unposted += b.posted ? 0 : b.items.size();
    if (atBankRecords > unposted)
      return fail(std::to_string(atBankRecords) + " debits at the bank by the records, " + std::to_string(unposted) +
                  " items in the files not posted");
    for (const Row& r : d().rows("atorzs")) {
      const std::string c = text(r, "KOD");
      if (num(r, "PASZKI") != invoicedAll[c] || num(r, "PASZBE") != paidAll[c] || num(r, "PASZBE") != paidPayments[c])
        return fail("person " + c + ": PASZKI " + std::to_string(int(num(r, "PASZKI"))) + " PASZBE " +
                    std::to_string(int(num(r, "PASZBE"))) + ", the invoices " + std::to_string(int(invoicedAll[c])) +
                    " and " + std::to_string(int(paidAll[c])) + ", the payments " + std::to_string(int(paidPayments[c])));
    }
  }
  // Everything settled: printed, each format charged again and handed over, every file
  // collected and posted. What stays open was refused and left to cash.
  // A posting of the settling, a charging run first taking the refusals of the one before.
  void settlingPost() {
    if (charged && !d().rows(refusedTable(isOtp)).empty()) {
      printAny();
      chargeAgain();
    }
    posting();
  }
  // The settling's printing and hand-over, only when there is something to print or hand over.
  void printAny() {
    const auto all = invoices();
    if (std::any_of(all.begin(), all.end(), [](const Invoice& i) { return i.status == 1; })) print();
  }
  void handOverAny() {
    if (!d().rows(tetTable(isOtp)).empty()) handOverNow();
  }
  void settle() {
    // Rounds until one makes no file and no invoice: the next would do the same.
    for (int round = 0; round < 3 && failure.empty(); ++round) {
      const size_t filesBefore = files.size(), invoicesBefore = d().rows("szlafej").size();
      // Every file of the format not returned yet comes back collected and is posted.
      const auto collectAll = [&] {
        for (size_t i = 0; i < files.size(); ++i)
          if (files[i].otp == isOtp && !files[i].takenOver) {
            // A return the last posting kept items of (their invoice not printed then) is
            // posted first: the program takes over no return while one waits.
            if (!d().rows(vitTable(isOtp)).empty()) {
              printAny();
              settlingPost();
              if (!d().rows(vitTable(isOtp)).empty()) break;
            }
            // So is one of the other format, in its own format.
            if (!d().rows(vitTable(!isOtp)).empty()) {
              changeFormat();
              printAny();
              settlingPost();
              changeFormat();
              if (!d().rows(vitTable(!isOtp)).empty()) break;
            }
            bankAnswers(i, std::vector<Fate>(files[i].items.size(), Fate::Collected));
            settlingPost();
            check();
          }
      };
      for (bool f : {isOtp, !isOtp}) {
        if (f != isOtp) changeFormat();
        printAny();
        if (!d().rows(vitTable(isOtp)).empty()) settlingPost();
        check();
        collectAll();
        // The settling posting's charging run may have left invoices of its own to print:
        // the next run waits for them.
        printAny();
        if (charged) chargeAgain();
        printAny();
        handOverAny();
        check();
        collectAll();
      }
      const bool allReturned = std::all_of(files.begin(), files.end(), [](const BankFile& b) { return b.takenOver; });
      if (files.size() == filesBefore && d().rows("szlafej").size() == invoicesBefore && allReturned) break;
    }
    if (!failure.empty()) return;
    std::map<std::string, double> open, cash;
    for (const Invoice& i : invoices())
      if (i.live() && i.paid < i.total) open[i.person] += i.total - i.paid;
    // Money collected for a cancelled invoice is the person's credit: it stays there only
    // while the person owes nothing it could pay (its replacement took what it needed, and
    // what was left to cash it paid), for the next invoice. A payment at the desk stays,
    // the storno told the user of it.
    for (const Invoice& i : invoices())
      if (!i.live() && i.paid > handPaidOn[i.name] && open[i.person] > 0)
        return fail("settled, the cancelled invoice " + i.name + " keeps " + std::to_string(int(i.paid)) + " while " +
                    kFour[size_t(std::stoi(i.person) - 1)].name + " owes " + std::to_string(int(open[i.person])));
    // What a person still owes was refused and left to cash: the charging run told the user.
    // Reckoned by person: of two equal debits of one person in one file, which invoice each
    // one paid is the program's to say, not the model's.
    for (const Refusal& r : refusals)
      if (!r.again && r.posted) cash[r.item.person] += r.item.amount;
    for (const Invoice& i : invoices()) {
      if (!i.live() || i.paid >= i.total || open[i.person] <= cash[i.person]) continue;
      return fail("settled, " + i.name + " of " + kFour[size_t(std::stoi(i.person) - 1)].name + " owes " +
                    std::to_string(int(i.total - i.paid)) + ", no file debits it and no refusal left it to cash");
    }
  }

  // --- the sequences -----------------------------------------------------------------

  void begin(bool otp, Date day) {
    isOtp = otp;
    platform::setPub("pub_bank", Value(otp ? "OTP " : "GIRO"));
    moveClock(day);
  }
  std::map<std::string, double> randomFees() {
    std::map<std::string, double> fees;
    for (const Payer& p : kFour)
      if (int days = pick(5)) {
        // Told apart: no month of a person charges what another did.
        if (distinct)
          while (used[p.code].contains(days)) days = 1 + pick(12);
        used[p.code].insert(days);
        fees[p.code] = 500.0 * days;
      }
    return fees;
  }
  std::map<std::string, std::set<int>> used;
  std::vector<Fate> randomFates(size_t n) {
    std::vector<Fate> out;
    for (size_t i = 0; i < n; ++i) {
      const int r = pick(10);
      out.push_back(r < 5 ? Fate::Collected : r < 6 ? Fate::Part : r < 8 && !cashOnly ? Fate::Again : Fate::Cash);
    }
    return out;
  }
  // One random event of those the state allows.
  void randomStep() {
    for (int tries = 0; tries < 20; ++tries)
      if (randomEvent()) return;
    clockOn();
  }
  bool randomEvent() {
    const size_t events = log.size();
    tryEvent();
    return log.size() != events;
  }
  void tryEvent() {
    const Date nextStart = lastMonth == 12 ? ymd(lastYear + 1, 1, 1) : ymd(lastYear, lastMonth + 1, 1);
    const int e = pick(26);
    // The charging run waits for the invoices of the last one to be printed.
    const auto all = invoices();
    const bool printed = std::none_of(all.begin(), all.end(), [](const Invoice& i) { return i.status == 1; });
    if (e < 3 && nextStart <= today && printed) return chargeNext(randomFees());
    if (e < 5 && !printed) return print();
    if (e < 7) return handOverNow();
    if (e < 8 && !plain) return changeFormat();
    if (e < 10 && !plain) {
      const std::string person = kFour[size_t(pick(4))].code;
      if (stornoable(person)) return storno(person);
    }
    if (e < 11 && charged && !plain && printed) return chargeAgain();
    if (e < 14) {
      std::vector<size_t> open;
      for (size_t i = 0; i < files.size(); ++i)
        if (!files[i].takenOver && files[i].otp == isOtp) open.push_back(i);
      if (!open.empty() && d().rows(vitTable(isOtp)).empty()) {
        const size_t i = open[size_t(pick(int(open.size())))];
        return bankAnswers(i, randomFates(files[i].items.size()));
      }
    }
    if (e < 16 && !d().rows(vitTable(isOtp)).empty() && !(spaced && !d().rows(refusedTable(isOtp)).empty()))
      return posting();
    if (e < 17) {
      const auto owed = cashOwedInvoices();
      if (!owed.empty()) return payByHand(owed[size_t(pick(int(owed.size())))]);
    }
    // The plain sequences stay within a year: the year's end has faults of its own.
    // The events of older data, a clerk's correction and a stranger's return.
    if (e >= 22 && !plain) {
      if (e == 22 && beforeTheRecords(pick(2) == 0)) return;
      if (e == 23 && correctByHand(kFour[size_t(pick(4))].code, pick(2) == 0)) return;
      if (e == 24 && returnOfNoFile()) return;
      if (e == 25) {
        // Another site's return, one of some of our items for less, or an answer again.
        const int which = pick(3);
        if (which == 0 && strangersReturn()) return;
        if (which == 1 && subsetOfAnother(pick(2) == 0)) return;
        if (which == 2 && answerAgain(pick(3))) return;
      }
      return;
    }
    // The clerk takes a part at the desk of an invoice whose debit is at the bank: collected
    // as well, it is paid twice, the person's overpayment.
    if (e == 21 && payWhileAtBank()) return;
    if (e >= 17 && !(plain && today.month() >= 11)) return clockOn();
  }
  std::string story() const {
    std::string s;
    for (size_t i = 0; i < log.size(); ++i) s += "\n  " + std::to_string(i + 1) + ". " + log[i];
    return s;
  }
  // A random sequence of the seed; its failure, or "".
  std::string runSeed(unsigned seed, int length) {
    fresh();
    reset();
    rng.seed(seed);
    begin(pick(2) == 0, ymd(2026, 4, 5));
    // Half the sequences start in November, so that they meet the year's end.
    if (pick(2) == 0 && !plain) {
      lastYear = 2026, lastMonth = 10;
      d().param({{"UTINKA", Value(lastDay(2026, 10))}});
      moveClock(ymd(2026, 11, 4));
    }
    for (int i = 0; i < length && failure.empty(); ++i) {
      randomStep();
      check();
    }
    if (failure.empty()) settle();
    return failure;
  }
  void reset() {
    boxes.dropAnswers();
    log.clear();
    failure.clear();
    lastYear = 2026, lastMonth = 2;
    months = {2026 * 12 + 3, 2026 * 12 + 4};
    files.clear();
    refusals.clear();
    waiting.clear();
    replaces.clear();
    opened.clear();
    handPaid.clear();
    handPaidOn.clear();
    used.clear();
    charged = false;
    knownInvoices.clear();
    byHand.clear();
    twoOfOld.clear();
    stay = false;
    dorvanw::bank::onOldDebitsUnread() = nullptr;
    second.reset();
    if (std::getenv("DORVAN_DEBIT_TRACE"))
      boxes.whenShown([](const kerno::MessageBoxRequest& b) { std::fprintf(stderr, "     box: %s\n", b.text.c_str()); });
    fill(kFour);
  }
  // The same directory back to the template's contents: a sequence starts over thousands of
  // times.
  void fresh() {
    steps->release();
    platform::gui::harness::runUntilIdle(50);
    d().renew();
    // The process keeps a list of the debit book by person, told apart by its file (device
    // and inode). A sequence's book must be a file no earlier sequence's book was: a file
    // made anew may get the inode an earlier one freed, and its list would be taken for the
    // new book's while the first persons' keys agree. Each book is made a file of its own,
    // and the earlier ones are kept (linked outside the data folder) so that no inode of
    // theirs comes back for the process's life.
    const std::string book = d().data() + "terhtet.dbf";
    if (std::filesystem::exists(book)) {
      std::filesystem::copy_file(book, book + ".uj", std::filesystem::copy_options::overwrite_existing);
      std::filesystem::rename(book + ".uj", book);
      struct Kept {
        std::filesystem::path folder;
        int n = 0;
        ~Kept() {
          std::error_code ec;
          std::filesystem::remove_all(folder, ec);
        }
      };
      static Kept kept{std::filesystem::path(d().base()).parent_path().parent_path() /
                       ("debit-books-" + std::to_string(::getpid()))};
      std::filesystem::create_directories(kept.folder);
      std::filesystem::create_hard_link(book, kept.folder / std::to_string(++kept.n));
    }
    steps = apptest::Steps::make(true);
  }
  void TearDown() override {
    dorvanw::bank::onOldDebitsUnread() = nullptr;
    second.reset();
    BankCycle::TearDown();
  }
  void SetUp() override {
    BankCycle::SetUp();
    // The fixture's kitchen has three payers; the machine's four are made by reset().
    fresh();
  }

  // A named case: its words in order, then settled.
  std::string runCase(const std::string& text) {
    fresh();
    reset();
    for (const Word& w : words(text)) {
      if (!failure.empty()) break;
      if (w.verb == "otp" || w.verb == "giro") begin(w.verb == "otp", ymd(2026, 4, 5));
      else if (w.verb == "from") {  // the months before are charged already: "from:2026-11"
        lastYear = std::stoi(w.arg.substr(0, 4));
        lastMonth = std::stoi(w.arg.substr(5));
        d().param({{"UTINKA", Value(lastDay(lastYear, lastMonth))}});
      } else if (w.verb == "today") moveClock(ymd(std::stoi(w.arg.substr(0, 4)), std::stoi(w.arg.substr(5, 2)), std::stoi(w.arg.substr(8))));
      else if (w.verb == "charge") {
        std::map<std::string, double> fees;
        std::istringstream given(w.arg);
        for (size_t i = 0; i < kFour.size(); ++i) {
          std::string fee;
          const double f = w.arg.empty() ? 500.0 * double(i + 1) : std::getline(given, fee, ',') ? std::stod(fee) : 0;
          if (f > 0) fees[kFour[i].code] = f;
        }
        chargeNext(fees);
      } else if (w.verb == "recharge") chargeAgain();
      else if (w.verb == "print") print();
      else if (w.verb == "file") handOverNow();
      else if (w.verb == "format") changeFormat();
      else if (w.verb == "storno") storno(kFour[size_t(std::stoi(w.arg))].code);
      else if (w.verb == "return") {
        size_t i = 0;
        while (i < files.size() && files[i].takenOver) ++i;
        if (i == files.size()) {
          fail("no file to return");
          break;
        }
        std::vector<Fate> fates;
        for (size_t k = 0; k < files[i].items.size(); ++k) {
          const char c = k < w.arg.size() ? w.arg[k] : 'C';
          fates.push_back(c == 'A' ? Fate::Again : c == 'K' ? Fate::Cash : c == 'P' ? Fate::Part : Fate::Collected);
        }
        bankAnswers(i, fates);
      } else if (w.verb == "post") posting();
      else if (w.verb == "clock") clockOn();
      else if (w.verb == "old") {
        if (!beforeTheRecords(w.arg == "2")) fail("the records cannot be told by marks here");
      } else if (w.verb == "correct" || w.verb == "delete") {
        if (!correctByHand(kFour[size_t(std::stoi(w.arg))].code, w.verb == "delete")) fail("no bank payment to correct");
      } else if (w.verb == "foreign") {
        if (!returnOfNoFile()) fail("no item for a return of a file never handed over");
      } else if (w.verb == "stranger") {
        if (!strangersReturn()) fail("no file of ours for another site's return");
      } else if (w.verb == "subset") {
        if (!subsetOfAnother(w.arg == "1")) fail("no file of ours at the bank for another site's return of some items");
      } else if (w.verb == "again") {
        if (!answerAgain(std::stoi(w.arg))) fail("no answer taken over and posted to offer again");
      } else if (w.verb == "stay") {
        stay = true;
      } else if (w.verb == "pay") {  // "pay:i:amount" at the desk on person i's last invoice
        const std::string person = kFour[size_t(std::stoi(w.arg.substr(0, 1)))].code;
        const auto last = lastOfYear(person);
        if (!last) fail("no invoice to pay");
        else payAtDesk(*last, std::stod(w.arg.substr(2)));
      }
      else ADD_FAILURE() << "no such word: " << w.verb;
      check();
    }
    if (failure.empty()) settle();
    return failure;
  }

  static int envInt(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : otherwise;
  }
  // The sequences of the suite: seeds from DORVAN_DEBIT_SEED (1 by default), DORVAN_DEBIT_RUNS
  // of them (the suite's own count otherwise), each of `length` random events, dealt out
  // over the slices of the ctest entries.
  // A seed named alone is that one sequence, in whichever slice the command runs: the line a
  // failure prints replays it.
  void sequences(int suiteRuns, int length) {
    const bool named = envInt("DORVAN_DEBIT_SEED", 0) > 0;
    const unsigned first = unsigned(envInt("DORVAN_DEBIT_SEED", 1));
    const int runs = envInt("DORVAN_DEBIT_RUNS", named ? 1 : suiteRuns);
    length = envInt("DORVAN_DEBIT_LENGTH", length);
    apptest::Slice slice;
    for (int i = 0; i < runs; ++i) {
      if (!named && !slice.mine()) continue;
      const unsigned seed = first + unsigned(i);
      const std::string why = runSeed(seed, length);
      // A run asked for by count tells each sequence as it ends (a long run is watched).
      if (std::getenv("DORVAN_DEBIT_RUNS"))
        std::fprintf(stderr, "debit sequence %u: %zu events, %s\n", seed, log.size(), why.empty() ? "kept" : "FAILED");
      if (!why.empty())
        ADD_FAILURE() << "seed " << seed << " (replay: DORVAN_DEBIT_SEED=" << seed << " --gtest_filter="
                      << ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() << "."
                      << ::testing::UnitTest::GetInstance()->current_test_info()->name()
                      << (std::getenv("DORVAN_DEBIT_LENGTH") ? std::string(" DORVAN_DEBIT_LENGTH=") + std::getenv("DORVAN_DEBIT_LENGTH") : "")
                      << "), after "
                      << log.size() << " events: " << why << story();
    }
  }
};

// The faults' own walks, each settled after its last word: "otp"/"giro" starts in that format,
// "charge" charges the next month (person i, from 0, pays 500 * (i + 1); "charge:1500,0,500"
// each person that much, those not named nothing), "recharge" the
// month again without new lines, "print", "file" the hand-over, "format" the change in the
// company's data, "storno:i" of person i's last invoice, "return:CAK" the oldest file not
// returned with its items collected (C), refused to be sent again (A) or left to cash (K),
// "post", "clock" to the month's last day or the next month's 4th, "from:Y-M" the months
// up to M charged before, "today:Y-M-D".
struct NamedCase {
  const char* name;
  const char* words;
};
const NamedCase kLastRound[]{
    {"FSCPR", "otp charge print file storno:0 recharge print return post"},
    {"FSCPR giro", "giro charge print file storno:0 recharge print return post"},
    {"refused, sent again, collected", "otp charge print file return:CA post recharge file return post"},
    {"a format change with debits waiting", "giro charge format format file return post"},
};
const NamedCase kFaults[]{
    {"1: a storno while the other format is set", "giro charge print format storno:0 format file return post recharge print file"},
    {"2: the re-sent debit of a cancelled invoice refused again",
     "otp charge print file return:CA post recharge file storno:1 recharge print return:A post recharge file"},
    {"2 giro", "giro charge print file return:CA post recharge file storno:1 recharge print return:A post recharge file"},
    {"3: a cancelled invoice's debit refused", "giro charge print file storno:2 return:CCCK post recharge print file"},
    {"4: the storno of an invoice whose debit was refused and posted", "otp charge print file return:CA post storno:1"},
    {"4: the storno of a replacement never handed over",
     "otp charge print file return post storno:1 recharge print storno:1"},
    {"6: December handed over and posted in January",
     "otp from:2026-11 today:2026-12-31 charge print clock file clock return:CK post"},
    {"6 giro", "giro from:2026-11 today:2026-12-31 charge print clock file clock return:CK post"},
    // The storno form scopes the invoices to one year: the free debit of a cancelled invoice of
    // last year pays its replacement of that year, not the new year's invoice cancelled next.
    {"last year's cancelled debit at the bank, an invoice of the new year cancelled",
     "otp from:2026-10 today:2026-11-04 charge print file storno:2 recharge print clock clock clock clock charge storno:2"},
    // One credit, two items of its person in one hand-over: counted for the replacement not
    // printed yet, it must not be moved onto the re-sent debit's invoice as well.
    {"a credit and a re-sent refusal in one hand-over",
     "otp charge print charge print file return:A post storno:0 recharge file"},
    // A credit larger than the open amount of the invoice it is moved onto: the rest stays
    // the person's credit.
    {"a credit larger than the invoice it pays",
     "giro charge:500 print format charge:1500 print file return post storno:0 format file"},
    // The rest of that credit pays the replacement not printed yet handed over in the same file.
    {"the rest of a split credit and the replacement in one hand-over",
     "giro charge:500 print format charge:1500 print file return post storno:0 format recharge file"},
    {"7: a storno and a charge again twice", "otp charge print file storno:0 recharge print storno:0 recharge print return post"},
};
// The walks of this round's faults: "old" (":2" with another workstation at the same
// moment) turns the data into an older version's, "pay:i:n" pays n at the desk on person
// i's last invoice, "delete:i" and "correct:i" take a bank payment of person i's cancelled
// invoice off the books by hand, "foreign" returns a file never handed over, "stay" keeps
// the bank files in the data folder from one hand-over to the next.
const NamedCase kThisRound[]{
    {"1: collected for an invoice handed over before the records", "otp charge print file old return post"},
    {"1 giro", "giro charge print file old return post"},
    {"1: paid in part at the desk after the old hand-over", "otp charge print file pay:0:200 old return post"},
    {"1 giro, paid in part", "giro charge print file pay:1:300 old return post"},
    {"1: read from the marks while the other format was set", "otp charge print file format old charge print format return post"},
    {"1: read so, and paid in part at the desk", "otp charge print file pay:0:200 format old charge print format return post"},
    {"1 giro: read so, and paid in part", "giro charge print file pay:2:100 format old charge print format return post"},
    {"2: another workstation reads the older debits at the same moment",
     "otp charge print file old:2 charge print file return post"},
    {"2: at the storno's reading", "giro charge print file old:2 storno:1 recharge print file return post"},
    {"3: a collected debit's payment deleted by hand after the storno",
     "otp charge print file return post storno:0 delete:0 recharge file print file return post"},
    {"3: corrected by hand", "giro charge print file return post storno:2 correct:2 recharge file print file return post"},
    // The hand-over counts the credit for the replacement not printed yet; the clerk takes the
    // credit's payment off before the printing, which then moves nothing: the part of the
    // replacement's debit the file left out goes to the bank after all.
    {"3: a credit counted for a replacement not printed, its payment deleted before the printing",
     "otp charge print file return post storno:0 recharge file delete:0 print"},
    {"3 giro: its payment lowered before the printing",
     "giro charge print file return post storno:2 recharge file correct:2 print"},
    {"3: the rest of a split credit counted so, deleted before the printing",
     "giro charge:500 print format charge:1500 print file return post storno:0 format recharge file delete:0 print"},
    // Two giro files of the same one item, debited on the same day: two returns of the same
    // items, each answering a file of its own.
    {"two giro files of the same items debited on one day",
     "giro charge:0,1000 print file return post storno:1 recharge correct:1 today:2026-04-10 file delete:1 print file "
     "return post return post"},
    {"3: counted so, the replacement cancelled before its printing",
     "otp charge print file return post storno:0 recharge file storno:0 recharge print"},
    {"4: debits waiting in the other format covered by a debit at the bank",
     "giro charge print file storno:0 storno:1 format recharge format"},
    {"5: a giro return, 1 collected, 2 refused, 3 and 4 collected", "giro charge print file return:CKCC post"},
    {"5: collected items kept back for their invoices not printed, in one group with booked ones",
     "giro charge print charge file return:CCCCKCCC post print post"},
    {"6: next month's OTP file of the same day",
     "otp stay today:2026-04-05 charge print file today:2026-05-05 charge print file"},
    {"7: a return of a file never handed over", "otp charge print foreign"},
    {"7 giro, after a file handed over", "giro charge print file charge print foreign return post"},
    // A giro return waits for its posting while the format is changed and an OTP file's
    // return comes: it is refused until the giro return is posted, whose posting reads the
    // giro return's register row, not the OTP one's.
    {"a return of one format while the other's waits for its posting",
     "giro charge print file return format charge print file return format post format return post"},
};

TEST_F(DebitMachine, TheLastRoundsWalksKeepEveryInvariant) {
  for (const NamedCase& c : kLastRound) EXPECT_EQ(runCase(c.words), "") << c.name << story();
}
// Charging, printing, hand-overs, returns with refusals left to cash, postings, payments and
// the clock in any order, within a year, a charging run between two postings that meet
// refusals, no two invoices of a person of one amount.
TEST_F(DebitMachine, PlainSequencesKeepEveryInvariant) {
  plain = spaced = distinct = cashOnly = true;
  sequences(24, 25);
}
// The same with refusals sent again, postings in any order and amounts met again: many
// short sequences (DORVAN_DEBIT_LENGTH and DORVAN_DEBIT_RUNS run longer ones, more of them).
TEST_F(DebitMachine, PlainSequencesWithPostingsInAnyOrderKeepEveryInvariant) {
  plain = true;
  sequences(500, 5);
}
// The walks of the faults found in the direct debit (see above).
TEST_F(DebitMachine, TheFaultsWalksKeepEveryInvariant) {
  for (const NamedCase& c : kFaults) EXPECT_EQ(runCase(c.words), "") << c.name << story();
}
// Two files made on one day of the same items (two months' fixed fees), both answered and
// posted in either order; a part paid at the desk while the debit is at the bank.
const NamedCase kSameDay[]{
    {"two OTP files of one day", "otp today:2026-06-05 charge print file charge print file return post return post"},
    {"two giro files of one day", "giro today:2026-06-05 charge print file charge print file return post return post"},
    {"two files of one day, refusals in the second",
     "giro today:2026-06-05 charge print file charge print file return post return:KA post"},
    {"paid in part at the desk while at the bank", "otp charge print file pay:0:200 return post"},
    {"giro, paid in part at the desk while at the bank", "giro charge print file pay:1:300 return post"},
};
TEST_F(DebitMachine, TwoFilesOfOneDayAndDeskPaymentsAtTheBankKeepEveryInvariant) {
  for (const NamedCase& c : kSameDay) EXPECT_EQ(runCase(c.words), "") << c.name << story();
}
// A credit (collected money standing on a cancelled invoice) pays what its payer owes that no
// debit asks the bank for: an older invoice whose debit was refused and left to cash.
const NamedCase kStandingCredit[]{
    {"the rest of a cancelled debit, an older refusal left to cash",
     "otp charge print file return:K post charge print file storno:0 recharge print pay:0:200 return post"},
    {"giro, the same", "giro charge print file return:K post charge print file storno:0 recharge print pay:0:200 return post"},
    {"a refusal sent again and refused again, left to cash",
     "otp charge print file return:A post charge print file storno:0 recharge print pay:0:200 return:KCCCC post"},
    // The re-charged invoice paid in part at the desk is still the one the cancelled
    // invoice's debit at the bank pays, not the person's next invoice.
    {"a replacement paid in part, then a newer invoice cancelled",
     "otp charge print file storno:2 format recharge print pay:2:200 charge print storno:2 format return post"},
    // Nothing owed: the rest stays the person's credit, for the next invoice.
    {"a refusal sent again and collected", "otp charge print file return:A post charge print file storno:0 recharge print "
                                           "pay:0:200 return post"},
};
TEST_F(DebitMachine, AStandingCreditPaysWhatThePayerOwesInCash) {
  for (const NamedCase& c : kStandingCredit) EXPECT_EQ(runCase(c.words), "") << c.name << story();
}
// Another site's return of a day our file went on, before and after our own; a debit the
// bank collected in part ("P"), its rest sent again or left to cash.
const NamedCase kStrangersAndParts[]{
    {"another site's return before ours", "otp charge print file stranger return post"},
    {"giro, another site's return before and after ours", "giro charge print file stranger return post stranger"},
    {"collected in part", "otp charge print file return:PC post"},
    {"giro, collected in part", "giro charge print file return:CP post"},
    {"collected in part, the rest sent again and collected",
     "otp charge print file return:PCKC post charge print file return post"},
    {"collected in part after a storno, the replacement printed",
     "otp charge print file storno:0 recharge print return:P post"},
    {"giro, collected in part after a storno, before the replacement's printing",
     "giro charge print file storno:0 recharge return:P post print post"},
};
// Another site's return of some of our items for less, before our own; the answer of a file
// offered again (under another name, its items in another order, the next day), also while
// a file of the same items is at the bank.
const NamedCase kAnsweredOnce[]{
    {"another site's one item for less, before ours", "otp charge print file subset:1 return post charge print file"},
    {"giro, another site's items for less, before ours", "giro charge print file subset:2 return post charge print file"},
    {"an answer again under another name", "otp charge print file return:CKCC post again:0 charge print file"},
    {"giro, its items in another order", "giro charge print file return:CKCC post again:1 charge print file"},
    {"the next day", "otp charge print file return post again:2 charge print file"},
    {"its items in another order", "otp charge print file return:CKCC post again:1 charge print file"},
    {"two files of the same items, the first's answer again while the second is at the bank",
     "otp charge print file charge print file return:CKCC post again:0 again:1 again:2 return post"},
    {"giro, the same", "giro charge print file charge print file return:CKCC post again:0 again:1 return post"},
};
TEST_F(DebitMachine, AReturnAnsweringPartOfOurFileOrAnsweredBeforeIsRefused) {
  for (const NamedCase& c : kAnsweredOnce) EXPECT_EQ(runCase(c.words), "") << c.name << story();
}
TEST_F(DebitMachine, StrangersReturnsAndDebitsCollectedInPartKeepEveryInvariant) {
  for (const NamedCase& c : kStrangersAndParts) EXPECT_EQ(runCase(c.words), "") << c.name << story();
}
TEST_F(DebitMachine, ThisRoundsWalksKeepEveryInvariant) {
  for (const NamedCase& c : kThisRound) EXPECT_EQ(runCase(c.words), "") << c.name << story();
}
// Every event in any order, in both formats (drawn for each sequence), half of them from
// November on through the year's end: many short sequences, each settled at its end.
TEST_F(DebitMachine, RandomSequencesKeepEveryInvariant) { sequences(1500, 5); }

}  // namespace
