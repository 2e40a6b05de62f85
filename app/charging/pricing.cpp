// The person's day lines: the estimate that decides whether the person is charged, the
// addressee, the invoice number, and the loop that tallies, prices and finalises the lines.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/charging/chargerun.h"
#include "app/charging/fields.h"
#include "app/common/billhelpers.h"
#include "app/common/counters.h"
#include "app/common/prices.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/eval.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/keyexpr.h"
#include "platform/sys/stepcode.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/reclock.h"

namespace dorvanw::charging {

namespace db = platform::db;
using platform::Date;
using platform::Value;
using namespace fields;

namespace {

// Two short runs of bytes alike (a line kind's few dozen, a person's code): compared in
// place as the index keys are, where the library's compare costs more in its call.
[[gnu::always_inline]] inline bool sameBytes(std::string_view x, std::string_view y) {
  return x.size() == y.size() && db::sameBytes(x.data(), y.data(), x.size());
}

// The lines of one person in the selected area, from where a seek by the person's key left
// it, while the field K holds the person code: the person's code field as its bytes
// (wazonBytes_).
template <Name K, class Body>
void eachOfPerson(const std::string& person, Body body) {
  db::WorkArea& a = *selected();
  for (; !a.eof() && sameBytes(bytes<K>(a), person); a.skip(1)) body();
}

// The row of a per-menu tally for a menu, appended to all three tallies at once.
PLATFORM_CHARGE_CODE std::size_t menuIndex(ChargeRun& r, const std::string& menu, const std::string& name) {
  for (std::size_t i = 0; i < r.tmb.size(); ++i)
    if (r.tmb[i].code == menu) return i;
  for (auto* t : {&r.tmb, &r.ptmb, &r.ltmb}) t->push_back({menu, name, 0, 0, Date()});
  return r.tmb.size() - 1;
}

// The place of the latest of a person's fee-setting history rows valid on the day, -1 for
// none.
long inForce(const std::vector<ChargeRun::HistoryRow>& rows, Date day) {
  long at = -1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (day >= rows[i].from) at = static_cast<long>(i);
  return at;
}

// That row's TMOD and its valid-from text, or nullopt and "a kezdetektől".
std::pair<std::optional<std::string>, std::string> historyOn(const std::vector<ChargeRun::HistoryRow>& rows, Date day) {
  const long at = inForce(rows, day);
  if (at < 0) return {std::nullopt, "a kezdetektől"};
  const ChargeRun::HistoryRow& r = rows[static_cast<std::size_t>(at)];
  return {r.value, platform::DTOC(r.from)};
}

}  // namespace

DeliveryPrice ChargeRun::EBED_AR(const std::string& person, Date day) {
  // Without a dated row in the person's history the price is the same on every day: it is
  // worked out at the person's first delivered meal and used for the rest. It is kept only
  // for such a person, and only while their history is kept (ebedOf_, set only with the
  // history of the person it names and forgotten with it, names historyOf_ where set).
  if (ebedOf_ && historyOf_ == person) {
    // Their labels are set once, not again for every meal.
    if (!ebedLabelsSet_) {
      ecima = ebedSame_.labelA;
      if (ebedSame_.labelB) ecimb = *ebedSame_.labelB;
      ebedLabelsSet_ = true;
    }
    return ebedSame_.price;
  }
  const auto& codes = history(person, "EBEDSZA");
  const auto& steps = history(person, "EBEDBIZ");
  const bool dated = !codes.empty() || !steps.empty();
  // With dated rows the price is the same on every day the same rows are in force: it is
  // worked out on the first of them and used for the rest, labels alike.
  const long code = dated ? inForce(codes, day) : -1, step = dated ? inForce(steps, day) : -1;
  if (dated && historyOf_ == person)
    for (const DatedDelivery& e : ebedDated_)
      if (e.code == code && e.step == step) {
        ecima = e.same.labelA;
        ebedLabelsSet_ = false;
        if (e.same.labelB) ecimb = *e.same.labelB;
        return e.same.price;
      }
  std::optional<std::string> labelB;
  const DeliveryPrice p = deliveryPriceOn(person, day, labelB);
  if (labelB) ecimb = *labelB;
  if (!dated) {
    ebedOf_ = person;
    ebedSame_ = {p, ecima, labelB};
    ebedLabelsSet_ = true;
  } else if (historyOf_ == person) {
    ebedDated_.push_back({code, step, {p, ecima, labelB}});
  }
  return p;
}

PLATFORM_CHARGE_CODE DeliveryPrice ChargeRun::deliveryPriceOn(const std::string& person, Date day, std::optional<std::string>& labelB) {
  const int area = db::SELECT();
  atorzs_.select("ATORZS");
  std::string code = field<"KISZALL">();
  int step = static_cast<int>(num<"BIZEBED">());
  DeliveryPrice p;
  const auto [deliveryCode, from] = historyOn(history(person, "EBEDSZA"), day);
  if (deliveryCode) code = *deliveryCode;
  const std::string dated = deliveryCode ? "-tól" : "";
  const Delivery& delivered = delivery(code);
  p.code = delivered.price;
  p.final = p.code;
  ecima = "- " + delivered.name + " " + from + dated;
  ebedLabelsSet_ = false;
  if (code != "0") {
    p.full = ebed_alap_ft;
    const auto [stepText, stepFrom] = historyOn(history(person, "EBEDBIZ"), day);
    if (stepText) step = static_cast<int>(platform::VAL(*stepText).numOr(0));
    static const struct {
      int step;
      double factor;
      const char* label;
    } steps[] = {{2, 0.75, "- 25% kedv. "}, {3, 0.5, "- 50% kedv. "}, {4, 0.25, "- 75% kedv. "}, {5, 0, "- 100% kedv. "}};
    for (const auto& s : steps)
      if (s.step == step) {
        p.final = cents(platform::ROUND(money(p.code) * s.factor, 0));
        labelB = s.label + stepFrom + (stepText ? "-tól" : "");
      }
  }
  db::DBSELECTAREA(area);
  return p;
}

void ChargeRun::Area::select() const { db::DBSELECTAREA(number); }
void ChargeRun::Area::select(std::string_view alias) const {
  if (number > 0) db::DBSELECTAREA(number);
  else db::DBSELECTAREA(alias);
}

bool ChargeRun::seekHere(const Value& key) {
  db::WorkArea* area = selected();
  if (area && key.isText()) {
    const std::string& order = area->controllingKey();
    const OrderType* known = nullptr;
    for (const OrderType& t : orderTypes_)
      if (t.area == area && t.stamp == area->stamp() && t.key == order) known = &t;
    if (!known && !order.empty()) {
      // As the shell reads an order's type: one letter, a memo's as a text's.
      const std::string type = platform::typeOf(order);
      OrderType& t = orderTypes_[nextOrderType_++ % std::size(orderTypes_)];
      t = {area, area->stamp(), order, type.size() == 1 ? (type[0] == 'M' ? 'C' : type[0]) : 'U'};
      known = &t;
    }
    // A text key sought in an order of text keys; anything else as the shell does it.
    if (known && known->type == 'C') return area->seek(key);
  }
  return shell::seekKey(key);
}

void ChargeRun::forgetLineKinds() { kindCount_ = lastKind_ = 0; }

void ChargeRun::newWalkOfLineKinds() {
  for (std::size_t i = 0; i < kindCount_; ++i) {
    kinds_[i].tallied = false;
    kinds_[i].inRezso = false;
  }
}

void ChargeRun::lineShape(const db::WorkArea& inka) {
  // The stretch of the record that holds the kind's fields (with any field between).
  kindStamp_ = inka.stamp();
  kindCount_ = lastKind_ = 0;
  std::size_t from = SIZE_MAX, to = 0;
  const auto span = [&](const fields::Slot& f) {
    if (f.at == 0) return;
    const std::size_t at = inka.fieldOffset(f.at);
    from = std::min(from, at);
    to = std::max(to, at + f.len);
  };
  span(slot<"MENU_K">(inka));
  span(slot<"TMOD">(inka));
  span(slot<"TADAG">(inka));
  span(slot<"STADAG">(inka));
  span(slot<"UTALT">(inka));
  span(slot<"ZARVA">(inka));
  // The fields' bytes begin after the record's deletion flag.
  kindFrom_ = from == SIZE_MAX ? 0 : from - 1;
  kindLen_ = from == SIZE_MAX ? 0 : to - from;
  const fields::Slot& code = slot<"IG_KOD">(inka);
  const fields::Slot& day = slot<"DATUM">(inka);
  lineBytes_ = 0;
  if (code.at > 0 && day.at > 0 && day.type == 'D' && day.len == 8) {
    codeFrom_ = inka.fieldOffset(code.at) - 1;
    codeLen_ = code.len;
    dayFrom_ = inka.fieldOffset(day.at) - 1;
    lineBytes_ = std::max(codeFrom_ + codeLen_, dayFrom_ + 8);
  }
}

PLATFORM_CHARGE_CODE std::size_t ChargeRun::kindOf(const db::WorkArea& inka, std::string_view all) {
  if (inka.stamp() != kindStamp_) lineShape(inka);
  const bool reusable = kindLen_ > 0 && all.size() >= kindFrom_ + kindLen_;
  const std::string_view key = reusable ? all.substr(kindFrom_, kindLen_) : std::string_view();
  if (reusable) {
    const auto alike = [&](const LineKind& k) { return k.reusable && sameBytes(k.key, key); };
    // A person's lines mostly take their few kinds in turn: first the kind that followed the
    // last line's kind before, then the others from the last line's kind on.
    if (kindCount_ > 0) {
      LineKind& last = kinds_[lastKind_];
      const std::size_t from = last.follows < kindCount_ ? last.follows : lastKind_;
      for (std::size_t n = 0, i = from; n < kindCount_; ++n, i = i + 1 < kindCount_ ? i + 1 : 0)
        if (alike(kinds_[i])) {
          last.follows = i;
          return lastKind_ = i;
        }
    }
  }
  if (kindCount_ == kinds_.size()) kinds_.emplace_back();
  LineKind& k = kinds_[kindCount_];
  k.key.assign(key);
  k.reusable = reusable;
  k.menu = text<"MENU_K">(inka);
  k.feeType = text<"TMOD">(inka);
  k.utalt = text<"UTALT">(inka);
  k.tadag = amount<"TADAG">(inka);
  k.stadag = amount<"STADAG">(inka);
  k.open = lineOpen(inka);
  k.zarvaBlank = blank(bytes<"ZARVA">(inka));
  k.u = Utalt::of(k.utalt);
  k.dropIfClosed = k.utalt == "L" && k.tadag == 0;
  k.listed = nullptr;
  k.fullRates = k.feeTypeRates = nullptr;
  k.fullRate = k.feeTypeRate = {};
  k.tallied = k.inRezso = false;
  k.follows = SIZE_MAX;
  k.tadagWritten = -1;
  if (kindCount_ > 0) kinds_[lastKind_].follows = kindCount_;
  return lastKind_ = kindCount_++;
}

ChargeRun::Utalt ChargeRun::Utalt::of(const std::string& utalt) {
  Utalt u;
  u.blank = fields::blank(utalt);
  u.m = utalt == "M";
  u.v = utalt == "V";
  u.p = utalt == "P";
  u.spaceCommaOrP = platform::contains(utalt, " ,P");
  return u;
}

namespace {

// A code of at most eight bytes as one word, zero after its bytes.
std::uint64_t codeWordOf(std::string_view b) {
  std::uint64_t w = 0;
  std::memcpy(&w, b.data(), std::min<std::size_t>(b.size(), 8));
  return w;
}

// The controlling order's key begins with the field (itself or joined to more): a seek of a
// code finds a record only where the field holds that code.
bool keyBeginsWith(const std::string& key, const char* field) {
  const std::size_t n = std::strlen(field);
  if (key.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(key[i])) != field[i]) return false;
  return key.size() == n || key[n] == '+';
}

}  // namespace

void ChargeRun::readPersonsIn(PersonsIn& p) {
  p.known = false;
  p.codes.clear();
  const int n = db::SELECT(p.alias);
  if (n <= 0 || atorzs_.area == nullptr) return;
  db::WorkArea& a = db::Workspace::current().areaAt(n);
  const fields::Slot s = fields::slotIn(a, p.field);
  // Read where it costs less than the seeks it spares: a table of a few records a person.
  if (s.at == 0 || s.type != 'C' || s.len != wazonBytes_.size() || s.len > 8 || !keyBeginsWith(a.controllingKey(), p.field) ||
      a.lastRec() > 4 * atorzs_.area->lastRec() + 64)
    return;
  const std::size_t at = a.fieldOffset(s.at);
  a.eachRecordBytes([&](std::uint32_t, std::string_view rec) {
    if (rec.size() >= at + s.len) p.codes.push_back(codeWordOf(rec.substr(at, s.len)));
    return true;
  });
  std::sort(p.codes.begin(), p.codes.end());
  p.codes.erase(std::unique(p.codes.begin(), p.codes.end()), p.codes.end());
  p.area = &a;
  p.stamp = a.stamp();
  p.order = a.order();
  p.deletedHidden = platform::settings().deleted();
  p.known = true;
}

void ChargeRun::readPersonsIn() {
  for (PersonsIn* p : {&vouchersOf_, &correctionsOf_, &careOf_, &copiesOf_, &savedOf_, &feeHistoryOf_}) readPersonsIn(*p);
}

void ChargeRun::forgetPersonsIn() {
  for (PersonsIn* p : {&vouchersOf_, &correctionsOf_, &careOf_, &copiesOf_, &savedOf_, &feeHistoryOf_}) p->known = false;
}

PLATFORM_CHARGE_CODE bool ChargeRun::noneIn(const PersonsIn& p) const {
  return p.known && codeKnown_ && batchOpen_ && batchHeld_ && p.area->stamp() == p.stamp && p.area->order() == p.order &&
         platform::settings().deleted() == p.deletedHidden && !std::binary_search(p.codes.begin(), p.codes.end(), codeWord_);
}

PLATFORM_CHARGE_CODE void ChargeRun::prePass() {
  atorzs_.select();
  const db::WorkArea& person = *atorzs_.area;
  wazon = text<"KOD">(person);
  wazonBytes_.assign(bytes<"KOD">(person));
  // (Digits and blanks are a code's bytes in every order's key alike.)
  codeKnown_ = wazonBytes_.size() <= 8 &&
               std::all_of(wazonBytes_.begin(), wazonBytes_.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
  codeWord_ = codeWordOf(wazonBytes_);
  forgetPersonLookups(wazon);
  wfm = text<"FKOD">(person);
  wfkod = paymentClass(wfm);
  wnev = platform::TRIM(text<"NEV">(person));
  mft = 0;
  qqadag = 0;
  const bool care = get<"GONDOZAS">().logicalOr(false);
  const std::string deliveryCode = text<"KISZALL">(person);
  if (voucherMonthOf_ != kezd || voucherMonth_.empty()) {
    voucherMonth_ = platform::STR(kezd.year(), 4) + platform::STRZERO(kezd.month(), 2);
    voucherMonthOf_ = kezd;
  }

  db::DBSELECTAREA("UTALVANY");
  const bool voucher = !noneIn(vouchersOf_) && seekHere(Value(wazon + voucherMonth_));
  if (voucher && blank(field<"ZARVA">()) && num<"UTALVANY">() > 0) mft -= amount<"UTALVANY">();
  voucherHeld_ = batchOpen_ && batchHeld_ ? (voucher ? db::RECNO() : 0) : -1;

  van_roro = false;
  if (care) {
    Cents sum = 0;
    db::DBSELECTAREA("RORO");
    if (!noneIn(careOf_)) {
      seekHere(Value(wazon));
      eachOfPerson<"IG_KOD">(wazonBytes_, [&] {
        if (blank(field<"ZARVA">()) && num<"HAVIORA">() != 0 && field<"OBKOD">() > "0") sum += amount<"HBIZOTT">();
      });
    }
    mft += sum;
    van_roro = sum > 0;
  }

  korrek_.select("KORREK");
  bool anyCorrection = false;
  if (!noneIn(correctionsOf_)) {
    seekHere(Value(wazon));
    eachOfPerson<"AZON">(wazonBytes_, [&] {
      mft += amount<"FT">();
      anyCorrection = true;
    });
  }
  noCorrectionsHeld_ = !anyCorrection && batchOpen_ && batchHeld_;

  inka_.select();
  db::DBSETORDER(2);
  // One try at holding the day lines for the estimate's walk, which takes no other lock:
  // held, the walk reads them without a trip to the shared files per line.
  const bool held = db::FLOCK();
  Date counted;
  bool first = true;
  firstOpen_ = false;
  openLines_.clear();
  db::WorkArea& inka = *inka_.area;
  forgetLineKinds();
  // The order keys a line's state, then its person's code: the walk ends at the first
  // entry past the person's open lines without reading its line (another person's, which
  // the code's check below refuses). Read, that line's neighbours would take the place of
  // this person's lines among the records read ahead, and the walk over them would read
  // them again.
  const Value openKey("K" + wazon);
  const db::KeyPrefix openLines(inka.seekBytes(openKey));
  for (seekHere(openKey); !inka.eof(); inka.skipWithin(openLines)) {
    // The line's code, kind and day from one look at its bytes (see lineShape).
    if (inka.stamp() != kindStamp_) lineShape(inka);
    const std::string_view all = inka.fieldsBytes();
    const bool whole = lineBytes_ > 0 && all.size() >= lineBytes_;
    if (!sameBytes(whole ? all.substr(codeFrom_, codeLen_) : bytes<"IG_KOD">(inka), wazonBytes_)) break;
    const std::size_t kind = kindOf(inka, all);
    const LineKind& k = kinds_[kind];
    const Date day = whole ? fields::dayFrom<"DATUM">(inka, all.substr(dayFrom_, 8)) : fields::day<"DATUM">(inka);
    // The line the skip test asks about: the first of the person's in this order.
    if (first) firstOpen_ = k.open && day <= veg;
    first = false;
    if (!k.open || day > veg) continue;
    openLines_.push_back({inka.recNo(), day, kind});
    mft += k.tadag - k.stadag;
    if (day >= kezd && k.u.blank && k.zarvaBlank && day != counted) {
      ++qqadag;
      counted = day;
    }
  }
  const Cents price = delivery(deliveryCode).price;
  if (price > 0 && qqadag > 0) mft += price * qqadag;
  vege_plusz = mft >= 0;
  // A person who is charged keeps the hold for the walk over the same lines: no second
  // lock, and the lines read here are still good there.
  linesHeld_ = held && taken();
  if (held && !linesHeld_) db::DBUNLOCK();
}

void ChargeRun::letLinesGo() {
  if (!linesHeld_) return;
  linesHeld_ = false;
  const int area = db::SELECT();
  db::DBSELECTAREA("INKA");
  db::DBUNLOCK();
  db::DBSELECTAREA(area);
}

bool ChargeRun::taken() const { return firstOpen_ || van_roro; }

void ChargeRun::readAddressees(db::WorkArea& partner) {
  addresseesRead_ = true;
  // The fields the invoice takes, as the table reads them: character fields, decoded alone.
  std::vector<int> at;
  for (const fields::Slot& s : {fields::slot<"SEKUL">(partner), fields::slot<"SESZOV">(partner),
                                fields::slot<"IRSZ">(partner), fields::slot<"VAROS">(partner),
                                fields::slot<"CIM">(partner)}) {
    if (s.at == 0 || s.type != 'C') return;
    at.push_back(s.at);
  }
  // Read as a seek of a code finds it: in an ascending order of a text key (a register
  // without one is sought, and finds nobody, as before).
  const std::string& key = partner.controllingKey();
  if (key.empty() || partner.orderDescending() || platform::typeOf(key) != "C") return;
  // A seek reads the index's header and the addressee's record from the shared file; the
  // register read once costs about what an eighth as many seeks cost.
  if (atorzs_.area->lastRec() * 8 < partner.lastRec()) return;
  addressees_ = partner.copyOrder(at);
}

bool ChargeRun::addresseeOf(const std::string& skod) {
  db::DBSELECTAREA("PARTNER");
  if (!addresseesRead_) readAddressees(db::Workspace::current().currentArea());
  addresseeRow_ = addressees_ ? addressees_->find(Value(skod)) : -1;
  if (addresseeRow_ >= 0) {
    xpkul = platform::cp852::decode(addressees_->field(addresseeRow_, 0));
    return true;
  }
  // Not in the register as the run read it: one another workstation added since is in the
  // file, as a seek at the person would have found it.
  if (!shell::seekKey(Value(skod))) {
    noAddressee();
    return false;
  }
  xpkul = field<"SEKUL">();
  xnev = field<"SESZOV">();
  xirsz = field<"IRSZ">();
  xvaros = platform::ALLTRIM(field<"VAROS">());
  xcim = platform::ALLTRIM(field<"CIM">());
  return true;
}

void ChargeRun::noAddressee() {
  for (auto* s : {&xpkul, &xnev, &xirsz, &xvaros, &xcim}) s->assign(1, ' ');
  addresseeRow_ = -1;
}

void ChargeRun::addresseeDetails() {
  if (addresseeRow_ < 0) return;
  const auto text = [&](std::size_t n) { return platform::cp852::decode(addressees_->field(addresseeRow_, n)); };
  xnev = text(1);
  xirsz = text(2);
  xvaros = platform::ALLTRIM(text(3));
  xcim = platform::ALLTRIM(text(4));
  addresseeRow_ = -1;
}

void ChargeRun::findAddressee() {
  atorzs_.select("ATORZS");
  const db::WorkArea* person = selected();
  const std::string code = person ? text<"SKOD">(*person) : std::string();
  xskoda.clear();
  if (!addresseeOf(code)) {
    xskoda = " ** számla cimzett hiány, kimarad **";
    vege_plusz = false;
  }
  atorzs_.select("ATORZS");
}

void ChargeRun::takeNumber() {
  wsorsz = 0;
  if (vege_plusz && !leftOut()) {
    db::DBSELECTAREA("PARAMET");
    // Holding the day lines, the run only tries the counter's lock: a workstation that
    // holds the counter may be waiting for a day line.
    if (linesHeld_ && !db::DBRLOCK(db::RECNO())) letLinesGo();
    // The journal has the number before the counter moves: a journal write that fails
    // leaves the counter as it was. Held by the batch, the counter reaches the file with
    // the batch's other writes, after their lines and its own: killed before that, the
    // counter still stands below every number the batch took, and the undo has none to
    // give back; after it, the undo gives them back one by one from the last.
    wsorsz = journal_ ? journal_->takeNumber(false, batchHeld_) : SOR_ADO(2, false).value_or(0);
  }
}

void ChargeRun::dayLines() {
  tmb.clear();
  ptmb.clear();
  ltmb.clear();
  earlierDays.clear();
  rezso.clear();
  qeb_db = 0;
  qeb_alap = qeb_aft = qeb_ft = 0;
  finalise_.clear();
  newWalkOfLineKinds();
  walkingLines_ = true;
  walkDelivery_ = nullptr;
  const shell::ScopeExit walked([this] {
    walkingLines_ = false;
    walkDelivery_ = nullptr;
  });
  // Most persons have no saved line and no changed-line copy: one seek each tells, and
  // spares a seek per day line.
  anySaved_ = false;
  if (kedvkell) {
    mentInk_.select();
    anySaved_ = !noneIn(savedOf_) && seekHere(Value(wazon));
  }
  storno_.select();
  anyCopy_ = vege_plusz && !noneIn(copiesOf_) && seekHere(Value(wazon));
  inka_.select();
  db::DBSETORDER(1);
  // Without saved lines and copies the walk takes no other lock, and may hold the day lines
  // from the walk to their finalising (see finaliseLines): held, nobody changes them
  // meanwhile, and the walk takes their before-images as it passes.
  const bool carried = linesHeld_ && !anySaved_ && !anyCopy_;
  walkHeld_ = carried || (!anySaved_ && !anyCopy_ && db::FLOCK());
  if (!walkHeld_) letLinesGo();
  linesHeld_ = false;
  if (carried) {
    // Held since the estimate, the person's open lines due by the period's end are the
    // ones the estimate met, in this order too (the open-state order is this one after
    // its flag): the walk goes to them without passing the person's settled lines.
    // What the estimate read of them holds: they were held since. Each is priced and
    // settled in one visit (see finaliseLines).
    finaliseLines(&openLines_);
    return;
  }
  {
    db::WorkArea& inka = *inka_.area;
    for (seekHere(Value(wazon)); !inka.eof() && bytes<"IG_KOD">(inka) == wazonBytes_; inka.skip(1)) {
      const std::size_t kind = kindOf(inka);
      if (!kinds_[kind].open) continue;
      const Date day = fields::day<"DATUM">(inka);
      if (day > veg) continue;
      priceLine({inka.recNo(), day, kind});
    }
  }
  finaliseLines();
}

PLATFORM_CHARGE_CODE void ChargeRun::finaliseLines(const std::vector<DayLine>* carried) {
  inka_.select();
  db::WorkArea& inka = *inka_.area;
  if (finalise_.empty() && !carried) {
    db::DBUNLOCK();
    return;
  }
  // Each line's after-image goes to the journal before the line reaches the file, with
  // its before-image: the undo of a broken-off run then puts back only lines still as the
  // run left them.
  const std::string marked = mark();  // the same invoice for every line
  // The texts every settled line takes, coded once.
  const Coded<"UTALT"> settled(inka, " ");
  const Coded<"ZARVA"> closed(inka, "*");
  const Coded<"OKSZLA"> invoice(inka, marked);
  // Held since the walk read them, the lines still hold their kinds' bytes: STADAG takes
  // TADAG's from the kind, where they are in the form a write of their number gives
  // (copyNumber's test, made once a kind).
  const Slot& from = slot<"TADAG">(inka);
  const Slot& to = slot<"STADAG">(inka);
  const bool byKind = walkHeld_ && kindLen_ > 0 && from.at > 0 && from.type == 'N' && to.type == 'N' &&
                      from.len == to.len && from.dec == to.dec && from.len <= 32;
  const std::size_t tadagAt = byKind ? inka.fieldOffset(from.at) - 1 - kindFrom_ : 0;
  const auto kindsTadag = [&](const OpenLine& l) -> const char* {
    LineKind& k = kinds_[l.kind];
    if (!byKind || !k.reusable || k.key.size() < tadagAt + from.len) return nullptr;
    const std::string_view b(k.key.data() + tadagAt, from.len);
    if (k.tadagWritten < 0) k.tadagWritten = writtenForm(b, from.dec) ? 1 : 0;
    return k.tadagWritten > 0 ? b.data() : nullptr;
  };
  // The four fields a settled line takes lie side by side as the program makes the table,
  // only the line's own flag (VIFI) among them: they are written as one stretch, the
  // fields among them with the bytes the line holds, where STADAG takes its kind's bytes.
  struct Stretch {
    int from = 0, to = 0;
    std::size_t len = 0, stadag = 0;
    char bytes[64];
    int kept[4];  // the other fields inside the stretch, as the line holds them
    std::size_t keptAt[4], keptCount = 0;
  } stretch;
  {
    const Slot& utalt = slot<"UTALT">(inka);
    const Slot& zarva = slot<"ZARVA">(inka);
    const Slot& okszla = slot<"OKSZLA">(inka);
    const int lo = std::min({to.at, utalt.at, zarva.at, okszla.at});
    const int hi = std::max({to.at, utalt.at, zarva.at, okszla.at});
    const std::size_t base = lo > 0 ? inka.fieldOffset(lo) : 0;
    std::size_t hiLen = 0;
    for (const Slot* f : {&to, &utalt, &zarva, &okszla})
      if (f->at == hi) hiLen = f->len;
    const std::size_t end = lo > 0 ? inka.fieldOffset(hi) + hiLen : 0;
    if (byKind && lo > 0 && hi - lo <= 7 && end - base <= sizeof stretch.bytes && settled.bytes().size() == utalt.len &&
        closed.bytes().size() == zarva.len && invoice.bytes().size() == okszla.len) {
      const auto place = [&](int at, std::string_view b) {
        std::memcpy(stretch.bytes + (inka.fieldOffset(at) - base), b.data(), b.size());
      };
      place(utalt.at, settled.bytes());
      place(zarva.at, closed.bytes());
      place(okszla.at, invoice.bytes());
      stretch.stadag = inka.fieldOffset(to.at) - base;
      for (int at = lo; at <= hi; ++at)
        if (at != to.at && at != utalt.at && at != zarva.at && at != okszla.at) {
          stretch.kept[stretch.keptCount] = at;
          stretch.keptAt[stretch.keptCount++] = inka.fieldOffset(at) - base;
        }
      stretch.from = lo;
      stretch.to = hi;
      stretch.len = end - base;
    }
  }
  // Each kind's stretch is made once for the person's lines of it.
  const std::uint64_t settling = ++settlings_;
  const auto kindsStretch = [&](const OpenLine& l) -> std::string* {
    LineKind& k = kinds_[l.kind];
    if (k.settledFor == settling) return &k.settled;
    const char* tadag = stretch.len > 0 ? kindsTadag(l) : nullptr;
    if (!tadag) return nullptr;
    k.settled.assign(stretch.bytes, stretch.len);
    std::memcpy(k.settled.data() + stretch.stadag, tadag, to.len);
    k.settledFor = settling;
    return &k.settled;
  };
  auto finalise = [&] PLATFORM_CHARGE_CODE (const OpenLine& l, bool held) {
    if (l.dropIfClosed && bytes<"ZARVA">(inka) == "*") {
      jAfter(true);
      if (!held) jFlush();
      db::DBDELETE();
    } else {
      if (std::string* kind = kindsStretch(l)) {
        // The fields among the four as this line holds them (a byte or two).
        char* b = kind->data();
        for (std::size_t i = 0; i < stretch.keptCount; ++i) {
          const std::string_view own = inka.fieldBytes(stretch.kept[i]);
          for (std::size_t j = 0; j < own.size(); ++j) b[stretch.keptAt[i] + j] = own[j];
        }
        inka.fieldsPutBytes(stretch.from, stretch.to, *kind);
      } else {
        if (const char* tadag = kindsTadag(l)) inka.fieldPutBytes(to.at, std::string_view(tadag, to.len));
        else copyNumber<"TADAG", "STADAG">(inka);
        settled.put(inka);
        closed.put(inka);
        invoice.put(inka);
      }
      jAfter();
      if (!held) jFlush();
    }
    inka.flush();
    if (l.day > wtvzar) wtvzar = l.day;
  };
  // One try at the whole table (or the walk's hold): when no other workstation holds a day
  // line, the person's lines change under one lock, which gathers their index changes and
  // writes them once at the unlock; their images are all in the journal before that. The
  // run waits for no other lock while it holds this one, so a
  // workstation that waits for a day line while it holds something the run wants cannot
  // block the run. Otherwise each line is locked in turn, waiting while it is held.
  if (carried) {
    // The walk's lines held since the estimate: each line is priced and settled while the
    // run is at it, where pricing them all first went to every line again to settle it.
    // Its image goes on its line at once (the record whole, then the hash of the change):
    // journalled as the fields it made, a settled line's change costs more.
    settlingAsPriced_ = true;
    const shell::ScopeExit priced([this] { settlingAsPriced_ = false; });
    for (const DayLine& l : *carried) {
      inka.goTo(l.recno);
      const std::size_t due = finalise_.size();
      priceLine(l);
      if (finalise_.size() == due) continue;
      jBefore(true);
      finalise(finalise_.back(), true);
    }
    if (!finalise_.empty()) jFlush();
    db::DBUNLOCK();
    return;
  }
  if (walkHeld_ || db::FLOCK()) {
    if (!walkHeld_)
      for (const auto& l : finalise_) {
        inka.goTo(l.recno);
        jBefore();
      }
    for (const auto& l : finalise_) {
      inka.goTo(l.recno);
      finalise(l, true);
    }
    // Held, the lines reach the file at the unlock: their images go out just before.
    jFlush();
    db::DBUNLOCK();
    return;
  }
  for (const auto& l : finalise_) {
    db::DBGOTO(l.recno);
    kerno::REC_LOCK();
    jBefore();
    finalise(l, false);
    db::DBUNLOCK();
  }
}

void ChargeRun::tally(const std::string& menu, const std::string& name, Date day, const std::string& utalt,
                      Cents tadag, Cents d) {
  tallyAt(menuIndex(*this, menu, name), Utalt::of(utalt), day, tadag, d);
}

PLATFORM_CHARGE_CODE void ChargeRun::tallyAt(std::size_t poz, const Utalt& u, Date day, Cents tadag, Cents d) {
  auto deliveryStep = [&] PLATFORM_CHARGE_CODE (int sign) {
    if (u.m) return;
    qeb_db += sign;
    const DeliveryPrice* p = walkDelivery_;
    DeliveryPrice asked;
    if (!p) {
      asked = EBED_AR(wazon, day);
      p = &asked;
      if (walkingLines_ && ebedOf_ && ebedLabelsSet_ && historyOf_ == wazon) walkDelivery_ = &ebedSame_.price;
    }
    qeb_alap += sign * p->full;
    qeb_aft += sign * p->code;
    qeb_ft += sign * p->final;
  };
  auto supplement = [&] {
    ptmb[poz].count += 1;
    ptmb[poz].amount += d;
    ptmb[poz].last = day;
    deliveryStep(1);
  };
  auto cancellation = [&] {
    ltmb[poz].count -= 1;
    ltmb[poz].amount += d;
    ltmb[poz].last = day;
    deliveryStep(-1);
  };
  const bool upward = (u.v || u.m) && d >= 0;
  if (day < kezd) {
    if (std::find(earlierDays.begin(), earlierDays.end(), day) == earlierDays.end()) {
      earlierDays.insert(std::upper_bound(earlierDays.begin(), earlierDays.end(), day), day);
    }
    if (u.spaceCommaOrP || upward) supplement();
    else cancellation();
  } else if (u.blank) {
    tmb[poz].count += 1;
    tmb[poz].amount += tadag;
    deliveryStep(1);
  } else if (u.p || upward) {
    supplement();
  } else {
    cancellation();
  }
}

PLATFORM_CHARGE_CODE void ChargeRun::priceLine(const DayLine& l) {
  LineKind& k = kinds_[l.kind];
  const Date day = l.day;
  const std::string& menu = k.menu;
  const Cents tadag = k.tadag;
  const Cents d = tadag - k.stadag;
  if (!k.listed) k.listed = &listedMenuName(menu);

  if (kedvkell) {
    // The full price and the price at the line's fee type, without a personal discount.
    if (!k.fullRates) {
      k.fullRates = &rateRows(menu, tkod);
      k.feeTypeRates = &rateRows(menu, k.feeType);
    }
    if (!k.fullRate.holds(day)) k.fullRate = rateSpan(*k.fullRates, day);
    if (!k.feeTypeRate.holds(day)) k.feeTypeRate = rateSpan(*k.feeTypeRates, day);
    const Cents alap = k.fullRate.fee;
    const Cents terit = k.feeTypeRate.fee;
    // A person without saved lines (one seek told) has none to resettle here.
    if (anySaved_) mentInk_.select();
    const bool resettle =
        anySaved_ && shell::seekKey(Value(wazon + platform::DTOC(day))) && blank(field<"LEKEZELT">());
    if (resettle) {
      BreakdownRow key;
      key.resettle = true;
      key.menu = field<"MENU_K">();
      key.invoice = field<"SZLASZ">();
      auto it = std::find_if(rezso.begin(), rezso.end(), [&](const BreakdownRow& b) {
        return b.resettle && b.menu == key.menu && b.invoice == key.invoice;
      });
      if (it == rezso.end()) {
        rezso.push_back(key);
        it = rezso.end() - 1;
      }
      it->full += amount<"ALAPFT">();
      it->feeTypeSum += amount<"ALAPFT">() + amount<"KEDV">();
      it->charged += amount<"TADAG">();
      it->savedKedv += amount<"KEDV">();
      it->savedKedv2 += amount<"KEDV2">();
      it->count += 1;
      kerno::REC_LOCK();
      jBefore();
      put<"LEKEZELT">(Value(mark()));
      jAfter();
      store();
      db::DBUNLOCK();
      const Cents kedv = -(alap - terit);
      it->todayFull += alap;
      it->todayFeeType += alap + kedv;
      it->todayFee += tadag;
      it->todayKedv += kedv;
      it->todayKedv2 += -(alap + kedv - tadag);
    } else {
      // The ordinary row of the menu, full price and month: mostly the one the kind's last
      // line went to (rows are only added while a person is priced).
      if (!(k.inRezso && day >= k.monthFrom && day <= k.monthTo && rezso[k.rezsoRow].full == alap)) {
        const int month = day.year() * 100 + day.month();
        auto it = std::find_if(rezso.begin(), rezso.end(), [&](const BreakdownRow& b) {
          return !b.resettle && b.menu == menu && b.full == alap && b.month == month;
        });
        if (it == rezso.end()) {
          BreakdownRow key;
          key.menu = menu;
          key.full = alap;
          key.month = month;
          rezso.push_back(key);
          it = rezso.end() - 1;
        }
        k.rezsoRow = static_cast<std::size_t>(it - rezso.begin());
        k.inRezso = !day.isEmpty();
        if (k.inRezso) {
          const int y = day.year(), m = day.month();
          k.monthFrom = Date::fromYmd(y, m, 1);
          k.monthTo = Date::fromJulian((m == 12 ? Date::fromYmd(y + 1, 1, 1) : Date::fromYmd(y, m + 1, 1)).julian() - 1);
        }
      }
      BreakdownRow& row = rezso[k.rezsoRow];
      row.charged += d;
      row.feeTypeSum += d >= 0 ? terit : -terit;
      const bool up = k.u.spaceCommaOrP || ((k.u.v || k.u.m) && d >= 0);
      row.count += up ? 1 : -1;
    }
    if (anySaved_) inka_.select();
  }

  if (!k.tallied) {
    k.poz = menuIndex(*this, menu, *k.listed);
    k.tallied = true;
  }
  tallyAt(k.poz, k.u, day, tadag, d);

  if (!vege_plusz) return;
  if (anyCopy_) {
    storno_.select();
    if (shell::seekKey(Value(wazon + platform::DTOC(day) + menu))) {
      kerno::REC_LOCK();
      jBefore();
      put<"ELOZOSZLA">(get<"OKSZLA">());
      put<"OKSZLA">(Value(mark()));
      jAfter();
      store();
      db::DBUNLOCK();
    }
    inka_.select();
  }
  finalise_.push_back({l.recno, k.dropIfClosed, day, l.kind});
  if (walkHeld_ && !settlingAsPriced_) jBefore();
}

}  // namespace dorvanw::charging
