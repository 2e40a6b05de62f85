#pragma once
// The read-only view of the organisation's legal predecessors (cnevelod): a browse of the
// periods and names with the chosen row's address, tax number, bank and account below it.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"

namespace dorvanw::codes {

class JOGELOD : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Browses the selected work area (cnevelod); does not select another area when it closes.
  JOGELOD(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt);
  platform::gui::Window& create() override;
  // Shows the current row's details.
  void stabil();

  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvStatic> cim, adoszam, bank, szamla;
  std::shared_ptr<vexa2::kvPushButton> g_kil;
};

}  // namespace dorvanw::codes
