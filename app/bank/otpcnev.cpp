/*
 * Lets the clerk edit the single otp_cnev record in a modal form, and registers the bank tasks
 * under their menu names. OTPCNEV opens the table and makes sure a record exists before it builds
 * the form, because the form's constructor remembers the selected work area and reads the current
 * record there. Saving goes back to that area, locks the record against the stamp taken at loading
 * and writes the fields in one journal unit. The choice between OTP and giro changes only captions
 * and visible rows.
 */
#include "app/bank/otpcnev.h"

#include "app/bank/atadotp.h"
#include "app/bank/elutkarb.h"
#include "app/bank/otplis.h"
#include "app/bank/otpmas.h"
#include "app/bank/posting.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/company/formrun.h"
#include "app/journal/journalunit.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::bank {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

bool otpFormat() {
  // A missing pub_bank counts as empty text, so the question can be asked before the variable
  // exists.
  return platform::contains("OTP", platform::memvarGet("pub_bank").value_or(Value("")).textOr());
}

// Vertical positions grow upwards: the serial number row at 148 is the top one, the buttons at 12
// the bottom. The title set here lasts only until the derived constructor replaces it.
_CNEVOTP::_CNEVOTP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{514, 33}),
                      size.value_or(gui::Size{456, 222}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("cnevotp");
  Static1 = label({24, 148}, {148, 20}, "OTP-től kapott sorszám:");
  Static2 = label({24, 120}, {148, 20}, "Technikai elszám. számla:");
  Static31 = label({24, 92}, {148, 20}, "Bank neve:");
  Static3 = label({24, 64}, {148, 20}, "Pénzforgalmi jelzőszám:");
  sorsz = entry({180, 148}, {52, 20});
  tepfjsz = entry({180, 120}, {200, 20});
  banknev = entry({180, 92}, {248, 20});
  lkpfjsz = entry({180, 64}, {200, 20});
  g_ren = button({52, 12}, {100, 24}, "~Rendben");
  g_meg = button({180, 12}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({316, 12});
}

gui::Window& _CNEVOTP::create() {
  // A form already created is returned as it is, so a repeated call does not build the controls
  // twice.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  // The order of this list is also the Tab order: the four entries from top to bottom, then the
  // buttons.
  vexa2::createOnDrawingArea(*this,
                             {Static1, Static2, Static31, Static3, sorsz, tepfjsz, banknev, lkpfjsz, g_ren, g_meg, pbHelp});
  return *this;
}

const platform::ClassInfo& _CNEVOTP::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_CNEVOTP", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

CNEVOTP::CNEVOTP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _CNEVOTP(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), area_(db::SELECT()) {
  setTitle("Banki utalás alapadatai");
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  using Stamp = vexa2::kvRecordStamp;
  // The TEPFJSZ caption follows the bank format here just as create() changes the label, so both
  // name the field alike.
  stamp_ = Stamp({Stamp::Shown("SORSZ", "OTP-től kapott sorszám", sorsz),
                  Stamp::Shown("TEPFJSZ", otpFormat() ? "Technikai elszám. számla" : "Technikai azonosító", tepfjsz),
                  Stamp::Shown("BANKNEV", "Bank neve", banknev),
                  Stamp::Shown("LKPFJSZ", "Pénzforgalmi jelzőszám", lkpfjsz)});
  // Both calls need otp_cnev selected with its record current; rend() later has this stamp
  // compared with the record.
  stamp_.Show();
  stamp_.Take();
  sorsz->Picture(Value("@K 999"));
  // With @R the dashes are display only: 123456781234567812345678 appears as
  // 12345678-12345678-12345678.
  lkpfjsz->Picture(Value("@KR 99999999-99999999-99999999"));
  tepfjsz->Picture(Value("@K !!!!!!!!99999999"));
  // One capitalised character and 39 free ones give a name of at most 40 characters.
  banknev->Picture(Value("@K !" + std::string(39, 'X')));
  g_ren->Activate(action([this] { rend(); }));
  g_meg->Activate(action([this] { EndDialog(); }));
  pbHelp->mutat = "o_cnev";
}

gui::Window& CNEVOTP::create() {
  _CNEVOTP::create();
  if (!otpFormat()) {
    // Hidden only, not removed: rend() still writes sorsz, so the loaded serial number goes back
    // with the other fields.
    sorsz->hide();
    Static1->hide();
    Static2->setCaption("Technikai azonosító:");
  }
  return *this;
}

void CNEVOTP::rend() {
  // Field writes go to the selected area, which may have changed while the form was open.
  db::DBSELECTAREA(area_);
  // Another workstation may have saved the bank data since the form read them. The lock
  // lasts until the task closes its tables right after the form.
  const auto outcome = kerno::RECSTAMP_LOCK(stamp_, Value(shared_from_this()));
  if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
  if (outcome == vexa2::kvRecordStamp::Outcome::Deleted) {
    EndDialog();
    return;
  }
  journal::saveInUnit("bankadat", [this] {
    db::fieldPutByName("SORSZ", sorsz->GetData());
    db::fieldPutByName("TEPFJSZ", tepfjsz->GetData());
    db::fieldPutByName("BANKNEV", banknev->GetData());
    db::fieldPutByName("LKPFJSZ", lkpfjsz->GetData());
  }, "OTP-s alapadatok karbantartása");
  db::DBSELECTAREA(area_);
  EndDialog();
}

const platform::ClassInfo& CNEVOTP::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("CNEVOTP", {&_CNEVOTP::staticClassInfo()}).done();
  return info;
}

void OTPCNEV() {
  // This return comes before any table is opened, so it skips the closing steps at the end as
  // well.
  if (shell::MENUTILT()) return;
  kerno::NYIT(Value(0), "otp_cnev");
  if (db::DBEOF()) {
    // Two workstations opening the task on an empty table append one record between them.
    kerno::FIL_LOCK();
    // The look is repeated under the lock: if A and B both saw an empty table, A appends and
    // unlocks, then B finds A's record here and appends nothing.
    db::DBGOTOP();
    if (db::DBEOF()) kerno::ADD_REC(std::nullopt, true);
    // Committed before the unlock, so that the next station to get the lock sees the record.
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  {
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<CNEVOTP>(gui::AppDesktop(), app);
    company::runCentred(form);
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

void registerBankProcedures() {
  struct Task {
    const char* name;
    void (*run)();
  };
  for (const Task t : {Task{"OTPCNEV", OTPCNEV}, Task{"ATAD_OTP", ATAD_OTP}, Task{"OTPEPIT", OTPEPIT},
                      Task{"OTPVISSZA", OTPVISSZA}, Task{"OTPLIS", OTPLIS},
                      Task{"OTPMASOLAT", OTPMASOLAT}, Task{"ELUT_KARB", ELUT_KARB}}) {
    // The registered function outlives the loop, so it captures a copy of the pointer and not the
    // loop variable.
    auto run = t.run;
    platform::registerFunction(t.name, 0, 0, 'U', false, [run](const Args&) {
      run();
      return Value();
    });
  }
}

}  // namespace dorvanw::bank
