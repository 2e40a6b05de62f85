#pragma once
// kvSplitPanel, one side of a split control: a data form like a tab page (the view's
// registry, focus, hotkey, change-state and record code, and the page's drawing area,
// scroll bars and keeping the focused control in view) that lies in its split control
// instead of on a tab control. Controls made on the panel move onto its drawing area when
// the split control is laid out; receiving the focus makes the panel the active one; Tab
// on its last stop, Shift+Tab on its first and Ctrl+Tab go to the other panel; Alt keys it
// does not claim, and its paint, go to the split control. A panel without a split control
// skips every step that needs one.

#include <memory>

#include "classlib/tabpage/kvtabpage.h"

namespace vexa2 {

class kvSplitControl;

class kvSplitPanel : public kvTabPage {
  PLATFORM_CLASS();

 public:
  // The overflow event a layout posts when controls were added (mp2: {dx, dy}).
  static constexpr int EvOverflow = 134217844;

  kvSplitPanel(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, std::optional<platform::gui::Size> size = std::nullopt,
               platform::Value presParam = {}, bool visible = false);
  ~kvSplitPanel() override;

  platform::gui::Window& create() override { return Create(); }
  kvSplitPanel& Create();
  kvSplitPanel& Show() override;
  kvSplitPanel& Hide();
  // Moves the panel's own children onto its drawing area.
  kvSplitPanel& SetChildParent();
  kvSplitPanel& Keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // The panel takes the size; the drawing area takes it too, but never below the panel's
  // initial size (the rest is reached by scrolling). The size is raised in place.
  kvSplitPanel& SetSize(platform::gui::Size& size);
  // Moves the controls (or, with the group switch, the first group box) by half of what the
  // panel has grown beyond its initial size; every call moves them again.
  kvSplitPanel& CenterPanel();
  // Makes the controls follow a resize by their own rules, then tells by the overflow event
  // whether they still fit.
  kvSplitPanel& ResizeChilds(platform::gui::Size oldSize, platform::gui::Size newSize);

  std::shared_ptr<kvSplitControl> SplitControl() const { return oSplitCtrl.lock(); }
  // Records the split control (an object derived from "kvSplitControl"); the one before.
  platform::ObjectPtr SplitControl(const platform::Value& control);
  platform::gui::Point OrgPos() const { return aOrgPos; }

 protected:
  // The context-menu key: the dialog's context menu over the focused control, unless a
  // browse has the focus; true when it popped up.
  bool popDialogMenu();
  void enterScrollMode(const platform::Value& overflow);
  // The panel's own steps: the right and top edges only when the left and bottom ones did
  // not move the area, and never past the control's left edge.
  void bringIntoView(const platform::ObjectPtr& control) override;
  void leaveScrollMode();

  std::weak_ptr<kvSplitControl> oSplitCtrl;
  std::weak_ptr<platform::gui::Window> oHolder;
  platform::gui::Point aOrgPos;
  bool lFirstResize = false;
  // Made for a split control: only such a panel centres its content.
  bool lPaintedPanel = false;
};

const platform::ClassInfo& KVSPLITPANEL();

}  // namespace vexa2
