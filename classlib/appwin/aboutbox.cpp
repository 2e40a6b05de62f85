#include "classlib/appwin/aboutbox.h"

#include "classlib/appwin/confirmbox.h"
#include "platform/gui/events.h"
#include "platform/gui/modal.h"

namespace vexa2 {

namespace {
// Carriage returns inside the texts break lines like ";".
std::string lines(std::string s) {
  for (char& c : s)
    if (c == '\r') c = ';';
  return s;
}
}  // namespace

bool KVABOUTBOX(const std::string& title, const std::string& program, const std::string& version,
                const std::string& copyright, const std::string& further, long, const std::string&,
                std::optional<bool> modal) {
  if (!modal.value_or(true) || !platform::gui::isGuiThread()) return false;
  KVCONFIRMBOX(nullptr, lines(program + ";" + version + ";;" + copyright + ";;" + further), title,
               platform::gui::mb::Ok, platform::gui::mb::IconInformation);
  return true;
}

}  // namespace vexa2
