/*
 * Opens the person, invoice and payment tables, shows the payments in a modal browse and sends its
 * buttons to one dispatcher, BEFI21::vege. The work areas and their cursors are the shared state:
 * fields are read from whichever area is selected, so the order of selecting, moving and reading
 * matters. The entry form takes its input the same way, from the memvars mszsz and mskod and from
 * the current records of ATORZS and BEFIZET, which vege sets before constructing it. FIZET
 * positions the tables before the browse is built and closes them after the dialog returns.
 */
#include "app/payments/befi21.h"

#include "app/journal/undo.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/payments/befi12.h"
#include "app/payments/befi_lis.h"
#include "app/payments/befi22.h"
#include "app/payments/fo_egyen.h"
#include "app/payments/posting.h"
#include "app/persons/ember_val.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"

namespace dorvanw::payments {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }

// An order of 0 leaves the last slot empty, as for the amount; 1 and 2 are the index orders of
// befizet that FIZET sets as well.
Value column(const char* heading, std::function<Value()> content, int width, int order = 0) {
  const Value none;
  return Value::array({Value(heading), Value::block([content](const Args&) { return content(); }), none, Value(width),
                       none, order ? Value(order) : none});
}

}  // namespace

std::string typeColumn(const std::string& btipus) { return typeName(btipus); }

// ---------------------------------------------------------------- layout

_BEFI21::_BEFI21(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{300, 120}),
                      size.value_or(gui::Size{613, 382}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("befi21");
  broz = tableBrowse({8, 52}, {588, 296});
  g_fel = button({8, 12}, {100, 24}, "~Felvitel");
  g_del = button({120, 12}, {100, 24}, "~Törlés");
  g_mod = button({232, 12}, {100, 24}, "~Módosítás");
  g_kil = button({344, 12}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({572, 12});
}

gui::Window& _BEFI21::create() {
  // Status 1 is taken as created, so a second call changes nothing; the test is repeated after the
  // base class so that no control is made in a window that failed.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, g_fel, g_del, g_mod, g_kil, pbHelp});
  return *this;
}

const platform::ClassInfo& _BEFI21::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_BEFI21", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

BEFI21::BEFI21(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _BEFI21(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  const auto qfej = platform::memvarGet("qfej");
  setTitle(qfej && qfej->isText() ? qfej->text() : "Befizetések karbantartása");
  on.close = [this](const Args&) {
    vege(0);
    return Value();
  };
  // The browse is tied to the area selected at this moment, so befizet must be the selected one;
  // FIZET opens it last.
  broz->ConnectDb(db::SELECT());
  broz->EnableOrder(Value(true));
  broz->EnableSearch(Value(true));
  broz->hScroll = false;
  // The blocks keep no data and read the current record whenever they are called. The number is
  // padded to ten places before the year, so 1234 of 2024 gives six blanks and "1234/2024".
  broz->AddColumnDB(Value::array({
      column("Azonosító", [] { return Value(text("BPART")); }, 5, 1),
      column("Név", [] { return Value(text("NEV")); }, 18, 3),
      column("Számla száma", [] { return Value(platform::STR(num("BSZLASZ"), 10) + "/" + text("BEPER")); }, 8),
      column("Összeg", [] { return Value(platform::TRANSFORM(Value(num("BOSSZ")), "@R 999 999 999")); }, 6),
      column("Dátum", [] { return db::fieldGetByName("BDATUM"); }, 8, 2),
      column("megj.", [] { return Value(typeColumn(text("BTIPUS"))); }, 6),
  }));
  broz->on.itemSelected = [this](const Args&) {
    vege(3);
    return Value();
  };
  g_fel->Activate(action([this] { vege(1); }));
  g_del->Activate(action([this] { vege(2); }));
  g_mod->Activate(action([this] { vege(3); }));
  g_kil->Activate(action([this] { vege(0); }));
  pbHelp->mutat = "befi21";
}

gui::Window& BEFI21::create() {
  if (Status() == 1) return *this;
  _BEFI21::create();
  if (Status() != 1) return *this;
  db::DBSELECTAREA("BEFIZET");
  // FIZET leaves the cursor on a payment whenever there is one, so end of file here means an empty
  // list.
  if (db::DBEOF()) {
    g_del->disable();
    g_mod->disable();
  }
  return *this;
}

// After a write: the two record buttons follow whether a payment is left to show, the
// browse goes back to the remembered record and is drawn again.
void BEFI21::buttons() {
  db::DBSELECTAREA("BEFIZET");
  const long back = db::RECNO();
  // End of file straight after going to the top means that no payment is left, wherever the cursor
  // stood before.
  db::DBGOTOP();
  if (db::DBEOF()) {
    g_del->disable();
    g_mod->disable();
  } else {
    g_del->enable();
    g_mod->enable();
  }
  db::DBGOTO(back);
  broz->refreshall();
  SetFocus(Value(broz));
}

bool BEFI21::vege(int n) {
  // The area is selected before the cursor is read, because the branches below move between areas;
  // record is the row they come back to.
  db::DBSELECTAREA("BEFIZET");
  platform::memvarSet("mszsz", Value(text("BPART")));
  const long record = db::RECNO();
  if (n == 0) {
    EndDialog();
    return true;
  }
  if (n == 2) {
    if (db::DBEOF()) return true;
    // The payment as the user is asked about it: deleted only while it is still that.
    const Previous seen{record, num("BSZLASZ"), text("BEPER"), num("BOSSZ")};
    if (!kerno::DONTES("Biztos, hogy törölni akarja a tételt?", std::nullopt, false, Value(shared_from_this())))
      return true;
    std::string refused;
    if (!deletePayment(record, &seen, &refused)) kerno::HIBAUZ(refused, std::nullopt, Value(shared_from_this()));
    // buttons() takes the cursor as the place to return to, so it is put back on the record first,
    // also after a refused deletion.
    db::DBSELECTAREA("BEFIZET");
    db::DBGOTO(record);
    buttons();
    return true;
  }
  std::string person = text("BPART");
  if (n == 1) {
    // A 0 from the chooser gives the new payment up. Otherwise person is read again after the call
    // and replaces the code of the browsed row in mszsz.
    if (persons::EMBER_VAL(2, person) == 0) return false;
    platform::memvarSet("mszsz", Value(person));
    // No seek follows: SKOD below is read from the record on which ATORZS stands after the
    // chooser.
    db::DBSELECTAREA("ATORZS");
  } else {
    if (db::DBEOF()) return false;
    db::DBSELECTAREA("ATORZS");
    db::DBSETORDER(3);
    if (!shell::seekKey(Value(person))) {
      kerno::HIBAUZ("Nem találok ilyen személyt!", std::nullopt, Value(shared_from_this()));
      return false;
    }
  }
  // Must be read while ATORZS is selected. The form takes mskod as the addressee and reads the
  // name from this same ATORZS record, so the cursor there has to stay.
  platform::memvarSet("mskod", Value(text("SKOD")));
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(5);
  db::DBSELECTAREA("BEFIZET");
  // In change mode the form loads the payment from the current BEFIZET record, so the cursor is
  // set before the form is constructed.
  db::DBGOTO(record);
  auto form = std::make_shared<BEFI22>(n, gui::AppDesktop(), groups::appWindow());
  form->SetModal();
  form->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), form);
  const Value posted = form->ShowModal();
  db::DBSELECTAREA("BEFIZET");
  // The form ends with true only when a payment was written; after a cancel or a refusal the
  // browse is not redrawn.
  if (posted.isLogical() && posted.logical()) {
    db::DBGOTO(record);
    buttons();
  }
  db::DBSELECTAREA("BEFIZET");
  return true;
}

const platform::ClassInfo& BEFI21::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("BEFI21", {&_BEFI21::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void FIZET() {
  // The variables declared in this frame are read by the forms through memvarGet, so the frame has
  // to outlive the dialog.
  platform::PrivateFrame frame;
  frame.declare("tip_szov", Value::array({Value("Utalás "), Value("Étk.utalv"), Value("Befizet")}));
  frame.declare("qfej", Value("Befizetések karbantartása"));
  frame.declare("mszsz");
  frame.declare("mskod");
  // Nothing is open yet on this path, and MENUIR is not called on it either.
  if (shell::MENUTILT()) return;
  journal::recoverBrokenUnits();
  // After each NYIT the order is set without selecting an area, so the code counts on the opened
  // table being the selected one.
  kerno::NYIT(Value(0), "atorzs");
  const auto dolg = platform::memvarGet("pub_dolg");
  // pub_dolg holds a record number of atorzs; when it is missing or not a number, 0 stands for no
  // person chosen.
  const long chosen = dolg ? static_cast<long>(dolg->numOr(0)) : 0;
  std::string start;
  if (chosen != 0) {
    db::DBGOTO(chosen);
    start = text("KOD");
  }
  db::DBSETORDER(3);
  db::DBGOTOP();
  kerno::NYIT(Value(0), "szlafej");
  db::DBSETORDER(5);
  db::DBGOTOP();
  kerno::NYIT(Value(0), "befizet");
  if (chosen == 0) {
    db::DBSETORDER(2);
    db::DBGOTOP();
  } else {
    // Order 1 finds the chosen person's first payment by code. Switching to order 2 afterwards
    // keeps the record, so the browse opens on that payment among everyone's; without a match it
    // opens at the top.
    db::DBSETORDER(1);
    const bool found = shell::seekKey(Value(start));
    db::DBSETORDER(2);
    if (!found) db::DBGOTOP();
  }
  auto form = std::make_shared<BEFI21>(gui::AppDesktop(), groups::appWindow());
  form->SetModal();
  form->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), form);
  form->ShowModal();
  // The browse reads the tables while it is shown, so they are closed only after ShowModal has
  // returned.
  db::DBCLOSEALL();
  shell::MENUIR();
}

void registerPaymentProcedures() {
  platform::registerFunction("FIZET", 0, 0, 'U', false, [](const platform::Args&) {
    FIZET();
    return Value();
  });
  platform::registerFunction("BEFIZET", 0, 0, 'U', false, [](const platform::Args&) {
    BEFIZET();
    return Value();
  });
  platform::registerFunction("LISBEF", 0, 0, 'U', false, [](const platform::Args&) {
    LISBEF();
    return Value();
  });
  platform::registerFunction("EGYENLEG", 0, 0, 'U', false, [](const platform::Args&) {
    EGYENLEG();
    return Value();
  });
}

}  // namespace dorvanw::payments
