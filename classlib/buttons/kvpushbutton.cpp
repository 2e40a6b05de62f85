/*
 * Runs a push button through its life: it collects settings, creates the window, and turns mouse,
 * key and focus events into painting and one action block. A click is a chain: the press sets
 * lPressed and pauses the dialog's validation, the release posts an Activate event if it lies
 * inside the button, and that event runs the block through runActivation. Many settings may come
 * before creation; they wait in fields and Create applies them. Picture and caption have areas of
 * their own, so changes of visibility, pointer and tooltip are passed to these as well. A button
 * in item mode takes no part in the click and focus handling.
 */
#include "classlib/buttons/kvpushbutton.h"

#include <QtWidgets/QFrame>

#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/settings.h"
#include "classlib/buttons/kvpbinnerstatic.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/core/arrays.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

namespace {

// The presentation parameters a button is made with: a font when none is given, and the
// small item font in item mode, whatever was passed. The button works on a copy: callers
// share one array among a row of buttons, and the button's colour changes must not reach it.
Value buttonPresParam(const Value& given, bool item) {
  // Item mode does not look at the given parameters at all.
  if (item) return Value::array({Value::array({gui::pp::Bg, -53}), Value::array({gui::pp::Font, "7.Helvetica"})});
  Value pp = given.isArray() ? platform::ACLONE(given) : Value::array({Value::array({gui::pp::Bg, -53})});
  // Only a missing font is added: an array holding just a background gets "8.Helvetica" at its
  // end, one with a font keeps it.
  if (gui::findPresParam(pp, gui::pp::Font).isNil())
    pp.items().push_back(Value::array({gui::pp::Font, "8.Helvetica"}));
  return pp;
}

// The class rule: a button laid out 24 pixels high is 28 high (not in item mode).
gui::Size buttonSize(gui::Size s, bool item) {
  if (!item && s.h == 24) s.h = 28;
  return s;
}

bool strictlyInside(const Value& pos, gui::Size s) {
  // A position that is no pair counts as neither inside nor outside, so a malformed event neither
  // activates the button nor changes its look.
  if (!pos.isArray() || pos.items().size() < 2) return false;
  const double x = pos.items()[0].numOr(-1), y = pos.items()[1].numOr(-1);
  // The edges do not count. On a button 80 by 28, (79, 10) is inside and (80, 10) is not; a value
  // that is no number became -1 and fails as well.
  return x > 0 && x < s.w && y > 0 && y < s.h;
}

bool strictlyOutside(const Value& pos, gui::Size s) {
  if (!pos.isArray() || pos.items().size() < 2) return false;
  const double x = pos.items()[0].numOr(0), y = pos.items()[1].numOr(0);
  // The edges do not count here either, so on a button 80 wide x = 80 is neither inside nor
  // outside, and a pointer resting on the edge does not make the frame flicker.
  return x < 0 || x > s.w || y < 0 || y > s.h;
}

bool emptyPicture(const Value& v) {
  // NIL, 0 and an empty text all stand for no picture; SetIcon relies on the 0.
  return v.isNil() || (v.isNumber() && v.num() == 0) || (v.isText() && v.text().empty());
}

}  // namespace

// Validation of the dialog held off while the left button is down on the button: the
// state before the press comes back when the pause ends, on whatever path it ends.
struct kvPushButton::ValidationPause {
  // Weak, so that a pause still pending does not keep the dialog alive.
  std::weak_ptr<Object> holder;
  bool before = true;
  explicit ValidationPause(const ObjectPtr& h) : holder(h) {
    // SetValidation answers the state it replaces. An answer that is not a logical counts as true,
    // so validation is switched on again at the end.
    before = h->send("SetValidation", Args{false}).logicalOr(true);
  }
  ~ValidationPause() {
    // Puts back the state found, not simply true: a dialog that had validation off before the
    // press still has it off afterwards.
    if (auto h = holder.lock(); h && h->hasMethod("SetValidation")) h->send("SetValidation", Args{before});
  }
  // A copy would restore the state a second time, at a moment of its own.
  ValidationPause(const ValidationPause&) = delete;
  ValidationPause& operator=(const ValidationPause&) = delete;
};

kvPushButton::kvPushButton(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                           bool visible, bool item)
    : kvStatic(parent, owner, pos, buttonSize(size, item), buttonPresParam(presParam, item), visible) {
  // The parameters are built a second time, so that aPP and the array given to the base are
  // separate arrays.
  init(item, false, buttonPresParam(presParam, item));
}

kvPushButton::kvPushButton(TabRiderTag, gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                           Value presParam, bool visible)
    : kvStatic(parent, owner, pos, size, buttonPresParam(presParam, false), visible) {
  // A tab behaves as an item but keeps the caller's font and its height: buttonSize is not
  // applied, so 24 stays 24.
  init(true, true, buttonPresParam(presParam, false));
}

// Defined here, where ValidationPause is a complete type, since destroying pause_ has to delete
// one. A pause still open at that point ends and restores the validation.
kvPushButton::~kvPushButton() = default;

void kvPushButton::init(bool item, bool tabRider, Value pp) {
  lItem = item;
  lTabRider = tabRider;
  laktiv = false;
  kvEdit::Init();
  kvTooltip::Init();
  nTransColor = -6;
  if (!lItem) {
    type = 14;
    tabStop = true;
    lFocusFrame = ENABLEBUTTONFOCUSFRAME();
    // Both callbacks capture this without owning it, which holds because they live in the button's
    // own slots. A form may put its own block in their place; handleEvent therefore ends the pause
    // on release by itself too.
    on.lbDown = [this](const Args&) -> Value {
      suspendValidation();
      return {};
    };
    on.lbUp = [this](const Args&) -> Value {
      resumeValidation();
      return {};
    };
  } else {
    // An item is no tab stop and gets no validation callbacks.
    tabStop = false;
    lFocusFrame = false;
  }
  // The button's own copy: the static's parameters change with its colours and fonts later.
  aPP = std::move(pp);
  setColorBG(Face);
}

void kvPushButton::suspendValidation() {
  // A second press must not open a second pause. That one would find validation already off and
  // note false as the earlier state, and its end would leave the dialog without validation.
  if (pause_) return;
  const ObjectPtr holder = GetParent();
  // A parent that does not offer SetValidation is left alone, and no pause is opened.
  if (holder && holder->hasMethod("SetValidation")) pause_ = std::make_unique<ValidationPause>(holder);
}

// Does nothing when no pause is open, so each path that can end a press may call it without
// asking.
void kvPushButton::resumeValidation() { pause_.reset(); }

bool kvPushButton::hasPicture() const { return !emptyPicture(uBmp) || hIcon != 0; }

kvPushButton& kvPushButton::Create() {
  // A caption set on the window before creation goes through SetCaption, so it gets the same
  // shortcut and line break rules as one set later.
  if (cCaption.empty()) SetCaption(Value(caption()));
  if (exists()) return *this;
  // A derived tab of the tab control is known by its class once it is fully made.
  if (isDerivedFrom("kvTabRider")) lTabRider = lItem = true;
  // Created invisible; the last step shows it, once the picture and text positions are known.
  kvStatic::Create({}, {}, std::nullopt, std::nullopt, {}, false);
  if (!exists()) return *this;  // its parent has no window yet
  // The button paints its own face and frame: the window under it draws none, and it
  // takes the keyboard focus as a button does.
  if (auto* frame = qobject_cast<QFrame*>(widget())) frame->setFrameShape(QFrame::NoFrame);
  if (widget()) widget()->setFocusPolicy(lItem ? Qt::NoFocus : Qt::StrongFocus);
  // Platform paint requests are led into handleEvent, with inPaint_ set for as long as that runs.
  on.paint = [this](const Args& a) -> Value {
    inPaint_ = true;
    handleEvent(ev::Paint, a[0], a[1]);
    inPaint_ = false;
    return {};
  };
  // Repeated here because a derived tab may have become an item only a few lines above, after init
  // had set the flag for an ordinary button.
  if (lItem) lFocusFrame = false;
  // Keeps the picture the button was created with; SetBitmap later changes uBmp alone.
  hStdBitmap = uBmp;
  if (lPreSelect) setInputFocus();
  if (hasPicture()) CalcBmpPos();
  if (!cCaption.empty()) CalcTxtPos();
  const ObjectPtr holder = GetParent();
  // Keys given to SetActivateKey before creation are registered now, with the block the button
  // holds by this time.
  if (!aEvKey.empty() && isA(holder, "kvAccelerator"))
    for (int k : aEvKey) holder->send("AddEventKey", Args{k, bActivate});
  aEvKey.clear();
  // Left empty unless Enable or Disable was called before creation; the window exists now, so the
  // same call takes effect.
  if (lEnable) *lEnable ? Enable() : Disable();
  if (!lHidden) Show();
  return *this;
}

void kvPushButton::destroy() {
  // The pause ends first, so that a button destroyed while pressed does not leave the dialog's
  // validation off.
  resumeValidation();
  if (oBmpArea) oBmpArea->Destroy();
  if (oTxtArea) oTxtArea->Destroy();
  // The paint callback refers to this object and is removed before the base takes the window down.
  on.paint = Value();
  kvStatic::destroy();
}

kvPushButton& kvPushButton::Hide(bool keepState) {
  // A button hidden while pressed may not see the release, so the pause ends here.
  resumeValidation();
  kvStatic::Hide(keepState);
  // The areas get true whatever the button was given.
  if (oBmpArea) oBmpArea->Hide(true);
  if (oTxtArea) oTxtArea->Hide(true);
  return *this;
}

kvPushButton& kvPushButton::Show() {
  kvStatic::Show();
  if (oBmpArea) oBmpArea->Show();
  if (oTxtArea) oTxtArea->Show();
  // Painted in the released state, whatever it showed before it was hidden.
  PaintBtnFrame(false);
  PaintBitmap();
  PaintText();
  return *this;
}

kvPushButton& kvPushButton::Configure() {
  if (!exists()) return *this;
  CalcBmpPos();
  CalcTxtPos();
  return *this;
}

bool kvPushButton::Enable() {
  if (!exists()) {
    // Without a window the wish is only noted and Create carries it out; the answer is then true.
    lEnable = true;
    return true;
  }
  const bool ok = enable();
  if (oBmpArea) oBmpArea->enable();
  if (oTxtArea) oTxtArea->enable();
  YIELDEVENTLOOP();
  return ok;
}

bool kvPushButton::Disable() {
  if (!exists()) {
    lEnable = false;
    return true;
  }
  // Qt delivers no mouse events to a disabled widget, so a release would not end the pause.
  resumeValidation();
  const bool ok = disable();
  if (oBmpArea) {
    oBmpArea->disable();
    // The picture is painted again after its area has been disabled.
    PaintBitmap();
  }
  if (oTxtArea) oTxtArea->disable();
  YIELDEVENTLOOP();
  return ok;
}

kvPushButton& kvPushButton::SetPointer(const std::string& module, int id, int kind) {
  setPointer(module, id, kind);
  // The areas lie on top of the button and have pointers of their own, so each has to be told.
  if (oBmpArea) oBmpArea->setPointer(module, id, kind);
  if (oTxtArea) oTxtArea->setPointer(module, id, kind);
  return *this;
}

// --- events and keys ---

void kvPushButton::setSelectMode(bool on) {
  // Does nothing when no object is connected, when it is gone, or when it has no lSelectMode.
  if (auto c = oConnectParent.lock(); c && c->hasMember("lSelectMode")) c->send("lSelectMode", Args{on});
}

// The flag laktiv stays set while the block runs. handleEvent looks at it and drops a further
// Activate that arrives meanwhile, as it can when the block opens a dialog of its own; such a
// click is not made up for later.
void kvPushButton::runActivation() {
  // Running flag: reset however the block ends, so that an error in it does not leave the
  // button dead for the rest of the run.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(laktiv);
  const Value block = bActivate;  // the block may replace itself
  // The block gets NIL, NIL and the button.
  block.eval(Args{Value(), Value(), Value(shared_from_this())});
  setSelectMode(false);
}

// Works in stages: clicks and focus of an ordinary button, then icon and painting, then the filter
// for mouse events, and last the base. An Activate with a block returns early and does not reach
// the base.
void kvPushButton::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (!exists()) return;
  auto keep = shared_from_this();  // the action may close the dialog that holds the button
  if (code == ev::Keyboard) takeKeyboardBlock(*this, bXKeyboard);
  const bool connected = !oConnectParent.expired();
  if (ordinary()) {
    switch (code) {
      case ev::LbDown:
        // A connected button does not take the focus and paints no pressed frame; it puts the
        // connected object into select mode instead.
        if (connected) {
          setSelectMode(true);
          lPressed = true;
          captureMouse(true);
        } else {
          // A switch changes sides on the press, 1 to 2 or 2 to 1, wherever the release falls.
          // Other values mean no switch and stay.
          if (nSwitchMode == 2) nSwitchMode = 1;
          else if (nSwitchMode == 1) nSwitchMode = 2;
          setInputFocus();
          lPressed = true;
          PaintBtnFrame(true);
          PaintDottedFrame(true);
          // With the mouse captured, a release outside the button still arrives here and clears
          // lPressed.
          captureMouse(true);
        }
        break;
      case ev::LbUp:
        // A release without a press on this button is ignored, for instance when the press began
        // elsewhere.
        if (lPressed) {
          lOutOfSize = false;
          lPressed = false;
          PaintBtnFrame(false);
          PaintDottedFrame(true);
          captureMouse(false);
          // The action is posted, not run here: this release is handled to its end first,
          // including the restoring of validation, and only then can the block run. A release on
          // the edge or outside cancels the click.
          if (strictlyInside(mp1, currentSize())) gui::PostAppEvent(ev::Activate, Value(), Value(), keep);
          else if (connected) setSelectMode(false);
        }
        break;
      case ev::Motion:
        if (lPressed) {
          const gui::Size s = currentSize();
          // Painted only when the pointer crosses over, not on each move. On a button 80 by 28,
          // (85, 10) releases the frame, (80, 10) changes nothing and (40, 10) presses it again.
          if (strictlyOutside(mp1, s) && !lOutOfSize) {
            lOutOfSize = true;
            PaintBtnFrame(false);
          } else if (strictlyInside(mp1, s) && lOutOfSize) {
            lOutOfSize = false;
            PaintBtnFrame(true);
          }
        }
        break;
      case ev::Activate:
        // A block a form put into the platform's activation slot is the button's block.
        if (!bActivate.isBlock() && on.activate) {
          bActivate = on.activate.block;
          on.activate = Value();
        }
        if (bActivate.isBlock()) {
          // The event counts as handled even when a running block causes it to be dropped. Without
          // a block it goes on to the base.
          if (!laktiv) runActivation();
          return;
        }
        break;
      case ev::SetInputFocus:
        if (connected) {
          setSelectMode(true);
        } else if (const ObjectPtr holder = GetParent()) {
          // Each method is asked for first, because a parent need not be a group. A kvGroup offers
          // both and makes the button its current item.
          if (holder->hasMethod("SetLastFocusCtrl")) holder->send("SetLastFocusCtrl", Args{Value(keep)});
          PaintDottedFrame(true);
          if (holder->hasMethod("SetCurrent")) holder->send("SetCurrent", Args{Value(keep)});
        } else {
          PaintDottedFrame(true);
        }
        break;
      case ev::KillInputFocus:
        // Losing the focus during a press ends the pause too, in case the release does not arrive.
        resumeValidation();
        if (connected) setSelectMode(false);
        else PaintDottedFrame(false);
        break;
      default:
        break;
    }
  }
  if (code == EvShowIcon) {
    // Without a picture area there is nothing to show the icon in.
    if (oBmpArea) {
      oBmpArea->type = 3;
      // The icon number travels as the area's caption: icon 12 becomes the text "12".
      oBmpArea->setCaption(std::to_string(hIcon));
      oBmpArea->configure();
    }
  } else if (code == ev::Paint) {
    const ObjectPtr holder = GetParent();
    PaintBtnFrame(Value(), true);
    // The icon is posted, so it is set after this paint has finished; a bitmap is painted
    // directly.
    if (hIcon > 0) gui::PostAppEvent(EvShowIcon, Value(), Value(), keep);
    else PaintBitmap();
    PaintText();
    // A focused, enabled ordinary button marks itself with the dotted frame. Otherwise the parent
    // is asked to paint its focus frame in the colour from the third entry of aFocusFrame, hence
    // the size test.
    if (hasInputFocus() && ordinary() && isEnabled()) {
      PaintDottedFrame(true);
    } else if (holder && holder->hasMethod("PaintFocusFrame") && lFocusFrame && aFocusFrame.size() >= 3) {
      holder->send("PaintFocusFrame", Args{Value(keep), Value(aFocusFrame[2])});
    }
    // Stays true from the first paint on.
    lBuild = true;
  }
  // Mouse events of the button end in its callbacks (the press suspends the dialog's
  // validation, the release resumes it): replayed to its window, Qt would hand them on to
  // the dialog as new input.
  const bool mouse = mouseSlotOnly(*this, code, mp1, mp2);
  if (code == ev::LbUp) resumeValidation();  // also when a form replaced the callback
  if (mouse) return;
  kvStatic::handleEvent(code, mp1, mp2);
}

kvPushButton& kvPushButton::Keyboard(int k) {
  // Key blocks may close the dialog, so the button holds on to itself until the method ends.
  auto keep = shared_from_this();
  // A key taken there goes no further: neither Enter nor the user's block sees it.
  if (offerInternalKeyboard(k, keep)) return *this;
  if (ordinary() && k == gui::key::Enter) {
    // Enter takes the same way as a click, so the laktiv check holds for it too. In item mode
    // Enter is handled like other keys.
    gui::PostAppEvent(ev::Activate, Value(), Value(), keep);
    return *this;
  }
  kvStatic::keyboard(k);
  // The user's block comes after the base and gets the key, NIL and the button.
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), Value(keep)});
  return *this;
}

kvPushButton* kvPushButton::SetFocus() {
  // The null answer tells the caller that there is no window yet; the class table turns it into
  // NIL.
  if (!exists()) return nullptr;
  setInputFocus();
  return this;
}

kvPushButton& kvPushButton::Repaint() {
  // Paints the same parts in the same order as a Paint event, but leaves the focus frames alone.
  PaintBtnFrame(Value(), true);
  if (hIcon > 0) gui::PostAppEvent(EvShowIcon, Value(), Value(), shared_from_this());
  else PaintBitmap();
  PaintText();
  return *this;
}

kvPushButton& kvPushButton::SetActivateKey(int k, const Value& block) {
  if (block.isBlock()) bActivate = block;
  // Kept in addition to the registration below, because Create registers the key again and then
  // uses a block that was assigned in between.
  if (!exists()) aEvKey.push_back(k);
  if (const ObjectPtr holder = GetParent(); isA(holder, "kvAccelerator"))
    holder->send("AddEventKey", Args{k, bActivate});
  return *this;
}

// --- caption, font, colour, picture ---

kvPushButton& kvPushButton::SetCaption(const Value& captionArg, const Value& repaintArg) {
  // NIL or another type changes nothing.
  if (!captionArg.isText()) return *this;
  const bool repaint = repaintArg.logicalOr(true);
  std::string text = captionArg.text();
  // With automatic shortcuts "E~xit" becomes "E&xit" and "Save" becomes "&Save"; an empty caption
  // stays empty. Without them "~" stays an ordinary character.
  if (lAutoShortcut && !text.empty()) {
    for (char& c : text)
      if (c == '~') c = '&';
    if (text.find('&') == std::string::npos) text = "&" + text;
  }
  const bool marked = text.find('&') != std::string::npos;
  cCaption = text;
  cXCaption = text;
  // A semicolon starts a new line in the painted text: "Open;file" takes two lines, while cCaption
  // keeps the semicolon.
  for (char& c : cXCaption)
    if (c == ';') c = '\r';
  const ObjectPtr holder = GetParent();
  // Before creation there is no shortcut to exchange, so the parent is told only once the window
  // exists.
  if (isA(holder, "kvAccelerator") && exists())
    holder->send("ChangeShortcut", Args{Value(shared_from_this()), Value(cCaption), Value(marked)});
  // Repainting is the default here, whereas SetBitmap and SetIcon do it only when asked.
  if (exists() && repaint) Configure();
  return *this;
}

std::string kvPushButton::SetFontCompoundName(const Value& font) {
  const std::string before = fontCompoundName();
  // Called without a text this only reads the current font.
  if (!font.isText()) return before;
  cFont = font.text();
  // The height belongs to the old font and is reset together with it.
  nFontHeight = 0;
  setFontCompoundName(cFont);
  if (oTxtArea) oTxtArea->setFontCompoundName(cFont);
  return before;
}

Value kvPushButton::SetTextColor(const Value& colour) {
  const Value before = Value(double(nTextColor));
  if (!colour.isNumber()) return before;
  nTextColor = long(colour.num());
  // Before creation the colour is only stored in nTextColor.
  if (oTxtArea && exists()) oTxtArea->setColorFG(nTextColor);
  return before;
}

kvPushButton& kvPushButton::SetBitmap(const Value& bmp, const Value& configureArg) {
  if (!bmp.isNumber() && !bmp.isText()) return *this;
  uBmp = bmp;
  // Picture and icon exclude each other: setting one clears the other, here and in SetIcon.
  // Otherwise a positive hIcon would win in the painting code.
  hIcon = 0;
  if (exists() && configureArg.logicalOr(false)) Configure();
  return *this;
}

Value kvPushButton::SetIcon(const Value& icon, const Value& configureArg) {
  const Value before = Value(double(hIcon));
  if (!icon.isNumber()) return before;
  hIcon = long(icon.num());
  // 0 counts as no picture, so SetIcon with 0 leaves the button without either.
  uBmp = 0;
  if (exists() && configureArg.logicalOr(false)) Configure();
  return before;
}

kvPushButton& kvPushButton::switchTo(int mode) {
  const gui::Size s = currentSize();
  nSwitchMode = mode;
  // Asks for a full repaint through the queue; before creation only the mode is kept.
  if (exists()) gui::PostAppEvent(ev::Paint, Value::array({0, 0, s.w, s.h}), Value(), shared_from_this());
  return *this;
}

// --- properties ---

Value kvPushButton::Bitmap(const Value& v) {
  const Value before = uBmp;
  // As a property the picture can be set only before creation and merely read afterwards;
  // SetBitmap changes it later. Icon follows the same rule.
  if (!exists() && (v.isNumber() || v.isText())) {
    uBmp = v;
    hIcon = 0;
  }
  return before;
}

Value kvPushButton::Icon(const Value& v) {
  const Value before = Value(double(hIcon));
  if (!exists() && v.isNumber()) {
    hIcon = long(v.num());
    uBmp = 0;
  }
  return before;
}

bool kvPushButton::SetDefault(const Value& v) {
  const bool before = lDefault;
  // Ignored once the window exists.
  if (!exists() && v.isLogical()) lDefault = v.logical();
  return before;
}

bool kvPushButton::PreSelect(const Value& v) {
  const bool before = lPreSelect;
  // Accepted at any time, but Create is what acts on it, so a later change does not move the
  // focus.
  if (v.isLogical()) lPreSelect = v.logical();
  return before;
}

bool kvPushButton::BitmapAutosize(const Value& v) {
  const bool before = lBmpAutoSize;
  if (v.isLogical()) lBmpAutoSize = v.logical();
  return before;
}

Value kvPushButton::BitmapSize(const Value& v) {
  // The answer is a new array, so a caller that changes it does not change the button.
  const Value before = Value::array({aBmpSizeSet.w, aBmpSizeSet.h});
  // Both entries must be numbers; {32, NIL} leaves the earlier size as it was.
  if (v.isArray() && v.items().size() >= 2 && v.items()[0].isNumber() && v.items()[1].isNumber())
    aBmpSizeSet = {v.items()[0].num(), v.items()[1].num()};
  return before;
}

Value kvPushButton::TransparentClr(const Value& v) {
  const Value before = Value(double(nTransColor));
  if (v.isNumber()) nTransColor = long(v.num());
  return before;
}

std::string kvPushButton::Tooltip(const Value& text) {
  const std::string before = kvTooltip::Tooltip(text);
  // The areas cover parts of the button and show tooltips of their own. A call that only reads the
  // text leaves them alone.
  if (text.isText()) {
    if (oBmpArea) oBmpArea->Tooltip(text);
    if (oTxtArea) oTxtArea->Tooltip(text);
  }
  return before;
}

Value kvPushButton::ConnectParent(const Value& v) {
  const Value before = objectValue(oConnectParent.lock());
  // Held weakly, so the connection does not keep the other object alive. NIL only reads; it does
  // not undo a connection.
  if (v.isObject() && v.object()) oConnectParent = v.object();
  return before;
}

Value kvPushButton::Activate(const Value& v) {
  const Value before = bActivate;
  // Only a block replaces the action, so NIL reads it without removing it.
  if (v.isBlock()) bActivate = v;
  return before;
}

Value kvPushButton::XKeyboard(const Value& block, bool clear) { return assignBlockSlot(bXKeyboard, block, clear); }

// --- the class table ---

const platform::ClassInfo& kvPushButton::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvPushButton& { return dynamic_cast<kvPushButton&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvPushButton&>(o).shared_from_this()); };
  const auto chain = chainMethod<kvPushButton>;
  // Built once and kept, with the handlers holding copies of the helpers above. XKeyboard counts
  // its arguments, because one NIL argument empties the slot while a call without arguments only
  // reads it.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvPushButton", {&kvStatic::staticClassInfo(), &kvEdit::staticClassInfo(),
                                          &kvTooltip::staticClassInfo()})
          .method("Create", chain([](kvPushButton& b, const Args&) { b.Create(); }))
          .method("Destroy", chain([](kvPushButton& b, const Args&) { b.Destroy(); }))
          .method("Disable", MessageFn([=](Object& o, const Args&) { return Value(self(o).Disable()); }))
          .method("Enable", MessageFn([=](Object& o, const Args&) { return Value(self(o).Enable()); }))
          .method("HandleEvent", MessageFn([=](Object& o, const Args& a) {
                    // A button without a window answers NIL instead of itself.
                    if (self(o).Status() != 1) return Value();
                    self(o).handleEvent(int(a[0].numOr(0)), a[1], a[2]);
                    return me(o);
                  }))
          .method("SetFocus", MessageFn([=](Object& o, const Args&) {
                    return self(o).SetFocus() ? me(o) : Value();
                  }))
          .method("Show", chain([](kvPushButton& b, const Args&) { b.Show(); }))
          .method("Refresh", chain([](kvPushButton& b, const Args&) { b.Refresh(); }))
          .method("Hide", chain([](kvPushButton& b, const Args& a) { b.Hide(a[0].logicalOr(false)); }))
          .method("Keyboard", chain([](kvPushButton& b, const Args& a) { b.Keyboard(int(a[0].numOr(0))); }))
          .method("PaintDottedFrame", chain([](kvPushButton& b, const Args& a) {
                    // Without a logical argument nothing is painted, so a missing one is not taken
                    // for false.
                    if (a[0].isLogical()) b.PaintDottedFrame(a[0].logical());
                  }))
          .method("SetFontCompoundName",
                  MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetFontCompoundName(a[0])); }))
          .method("Configure", chain([](kvPushButton& b, const Args&) { b.Configure(); }))
          .method("SetActivateKey",
                  chain([](kvPushButton& b, const Args& a) { b.SetActivateKey(int(a[0].numOr(0)), a[1]); }))
          .method("SetPointer", chain([](kvPushButton& b, const Args& a) {
                    b.SetPointer(a[0].textOr(), int(a[1].numOr(0)), int(a[2].numOr(0)));
                  }))
          .method("PaintBitmap", chain([](kvPushButton& b, const Args&) { b.PaintBitmap(); }))
          .method("PaintText", chain([](kvPushButton& b, const Args&) { b.PaintText(); }))
          .method("SwitchOn", chain([](kvPushButton& b, const Args&) { b.SwitchOn(); }))
          .method("SwitchOff", chain([](kvPushButton& b, const Args&) { b.SwitchOff(); }))
          .method("SetCaption", chain([](kvPushButton& b, const Args& a) { b.SetCaption(a[0], a[1]); }))
          .method("SetTextColor", MessageFn([=](Object& o, const Args& a) { return self(o).SetTextColor(a[0]); }))
          .method("SetBitmap", chain([](kvPushButton& b, const Args& a) { b.SetBitmap(a[0], a[1]); }))
          .method("GetBitmap", MessageFn([=](Object& o, const Args&) { return self(o).GetBitmap(); }))
          .method("GetCaption", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetCaption()); }))
          .method("Repaint", chain([](kvPushButton& b, const Args&) { b.Repaint(); }))
          .method("SetIcon", MessageFn([=](Object& o, const Args& a) { return self(o).SetIcon(a[0], a[1]); }))
          .member("Activate", MessageFn([=](Object& o, const Args& a) { return self(o).Activate(a[0]); }))
          .member("Bitmap", MessageFn([=](Object& o, const Args& a) { return self(o).Bitmap(a[0]); }))
          .member("BitmapSize", MessageFn([=](Object& o, const Args& a) { return self(o).BitmapSize(a[0]); }))
          .method("SetDefault", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetDefault(a[0])); }))
          .member("Icon", MessageFn([=](Object& o, const Args& a) { return self(o).Icon(a[0]); }))
          .member("PreSelect", MessageFn([=](Object& o, const Args& a) { return Value(self(o).PreSelect(a[0])); }))
          .member("SwitchMode", MessageFn([=](Object& o, const Args&) { return Value(self(o).SwitchMode()); }))
          .member("TextColor", MessageFn([=](Object& o, const Args& a) { return self(o).SetTextColor(a[0]); }))
          .member("Tooltip", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Tooltip(a[0])); }))
          .member("BitmapAutosize",
                  MessageFn([=](Object& o, const Args& a) { return Value(self(o).BitmapAutosize(a[0])); }))
          .member("ConnectParent", MessageFn([=](Object& o, const Args& a) { return self(o).ConnectParent(a[0]); }))
          .member("XKeyboard",
                  MessageFn([=](Object& o, const Args& a) { return self(o).XKeyboard(a[0], a.count() == 1); }))
          .member("TransparentClr",
                  MessageFn([=](Object& o, const Args& a) { return self(o).TransparentClr(a[0]); }))
          .member("TextArea", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).TextArea()); }))
          .member("BitmapArea",
                  MessageFn([=](Object& o, const Args&) { return objectValue(self(o).BitmapArea()); }))
          .member("HasDottedFrame", MessageFn([=](Object& o, const Args&) { return Value(self(o).HasDottedFrame()); }))
          .method("PaintBtnFrame", chain([](kvPushButton& b, const Args& a) { b.PaintBtnFrame(a[0], a[1]); }))
          .method("CalcBmpPos", chain([](kvPushButton& b, const Args&) { b.CalcBmpPos(); }))
          .method("CalcTxtPos", chain([](kvPushButton& b, const Args&) { b.CalcTxtPos(); }))
          .done();
  return info;
}

const platform::ClassInfo& KVPUSHBUTTON() { return kvPushButton::staticClassInfo(); }

}  // namespace vexa2
