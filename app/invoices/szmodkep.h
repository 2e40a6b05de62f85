#pragma once
// Invoice copies: the invoices of a year in every status but prepared, with the items of
// the one under the cursor; a copy of any of them prints with its copy title and changes
// nothing but the event log. _SZMODKEP only makes and places the controls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/printparams.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::invoices {

// The years of the year box: the current one down to the first year of the data.
std::vector<std::string> copyYears(const std::string& current, const std::string& first);

class _SZMODKEP : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _SZMODKEP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> b_fej, b_tet;
  std::shared_ptr<vexa2::kvPushButton> p_modt, p_vege;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3;
  std::shared_ptr<vexa2::kvComboBox> tev;
  std::shared_ptr<vexa2::kvStatic> Static4;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class SZMODKEP : public _SZMODKEP {
  PLATFORM_CLASS();

 public:
  SZMODKEP(const std::vector<std::string>& years, const std::string& current, const InvoicePrintSettings& settings,
           platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  void statirf();
  platform::Value szin() const;
  void nyomtat();
  void evvalt();
  // Lists the invoices of a year (status above 1).
  void showYear(const std::string& year);

  std::string szuro;

 private:
  InvoicePrintSettings settings_;
};

}  // namespace dorvanw::invoices
