#include "app/upkeep/vedo.h"

#include "platform/core/value.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"
#include "proclib/table/nyit.h"

namespace dorvanw::upkeep {

bool VEDO() {
  kerno::NYIT(platform::Value(0), "vedo");
  if (kerno::REC_LOCK(1)) return true;
  kerno::MYMSGBOX(kVedoBusyText, std::nullopt, {}, std::nullopt, kerno::icon::Information);
  return false;
}

}  // namespace dorvanw::upkeep
