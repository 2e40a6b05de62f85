#pragma once
// The menus each meal group may order (igmenu): IGMENU runs the form CSOPMENU under the
// protected-task lock, after removing the assignments of groups or menus that no longer
// exist. The form lists the groups on the left and every menu on the right with its mark;
// Rendben replaces the group's assignments by the marked menus. _CSOPMENU only makes and
// places the controls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/abr.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::groups {

class _CSOPMENU : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {354, 70}, {680, 422}, hidden; the font "8.Arial" appended.
  _CSOPMENU(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, Static2;
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<kerno::ABR> broz2;
  std::shared_ptr<vexa2::kvPushButton> g_val, g_kil, g_jel, g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// The most menus a group should have: the order calendar shows no more.
inline constexpr int kMenusPerGroup = 12;
// The task name of a group's menu save in the billing journal.
inline constexpr const char* kMenusTask = "csopmenu";

class CSOPMENU : public _CSOPMENU {
  PLATFORM_CLASS();

 public:
  // Over igenylo, MENU and igmenu, all open.
  explicit CSOPMENU(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                    std::optional<platform::gui::Point> pos = std::nullopt,
                    std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                    bool visible = false);
  platform::gui::Window& create() override;

  // The current group's menus with their stored marks. Marks changed and not saved are
  // first offered for saving ("Volt változás!"): Yes stores them for the group they belong
  // to, No drops them; a save refused for too many marks keeps them on that group.
  void stabil();
  // Rendben (true) stores the marks, Mégsem (false) drops them; both refuse more than 12
  // marks outside the OSTRA edition.
  void ok(bool save);
  // The menu list took the focus: the marking buttons.
  void stab2();
  // Switches the mark of the current menu.
  void jelol();

  // {menu code, menu name, "Igen" or " "} per menu.
  platform::Value etmb;

 private:
  platform::Value self();
  // Whether the marks shown differ from those loaded for their group.
  bool marksChanged() const;
  // The count check of ok: false (after the refusal) when the marks may not be stored.
  bool marksAllowed();
  // Replaces the assignments of the group by the marked menus, in one unit of the journal
  // (kMenusTask): a failed write is raised, the unit left to the undo.
  void store(const std::string& group);
  // Asks whether to save changed marks before another group is shown; false when they are
  // kept (the save was refused).
  bool offerSave();

  std::string shownGroup_;
  long shownRecno_ = 0;
  std::vector<std::string> loadedMarks_;
  bool asking_ = false;
  bool holdMarks_ = false;
};

// The task's clean-up at its open: the assignments whose menu or group no longer exists are
// deleted (igmenu open alone, menu and igenylo open), in one unit of the journal (kMenusTask);
// the task packs them away when its form has ended (packAssignments: a pack that fails is
// told, the deletions standing). igmenu is looked at whole before the first write
// (lookBeforePack): false, told and nothing written, where it is damaged.
bool deleteOrphans();
void packAssignments();

// IGMENU(): the menu task of the menus per group. NIL.
platform::Value IGMENU();

}  // namespace dorvanw::groups
