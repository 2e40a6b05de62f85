/*
 * Shows a list of printer names in a modal dialog and turns the chosen entry into a printer. The
 * double click on an entry and the OK button share one handler, which hands the list to the
 * caller's create function and ends the dialog with 1 only when that function returns true. Cancel
 * ends it with 0. The caller's function can use createChosenPrinter, which reads the selected
 * entry and reports a failure itself, so the dialog stays open for another choice.
 */
#include "classlib/report/printchoice.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvlistbox.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

bool printerChoice(const std::vector<std::string>& names, const std::string& current,
                   const std::function<bool(kvListBox&)>& create) {
  auto dlg = std::make_shared<kvDialog>(gui::WindowPtr{}, gui::WindowPtr{}, gui::Point{0, 0}, gui::Size{300, 300},
                                        Value(), false);
  dlg->setTitle(sysMsgText(51));
  auto app = std::dynamic_pointer_cast<gui::VygDialog>(GETAPP());
  dlg->Center(app && app->drawingArea() ? platform::ObjectPtr(app->drawingArea()) : GETAPP());
  dlg->SetModal();
  dlg->create();
  auto area = dlg->ClientArea();
  if (!area) return false;
  const gui::Size s = area->currentSize();
  std::weak_ptr<kvDialog> weakDlg = dlg;
  auto list = std::make_shared<kvListBox>(area, gui::WindowPtr{}, gui::Point{5, 40}, gui::Size{s.w - 10, s.h - 50});
  std::weak_ptr<kvListBox> weakList = list;
  // The list stores this handler and the dialog's buttons run it, so it holds both weakly; a
  // strong pointer to the list inside the list's own handler would keep the list alive for good.
  auto ok = [weakDlg, weakList, create](const Args&) {
    auto d = weakDlg.lock();
    auto l = weakList.lock();
    if (d && l && create(*l)) d->EndDialog(Value(1));
    return Value();
  };
  list->on.itemSelected = ok;
  list->Create();
  int selected = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list->AddItem(Value(names[i]));
    // Positions count from 1, and 0 means no match: with names {A, B, A} and current A the result
    // is 3, while an unknown name leaves the list without a selection.
    if (names[i] == current) selected = int(i) + 1;
  }
  if (selected > 0) list->SelectItem(Value(selected));
  auto okButton = std::make_shared<kvPushButton>(area, gui::WindowPtr{}, gui::Point{10, 5}, gui::Size{100, 28});
  okButton->SetCaption(Value(sysMsgItem(24, 1)));
  okButton->Bitmap(Value(2033));
  okButton->Activate(Value::block(ok));
  okButton->Create();
  auto cancel = std::make_shared<kvPushButton>(area, gui::WindowPtr{}, gui::Point{s.w - 110, 5}, gui::Size{100, 28});
  cancel->SetCaption(Value(sysMsgItem(24, 2)));
  cancel->Bitmap(Value(2035));
  cancel->Activate(Value::block([weakDlg](const Args&) {
    if (auto d = weakDlg.lock()) d->EndDialog(Value(0));
    return Value();
  }));
  cancel->Create();
  dlg->setInputFocus();
  list->setInputFocus();
  const Value result = dlg->ShowModal();
  // A dialog ended in some other way, with a result that is not a number, counts as cancelled.
  return result.isNumber() && result.num() == 1;
}

std::shared_ptr<platform::print::Printer> createChosenPrinter(kvListBox& list) {
  const Value chosen = list.GetData();
  auto printer = std::make_shared<platform::print::Printer>();
  // Nothing chosen creates nothing: the box below tells the user so.
  if (chosen.isText() && !chosen.text().empty() && printer->create(chosen.text()) && printer->Status() == 1)
    return printer;
  ERRORBOX(sysMsgItem(52, 2), sysMsgItem(52, 3));
  return nullptr;
}

}  // namespace vexa2
