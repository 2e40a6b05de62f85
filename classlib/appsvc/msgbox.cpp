#include "classlib/appsvc/msgbox.h"

#include <cstdio>
#include <mutex>

namespace vexa2 {

namespace {
std::mutex g_mutex;
BoxPresenter& presenter() {
  static BoxPresenter p;
  return p;
}

bool show(BoxKind kind, const std::string& text, const std::string& title) {
  BoxPresenter p;
  {
    std::lock_guard lock(g_mutex);
    p = presenter();
  }
  if (p) return p(kind, text, title);
  std::string lines = text;
  for (char& c : lines)
    if (c == ';') c = '\n';
  std::fprintf(stderr, "%s: %s\n", title.c_str(), lines.c_str());
  return false;
}
}  // namespace

BoxPresenter setBoxPresenter(BoxPresenter p) {
  std::lock_guard lock(g_mutex);
  BoxPresenter old = std::move(presenter());
  presenter() = std::move(p);
  return old;
}

// The tone belongs to the presenter's box; without a screen there is nothing to sound.
bool ERRORBOX(const std::string& text, const std::string& title, bool) {
  show(BoxKind::Error, text, title);
  return false;
}

bool YN_BOX(const std::string& text, const std::string& title, bool) {
  return show(BoxKind::YesNo, text, title);
}

}  // namespace vexa2
