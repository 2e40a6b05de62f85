/*
 * Runs the service tasks of the menu. A task entry opens the menu bracket, sets a scope guard that
 * closes the tables and frees the menu however the task ends, and reaches its tool by name through
 * callByName. The data browse also passes the MUTIJEL dialog, which compares the typed text with
 * the code serviceCode derives from the date and the installation's settings; the dialog's modal
 * result decides whether the viewer opens.
 */
#include "app/shell/service.h"

#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/table/ujraind.h"
#include "app/common/installdata.h"
#include "app/common/layoutparts.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/shell/procedures.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/sys/ini.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace dorvanw::shell {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

// Spells a bool as a literal for the argument text that callByName evaluates.
const char* logical(bool b) { return b ? ".T." : ".F."; }

// The end of every service entry: its tables closed, the menu free again.
void closeTask() {
  // Closed first, so that MENUIR evaluates the enabling expressions with the task's tables no
  // longer open.
  db::DBCLOSEALL();
  MENUIR();
}

}  // namespace

// With factors 1, 1, 1 and offset 0, 3 February 2010 gives 3 + 2 + 2010 = 2015, modulo 1000 is 15,
// returned as "015".
std::string serviceCode(platform::Date day) {
  platform::sys::IniFile ini;
  if (!ini.load(installDataDirectory() + "install.ini")) return {};
  long factors[4];
  const char* keys[4] = {"DayFactor", "MonthFactor", "YearFactor", "Offset"};
  for (int i = 0; i < 4; ++i) {
    const std::string v = platform::ALLTRIM(ini.value("Service", keys[i]));
    // One blank factor, or one with anything but digits (a minus sign too), voids the whole rule,
    // so stol gets digits only.
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return {};
    factors[i] = std::stol(v);
  }
  const long n = (platform::DAY(day) * factors[0] + platform::MONTH(day) * factors[1] +
                  platform::YEAR(day) * factors[2] + factors[3]) % 1000;
  return platform::STRZERO(static_cast<double>(n), 3);
}

// MENUTILT answers .T. for a refusal. The guard is made only after that check, so a refused call
// neither closes tables nor frees a menu that another task holds.
Value KODTAR(bool check, bool help) {
  if (MENUTILT(check)) return {};
  ScopeExit end(closeTask);
  const Value changes = callByName("KODKARBHIV", std::string(",,") + logical(help));
  // A result that is not an array logs nothing; the entry still returns .T.
  if (changes.isArray())
    for (const Value& text : changes.items()) ESEMIR(text.textOr());
  return Value(true);
}

Value GRAHIV(bool help) {
  if (MENUTILT()) return {};
  ScopeExit end(closeTask);
  callByName("GRAFTAR", logical(help));
  return Value(0);
}

Value NYOMTATHIV(bool help) {
  if (MENUTILT()) return {};
  ScopeExit end(closeTask);
  callByName("NYOMTAT", logical(help));
  return Value(0);
}

// A logical argument is passed on as UJRAIND's second one: .T. evaluates UJRAIND(,.T.), any other
// type UJRAIND(,).
Value UJRAINDHIV(const Value& taskList) {
  if (MENUTILT()) return {};
  // Unlike closeTask, this guard frees the menu before it closes the tables.
  ScopeExit end([] {
    MENUIR();
    db::DBCLOSEALL();
  });
  if (TILTBE(false)) {
    // Lives in the inner block, so TILTKI runs after the run bracket is gone and before the menu
    // is freed.
    ScopeExit leave([] { TILTKI(); });
    // Each run of the window is logged once it is done (the window may stay open long after).
    const kerno::ReindexRunBracket bracket({{}, [](int) { ESEMIR("Újraindexelés"); }});
    // NIL progress bars take the tool's default.
    callByName("UJRAIND", std::string(",") + (taskList.isLogical() ? logical(taskList.logical()) : ""));
  }
  return Value(0);
}

Value ADATBJAV() {
  if (MENUTILT()) return {};
  ScopeExit end(closeTask);  // closing the tables also gives up the protected-task lock
  // The guard already stands here, so a refusal by VEDO still frees the menu on the way out.
  if (!upkeep::VEDO()) return {};
  const std::string cr = platform::CHR(13);
  // The box's result is not used: it only warns, and the login decides.
  kerno::MYCONFIRMBOX(Value(),
                      Value("FIGYELEM!!!" + cr + cr +
                          "Ebben a menüpontban az adatok direktben módosíthatók, ez igen veszélyes." + cr +
                          "Csak nagy körültekintésell használja!" + cr + cr +
                          "A feladt befejeztével az érintett file-ket újra kell indexelni!"),
                      Value("Adatbázis tallózás"), Value(0), Value(48), Value(1), Value("11.Arial Bold"));
  DBFMUTI();
  EESEMIR(std::string("A"), std::string("Adatbázis tallózás"));
  return Value(0);
}

void DBFMUTI() {
  if (MUTI_JELSZ()) callByName("BROWSER");
}

bool MUTI_JELSZ() {
  // The cast gives null when the application object is not a window; the layout's constructor then
  // takes the desktop as parent.
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto dlg = std::make_shared<MUTIJEL>(app, app);
  dlg->SetModal();
  dlg->minButton = false;
  dlg->maxButton = false;
  dlg->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), dlg);
  const Value result = dlg->ShowModal();
  // Only a logical .T. lets the caller in; a result of another type counts as a refusal.
  return result.isLogical() && result.logical();
}

// --- the login dialog

_MUTIJEL::_MUTIJEL(gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{538, 435}, gui::Size{254, 106},
               Value::array({Value::array({15, "8.Arial"})}), false) {
  taskList = true;
  setTitle("mutijel");
  Static1 = layout::label({8, 44}, {88, 20}, "Kérem a jelszót:", layout::kRight);
  sleszo = layout::entry({100, 44}, {80, 20});
  rendben = layout::button({20, 4}, {100, 24}, "~Rendben");
  megsem = layout::button({132, 4}, {100, 24}, "~Mégsem");
  ikon = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{196, 40}, gui::Size{32, 32});
  ikon->type = 3;
  ikon->setCaption(3004);
  ikon->clipSiblings = true;
}

// Status 1 means created. A repeated call changes nothing, and when the base dialog was not
// created the controls are not created either.
gui::Window& _MUTIJEL::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, sleszo, rendben, megsem, ikon});
  return *this;
}

// The entry's masking and length are settings of the field itself, made before the layout
// creates it: set on a field already on screen they would not be applied.
MUTIJEL::MUTIJEL(gui::WindowPtr parent, gui::WindowPtr owner) : _MUTIJEL(std::move(parent), std::move(owner)) {
  setTitle("DBFmuti Bejelentkezés");
  // Closing the window ends the dialog with .F., as the cancel button does.
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  sleszo->unReadable = true;
  sleszo->bufferLength = 6;
  // Six blanks fill the field's length. The comparison trims them, so "015   " matches "015".
  sleszo->SetData(Value(std::string(6, ' ')), Value(false));
  sleszo->on.keyboard = [this](const Args&) {
    billkez();
    return Value();
  };
  ikon->setCaption(3004);
  rendben->Activate(layout::action([this] { Rendben(); }));
  megsem->Activate(layout::action([this] { EndDialog(Value(false)); }));
}

// An empty code is ruled out first: without that test a blank entry would equal the "" of an
// installation without a rule. A dialog left open past midnight expects the new day's code.
bool MUTIJEL::entryIsCode() const {
  const std::string code = serviceCode(platform::DATE());
  // The field's value: on screen a masked entry shows only stars.
  return !code.empty() && platform::ALLTRIM(sleszo->GetValue().textOr()) == code;
}

// Runs on the field's keyboard event and sets the icon both ways, so one more digit after a right
// code brings 3004 back.
void MUTIJEL::billkez() { ikon->setCaption(entryIsCode() ? 3005 : 3004); }

void MUTIJEL::Rendben() {
  if (platform::ALLTRIM(sleszo->GetValue().textOr()).empty()) return;
  if (entryIsCode()) {
    EndDialog(Value(true));
    return;
  }
  sleszo->SetFocus();
}

const platform::ClassInfo& _MUTIJEL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_MUTIJEL", {&kvDialog::staticClassInfo()}).done();
  return info;
}

// Built once, on the first call; naming the base's info here makes sure _MUTIJEL is defined before
// MUTIJEL.
const platform::ClassInfo& MUTIJEL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("MUTIJEL", {&_MUTIJEL::staticClassInfo()}).done();
  return info;
}

// The defaults for omitted arguments repeat those of the C++ declarations and must be changed
// together with them.
void registerServiceProcedures() {
  platform::registerFunction("KODTAR", 0, 2, 'U', false,
                             [](const Args& a) { return KODTAR(a[0].logicalOr(true), a[1].logicalOr(false)); });
  platform::registerFunction("GRAHIV", 0, 1, 'U', false, [](const Args& a) { return GRAHIV(a[0].logicalOr(false)); });
  platform::registerFunction("NYOMTATHIV", 0, 1, 'U', false,
                             [](const Args& a) { return NYOMTATHIV(a[0].logicalOr(false)); });
  // Passed on unconverted, since UJRAINDHIV itself tells a logical from anything else.
  platform::registerFunction("UJRAINDHIV", 0, 1, 'U', false, [](const Args& a) { return UJRAINDHIV(a[0]); });
  platform::registerFunction("ADATBJAV", 0, 0, 'U', false, [](const Args&) { return ADATBJAV(); });
  platform::registerFunction("DBFMUTI", 0, 0, 'U', false, [](const Args&) {
    DBFMUTI();
    return Value();
  });
  platform::registerFunction("MUTI_JELSZ", 0, 0, 'L', false, [](const Args&) { return Value(MUTI_JELSZ()); });
}

}  // namespace dorvanw::shell
