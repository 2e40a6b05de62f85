/*
 * Maintains the igenylo table through one dialog that is either browsing or editing. While it
 * browses, a settled row runs stabil, which fills the disabled fields and takes a record stamp;
 * mod opens the fields, and ok writes or drops them and returns to browsing. For an existing
 * group, ok and torol check that stamp before they write or delete, so a stale screen does not
 * overwrite another workstation's change. fut is the shared busy flag: mod, torol and list refuse
 * to start while it is set. CSOPMOD opens the tables, shows the form and closes them on the way
 * out.
 */
#include "app/groups/etkcsop.h"

#include "app/common/codelookup.h"
#include "app/common/codeproposal.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "app/groups/groupparts.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"
#include "proclib/textlist/document.h"

namespace dorvanw::groups {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kTaskTitle = "Étketőcsoportok karbantartása";

std::string trimmedField(const char* name) { return platform::ALLTRIM(db::fieldGetByName(name).textOr()); }

}  // namespace

std::string siteName(const Value& code) { return shell::JIXSEEKTEXT("telep", code, "nev", 1); }

// ---------------------------------------------------------------- layout

_ETKCSOP::_ETKCSOP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{350, 35}),
                      size.value_or(gui::Size{705, 467}), withFormFont(std::move(presParam)), visible) {
  // Positions count upwards from the bottom edge: the browse at y 120 stands above the captions at
  // 92, and these above their fields at 68.
  taskList = true;
  setTitle("etkcsop");
  broz = tableBrowse({4, 120}, {444, 320});
  Static1 = label({16, 92}, {32, 20}, "Azon", kLeft);
  Static2 = label({80, 92}, {80, 20}, "Név", kLeft);
  Static11 = label({16, 40}, {56, 20}, "Telephely:");
  kod = entry({16, 68}, {48, 20});
  megn = entry({80, 68}, {264, 20});
  telep = entry({104, 40}, {28, 20});
  g_ren = button({56, 8}, {100, 24}, "~Rendben");
  g_meg = button({200, 8}, {100, 24}, "~Mégsem");
  g_lis = button({464, 360}, {92, 24}, "~Lista");
  g_fel = button({464, 320}, {92, 24}, "~Felvitel");
  g_del = button({464, 280}, {92, 24}, "~Törlés");
  g_mod = button({464, 224}, {92, 24}, "~Módosítás");
  g_kil = button({464, 172}, {92, 24}, "~Kilépés");
  Static12 = label({80, 40}, {20, 20}, "F1", kRight, "10.System Bold");
  s_telep1 = label({136, 40}, {208, 20}, "", kLeft, {}, 2);
  s_telep2 = label({348, 40}, {328, 20}, "", kLeft, {}, 2);
  pbHelp = helpButton({664, 4});
}

gui::Window& _ETKCSOP::create() {
  // A repeated call returns here, so the controls are not created twice. The second check leaves
  // when the dialog itself did not come up, since the controls are placed on its drawing area.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, Static1, Static2, Static11, kod, megn, telep, g_ren, g_meg, g_lis, g_fel,
                                     g_del, g_mod, g_kil, Static12, s_telep1, s_telep2, pbHelp});
  return *this;
}

const platform::ClassInfo& _ETKCSOP::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_ETKCSOP", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

ETKCSOP::ETKCSOP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _ETKCSOP(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle(kTaskTitle);
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  const Value none;
  broz->stableBlock = layout::action([this] { stabil(); });
  broz->on.itemSelected = [this](const Args&) {
    mod(false);
    return Value();
  };
  browseSelected(broz, Value::array({
      Value::array({Value("Kód"), Value("KOD"), none, Value(3), none, Value(1)}),
      Value::array({Value("Név"), Value("NEV"), none, Value(20), none, Value(2)}),
      Value::array({Value("Telephyely"), Value::block([](const Args&) {
                      // The alias makes the column read igenylo whichever area is selected when
                      // the browse evaluates the block. Painting a row also moves telep to that
                      // row's site.
                      const Value code = db::fieldGetByName("IGENYLO->TELEP");
                      return Value(code.textOr() + " " + siteName(code));
                    }),
                    none, Value(16)}),
  }));
  kod->Picture(Value("@K 999"));
  // One upper-case position and 29 free ones: a name of at most 30 characters.
  megn->Picture(Value("@K !" + std::string(29, 'X')));
  telep->Picture(Value("@K 99"));
  telep->on.keyboard = [this](const Args& a) {
    // shared_from_this works only once a shared_ptr owns the form, so it is called when a key
    // arrives and not in the constructor.
    auto form = std::dynamic_pointer_cast<vexa2::kvDialog>(shared_from_this());
    F1KOD(static_cast<int>(a[0].numOr(0)), telep, "telep", s_telep1, s_telep2, 1, form);
    return Value();
  };
  g_ren->Activate(layout::action([this] { ok(true); }));
  g_meg->Activate(layout::action([this] { ok(false); }));
  g_lis->Activate(layout::action([this] { list(); }));
  g_fel->Activate(layout::action([this] { mod(true); }));
  g_del->Activate(layout::action([this] { torol(); }));
  g_mod->Activate(layout::action([this] { mod(false); }));
  g_kil->Activate(layout::action([this] { EndDialog(); }));
  // Group 1 holds what is usable while browsing; mod, ok and torol switch it as a whole. g_ren and
  // g_meg stay out of it, because they are shown just for an edit.
  AddCtrlGroup(Value(1), Value::array({Value(broz), Value(g_lis), Value(g_fel), Value(g_del), Value(g_mod),
                                       Value(g_kil)}));
  pbHelp->mutat = "etkcsop";
}

gui::Window& ETKCSOP::create() {
  if (Status() == 1) return *this;
  _ETKCSOP::create();
  if (Status() != 1) return *this;
  g_ren->Hide();
  g_meg->Hide();
  // mod later enables megn and telep but not kod, so a code comes from the proposal and is not
  // typed or changed here.
  for (const auto& f : {kod, megn, telep}) f->Disable();
  stabil();
  // A missing or non-logical pub_csakez counts as true, which gives the full set of functions.
  if (platform::memvarGet("pub_csakez").value_or(Value(true)).logicalOr(true)) {
    emptyTableButtons();
  } else {
    // The sibling canteen program keeps the groups: browsing and the list only.
    broz->on.itemSelected = [](const Args&) { return Value(); };
    g_fel->Hide();
    g_del->Hide();
    g_mod->Hide();
  }
  return *this;
}

Value ETKCSOP::self() { return Value(shared_from_this()); }

// Only disables, never enables: callers first enable group 1 and then call this, or the buttons
// would come back on an empty table. End of file on the browse's area is taken as "no groups".
void ETKCSOP::emptyTableButtons() {
  const int previous = db::DBSELECTAREA(broz->DbSelect());
  if (db::DBEOF()) {
    g_lis->Disable();
    g_del->Disable();
    g_mod->Disable();
  }
  db::DBSELECTAREA(previous);
}

void ETKCSOP::stabil() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(broz->DbSelect());
  kod->SetData(db::fieldGetByName("KOD"));
  megn->SetData(db::fieldGetByName("NEV"));
  const Value site = db::fieldGetByName("TELEP");
  telep->SetData(site);
  // siteName leaves telep on the record it found, and the address fields below are read from
  // there, so this call has to come before them.
  s_telep1->setCaption(siteName(site));
  s_telep2->setCaption(trimmedField("TELEP->TCIM3") + " " + trimmedField("TELEP->TCIM1") + " " +
                       trimmedField("TELEP->TCIM2"));
  using Field = vexa2::kvRecordStamp::Field;
  // The stamp covers the two fields an edit can change. The blocks put a re-read value back on the
  // screen when RECSTAMP_LOCK finds that the record has moved on.
  stamp_ = vexa2::kvRecordStamp({Field{"NEV", "Megnevezés", [this](const Value& v) { megn->SetData(v); }},
                                 Field{"TELEP", "Telephely", [this](const Value& v) {
                                         telep->SetData(v);
                                         s_telep1->setCaption(siteName(v));
                                       }}});
  // Taken last, from the same record the fields were just filled from; it is the state that ok and
  // torol compare with.
  stamp_.Take();
}

void ETKCSOP::mod(bool add) {
  if (fut) return;
  if (add) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(broz->DbSelect());
    // The proposal is made before fut is set and the controls are switched, so the refusal below
    // can simply return with the form still browsing.
    const double proposal = nextFreeCode("KOD");
    // A code beyond three digits would be cut on storing and collide with an existing one.
    if (proposal > kLastGroupCode) {
      kerno::HIBAUZ("Nincs szabad csoportkód!", std::nullopt, self());
      return;
    }
    // Padded with zeros to the field's three digits: 7 becomes "007". Name and site are not
    // cleared, so a new group starts with those of the group shown.
    kod->SetData(Value(platform::STRZERO(proposal, 3)));
  }
  fut = true;
  felvitel = add;
  SendCtrlGroup(Value(1), Value("Disable"));
  g_ren->Show();
  g_meg->Show();
  megn->Enable();
  telep->Enable();
  SetFocus(Value(megn));
}

void ETKCSOP::ok(bool save) {
  {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(broz->DbSelect());
    if (save) {
      if (felvitel) {
        // The record is appended here and not in mod, so a cancelled addition leaves no empty
        // group behind.
        kerno::ADD_REC();
        db::fieldPutByName("KOD", kod->GetData());
      } else {
        // Another workstation may have changed or deleted the group since it was shown.
        const auto outcome = kerno::RECSTAMP_LOCK(stamp_, self());
        // fut, the open fields and the two buttons stay as they are, so the user can look at the
        // re-read values and press Rendben or Mégsem again.
        if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
        // With save off the write below is skipped, and the form goes back to browsing as after
        // Mégsem.
        if (outcome == vexa2::kvRecordStamp::Outcome::Deleted) save = false;
      }
    }
    if (save) {
      db::fieldPutByName("NEV", megn->GetData());
      db::fieldPutByName("TELEP", telep->GetData());
      // Committed before the unlock, so that the next workstation to get the lock finds the new
      // values.
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
  }
  g_ren->Hide();
  g_meg->Hide();
  megn->Disable();
  telep->Disable();
  SendCtrlGroup(Value(1), Value("Enable"));
  emptyTableButtons();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  // Cleared last: until the browse is refreshed and the stamp taken anew, no other action can
  // start.
  fut = false;
}

std::string groupChangedText() {
  return "A csoportot közben megváltoztatta egy másik munkahely, nem töröltem!\r\rKérem nézze meg újra!";
}

void ETKCSOP::torol() {
  if (fut) return;
  fut = true;
  SendCtrlGroup(Value(1), Value("Disable"));
  if (kerno::DONTES("Törölhető az elem?", std::nullopt, false, self())) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(broz->DbSelect());
    stamp_.Goto();  // the group the question was about
    // The lock comes before the comparison; otherwise the group could still change between the
    // check and the deletion. The group's rows in igmenu are not touched here: deleteOrphans
    // removes them when the menu task opens.
    kerno::REC_LOCK();
    // Deleted only as the user saw it when asked.
    if (stamp_.Deleted()) kerno::HIBAUZ(vexa2::kvRecordStamp::DeletedText(), std::nullopt, self());
    else if (!stamp_.Changed().empty()) kerno::HIBAUZ(groupChangedText(), std::nullopt, self());
    else db::DBDELETE();
    // Runs after a refusal as well, because the record was locked in all three cases.
    db::DBCOMMIT();
    db::DBUNLOCK();
    // Leaves the deleted record, so that the end-of-file test in emptyTableButtons speaks about
    // the table and not about the old position.
    db::DBGOTOP();
  }
  SendCtrlGroup(Value(1), Value("Enable"));
  emptyTableButtons();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  fut = false;
}

void ETKCSOP::list() {
  const std::string title = "Étketőcsoportok";
  if (fut) return;
  fut = true;
  {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(broz->DbSelect());
    // Read at each press, so a changed pub_graflist takes effect without reopening the form. Unset
    // means the graphic list.
    if (platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true)) graphicList(title);
    else textList(title);
    db::DBSELECTAREA(broz->DbSelect());
    // Both lists run to the end of file; without this the browse would be refreshed from there.
    // The cursor therefore lands on the first group, not on the one it stood on.
    db::DBGOTOP();
  }
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  fut = false;
}

void ETKCSOP::graphicList(const std::string& title) {
  using Row = kerno::MyPreview::HeaderRow;
  kerno::Progress progress;
  kerno::GralistArgs args;
  args.title = title;
  args.rule = false;
  auto ops = kerno::GRALIST(args);
  // Without a print object nothing is printed, and list still restores the browse.
  if (!ops) return;
  const std::string listFontName = gui::nationalText(127);
  const int listFont = ops->font(listFontName);
  const int titleFont = ops->font(listFontName + gui::nationalText(108));
  ops->font(std::string("10.Courier New"));
  // The captions' offsets 0, 130 and 850 are repeated in the print calls of the loop and have to
  // be changed together with them.
  const std::vector<Row> rows{{false, {{" ", 0, listFont}}},
                              {false, {{title, 0, titleFont, 200}}},
                              {false, {{" ", 0, listFont}}},
                              {false, {{"Kód", 0}, {"Megnevezés", 130}, {"Telephely", 850}}},
                              Row::Rule()};
  const int area = broz->DbSelect();
  // The area is selected again before the first move and before each skip, because siteName and
  // the print calls work in between and the skip must hit igenylo.
  for (db::DBSELECTAREA(area), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(area), db::DBSKIP(1)) {
    ops->fejlec(rows, 200);
    ops->print(db::fieldGetByName("KOD").textOr(), 0, std::nullopt, listFont);
    ops->eprint(db::fieldGetByName("NEV").textOr(), 130, 0);
    ops->eprint(siteName(db::fieldGetByName("TELEP")), 850, 0);
  }
  progress.stop();
  kerno::GRALISTVEG(ops, 0);
}

void ETKCSOP::textList(const std::string& title) {
  const Value version = platform::memvarGet("pub_ver").value_or(Value(std::string()));
  platform::setPub("pub_ver", Value(std::string()));
  // Puts pub_ver back on every way out, an exception included.
  shell::ScopeExit restore([version] { platform::setPub("pub_ver", version); });
  // The title is centred in 77 columns, the same number that HeaderWidth gets below.
  const std::vector<std::string> header{" ", platform::PADC(title, 77), " ",
                                        "  Kód Név" + std::string(28, ' ') + "Telephely"};
  LAPALL();
  kerno::DOCUMENT doc;
  doc.Title = title;
  doc.setheader(header);
  doc.HeaderWidth = 77;
  const int area = broz->DbSelect();
  for (db::DBSELECTAREA(area), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(area), db::DBSKIP(1))
    doc.addline("   " + db::fieldGetByName("KOD").textOr() + " " + db::fieldGetByName("NEV").textOr() + " " +
                siteName(db::fieldGetByName("TELEP")));
  showTextList(doc);
  doc.Destroy();
}

const platform::ClassInfo& ETKCSOP::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("ETKCSOP", {&_ETKCSOP::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

Value CSOPMOD() {
  // Leaves before the guard below exists, so a refused start neither closes tables nor calls
  // MENUIR.
  if (shell::MENUTILT()) return Value();
  // From here on each exit closes the tables and calls MENUIR, also when VEDO refuses.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  if (!upkeep::VEDO()) return Value();
  // telep is opened first and igenylo last, because the form browses the area that is selected
  // when it is constructed.
  NYIT_EXTRA(Value(0), "telep", std::nullopt, std::nullopt, true);
  NYIT_EXTRA(Value(0), "igenylo");
  showCentred(std::make_shared<ETKCSOP>(appWindow(), appWindow()));
  // Written once the form has been shown, whether or not a group was changed.
  shell::EESEMIR(std::string("A"), std::string(kTaskTitle));
  return Value();
}

}  // namespace dorvanw::groups
