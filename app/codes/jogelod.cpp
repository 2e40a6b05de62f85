/*
 * Builds a dialog from a browse, four text lines and an exit button, and keeps the text in step
 * with the browse's row. The constructor ties the browse to the work area selected at that moment,
 * so the table must be open and selected beforehand. From then on the browse's stable block calls
 * stabil, which reads the current row and rewrites the captions; create calls it once more for the
 * first display. Nothing here writes to the table.
 */
#include "app/codes/jogelod.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace dorvanw::codes {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {
std::string trimmed(const char* name) { return platform::ALLTRIM(db::fieldGetByName(name).textOr()); }
}  // namespace

JOGELOD::JOGELOD(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{200, 200}),
                      size.value_or(gui::Size{560, 360}), withFormFont({}), false) {
  taskList = true;
  setTitle("Jogelőd adatai");
  broz = tableBrowse({8, 140}, {536, 184});
  cim = label({8, 108}, {536, 20}, "", kLeft);
  adoszam = label({8, 84}, {536, 20}, "", kLeft);
  bank = label({8, 60}, {536, 20}, "", kLeft);
  szamla = label({8, 36}, {536, 20}, "", kLeft);
  g_kil = button({228, 6}, {100, 24}, "~Kilépés");
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  // The area number is fixed here; stabil later asks the browse for it, so selecting another area
  // afterwards does not change what is shown.
  broz->ConnectDb(db::SELECT());
  broz->hScroll = false;
  broz->stableBlock = Value::block([this](const Args&) {
    stabil();
    return Value();
  });
  const Value none;
  broz->AddColumnDB(Value::array({Value::array({Value("Tól"), Value("jtol"), none, Value(8)}),
                                  Value::array({Value("Ig"), Value("jig"), none, Value(8)}),
                                  Value::array({Value("Neve"), Value("jcegnev"), none, Value(40)})}));
  g_kil->Activate(action([this] { EndDialog(); }));
}

gui::Window& JOGELOD::create() {
  // A second call on a window already created returns at once, so the controls are not created
  // twice.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, cim, adoszam, bank, szamla, g_kil});
  stabil();
  return *this;
}

void JOGELOD::stabil() {
  // The fields are read from the selected area, so the browse's own is selected for the reads and
  // the earlier one put back at the end; callers keep their selection.
  const int previous = db::DBSELECTAREA(broz->DbSelect());
  cim->setCaption("Cím: " + trimmed("JIRSZ") + " " + trimmed("JVAROS") + " " + trimmed("JCEGCIM"));
  // The picture only inserts the dashes: 12345678142 is shown as 12345678-1-42.
  adoszam->setCaption("Adószám: " + platform::TRANSFORM(db::fieldGetByName("JADOSZM"), "@R 99999999-9-99"));
  bank->setCaption("Bank: " + trimmed("JBANKNEV"));
  szamla->setCaption("Számlaszám: " + trimmed("JSZAMLASZ"));
  db::DBSELECTAREA(previous);
}

const platform::ClassInfo& JOGELOD::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("JOGELOD", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::codes
