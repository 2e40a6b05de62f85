/*
 * Runs one browse-and-edit form over two tables, addressees or sites, with the mode deciding
 * fields, widths, columns and permitted actions. SZCIM opens or selects the table and runs the
 * form. Moving in the browse calls stabil, which fills the fields and stamps the row; mod opens
 * the fields for editing, ok writes or drops the entry, and toBrowseState returns to browsing. The
 * flag fut keeps mod, torol and list from starting while one of them is under way. Methods that
 * touch the table select the browse's area first and restore the caller's afterwards.
 */
#include "app/company/szcim.h"

#include <cmath>

#include "app/common/codelookup.h"
#include "app/common/codeproposal.h"
#include "app/common/formlayout.h"
#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "app/company/afakep.h"
#include "app/company/cnev.h"
#include "app/company/companylists.h"
#include "app/company/csbe.h"
#include "app/company/esemeny.h"
#include "app/shell/lookups.h"
#include "app/common/layoutparts.h"
#include "app/company/formrun.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/shell/procedures.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::company {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kAddresseeTitle = "Számla címzett adatok karbantartása";
const char* const kSiteTitle = "Telephelyek karbantartása";
const char* const kNoFreeCode = "Nincs több szabad kód!";

std::string stored(const char* field) { return platform::TRIM(db::fieldGetByName(field).textOr()); }

// A column showing a field of the browsed addressee without its surrounding blanks.
Value trimmedField(const char* name) {
  // The block keeps just the pointer, so the name must outlive the browse, as the string literals
  // passed here do. The names carry the SZAMLA alias, so the field is found whichever area is
  // selected, but the table must be open under that alias.
  return Value::block([name](const Args&) { return Value(platform::ALLTRIM(db::fieldGetByName(name).textOr())); });
}

}  // namespace

Value addresseeColumns() {
  const Value none;
  return Value::array({
      Value::array({Value("Kód"), Value("sekul"), none, Value(4), none, Value(1)}),
      Value::array({Value("Név"), Value("seszov"), none, Value(23), none, Value(2)}),
      Value::array({Value("Ir.szám"), Value("irsz"), none, Value(4)}),
      Value::array({Value("Város"), trimmedField("SZAMLA->VAROS"), none, Value(14)}),
      Value::array({Value("Utca"), trimmedField("SZAMLA->CIM"), none, Value(15)}),
  });
}

Value siteColumns() {
  const Value none;
  return Value::array({
      Value::array({Value("Kód"), Value("kod"), none, Value(2), none, Value(1)}),
      Value::array({Value("Név"), Value("nev"), none, Value(22), none, Value(2)}),
      Value::array({Value("Ir.szám"), Value("tcim3"), none, Value(4)}),
      Value::array({Value("Város"), Value("tcim1"), none, Value(15)}),
      Value::array({Value("Utca"), Value("tcim2"), none, Value(15)}),
  });
}

std::string addresseeWarning() {
  // Used in two places: ok adds a question after it, torol shows it alone as a notice. The text
  // therefore has to make sense without a question at its end.
  return std::string("A számlacímzett adatokban a törlés illetve a név vagy a cím adatok") + "\r" +
         "módosítására kérem nagyon figyeljenek, mert ez a kibocsátott számlákat érinti." + "\r\r" +
         "Korábban kiadott számláról számla másolat készítése esetén az utoljára megadott" + "\r" +
         "adatok fognak megjelenni, illetve törlés esetén, hiányozni fognak a címzett adatok." + "\r\r" +
         "Ezért inkább felvitellel vegyenek fel új adatot, és ezt a kódot" + "\r" +
         "rendeljék az étkezőhöz a <Személyi adatok karbantartása> pontban.";
}

// ---------------------------------------------------------------- layout

_SZLACIM::_SZLACIM(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{316, 140}),
                      size.value_or(gui::Size{802, 528}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("szlacim");
  broz = tableBrowse({8, 152}, {672, 320}, 12);
  Static1 = label({20, 124}, {32, 20}, "Azon", kLeft);
  Static2 = label({84, 124}, {80, 20}, "Név", kLeft);
  cim = label({16, 476}, {356, 20}, "", kLeft, "10.System Bold");
  Static3 = label({416, 72}, {32, 20}, "Cím:");
  Static21 = label({136, 72}, {40, 20}, "Város:");
  Static11 = label({32, 72}, {44, 20}, "Ir.szám:");
  kod = entry({20, 100}, {48, 20});
  megn = entry({84, 100}, {264, 20});
  irsz = entry({84, 72}, {44, 20});
  varos = entry({180, 72}, {232, 20});
  utca = entry({452, 72}, {264, 20});
  padosz = entry({148, 44}, {108, 20});
  pamegjsz = entry({452, 44}, {264, 20});
  g_ren = button({56, 8}, {100, 24}, "~Rendben");
  g_meg = button({200, 8}, {100, 24}, "~Mégsem");
  g_lis = button({692, 392}, {72, 24}, "~Lista");
  g_fel = button({692, 352}, {72, 24}, "~Felvitel");
  g_del = button({692, 312}, {72, 24}, "~Törlés");
  g_mod = button({692, 256}, {72, 24}, "~Módosítás");
  g_kil = button({692, 204}, {72, 24}, "~Kilépés");
  pbHelp = helpButton({736, 4});
  St1 = label({8, 44}, {136, 20}, "Adószám (cég esetében):");
  St2 = label({296, 44}, {148, 20}, "Megjegyzés a számla fejbe:");
}

gui::Window& _SZLACIM::create() {
  // An already created dialog is returned unchanged, and if the base call fails no control is
  // created. The list below must name each control the constructor makes, or that control never
  // appears.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz,   Static1, Static2, cim,      Static3, Static21, Static11, kod,
                                     megn,   irsz,    varos,   utca,     padosz,  pamegjsz, g_ren,    g_meg,
                                     g_lis,  g_fel,   g_del,   g_mod,    g_kil,   pbHelp,   St1,      St2});
  return *this;
}

const platform::ClassInfo& _SZLACIM::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_SZLACIM", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

SZLACIM::SZLACIM(int mode, const std::string& qfej, gui::WindowPtr parent, gui::WindowPtr owner,
                 std::optional<gui::Point> pos, std::optional<gui::Size> size, Value presParam, bool visible)
    : _SZLACIM(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), progi(mode) {
  setTitle(qfej);
  cim->setCaption(qfej);
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  // The area selected during construction becomes the browse's own; later methods find it again
  // through DbSelect instead of relying on the current selection.
  broz->ConnectDb(db::SELECT());
  broz->EnableOrder(Value(true));
  broz->EnableSearch(Value(true));
  broz->hScroll = false;
  broz->stableBlock = Value::block([this](const Args&) {
    stabil();
    return Value();
  });
  broz->on.itemSelected = [this](const Args&) {
    // The sites of a GULARD system are only shown.
    if (!readOnly()) mod(false);
    return Value();
  };
  broz->AddColumnDB(addressees() ? addresseeColumns() : siteColumns());
  // The digits allowed match codeWidth: five for an addressee, two for a site.
  kod->Picture(Value(addressees() ? "@K 99999" : "@K 99"));
  // The leading "!" turns the first letter into a capital and counts as one position, so 39
  // further places make a 40-character name, and 14 make a site name of 15.
  megn->Picture(Value("@K !" + std::string(addressees() ? 39 : 14, 'X')));
  irsz->Picture(Value("@K 9999"));
  varos->Picture(Value("@K !" + std::string(34, 'X')));
  utca->Picture(Value("@K !" + std::string(addressees() ? 34 : 24, 'X')));

  g_ren->Activate(action([this] { ok(true); }));
  g_meg->Activate(action([this] { ok(false); }));
  g_lis->Activate(action([this] { list(); }));
  g_fel->Activate(action([this] { mod(true); }));
  g_del->Activate(action([this] { torol(); }));
  g_mod->Activate(action([this] { mod(false); }));
  g_kil->Activate(action([this] { EndDialog(); }));
  // This group is what mod and torol switch off as a whole. The buttons g_ren and g_meg are left
  // out because they are shown just while a row is being edited.
  AddCtrlGroup(Value(1), Value::array({Value(broz), Value(g_lis), Value(g_fel), Value(g_del), Value(g_mod),
                                       Value(g_kil)}));
  pbHelp->mutat = addressees() ? "szlacim" : "teleph";
}

gui::Window& SZLACIM::create() {
  if (Status() == 1) return *this;
  _SZLACIM::create();
  if (Status() != 1) return *this;
  // Hiding and disabling come after the base create, when the controls exist. The form starts in
  // the browsing state: no write or cancel button, and the fields closed.
  g_ren->Hide();
  g_meg->Hide();
  for (const auto& f : {kod, megn, irsz, varos, utca}) f->Disable();
  stabil();
  if (addressees()) {
    for (const auto& f : {pamegjsz, padosz}) f->Disable();
  } else {
    // A site has neither of these two values, so the entries disappear together with their labels.
    for (const auto& f : {pamegjsz, padosz}) f->Hide();
    St1->Hide();
    St2->Hide();
    if (readOnly()) {
      for (const auto& b : {g_fel, g_del, g_mod}) b->Hide();
      // With the editing buttons hidden, there is nothing left for the empty-table check to switch
      // off, as listing stays possible here.
      return *this;
    }
  }
  disableRowButtonsWhenEmpty();
  return *this;
}

// Modes 1 and 11 both count as addressees; they differ in how SZCIM opens and closes things, not
// in the form.
bool SZLACIM::addressees() const { return progi != 2; }

// Addressees can be edited in either case; pub_csakez matters for sites alone.
bool SZLACIM::readOnly() const { return !addressees() && !platform::pub<bool>("pub_csakez"); }

std::string SZLACIM::keyField() const { return addressees() ? "SEKUL" : "KOD"; }

int SZLACIM::codeWidth() const { return addressees() ? 5 : 2; }

void SZLACIM::disableRowButtonsWhenEmpty() {
  // The end-of-file test looks at the selected area, so the browse's area has to be selected for
  // it.
  const int previous = db::DBSELECTAREA(broz->DbSelect());
  if (db::DBEOF()) {
    // A GULARD system's sites can be listed even when there are none.
    if (!readOnly()) g_lis->Disable();
    g_del->Disable();
    g_mod->Disable();
  }
  db::DBSELECTAREA(previous);
}

void SZLACIM::stabil() {
  const int previous = db::DBSELECTAREA(broz->DbSelect());
  using Stamp = vexa2::kvRecordStamp;
  // The code is set directly and stays out of the stamp, since an edit never changes it. The stamp
  // pairs each editable field with its label and entry, and the pairs must match the fields ok
  // writes.
  if (addressees()) {
    kod->SetData(db::fieldGetByName("SEKUL"));
    stamp_ = Stamp({Stamp::Shown("SESZOV", "Név", megn), Stamp::Shown("IRSZ", "Ir.szám", irsz),
                    Stamp::Shown("VAROS", "Város", varos), Stamp::Shown("CIM", "Cím", utca),
                    Stamp::Shown("PAMEGJSZ", "Megjegyzés a számla fejbe", pamegjsz),
                    Stamp::Shown("PADOSZ", "Adószám", padosz)});
  } else {
    kod->SetData(db::fieldGetByName("KOD"));
    stamp_ = Stamp({Stamp::Shown("NEV", "Név", megn), Stamp::Shown("TCIM3", "Ir.szám", irsz),
                    Stamp::Shown("TCIM1", "Város", varos), Stamp::Shown("TCIM2", "Cím", utca)});
  }
  // Show fills the entries from the row and Take then remembers those values, which RECSTAMP_LOCK
  // needs at the save to tell whether the row has changed since.
  stamp_.Show();
  stamp_.Take();
  db::DBSELECTAREA(previous);
}

std::string SZLACIM::proposedCode(int width, const std::string& keyField) {
  const double candidate = nextFreeCode(keyField.c_str());
  // Past the field's width no code is left.
  if (candidate >= std::pow(10.0, width)) return {};
  return platform::STRZERO(candidate, width);
}

void SZLACIM::mod(bool add) {
  // A double click or a button press during a running edit, deletion or list is ignored.
  if (fut) return;
  std::string proposal;
  if (add) {
    // The proposal is worked out before anything on the form changes, so when no code is left the
    // form is simply still browsing.
    const int previous = db::DBSELECTAREA(broz->DbSelect());
    proposal = proposedCode(codeWidth(), keyField());
    db::DBSELECTAREA(previous);
    if (proposal.empty()) {
      kerno::HIBAUZ(kNoFreeCode, std::nullopt, Value(shared_from_this()));
      return;
    }
  }
  // From here until toBrowseState the form counts as editing; the browse is disabled with its
  // group, so the row cannot be changed under the open fields.
  fut = true;
  SendCtrlGroup(Value(1), Value("Disable"));
  if (addressees()) {
    pamegjsz->Enable();
    padosz->Enable();
  }
  g_ren->Show();
  g_meg->Show();
  for (const auto& f : {megn, irsz, varos, utca}) f->Enable();
  // Remembered for ok, which appends a row when this is true and otherwise writes over the current
  // one.
  felvitel = add;
  if (add) {
    kod->SetData(Value(proposal));
    // A new addressee starts as a copy of the current one's address, but the header note (a
    // contract number, say) and the tax number are that addressee's own: copied unnoticed
    // they would go onto another payer's invoices.
    if (addressees()) {
      pamegjsz->SetData(Value(std::string()));
      padosz->SetData(Value(std::string()));
    }
  }
  SetFocus(Value(megn));
}

bool SZLACIM::appendWithFreeCode() {
  // The form must be owned by a shared pointer, as in SZCIM, or shared_from_this fails.
  const Value self(shared_from_this());
  // The code shown was proposed when the add started; another workstation may have taken
  // it since. Checked again under the table's lock, which the append keeps until the write.
  kerno::FIL_LOCK();
  std::string code = platform::ALLTRIM(kod->GetData().textOr());
  // The code is looked up in order 1, whichever column the browse is sorted by; the user's order
  // is put back right after the search.
  const int order = db::DBSETORDER(1);
  const bool taken = shell::seekKey(Value(code));
  db::DBSETORDER(order);
  if (taken) {
    // Computed while the table lock is held, so no other workstation can take this code before the
    // row is added.
    code = proposedCode(codeWidth(), keyField());
    if (code.empty()) {
      db::DBUNLOCK();
      kerno::HIBAUZ(kNoFreeCode, std::nullopt, self);
      return false;
    }
    kod->SetData(Value(code));
    kerno::MYMSGBOX("A kód közben foglalt lett, az új kód: " + code, std::nullopt, self);
  }
  kerno::ADD_REC();
  // The code is stored at once; ok fills in the other fields, commits and then unlocks. A false
  // return leaves no lock behind, and ok then skips the writes.
  db::fieldPutByName(keyField(), Value(code));
  return true;
}

void SZLACIM::ok(bool write) {
  // Restores the caller's work area on every way out, including the early return below.
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(broz->DbSelect());
  if (write) {
    // Trailing blanks are cut on both sides of the comparison, so the padding of a stored field
    // does not count as a change.
    auto text = [](const std::shared_ptr<vexa2::kvSLE>& f) { return platform::TRIM(f->GetData().textOr()); };
    bool goOn = true;
    if (!felvitel && addressees()) {
      // Just the name and the address lead to the question; a new tax number or header note alone
      // is saved without it.
      const bool addressChanged = stored("SESZOV") != text(megn) || stored("IRSZ") != text(irsz) ||
                                  stored("VAROS") != text(varos) || stored("CIM") != text(utca);
      if (addressChanged)
        goOn = kerno::DONTES(addresseeWarning() + "\r\r\r" + "Folytatja a módosítást?", std::nullopt, false,
                             Value(shared_from_this()));
    }
    // Stays false when the user declines, no code is left or the row may not be written. The edit
    // then ends with nothing stored.
    bool locked = false;
    if (goOn && felvitel) {
      locked = appendWithFreeCode();
    } else if (goOn) {
      // Another workstation may have changed or deleted the row since it was shown.
      const auto outcome = kerno::RECSTAMP_LOCK(stamp_, Value(shared_from_this()));
      // The fields remain open and fut remains true, so the user can go on and press the button
      // again.
      if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
      locked = outcome == vexa2::kvRecordStamp::Outcome::Write;
    }
    if (locked) {
      if (addressees()) {
        db::fieldPutByName("SESZOV", megn->GetData());
        db::fieldPutByName("IRSZ", irsz->GetData());
        db::fieldPutByName("VAROS", varos->GetData());
        db::fieldPutByName("CIM", utca->GetData());
        db::fieldPutByName("PAMEGJSZ", pamegjsz->GetData());
        db::fieldPutByName("PADOSZ", padosz->GetData());
      } else {
        db::fieldPutByName("NEV", megn->GetData());
        db::fieldPutByName("TCIM3", irsz->GetData());
        db::fieldPutByName("TCIM1", varos->GetData());
        db::fieldPutByName("TCIM2", utca->GetData());
      }
      // Committed before the unlock, so that the next workstation to get the lock finds the
      // finished row.
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
  }
  // Reached after a write and after a cancel alike. Dropped input needs no undo, because stabil,
  // called through toBrowseState, fills the fields from the table again.
  g_ren->Hide();
  g_meg->Hide();
  if (addressees()) {
    pamegjsz->Disable();
    padosz->Disable();
  }
  for (const auto& f : {megn, irsz, varos, utca}) f->Disable();
  toBrowseState();
}

void SZLACIM::torol() {
  if (fut) return;
  // Set before the messages appear, so that no second action can start while they wait for an
  // answer.
  fut = true;
  SendCtrlGroup(Value(1), Value("Disable"));
  const Value self(shared_from_this());
  // A notice without a choice; the question that follows decides, and for sites it is the first
  // thing shown.
  if (addressees()) kerno::MYMSGBOX(addresseeWarning(), std::nullopt, self, std::nullopt, kerno::icon::Information);
  if (kerno::DONTES("Törölhető az elem?", std::nullopt, false, self)) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(broz->DbSelect());
    // On an empty table there is no row to lock or delete.
    if (!db::DBEOF()) {
      kerno::REC_LOCK();
      db::DBDELETE();
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
    // The pointer would otherwise stay on the deleted row.
    db::DBGOTOP();
  }
  toBrowseState();
}

void SZLACIM::list() {
  if (fut) return;
  fut = true;
  {
    // This block restores the previous area before the browse is refreshed and gets the focus.
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(broz->DbSelect());
    if (platform::pub<bool>("pub_graflist")) {
      kerno::Progress progress;
      kerno::GralistArgs args;
      args.title = addressListTitle(addressees());
      args.header = true;
      args.rule = false;
      args.footer = true;
      auto graphic = kerno::GRALIST(args);
      // GRALIST may return nothing; drawing and closing are then skipped, but the progress display
      // is stopped in both cases.
      if (graphic) drawAddressList(*graphic, addressees());
      progress.stop();
      if (graphic) kerno::GRALISTVEG(graphic, 0);
    } else {
      LAPALL("A");
      auto doc = addressTextList(addressees());
      showTextList(*doc);
      doc->Destroy();
    }
    // Listing moves through the same area the browse shows, so the pointer is put on a valid row
    // again.
    db::DBGOTOP();
  }
  broz->refreshall();
  SetFocus(Value(broz));
  // Cleared directly, without toBrowseState, because listing never disabled the control group.
  fut = false;
}

void SZLACIM::toBrowseState() {
  // Enabling the group switches on all its buttons, so the check for an empty table must follow
  // it; in the reverse order delete and modify would be available without a row.
  SendCtrlGroup(Value(1), Value("Enable"));
  disableRowButtonsWhenEmpty();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  // Cleared last, when buttons, browse and fields show the browsing state again.
  fut = false;
}

const platform::ClassInfo& SZLACIM::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("SZLACIM", {&_SZLACIM::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- SZCIM

Value SZCIM(int progi) {
  // Checked before MENUTILT, so an unknown mode raises its error without having begun a task.
  if (progi != 1 && progi != 2 && progi != 11)
    return shell::raiseUnknownProcedure("SZCIM(" + std::to_string(progi) + ")");
  const bool ownTask = progi != 11;
  if (ownTask && shell::MENUTILT()) return Value();
  // Each branch leaves the wanted table selected, and the form's constructor depends on that. Mode
  // 11 opens nothing and expects SZAMLA to be open already.
  if (progi == 1) kerno::NYIT(Value(0), "szamla");
  else if (progi == 2) NYIT_EXTRA(Value(0), "telep");
  else db::DBSELECTAREA("SZAMLA");
  const std::string qfej = progi == 2 ? kSiteTitle : kAddresseeTitle;
  {
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<SZLACIM>(progi, qfej, app, app);
    runCentred(form);
  }
  // The title shown on the form is also the text that is logged, whether or not anything was
  // changed.
  shell::EESEMIR(std::string("A"), qfej);
  // In mode 11 the tables belong to the caller, which goes on using them.
  if (ownTask) {
    db::DBCLOSEALL();
    shell::MENUIR();
  }
  return Value();
}

void registerCompanyProcedures() {
  platform::registerFunction("SZCIM", 1, 1, 'U', false, [](const Args& a) {
    // An argument that is not a number becomes 0, which SZCIM rejects as an unknown mode.
    return SZCIM(static_cast<int>(a[0].numOr(0)));
  });
  struct Task {
    const char* name;
    void (*run)();
  };
  for (const Task t : {Task{"BCNEV", BCNEV}, Task{"AFAKARB", AFAKARB}, Task{"CSBEALL", CSBEALL}, Task{"ESLEK", ESLEK}}) {
    // The function pointer is copied into the block, which is called long after this loop has
    // ended.
    auto run = t.run;
    platform::registerFunction(t.name, 0, 0, 'U', false, [run](const Args&) {
      run();
      return Value();
    });
  }
}

}  // namespace dorvanw::company
