#include "proclib/syssvc/oini.h"

#include "classlib/sysutil/inifile.h"
#include "platform/core/memvar.h"
#include "platform/text/strings.h"

namespace kerno {

std::string oIniEntry(const std::string& section, const std::string& key) {
  const auto ini = platform::memvarGet("oIni");
  if (!ini || !ini->isObject()) return {};
  // The options dialog keeps a settings-file object there; another object is asked by name
  // only when it answers the message.
  platform::Value v;
  if (auto* file = dynamic_cast<vexa2::kvInifile*>(ini->object().get()))
    v = file->GetEntry(section, key);
  else if (ini->object()->hasMethod("GetEntry"))
    v = ini->object()->send("GetEntry", platform::Args{platform::Value(section), platform::Value(key)});
  return v.isText() ? platform::ALLTRIM(v.text()) : std::string();
}

}  // namespace kerno
