#pragma once
// The two small range dialogs and their drivers. DTOLIG asks for a from-date and a to-date
// under the caller's title and text line (TOLIGDAT); EHTOLIG asks for a from-month and a
// to-month as two-digit texts (TOLIGEH). Each is a layout class (_dtolig, _ehtolig) that
// places the controls and a logic class over it that gives them pictures, values, checks
// and the button actions.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"

namespace kerno {

// ------------------------------------------------------------------ date range

class _dtolig : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, (503, 401), 303 x 131, hidden; "8.Arial" is added to the
  // presentation parameters.
  _dtolig(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);

  // Creates the dialog, then each control in member order.
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<vexa2::kvStatic> szoveg, Static2;
  std::shared_ptr<vexa2::kvSLE> dattol, datig;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;
};

class dtolig : public _dtolig {
  PLATFORM_CLASS();

 public:
  // Centred on the application window; both fields are dates, empty at first.
  dtolig(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         std::optional<bool> visible = std::nullopt);

  // Gives the buttons their actions, then the layout's creation.
  platform::gui::Window& create() override;
  // OK ends with {from, to} unless the from-date is later than the to-date (then a message
  // and the dialog stays); cancel ends with an empty array.
  void bezar(bool ok);
};

// ------------------------------------------------------------------ month range

class _ehtolig : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, (372, 444), 191 x 101, hidden; "8.Arial" is added.
  _ehtolig(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           std::optional<bool> visible = std::nullopt);

  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2;
  std::shared_ptr<vexa2::kvSLE> wtol, wig;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;
};

class ehtolig : public _ehtolig {
  PLATFORM_CLASS();

 public:
  // Titled "Feldolgozandó hónapok:", centred on the application window; both fields take
  // two digits and check themselves with toligell when they are left.
  ehtolig(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);

  // Gives the fields their checks and the buttons their actions, then the layout's creation.
  platform::gui::Window& create() override;
  // OK ends with {from, to} as the fields hold them; cancel with {"", ""}.
  void bezar(bool ok);
  // The check of a month field: "01" to "12"; leaving the to-month also compares the two.
  // flag is what the field hands its validation block: true reports in a box, false on the
  // status line.
  bool toligell(const std::shared_ptr<vexa2::kvSLE>& field, const platform::Value& flag);
};

// The class objects.
const platform::ClassInfo& _DTOLIG();
const platform::ClassInfo& DTOLIG();
const platform::ClassInfo& _EHTOLIG();
const platform::ClassInfo& EHTOLIG();

// ------------------------------------------------------------------ drivers

// Asks for a month range on the table in use under the alias "ekia" (selected and moved
// to its first record; it stays selected). {from, to} as entered, {"", ""} on cancel.
std::array<std::string, 2> TOLIGEH(const std::optional<std::string>& from = std::nullopt,
                                   const std::optional<std::string>& to = std::nullopt);
// Asks for a date range under the title and text line. True with both dates stored into
// from and to; false on cancel with both left as they were. The dates given are the
// initial values (the empty date leaves a field empty).
bool TOLIGDAT(const std::string& title, const std::string& text, platform::Date& from, platform::Date& to);

}  // namespace kerno
