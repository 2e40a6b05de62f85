/*
 * Finds the layout a table's header is compared with at open, for tables inside and outside the
 * dictionary. Layouts of the delivered tables come from the installation's text files, are parsed
 * on first request and then shared for the rest of the run.
 */
#include <exception>
#include <optional>

#include "app/common/installdata.h"
#include "app/datadict/dictionary.h"
#include "app/datadict/tabletext.h"
#include "platform/text/strings.h"

namespace dorvanw::datadict {

namespace {

std::optional<TableDef> layoutOfText(const char* table) {
  try {
    return TableDef{table, DirKind::Data, readTableText(installDataDirectory() + table + ".txt").fields};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// The returned pointer refers to static storage, so it stays valid for the run. A text that could
// not be read at the first call stays nullptr afterwards; it is not tried again.
const TableDef* installedLayout(std::string_view table) {
  // Read once: the installation's texts do not change while the program runs.
  static const std::optional<TableDef> code = layoutOfText(kCodeTable), giro = layoutOfText(kGiroRejectTable);
  const std::string asked = platform::LOWER(platform::ALLTRIM(std::string(table)));
  const std::optional<TableDef>* layout = asked == kCodeTable ? &code : asked == kGiroRejectTable ? &giro : nullptr;
  return layout && *layout ? &**layout : nullptr;
}

const TableDef* layoutHeldAtOpen(std::string_view edition, std::string_view name) {
  if (const TableDef* def = findTable(dictionary(edition), name)) return def;
  const std::string asked = platform::LOWER(platform::ALLTRIM(std::string(name)));
  if (asked == userTable().name) return &userTable();
  return installedLayout(asked);
}

}  // namespace dorvanw::datadict
