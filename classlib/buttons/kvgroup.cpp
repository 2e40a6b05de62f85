/*
 * Runs a set of controls as one tab stop. The parallel tables aItem and aHotkey hold the controls
 * and their Alt keys, and nCurrent is the 1-based position of the item being worked on. AddItem
 * fills the tables; Keyboard then looks up a hotkey or walks the table and moves the focus through
 * SetFocusTo, and handleEvent hands the focus to the current item when the group itself receives
 * it. Calls for data, validation, enabling and visibility are passed on to the items, mostly by
 * message name because an item need not answer them.
 */
#include "classlib/buttons/kvgroup.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/dialog/kvedit.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

bool isBrowse(const ObjectPtr& o) { return isA(o, "VygBrowse") || isA(o, "kvXBrowse"); }

// An item whose Alt key comes from its own caption.
bool isCaptioned(const ObjectPtr& o) {
  // Statics count here although isLabel keeps them out of the table, because addOne has to read a
  // label's key before it drops the label.
  return (isA(o, "VygStatic") || isA(o, "VygSetting") || isA(o, "VygPushButton") || isA(o, "kvPushButton")) &&
         !isBrowse(o);
}

// A label: never an item; its Alt key waits for the next item.
bool isLabel(const ObjectPtr& o) { return isA(o, "VygStatic") && !isA(o, "kvPushButton") && !isBrowse(o); }

// An object that is neither a window nor answers IsEnabled counts as disabled, so the walks and
// the hotkey search pass over it.
bool enabled(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->isEnabled();
  return o && o->hasMethod("IsEnabled") && o->send("IsEnabled").logicalOr(false);
}

bool visible(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->isVisible();
  return o && o->hasMethod("IsVisible") && o->send("IsVisible").logicalOr(false);
}

// A method or property of the object by name; NIL when it answers to none.
Value sendIf(const ObjectPtr& o, std::string_view name, const Args& args = {}) {
  return o && answers(*o, name) ? o->send(name, args) : Value();
}

// An object that is no window is ignored without notice: SetFocusTo still makes it the current
// item, but no focus moves.
void focusOn(const ObjectPtr& o) {
  if (auto w = asWindow(o)) w->setInputFocus();
}

// Three closed ranges of 26, 10 and 12 codes. Keyboard consults the hotkey table for these codes
// alone; 327771, for example, lies between ranges and goes on to the later branches.
bool inHotkeyRange(int k) {
  return (k >= 327745 && k <= 327770) || (k >= 327728 && k <= 327737) || (k >= 327792 && k <= 327803);
}

bool dialogSays(const ObjectPtr& dlg, std::string_view name) { return sendIf(dlg, name).logicalOr(false); }

}  // namespace

kvGroup::kvGroup(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                 bool visible)
    : kvStatic(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  kvTooltip::Init();
  aHotkey.clear();
  aItem.clear();
  // Position 1 is set before there is any item, so code that reads the current item has to ask
  // validPos first.
  nCurrent = 1;
  tabStop = true;
  lBuild = false;
  // Zero means that no label's key is waiting. It lies outside the ranges Keyboard searches, so an
  // item stored with it is not reached by a hotkey.
  nLastHotkey = Value(0);
  lCenter = false;
  lAutoShortcut = SETAUTOACCELERATOR();
  lTabHandle = true;
  lForcePos = false;
  lHidden = false;
  Selected = Value();
  lJump = false;
}

kvGroup& kvGroup::Create(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                         std::optional<gui::Size> size, Value presParam, std::optional<bool> visible) {
  // A group that is already created is left alone, so a repeated call is harmless to its state.
  if (Status() == 1) return *this;
  // Items that joined before the frame exists: the last of them closes the platform group.
  if (!aItem.empty() && aItem.back()->Status() == 0)
    if (auto last = asWindow(aItem.back())) last->group = 3;
  type = 2;
  kvStatic::Create(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible);
  dataLink = Value();  // the group's data is its items' data
  // A Center call made before creation could only leave this flag, as there was no window to
  // measure; it is carried out now.
  if (lCenter) Center();
  return *this;
}

// ---- items, data and validation ----------------------------------------------------

int kvGroup::positionOf(const ObjectPtr& item) const {
  // Compares by identity, not by content. The answer is 1-based so that 0 can mean "not in the
  // table", which callers test directly.
  for (std::size_t i = 0; i < aItem.size(); ++i)
    if (aItem[i] == item) return int(i) + 1;
  return 0;
}

void kvGroup::addOne(const ObjectPtr& item) {
  // The order of adding matters: a label "&Name" followed by an entry field leaves its Alt key in
  // nLastHotkey, and the field takes it. A captioned item replaces a waiting key with its own,
  // even with NIL when its caption yields none.
  if (isCaptioned(item)) nLastHotkey = GetShortCut(Value(item));
  if (isLabel(item)) return;
  if (auto w = asWindow(item)) {
    w->group = 4;
    // The group is the tab stop, so its items are taken out of tabbing; the keys handled in
    // Keyboard move between them instead.
    w->tabStop = false;
  } else {
    if (item->hasMember("group")) item->send("group", {Value(4)});
    if (item->hasMember("TabStop")) item->send("TabStop", {Value(false)});
  }
  // Both tables must grow together, since position p means aHotkey[p-1] and aItem[p-1]. The
  // waiting key is then cleared so that the next item without a caption does not inherit it.
  aHotkey.push_back(nLastHotkey);
  aItem.push_back(item);
  nLastHotkey = Value(0);
}

kvGroup& kvGroup::AddItem(const Value& x) {
  if (x.isArray()) {
    // An array replaces the whole table, while a single object is appended. nCurrent keeps its
    // value and may then lie past the end of a shorter table, a case the walking methods allow
    // for.
    aItem.clear();
    aHotkey.clear();
    for (const auto& v : x.items())
      if (v.isObject() && v.object()) addOne(v.object());
  } else if (x.isObject() && x.object()) {
    const ObjectPtr item = x.object();
    if (const int p = positionOf(item)) {
      // Offered again: its caption may have changed.
      if (isCaptioned(item)) aHotkey[std::size_t(p) - 1] = GetShortCut(x);
    } else {
      addOne(item);
    }
  }
  return *this;
}

// A missing or invalid position falls back to the current item; the null object comes back only
// when that position is invalid too.
ObjectPtr kvGroup::GetItem(const Value& n) const {
  if (n.isNumber() && validPos(n.num())) return at(n.num());
  return GetCurrentItem();
}

ObjectPtr kvGroup::GetCurrentItem() const { return validPos(nCurrent) ? at(nCurrent) : platform::NULLOBJECT(); }

// Moves the position without moving the focus, unlike SetFocusTo. An object that is not in the
// table changes nothing.
kvGroup& kvGroup::SetCurrent(const Value& item) {
  if (const int p = positionOf(objectOf(item))) nCurrent = p;
  return *this;
}

Value kvGroup::SelectItem(const Value& item) {
  SetFocusTo(item);
  return Value(shared_from_this());
}

Value kvGroup::SetData(const Value& n, const Value& v) {
  const Value self(shared_from_this());
  auto serve = [&](const ObjectPtr& item, const Value& value) -> Value {
    if (isA(item, "VygTreeView")) return self;
    // A browse has no single value to load, so it is told to redraw its rows; tree views are left
    // untouched.
    if (isBrowse(item)) {
      sendIf(item, "RefreshAll");
      return self;
    }
    if (!item->hasMethod("SetData")) return self;
    return value.isNil() ? item->send("SetData") : item->send("SetData", {value});
  };
  // With a valid position the item's own answer comes back. Otherwise v is dropped: every item is
  // asked to reload without an argument, and the group is the answer.
  if (n.isNumber() && validPos(n.num())) return serve(at(n.num()), v);
  // The loop runs over a copy because an item's handler may add items or replace the table, which
  // would invalidate iterators into aItem. The other loops that send messages to all items do the
  // same.
  for (const auto& item : std::vector<ObjectPtr>(aItem)) serve(item, Value());
  return self;
}

Value kvGroup::GetData(const Value& n) {
  const Value self(shared_from_this());
  auto skipped = [](const ObjectPtr& item) { return isBrowse(item) || isA(item, "VygTreeView"); };
  if (n.isNumber() && validPos(n.num())) {
    const ObjectPtr& item = at(n.num());
    if (skipped(item) || !item->hasMethod("GetData")) return self;
    return item->send("GetData");
  }
  // Stricter than SetData: only NIL walks all items. A number outside the table reads nothing and
  // just answers the group.
  if (n.isNil())
    for (const auto& item : std::vector<ObjectPtr>(aItem))
      if (!skipped(item) && item->hasMethod("GetData")) item->send("GetData");
  return self;
}

bool kvGroup::Changed() const {
  for (const auto& item : aItem)
    if (sendIf(item, "Changed").logicalOr(false)) return true;
  return false;
}

bool kvGroup::Validate(const Value& a) {
  // A group the user cannot reach must not block the form, so a disabled or hidden one passes; the
  // same goes for single items below.
  if (!isEnabled() || !isVisible()) return true;
  if (validationOff(GetParent())) return true;
  bool result = true;
  const std::vector<ObjectPtr> items(aItem);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ObjectPtr& item = items[i];
    if (!item->hasMethod("Validate") || !enabled(item) || !visible(item)) continue;
    // An answer that is not a logical value counts as a failure.
    result = item->send("Validate", {a}).logicalOr(false);
    if (!result) {
      // The first failing item becomes current, so the group's next focus event lands on it. The
      // index is 0-based and the position 1-based: i = 2 gives 3. Items after it are not
      // validated.
      nCurrent = double(i + 1);
      break;
    }
  }
  return result;
}

bool kvGroup::EnableJump(const Value& on) {
  const bool before = lJump;
  if (on.isLogical()) lJump = on.logical();
  return before;
}

// ---- enabling, focus and painting --------------------------------------------------

Value kvGroup::SetFocus() {
  if (Status() != 1) return Value();
  setInputFocus();
  return Value(shared_from_this());
}

kvGroup& kvGroup::SetFocusTo(const Value& x) {
  int pos = 0;
  if (x.isNumber()) pos = validPos(x.num()) ? int(x.num()) : 0;
  else if (x.isObject()) pos = positionOf(x.object());
  // An unknown object or invalid position leaves both the current item and the focus as they were.
  if (pos == 0) return *this;
  lForcePos = true;
  // Set before the focus moves, so that focus handling which reads nCurrent already sees the new
  // position.
  nCurrent = pos;
  focusOn(at(pos));
  return *this;
}

kvGroup& kvGroup::SetLastFocusCtrl(const Value& item) {
  SetCurrent(item);
  // The form records the group, not the item.
  sendIf(form(), "SetLastFocusCtrl", {Value(shared_from_this())});
  return *this;
}

kvGroup& kvGroup::Enable(const Value& x) {
  if (x.isObject()) {
    sendIf(x.object(), "Enable");
  } else if (x.isNumber()) {
    if (validPos(x.num())) sendIf(at(x.num()), "Enable");
  } else if (x.isNil()) {
    for (const auto& item : std::vector<ObjectPtr>(aItem)) sendIf(item, "Enable");
    // Only the call without an argument enables the group's own window as well. Disable without an
    // argument works on the items and leaves the frame enabled.
    enable();
  }
  return *this;
}

bool kvGroup::AnyItemEnabled() const {
  for (const auto& item : aItem)
    if (enabled(item)) return true;
  return false;
}

kvGroup& kvGroup::Disable(const Value& x) {
  int pos = 0;
  if (x.isObject()) {
    sendIf(x.object(), "Disable");
    pos = positionOf(x.object());
    // An object from outside the group is disabled all the same, but the group's focus is not its
    // concern.
    if (pos == 0) return *this;
  } else if (x.isNumber() && validPos(x.num())) {
    pos = int(x.num());
    sendIf(at(pos), "Disable");
  } else if (x.isNil()) {
    for (const auto& item : std::vector<ObjectPtr>(aItem)) sendIf(item, "Disable");
  }
  // An empty group also counts as having nothing enabled, so the focus leaves it too.
  if (!AnyItemEnabled()) {
    // Nothing left to work on here: the focus goes on to the form's next tab stop.
    const ObjectPtr dlg = form();
    if (dlg && dlg->hasMethod("GetNextTabstop"))
      if (const ObjectPtr next = objectOf(dlg->send("GetNextTabstop", {Value(shared_from_this())})))
        KVSETFOCUS(next);
  } else if (lBuild && pos != 0 && pos == int(nCurrent) && validPos(nCurrent)) {
    const int n = int(aItem.size());
    for (int step = 0; step < n; ++step) {
      // Starts at the current position and wraps round: with four items and nCurrent 3 the order
      // is 3, 4, 1, 2. The item just disabled normally fails the test at step 0, so the next
      // enabled one gets the focus.
      const int p = (int(nCurrent) - 1 + step) % n + 1;
      if (enabled(at(p))) {
        nCurrent = p;
        KVSETFOCUS(at(p));
        break;
      }
    }
  }
  return *this;
}

std::array<double, 4> kvGroup::focusFrameRect(const ObjectPtr& item) { return focusRingRect(item); }

kvGroup& kvGroup::PaintFocusFrame(const Value& item, const Value& colour) {
  if (!asWindow(objectOf(item))) return *this;
  // A presentation space that was locked must be given back by the unlockPS below; without one
  // nothing is drawn.
  auto ps = lockPS();
  if (!ps) return *this;
  drawFocusRing(ps, long(colour.numOr(0)), focusRingRect(item.object()));
  unlockPS(ps);
  return *this;
}

// ---- keyboard, hotkeys and navigation ----------------------------------------------

Value kvGroup::GetShortCut(const Value& x) {
  std::string caption;
  ObjectPtr control;
  if (x.isText()) {
    caption = x.text();
  } else if (x.isObject() && x.object()) {
    control = x.object();
    if (!control->hasMember("Caption")) return Value();
    const Value c = control->send("Caption");
    // A caption that is not text gives no hotkey.
    if (!c.isText()) return Value();
    caption = c.text();
  } else {
    return Value();
  }
  if (caption.empty()) return Value();
  if (caption.find('&') != std::string::npos || caption.find('~') != std::string::npos)
    return Value(GETALTHOTKEY(Value(caption)));
  // Without a marker, a key is made up only for a control, as plain text has no caption to change.
  // "open" becomes "&open" with the code for Alt and "O" (65 + 14 = 79 added to the flags).
  // Offered again, the caption carries its marker and takes the branch above. Two captions with
  // the same first letter share a code, which SeekHotkey handles by moving on from the current
  // item.
  if (control && lAutoShortcut) {
    const int code = key::Virtual + key::AltFlag + platform::ASC(platform::UPPER(platform::LEFT(caption, 1)));
    sendIf(control, "SetCaption", {Value("&" + caption)});
    return Value(code);
  }
  return Value();
}

int kvGroup::SeekHotkey(int k) const {
  const int n = int(aItem.size());
  const int current = int(nCurrent);
  auto matches = [&](int p) {
    const Value& h = aHotkey[std::size_t(p) - 1];
    return h.isNumber() && int(h.num()) == k && enabled(at(p));
  };
  // Looks after the current item first and then before it: with five items and nCurrent 2 the
  // order is 3, 4, 5, 1. Items sharing a key therefore take turns. The current item itself is not
  // tried, so a key that only it holds answers 0 and is not consumed.
  const int start = current < n ? current + 1 : 1;
  if (start > 1)
    for (int p = start; p <= n; ++p)
      if (matches(p)) return p;
  for (int p = 1; p < current && p <= n; ++p)
    if (matches(p)) return p;
  return 0;
}

// Arrow and page keys come through here, so a radio button they reach also gets SelectItem; the
// hotkey branch of Keyboard calls SetFocusTo directly to avoid that.
void kvGroup::stepTo(const ObjectPtr& item, bool selectRadio) {
  if (selectRadio && isA(item, "VygRadioButton")) SelectItem(Value(item));
  SetFocusTo(Value(item));
}

kvGroup& kvGroup::Keyboard(int k) {
  const ObjectPtr dlg = form();
  bool consumed = false;
  if (inHotkeyRange(k)) {
    if (const int p = SeekHotkey(k)) {
      // A radio button reached by its hotkey is focused, not selected.
      nCurrent = p;
      SetFocusTo(Value(at(p)));
      consumed = true;
    }
  } else if (k == key::Up) {
    stepTo(GetPrevItem(), true);
    consumed = true;
  } else if (k == key::Down) {
    stepTo(GetNextItem(), true);
    consumed = true;
  } else if (k == 3 || k == 24 || k == 22) {
    // This branch and the page keys leave consumed false, so after acting the key still reaches
    // the static's keyboard handling and the key block.
    if (validPos(nCurrent)) sendIf(at(nCurrent), k == 3 ? "CopyMarked" : k == 24 ? "CutMarked" : "PasteMarked");
  } else if ((k == key::PgDn || k == key::PgUp) && dialogSays(dlg, "EnableKelparKeys")) {
    stepTo(k == key::PgDn ? GetLastItem() : GetFirstItem(), true);
  } else if (k == key::Enter) {
    // A default button takes precedence over moving on. Enter is consumed in any case, even when
    // there is no button and the text-mode keys are off.
    const Value button = sendIf(dlg, "DefaultButton");
    if (button.isObject() && button.object()) gui::PostAppEvent(ev::Activate, {}, {}, button.object());
    // With the text-mode keys Enter confirms the item and moves on to the control after the
    // group, as from an entry field; a radio button's choice stays what the user made it.
    else if (dialogSays(dlg, "EnableKelparKeys")) gui::PostAppEvent(ev::Keyboard, Value(key::Tab), {}, dlg);
    consumed = true;
  } else if (k == key::Tab) {
    const ObjectPtr current = GetCurrentItem();
    // While one of these controls is current, Tab goes to the next item of the group. For other
    // items it is not consumed here and goes on to the handling below.
    if (isA(current, "VygBrowse") || isA(current, "VygMLE") || isA(current, "VygComboBox") ||
        isA(current, "VygListBox") || isA(current, "VygSpinButton") || isA(current, "kvXBrowse")) {
      const ObjectPtr next = GetNextItem();
      SelectItem(Value(next));
      SetFocusTo(Value(next));
      consumed = true;
    }
  }
  if (consumed) return *this;
  VygStatic::keyboard(k);
  // The block sees only keys the group did not consume, and runs after the static's handling; its
  // answer is not used.
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), Value(shared_from_this())});
  return *this;
}

ObjectPtr kvGroup::GetNextItem() {
  const int n = int(aItem.size());
  if (n == 0) return platform::NULLOBJECT();
  // With lJump set, the walk does not wrap at the end. The Tab is posted, to be handled later, and
  // the last item is answered so that the position stays put meanwhile.
  if (int(nCurrent) == n && lJump) {
    // Past the last item: a Tab moves on to the control after the group.
    gui::PostAppEvent(ev::Keyboard, Value(key::Tab), {}, form());
    return at(n);
  }
  const int start = nCurrent < n ? int(nCurrent) + 1 : 1;
  // Passes over disabled items: with four items, nCurrent 2 and item 3 disabled, it tries 3 and
  // answers 4. Coming round to the current item ends the walk even if that one is disabled, so the
  // answer is never null here.
  for (int step = 0, p = start; step < n; ++step, p = p % n + 1)
    if (p == int(nCurrent) || enabled(at(p))) return at(p);
  return at(start);  // a current position outside the table: each item was visited once
}

ObjectPtr kvGroup::GetPrevItem() {
  const int n = int(aItem.size());
  if (n == 0) return platform::NULLOBJECT();
  // Mirror of GetNextItem: at the first item lJump posts Shift+Tab to the form instead of wrapping
  // to the end.
  if (int(nCurrent) == 1 && lJump) {
    gui::PostAppEvent(ev::Keyboard, Value(key::ShiftTab), {}, form());
    return at(1);
  }
  // From position 1 the walk wraps to n. Position n + 1, one past the table, is accepted and
  // starts at n as well.
  const int start = nCurrent > 1 && nCurrent <= n + 1 ? int(nCurrent) - 1 : n;
  for (int step = 0, p = start; step < n; ++step, p = p > 1 ? p - 1 : n)
    if (p == int(nCurrent) || enabled(at(p))) return at(p);
  return at(start);
}

// An object counts if it is in the table, a number if it is a valid position; anything else starts
// from the current item.
double kvGroup::walkStart(const Value& from) const {
  if (from.isObject())
    if (const int p = positionOf(from.object())) return p;
  if (from.isNumber() && validPos(from.num())) return from.num();
  return nCurrent;
}

// Pure position arithmetic: unlike GetNextItem it does not pass over disabled items and posts no
// key. With three items, 1 leads to 2, and 3 wraps to 1.
ObjectPtr kvGroup::GetNextItemEx(const Value& from) const {
  const int n = int(aItem.size());
  if (n == 0) return platform::NULLOBJECT();
  const double pos = walkStart(from);
  return at(pos >= 1 && pos < n ? int(pos) + 1 : 1);
}

// Also takes disabled items as they come; from position 1 it wraps to the last.
ObjectPtr kvGroup::GetPrevItemEx(const Value& from) const {
  const int n = int(aItem.size());
  if (n == 0) return platform::NULLOBJECT();
  const double pos = walkStart(from);
  return at(pos > 1 && pos <= n + 1 ? int(pos) - 1 : n);
}

int kvGroup::GetFirstItemPos() const {
  const int n = int(aItem.size());
  if (n == 0) return 0;
  // The last position is not tested but serves as the fallback: three disabled items give 3. A
  // result above 0 is therefore no proof that the item is enabled; 0 means an empty group.
  for (int p = 1; p < n; ++p)
    if (enabled(at(p))) return p;
  return n;
}

int kvGroup::GetLastItemPos() const {
  const int n = int(aItem.size());
  if (n == 0) return 0;
  // Searches downwards, with position 1 as the untested fallback.
  for (int p = n; p > 1; --p)
    if (enabled(at(p))) return p;
  return 1;
}

ObjectPtr kvGroup::GetFirstItem() const {
  const int p = GetFirstItemPos();
  return p == 0 ? platform::NULLOBJECT() : at(p);
}

ObjectPtr kvGroup::GetLastItem() const {
  const int p = GetLastItemPos();
  return p == 0 ? platform::NULLOBJECT() : at(p);
}

bool kvGroup::TabHandle(const Value& on) {
  const bool before = lTabHandle;
  if (on.isLogical()) lTabHandle = on.logical();
  return before;
}

// In calls by name, clear is true exactly when one argument was given, which tells an explicit NIL
// from a plain read.
Value kvGroup::XKeyboard(const Value& block, bool clear) { return assignBlockSlot(bXKeyboard, block, clear); }

void kvGroup::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Events that arrive before the group is created, or when its status is no longer 1, are
  // dropped.
  if (Status() != 1) return;
  const ObjectPtr dlg = form();
  switch (code) {
    case ev::Keyboard:
      // A block the form put into the keyboard slot runs after the group's own handling.
      takeKeyboardBlock(*this, bXKeyboard);
      break;
    case ev::Selected:
      // Both routes can run for one event: first a method of that name, then the block, each with
      // the same two parameters.
      if (hasMethod("Selected")) send("Selected", {mp1, mp2});
      if (Selected.isBlock()) Selected.eval(Args{mp1, mp2});
      break;
    // This event and the next are the group's own; they return at once and skip the static's
    // handling.
    case EvTabFromItem:
      SetFocusTo(SelectItem(Value(GetCurrentItem())));
      return;
    case EvNextItem:
      SetFocusTo(SelectItem(Value(GetNextItem())));
      return;
    case ev::RbDown:
      // Passed on to the dialog here, so the static below does not pass it a second time.
      if (mp1.isArray() && mp1.items().size() >= 2) passRightClick(*this, mp1, dlg);
      VygStatic::handleEvent(code, mp1, mp2);
      return;
    case ev::SetInputFocus: {
      sendIf(dlg, "SetLastFocusCtrl", {Value(shared_from_this())});
      // Without a valid current item there is nothing to pass the focus to, and the base handling
      // is skipped as well.
      if (!validPos(nCurrent)) return;
      const int n = int(aItem.size());
      // Begins with the current item, so coming back to the group returns to the item last used.
      // Only if that is disabled does the search go on: with three items and nCurrent 3 it tries
      // 1, then 2.
      for (int step = 0; step < n; ++step) {
        const int p = (int(nCurrent) - 1 + step) % n + 1;
        if (step > 0 && p == int(nCurrent)) break;
        if (enabled(at(p))) {
          nCurrent = p;
          break;
        }
      }
      // If no item is enabled, nCurrent is unchanged and the focus call still goes to that item.
      focusOn(at(nCurrent));
      break;
    }
    default:
      break;
  }
  kvStatic::handleEvent(code, mp1, mp2);
}

// ---- placement and visibility ------------------------------------------------------

kvGroup& kvGroup::Hide(bool temporary) {
  kvStatic::Hide(temporary);
  // Items get the temporary form whatever the caller asked for the group. Show later passes over
  // items that report IsHidden themselves.
  for (const auto& item : std::vector<ObjectPtr>(aItem)) sendIf(item, "Hide", {Value(true)});
  return *this;
}

kvGroup& kvGroup::Show() {
  lHidden = false;
  for (const auto& item : std::vector<ObjectPtr>(aItem)) {
    // An item hidden on its own stays hidden.
    if (item->hasMethod("IsHidden") && item->send("IsHidden").logicalOr(false)) continue;
    sendIf(item, "Show");
  }
  kvStatic::Show();
  return *this;
}

kvGroup& kvGroup::SetChangeState(const Value& a, const Value& b, const Value& c) {
  sendIf(form(), "SetChangeState", {a, b, c});
  return *this;
}

kvGroup& kvGroup::Center() {
  if (Status() != 1) {
    lCenter = true;
    return *this;
  }
  ObjectPtr ref = parent();
  const bool onTab = isA(ref, "kvTabPage") || isA(ref, "kvTabDrawArea");
  // On a tab page the size to centre in comes from the object GetParent answers, not from the
  // direct parent.
  if (onTab) ref = GetParent();
  const auto refWin = asWindow(ref);
  if (!refWin) return *this;
  const gui::Size outer = refWin->currentSize();
  // In the tab page case the group stays at this origin, because the drawing area around it is
  // moved instead; otherwise the position is set again below.
  setPos({0, 0}, true);
  const gui::Size own = currentSize();
  // Halves the spare room and cuts off the fraction: 400 outside and 151 inside give INT(124.5) =
  // 124. A group larger than its surroundings is put at 0 rather than at a negative offset.
  auto centred = [](double outerLen, double ownLen) { return outerLen >= ownLen ? platform::INT((outerLen - ownLen) / 2) : 0.0; };
  const gui::Point at{centred(outer.w, own.w), centred(outer.h, own.h)};
  if (isA(ref, "kvTabPage") || isA(ref, "kvTabDrawArea")) {
    // The page's drawing area becomes a frame of the group's size, centred in the page.
    if (const auto area = asWindow(objectOf(sendIf(ref, "drawingArea")))) {
      area->setSize(own, false);
      area->setPos(at, true);
    }
  } else {
    setPos(at, true);
  }
  return *this;
}

// ---- class table -------------------------------------------------------------------

const platform::ClassInfo& kvGroup::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvGroup& { return dynamic_cast<kvGroup&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvGroup&>(o).shared_from_this()); };
  // Wraps a method so that a call by name answers the group and can be chained. The lambdas
  // capture by value because they live on in the class table after this function has returned;
  // references to its locals would dangle.
  auto fluent = [=](auto fn) {
    return MessageFn([=](Object& o, const Args& a) {
      fn(self(o), a);
      return me(o);
    });
  };
  // Built once, on the first call, and shared by all groups. Create called by name ignores its
  // arguments and runs with the defaults.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvGroup", {&kvStatic::staticClassInfo(), &platform::gui::DataRef::staticClassInfo(),
                                     &kvTooltip::staticClassInfo()})
          .method("INITCLASS", MessageFn([](Object&, const Args&) { return Value(); }))
          .method("Create", fluent([](kvGroup& g, const Args&) { g.Create(); }))
          .method("HandleEvent", MessageFn([=](Object& o, const Args& a) {
                    if (self(o).Status() != 1) return me(o);
                    self(o).handleEvent(int(a[0].numOr(0)), a[1], a[2]);
                    return me(o);
                  }))
          .method("Keyboard", fluent([](kvGroup& g, const Args& a) { g.Keyboard(int(a[0].numOr(0))); }))
          .method("Disable", fluent([](kvGroup& g, const Args& a) { g.Disable(a[0]); }))
          .method("Enable", fluent([](kvGroup& g, const Args& a) { g.Enable(a[0]); }))
          .method("SetFocus", MessageFn([=](Object& o, const Args&) { return self(o).SetFocus(); }))
          .method("Hide", fluent([](kvGroup& g, const Args& a) { g.Hide(a[0].logicalOr(false)); }))
          .method("Show", fluent([](kvGroup& g, const Args&) { g.Show(); }))
          .method("GetItem", MessageFn([=](Object& o, const Args& a) { return Value(self(o).GetItem(a[0])); }))
          .method("GetCurrentPos", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetCurrentPos()); }))
          .method("GetCurrentItem", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetCurrentItem()); }))
          .method("SetFocusTo", fluent([](kvGroup& g, const Args& a) { g.SetFocusTo(a[0]); }))
          .method("SetLastFocusCtrl", fluent([](kvGroup& g, const Args& a) { g.SetLastFocusCtrl(a[0]); }))
          .method("SelectItem", MessageFn([=](Object& o, const Args& a) { return self(o).SelectItem(a[0]); }))
          .method("PaintFocusFrame", fluent([](kvGroup& g, const Args& a) { g.PaintFocusFrame(a[0], a[1]); }))
          .method("SetCurrent", fluent([](kvGroup& g, const Args& a) { g.SetCurrent(a[0]); }))
          .method("AddItem", fluent([](kvGroup& g, const Args& a) { g.AddItem(a[0]); }))
          .method("Changed", MessageFn([=](Object& o, const Args&) { return Value(self(o).Changed()); }))
          .method("SetChangeState", fluent([](kvGroup& g, const Args& a) { g.SetChangeState(a[0], a[1], a[2]); }))
          .method("SetData", MessageFn([=](Object& o, const Args& a) { return self(o).SetData(a[0], a[1]); }))
          .method("GetData", MessageFn([=](Object& o, const Args& a) { return self(o).GetData(a[0]); }))
          .method("Validate", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Validate(a[0])); }))
          .method("Center", fluent([](kvGroup& g, const Args&) { g.Center(); }))
          .method("GetNextItem", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetNextItem()); }))
          .method("GetPrevItem", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetPrevItem()); }))
          .method("GetNextItemEx", MessageFn([=](Object& o, const Args& a) { return Value(self(o).GetNextItemEx(a[0])); }))
          .method("GetPrevItemEx", MessageFn([=](Object& o, const Args& a) { return Value(self(o).GetPrevItemEx(a[0])); }))
          .method("GetFirstItem", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetFirstItem()); }))
          .method("GetLastItem", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetLastItem()); }))
          .method("GetLastItemPos", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetLastItemPos()); }))
          .method("GetFirstItemPos", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetFirstItemPos()); }))
          .method("AnyItemEnabled", MessageFn([=](Object& o, const Args&) { return Value(self(o).AnyItemEnabled()); }))
          .member("TabHandle", MessageFn([=](Object& o, const Args& a) { return Value(self(o).TabHandle(a[0])); }))
          .member("XKeyboard",
                  MessageFn([=](Object& o, const Args& a) { return self(o).XKeyboard(a[0], a.count() == 1); }))
          .member("EnableJump", MessageFn([=](Object& o, const Args& a) { return Value(self(o).EnableJump(a[0])); }))
          .member("Selected", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).Selected, a); }))
          .done();
  return info;
}

const platform::ClassInfo& KVGROUP() { return kvGroup::staticClassInfo(); }

}  // namespace vexa2
