#pragma once
// What a graphic list shows: a step that waits for the list's preview window, reads the
// command lines of every page from its page store and closes the window; and the texts
// drawn on a page with their places.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/vygpreview.h"
#include "steps.h"

namespace apptest {

inline std::shared_ptr<kerno::VygPreview> openPreview() {
  auto found = platform::gui::harness::findWindows(
      [](const platform::gui::Window& w) { return w.isDerivedFrom("VygPreview"); });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<kerno::VygPreview>(found.front());
}

// The list behind the shown preview window on top, or nullptr.
inline std::shared_ptr<kerno::MyPreview> shownPreviewList() {
  auto found = platform::gui::harness::findWindows(
      [](const platform::gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("VygPreview"); });
  if (found.empty()) return nullptr;
  auto view = std::dynamic_pointer_cast<kerno::VygPreview>(found.back());
  return view ? view->szulo.lock() : nullptr;
}

// Each page's command lines, in page order, once the window knows its pages (the steps made
// with timers: the preview empties the program's queue when it opens).
// With a name, a picture of the window goes to DORVAN_SHOTS first.
inline void readPreview(Steps& steps, std::vector<std::vector<std::string>>* pages, const std::string& picture = {}) {
  steps.addWhen(
      [] {
        auto view = openPreview();
        return view && view->maxoldal > 0;
      },
      [pages, picture] {
        auto view = openPreview();
        auto list = view->szulo.lock();
        if (!picture.empty() && list->odlg) {
          list->odlg->setSize({1000, 740});
          platform::gui::harness::runUntilIdle();
          shot(*list->odlg, picture);
        }
        for (int p = 1; p <= view->maxoldal; ++p) pages->push_back(list->wrkkeptolt(p));
        platform::gui::harness::postKey(platform::gui::key::Esc);
      });
}

// A text drawn on a page: its x and y in tenths of a millimetre and the text.
struct Drawn {
  double x = 0, y = 0;
  std::string text;
};

inline std::vector<Drawn> drawnTexts(const std::vector<std::string>& page) {
  std::vector<Drawn> out;
  for (const auto& l : page)
    if (l.rfind("SZOV", 0) == 0)
      out.push_back({platform::VAL(platform::SUBSTR(l, 5, 5)).numOr(0), platform::VAL(platform::SUBSTR(l, 10, 5)).numOr(0),
                     platform::SUBSTR(l, 15)});
  return out;
}

// The texts drawn by a page's command lines, trimmed, in order.
inline std::vector<std::string> drawnLines(const std::vector<std::string>& page) {
  std::vector<std::string> out;
  for (const auto& t : drawnTexts(page)) out.push_back(platform::ALLTRIM(t.text));
  return out;
}

}  // namespace apptest
