#pragma once
// Choosing one item of a code-table category for an entry field: KODHELP reads the
// category's current items (obsolete ones left out) and KODHELP2 runs the choice dialog
// KODVAL over them. Only one lookup runs at a time (pub_hlpKey).

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"
#include "proclib/browse/abr.h"
#include "proclib/table/rectrans.h"

namespace kerno {

// The category's values a lookup hands to its dialog.
struct KodCategory {
  std::string wvalkod, werp, werp2;
  bool wfix = false;
  double wkh = 0, wmh = 0, wrmh = 0, we1h = 0, we2h = 0;
};

// KODHELP(category, [current code], [title], [label], [sort column], [alias], [help]): the
// code to put into the field; the current code when nothing is chosen or the category is
// missing; nullopt (the caller changes nothing) while another lookup runs.
std::optional<std::string> KODHELP(const std::string& category, const std::optional<std::string>& current = {},
                                   const std::optional<std::string>& title = {}, CaptionTarget* label = nullptr,
                                   std::optional<int> sortColumn = {}, const std::string& alias = "kodtar",
                                   bool help = false);
// KODHELP2: the dialog over rows {code, name}, opened on the row whose code equals the
// current one exactly; the current code when the dialog ends without a choice.
std::string KODHELP2(const std::string& category, const std::string& title, const std::string& current,
                     std::optional<int> sortColumn, const platform::Value& rows, const KodCategory& values);

void registerCodeLookups();

// The choice dialog: the rows in a browse, "~Rendben" takes the current row's code.
class KODVAL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  KODVAL(const platform::Value& rows, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  void valaszt();

  std::shared_ptr<ABR> kodbrow;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;
  KodCategory values;

 private:
  platform::Value rows_;
};

}  // namespace kerno
