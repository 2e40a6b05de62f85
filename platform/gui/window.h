#pragma once
// The base of every window class of the runtime: created with parent, owner, position, size
// and presentation parameters; positions in the runtime's coordinates (geometry.h);
// callbacks held as code blocks; events read from the program's queue (events.h).
// Windows are always held by shared pointers (std::make_shared); a parent keeps its
// children alive, in creation order, until they are destroyed.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/gui/geometry.h"

class QWidget;
class QEvent;

namespace platform::gui {

class Window;
class PresSpace;
using WindowPtr = std::shared_ptr<Window>;

// A callback slot: a code block (or NIL). Assign a block Value or a C++ function.
struct Callback {
  Value block;
  Callback& operator=(Value v) {
    block = std::move(v);
    return *this;
  }
  Callback& operator=(BlockFn f) {
    block = Value::block(std::move(f));
    return *this;
  }
  explicit operator bool() const { return block.isBlock(); }
  Value operator()(const Value& a = {}, const Value& b = {}, const Value& c = {}) const {
    return block.isBlock() ? block.eval(Args{a, b, c}) : Value();
  }
};

// The callback slots every window has; each is called with (mp1, mp2, self).
struct Callbacks {
  Callback keyboard, lbDown, lbUp, lbClick, lbDblClick, rbDown, rbUp, rbClick, motion, wheel,
      enter, leave, paint, resize, setInputFocus, killInputFocus, close, activate, selected,
      itemMarked, itemSelected, scroll, up, down, validate, dataLink, setDisplayFocus, killDisplayFocus;
};

class Window : public Object, public std::enable_shared_from_this<Window> {
  PLATFORM_CLASS();

 public:
  Window(WindowPtr parent = {}, WindowPtr owner = {}, Point pos = {}, Size size = {},
         Value presParam = {}, bool visible = true);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the Qt widget; settings made before take effect now. A child of a parent that
  // does not exist yet is not created (Status stays 0).
  virtual Window& create();
  // Destroys the widget and the children; Status becomes 2.
  virtual void destroy();
  // 0 before create, 1 while the widget exists, 2 after destroy.
  int Status() const override { return status_; }
  // Re-applies the settings and presentation parameters.
  virtual void configure();

  // Geometry in the runtime's coordinates (lower-left, y up; outer size for top-level).
  bool setPos(Point pos, bool paint = true);
  bool setSize(Size size, bool paint = true);
  bool setPosAndSize(Point pos, Size size, bool paint = true);
  virtual Point currentPos() const;
  virtual Size currentSize() const;

  // The window tree.
  WindowPtr parent() const { return parent_.lock(); }
  // Re-parents (the window goes to the end of the new parent's child list); the previous one.
  WindowPtr setParent(const WindowPtr& newParent);
  WindowPtr owner() const { return owner_.lock(); }
  WindowPtr setOwner(const WindowPtr& newOwner);
  const std::vector<WindowPtr>& childList() const { return children_; }
  void delChild(const WindowPtr& child);
  void removeChild(const WindowPtr& child) { delChild(child); }

  // Where a dialog opens the first time it shows. A dialog that belongs to a window opens
  // centred on that window (on the screen when that window is not shown), with the size it
  // shows with: one rule for every dialog and box, however it was made and placed before.
  // A program that centres it on another window names that window; one that puts it at a
  // place of its own (an edge, a point) keeps that place.
  void openCentredOn(const WindowPtr& reference) {
    centreOn_ = reference;
    ownPlace_ = false;
  }
  void openWherePlaced() { ownPlace_ = true; }
  // The outer place on the desktop, in the runtime's terms, whatever the parent: a dialog
  // made over another window is a window of its own on the screen, while its position stays
  // relative to its parent. Placing by these puts it where it is meant to be on the screen.
  Point desktopPos() const;
  void setDesktopPos(Point pos);
  // A window of its own on the screen although its parent is another window.
  bool floatsOverParent() const;
  bool opensWherePlaced() const { return ownPlace_; }

  // State.
  bool show();
  bool hide();
  bool isVisible() const;
  // Hidden by its own hide(), whether or not its parents are on screen yet.
  bool isHidden() const { return !visible_; }
  bool enable();
  bool disable();
  bool isEnabled() const;
  bool toFront();
  bool toBack();
  void invalidateRect();
  // Repaints a rectangle {x1, y1, x2, y2} of the window (both corners inside).
  void invalidateRect(const std::array<int, 4>& rect);
  bool hasInputFocus() const;
  bool setInputFocus();
  // Mouse capture: every mouse event goes to this window until released.
  bool captureMouse(bool on);
  // The mouse pointer over the window. Kind 2: system pointers (0/1 arrow, 3 wait); kind 1:
  // resource pointers of the program (resources.h); an unknown one falls back to the arrow
  // and answers false.
  bool setPointer(const std::string& module, int id, int kind);
  // Event mask 3 (keys) off: keys the program passes on are no longer handed to the widget's
  // own processing (a field whose editing the program does entirely); true when accepted.
  bool SetEventMask(int mask, bool on);
  // The device a persistent presentation space of the window is made on: the window itself.
  WindowPtr winDevice() { return shared_from_this(); }
  // An opaque identity unique among living windows.
  std::uintptr_t getHWnd() const { return reinterpret_cast<std::uintptr_t>(this); }

  virtual std::string caption() const { return caption_; }
  virtual void setCaption(const std::string& text);
  std::string tooltip() const { return tooltip_; }
  void setTooltip(const std::string& text);

  // Presentation parameters: the {code, value} array (shared, extended in place).
  Value presParam() const { return pp_; }
  void setPresParam(int code, Value value);
  bool setColorFG(long color);
  bool setColorBG(long color);
  bool setFontCompoundName(const std::string& name);
  std::string fontCompoundName() const;

  // Settings.
  bool tabStop = false;
  int group = 0;  // 1 begin, 2 inside, 3 end, 4 item of a group box
  bool clipSiblings = false;
  bool clipParent = false;
  bool clipChildren = false;
  Value helpLink;

  // Events: the default processing of an event taken from the queue, and of a key.
  virtual void handleEvent(int code, const Value& mp1, const Value& mp2);
  virtual void keyboard(int key);

  Callbacks on;

  // Drawing outside paint events: a presentation space on the window's backing pixmap;
  // nullptr when the window cannot be drawn on (not created, or a class without one).
  std::shared_ptr<PresSpace> lockPS();
  void unlockPS(const std::shared_ptr<PresSpace>& ps);
  // The backing pixmap (layer use): made at the widget's size on first use.
  struct Backing;
  Backing* backing(bool create);

  // The Qt side (for the layer and the test harness).
  QWidget* widget() const { return widget_; }
  // Where children's widgets go (a dialog's drawing area).
  virtual QWidget* childHost() const { return widget_; }
  // The window owning a Qt widget or one of its descendants (nullptr when none).
  static Window* fromWidget(const QWidget* w);
  // The top-level window this one belongs to (itself for a top-level one).
  Window* topLevel();
  // Called by the layer when the widget's size changed.
  virtual void widgetResized(int oldW, int oldH, int newW, int newH);
  // Whether this window lies on the desktop (positions relative to the screen).
  virtual bool isTopLevelWindow() const;
  // Opens the menu bar pull-down of an Alt + hot-letter key; false when it has none.
  virtual bool openMenuByKey(int) { return false; }
  // Whether Qt's input on the widget is translated into queued events (menus keep Qt's own).
  virtual bool takesInput() const { return true; }

 protected:
  // Builds the class's Qt widget as a child of host (nullptr for a top-level window).
  virtual QWidget* makeWidget(QWidget* host);
  // Runs after the widget is built and placed, before it is shown.
  virtual void afterCreate() {}
  // Runs before the widget is shown for the first time (see openCentredOn).
  virtual void placeForFirstShow() {}
  std::weak_ptr<Window> centreOn_;
  bool ownPlace_ = false;
  bool shownOnce_ = false;
  // The frame a top-level window's outer size includes.
  virtual Frame frameKind() const { return Frame::None; }
  virtual bool hasTitleBar() const { return false; }
  // Applies position and size to the widget.
  virtual void applyGeometry();
  virtual void applyPresParam();
  void applyCaptionToWidget();
  // Key processing of the class when the program passes a key on: replays the Qt key. False
  // when the window has no use for the key.
  bool defaultKeyProcessing(int key);
  // The keys every window passes to its dialog: Alt+F4 closes it, Alt and a hot letter pulls
  // down its menu. True when the key was one of them and was used.
  bool closeOrMenuKey(int key);
  // Replays the current Qt event of the dispatched event, when it is one of these types
  // (accepted: whether a widget took it).
  bool replayCurrent(std::initializer_list<int> qtEventTypes, bool* accepted = nullptr);
  // The height of the area positions are measured in: the parent's drawing area or the desktop.
  int referenceHeight() const;
  void registerWidget(QWidget* w);

  Point pos_;
  Size size_;
  // The widget's size the resize block last heard of (none yet: the size it was laid out at).
  std::optional<std::pair<int, int>> resizeTold_;
  Value pp_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  std::string tooltip_;
  int status_ = 0;
  bool nativeKeys_ = true;
  QWidget* widget_ = nullptr;

 private:
  void attachToParent();
  void detachFromParent();
  void forgetWidget();
  std::weak_ptr<Window> parent_;
  std::weak_ptr<Window> owner_;
  std::vector<WindowPtr> children_;
  std::unique_ptr<Backing> backing_;
};

// The desktop: the parent of top-level windows; currentSize() is the screen size.
class Desktop : public Window {
  PLATFORM_CLASS();

 public:
  Size currentSize() const override;
  Point currentPos() const override { return {}; }
  bool isTopLevelWindow() const override { return false; }
};
WindowPtr AppDesktop();

// The part of the screen that windows may take (the screen less the desktop's panels), in
// the runtime's coordinates: its lower-left corner relative to the desktop's, and its size.
// Without a screen: the desktop's size from the origin.
struct ScreenArea {
  Point pos;
  Size size;
};
ScreenArea availableScreenArea();
// A top-level window's position moved as little as needed to keep its outer rectangle inside
// the available area; a window larger than the area keeps its upper-left corner inside.
Point keepOnScreen(Point pos, Size size);

// Converts a caption with a "~" or "&" hot letter ("&" wins when both) to Qt's form.
std::string qtMnemonicText(const std::string& caption);

// Focus: the window holding the input focus (nullptr when none) and moving it there;
// returns the previous one.
WindowPtr SetAppFocus();
WindowPtr SetAppFocus(const WindowPtr& w);
// The application window, and announcing it; the previous one.
WindowPtr SetAppWindow();
WindowPtr SetAppWindow(const WindowPtr& w);
// Withdraws w as the application window (nothing when another one is announced): the next
// question gets the stand-in until a new window announces itself.
void WithdrawAppWindow(const WindowPtr& w);
// Lets go of the application window, every stand-in destroyed (the program's end, while
// the application object lives: a window that outlives it leaves its widget alone).
void ReleaseAppWindow();

}  // namespace platform::gui
