#pragma once
// The small controls of the status bar: kvTextItem, a framed text field (the bar's message
// area is one); kvTimeItem, a text item showing the time of day, refreshed every second;
// kvGrapItem, the corner grip at the bar's right end.
//
// Only the GUI thread touches their windows: a caption set from another thread is handed
// to the GUI thread as a queued call, and the clock runs on a GUI-thread timer that its
// destruction stops.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"
#include "classlib/status/statusitem.h"

namespace platform {
class Timer;
}

namespace vexa2 {

class kvTextItem : public kvStatic, public kvTooltip, public kvStatusItem {
  PLATFORM_CLASS();

 public:
  // A width that is no number is 0. Presentation parameters missing the background, the
  // font or the text colour get {4, -34}, {15, "8.Helv"} and {2, -17}; a text colour
  // given becomes the item's colour. A parent that is a status bar becomes its bar; the
  // item is not added to it (AddItem does that).
  kvTextItem(platform::gui::WindowPtr parent = {}, const platform::Value& width = {},
             const platform::Value& presParam = {});
  ~kvTextItem() override;

  // Creates the framed box (style 3 recessed, 2 raised) and the inner text at {2, 1},
  // two pixels smaller on every side. Nothing when the window exists.
  kvTextItem& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                     std::optional<platform::gui::Point> pos = std::nullopt,
                     std::optional<platform::gui::Size> size = std::nullopt);
  platform::gui::Window& create() override { return Create(); }
  void createItem(const platform::gui::WindowPtr& bar, platform::gui::Point pos, platform::gui::Size size,
                  const platform::Value& presParam) override;
  // A new width resizes the inner text; a new height alone does nothing.
  void widgetResized(int oldW, int oldH, int newW, int newH) override;

  // A text becomes the caption; unless keepColor, the text is painted in the recorded
  // colour. Anything else changes nothing. The caption before the call.
  std::string SetCaption(const platform::Value& text, const platform::Value& keepColor = {});
  std::string ItemCaption() const;
  std::string ItemCaption(const platform::Value& text);
  int Style() const override;
  // A number above 0 is stored; the style before the call.
  int Style(const platform::Value& style);
  long Color() const;
  // A number goes through SetTextColor; the colour before the call.
  long Color(const platform::Value& colour);
  std::string SymName() const override;
  // A text that is not empty is stored upper-cased and trimmed; the name before the call.
  std::string SymName(const platform::Value& name);
  std::shared_ptr<kvStatusBar> Statusbar() const override;
  void setStatusbar(const std::shared_ptr<kvStatusBar>& bar) override;
  // Records the colour for the next caption (no repaint); the colour before the call.
  long SetTextColor(const platform::Value& colour);
  double Width() const override { return nWidth; }

  // The inner text control (nullptr before Create).
  std::shared_ptr<platform::gui::VygStatic> TextControl() const { return oText; }

 protected:
  // Puts caption and colour on the inner text (GUI thread).
  void applyCaption(bool keepColor);

  mutable std::mutex m_;  // caption and colour, set from the clock or any caller's thread
  long nColor = -17;
  int dwStyle = 3;
  std::string cSymName;
  std::string cCaption;
  double nWidth = 0;
  std::weak_ptr<kvStatusBar> oStatusbar;
  std::shared_ptr<platform::gui::VygStatic> oText;
  bool lBuild = false;
};

class kvTimeItem : public kvTextItem {
  PLATFORM_CLASS();

 public:
  // As a text item, its text centred both ways.
  kvTimeItem(platform::gui::WindowPtr parent = {}, const platform::Value& width = {},
             const platform::Value& presParam = {});
  ~kvTimeItem() override;

  // Creates the item, shows the time and starts the refresh every second.
  kvTimeItem& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                     std::optional<platform::gui::Point> pos = std::nullopt,
                     std::optional<platform::gui::Size> size = std::nullopt);
  platform::gui::Window& create() override { return Create(); }
  void createItem(const platform::gui::WindowPtr& bar, platform::gui::Point pos, platform::gui::Size size,
                  const platform::Value& presParam) override;
  // The refresh stops before the window goes.
  void destroy() override;

  // Shows the time (always when forced, else once the item is built): "hh:mm:ss", or the
  // format with "hh", "mm" and "ss" replaced by hours, minutes and seconds.
  kvTimeItem& DisplayTime(bool force = false);
  std::string TimeFormat() const;
  // A text that is not empty is stored in lower case; the format before the call.
  std::string TimeFormat(const platform::Value& format);
  // The caption for a time of day given as "hh:mm:ss".
  std::string formatTime(const std::string& hhmmss) const;

 private:
  std::string cTFormat;
  std::unique_ptr<platform::Timer> oThread;
};

class kvGrapItem : public kvStatic, public kvTooltip {
  PLATFORM_CLASS();

 public:
  explicit kvGrapItem(platform::gui::WindowPtr parent = {});
  ~kvGrapItem() override;
  // Creates the grip 17 x 17 at {bar width - 19, 1} and draws it.
  kvGrapItem& Create(platform::gui::WindowPtr parent = {});
  platform::gui::Window& create() override { return Create(); }
  // Moves the grip to {bar width - 27, 1}.
  kvGrapItem& setGrapPos();
  // Draws the three groups of diagonal lines.
  kvGrapItem& Paint();

 private:
  platform::gui::Point aXYPos{0, 0};
  int nXSize = 17;
  int nXDiff = 27;
};

const platform::ClassInfo& KVTEXTITEM();
const platform::ClassInfo& KVTIMEITEM();
const platform::ClassInfo& KVGRAPITEM();

}  // namespace vexa2
