/*
 * Puts the dialogs and controls of the class library on top of Qt widgets. Typically makeWidget
 * builds the Qt widget, afterCreate fills it from fields set earlier, and from then on the methods
 * work on the widget directly. Before creation widget_ is null, and a method then either keeps the
 * value in a field for creation or answers false, zero or empty. What the user does goes back to
 * the program through PostAppEvent, while many setters block the widget's signals so that a change
 * by the program isn't reported as one by the user. Positions of items and characters are 1-based
 * for the program and 0-based in Qt, and are converted here.
 */
#include "platform/gui/controls.h"

#include <cmath>

#include <algorithm>
#include <cstdlib>

#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QStyle>

#include "platform/gui/drawable.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/ownership.h"
#include "platform/gui/presparam.h"
#include "platform/gui/resources.h"

namespace platform::gui {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// The cast is unchecked, so T must be the class that makeWidget built for this control or a base
// of it. A makeWidget that builds another widget class needs each use of this cast in its control
// looked at again.
template <class T>
T* as(QWidget* w) {
  return static_cast<T*>(w);
}

// Works only while a shared_ptr owns the window, so not from a constructor or destructor. Events
// carry this pointer to name the window they come from.
WindowPtr selfOf(Window* w) { return w->shared_from_this(); }

}  // namespace

// --- drawing area ---

const ClassInfo& VygIWindow::staticClassInfo() {
  // The static is set up on the first call and the same description is handed out afterwards. The
  // base's description is asked for as an argument, so a base class is described before the class
  // that derives from it.
  static const ClassInfo& info = ClassDef("VygIWindow", {&Window::staticClassInfo()}).done();
  return info;
}

// The host argument is ignored: the area sits directly in the dialog's own widget, whereas
// childHost hands this area to the controls as their host.
QWidget* VygIWindow::makeWidget(QWidget*) {
  auto p = parent();
  QWidget* frame = p ? p->widget() : nullptr;
  // The application window's drawing area hosts the modeless dialogs as sub-windows.
  if (auto* d = dynamic_cast<VygDialog*>(p.get()); d && d->border == 5) return new QMdiArea(frame);
  return new Drawable<QWidget>(frame);
}

// The area has no place of its own to apply. The dialog works it out from the frame, the menu bar
// and the title, so a request for geometry is passed on to layoutFrame.
void VygIWindow::applyGeometry() {
  if (auto* d = dynamic_cast<VygDialog*>(parent().get())) d->layoutFrame();
}

// Coordinates run from the lower-left corner upwards, so the area starts one frame width in from
// the left and from the bottom; caption and menu lie above it and don't count. With a frame width
// of 4 the answer is {4, 4}.
Point VygIWindow::currentPos() const {
  auto* d = dynamic_cast<VygDialog*>(parent().get());
  const int f = d ? frameWidth(d->frameKind()) : 0;
  return {double(f), double(f)};
}

// --- dialog ---

const ClassInfo& VygDialog::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygDialog", {&Window::staticClassInfo()}).done();
  return info;
}

VygDialog::~VygDialog() = default;

// The frame kind settles the window flags, the thickness used by calcFrameRect and whether
// applyGeometry fixes the size. Border numbers not named here get a fixed frame.
Frame VygDialog::frameKind() const {
  switch (border) {
    case 3: case 11: return Frame::None;
    case 2: case 5: return Frame::Sizing;
    default: return Frame::Fixed;
  }
}

namespace {
// Adding a widget to an MDI area wraps it in a QMdiSubWindow that becomes its parent, so the
// parent tells whether a dialog is framed inside another window. Null stands for a window of its
// own or one not yet created.
QMdiSubWindow* subWindowOf(QWidget* w) {
  return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}
}  // namespace

bool VygDialog::isSubWindow() const { return subWindowOf(widget_) != nullptr; }

// Border 5 is enough by itself; taskList counts only without an owner window. A dialog with
// taskList set that belongs to another window is therefore created as Qt::Dialog and may be
// centred by placeForFirstShow.
bool VygDialog::isMainWindow() const { return border == 5 || (taskList && !hasOwnerWindow(*this)); }

QWidget* VygDialog::makeWidget(QWidget* host) {
  auto* w = new QWidget(nullptr);
  if (auto* mdi = qobject_cast<QMdiArea*>(host)) {
    Qt::WindowFlags flags = Qt::SubWindow;
    if (frameKind() == Frame::None) flags |= Qt::FramelessWindowHint;
    auto* sub = mdi->addSubWindow(w, flags);
    // Qt sets this attribute on the sub-windows it makes itself, and closing one would then delete
    // the widget that widget_ still points to. destroy disposes of the sub-window instead.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  // A window that belongs to another one is a dialog to the window manager, which keeps it
  // above that window (see attachToOwnerTop); only a window of its own is a main window.
  Qt::WindowFlags flags = isMainWindow() ? Qt::Window : Qt::Dialog;
  if (frameKind() == Frame::None) {
    flags |= Qt::FramelessWindowHint;
  } else {
    // Without this hint Qt adds its default title bar and buttons. With it, just the parts asked
    // for below appear.
    flags |= Qt::CustomizeWindowHint;
    if (hasTitleBar()) flags |= Qt::WindowTitleHint;
    if (sysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minButton) flags |= Qt::WindowMinimizeButtonHint;
    if (maxButton) flags |= Qt::WindowMaximizeButtonHint;
  }
  w->setWindowFlags(flags);
  return w;
}

Window& VygDialog::create() {
  // A second call on an existing dialog changes nothing, so callers needn't check first.
  if (Status() == 1) return *this;
  // The drawing area exists before create so that controls can name it as their parent.
  if (!drawingArea_) drawingArea_ = std::make_shared<VygIWindow>(shared_from_this());
  return Window::create();
}

void VygDialog::placeForFirstShow() {
  // A window of its own (the application window, the start's picture) and a framed window
  // inside another keep their places; so does a dialog the program put at a place of its own.
  // A window shown maximised or minimised takes the place its state gives.
  if (!isTopLevelWindow() || isSubWindow() || isMainWindow() || !hasOwnerWindow(*this) || ownPlace_) return;
  if (getFrameState() != 3) return;
  // The window to centre on is the one in centreOn_ while it still lives, otherwise the owner, in
  // both cases taken up to its top-level window. If that turns out to be this dialog or the
  // desktop, the dialog is centred on the screen.
  WindowPtr reference = centreOn_.lock();
  if (!reference || reference.get() == this) reference = owner();
  Window* over = reference ? reference->topLevel() : nullptr;
  if (over == this || (over && dynamic_cast<Desktop*>(over))) over = nullptr;
  const Size size = currentSize();
  Point pos;
  if (over && over->Status() == 1 && over->isVisible()) {
    const Point at = over->currentPos();
    const Size room = over->currentSize();
    // A window at {100, 100} of 801 by 600 and a dialog of 400 by 300 give x = 100 + floor(200.5)
    // = 300 and y = 100 + 150 = 250. The rounding down keeps the dialog on whole pixels when the
    // window below is on them.
    pos = {at.x + std::floor((room.w - size.w) / 2), at.y + std::floor((room.h - size.h) / 2)};
  } else {
    const ScreenArea screen = availableScreenArea();
    pos = {screen.pos.x + std::floor((screen.size.w - size.w) / 2),
           screen.pos.y + std::floor((screen.size.h - size.h) / 2)};
  }
  setPos(keepOnScreen(pos, size), false);
}

Point VygDialog::currentPos() const {
  // For a framed window inside another the sub-window's geometry counts: widget_ lies within that
  // frame, and its own position would be relative to it.
  if (auto* sub = subWindowOf(widget_)) {
    const QRect g = sub->geometry();
    return posFromQt({g.x(), g.y(), g.width(), g.height()}, referenceHeight());
  }
  return Window::currentPos();
}

Size VygDialog::currentSize() const {
  if (auto* sub = subWindowOf(widget_)) return {double(sub->width()), double(sub->height())};
  return Window::currentSize();
}

void VygDialog::afterCreate() {
  // The icon by resource number; a number without a picture leaves the default.
  if (const QPixmap pm = icon ? resourceIcon(icon) : QPixmap(); !pm.isNull()) {
    widget_->setWindowIcon(QIcon(pm));
    if (auto* sub = subWindowOf(widget_)) sub->setWindowIcon(QIcon(pm));
  }
  // Inside an MDI area the sub-window is what appears on the screen, so it has to follow visible_
  // and not just the widget in it.
  if (auto* sub = subWindowOf(widget_)) sub->setVisible(visible_);
  if (modalState_ == 2 && widget_->isWindow()) pushModalTop(widget_);  // made modal before it existed
  // The order matters: the area and the menu bar need the dialog's widget as their parent, and
  // layoutFrame needs the widgets of both to share out the height.
  drawingArea_->create();
  if (menuBar_) menuBar_->create();
  layoutFrame();
}

void VygDialog::destroy() {
  // Modality ends while the widget still exists, because setModalState needs it to take this
  // window off the modal stack and enables the windows it had disabled.
  if (Status() == 1 && modalState_ == 2) setModalState(1);
  menuBar_.reset();
  // Looked up before Window::destroy, since the sub-window can be found only through widget_.
  QMdiSubWindow* sub = subWindowOf(widget_);
  Window::destroy();
  if (sub) {
    // It leaves the window list at once; Qt deletes it when control returns to the loop.
    if (QMdiArea* mdi = sub->mdiArea()) mdi->removeSubWindow(sub);
    sub->hide();
    sub->deleteLater();
  }
}

void VygDialog::applyGeometry() {
  if (!widget_) return;
  // A title wider than the dialog would be cut by the window manager: the frame is at least
  // as wide as its title needs, whatever size it is given. The drawing area keeps the width
  // given, centred in the frame (layoutFrame), so the controls keep their places in it and
  // the content stays centred. A main window keeps the size the user left it at. The size
  // given is kept, so that a later move widens from it again.
  const Size given = size_;
  // Example: a width of 200 whose title lacks 30 pixels gives a frame of 230 and titleWidening_
  // 30. layoutFrame then puts the area at x = 15 with its 200 pixels. size_ holds the wider value
  // just for the calls below and gets the given one back before layoutFrame.
  titleWidening_ = isMainWindow() ? 0 : roundPixel(titleShortfall(*this, size_.w));
  size_.w += titleWidening_;
  if (auto* sub = subWindowOf(widget_)) {
    const QtRect r = toQt(pos_, size_, referenceHeight());
    sub->setGeometry(r.x, r.y, r.w, r.h);
  } else {
    // A fixed frame cannot be resized by the user; the program still sets its size.
    widget_->setMinimumSize(0, 0);
    // The limits a former setFixedSize left behind must go first, or Qt would hold the new size to
    // the old one. A fixed frame gets its limits again after the resize.
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    Window::applyGeometry();
    if (frameKind() == Frame::Fixed) widget_->setFixedSize(widget_->size());
  }
  size_ = given;
  layoutFrame();
}

QWidget* VygDialog::childHost() const {
  // Controls belong in the drawing area; the dialog's own widget stands in as long as the area has
  // none.
  return drawingArea_ && drawingArea_->widget() ? drawingArea_->widget() : widget_;
}

std::shared_ptr<VygMenuBar> VygDialog::MenuBar() {
  // The menu bar is made on first request. If the dialog already exists, the bar is created at
  // once and the drawing area moves down to make room; otherwise afterCreate does both.
  if (!menuBar_) {
    menuBar_ = std::make_shared<VygMenuBar>(shared_from_this());
    if (Status() == 1) {
      menuBar_->create();
      layoutFrame();
    }
  }
  return menuBar_;
}

void VygDialog::layoutFrame() {
  // Reached from resizes and geometry changes that can come before the area has its widget, so it
  // must put up with a half-built dialog.
  if (!widget_ || !drawingArea_ || !drawingArea_->widget()) return;
  int top = 0;
  if (menuBar_ && menuBar_->widget()) {
    QWidget* bar = menuBar_->widget();
    // Qt counts y downwards here: the bar takes its preferred height at the top and the area
    // starts right below it. Without a bar top stays 0.
    top = bar->sizeHint().height();
    bar->setGeometry(0, 0, widget_->width(), top);
    bar->show();
  }
  // A frame widened for its title shares what it gained between both sides of the drawing
  // area; the strips beside it take the drawing area's background.
  QWidget* area = drawingArea_->widget();
  // Bounded by the present width, so a frame narrower than its widening leaves the area a width of
  // 0 and not a negative one. An odd gain of 31 puts 15 pixels on the left and 16 on the right.
  const int gained = std::min(titleWidening_, widget_->width());
  area->setGeometry(gained / 2, top, widget_->width() - gained, std::max(0, widget_->height() - top));
  if (gained > 0 && area->autoFillBackground()) {
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Window, area->palette().color(QPalette::Window));
    widget_->setPalette(pal);
    widget_->setAutoFillBackground(true);
  }
}

void VygDialog::widgetResized(int oldW, int oldH, int newW, int newH) {
  // The area gets its new size first, so that it is up to date when the base class deals with the
  // resize.
  layoutFrame();
  Window::widgetResized(oldW, oldH, newW, newH);
}

void VygDialog::setModalState(int state) {
  // State 2 is modal and other values are stored as 1. Repeating the present state does nothing,
  // which keeps the list of disabled windows from being filled twice.
  if (state == modalState_) return;
  // The window it belongs to is the one the user works in now, before the switch disables it.
  if (state == 2 && widget_ && !widget_->isVisible()) attachToOwnerTop(*this);
  if (state == 2) {
    // Every other window stays drawn beneath the box (the start's splash and its check
    // window included, while a wait's box stands over them), taking no input till it ends.
    for (const auto& w : AppDesktop()->childList()) {
      // Windows that are already disabled are left out of the list, so nested boxes unwind in
      // order. If B is modal over the main window and opens C, C disables and remembers just B;
      // when C ends, B works again and the main window still waits for B.
      if (w.get() == this || !w->widget() || !w->isEnabled()) continue;
      w->disable();
      disabledByModal_.push_back(w);
    }
  } else {
    // A window destroyed while the box was open is still in the list and must not be enabled any
    // more; the status tells.
    for (const auto& w : disabledByModal_)
      if (w->Status() == 1) w->enable();
    disabledByModal_.clear();
  }
  modalState_ = state == 2 ? 2 : 1;
  // Windows opened meanwhile belong to this one; a click on a window it disabled brings it
  // back to the top.
  if (QWidget* top = widget_ && widget_->isWindow() ? widget_ : nullptr) {
    if (modalState_ == 2)
      pushModalTop(top);
    else
      popModalTop(top);
  }
}

// Rectangles are {x, y, width, height} from the lower-left corner. The frame adds to all sides,
// caption and menu to the height alone. With a frame of 4, a caption of 20 and no menu, {10, 10,
// 100, 50} becomes {6, 6, 108, 78}.
std::array<double, 4> VygDialog::calcFrameRect(const std::array<double, 4>& r) const {
  const int f = frameWidth(frameKind());
  const int top = captionHeight(frameKind(), hasTitleBar()) +
                  (menuBar_ && menuBar_->widget() ? menuBar_->widget()->sizeHint().height() : 0);
  return {r[0] - f, r[1] - f, r[2] + 2 * f, r[3] + 2 * f + top};
}

std::array<double, 4> VygDialog::calcClientRect(const std::array<double, 4>& r) const {
  // An empty rectangle run through calcFrameRect yields exactly what the frame adds, {-4, -4, 8,
  // 28} in the example there. Taking that away turns {6, 6, 108, 78} back into {10, 10, 100, 50},
  // so the two methods stay inverse when one formula changes.
  const auto grown = calcFrameRect({0, 0, 0, 0});
  return {r[0] - grown[0], r[1] - grown[1], r[2] - grown[2], r[3] - grown[3]};
}

// Answers 1 for minimised, 2 for maximised and 3 for normal, which is also the answer before
// creation.
int VygDialog::getFrameState() const {
  QWidget* f = subWindowOf(widget_) ? subWindowOf(widget_) : widget_;
  if (!f) return 3;
  if (f->isMinimized()) return 1;
  if (f->isMaximized()) return 2;
  return 3;
}

// Values other than 1 and 2 give the normal state. Each branch also shows a hidden window, hence
// the owner is settled just before.
bool VygDialog::setFrameState(int state) {
  QWidget* f = subWindowOf(widget_) ? subWindowOf(widget_) : widget_;
  if (!f) return false;
  if (!f->isVisible()) attachToOwnerTop(*this);  // it shows now
  if (state == 1) f->showMinimized();
  else if (state == 2) f->showMaximized();
  else f->showNormal();
  return true;
}

bool VygDialog::openMenuByKey(int key) {
  // Taking off the two offsets leaves the bare letter, which the menu bar compares with its
  // shortcuts. Without a menu bar the answer is false.
  return menuBar_ && menuBar_->openByHotLetter(key - key::Virtual - key::AltFlag);
}

// --- static ---

namespace {
// A picture static keeps its colours while its window is disabled: a modal dialog disables
// the frame behind it, and the logo or a form's picture must not turn grey meanwhile.
class PictureLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QPixmap pm = pixmap();
    // QLabel draws the picture grey when disabled, so that one case is painted by hand; an enabled
    // label or one without a picture keeps Qt's painting.
    if (isEnabled() || pm.isNull()) {
      QLabel::paintEvent(e);
      return;
    }
    QPainter p(this);
    drawFrame(&p);
    // The size in device-independent pixels is used because a picture made for a dense screen has
    // more pixels than the room it takes up. The alignment is applied here as QLabel would do it.
    const QSize size = pm.deviceIndependentSize().toSize();
    p.drawPixmap(QStyle::alignedRect(layoutDirection(), alignment(), size, contentsRect()), pm);
  }
};
}  // namespace

const ClassInfo& VygStatic::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygStatic", {&Window::staticClassInfo()}).done();
  return info;
}

QWidget* VygStatic::makeWidget(QWidget* host) {
  switch (type) {
    case 1: case 3: case 4: case 5: case 8: {
      QLabel* l = type == 3 || type == 5 ? static_cast<QLabel*>(new Drawable<PictureLabel>(host))
                                           : new Drawable<QLabel>(host);
      // options is a set of bits: 1 centres, 2 aligns right and wins over 1, 4 centres vertically,
      // 16 wraps words. So 6 means right-aligned and vertically centred, and 0 means top left.
      Qt::Alignment a = (options & 2) ? Qt::AlignRight : (options & 1) ? Qt::AlignHCenter : Qt::AlignLeft;
      a |= (options & 4) ? Qt::AlignVCenter : Qt::AlignTop;
      l->setAlignment(a);
      l->setWordWrap(options & 16);
      // A picture or text standing on the desktop by itself (the program's splash) is a
      // window without a frame: a window manager would otherwise frame it and title it with
      // its caption, the picture's resource number.
      if (!host && type != 8) l->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
      if (type == 8) {
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        // A tip window on the desktop neither takes the focus nor activates: showing it
        // leaves the window under the mouse as it was.
        if (!host) {
          l->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
          l->setAttribute(Qt::WA_ShowWithoutActivating);
        }
      }
      return l;
    }
    case 2:
      return new Drawable<QGroupBox>(host);
    default: {
      auto* f = new Drawable<QFrame>(host);
      switch (type) {
        case 12: f->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
        case 13: f->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
        case 14: case 15: f->setFrameStyle(QFrame::Box | QFrame::Plain); break;
        case 16: f->setFrameStyle(QFrame::HLine | QFrame::Raised); break;
        case 17: f->setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
        default: break;
      }
      return f;
    }
  }
}

// A caption given before creation was only stored; this second call puts it into the widget in the
// way its type needs.
void VygStatic::afterCreate() { setCaption(caption_); }

void VygStatic::setCaption(const std::string& text) {
  caption_ = text;
  if (!widget_) return;
  if (type == 2) {
    as<QGroupBox>(widget_)->setTitle(qs(qtMnemonicText(text)));
  } else if (type == 4) {
    // Texts other than the three tested below, the empty one included, show the information sign.
    QStyle::StandardPixmap p = QStyle::SP_MessageBoxInformation;
    if (text == "12") p = QStyle::SP_MessageBoxQuestion;
    if (text == "13") p = QStyle::SP_MessageBoxCritical;
    if (text == "14") p = QStyle::SP_MessageBoxWarning;
    as<QLabel>(widget_)->setPixmap(widget_->style()->standardIcon(p).pixmap(32, 32));
  } else if (type == 3 || type == 5) {
    // A resource number; anything else shows nothing, as an unknown number does.
    char* end = nullptr;
    const long id = std::strtol(text.c_str(), &end, 10);
    // The whole text must be the number: "101" passes, "101x" fails because strtol stops at the x,
    // and an empty text is ruled out by itself since strtol would end on its terminator there. The
    // label is then given a null picture, which clears an earlier one.
    const bool number = !text.empty() && end && *end == '\0';
    QPixmap pm;
    if (number && type == 5) pm = resourceBitmap(int(id));
    if (number && type == 3) pm = resourceIcon(int(id));
    as<QLabel>(widget_)->setPixmap(pm);
  } else if (type == 1 || type == 8) {
    // A text static shows its shortcut marker as an underlined letter, as a button does.
    auto* l = as<QLabel>(widget_);
    const QString t = qs(qtMnemonicText(text));
    const qsizetype at = t.indexOf(QLatin1Char('&'));
    // Plain text is used when there is no marker, when it is the last character or when it is
    // doubled. Otherwise the letter after it is underlined: "&Open" splits into an empty start,
    // "O" and "pen". Only the first marker is looked at.
    if (at < 0 || at + 1 >= t.size() || t[at + 1] == QLatin1Char('&')) {
      l->setTextFormat(Qt::PlainText);
      l->setText(qs(text));
    } else {
      l->setTextFormat(Qt::RichText);
      // The pieces are escaped so that a < in a caption shows as itself, and pre-wrap keeps runs
      // of spaces that rich text would otherwise fold into one.
      l->setText("<span style=\"white-space:pre-wrap\">" + t.left(at).toHtmlEscaped() + "<u>" +
                 t.mid(at + 1, 1).toHtmlEscaped() + "</u>" + t.mid(at + 2).toHtmlEscaped() + "</span>");
    }
  }
}

// --- push button ---

const ClassInfo& VygPushButton::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygPushButton", {&Window::staticClassInfo()}).done();
  return info;
}

QWidget* VygPushButton::makeWidget(QWidget* host) { return new QPushButton(host); }

void VygPushButton::afterCreate() {
  auto* b = as<QPushButton>(widget_);
  b->setDefault(isDefault);
  b->setAutoDefault(false);
  // With Tab focus only, a click presses the button but leaves the focus in the field the user was
  // in.
  if (!pointerFocus) b->setFocusPolicy(Qt::TabFocus);
  applyCaption();
  // The button is also the context of the connection, so Qt drops the connection with the widget
  // and the captured pointer isn't used after that.
  QObject::connect(b, &QPushButton::clicked, b, [this] { PostAppEvent(ev::Activate, {}, {}, selfOf(this)); });
}

void VygPushButton::setCaption(const std::string& text) {
  caption_ = text;
  // A zero id is what makes applyCaption show text. A number passed as text therefore appears as
  // digits, while the overload below takes it as a picture.
  bitmapId_ = 0;
  applyCaption();
}

void VygPushButton::setCaption(int bitmapId) {
  caption_ = std::to_string(bitmapId);
  bitmapId_ = bitmapId;
  applyCaption();
}

void VygPushButton::setSideBitmap(int bitmapId) {
  sideBitmapId_ = bitmapId;
  applyCaption();
}

void VygPushButton::applyCaption() {
  if (!widget_) return;
  auto* b = as<QPushButton>(widget_);
  if (!bitmapId_) {
    const QPixmap side = sideBitmapId_ ? resourceBitmap(sideBitmapId_) : QPixmap();
    b->setIcon(side.isNull() ? QIcon() : QIcon(side));
    // The picture fits the button's height, less its frame.
    const int room = b->height() > 8 ? b->height() - 6 : side.height();
    // The picture shrinks to the height less 6, each side by itself: in a button 30 high a picture
    // of 32 by 16 gets an icon size of 24 by 16. A button of 8 pixels or less has no usable height
    // yet, so the picture's own height is taken.
    if (!side.isNull()) b->setIconSize(side.size().boundedTo(QSize(room, room)));
    b->setText(qs(qtMnemonicText(caption_)));
    return;
  }
  const QPixmap pm = resourceBitmap(bitmapId_);
  // A push button shows icon and text side by side, so the text has to go when a picture takes its
  // place.
  b->setText(QString());
  b->setIcon(pm.isNull() ? QIcon() : QIcon(pm));
  if (!pm.isNull()) b->setIconSize(pm.size());
}

void VygPushButton::keyboard(int k) {
  // Enter counts as a press. The key callback still hears of it, but Window::keyboard doesn't get
  // the key.
  if (k == key::Enter) {
    PostAppEvent(ev::Activate, {}, {}, selfOf(this));
    on.keyboard(Value(k), Value(), selfOf(this));
    return;
  }
  Window::keyboard(k);
}

// --- single-line entry ---

const ClassInfo& VygSLE::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygSLE", {&Window::staticClassInfo(), &DataRef::staticClassInfo()}).done();
  return info;
}

namespace {
// A line edit that tells its window when the focus has come in.
class SleEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> focusCame;

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    // Comes after Qt's own handling, which selects the whole text when the focus arrives by Tab
    // and would overwrite a mark set earlier.
    if (focusCame) focusCame();
  }
};
}  // namespace

QWidget* VygSLE::makeWidget(QWidget* host) {
  auto* e = new SleEdit(host);
  e->focusCame = [this] { applyMark(); };
  return e;
}

void VygSLE::applyMark() {
  // mark_ holds a selection asked for while the field had no focus; it is used once and then
  // dropped. The range is 1-based with its end excluded: {3, 6} becomes setSelection(2, 3) and
  // covers characters 3 to 5. If from is the larger, the length is negative and the cursor ends up
  // on the left.
  if (!widget_ || !mark_) return;
  const auto [from, to] = *mark_;
  mark_.reset();
  as<QLineEdit>(widget_)->setSelection(std::max(0, from - 1), to - from);
}

void VygSLE::afterCreate() {
  auto* e = as<QLineEdit>(widget_);
  // The length limit is set before the text, so that a longer pending text is cut to it. Lengths
  // below 1 are raised to 1.
  e->setMaxLength(std::max(1, bufferLength));
  e->setEchoMode(unReadable ? QLineEdit::Password : QLineEdit::Normal);
  e->setReadOnly(!editAble);
  e->setAlignment(align == 2 ? Qt::AlignRight : Qt::AlignLeft);
  e->setText(qs(pending_));
  // textEdited fires for typing but not for setText, so a text set by the program leaves changed
  // alone.
  QObject::connect(e, &QLineEdit::textEdited, e, [this] { changed = true; });
}

void VygSLE::applyPresParam() {
  Window::applyPresParam();
  if (!widget_) return;
  // The base class has just put the program's colours into the palette. For the disabled state the
  // backgrounds go back to the platform's, so that a disabled field looks disabled; the text
  // colours follow unless the program gave a disabled text colour itself.
  const QPalette platformLook = QApplication::palette(widget_);
  QPalette pal = widget_->palette();
  std::vector<QPalette::ColorRole> roles{QPalette::Base, QPalette::Window, QPalette::Button};
  if (!findPresParam(pp_, pp::DisabledFg).isNumber())
    roles.insert(roles.end(), {QPalette::Text, QPalette::WindowText, QPalette::ButtonText});
  for (auto r : roles) pal.setColor(QPalette::Disabled, r, platformLook.color(QPalette::Disabled, r));
  widget_->setPalette(pal);
}

std::string VygSLE::editBuffer() const { return widget_ ? ss(as<QLineEdit>(widget_)->text()) : pending_; }

bool VygSLE::setData(const std::string& text) {
  // Kept as well as passed on: before creation this copy is what editBuffer answers and what
  // afterCreate puts into the field.
  pending_ = text;
  if (widget_) as<QLineEdit>(widget_)->setText(qs(text));
  return true;
}

bool VygSLE::setMarked(int from, int to) {
  if (!widget_) return false;
  auto* e = as<QLineEdit>(widget_);
  if (e->hasFocus()) {
    mark_.reset();
    e->setSelection(std::max(0, from - 1), to - from);
  } else {
    // Without the focus the mark has to wait, as the focus coming in may select everything. Until
    // then only the cursor moves, to the mark's end, and a former selection is removed.
    mark_ = {from, to};
    e->deselect();
    e->setCursorPosition(std::max(0, to - 1));
  }
  return true;
}

std::pair<int, int> VygSLE::queryMarked() const {
  if (!widget_) return {1, 1};
  if (mark_) return *mark_;
  auto* e = as<QLineEdit>(widget_);
  const int cursor = e->cursorPosition() + 1;
  if (!e->hasSelectedText()) return {cursor, cursor};
  const int start = e->selectionStart() + 1;
  const int end = e->selectionEnd() + 1;
  // The second number is the side the cursor is on. With characters 3 to 5 selected from right to
  // left, start is 3, end is 6 and the cursor is at 3, so the answer is {6, 3}; given to setMarked
  // it restores the same selection and cursor.
  return cursor == start ? std::pair{end, start} : std::pair{start, end};
}

bool VygSLE::copyMarked() {
  if (!widget_) return false;
  // A mark that still waits for the focus isn't a selection in the widget yet, and copying without
  // this step would miss it. Cutting and pasting do the same.
  applyMark();
  as<QLineEdit>(widget_)->copy();
  return true;
}

bool VygSLE::cutMarked() {
  if (!widget_) return false;
  applyMark();
  as<QLineEdit>(widget_)->cut();
  return true;
}

bool VygSLE::pasteMarked() {
  if (!widget_) return false;
  applyMark();
  as<QLineEdit>(widget_)->paste();
  return true;
}

bool VygSLE::SetFirstChar(int n) {
  if (!widget_) return false;
  auto* e = as<QLineEdit>(widget_);
  const int len = int(e->text().size());
  // n is 1-based and may point just behind the last character. For "abc", 10 is cut to 4 and gives
  // position 3, while 0 gives position 0.
  const int first = std::clamp(n, 1, std::max(1, len + 1)) - 1;
  // A line edit scrolls only to keep its cursor visible, and works out how far when it
  // paints: passing over the end first makes the wanted character the leftmost one when
  // the cursor comes back to it.
  const QSignalBlocker block(e);
  e->setCursorPosition(len);
  // The painting has to happen now. A mere request to update would be merged with the one below,
  // and the passage over the end would leave no trace in the scroll position.
  e->repaint();
  e->setCursorPosition(first);
  e->repaint();
  return true;
}

void VygSLE::setBufferLength(int n) {
  bufferLength = n;
  if (widget_) as<QLineEdit>(widget_)->setMaxLength(std::max(1, n));
}

void VygSLE::setAlign(int a) {
  align = a;
  if (widget_) as<QLineEdit>(widget_)->setAlignment(a == 2 ? Qt::AlignRight : Qt::AlignLeft);
}

void VygSLE::keyboard(int k) {
  // With autoKeyBoard off the key goes to the callback alone and Window::keyboard isn't called, so
  // the program decides what the key does.
  if (!autoKeyBoard) {
    on.keyboard(Value(k), Value(), selfOf(this));
    return;
  }
  Window::keyboard(k);
}

// --- multi-line entry ---

const ClassInfo& VygMLE::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygMLE", {&Window::staticClassInfo(), &DataRef::staticClassInfo()}).done();
  return info;
}

QWidget* VygMLE::makeWidget(QWidget* host) {
  auto* e = new QPlainTextEdit(host);
  e->setReadOnly(!editAble);
  // Lines wrap at the widget's edge only if wrapping is on and horizontal scrolling is off;
  // scrolling wins if both are set.
  e->setLineWrapMode(wordWrap && !horizScroll ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  e->setTabChangesFocus(ignoreTab);
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] { changed = true; });
  return e;
}

std::string VygMLE::editBuffer() const {
  if (!widget_) return {};
  QString t = as<QPlainTextEdit>(widget_)->toPlainText();
  // Qt ends lines with a single line feed, the program's texts with CR LF. setData converts the
  // other way, and docPos and bufferPos rely on the same rule.
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return ss(t);
}

bool VygMLE::setData(const std::string& text) {
  if (!widget_) return false;
  QString t = qs(text);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  as<QPlainTextEdit>(widget_)->setPlainText(t);
  undo_ = editBuffer();
  // Must follow setPlainText, whose textChanged signal has just set the flag. undo_ is read back
  // through editBuffer, so it holds the text in the form later comparisons will see.
  changed = false;
  return true;
}

namespace {
// Positions of the program's text (CR LF line ends) and of the document (one character per
// line end), both 0-based.
int docPos(const QString& doc, int bufferPos) {
  // Walks both counts until the program's position is reached. In "ab", line end, "cd", position 4
  // is the c: b runs 1, 2, 4 while d reaches 3. Position 3, between CR and LF, also gives 3, and
  // positions past the end give the document's length.
  int b = 0;
  int d = 0;
  while (d < doc.size() && b < bufferPos) {
    b += doc[d] == QLatin1Char('\n') ? 2 : 1;
    ++d;
  }
  return d;
}
int bufferPos(const QString& doc, int documentPos) {
  // The way back: document position 3 in the same text counts 1, 1 and 2, which makes 4.
  int b = 0;
  for (int d = 0; d < documentPos && d < doc.size(); ++d) b += doc[d] == QLatin1Char('\n') ? 2 : 1;
  return b;
}
}  // namespace

bool VygMLE::setMarked(int from, int to) {
  if (!widget_) return false;
  auto* e = as<QPlainTextEdit>(widget_);
  const QString doc = e->toPlainText();
  QTextCursor c(e->document());
  // from becomes the anchor and to the cursor, so a range given backwards keeps its direction and
  // queryMarked answers it the same way. docPos keeps both inside the document, where a text
  // cursor needs them to be.
  c.setPosition(docPos(doc, std::max(0, from - 1)));
  c.setPosition(docPos(doc, std::max(0, to - 1)), QTextCursor::KeepAnchor);
  e->setTextCursor(c);
  return true;
}

std::pair<int, int> VygMLE::queryMarked() const {
  if (!widget_) return {1, 1};
  auto* e = as<QPlainTextEdit>(widget_);
  const QString doc = e->toPlainText();
  const QTextCursor c = e->textCursor();
  return {bufferPos(doc, c.anchor()) + 1, bufferPos(doc, c.position()) + 1};
}

bool VygMLE::copyMarked() {
  if (!widget_) return false;
  as<QPlainTextEdit>(widget_)->copy();
  return true;
}

bool VygMLE::cutMarked() {
  if (!widget_ || !editAble) return false;
  as<QPlainTextEdit>(widget_)->cut();
  return true;
}

bool VygMLE::pasteMarked() {
  if (!widget_ || !editAble) return false;
  as<QPlainTextEdit>(widget_)->paste();
  return true;
}

bool VygMLE::deleteMarked() {
  // The test of editAble matters here: a text cursor changes the document even when the widget is
  // read-only.
  if (!widget_ || !editAble) return false;
  QTextCursor c = as<QPlainTextEdit>(widget_)->textCursor();
  if (!c.hasSelection()) return false;
  c.removeSelectedText();
  return true;
}

bool VygMLE::setEditable(bool on_) {
  // Stored too, because makeWidget reads it when the field is created later.
  editAble = on_;
  if (widget_) as<QPlainTextEdit>(widget_)->setReadOnly(!on_);
  return true;
}

void VygMLE::keyboard(int k) {
  if (k == key::Tab && !ignoreTab) {
    // Tab types a tab character here instead of moving on.
    if (widget_) as<QPlainTextEdit>(widget_)->insertPlainText(QStringLiteral("\t"));
    on.keyboard(Value(k), Value(), selfOf(this));
    return;
  }
  Window::keyboard(k);
}

// --- check box, three-state, radio button ---

const ClassInfo& VygSetting::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygSetting", {&Window::staticClassInfo(), &DataRef::staticClassInfo()}).done();
  return info;
}
const ClassInfo& VygCheckBox::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygCheckBox", {&VygSetting::staticClassInfo()}).done();
  return info;
}
const ClassInfo& Vyg3State::staticClassInfo() {
  static const ClassInfo& info = ClassDef("Vyg3State", {&VygCheckBox::staticClassInfo()}).done();
  return info;
}
const ClassInfo& VygRadioButton::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygRadioButton", {&VygSetting::staticClassInfo()}).done();
  return info;
}

QWidget* VygSetting::makeWidget(QWidget* host) { return new QCheckBox(host); }

QWidget* Vyg3State::makeWidget(QWidget* host) {
  auto* c = new QCheckBox(host);
  c->setTristate(true);
  return c;
}

QWidget* VygRadioButton::makeWidget(QWidget* host) { return new QRadioButton(host); }

void VygSetting::afterCreate() {
  setCaption(caption_);
  // The connection follows below, and clicked isn't sent for setChecked in any case, so the
  // starting value isn't reported as a user's choice. A selection that holds no usable value
  // leaves the button as Qt made it.
  setData(selection);
  auto* b = as<QAbstractButton>(widget_);
  // A user's change is reported through the queue with the new value.
  QObject::connect(b, &QAbstractButton::clicked, b,
                   [this] {
                     changed = true;
                     PostAppEvent(ev::Selected, getData(), {}, selfOf(this));
                   });
}

void VygSetting::setCaption(const std::string& text) {
  caption_ = text;
  if (widget_) as<QAbstractButton>(widget_)->setText(qs(qtMnemonicText(text)));
}

Value VygSetting::getData() const {
  if (!widget_) return selection.logicalOr(false);
  return as<QAbstractButton>(widget_)->isChecked();
}

bool VygSetting::setData(const Value& v) {
  if (!widget_) {
    selection = v;
    return true;
  }
  if (!v.isLogical()) return false;
  QSignalBlocker block(widget_);
  auto* b = as<QAbstractButton>(widget_);
  // Qt keeps the checked one of exclusive radio buttons checked; the program switches it off.
  const bool exclusive = b->autoExclusive();
  if (exclusive && !v.logical()) b->setAutoExclusive(false);
  b->setChecked(v.logical());
  // Exclusiveness is lifted just for the one call; left off, the other buttons of the group would
  // stay on when this one is chosen next.
  if (exclusive && !v.logical()) b->setAutoExclusive(true);
  return true;
}

Value Vyg3State::getData() const {
  if (!widget_) return selection.numOr(0);
  // The states are mapped by name because the numbers differ: here 1 is checked and 2 the middle
  // state, in Qt it is the other way round.
  switch (as<QCheckBox>(widget_)->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}

bool Vyg3State::setData(const Value& v) {
  if (!widget_) {
    selection = v;
    return true;
  }
  // Logical values count as 1 and 0 and numbers lose their fraction. Anything else turns into -1
  // and is refused, with the box left as it was.
  const int n = v.isLogical() ? (v.logical() ? 1 : 0) : int(v.numOr(-1));
  if (n < 0 || n > 2) return false;
  QSignalBlocker block(widget_);
  as<QCheckBox>(widget_)->setCheckState(n == 1 ? Qt::Checked : n == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  return true;
}

const ClassInfo& VygSettingGroup::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygSettingGroup", {&VygStatic::staticClassInfo()}).done();
  return info;
}

WindowPtr VygSettingGroup::getSelectedItem() const {
  for (const auto& c : childList()) {
    auto* s = dynamic_cast<VygSetting*>(c.get());
    if (!s) continue;
    const Value v = s->getData();
    // Plain buttons answer a logical value and three-state boxes a number, so both forms are
    // tested; the middle state 2 counts as selected too. The first match in child order wins.
    if ((v.isLogical() && v.logical()) || (v.isNumber() && v.num() != 0)) return c;
  }
  return nullptr;
}

// --- combo box ---

const ClassInfo& VygComboBox::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygComboBox", {&Window::staticClassInfo(), &DataRef::staticClassInfo()}).done();
  return info;
}

QWidget* VygComboBox::makeWidget(QWidget* host) {
  auto* c = new QComboBox(host);
  // Type 3 allows a choice from the list only; the other types have an entry part to type in.
  c->setEditable(type != 3);
  c->setInsertPolicy(QComboBox::NoInsert);
  // This signal also comes when the program changes the index, which is why adding, removing and
  // selecting items below block signals. activated, in contrast, comes only from the user, even
  // when the same item is chosen again.
  QObject::connect(c, &QComboBox::currentIndexChanged, c, [this](int) {
    changed = true;
    PostAppEvent(ev::ItemMarked, {}, {}, selfOf(this));
  });
  QObject::connect(c, &QComboBox::editTextChanged, c, [this](const QString&) { changed = true; });
  QObject::connect(c, &QComboBox::activated, c,
                   [this](int) { PostAppEvent(ev::ItemSelected, {}, {}, selfOf(this)); });
  return c;
}

void VygComboBox::applyGeometry() {
  if (!widget_) return;
  const QtRect r = toQt(pos_, size_, referenceHeight());
  // The height given covers the entry part and the dropped list together, but the widget takes
  // just the closed height at the top. With 120 given and a preferred height of 24, the widget is
  // 24 high and getItemsHeight answers 96.
  const int closed = std::min(r.h, widget_->sizeHint().height());
  widget_->setGeometry(r.x, r.y, r.w, closed);
}

// Answers what was given, not what the widget takes up. Otherwise a program that reads the size
// and sets it again would lose the height of the list.
Size VygComboBox::currentSize() const { return {double(roundPixel(size_.w)), double(roundPixel(size_.h))}; }
Point VygComboBox::currentPos() const { return {double(roundPixel(pos_.x)), double(roundPixel(pos_.y))}; }

int VygComboBox::getItemsHeight() const {
  return std::max(0, roundPixel(size_.h) - (widget_ ? widget_->height() : 0));
}

Size VygComboBox::SleSize() const {
  if (!widget_) return {};
  return {double(widget_->width()), double(widget_->height())};
}

int VygComboBox::addItem(const std::string& text) {
  if (!widget_) return 0;
  QSignalBlocker block(widget_);
  auto* c = as<QComboBox>(widget_);
  c->addItem(qs(text));
  // Qt selects the first item that enters an empty box. The program hasn't chosen anything yet, so
  // a list without an entry part goes back to no selection.
  if (type == 3 && c->count() == 1) c->setCurrentIndex(-1);
  return c->count();
}

int VygComboBox::insItem(int pos, const std::string& text) {
  if (!widget_) return 0;
  QSignalBlocker block(widget_);
  auto* c = as<QComboBox>(widget_);
  // Positions outside the list are moved to its nearest end: with 3 items, 0 inserts at 1 and 9 at
  // 4. The answer tells where the item went.
  pos = std::clamp(pos, 1, c->count() + 1);
  c->insertItem(pos - 1, qs(text));
  return pos;
}

bool VygComboBox::setItem(int pos, const std::string& text) {
  if (!widget_ || pos < 1 || pos > numItems()) return false;
  as<QComboBox>(widget_)->setItemText(pos - 1, qs(text));
  return true;
}

bool VygComboBox::delItem(int pos) {
  if (!widget_ || pos < 1 || pos > numItems()) return false;
  // Removing the selected item makes Qt move the selection, which would otherwise be posted as a
  // mark by the user.
  QSignalBlocker block(widget_);
  as<QComboBox>(widget_)->removeItem(pos - 1);
  return true;
}

void VygComboBox::clear() {
  if (!widget_) return;
  QSignalBlocker block(widget_);
  as<QComboBox>(widget_)->clear();
}

int VygComboBox::numItems() const { return widget_ ? as<QComboBox>(widget_)->count() : 0; }

std::string VygComboBox::getItem(int pos) const {
  if (!widget_ || pos < 1 || pos > numItems()) return {};
  return ss(as<QComboBox>(widget_)->itemText(pos - 1));
}

Value VygComboBox::getData() const {
  Value a = Value::array();
  if (widget_) {
    const int i = as<QComboBox>(widget_)->currentIndex();
    // The answer is an array holding the 1-based position, or an empty one when no item is
    // selected; setData accepts both forms.
    if (i >= 0) a.items().push_back(i + 1);
  }
  return a;
}

bool VygComboBox::setData(const Value& v) {
  if (!widget_) return false;
  auto* c = as<QComboBox>(widget_);
  QSignalBlocker block(widget_);
  if (v.isText()) {
    if (c->isEditable()) {
      c->setEditText(qs(v.text()));
    } else {
      // A text that is no item still shows in the entry part, with no item selected.
      const int i = c->findText(qs(v.text()));
      c->setPlaceholderText(i < 0 ? qs(v.text()) : QString());
      c->setCurrentIndex(i);
    }
    return true;
  }
  if (v.isArray()) {
    if (v.items().empty()) {
      c->setPlaceholderText({});
      c->setCurrentIndex(-1);
      return true;
    }
    const int pos = int(v.items()[0].numOr(0));
    // A position outside the list is refused and the selection stays, whereas an empty array
    // clears it.
    if (pos < 1 || pos > c->count()) return false;
    c->setCurrentIndex(pos - 1);
    return true;
  }
  return false;
}

std::string VygComboBox::editBuffer() const {
  if (!widget_) return {};
  auto* c = as<QComboBox>(widget_);
  // A text that setData found in no item lives in the placeholder, so it is read back from there
  // and the program gets what it set.
  if (!c->isEditable() && c->currentIndex() < 0) return ss(c->placeholderText());
  return ss(c->currentText());
}

bool VygComboBox::listBoxFocus(bool open) {
  if (!widget_) return false;
  if (open) as<QComboBox>(widget_)->showPopup();
  else as<QComboBox>(widget_)->hidePopup();
  return true;
}

bool VygComboBox::listBoxFocus() const {
  auto* c = widget_ ? as<QComboBox>(widget_) : nullptr;
  return c && c->view() && c->view()->isVisible();
}

// --- list box ---

const ClassInfo& VygListBox::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygListBox", {&Window::staticClassInfo(), &DataRef::staticClassInfo()}).done();
  return info;
}

QWidget* VygListBox::makeWidget(QWidget* host) {
  auto* l = new QListWidget(host);
  // markMode 3 lets several items be selected; in the other modes a new selection replaces the old
  // one, and setData clears first to match.
  l->setSelectionMode(markMode == 3 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] {
    changed = true;
    PostAppEvent(ev::ItemMarked, {}, {}, selfOf(this));
  });
  QObject::connect(l, &QListWidget::itemActivated, l,
                   [this](QListWidgetItem*) { PostAppEvent(ev::ItemSelected, {}, {}, selfOf(this)); });
  return l;
}

int VygListBox::addItem(const std::string& text) {
  if (!widget_) return 0;
  auto* l = as<QListWidget>(widget_);
  l->addItem(qs(text));
  return l->count();
}

int VygListBox::insItem(int pos, const std::string& text) {
  if (!widget_) return 0;
  auto* l = as<QListWidget>(widget_);
  pos = std::clamp(pos, 1, l->count() + 1);
  l->insertItem(pos - 1, qs(text));
  return pos;
}

bool VygListBox::setItem(int pos, const std::string& text) {
  if (!widget_ || pos < 1 || pos > numItems()) return false;
  as<QListWidget>(widget_)->item(pos - 1)->setText(qs(text));
  return true;
}

bool VygListBox::delItem(int pos) {
  if (!widget_ || pos < 1 || pos > numItems()) return false;
  QSignalBlocker block(widget_);
  // takeItem hands the item over to the caller, who has to delete it.
  delete as<QListWidget>(widget_)->takeItem(pos - 1);
  return true;
}

void VygListBox::clear() {
  if (!widget_) return;
  QSignalBlocker block(widget_);
  as<QListWidget>(widget_)->clear();
}

int VygListBox::numItems() const { return widget_ ? as<QListWidget>(widget_)->count() : 0; }

std::string VygListBox::getItem(int pos) const {
  if (!widget_ || pos < 1 || pos > numItems()) return {};
  return ss(as<QListWidget>(widget_)->item(pos - 1)->text());
}

std::vector<int> VygListBox::getData() const {
  std::vector<int> r;
  if (!widget_) return r;
  auto* l = as<QListWidget>(widget_);
  for (int i = 0; i < l->count(); ++i)
    if (l->item(i)->isSelected()) r.push_back(i + 1);
  return r;
}

bool VygListBox::setData(const std::vector<int>& positions, bool select) {
  if (!widget_) return false;
  auto* l = as<QListWidget>(widget_);
  QSignalBlocker block(widget_);
  if (markMode != 3 && select) l->clearSelection();
  bool ok = true;
  for (int p : positions) {
    if (p < 1 || p > l->count()) {
      // A bad position is skipped and the rest are still done: {2, 9} in a list of 5 selects item
      // 2 and answers false.
      ok = false;
      continue;
    }
    l->item(p - 1)->setSelected(select);
    // The flag moves the current row without adding or clearing selections. A plain setCurrentRow
    // could drop the items marked earlier in this loop.
    if (select) l->setCurrentRow(p - 1, QItemSelectionModel::Current);
  }
  return ok;
}

bool VygListBox::setData(std::string_view text, bool select) {
  // Compares whole texts exactly and stops at the first match, so a later item with the same text
  // can't be reached this way.
  for (int i = 1; i <= numItems(); ++i)
    if (getItem(i) == text) return setData(std::vector<int>{i}, select);
  return false;
}

Value VygListBox::dataBuffer() const {
  Value a = Value::array();
  for (int p : getData()) a.items().push_back(p);
  return a;
}

void VygListBox::setDataBuffer(const Value& v) {
  std::vector<int> positions;
  if (v.isArray())
    for (const Value& p : v.items()) positions.push_back(int(p.numOr()));
  if (widget_) {
    const QSignalBlocker block(widget_);
    // The new positions replace the old selection as a whole. setData alone would add to it where
    // several items may be selected, and would keep it for an empty list. A value that is no array
    // just clears.
    as<QListWidget>(widget_)->clearSelection();
  }
  setData(positions);
}

int VygListBox::getTopItem() const {
  if (!widget_) return 0;
  auto* l = as<QListWidget>(widget_);
  // Asks for the item just inside the upper-left corner of the visible part. If none lies there, a
  // filled list answers 1 and an empty one 0.
  const QModelIndex i = l->indexAt(QPoint(1, 1));
  return i.isValid() ? i.row() + 1 : (l->count() ? 1 : 0);
}

// --- scroll bar ---

const ClassInfo& VygScrollBar::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygScrollBar", {&Window::staticClassInfo()}).done();
  return info;
}

QWidget* VygScrollBar::makeWidget(QWidget* host) {
  auto* s = new QScrollBar(type == 1 ? Qt::Horizontal : Qt::Vertical, host);
  s->setTracking(autoTrack);
  auto post = [this, s](int cmd) {
    // sliderPosition is read and not value: when Qt announces an action the position has already
    // moved, but the value follows later, and with tracking off only once the slider is released.
    PostAppEvent(ev::Scroll, Value::array({s->sliderPosition(), cmd}), {}, selfOf(this));
  };
  QObject::connect(s, &QAbstractSlider::actionTriggered, s, [post](int action) {
    int cmd = 0;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: cmd = LineBack; break;
      case QAbstractSlider::SliderSingleStepAdd: cmd = LineForward; break;
      case QAbstractSlider::SliderPageStepSub: cmd = PageBack; break;
      case QAbstractSlider::SliderPageStepAdd: cmd = PageForward; break;
      case QAbstractSlider::SliderMove: cmd = Track; break;
      // Other actions, such as jumps to either end, post nothing.
      default: return;
    }
    post(cmd);
    // Programs that move only when scrolling has ended get that after every step.
    if (cmd != Track) post(Ended);
  });
  // A drag thus posts Track for its moves, then EndTrack and Ended, while a click on an arrow
  // posts LineBack or LineForward followed by Ended.
  QObject::connect(s, &QAbstractSlider::sliderReleased, s, [post] {
    post(EndTrack);
    post(Ended);
  });
  return s;
}

bool VygScrollBar::setRange(int min, int max) {
  if (!widget_) return false;
  // A maximum below the minimum is raised to it, which leaves a bar with a single position.
  as<QScrollBar>(widget_)->setRange(min, std::max(min, max));
  return true;
}

std::pair<int, int> VygScrollBar::range() const {
  if (!widget_) return {0, 0};
  auto* s = as<QScrollBar>(widget_);
  return {s->minimum(), s->maximum()};
}

bool VygScrollBar::setData(int pos) {
  if (!widget_) return false;
  QSignalBlocker block(widget_);
  as<QScrollBar>(widget_)->setValue(pos);
  return true;
}

int VygScrollBar::getData() const { return widget_ ? as<QScrollBar>(widget_)->value() : 0; }

bool VygScrollBar::setScrollBoxSize(int size) {
  if (!widget_) return false;
  // The page step sets both the length of the slider and how far a page click moves, and is kept
  // at 1 or more.
  as<QScrollBar>(widget_)->setPageStep(std::max(1, size));
  return true;
}

// --- spin button ---

namespace {
// A spin box that posts its steps. Arrows, keys and the wheel go through stepBy, setValue doesn't,
// so values set by the program post no step. lineEdit is protected in Qt and is made public here
// for VygSpinButton.
class SpinBox : public QSpinBox {
 public:
  SpinBox(QWidget* parent, Window* owner) : QSpinBox(parent), owner_(owner) {}
  using QSpinBox::lineEdit;
  void stepBy(int steps) override {
    // The step is done first, so that the event carries the new value.
    QSpinBox::stepBy(steps);
    PostAppEvent(steps > 0 ? ev::SpinUp : ev::SpinDown, value(), {}, owner_->shared_from_this());
  }

 private:
  Window* owner_;
};
}  // namespace

const ClassInfo& VygSpinButton::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygSpinButton", {&Window::staticClassInfo(), &DataRef::staticClassInfo()}).done();
  return info;
}

QWidget* VygSpinButton::makeWidget(QWidget* host) {
  auto* s = new SpinBox(host, this);
  // A field the user may not type into still steps by its arrows and by Up and Down: only
  // its entry part is read-only (a read-only spin box would switch its arrows off too).
  s->lineEdit()->setReadOnly(!editable);
  if (bufferLength > 0) s->lineEdit()->setMaxLength(bufferLength);
  // Covers typing as well as stepping. setData and SetNumLimits block the signal, so the flag
  // stands for the user's changes.
  QObject::connect(s, &QSpinBox::valueChanged, s, [this](int) { changed = true; });
  return s;
}

bool VygSpinButton::setMarked(int from, int to) {
  if (!widget_) return false;
  as<SpinBox>(widget_)->lineEdit()->setSelection(std::max(0, from - 1), to - from);
  return true;
}

bool VygSpinButton::SetNumLimits(int min, int max) {
  if (!widget_) return false;
  const QSignalBlocker block(widget_);  // a value the new limits move is no user's change
  as<QSpinBox>(widget_)->setRange(min, std::max(min, max));
  return true;
}

bool VygSpinButton::setData(int v) {
  if (!widget_) return false;
  QSignalBlocker block(widget_);
  as<QSpinBox>(widget_)->setValue(v);
  return true;
}

int VygSpinButton::getData() const { return widget_ ? as<QSpinBox>(widget_)->value() : 0; }

std::string VygSpinButton::editText() const {
  // The text as it stands in the field, which can differ from getData while the user types: an
  // emptied field gives an empty text here, and getData still answers a number.
  return widget_ ? as<QSpinBox>(widget_)->text().toStdString() : std::string();
}

}  // namespace platform::gui
