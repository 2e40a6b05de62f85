#pragma once
// What the lists of the code-table and menu forms share: the choice of list engine, the
// start of a graphic list, and the blank version text of a text list.

#include <memory>
#include <string>

#include "platform/core/value.h"

namespace kerno {
class MyPreview;
}

namespace dorvanw::calendar {

// True when lists go to the graphic list engine (pub_graflist, true when unset).
bool graphicLists();

// Starts a graphic list titled title with the standard page top and footer, and the rule
// under the header lines when asked. nullptr when no list could be started.
std::shared_ptr<kerno::MyPreview> beginGraphicList(const std::string& title, bool rule);

// While it lives the version text pub_ver is empty, so a text list's header carries none.
class BlankVersion {
 public:
  BlankVersion();
  ~BlankVersion();
  BlankVersion(const BlankVersion&) = delete;
  BlankVersion& operator=(const BlankVersion&) = delete;

 private:
  platform::Value kept_;
};

}  // namespace dorvanw::calendar
