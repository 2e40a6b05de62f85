/*
 * Lets the current user replace the password in the user's own row of table user, after a check of
 * the old one and of two equal copies of the new one. _PSWMOD builds the controls, and PSWMOD ties
 * the two buttons to rendben and vege. Typed text goes through normalPassword before it is hashed
 * or matched with the stored value, so storing and checking agree. rendben works in the work area
 * noted at construction and selects the earlier area again before it ends.
 */
#include "app/options/pswmod.h"

#include "app/common/formlayout.h"
#include "app/common/passwords.h"
#include "app/journal/journalunit.h"
#include "app/common/layoutparts.h"
#include "app/shell/byname.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/sys/pwhash.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"

namespace dorvanw::options {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;
using namespace layout;

namespace {

constexpr int kPaleGrey = 15;
// One length serves the entry buffers, the blank starting text, the comparison of the two new
// entries and the padding of the reversible form. Stored values of that form depend on this
// padding, so another number would stop them from matching.
constexpr int kLength = 10;
// The order of table user keyed on the user id.
constexpr int kByUserId = 2;

std::shared_ptr<vexa2::kvSLE> secretField(double y) {
  auto f = entry({128, y}, {112, 24});
  f->bufferLength = kLength;
  f->unReadable = true;
  f->clipSiblings = true;
  f->SetRequired(Value(true));
  return f;
}

}  // namespace

namespace {

// Passwords of table user do not depend on case or on surrounding blanks.
std::string normalPassword(const std::string& typed) { return platform::UPPER(platform::ALLTRIM(typed)); }

}  // namespace

std::string userPasswordForm(const std::string& typed) { return hashUserPassword(normalPassword(typed)); }

std::string legacyUserPasswordForm(const std::string& typed) {
  return dorvanw::shell::CTSZ(platform::PADR(normalPassword(typed), kLength), kLength);
}

// The kind of the stored value is decided first, on the trimmed text, because a table field comes
// padded with blanks. A hash can give only Yes or No; OldForm comes only from a value that is not
// a hash.
UserPasswordMatch matchUserPassword(const std::string& stored, const std::string& typed) {
  if (platform::sys::isPasswordHash(platform::ALLTRIM(stored)))
    return checkUserPassword(stored, normalPassword(typed)) ? UserPasswordMatch::Yes : UserPasswordMatch::No;
  return platform::LEFT(platform::UPPER(stored), 30) == legacyUserPasswordForm(typed) ? UserPasswordMatch::OldForm
                                                                                      : UserPasswordMatch::No;
}

_PSWMOD::_PSWMOD(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{150, 155}),
                      size.value_or(gui::Size{366, 131}),
                      withFormFont([&] {
                        gui::setPresParam(presParam, gui::pp::Bg, Value(kPaleGrey));
                        return presParam;
                      }()),
                      visible) {
  taskList = true;
  setTitle("pswmod");
  Static1 = label({8, 72}, {112, 24}, "Régi jelszó:", kLeft);
  Static2 = label({8, 40}, {112, 24}, "Új jelszó:", kLeft);
  Static3 = label({8, 8}, {112, 24}, "Új jelszó megerősítése:", kLeft);
  get_rj = secretField(72);
  get_uj = secretField(40);
  get_uj2 = secretField(8);
  g_ok = button({272, 72}, {72, 24}, "~Rendben");
  g_nem = button({272, 40}, {72, 24}, "~Mégsem");
}

gui::Window& _PSWMOD::create() {
  // Status 1 means that the window exists: a second call returns before the controls are made
  // twice, and after a failed base create they are not made at all.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kPaleGrey);
  vexa2::createOnDrawingArea(*this, {Static1, Static2, Static3, get_rj, get_uj, get_uj2, g_ok, g_nem});
  return *this;
}

const platform::ClassInfo& _PSWMOD::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_PSWMOD", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// area_ takes the work area selected while the window is constructed, so table user must be the
// selected area at that moment, not merely open.
PSWMOD::PSWMOD(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _PSWMOD(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), area_(db::SELECT()) {
  setTitle("Jelszó megváltoztatása");
  for (const auto& f : {get_rj, get_uj, get_uj2}) f->SetData(Value(std::string(kLength, ' ')), Value(false));
  g_ok->Activate(action([this] { rendben(); }));
  g_nem->Activate(action([this] { vege(); }));
}

void PSWMOD::rendben() {
  const int previous = db::SELECT();
  db::DBSELECTAREA(area_);
  db::DBSETORDER(kByUserId);
  const bool found = db::DBSEEK(platform::memvarGet("pub_userid").value_or(Value("")));
  auto back = [previous] { db::DBSELECTAREA(previous); };
  if (!found) {
    // Without the user's row there is nothing to check the old password against.
    kerno::HIBAUZ("Nincs ilyen felhasználó!");
    back();
    return;
  }
  const std::string oldTyped = get_rj->GetData().textOr();
  const std::string newTyped = get_uj->GetData().textOr();
  const std::string again = get_uj2->GetData().textOr();
  const UserPasswordMatch old = matchUserPassword(db::fieldGetByName("USERPSW").textOr(), oldTyped);
  // The lock is asked for only when the old form matched; if it is refused, the change goes on
  // with the old value still in the row. The variable old stays OldForm after the rewrite, so the
  // first check below still passes. The lock is given back here and taken anew later, so no record
  // is held while a check shows its message.
  if (old == UserPasswordMatch::OldForm && kerno::REC_LOCK(10)) {
    // The reversible form of older versions is accepted this once and replaced by the hash
    // at once, whatever the rest of the change does.
    db::fieldPutByName("USERPSW", Value(userPasswordForm(oldTyped)));
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  struct Check {
    bool failed;
    const char* message;
    std::shared_ptr<vexa2::kvSLE> field;
  };
  // The order decides which message the user sees, as only the first failure is reported. The
  // length is that of the trimmed text: " ab12 " counts as 4 and is refused. The new entries are
  // compared in upper case and padded to ten, so "Titok1" equals "TITOK1", but a leading blank in
  // just one of them makes them differ.
  const Check checks[] = {
      {old == UserPasswordMatch::No, "Nem megfelelő a régi jelszó", get_rj},
      {platform::ALLTRIM(platform::UPPER(newTyped)).size() < 5, "A jelszó minimum 5 karakter lehet", get_uj},
      {platform::UPPER(platform::PADR(newTyped, kLength)) != platform::UPPER(platform::PADR(again, kLength)),
       "Az új jelszó megerősítés nem megfelelő", get_uj2}};
  for (const Check& c : checks) {
    if (!c.failed) continue;
    kerno::HIBAUZ(c.message);
    c.field->SetFocus();
    back();
    return;
  }
  if (!kerno::REC_LOCK(10)) {
    // Closing here would look like a change that never happened.
    kerno::HIBAUZ("A jelszó módosítása nem sikerült: a rekordot más használja.");
    back();
    return;
  }
  // The new password and its event line are one unit.
  {
    // changeLocked relies on the record lock taken above. The block ends before DBUNLOCK, so the
    // row stays locked until both the field and the event line have been dealt with.
    journal::JournalUnit unit;
    unit.begin("jelszo");
    unit.changeLocked([&] { db::fieldPutByName("USERPSW", Value(userPasswordForm(newTyped))); });
    unit.event("", "Jelszó módosítás");
    unit.done();
  }
  db::DBUNLOCK();
  back();
  // vege destroys the window, so it comes last, after the lock and the work area have been given
  // back.
  vege();
}

void PSWMOD::vege() {
  EndDialog();
  destroy();
}

const platform::ClassInfo& PSWMOD::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("PSWMOD", {&_PSWMOD::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::options
