#pragma once
// The lookup lists: the user picks one code from code and name pairs in the small modal
// window "Választás" (HELPABL: a browse with the columns "Kód" and "Megnevezés" and the
// buttons "~Választás" and "~Mégsem"). The caller's current value is preselected; the chosen
// code comes back and the chosen name goes to a label of the caller's form. While one list
// is open (pub_hlpKey) another one returns at once.
//
// DBFHELP takes the pairs from two fields of a table, narrowed by a condition: a filter
// text, an index scope {top, bottom, [order]}, or a per-record condition text whose
// records are copied into an array (sortable by a right press on a heading). Whatever it
// changes in the work area (filter, scope, order, record, selected area) it puts back on
// every path. TOMBHELP does the same over an array.
//
// The list can also be shown by a chooser installed in its place (tests, unattended runs):
// it gets the rows and answers the row chosen.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"
#include "platform/gui/window.h"
#include "proclib/browse/framedbrowse.h"

namespace kerno {

struct PickRequest {
  std::string title;
  std::string codeHeading, nameHeading;
  std::vector<std::pair<std::string, std::string>> rows;  // {code, name}, trimmed
  int preselect = 0;                                      // 1-based; 0 none
};
// Shows the rows; answers the 1-based row chosen, 0 when the list was left without one.
using PickChooser = std::function<int(const PickRequest&)>;
// Installs a chooser (empty: the lookup dialog); returns the previous one.
PickChooser setPickChooser(PickChooser chooser);
// Shows a request through the chooser in force (the lookup dialog over its rows).
int pickFromList(const PickRequest& request);

// The lookup dialog: its browse is an ABR (array) or a DBR (table).
class HELPABL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Parent and owner default to the desktop, position {10, 10}, size 600 × 400, hidden.
  HELPABL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt, bool array = true);

  platform::gui::Window& create() override;
  // Puts the array browse back on the current value (at each focus gain of the browse).
  void elso();
  // Ends the dialog: true chosen.
  void bezar(bool chosen);

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<FramedBrowse> obrowse;
  std::shared_ptr<vexa2::kvPushButton> rendben;
  std::shared_ptr<vexa2::kvPushButton> megsem;
  // The lookup's state: the value to preselect and whether the list is an array.
  platform::Value mostmi;
  bool tombos = true;
};

// DBFHELP(alias, code field, name field, [title "Választás"], [current value, or an entry
// field holding it], [name label], [condition], [first sort column of an array list],
// [code heading "Kód"], [name heading "Megnevezés"], [where the browse's sort column or
// index order goes]). Returns the chosen code as stored, or the current value when the
// list is left; NIL while another list is open; blanks as long as the code field when the
// condition leaves nothing to choose ("Nincsenek kiválasztható kódok!").
platform::Value DBFHELP(const std::string& alias, const std::string& codeField, const std::string& nameField,
                        const std::optional<std::string>& title = std::nullopt, const platform::Value& current = {},
                        const platform::gui::WindowPtr& display = nullptr, const platform::Value& condition = {},
                        std::optional<int> sortColumn = std::nullopt,
                        const std::optional<std::string>& codeHeading = std::nullopt,
                        const std::optional<std::string>& nameHeading = std::nullopt, int* sortColumnOut = nullptr);

// TOMBHELP(rows, [code column], [name column], [title], [current], [name label],
// [condition ".t."], [first sort column 1 or 2], [headings]): the same over an array whose
// elements are rows (code and name columns) or single values (no code column: the code is
// the position). Returns the chosen code, NIL when nothing was chosen.
platform::Value TOMBHELP(const platform::Value& rows, std::optional<int> codeColumn = std::nullopt,
                         std::optional<int> nameColumn = std::nullopt,
                         const std::optional<std::string>& title = std::nullopt, const platform::Value& current = {},
                         const platform::gui::WindowPtr& display = nullptr, const platform::Value& condition = {},
                         std::optional<int> sortColumn = std::nullopt,
                         const std::optional<std::string>& codeHeading = std::nullopt,
                         const std::optional<std::string>& nameHeading = std::nullopt);

}  // namespace kerno
