#include "app/common/textlistshow.h"

#include "proclib/textlist/document.h"

namespace dorvanw {

namespace {

// The document's own print dialog is not part of this build yet: the list goes to the
// default printer through the character driver, which is what the dialog's print does.
void printOnDefaultPrinter(kerno::DOCUMENT& doc) { doc.print(false); }

TextListPresenter& presenter() {
  static TextListPresenter p = printOnDefaultPrinter;
  return p;
}

}  // namespace

void showTextList(kerno::DOCUMENT& doc) { presenter()(doc); }

TextListPresenter setTextListPresenter(TextListPresenter p) {
  if (!p) p = printOnDefaultPrinter;
  std::swap(presenter(), p);
  return p;
}

}  // namespace dorvanw
