/*
 * Lets the user browse the article table and add, change or delete its records, and lists them as
 * text or in a graphic preview. The form has two control groups: browsing and task buttons, or
 * entry fields and the confirm and cancel buttons. cikkkarb() notes the task in fmod and switches
 * groups, rendben() carries the task out, and backToBrowse() switches back. statir() refills the
 * fields from the browse's current record and takes the stamp that a later change is checked
 * against. CIKKEK() opens the tables before the form is made and closes them after it.
 */
#include "app/groups/cikkkep.h"

#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/journal/journalunit.h"
#include "app/common/textlistshow.h"
#include "app/groups/groupparts.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"
#include "proclib/table/rectrans.h"
#include "proclib/textlist/document.h"

namespace dorvanw::groups {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kListTitle = "Áru / szolgáltatás lista";
// The journal's task of an article's save.
const char* const kArticleTask = "cikk";

// Reads from the work area selected at the moment, so the article table has to be selected before
// the call.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

// A colour variable that is not defined gives an empty Value, not an error.
Value colour(const char* name) { return platform::memvarGet(name).value_or(Value()); }

// The full text of an article's VAT rate, trimmed ("" when there is none).
std::string vatText() { return shell::JIXSEEKTEXT("afa", db::fieldGetByName("CIKK->CAFASZ"), "szov2", 1); }

}  // namespace

// ---------------------------------------------------------------- layout

_CIKKKEP::_CIKKKEP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{317, 127}),
                      size.value_or(gui::Size{616, 502}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("cikkkep");
  b_cikk = tableBrowse({0, 264}, {604, 204});
  Static2 = label({28, 236}, {64, 20}, "Azonosító:");
  g_cikksz = entry({96, 236}, {60, 20});
  Static1 = label({24, 212}, {68, 20}, "Megnevezés:");
  g_ciszov1 = entry({96, 212}, {284, 20});
  g_ciszov2 = entry({96, 188}, {284, 20});
  g_ciszov3 = entry({96, 164}, {284, 20});
  Static21 = label({20, 136}, {48, 20}, "Áfa %:");
  g_cafasz = entry({96, 136}, {24, 20});
  gn_cafasz = label({128, 136}, {184, 20}, "", kLeft, {}, 2);
  Static31 = label({4, 104}, {88, 20}, "Menny. egység:");
  g_cmbjel = entry({96, 104}, {48, 20});
  p_igen = button({48, 68}, {80, 24}, "&Rendben");
  p_nem = button({152, 68}, {80, 24}, "&Mégsem");
  p_mod = button({12, 4}, {80, 24}, "&Módosítás");
  p_fel = button({104, 4}, {80, 24}, "&Felvitel");
  p_tor = button({196, 4}, {80, 24}, "&Törlés");
  p_lis = button({288, 4}, {76, 24}, "&Listázás");
  p_vege = button({460, 4}, {76, 24}, "&Kilépés");
  pbHelp = helpButton({576, 4});
  Static211 = label({72, 136}, {20, 20}, "F1", kRight, "10.System Bold");
}

// A second call does nothing once Status() is 1. It is tested again after the base class has run,
// because the controls need a created dialog to be placed on.
gui::Window& _CIKKKEP::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {b_cikk,   Static2, g_cikksz, Static1, g_ciszov1, g_ciszov2, g_ciszov3,
                                     Static21, g_cafasz, gn_cafasz, Static31, g_cmbjel, p_igen,   p_nem,
                                     p_mod,    p_fel,   p_tor,    p_lis,   p_vege,    pbHelp,    Static211});
  return *this;
}

const platform::ClassInfo& _CIKKKEP::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_CIKKKEP", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

CIKKKEP::CIKKKEP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _CIKKKEP(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Áru / szolgáltatás karbantartás");
  // Closing is never refused, even during an edit. Entries not confirmed by then are lost, since
  // only rendben() writes to the table.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  const Value none;
  // The VAT column is a block and not a field name because its text comes from afa, found by the
  // article's code. The code is read with its CIKK alias, so it does not depend on the selected
  // work area.
  browseSelected(b_cikk, Value::array({
      Value::array({Value("Azon."), Value("CIKKSZ"), none, Value(4), none, Value(1)}),
      Value::array({Value("Megnevezés"), Value("CISZOV1"), none, Value(40), none, Value(2)}),
      Value::array({Value("Áfa"), Value::block([](const Args&) {
                      return Value(platform::TRIM(
                          kerno::GENSEEK("afa", db::fieldGetByName("CIKK->CAFASZ"), "szov").textOr()));
                    }),
                    none, Value(5)}),
      Value::array({Value("Menny.e."), Value("CMBJEL"), none, Value(5)}),
  }));
  b_cikk->on.itemSelected = [this](const Args&) {
    cikkkarb(ArticleChange);
    return Value();
  };
  b_cikk->cursorMode = 3;
  b_cikk->hScroll = false;
  // Runs when the browse has come to rest on a row, so that the fields below follow the cursor.
  b_cikk->stableBlock = layout::action([this] { statir(); });

  g_cikksz->SetData(Value(std::string(4, ' ')));
  g_cikksz->Picture(Value("9999"));
  for (const auto& f : {g_ciszov1, g_ciszov2, g_ciszov3}) {
    f->SetData(Value(std::string(70, ' ')));
    f->Picture(Value(std::string(70, 'X')));
  }
  g_cmbjel->SetData(Value(std::string(5, ' ')));
  g_cmbjel->Picture(Value("XXXXX"));
  g_cafasz->SetData(Value(" "));
  g_cafasz->Picture(Value("!"));
  // The number picks the case in cikkell(), and the last value tells valid_egy() to stop at that
  // field when it fails. The order here is the order of checking. The second and third name lines
  // are not listed, so they may stay blank.
  ellt = {{1, g_cikksz, true}, {2, g_ciszov1, true}, {3, g_cmbjel, true}, {6, g_cafasz, true}};
  for (const Check& c : ellt) {
    auto field = c.field;
    const int number = c.number;
    // Held weakly: the field's own handler must not keep the field alive.
    field->on.validate = [this, weak = std::weak_ptr(field), number](const Args& a) {
      // A true second argument switches the reporting off; a missing one counts as false, so the
      // fault is reported.
      auto field = weak.lock();
      return field ? Value(cikkell(field, !a[1].logicalOr(false), number)) : Value();
    };
  }
  // The form's shared pointer is fetched when the key arrives, because shared_from_this() cannot
  // be used while the constructor is still running.
  g_cafasz->on.keyboard = [this](const Args& a) {
    auto form = std::dynamic_pointer_cast<vexa2::kvDialog>(shared_from_this());
    F1KOD(static_cast<int>(a[0].numOr(0)), g_cafasz, "afa", gn_cafasz, nullptr, 0, form);
    return Value();
  };

  p_mod->Activate(layout::action([this] { cikkkarb(ArticleChange); }));
  p_fel->Activate(layout::action([this] { cikkkarb(ArticleNew); }));
  p_tor->Activate(layout::action([this] { cikkkarb(ArticleDelete); }));
  // The kind of list is chosen once, when the form is built; an undefined pub_graflist means the
  // graphic one. A later change of the variable does not reach an open form.
  if (platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true))
    p_lis->Activate(layout::action([this] { cikkgra(); }));
  else
    p_lis->Activate(layout::action([this] { cikklist(); }));
  p_vege->Activate(layout::action([this] { EndDialog(); }));
  p_igen->Activate(layout::action([this] { rendben(true); }));
  p_nem->Activate(layout::action([this] { rendben(false); }));
  // Group 1 is for browsing, group 2 for editing. A control added to the form belongs in one of
  // them, or it stays usable in both states.
  AddCtrlGroup(Value(1),
               Value::array({Value(p_fel), Value(p_mod), Value(p_tor), Value(p_lis), Value(p_vege), Value(b_cikk)}));
  AddCtrlGroup(Value(2), Value::array({Value(p_igen), Value(p_nem), Value(g_cikksz), Value(g_ciszov1),
                                       Value(g_ciszov2), Value(g_ciszov3), Value(g_cafasz), Value(g_cmbjel)}));
  pbHelp->mutat = "cikk";
}

gui::Window& CIKKKEP::create() {
  if (Status() == 1) return *this;
  _CIKKKEP::create();
  if (Status() != 1) return *this;
  SendCtrlGroup(Value(2), Value("Disable"));
  statir();
  return *this;
}

Value CIKKKEP::self() { return Value(shared_from_this()); }

// Called for each settled row and after every task. The guard gives back the caller's work area,
// and its block ends before the focus is set.
void CIKKKEP::statir() {
  {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(b_cikk->DbSelect());
    // The code is filled in separately and is not part of the stamp: a change never writes it.
    g_cikksz->SetData(db::fieldGetByName("CIKKSZ"));
    using Stamp = vexa2::kvRecordStamp;
    // The VAT code needs its own function because it fills two controls, the code and the text
    // beside it.
    stamp_ = Stamp({Stamp::Shown("CISZOV1", "Megnevezés", g_ciszov1),
                    Stamp::Shown("CISZOV2", "Megnevezés (2. sor)", g_ciszov2),
                    Stamp::Shown("CISZOV3", "Megnevezés (3. sor)", g_ciszov3),
                    Stamp::Shown("CMBJEL", "Menny. egység", g_cmbjel),
                    {"CAFASZ", "Áfa %", [this](const Value& v) {
                       g_cafasz->SetData(v);
                       gn_cafasz->setCaption(shell::JIXSEEKTEXT("afa", v, "szov", 1));
                     }}});
    // Fields and stamp are set from the same record one after the other, so the stamp holds what
    // the user sees. rendben() hands it to RECSTAMP_LOCK before saving a change.
    stamp_.Show();
    stamp_.Take();
  }
  SetFocus(Value(b_cikk));
}

// Starts a task; nothing is written until rendben(). The mode stays in fmod, which cikkell() and
// rendben() read later.
void CIKKKEP::cikkkarb(int mode) {
  fmod = mode;
  SendCtrlGroup(Value(1), Value("Disable"));
  if (mode == ArticleDelete) {
    // For a deletion only the two answer buttons are enabled, so the record stays visible but
    // cannot be edited. rendben() restores the caption whichever button is pressed.
    p_igen->SetCaption(Value("&Töröl"));
    p_igen->Enable();
    p_nem->Enable();
    return;
  }
  SendCtrlGroup(Value(2), Value("Enable"));
  if (mode == ArticleNew) {
    g_cikksz->SetData(Value(std::string(4, ' ')));
    for (const auto& f : {g_ciszov1, g_ciszov2, g_ciszov3}) f->SetData(Value(std::string(70, ' ')));
    g_cmbjel->SetData(Value("hó"));
    g_cafasz->SetData(Value(" "));
    gn_cafasz->setCaption("");
    SetFocus(Value(g_cikksz));
  } else {
    // Has to follow the enabling of the whole group, which would otherwise open the code field
    // again.
    g_cikksz->Disable();
    SetFocus(Value(g_ciszov1));
  }
}

// Checks one field, chosen by its number in ellt. With report false most faults give no message,
// but the result is still false and the frame still gets the error colour.
bool CIKKKEP::cikkell(const std::shared_ptr<vexa2::kvSLE>& field, bool report, int number) {
  kerno::VALIDHIBA();
  const Value kind(report ? 1 : 2);
  const Value value = field ? field->GetData() : Value();
  const std::string v = value.textOr();
  bool result = true;
  auto tell = [&](const std::string& message, bool always = false) {
    if (report || always) kerno::VALIDHIBA(Value(message), kind, Value(), self());
    result = false;
  };
  switch (number) {
    case 1:
      // Blanks are trimmed first, so "12" padded to four characters counts as two and is refused.
      if (platform::ALLTRIM(v).size() < 4) tell("Azonosítót végig ki kell tölteni!");
      // This is a text comparison; it agrees with numeric order because full codes have four
      // digits, as "0009" sorts before "0010". It applies to new articles only, so a reserved one
      // can still be changed.
      if (fmod == ArticleNew && v < kFirstFreeArticle) tell("A 0000 - 0013 azonosítók a rendszer számára fentartva!");
      break;
    case 2:
      if (platform::ALLTRIM(v).empty()) tell("Megnevezés kitöltése kötelező!");
      break;
    case 3:
      if (platform::ALLTRIM(v).empty()) tell("Mmennyiségi egység kitöltése kötelező!");
      break;
    case 6:
      // The blank code is tested first, so it is never looked up, and it is the one fault told
      // even with report false.
      if (platform::ALLTRIM(v).empty()) tell("ÁFA kód kitöltése kötelező!", true);
      else if (!kerno::GENSEEK("afa", value, "Found()", 1).logicalOr(false)) tell("Ismeretlen ÁFA kód!");
      break;
    default:
      break;
  }
  if (field)
    field->SetFocusFrame(colour("xfocus_col"), colour("xrequired_col"),
                         colour(result ? "xdefault_col" : "xerror_col"));
  return result;
}

// With check false nothing is tested and the frames only go back to the default colour, as after a
// cancel. With true the checking ends at the first failing field whose stop flag is set, and that
// field gets the focus.
bool CIKKKEP::valid_egy(bool check) {
  if (!check) {
    for (const Check& c : ellt)
      c.field->SetFocusFrame(colour("xfocus_col"), colour("xrequired_col"), colour("xdefault_col"));
    return true;
  }
  for (const Check& c : ellt) {
    if (!cikkell(c.field, true, c.number) && c.stop) {
      SetFocus(Value(c.field));
      return false;
    }
  }
  return true;
}

// The caller must have the article's record current and writable, either locked or just appended.
// The code is left out because only a new article gets one.
void CIKKKEP::putArticle() {
  db::fieldPutByName("CISZOV1", g_ciszov1->GetData());
  db::fieldPutByName("CISZOV2", g_ciszov2->GetData());
  db::fieldPutByName("CISZOV3", g_ciszov3->GetData());
  db::fieldPutByName("CMBJEL", g_cmbjel->GetData());
  db::fieldPutByName("CAFASZ", g_cafasz->GetData());
}

// Ends the task started by cikkkarb(). Paths that reach the last line return to browsing; those
// that return early leave the entry fields enabled so the user can correct them, except when the
// article has been deleted elsewhere.
void CIKKKEP::rendben(bool confirm) {
  db::DBSELECTAREA("CIKK");
  p_igen->SetCaption(Value("&Rendben"));
  if (!confirm) {
    valid_egy(false);
  } else if (fmod == ArticleDelete) {
    // A refused deletion also goes back to browsing, with the record untouched.
    if (g_cikksz->GetData().textOr() < kFirstFreeArticle) {
      kerno::HIBAUZ("A 0000 - 0013 kódok a rendszer számára fentartva! NEM törölhető", std::nullopt, self());
    } else {
      // The event line and the deletion are one unit, as every save of the form with its line.
      journal::JournalUnit unit;
      unit.begin(kArticleTask, text("CIKKSZ"));
      unit.event("", "Cikk törlés (" + text("CIKKSZ") + ")");
      unit.changeRecord([] { db::DBDELETE(); });
      unit.done();
    }
  } else if (fmod == ArticleChange) {
    // Another workstation may have changed or deleted the article since it was shown.
    const auto outcome = kerno::RECSTAMP_LOCK(stamp_, self());
    if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
    if (outcome == vexa2::kvRecordStamp::Outcome::Deleted) {
      backToBrowse();
      return;
    }
    // From here on the record is held locked, so a failed check has to release it before the user
    // goes on typing.
    if (!valid_egy(true)) {
      db::DBUNLOCK();
      return;
    }
    journal::JournalUnit unit;
    unit.begin(kArticleTask, text("CIKKSZ"));
    unit.changeLocked([this] { putArticle(); });
    unit.event("", "Áru / szolgáltatás módosítás (" + text("CIKKSZ") + ")");
    unit.done();
    db::DBUNLOCK();
  } else {
    const int order = db::INDEXORD();
    const long recno = db::RECNO();
    // The key search needs order 1 and moves the record pointer. Every refusal puts both back, so
    // the browse stands where it did and the user can correct the code.
    auto stay = [&] {
      db::DBSETORDER(order);
      db::DBGOTO(recno);
      SetFocus(Value(g_cikksz));
    };
    db::DBSETORDER(1);
    const Value ujcikk = g_cikksz->GetData();
    // The existence check and the append run under the table's lock, so two workstations
    // cannot add the same code at once.
    if (!kerno::FIL_LOCK()) {
      stay();
      return;
    }
    // Searches in order 1, set above. It comes before the field checks, so a code already in use
    // is reported first.
    if (shell::seekKey(ujcikk)) {
      db::DBUNLOCK();
      kerno::HIBAUZ("Ez a kód már létezik", std::nullopt, self());
      stay();
      return;
    }
    if (!valid_egy(true)) {
      db::DBUNLOCK();
      stay();
      return;
    }
    journal::JournalUnit unit;
    unit.begin(kArticleTask, ujcikk.textOr());
    unit.appendRecord();
    // The code is written before the event line is made, since that line reads it back from the
    // new record.
    db::fieldPutByName("CIKKSZ", ujcikk);
    putArticle();
    unit.store();
    unit.event("", "Áru / szolgáltatás felvitel (" + text("CIKKSZ") + ")");
    unit.done();
    db::DBUNLOCK();
    // Only the order is restored, not the old record number, so the browse comes back on the new
    // article.
    db::DBSETORDER(order);
  }
  backToBrowse();
}

// Shared end of every finished or cancelled task. statir() comes last and refills the fields from
// the table, which is also what discards cancelled entries, and it takes a fresh stamp.
void CIKKKEP::backToBrowse() {
  SendCtrlGroup(Value(1), Value("Enable"));
  SendCtrlGroup(Value(2), Value("Disable"));
  b_cikk->refreshall();
  SetFocus(Value(b_cikk));
  statir();
}

// Describes the index order of the selected work area: 1 and 3 are by code, 2 by name. Any other
// order gives no value, and the lists then leave the title row out.
std::optional<std::string> CIKKKEP::orderText() const {
  const int order = db::INDEXORD();
  if (order == 1 || order == 3) return std::string(" - kód sorrendben");
  if (order == 2) return std::string(" - megnevezés sorrendben");
  return std::nullopt;
}

// Lists the articles in the browse's current order. The loop runs to the end of the table, so the
// record number is kept and restored before the browse is refreshed.
void CIKKKEP::cikklist() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(b_cikk->DbSelect());
  const long recno = db::RECNO();
  kerno::DOCUMENT doc;
  doc.Title = kListTitle;
  std::vector<std::string> header;
  if (const auto order = orderText()) header.push_back(platform::PADC(kListTitle + *order, 78));
  header.push_back("<C+>");
  header.push_back(" Kód  Megnevezés" + std::string(41, ' ') + "Áfa %" + std::string(26, ' ') + "M.egys");
  doc.setheader(header);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    doc.addline(text("CIKKSZ") + " " + platform::LEFT(text("CISZOV1"), 50) + " " + platform::LEFT(vatText(), 30) +
                " " + text("CMBJEL"));
    // A second or third name line gets a row of its own only when it is not blank; like the first,
    // it is cut to 50 characters.
    for (const char* more : {"CISZOV2", "CISZOV3"})
      if (!platform::ALLTRIM(text(more)).empty()) doc.addline(std::string(6, ' ') + platform::LEFT(text(more), 50));
  }
  db::DBGOTO(recno);
  showTextList(doc);
  doc.Destroy();
  b_cikk->refreshall();
  SetFocus(Value(b_cikk));
}

void CIKKKEP::cikkgra() {
  using Row = kerno::MyPreview::HeaderRow;
  shell::SelectedAreaGuard back;
  const int area = b_cikk->DbSelect();
  db::DBSELECTAREA(area);
  const long recno = db::RECNO();
  kerno::GralistArgs args;
  args.title = kListTitle;
  auto ops = kerno::GRALIST(args);
  // Without a preview the method leaves before the record pointer has moved, so only the work area
  // needs restoring.
  if (!ops) return;
  const int fsor = ops->font(gui::nationalText(127));
  std::vector<Row> rows;
  if (const auto order = orderText()) rows.push_back({false, {{kListTitle + *order, 0, std::nullopt, 200}}});
  rows.push_back({false, {{" ", 0, fsor}}});
  rows.push_back({false, {{"Kód", 0, fsor}, {"Megnevezés", 150}, {"Áfa %", 1000}, {"Me.egys.", 1500}}});
  ops->setfont(fsor);
  // The article table is selected again before the first record and before each skip, so the loop
  // moves in the right table whatever area the printing calls leave selected.
  for (db::DBSELECTAREA(area), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(area), db::DBSKIP(1)) {
    ops->fejlec(rows, 200);
    ops->print(text("CIKKSZ"), 0, std::nullopt, fsor);
    ops->eprint(text("CISZOV1"), 150, 0);
    ops->eprint(vatText(), 1000, 0);
    ops->eprint(text("CMBJEL"), 1500, 0);
    for (const char* more : {"CISZOV2", "CISZOV3"})
      if (!platform::ALLTRIM(text(more)).empty()) ops->print(text(more), 150);
  }
  db::DBSELECTAREA(area);
  db::DBGOTO(recno);
  kerno::GRALISTVEG(ops);
  b_cikk->refreshall();
  SetFocus(Value(b_cikk));
}

const platform::ClassInfo& CIKKKEP::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("CIKKKEP", {&_CIKKKEP::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

Value CIKKEK() {
  // Leaves before the scope guard exists, so a refused start neither closes tables nor calls
  // MENUIR().
  if (shell::MENUTILT()) return Value();
  // Set up before the tables are opened, so they are closed and MENUIR() is called on every way
  // out, an exception included.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  // Both tables must be open before the form is built: its VAT column, F1 lookup and checks use
  // afa, and the browse shows cikk.
  kerno::NYIT(Value(0), "afa");
  kerno::NYIT(Value(0), "cikk");
  showCentred(std::make_shared<CIKKKEP>(appWindow(), appWindow()), true);
  return Value();
}

}  // namespace dorvanw::groups
