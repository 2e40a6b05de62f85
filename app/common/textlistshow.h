#pragma once
// Shows a finished text list to the user. The lists of the master-data forms hand their
// document here, so that the way it reaches the user is one place.

#include <functional>

namespace kerno {
class DOCUMENT;
}

namespace dorvanw {

// What a list asks just before its print dialog shows (the charge list: the default
// printer's paper against the list's, LAPALL). It needs the print support, which the dialog
// loads anyway, so a list asks it there rather than while it is being made.
using BeforePrinting = std::function<void()>;

// A presenter gets that step too, and runs it where its showing stands for the dialog.
using TextListPresenter = std::function<void(kerno::DOCUMENT&, const BeforePrinting&)>;

// Shows the document (its print dialog) and returns when the user is done with it.
void showTextList(kerno::DOCUMENT& doc, const BeforePrinting& beforePrinting = {});

// Installs another presenter (tests read the document's lines); returns the previous one.
// An empty one restores the default.
TextListPresenter setTextListPresenter(TextListPresenter presenter);

}  // namespace dorvanw
