/*
 * Lets the user pick an invoice addressee from a table browse and returns its code and name.
 * chooseAddressee runs the dialog modally; a choice in the list or by button calls SCVAL::ok,
 * which ends the dialog with two fields of the current record, and chooseAddressee turns that
 * array into a pair. The browse takes the work area selected when the dialog is constructed, so
 * the caller must have selected it by then.
 */
#include "app/persons/scval.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/company/szcim.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/mycenter.h"

namespace dorvanw::persons {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

// ---------------------------------------------------------------- layout

_SCVAL::_SCVAL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{316, 140}),
                      size.value_or(gui::Size{706, 426}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("scval");
  broz = tableBrowse({8, 72}, {672, 320});
  g_val = button({304, 8}, {100, 24}, "~Választás");
  g_meg = button({488, 8}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({648, 8});
  g_uj = button({80, 8}, {132, 24}, "~Új cím vagy javítás");
}

gui::Window& _SCVAL::create() {
  // Nothing is built twice, and the controls are created only when the dialog itself was.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, g_val, g_meg, pbHelp, g_uj});
  return *this;
}

const platform::ClassInfo& _SCVAL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_SCVAL", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

SCVAL::SCVAL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
             Value presParam, bool visible)
    : _SCVAL(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Számlacímzett választás");
  // Closing the window leaves without a choice.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  broz->ConnectDb(db::SELECT());
  broz->EnableOrder(Value(true));
  broz->EnableSearch(Value(true));
  broz->hScroll = false;
  // Picking a row in the list does the same as the Választás button.
  broz->on.itemSelected = [this](const Args&) {
    ok(true);
    return Value();
  };
  broz->AddColumnDB(company::addresseeColumns());
  g_val->Activate(Value::block([this](const Args&) {
    ok(true);
    return Value();
  }));
  g_meg->Activate(Value::block([this](const Args&) {
    ok(false);
    return Value();
  }));
  g_uj->Activate(Value::block([this](const Args&) {
    // The maintenance may have added or changed rows, so the list is read again and gets the focus
    // back; the dialog stays open for the choice itself.
    company::SZCIM(11);
    broz->refreshall();
    SetFocus(Value(broz));
    return Value();
  }));
  pbHelp->mutat = "scval";
}

// Leaving without a choice ends the dialog with no result, which chooseAddressee tells from a
// choice by its not being an array.
void SCVAL::ok(bool take) {
  if (!take) {
    EndDialog();
    return;
  }
  // The names carry no alias, so both are read from the selected area at the row the browse stands
  // on. chooseAddressee depends on this order.
  EndDialog(Value::array({db::fieldGetByName("SEKUL"), db::fieldGetByName("SESZOV")}));
}

const platform::ClassInfo& SCVAL::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("SCVAL", {&_SCVAL::staticClassInfo()})
          .method("ok", platform::MessageFn([](platform::Object& o, const Args& a) {
                    // Makes ok callable by name as a message; an argument that is not a logical
                    // counts as false and so takes nothing.
                    dynamic_cast<SCVAL&>(o).ok(a[0].logicalOr(false));
                    return Value();
                  }))
          .done();
  return info;
}

std::optional<std::pair<std::string, std::string>> chooseAddressee(const gui::WindowPtr& form) {
  auto dlg = std::make_shared<SCVAL>(form, form);
  dlg->SetModal();
  dlg->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), dlg);
  const Value chosen = dlg->ShowModal();
  // The cancel button and closing the window both end here without an array; the size is tested
  // before the two elements are read.
  if (!chosen.isArray() || chosen.items().size() < 2) return std::nullopt;
  return std::pair{chosen.items()[0].textOr(), chosen.items()[1].textOr()};
}

}  // namespace dorvanw::persons
