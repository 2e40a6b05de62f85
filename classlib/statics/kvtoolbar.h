#pragma once
// kvToolBar, the tool bar of a dialog or of the application window: a strip along the top
// of the window's drawing area holding one row of picture buttons and separators
// (kvTbButton), with two scroll buttons at its right end when the row does not fit.
//
// Every item stands for the menu item with the same ID: a button without an action of its
// own runs that menu item, a button without a tooltip of its own shows the menu item's
// message and starts in its enabled state, and the menu passes its disabling, enabling
// and deleting of items on to the bar (the bar announces itself with _Toolbar_).
//
// The bar lies inside the drawing area of its window, at its top edge: the window grows by
// the bar's height (CalcDlgSize) so the controls below keep their places.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "classlib/controls/kvcontainer.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/threads.h"

namespace vexa2 {

class kvTbButton;
class kvTbHover;

// One row of the bar: the item ID (a menu item's ID; -2 a separator), its button once
// built, its action block (NIL: the menu item runs), its picture (resource number, or an
// array {picture, image mode, transparent colour}; -2 or 2024 a separator), its tooltip
// text (NIL or blank: the menu item's message) and its switch mode.
struct kvTbItem {
  platform::Value id;
  std::shared_ptr<kvTbButton> button;
  platform::Value action;
  platform::Value picture;
  platform::Value tooltip;
  int switchMode = 0;
};

class kvToolBar : public kvStatic, public kvContainer {
  PLATFORM_CLASS();

 public:
  static constexpr int SeparatorId = -2;
  static constexpr int SeparatorBitmap = 2024;
  static constexpr int ScrollLeftBitmap = 2020;
  static constexpr int ScrollRightBitmap = 2021;
  static constexpr int HandPointer = 2500;

  // An empty bar of the owner window (the application window when none is given) standing
  // for the items of the menu (may be null).
  explicit kvToolBar(platform::gui::WindowPtr owner = {}, platform::ObjectPtr menu = {});
  ~kvToolBar() override;

  platform::ObjectPtr Menu() const { return oMenu; }
  int Height() const { return int(aButtonSize[1]) + 7; }
  // Each returns the current value; a value that fits replaces it first.
  double GapSize(const platform::Value& v = {});
  double SeparatorSize(const platform::Value& v = {});
  std::array<double, 2> ButtonSize(const platform::Value& v = {});

  // The switch mode of the item's button (0 when no row has the ID); a mode 0 to 2 is set.
  int ItemSwitchMode(const platform::Value& id, const platform::Value& mode = {});

  // Places and creates the bar at the top of its owner, creates the line and builds the
  // items. Nothing on a created bar.
  kvToolBar& Create();
  platform::gui::Window& create() override;
  // Grows a window's position and size by the bar's height, top edge kept.
  kvToolBar& CalcDlgSize(platform::gui::Point& pos, platform::gui::Size& size, double& height);
  // Destroys buttons, scroll buttons and line and empties the rows; nothing when not created.
  void destroy() override;
  kvToolBar& Destroy() {
    destroy();
    return *this;
  }

  kvToolBar& Show();
  kvToolBar& Hide();
  // Lays the items out again from the first one (once built).
  kvToolBar& Refresh();

  kvToolBar& AddItem(platform::Value id = {}, platform::Value bitmap = {}, platform::Value activate = {},
                     platform::Value tooltip = {}, platform::Value switchMode = {});
  kvToolBar& InsItem(platform::Value id, platform::Value pos, platform::Value bitmap = {},
                     platform::Value activate = {}, platform::Value tooltip = {}, platform::Value switchMode = {});
  kvToolBar& BuildItems();
  kvToolBar& BuildPbItem(std::size_t item, double x);

  // Layout steps: 1 (or any non-number) from the first row, 249 one row left, 250 one row
  // right; other numbers do nothing.
  kvToolBar& Repaint(const platform::Value& step = {});
  kvToolBar& Resize(const platform::Value& step = {});

  // One ID or an array of IDs.
  kvToolBar& DisableItem(const platform::Value& ids);
  kvToolBar& EnableItem(const platform::Value& ids);
  kvToolBar& DisableAllItem();
  kvToolBar& EnableAllItem();
  kvToolBar& DelItem(const platform::Value& ids);

  kvToolBar& SetProperty(const platform::Value& id, const platform::Value& bitmap = {},
                         const platform::Value& activate = {}, const platform::Value& tooltip = {},
                         const platform::Value& switchMode = {});
  platform::Value GetBitmap(const platform::Value& id) const;
  platform::Value GetToolTip(const platform::Value& id) const;
  platform::Value GetActivate(const platform::Value& id) const;

  // Sends one of the bar's own methods to the bar for every item ID of the group.
  bool SendCtrlGroup(const platform::Value& groupId, const platform::Value& message, const platform::Value& x1 = {},
                     const platform::Value& x2 = {}, const platform::Value& x3 = {});

  // The rows, in display order; the buttons look their item up here.
  std::vector<kvTbItem> aTbButton;
  const std::array<std::shared_ptr<kvTbButton>, 2>& ScrollButtons() const { return aTbScroll; }
  std::shared_ptr<kvStatic> Line() const { return oLine; }
  std::size_t LeftVisible() const { return wLeftVisible; }
  std::size_t RightVisible() const { return wRightVisible; }
  double ItemWidth() const { return wItemWidth; }
  double YPos() const { return wYPos; }
  bool IsScrolling() const { return lScroll; }
  bool IsBuilt() const { return lBuild; }
  bool IsDialogBar() const { return lDlgWin; }
  // The row of an ID (the first one carrying it), nullptr when none.
  kvTbItem* FindItem(const platform::Value& id);
  const kvTbItem* FindItem(const platform::Value& id) const;

 protected:
  // The platform passes a size change on as a layout from the first row.
  void widgetResized(int oldW, int oldH, int newW, int newH) override;

 private:
  // The button of a row that is built and no separator, nullptr otherwise.
  std::shared_ptr<kvTbButton> usableButton(const platform::Value& id) const;
  void setItemsEnabled(const platform::Value& ids, bool enable);
  void setAllEnabled(bool enable);
  std::shared_ptr<kvTbButton> makeScrollButton(int id, int bitmap, double x, const char* tooltip);
  void startHover();
  void stopHover();

  int wPCnt = 0;
  double wItemWidth = 0;
  std::array<double, 2> aButtonSize{22, 22};
  std::array<std::shared_ptr<kvTbButton>, 2> aTbScroll;
  bool lScroll = false;
  bool lBuild = false;
  bool lDlgWin = false;
  platform::ObjectPtr oMenu;
  std::shared_ptr<kvStatic> oLine;
  std::size_t wLeftVisible = 1;
  std::size_t wRightVisible = 0;
  double wYPos = 2;
  double wGapSize = 0;
  double wSeparatorSize = 8;
  // The hover frames of the bar's buttons, run on the GUI thread while the bar exists.
  std::unique_ptr<platform::Timer> hoverTimer_;
  std::unique_ptr<kvTbHover> hover_;
};

// The class table.
const platform::ClassInfo& KVTOOLBAR();

}  // namespace vexa2
