#pragma once
// kvTbButton, one button of the tool bar (an item, a separator or one of the two scroll
// buttons): a static that draws its own one-pixel 3D frame and its picture and runs its
// item's action when the left button is released over it. kvPbIcon is the icon child of a
// button whose picture is an icon; it hands its clicks and paints on to the button.
//
// Only the GUI thread touches a button. The hover frame (raised while the mouse rests over
// a plain button) is painted by kvTbHover below, which the tool bar runs from a GUI-thread
// timer over the last event taken from the queue.

#include <memory>
#include <string>

#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"

namespace vexa2 {

class kvToolBar;
class kvPbIcon;

class kvTbButton : public kvStatic, public kvTooltip {
  PLATFORM_CLASS();

 public:
  // The scroll buttons' IDs.
  static constexpr int ScrollLeft = 249;
  static constexpr int ScrollRight = 250;

  // The button is created invisible; a tooltip that is no text leaves it without one.
  kvTbButton(const std::shared_ptr<kvToolBar>& toolbar, platform::Value id, platform::gui::Point pos,
             platform::gui::Size size, const platform::Value& tooltip = {}, const platform::Value& separator = {});

  // Creates the window, gives it the hand pointer (not a separator), paints a toggle
  // button's frame and creates the icon child.
  kvTbButton& Create();
  platform::gui::Window& create() override { return Create(); }
  void destroy() override;
  kvTbButton& Destroy() {
    destroy();
    return *this;
  }
  // Shows the button; the icon child only in image mode 2.
  kvTbButton& Show();
  // Hides the button; a toggle button loses its frame.
  kvTbButton& Hide();

  // Runs the item: a scroll step for 249/250, else the row's action block with (ID, mode),
  // else the menu item of the same ID.
  kvTbButton& Activate();
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // 1 raised (also for anything that is not 1 or 2), 2 sunken.
  kvTbButton& PaintFrame(const platform::Value& mode = {});
  kvTbButton& RemoveFrame();
  // The picture as a number or text, or {picture, image mode, transparent colour}; the
  // picture before the call. Never repaints.
  platform::Value SetCaption(const platform::Value& image, const platform::Value& mode = {},
                             const platform::Value& transColor = {});
  // The tooltip before the call; a text replaces it.
  std::string SetTooltip(const platform::Value& text);
  kvTbButton& PaintBitmap();
  bool Framed() const { return lFramed; }
  // The switch mode (0 plain, 1 released toggle, 2 pressed toggle); a different mode from
  // 0 to 2 is stored and its frame painted.
  int SwitchMode() const { return nSwitchMode; }
  int SwitchMode(const platform::Value& mode);

  const platform::Value& ID() const { return wID; }
  bool IsSeparator() const { return lSeparator; }
  const platform::Value& Picture() const { return hBmp; }
  int ImageMode() const { return nImageMode; }
  long TransColor() const { return nTransColor; }
  std::shared_ptr<kvPbIcon> Icon() const { return oIcon; }
  std::shared_ptr<kvToolBar> Toolbar() const { return oToolbar.lock(); }

 private:
  // Unlocks the surface; inside a paint the backing is drawn right after, so no update.
  void endDrawing(const std::shared_ptr<platform::gui::PresSpace>& ps);
  void drawFrameLines(const std::shared_ptr<platform::gui::PresSpace>& ps, long first, long second);

  std::weak_ptr<kvToolBar> oToolbar;
  std::shared_ptr<kvPbIcon> oIcon;
  platform::Value wID;
  platform::Value hBmp;
  int nSwitchMode = 0;
  int nImageMode = 1;
  long nTransColor = -6;
  bool lFramed = false;
  bool lSeparator = false;
  bool inPaint_ = false;
};

class kvPbIcon : public kvStatic, public kvTooltip {
  PLATFORM_CLASS();

 public:
  kvPbIcon(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
           bool visible = true);
  // Handles the event, then passes clicks and paints on to the button through the queue.
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
};

// The hover frame of plain tool bar buttons: one step over an event taken from the queue.
// A motion over a button (or its icon) raises that button's frame and removes the frame of
// the button remembered before; a motion over anything else removes the remembered one.
// Toggle buttons are never touched. GUI thread only.
class kvTbHover {
 public:
  void Step(int code, const platform::ObjectPtr& target);
  std::shared_ptr<kvTbButton> Current() const { return last_.lock(); }

 private:
  std::weak_ptr<kvTbButton> last_;
};

// The class tables.
const platform::ClassInfo& KVTBBUTTON();
const platform::ClassInfo& KVPBICON();

}  // namespace vexa2
