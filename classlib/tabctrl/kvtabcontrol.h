#pragma once
// kvTabControl, the tab control: a static on a form that holds tab pages and shows one at
// a time. Every page gets a rider in one or more rows above or below the page area; the
// pages are windows of the control's parent lying over the page area, beside the control,
// whose window covers only the rider rows once created. Pages change through the riders'
// posted events (a page is active only once they are delivered); the control keeps the
// active rider, moves between riders by Ctrl+Tab and Ctrl+arrows and to pages by their Alt
// keys, disables and enables pages, paints the page frame, and writes the data of its
// bound pages as one operation.

#include <memory>
#include <optional>
#include <vector>

#include "classlib/controls/kvcontainer.h"
#include "classlib/statics/kvstatic.h"

namespace vexa2 {

class kvTabPage;
class kvTabRider;

class kvTabControl : public kvStatic, public kvContainer {
  PLATFORM_CLASS();

 public:
  kvTabControl(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = true);
  ~kvTabControl() override;
  // Alt+A to Alt+Z, Alt+0 to Alt+9, Alt+F1 to Alt+F12: the keys that open pages.
  static bool IsAltKey(int key);

  // Creates the window, lays the riders out, creates the pages and activates the first
  // item (with the focus).
  platform::gui::Window& create() override;
  void destroy() override;
  kvTabControl& Destroy() {
    destroy();
    return *this;
  }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  kvTabControl& Keyboard(int key);
  kvTabControl* SetFocus();
  platform::gui::WindowPtr SetParent(const platform::Value& parent = {});
  // The pointer of the control's window and of every page (which hand it to their controls).
  kvTabControl& SetPointer(const std::string& module, int id, int kind);

  // ---- pages
  kvTabControl& AddPage(const platform::Value& page);
  long RemovePage(const platform::Value& page);
  kvTabControl& SetPage(const platform::Value& pos, const platform::Value& page);
  // NIL: a copy of the page list; a page id, a position {row, column} or a number: a page.
  platform::Value GetPage(const platform::Value& ref = {});
  std::shared_ptr<kvTabPage> GetActivePage() const { return oActivePage.lock(); }
  platform::Value GetPagePosition(const platform::Value& page);
  std::shared_ptr<kvTabPage> SeekPage(const platform::Value& key);
  const std::vector<std::shared_ptr<kvTabPage>>& pages() const { return aTabPage; }
  const std::vector<std::shared_ptr<kvTabRider>>& riders() const { return aTabRider; }
  const std::vector<std::vector<std::shared_ptr<kvTabRider>>>& rows() const { return aTabRow; }

  // ---- activation
  kvTabControl& Activate(const platform::Value& ref, const platform::Value& focus = {});
  std::shared_ptr<kvTabRider> SetActiveRider(const platform::Value& rider = {});
  kvTabControl& SuspendEvents() {
    lSuspendEvent = true;
    return *this;
  }
  kvTabControl& ResetEvents() {
    lSuspendEvent = false;
    return *this;
  }
  bool SuspendMode() const { return lSuspendEvent; }
  // Rebuilds the riders from the rectangle the control was created with.
  kvTabControl& Refresh();
  kvTabControl& Repaint();
  kvTabControl& RefreshPage();

  // ---- layout and painting
  kvTabControl& CreateTabRider();
  kvTabControl& SetActiveRow(const platform::Value& row);
  double GetRightX() const;
  platform::Value SetRiderColor(const platform::Value& pair = {});
  kvTabControl& PaintPageFrame();
  kvTabControl& PaintRiderLine();

  // ---- keys and focus
  std::shared_ptr<kvTabRider> GetNextRider() const;
  std::shared_ptr<kvTabRider> GetPreviousRider() const;
  // The Alt key code of an item's caption; 0 for no object, NIL for no marker.
  platform::Value GetShortCut(const platform::Value& item) const;
  kvTabControl& SetLastFocusCtrl(const platform::Value& control);
  platform::ObjectPtr GetLastFocusCtrl();
  platform::Value InternalKeyboard(const platform::Args& a = {});
  platform::Value XKeyboard(const platform::Args& a = {});

  // ---- enabling
  bool Disable(const platform::Value& item = {});
  bool Enable(const platform::Value& item = {});
  bool DisablePage(const platform::Value& item = {}, const platform::Value& whole = {});
  bool EnablePage(const platform::Value& item = {}, const platform::Value& whole = {});
  bool IsEnabled(const platform::Value& item = {});
  bool IsVisible(const platform::Value& item = {});

  // ---- data over the pages
  bool WriteData(const platform::Value& validate = {}, const platform::Value& tries = {},
                 const platform::Value& arg3 = {}, const platform::Value& force = {});
  kvTabControl& AppendData(const platform::Value& page = {});
  kvTabControl& UndoAll();
  platform::Value PostWriteBlock(const platform::Args& a = {});

  // ---- access/assign (each the value before)
  double RowCount() const { return nRowCnt; }
  platform::gui::Size PageSize() const { return aPageSize; }
  platform::gui::Point PagePos() const { return aPagePos; }
  std::shared_ptr<kvTabRider> ActiveRider() const { return oActiveRider.lock(); }
  bool RightAlign(const platform::Value& on = {});
  double RiderPosition(const platform::Value& where = {});
  double RiderHeight(const platform::Value& height = {});
  platform::Value PageActivate(const platform::Args& a = {});
  bool topPosition() const { return lTopPosition; }
  const std::vector<double>& rowY() const { return aTabY; }

 protected:
  std::shared_ptr<kvTabRider> GetPageRider(const platform::ObjectPtr& page) const;
  std::shared_ptr<kvTabPage> GetRiderPage(const platform::ObjectPtr& rider) const;
  std::shared_ptr<kvTabPage> pageById(double id) const;
  // The rider a page reference leads to (none when it leads to none).
  std::shared_ptr<kvTabRider> resolve(const platform::Value& ref) const;
  double measureRiderHeight();
  // The page (by id or object) or rider an item designates, as a window.
  std::shared_ptr<platform::gui::Window> designatedWindow(const platform::Value& item) const;
  void widenRow(const std::vector<std::shared_ptr<kvTabRider>>& row, double w, bool countFixed);
  void postRepaint();
  // The designated page's rider (or the rider itself), and whether the designation holds.
  bool designate(const platform::Value& item, std::shared_ptr<kvTabPage>& page, std::shared_ptr<kvTabRider>& rider);

  std::vector<std::shared_ptr<kvTabPage>> aTabPage;
  std::vector<std::shared_ptr<kvTabRider>> aTabRider;
  std::vector<std::vector<std::shared_ptr<kvTabRider>>> aTabRow;
  std::vector<double> aTabY;
  platform::gui::Size aPageSize;
  platform::gui::Point aPagePos{0, 0};
  std::vector<std::shared_ptr<kvTabRider>> aDisable;
  std::vector<std::shared_ptr<kvTabPage>> aPreDisable;
  platform::Value aRiderColor = platform::Value::array({platform::Value(-58), platform::Value(2)});
  bool lTopPosition = true, lRightAlign = false, lSuspendEvent = false;
  std::weak_ptr<kvTabRider> oActiveRider;
  std::weak_ptr<kvTabPage> oActivePage;
  double nRowCnt = 0, nRiderHeight = 0;
  platform::Value aFirstItem = platform::Value::array({platform::Value(1), platform::Value(1)});
  platform::Value aPP;
  std::weak_ptr<platform::Object> oLastFocusCtrl;
  platform::Value bPageActivate, bXKeyboard, bPostWriteBlock, bInternalKeyboard;
  // The rectangle the form gave the control, from which every layout starts.
  std::optional<platform::gui::Point> aOrgPos;
  std::optional<platform::gui::Size> aOrgSize;
};

const platform::ClassInfo& KVTABCONTROL();

}  // namespace vexa2
