#include <exception>
#include <optional>

#include "app/common/installdata.h"
#include "app/datadict/dictionary.h"
#include "app/datadict/tabletext.h"
#include "platform/text/strings.h"

namespace dorvanw::datadict {

const TableDef* codeTableLayout() {
  // Read once: the installation's text does not change while the program runs.
  static const std::optional<TableDef> layout = []() -> std::optional<TableDef> {
    try {
      return TableDef{kCodeTable, DirKind::Data, readTableText(installDataDirectory() + "kodtar.txt").fields};
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }();
  return layout ? &*layout : nullptr;
}

const TableDef* layoutHeldAtOpen(std::string_view edition, std::string_view name) {
  if (const TableDef* def = findTable(dictionary(edition), name)) return def;
  const std::string asked = platform::LOWER(platform::ALLTRIM(std::string(name)));
  if (asked == userTable().name) return &userTable();
  if (asked == kCodeTable) return codeTableLayout();
  return nullptr;
}

}  // namespace dorvanw::datadict
