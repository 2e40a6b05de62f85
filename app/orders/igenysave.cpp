#include "app/orders/igenysave.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "app/charging/tablehold.h"
#include "app/common/calendar.h"
#include "app/common/menuhint.h"
#include "app/common/prices.h"
#include "app/journal/journalunit.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/dataform/recordstamp.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"
#include "proclib/table/reclock.h"

namespace dorvanw::orders {

namespace db = platform::db;
using platform::Date;
using platform::Value;

namespace {

constexpr int kSlots = 5;
const std::string kBlankMenu(4, ' ');

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double number(const char* field) { return db::fieldGetByName(field).numOr(0); }
void put(const char* field, const Value& v) { db::fieldPutByName(field, v); }
bool blank(const std::string& code) { return code.find_first_not_of(' ') == std::string::npos; }
std::string slotField(const char* prefix, int slot) { return prefix + std::to_string(slot); }

// What one day's save works with.
struct Day {
  Date date;
  std::string key;   // person + date text
  bool finalised;    // on or before the person's last finalised day
  std::string zarva; // "*" on a finalised day
  std::string tmod;  // fee type of the day
  bool* invoicedChange;  // set when a line of an invoiced day changes
  journal::JournalUnit* unit;  // the save's: every record write is one of its writes
};


// The current record of the selected area, locked, is about to change (or be deleted).
void changing(journal::JournalUnit& unit) {
  kerno::REC_LOCK();
  unit.before();
}

// Writes the changed current record of the selected area after the lines that cover it.
void changed(journal::JournalUnit& unit) {
  unit.after();
  storedUnsynced(unit);
}

// Deletes the current record of the selected area (changing() taken), as a write of the unit.
void deleted(journal::JournalUnit& unit) {
  unit.after(true);
  // A deletion is written at once, unless the table keeps it back under its file lock.
  if (!db::Workspace::current().currentArea().fileLockKept()) unit.flush();
  db::DBDELETE();
  storedUnsynced(unit);
}

// Whether the current billing line counts as finalised: on a finalised day, or stored so
// (a person whose first line was reopened has no boundary, yet later lines stay billed).
bool finalisedLine(const Day& d) { return d.finalised || text("ZARVA") == "*"; }

// The copy of a cancelled invoiced line; an existing copy of the key stays as it is.
void changeCopy(journal::JournalUnit& unit, const std::string& key) {
  static const char* const kFields[] = {"DATUM", "IG_KOD", "MENU_K", "TMOD", "TADAG",
                                        "STADAG", "UTALT", "ZARVA", "OKSZLA", "VIFI"};
  std::map<std::string, Value> line;
  for (const char* f : kFields) line[f] = db::fieldGetByName(f);
  shell::MYSELECT("storno");
  if (!shell::seekKey(Value(key))) {
    unit.appendRecord();
    for (const auto& [f, v] : line) db::fieldPutByName(f, v);
    storedUnsynced(unit);
    db::DBRUNLOCK(db::RECNO());
  }
  db::DBSELECTAREA("INKA");
}

void dropChangeCopy(journal::JournalUnit& unit, const std::string& key) {
  shell::MYSELECT("storno");
  if (shell::seekKey(Value(key))) {
    changing(unit);
    deleted(unit);
    db::DBRUNLOCK(db::RECNO());
  }
  db::DBSELECTAREA("INKA");
}

// Cancels the current invoiced line (changing() taken): fee 0, mark "L", its copy in storno.
void cancelInvoiced(const Day& d, const std::string& key) {
  *d.invoicedChange = true;
  put("TADAG", Value(0));
  put("UTALT", Value("L"));
  put("ZARVA", Value("*"));
  changed(*d.unit);
  changeCopy(*d.unit, key);
}

// A menu that is now ordered on the day and was not before (or lost its line).
void addMenu(const Day& d, const std::string& code, double fee) {
  const std::string key = d.key + code;
  if (shell::seekKey(Value(key))) {
    changing(*d.unit);
    const bool finalised = finalisedLine(d);
    put("TMOD", Value(d.tmod));
    put("TADAG", Value(fee));
    put("ZARVA", Value(finalised ? "*" : " "));
    if (finalised) {
      *d.invoicedChange = true;
      const std::string before = text("UTALT");
      const bool sameFee = fee == number("STADAG");
      put("UTALT", Value(before == "L" ? (sameFee ? " " : "M") : "P"));
      changed(*d.unit);
      dropChangeCopy(*d.unit, key);
    } else {
      put("UTALT", Value(" "));
      changed(*d.unit);
    }
    return;
  }
  d.unit->appendRecord();
  put("DATUM", Value(d.date));
  put("IG_KOD", Value(key.substr(0, 5)));
  put("TMOD", Value(d.tmod));
  put("MENU_K", Value(code));
  put("TADAG", Value(fee));
  put("UTALT", Value(d.finalised ? "P" : " "));
  put("ZARVA", Value(d.zarva));
  storedUnsynced(*d.unit);
  if (d.finalised) *d.invoicedChange = true;
}

// A menu ordered before and still: only a changed fee is written.
void keepMenu(const Day& d, const std::string& code, double fee) {
  if (!shell::seekKey(Value(d.key + code))) {
    addMenu(d, code, fee);
    return;
  }
  if (number("TADAG") == fee) return;
  changing(*d.unit);
  const bool finalised = finalisedLine(d);
  if (finalised) *d.invoicedChange = true;
  put("TADAG", Value(fee));
  put("UTALT", Value(finalised ? "V" : " "));
  put("ZARVA", Value(finalised ? "*" : " "));
  changed(*d.unit);
}

// A menu taken off the day: an invoiced one is cancelled, anything else goes.
void removeMenu(const Day& d, const std::string& code) {
  const std::string key = d.key + code;
  if (!shell::seekKey(Value(key))) return;
  changing(*d.unit);
  if (finalisedLine(d) && text("UTALT") != "P") cancelInvoiced(d, key);
  else
    deleted(*d.unit);
}

// The day had a row and has no menu left: the row goes, its lines are cancelled or deleted.
void clearDay(const Day& d, const std::vector<std::string>& oldMenus) {
  changing(*d.unit);
  deleted(*d.unit);
  db::DBRUNLOCK(db::RECNO());
  db::DBSELECTAREA("INKA");
  for (const std::string& code : oldMenus) {
    if (blank(code)) continue;
    const std::string key = d.key + code;
    if (!shell::seekKey(Value(key))) continue;
    changing(*d.unit);
    if (text("ZARVA") == "*" && text("UTALT") != "P") {
      put("TMOD", Value(d.tmod));
      cancelInvoiced(d, key);
    } else {
      deleted(*d.unit);
    }
    db::DBRUNLOCK(db::RECNO());
  }
  db::DBSELECTAREA("IGTORZS");
}

// Writes the menus and fees of the slots into the current day row.
void putSlots(const std::vector<std::string>& menus, const std::vector<double>& fees) {
  for (int s = 1; s <= kSlots; ++s) {
    put(slotField("MENU", s).c_str(), Value(menus[size_t(s - 1)]));
    put(slotField("TFT", s).c_str(), Value(fees[size_t(s - 1)]));
  }
}

}  // namespace

std::string feeTypeOn(const OrderTask& t, Date day) {
  for (auto it = t.termod.rbegin(); it != t.termod.rend(); ++it)
    if (it->from.isEmpty() || it->from <= day) return it->tmod;
  return t.tkod;
}

void putDaySlots(const std::array<std::string, 5>& menus, const std::array<double, 5>& fees) {
  for (int s = 1; s <= kSlots; ++s) {
    put(slotField("MENU", s).c_str(), Value(menus[size_t(s - 1)]));
    put(slotField("TFT", s).c_str(), Value(fees[size_t(s - 1)]));
  }
}

std::array<std::string, 5> menuSlots(const std::string& code, const std::string& letters) {
  std::array<std::string, 5> slots;
  slots.fill(kBlankMenu);
  for (char c : letters) {
    const char* at = c == ' ' || c == '\0' ? nullptr : std::strchr(kSlotLetters, c);
    if (at) slots[size_t(at - kSlotLetters)] = code;
  }
  return slots;
}

namespace {
void writeOrderDays(const OrderTask& t, journal::JournalUnit& unit, bool& invoicedChange);
}  // namespace

std::string monthKey(Date day) { return platform::STRZERO(day.year(), 4) + platform::STRZERO(day.month(), 2); }

void storedUnsynced(journal::JournalUnit& unit) {
  auto& area = db::Workspace::current().currentArea();
  if (!area.shared() || area.fileLockKept()) return unit.store();
  unit.flush();
  area.commit(false);
}

bool saveOrderDays(const OrderTask& t, const std::string& eventKind, const std::string& eventText,
                   const std::function<void(journal::JournalUnit&)>& more) {
  bool invoicedChange = false;
  // The whole calendar is one unit of the journal: a save broken off anywhere (a failed
  // write, a kill) is undone whole by the next billing task or start, never left half
  // written. Its lines are gathered and go out before each record write they cover; the
  // tables reach the disk together before the unit's end.
  journal::JournalUnit unit;
  unit.begin("igeny", journal::unitFor(journal::personFor(t.mszsz)));
  unit.gather();
  unit.keepImages();
  try {
    writeOrderDays(t, unit, invoicedChange);
    if (more) more(unit);
    if (!eventText.empty()) unit.event(eventKind, eventText);
    static const char* const kWritten[] = {"IGTORZS", "INKA", "STORNO", "UTALVANY"};
    charging::syncTables(kWritten);
  } catch (...) {
    unit.abandon();
    throw;
  }
  unit.done();
  unit.close();
  return invoicedChange;
}

namespace {

void writeOrderDays(const OrderTask& t, journal::JournalUnit& unit, bool& invoicedChange) {
  db::DBSELECTAREA("IGENYLO");
  const std::string site = shell::seekKey(Value(t.mikod)) ? text("TELEP") : std::string(2, ' ');
  std::set<std::string> shown;
  for (const auto& m : t.tmenuk) shown.insert(m.code);

  db::DBSELECTAREA("IGTORZS");
  for (size_t j = 0; j < t.period.tnapok.size(); ++j) {
    // A day the grid does not offer (a holiday marked since it was ordered, perhaps after
    // it was charged) is not the user's change: left as stored, alike for every person,
    // rather than cancelled for whoever saves a form next. The form tells of such orders.
    if (t.period.tnapok[j].mark != ".") continue;
    Day d;
    d.date = t.period.tnapok[j].date;
    d.key = t.mszsz + platform::DTOC(d.date);
    d.finalised = d.date <= t.hatar[1];
    d.zarva = d.finalised ? "*" : " ";
    d.tmod = feeTypeOn(t, d.date);
    d.invoicedChange = &invoicedChange;
    d.unit = &unit;

    const bool hasRow = shell::seekKey(Value(d.key));
    std::vector<std::string> oldMenus(kSlots, kBlankMenu);
    if (hasRow)
      for (int s = 1; s <= kSlots; ++s) oldMenus[size_t(s - 1)] = text(slotField("MENU", s).c_str());

    // Menus the grid does not show keep their slots; the grid's menus fill theirs over them.
    std::vector<std::string> menus(kSlots, kBlankMenu);
    for (int s = 0; s < kSlots; ++s)
      if (!blank(oldMenus[size_t(s)]) && !shown.count(oldMenus[size_t(s)])) menus[size_t(s)] = oldMenus[size_t(s)];
    for (size_t i = 0; i < t.tmenuk.size(); ++i) {
      if (t.tadat[i][j] != kOrdered) continue;
      const auto filled = menuSlots(t.tmenuk[i].code, t.tmenuk[i].rev);
      for (int s = 0; s < kSlots; ++s)
        if (!blank(filled[size_t(s)])) menus[size_t(s)] = filled[size_t(s)];
    }
    const bool anyMenu = std::any_of(menus.begin(), menus.end(), [](const std::string& m) { return !blank(m); });

    if (!anyMenu) {
      if (hasRow) clearDay(d, oldMenus);
      continue;
    }
    std::vector<double> fees(kSlots, 0);
    for (int s = 0; s < kSlots; ++s)
      if (!blank(menus[size_t(s)])) fees[size_t(s)] = AR_KERESO(menus[size_t(s)], d.tmod, d.date, t.mszsz);

    if (hasRow) {
      changing(unit);
    } else {
      unit.appendRecord();
      put("KOD", Value(t.mszsz));
      put("DAT", Value(d.date));
      put("TMOD", Value(d.tmod));
    }
    put("IKOD", Value(t.mikod));
    put("TPH", Value(site));
    putSlots(menus, fees);
    if (hasRow) unit.after();
    storedUnsynced(unit);

    // Each menu once, with its fee; then what happens to it compared with the old row.
    std::vector<std::pair<std::string, double>> now;
    for (int s = 0; s < kSlots; ++s) {
      const std::string& m = menus[size_t(s)];
      if (blank(m) || std::any_of(now.begin(), now.end(), [&](const auto& p) { return p.first == m; })) continue;
      now.emplace_back(m, fees[size_t(s)]);
    }
    auto had = [&](const std::string& m) { return std::find(oldMenus.begin(), oldMenus.end(), m) != oldMenus.end(); };
    db::DBSELECTAREA("INKA");
    for (const auto& [code, fee] : now) had(code) ? keepMenu(d, code, fee) : addMenu(d, code, fee);
    std::set<std::string> removed;
    for (const std::string& m : oldMenus) {
      if (blank(m) || removed.count(m)) continue;
      if (std::none_of(now.begin(), now.end(), [&](const auto& p) { return p.first == m; })) {
        removed.insert(m);
        removeMenu(d, m);
      }
    }
    db::DBRUNLOCK();
    db::DBSELECTAREA("IGTORZS");
    db::DBRUNLOCK();
  }
}

}  // namespace

std::string lockPersonForSave(const OrderTask& t) {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("ATORZS");
  // A record lock reads the person anew from the file.
  kerno::REC_LOCK();
  std::string refusal;
  if (db::DELETED()) {
    refusal = vexa2::kvRecordStamp::DeletedText();
  } else if (text("TOROLT") == "*") {
    refusal = personInvalidatedText();
  } else {
    shell::MYSELECT("inka");
    if (HATARIDO(t.mszsz)[1] != t.hatar[1]) refusal = boundaryMovedText();
  }
  if (!refusal.empty()) releasePerson();
  return refusal;
}

void releasePerson() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("ATORZS");
  db::DBRUNLOCK(db::RECNO());
}

std::string boundaryMovedText() {
  return "A személy elszámolt napjai közben megváltoztak egy másik munkahelyen (terhelés véglegesítése vagy "
         "sztornó), ezért a változtatást nem mentettem!\r\rKérem nyissa meg újra a személy igényeit, és ismételje "
         "meg a változtatást!";
}

std::string personInvalidatedText() {
  return "A személyt közben érvénytelenítette egy másik munkahely, a változtatást nem mentettem!";
}

std::string invoicedChangeText() {
  return std::string("A már elszámolt napok változása rögzítve.\r\rAz elmúlt napok lemondását az ") +
         kMenuCorrectingInvoice + " menüpont fizeti vissza; amit addig nem, azt a következő " + kMenuCharging +
         " számolja el.";
}

double periodFees(const OrderTask& t) {
  db::DBSELECTAREA("INKA");
  double sum = 0;
  for (const auto& day : t.period.tnapok) {
    const std::string key = t.mszsz + platform::DTOC(day.date);
    for (shell::seekKey(Value(key)); !db::DBEOF() && text("IG_KOD") + platform::DTOC(db::fieldGetByName("DATUM").date()) == key;
         db::DBSKIP())
      sum += number("TADAG");
  }
  return sum;
}

void writeVoucher(const OrderTask& t, double amount, journal::JournalUnit& unit) {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("UTALVANY");
  const std::string month = monthKey(t.period.kezd);
  const bool has = shell::seekKey(Value(t.mszsz + month));
  if (!has && amount <= 0) return;
  if (has) {
    changing(unit);
  } else {
    unit.appendRecord();
    put("AZON", Value(t.mszsz));
    put("EVHO", Value(month));
  }
  put("UTALVANY", Value(amount));
  if (has) unit.after();
  storedUnsynced(unit);
  db::DBRUNLOCK(db::RECNO());
}

void saveVoucher(const OrderTask& t, double amount) {
  journal::JournalUnit unit;
  unit.begin("igeny", journal::unitFor(journal::personFor(t.mszsz)));
  writeVoucher(t, amount, unit);
  unit.done();
}

std::string voucherTooHighText(double fees) {
  return "Az utalvánnyal fizetendő nem lehet több mint az étkezésért fizetendő (" + platform::STR(fees, 6) + ")";
}

}  // namespace dorvanw::orders
