/*
 * Checks an already read settings file for three kinds of fault in turn: a repeated section or
 * key, an unreadable entry, a value with a NUL byte. The first fault found ends the check, so the
 * user is told one at a time and may meet the next after mending it. Every message goes through
 * the one lambda, which adds the parts they share.
 */
#include "app/common/settingsfile.h"

#include "proclib/syssvc/error_sys.h"

namespace dorvanw {

// The lines of the message are parted by ";", which the message box shows as line breaks.
std::string settingsFileFault(const platform::sys::IniFile& ini, const std::string& file) {
  // The file, what is wrong in it and where, that nothing was changed, and what to do.
  const auto told = [&](const std::string& cause, const std::string& todo) {
    kerno::FileFailure f;
    f.step = "Hibás beállítási fájl";
    f.file = file;
    f.kind = kerno::FileFailure::Read;
    f.cause = cause;
    f.work = "A program nem indult el, az adatokon nem változott semmi.";
    // The closing ", majd" (", then") lets the repair step read on into the restart named in
    // again.
    f.todo = todo + ", majd";
    f.again = "indítsa újra a programot";
    return kerno::failureForUser(f);
  };
  if (!ini.repeats().empty()) {
    const auto& r = ini.repeats().front();
    // An empty key means that the section header itself is repeated; the line number given is that
    // of the second occurrence.
    const std::string what = r.key.empty() ? "a(z) [" + r.section + "] szakasz"
                                           : "a(z) [" + r.section + "] szakaszban a(z) " + r.key + " beállítás";
    return told(what + " kétszer szerepel (másodszor a " + std::to_string(r.line) +
                    ". sorban), és nem dönthető el, melyik érvényes",
                "javítsa ki a fájlt egy szövegszerkesztővel, hogy csak egyszer szerepeljen");
  }
  if (!ini.unreadable().empty()) {
    const auto& u = ini.unreadable().front();
    const std::string what = u.key.empty() ? "a(z) [" + u.section + "] szakasz fejléce"
                                           : "a(z) [" + u.section + "] " + u.key + " beállítás";
    return told(what + " a " + std::to_string(u.line) +
                    ". sorban nem olvasható: UTF-8 betűk mellett más kódolású bájt is van benne",
                "írja be újra a sort UTF-8 kódolással");
  }
  // The message names section and key but leaves the value out.
  for (const std::string& section : ini.sections())
    for (const std::string& key : ini.keys(section))
      if (ini.value(section, key).find('\0') != std::string::npos)
        return told("a(z) [" + section + "] " + key + " beállítás értékében NUL (0 kódú) bájt van, a fájl sérült",
                    "írja be újra a beállítás értékét");
  return {};
}

}  // namespace dorvanw
