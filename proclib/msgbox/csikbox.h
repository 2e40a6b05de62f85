#pragma once
// CSIKBOX: the progress window of long loops on the GUI thread: a title, one text line
// (`kiiro`) and a bar in a recessed frame (`keret`). The caller starts each phase with
// indul (total and title), reports each step with halad and removes the window with bezar.
// A title ending in "%" makes the window write the percentage done into its title. The
// window has no buttons and ignores close requests: the caller's loop runs to its end.
//
// The window itself (class "csikbox") is a dialog of the class library; CSIKBOX is the
// handle the callers keep, on the stack or wherever their loop lives. Where no GUI runs
// (the storage steps run from the console) no window is made and the handle only keeps the
// state. A view, when one is installed through the factory, is told every change the
// window shows (tests record them).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "platform/gui/drawing.h"

namespace kerno {

class CsikboxView {
 public:
  virtual ~CsikboxView() = default;
  virtual void open() {}
  virtual void setTitle(const std::string& title) { (void)title; }
  virtual void setLabel(const std::string& text) { (void)text; }
  // The bar at pos of total; percent >= 0 when the title shows the percentage.
  virtual void setBar(long pos, long total, int percent) { (void)pos, (void)total, (void)percent; }
  // One pending GUI event was let through.
  virtual void pumpOneEvent() {}
  // What the window shows was put on the screen.
  virtual void onScreen() {}
  virtual void close() {}
};

using CsikboxViewFactory = std::function<std::unique_ptr<CsikboxView>()>;
// Installs the factory (empty: no view); returns the previous one.
CsikboxViewFactory setCsikboxViewFactory(CsikboxViewFactory f);

// The window: a modeless dialog of 330 x 100 with the text line and the bar's frame.
class csikboxWindow : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Light grey and "8.Arial" are added to the presentation parameters; the close request
  // does nothing; no task-list entry, system menu, minimise or maximise button.
  csikboxWindow(platform::gui::WindowPtr parent, platform::gui::WindowPtr owner, platform::gui::Point pos,
                platform::gui::Size size, platform::Value presParam, bool visible);

  // The dialog, the text line and the frame; the presentation space on the frame; centred
  // over its parent and shown.
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvStatic> kiiro;  // the text line, centred
  std::shared_ptr<vexa2::kvStatic> keret;  // the recessed frame the bar is drawn in
  platform::gui::PresSpacePtr ops;
};

class CSIKBOX;

// The text line `kiiro` as the callers reach it: its caption goes to the window's line.
class CsikboxLabel {
 public:
  explicit CsikboxLabel(CSIKBOX* owner) : owner_(owner) {}
  // A new text shows on the screen at once; with now false, when the window is next put
  // on the screen (for a text that a phase beginning right after brings there).
  void setCaption(const std::string& text, bool now = true);
  const std::string& caption() const { return caption_; }

 private:
  friend class CSIKBOX;
  bool put(const std::string& text);  // true when the text is a new one
  CSIKBOX* owner_;
  std::string caption_;
};

class CSIKBOX {
 public:
  // new(parent, owner, pos, size, pp, visible): parent and owner default to the
  // application window, pos {100, 100}, size {330, 100}, hidden until create.
  explicit CSIKBOX(const platform::Value& parent = {}, const platform::Value& owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, const platform::Value& presParam = {},
                   bool visible = false);
  ~CSIKBOX();
  CSIKBOX(const CSIKBOX&) = delete;
  CSIKBOX& operator=(const CSIKBOX&) = delete;

  // Creates the window, centres it over its parent and shows it.
  CSIKBOX& create();
  // Begins a phase: total (kept when not given) is 100 %; no title means "Türelem,
  // dolgozom..."; a title ending in "%" is shown without it and switches the percentage
  // into the title (a later title without "%" keeps that mode and its text). Clears the bar.
  // The window goes to the screen at once; with now false (a phase that is over in a
  // moment) it and the phase's moves go with the screen step only.
  CSIKBOX& indul(std::optional<double> total = std::nullopt, const std::optional<std::string>& title = std::nullopt,
                 bool now = true);
  // The count done so far: when the bar's right end moves to another pixel, the text line
  // (when a text is given) is redrawn, and the bar and the percentage are due. The caller's
  // loop holds the thread, so the window is put on the screen from here, the bar and the
  // title's percentage drawn then: at the phase's first move and its last (the bar's end), when the text line
  // changes, and in between when kScreenStepMs have passed since the screen was last
  // brought up to date. At each whole ten per cent one pending GUI event is let through.
  // At the bar's last pixel a new whole per cent still counts as a move, so that the title
  // ends at 100 %. Returns true.
  bool halad(double n, const std::optional<std::string>& text = std::nullopt);
  // Sets the window title; with now false it reaches the screen with the next screen step.
  void settitle(const std::string& text, bool now = true);
  // Removes the window and gives the focus back to the application window. Once.
  void bezar();

  CsikboxLabel kiiro{this};
  // Elapsed and remaining time in the text line at each bar move.
  bool kellido = false;

  // The state as shown.
  const std::string& title() const { return title_; }  // the window title now
  double total() const { return vege_; }
  double position() const { return pos_; }
  // The bar's right end as last drawn, -1 when nothing was drawn in this phase.
  int barEnd() const { return epoz_; }
  bool percentMode() const { return szaz_; }
  bool isOpen() const { return open_; }
  CsikboxView* view() const { return view_.get(); }
  // The window (nullptr where no GUI runs).
  std::shared_ptr<csikboxWindow> window() const { return win_; }

 private:
  friend class CsikboxLabel;
  void showTitle(const std::string& text, bool now = true);  // false: with the next screen step
  void clearBar();
  void drawBar(int x);
  void drawDueBar();
  void toScreen(bool now);  // false: only when the last time is kScreenStepMs ago
  std::string timeText(double n) const;

  std::unique_ptr<CsikboxView> view_;
  std::shared_ptr<csikboxWindow> win_;
  std::string title_;
  std::string fszov_;
  bool szaz_ = false;
  double vege_ = 0;
  double pos_ = 0;
  int epoz_ = -1;
  double ido_ = 0;  // the phase's start on the screen step's clock
  bool open_ = false;
  int barDue_ = -1;
  bool titleDue_ = false;  // title_ goes to the window when it is next put on the screen  // the bar's end to draw when the window is next put on the screen
  int titlePercent_ = -1;  // the per cent the title shows, -1 for none in this phase
  bool stepOnly_ = false;  // this phase goes to the screen with the screen step only
  double shownAt_ = 0;  // the screen step's clock: the screen last brought up to date
};

// A bar moving on faster than this shows on the screen this often, about ten times a
// second: enough to see it move, and not a repaint of the window (with a round trip to the
// display) for every pixel or per cent, nor so many that a long run spends its time painting.
inline constexpr double kScreenStepMs = 100;
// The clock of the screen step and of a phase's elapsed and remaining time, in milliseconds
// (steady). A test puts one of its own in place, to count a loop's trips to the screen and
// to read the times whatever the speed of the machine that runs it; an empty one puts the
// steady clock back. Returns the one before.
using ScreenStepClock = std::function<double()>;
ScreenStepClock setScreenStepClock(ScreenStepClock clock);

// The width of the bar's scale and the last pixel the bar may reach.
inline constexpr int kCsikScale = 300;
inline constexpr int kCsikMaxX = 298;

}  // namespace kerno
