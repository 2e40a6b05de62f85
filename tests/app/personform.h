#pragma once
// The person form of a mode on a person, made as the person task makes it: its tables open,
// the person's record current, the form created and ready to be filled and saved.

#include <memory>
#include <string>

#include "app/persons/dolgjav.h"
#include "app/persons/persontask.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/window.h"
#include "proclib/table/nyit.h"

namespace apptest {

inline std::shared_ptr<dorvanw::persons::DOLGJAV> openPersonForm(dorvanw::persons::PersonTask& task, int mode,
                                                                 const std::string& code) {
  namespace db = platform::db;
  using platform::Value;
  for (const char* t : {"igenylo", "ment_ink", "atorzs", "inka", "igtorzs", "archivt", "szamla", "fizmod", "terites"})
    kerno::NYIT(Value(0), t);
  task.bizktmb = dorvanw::persons::discountChoices();
  task.ebedtmb = dorvanw::persons::deliveryChoices();
  db::DBSELECTAREA("ATORZS");
  const int order = db::DBSETORDER(3);
  db::DBSEEK(Value(code));
  db::DBSETORDER(order);
  task.mszsz = code;
  auto form = std::make_shared<dorvanw::persons::DOLGJAV>(task, platform::gui::AppDesktop(), nullptr);
  form->mod = mode;
  form->create();
  return form;
}

}  // namespace apptest
