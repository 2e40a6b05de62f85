#pragma once
// kvTabRider, the tab of one page of the tab control: a push button that bears the page's
// caption and picture and draws its own tab outline. Picking it (a mouse press, the
// control's Activate, its keys and focus handling) runs through posted events: the focus
// event asks for the rider activation event, which shows the page, makes the rider the
// active one (2 pixels larger) and hands the focus into the page. A dynamic page is built
// here on its first show.

#include <memory>

#include "classlib/buttons/kvpushbutton.h"

namespace vexa2 {

class kvTabControl;
class kvTabPage;

class kvTabRider : public kvPushButton {
  PLATFORM_CLASS();

 public:
  static constexpr int EvRepaint = 134217829, EvFocusLost = 134217831, EvActivate = 134217832, EvRefocus = 134217835;

  kvTabRider(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
             platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {});

  platform::gui::Window& create() override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  std::shared_ptr<kvTabPage> ConnectPage(const platform::Value& page);
  bool SetFixWidth(const platform::Value& fix = {});
  kvTabRider& CenterChilds();
  double RowPos(const platform::Value& row = {});
  double ColPos(const platform::Value& col = {});
  // Posts the activation; the page changes once the event loop has delivered the chain.
  kvTabRider& Activate();
  bool SetActive(const platform::Value& on = {});
  bool IsActive() const { return lActive; }
  kvTabRider* SetFocus();
  kvTabRider& PaintFrame();
  kvTabRider& ShowPage();
  kvTabRider& ActivatePage();
  // The rider's own pair itself ({inactive, active} caption colours).
  platform::Value SetRiderColor(const platform::Value& pair = {});
  std::shared_ptr<kvTabControl> TabControl() const;
  std::shared_ptr<kvTabPage> TabPage() const { return oPage; }

 protected:
  // Builds a dynamic page; false when its init block gave no page (the placeholder stays).
  bool Check4DynamicPage();
  void postToSelf(int code, const platform::Value& mp1 = {});

  std::shared_ptr<kvTabPage> oPage;
  double nRow = 0, nCol = 0;
  bool lActive = false, lTopPos = true;
  platform::Value aRiderColor = platform::Value::array({platform::Value(1), platform::Value(2)});
};

const platform::ClassInfo& KVTABRIDER();

}  // namespace vexa2
