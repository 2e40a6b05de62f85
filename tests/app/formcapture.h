#pragma once
// What the tests of the program's forms read back: the form of a class open on top, and the
// text lists the forms hand to the user (their lines, pieces joined, tags kept).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/common/textlistshow.h"
#include "openwindow.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/textlist/document.h"
#include "steps.h"

namespace apptest {

// The text lines a list hands to the user, each piece joined (tags kept).
struct CapturedLists {
  CapturedLists() {
    // The list stands for its print dialog: what is asked before that is asked here.
    previous = dorvanw::setTextListPresenter([this](kerno::DOCUMENT& doc, const dorvanw::BeforePrinting& before) {
      if (before) before();
      std::vector<std::string> lines(1);
      for (const auto& p : doc.pieces()) {
        // A line ends at its line feed and the header section at its end tag.
        if (p.type == 'C' && (p.text == "<LF>" || p.text == "<HE>")) lines.emplace_back();
        else if (p.type != 'C' || p.text != "<HS>") lines.back() += p.text;
      }
      lists.push_back(lines);
    });
  }
  ~CapturedLists() { dorvanw::setTextListPresenter(previous); }
  bool has(const std::string& line) const {
    for (const auto& l : lists)
      if (std::find(l.begin(), l.end(), line) != l.end()) return true;
    return false;
  }
  std::vector<std::vector<std::string>> lists;
  dorvanw::TextListPresenter previous;
};

// The preview window of a graphic list while one is open.
inline std::shared_ptr<kerno::VygPreview> listPreview() {
  auto found = platform::gui::harness::findWindows(
      [](const platform::gui::Window& w) { return w.isDerivedFrom("VygPreview"); });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<kerno::VygPreview>(found.front());
}

// A step that waits for a graphic list's preview, keeps the command lines of its page (the
// drawn texts among them) and closes it.
inline void closeListPreview(Steps& steps, std::vector<std::string>* shown) {
  steps.addWhen([] { return listPreview() != nullptr; }, [shown] {
    *shown = listPreview()->szulo.lock()->shown;
    platform::gui::harness::postKey(platform::gui::key::Esc);
  });
}

}  // namespace apptest
