/*
 * Runs two modal range dialogs, one for dates and one for months, and hands the chosen pair back
 * to the caller. The underscore classes lay out the controls; the derived classes add start
 * values, checks and button actions, and end the dialog through bezar, whose array becomes the
 * result of ShowModal. The drivers TOLIGEH and TOLIGDAT construct a dialog under a shared pointer,
 * fill its fields, call create and only then show it. The class objects at the end offer the same
 * controls and methods to callers that work by message name.
 */
#include "proclib/syssvc/toligdlg.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/desktop.h"
#include "platform/gui/events.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/syssvc/formparts.h"

namespace kerno {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {

// An action of the dialog held by a control: it must not keep the dialog alive.
template <class D, class F>
Value action(D& dialog, F f) {
  // Until a shared pointer owns the dialog, weak_from_this is empty, so an action made in a
  // constructor would silently do nothing. Once the dialog is gone the lock fails in the same way
  // and the block returns an empty Value.
  std::weak_ptr<gui::Window> weak = dialog.weak_from_this();
  return Value::block([weak, f](const Args& a) {
    if (auto d = std::dynamic_pointer_cast<D>(weak.lock())) return f(*d, a);
    return Value();
  });
}

// A value that is no date, such as an empty result item, becomes the default Date, so callers can
// compare and store it without a type test.
platform::Date dateOf(const Value& v) { return v.isDate() ? v.date() : platform::Date(); }

}  // namespace

// ------------------------------------------------------------------ date range

_dtolig::_dtolig(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{503, 401}),
               size.value_or(gui::Size{303, 131}), form::withDesignerFont(std::move(presParam)), visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("New form");
  szoveg = form::label({4, 68}, {288, 20}, "", form::Centred);
  dattol = form::entry({72, 36}, {64, 20});
  Static2 = form::label({140, 36}, {12, 20}, "-", form::Centred);
  datig = form::entry({156, 36}, {64, 20});
  rendben = form::button({44, 4}, {100, 24}, "~Rendben");
  megsem = form::button({148, 4}, {100, 24}, "~Mégsem");
}

// A second call returns at once, because status 1 marks a dialog already created; otherwise the
// controls would be created twice. The status is tested again after the base call so that no
// control is created on a window that failed to come up.
gui::Window& _dtolig::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {szoveg, dattol, Static2, datig, rendben, megsem});
  return *this;
}

dtolig::dtolig(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : _dtolig(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  Center(vexa2::GETAPP());
  // Closing the window counts as cancelling. The handler takes a plain this, since no shared
  // pointer exists during construction; it sits in the dialog's own member, and holding a shared
  // pointer there would keep the dialog alive.
  on.close = [this](const Args&) {
    bezar(false);
    return Value();
  };
  // Both fields start with the default Date; TOLIGDAT overwrites them after construction, so this
  // must stay in the constructor and not move to create.
  for (const auto& field : {dattol, datig}) {
    field->Picture(Value("@D"));
    field->SetData(Value(platform::Date()));
  }
}

// The controls' actions hold the dialog weakly, so they are set once a shared pointer
// owns it.
gui::Window& dtolig::create() {
  rendben->Activate(action(*this, [](dtolig& self, const Args&) {
    self.bezar(true);
    return Value();
  }));
  megsem->Activate(action(*this, [](dtolig& self, const Args&) {
    self.bezar(false);
    return Value();
  }));
  return _dtolig::create();
}

// Cancel ends the dialog with an empty array, which TOLIGDAT recognises by its length. OK ends it
// with the two dates, but a start later than the end shows the error and leaves the dialog open
// for correction. Equal dates pass, so a range of one day is valid.
void dtolig::bezar(bool ok) {
  if (!ok) {
    EndDialog(Value::array());
    return;
  }
  const platform::Date from = dateOf(dattol->GetData());
  const platform::Date to = dateOf(datig->GetData());
  if (from > to) {
    HIBAUZ("Hibás intervallum!");
    return;
  }
  EndDialog(Value::array({Value(from), Value(to)}));
}

// ------------------------------------------------------------------ month range

_ehtolig::_ehtolig(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{372, 444}),
               size.value_or(gui::Size{191, 101}), form::withDesignerFont(std::move(presParam)), visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("New form");
  Static1 = form::label({8, 36}, {20, 20}, "Tól:", form::RightCentred);
  wtol = form::entry({32, 36}, {48, 20});
  Static2 = form::label({96, 36}, {16, 20}, "Ig:", form::RightCentred);
  wig = form::entry({120, 36}, {48, 20});
  rendben = form::button({8, 4}, {76, 24}, "~Rendben");
  megsem = form::button({96, 4}, {76, 24}, "~Mégsem");
}

gui::Window& _ehtolig::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, wtol, Static2, wig, rendben, megsem});
  return *this;
}

// Sets up the month variant: its own title replaces the one from the base, and closing the window
// acts as cancel, as in the date dialog.
ehtolig::ehtolig(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : _ehtolig(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  Center(vexa2::GETAPP());
  setTitle("Feldolgozandó hónapok:");
  on.close = [this](const Args&) {
    bezar(false);
    return Value();
  };
  // Two blanks fill the two-digit picture. Trimmed they give an empty text, which toligell
  // refuses, so an untouched field does not count as a month.
  for (const auto& field : {wtol, wig}) {
    field->Picture(Value("99"));
    field->SetData(Value("  "));
  }
}

// Attaches the checks and button actions before the base creates the controls. Like the date
// dialog it needs a shared pointer to own the object already.
gui::Window& ehtolig::create() {
  for (const auto& field : {wtol, wig}) {
    // The field stores this block, so capturing the field by shared pointer would make a cycle and
    // neither would be freed.
    std::weak_ptr<vexa2::kvSLE> weakField = field;
    field->PostValidate(Args{action(*this, [weakField](ehtolig& self, const Args& a) {
      return Value(self.toligell(weakField.lock(), a[1]));
    })});
  }
  rendben->Activate(action(*this, [](ehtolig& self, const Args&) {
    self.bezar(true);
    return Value();
  }));
  megsem->Activate(action(*this, [](ehtolig& self, const Args&) {
    self.bezar(false);
    return Value();
  }));
  return _ehtolig::create();
}

// Both ways out give an array of two texts: the field contents as they stand, or two empty texts
// for cancel. The month checks are not repeated here; they belong to toligell, run by the fields.
void ehtolig::bezar(bool ok) {
  EndDialog(ok ? Value::array({wtol->GetData(), wig->GetData()}) : Value::array({Value(""), Value("")}));
}

// Checks one month field and returns whether its value is accepted. VALIDHIBA is called without
// arguments at the start of each check, and with a message only when the check fails; flag is just
// passed on to it.
bool ehtolig::toligell(const std::shared_ptr<vexa2::kvSLE>& field, const Value& flag) {
  VALIDHIBA();
  if (!field) return true;
  const std::string value = platform::ALLTRIM(field->GetData().textOr());
  // The comparison is by text, which follows month order for two-digit values: "07" lies inside,
  // "13" outside. An empty text sorts before "01" and "3" sorts after "12", so both are refused.
  const bool outside = value < "01" || value > "12";
  std::string message;
  // The order of the two months is tested on wig alone; on wtol it would refuse "07" while wig is
  // still blank, since "07" sorts after an empty text. From "11" to "03" is refused, so a range
  // cannot run over the year end.
  if (field == wtol && outside) {
    message = "A \"-Tól\" hónap hibás!";
  } else if (field == wig) {
    if (outside)
      message = "Az \"-Ig\" hónap hibás!";
    else if (platform::ALLTRIM(wtol->GetData().textOr()) > value)
      message = "A kezdő dátum nagyobb, mint a befejező!";
  }
  if (message.empty()) return true;
  // The field keeps the focus unless the user is leaving through the cancel button.
  if (!leavingThroughButton() && !field->hasInputFocus())
    gui::PostAppEvent(EvRefocus, Value(ObjectPtr(field)), {}, shared_from_this());
  // Reached only with a message set, after any refocus event has been posted; the false result
  // tells the caller that the value was not accepted.
  VALIDHIBA(Value(message), flag, {}, Value(shared_from_this()));
  return false;
}

// ------------------------------------------------------------------ class objects

namespace {

// Makes a message that returns the control held in the given member. Arguments are ignored, so the
// control cannot be replaced this way, and an object of another class makes the reference cast
// throw std::bad_cast.
template <class C, class M>
MessageFn control(M C::*member) {
  return MessageFn([member](Object& o, const Args&) {
    return vexa2::objectValue(gui::WindowPtr(dynamic_cast<C&>(o).*member));
  });
}
// Unlike the controls, this list can be both read and replaced: the arguments go on to
// accessAssign together with the member.
template <class C>
MessageFn editList() {
  return MessageFn([](Object& o, const Args& a) { return platform::accessAssign(dynamic_cast<C&>(o).editControls, a); });
}

}  // namespace

// The class is registered once, on the first call, and the static reference serves later calls.
// Asking for the parent's info inside the definition makes sure the parent is registered first;
// the other three classes follow the same pattern.
const platform::ClassInfo& _dtolig::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_dtolig", {&kvDialog::staticClassInfo()})
                                               .member("editControls", editList<_dtolig>())
                                               .member("szoveg", control(&_dtolig::szoveg))
                                               .member("dattol", control(&_dtolig::dattol))
                                               .member("Static2", control(&_dtolig::Static2))
                                               .member("datig", control(&_dtolig::datig))
                                               .member("rendben", control(&_dtolig::rendben))
                                               .member("megsem", control(&_dtolig::megsem))
                                               .factory([] { return std::make_shared<_dtolig>(); })
                                               .done();
  return info;
}

const platform::ClassInfo& dtolig::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("dtolig", {&_dtolig::staticClassInfo()})
                                               .method("bezar", MessageFn([](Object& o, const Args& a) {
                                                         // Without a logical argument the message acts as
                                                         // cancel, because the default is false.
                                                         dynamic_cast<dtolig&>(o).bezar(a[0].logicalOr(false));
                                                         return Value();
                                                       }))
                                               .factory([] { return std::make_shared<dtolig>(); })
                                               .done();
  return info;
}

const platform::ClassInfo& _ehtolig::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_ehtolig", {&kvDialog::staticClassInfo()})
                                               .member("editControls", editList<_ehtolig>())
                                               .member("Static1", control(&_ehtolig::Static1))
                                               .member("wtol", control(&_ehtolig::wtol))
                                               .member("Static2", control(&_ehtolig::Static2))
                                               .member("wig", control(&_ehtolig::wig))
                                               .member("rendben", control(&_ehtolig::rendben))
                                               .member("megsem", control(&_ehtolig::megsem))
                                               .factory([] { return std::make_shared<_ehtolig>(); })
                                               .done();
  return info;
}

const platform::ClassInfo& ehtolig::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("ehtolig", {&_ehtolig::staticClassInfo()})
          .method("bezar", MessageFn([](Object& o, const Args& a) {
                    dynamic_cast<ehtolig&>(o).bezar(a[0].logicalOr(false));
                    return Value();
                  }))
          .method("toligell", MessageFn([](Object& o, const Args& a) {
                    // An argument that is no object, or an object other than a kvSLE, becomes a
                    // null field, which toligell accepts with true.
                    auto field = a[0].isObject() ? std::dynamic_pointer_cast<vexa2::kvSLE>(a[0].object()) : nullptr;
                    return Value(dynamic_cast<ehtolig&>(o).toligell(field, a[1]));
                  }))
          .factory([] { return std::make_shared<ehtolig>(); })
          .done();
  return info;
}

const platform::ClassInfo& _DTOLIG() { return _dtolig::staticClassInfo(); }
const platform::ClassInfo& DTOLIG() { return dtolig::staticClassInfo(); }
const platform::ClassInfo& _EHTOLIG() { return _ehtolig::staticClassInfo(); }
const platform::ClassInfo& EHTOLIG() { return ehtolig::staticClassInfo(); }

// ------------------------------------------------------------------ drivers

std::array<std::string, 2> TOLIGEH(const std::optional<std::string>& from, const std::optional<std::string>& to) {
  // The work area ekia is selected and moved to its first record before the dialog opens, and
  // nothing here restores the earlier selection, so callers must not count on their own area
  // afterwards.
  platform::db::DBSELECTAREA("ekia");
  platform::db::DBGOTOP();
  auto d = std::make_shared<ehtolig>(gui::AppDesktop(), gui::AppDesktop());
  d->SetModal();
  // The start values go in after construction, which blanks the fields, and before the dialog is
  // shown. A missing value leaves its field blank.
  if (from) d->wtol->SetData(Value(*from));
  if (to) d->wig->SetData(Value(*to));
  d->create();
  const Value result = d->ShowModal();
  // The conditional yields a temporary vector whose life the reference extends, so r stays valid
  // in the return. Cancel arrives as two empty texts, and a result that is no array gives the same
  // pair.
  const auto& r = result.isArray() ? result.items() : std::vector<Value>{};
  return {r.size() > 0 ? r[0].textOr() : std::string(), r.size() > 1 ? r[1].textOr() : std::string()};
}

// Takes from and to as start values and writes them back only when the user confirms.
bool TOLIGDAT(const std::string& title, const std::string& text, platform::Date& from, platform::Date& to) {
  auto d = std::make_shared<dtolig>(gui::AppDesktop(), gui::AppDesktop());
  d->SetModal();
  d->setTitle(title);
  d->szoveg->setCaption(text);
  d->dattol->SetData(Value(from));
  d->datig->SetData(Value(to));
  d->create();
  const Value result = d->ShowModal();
  // Cancel gives an array of length 0, so the function returns false here and leaves the caller's
  // dates untouched.
  if (!result.isArray() || result.items().size() < 2) return false;
  from = dateOf(result.items()[0]);
  to = dateOf(result.items()[1]);
  return true;
}

}  // namespace kerno
