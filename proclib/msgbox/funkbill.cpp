/*
 * Keeps the function-key texts in step between the public array pub_funkbill and the table
 * funkbill, and runs the dialog that edits them. FUNKBILL_TOLT copies records into the array; the
 * dialog changes the array alone, and its bezar writes the rows back as it ends. Public variables
 * carry the shared state: the on/off switch, the guard against a second help, the table's
 * directory and the reserved keys. Routines that touch the table first note the selected work area
 * and reselect it on leaving. Record n belongs to row n, so both copying loops walk the table and
 * the array together from the top.
 */
#include "proclib/msgbox/funkbill.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/appwindow.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;

namespace {

// Rows copied in both directions between array and table; the loops count to this, not to the
// array's length.
constexpr int kRows = 48;
constexpr int kTextWidth = 40;
constexpr long kBrown = 14;

// An undefined public variable reads as NIL, so callers need one type test for both the missing
// and the wrongly typed case.
Value pubOr(const char* name) { return platform::memvarGet(name).value_or(Value()); }

// A row is an array: item 0 the key code, item 1 the key's name, item 2 the text.
Value rows() { return pubOr("pub_funkbill"); }

// Row n (1-based) of the table, NIL outside it.
Value rowOf(int n) {
  // The bounds test comes before the index: with 48 rows, n = 48 reads index 47, while 0 and 49
  // give NIL.
  const Value r = rows();
  if (!r.isArray() || n < 1 || n > int(r.items().size())) return {};
  return r.items()[std::size_t(n - 1)];
}

// A missing or short row gives an empty text, so bezar can write a record for it without a test of
// its own.
std::string rowText(int n) {
  const Value r = rowOf(n);
  return r.isArray() && r.items().size() >= 3 ? r.items()[2].textOr() : std::string();
}

// Works through a local Value, so it depends on that Value sharing its elements with pub_funkbill;
// on a deep copy the new text would be lost. A row that is missing or short is skipped silently.
void setRowText(int n, const std::string& text) {
  Value r = rowOf(n);
  if (r.isArray() && r.items().size() >= 3) r.items()[2] = Value(text);
}

// Reserved means equal to the number in pub_funkkarb or to one in the array pub_funkkizar. A key
// that is not a number is not reserved, and with neither variable set no key is.
bool isReserved(const Value& key) {
  if (!key.isNumber()) return false;
  if (const Value karb = pubOr("pub_funkkarb"); karb.isNumber() && karb.num() == key.num()) return true;
  const Value kizar = pubOr("pub_funkkizar");
  if (!kizar.isArray()) return false;
  return std::any_of(kizar.items().begin(), kizar.items().end(),
                     [&](const Value& k) { return k.isNumber() && k.num() == key.num(); });
}

// Opens the table funkbill from the function-key directory (the data directory when none is
// set) unless a work area has it; selects it. True when this call opened it.
bool selectFunkbill() {
  if (db::SELECT("funkbill") != 0) {
    db::DBSELECTAREA(std::string_view("funkbill"));
    return false;
  }
  // The fallback is stored, so the first use fixes the directory: a later change of pub_ut does
  // not move the function-key table.
  Value dir = pubOr("pub_funkut");
  if (dir.isNil()) {
    dir = pubOr("pub_ut");
    platform::setPub("pub_funkut", dir);
  }
  const Value original = pubOr("pub_ut");
  // Puts pub_ut back from a destructor, so that an exception out of NYIT cannot leave the rest of
  // the program with the function-key directory as its data directory.
  struct Restore {
    Value v;
    ~Restore() { platform::setPub("pub_ut", v); }
  } restore{original};
  platform::setPub("pub_ut", dir);
  NYIT(Value(0), "funkbill");
  return true;
}

// The selected work area is given back on every way out.
struct KeepArea {
  int area = db::SELECT();
  ~KeepArea() { db::DBSELECTAREA(area); }
};

Value background(long colour) { return Value::array({Value::array({gui::pp::Bg, colour})}); }

std::shared_ptr<vexa2::kvPushButton> button(gui::Point pos, const std::string& caption) {
  auto b = std::make_shared<vexa2::kvPushButton>(
      nullptr, nullptr, pos, gui::Size{100, 24},
      Value::array({Value::array({gui::pp::Bg, -40}), Value::array({gui::pp::Fg, -58})}));
  b->setCaption(caption);
  b->tabStop = true;
  b->Activate(Value::block([](const Args&) { return Value(); }));  // the logic class sets the action
  return b;
}

std::shared_ptr<vexa2::kvStatic> label(gui::Point pos, gui::Size size, const std::string& caption) {
  auto t = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, size);
  t->setCaption(caption);
  t->options = 2 | 4;  // right-aligned, vertically centred
  t->clipSiblings = true;
  return t;
}

std::shared_ptr<vexa2::kvSLE> entry(gui::Point pos, gui::Size size) {
  auto e = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, pos, size, background(-47));
  e->tabStop = true;
  return e;
}

// Anything but an array, NIL included, is replaced by a fresh list, so the font can be appended in
// either case.
Value withFormFont(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

}  // namespace

// ---------------------------------------------------------------- switch and loading

void registerFunctionKeyProcedures() {
  if (!platform::isRegistered("FUNKBILL_KARB"))
    platform::registerFunction("FUNKBILL_KARB", 0, 1, 'U', false, [](const Args& a) {
      return FUNKBILL_KARB(a[0].isLogical() ? std::optional<bool>(a[0].logical()) : std::nullopt);
    });
  if (!platform::isRegistered("SETFUNKBILL"))
    platform::registerFunction("SETFUNKBILL", 0, 2, 'L', false, [](const Args& a) {
      auto flag = [&a](std::size_t i) {
        return a[i].isLogical() ? std::optional<bool>(a[i].logical()) : std::nullopt;
      };
      return Value(SETFUNKBILL(flag(0), flag(1)));
    });
  if (!platform::isRegistered("FUNKBILL_TOLT"))
    platform::registerFunction("FUNKBILL_TOLT", 0, 0, 'N', false, [](const Args&) { return Value(FUNKBILL_TOLT()); });
}

bool SETFUNKBILL(std::optional<bool> on, std::optional<bool> load) {
  // Read before the switch is set, since the old state is the result. SETFUNKBILL(true, true) from
  // the off state loads the texts and returns false.
  const bool before = pubOr("pub_vanfunkbill").logicalOr(false);
  if (on) {
    platform::setPub("pub_vanfunkbill", *on);
    if (*on) registerFunctionKeyProcedures();
  }
  // Tests the switch as it stands after the setting above, so SETFUNKBILL(false, true) loads
  // nothing.
  if (load.value_or(false) && pubOr("pub_vanfunkbill").logicalOr(false)) FUNKBILL_TOLT();
  return before;
}

int FUNKBILL_TOLT() {
  KeepArea keep;
  // Without arguments this just reads the switch. As load is not passed, the two routines do not
  // call each other endlessly.
  if (!SETFUNKBILL()) return 0;
  const bool opened = selectFunkbill();
  db::DBGOTOP();
  for (int n = 1; n <= kRows && !db::DBEOF(); ++n) {
    setRowText(n, platform::ALLTRIM(db::fieldGetByName("STRING").textOr()));
    db::DBSKIP(1);
  }
  // Closes the table if this call opened it; one that was already in use stays open for its user.
  // The destructor of keep then selects the former area.
  if (opened) db::DBCLOSEAREA();
  return 0;
}

Value FUNKBILL_KARB(std::optional<bool> choose) {
  if (pubOr("pub_hlpkey").logicalOr(false)) return Value(0);
  KeepArea keep;
  platform::setPub("pub_hlpkey", true);
  // Clears the guard even when the form throws; otherwise every later call would return 0 at once.
  // Being declared after keep, it runs before the work area is reselected.
  struct Release {
    ~Release() { platform::setPub("pub_hlpkey", false); }
  } release;
  // With the table in use from here on, the form's bezar finds it already there and does not close
  // it.
  selectFunkbill();
  auto form = std::make_shared<FUNKBILL_FORM>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt, std::nullopt,
                                              Value(), std::nullopt, choose.value_or(false));
  form->SetModal();
  form->create();
  return form->ShowModal();
}

// ---------------------------------------------------------------- layout

_FUNKBILL_FORM::_FUNKBILL_FORM(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                               std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{541, 205}),
               size.value_or(gui::Size{527, 443}), withFormFont(std::move(presParam)), visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("funkbill_form");
  obrowse = std::make_shared<ABR>(nullptr, nullptr, gui::Point{8, 120}, gui::Size{504, 284});
  obrowse->setCaption("Group");
  obrowse->type = 2;
  obrowse->clipSiblings = true;
  Static1 = label({8, 88}, {56, 20}, "Billentyű:");
  wbill = entry({68, 88}, {68, 20});
  Static2 = label({140, 88}, {120, 20}, "Hozzárendelt szöveg:");
  wstring = entry({264, 88}, {248, 20});
  rendben = button({152, 52}, "~Rendben");
  megsem = button({260, 52}, "~Mégsem");
  modosit = button({12, 12}, "~Módosít");
  valaszt = button({208, 12}, "~Választás");
  kilep = button({408, 12}, "~Kilép");
}

std::vector<gui::WindowPtr> _FUNKBILL_FORM::layoutControls() const {
  return {obrowse, Static1, wbill, Static2, wstring, rendben, megsem, modosit, valaszt, kilep};
}

gui::Window& _FUNKBILL_FORM::create() {
  // Status 1 means already created: a second call must not build the controls again. The same test
  // after the base call stops when the dialog itself did not come into being.
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, layoutControls());
  return *this;
}

// ---------------------------------------------------------------- the form

FUNKBILL_FORM::FUNKBILL_FORM(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                             std::optional<gui::Size> size, Value presParam, std::optional<bool> visible, bool choose)
    : _FUNKBILL_FORM(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), slebol(choose) {
  // Closing from the title bar saves and ends the form like Kilép.
  on.close = [this](const Args&) {
    bezar();
    return Value();
  };
  Center(liveAppWindow());
  setTitle("Funkcióbillentyűk hozzárendelése");
  EnableESCkey(false);
  // The picture has one X per character, which holds the field to 40 positions. The blank value,
  // like the padding in stabil, fills that width, and modveg trims it off again.
  wstring->Picture(Value(std::string(kTextWidth, 'X')));
  wstring->SetData(Value(std::string(kTextWidth, ' ')));
  obrowse->connectarray(rows());
  Value colour = Value::block([this](const Args&) { return szinez(); });
  // The column numbers count a row's items from 1: column 2 is the key's name at index 1, column 3
  // the text at index 2. The key code in column 1 is not shown.
  for (const Value& d : {Value::array({2, "Billentyű", "c", 12}), Value::array({3, "Szöveg", "c", 33})})
    if (auto column = obrowse->addcolumna(d)) column->colorBlock = colour;
  obrowse->enableorder(false);
  obrowse->enablesearch(false);
  obrowse->hScroll = false;
  obrowse->stableBlock = Value::block([this](const Args&) {
    stabil();
    return Value();
  });
  // Enter or a double click follows the mode: choosing ends the form with the key, otherwise
  // editing begins.
  obrowse->on.itemSelected = [this](const Args&) {
    if (slebol) valas();
    else mod();
    return Value();
  };
  auto action = [](std::function<void()> f) {
    return Value::block([f = std::move(f)](const Args&) {
      f();
      return Value();
    });
  };
  modosit->Activate(action([this] { mod(); }));
  rendben->Activate(action([this] { modveg(true); }));
  megsem->Activate(action([this] { modveg(false); }));
  kilep->Activate(action([this] { bezar(); }));
  valaszt->Activate(action([this] { valas(); }));
}

gui::Window& FUNKBILL_FORM::create() {
  if (Status() == 1) return *this;
  _FUNKBILL_FORM::create();
  if (Status() != 1) return *this;
  // Hiding and disabling come after the layout's create, once the controls exist. The form thus
  // opens in the browsing state that modveg returns to.
  if (!slebol) valaszt->Hide();
  wbill->Disable();
  wstring->Disable();
  rendben->Hide();
  megsem->Hide();
  return *this;
}

bool FUNKBILL_FORM::foglaltbill(std::optional<int> row) const {
  const Value r = rowOf(row.value_or(obrowse->recno()));
  return r.isArray() && !r.items().empty() && isReserved(r.items()[0]);
}

Value FUNKBILL_FORM::szinez() const {
  return foglaltbill() ? Value::array({kBrown, Value()}) : Value::array({Value(), Value()});
}

// Runs as the browser's stable block, so the two fields follow the current row. Without a full row
// they keep what they show.
void FUNKBILL_FORM::stabil() {
  const Value r = rowOf(obrowse->recno());
  if (!r.isArray() || r.items().size() < 3) return;
  wbill->SetData(r.items()[1]);
  wstring->SetData(Value(platform::PADR(r.items()[2].textOr(), kTextWidth)));
}

void FUNKBILL_FORM::mod() {
  // A text typed for a reserved key would be blanked by bezar anyway, so editing does not start.
  if (foglaltbill()) return;
  // The browser must stand still during the edit: modveg asks it for the current row only at the
  // end, and a move would store the text under another key.
  obrowse->disable();
  modosit->Hide();
  kilep->Hide();
  if (valaszt->isVisible()) valaszt->Hide();
  rendben->Show();
  megsem->Show();
  wstring->Enable();
  wstring->SetFocus();
}

void FUNKBILL_FORM::modveg(bool save) {
  const int row = obrowse->recno();
  if (save) {
    const std::string text = platform::ALLTRIM(wstring->GetValue().textOr());
    if (!text.empty() && text[0] == '#') {
      // Only the type of the expression is asked here: nothing of it runs. A text that calls
      // a function with effects would never run from the key: it is not stored.
      std::string refused;
      // Errors other than NotAllowed leave refused empty on purpose: they go on to the type test
      // below, which words the message.
      try {
        (void)platform::compileCondition(text.substr(1));
      } catch (const platform::RuntimeError& e) {
        if (e.error().genCode == platform::gen::NotAllowed) refused = e.error().description;
      }
      if (!refused.empty()) {
        HIBAUZ(platform::refusedRowMessage("funkbill", platform::ALLTRIM(wbill->GetValue().textOr()), refused));
        wstring->SetFocus();
        // Leaves before the buttons are switched back, so the user is still editing and can
        // correct the text or drop it.
        return;
      }
      const std::string type = platform::typeOf(text.substr(1));
      // "#5" has type N and is reported as not being character; a type other than C, N, D or L is
      // reported as a syntax error.
      if (type != "C") {
        HIBAUZ(type == "N" || type == "D" || type == "L" ? "Nem karakteres a visszaadott érték!"
                                                          : "Szintaktikai hiba a parancsban!");
        wstring->SetFocus();
        return;
      }
    }
    // Changes the array alone; the table gets the text when bezar runs.
    setRowText(row, text);
  }
  obrowse->enable();
  modosit->Show();
  kilep->Show();
  if (slebol) valaszt->Show();
  rendben->Hide();
  megsem->Hide();
  wstring->Disable();
  obrowse->refreshcurrent();
  obrowse->setInputFocus();
}

// The key code goes to EndDialog through bezar, so choosing a key also saves all the texts.
// Without a current row the result is NIL.
int FUNKBILL_FORM::valas() {
  const Value r = rowOf(obrowse->recno());
  bezar(r.isArray() && !r.items().empty() ? r.items()[0] : Value());
  return 0;
}

// Saves what the array holds and does not read wstring, so closing from the title bar in the
// middle of an edit drops the unfinished text. The inner block ends before EndDialog so that the
// caller's work area is selected again by then.
void FUNKBILL_FORM::bezar(const Value& result) {
  {
    KeepArea keep;
    const bool opened = selectFunkbill();
    db::DBGOTOP();
    for (int n = 1; n <= kRows; ++n) {
      // Missing records are appended. With 45 records, rows 1 to 45 overwrite them; the skip after
      // the 45th reaches the end, so row 46 adds a record, and the skip after each added one leads
      // to the end again for 47 and 48.
      if (db::DBEOF()) ADD_REC();
      else REC_LOCK();
      // Blanks the array's row before the field is written, so the array and the table both lose a
      // reserved key's text.
      if (foglaltbill(n)) setRowText(n, "");
      db::fieldPutByName("STRING", Value(rowText(n)));
      db::DBRUNLOCK();
      db::DBSKIP(1);
    }
    db::DBCOMMIT();
    if (opened) db::DBCLOSEAREA();
  }
  EndDialog(result);
}

// ---------------------------------------------------------------- class tables

const platform::ClassInfo& _FUNKBILL_FORM::staticClassInfo() {
  auto self = [](Object& o) -> _FUNKBILL_FORM& { return dynamic_cast<_FUNKBILL_FORM&>(o); };
  // Makes a reader from a pointer to member. It looks the control up in the object at each access,
  // so one class table serves every form.
  auto control = [=](auto _FUNKBILL_FORM::*m) {
    return MessageFn([=](Object& o, const Args&) { return vexa2::objectValue(gui::WindowPtr(self(o).*m)); });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("_funkbill_form", {&vexa2::kvDialog::staticClassInfo()})
          .member("obrowse", control(&_FUNKBILL_FORM::obrowse))
          .member("Static1", control(&_FUNKBILL_FORM::Static1))
          .member("wbill", control(&_FUNKBILL_FORM::wbill))
          .member("Static2", control(&_FUNKBILL_FORM::Static2))
          .member("wstring", control(&_FUNKBILL_FORM::wstring))
          .member("rendben", control(&_FUNKBILL_FORM::rendben))
          .member("megsem", control(&_FUNKBILL_FORM::megsem))
          .member("modosit", control(&_FUNKBILL_FORM::modosit))
          .member("valaszt", control(&_FUNKBILL_FORM::valaszt))
          .member("kilep", control(&_FUNKBILL_FORM::kilep))
          .done();
  return info;
}

const platform::ClassInfo& FUNKBILL_FORM::staticClassInfo() {
  auto self = [](Object& o) -> FUNKBILL_FORM& { return dynamic_cast<FUNKBILL_FORM&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("funkbill_form", {&_FUNKBILL_FORM::staticClassInfo()})
          .method("mod", MessageFn([=](Object& o, const Args&) {
                    self(o).mod();
                    return Value();
                  }))
          .method("modveg", MessageFn([=](Object& o, const Args& a) {
                    // An argument that is missing or not logical counts as false, which drops the
                    // edit.
                    self(o).modveg(a[0].logicalOr(false));
                    return Value();
                  }))
          .method("valas", MessageFn([=](Object& o, const Args&) { return Value(self(o).valas()); }))
          .method("bezar", MessageFn([=](Object& o, const Args& a) {
                    self(o).bezar(a[0]);
                    return Value();
                  }))
          .done();
  return info;
}

}  // namespace kerno
