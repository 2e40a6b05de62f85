/*
 * Edits the cheque printing parameters kept in one record of paramet. CSBEALL opens the table and
 * the form; _CSBE makes the controls, and CSBE loads them through a record stamp and writes them
 * back under a lock. The vertical correction is shown with the opposite sign from the stored one,
 * and both directions convert it. Saving also updates three public variables, so the running
 * program and the record hold the same values.
 */
#include "app/company/csbe.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/company/formrun.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::company {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {
// Label style for the three hint texts, which are too long for one line of their box.
constexpr int kWrapped = 16;
}

_CSBE::_CSBE(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
             Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{468, 312}),
                      size.value_or(gui::Size{515, 218}), withFormFont(std::move(presParam)), visible) {
  // Here the controls are just constructed; create() gives them their windows, so a new control
  // has to join the list there.
  taskList = true;
  setTitle("csbe");
  Static2 = label({8, 108}, {124, 20}, "Vizszintes korrekcíó:");
  Static3 = label({8, 156}, {124, 20}, "Csekk típusa::");
  Static4 = label({8, 60}, {124, 20}, "Függőleges korrekció");
  c_tip = entry({136, 156}, {24, 20});
  c_viz = entry({136, 108}, {56, 20});
  c_fug = entry({136, 60}, {56, 20});
  g_ren = button({16, 12}, {100, 24}, "~Rendben");
  g_meg = button({136, 12}, {100, 24}, "~Mégsem");
  Static1 = label({172, 150}, {124, 32}, "1  - laponként 3 db csekk 2  - laponként 1 db csekk", kWrapped);
  Static5 = label({200, 54}, {300, 32},
                  "A csökkenő érték az első sort a lap tetejéhez képest, a  közeliti (200). A nővekvő éték pedig a "
                  "lap alja felé tolja (500).",
                  kWrapped);
  Static51 = label({200, 102}, {300, 32},
                   "A bal margóhoz (kb. 1 cm) képest tized miliméterben lehet a nyomtatást jobbra/balra igazitani.",
                   kWrapped);
  pbHelp = helpButton({480, 12});
}

gui::Window& _CSBE::create() {
  // A repeated call does nothing once the status is 1, and the controls are created only if the
  // base dialog has reached it.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(
      *this, {Static2, Static3, Static4, c_tip, c_viz, c_fug, g_ren, g_meg, Static1, Static5, Static51, pbHelp});
  return *this;
}

const platform::ClassInfo& _CSBE::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_CSBE", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

CSBE::CSBE(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
           Value presParam, bool visible)
    : _CSBE(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), area_(db::SELECT()) {
  setTitle("Csekk nyomtatás paraméterei");
  // Closing the window cancels: nothing is written.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  using Stamp = vexa2::kvRecordStamp;
  // Ties each field to its label and to the way it is shown. C_FUG needs its own setter because of
  // the sign: a stored -350 appears as 350, and a value that is not a number appears as 0.
  stamp_ = Stamp({Stamp::Shown("C_TIP", "Csekk típusa", c_tip), Stamp::Shown("C_VIZ", "Vízszintes korrekció", c_viz),
                  {"C_FUG", "Függőleges korrekció", [this](const Value& v) { c_fug->SetData(Value(-v.numOr(0))); }}});
  // The first loading goes through the stamp's setters, so the sign change is applied the same way
  // as after a reread. The record of the selected area is what gets loaded, so paramet must be
  // selected before the form is constructed.
  stamp_.Show();
  stamp_.Take();
  c_tip->Picture(Value("@K 9"));
  c_viz->Picture(Value("@K 999999"));
  c_fug->Picture(Value("@K 999999"));
  g_meg->Activate(action([this] { vege(false); }));
  g_ren->Activate(action([this] { vege(true); }));
  pbHelp->mutat = "csbe";
}

// With save false it goes straight to closing. Otherwise the lock comes first, and both ways out
// of it without a write leave the public variables untouched too.
void CSBE::vege(bool save) {
  if (save) {
    db::DBSELECTAREA(area_);
    // The lock lasts until the task closes its tables right after the form. Another
    // workstation may have saved the parameters since the form read them.
    const auto outcome = kerno::RECSTAMP_LOCK(stamp_, Value(shared_from_this()));
    if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
    if (outcome == vexa2::kvRecordStamp::Outcome::Deleted) {
      EndDialog();
      return;
    }
    // The controls are read after the lock, and once only, so the record and the public variables
    // receive the same values. The sign is turned back here: 200 on the form is stored as -200.
    const Value layout = c_tip->GetData();
    const Value across = c_viz->GetData();
    const Value upward(-c_fug->GetData().numOr(0));
    db::fieldPutByName("C_TIP", layout);
    db::fieldPutByName("C_VIZ", across);
    db::fieldPutByName("C_FUG", upward);
    platform::setPub("pub_csfaj", layout);
    platform::setPub("pub_cseb", across);
    platform::setPub("pub_csea", upward);
  }
  EndDialog();
}

const platform::ClassInfo& CSBE::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("CSBE", {&_CSBE::staticClassInfo()}).done();
  return info;
}

void CSBEALL() {
  if (shell::MENUTILT()) return;
  // Opening paramet just before the form matters: the CSBE constructor keeps the area selected at
  // that moment and vege() returns to it.
  kerno::NYIT(Value(0), "paramet");
  {
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<CSBE>(gui::AppDesktop(), app);
    runCentred(form);
  }
  // The form is released at the end of the block above, before its table is closed; closing also
  // ends the lock taken by a save.
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::company
