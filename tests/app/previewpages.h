#pragma once
// What the tests of graphic lists read from an open preview: the list object behind the
// preview window on top, and the texts drawn on the page it shows.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/vygpreview.h"

namespace apptest {

// The list of the preview window open on top, or nullptr.
inline std::shared_ptr<kerno::MyPreview> openPreview() {
  auto found = platform::gui::harness::findWindows(
      [](const platform::gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("VygPreview"); });
  if (found.empty()) return nullptr;
  auto view = std::dynamic_pointer_cast<kerno::VygPreview>(found.back());
  return view ? view->szulo.lock() : nullptr;
}

// The texts drawn by a page's command lines, trimmed, in order.
inline std::vector<std::string> drawnTexts(const std::vector<std::string>& commands) {
  std::vector<std::string> out;
  for (const auto& c : commands)
    if (c.rfind("SZOV", 0) == 0) out.push_back(platform::ALLTRIM(c.substr(14)));
  return out;
}

}  // namespace apptest
