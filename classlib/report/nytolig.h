#pragma once
// The page-range dialog of report printing: the first and the last page to print. The
// layout class _NYTOLIG places the controls; NYTOLIG gives them pictures, start values and
// actions and checks the entries. The modal result is {first, last}, or {0, 0} on cancel.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"

namespace vexa2 {

class _NYTOLIG : public kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, (415, 390), 367 x 91, hidden; "8.Arial" is added to the
  // presentation parameters.
  _NYTOLIG(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<kvStatic> Static1, Static2, Static3;
  std::shared_ptr<kvSLE> wtol, wig;
  std::shared_ptr<kvPushButton> rendben, megsem;
};

class NYTOLIG : public _NYTOLIG {
  PLATFORM_CLASS();

 public:
  NYTOLIG(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;
  // OK: "Hibás adatok" for a page below 1, "Hibás oldalintervallum" for a first page above
  // the last (the dialog stays); else the dialog ends with {first, last}. Cancel: {0, 0}.
  void bezar(bool ok);
};

const platform::ClassInfo& _NYTOLIGCLASS();
const platform::ClassInfo& NYTOLIGCLASS();

}  // namespace vexa2
