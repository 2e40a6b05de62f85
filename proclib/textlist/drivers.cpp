/*
 * Chooses between the two TextPrinter implementations: PRINTGRAPH when graph is set, PRINTCHAR
 * otherwise, both built from the same arguments and owned by the caller.
 */
#include "proclib/textlist/document.h"
#include "proclib/textlist/printchar.h"
#include "proclib/textlist/printgraph.h"

namespace kerno {

std::unique_ptr<TextPrinter> makeTextPrinter(bool graph, const std::string& printer, int first, int last,
                                             bool preview, DOCUMENT* doc) {
  if (graph) return std::make_unique<PRINTGRAPH>(printer, first, last, preview, doc);
  return std::make_unique<PRINTCHAR>(printer, first, last, preview, doc);
}

}  // namespace kerno
