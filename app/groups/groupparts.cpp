/*
 * Runs the steps the forms' tasks have in common: showing a form modally over the application
 * window, binding a browse to a work area and erasing the scratch tables.
 */
#include "app/groups/groupparts.h"

#include "classlib/appsvc/app.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::groups {

platform::gui::WindowPtr appWindow() { return std::dynamic_pointer_cast<platform::gui::Window>(vexa2::GETAPP()); }

void showCentred(const std::shared_ptr<vexa2::kvDialog>& form, bool secondMargins, kerno::Progress* progress) {
  using platform::Value;
  form->SetModal();
  form->create();
  if (secondMargins) kerno::MYCENTER(Value(vexa2::GETAPP()), form, Value(-2), Value(-2), Value(true));
  else kerno::MYCENTER(Value(vexa2::GETAPP()), form);
  // ShowModal returns only when the form has ended, so a progress stopped after it would run on
  // beside the open form.
  if (progress) progress->stop();
  form->ShowModal();
}

void browseSelected(const std::shared_ptr<kerno::DBR>& browse, const platform::Value& columns) {
  // SELECT() gives the area selected at this moment, so the caller selects its table first, as
  // TERITDIJ does with MENU.
  browse->ConnectDb(platform::db::SELECT());
  browse->EnableSearch(platform::Value(true));
  browse->EnableOrder(platform::Value(true));
  browse->hScroll = false;
  browse->AddColumnDB(columns);
}

void eraseWorkTables() { kerno::FILTOR("work*.*", platform::sys::scratchDirectory()); }

}  // namespace dorvanw::groups
