#pragma once
// The meal groups (igenylo): CSOPMOD runs the form ETKCSOP under the protected-task lock.
// The form shows every group in a browse with the current one's code, name and site below
// it; it adds a group under a proposed code, renames it, gives it a site, deletes it and
// lists the groups. When the sibling canteen program keeps the groups (pub_csakez .F.) it
// only browses and lists. _ETKCSOP only makes and places the controls.

#include "classlib/dataform/recordstamp.h"
#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::groups {

class _ETKCSOP : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {350, 35}, {705, 467}, hidden; the font "8.Arial" appended.
  _ETKCSOP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static11, Static12, s_telep1, s_telep2;
  std::shared_ptr<vexa2::kvSLE> kod, megn, telep;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg, g_lis, g_fel, g_del, g_mod, g_kil;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// The refusal of a deletion when another workstation changed the group since it was shown.
std::string groupChangedText();

// The highest meal-group code (three digits).
inline constexpr int kLastGroupCode = 999;

class ETKCSOP : public _ETKCSOP {
  PLATFORM_CLASS();

 public:
  // Over the selected work area (igenylo); telep is open.
  explicit ETKCSOP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  platform::gui::Window& create() override;

  // Shows the current group in the fields and its site in the labels.
  void stabil();
  // Ends an edit: true writes it, false drops it.
  void ok(bool save);
  // Starts an edit: true adds a group under the proposed code, false changes the current one.
  void mod(bool add);
  // Prints the groups: a graphic list when pub_graflist is set, else a text list.
  void list();
  // Deletes the current group after the question.
  void torol();

  bool fut = false;
  bool felvitel = false;

 private:
  void emptyTableButtons();
  // The group as the fields show it, so that a save or deletion acts on it only as it was.
  vexa2::kvRecordStamp stamp_;
  void graphicList(const std::string& title);
  void textList(const std::string& title);
  platform::Value self();
};

// The trimmed name of a site by its code ("" when there is none); telep stays on it.
std::string siteName(const platform::Value& code);

// CSOPMOD(): the menu task of the meal groups. NIL.
platform::Value CSOPMOD();

}  // namespace dorvanw::groups
