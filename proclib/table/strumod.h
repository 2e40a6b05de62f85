#pragma once
// STRUMOD: a small window of three centred text lines in which a long job reports its
// progress (the structure check at start, the wait window). _strumod is its layout: the
// dialog with the three text lines; STRUMOD sets the window's style.
//
// Without a GUI application (the storage steps run from the console) the window is never
// made: the objects keep the title and the texts of the lines, and nothing is drawn.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"

namespace kerno {

class _strumod : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Parent the desktop, position 242, 292, size 380 x 117 and invisible unless given; a pale
  // grey background and the designer font are added to the presentation parameters.
  explicit _strumod(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                    std::optional<platform::gui::Point> pos = std::nullopt,
                    std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                    bool visible = false);

  // The dialog, then the three lines in order.
  platform::gui::Window& create() override;

  std::vector<platform::ObjectPtr> editControls;
  // Line 1 (top): the table under examination; 2: the verdict; 3 (bottom): records copied.
  std::shared_ptr<vexa2::kvStatic> static1, static2, static3;
};

class STRUMOD : public _strumod {
  PLATFORM_CLASS();

 public:
  explicit STRUMOD(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);

  // Places the window in the middle of its parent (the desktop when it has none), created
  // or not.
  STRUMOD& center();
  // Ends the window: it is destroyed (it never runs modally here).
  void EndDialog(const platform::Value& result = platform::Value(true));
  void SetTitle(const std::string& title) { setTitle(title); }

  // The table whose check the lines were put up for ahead of it (announceTableCheck), until
  // the check itself comes to them: "" when none.
  std::string checkAnnounced;
  // A verdict for line 2 in a row of announced checks: put there once events are let through
  // (a wait's rounds, which draw the window), unless the next table's check is announced
  // first; one cleared before anybody could see it costs no drawing. Dropped by the next
  // announcement.
  void verdictLater(const std::string& text);
  std::string verdictDue;
};

}  // namespace kerno
