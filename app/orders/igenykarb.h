#pragma once
// The order calendar of one person: a grid of the group's menus by the days of the period,
// in which the left mouse button orders or un-orders one day and the right one fills or
// clears a menu from a day to the period's end, with the period, the person, the meal
// letters and day counts of the menus, the month's meal-voucher amount and, for a person in
// social care, the open care hours and fee. _IGENYKARB only makes and places the fixed
// controls; IGENYKARB adds the grid and fills everything from the order task.

#include <memory>
#include <optional>

#include "app/orders/igenytask.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/drawing.h"
#include "platform/gui/multicell.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::orders {

class _IGENYKARB : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {371, 79}, {805, 531}, hidden; the font "8.Arial" appended.
  _IGENYKARB(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
             std::optional<platform::gui::Point> pos = std::nullopt,
             std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
             bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvSLE> utalvany, gora, gft;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg, g_okarb;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvStatic> s_ev, Static1, s_nev, Static2, s_csop, Static3, Static4, s_termod, s_ev2,
      s_utalvany, Static5, Static6;
};

class IGENYKARB : public _IGENYKARB {
  PLATFORM_CLASS();

 public:
  // Reads the person (atorzs), the group (igenylo) and the fee type (terites) current now.
  explicit IGENYKARB(OrderTask& task, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                     std::optional<platform::gui::Point> pos = std::nullopt,
                     std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                     bool visible = false);
  platform::gui::Window& create() override;

  // Left click on cell (row, column): orders or un-orders; false when the meal check refused.
  bool javit(int row, int col);
  // Right click at a position of the grid (pixels from its lower-left corner): fills or clears
  // the row from that day to the end; false outside the grid or on a day without orders.
  bool egerjobb(platform::gui::Point pos);
  // The meal check of one day (column); false after its message.
  bool kontrol(int col);
  // The meal check of every day; false after the message of the first failing day.
  bool mkontrol();
  // Draws the month-change line when the period crosses a month and pub_toki is on.
  void vonal();
  // On the status line: why day column col (greyed) takes no order.
  void tellNoOrderDay(int col);
  // "~Rendben": writes the orders and the voucher amount under the person's lock and closes;
  // false when the voucher amount is refused (the form stays open). A person deleted or made
  // invalid, or whose finalised days moved, since the calendar read them is told and the
  // form closes with nothing written.
  bool vege();

  std::shared_ptr<platform::gui::VygMultiCellGroup> fej, menu, adat, osszeg, menu2;
  double xpoz = 0;
  std::shared_ptr<platform::gui::PresSpace> oPs;
  int vonind = 0;  // day index of the last month start inside the period (0: one month)

 private:
  // The meal letter counts of day col: the message of the first excess, "" when it passes.
  std::string mealCheck(int col) const;
  void showTotal(int row);
  OrderTask& task_;
};

// The care-hours sums of the person's open rows of roro (opened when not open).
std::pair<double, double> openCareTotals(const std::string& person);

}  // namespace dorvanw::orders
