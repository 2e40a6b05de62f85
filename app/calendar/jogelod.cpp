/*
 * Builds a dialog over the work area selected at construction and keeps a set of disabled fields
 * in step with a browse. The base class makes the controls in its constructor and their windows in
 * create(); the derived constructor connects the browse, its columns and the pictures. From then
 * on the browse drives the form: its stableBlock calls stabil(), which copies the current row into
 * the fields. Nothing is written back to the table.
 */
#include "app/calendar/jogelod.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/shell/scopeguard.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"

namespace dorvanw::calendar {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

// ---------------------------------------------------------------- layout

_JOGELOD::_JOGELOD(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{475, 119}),
                      size.value_or(gui::Size{546, 373}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("jogelod");
  broz = tableBrowse({8, 232}, {520, 108});
  Static1 = label({16, 188}, {80, 20}, "Érvényes:");
  Static2 = label({16, 160}, {80, 20}, "Neve:");
  Static3 = label({16, 132}, {80, 20}, "Cime:");
  Static4 = label({16, 104}, {80, 20}, "Adószám:");
  Static5 = label({16, 76}, {80, 20}, "Bank neve:");
  Static6 = label({16, 48}, {80, 20}, "Számlaszám:");
  Static7 = label({188, 188}, {12, 20}, "-");
  jtol = entry({100, 188}, {80, 20});
  jig = entry({208, 188}, {80, 20});
  jcegnev = entry({100, 160}, {352, 20});
  jirsz = entry({100, 132}, {48, 20});
  jvaros = entry({152, 132}, {148, 20});
  jcegcim = entry({304, 132}, {212, 20});
  jadoszam = entry({100, 104}, {96, 20});
  jbanknev = entry({100, 76}, {284, 20});
  jszamlasz = entry({100, 48}, {228, 20});
  g_kil = button({384, 12}, {100, 24}, "~Kilépés");
}

// A second call returns at once, since Status() is 1 for a dialog already created; the test after
// the base call stops before controls are placed on a dialog that did not come up.
gui::Window& _JOGELOD::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, Static1, Static2, Static3, Static4, Static5, Static6, Static7});
  // The form only shows: each field is disabled as soon as it exists.
  for (const auto& f : {jtol, jig, jcegnev, jirsz, jvaros, jcegcim, jadoszam, jbanknev, jszamlasz}) {
    vexa2::createOnDrawingArea(*this, {f});
    f->Disable();
  }
  vexa2::createOnDrawingArea(*this, {g_kil});
  return *this;
}

const platform::ClassInfo& _JOGELOD::staticClassInfo() {
  // The local static registers the class on the first call only; passing the base's
  // staticClassInfo() as an argument makes sure the base is registered first.
  static const platform::ClassInfo& info = platform::ClassDef("_JOGELOD", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

JOGELOD::JOGELOD(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _JOGELOD(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Jogelőd adatai");
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  // The selected area is read here once, so the caller must select its table before constructing
  // the form; selecting another one later does not change what is browsed.
  broz->ConnectDb(db::SELECT());
  broz->EnableOrder(Value(false));
  broz->EnableSearch(Value(false));
  broz->type = 12;
  const Value none;
  broz->AddColumnDB(Value::array({Value::array({Value("Tól"), Value("JTOL"), none, Value(7)}),
                                  Value::array({Value("Ig"), Value("JIG"), none, Value(7)}),
                                  Value::array({Value("Neve"), Value("JCEGNEV"), none, Value(32)})}));
  broz->hScroll = false;
  broz->stableBlock = action([this] { stabil(); });
  // With @R the hyphens are display only: a field holding 12345678901 shows as 12345678-9-01.
  jadoszam->Picture(Value("@KR 99999999-9-99"));
  jszamlasz->Picture(Value("@KR 99999999-99999999-99999999"));
  g_kil->Activate(action([this] { EndDialog(); }));
}

gui::Window& JOGELOD::create() {
  if (Status() == 1) return *this;
  _JOGELOD::create();
  return *this;
}

// Fields are read by name from the selected area, so the browse's area is selected first; the
// guard then puts back the area that was selected when the browse called.
void JOGELOD::stabil() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(broz->DbSelect());
  jtol->SetData(db::fieldGetByName("JTOL"));
  jig->SetData(db::fieldGetByName("JIG"));
  jcegnev->SetData(db::fieldGetByName("JCEGNEV"));
  jirsz->SetData(db::fieldGetByName("JIRSZ"));
  jvaros->SetData(db::fieldGetByName("JVAROS"));
  jcegcim->SetData(db::fieldGetByName("JCEGCIM"));
  jadoszam->SetData(db::fieldGetByName("JADOSZM"));
  jbanknev->SetData(db::fieldGetByName("JBANKNEV"));
  jszamlasz->SetData(db::fieldGetByName("JSZAMLASZ"));
}

const platform::ClassInfo& JOGELOD::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("JOGELOD", {&_JOGELOD::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::calendar
