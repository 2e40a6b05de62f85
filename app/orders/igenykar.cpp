/*
 * Runs the order calendar task: a period is chosen once, then loadPerson prepares each chosen
 * person and a modal IGENYKARB form edits the result. One OrderTask carries everything between
 * these steps; it is reused for all persons, so loadPerson resets the personal parts and restores
 * the days from alapnap. Loading also leaves the person, group and fee-type tables on the records
 * whose names the form reads. The small helpers work out the first day a person may order and word
 * the messages about days left out.
 */
#include "app/orders/igenykar.h"

#include "app/charging/runjournal.h"

#include "app/common/calendar.h"
#include "app/common/codelookup.h"
#include "app/common/counters.h"
#include "app/journal/undo.h"
#include "app/orders/csoport.h"
#include "app/orders/igenykarb.h"
#include "app/orders/igenylis.h"
#include "app/orders/igtakarit.h"
#include "app/persons/ember_val.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"

namespace dorvanw::orders {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

namespace {

// At most this many menus are loaded for a group, which also bounds the height of the form's grid.
constexpr std::size_t kMaxMenus = 12;
const std::string kWarning = "Figyelmeztetés!";

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

}  // namespace

// Collects the person's ETKEZES rows as pairs of fee type and valid-from date, in the order the
// table delivers them. The archivt area stays selected afterwards.
std::vector<FeeTypeFrom> feeTypeHistory(const std::string& person, const std::string& tkod) {
  std::vector<FeeTypeFrom> out;
  shell::MYSELECT("archivt", false, std::nullopt, true);
  // The seek finds the person's first row and the loop ends at the first row with another KOD, so
  // it needs the table ordered by person.
  for (shell::seekKey(Value(person)); !db::DBEOF() && text("KOD") == person; db::DBSKIP())
    if (platform::TRIM(text("TIPUS")) == "ETKEZES") out.push_back({text("TMOD"), db::fieldGetByName("ERV_TOL").date()});
  // Without any history the current fee type stands with an empty date, which firstOrderDay passes
  // on as no lower limit. The result is therefore never empty.
  if (out.empty()) out.push_back({tkod, platform::Date()});
  return out;
}

platform::Date firstOrderDay(const std::vector<FeeTypeFrom>& termod) {
  // The history is in valid-from order: an empty date of its first row stands for ever.
  return termod.empty() ? platform::Date() : termod.front().from;
}

// Turns the days before first into non-ordering days and returns those that could have been
// ordered otherwise. With first on the 10th and days 8 open, 9 already N and 10 open, days 8 and 9
// end as N but only the 8th is returned.
std::vector<platform::Date> leaveOutBeforeStart(std::vector<PeriodDay>& days, platform::Date first) {
  std::vector<platform::Date> left;
  if (first.isEmpty()) return left;
  for (PeriodDay& d : days) {
    // Stopping here requires the days in ascending order.
    if (d.date >= first) break;
    if (d.mark != "N") left.push_back(d.date);
    d.mark = "N";
  }
  return left;
}

// Groups ascending dates under their month: 30 and 31 March and 1 April 2024 give "2024.03.: 30
// 31, 2024.04.: 01".
std::string daysByMonth(const std::vector<platform::Date>& days) {
  std::string out;
  int month = -1;
  for (const platform::Date d : days) {
    // The year is part of the key, 202403 for March 2024, so the same month of two years gets two
    // headings.
    const int m = d.year() * 100 + d.month();
    if (m != month) {
      if (month >= 0) out += ", ";
      out += platform::STRZERO(d.year(), 4) + "." + platform::STRZERO(d.month(), 2) + ".:";
      month = m;
    }
    out += " " + platform::STRZERO(d.day(), 2);
  }
  return out;
}

std::string beforeStartText(platform::Date first, const std::vector<platform::Date>& left) {
  return "A térítési mód első érvényes napja " + platform::DTOC(first) + ", előtte nem rendelhető: " +
         daysByMonth(left) + " (" + std::to_string(left.size()) + " nap)";
}

bool menusHaveLetters(bool fromTop) {
  db::DBSELECTAREA("MENU");
  if (fromTop) db::DBGOTOP();
  for (; !db::DBEOF(); db::DBSKIP()) {
    if (platform::TRIM(text("REV")).empty() || REV_HIBA()) {
      kerno::HIBAUZ(" Hibás vagy nincs megadva a menühöz az étkezés fajtája! \"" + text("NEV") + "\" \"" +
                    text("REV") + "\"");
      // The MENU table stays on the faulty record, and MENU stays the selected area on either
      // result.
      return false;
    }
  }
  return true;
}

// Works on the record atorzs stands on. The order matters: the days must have their final marks
// before the grid is built, and the menus must be known before it is sized.
LoadResult loadPerson(OrderTask& t) {
  db::DBSELECTAREA("ATORZS");
  if (text("TOROLT") == "*") {
    kerno::HIBAUZ(persons::markedInvalidText(text("NEV"), "a rendelései itt nem módosíthatók", {},
                                             "módosítsa itt a napjait",
                                             "ha a napjait mégis módosítani kell (a kilépése utáni napok lemondása)"));
    return LoadResult::Deleted;
  }
  t.mikod = text("IKOD");
  t.mszsz = text("KOD");
  t.tkod = text("TKOD");
  t.utal_zart = false;
  t.valtozas = false;
  t.tossz.clear();
  // The previous person's loading may have changed the marks, so the days start again from the
  // untouched copy.
  t.period.tnapok = t.alapnap;
  // For a group listed in f_fonap the days marked N become ordering days too. This comes before
  // leaveOutBeforeStart, which would otherwise have its N marks opened again.
  if (!t.f_fonap.empty() && t.f_fonap.find(t.mikod) != std::string::npos)
    for (auto& day : t.period.tnapok)
      if (day.mark == "N") day.mark = ".";

  t.termod = feeTypeHistory(t.mszsz, t.tkod);
  const platform::Date first = firstOrderDay(t.termod);
  const std::vector<platform::Date> beforeStart = leaveOutBeforeStart(t.period.tnapok, first);
  shell::MYSELECT("inka");
  t.hatar = HATARIDO(t.mszsz);

  if (!menusHaveLetters()) return LoadResult::EndTask;
  shell::MYSELECT("igmenu", false, std::nullopt, true);
  // From here on tmenuk has at least one entry, because a group without menus ends the task. The
  // form divides its grid by that number.
  if (!shell::seekKey(Value(t.mikod))) {
    kerno::HIBAUZ("Nincs megadva, hogy a csoport milyen menüket használhat!");
    return LoadResult::EndTask;
  }
  t.tmenuk.clear();
  for (; !db::DBEOF() && text("IKOD") == t.mikod; db::DBSKIP()) {
    const std::string code = text("MENUKOD");
    // Reached only when a further row exists: a group with exactly 12 menus gets no message, one
    // with 13 gets it and keeps the first 12.
    if (t.tmenuk.size() == kMaxMenus) {
      kerno::MYMSGBOX(std::string("A kiválasztott ember olyan csort tagja melyhez több mint 12 féle menü lett megadva.") +
                          "\r" + "Itt csak az első 12 menüt tudjuk fizikai okok miatt megjeleniteni!",
                      kWarning, Value(), std::string("10.Arial Bold"));
      break;
    }
    {
      // The loop's DBSKIP must act on igmenu, so the guard brings that area back after the look
      // into MENU.
      shell::SelectedAreaGuard back;
      db::DBSELECTAREA("MENU");
      // A code the menu table lacks stands as an empty menu, as its empty record reads.
      const bool found = shell::seekKey(Value(code));
      t.tmenuk.push_back({found ? text("MENUK") : std::string(4, ' '),
                          platform::LOWER(platform::TRIM(found ? text("NEV") : std::string())),
                          platform::UPPER(found ? text("REV") : std::string(5, ' '))});
    }
  }

  // These two seeks do not fill the task; they place terites and igenylo on the records from which
  // the form takes its fee-type and group captions.
  shell::MYSELECT("terites", false, std::nullopt, true);
  shell::seekKey(Value(t.tkod));
  db::DBSELECTAREA("IGENYLO");
  shell::seekKey(Value(t.mikod));

  shell::MYSELECT("igtorzs");
  const auto& days = t.period.tnapok;
  // The grid is one string per menu with one character per day. It starts as all non-ordering
  // days, so only days marked "." need to be filled in.
  t.tadat.assign(t.tmenuk.size(), std::string(days.size(), kNoOrderDay));
  std::string notOffered;  // orders standing on days that are no ordering days now
  std::vector<platform::Date> orderedBeforeStart;  // orders standing before the first order day
  for (size_t j = 0; j < days.size(); ++j) {
    if (days[j].mark != ".") {
      // A blocked day keeps its grey cell even if an order is stored for it; the date is merely
      // collected so that the clerk can be told.
      if (shell::seekKey(Value(t.mszsz + platform::DTOC(days[j].date)))) {
        if (days[j].date < first) orderedBeforeStart.push_back(days[j].date);
        else notOffered += (notOffered.empty() ? "" : ", ") + platform::DTOC(days[j].date);
      }
      continue;
    }
    const bool found = shell::seekKey(Value(t.mszsz + platform::DTOC(days[j].date)));
    // The commas keep a code from being found half at the end of one slot and half at the start of
    // the next.
    const std::string slots =
        found ? text("MENU1") + "," + text("MENU2") + "," + text("MENU3") + "," + text("MENU4") + "," + text("MENU5")
              : std::string();
    for (size_t i = 0; i < t.tmenuk.size(); ++i)
      t.tadat[i][j] = found && slots.find(t.tmenuk[i].code) != std::string::npos ? kOrdered : kNotOrdered;
  }

  if (!beforeStart.empty() || !orderedBeforeStart.empty())
    kerno::MYMSGBOX(beforeStartText(first, beforeStart) + "." +
                        (orderedBeforeStart.empty()
                             ? std::string()
                             : "\r\rRendelés áll ezeken a napokon: " + daysByMonth(orderedBeforeStart) +
                                   ". A rendelés ezen a lapon nem látszik, és a mentés nem változtat rajta."),
                    kWarning, Value(), std::string("14.Arial Bold"));
  if (!notOffered.empty())
    kerno::MYMSGBOX("A személynek rendelése áll olyan napon, amely a naptár szerint nem étkezési nap: " + notOffered +
                        ".\r\rA rendelés ezen a lapon nem látszik, és a mentés nem változtat rajta.",
                    kWarning, Value(), std::string("14.Arial Bold"));
  // A charging run marks its period closed before it charges the persons: while a run that
  // was broken off is unfinished, the closed days are not yet charged for everyone.
  const std::string broken =
      t.hatar[0] > t.period.kezd ? charging::unfinishedRunText(t.period.kezd, t.period.veg) : std::string();
  // The unfinished run is tested first, because its period would otherwise be reported as closed
  // by the branches below. For a period of 1 to 31 March, a limit of 1 April means all closed, 16
  // March partly closed and 1 March still open. Each closed case also locks the voucher through
  // utal_zart.
  if (!broken.empty()) {
    kerno::MYMSGBOX(broken, kWarning, Value(), std::string("14.Arial Bold"));
    t.utal_zart = true;
  } else if (t.hatar[0] > t.period.veg) {
    kerno::MYMSGBOX("A teljes időszak már véglegesítve.", kWarning, Value(), std::string("14.Arial Bold"));
    t.utal_zart = true;
  } else if (t.hatar[0] > t.period.kezd) {
    kerno::MYMSGBOX("Már véglegesitve " + platform::DTOC(t.hatar[1]) + "-ig", kWarning, Value(),
                    std::string("14.Arial Bold"));
    t.utal_zart = true;
  }
  return LoadResult::Ready;
}

void IGENYKAR() {
  OrderTask t;
  // This return comes before the release guard exists, so a refused start neither closes tables
  // nor redraws the menu.
  if (shell::MENUTILT()) return;
  // Runs on every later way out, including a cancelled period choice.
  shell::ScopeExit release([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  // A save of the calendar broken off elsewhere is undone before any calendar is read.
  journal::recoverBrokenUnits();
  // Runs until the person chooser first opens; it stops before the tables close.
  kerno::Progress progress;
  kerno::NYIT(Value(0), "bnap", std::nullopt, std::nullopt, true);
  if (!FOZOSNAP(2, t.period)) return;
  // Kept unchanged for the whole task as the pattern of days for each person.
  t.alapnap = t.period.tnapok;
  NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  NYIT_EXTRA(Value(0), "MENU", false, std::nullopt, true);
  kerno::NYIT(Value(0), "fixmem");
  // If the record is not there the list is empty, and loadPerson then opens no extra days for any
  // group.
  t.f_fonap = shell::seekKey(Value(" 53")) ? platform::TRIM(text("AERT")) : std::string();
  kerno::NYIT(Value(0), "utalvany");
  kerno::NYIT(Value(0), "atorzs");

  while (true) {
    // The chooser gets the last person's number in mszsz and may change it; 0 means it was left,
    // which ends the task.
    if (persons::EMBER_VAL(2, t.mszsz) == 0) break;
    kerno::Progress busy;
    const LoadResult loaded = loadPerson(t);
    // A deleted person leads back to the chooser, whereas a fault in the menus would hit the next
    // person as well and ends the loop.
    if (loaded == LoadResult::Deleted) continue;
    if (loaded == LoadResult::EndTask) break;
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<IGENYKARB>(t, gui::AppDesktop(), app);
    form->SetModal();
    form->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), form);
    // The progress display covers loading and building the form and has to be gone before the
    // modal dialog waits for the clerk.
    busy.stop();
    form->ShowModal();
    // A form that is still in created state after the modal loop is destroyed here, before the
    // next person gets a new one.
    if (form->Status() == 1) form->destroy();
  }
}

// Each wrapper takes no arguments and returns an empty Value, since the procedures themselves
// return nothing.
void registerOrderProcedures() {
  platform::registerFunction("IGENYKAR", 0, 0, 'U', false, [](const platform::Args&) {
    IGENYKAR();
    return Value();
  });
  platform::registerFunction("CSOPIGKAR", 0, 0, 'U', false, [](const platform::Args&) {
    CSOPIGKAR();
    return Value();
  });
  platform::registerFunction("CSOPIGUJ", 0, 0, 'U', false, [](const platform::Args&) {
    CSOPIGUJ();
    return Value();
  });
  platform::registerFunction("IGENY_LIS", 0, 0, 'U', false, [](const platform::Args&) {
    IGENY_LIS();
    return Value();
  });
  platform::registerFunction("IGTAKARIT", 0, 0, 'U', false, [](const platform::Args&) {
    IGTAKARIT();
    return Value();
  });
}

}  // namespace dorvanw::orders
