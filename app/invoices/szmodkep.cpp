/*
 * Lists a year's issued invoices from SZLAFEJ with the items of the current one and prints copies
 * of them. SZMASOL opens the tables, sets the filter and runs the modal SZMODKEP; choosing a year
 * goes through evvalt to showYear, which refilters and refreshes the upper grid, and statirf
 * brings the items grid into step with the invoice under the cursor. The field helpers read
 * whichever work area is selected, so a method that visits SZLATET has to select SZLAFEJ again
 * before it finishes. The tables must stay open as long as the form is shown.
 */
#include "app/invoices/szmodkep.h"

#include "app/journal/undo.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/invoices/invoicedoc.h"
#include "app/invoices/szlakep.h"
#include "app/invoices/storno.h"
#include "app/invoices/tasks.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"

namespace dorvanw::invoices {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }

// Only issued invoices of the year: every status above prepared.
void filterYear(const std::string& year) {
  db::DBSELECTAREA("SZLAFEJ");
  // The block copies the year because the filter is evaluated later, on record moves, when the
  // parameter is gone. The text beside it states the same condition, so the two must change
  // together.
  db::DBSETFILTER(Value::block([year](const Args&) { return Value(num("EJEL") > 1 && text("EPER") == year); }),
                  "EJEL > 1 .AND. EPER == \"" + year + "\"");
}

std::string memText(const char* name) {
  const auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}

}  // namespace

std::vector<std::string> copyYears(const std::string& current, const std::string& first) {
  std::vector<std::string> out;
  const int from = static_cast<int>(platform::VAL(current).numOr(0));
  const int to = static_cast<int>(platform::VAL(first).numOr(0));
  // Both ends are included: "2024" and "2022" give 2024, 2023, 2022. A first year later than the
  // current one leaves the list empty.
  for (int y = from; y >= to; --y) out.push_back(platform::STR(y, 4));
  return out;
}

// ---------------------------------------------------------------- layout

_SZMODKEP::_SZMODKEP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{335, 168}),
                      size.value_or(gui::Size{796, 525}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("szmodkep");
  Static4 = label({8, 468}, {60, 20}, "Tárgyév:", kRight);
  tev = dropDown({72, 388}, {80, 100}, "8.Arial");
  b_fej = tableBrowse({8, 252}, {772, 208});
  b_fej->cursorMode = 2;
  b_tet = tableBrowse({8, 52}, {644, 180});
  Static1 = legendLabel({668, 200}, {92, 16}, "Helyesbitett ", 0);
  Static2 = legendLabel({668, 176}, {92, 16}, "Sztornozott", 4);
  Static3 = legendLabel({668, 152}, {92, 16}, "Szrornó", 3);
  p_modt = button({8, 12}, {100, 28}, "~Nyomtat");
  p_vege = button({600, 12}, {76, 28}, "&Kilépés");
  pbHelp = helpButton({748, 14});
}

gui::Window& _SZMODKEP::create() {
  // A call on a dialog that already stands returns at once, so its controls are not created twice;
  // if the base create fails, no control is placed.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {b_fej, b_tet, p_modt, p_vege, Static1, Static2, Static3, tev, Static4, pbHelp});
  return *this;
}

const platform::ClassInfo& _SZMODKEP::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_SZMODKEP", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

SZMODKEP::SZMODKEP(const std::vector<std::string>& years, const std::string& current,
                   const InvoicePrintSettings& settings, gui::WindowPtr parent, gui::WindowPtr owner)
    : _SZMODKEP(std::move(parent), std::move(owner)), settings_(settings) {
  setTitle("Számla másolat");
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  // The years go in before SetData so that the current one is among the entries, and the selection
  // handler is connected after the initial value is set.
  for (const std::string& y : years) tev->AddItem(Value(y));
  tev->SetData(Value(current));
  tev->on.itemSelected = [this](const Args&) {
    evvalt();
    return Value();
  };
  connectInvoiceGrids(*b_fej, *b_tet, {14, 5, 15}, [this] { nyomtat(); }, [this] { statirf(); });
  p_modt->Activate(action([this] { nyomtat(); }));
  p_vege->Activate(action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "szmasolat";
  EnableESCkey(false);
}

gui::Window& SZMODKEP::create() {
  if (Status() == 1) return *this;
  _SZMODKEP::create();
  if (Status() != 1) return *this;
  b_tet->disable();
  return *this;
}

// The order matters: the items are set to the current invoice first, then redrawn, and SZLAFEJ is
// selected last because the unqualified field reads elsewhere expect it.
void SZMODKEP::statirf() {
  holdItemsOfCurrent();
  b_tet->refreshall();
  db::DBSELECTAREA("SZLAFEJ");
}

// The alias in the field name makes this independent of the selected area, so the colour is right
// even while SZLATET is selected.
Value SZMODKEP::szin() const { return statusColours(num("SZLAFEJ->EJEL")); }

void SZMODKEP::showYear(const std::string& year) {
  szuro = year;
  filterYear(year);
  // Going to the top after the filter is set puts the pointer on the first invoice that passes it;
  // otherwise it could stay on one of another year.
  db::DBGOTOP();
  b_fej->refreshall();
}

void SZMODKEP::evvalt() { showYear(tev->GetData().textOr()); }

void SZMODKEP::nyomtat() {
  db::DBSELECTAREA("SZLAFEJ");
  // An empty list has no invoice to copy.
  if (db::DBEOF() || num("EJEL") <= 1) return;
  // Number and status are read while SZLAFEJ is selected; after the switch to SZLATET the same
  // calls would read the items table.
  const double serial = num("ESORSZ");
  const int kind = copyKind(num("EJEL"));
  const std::string layout = settings_.pub_szkep.value_or("");
  // Lifts the scope on the items for the printing; statirf at the end holds the items of the
  // current invoice again.
  db::DBSELECTAREA("SZLATET");
  db::DBCLEARSCOPE();
  db::DBSELECTAREA("SZLAFEJ");
  InvoiceList list("Számla", 1, layout == "T" || layout == "U", settings_);
  list.printOnce(serial, kind, "", true);
  list.finish();
  shell::ESEMIR("Számla másolat nyomtatás (" + platform::STR(serial, 10) + ")");
  b_fej->setInputFocus();
  statirf();
}

const platform::ClassInfo& SZMODKEP::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("SZMODKEP", {&_SZMODKEP::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void SZMASOL(const Value&, const std::string& program) {
  if (shell::MENUTILT()) return;
  journal::recoverBrokenUnits();
  kerno::Progress progress;
  InvoicePrintSettings settings = FIXMEM();
  const std::string year = invoiceYearNow();
  kerno::NYIT(Value(0), "szamla", false, std::string("part"), true);
  kerno::NYIT(Value(0), "szlafej");
  // Order 3 serves the lookup of key "1", a status the list's filter excludes, so the lookup runs
  // before filterYear. Order 1 then becomes the order of the list.
  db::DBSETORDER(3);
  if (shell::seekKey(Value("1")))
    kerno::MYMSGBOX(
        "A rendszerben még található már véglegesített tételekről számla,\rami még nem került kinyomtatásra!\r\r"
        "Kérem ezek mihamarabbi lekezelését!" + waitingInvoicesText(),
        std::nullopt, {}, std::string("13.Arial Bold"), 11);
  db::DBSETORDER(1);
  filterYear(year);
  db::DBGOTOP();
  // Has to precede the form, which keeps its own copy of the settings.
  if (program == "N") settings.pub_szkep = plainLayout(settings.pub_szkep.value_or(""));
  kerno::NYIT(Value(0), "szlatet");
  db::DBSETORDER(2);
  kerno::NYIT(Value(0), "atorzs", false, std::nullopt, true);
  openPrintTables();
  const auto years = copyYears(year, memText("pub_startev"));
  progress.stop();
  db::DBSELECTAREA("SZLAFEJ");
  holdItemsOfCurrent();
  auto form = std::make_shared<SZMODKEP>(years, year, settings, groups::appWindow(), groups::appWindow());
  form->SetModal();
  form->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), form, Value(-2), Value(-2), Value(true));
  form->ShowModal();
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::invoices
