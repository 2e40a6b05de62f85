#pragma once
// IGTAKARIT, the clean-up of old order data: everything of the order tables, the voucher
// amounts and the event log older than a chosen day is removed and the tables packed, under
// the protected-task lock, and every person's invoice and payment sums are rebuilt.

#include <functional>
#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::orders {

// The day orders on or after the limit (igtorzs open in its day order).
long ordersKept(platform::Date limit);

// The task name of the clean-up's unit in the billing journal.
inline constexpr const char* kCleanTask = "igtorol";

// Removes what lies before the limit from igtorzs (open exclusively), inka, storno,
// ment_ink, utalvany (months before the limit's month) and esemeny (dated records), and
// logs the clean-up, as one unit of the journal (a break anywhere is undone whole; a failed
// write is raised, the unit left open for that undo); then packs them and rebuilds the
// persons' balances. step(n) comes before step n. Every table it packs is opened and looked
// at whole first (lookBeforePack): false, told and nothing written, where one is damaged.
bool cleanOrders(platform::Date limit, const std::function<void(int)>& step = {});

class _IGTOROL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {356, 113}, {675, 313}, hidden; the font "8.Arial" appended.
  _IGTOROL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3;
  std::shared_ptr<vexa2::kvSLE> datum;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class IGTOROL : public _IGTOROL {
  PLATFORM_CLASS();

 public:
  // igtorzs is the current area, on its oldest day.
  IGTOROL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  // "~Rendben": the count, the question and, on yes, the clean-up; always ends the form.
  void rend();
};

void IGTAKARIT();

}  // namespace dorvanw::orders
