/*
 * Draws and runs the buttons of a tool bar: frame, picture, toggle state and hover effect. A click
 * changes the toggle state and frame first, then runs the item's action, which may tear down the
 * bar, so the button keeps itself alive while it handles an event. Painting is driven by paint
 * events that are led back into the same event handler, picture first and frame on top. In image
 * mode 2 an icon child covers the inside of the button and posts its clicks and paints to it. The
 * hover step works from outside on queue events and relies on the framed flag that the painting
 * methods maintain.
 */
#include "classlib/statics/kvtbbutton.h"

#include <QtWidgets/QWidget>

#include "classlib/controls/ctrlhelpers.h"
#include "classlib/statics/kvtoolbar.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// Colours of the frame: light edge, shadow edge, and the bar's background to erase with.
constexpr long LightEdge = -55;
constexpr long ShadowEdge = -52;
// Also the colour RemoveFrame() draws with, so an erased frame blends into the bar.
constexpr long ButtonFace = -53;

// A picture given as a number or a text, as a caption text for the icon child.
std::string pictureCaption(const Value& picture) {
  // A text is used as it stands; a number loses its fraction, so 12 gives "12". Anything else,
  // such as NIL, gives "0".
  if (picture.isText()) return picture.text();
  if (picture.isNumber()) return std::to_string(long(picture.num()));
  return "0";
}

// Draws the whole bitmap stretched into the target {x1, y1, x2, y2} of the window's own
// coordinates. The surface keeps what was drawn on it, so the button face shows again under
// the picture first, as a paint would erase it: nothing of an earlier picture stays where
// the new one is transparent or missing.
void drawBitmapStretched(const std::shared_ptr<gui::PresSpace>& ps, const gui::VygBitmap& bmp, int x1, int y1, int x2,
                         int y2, long rop) {
  // A button too small for its margins has no room for a picture: at a width of 6 both x1 and x2
  // are 2 and nothing is drawn.
  if (x2 <= x1 || y2 <= y1) return;
  const Value area = ps->setAttrArea(Value::array({Value(ButtonFace)}));
  gui::GraBox(ps, gui::Point{double(x1), double(y1)}, gui::Point{double(x2 - 1), double(y2 - 1)}, gui::gra::Fill);
  // The former area attributes go back before the bitmap is drawn, so the face colour does not
  // leak into later drawing on this surface.
  ps->setAttrArea(area);
  bmp.draw(ps, {double(x1), double(y1), double(x2), double(y2)}, std::nullopt, rop);
}

}  // namespace

// --- kvTbButton ---

kvTbButton::kvTbButton(const std::shared_ptr<kvToolBar>& toolbar, Value id, gui::Point pos, gui::Size size,
                       const Value& tooltip, const Value& separator)
    : kvStatic(toolbar, {}, pos, size, {}, false), oToolbar(toolbar), wID(std::move(id)) {
  type = 1;
  if (tooltip.isText()) Tooltip(tooltip);
  // Only a logical true makes a separator; NIL or any other type gives a normal button.
  lSeparator = separator.isLogical() && separator.logical();
}

// The order matters: the frame and the icon child need the window, so both come after the check
// that the base really created it. The window stays invisible until Show().
kvTbButton& kvTbButton::Create() {
  if (Status() == 1) return *this;
  kvStatic::Create();
  if (Status() != 1) return *this;
  if (!lSeparator) setPointer({}, kvToolBar::HandPointer, 1);
  // The hover frame follows motion events, which the window only gets while it tracks.
  if (widget()) widget()->setMouseTracking(true);
  // Paint events reach the button's own handling: the picture and a toggle frame are
  // drawn into the window's surface at every paint.
  std::weak_ptr<gui::Window> weak = weak_from_this();
  // The handler is stored in the button itself, so it holds only a weak pointer; a shared one
  // would be a cycle that keeps the button alive until the handler is cleared.
  on.paint = [weak](const Args& a) -> Value {
    if (auto self = std::dynamic_pointer_cast<kvTbButton>(weak.lock())) {
      // The flag covers just this call; endDrawing() reads it to tell a paint from drawing done at
      // other times.
      self->inPaint_ = true;
      self->handleEvent(gui::ev::Paint, a[0], a[1]);
      self->inPaint_ = false;
    }
    return {};
  };
  // A mode set before the window existed was stored without a frame, since PaintFrame() does
  // nothing then; it is drawn here.
  if (nSwitchMode == 1) PaintFrame(1);
  if (nSwitchMode == 2) PaintFrame(2);
  const gui::Size s = currentSize();
  // Two pixels stay free on each side so the icon does not cover the frame: a 24 x 22 button gets
  // a 20 x 18 icon at (2, 2). It starts invisible, and Show() or SetCaption() brings it up in
  // image mode 2.
  oIcon = std::make_shared<kvPbIcon>(shared_from_this(), nullptr, gui::Point{2, 2}, gui::Size{s.w - 4, s.h - 4},
                                     Value(), false);
  oIcon->type = 3;
  oIcon->setCaption(nImageMode == 2 ? pictureCaption(hBmp) : "0");
  oIcon->kvStatic::Create();
  // The icon lies over most of the button, so it must report motions too, or the hover frame would
  // only follow the margin.
  if (oIcon->widget()) oIcon->widget()->setMouseTracking(true);
  return *this;
}

// The child goes before its parent window, and the paint handler is dropped before the window is
// destroyed.
void kvTbButton::destroy() {
  if (oIcon) oIcon->Destroy();
  on.paint = Value();
  kvStatic::destroy();
}

kvTbButton& kvTbButton::Show() {
  kvStatic::Show();
  if (oIcon) {
    if (nImageMode == 2) oIcon->Show();
    else oIcon->Hide();
  }
  return *this;
}

// The base call is not temporary, so the program's hidden mark is set. The switch mode is kept,
// and with it a toggle's frame returns at the next paint after Show().
kvTbButton& kvTbButton::Hide() {
  kvStatic::Hide();
  if (nSwitchMode != 0) RemoveFrame();
  return *this;
}

kvTbButton& kvTbButton::Activate() {
  if (lSeparator) return *this;
  auto bar = oToolbar.lock();
  if (!bar) return *this;
  // Tested before the item lookup, so an item numbered 249 or 250 would scroll the bar instead of
  // running its own action.
  if (wID.isNumber() && (wID.num() == ScrollLeft || wID.num() == ScrollRight)) {
    bar->Repaint(wID);
    return *this;
  }
  const kvTbItem* row = bar->FindItem(wID);
  if (row && row->action.isBlock()) {
    // The block may rebuild the bar: it gets its own copy.
    const Value action = row->action;
    // The block sees the mode after the click: a released toggle (1) that was clicked passes 2.
    action.eval(Args{wID, Value(nSwitchMode)});
  } else if (auto menu = bar->Menu(); menu && menu->hasMethod("Activate")) {
    // Reached when the row is missing or has no block; without a menu that knows Activate the
    // click has no effect.
    menu->send("Activate", Args{wID});
  }
  return *this;
}

void kvTbButton::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // The action may destroy the bar and with it this button.
  auto keep = shared_from_this();
  if (!lSeparator) {
    if (code == gui::ev::LbDown) {
      // A plain button looks pressed at once, while a toggle keeps its frame until the release
      // decides its new state.
      if (nSwitchMode == 0) PaintFrame(2);
    } else if (code == gui::ev::LbUp) {
      // A toggle flips between 1 and 2 on release. The mode is assigned directly because
      // SwitchMode() would paint the frame a second time.
      if (nSwitchMode == 1) {
        PaintFrame(2);
        nSwitchMode = 2;
      } else if (nSwitchMode == 2) {
        PaintFrame(1);
        nSwitchMode = 1;
      } else {
        PaintFrame(2);
      }
      // Comes after the frame and mode are settled, since the action may destroy the window.
      Activate();
    }
  }
  if (code == gui::ev::Paint) {
    // The picture is drawn before the frame. In image mode 2 the icon child shows the picture, so
    // nothing is drawn here.
    if (nImageMode == 1) PaintBitmap();
    if (!lSeparator && (nSwitchMode == 1 || nSwitchMode == 2)) PaintFrame(nSwitchMode);
  }
  if (!mouseSlotOnly(*this, code, mp1, mp2)) kvStatic::handleEvent(code, mp1, mp2);
}

void kvTbButton::endDrawing(const std::shared_ptr<gui::PresSpace>& ps) {
  if (!inPaint_) unlockPS(ps);
}

// The left edge and the edge at h - 1 take the first colour, the edge at 0 and the right edge the
// second. For 24 x 22 the first pair is x = 0 and y = 21, the second y = 0 and x = 23. Swapping
// the colours turns a raised frame into a sunken one.
void kvTbButton::drawFrameLines(const std::shared_ptr<gui::PresSpace>& ps, long first, long second) {
  const gui::Size s = currentSize();
  const double w = s.w, h = s.h;
  ps->setAttrLine(Value::array({Value(first), Value(), Value(), Value()}));
  gui::GraLine(ps, gui::Point{0, 1}, gui::Point{0, h - 1});
  gui::GraLine(ps, gui::Point{0, h - 1}, gui::Point{w - 1, h - 1});
  ps->setAttrLine(Value::array({Value(second), Value(), Value(), Value()}));
  gui::GraLine(ps, gui::Point{0, 0}, gui::Point{w, 0});
  gui::GraLine(ps, gui::Point{w - 1, 0}, gui::Point{w - 1, h});
}

kvTbButton& kvTbButton::PaintFrame(const Value& mode) {
  if (lSeparator || Status() != 1) return *this;
  // Mode 0, as SwitchMode() passes it when a toggle becomes plain, ends up here as 1, a raised
  // frame.
  const int m = mode.isNumber() && (mode.num() == 1 || mode.num() == 2) ? int(mode.num()) : 1;
  auto ps = lockPS();
  if (!ps) return *this;
  if (m == 1) drawFrameLines(ps, LightEdge, ShadowEdge);
  else drawFrameLines(ps, ShadowEdge, LightEdge);
  endDrawing(ps);
  // Set only after lines were really drawn; the hover step uses it to avoid painting twice and to
  // know what to remove.
  lFramed = true;
  return *this;
}

// Draws over the same four edges in the face colour and leaves the picture inside alone. The
// switch mode does not change.
kvTbButton& kvTbButton::RemoveFrame() {
  if (lSeparator || Status() != 1) return *this;
  auto ps = lockPS();
  if (!ps) return *this;
  const gui::Size s = currentSize();
  const double w = s.w, h = s.h;
  const Value erase = Value::array({Value(ButtonFace), Value(), Value(), Value()});
  ps->setAttrLine(erase);
  gui::GraLine(ps, gui::Point{0, 0}, gui::Point{w, 0});
  gui::GraLine(ps, gui::Point{w - 1, 0}, gui::Point{w - 1, h});
  ps->setAttrLine(erase);
  gui::GraLine(ps, gui::Point{0, 0}, gui::Point{0, h - 1});
  gui::GraLine(ps, gui::Point{0, h - 1}, gui::Point{w, h - 1});
  endDrawing(ps);
  lFramed = false;
  return *this;
}

Value kvTbButton::SetCaption(const Value& image, const Value& mode, const Value& transColor) {
  const Value previous = hBmp;
  Value picture = image, m = mode, colour = transColor;
  // An array overrides the other two arguments, and elements it lacks become NIL: {12, 2} sets
  // picture 12 in mode 2 and keeps the transparent colour, while {12} goes back to mode 1.
  if (image.isArray()) {
    const auto& a = image.items();
    picture = a.size() > 0 ? a[0] : Value();
    m = a.size() > 1 ? a[1] : Value();
    colour = a.size() > 2 ? a[2] : Value();
  }
  // An unusable picture is refused before anything is stored, so mode and colour keep their values
  // too.
  if (!picture.isNumber() && !picture.isText()) return previous;
  hBmp = picture;
  nImageMode = m.isNumber() ? int(m.num()) : 1;
  if (colour.isNumber()) nTransColor = long(colour.num());
  // An existing icon takes the new picture at once. Before creation the values are only stored,
  // and Create() hands them to the icon.
  if (nImageMode == 2 && oIcon && oIcon->Status() == 1) {
    oIcon->setCaption(pictureCaption(hBmp));
    oIcon->Show();
  }
  return previous;
}

std::string kvTbButton::SetTooltip(const Value& text) { return Tooltip(text); }

// Loads the picture anew at each call and releases it at the end, so a new one set by SetCaption()
// shows at the next paint.
kvTbButton& kvTbButton::PaintBitmap() {
  auto ps = lockPS();
  if (!ps) return *this;
  const gui::Size s = currentSize();
  const int w = int(s.w), h = int(s.h);
  gui::VygBitmap bmp;
  if (hBmp.isText()) {
    bmp.transparentClr = nTransColor;
    bmp.loadFile(hBmp.text());
    bmp.transparentClr = nTransColor;
  } else if (hBmp.isNumber()) {
    bmp.load({}, int(hBmp.num()));
  }
  // A separator's picture fills the button; a button's leaves its frame and a margin free.
  const bool enabled = isEnabled();
  // At a width of 24 a button's picture spans 2 to 20 and a separator's 2 to 22.
  const int x2 = lSeparator ? w - 2 : w - 4;
  const int y2 = lSeparator ? h - 2 : h - 4;
  // A disabled button is drawn with the other raster operation so that it looks different; a
  // separator ignores the enabled state.
  drawBitmapStretched(ps, bmp, 2, 2, x2, y2, enabled || lSeparator ? gui::gra::RopCopy : gui::gra::RopPaint);
  bmp.destroy();
  endDrawing(ps);
  return *this;
}

int kvTbButton::SwitchMode(const Value& mode) {
  if (mode.isNumber()) {
    const double m = mode.num();
    // The value is compared before it is cut to an integer, so 1.5 is ignored rather than taken as
    // 1. Setting the current mode again paints nothing.
    if ((m == 0 || m == 1 || m == 2) && int(m) != nSwitchMode) {
      nSwitchMode = int(m);
      PaintFrame(nSwitchMode);
    }
  }
  return nSwitchMode;
}

const platform::ClassInfo& kvTbButton::staticClassInfo() {
  using platform::MessageFn;
  using platform::Object;
  auto self = [](Object& o) -> kvTbButton& { return dynamic_cast<kvTbButton&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvTbButton", {&kvStatic::staticClassInfo(), &kvTooltip::staticClassInfo()})
          .method("Create", MessageFn([self](Object& o, const Args&) { return Value(self(o).Create().shared_from_this()); }))
          .method("Destroy", MessageFn([self](Object& o, const Args&) { return Value(self(o).Destroy().shared_from_this()); }))
          .method("Show", MessageFn([self](Object& o, const Args&) { return Value(self(o).Show().shared_from_this()); }))
          .method("Hide", MessageFn([self](Object& o, const Args&) { return Value(self(o).Hide().shared_from_this()); }))
          .method("Activate", MessageFn([self](Object& o, const Args&) { return Value(self(o).Activate().shared_from_this()); }))
          .method("HandleEvent", MessageFn([self](Object& o, const Args& a) {
                    self(o).handleEvent(int(a[0].numOr()), a[1], a[2]);
                    return Value(self(o).shared_from_this());
                  }))
          .method("PaintFrame", MessageFn([self](Object& o, const Args& a) { return Value(self(o).PaintFrame(a[0]).shared_from_this()); }))
          .method("RemoveFrame", MessageFn([self](Object& o, const Args&) { return Value(self(o).RemoveFrame().shared_from_this()); }))
          .method("SetCaption", MessageFn([self](Object& o, const Args& a) { return self(o).SetCaption(a[0], a[1], a[2]); }))
          .method("SetTooltip", MessageFn([self](Object& o, const Args& a) { return Value(self(o).SetTooltip(a[0])); }))
          .method("PaintBitmap", MessageFn([self](Object& o, const Args&) { return Value(self(o).PaintBitmap().shared_from_this()); }))
          .method("Framed", MessageFn([self](Object& o, const Args&) { return Value(self(o).Framed()); }))
          .member("SwitchMode", MessageFn([self](Object& o, const Args& a) {
                    // With an argument the member sets the mode, without one it only reads it;
                    // both return the mode now in force.
                    return Value(a.count() > 0 ? self(o).SwitchMode(a[0]) : self(o).SwitchMode());
                  }))
          .member("lSeparator", MessageFn([self](Object& o, const Args&) { return Value(self(o).IsSeparator()); }))
          .done();
  return info;
}

// --- kvPbIcon ---

kvPbIcon::kvPbIcon(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible)
    : kvStatic(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  kvTooltip::Init();
}

void kvPbIcon::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Fetched before the event is handled, so the later steps work with the parent as it was on
  // arrival.
  auto button = parent();
  if (!mouseSlotOnly(*this, code, mp1, mp2)) kvStatic::handleEvent(code, mp1, mp2);
  if (!button) return;
  // Posting lets the icon finish its own handling before the button's action runs and perhaps
  // destroys both. Motions are not passed on, as the hover step finds the button from the icon
  // itself.
  if (code == gui::ev::LbDown || code == gui::ev::LbUp || code == gui::ev::Paint)
    gui::PostAppEvent(code, mp1, mp2, button);
}

const platform::ClassInfo& kvPbIcon::staticClassInfo() {
  using platform::MessageFn;
  using platform::Object;
  static const platform::ClassInfo& info =
      platform::ClassDef("kvPbIcon", {&kvStatic::staticClassInfo(), &kvTooltip::staticClassInfo()})
          .method("HandleEvent", MessageFn([](Object& o, const Args& a) {
                    auto& icon = dynamic_cast<kvPbIcon&>(o);
                    icon.handleEvent(int(a[0].numOr()), a[1], a[2]);
                    return Value(icon.shared_from_this());
                  }))
          .done();
  return info;
}

// --- the hover frame ---

void kvTbHover::Step(int code, const platform::ObjectPtr& target) {
  // Leaving a button is a motion over something else: the window the mouse went to may not
  // report motions at all.
  const bool leftButton = code == gui::ev::Leave && target && target == last_.lock();
  // Other events, clicks and keys among them, leave the frame and the remembered button as they
  // are.
  if (code != gui::ev::Motion && !leftButton) return;
  std::shared_ptr<kvTbButton> current;
  if (code == gui::ev::Motion) {
    if (auto button = std::dynamic_pointer_cast<kvTbButton>(target)) {
      current = button;
    } else if (auto icon = std::dynamic_pointer_cast<kvPbIcon>(target)) {
      // The icon counts as its button, so moving between a button's margin and its icon keeps the
      // frame without flicker.
      current = std::dynamic_pointer_cast<kvTbButton>(icon->parent());
    }
  }
  auto last = last_.lock();
  // Moving from plain button A to plain button B removes A's frame here and raises B's below. The
  // mode test keeps a toggle's permanent frame, and a destroyed button locks to null and is
  // skipped.
  if (last && last != current && last->SwitchMode() == 0 && last->Framed()) {
    last->RemoveFrame();
    last_.reset();
  }
  if (!current) {
    last_.reset();
    return;
  }
  // A frame already present is left alone, including the sunken one a click has painted.
  if (current->SwitchMode() == 0 && !current->Framed()) current->PaintFrame();
  // Toggles are remembered too, but the mode tests above keep their frames untouched.
  last_ = current;
}

const platform::ClassInfo& KVTBBUTTON() { return kvTbButton::staticClassInfo(); }
const platform::ClassInfo& KVPBICON() { return kvPbIcon::staticClassInfo(); }

}  // namespace vexa2
