#include "classlib/selection/kvselectdirectory.h"

#include "classlib/appsvc/app.h"
#include "platform/gui/dialogs.h"
#include "platform/sys/path.h"

namespace vexa2 {

namespace gui = platform::gui;

std::string KVSELECTDIRECTORY(const platform::Value& parent, const std::string& title, const std::string& start,
                              bool, bool, bool) {
  static bool open = false;
  if (open) return {};
  open = true;
  struct Reset {
    ~Reset() { open = false; }
  } reset;
  gui::WindowPtr owner;
  if (parent.isObject()) owner = std::dynamic_pointer_cast<gui::Window>(parent.object());
  if (!owner) owner = std::dynamic_pointer_cast<gui::Window>(GETAPP());
  gui::VygFileDialog dialog;
  dialog.title = title.empty() ? "Mappa kijelölése" : title;
  const auto chosen = dialog.open(owner, start.empty() ? std::string("/") : start);
  if (!chosen || chosen->empty()) return {};
  std::string folder = *chosen;
  // A chosen file stands for the folder that holds it.
  if (folder.back() != '/') folder = folder.substr(0, folder.find_last_of('/') + 1);
  return folder;
}

}  // namespace vexa2
