#include "proclib/browse/dbfhelp.h"

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/desktop.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

// The default chooser: a modal dialog with the rows in a list box.
int dialogChooser(const PickRequest& request) {
  auto dlg = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{200, 150}, gui::Size{420, 360},
                                               Value::array({Value::array({15, "8.Arial"})}), false);
  dlg->setTitle(request.title);
  dlg->SetModal();
  dlg->create();
  auto area = dlg->drawingArea();
  auto heading = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{12, 296}, gui::Size{380, 20});
  heading->setCaption(platform::PADR(request.codeHeading, 10) + request.nameHeading);
  heading->create();
  auto list = std::make_shared<gui::VygListBox>(area, nullptr, gui::Point{12, 56}, gui::Size{380, 236});
  list->tabStop = true;
  list->create();
  for (const auto& [code, name] : request.rows) list->addItem(platform::PADR(code, 10) + name);
  if (request.preselect > 0) list->setData(std::vector<int>{request.preselect});
  auto choose = [dlg, list](const Args&) {
    const auto marked = list->getData();
    dlg->EndDialog(Value(marked.empty() ? 0 : marked.front()));
    return Value();
  };
  list->on.itemSelected = choose;
  auto ok = std::make_shared<vexa2::kvPushButton>(area, nullptr, gui::Point{12, 12}, gui::Size{100, 28});
  ok->setCaption("~Rendben");
  ok->Activate(Value::block(choose));
  ok->create();
  auto cancel = std::make_shared<vexa2::kvPushButton>(area, nullptr, gui::Point{128, 12}, gui::Size{100, 28});
  cancel->setCaption("~Mégsem");
  cancel->Activate(Value::block([dlg](const Args&) {
    dlg->EndDialog(Value(0));
    return Value();
  }));
  cancel->create();
  const Value answer = dlg->ShowModal(Value::block([list](const Args&) {
    gui::SetAppFocus(list);
    return Value();
  }));
  return static_cast<int>(answer.numOr(0));
}

PickChooser& chooserSlot() {
  static PickChooser chooser;
  return chooser;
}

// Sets pub_hlpKey for the time of one lookup.
class LookupFlag {
 public:
  LookupFlag() { platform::setPub("pub_hlpKey", Value(true)); }
  ~LookupFlag() { platform::setPub("pub_hlpKey", Value(false)); }
  LookupFlag(const LookupFlag&) = delete;
  LookupFlag& operator=(const LookupFlag&) = delete;
};

// Gives back the selected area and the lookup area's order and record.
class AreaState {
 public:
  explicit AreaState(const std::string& alias)
      : previous_(db::SELECT()), area_((db::DBSELECTAREA(alias), db::SELECT())), order_(db::INDEXORD()),
        recno_(db::RECNO()) {}
  ~AreaState() {
    db::DBSELECTAREA(area_);
    db::DBSETORDER(order_);
    db::DBGOTO(recno_);
    db::DBSELECTAREA(previous_);
  }
  AreaState(const AreaState&) = delete;
  AreaState& operator=(const AreaState&) = delete;

 private:
  int previous_, area_, order_;
  long recno_;
};

}  // namespace

PickChooser setPickChooser(PickChooser chooser) {
  std::swap(chooserSlot(), chooser);
  return chooser;
}

int pickFromList(const PickRequest& request) {
  const PickChooser chooser = chooserSlot();
  return chooser ? chooser(request) : dialogChooser(request);
}

Value DBFHELP(const std::string& alias, const std::string& codeField, const std::string& nameField,
              const std::optional<std::string>& title, const Value& current, const gui::WindowPtr& display,
              const std::optional<std::string>& condition, std::optional<int> order,
              const std::optional<std::string>& codeHeading, const std::optional<std::string>& nameHeading) {
  Value value = current;
  if (current.isObject() && current.object() && current.object()->hasMethod("GetData"))
    value = current.object()->send("GetData");
  if (auto busy = platform::memvarGet("pub_hlpKey"); busy && busy->logicalOr(false)) return value;
  LookupFlag flag;
  AreaState keep(alias);
  if (order) db::DBSETORDER(*order);

  const std::string cond = platform::ALLTRIM(condition.value_or(".t."));
  const bool all = cond.empty() || platform::UPPER(cond) == ".T.";
  const platform::Expr test = all ? platform::Expr() : platform::compile(cond);
  PickRequest request;
  request.title = title.value_or("Választás");
  request.codeHeading = codeHeading.value_or("Kód");
  request.nameHeading = nameHeading.value_or("Megnevezés");
  std::vector<Value> codes;
  const std::string wanted = value.isText() ? platform::TRIM(value.text()) : std::string();
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    if (!all && !platform::eval(test).logicalOr(false)) continue;
    const Value code = db::fieldGetByName(codeField);
    request.rows.emplace_back(platform::TRIM(code.textOr()), platform::TRIM(db::fieldGetByName(nameField).textOr()));
    codes.push_back(code);
    if (!wanted.empty() && request.preselect == 0 && request.rows.back().first == wanted)
      request.preselect = static_cast<int>(request.rows.size());
  }
  if (request.rows.empty()) {
    HIBAUZ("Nincsenek kiválasztható kódok!");
    return value;
  }
  const int chosen = pickFromList(request);
  if (chosen < 1 || chosen > static_cast<int>(codes.size())) return value;
  if (display) display->setCaption(request.rows[static_cast<std::size_t>(chosen - 1)].second);
  return codes[static_cast<std::size_t>(chosen - 1)];
}

}  // namespace kerno
