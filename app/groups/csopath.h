#pragma once
// Moving or deleting all members of a meal group: ATHELY(1) moves every person of a chosen
// group into another group, ATHELY(2) removes them (deleting those without day orders and
// marking the others). Both run the form CSOPATH under the protected-task lock; the group
// rows, the day orders and the billing lines are never changed. _CSOPATH only makes and
// places the controls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::groups {

class _CSOPATH : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {354, 70}, {669, 431}, hidden; the font "8.Arial" appended.
  _CSOPATH(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvStatic> Static1, s_cb, s_most, s_nyil, s_cel, s_dolg;
  std::shared_ptr<kerno::DBR> broz, celbroz;
  std::shared_ptr<vexa2::kvListBox> dolg;
  std::shared_ptr<vexa2::kvPushButton> g_val, g_kil, g_val1, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// The modes of the task.
enum MoveMode { MoveMembers = 1, DeleteMembers = 2 };

// What the task and its form share.
struct MoveTask {
  int progi = MoveMembers;
  std::string inpikod;       // the source group
  bool van_tetel = false;    // the source group has persons
  bool volt_torles = false;  // a person record was deleted: the person table is packed at the end
};

class CSOPATH : public _CSOPATH {
  PLATFORM_CLASS();

 public:
  // Over the selected meal groups (igenylo); atorzs (order 2) and igtorzs are open.
  explicit CSOPATH(MoveTask& task, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  platform::gui::Window& create() override;

  // The source group under the cursor: its persons and its caption.
  void stabil();
  // The target choice: true moves the members after the question, false goes back.
  void ok(bool move);
  // The source group chosen: the target choice (move) or the delete question.
  void inpval();
  // The target group under the cursor: its caption.
  void celstabil();

  // One line per person of the source group: TOROLT, a blank and the name.
  std::vector<std::string> etmb;

 private:
  void moveMembers(const std::string& target);
  void deleteMembers();
  void toSourceChoice();
  platform::Value self();
  MoveTask& task_;
};

// The task names of the move's and the deletion's units in the billing journal.
inline constexpr const char* kMoveTask = "csopath";
inline constexpr const char* kDeleteTask = "csoptorl";

// Moves every person of group from into group to (atorzs open, any order), as one unit of
// the journal: a break anywhere is undone whole. A failed write is raised, the unit left
// open for that undo.
void moveGroupMembers(const std::string& from, const std::string& to);
// Deletes the persons of group (atorzs open in order 2, igtorzs open): those with day
// orders are marked deleted (TOROLT), the others deleted; one unit, as the move. True when
// a record was deleted (the table wants a pack). atorzs is looked at whole before the first
// write (lookBeforePack): false, told and nothing written, where it is damaged.
bool deleteGroupMembers(const std::string& group);
// The pack of atorzs (open exclusively, selected) after a deletion, which closes it: a
// failure is told, the deletion standing (packStanding); false then.
bool packDeletedMembers();

// ATHELY(mode): the menu task; 1 moves, 2 deletes a group's members. NIL.
platform::Value ATHELY(int mode);

}  // namespace dorvanw::groups
