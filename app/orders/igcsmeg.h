#pragma once
// The forms of the group orders: IGCSMEG, one menu for every member of a group (CSOPIGKAR);
// IGCSUJ1, the choice of a group whose portion counts are to be spread (CSOPIGUJ); IGCSUJ2,
// the grid of portion counts of the group's menus by the days of the period.

#include <functional>
#include <memory>
#include <optional>

#include "app/orders/csoport.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::orders {

// What the whole-group save lists: the header lines and the members.
struct GroupList {
  std::string title, groupLine, periodLine, menuLine;
  std::vector<std::string> header;  // the text list's header lines
  GroupSaveResult result;
};
// The printer of the save's list (the graphic or text list); tests replace it. Returns the
// printer before.
std::function<void(const GroupList&)> setGroupListPrinter(std::function<void(const GroupList&)> printer);

class _IGCSMEG : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {459, 103}, {417, 207}, hidden; the font "8.Arial" appended.
  _IGCSMEG(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, s_ido, Static2, Static3, s_csop, Static4, s_f1, s_menu, s_figyusz, s_fo;
  std::shared_ptr<vexa2::kvSLE> csop, menu;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class IGCSMEG : public _IGCSMEG {
  PLATFORM_CLASS();

 public:
  // The group shown first is the current record of igenylo.
  IGCSMEG(GroupTask& task, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  // The group check: mit "1" when the group field is left (status-bar reports), "0" when the
  // save checks the form (message boxes); *obj gets the control to take the focus.
  bool ellenor(const std::string& mit, std::shared_ptr<vexa2::kvSLE>* obj = nullptr);
  // "~Rendben": the save; false when refused (the form stays open).
  bool vege();

  std::vector<std::pair<std::string, std::string>> tmenuk;  // the group's menus: code, name
  std::string cmenuk;                                       // ",code,code,"

 private:
  GroupTask& task_;
};

class _IGCSUJ1 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {459, 103}, {417, 207}, hidden; the font "8.Arial" appended.
  _IGCSUJ1(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, s_ido, Static2, Static3, s_csop, s_fo;
  std::shared_ptr<vexa2::kvSLE> csop;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class IGCSUJ1 : public _IGCSUJ1 {
  PLATFORM_CLASS();

 public:
  IGCSUJ1(GroupTask& task, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  // With a mode only the headcount is refreshed (true); without, the full group check.
  bool ellenor(const std::optional<std::string>& mode = std::nullopt);
  // "~Rendben": check, starting counts, the grid, the question and the spreading. False
  // when nothing was written.
  bool vege();

  std::vector<CountRow> tmenuk;  // the menu rows of the last run
  // Runs the grid on the rows; true when it ended with "~Rendben". Tests replace it.
  std::function<bool(std::vector<CountRow>&)> grid;

 private:
  GroupTask& task_;
};

class _IGCSUJ2 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {329, 49}, {805, 531}, hidden; the font "8.Arial" appended.
  _IGCSUJ2(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> s_idoszak, Static2, s_csop, Static21, s_fo, s_nap, sjav, Static1, Static22,
      Static3, Static4, Static5;
  std::shared_ptr<kerno::ABR> broz;
  std::shared_ptr<vexa2::kvSLE> jav, rr, tt, ee, uu, vv;
  std::shared_ptr<vexa2::kvPushButton> g_nren, g_hatra, g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class IGCSUJ2 : public _IGCSUJ2 {
  PLATFORM_CLASS();

 public:
  // Edits the rows in place; the group current in igenylo names the form.
  IGCSUJ2(std::vector<CountRow>& rows, const GroupTask& task, platform::gui::WindowPtr parent = {},
          platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  void keyboard(int key) override;
  // The grid marked row `row` (1-based) and grid column `col`.
  void mozog(int row, int col);
  // Edit mode for the marked day cell.
  void javit();
  // Takes the count field for the marked day (1) or the rest of the period (2).
  void kisOK(int mode);

  int sor = 0;  // the marked row (1-based)
  int osz = 0;  // the marked column's element (grid column + 1)

 private:
  void fillArray();
  std::vector<CountRow>& rows_;
  const GroupTask& task_;
  platform::Value data_;  // the rows as the browse shows them
};

}  // namespace dorvanw::orders
