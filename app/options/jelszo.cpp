/*
 * Runs the user list and its entry fields as one modal window built on two control groups, the
 * entry (1) and the list with its buttons (2). mod() shows group 1 and disables group 2, ok()
 * stores or drops the entry, and toList() switches back. While fut is set, mod() and torol()
 * return at once. For a change, stamp_ carries the record as read from mod() to ok(), which has it
 * checked under the lock before writing.
 */
#include "app/options/jelszo.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/passwords.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::options {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

constexpr int kServiceUser = 99;
constexpr int kNameLength = 30;
constexpr int kPasswordLength = 15;
constexpr const char* kTitle = "Felhasználó és jelszó karbantartás";

// Both password fields are made here, so they share one length limit, the same one that sizes
// their picture and blank fill in the JELSZO constructor.
std::shared_ptr<vexa2::kvSLE> passwordField(gui::Point pos) {
  auto f = entry(pos, {104, 20});
  f->bufferLength = kPasswordLength;
  f->unReadable = true;
  return f;
}

}  // namespace

_JELSZO::_JELSZO(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{570, 78}),
                      size.value_or(gui::Size{433, 494}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("jelszo");
  broz = tableBrowse({12, 160}, {284, 292});
  s_user = label({16, 132}, {96, 20}, "Felhasználó neve", kLeft);
  s_jel1 = label({244, 108}, {64, 20}, "Jelszó:");
  s_jel2 = label({244, 76}, {64, 20}, "Új jelszó:");
  user = entry({16, 108}, {220, 20});
  user->bufferLength = kNameLength;
  jel1 = passwordField({312, 108});
  jel2 = passwordField({312, 76});
  g_ren = button({100, 16}, {100, 24}, "~Rendben");
  g_meg = button({244, 16}, {100, 24}, "~Mégsem");
  g_fel = button({312, 360}, {100, 24}, "~Felvitel");
  g_del = button({312, 320}, {100, 24}, "~Törlés");
  g_mod = button({312, 264}, {100, 24}, "~Módosítás");
  g_kil = button({312, 212}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({392, 16});
  pbHelp->setCaption("x");
}

// A repeated call returns early once the window exists. The controls come only after the base
// dialog reports status 1, because they are placed on its drawing area.
gui::Window& _JELSZO::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, s_user, s_jel1, s_jel2, user, jel1, jel2, g_ren, g_meg, g_fel, g_del,
                                     g_mod, g_kil, pbHelp});
  return *this;
}

const platform::ClassInfo& _JELSZO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_JELSZO", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// area_ keeps the work area selected at this moment, so the table must be open and selected before
// the form is made; JELSZOKAR does that with NYIT.
JELSZO::JELSZO(const std::string& title, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _JELSZO(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), area_(db::SELECT()) {
  setTitle(title);
  // The answer is true in every state, so the window may be closed with an entry on screen, which
  // is then dropped unsaved.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  broz->ConnectDb(area_);
  broz->EnableSearch(Value(true));
  const Value none;
  broz->AddColumnDB(Value::array({Value::array({Value("Felhasználó"), Value("nev"), none, Value(20)})}));
  broz->hScroll = false;
  broz->on.itemSelected = [this](const Args&) {
    mod(false);
    return Value();
  };
  // One "!" and 29 "X" make 30 positions, equal to kNameLength. ok() raises the whole name to
  // upper case, whatever the field let through.
  user->Picture(Value("@K !" + std::string(kNameLength - 1, 'X')));
  for (const auto& f : {jel1, jel2}) f->Picture(Value("@K " + std::string(kPasswordLength, 'X')));
  user->SetData(Value(std::string(kNameLength, ' ')), Value(false));
  for (const auto& f : {jel1, jel2}) f->SetData(Value(std::string(kPasswordLength, ' ')), Value(false));

  g_fel->Activate(action([this] { mod(true); }));
  g_mod->Activate(action([this] { mod(false); }));
  g_del->Activate(action([this] { torol(); }));
  g_ren->Activate(action([this] { ok(true); }));
  g_meg->Activate(action([this] { ok(false); }));
  g_kil->Activate(action([this] { EndDialog(); }));
  // mod(), torol() and toList() switch controls by these group numbers, so a new control must join
  // one of the groups to be shown, hidden or disabled with the others. The help button is in
  // neither and stays as it is.
  AddCtrlGroup(Value(1), Value::array({Value(jel1), Value(jel2), Value(s_jel1), Value(s_jel2), Value(g_meg),
                                       Value(g_ren), Value(user), Value(s_user)}));
  AddCtrlGroup(Value(2), Value::array({Value(broz), Value(g_fel), Value(g_del), Value(g_mod), Value(g_kil)}));
  pbHelp->mutat = "jelszo";
}

gui::Window& JELSZO::create() {
  if (Status() == 1) return *this;
  _JELSZO::create();
  // Hiding waits until the controls have been created; the form then opens with the list alone.
  if (Status() == 1) SendCtrlGroup(Value(1), Value("Hide"));
  return *this;
}

void JELSZO::mod(bool add) {
  if (fut) return;
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  const Value self(shared_from_this());
  // The row matters only for a change, so adding a user is allowed even from the service user's
  // row. The refusal comes before fut is set and leaves the list usable.
  if (!add && db::fieldGetByName("AZON").numOr(0) == kServiceUser) {
    kerno::HIBAUZ("Ez a felhasználó nem módosítható!", std::nullopt, self);
    SetFocus(Value(broz));
    return;
  }
  fut = true;
  SendCtrlGroup(Value(2), Value("Disable"));
  SendCtrlGroup(Value(1), Value("Show"));
  felvitel = add;
  const Value emptyPassword(std::string(kPasswordLength, ' '));
  jel1->SetData(emptyPassword, Value(false));
  jel2->SetData(emptyPassword, Value(false));
  if (add) {
    user->SetData(Value(std::string(kNameLength, ' ')), Value(false));
    s_jel1->setCaption("Jelszó:");
    // Showing group 1 has just made these two visible, so they must be hidden after it: a new user
    // has one password and no old one to give.
    s_jel2->Hide();
    jel2->Hide();
  } else {
    // The callback puts the stored name, padded to 30 characters, into the entry field, so the
    // stamp fills the form itself.
    stamp_ = vexa2::kvRecordStamp({{"NEV", "Felhasználó", [this](const Value& v) {
                                      user->SetData(Value(platform::PADR(v.textOr(), kNameLength)), Value(false));
                                    }}});
    stamp_.Show();
    stamp_.Take();
    s_jel1->setCaption("Régi jelszó:");
  }
  SetFocus(Value(user));
}

void JELSZO::torol() {
  if (fut) return;
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  const Value self(shared_from_this());
  if (db::fieldGetByName("AZON").numOr(0) == kServiceUser) {
    kerno::HIBAUZ("Ez a felhasználó nem törölhető!", std::nullopt, self);
    SetFocus(Value(broz));
    return;
  }
  fut = true;
  SendCtrlGroup(Value(2), Value("Disable"));
  if (kerno::DONTES("Törölhető ez a felhasználó?", std::nullopt, false, self)) {
    // The deletion is committed before the lock is released, so no other workstation can lock the
    // record in between. DBGOTOP then moves off the deleted row before the list is refreshed.
    kerno::REC_LOCK();
    db::DBDELETE();
    db::DBCOMMIT();
    db::DBUNLOCK();
    db::DBGOTOP();
  }
  SendCtrlGroup(Value(2), Value("Enable"));
  broz->RefreshAll();
  SetFocus(Value(broz));
  fut = false;
}

// Reports a refused save and puts the focus on the field to correct; the groups are not switched,
// so the entry stays on screen. Callers holding a record lock release it first, or it would be
// held for as long as the message is open.
void JELSZO::stop(const char* message, const std::shared_ptr<vexa2::kvSLE>& field) {
  kerno::HIBAUZ(message, std::nullopt, Value(shared_from_this()));
  SetFocus(Value(field));
  fut = false;
}

void JELSZO::ok(bool save) {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  if (save) {
    // Upper case and padding to 30 characters make the comparison below one of whole names: "KISS"
    // does not clash with "KISS ANNA".
    const std::string name = platform::PADR(platform::UPPER(user->GetData().textOr()), kNameLength);
    if (platform::ALLTRIM(name).empty()) return stop("Nem adott meg nevet!", user);
    const long current = db::RECNO();
    const bool found = db::DBSEEK(Value(name)) && platform::UPPER(db::fieldGetByName("NEV").textOr()) == name;
    // For a new user any match is a clash; for a change only a match in another record is, so a
    // user can keep the same name. The seek has moved the record pointer, so it must return to
    // current before anything is locked or written.
    const bool clash = found && (felvitel || db::RECNO() != current);
    db::DBGOTO(current);
    if (clash) return stop("Már létező felhasználó!", user);
    const std::string first = platform::ALLTRIM(jel1->GetData().textOr());
    const std::string second = platform::ALLTRIM(jel2->GetData().textOr());
    if (felvitel) {
      // The length is taken after trimming, so spaces at the ends do not count: "abc" followed by
      // two spaces has length 3 and is refused. The test precedes ADD_REC, so a refusal adds no
      // record.
      if (platform::LEN(first) < 5) return stop("Nem adott meg jelszót vagy rövidebb min 5 karakter!", jel1);
      kerno::ADD_REC();
      db::fieldPutByName("NEV", Value(name));
      db::fieldPutByName("JELSZO", Value(hashUserPassword(first)));
    } else {
      // The old password is checked against the user as stored now, under the lock the
      // change is written with: another workstation may have renamed the user, changed the
      // password or deleted the user since the form read it.
      const auto outcome = kerno::RECSTAMP_LOCK(stamp_, Value(shared_from_this()));
      if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
      if (outcome == vexa2::kvRecordStamp::Outcome::Deleted) return toList();
      if (!checkUserPassword(db::fieldGetByName("JELSZO").textOr(), first)) {
        db::DBUNLOCK();
        return stop("Hibás a régi jelszó!", jel1);
      }
      if (!second.empty() && platform::LEN(second) < 5) {
        db::DBUNLOCK();
        return stop("Az új jelszó min. 5 karaktert kell tartalmazzon!", jel2);
      }
      db::fieldPutByName("NEV", Value(name));
      // An empty new password means that only the name changes, and the stored hash stays.
      if (!second.empty()) db::fieldPutByName("JELSZO", Value(hashUserPassword(second)));
    }
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  toList();
}

// The common way out once an entry is stored, dropped, or found to belong to a user deleted
// meanwhile.
void JELSZO::toList() {
  SendCtrlGroup(Value(1), Value("Hide"));
  SendCtrlGroup(Value(2), Value("Enable"));
  broz->RefreshAll();
  SetFocus(Value(broz));
  fut = false;
}

const platform::ClassInfo& JELSZO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("JELSZO", {&_JELSZO::staticClassInfo()}).done();
  return info;
}

void JELSZOKAR() {
  // A true answer ends the task before a table is opened, and MENUIR is then not called.
  if (shell::MENUTILT()) return;
  kerno::NYIT(Value(0), "jelszo");
  {
    // The block releases the form before DBCLOSEALL, because its browse is connected to the
    // table's work area.
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<JELSZO>(kTitle, app, app);
    form->SetModal();
    form->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), form);
    form->ShowModal();
  }
  shell::EESEMIR(std::string("A"), std::string(kTitle));
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::options
