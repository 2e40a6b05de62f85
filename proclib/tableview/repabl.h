#pragma once
// The REPLACE and SUM dialogs of the table viewer. Each asks for its texts, tests their
// types against the viewer's table (the current work area) with the evaluator's TYPE, shows
// the first failed test in an error box and stays open; OK with every test passed answers
// the trimmed texts as an array, Cancel, Esc and the close box an empty array.

#include <memory>
#include <optional>

#include "classlib/dialog/kvdialog.h"

namespace vexa2 {
class kvSLE;
class kvStatic;
class kvPushButton;
}  // namespace vexa2

namespace kerno {

// The REPLACE dialog's layout: "REPLACE ALL" field name, "WITH" expression, "FOR" condition.
class _REPABL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _REPABL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3;
  std::shared_ptr<vexa2::kvSLE> wmit, wmire, wfor;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;
};

class REPABL : public _REPABL {
  PLATFORM_CLASS();

 public:
  REPABL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  // Creates the window and readies the fields: blanks of each field's length and its
  // picture; the viewer fills in its last texts afterwards.
  platform::gui::Window& create() override;
  // Ends the dialog: true tests the texts first (a failed test leaves it open).
  void bezar(bool ok);
};

// The SUM dialog's layout: "SUM ALL" expression and "FOR" condition.
class _SUMABL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _SUMABL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvStatic> Static1, Static3;
  std::shared_ptr<vexa2::kvSLE> wmit, wfor;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;
};

class SUMABL : public _SUMABL {
  PLATFORM_CLASS();

 public:
  SUMABL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  platform::gui::Window& create() override;
  void bezar(bool ok);
};

}  // namespace kerno
