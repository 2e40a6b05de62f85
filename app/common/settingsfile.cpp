#include "app/common/settingsfile.h"

namespace dorvanw {

// The lines of the message are parted by ";", which the message box shows as line breaks.
std::string settingsFileFault(const platform::sys::IniFile& ini, const std::string& file) {
  const std::string head = "Hibás beállítási fájl: " + file + ";";
  if (!ini.repeats().empty()) {
    const auto& r = ini.repeats().front();
    const std::string what = r.key.empty() ? "A(z) [" + r.section + "] szakasz"
                                           : "A(z) [" + r.section + "] szakaszban a(z) " + r.key + " beállítás";
    return head + what + " kétszer szerepel (másodszor a " + std::to_string(r.line) +
           ". sorban);Nem dönthető el, melyik érvényes: javítsa ki a fájlt, hogy csak egyszer szerepeljen!";
  }
  if (!ini.unreadable().empty()) {
    const auto& u = ini.unreadable().front();
    const std::string what = u.key.empty() ? "A(z) [" + u.section + "] szakasz fejléce"
                                           : "A(z) [" + u.section + "] " + u.key + " beállítás";
    return head + what + " a " + std::to_string(u.line) +
           ". sorban nem olvasható: UTF-8 betűk mellett más kódolású bájt is van benne;"
           "Írja be újra a sort UTF-8 kódolással!";
  }
  for (const std::string& section : ini.sections())
    for (const std::string& key : ini.keys(section))
      if (ini.value(section, key).find('\0') != std::string::npos)
        return head + "A(z) [" + section + "] " + key +
               " beállítás értékében NUL (0 kódú) bájt van, a fájl sérült;Írja be újra a beállítás értékét!";
  return {};
}

}  // namespace dorvanw
