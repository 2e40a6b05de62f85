#pragma once
// What the master-data forms of meal groups, menus, fee rates, payment modes and articles
// share: their action blocks and the erasing of a task's work tables.

#include <functional>
#include <string>

#include "platform/core/value.h"
#include "platform/gui/window.h"

namespace vexa2 {
class kvDialog;
}
namespace kerno {
class DBR;
class Progress;
}

namespace dorvanw::groups {

// The application window, the parent and owner of the tasks' forms.
platform::gui::WindowPtr appWindow();

// Makes the form modal, creates it, centres it over the application window (with the
// second set of screen margins when asked), stops the status-bar progress the task runs while
// it prepares the form (when one is given) and runs the form until it ends.
void showCentred(const std::shared_ptr<vexa2::kvDialog>& form, bool secondMargins = false,
                 kerno::Progress* progress = nullptr);

// Binds the browse to the selected work area with incremental search and order switching
// by heading, without a horizontal scroll bar, and gives it its columns.
void browseSelected(const std::shared_ptr<kerno::DBR>& browse, const platform::Value& columns);

// Erases the work tables ("work*.*") a task made. They live in the process's own scratch
// directory, so the mask never reaches another workstation's or the program's files.
void eraseWorkTables();

}  // namespace dorvanw::groups
