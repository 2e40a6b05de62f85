// The person's invoice: the header, the items in their fixed order with the article's
// name, unit and VAT, the marks on vouchers and care rows, and the totals.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>

#include "app/charging/chargerun.h"
#include "app/charging/fields.h"
#include "app/common/counters.h"
#include "app/shell/lookups.h"
#include "platform/db/dbfuncs.h"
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
using namespace std::string_view_literals;

namespace {


// The edition's code as five characters, padded again only when the edition changes (each
// invoice asks several times).
PLATFORM_CHARGE_CODE const std::string& editionCode(const std::string& edition) {
  thread_local std::string of, code = platform::PADR(of, 5);
  if (edition != of) {
    of = edition;
    code = platform::PADR(edition, 5);
  }
  return code;
}

// Whether an article code is the one given (asked several times for every item).
bool isCode(const std::string& code, const char (&c)[5]) {
  return code.size() == 4 && std::memcmp(code.data(), c, 4) == 0;
}

bool oneOf(const std::string& edition, std::initializer_list<std::string_view> list) {
  const std::string_view e = editionCode(edition);
  return std::any_of(list.begin(), list.end(), [&](std::string_view x) { return e == x; });
}

// "-től" or "-tól" after a date, by its last digit.
std::string dateEnding(const std::string& dtoc) {
  const char last = dtoc.empty() ? '0' : dtoc.back();
  return std::string(dtoc) + (std::string("14579").find(last) != std::string::npos ? "-től" : "-tól");
}

}  // namespace

namespace {

// A menu's name without the blanks around it.
PLATFORM_CHARGE_CODE std::string_view trimmed(std::string_view menu) {
  const auto first = menu.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : menu.substr(first, menu.find_last_not_of(' ') - first + 1);
}

}  // namespace

PLATFORM_CHARGE_CODE void mealItemSuffixInto(std::string& s, const std::string& monthName, std::string_view menuName,
                        const std::string& person, bool namedMenu) {
  // Made in one piece: the run writes one for every meal item.
  const std::string_view menu = namedMenu ? trimmed(menuName) : std::string_view();
  s.clear();
  s.reserve(monthName.size() + menu.size() + person.size() + 16);
  s.append("- ").append(monthName).append(" (");
  if (namedMenu) s.append(menu).append("-menü ");
  s.append(person).append(")");
}

std::string mealItemSuffix(const std::string& monthName, const std::string& menuName, const std::string& person,
                           bool namedMenu) {
  std::string s;
  mealItemSuffixInto(s, monthName, menuName, person, namedMenu);
  return s;
}

void discountItemSuffixInto(std::string& s, const std::string& monthName, std::string_view menuName, bool namedMenu) {
  const std::string_view menu = namedMenu ? trimmed(menuName) : std::string_view();
  s.clear();
  s.reserve(monthName.size() + menu.size() + 12);
  s.append("- ").append(monthName);
  if (namedMenu) s.append(" (").append(menu).append("-menü)");
}

std::string discountItemSuffix(const std::string& monthName, const std::string& menuName, bool namedMenu) {
  std::string s;
  discountItemSuffixInto(s, monthName, menuName, namedMenu);
  return s;
}

PLATFORM_CHARGE_CODE const std::string& ChargeRun::CIKK_AFA(const std::string& code, int row) {
  std::string& out = cikkSuffix_;
  out.clear();
  const Article& a = article(code);
  wciknev = a.name;
  wcikksz_ = a.code;
  wcmbjel_ = a.unit;
  // The VAT mark's first character, a blank for none.
  if (!a.vat.empty() && static_cast<unsigned char>(a.vat[0]) < 0x80) wafajel.assign(1, a.vat[0]);
  else wafajel = platform::LEFT(a.vat + " ", 1);
  const Vat& v = vat(wafajel);
  wafa = v.percent;
  wafasor = v.order;
  if (row <= 0 || static_cast<std::size_t>(row) > rezso.size()) return out;
  if (!isCode(code, "0001") && !isCode(code, "0002") && !isCode(code, "0011")) return out;
  const BreakdownRow& r = rezso[static_cast<std::size_t>(row - 1)];
  if (r.resettle) return out.append("- korrekció (").append(r.invoice).append(")");
  const bool roro = editionCode(valtozat) == "RORO "sv;
  // A discount item goes with the meal item before it: beside a second meal item (another
  // menu, another month) a bare one would read as the other's.
  if (isCode(code, "0001") || (!roro && rezso.size() > 1)) {
    // Two menus of one month (lunch and a snack) would make two items of the same text.
    const bool anotherMenu = std::any_of(rezso.begin(), rezso.end(), [&](const BreakdownRow& o) {
      return !o.resettle && o.month == r.month && o.menu != r.menu;
    });
    const bool named = editionCode(valtozat) == "QUELM"sv || anotherMenu;
    static const std::string unnamed;
    const std::string monthName = shell::HONAPNEV(r.month % 100);
    if (!isCode(code, "0001")) discountItemSuffixInto(out, monthName, named ? menuName(r.menu) : unnamed, named);
    else mealItemSuffixInto(out, monthName, named ? menuName(r.menu) : unnamed, wnev, named);
    return out;
  }
  if (!roro) return out;
  // The latest fee-type (0002) or committee (0011) change in force in the row's month.
  const bool feeType = code == "0002";
  const std::string kind = feeType ? "ETKEZES" : "ETKEBIZ";
  std::string result, from = "a kezdetektől";
  db::DBSELECTAREA("ARCHIVT");
  const std::string key = wazon + kind;
  for (shell::seekKey(Value(key)); !db::DBEOF() && platform::LEFT(field<"KOD">() + field<"TIPUS">(), key.size()) == key;
       db::DBSKIP(1)) {
    const Value v = get<"ERV_TOL">();
    const Date d = v.isDate() ? v.date() : Date();
    if (d.year() * 100 + d.month() > r.month) break;
    if (feeType) result.assign(" ").append(feeTypeName(field<"TMOD">())).append(" ");
    from = dateEnding(platform::DTOC(d));
  }
  db::DBSELECTAREA("ARCHIVT");
  return out.assign(feeType ? result + from : " - " + from);
}

PLATFORM_CHARGE_CODE ChargeRun::Item& ChargeRun::nextItem(const std::string& article, double vatOrder, const std::string& vat,
                                     const std::string& unit, double quantity, double net, Cents gross) {
  if (itemCount_ == items_.size()) items_.emplace_back();
  Item& i = items_[itemCount_++];
  i.article = article;
  i.vatOrder = vatOrder;
  i.vat = vat;
  i.unit = unit;
  i.quantity = quantity;
  i.net = net;
  i.gross = gross;
  i.row = wtetsor;
  return i;
}

PLATFORM_CHARGE_CODE void ChargeRun::SZ_TETEL_IR(std::string_view suffix, double quantity, double net, Cents gross, std::string_view more) {
  if (leftOut()) return;
  ++wtetsor;
  nextItem(wcikksz_, wafasor, wafajel, wcmbjel_, quantity, net, gross).name.assign(wciknev).append(suffix).append(more);
}

void ChargeRun::writeItem(const std::string& article, std::string name, double vatOrder, const std::string& vat,
                          const std::string& unit, double quantity, double net, Cents gross) {
  nextItem(article, vatOrder, vat, unit, quantity, net, gross).name = std::move(name);
}

PLATFORM_CHARGE_CODE void ChargeRun::writeItems() {
  if (itemCount_ == 0) return;
  db::DBSELECTAREA("SZLATET");
  // One try at the whole table: held, the invoice's items are appended with one header
  // update and their index changes gathered. The run waits for no other lock meanwhile.
  const bool held = db::FLOCK();
  // Held, the appended items stay in this process until the unlock (an invoice's items
  // are far fewer than the table's append buffer holds): their journal lines go out
  // together just before it.
  const bool gather = held && itemCount_ < 1000;
  db::WorkArea& t = *selected();
  // What every item of the invoice carries alike, coded once for all of them.
  const CodedNumber<"TSORSZ"> number(t, wsorsz);
  const CodedNumber<"TSZLASZ"> invoice(t, wsorsz);
  const Coded<"TEPER"> year(t, ctargyev);
  const CodedNumber<"TJEL"> state(t, 1);
  // The item's fields but the last lie side by side as the program makes the table: they
  // are made in one stretch and written at once, the invoice's own among them made once.
  Stretch<"TEPER", "TSORSZ", "TSZLASZ", "TETSORSZ", "TCIKKSZ", "TNEV1", "TAFA", "TMENNY", "TME", "TELAD", "BELAD",
          "TJEL">
      stretch(t);
  const bool stretched = stretch.usable() && stretch.set(0, year.bytes()) && stretch.set(1, number.bytes()) &&
                         stretch.set(2, invoice.bytes()) && stretch.set(11, state.bytes());
  for (std::size_t n = 0; n < itemCount_; ++n) {
    const Item& i = items_[n];
    jAdding(!gather);
    kerno::ADD_REC();
    if (!gather) jAppended();
    if (stretched && stretch.number<"TETSORSZ">(3, t, i.row) && stretch.text<"TCIKKSZ">(4, t, i.article) &&
        stretch.text<"TNEV1">(5, t, i.name) && stretch.text<"TAFA">(6, t, i.vat) &&
        stretch.number<"TMENNY">(7, t, i.quantity) && stretch.text<"TME">(8, t, i.unit) &&
        stretch.number<"TELAD">(9, t, i.net) && stretch.number<"BELAD">(10, t, money(i.gross))) {
      stretch.put(t);
      putNumber<"TAFASOR">(t, i.vatOrder);
    } else {
      number.put(t);
      invoice.put(t);
      putNumber<"TETSORSZ">(t, i.row);
      year.put(t);
      putText<"TCIKKSZ">(t, i.article);
      putText<"TNEV1">(t, i.name);
      putNumber<"TAFASOR">(t, i.vatOrder);
      putText<"TAFA">(t, i.vat);
      putText<"TME">(t, i.unit);
      putNumber<"TMENNY">(t, i.quantity);
      state.put(t);
      putNumber<"TELAD">(t, i.net);
      putNumber<"BELAD">(t, money(i.gross));
    }
    if (gather) {
      t.flush();
      jAppended(true);
    } else {
      store();
    }
    if (!held) db::DBUNLOCK();
  }
  if (held) {
    jFlush();
    db::DBUNLOCK();
  }
  itemCount_ = 0;
}

// A discount, voucher or cheque item: quantity 0 and the net rounded to forints.
void ChargeRun::discountItem(const std::string& code, Cents gross, int row, const std::string& suffix) {
  const std::string& own = CIKK_AFA(code, row);
  SZ_TETEL_IR(own, 0, platform::ROUND(money(gross) / (1 + wafa / 100), 0), gross, suffix);
}

namespace {

// The net unit price of a gross amount over a quantity, at two decimals (0 for no quantity).
double unitNet(Cents gross, double quantity, double vat) {
  return quantity == 0 ? 0 : platform::ROUND(money(gross) / quantity / (1 + vat / 100), 2);
}

}  // namespace

PLATFORM_CHARGE_CODE void ChargeRun::assembleInvoice() {
  itemCount_ = 0;
  wtetsor = 0;
  wbrutto = 0;
  egyebtmb.clear();
  wciknev.clear();
  wafajel.clear();
  wafa = wafasor = 0;
  atorzs_.select("ATORZS");
  const bool transport = get<"SKISZALL">().logicalOr(false);
  const bool care = get<"GONDOZAS">().logicalOr(false);
  const bool fourEditions = oneOf(valtozat, {"BELLO", "OSTRA", "RORO ", "QUELM"});

  wfdat = wszdat = wtdat = wudat = platform::DATE();
  const std::string datesKey = platform::DTOS(wszdat) + wfm;
  if (const auto known = invoiceDates_.find(datesKey); known != invoiceDates_.end()) {
    std::tie(wtdat, wfdat) = known->second;
  } else {
    SZAMLA_DAT(wszdat, wtdat, wfdat, wfm, false);
    invoiceDates_.emplace(datesKey, std::make_pair(wtdat, wfdat));
  }
  if (fourEditions) wtdat = veg;

  // The header is written last, with its items' count and totals, after its items.
  const bool writes = vege_plusz && !leftOut();
  std::string efm = wfm;
  const auto slot = static_cast<std::size_t>(classSlot(wfkod));
  if (blank(xpkul)) {
    ++ahfo[slot];
    return;
  }
  qqadag = 0;
  for (const auto& r : tmb) qqadag = std::max(qqadag, static_cast<int>(r.count));

  if (vege_plusz) {
    for (std::size_t i = 0; i < tmb.size(); ++i)
      for (const auto* t : {&tmb, &ptmb, &ltmb}) wbrutto += (*t)[i].amount;
    ++afo[slot];
    mealItems();
  }

  // Meal voucher of the month of the period's start.
  db::DBSELECTAREA("UTALVANY");
  bool voucher = false;
  if (voucherHeld_ >= 0 && batchHeld_) {
    // The estimate's seek found it or left the table where this one would (see voucherHeld_).
    voucher = voucherHeld_ > 0;
    if (voucher) db::DBGOTO(voucherHeld_);
  } else {
    voucher = shell::seekKey(Value(wazon + platform::STR(kezd.year(), 4) + platform::STRZERO(kezd.month(), 2)));
  }
  if (voucher && blank(field<"ZARVA">()) && num<"UTALVANY">() > 0) {
    const Cents wut = -amount<"UTALVANY">();
    egyebtmb.push_back({" ", "  Étkezési utalvány", 1, wut, Date()});
  }
  if (!egyebtmb.empty() && vege_plusz) {
    const Cents wut = egyebtmb.back().amount;
    kerno::REC_LOCK();
    jBefore();
    put<"ZARVA">(Value("*"));
    put<"OKSZLA">(Value(mark()));
    jAfter();
    store();
    db::DBUNLOCK();
    discountItem("0004", wut);
    wbrutto += wut;
  }

  if (qeb_alap > 0) egyebtmb.push_back({" ", "  Ebédszállítás ára", qeb_db, qeb_ft, Date()});
  if (qeb_alap > 0 && vege_plusz) {
    if (kedvkell) {
      const std::string& own = CIKK_AFA("0005");
      SZ_TETEL_IR(own, qeb_db, unitNet(qeb_alap, qeb_db, wafa), qeb_alap);
      wbrutto += qeb_alap;
      if (qeb_alap != qeb_ft) {
        if (qeb_aft == qeb_ft) {
          discountItem("0008", qeb_ft - qeb_alap, 0, ecima);
        } else if (qeb_aft == qeb_alap) {
          discountItem("0012", qeb_ft - qeb_alap, 0, ecimb);
        } else {
          discountItem("0008", qeb_aft - qeb_alap, 0, ecima);
          discountItem("0012", qeb_ft - qeb_aft, 0, ecimb);
        }
        wbrutto += qeb_ft - qeb_alap;
      }
    } else {
      const std::string& own = CIKK_AFA("0005");
      SZ_TETEL_IR(own, qeb_db, unitNet(qeb_ft, qeb_db, wafa), qeb_ft);
      wbrutto += qeb_ft;
    }
  }

  if (transport && f_skiszall > 0 && qqadag > 0)
    egyebtmb.push_back({" ", "  Szállítási költség", static_cast<double>(qqadag), f_skiszall * qqadag, Date()});
  if (transport && f_skiszall > 0 && vege_plusz) {
    const Cents qqmax = f_skiszall * qqadag;
    const std::string& own = CIKK_AFA("0009");
    SZ_TETEL_IR(own, qqadag, platform::ROUND(money(f_skiszall) / (1 + wafa / 100), 2), qqmax);
    wbrutto += qqmax;
  }

  if (care && vege_plusz) careItems();
  corrections();

  if (wfm == "3"sv && f_csekk > 0) {
    if (wbrutto == 0) {
      efm = "2";
    } else {
      egyebtmb.push_back({" ", "  Csekk költség", 1, f_csekk, Date()});
    }
    if (wbrutto != 0 && vege_plusz) {
      const std::string& own = CIKK_AFA("0003");
      SZ_TETEL_IR(own, 1, platform::ROUND(money(f_csekk) / (1 + wafa / 100), 0), f_csekk);
      wbrutto += f_csekk;
    }
  }

  if (writes) {
    if (platform::TRIM(f_ker) == "I") {
      const double total = money(wbrutto);
      const Cents kerekites = cents(platform::ROUND(platform::ROUND(2 * total, -1) / 2 - total, 0));
      wbrutto += kerekites;
      if (kerekites != 0) {
        const std::string& own = CIKK_AFA("0010");
        SZ_TETEL_IR(own, 0, money(kerekites), kerekites);
      }
    }
    writeItems();
    db::DBSELECTAREA("SZLAFEJ");
    // Held by a batch, the header reaches the file with the batch and gets its number for
    // good only then: its journal line carries its image, as the items' do.
    const bool gather = batchHeld_;
    jAdding(!gather);
    kerno::ADD_REC();
    if (!gather) jAppended();
    db::WorkArea& h = *selected();
    putNumber<"ESZLASZ">(h, wsorsz);
    putNumber<"ESORSZ">(h, wsorsz);
    putText<"EPART">(h, xpkul);
    putText<"EFM">(h, efm);
    putDate<"ETDAT">(h, wtdat);
    putDate<"ESZDAT">(h, wszdat);
    putDate<"EFIHAT">(h, wfkod == " "sv ? wszdat : wfdat);
    putDate<"EUTDAT">(h, wfkod == "C"sv ? Date() : wudat);
    putNumber<"EJEL">(h, 1);
    putNumber<"STJEL">(h, 1);
    putText<"ESZOVEG1">(h, xmegj1);
    putText<"ESZOVEG2">(h, xmegj2);
    putText<"EKAZON">(h, wazon);
    putText<"EPER">(h, ctargyev);
    putNumber<"ETETEL">(h, wtetsor);
    putNumber<"ESZOSSZ">(h, money(roundForint(wbrutto)));
    putNumber<"EBRUTTO">(h, money(wbrutto));
    if (gather) {
      fields::writeOut();
      jAppended(true);
    } else {
      store();
    }
    db::DBUNLOCK();
  }
  writeItems();
}

void ChargeRun::mealItems() {
  wtetsor = 0;
  if (kedvkell) {
    for (std::size_t n = 0; n < rezso.size(); ++n) {
      const BreakdownRow& r = rezso[n];
      const int row = static_cast<int>(n + 1);
      if (r.resettle) {
        if (r.savedKedv != 0 || r.todayKedv != 0) discountItem("0002", r.todayKedv - r.savedKedv, row);
        if (r.savedKedv2 != 0 || r.todayKedv2 != 0) discountItem("0011", r.todayKedv2 - r.savedKedv2, row);
        continue;
      }
      const Cents full = static_cast<Cents>(static_cast<double>(r.full) * r.count);
      const std::string& own = CIKK_AFA("0001", row);
      if (oneOf(valtozat, {"RORO ", "QUELM"}))
        SZ_TETEL_IR(own, r.count, unitNet(full, r.count, wafa), full);
      else
        SZ_TETEL_IR(own, 1, platform::ROUND(money(full) / (1 + wafa / 100), 0), full);
      if (full == r.charged) continue;
      if (r.feeTypeSum == r.charged) {
        discountItem("0002", r.feeTypeSum - full, row);
      } else if (r.feeTypeSum == full) {
        discountItem("0011", r.charged - full, row);
      } else {
        discountItem("0002", r.feeTypeSum - full, row);
        discountItem("0011", r.charged - r.feeTypeSum, row);
      }
    }
    return;
  }
  struct Plain {
    Cents gross;
    double count;
    Date day;
    char kind;
  };
  std::vector<Plain> sima;
  if (oneOf(valtozat, {"BELLO", "OSTRA", "RORO ", "QUELM"})) {
    auto sum = [](const std::vector<MenuRow>& rows, char kind, Date day) {
      Plain p{0, 0, day, kind};
      for (const auto& r : rows)
        if (r.amount != 0) {
          p.gross += r.amount;
          p.count += r.count;
          if (kind != 'N') p.day = r.last;
        }
      return p;
    };
    sima.push_back(sum(tmb, 'N', wtdat));
    if (const Plain l = sum(ltmb, 'L', Date()); l.gross != 0) sima.push_back(l);
    if (const Plain p = sum(ptmb, 'P', Date()); p.gross != 0) sima.push_back(p);
  } else {
    sima.push_back({wbrutto, 1, wtdat, 'N'});
  }
  if (szlaw && wbrutto == 0) return;
  const bool ostra = editionCode(valtozat) == "OSTRA";
  for (std::size_t i = 0; i < sima.size(); ++i) {
    const Plain& p = sima[i];
    std::string suffix = "- ";
    if (p.kind == 'N')
      suffix += shell::HONAPNEV(kezd.month());
    else
      suffix += platform::STRZERO(p.day.month(), 2) + " havi" +
                (p.kind == 'P' ? (ostra ? " hátralék" : " pót") : (ostra ? " túlfizetés" : " lemond"));
    if (i == 0) suffix += " (" + wnev + ")";
    const std::string& own = CIKK_AFA("0001");
    SZ_TETEL_IR(own, p.count, unitNet(p.gross, p.count, wafa), p.gross, suffix);
  }
}

void ChargeRun::careItems() {
  double qqora = 0;
  Cents qqalap = 0, qqsima = 0, qqbru = 0;
  db::DBSELECTAREA("RORO");
  for (shell::seekKey(Value(wazon)); !db::DBEOF() && field<"IG_KOD">() == wazon; db::DBSKIP(1)) {
    if (!blank(field<"ZARVA">()) || num<"HAVIORA">() == 0 || !(field<"OBKOD">() > "0")) continue;
    qqora += num<"HAVIORA">();
    qqalap += amount<"HALAP">();
    qqsima += amount<"HSIMA">();
    qqbru += amount<"HBIZOTT">();
    kerno::REC_LOCK();
    jBefore();
    put<"ZARVA">(Value("*"));
    put<"OKSZLA">(Value(mark()));
    jAfter();
    store();
    db::DBUNLOCK();
  }
  egyebtmb.push_back({"*", "  Szociális gondozás", qqora, qqbru, Date()});
  if (kedvkell) {
    const std::string& own = CIKK_AFA("0006");
    SZ_TETEL_IR(own, qqora, unitNet(qqalap, qqora, wafa), qqalap);
    wbrutto += qqalap;
    if (qqalap != qqbru) {
      if (qqsima == qqbru) {
        discountItem("0007", qqbru - qqalap);
      } else if (qqsima == qqalap) {
        discountItem("0013", qqbru - qqalap);
      } else {
        discountItem("0007", qqsima - qqalap);
        discountItem("0013", qqbru - qqsima);
      }
      wbrutto += qqbru - qqalap;
    }
  } else {
    const std::string& own = CIKK_AFA("0006");
    SZ_TETEL_IR(own, qqora, unitNet(qqbru, qqora, wafa), qqbru);
    wbrutto += qqbru;
  }
}

void ChargeRun::corrections() {
  std::vector<long> done;
  korrek_.select("KORREK");
  // The estimate's seek left the table where this one would (see noCorrectionsHeld_).
  if (noCorrectionsHeld_ && batchHeld_) return;
  for (shell::seekKey(Value(wazon)); !db::DBEOF() && field<"AZON">() == wazon; db::DBSKIP(1)) {
    done.push_back(db::RECNO());
    const Cents ft = amount<"FT">();
    if (ft != 0) egyebtmb.push_back({" ", "  " + field<"CIKKN">(), 1, ft, Date()});
    if (ft == 0 || !vege_plusz) continue;
    wbrutto += ft;
    if (leftOut()) continue;
    const std::string article = field<"CIKK">();
    const std::string name = field<"CIKKN">();
    const std::string vat = field<"AFA">();
    const std::string unit = platform::ALLTRIM(this->article(article).unit);
    const Vat& rate = this->vat(vat);
    ++wtetsor;
    writeItem(article, name, rate.order, vat, unit, 0, platform::ROUND(money(ft) / (1 + rate.percent / 100), 2), ft);
    korrek_.select("KORREK");
  }
  // A correction goes with the invoice that settled it; those of persons not invoiced
  // now wait for a later run.
  if (!vege_plusz) return;
  korrek_.select("KORREK");
  for (long rec : done) {
    db::DBGOTO(rec);
    kerno::REC_LOCK();
    jBefore();
    jAfter(true);
    jFlush();
    db::DBDELETE();
    store();
    db::DBUNLOCK();
  }
}

}  // namespace dorvanw::charging
