#pragma once
// The dialog application: a program that runs with one dialog of the dialog class as its
// application window instead of an application window. INITDLGAPP starts it (a tooltip
// dispatcher of its own and an invisible placeholder dialog as the application object),
// SETAPPDIALOG installs the program's dialog (on the desktop, with the application icon, in
// application mode 1, as the application object), CLOSEDLGAPP stops its dispatcher.

#include <memory>

#include "platform/core/object.h"

namespace vexa2 {

class kvEventDispatch;

class kvDlgApp : public platform::Object, public std::enable_shared_from_this<kvDlgApp> {
  PLATFORM_CLASS();

 public:
  // Starts the dispatcher and makes the placeholder (icon: a number gives it that icon).
  explicit kvDlgApp(const platform::Value& icon = {});
  // Asks the dispatcher to stop; no dialog is destroyed.
  kvDlgApp& Destroy();
  platform::ObjectPtr AppDialog() const { return oDlg; }
  // Installs a new application dialog (anything but an object changes nothing); the dialog
  // held before the call.
  platform::ObjectPtr AppDialog(const platform::Value& dialog);

  std::shared_ptr<kvEventDispatch> oDispatch;
  int nAppMode = 1;

 private:
  platform::ObjectPtr oDlg;
};

void INITDLGAPP(const platform::Value& icon = {});
// Installs the dialog as the application dialog; without a dialog application it only
// becomes the application object.
void SETAPPDIALOG(const platform::Value& dialog);
void CLOSEDLGAPP();
// The current dialog application (nullptr before INITDLGAPP).
std::shared_ptr<kvDlgApp> currentDlgApp();
const platform::ClassInfo& KVDLGAPP();

}  // namespace vexa2
