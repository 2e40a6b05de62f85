#pragma once
// Shows a finished text list to the user. The lists of the master-data forms hand their
// document here, so that the way it reaches the user is one place.

#include <functional>

namespace kerno {
class DOCUMENT;
}

namespace dorvanw {

using TextListPresenter = std::function<void(kerno::DOCUMENT&)>;

// Shows the document (its print dialog) and returns when the user is done with it.
void showTextList(kerno::DOCUMENT& doc);

// Installs another presenter (tests read the document's lines); returns the previous one.
// An empty one restores the default.
TextListPresenter setTextListPresenter(TextListPresenter presenter);

}  // namespace dorvanw
