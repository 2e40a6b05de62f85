/*
 * Runs the storno task from the choice of a person to the print of the storno invoice. SZTORNO
 * opens the tables, narrows SZLAFEJ to one person and year and shows the STORNO form; melo tests
 * and asks, stornoWrites does the writing inside one journal unit, and printOwed follows. The
 * functions share the currently selected work area and its record position instead of passing
 * records around, so the order of DBSELECTAREA, DBGOTO and field access matters throughout. The
 * scopes matter as much: the invoice scope decides which row counts as the last, the item scope
 * which items get cancelled. The grid functions further down also take other grids and widths than
 * those of STORNO.
 */
#include "app/invoices/storno.h"

#include "app/bank/debitstate.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/common/counters.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/menuhint.h"
#include "app/groups/groupparts.h"
#include "app/invoices/invoicedoc.h"
#include "app/invoices/szlakep.h"
#include "app/invoices/tasks.h"
#include "app/persons/ember_val.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"
#include "proclib/table/rectrans.h"
#include "proclib/table/reclock.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::invoices {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

// Like num and put, this works on the area selected at the moment of the call, unless the name
// carries an alias such as "SZLAFEJ->EPER". Switching areas between two calls therefore changes
// which table they touch.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }
void put(const char* field, const Value& v) { db::fieldPutByName(field, v); }

// Deletes the current record of the selected area, going through the unit so that the deletion
// belongs to the same journal unit as the other writes.
void deleteRecord(journal::JournalUnit& unit) {
  unit.changeRecord([] { db::DBDELETE(); });
}

// Frees the current record of the selected area from its invoice. OKSZLA is filled with 15 blanks,
// so the tests that trim it or compare it with an invoice reference no longer match.
void reopen(journal::JournalUnit& unit) {
  unit.changeRecord([] {
    put("ZARVA", Value(" "));
    put("OKSZLA", Value(std::string(15, ' ')));
  });
}

// The voucher row the invoice closed, found through a temporary index of the scratch
// directory; reopened.
void reopenVoucher(journal::JournalUnit& unit, const std::string& ref) {
  // Record numbers start at 1, so 0 can stand for "no voucher names this invoice", in which case
  // nothing is written.
  long found = 0;
  const std::string index = platform::sys::scratchDirectory() + "workutalv.ntx";
  {
    shell::MYSELECT("utalvany", true);
    db::DBCREATEINDEX(index, "OKSZLA");
    if (db::DBSEEK(Value(ref))) found = db::RECNO();
    db::DBCLOSEAREA();
  }
  if (found == 0) return;
  // Written with the table's own indexes open, so that they follow the change.
  kerno::NYIT(Value(0), "utalvany", true);
  // A record number is the row's physical place in the table, so the one found through the
  // temporary index is still right after the table is opened again with other indexes.
  db::DBGOTO(found);
  reopen(unit);
  db::DBCLOSEAREA();
}

// Where the copies of issued invoices, a storno's among them, are printed.
constexpr const char* kMenuInvoiceCopy = "Igények és számlázás / Számla másolat";

// The storno invoice of the current invoice of szlafej, cancelled: "104/2026", found among
// the invoices in view or else read off the cancelled invoice's note; "" when neither names it.
// owed: the one found in view has its print owed.
std::string stornoOfCurrent(bool& owed) {
  const std::string ref = invoiceRef(num("ESZLASZ"), text("EPER"));
  const std::string note = platform::TRIM(text("ESZOVEG1"));
  const long here = db::RECNO();
  std::string found;
  owed = false;
  // Walks the rows of the scope in force. The skip still runs after a hit, so the cursor ends one
  // row past it; name and print mark are therefore read inside the loop, and the caller's row is
  // restored afterwards.
  for (db::DBGOTOP(); found.empty() && !db::DBEOF(); db::DBSKIP())
    if (num("EJEL") == status::Storno && text("ESZOVEG1").rfind(ref + "   ", 0) == 0) {
      found = bank::invoiceName();
      owed = num("STJEL") == printMark::Owed;
    }
  db::DBGOTO(here);
  const std::string by = "   számlával sztornozva";
  // The reverse note, on the cancelled invoice: "104/2026   számlával sztornozva" yields
  // "104/2026". The size must be strictly greater, so a note made of the suffix alone names
  // nothing.
  if (found.empty() && note.size() > by.size() && note.compare(note.size() - by.size(), by.size(), by) == 0)
    found = platform::ALLTRIM(note.substr(0, note.size() - by.size()));
  return found;
}

// Why a person has nothing to cancel: the form holds this year's invoices only, so that in
// January a December invoice is not among them; its mistakes are put right by a correcting
// invoice of the changed days.
std::string nothingToCancel(const std::string& wazon, const std::string& year, const std::string& name) {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  // The caller's scope covers one year and has just proved empty; without clearing it the earlier
  // years would stay out of sight.
  db::DBCLEARSCOPE();
  std::string last;
  // The order in force sorts by person code first, so seeking the code alone lands on the person's
  // first row and the loop ends where the code changes. Each row that passes the test overwrites
  // last, leaving the final one in key order; it stays empty if there is none.
  for (shell::seekKey(Value(wazon)); !db::DBEOF() && text("EKAZON") == wazon; db::DBSKIP())
    if (num("EJEL") != status::Prepared) last = platform::ALLTRIM(platform::STR(num("ESZLASZ"), 10)) + "/" + text("EPER");
  const std::string who = platform::ALLTRIM(name);
  if (last.empty())
    return "Nincs megfelelő tétel!\r\r" + who + " személynek még nincs számlája, nincs mit sztornózni.";
  return "Nincs megfelelő tétel!\r\rSztornózni csak a személy ebben az évben (" + year +
         ") kiállított utolsó számláját lehet. " + who + " utolsó számlája, a(z) " + last +
         ", egy korábbi évé.\r\rTeendő: a korábbi év számláját helyesbítő számla javítja: a hibás napokat az " +
         kMenuOrdersByPerson + " menüpontban módosítsa, majd " + kMenuCorrectingInvoice + " menüpont";
}

}  // namespace

// Two things vary independently: an empty storno number gives a sentence without one, and owed
// decides whether the user is told to wait for the offered print or to print a copy from the menu.
std::string stornoDoneText(const std::string& invoice, const std::string& storno, bool owed) {
  return "A(z) " + invoice + " számla sztornója már elkészült: " +
         (storno.empty() ? std::string("a sztornó számla") : "a(z) " + storno + " sztornó számla") +
         " a rendszerben van, a sztornót nem kell megismételni.\r\r" +
         (owed ? std::string("A sztornó számla még nem nyomtatódott ki: a program következő indításakor és a ") +
                     kMenuStorno + " menüpont indításakor felajánlja a nyomtatását."
               : std::string("Ha a sztornó számla nem nyomtatódott ki, a(z) ") + kMenuInvoiceCopy +
                     " menüpontban nyomtathatja ki.");
}

// The zero total must be tested first: with total 0 and paid 0 the next test would call the
// invoice settled. For a total of 12000, paid 12000 reads as settled, 5000 as partly paid, and 0
// as not paid yet.
std::string stornoRemark(double total, double paid) {
  if (total == 0) return "";
  if (total == paid) return " Ez a számla már ki van egyenlítve!";
  if (paid != 0) return " Erre a számlára volt befizetés!";
  return " NEM volt még befizetés!";
}

std::string stornoPaidMeanwhileText(double paid) {
  return "A számla befizetése közben megváltozott egy másik munkahelyen (befizetve most: " +
         platform::ALLTRIM(platform::STR(paid, 12)) + " Ft), a sztornót nem indítottam el!\r\rKérem nézze meg újra "
         "a számlát, és döntsön újra!";
}

// The writes between unit.begin and unit.done form one journal unit: invoice header, items,
// person's sums, then the records the invoice had closed. The item loops rely on SZLATET being
// scoped to the chosen invoice, as holdItemsOfCurrent leaves it.
double stornoWrites(const std::string& wazon, double wutolso, const std::string& ctargyev, int copies, int stated) {
  db::DBSELECTAREA("SZLAFEJ");
  journal::UnitFor stornoed = journal::personFor(wazon);
  stornoed.invoice = wutolso;
  stornoed.invoiceTotal = num("ESZOSSZ");
  journal::JournalUnit unit;
  unit.begin("sztorno", journal::unitFor(stornoed));
  const double wsorsz = unit.takeNumber();
  db::DBSELECTAREA("SZLAFEJ");
  // Read from the chosen invoice now, because after the append below the current record is the
  // storno, whose EPER is overwritten.
  const std::string weper = text("EPER");
  const std::string wefm = text("EFM");
  // The reference carries the cancelled invoice's own year, while the storno gets ctargyev. The
  // voucher, care, order and storno rows further down are recognised by this text in OKSZLA or
  // LEKEZELT.
  const std::string ref = invoiceRef(wutolso, weper);
  const platform::Date today = platform::DATE();

  // The chosen invoice (locked by the caller) is cancelled, and its copy becomes the storno.
  unit.before();
  put("EJEL", Value(status::Cancelled));
  put("ESZOVEG1", Value(invoiceRef(wsorsz, ctargyev) + "   számlával sztornozva"));
  unit.after();
  db::DBCOMMIT();
  // Taken after the cancellation, so the copy also holds the cancelled status and its note; both
  // are replaced on the new row below, as are the number, dates and amounts. Fields not named
  // there pass to the storno unchanged.
  const Value values = kerno::REC_GET();
  unit.appendRecord();
  kerno::REC_PUT(values);
  put("EPER", Value(ctargyev));
  put("ESORSZ", Value(wsorsz));
  put("ESZLASZ", Value(wsorsz));
  for (const char* f : {"ETDAT", "ESZDAT", "EFIHAT", "EUTDAT"}) put(f, Value(today));
  put("EFOSSZ", Value(0));
  // num reads the value just copied into the new row, so a total of 12000 becomes -12000. EFOSSZ
  // starts from 0, since payments of the cancelled invoice do not count as paid on the storno.
  put("ESZOSSZ", Value(-num("ESZOSSZ")));
  put("EBRUTTO", Value(-num("EBRUTTO")));
  put("EJEL", Value(status::Storno));
  put("EKAZON", Value(wazon));
  put("ESZOVEG1", Value(ref + "   számla sztornója"));
  put("EFELAD", Value(" "));
  put("EPAROS", Value(0));
  // Set together with the row itself, so if the print is broken off later the mark still says that
  // it is due.
  put("STJEL", Value(printMark::Owed));
  put("PLD_SZ", Value(copies));
  put("MAS_SZ", Value(stated));
  db::DBCOMMIT();
  db::DBUNLOCK();
  // Remembered because the area is left here and the function must end standing on the storno row.
  const long storno = db::RECNO();
  const double stornoTotal = num("ESZOSSZ");

  // The items: cancelled, and copied negated through a work table of the scratch directory.
  db::DBSELECTAREA("SZLATET");
  db::DBGOTOP();
  // The negated items go to a work table first. Appending moves the record pointer of its own
  // area, so adding rows to SZLATET while walking it would lose the place in the loop.
  const std::string work = platform::sys::scratchDirectory() + "work";
  db::DBCOPYSTRUCT(work);
  // Marks the originals. The copies made in the next pass therefore start with the cancelled mark
  // too, and get the storno mark in its place.
  for (; !db::DBEOF(); db::DBSKIP()) unit.changeRecord([] { put("TJEL", Value(item::Cancelled)); });
  db::DBSELECTAREA(0);
  db::DBUSEAREA(false, std::nullopt, work + ".dbf", "WORK", false);
  const int workArea = db::SELECT();
  db::DBSELECTAREA("SZLATET");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const Value row = kerno::REC_GET();
    db::DBSELECTAREA(workArea);
    db::DBAPPEND();
    kerno::REC_PUT(row);
    put("TSORSZ", Value(wsorsz));
    put("TSZLASZ", Value(wsorsz));
    put("TJEL", Value(item::Storno));
    // Price and gross change sign while the quantity TMENNY is kept: 2 pieces at 1500 become 2 at
    // -1500, gross -3000. Turning the quantity as well would make their product positive again.
    put("TELAD", Value(num("TELAD") * -1));
    put("BELAD", Value(num("BELAD") * -1));
    db::DBSELECTAREA("SZLATET");
  }
  // Second phase: the prepared rows are appended to SZLATET one by one, and the work area is
  // selected again at the end of each round so that the skip moves the right table.
  db::DBSELECTAREA(workArea);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const Value row = kerno::REC_GET();
    db::DBSELECTAREA("SZLATET");
    unit.appendRecord();
    kerno::REC_PUT(row);
    db::DBCOMMIT();
    db::DBUNLOCK();
    db::DBSELECTAREA(workArea);
  }
  db::DBCLOSEAREA();

  // The person's invoiced sum and count.
  selectPerson(wazon);
  kerno::REC_LOCK();
  // stornoTotal is already negative, so adding it lowers the sum: 50000 with a storno of -12000
  // leaves 38000. The count still rises by one, the storno being an invoice of its own. The unit
  // is told the differences, the record gets the new totals.
  unit.sum("PASZKI", stornoTotal);
  unit.sum("PADBKI", 1);
  put("PASZKI", Value(num("PASZKI") + stornoTotal));
  put("PADBKI", Value(num("PADBKI") + 1));
  db::DBCOMMIT();
  db::DBUNLOCK();

  reopenVoucher(unit, ref);
  // A debit already at the bank stays there: its return pays the replacement. An item
  // still waiting leaves its table; money the bank collected is the person's credit.
  if (wefm == "2") bank::stornoDebitWrites(unit, {wutolso, weper});

  db::DBSELECTAREA("RORO");
  // The seek finds the person's first row and the loop stops at another code, so the table must be
  // in person order. Rows closed by other invoices are left alone.
  for (shell::seekKey(Value(wazon)); !db::DBEOF() && text("IG_KOD") == wazon; db::DBSKIP())
    if (text("OKSZLA") == ref) reopen(unit);

  // Order lines whose later fee change the invoice settled go back to the fee invoiced before.
  shell::MYSELECT("inka");
  // The key built below (person, date, MENU_K) has to match this order of the order lines.
  db::DBSETORDER(1);
  db::DBSELECTAREA("MENT_INK");
  for (shell::seekKey(Value(wazon)); !db::DBEOF() && text("IG_KOD") == wazon; db::DBSKIP()) {
    if (text("LEKEZELT") != ref) continue;
    // Amount and key are read while MENT_INK is still selected; after the switch to INKA the same
    // field names would read the order line instead.
    const double stadag = num("STADAG");
    const std::string key = text("IG_KOD") + platform::DTOC(db::fieldGetByName("DATUM").date()) + text("MENU_K");
    db::DBSELECTAREA("INKA");
    const bool exists = db::DBSEEK(Value(key));
    if (exists)
      unit.changeRecord([stadag] {
        put("STADAG", Value(stadag));
        put("UTALT", Value(" "));
        put("ZARVA", Value(" "));
        put("OKSZLA", Value(std::string(15, ' ')));
      });
    db::DBSELECTAREA("MENT_INK");
    // The saved fee is used up once it is back on its order line. When no line has the key, the
    // saved row stays.
    if (exists) deleteRecord(unit);
  }

  db::DBSELECTAREA("INKA");
  // Lines put back by the loop above have a blank OKSZLA by now, so they are passed over here and
  // keep the restored STADAG. Of the remaining lines of this invoice, those with UTALT "L" are
  // deleted and the others are opened with STADAG 0.
  for (shell::seekKey(Value(wazon)); !db::DBEOF() && text("IG_KOD") == wazon; db::DBSKIP()) {
    if (text("OKSZLA") != ref) continue;
    if (text("UTALT") == "L") {
      deleteRecord(unit);
      continue;
    }
    unit.changeRecord([] {
      put("STADAG", Value(0));
      put("UTALT", Value(" "));
      put("ZARVA", Value(" "));
      put("OKSZLA", Value(std::string(15, ' ')));
    });
  }

  // Storno lines: those not settled yet go; those the invoice settled bring back the line
  // as the earlier invoice had it.
  shell::MYSELECT("storno");
  for (shell::seekKey(Value(wazon)); !db::DBEOF() && text("IG_KOD") == wazon; db::DBSKIP()) {
    const std::string okszla = text("OKSZLA");
    // A blank OKSZLA means that no invoice has settled the line yet, so it goes whichever invoice
    // is being cancelled.
    if (platform::TRIM(okszla).empty()) {
      deleteRecord(unit);
      continue;
    }
    if (okszla != ref) continue;
    // ELOZOSZLA names the earlier invoice. The order line is built anew from the storno line and
    // closed with that reference, so it counts as invoiced there and not as open.
    if (!platform::TRIM(text("ELOZOSZLA")).empty()) {
      std::vector<std::pair<std::string, Value>> copy;
      for (const char* f : {"DATUM", "IG_KOD", "MENU_K", "TMOD", "TADAG", "STADAG", "UTALT", "ZARVA", "VIFI"})
        copy.emplace_back(f, db::fieldGetByName(f));
      const Value previous = db::fieldGetByName("ELOZOSZLA");
      db::DBSELECTAREA("INKA");
      unit.appendRecord();
      for (const auto& [f, v] : copy) put(f.c_str(), v);
      put("OKSZLA", previous);
      db::DBCOMMIT();
      db::DBUNLOCK();
      // Without the return to STORNO, the deletion below would hit the order line just appended.
      db::DBSELECTAREA("STORNO");
    }
    deleteRecord(unit);
  }
  unit.done();
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(storno);
  return wsorsz;
}

// ---------------------------------------------------------------- grid columns

void connectInvoiceGrids(kerno::DBR& fej, kerno::DBR& tet, const InvoiceGridWidths& widths,
                         std::function<void()> chosen, std::function<void()> settled) {
  tet.ConnectDb(db::SELECT("SZLATET"));
  itemGridColumns(tet, 22, 8);
  tet.hScroll = false;
  fej.ConnectDb(db::SELECT("SZLAFEJ"));
  fej.EnableOrder(Value(true));
  fej.EnableSearch(Value(true));
  fej.hScroll = false;
  invoiceGridColumns(fej, widths.addressee, widths.code, widths.person);
  fej.on.itemSelected = [chosen](const Args&) {
    chosen();
    return Value();
  };
  fej.stableBlock = action(std::move(settled));
}

// A column is given as heading, field name or block, then width in the fourth place. The person
// code column is added when its width is above 0, so a form that shows one person can leave it out
// with 0.
void invoiceGridColumns(kerno::DBR& grid, int addresseeWidth, int codeWidth, int personWidth) {
  const Value none;
  auto block = [](std::function<Value()> f) { return Value::block([f](const Args&) { return f(); }); };
  std::vector<Value> cols{
      Value::array({Value("Elősor."), block([] {
                      // The serial is padded to ten places, so the numbers line up on the right in
                      // the column.
                      return Value(platform::STR(num("SZLAFEJ->ESORSZ"), 10) + "/" + text("SZLAFEJ->EPER"));
                    }),
                    none, Value(8), none, Value::array({Value(1), Value(10), Value(" ")})}),
      Value::array({Value("TSZ"), Value("ETETEL"), none, Value(3)}),
      Value::array({Value("P.azon"), Value("EPART"), none, Value(5), none, Value(4)}),
      Value::array({Value("Partner neve"),
                    block([] { return shell::JIXSEEK("part", db::fieldGetByName("SZLAFEJ->EPART"), "SESZOV"); }), none,
                    Value(addresseeWidth)})};
  if (codeWidth > 0) cols.push_back(Value::array({Value("Azon"), Value("EKAZON"), none, Value(codeWidth), none, Value(6)}));
  cols.push_back(Value::array(
      {Value("gyerek / dolgozó"),
       block([] { return shell::JIXSEEK("atorzs", db::fieldGetByName("SZLAFEJ->EKAZON"), "NEV", 3); }), none,
       Value(personWidth)}));
  cols.push_back(Value::array({Value("Fmód"), Value("EFM"), none, Value(3)}));
  cols.push_back(Value::array({Value("Szla.dát."), Value("ESZDAT"), none, Value(6)}));
  cols.push_back(Value::array({Value("Összeg"), Value("ESZOSSZ"), none, Value(8)}));
  Value defs = Value::array();
  for (Value& c : cols) defs.items().push_back(std::move(c));
  // Bare field names such as ETETEL are bound to the selected area, hence SZLAFEJ is selected for
  // the call and the caller's area comes back on return.
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  const Value made = grid.AddColumnDB(defs);
  if (!made.isArray()) return;
  // Colours the first three columns. The block reads the status through the alias each time it is
  // evaluated, so it follows the row being drawn whatever area is selected.
  for (std::size_t i = 0; i < 3 && i < made.items().size(); ++i)
    if (made.items()[i].isObject())
      if (auto c = std::dynamic_pointer_cast<gui::VygColumn>(made.items()[i].object()))
        c->colorBlock = Value::block([](const Args&) { return statusColours(num("SZLAFEJ->EJEL")); });
}

void itemGridColumns(kerno::DBR& grid, int textWidth, int grossWidth) {
  // The grid reads its fields through the alias selected when its columns are made.
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLATET");
  const Value none;
  auto block = [](std::function<Value()> f) { return Value::block([f](const Args&) { return f(); }); };
  grid.AddColumnDB(Value::array(
      {Value::array({Value("TS"), Value("TETSORSZ"), none, Value(3)}),
       Value::array({Value("Áru / szolgáltatás"), block([] { return Value(platform::ALLTRIM(text("SZLATET->TNEV1"))); }),
                     none, Value(textWidth)}),
       Value::array({Value("Egységár"), Value("TELAD"), none, Value(8)}),
       Value::array({Value("Mennyiség"), Value("TMENNY"), none, Value(6)}),
       Value::array({Value("Mee"), Value("TME"), none, Value(4)}),
       Value::array({Value("Áfa"), block([] { return shell::JIXSEEK("afa", db::fieldGetByName("SZLATET->TAFA"), "SZOV"); }),
                     none, Value(5)}),
       Value::array({Value("Bruttó"), Value("BELAD"), none, Value(grossWidth)})}));
}

std::shared_ptr<vexa2::kvStatic> legendLabel(gui::Point pos, gui::Size size, const std::string& caption, long fill) {
  auto s = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, size, pp({{gui::pp::Bg, Value(fill)}}));
  s->setCaption(caption);
  s->clipSiblings = true;
  s->options = 5;
  return s;
}

// Top and bottom scope get the same key, so the items of one invoice remain: serial 104 of 2026
// gives "104" padded on the left to ten places, followed by "2026". SZLATET must be in the order
// with that key, which SZTORNO sets as order 2. An invoice without items leaves the table at its
// end.
void holdItemsOfCurrent() {
  const shell::SelectedAreaGuard back;
  const Value key(platform::STR(num("SZLAFEJ->ESORSZ"), 10) + text("SZLAFEJ->EPER"));
  db::DBSELECTAREA("SZLATET");
  db::DBCLEARSCOPE();
  db::DBSETSCOPE(db::scope::Top, key);
  db::DBSETSCOPE(db::scope::Bottom, key);
  db::DBGOTOP();
}

// ---------------------------------------------------------------- layout

_STORNO::_STORNO(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{100, 100}),
                      size.value_or(gui::Size{796, 525}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("storno");
  b_fej = tableBrowse({8, 276}, {772, 208});
  b_fej->cursorMode = 2;
  b_tet = tableBrowse({8, 52}, {640, 180});
  b_tet->cursorMode = 3;
  Static1 = legendLabel({664, 200}, {108, 16}, "Helyesbitett ", 0);
  Static2 = legendLabel({664, 176}, {108, 16}, "Sztornozott", 4);
  Static3 = legendLabel({664, 152}, {108, 16}, "Szrornó", 3);
  p_modt = button({8, 12}, {104, 28}, "~Sztornózás");
  p_vege = button({600, 12}, {76, 28}, "&Kilépés");
  pbHelp = helpButton({748, 14});
  pbHelp->tabStop = false;
}

// A second call on a window already created changes nothing, and if the dialog itself could not be
// created its controls are not attempted.
gui::Window& _STORNO::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {b_fej, b_tet, p_vege, p_modt, Static1, Static2, Static3, pbHelp});
  return *this;
}

const platform::ClassInfo& _STORNO::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_STORNO", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

STORNO::STORNO(const std::string& wazon, double wutolso, const InvoicePrintSettings& settings, gui::WindowPtr parent,
               gui::WindowPtr owner)
    : _STORNO(std::move(parent), std::move(owner)), wazon_(wazon), wutolso_(wutolso), settings_(settings) {
  setTitle("Számla sztornó");
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  connectInvoiceGrids(*b_fej, *b_tet, {18, 0, 17}, [this] { melo(); }, [this] { statirf(); });
  p_modt->Activate(action([this] { melo(); }));
  p_vege->Activate(action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "sztormo";
  EnableESCkey(false);
}

gui::Window& STORNO::create() {
  if (Status() == 1) return *this;
  _STORNO::create();
  if (Status() != 1) return *this;
  // The item grid is for viewing; it follows the invoice grid through statirf and takes no input
  // of its own.
  b_tet->disable();
  return *this;
}

// Narrows the items to the invoice under the cursor before redrawing them, then leaves SZLAFEJ
// selected.
void STORNO::statirf() {
  holdItemsOfCurrent();
  b_tet->refreshall();
  db::DBSELECTAREA("SZLAFEJ");
}

Value STORNO::szin() const { return statusColours(num("SZLAFEJ->EJEL")); }

// Tests, asks, tests again, asks for the copies, locks, tests a last time and only then writes. No
// lock is held while the user is thinking; the repeated tests make up for that.
void STORNO::melo() {
  const Value self(shared_from_this());
  shell::MYSELECT("paramet");
  db::DBSELECTAREA("SZLAFEJ");
  if (db::DBEOF()) return;
  const auto refused = [&]() -> std::optional<std::string> {
    // Cancelled already (a storno whose end the user did not see, say): that is what he reads.
    if (num("EJEL") == status::Cancelled) {
      bool owed = false;
      const std::string storno = stornoOfCurrent(owed);
      return stornoDoneText(bank::invoiceName(), storno, owed);
    }
    if (num("ESZLASZ") != wutolso_) return "Ez nem az utólsó szálája ennek az embernek!";
    const int s = static_cast<int>(num("EJEL"));
    if (s == status::Correcting || s == status::CorrectingPaid || s == status::Cancelled || s == status::Storno)
      return "A jelölt számlák nem szornozhatóak!!!";
    return std::nullopt;
  };
  if (const auto why = refused()) {
    kerno::HIBAUZ(*why, std::nullopt, self);
    b_fej->setInputFocus();
    return;
  }
  // What the user decides on: the paid amount the question tells.
  const double paidWhenAsked = num("EFOSSZ");
  const std::string remark = stornoRemark(num("ESZOSSZ"), paidWhenAsked);
  const std::string atBank = bank::stornoDebitText();
  // With nothing to say about the bank a yes or no question is enough. Otherwise the first button
  // means waiting for the bank's confirmation, and the storno starts on answer 2 alone.
  const bool go = atBank.empty()
                      ? kerno::DONTES(remark + "\r\r" + "Indulhat a sztórnó", std::nullopt, false, self)
                      : kerno::VALASZ(remark + "\r\r" + atBank,
                                      Value::array({Value("~Várok a visszaigazolásra"), Value("~Indulhat a sztórnó")}),
                                      std::string("Kérem döntsön!"), Value(1), self) == 2;
  if (!go) {
    b_fej->setInputFocus();
    return;
  }
  // The tests again on the invoice read anew: another workstation may have cancelled it,
  // written a later invoice of the person, or posted or deleted a payment of it since the
  // user was asked. Once before the copies are asked about, once more on the locked invoice
  // (a payment locks the invoice as it writes).
  db::DBSELECTAREA("SZLAFEJ");
  const long chosen = db::RECNO();
  const auto refusedNow = [&]() -> std::optional<std::string> {
    db::DBSELECTAREA("SZLAFEJ");
    // The bottom of the scope gives the last number as it is now. If the chosen invoice is 104 and
    // 110 has been written meanwhile, wutolso_ becomes 110 and refused turns 104 down. The cursor
    // must be back on the chosen row before the tests read it.
    db::DBGOBOTTOM();
    wutolso_ = num("ESZLASZ");
    db::DBGOTO(chosen);
    if (auto why = refused()) return why;
    if (num("EFOSSZ") != paidWhenAsked) return stornoPaidMeanwhileText(num("EFOSSZ"));
    return std::nullopt;
  };
  const auto refuse = [&](const std::string& why) {
    // Unlocks before the message, so that other workstations do not wait until the user closes it.
    db::DBUNLOCK();
    kerno::HIBAUZ(why, std::nullopt, self);
    b_fej->refreshall();
    b_fej->setInputFocus();
  };
  if (const auto why = refusedNow()) return refuse(*why);
  int copies = 0, stated = 0;
  PLD_BE(1, self, copies, stated, settings_.pub_pldsz.value_or(1), settings_.pub_massz.value_or(0));
  // No copies counts as giving up: nothing has been locked or written at this point.
  if (copies == 0) {
    b_fej->setInputFocus();
    return;
  }
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(chosen);
  kerno::REC_LOCK();
  if (const auto why = refusedNow()) return refuse(*why);
  stornoWrites(wazon_, wutolso_, invoiceYearNow(), copies, stated);
  // Comes after the unit is finished. If the print fails to complete, the owed mark on the storno
  // lets offerOwedPrints bring it up at the next start of the task.
  printOwed(settings_);
  EndDialog(Value(true));
}

const platform::ClassInfo& STORNO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("STORNO", {&_STORNO::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void SZTORNO() {
  if (shell::MENUTILT()) return;
  journal::recoverBrokenUnits();
  if (!bank::convertOldDebits()) {
    shell::MENUIR();
    return;
  }
  // A storno whose print was broken off refuses every further storno of its person: its
  // print comes first.
  offerOwedPrints();
  // Runs while the tables open; the person chooser stops it.
  kerno::Progress progress;
  InvoicePrintSettings settings = FIXMEM();
  settings.pub_szkep = plainLayout(settings.pub_szkep.value_or(""));
  const std::string year = invoiceYearNow();
  kerno::NYIT(Value(0), "szlafej");
  db::DBSETORDER(3);
  if (shell::seekKey(Value("1")))
    kerno::MYMSGBOX(
        "A rendszerben még található már véglegesített tételekről számla,\rami még nem került kinyomtatásra!\r\r"
        "Kérem ezek mihamarabbi lekezelését!" + waitingInvoicesText(),
        std::nullopt, {}, std::string("13.Arial Bold"), 11);
  // Order 3 served the warning lookup above. The person and year scopes, and nothingToCancel, need
  // order 6, whose key begins with the person code and the year.
  db::DBSETORDER(6);
  for (const char* t : {"ment_ink", "roro"}) kerno::NYIT(Value(0), t);
  kerno::NYIT(Value(0), "afa", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "szamla", false, std::string("part"), true);
  kerno::NYIT(Value(0), "atorzs");
  for (;;) {
    std::string mszsz;
    if (persons::EMBER_VAL(2, mszsz) == 0) break;
    kerno::Progress busy;
    db::DBSELECTAREA("ATORZS");
    if (text("TOROLT") == "*") {
      busy.stop();
      kerno::HIBAUZ(persons::markedInvalidText(text("NEV"), "sztornó számla nem készül neki", {},
                                               "készítse el itt a sztornó számlát",
                                               "ha a számláját mégis sztornózni kell"));
      continue;
    }
    const std::string wazon = text("KOD");
    const std::string name = text("NEV");
    db::DBSELECTAREA("SZLAFEJ");
    db::DBCLEARSCOPE();
    // Equal top and bottom keys keep one person's invoices of one year. The last row in key order
    // is taken as the last invoice, and end of file after going to the bottom means there is none.
    db::DBSETSCOPE(db::scope::Top, Value(wazon + year));
    db::DBSETSCOPE(db::scope::Bottom, Value(wazon + year));
    db::DBGOBOTTOM();
    if (db::DBEOF()) {
      busy.stop();
      kerno::HIBAUZ(nothingToCancel(wazon, year, name));
      continue;
    }
    const double wutolso = num("ESZLASZ");
    db::DBGOTOP();
    // SELECT gives 0 for an alias not in use, so the item table is opened for the first person and
    // reused in later rounds.
    if (db::SELECT("SZLATET") == 0) kerno::NYIT(Value(0), "szlatet");
    db::DBSELECTAREA("SZLATET");
    db::DBSETORDER(2);
    db::DBSELECTAREA("SZLAFEJ");
    holdItemsOfCurrent();
    auto form = std::make_shared<STORNO>(wazon, wutolso, settings, groups::appWindow(), groups::appWindow());
    form->SetModal();
    form->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), form, Value(-2), Value(-2), Value(true));
    busy.stop();
    form->ShowModal();
    // Clears the scratch files of the round, among them the item work table and the voucher index,
    // whose names both begin with "work".
    kerno::FILTOR("work*.*", platform::sys::scratchDirectory());
    db::DBSELECTAREA("ATORZS");
  }
  progress.stop();
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::invoices
