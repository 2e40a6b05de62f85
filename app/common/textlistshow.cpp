#include "app/common/textlistshow.h"

#include "proclib/textlist/document.h"

namespace dorvanw {

namespace {

// The document's print dialog, centred, with its help button.
void printDialog(kerno::DOCUMENT& doc, const BeforePrinting& beforePrinting) {
  if (beforePrinting) beforePrinting();
  doc.UserInterface(-2, -2, {}, true);
}

TextListPresenter& presenter() {
  static TextListPresenter p = printDialog;
  return p;
}

}  // namespace

void showTextList(kerno::DOCUMENT& doc, const BeforePrinting& beforePrinting) {
  // A presenter may read the work table directly.
  doc.storeLines();
  presenter()(doc, beforePrinting);
}

TextListPresenter setTextListPresenter(TextListPresenter p) {
  if (!p) p = printDialog;
  std::swap(presenter(), p);
  return p;
}

}  // namespace dorvanw
