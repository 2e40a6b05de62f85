/*
 * Shows the event table in a modal browse and then logs that it was viewed. ESLEK runs the
 * sequence: it opens the table, builds the form over the area just selected, waits until the form
 * ends, closes that area and writes the log entry. The base class lays out the controls and the
 * derived one binds them to the table, so the right work area must already be selected when the
 * form is constructed.
 */
#include "app/company/esemeny.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/company/formrun.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "proclib/browse/framedbrowse.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"

namespace dorvanw::company {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

_ESEMENY::_ESEMENY(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{350, 35}),
                      size.value_or(gui::Size{784, 511}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("esemeny");
  broz = tableBrowse({4, 44}, {764, 440});
  g_ren = button({588, 8}, {100, 24}, "~Rendben");
  pbHelp = helpButton({740, 8});
}

gui::Window& _ESEMENY::create() {
  // A second call returns at once, so the controls are not created twice. The status is tested
  // again after the base call because the controls are placed only on a dialog that was really
  // created.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, g_ren, pbHelp});
  return *this;
}

const platform::ClassInfo& _ESEMENY::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_ESEMENY", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

ESEMENY::ESEMENY(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _ESEMENY(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Rendszer események");
  // Closing the window is always allowed, since the form holds no edits that could be lost.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  // The browse is tied to whichever area is selected at this moment; ESLEK has just opened the
  // table there.
  broz->ConnectDb(db::SELECT());
  broz->EnableOrder(Value(true));
  broz->EnableSearch(Value(true));
  const Value none;
  broz->AddColumnDB(Value::array({Value::array({Value("Dátum"), Value("edatum"), none, Value(7), none, Value(1)}),
                                  Value::array({Value("Óra"), Value("eora"), none, Value(6)}),
                                  Value::array({Value("Azonosító"), Value("ekit"), none, Value(4)}),
                                  Value::array({Value("Megjegyzés"), Value("eszov"), none, Value(45), none, Value(2)})}));
  broz->hScroll = false;
  g_ren->Activate(action([this] { EndDialog(); }));
  pbHelp->mutat = "esem";
}

const platform::ClassInfo& ESEMENY::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("ESEMENY", {&_ESEMENY::staticClassInfo()}).done();
  return info;
}

void ESLEK() {
  // This comes before any table is opened, so an early return has nothing to close.
  if (shell::MENUTILT()) return;
  kerno::NYIT(Value(0), "esemeny", false, std::string("esemeny"), true);
  // The area number is kept because the form may leave another area selected, and the close below
  // must hit exactly this one.
  const int area = db::SELECT();
  {
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<ESEMENY>(app, app);
    runCentred(form);
  }
  // The viewer's own area is closed first: the writer opens the table under the same alias.
  db::DBSELECTAREA(area);
  db::DBCLOSEAREA();
  shell::EESEMIR(std::string("Esemény file lekérdezése"));
  // Every table still open is closed before the task is ended with MENUIR.
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::company
