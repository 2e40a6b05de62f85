#pragma once
// kvTabPage, a page of the tab control: a data form (the view panel's registry, focus,
// hotkey, change-state and record code) that lies beside its tab control, over the control's
// page area, with its controls on a drawing area of its own. It carries what the control's
// rider shows (caption, Alt hot key, picture, fixed width, colours), is shown only while it
// is the active page, collects its controls on its first show, scrolls its drawing area
// when the controls do not fit and keeps the focused control in view, passes the rider keys
// on to its control, and can stand in for a page that is built on its first show (a
// dynamic page). A page without a change-state block reports into its form's state.
//
// kvTabEditPage shows its record read-only until an edit mode is entered (the edit mode of
// the data edit dialog: record lock, modal background, idle time-out).

#include <memory>

#include "classlib/dataform/editmode.h"
#include "classlib/dataform/kvsdiview.h"

namespace vexa2 {

class kvTabDrawArea;
class kvScrollBar;

class kvTabPage : public kvSdiView {
  PLATFORM_CLASS();

 public:
  // The scroll-mode event (mp1: true on, false off).
  static constexpr int EvScrollMode = 134217830;

  // The page takes the tab control's parent as its own parent; its drawing area keeps the
  // designed size at {3, 3}.
  kvTabPage(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
            platform::gui::Point pos = {}, std::optional<platform::gui::Size> size = std::nullopt,
            platform::Value presParam = {}, bool visible = false);
  ~kvTabPage() override;

  // Creates the page on the control's page area (nothing when it exists, nor without a tab
  // control); hidden unless it is the active page. A tab control given becomes the page's.
  platform::gui::Window& create() override;
  kvTabPage& Create(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
                    std::optional<bool> visible = std::nullopt);
  void destroy() override;
  kvTabPage& Show() override;
  kvTabPage& Hide();
  kvTabPage& Keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // The control given focus while the page is active (nothing otherwise, nor without one).
  kvTabPage* SetFocus(const platform::Value& control = {}) override;
  kvTabPage& SetLastFocusCtrl(const platform::Value& control) override;

  std::shared_ptr<kvTabDrawArea> drawingArea() const { return oDrawingArea; }
  platform::ObjectPtr TabControl() const { return oTabCtrl.lock(); }
  bool IsScrollMode() const { return lScrollMode; }
  std::shared_ptr<kvScrollBar> HScrollBar() const { return oHScroll; }
  std::shared_ptr<kvScrollBar> VScrollBar() const { return oVScroll; }
  // The scroll bars' page steps {horizontal, vertical}.
  platform::gui::Point ScrollPage() const { return {nScrollPageX, nScrollPageY}; }
  // One scroll bar notification ({position, command}, the bar, 1 horizontal, 2 vertical).
  void Scroll(const platform::Value& info, const platform::ObjectPtr& bar, int direction);
  // The size the page was designed with, recorded at creation.
  std::optional<platform::gui::Size> OrgSize() const { return aOrgSize; }

  // ---- what the rider shows (access/assign: each answers the value before)
  double PageID(const platform::Value& id = {});
  double Hotkey(const platform::Value& key = {});
  kvTabPage& SetCaption(const platform::Value& text);
  std::string GetCaption() const { return cCaption; }
  // Sets the caption without a new hot key.
  std::string Title(const platform::Value& text = {});
  std::string SetCaptionFont(const platform::Value& font = {});
  platform::Value Bitmap(const platform::Value& bitmap = {});
  platform::Value SetBitmap(const platform::Value& bitmap = {});
  platform::Value Icon(const platform::Value& icon = {});
  platform::Value SetIcon(const platform::Value& icon = {});
  double FixWidth(const platform::Value& width = {});
  // The page's own pair itself: a caller may write into it.
  platform::Value SetRiderColor(const platform::Value& pair = {});
  platform::ObjectPtr PageRider(const platform::Value& rider = {});
  bool EnableAutoScroll(const platform::Value& on = {});
  bool EnableKelparKeys(const platform::Value& on = {});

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

  // ---- the record (a page reads a list of controls of its own, and enters append mode at
  // the end of the file unless told not to)
  kvTabPage& ReadData(const platform::Value& refresh = {}) override;
  virtual kvTabPage& ReadData(const platform::Value& controls, const platform::Value& refresh,
                              const platform::Value& enterAppend);
  platform::Value AppendData(const platform::Value& ask = {}) override;
  bool DeleteData(const platform::Value& ask = {}, const platform::Value& option = {}) override;
  // Without a change-state block the page reports into, and answers, its form's state.
  double SetChangeState(const platform::Value& state, const platform::Value& force = {},
                        const platform::Value& control = {}) override;
  double GetChangeState() const override;
  bool SaveAllCtrl(const platform::Value& on = {});
  bool IsReadOnly() const { return lDlgReadOnly; }

 protected:
  platform::gui::WindowPtr formArea() override;
  bool controlShown(const platform::ObjectPtr& control) const override;
  // The page's own operations never ask the validation switch (its fields do).
  bool validationOff() override { return false; }
  kvTabPage& CenterPage();
  void scrollMode(bool on);
  // The scroll bars with these ranges (made, or moved to the page's current size), shown at
  // position 0; and their removal (false when the page had none).
  void makeScrollBars(double rangeX, double rangeY);
  bool dropScrollBars();
  // Moves the drawing area so that the control lies inside the page's margins.
  virtual void bringIntoView(const platform::ObjectPtr& control);
  // The window to bring into view for a control (a group box's current item stands for the
  // group) and its place on the drawing area; false when there is nothing to measure.
  bool viewTarget(const platform::ObjectPtr& control, platform::gui::Point& pos, platform::gui::Size& size) const;
  // Puts the drawing area at the place and the scroll bar of the axis that moved to match.
  void moveDrawingArea(platform::gui::Point at, bool horizontal);
  // The control's InternalKeyboard: the page's hotkeys, then the page's internal block.
  void installHotkeyBlock(const platform::ObjectPtr& control) override;

  std::weak_ptr<platform::Object> oTabCtrl;
  std::shared_ptr<kvTabDrawArea> oDrawingArea;
  std::weak_ptr<platform::Object> oPageRider;
  std::shared_ptr<kvScrollBar> oHScroll, oVScroll;
  double nPageID = 0, nHotkey = 0, nFixWidth = 0;
  double nScrollPageX = 10, nScrollPageY = 10, nScrollStep = 24, nXDiff = 3, nYDiff = 3;
  bool lActive = false, lDynamic = false, lCenterGroup = false, lScrollMode = false, lEnableScroll = true;
  bool lKelparKeys = true;
  std::string cCaption, cCaptionFont;
  platform::Value uBitmap = platform::Value(0.0), uIcon = platform::Value(0.0);
  platform::Value aRiderColor = platform::Value::array({platform::Value(0.0), platform::Value(0.0)});
  platform::Value bInit, bConfig, bCreate;
  std::optional<platform::gui::Size> aOrgSize;
  platform::gui::Size aDesignSize;
};

class kvTabEditPage : public kvTabPage, public EditModeOf<kvTabEditPage> {
  PLATFORM_CLASS();
  friend class EditModeOf<kvTabEditPage>;

 public:
  kvTabEditPage(platform::gui::WindowPtr tabControl = {}, platform::gui::WindowPtr owner = {},
                platform::gui::Point pos = {}, std::optional<platform::gui::Size> size = std::nullopt,
                platform::Value presParam = {}, bool visible = false);
  ~kvTabEditPage() override;

  kvTabEditPage& Show() override;
  void destroy() override;
  kvTabEditPage& Keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // The record as the page shows it: no list, no refresh, never entering append mode.
  kvTabEditPage& ReadData(const platform::Value& refresh = {}) override;
  kvTabEditPage& ReadData(const platform::Value& controls, const platform::Value& refresh,
                          const platform::Value& enterAppend) override;
  using EditModeOf<kvTabEditPage>::SetEditMode;
  using EditModeOf<kvTabEditPage>::IsEditMode;
  using EditModeOf<kvTabEditPage>::WriteData;
  bool WriteData(const platform::Value& validate, const platform::Value& unused2, const platform::Value& unused3,
                 const platform::Value& saveAll) override {
    (void)unused2;
    (void)unused3;
    return WriteData(validate, saveAll, platform::Value());
  }
  using EditModeOf<kvTabEditPage>::AppendData;
  platform::Value AppendData(const platform::Value& ask = {}) override { return platform::Value(AppendData(ask, {})); }

 protected:
  std::vector<platform::ObjectPtr> editAppendControls() override { return GetAppendControls(); }
  double editChangeState() const override { return GetChangeState(); }
  void editValidation(bool on) override { SetValidation(platform::Value(on)); }
  void editReadBack() override { ReadData(); }
  bool editBaseAppend() override;
  void editPendingAppend() override { AppendData(platform::Value(false), platform::Value()); }
  bool editKeepsEnabled(const platform::gui::WindowPtr& window) override;
  void editBackgroundExtra(bool on) override;
  void editKeysRestartCount() override;

  // The other pages the modal background disabled.
  std::vector<platform::ObjectPtr> aEditDisablePage;
};

// The placeholder of a page its rider builds on the first show.
std::shared_ptr<kvTabPage> CREATEDYNAMICPAGE(const platform::gui::WindowPtr& tabControl);

const platform::ClassInfo& KVTABPAGE();
const platform::ClassInfo& KVTABEDITPAGE();

}  // namespace vexa2
