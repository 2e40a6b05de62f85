#pragma once
// kvTabPage, a page of the tab control: a data form (the view panel's registry, focus,
// hotkey, change-state and record code) that lies beside its tab control, over the control's
// page area, with its controls on a drawing area of its own. It carries what the control's
// rider shows (caption, Alt hot key, picture, fixed width, colours), is shown only while it
// is the active page, passes the rider keys on to its control, and can stand in for a page
// that is built on its first show (a dynamic page).
//
// kvTabEditPage, the page with an edit mode of its own, is here only by its class name.

#include <memory>

#include "classlib/dataform/kvsdiview.h"

namespace vexa2 {

class kvTabDrawArea;

class kvTabPage : public kvSdiView {
  PLATFORM_CLASS();

 public:
  // The page takes the tab control's parent as its own parent.
  kvTabPage(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
            platform::gui::Point pos = {}, std::optional<platform::gui::Size> size = std::nullopt,
            platform::Value presParam = {}, bool visible = false);
  ~kvTabPage() override;

  // Creates the page on the control's page area (nothing when it exists); hidden unless
  // it is the active page.
  platform::gui::Window& create() override;
  void destroy() override;
  kvTabPage& Show() override;
  kvTabPage& Hide();
  kvTabPage& Keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // The control given focus while the page is active (nothing otherwise).
  kvTabPage* SetFocus(const platform::Value& control = {});

  std::shared_ptr<kvTabDrawArea> drawingArea() const { return oDrawingArea; }
  platform::ObjectPtr TabControl() const { return oTabCtrl.lock(); }

  // ---- what the rider shows (access/assign: each answers the value before)
  double PageID(const platform::Value& id = {});
  double Hotkey(const platform::Value& key = {});
  kvTabPage& SetCaption(const platform::Value& text);
  std::string GetCaption() const { return cCaption; }
  std::string SetCaptionFont(const platform::Value& font = {});
  platform::Value SetBitmap(const platform::Value& bitmap = {});
  platform::Value SetIcon(const platform::Value& icon = {});
  double FixWidth(const platform::Value& width = {});
  // The page's own pair itself: a caller may write into it.
  platform::Value SetRiderColor(const platform::Value& pair = {});
  platform::ObjectPtr PageRider(const platform::Value& rider = {});

  // ---- activation
  kvTabPage& Activate();
  bool SetActive(const platform::Value& on = {});
  bool IsActive() const { return lActive; }
  // Through the control (the default) or as a plain window.
  platform::Value Disable(const platform::Value& throughControl = {});
  platform::Value Enable(const platform::Value& throughControl = {});

  // ---- dynamic page
  bool DynamicPage(const platform::Value& on = {});
  platform::Value PageInitBlock(const platform::Value& block = {}) { return NavigateDBMixin::assignBlock(bInit, block); }
  platform::Value PageConfigBlock(const platform::Value& block = {}) { return NavigateDBMixin::assignBlock(bConfig, block); }
  platform::Value PageCreateBlock(const platform::Value& block = {}) { return NavigateDBMixin::assignBlock(bCreate, block); }
  bool CenterGroup(const platform::Value& on = {});

 protected:
  platform::gui::WindowPtr formArea() override;
  bool controlShown(const platform::ObjectPtr& control) const override;

  std::weak_ptr<platform::Object> oTabCtrl;
  std::shared_ptr<kvTabDrawArea> oDrawingArea;
  std::weak_ptr<platform::Object> oPageRider;
  double nPageID = 0, nHotkey = 0, nFixWidth = 0;
  bool lActive = false, lDynamic = false, lCenterGroup = false;
  std::string cCaption, cCaptionFont;
  platform::Value uBitmap = platform::Value(0.0), uIcon = platform::Value(0.0);
  platform::Value aRiderColor = platform::Value::array({platform::Value(0.0), platform::Value(0.0)});
  platform::Value bInit, bConfig, bCreate;
};

class kvTabEditPage : public kvTabPage {
  PLATFORM_CLASS();

 public:
  using kvTabPage::kvTabPage;
};

// The placeholder of a page its rider builds on the first show.
std::shared_ptr<kvTabPage> CREATEDYNAMICPAGE(const platform::gui::WindowPtr& tabControl);

const platform::ClassInfo& KVTABPAGE();
const platform::ClassInfo& KVTABEDITPAGE();

}  // namespace vexa2
