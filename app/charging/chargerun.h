#pragma once
// The charging run "Terhelés véglegesítése": for a period it walks every person once, turns
// the open day lines into at most one invoice per person (header, items with VAT), raises
// the person's balance, prepares a direct-debit item for bank payers and re-sends or drops
// the debits the bank rejected after earlier runs.
//
// Amounts are kept in whole hundredths (Cents) while they are summed, so that long sums do
// not drift; they are rounded half away from zero to forints only where the run rounds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/charging/runjournal.h"
#include "platform/core/value.h"
#include "platform/db/workspace.h"
#include "platform/time/date.h"

namespace dorvanw::bank {
struct DebitItem;
}

namespace dorvanw::charging {

using Cents = std::int64_t;

// Whole hundredths of an amount as stored (two decimals at most), and back.
Cents cents(double amount);
inline double money(Cents c) { return static_cast<double>(c) / 100.0; }
// ROUND(amount, 0) on hundredths, half away from zero.
Cents roundForint(Cents c);

// The text after the meal article's name on a month's meal item: "- május (Kiss Anna)", or
// with its menu named, "- május (Ebéd-menü Kiss Anna)". An invoice and its correction name
// the menu wherever two of a month's items would otherwise read the same.
std::string mealItemSuffix(const std::string& monthName, const std::string& menuName, const std::string& person,
                           bool namedMenu);
// The same into s (its room kept).
void mealItemSuffixInto(std::string& s, const std::string& monthName, std::string_view menuName,
                        const std::string& person, bool namedMenu);
// The text after a discount article's name where the invoice has more than one meal item:
// the month and, where the meal item names it, the menu of the meal item it goes with
// ("- május (Ebéd-menü)"); the person is named once, on the meal item.
std::string discountItemSuffix(const std::string& monthName, const std::string& menuName, bool namedMenu);
void discountItemSuffixInto(std::string& s, const std::string& monthName, std::string_view menuName, bool namedMenu);

// One menu of the person in the per-menu tallies (ordinary lines, supplements, cancellations).
struct MenuRow {
  std::string code;
  std::string name;
  double count = 0;
  Cents amount = 0;
  platform::Date last;
};

// One row of the price breakdown: an ordinary row per menu, full price and month
// (resettle false), or a re-settlement row per menu and earlier invoice (resettle true).
struct BreakdownRow {
  std::string menu;        // 1
  Cents full = 0;          // 2: ordinary the full price of one portion; re-settlement the saved full prices
  double count = 0;        // 3
  Cents feeTypeSum = 0;    // 4
  std::string invoice;     // 5: earlier invoice (re-settlement)
  Cents charged = 0;       // 6
  int month = 0;           // 7: year * 100 + month (ordinary)
  bool resettle = false;   // 8: "x"
  Cents savedKedv = 0;     // 9
  Cents savedKedv2 = 0;    // 10
  Cents todayFull = 0;     // 11
  Cents todayFeeType = 0;  // 12
  Cents todayFee = 0;      // 13
  Cents todayKedv = 0;     // 14
  Cents todayKedv2 = 0;    // 15
};

// One row the list prints: the mark ("*" for care hours, whose quantity has decimals), the
// text, the quantity, the amount and, for supplements and cancellations, the last day.
struct ListRow {
  std::string mark;
  std::string text;
  double quantity = 0;
  Cents amount = 0;
  platform::Date day;
};

// The three delivery amounts of one lunch: full price, price at the person's delivery code,
// that price after the person's delivery committee discount.
struct DeliveryPrice {
  Cents full = 0;
  Cents code = 0;
  Cents final = 0;
};

// What the charge list shows of one person the run took, and of one rejected debit. The
// run keeps them in its journal, so that a run finished after a break lists everything
// it did, the persons charged before the break among them.
struct PersonListing {
  std::string person;  // the person code
  std::string fkod, wfkod, ikod, group, name, detail;
  std::vector<MenuRow> tmb, ptmb, ltmb;
  std::vector<ListRow> other;
  std::vector<platform::Date> earlierDays;  // the days charged from before the period
  bool charged = false;

  std::vector<std::string> fields() const;
  // The same fields written where out writes them (the journal's line).
  void writeFields(journal::NoteFields& out) const;
  // nullopt for fields that are no person's listing.
  static std::optional<PersonListing> from(const std::vector<std::string>& fields);
};

// The fate listed of a refused debit whose invoice was paid meanwhile: neither sent again
// nor asked for in cash.
inline constexpr const char* kRefusedPaid = "paid";

struct RejectedListing {
  bool otp = true;
  std::string name, id;
  double amount = 0;
  bool again = false;
  std::string fate;

  std::vector<std::string> fields() const;
  static std::optional<RejectedListing> from(const std::vector<std::string>& fields);
};

// The values one run keeps: constants, settings, dates, counters and the current person.
class ChargeList;

struct ChargeRun {
  platform::Date kezd, veg;
  // Settings of the program, read once.
  bool kedvkell = false;     // pub_kedvkell: discounts shown on invoices
  bool szlaw = false;        // pub_szlaw: a zero meal total is not invoiced
  std::string tkod = " ";    // pub_tkod: the full-price fee type
  std::string valtozat;      // p_valtozat: the edition
  bool otp = true;           // pub_bank contains "OTP"
  std::string ctargyev;      // the year of the invoice-number marks
  // System constants.
  Cents f_csekk = 0, f_skiszall = 0;
  std::string f_kiskod, f_ker;
  Cents ebed_alap_ft = 0;
  std::array<std::string, 4> fmodnev{};
  std::string xmegj1, xmegj2;
  platform::Date wtvzar;
  platform::Date wszdat, wtdat, wfdat, wudat;
  int wot2 = 0;
  bool volt = false;
  // Person counters by payment class " ", "X", "C", "J".
  std::array<int, 4> fo{}, afo{}, ahfo{}, adfo{};

  // The current person.
  std::string wazon, wfkod, wfm, wnev;
  Cents mft = 0;
  bool van_roro = false;
  int qqadag = 0;
  bool vege_plusz = false;
  std::string xpkul, xnev, xirsz, xvaros, xcim, xskoda;
  double wsorsz = 0;
  std::vector<MenuRow> tmb, ptmb, ltmb;
  // The days before the period whose lines the person's tallies took (an order left
  // uncharged by an earlier run, a change of a charged day), each once, in order: the
  // lists name them so the clerk sees them before the invoices are final.
  std::vector<platform::Date> earlierDays;
  std::vector<BreakdownRow> rezso;
  double qeb_db = 0;
  Cents qeb_alap = 0, qeb_aft = 0, qeb_ft = 0;
  std::string ecima, ecimb;
  // The delivery price of a person whose history dates none (see EBED_AR), with the labels.
  struct SameDelivery {
    DeliveryPrice price;
    std::string labelA;
    std::optional<std::string> labelB;
  };
  std::optional<std::string> ebedOf_;
  SameDelivery ebedSame_;
  // ecima and ecimb hold ebedSame_'s labels as they were last set from it (or with it).
  bool ebedLabelsSet_ = false;
  // While dayLines walks the person's lines (walkingLines_), the price EBED_AR gives on every
  // day once it gave ebedSame_ with its labels set: each delivered line asks for it, and
  // nothing in the walk changes the person or their history.
  bool walkingLines_ = false;
  const DeliveryPrice* walkDelivery_ = nullptr;
  // The delivery prices of a person whose history dates some, by the rows in force on the
  // day (their places in the kinds' rows, -1 for none): a price holds while they do.
  struct DatedDelivery {
    long code = -1, step = -1;  // EBEDSZA, EBEDBIZ
    SameDelivery same;
  };
  std::vector<DatedDelivery> ebedDated_;
  std::vector<ListRow> egyebtmb;  // the person's other charges for the list
  int wtetsor = 0;
  Cents wbrutto = 0;
  // The article values of the next item.
  std::string wciknev, wafajel;
  double wafa = 0;
  double wafasor = 0;

  // The payment class of a payment-mode code, and its counter slot.
  static std::string paymentClass(const std::string& fkod);
  static int classSlot(const std::string& wfkod);
  // The addressee of the current person is on the no-invoice list.
  bool leftOut() const;
  // STR(wsorsz,10) + "/" + ctargyev.
  std::string mark() const;

  // Article, item and delivery price.
  // The item's text after the article's name (kept until the next call).
  const std::string& CIKK_AFA(const std::string& code, int row = 0);
  std::string cikkSuffix_;
  // The item's name is the article's with the suffix and its second part (more) after it.
  void SZ_TETEL_IR(std::string_view suffix, double quantity, double net, Cents gross, std::string_view more = {});
  DeliveryPrice EBED_AR(const std::string& person, platform::Date day);
  // EBED_AR's work; the discount step's label, when a step applies, goes to labelB.
  DeliveryPrice deliveryPriceOn(const std::string& person, platform::Date day, std::optional<std::string>& labelB);

  // The lookups the run keeps (lookups.cpp): a meal group's name, a menu's name (as
  // stored), the rate of a menu and fee type on a day (AR_KERESO without a person); an
  // article, a VAT rate, a delivery code, a fee type's name and a person's history rows of
  // a kind (archivt) as the current person reads them.
  std::string groupName(const std::string& ikod);
  const std::string& menuName(const std::string& menu);
  // The menu's name as the per-menu tallies list it (its first 20 characters).
  const std::string& listedMenuName(const std::string& menu);
  double rate(const std::string& menu, const std::string& feeType, platform::Date day);
  // Every rate of a menu and fee type, newest first (kept for the run), and the one of them
  // valid on a day (0 without one).
  using RateRows = std::vector<std::pair<platform::Date, double>>;
  const RateRows& rateRows(const std::string& menu, const std::string& feeType);
  static double rateOn(const RateRows& rows, platform::Date day);
  // rateOn's answer for a day, in hundredths, with the days it holds for.
  struct RateSpan {
    platform::Date from = platform::Date::fromJulian(1), to;  // at first no day
    Cents fee = 0;
    bool holds(platform::Date day) const { return from <= day && day <= to; }
  };
  static RateSpan rateSpan(const RateRows& rows, platform::Date day);
  struct Article {
    std::string name, vat, code, unit;  // CISZOV1 trimmed, CAFASZ, CIKKSZ, CMBJEL
  };
  struct Vat {
    double percent = 0, order = 0;  // BSZ, SORREND
  };
  struct Delivery {
    Cents price = 0;   // AR
    std::string name;  // SESZOV trimmed
  };
  struct HistoryRow {
    platform::Date from;  // ERV_TOL
    std::string value;    // TMOD
  };
  const Article& article(const std::string& code);
  const Vat& vat(const std::string& code);
  const Delivery& delivery(const std::string& code);
  std::string feeTypeName(const std::string& code);
  const std::vector<HistoryRow>& history(const std::string& person, const std::string& kind);
  // A new person's delivery history is read afresh.
  void forgetPersonLookups(const std::string& person);

  // The steps of one person (atorzs current).
  void prePass();
  bool taken() const;
  void findAddressee();
  // The addressee of szamla by its code into xpkul .. xcim; all a blank and false when missing.
  // Read from the register read once, the name and address (xnev .. xcim), which only a
  // giro item takes, are decoded when asked (addresseeDetails).
  bool addresseeOf(const std::string& skod);
  void addresseeDetails();
  void noAddressee();  // all a blank
  long addresseeRow_ = -1;  // the entry of the register read once whose details wait
  // The register of addressees as the run found it at its first addressee: read once
  // (readAddressees) where seeking each person's would read more, else nullopt, and each
  // is sought. The run writes no addressee; a change another workstation writes to one
  // after that read reaches the next run, as a write after the run's end does, and one it
  // adds is sought in the file when a person names it.
  std::optional<platform::db::OrderCopy> addressees_;
  bool addresseesRead_ = false;
  void readAddressees(platform::db::WorkArea& partner);
  void takeNumber();
  void dayLines();
  // Classes one open day line into the per-menu tallies (ordinary, supplement,
  // cancellation) and counts its delivered meal.
  void tally(const std::string& menu, const std::string& name, platform::Date day, const std::string& utalt,
             Cents tadag, Cents d);
  // What the tallies ask of a line's UTALT text, asked once per text.
  struct Utalt {
    bool blank = false, m = false, v = false, p = false;
    bool spaceCommaOrP = false;  // UTALT $ " ,P"
    static Utalt of(const std::string& utalt);
  };
  // tally for the row poz of the per-menu tallies.
  void tallyAt(std::size_t poz, const Utalt& u, platform::Date day, Cents tadag, Cents d);
  void assembleInvoice();
  void closePerson();
  // After the walk.
  void rejectedDebits();
  void closing();
  // The lines of the charge list's summary of the person counters: the payment modes' heading
  // and the four counter rows.
  std::vector<std::string> summaryLines() const;

  // Opens the tables, reads constants and settings; walks; closes. The dates of today
  // must have passed the calendar check. With a journal every unit of writes is recorded;
  // with what an unfinished run left, its open unit is undone first and the run goes on.
  // The system constants, the payment-mode names and the full delivery price (fixmem,
  // fizmod and kiszall open).
  void readConstants();
  // A table or journal write that fails (a full disk, say) stops a run with a journal: its
  // open unit is undone at once and the user told what failed, what stays and what to do.
  void run(RunJournal* journal = nullptr, const std::optional<RunJournal::Pending>& resume = std::nullopt);

  // The journal's before-image of the current record, and the record just appended.
  void jBefore(bool whole = false) {
    if (journal_) journal_->before(whole);
  }
  void jAfter(bool deleting = false) {
    if (journal_) journal_->after(deleting);
  }
  void jAdding(bool now = true) {
    if (journal_) journal_->adding(now);
  }
  void jAppended(bool withImage = false) {
    if (journal_) journal_->appended(withImage);
  }
  // The field of the current record is about to change by delta (a person's totals).
  void jSum(const std::string& field, double delta) {
    if (journal_) journal_->sum(field, delta);
  }
  // The journal lines gathered so far go to the journal file: called before every table
  // write that is no append (an append's intention goes out by itself).
  // In a batch, a write to a table the batch holds waits for the batch's close, which
  // writes the lines first: they are gathered until then.
  void jFlush() {
    if (journal_ && !(batchHeld_ && platform::db::Workspace::current().currentArea().fileLockKept()))
      journal_->flush();
  }
  // The batch holds the tables: the debit items wait for its close too.
  bool batching() const { return batchHeld_; }
  // The selected area's changed record into the files, after the journal lines covering it.
  void store();

 private:
  RunJournal* journal_ = nullptr;
  ChargeList* list_ = nullptr;
  // Lookups kept for the run, and for the current person (see lookups.cpp).
  std::map<std::string, std::string> groups_;
  struct MenuNames {
    std::string name, listed;
  };
  std::map<std::string, MenuNames> menus_;
  const MenuNames& menuNames(const std::string& menu);
  // The last rates asked, in front of rates_: a person's lines ask the same few again and again.
  struct RateSeen {
    std::string menu, feeType;
    const RateRows* rows = nullptr;
  };
  std::array<RateSeen, 4> ratesSeen_{};
  std::size_t rateNext_ = 0;
  std::map<std::string, RateRows> rates_;
  // A looked-up map's entries last asked for, by their keys in the map (which keeps both
  // where they are while they live; these maps only grow): an invoice's items ask for a
  // handful of articles and VAT marks in turn.
  template <class T>
  struct LastAsked {
    std::array<const std::pair<const std::string, T>*, 8> kept{};
    std::size_t next = 0;
    LastAsked() = default;
    // A copy of the run has maps of its own: it asks them afresh.
    LastAsked(const LastAsked&) {}
    LastAsked& operator=(const LastAsked&) {
      kept = {};
      next = 0;
      return *this;
    }
    const T* find(const std::string& key) const {
      for (const auto* e : kept)
        if (e && e->first == key) return &e->second;
      return nullptr;
    }
    const T& keep(const std::pair<const std::string, T>& e) {
      kept[next] = &e;
      next = (next + 1) % kept.size();
      return e.second;
    }
  };
  std::map<std::string, Article> articles_;
  LastAsked<Article> articlesAsked_;
  // The completion and due dates of an invoice made today with a payment mode, by the day
  // and the mode: every invoice of the run with that mode gets the same.
  std::map<std::string, std::pair<platform::Date, platform::Date>> invoiceDates_;
  std::map<std::string, Vat> vats_;
  LastAsked<Vat> vatsAsked_;
  std::map<std::string, Delivery> deliveries_;
  std::map<std::string, std::string> feeTypes_;
  std::string historyOf_;
  std::map<std::string, std::vector<HistoryRow>> history_;
  // Every history row of historyOf_ in the register's order, each with its code and kind
  // (KOD + TIPUS), read by one seek at the first kind asked: most persons have none.
  struct PersonHistoryRow {
    std::string codeAndKind;
    HistoryRow row;
  };
  std::vector<PersonHistoryRow> personHistory_;
  bool personHistoryRead_ = false;
  // The article of the next item: its code and unit.
  std::string wcikksz_, wcmbjel_;
  void begin() {
    if (journal_) journal_->begin();
  }
  void done() {
    if (journal_) journal_->done(wot2, volt, wtvzar, counters());
  }
  // The sixteen person counters in a row, and back.
  std::vector<int> counters() const;
  void setCounters(const std::vector<int>& all);
  void openTables();
  void walk(RunJournal* journal, const std::optional<RunJournal::Pending>& resume);
  void stopAfterFailedWrite(const journal::FailedWrite& failed);
  // What the run makes of a day line's menu, fee type, amounts and state (MENU_K, TMOD,
  // TADAG, STADAG, UTALT, ZARVA): a person's lines repeat a few of them, so each is read
  // from the record's bytes once per person, and what pricing looks up for it (the menu's
  // listed name, its rates, its tally row) once where it is first priced.
  struct LineKind {
    std::string key;  // the record's bytes it was read from
    bool reusable = false;
    std::string menu, feeType, utalt;
    Cents tadag = 0, stadag = 0;
    bool open = false;  // lineOpen
    bool zarvaBlank = false;
    Utalt u;
    bool dropIfClosed = false;  // UTALT "L" with nothing charged
    // Looked up where first priced, for the person's walk.
    const std::string* listed = nullptr;
    const RateRows* fullRates = nullptr;
    const RateRows* feeTypeRates = nullptr;
    RateSpan fullRate, feeTypeRate;  // the last asked (empty spans before the first)
    std::size_t poz = 0;  // its row in the per-menu tallies, with tallied
    bool tallied = false;
    // The ordinary breakdown row it last went to, and the month that row is of.
    std::size_t rezsoRow = 0;
    bool inRezso = false;
    platform::Date monthFrom, monthTo;
    // The kind that followed a line of this one last (kindOf asks it first; SIZE_MAX for
    // none yet).
    std::size_t follows = SIZE_MAX;
    // Whether TADAG's bytes in key are the text a write of its number writes (-1: not yet
    // asked): a settled line's STADAG then takes them as they are.
    signed char tadagWritten = -1;
    // The stretch of bytes a settled line of the kind takes (finaliseLines), made for the
    // settling numbered settledFor (0: none yet).
    std::uint64_t settledFor = 0;
    std::string settled;
  };
  std::vector<LineKind> kinds_;
  std::uint64_t settlings_ = 0;  // finaliseLines' calls, numbering LineKind::settledFor
  // A person's voucher of the period's month is sought by the person's code and this text.
  platform::Date voucherMonthOf_;
  std::string voucherMonth_;
  std::size_t kindCount_ = 0, lastKind_ = 0;
  // Where the bytes of the fields of a line kind lie in inka's records, found once per
  // opened table: from, length (0 length: not found, each line is its own kind).
  std::uint64_t kindStamp_ = 0;
  std::size_t kindFrom_ = 0, kindLen_ = 0;
  // Found with them: where a line's person code and its day (a date field) lie, and how
  // many bytes a record's fields must hold for both (0: each is read by its field).
  std::size_t codeFrom_ = 0, codeLen_ = 0, dayFrom_ = 0, lineBytes_ = 0;
  void lineShape(const platform::db::WorkArea& inka);
  // The person's line kinds start afresh (prePass); their walk's rows do (dayLines).
  void forgetLineKinds();
  void newWalkOfLineKinds();
  // The kind of inka's current record; all: its fieldsBytes().
  std::size_t kindOf(const platform::db::WorkArea& inka) { return kindOf(inka, inka.fieldsBytes()); }
  std::size_t kindOf(const platform::db::WorkArea& inka, std::string_view all);
  // One open day line as the run reads it: the estimate and the pricing read the same lines,
  // and a line read once serves both.
  struct DayLine {
    long recno = 0;
    platform::Date day;
    std::size_t kind = 0;
  };
  void priceLine(const DayLine& l);
  // Finalises the open day lines the walk of dayLines gathered; with carried, prices those
  // lines (held since the estimate) and finalises each as it is priced.
  void finaliseLines(const std::vector<DayLine>* carried = nullptr);
  struct OpenLine {
    long recno = 0;
    bool dropIfClosed = false;  // LineKind::dropIfClosed
    platform::Date day;
    std::size_t kind = 0;  // in kinds_
  };
  std::vector<OpenLine> finalise_;
  // finaliseLines prices the lines it settles: priceLine leaves their before-images to it.
  bool settlingAsPriced_ = false;
  // The person's first line in the open-state order is open and due (prePass).
  bool firstOpen_ = false;
  // The person has saved lines, changed-line copies at all (dayLines); the walk holds the
  // day lines.
  bool anySaved_ = false, anyCopy_ = false, walkHeld_ = false;
  // The estimate's hold of the day lines, kept for a person who is charged until the walk
  // takes it over or lets it go; lets it go when the run would have to wait for a lock.
  bool linesHeld_ = false;
  // Persons are charged in batches: while no other workstation holds any of the tables a
  // person's charging writes, the run holds them all for up to kBatch persons, and those
  // persons' writes form one journal unit (see openBatch). Otherwise each person is a unit
  // of its own. A table whose records or index pages kept back for the batch reach what it
  // may keep (tens of megabytes) writes them to its files in the middle of the batch, after
  // the batch's journal lines are synced, without waiting for the disk; only the batch's
  // close syncs the tables, once. The persons come in the list's order (payment mode,
  // group), so a batch's persons lie all over the day lines, their indexes and the persons'
  // table, and each batch's sync writes most of their pages again: the batches' count, not
  // the persons', makes most of the run's disk traffic, which grows with the kitchen only
  // while the run is one batch. What bounds a batch is how long the other workstations
  // wait for the tables: about 50 microseconds a person here, so a kitchen of a hundred
  // thousand persons is charged in one batch that holds them for some seconds, which a
  // clerk saving an order meanwhile sees as the wait box naming the run, once a month.
  static constexpr int kBatch = 131072;
 public:
  // The persons of a batch at most (kBatch; tests that break a run off between two
  // persons' units set 1).
  static int& batchSize();
  // The bytes a table keeps back for a batch before the batch writes them (kBatchBytes;
  // tests that cut the power at the batch's writes in its middle set a few).
  static std::size_t& keptBound();
  // Called when the run has read a person's lines, before it charges them; tests let
  // another workstation act there.
  static std::function<void()>& onPersonRead();

 private:
  // Outside a batch that holds the tables, the person's record is locked (waiting) before
  // the run reads their lines and stays so until their lines and totals are written: an
  // order save locks the person before their lines, so the run never reads a calendar half
  // saved nor finalises lines a save is changing.
  void holdPerson();
  void letPersonGo();
  long personHeld_ = 0;  // the record held by holdPerson
  void openBatch();
  void closeBatch();
  // Lets the tables go without writing the unit's end (a run broken off by an error).
  void dropBatchHold();
  // A table keeps near what it may keep back for the batch (records, or an index's gathered
  // pages); writeKept puts what all of them keep in their files, the batch going on.
  bool keepsTooMuch();
  void writeKept();
  // The areas of the tables a batch keeps records back in.
  std::vector<platform::db::WorkArea*> keeping_;
  bool batchOpen_ = false, batchHeld_ = false;
  int batchVisited_ = 0;
  // The run opened the event log itself (ESEMENY, for writing) for its closing unit's line,
  // and its mark stands on the disk since the first batch's hold.
  bool ownLog_ = false, logMarked_ = false;
  bool logHeld_ = false;  // the closing's event record kept back with the last batch's writes
  // The estimate found none of the person's corrections while the batch held the tables:
  // nobody else can add one before the invoice, which then need not look again.
  bool noCorrectionsHeld_ = false;
  // Likewise the record of the person's voucher the estimate found (0 for none) while the
  // batch held the tables; -1 where the invoice seeks it again.
  long voucherHeld_ = -1;
  // The person's open lines due by the period's end, in walk order (prePass).
  std::vector<DayLine> openLines_;
  // The run's tables by their work areas, found once the tables are open: the run moves
  // between them for every line.
  struct Area {
    int number = 0;
    platform::db::WorkArea* area = nullptr;
    void select() const;
    // The same where the run found the area at its start; by the alias where it opened
    // no tables (the trial list's tallies ask for the delivery price with the run's code).
    void select(std::string_view alias) const;
  };
  Area inka_, atorzs_, storno_, mentInk_, korrek_, terhtet_, archivt_;
  // A seek by key in the selected area as shell::seekKey makes it, for the seeks made for
  // every person: the type of the controlling order's key, which a key must have to be
  // sought, is kept by area and key text (an area's orders take turns).
  bool seekHere(const platform::Value& key);
  struct OrderType {
    const platform::db::WorkArea* area = nullptr;
    std::uint64_t stamp = 0;
    std::string key;
    char type = 0;
  };
  OrderType orderTypes_[8];
  std::size_t nextOrderType_ = 0;
  // The raw bytes of the current person's code (atorzs KOD), to compare with the code
  // fields of their lines.
  std::string wazonBytes_;
  // The persons a side table the batch holds has any record of (vouchers, corrections,
  // care hours, changed and saved lines, fee history), read once at the batch's hold: most
  // persons have none in most of them, and a seek for each such person finds nothing. Held
  // by the batch, nobody else adds a record meanwhile, and the run adds none to these; a
  // person found here, or any person while the codes are not known, is sought as before.
  struct PersonsIn {
    PersonsIn(const char* table, const char* code) : alias(table), field(code) {}
    const char* alias;
    const char* field;  // the code field the table's order begins with
    const platform::db::WorkArea* area = nullptr;
    std::uint64_t stamp = 0;
    int order = 0;  // the controlling order the codes were read for
    bool known = false, deletedHidden = false;
    std::vector<std::uint64_t> codes;  // each code's bytes as a word, sorted
  };
  PersonsIn vouchersOf_{"UTALVANY", "AZON"}, correctionsOf_{"KORREK", "AZON"}, careOf_{"RORO", "IG_KOD"},
      copiesOf_{"STORNO", "IG_KOD"}, savedOf_{"MENT_INK", "IG_KOD"}, feeHistoryOf_{"ARCHIVT", "KOD"};
  // The current person's code as a word (codeWord_), where it can be told from the codes read
  // (codeKnown_: digits and blanks of at most eight bytes).
  std::uint64_t codeWord_ = 0;
  bool codeKnown_ = false;
  void readPersonsIn(PersonsIn& p);
  void readPersonsIn();
  void forgetPersonsIn();
  // The current person has no record in the table at all (as read at the batch's hold).
  bool noneIn(const PersonsIn& p) const;
  void letLinesGo();
  void mealItems();
  void careItems();
  void corrections();
  void writeItem(const std::string& article, std::string name, double vatOrder, const std::string& vat,
                 const std::string& unit, double quantity, double net, Cents gross);
  void discountItem(const std::string& code, Cents gross, int row = 0, const std::string& suffix = {});
  // The invoice's items are gathered by writeItem and appended together by writeItems.
  struct Item {
    std::string article, name;
    double vatOrder = 0;
    std::string vat, unit;
    double quantity = 0, net = 0;
    Cents gross = 0;
    int row = 0;
  };
  // The invoice's items are the first itemCount_: the items of the invoices before stay in
  // their rooms, whose texts take the next invoice's without asking for memory again.
  std::vector<Item> items_;
  std::size_t itemCount_ = 0;
  // The next item's room, all but its name filled.
  Item& nextItem(const std::string& article, double vatOrder, const std::string& vat, const std::string& unit,
                 double quantity, double net, Cents gross);
  void writeItems();
  void writeDebitItem();
  // Appends the debit item's record (the run's way of journalling an append): its id.
  long debitRecord(const bank::DebitItem& item);
  // The record of a refused item sent again (ELUTASIT on the refused item): its id; the
  // refused item's record, when it has one, is marked sent again.
  long resentRecord(const std::string& person, double amount, const std::string& name);
  // Sends a rejected debit again when its fate says so and it can be; true when sent.
  // Sends the rejected row's debit again, for `amount` (what its invoice still owes).
  bool resendRejected(double amount);
};

// The articles of the run's invoice lines (0001 to 0013) that are missing or whose VAT code
// names no VAT rate, each as its code, name and VAT code in brackets ("0003 Csekk költség
// (8)"); cikk and afa are opened and closed here when not open. Empty when all are sound.
std::vector<std::string> articlesWithoutVat();

// S_AUTO(): the menu task. NIL when refused before the period (an unprinted invoice, an
// article without a VAT rate), 0 when declined or done, .F. when the calendar lacks the
// due date's month.
platform::Value S_AUTO();

// The trial list of a period: the tables it reads are opened when not open; writes only
// its event-log entry.
void trialList(platform::Date kezd, platform::Date veg);
// S_AUTOLIS(): the menu task of the trial list. NIL when the menu bracket refuses it, else 0.
platform::Value S_AUTOLIS();

// Registers S_AUTO and S_AUTOLIS for the menu texts.
void registerChargingProcedures();

}  // namespace dorvanw::charging
