#pragma once
// DBFHELP, the pick list over a table's rows: the user chooses a row, the code comes back
// and the name goes to a label beside the field. This is the lookup as far as the code
// lookups of entry fields use it (all rows or a condition, the current value preselected);
// the full lookup browse comes with the table browses.
//
// The list itself is shown by a chooser that can be replaced (tests, a later browse); the
// default one is a modal dialog with a list box and the buttons "~Rendben" and "~Mégsem".

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/window.h"

namespace kerno {

struct PickRequest {
  std::string title;
  std::string codeHeading, nameHeading;
  std::vector<std::pair<std::string, std::string>> rows;  // {code, name}, trimmed
  int preselect = 0;                                      // 1-based; 0 none
};
// Shows the rows; answers the 1-based row chosen, 0 when the list was left without one.
using PickChooser = std::function<int(const PickRequest&)>;
// Installs a chooser (empty: the default dialog); returns the previous one.
PickChooser setPickChooser(PickChooser chooser);
// Shows a request through the chooser in force.
int pickFromList(const PickRequest& request);

// DBFHELP(alias, code field, name field, [title "Választás"], [current value, or an entry
// field holding it], [name display], [condition ".t."], [order], [code heading "Kód"],
// [name heading "Megnevezés"]): the rows of the area for which the condition holds, the
// current value preselected. Returns the chosen code (as stored), or the current value when
// the list is left without a choice. "Nincsenek kiválasztható kódok!" when no row qualifies.
// The chosen name goes to the display's caption. The area's order and record and the
// selected area are given back. While one runs (pub_hlpKey) another call returns the
// current value at once.
platform::Value DBFHELP(const std::string& alias, const std::string& codeField, const std::string& nameField,
                        const std::optional<std::string>& title = std::nullopt, const platform::Value& current = {},
                        const platform::gui::WindowPtr& display = nullptr,
                        const std::optional<std::string>& condition = std::nullopt,
                        std::optional<int> order = std::nullopt,
                        const std::optional<std::string>& codeHeading = std::nullopt,
                        const std::optional<std::string>& nameHeading = std::nullopt);

}  // namespace kerno
