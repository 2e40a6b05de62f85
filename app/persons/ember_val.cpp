#include "app/persons/ember_val.h"

#include "app/common/menuhint.h"
#include "app/persons/dolgval.h"
#include "app/shell/lookups.h"
#include "classlib/appsvc/app.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"

namespace dorvanw::persons {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

std::string markedInvalidText(const std::string& name, const std::string& refused, const std::string& detail,
                              const std::string& todo, const std::string& when) {
  std::string text = "Törölt személy!\r\r" + platform::ALLTRIM(name) + " érvénytelennek van jelölve, ezért " + refused + ".";
  if (!detail.empty()) text += " " + detail;
  if (!todo.empty())
    text += "\r\rTeendő: " + (when.empty() ? std::string() : when + ", ") + "a " + kMenuPersons +
            " menüpontban (\"Módosítás\") törölje a csillagot az \"Érvénytelen (*):\" mezőből, " + todo +
            ", majd tegye vissza a csillagot.";
  return text;
}

int EMBER_VAL(int mode, std::string& mszsz) {
  shell::MYSELECT("atorzs");
  auto number = [](const char* name, double otherwise) {
    const auto v = platform::memvarGet(name);
    return v && v->isNumber() ? v->num() : otherwise;
  };
  db::DBSETORDER(static_cast<int>(number("pub_indsor", 1)));
  const long start = static_cast<long>(number("pub_dolg", 0));
  if (start == 0) db::DBGOTOP();
  else db::DBGOTO(start);
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto dlg = std::make_shared<DOLGVAL>(mszsz, app, app);
  dlg->SetModal();
  dlg->progi = mode;
  dlg->create();
  // Choice mode over an empty table has ended the chooser while it was created.
  const bool ended = dlg->Status() != 1 || dlg->WantToClose();
  Value result = dlg->Result();
  if (!ended) kerno::MYCENTER(Value(vexa2::GETAPP()), dlg);
  // A calling task may have started the status-bar progress while it opened its tables; it
  // stops here also when the chooser has already ended, or it would run on behind the task.
  kerno::PROGRESSKI();
  if (!ended) result = dlg->ShowModal();
  db::DBSELECTAREA("ATORZS");
  return static_cast<int>(result.numOr(0));
}

}  // namespace dorvanw::persons
