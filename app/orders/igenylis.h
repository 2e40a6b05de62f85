#pragma once
// IGENY_LIS, a person's orders month by month: one row per month and menu with a mark per day
// of the month (ordered, or the calendar's weekend, holiday or missing day) and the number of
// portions, shown person after person until the chooser is left.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::orders {

// One row of the history: the month ("yyyymm", blanks on later rows of the same month), the
// menu code, 31 day marks and the portions.
struct HistoryRow {
  std::string month;
  std::string menu;
  std::string days;  // 31 characters: "." "X" "S" "V" "F" "Q"
  int portions = 0;
};

// The person's history from inka (lines in state "L" left out) marked from the calendar bnap;
// a month the calendar lacks is reported and keeps its "." and "X" marks. inka and bnap must
// be open.
std::vector<HistoryRow> orderHistory(const std::string& person);

class _IGENYLIS : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {274, 79}, {839, 531}, hidden; the font "8.Arial" appended.
  _IGENYLIS(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, s_nev;
  std::shared_ptr<kerno::ABR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class IGENYLIS : public _IGENYLIS {
  PLATFORM_CLASS();

 public:
  // Shows the rows for the person current in atorzs.
  IGENYLIS(const std::vector<HistoryRow>& rows, platform::gui::WindowPtr parent = {},
           platform::gui::WindowPtr owner = {});
  // The colours {foreground, background} of day column n (3..33) of the current row.
  platform::Value szinek(int column) const;

  platform::Value tmb;  // the rows as the browse shows them
};

void IGENY_LIS();

}  // namespace dorvanw::orders
