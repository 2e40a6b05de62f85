#pragma once
// Drives the person chooser the way a user picks in it: a step that finds the open chooser,
// puts its cursor on a person (by code) and chooses, or leaves it.

#include <string>

#include "app/persons/dolgval.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "steps.h"

namespace apptest {

inline std::shared_ptr<dorvanw::persons::DOLGVAL> personChooser() {
  auto found = platform::gui::harness::findWindows(
      [](const platform::gui::Window& w) {
        return w.Status() == 1 && dynamic_cast<const dorvanw::persons::DOLGVAL*>(&w) != nullptr;
      });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<dorvanw::persons::DOLGVAL>(found.back());
}

// Chooses the person of the code; an empty code leaves the chooser. Counts the choosers met.
inline void pickPerson(Steps& steps, const std::string& code, int* offered = nullptr) {
  steps.addWhen([] { return personChooser() != nullptr; }, [code, offered] {
    namespace db = platform::db;
    auto chooser = personChooser();
    ASSERT_TRUE(chooser) << "the person chooser is open";
    if (offered) ++*offered;
    if (code.empty()) {
      chooser->vege(dorvanw::persons::ActionLeave);
      return;
    }
    db::DBSELECTAREA("ATORZS");
    const int order = db::DBSETORDER(3);
    ASSERT_TRUE(db::DBSEEK(platform::Value(code))) << code;
    db::DBSETORDER(order);
    chooser->vege(dorvanw::persons::ActionChoose);
  });
}

}  // namespace apptest
