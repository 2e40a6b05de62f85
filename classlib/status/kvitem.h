#pragma once
// kvItem, one bitmap item of the status bar: a framed field with a symbolic name by which
// the bar finds it, a width the bar lays out, a caption, a standard bitmap and a list of
// alternate bitmaps it can flash through. The base of the progress item.
//
// The item is drawn in the status-bar form of a push button (frame of its style, picture,
// caption in its text colour). Flashing runs on a GUI-thread timer (kvFlashThread) that
// FlashOff and the item's destruction stop; only the GUI thread paints the item.

#include <memory>
#include <string>

#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"
#include "classlib/status/statusitem.h"

namespace platform {
class Timer;
}

namespace vexa2 {

class kvItem;

// Switches the item to its next alternate bitmap every pause (at least 100 hundredths),
// and back to the standard bitmap when stopped.
class kvFlashThread {
 public:
  kvFlashThread(const std::shared_ptr<kvItem>& item, const platform::Value& pause = {});
  ~kvFlashThread();
  // Starts the switching (GUI thread).
  kvFlashThread& Execute();
  // Ends the switching and shows the standard bitmap at once.
  kvFlashThread& Stop();
  int Sleep() const { return wSleep; }
  bool lTerminate = true;

 private:
  int wSleep = 100;
  std::weak_ptr<kvItem> oItem;
  std::unique_ptr<platform::Timer> timer_;
};

class kvItem : public kvStatic, public kvTooltip, public kvStatusItem {
  PLATFORM_CLASS();

 public:
  // A parent that is a status bar becomes the item's bar (AddItem adds the item).
  kvItem(platform::gui::WindowPtr parent = {}, const platform::Value& width = {});
  ~kvItem() override;

  // Creates the item's window with its frame (style 3 recessed, 2 raised, 1 none, 0 a
  // push-button item with the program's hand pointer). Nothing when it exists.
  kvItem& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                 std::optional<platform::gui::Point> pos = std::nullopt,
                 std::optional<platform::gui::Size> size = std::nullopt, const platform::Value& presParam = {});
  platform::gui::Window& create() override { return Create(); }
  void createItem(const platform::gui::WindowPtr& bar, platform::gui::Point pos, platform::gui::Size size,
                  const platform::Value& presParam) override;
  // Flashing stops before the window goes.
  void destroy() override;
  void widgetResized(int oldW, int oldH, int newW, int newH) override;

  // Flashing: the first alternate bitmap at once, the next one every second.
  kvItem& FlashOn();
  kvItem& FlashOff();
  // 0 the standard bitmap (index kept); 1..count that alternate bitmap; another number
  // the current one again; nothing the next one (the same single bitmap is not repainted).
  kvItem& SwitchBitmap(const platform::Value& n = {});

  int Style() const override { return dwStyle; }
  int Style(const platform::Value& style);
  platform::Value Color() const { return nColor; }
  // A number is stored and (not on a progress item) becomes the caption's colour.
  platform::Value Color(const platform::Value& colour);
  std::string SymName() const override { return cSymName; }
  std::string SymName(const platform::Value& name);
  std::shared_ptr<kvStatusBar> Statusbar() const override { return oStatusbar.lock(); }
  void setStatusbar(const std::shared_ptr<kvStatusBar>& bar) override;
  platform::Value AlternateBitmap() const { return aBmp; }
  platform::Value AlternateBitmap(const platform::Value& bitmaps);
  std::string ItemCaption() const { return cCaption; }
  std::string ItemCaption(const platform::Value& text);
  double Width() const override { return nWidth; }

  // The button part: the standard bitmap (a resource number of the program or a picture
  // file), and the caption's colour; each the value before the call.
  platform::Value Bitmap(const platform::Value& bitmap);
  long SetTextColor(long colour);
  long TextColor() const { return nTextColor; }
  // The picture shown now: the standard bitmap or the alternate one last switched to.
  platform::Value ShownBitmap() const { return shown_; }
  // The index of the current alternate bitmap (0 none yet).
  int ActBmp() const { return nActBmp; }
  bool Flashing() const { return oFlashThread != nullptr; }

 protected:
  // Draws the face: background, picture, caption (GUI thread).
  virtual void paintFace();
  void showBitmap(const platform::Value& bitmap);

  platform::Value nColor;
  std::string cSymName;
  double nWidth = 0;
  std::weak_ptr<kvStatusBar> oStatusbar;
  std::unique_ptr<kvFlashThread> oFlashThread;
  platform::Value hFlashBmp;
  platform::Value aBmp = platform::Value::array();
  int nActBmp = 0;
  int dwStyle = 3;
  platform::Value hStdBitmap;
  platform::Value shown_;
  std::string cCaption;
  long nTextColor = -58;
};

const platform::ClassInfo& KVITEM();

}  // namespace vexa2
