#pragma once
// The window classes of the runtime: dialogs and their drawing areas, statics, buttons,
// entry fields, option controls, lists, scroll bars and spin buttons.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/dataref.h"
#include "platform/gui/window.h"

namespace platform::gui {

class VygMenuBar;

// A dialog's drawing area: where its controls live; positions inside it are measured from
// its lower-left corner.
class VygIWindow : public Window {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  bool isTopLevelWindow() const override { return false; }
  Point currentPos() const override;

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void applyGeometry() override;  // the dialog places its drawing area
  friend class VygDialog;
};

class VygDialog : public Window {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  ~VygDialog() override;

  // 1 fixed/modal, 2 sizeable, 3 no frame, 4 fixed dialog, 5 application window, 11 background.
  int border = 2;
  bool titleBar = true;
  bool sysMenu = true;
  bool minButton = true;
  bool maxButton = true;
  bool taskList = false;
  int icon = 0;

  std::string getTitle() const { return caption(); }
  void setTitle(const std::string& t) { setCaption(t); }

  Window& create() override;
  void destroy() override;
  // Inside the application window's drawing area a dialog is a framed sub-window; its
  // position and outer size are those of the sub-window.
  Point currentPos() const override;
  Size currentSize() const override;
  bool isSubWindow() const;
  // A window of its own (the application window, or one in the task list that belongs to no
  // other): a main window to the window manager, not a dialog.
  bool isMainWindow() const;
  // What the frame gained over the width it was given so that its title shows whole (0 when
  // the title fits). The drawing area keeps the width given, centred in the wider frame.
  int titleWidening() const { return titleWidening_; }
  WindowPtr drawingArea() const { return drawingArea_; }
  QWidget* childHost() const override;
  // The dialog's menu bar, made on first use.
  std::shared_ptr<VygMenuBar> MenuBar();

  // 2: every other top-level window is disabled until the state goes back to 1.
  void setModalState(int state);
  int getModalState() const { return modalState_; }
  // The outer rectangle {x, y, w, h} of the dialog whose drawing area has the rectangle
  // given, and back (both in the coordinates the dialog's position is given in): frame and
  // caption by the nominal metrics, and the menu bar when the dialog has one.
  std::array<double, 4> calcFrameRect(const std::array<double, 4>& drawingArea) const;
  std::array<double, 4> calcClientRect(const std::array<double, 4>& frame) const;
  // 1 minimised, 2 maximised, 3 normal.
  int getFrameState() const;
  bool setFrameState(int state);

  bool openMenuByKey(int key) override;
  // Places the menu bar and the drawing area inside the frame.
  void layoutFrame();
  void widgetResized(int oldW, int oldH, int newW, int newH) override;

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void afterCreate() override;
  void placeForFirstShow() override;
  Frame frameKind() const override;
  bool hasTitleBar() const override { return titleBar && border != 3; }
  void applyGeometry() override;

 private:
  friend class VygIWindow;
  WindowPtr drawingArea_;
  std::shared_ptr<VygMenuBar> menuBar_;
  int modalState_ = 1;
  int titleWidening_ = 0;
  std::vector<WindowPtr> disabledByModal_;
};

class VygStatic : public Window {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  // 1 text, 2 group box, 3 icon, 4 system icon, 5 bitmap, 8 tip window, 12 raised box,
  // 13 recessed box, 14/15 framed, 16 raised line, 17 recessed line.
  int type = 1;
  // Bits: 1 horizontally centred, 2 right, 4 vertically centred, 16 word wrap.
  int options = 0;
  // Types 3 and 5 take the caption as a resource number of the program ("2038"): the icon
  // or bitmap of that number is shown at its own size, placed by the options; a number no
  // resource has shows nothing.
  void setCaption(const std::string& text) override;
  void setCaption(int resourceId) { setCaption(std::to_string(resourceId)); }

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void afterCreate() override;
};

class VygPushButton : public Window {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  bool isDefault = false;
  bool pointerFocus = true;
  void setCaption(const std::string& text) override;
  // A bitmap caption: the picture of a resource number of the program instead of a text
  // (caption() then answers the number as text); a number no resource has leaves it blank.
  void setCaption(int bitmapId);
  int bitmapCaption() const { return bitmapId_; }
  // A picture of a resource number shown before the text caption (0: none).
  void setSideBitmap(int bitmapId);
  int sideBitmap() const { return sideBitmapId_; }
  void keyboard(int key) override;

 private:
  void applyCaption();
  int bitmapId_ = 0;
  int sideBitmapId_ = 0;

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void afterCreate() override;
};

class VygSLE : public Window, public DataRef {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  // Off: the widget does no editing of its own; every key goes to the program's handler.
  bool autoKeyBoard = true;
  int bufferLength = 32;
  bool unReadable = false;
  bool editAble = true;
  int align = 0;  // 2 right

  std::string editBuffer() const;
  bool setData(const std::string& text);
  std::string getData() const { return editBuffer(); }
  Value dataBuffer() const override { return editBuffer(); }
  void setDataBuffer(const Value& v) override { setData(v.textOr()); }
  // Marked text: 1-based, end excluded; from may exceed to (the anchor is from).
  bool setMarked(int from, int to);
  std::pair<int, int> queryMarked() const;
  bool copyMarked();
  bool cutMarked();
  bool pasteMarked();
  // Scrolls the field so that character n (1-based) is the first one visible.
  bool SetFirstChar(int n);
  void keyboard(int key) override;
  // The longest text and the alignment, applied to an existing window at once.
  void setBufferLength(int n);
  void setAlign(int a);

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void afterCreate() override;
  // The colours given apply while the field is enabled; disabled, it keeps the platform's
  // disabled look (a disabled text colour given as such still counts).
  void applyPresParam() override;

 private:
  // Puts a mark kept while the field had no focus onto the widget.
  void applyMark();
  std::string pending_;
  // A system entry field shows its marked text only while it has the focus: a mark set
  // meanwhile waits here, answered by queryMarked, and is put on when the focus comes.
  std::optional<std::pair<int, int>> mark_;
};

class VygMLE : public Window, public DataRef {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  bool editAble = true;
  bool wordWrap = true;
  bool ignoreTab = false;
  bool horizScroll = false;

  // Lines end with CR LF.
  std::string editBuffer() const;
  std::string getData() const { return editBuffer(); }
  bool setData(const std::string& text);  // ignored before the window exists
  Value dataBuffer() const override { return editBuffer(); }
  void setDataBuffer(const Value& v) override { setData(v.textOr()); }
  bool setEditable(bool on);
  // The text an undo returns to: what the last setData put in.
  std::string UndoBuffer() const { return undo_; }
  // Marked text in characters of editBuffer() (a line end counts as two): 1-based, end
  // excluded; from may exceed to (the anchor is from).
  bool setMarked(int from, int to);
  std::pair<int, int> queryMarked() const;
  bool copyMarked();
  bool cutMarked();
  bool pasteMarked();
  // Removes the marked text; false when nothing is marked.
  bool deleteMarked();
  void keyboard(int key) override;

 protected:
  QWidget* makeWidget(QWidget* host) override;

 private:
  std::string undo_;
};

// The setting controls: check box, three-state box and radio button share their data handling.
class VygSetting : public Window, public DataRef {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  Value selection = false;  // the state at creation
  void setCaption(const std::string& text) override;
  // Logical (0/1/2 for the three-state box).
  virtual Value getData() const;
  virtual bool setData(const Value& v);
  Value editBuffer() const { return getData(); }
  Value dataBuffer() const override { return getData(); }
  void setDataBuffer(const Value& v) override { setData(v); }

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void afterCreate() override;
};

class VygCheckBox : public VygSetting {
  PLATFORM_CLASS();

 public:
  using VygSetting::VygSetting;
};

class Vyg3State : public VygCheckBox {
  PLATFORM_CLASS();

 public:
  using VygCheckBox::VygCheckBox;
  Value getData() const override;
  bool setData(const Value& v) override;

 protected:
  QWidget* makeWidget(QWidget* host) override;
};

class VygRadioButton : public VygSetting {
  PLATFORM_CLASS();

 public:
  using VygSetting::VygSetting;

 protected:
  QWidget* makeWidget(QWidget* host) override;
};

// A group box holding setting controls (its children); the radio buttons inside form one
// group of their own.
class VygSettingGroup : public VygStatic {
  PLATFORM_CLASS();

 public:
  template <class... A>
  explicit VygSettingGroup(A&&... a) : VygStatic(std::forward<A>(a)...) {
    type = 2;
  }
  // The first selected setting control among the children, in creation order; nullptr when
  // none is selected.
  WindowPtr getSelectedItem() const;
};

class VygComboBox : public Window, public DataRef {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  int type = 3;  // 1 simple, 2 drop-down editable, 3 drop-down list

  int addItem(const std::string& text);
  int insItem(int pos, const std::string& text);
  bool setItem(int pos, const std::string& text);
  bool delItem(int pos);
  void clear();
  int numItems() const;
  std::string getItem(int pos) const;
  // The marked position as an array ({} when none).
  Value getData() const;
  bool setData(const Value& v);  // {pos} or a text for the entry part
  Value dataBuffer() const override { return getData(); }
  void setDataBuffer(const Value& v) override { setData(v); }
  std::string editBuffer() const;
  bool listBoxFocus(bool open);
  bool listBoxFocus() const;
  Size SleSize() const;
  // The height of the list part (the size given minus the entry part's height).
  int getItemsHeight() const;
  // The runtime's size includes the dropped list: the widget gets the closed height at the
  // top of that rectangle, the program keeps seeing its own size.
  Size currentSize() const override;
  Point currentPos() const override;

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void applyGeometry() override;
};

class VygListBox : public Window, public DataRef {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  int markMode = 1;  // 1 single, 3 extended multiple

  int addItem(const std::string& text);
  int insItem(int pos, const std::string& text);
  bool setItem(int pos, const std::string& text);
  bool delItem(int pos);
  void clear();
  int numItems() const;
  std::string getItem(int pos) const;
  // The marked positions (1-based, ascending).
  std::vector<int> getData() const;
  bool setData(const std::vector<int>& positions, bool select = true);
  // Marks (or unmarks) the first item with exactly this text; false when there is none.
  bool setData(std::string_view text, bool select = true);
  // The marked positions as an array, and marking those of an array.
  Value dataBuffer() const override;
  void setDataBuffer(const Value& v) override;
  int getTopItem() const;

 protected:
  QWidget* makeWidget(QWidget* host) override;
};

class VygScrollBar : public Window {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  int type = 2;  // 1 horizontal, 2 vertical
  bool autoTrack = true;
  // Scroll commands in mp1 {pos, command} of the scroll event.
  enum Command { LineBack = 1, LineForward, PageBack, PageForward, Track, EndTrack, Ended };

  // A maximum below the minimum is an empty range.
  bool setRange(int min, int max);
  std::pair<int, int> range() const;
  bool setData(int pos);
  int getData() const;
  bool setScrollBoxSize(int size);

 protected:
  QWidget* makeWidget(QWidget* host) override;
};

class VygSpinButton : public Window, public DataRef {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  bool editable = true;
  // The number of digits the entry part takes (0: as the limits need).
  int bufferLength = 0;
  bool SetNumLimits(int min, int max);
  bool setData(int v);
  int getData() const;
  // The entry part's text as it shows: a number typed outside the limits shows there while
  // getData keeps the last value within them.
  std::string editText() const;
  Value dataBuffer() const override { return getData(); }
  void setDataBuffer(const Value& v) override { setData(int(v.numOr())); }
  // Marks characters of the entry part: 1-based, end excluded.
  bool setMarked(int from, int to);

 protected:
  QWidget* makeWidget(QWidget* host) override;
};

}  // namespace platform::gui
