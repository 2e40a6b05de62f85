/*
 * Lets the user pick a person from a browse over the selected work area and reports the choice as
 * an action number. The base class builds the controls, and the derived one connects the browse
 * and gives the buttons their actions. Buttons and row selection end in vege, while other ways of
 * closing pass through the close query; both call remember, so the person's code, record number
 * and order are stored on either path. The progi field has to be set before create, which adapts
 * the buttons to it.
 */
#include "app/persons/dolgval.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/msgbox.h"

namespace dorvanw::persons {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

// A column computed from the person under the browse's cursor.
Value block(std::function<Value()> f) {
  return Value::block([f = std::move(f)](const Args&) { return f(); });
}

}  // namespace

// The name has to stay second, because the constructor hangs its colour block on item 1 of the
// array AddColumnDB returns. The last two columns hold blocks, so their text is looked up from the
// current person's code each time a block is evaluated.
Value personColumns() {
  const Value none;
  auto def = [](std::initializer_list<Value> items) { return Value::array(items); };
  return Value::array({
      def({Value(""), Value("torolt"), none, Value(1)}),
      def({Value("Név"), Value("nev"), none, Value(20), none, Value(1)}),
      def({Value("Azonosító"), Value("kod"), none, Value(5), none, Value(3)}),
      def({Value("Csoprt kód"), Value("ikod"), none, Value(3), none, Value(2)}),
      def({Value("Számla cím"), Value("skod"), none, Value(7), none, Value(4)}),
      def({Value("Fizetési mód"),
           block([] { return Value(shell::JIXSEEKTEXT("fizmod", db::fieldGetByName("ATORZS->FKOD"), "seszov", 1)); }),
           none, Value(9)}),
      def({Value("Térítés tipus"),
           block([] { return Value(shell::JIXSEEKTEXT("terites", db::fieldGetByName("ATORZS->TKOD"), "seszov", 1)); }),
           none, Value(9)}),
  });
}

// ---------------------------------------------------------------- layout

_DOLGVAL::_DOLGVAL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{257, 35}),
                      size.value_or(gui::Size{798, 452}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("dolgval");
  broz = tableBrowse({4, 52}, {676, 356});
  g_fel = button({16, 8}, {92, 32}, "~Felvitel");
  g_del = button({148, 8}, {92, 32}, "~Törlés");
  g_mod = button({344, 8}, {92, 32}, "~Módosítás");
  g_kil = button({560, 8}, {92, 32}, "~Kilépés");
  g_csop = button({688, 176}, {100, 24}, "Cso~portos felvitel");
  pbHelp = helpButton({668, 12});
}

gui::Window& _DOLGVAL::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  // Without a created dialog there is no drawing area to put the controls on.
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, g_fel, g_del, g_mod, g_kil, g_csop, pbHelp});
  return *this;
}

const platform::ClassInfo& _DOLGVAL::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_DOLGVAL", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

DOLGVAL::DOLGVAL(std::string& mszsz, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _DOLGVAL(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), mszsz_(mszsz) {
  // Only a reference to mszsz is kept, so the caller's string must outlive the dialog.
  setTitle("Személy választás");
  // The close box and the close keys leave with 0, still remembering the person shown.
  SetQueryClose(Value::block([this](const Args&) {
    // vege raises ending_ before it closes. Without this test, a close query run after it would
    // replace its action, say 2, with 0.
    if (!ending_) {
      remember();
      Result(Value(ActionLeave), true);
    }
    return Value(true);
  }));
  {
    // The browse connects to whatever area is selected below, so the guard must put the caller's
    // area back before that. The tables opened here serve the two computed columns and szin.
    shell::SelectedAreaGuard back;
    shell::MYSELECT("terites");
    shell::MYSELECT("igtorzs");
    shell::MYSELECT("fizmod", false, std::nullopt, true);
  }
  broz->ConnectDb(db::SELECT());
  broz->EnableOrder(Value(true));
  broz->EnableSearch(Value(true));
  broz->type = 12;
  broz->cursorMode = 3;
  const Value columns = broz->AddColumnDB(personColumns());
  if (columns.isArray() && columns.items().size() > 1 && columns.items()[1].isObject()) {
    if (auto name = std::dynamic_pointer_cast<gui::VygColumn>(columns.items()[1].object()))
      name->colorBlock = Value::block([this](const Args&) {
        return szin() ? Value::array({Value(), Value(0)}) : Value::array({Value(), Value()});
      });
  }
  broz->on.itemSelected = [this](const Args&) {
    vege(ActionChoose);
    return Value();
  };
  broz->hScroll = false;
  // The list is what the user works in: arrows and typing reach it from the start, and Enter
  // chooses the person the user moved to, not the one the chooser opened on.
  SetFirstFocusCtrl(Value(gui::WindowPtr(broz)));
  for (const auto& [b, action] : {std::pair{g_fel, ActionAdd}, std::pair{g_del, ActionDelete},
                                  std::pair{g_mod, ActionChoose}, std::pair{g_kil, ActionLeave},
                                  std::pair{g_csop, ActionGroupAdd}}) {
    // A lambda cannot portably capture a structured binding, hence the plain copy.
    const int a = action;
    b->Activate(Value::block([this, a](const Args&) {
      vege(a);
      return Value();
    }));
  }
}

gui::Window& DOLGVAL::create() {
  if (Status() == 1) return *this;
  _DOLGVAL::create();
  if (Status() != 1) return *this;
  // Either sign counts as empty: no readable code field, or a selected area standing at its end.
  const bool empty = db::fieldGetByName("ATORZS->KOD").isNil() || db::DBEOF();
  std::string topic;
  if (progi > 1) {
    if (empty) {
      kerno::HIBAUZ("Nincsenek személyek!", std::nullopt, Value(shared_from_this()));
      // This ends the dialog while it is still being created, and the rest of create still runs.
      // EMBER_VAL therefore checks the status and WantToClose before showing it.
      vege(ActionLeave);
    }
    g_fel->Hide();
    g_del->Hide();
    g_csop->Hide();
    g_mod->SetCaption(Value("~Választás"));
    topic = "dolglek";
  } else {
    if (empty) {
      // With no person to act on, adding, group adding and leaving remain.
      g_del->Hide();
      g_mod->Hide();
    }
    topic = "dolgval";
  }
  pbHelp->mutat = topic;
  return *this;
}

void DOLGVAL::remember() {
  // The chooser may be left while another area is selected, and KOD, RECNO and INDEXORD all refer
  // to the selected one. With record 57 in order 3, the next EMBER_VAL sets order 3 and goes to
  // record 57.
  const int previous = db::DBSELECTAREA("ATORZS");
  mszsz_ = db::fieldGetByName("KOD").textOr();
  platform::setPub("pub_dolg", Value(static_cast<double>(db::RECNO())));
  platform::setPub("pub_indsor", Value(db::INDEXORD()));
  db::DBSELECTAREA(previous);
}

void DOLGVAL::vege(int action) {
  // The flag comes first, so that no close query started from here can overwrite the result.
  ending_ = true;
  remember();
  Result(Value(action), true);
  EndDialog(Value(action));
}

bool DOLGVAL::szin() const {
  // Unmarked persons leave here, so the lookup in igtorzs runs only for starred ones. A lookup
  // that yields no logical value counts as not found, and the name is coloured.
  if (db::fieldGetByName("ATORZS->TOROLT").textOr() != "*") return false;
  return !shell::JIXSEEK("igtorzs", db::fieldGetByName("ATORZS->KOD"), "Found()").logicalOr(false);
}

const platform::ClassInfo& DOLGVAL::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("DOLGVAL", {&_DOLGVAL::staticClassInfo()})
          .method("vege", platform::MessageFn([](platform::Object& o, const Args& a) {
                    dynamic_cast<DOLGVAL&>(o).vege(static_cast<int>(a[0].numOr(0)));
                    return Value();
                  }))
          .method("szin", platform::MessageFn([](platform::Object& o, const Args&) {
                    return Value(dynamic_cast<DOLGVAL&>(o).szin());
                  }))
          .done();
  return info;
}

}  // namespace dorvanw::persons
