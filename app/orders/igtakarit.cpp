#include "app/orders/igtakarit.h"

#include "app/common/balances.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/packafter.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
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
using platform::Args;
using platform::Date;
using platform::Value;
using namespace layout;

namespace {

const char* const kTitle = "Takarítás a már elszámolt igények közül";
// The clean-up as the clerk is told it stands.
const char* const kWork = "A régi adatok törlése";

std::string count8(long n) { return platform::ALLTRIM(platform::STR(static_cast<double>(n), 8)); }

// Deletes, as writes of the unit, every visible record of the selected area that the test
// picks.
template <class Old>
void removeInUnit(journal::JournalUnit& unit, Old old) {
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
    if (old()) unit.changeRecord([] { db::DBDELETE(); });
}

void removeDatedBefore(journal::JournalUnit& unit, const char* field, Date limit) {
  removeInUnit(unit, [&] {
    const Date d = db::fieldGetByName(field).date();
    return !limit.isEmpty() && !d.isEmpty() && d < limit;
  });
}

}  // namespace

long ordersKept(Date limit) {
  db::DBSELECTAREA("IGTORZS");
  long n = 0;
  for (db::DBSEEK(Value(platform::DTOC(limit)), true); !db::DBEOF(); db::DBSKIP()) ++n;
  return n;
}

bool cleanOrders(Date limit, const std::function<void(int)>& step) {
  auto before = [&](int n) {
    if (step) step(n);
  };
  // Every table the clean-up packs is opened, and looked at whole, before its first write: a
  // value that is none in a record it keeps is told as that table's damage, nothing written.
  const char* const dated[][2] = {{"inka", "DATUM"}, {"storno", "DATUM"}, {"ment_ink", "DATUM"}};
  db::DBSELECTAREA("IGTORZS");
  if (!lookBeforePack()) return false;
  for (const char* table : {"inka", "storno", "ment_ink", "utalvany", "esemeny"})
    if (!kerno::NYIT(Value(0), table, true) || !lookBeforePack()) return false;
  // Every removal of every table, and the task's own log entry, are one unit of the journal
  // (its lines gathered: the tables are this process's alone and reach the disk once): a
  // break anywhere is undone whole by the next start, never some tables cleaned and others
  // not. The packs come after its end: a pack takes only records the unit deleted, each one
  // whole (a pack replaces its table in one step), so a break among them changes no row.
  journal::JournalUnit unit;
  unit.begin(kCleanTask, journal::unitFor({platform::DTOC(limit) + " előtti adatok", ""}));
  unit.gather();
  // A failure gives the unit up: the changes its tables keep back are dropped, the rest
  // left to the undo.
  try {
    before(1);
    db::DBSELECTAREA("IGTORZS");
    removeDatedBefore(unit, "DAT", limit);
    int n = 2;
    for (const auto& [table, field] : dated) {
      before(n++);
      db::DBSELECTAREA(platform::UPPER(table).c_str());
      removeDatedBefore(unit, field, limit);
    }
    // A voucher amount of the limit's own month stays, even with the limit inside the month.
    before(5);
    db::DBSELECTAREA("UTALVANY");
    const std::string month = platform::LEFT(platform::DTOS(limit), 6);
    removeInUnit(unit, [&] { return db::fieldGetByName("EVHO").textOr() < month; });
    before(6);
    db::DBSELECTAREA("ESEMENY");
    removeDatedBefore(unit, "EDATUM", limit);
    // The event log writes its own entry through a shared open: the removals' lines go out
    // before the table's close writes them.
    unit.flush();
    db::DBCLOSEAREA();
    unit.event("A", kTitle);
    unit.flush();
  } catch (...) {
    unit.abandon();
    throw;
  }
  unit.done();
  unit.close();
  // A pack that fails is told and the rest go on: the clean-up stands whatever they do.
  for (const char* table : {"igtorzs", "inka", "storno", "ment_ink", "utalvany"}) {
    db::DBSELECTAREA(platform::UPPER(table).c_str());
    packStanding(kWork);
  }
  kerno::NYIT(Value(0), "esemeny", true);
  packStanding(kWork);
  before(7);
  // The balances are computed again from the invoices and payments, which the clean-up
  // leaves as they are: each person's totals are written whole, and a break among them
  // leaves each either as it was or as its records give it; the repeat gives the same.
  kerno::NYIT(Value(0), "befizet");
  kerno::NYIT(Value(0), "szlafej");
  db::DBSETORDER(6);
  kerno::NYIT(Value(0), "atorzs");
  db::DBGOTOP();
  recomputePersonBalances();
  return true;
}

// ---------------------------------------------------------------- layout

_IGTOROL::_IGTOROL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{356, 113}),
                      size.value_or(gui::Size{675, 313}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("igtorol");
  const std::string bold = "10.System Bold";
  Static1 = label({88, 248}, {496, 20}, "Text", 5, bold);
  Static2 = label({88, 224}, {496, 20}, "Text", 5, bold);
  Static3 = label({32, 180}, {608, 20}, "Text", 5, "12.Courier");
  datum = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, gui::Point{288, 148}, gui::Size{96, 24},
                                         pp({{gui::pp::Bg, Value(kEntryBackground)}, {gui::pp::Font, Value(bold)}}));
  datum->tabStop = true;
  g_ren = button({188, 8}, {100, 24}, "~Rendben");
  g_ren->tabStop = false;
  g_meg = button({384, 8}, {100, 24}, "~Mégsem");
  g_meg->tabStop = false;
  pbHelp = helpButton({636, 8});
}

gui::Window& _IGTOROL::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, Static2, Static3, datum, g_ren, g_meg, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- logic

IGTOROL::IGTOROL(gui::WindowPtr parent, gui::WindowPtr owner) : _IGTOROL(std::move(parent), std::move(owner)) {
  setTitle(kTitle);
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  Static1->setCaption("Jelenleg a rendszer " + count8(db::LASTREC()) + " db. igénylést tart nyilván,");
  Static2->setCaption("ebből a legrégebbi: " + platform::DTOC(db::fieldGetByName("DAT").date()));
  Static3->setCaption("Kérem adja meg azt a dátumot, melynél régebbi adatok törölhetők!");
  datum->SetData(Value(platform::CTOD(platform::STRZERO(platform::YEAR(platform::DATE()), 4) + ".01.01")));
  datum->Picture(Value("@KD"));
  g_ren->Activate(Value::block([this](const Args&) {
    rend();
    return Value();
  }));
  g_meg->Activate(Value::block([this](const Args&) {
    EndDialog(Value(false));
    return Value();
  }));
  pbHelp->mutat = "igtorol";
}

void IGTOROL::rend() {
  const Date limit = datum->GetData().date();
  auto wait = kerno::TUR(std::nullopt, std::string("Adatok elemzése folyamatban..."));
  const long kept = ordersKept(limit);
  auto self = std::dynamic_pointer_cast<gui::Window>(shared_from_this());
  if (kerno::DONTES("Ezzel a feltétellel " + count8(kept) + " db. rekord marad! \r\rIndulhat a törlés?", std::nullopt,
                    false, Value(self)))
    cleanOrders(limit, [this](int n) {
      Static1->setCaption("Adatok törlése folyamatban  7/" + std::to_string(n) + " ...");
    });
  kerno::NTUR(wait);
  EndDialog(Value(true));
}

void IGTAKARIT() {
  if (shell::MENUTILT()) return;
  if (!upkeep::VEDO()) {
    db::DBCLOSEALL();
    shell::MENUIR();
    return;
  }
  // A clean-up broken off on any workstation is undone before the orders are counted.
  journal::recoverBrokenUnits();
  kerno::NYIT(Value(0), "igtorzs", true);
  db::DBSETORDER(2);
  db::DBGOTOP();
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto form = std::make_shared<IGTOROL>(gui::AppDesktop(), app);
  form->SetModal();
  form->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), form, Value(-2), Value(-3));
  form->ShowModal();
  if (form->Status() == 1) form->destroy();
  db::DBCLOSEALL();
  shell::MENUIR();
}

const platform::ClassInfo& _IGTOROL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_IGTOROL", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& IGTOROL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("IGTOROL", {&_IGTOROL::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::orders
