#pragma once
// F1 lookups of code entry fields, and the opening of the tables that may belong to the
// sibling canteen program GULARD.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/gui/window.h"

namespace vexa2 {
class kvSLE;
class kvDialog;
}  // namespace vexa2

namespace dorvanw {

// F1KOD(key, field, table, name display, [second display, kind], form, [article field]):
// the key handler of a field holding a code of a master table ("atorzs", "telep",
// "igenylo", "fizmod", "terites", "szamla", "menu", "afa", "cikk"). F1 opens the table's pick
// list (the person chooser for "atorzs"), writes the chosen code into the field, shows its
// name and gives the field the focus back; any other key shows the name of the code the
// field holds (the form's article field for "cikk"; nothing for "afa"). A second display
// gets the site's address (kind 1) or "*" + article name + " - korrekció* " (kind 2).
// While one call runs (hlp_Key) every other call returns true at once and does nothing.
platform::Value F1KOD(int key, const std::shared_ptr<vexa2::kvSLE>& field, const std::string& table,
                      const platform::gui::WindowPtr& nameDisplay, const platform::gui::WindowPtr& second = nullptr,
                      int secondKind = 0, const std::shared_ptr<vexa2::kvDialog>& form = nullptr,
                      const std::shared_ptr<vexa2::kvSLE>& articleField = nullptr);

// Gives a code field of the form the F1KOD key handler over the table, showing the name of
// the code in the label.
void setCodeLookup(vexa2::kvDialog& form, const std::shared_ptr<vexa2::kvSLE>& field, const std::string& table,
                   const platform::gui::WindowPtr& nameDisplay);

// NYIT_EXTRA(area, table, [exclusive], [alias], [read-only]): NYIT, from the sibling
// program's data directory (pub_gulardut) when one is set and differs from pub_ut. pub_ut
// is the same afterwards, whatever happens.
void NYIT_EXTRA(const platform::Value& area, const std::string& table, std::optional<bool> exclusive = std::nullopt,
                const std::optional<std::string>& alias = std::nullopt, std::optional<bool> readOnly = std::nullopt);

}  // namespace dorvanw
