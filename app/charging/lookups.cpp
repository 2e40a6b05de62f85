// The lookups the run asks again and again with the same key, kept instead of sought again.
//
// Rates (teritft), menus and meal groups are kept for the whole run: they are changed only
// by the rate, menu and meal-group tasks, which take the protected-task lock that the run
// holds from its start to its end, so no workstation can change them while it runs.
// Articles, VAT rates, fee-type names and delivery prices are kept for the whole run too:
// their upkeep tasks do not take that lock, and another workstation may change one while
// the run goes on; the run's invoices are then all made from the one reading taken when
// the run first needed it, not some from the old and some from the new. A person's
// delivery history is kept while that person is priced.
#include <cstdint>

#include "app/charging/chargerun.h"
#include "app/charging/fields.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/stepcode.h"
#include "platform/text/strings.h"

namespace dorvanw::charging {

namespace db = platform::db;
using platform::Date;
using platform::Value;
using namespace fields;

namespace {

// Puts the area of alias on the record of key (at its end when the key is missing, where
// every field reads empty) and selects it; false when no area holds the alias. The caller
// keeps its own area with a guard.
bool seekIn(const char* alias, const std::string& key) {
  if (db::SELECT(alias) == 0) return false;
  db::DBSELECTAREA(alias);
  shell::seekKey(Value(key));
  return true;
}

}  // namespace

std::string ChargeRun::groupName(const std::string& ikod) {
  auto it = groups_.find(ikod);
  if (it == groups_.end()) {
    const shell::SelectedAreaGuard back;
    it = groups_.emplace(ikod, seekIn("IGENYLO", ikod) ? platform::ALLTRIM(field<"NEV">()) : std::string()).first;
  }
  return it->second;
}

PLATFORM_CHARGE_CODE const ChargeRun::MenuNames& ChargeRun::menuNames(const std::string& menu) {
  auto it = menus_.find(menu);
  if (it == menus_.end()) {
    const shell::SelectedAreaGuard back;
    MenuNames n;
    if (seekIn("MENU", menu)) n.name = field<"NEV">();
    n.listed = platform::LEFT(n.name, 20);
    it = menus_.emplace(menu, std::move(n)).first;
  }
  return it->second;
}

const std::string& ChargeRun::menuName(const std::string& menu) { return menuNames(menu).name; }

const std::string& ChargeRun::listedMenuName(const std::string& menu) { return menuNames(menu).listed; }

double ChargeRun::rate(const std::string& menu, const std::string& feeType, Date day) {
  return rateOn(rateRows(menu, feeType), day);
}

PLATFORM_CHARGE_CODE const ChargeRun::RateRows& ChargeRun::rateRows(const std::string& menu, const std::string& feeType) {
  for (const RateSeen& s : ratesSeen_)
    if (s.rows && s.menu == menu && s.feeType == feeType) return *s.rows;
  const std::string key = menu + feeType;
  auto it = rates_.find(key);
  if (it == rates_.end()) {
    // Every rate of the menu and fee type, newest first, as the rate lookup walks them.
    RateRows found;
    const shell::SelectedAreaGuard back;
    shell::MYSELECT("teritft", false, std::nullopt, true);
    for (shell::seekKey(Value(key)); !db::DBEOF() && field<"MKOD">() + field<"ARTIPUS">() == key; db::DBSKIP(1))
      found.emplace_back(date<"DDAT">(), num<"FT">());
    it = rates_.emplace(key, std::move(found)).first;
  }
  RateSeen& s = ratesSeen_[rateNext_++ % ratesSeen_.size()];
  s = {menu, feeType, &it->second};
  return it->second;
}

double ChargeRun::rateOn(const RateRows& rows, Date day) {
  for (const auto& [from, fee] : rows)
    if (from <= day) return fee;
  return 0;
}

ChargeRun::RateSpan ChargeRun::rateSpan(const RateRows& rows, Date day) {
  // The first row valid on the day answers every day from its own up to the day before
  // the earliest of the rows ahead of it.
  RateSpan s{Date::fromJulian(INT32_MIN), Date::fromJulian(INT32_MAX), 0};
  for (const auto& [from, fee] : rows) {
    if (from <= day) {
      s.from = from;
      s.fee = cents(fee);
      return s;
    }
    if (from.julian() - 1 < s.to.julian()) s.to = Date::fromJulian(from.julian() - 1);
  }
  return s;
}

void ChargeRun::forgetPersonLookups(const std::string& person) {
  historyOf_ = person;
  history_.clear();
  personHistoryRead_ = false;
  ebedDated_.clear();
  ebedOf_.reset();
  walkDelivery_ = nullptr;
}

PLATFORM_CHARGE_CODE const ChargeRun::Article& ChargeRun::article(const std::string& code) {
  if (const Article* asked = articlesAsked_.find(code)) return *asked;
  auto it = articles_.find(code);
  if (it == articles_.end()) {
    Article a;
    const shell::SelectedAreaGuard back;
    if (seekIn("CIKK", code)) {
      a.name = platform::ALLTRIM(field<"CISZOV1">());
      a.vat = field<"CAFASZ">();
      a.code = field<"CIKKSZ">();
      a.unit = field<"CMBJEL">();
    }
    it = articles_.emplace(code, std::move(a)).first;
  }
  return articlesAsked_.keep(*it);
}

const ChargeRun::Vat& ChargeRun::vat(const std::string& code) {
  if (const Vat* asked = vatsAsked_.find(code)) return *asked;
  auto it = vats_.find(code);
  if (it == vats_.end()) {
    Vat v;
    const shell::SelectedAreaGuard back;
    if (seekIn("AFA", code)) {
      v.percent = num<"BSZ">();
      v.order = db::DBEOF() ? 0 : num<"SORREND">();
    }
    it = vats_.emplace(code, v).first;
  }
  return vatsAsked_.keep(*it);
}

const ChargeRun::Delivery& ChargeRun::delivery(const std::string& code) {
  auto it = deliveries_.find(code);
  if (it == deliveries_.end()) {
    Delivery d;
    const shell::SelectedAreaGuard back;
    if (seekIn("KISZALL", code)) {
      d.price = amount<"AR">();
      d.name = platform::ALLTRIM(field<"SESZOV">());
    }
    it = deliveries_.emplace(code, std::move(d)).first;
  }
  return it->second;
}

std::string ChargeRun::feeTypeName(const std::string& code) {
  auto it = feeTypes_.find(code);
  if (it == feeTypes_.end()) {
    const shell::SelectedAreaGuard back;
    it = feeTypes_.emplace(code, seekIn("TERITES", code) ? platform::ALLTRIM(field<"SESZOV">()) : std::string()).first;
  }
  return it->second;
}

const std::vector<ChargeRun::HistoryRow>& ChargeRun::history(const std::string& person, const std::string& kind) {
  if (historyOf_ != person) forgetPersonLookups(person);
  auto it = history_.find(kind);
  if (it == history_.end()) {
    // Most persons have no row at all: every kind of theirs is the one empty list, which
    // the person's delivery price asks for four times.
    static const std::vector<HistoryRow> none;
    if (personHistoryRead_ && personHistory_.empty()) return none;
    if (!personHistoryRead_) {
      // The register is in code, kind and valid-from order: the person's rows of every kind
      // lie together, those of one kind in valid-from order among them.
      personHistoryRead_ = true;
      personHistory_.clear();
      const shell::SelectedAreaGuard back;
      if (archivt_.number > 0) archivt_.select();
      else shell::MYSELECT("archivt");
      // (A person the register holds no row of, as read at the batch's hold, has none.)
      if (person == wazon && noneIn(feeHistoryOf_)) return none;
      for (shell::seekKey(Value(person)); !db::DBEOF(); db::DBSKIP(1)) {
        std::string codeAndKind = field<"KOD">() + field<"TIPUS">();
        if (codeAndKind.compare(0, person.size(), person) != 0) break;
        personHistory_.push_back({std::move(codeAndKind), {date<"ERV_TOL">(), field<"TMOD">()}});
      }
      if (personHistory_.empty()) return none;
    }
    // The person's rows of a kind in valid-from order.
    std::vector<HistoryRow> rows;
    const std::string key = person + kind;
    for (const PersonHistoryRow& r : personHistory_)
      if (platform::LEFT(r.codeAndKind, key.size()) == key) rows.push_back(r.row);
    it = history_.emplace(kind, std::move(rows)).first;
  }
  return it->second;
}

}  // namespace dorvanw::charging
