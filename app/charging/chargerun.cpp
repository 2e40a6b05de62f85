#include "app/charging/chargerun.h"
#include "app/bank/debitstate.h"
#include "app/charging/chargelist.h"
#include "app/charging/fields.h"
#include "app/charging/tablehold.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "app/common/codelookup.h"
#include "app/common/counters.h"
#include "app/common/infowindow.h"
#include "app/common/menuhint.h"
#include "app/common/period.h"
#include "app/invoices/szlakep.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/marksacross.h"
#include "platform/sys/files.h"
#include "platform/sys/stepcode.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::charging {

namespace db = platform::db;
using platform::Date;
using platform::Value;
using fields::field;
using fields::text;

Cents cents(double amount) { return std::llround(amount * 100.0); }

Cents roundForint(Cents c) {
  const Cents whole = (c >= 0 ? c + 50 : c - 50) / 100;
  return whole * 100;
}

std::string ChargeRun::paymentClass(const std::string& fkod) {
  if (fkod == "2") return "X";
  if (fkod == "3") return "C";
  if (fkod == "4") return "J";
  return " ";
}

int ChargeRun::classSlot(const std::string& wfkod) {
  if (wfkod == "X") return 1;
  if (wfkod == "C") return 2;
  if (wfkod == "J") return 3;
  return 0;
}

void ChargeRun::store() {
  jFlush();
  fields::writeOut();
}

std::vector<int> ChargeRun::counters() const {
  std::vector<int> all;
  for (const auto* group : {&fo, &afo, &ahfo, &adfo}) all.insert(all.end(), group->begin(), group->end());
  return all;
}

void ChargeRun::setCounters(const std::vector<int>& all) {
  std::size_t i = 0;
  for (auto* group : {&fo, &afo, &ahfo, &adfo})
    for (int& n : *group) n = i < all.size() ? all[i++] : 0;
}

bool ChargeRun::leftOut() const { return platform::contains(xpkul, f_kiskod); }

std::string ChargeRun::mark() const { return platform::STR(wsorsz, 10) + "/" + ctargyev; }

namespace {

std::string pubText(const char* name, const std::string& def = {}) {
  const auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : def;
}

bool pubFlag(const char* name) {
  const auto v = platform::memvarGet(name);
  return v && v->isLogical() && v->logical();
}

// The text of a system constant of fixmem by its three-character code, nullopt when missing.
std::optional<std::string> constant(const char* code) {
  db::DBSELECTAREA("FIXMEM");
  if (!shell::seekKey(Value(code))) return std::nullopt;
  return platform::ALLTRIM(field<"AERT">());
}

Cents constantAmount(const char* code) {
  const auto t = constant(code);
  return t ? cents(platform::VAL(*t).numOr(0)) : 0;
}

}  // namespace

void ChargeRun::openTables() {
  kerno::CatalogueKept catalogue;  // read for every table below
  auto open = [](const std::string& table, std::optional<std::string> alias = std::nullopt, bool readOnly = false,
                 bool exclusive = false) {
    if (db::SELECT(alias.value_or(table)) == 0) kerno::NYIT(Value(0), table, exclusive, alias, readOnly);
  };
  // The guards have opened these already when the run comes from the menu.
  open("archivt");
  open("terites");
  open("szlafej");
  open("fizmod", std::nullopt, true);
  open("bnap", std::nullopt, true);
  open("fixmem", std::nullopt, true);
  open("kiszall");
  open("roro");
  open("storno");
  open("szamla", "partner", true);
  open("afa", std::nullopt, true);
  if (db::SELECT("menu") == 0) NYIT_EXTRA(Value(0), "menu", false, std::nullopt, true);
  open("cnev", std::nullopt, true);
  open(otp ? "elutasit" : "elutgiro", "elutasit");
  open(otp ? "otp_tet" : "gir_tet", "otp_tet", false, true);
  open("terhtet", std::string("TERHTET"));
  open("korrek");
  open("paramet");
  if (db::SELECT("igenylo") == 0) NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  open("szlatet");
  open("cikk");
  open("utalvany");
  open("ment_ink");
  // The event log takes the closing unit's line: open from the start, its mark reaches the
  // disk with the first batch's, and its record is synced with the closing unit's other
  // table (a log of its own would wait for its mark, and its close, alone). One the menu
  // has open already (read-only, say) is left to the log's own writer, and a run without
  // its journal (the trial list) writes none.
  ownLog_ = journal_ && db::SELECT("ESEMENY") == 0;
  if (ownLog_) kerno::NYIT(Value(0), "esemeny", false, std::string("ESEMENY"), false);
  logMarked_ = false;
  open("inka");
  db::DBSETORDER(2);
  db::DBGOTOP();
  open("atorzs");
  db::DBSETORDER(5);
  db::DBGOTOP();
  auto find = [](Area& a, const char* alias) {
    a.number = db::SELECT(alias);
    a.area = &db::Workspace::current().areaAt(a.number);
  };
  find(inka_, "INKA");
  find(atorzs_, "ATORZS");
  find(storno_, "STORNO");
  find(mentInk_, "MENT_INK");
  find(korrek_, "KORREK");
  find(terhtet_, "TERHTET");
  find(archivt_, "ARCHIVT");
}

void ChargeRun::readConstants() {
  f_csekk = constantAmount(" 50");
  f_skiszall = constantAmount(" 55");
  f_kiskod = constant(" 60").value_or("");
  f_ker = constant(" 70").value_or("");
  // Each slot holds the name of its own payment-mode code, so that a missing or extra
  // mode never shifts the names of the others.
  db::DBSELECTAREA("FIZMOD");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    const std::string code = platform::ALLTRIM(field<"SEKUL">());
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '4')
      fmodnev[static_cast<std::size_t>(code[0] - '1')] = platform::PADL(platform::ALLTRIM(field<"SESZOV">()), 15);
  }
  db::DBSELECTAREA("KISZALL");
  ebed_alap_ft = shell::seekKey(Value("1")) ? cents(db::fieldGetByName("AR").numOr(0)) : 0;
}

void ChargeRun::run(RunJournal* journal, const std::optional<RunJournal::Pending>& resume) {
  if (!journal) {
    walk(nullptr, resume);
    return;
  }
  try {
    walk(journal, resume);
  } catch (const platform::RuntimeError& e) {
    const auto failed = journal::failedWrite(e);
    if (!failed) throw;
    stopAfterFailedWrite(*failed);
  }
}

void ChargeRun::stopAfterFailedWrite(const journal::FailedWrite& failed) {
  list_ = nullptr;
  batchOpen_ = batchHeld_ = false;
  journal_->abandon();
  const bool undone = journal::undoAfterFailedWrite();
  const auto pending = RunJournal().unfinished();
  int kept = 0;
  if (pending)
    for (const auto& fields : pending->listed) kept += PersonListing::from(fields) ? 1 : 0;
  const bool finishes = pending && (!undone || !pending->listed.empty());
  // A run that kept nothing is no run to finish: the next one asks for its period.
  if (undone && pending && !finishes) RunJournal::dropEmptyRun();
  // The closed steps stand whether or not the broken one could be undone: the clerk reads
  // how many persons' invoices they hold either way.
  const std::string stands = "a már lezárt lépések (" + std::to_string(kept) + " személy számlája) megmaradtak.";
  const std::string work =
      !undone ? std::string("A megkezdett lépést nem sikerült visszavonni: a következő számlázási feladat vagy a "
                            "program következő indítása vonja vissza") + (kept > 0 ? "; " + stands : std::string("."))
      : finishes ? "A megkezdett lépést visszavontam; " + stands
                 : std::string("Semmit nem terheltem: a megkezdett lépéseket visszavontam.");
  kerno::HIBAUZ(journal::failedWriteText("A terhelés véglegesítése megszakadt", failed, work,
                                         std::string("indítsa újra a \"Terhelés véglegesítése\" menüpontot") +
                                             (finishes ? ": az befejezi a futást" : "")));
}

PLATFORM_CHARGE_CODE void ChargeRun::walk(RunJournal* journal, const std::optional<RunJournal::Pending>& resume) {
  journal_ = journal;
  kedvkell = pubFlag("pub_kedvkell");
  szlaw = pubFlag("pub_szlaw");
  tkod = pubText("pub_tkod", " ");
  valtozat = pubText("p_valtozat");
  otp = platform::contains("OTP", pubText("pub_bank"));
  ctargyev = pubText("ctargyev", platform::STR(platform::YEAR(platform::DATE()), 4));
  // The broken-off run's open unit is undone before the run opens its tables, so that the
  // undo has them alone and cuts back what the unit appended.
  if (journal_ && resume) journal_->undoOpenUnit();
  openTables();
  readConstants();
  addressees_.reset();
  addresseesRead_ = false;
  addresseeRow_ = -1;
  db::DBSELECTAREA("CNEV");
  xmegj1 = field<"MEGJ1">();
  xmegj2 = field<"MEGJ2">();
  db::DBSELECTAREA("PARAMET");
  wtvzar = db::fieldGetByName("TVZAR").isDate() ? db::fieldGetByName("TVZAR").date() : Date();
  volt = false;
  wot2 = 0;
  fo = afo = ahfo = adfo = {};
  // A run finished after a break lists what it did before the break, each person where the
  // walk meets them again (those persons are not charged twice), the rest before the
  // summary, and the rejected debits it settled before the rest of them.
  std::vector<PersonListing> earlier;
  std::vector<RejectedListing> earlierRejected;
  std::map<std::string, std::size_t> earlierOf;
  if (journal_ && resume) {
    wot2 = resume->wot2;
    volt = resume->volt;
    ctargyev = resume->year;
    if (resume->wtvzar > wtvzar) wtvzar = resume->wtvzar;
    setCounters(resume->counters);
    for (const auto& fields : resume->listed) {
      if (auto p = PersonListing::from(fields)) {
        earlierOf.emplace(p->person, earlier.size());
        earlier.push_back(std::move(*p));
      } else if (auto r = RejectedListing::from(fields)) {
        earlierRejected.push_back(std::move(*r));
      }
    }
  } else if (journal_) {
    journal_->start(kezd, veg, ctargyev);
  }
  std::vector<bool> shown(earlier.size(), false);

  kerno::PROGRESSKI();
  // The batches' tables keep their marks set from one batch to the next: one wait for the
  // disk per table, not per batch (let go before a failed write's undo runs).
  db::MarksAcrossUnits across;
  // Broken off by an error, the run lets its batch's tables go (the unit stays open: the
  // next billing task undoes it). What they kept back is in the journal already; a write
  // that fails again leaves it to the undo.
  shell::ScopeExit release([this] {
    try {
      dropBatchHold();
    } catch (const platform::RuntimeError&) {
    }
  });
  db::DBSELECTAREA("ATORZS");
  kerno::CSIKBOX bar;
  bar.create();
  bar.indul(db::RECCOUNT(), std::string("Terhelés véglegesítése %"));
  // The list's work tables lie in the scratch folder: made before the first batch's hold,
  // the folder's making waits for none of the marks' syncs the hold leaves running.
  (void)platform::sys::scratchDirectory();
  ChargeList list;
  list_ = &list;
  long visited = 0;
  // Every person's line of the list names the period alike.
  const std::string period =
      std::string(1, '(').append(platform::DTOC(kezd)).append(" - ").append(platform::DTOC(veg)).append(")");
  for (atorzs_.select(); !db::DBEOF(); atorzs_.select(), db::DBSKIP(1)) {
    bar.halad(++visited);
    if (!earlier.empty()) {
      const auto it = earlierOf.find(field<"KOD">());
      if (it != earlierOf.end() && !shown[it->second]) {
        list.person(fmodnev, earlier[it->second]);
        shown[it->second] = true;
        continue;
      }
    }
    holdPerson();
    prePass();
    if (onPersonRead()) onPersonRead()();
    if (!taken()) {
      letPersonGo();
      if (batchOpen_ && ++batchVisited_ >= batchSize()) closeBatch();
      continue;
    }
    openBatch();
    findAddressee();
    takeNumber();
    atorzs_.select();
    PersonListing listing;
    listing.person = wazon;
    listing.fkod = wfm;
    listing.wfkod = wfkod;
    const db::WorkArea& person = *atorzs_.area;
    listing.ikod = text<"IKOD">(person);
    listing.group = groupName(listing.ikod);
    listing.name = platform::TRIM(text<"NEV">(person));
    listing.detail = period + xskoda;
    volt = true;
    ++fo[static_cast<std::size_t>(classSlot(wfkod))];
    dayLines();
    assembleInvoice();
    closePerson();
    letPersonGo();
    // The person's tallies are done with: the next person's start from empty.
    listing.tmb = std::move(tmb);
    listing.ptmb = std::move(ptmb);
    listing.ltmb = std::move(ltmb);
    listing.other = std::move(egyebtmb);
    listing.earlierDays = std::move(earlierDays);
    listing.charged = vege_plusz;
    list.person(fmodnev, listing);
    if (journal_) journal_->listed([&listing](journal::NoteFields& out) { listing.writeFields(out); });
    // The tallies' rooms go back for the next person's, empty.
    const auto takeBack = [](auto& mine, auto& listed) {
      mine = std::move(listed);
      mine.clear();
    };
    takeBack(tmb, listing.tmb);
    takeBack(ptmb, listing.ptmb);
    takeBack(ltmb, listing.ltmb);
    takeBack(egyebtmb, listing.other);
    takeBack(earlierDays, listing.earlierDays);
    if (!batchHeld_ || ++batchVisited_ >= batchSize()) closeBatch();
    else if (keepsTooMuch()) writeKept();
  }
  // The last batch settles its marks at its own commit (the closing unit's, which it joins),
  // as a run of one batch does.
  across.end();
  // The last batch stays open for the closing work (see below); the refused debits, each a
  // unit of its own, close it first where there are any.
  if (!journal_) closeBatch();
  for (std::size_t i = 0; i < earlier.size(); ++i)
    if (!shown[i]) list.person(fmodnev, earlier[i]);
  bar.bezar();
  list.summary(summaryLines());
  list.rejectedStart(volt);
  for (const auto& r : earlierRejected) list.rejected(r);
  rejectedDebits();
  if (volt) list.end();
  list_ = nullptr;
  // The closing work joins the last batch's unit where that is still open: the batch's lines
  // and the closing's reach the disk in one sync, their tables in one round of syncs after
  // it, and one closing line ends both, where a unit of its own waited for the batch's
  // closing line, its own lines and the batch's tables each in a round of their own. Broken
  // off, the unit is undone whole and the next run charges the batch's persons again and
  // closes the run, as after any broken batch.
  const bool joined = journal_ && batchOpen_;
  if (!joined) begin();
  if (journal_) journal_->closingUnit();
  closing();
  if (joined) {
    dropBatchHold();
    batchOpen_ = false;
    batchVisited_ = 0;
  }
  // Everything the run wrote reaches the disk inside its closing unit, and the unit's
  // closing line after it: a sync that fails (an I/O error the disk reports late) stops the
  // run as a failed write does, and the retry finishes it, instead of the run ending with
  // its data unsure.
  if (journal_) db::DBCOMMITALL();
  done();
  if (journal_)
    if (const auto unsure = journal_->finish())
      kerno::HIBAUZ(journal::failedWriteText(
          "A terhelés véglegesítése befejeződött, de a futás naplója nem biztosan került a lemezre", *unsure,
          "A futás számlái elkészültek.", "készítsen mentést az adatokról"));
}

namespace {

// The tables the charging of a person writes (the debit items' table is the run's alone),
// and the fee history it reads for every person. Holding them all, the run never waits for
// a lock inside a batch, and reads them without asking whether another workstation wrote.
// The persons' table comes last: a hold that fails lets go of the tables it took whole,
// and the person's own lock (holdPerson) must stay.
constexpr const char* kWritten[] = {"INKA",   "PARAMET", "UTALVANY", "RORO",    "STORNO", "MENT_INK",
                                    "KORREK", "SZLATET", "SZLAFEJ",  "ARCHIVT", "TERHTET", "ATORZS"};

// The tables a batch appends to: the invoices, their items, the debit items (the run has
// those of the bank file open alone); the first batch also the event log that the run
// opened for its closing unit.
constexpr const char* kAppended[] = {"SZLAFEJ", "SZLATET", "TERHTET", "OTP_TET"};
constexpr auto kAppendedAndLog = withEventLog(kAppended);
// The tables a batch holds, with the event log that the closing's record holds.
constexpr auto kWrittenAndLog = withEventLog(kWritten);

// Records one table keeps back for a batch before the batch writes them to the files: below
// what an area under a kept file lock keeps back before it writes on its own in the middle
// of a person (32 MiB), by far more than one person adds (a few kilobytes). The day lines
// fill theirs first, at about 2 KB a person (a month of lines).
constexpr std::size_t kBatchBytes = 24 * 1024 * 1024;

db::WorkArea* areaOf(const char* alias) {
  const int n = db::SELECT(alias);
  return n > 0 ? &db::Workspace::current().areaAt(n) : nullptr;
}

}  // namespace

int& ChargeRun::batchSize() {
  static int size = kBatch;
  return size;
}

std::size_t& ChargeRun::keptBound() {
  static std::size_t bound = kBatchBytes;
  return bound;
}

std::function<void()>& ChargeRun::onPersonRead() {
  static std::function<void()> hook;
  return hook;
}

void ChargeRun::holdPerson() {
  if (batchOpen_ && batchHeld_) return;  // the batch holds the persons' table whole
  atorzs_.select();
  kerno::REC_LOCK();  // the person as on file now
  personHeld_ = db::RECNO();
}

void ChargeRun::letPersonGo() {
  if (personHeld_ == 0) return;
  const int back = db::SELECT();
  atorzs_.select();
  db::DBRUNLOCK(personHeld_);
  personHeld_ = 0;
  db::DBSELECTAREA(back);
}

void ChargeRun::openBatch() {
  if (batchOpen_) return;
  begin();
  batchOpen_ = true;
  batchVisited_ = 0;
  if (!journal_) return;  // without a journal nothing needs the persons' writes together
  // One try at each table (see holdTables): one taken lets the held ones go (those the
  // estimate held stay so) and the person is charged on their own, locking record by
  // record as before.
  const bool markLog = ownLog_ && !logMarked_;
  batchHeld_ = holdTables(kWritten, markLog ? TableAliases(kAppendedAndLog) : TableAliases(kAppended));
  if (batchHeld_) readPersonsIn();
  if (batchHeld_ && markLog) {
    // Nothing of the log is written before the closing unit: its mark, on the disk now, is
    // cleared again at once (the commit of a table with nothing to write), and its set
    // there waits for no sync.
    logMarked_ = true;
    if (db::WorkArea* log = areaOf("ESEMENY")) log->commit(false);
  }
}

bool ChargeRun::keepsTooMuch() {
  // Asked after every person: the areas are found once.
  if (keeping_.empty()) {
    for (const char* alias : kWritten)
      if (db::WorkArea* a = areaOf(alias)) keeping_.push_back(a);
    if (db::WorkArea* a = areaOf("OTP_TET")) keeping_.push_back(a);
  }
  return std::any_of(keeping_.begin(), keeping_.end(),
                     [](const db::WorkArea* a) { return a->keptBytes() > keptBound() || a->indexesNearFull(); });
}

void ChargeRun::writeKept() {
  // Between two persons, where every table's records and keys agree: the batch's lines on
  // the disk first (one sync), then what every table kept back goes to its files, to be
  // synced once, by the batch's close, however often the batch changes a page again.
  if (journal_) journal_->flush();
  for (db::WorkArea* a : keeping_) a->writeKept();
}

void ChargeRun::closeBatch() {
  if (!batchOpen_) return;
  // The batch's journal lines, then its writes (dropBatchHold), then the unit's end.
  dropBatchHold();
  done();
  batchOpen_ = false;
  batchVisited_ = 0;
}

void ChargeRun::dropBatchHold() {
  if (!batchHeld_) return;
  batchHeld_ = false;
  forgetPersonsIn();
  // The lines of everything the batch kept back go first, also when an error breaks the
  // run off: what reaches the files is always in the journal for the undo.
  if (journal_) journal_->flush();
  const int back = db::SELECT();
  // The debit items the batch kept back (the run holds that table alone).
  if (db::WorkArea* a = areaOf("OTP_TET")) a->commit(false);
  releaseTables(std::exchange(logHeld_, false) ? TableAliases(kWrittenAndLog) : TableAliases(kWritten));
  db::DBSELECTAREA(back);
}

std::vector<std::string> ChargeRun::summaryLines() const {
  std::vector<std::string> out = paymentModeHeading("Létszám", fmodnev, 25);
  const std::pair<const char*, const std::array<int, 4>*> rows[] = {{"                         ", &fo},
                                                                    {"Számlázásra átkerült     ", &afo},
                                                                    {"    számla cimzett hiány:", &ahfo},
                                                                    {" egy cimzettre több adat:", &adfo}};
  for (const auto& [label, counters] : rows) {
    std::string line(label);
    for (int n : *counters) line.append(platform::STR(n, 13));
    out.push_back(line);
  }
  return out;
}

void ChargeRun::closing() {
  db::DBSELECTAREA("PARAMET");
  db::DBGOTOP();
  kerno::REC_LOCK();
  jBefore();
  const Value oldEnd = db::fieldGetByName("UTINKA");
  const Value oldClose = db::fieldGetByName("TVZAR");
  db::fieldPutByName("EUTINKA", oldEnd);
  db::fieldPutByName("UTINKA", Value(veg));
  if (oldClose.isDate() && oldClose.date() > wtvzar) wtvzar = oldClose.date();
  db::fieldPutByName("TVZAR", Value(wtvzar));
  jAfter();
  // With the journal, the closing unit's commit of every table follows and writes and syncs
  // this one together with the others, after the unit's lines (which the event's below
  // join, all of them synced at once); without it this is the change's own sync.
  if (!journal_) db::DBCOMMIT();
  if (volt) {
    const std::string text = "Terhelés véglegesités " + platform::DTOC(kezd) + "-" + platform::DTOC(veg);
    // Closing a batch that holds its tables, the run's own log is held with them (one try):
    // its record then goes out with the batch's writes, after the lines that go out with
    // the batch's, where it waited for two syncs of the journal of its own.
    if (journal_) {
      const int back = db::SELECT();
      logHeld_ = ownLog_ && batchHeld_ && holdAlso("ESEMENY");
      db::DBSELECTAREA(back);
      journal_->event("A", text, ownLog_, logHeld_);
    } else {
      shell::EESEMIR("A", text);
    }
  }
  else
    kerno::HIBAUZ("Nincs elszámolható tétel!");
}

std::vector<std::string> articlesWithoutVat() {
  const shell::SelectedAreaGuard back;
  std::vector<const char*> opened;
  for (const char* t : {"cikk", "afa"})
    if (db::SELECT(t) == 0) {
      kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
      opened.push_back(t);
    }
  std::vector<std::string> out;
  for (int i = 1; i <= 13; ++i) {
    const std::string code = platform::STRZERO(i, 4);
    if (!shell::JIXSEEK("cikk", Value(code), "Found()", 1).logicalOr(false)) {
      out.push_back(code + " (nincs ilyen cikk)");
      continue;
    }
    const std::string vat = shell::JIXSEEKTEXT("cikk", Value(code), "CAFASZ");
    if (!vat.empty() && shell::JIXSEEK("afa", Value(vat), "Found()", 1).logicalOr(false)) continue;
    out.push_back(code + " " + shell::JIXSEEKTEXT("cikk", Value(code), "CISZOV1") + " (" + vat + ")");
  }
  for (const char* t : opened) {
    db::DBSELECTAREA(t);
    db::DBCLOSEAREA();
  }
  return out;
}

Value S_AUTO() {
  if (shell::MENUTILT()) return Value();
  auto leave = [] {
    db::DBCLOSEALL();
    shell::MENUIR();
  };
  if (!upkeep::VEDO()) {
    leave();
    return Value();
  }
  // Units of billing tasks that died are undone first, a broken-off run's own among them,
  // before any table is open here, so that what they appended can be cut back.
  const bool undone = journal::undoBrokenUnits();
  // A unit left as it stands (a table of it could not be opened) is no ground to write on.
  if (journal::unitsHeldUp()) {
    journal::tellUndone();
    leave();
    return Value();
  }
  if (!bank::convertOldDebits()) {
    leave();
    return Value();
  }
  kerno::NYIT(Value(0), "archivt");
  kerno::NYIT(Value(0), "terites");
  RunJournal journal;
  const auto pending = journal.unfinished();
  kerno::NYIT(Value(0), "szlafej");
  db::DBSETORDER(3);
  // The invoices of a broken-off run are its own: the run is finished, not refused.
  bool unprinted = false;
  for (shell::seekKey(Value("1")); !unprinted && !db::DBEOF() && db::fieldGetByName("EJEL").numOr(0) == 1;
       db::DBSKIP(1)) {
    const double number = db::fieldGetByName("ESZLASZ").numOr(0);
    unprinted = !pending || field<"EPER">() != pending->year ||
                std::find(pending->invoices.begin(), pending->invoices.end(), number) == pending->invoices.end();
  }
  if (unprinted) {
    kerno::MYMSGBOX(
        "A rendszerben még található már véglegesített tételekről számla,\rami még nem került kinyomtatásra!\r\r"
        "Amíg ílyen számla található, addig nem leget véglegesíteni!" + invoices::waitingInvoicesText(false),
        std::nullopt, {}, std::string("12.Arial Bold"), 11);
    leave();
    return Value();
  }
  // Invoices without VAT are not made: an article whose VAT code names no rate stops a new
  // run before anything is written (a broken-off run is finished as it was begun).
  if (!pending) {
    if (const std::vector<std::string> missing = articlesWithoutVat(); !missing.empty()) {
      std::string text = "Az alábbi cikkek ÁFA kódjához nincs ÁFA kulcs, a számlák ÁFA nélkül készülnének:\r";
      for (const std::string& m : missing) text += "\r" + m;
      text += "\r\rVegye fel az ÁFA kulcsot a zárójelben álló kóddal (Karbantartás / ÁFA kulcsok), vagy javítsa a "
              "cikk ÁFA kódját, és indítsa újra az elszámolást!";
      kerno::HIBAUZ(text);
      leave();
      return Value();
    }
  }
  auto info = LISTA("Elszámolás", "Terhelés véglegesítése");
  shell::ScopeExit closeInfo([&] {
    if (info) info->vege();
  });
  ChargeRun run;
  kerno::NYIT(Value(0), "bnap", std::nullopt, std::nullopt, true);
  if (pending) {
    kerno::MYMSGBOX("A legutóbbi terhelés véglegesítése félbeszakadt. A félbemaradt lépést visszavontam, a futást "
                    "most befejezem.");
    // Units of other tasks undone with it are told as every start tells them.
    if (journal::undoneOtherThan("terheles")) journal::tellUndone();
    run.kezd = pending->kezd;
    run.veg = pending->veg;
  } else {
    if (undone) journal::tellUndone();
    // The period dialog checks the period's months against the calendar (bnap open).
    PeriodContext period;
    if (!FOZOSNAP(2, period, std::string("veglegesit"), PeriodUse::Charging)) {
      leave();
      return Value();
    }
    run.kezd = period.kezd;
    run.veg = period.veg;
    if (!kerno::DONTES(std::string("Mielőtt folytatná a munkát, kérem készítsen mentést az\r\"") + kMenuBackup +
                           "\" pontjában,\rés csak azt követően lépjen itt tovább!\r\rIndulhat az igények elszámolása?",
                       std::string("FIGYELEM!"), false, Value(vexa2::GETAPP()), std::string("16.Arial Bold"))) {
      leave();
      return Value(0);
    }
  }
  kerno::NYIT(Value(0), "fizmod", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "fixmem", std::nullopt, std::nullopt, true);
  run.wszdat = run.wtdat = run.wfdat = run.wudat = platform::DATE();
  if (!SZAMLA_DAT(run.wszdat, run.wtdat, run.wfdat, "2", false)) {
    kerno::HIBAUZ(withMenuHint("Hiányos a naptár file!\r\rValószinüleg hiányzik a következő év adatai.", kMenuCalendar));
    leave();
    return Value(false);
  }
  // The run stops the status-bar progress when its progress window takes over; an error
  // before that stops it here.
  kerno::Progress progress;
  info->s_szov1->setCaption(platform::DTOC(run.kezd) + " - " + platform::DTOC(run.veg));
  run.run(&journal, pending);
  leave();
  return Value(0);
}

void registerChargingProcedures() {
  platform::registerFunction("S_AUTO", 0, 0, 'U', false, [](const platform::Args&) { return S_AUTO(); });
  platform::registerFunction("S_AUTOLIS", 0, 0, 'U', false, [](const platform::Args&) { return S_AUTOLIS(); });
}

}  // namespace dorvanw::charging
