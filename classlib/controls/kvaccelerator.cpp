/*
 * Gives a form its keyboard control: shortcuts, tab order, navigation keys and keys with
 * callbacks. Init sets the defaults; Create or Configure then walks the window tree and fills two
 * lists, one of shortcut codes with their controls and one of tab stops. Their order follows the
 * child lists, which matters because a label passes its shortcut to the control registered after
 * it. Keyboard takes each key through a fixed series of tests against these lists and answers
 * whether the key was used. Focus moves by tab order go through ShiftFocus, which also sees to the
 * focus events.
 */
#include "classlib/controls/kvaccelerator.h"

#include <algorithm>
#include <set>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/winhelpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace key = gui::key;
namespace ev = gui::ev;

namespace {

constexpr int ShortCutBase = key::Virtual + key::AltFlag;  // 327680: Alt + character
constexpr int CtrlTab = key::Virtual + key::CtrlFlag + key::Tab;


// The window a control was created in (setParent() asked with no argument).
ObjectPtr windowParent(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->parent();
  if (o && o->hasMethod("setParent")) return objectOf(o->send("setParent"));
  return nullptr;
}

// The result is a copy, so a walk over it is not disturbed when the window's own child list
// changes. Entries may be null, and the caller has to test them.
std::vector<ObjectPtr> childrenOf(const ObjectPtr& o) {
  std::vector<ObjectPtr> out;
  if (auto w = asWindow(o)) {
    out.assign(w->childList().begin(), w->childList().end());
  } else if (o && o->hasMethod("childList")) {
    const Value list = o->send("childList");
    if (list.isArray())
      for (const auto& v : list.items()) out.push_back(objectOf(v));
  }
  return out;
}

ObjectPtr drawingAreaOf(const ObjectPtr& o) {
  if (!o) return nullptr;
  // The member answered by name goes before the platform dialog's own drawing area.
  if (o->hasMember("drawingArea")) return objectOf(o->send("drawingArea"));
  if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(o)) return d->drawingArea();
  return nullptr;
}

Value sendIf(const ObjectPtr& o, std::string_view name) { return o && o->hasMethod(name) ? o->send(name) : Value(); }

// The default stands in for a missing object, a missing method and an answer that is not a
// logical.
bool sendLogical(const ObjectPtr& o, std::string_view name, bool def = false) {
  return o && o->hasMethod(name) ? o->send(name).logicalOr(def) : def;
}

// An object that is no window and does not answer both names counts as not usable.
bool enabledAndVisible(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->isEnabled() && w->isVisible();
  return sendLogical(o, "isEnabled") && sendLogical(o, "isVisible");
}

// The static's kind (1 text); 0 for a control that is no static.
int staticType(const ObjectPtr& o) {
  if (auto s = std::dynamic_pointer_cast<gui::VygStatic>(o)) return s->type;
  if (o && o->hasMember("type")) return int(o->send("type").numOr());
  return 0;
}

bool isPushButton(const ObjectPtr& o) { return isA(o, "VygPushButton") || isA(o, "kvPushButton"); }

// A label: a platform static that is none of the library's controls drawn on a static.
bool isLabel(const ObjectPtr& o) {
  return isA(o, "VygStatic") && !isA(o, "kvPushButton") && !isA(o, "kvGroup") && !isA(o, "kvXBrowse") &&
         !isA(o, "kvBrowse");
}

// A control's own automatic-shortcut switch; false when it has none.
bool ownAutoSwitch(const ObjectPtr& o) { return sendLogical(o, "AutoAccelerator"); }

// The letter's case does not matter: "k" becomes "K", character 75, and gives 327680 + 75 =
// 327755.
int codeOfCharacter(const std::string& ch) { return ShortCutBase + platform::ASC(platform::UPPER(ch)); }

}  // namespace

// Tells whether a control can be worked in now: enabled, visible and, where it knows the notion,
// editable. The tab stop lookups and the shortcut search use this test. ShiftFocus asks just for
// enabled and visible, so Tab still reaches a read-only field that a lookup passes over.
bool ISCTRLOK(const ObjectPtr& control) {
  if (!control) return false;
  if (control->hasMember("EditAble")) {
    if (!control->send("EditAble").logicalOr(true)) return false;
  } else if (auto sle = std::dynamic_pointer_cast<gui::VygSLE>(control)) {
    if (!sle->editAble) return false;
  } else if (auto mle = std::dynamic_pointer_cast<gui::VygMLE>(control)) {
    if (!mle->editAble) return false;
  }
  return enabledAndVisible(control);
}

// The form is held weakly, so a form that is gone gives no host. An object that serves as its own
// form is found through its weak pointer, which yields null instead of throwing while no shared
// pointer owns it.
ObjectPtr kvAccelerator::host() const {
  if (ObjectPtr form = oDlg.lock()) return form;
  if (auto* w = lSelfHost ? dynamic_cast<const gui::Window*>(this) : nullptr)
    return std::const_pointer_cast<gui::Window>(w->weak_from_this().lock());
  return nullptr;
}

// Without a form the object is its own form. Both lists and the event keys start empty, and the
// status stays 0 until Create.
kvAccelerator& kvAccelerator::Init(const ObjectPtr& form) {
  oDlg = form;
  lSelfHost = !form;
  aShortCutControls.clear();
  aEventKeys.clear();
  aTabStop.clear();
  auto shift = [this](int direction) {
    // Directions are 0 back, 1 on, 2 first and 3 last. The blocks hold this object by a bare
    // pointer, so they must not outlive it.
    return Value::block([this, direction](const Args&) { return Value(ShiftFocus(Value(direction))); });
  };
  aKelparKeys = {{key::Up, shift(0)}, {key::Down, shift(1)}, {key::PgDn, shift(3)}, {key::PgUp, shift(2)},
                 {key::Enter, shift(1)}};
  lKelparKeys = true;
  lAuto = SETAUTOACCELERATOR();
  lAccelerator = true;
  nStatus = 0;
  nLastHotkey = 0;
  return *this;
}

kvAccelerator& kvAccelerator::Create(const ObjectPtr& given) {
  if (given) oDlg = given;
  const ObjectPtr form = host();
  // For these two kinds of form the lists stay empty here. Setting the status to 1 opens
  // Configure, which fills them.
  if (!isA(form, "kvDialog") && !isA(form, "kvSdiView")) InitShortCuts();
  nStatus = 1;
  return *this;
}

kvAccelerator& kvAccelerator::Destroy() {
  // The handlers have to be removed before the list is cleared, since the list is the record of
  // which keys to release.
  for (const auto& k : aEventKeys) gui::SetAppEvent(k.key, Value());
  aEventKeys.clear();
  Reset();
  // With the form released and the self-host mark off, host() answers null from here on.
  oDlg.reset();
  lSelfHost = false;
  return *this;
}

// Rebuilds both lists from the window tree, for use after controls were added or removed. The
// event keys are dropped as well and are not rebuilt, so their callbacks must be added again.
// Before Create the call does nothing.
kvAccelerator& kvAccelerator::Configure() {
  if (nStatus != 1) return *this;
  aTabStop.clear();
  aShortCutControls.clear();
  aEventKeys.clear();
  InitShortCuts();
  return *this;
}

// Empties the lists and lets go of the controls. The form, the status and the switches stay as
// they are.
kvAccelerator& kvAccelerator::Reset() {
  for (auto& e : aShortCutControls) e.control.reset();
  aTabStop.clear();
  aShortCutControls.clear();
  aEventKeys.clear();
  return *this;
}

kvAccelerator& kvAccelerator::AddEventKey(int key, Value callback) {
  // A key has one entry: adding it again replaces the callback and keeps its place in the list.
  auto it = std::find_if(aEventKeys.begin(), aEventKeys.end(), [key](const KeyEntry& e) { return e.key == key; });
  if (it != aEventKeys.end())
    it->callback = std::move(callback);
  else
    aEventKeys.push_back({key, std::move(callback)});
  return *this;
}

void kvAccelerator::addTabStop(const ObjectPtr& control) {
  // A control without a TabStop member, or with it switched off, stays out of the tab order. The
  // control must not be null; AddShortCut has tested it before.
  if (!control->hasMember("TabStop") || !control->send("TabStop").logicalOr(false)) return;
  if (std::find(aTabStop.begin(), aTabStop.end(), control) == aTabStop.end()) aTabStop.push_back(control);
}

// Registers one control, its result depending on the call before. Take a label with code 327758
// followed by an entry field without a code: the label leaves 327758 in nLastHotkey and is not
// listed itself, the field is listed with 327758 and joins the tab order, and nLastHotkey returns
// to 0.
kvAccelerator& kvAccelerator::AddShortCut(const Value&, const ObjectPtr& control) {
  if (!alive(control)) return *this;
  int code = GetCtrlShortCut(control);
  // With no code of its own and none waiting, the control can still be reached by Tab but gets no
  // shortcut entry.
  if (code == 0 && nLastHotkey == 0) {
    addTabStop(control);
    return *this;
  }
  // A label's shortcut belongs to the control registered next.
  if (isLabel(control)) {
    // Overwrites a code still waiting, so of two labels in a row the second counts, even when it
    // has no shortcut.
    nLastHotkey = code;
    return *this;
  }
  // A control's own code goes before the waiting one, which is then dropped below.
  if (code == 0) code = nLastHotkey;
  auto first = std::find_if(aShortCutControls.begin(), aShortCutControls.end(),
                            [&](const ShortCutEntry& e) { return e.control == control; });
  if (first != aShortCutControls.end()) {
    // Further codes of a listed control go right behind its first entry. This keeps its entries
    // together, and it is in the tab order already.
    aShortCutControls.insert(first + 1, ShortCutEntry{code, control});
  } else {
    aShortCutControls.push_back({code, control});
    addTabStop(control);
  }
  nLastHotkey = 0;
  return *this;
}

kvAccelerator& kvAccelerator::AddAccelerator(const Value& ignored, const ObjectPtr& control) {
  // The switch governs this entry point alone; AddShortCut registers regardless of it.
  if (lAccelerator) AddShortCut(ignored, control);
  return *this;
}

kvAccelerator& kvAccelerator::ChangeShortCut(const ObjectPtr& control, const Value& caption, const Value& autoFlag) {
  if (!control || nStatus != 1) return *this;
  // A caption given as text carries no control, so it is not marked automatically. Otherwise the
  // control's own caption is read and may get its mark. An empty result removes the shortcut but
  // keeps the entry, because an empty code equals no key.
  const std::optional<int> code = caption.isText() ? GetShortCut(caption, autoFlag) : GetShortCut(Value(control), autoFlag);
  auto first = std::find_if(aShortCutControls.begin(), aShortCutControls.end(),
                            [&](const ShortCutEntry& e) { return e.control == control; });
  if (first != aShortCutControls.end())
    first->code = code;
  else
    aShortCutControls.push_back({code, control});
  return *this;
}

// Sets the switch when a value is given and answers the state before the call; without a value it
// just reads. The two switches below work the same way.
bool kvAccelerator::AutoAccelerator(std::optional<bool> on) {
  const bool before = lAuto;
  if (on) lAuto = *on;
  return before;
}

bool kvAccelerator::EnableKelparKeys(std::optional<bool> on) {
  const bool before = lKelparKeys;
  if (on) lKelparKeys = *on;
  return before;
}

bool kvAccelerator::EnableAccelerator(std::optional<bool> on) {
  const bool before = lAccelerator;
  if (on) lAccelerator = *on;
  return before;
}

// Without a container the walk starts at the dialog's client area, else at the drawing area, else
// at the form itself. It then calls itself for each created child that has children, so the
// controls of nested containers are registered in the order of the tree.
kvAccelerator& kvAccelerator::InitShortCuts(const ObjectPtr& given) {
  ObjectPtr container = given;
  if (!container) {
    const ObjectPtr form = host();
    if (isA(form, "kvDialog") && form->hasMethod("ClientArea")) container = objectOf(form->send("ClientArea"));
    // A dialog without a client area keeps its controls on its drawing area.
    if (!container) container = drawingAreaOf(form);
    if (!container) container = form;
  }
  if (!container) return *this;
  const std::vector<ObjectPtr> children = childrenOf(container);
  const std::size_t n = children.size();
  for (std::size_t i = 1; i <= n; ++i) {
    const ObjectPtr& child = children[i - 1];
    if (!child) continue;
    // A child whose window is not created yet is left out, together with its own children.
    if (child->hasMethod("Status") && child->Status() != 1) continue;
    if (!childrenOf(child).empty()) {
      // The group is registered before the walk enters it, so it takes its tab position ahead of
      // controls nested deeper in it. Its direct items are passed over below, since the group
      // stands for them.
      if (isA(child, "kvGroup") && ownAutoSwitch(child)) AddShortCut(Value(), child);
      InitShortCuts(child);
    }
    // Tab controls and pages are mere containers here: what they hold was registered by the walk
    // above, they themselves are not.
    if (isA(child, "kvTabControl") || isA(child, "kvTabDrawArea") || isA(child, "kvTabPage") ||
        isA(windowParent(child), "kvGroup"))
      continue;
    // A label with nothing after it would hand its shortcut to a control of another container.
    if (i == n && lAuto && isA(child, "VygStatic") && staticType(child) == 1) continue;
    if (isA(child, "kvGroup")) continue;
    // A control that has the switch and has it off is left out of the tab order too, because
    // AddShortCut is also what adds tab stops.
    if (child->hasMethod("AutoAccelerator") && !ownAutoSwitch(child)) continue;
    AddShortCut(Value(), child);
  }
  return *this;
}

// Finds the code for a caption given as text or read from a control; an empty result means no
// shortcut. A marked caption is decoded as it stands. With automatic shortcuts on, an unmarked
// caption of a control takes its first character: "Save" becomes "&Save" with code 327680 + 83 =
// 327763. The mark is found on the next call, so it is not added twice.
std::optional<int> kvAccelerator::GetShortCut(const Value& first, const Value& autoFlag, const Value& captionOverride) {
  std::string caption;
  ObjectPtr control;
  if (first.isText()) {
    caption = first.text();
  } else if (first.isObject()) {
    control = first.object();
    // A caption passed in makes up for a control that has no Caption member.
    if (!control->hasMember("Caption") && captionOverride.isNil()) return std::nullopt;
    caption = !captionOverride.isNil() ? captionOverride.textOr() : control->send("Caption").textOr();
  }
  const bool flag = autoFlag.logicalOr(true);
  if (caption.empty()) return std::nullopt;
  if (caption.find('&') != std::string::npos || caption.find('~') != std::string::npos)
    return GETALTHOTKEY(Value(caption));
  if (lAuto && flag && control) {
    // Whether the letter is in use already is not checked. Controls may share a code, and
    // searchShortCut goes round them.
    const int code = codeOfCharacter(platform::LEFT(caption, 1));
    const std::string marked = "&" + caption;
    // A live control changes its caption through setCaption; one not created yet gets the member
    // set, so that it is created with the mark.
    if (control->Status() == 1 && control->hasMethod("setCaption")) {
      control->send("setCaption", Args{Value(marked)});
    } else if (control->hasMember("Caption")) {
      control->send("Caption", Args{Value(marked)});
      if (control->hasMethod("configure")) control->send("configure");
    }
    return code;
  }
  return std::nullopt;
}

int kvAccelerator::GetCtrlShortCut(const ObjectPtr& control) {
  if (isA(windowParent(control), "kvGroup")) return 0;  // the group stands for its items
  // Passed on as the automatic flag, so a control with its switch off keeps its caption unmarked,
  // while a mark put there by the program still counts.
  const bool own = ownAutoSwitch(control);
  std::optional<int> code;
  // The library's own classes are tested before the plain static, which some of them also are. A
  // tab rider is asked with the automatic flag false, so its caption is not altered. Controls of
  // other kinds, such as entry fields, give 0 and depend on a label.
  if (isA(control, "kvTabRider"))
    code = GetShortCut(Value(control), Value(false), sendIf(control, "GetCaption"));
  else if (isA(control, "VygPushButton") || isA(control, "VygCheckBox"))
    code = GetShortCut(Value(control), Value(own));
  else if (isA(control, "kvPushButton"))
    code = GetShortCut(Value(control), Value(own), sendIf(control, "GetCaption"));
  else if (isA(control, "kvGroup"))
    code = GetShortCut(Value(control));
  else if (isA(control, "VygStatic") && staticType(control) == 1)
    code = GetShortCut(Value(control), Value(own));
  return code.value_or(0);
}

// Keyboard and focus movement.

ObjectPtr kvAccelerator::GetCurrentCtrl() const {
  // For an item in a group the group is answered, because the lists hold the group and not its
  // items.
  ObjectPtr focused = gui::SetAppFocus();
  if (ObjectPtr parent = windowParent(focused); isA(parent, "kvGroup")) return parent;
  return focused;
}

void kvAccelerator::setLastFocus(const ObjectPtr& form, const ObjectPtr& control) const {
  if (form && form->hasMethod("SetLastFocusCtrl")) form->send("SetLastFocusCtrl", Args{objectValue(control)});
}

// The order of the tests decides who gets a key: leaving a split panel, the default button, a
// group, Tab, the event keys, the navigation keys, the shortcuts, and last the arrows on a push
// button. True means that the key is used up; false leaves it to the caller.
bool kvAccelerator::Keyboard(int key) {
  const ObjectPtr current = GetCurrentCtrl();
  const ObjectPtr form = host();
  setLastFocus(form, current);

  if (isA(form, "kvSplitPanel")) {
    // Tab leaves the panel from its last usable stop and Shift+Tab from its first; Ctrl+Tab leaves
    // it from anywhere.
    const bool toOther = (key == key::Tab && current && current == GetLastTabstop()) ||
                         (key == key::ShiftTab && current && current == GetFirstTabstop()) || key == CtrlTab;
    if (toOther) {
      if (ObjectPtr split = form->hasMethod("GetParent") ? objectOf(form->send("GetParent")) : nullptr)
        split->send("ChangeActivePanel", Args{Value(key == key::Tab ? 1 : 2)});
      return true;
    }
  }

  // A default button takes Enter before the event keys and before Enter as a step to the next
  // field. It is pressed by a posted event.
  if (key == key::Enter && form && form->hasMethod("DefaultButton")) {
    if (ObjectPtr button = objectOf(form->send("DefaultButton"))) {
      gui::PostAppEvent(ev::Activate, Value(), Value(), button);
      return true;
    }
  }

  const bool kelparKey =
      std::any_of(aKelparKeys.begin(), aKelparKeys.end(), [key](const KeyEntry& e) { return e.key == key; });
  if (isA(current, "kvGroup")) {
    // In a group these keys are used up even when the navigation keys are switched off.
    if (kelparKey) return true;
    // The group is passed along because the real focus is on one of its items, which ShiftFocus
    // would not find among the tab stops.
    if (key == key::ShiftTab) return ShiftFocus(Value(0), current);
    if (key == key::Tab) {
      ShiftFocus(Value(1), current);
      return true;
    }
  }

  if (key == key::Tab) return ShiftFocus(Value(1));
  if (key == key::ShiftTab) return ShiftFocus(Value(0));

  // With the navigation keys on, Enter in an entry field skips the event keys, so it still moves
  // to the next field when a callback is set for it.
  if (!(key == key::Enter && lKelparKeys && isA(current, "VygSLE"))) {
    for (const auto& e : aEventKeys) {
      if (e.key != key) continue;
      const Value callback = e.callback;  // the callback may change the list
      // An entry without a block uses up its key all the same.
      if (callback.isBlock()) callback.eval(Args{Value(key), Value(), objectValue(form)});
      return true;
    }
  }

  if (lKelparKeys && kelparKey) {
    // These keys belong to the grid or the multi-line edit.
    if (isA(current, "VygBrowse") || isA(current, "kvXBrowse") || isA(current, "VygMLE")) return true;
    for (const auto& e : aKelparKeys) {
      if (e.key != key) continue;
      const Value result = e.callback.isBlock() ? e.callback.eval(Args{}) : Value();
      // The answer is that of ShiftFocus, so the key is reported as unused when there is no tab
      // stop to move from.
      return result.logicalOr(true);
    }
  }

  if (aShortCutControls.empty()) return false;

  if (ObjectPtr target = searchShortCut(key, current)) {
    setLastFocus(form, target);
    KVSETFOCUS(target);
    if (isPushButton(target)) {
      setLastFocus(form, target);
      // Posted after the focus was moved, so the press is handled when the button is already the
      // current control.
      gui::PostAppEvent(ev::Activate, Value(), Value(), target);
    }
    if (isA(target, "VygTabPage") && target->hasMethod("maximize")) target->send("maximize");
    return true;
  }

  if (isPushButton(current)) {
    // Up and Down get this far just when the navigation keys are off; with them on, they were
    // dealt with above.
    if (key == key::Down || key == key::Right) return ShiftFocus(Value(1));
    if (key == key::Up || key == key::Left) return ShiftFocus(Value(0));
  }

  setLastFocus(form, current);
  return false;
}

// Positions count from 1, and an own position of 0 means not listed. A control's further entries
// are skipped: in the list A, B, B, C the control B gets own 2, next 4 and previous 1. At the ends
// the search wraps, so C gets next 1. A control not listed gets next 1 and the last entry as
// previous.
kvAccelerator::Positions kvAccelerator::GetPrevNextPos(const ObjectPtr& control) const {
  Positions p;
  const std::size_t n = aShortCutControls.size();
  for (std::size_t i = 1; i <= n; ++i)
    if (aShortCutControls[i - 1].control == control) {
      p.own = i;
      break;
    }
  p.next = 1;
  for (std::size_t i = p.own + 1; i <= n; ++i)
    if (aShortCutControls[i - 1].control != control) {
      p.next = i;
      break;
    }
  p.prev = n;
  for (std::size_t i = p.own; i > 1; --i)
    if (aShortCutControls[i - 2].control != control) {
      p.prev = i - 1;
      break;
    }
  return p;
}

// Looks for the key behind the current control first and then from the top, so that controls
// sharing a code take turns.
ObjectPtr kvAccelerator::searchShortCut(int key, const ObjectPtr& current) const {
  ObjectPtr from = isA(current, "VygIWindow") ? GETPARENT(current) : current;
  const ObjectPtr form = host();
  const ObjectPtr currentContainer = windowParent(current);
  const ObjectPtr formDrawingArea = drawingAreaOf(form);
  std::set<const platform::Object*> activeRidersMet;
  for (;;) {
    const Positions pos = GetPrevNextPos(from);
    std::vector<std::size_t> order;
    // In the list A, B, B, C with the focus on B this gives 4 and then 1, without B's own entries.
    // When next has wrapped to 1, this loop alone covers the whole list.
    for (std::size_t i = pos.next; i <= aShortCutControls.size(); ++i) order.push_back(i);
    if (pos.next > 1)
      for (std::size_t i = 1; i + 1 <= pos.own; ++i) order.push_back(i);

    ObjectPtr restartAt;
    for (std::size_t i : order) {
      const ShortCutEntry& e = aShortCutControls[i - 1];
      if (e.code != key || !ISCTRLOK(e.control)) continue;
      const ObjectPtr& match = e.control;
      if (isA(match, "kvTabRider")) {
        // The shown tab's rider: a control of its page may share the key.
        if (sendLogical(match, "SetActive")) {
          // Meeting the same active rider again means that its page has no control for this key.
          // Without this record the restarts would go on for ever.
          if (!activeRidersMet.insert(match.get()).second) return nullptr;
          restartAt = match;
          break;
        }
        return match;  // focusing an inactive rider shows its page
      }
      // A control outside a tab page is taken at once. One on a page must share its container with
      // the current control or lie on the form's drawing area.
      if (!isA(GETPARENT(match), "VygTabPage")) return match;
      const ObjectPtr container = windowParent(match);
      if (container && (container == currentContainer || container == formDrawingArea)) return match;
      // A control on another page is passed over.
    }
    if (restartAt) {
      from = restartAt;
      continue;
    }
    break;
  }
  // A push button's own key presses it again.
  if (isPushButton(current)) {
    for (const auto& e : aShortCutControls)
      if (e.code == key && e.control == current) return current;
  }
  return nullptr;
}

bool kvAccelerator::ShiftFocus(const Value& direction, const ObjectPtr& given) {
  if (aTabStop.empty()) return false;
  // A direction that is no number means forward.
  const int dir = direction.isNumber() ? int(direction.num()) : 1;
  ObjectPtr control = given;

  // A group that is the form's only tab stop: the focus moves within the group.
  if (isA(control, "kvGroup") && aTabStop.size() <= 1) {
    const Value item = control->send(dir == 0 ? "GetPrevItem" : "GetNextItem");
    // A radio button is selected as well, so within the group the choice moves along with the
    // focus.
    if (isA(objectOf(item), "VygRadioButton")) control->send("SelectItem", Args{item});
    control->send("SetFocusTo", Args{item});
    return true;
  }

  if (!control) control = gui::SetAppFocus();
  const std::size_t n = aTabStop.size();
  auto at = std::find(aTabStop.begin(), aTabStop.end(), control);
  // A control that is not among the tab stops has no position to move from, so nothing happens and
  // false is answered.
  if (!control || at == aTabStop.end()) return false;
  const std::size_t p = std::size_t(at - aTabStop.begin()) + 1;

  const bool forward = dir != 0 && dir != 3;
  // With five stops, forward from 5 gives 1 and back from 1 gives 5. Direction 2 starts at the
  // first stop and goes forward, direction 3 starts at the last and goes back: from stop 3 with
  // stop 5 disabled, it tries 5 and takes 4.
  std::size_t i = dir == 2 ? 1 : dir == 3 ? n : forward ? (p % n) + 1 : (p == 1 ? n : p - 1);
  ObjectPtr target = control;
  // The walk ends on return to the control's own position. The target is then the control itself,
  // and the steps below run for it too.
  while (i != p) {
    const ObjectPtr& candidate = aTabStop[i - 1];
    if (candidate != control && enabledAndVisible(candidate)) {
      target = candidate;
      break;
    }
    i = forward ? (i % n) + 1 : (i == 1 ? n : i - 1);
  }

  // In a group the focus really sits on the group's current item.
  const ObjectPtr losing = isA(control, "kvGroup") ? objectOf(control->send("GetCurrentItem")) : control;
  const ObjectPtr form = host();
  setLastFocus(form, target);
  KVSETFOCUS(target);
  // The keys waiting are dropped, but for the characters typed ahead: they belong to the
  // field the focus moves to (a year typed fast after the Tab into it), and a held Tab or
  // Down does not race on through the form.
  gui::dropKeysButCharacters();
  // Moving the focus may already have queued the two focus events; a control must hear
  // each of them once, or it would validate twice on leaving.
  auto queued = [](int code, const ObjectPtr& to) {
    for (const auto& e : gui::pendingEvents())
      if (e.code == code && e.target == to) return true;
    return false;
  };
  // Both ahead of the characters typed ahead, which find the new field ready for them.
  if (losing && !queued(ev::KillInputFocus, losing))
    gui::PostAppEventAheadOfInput(ev::KillInputFocus, Value(), Value(), losing);
  if (!queued(ev::SetInputFocus, target)) gui::PostAppEventAheadOfInput(ev::SetInputFocus, Value(), Value(), target);
  return true;
}

namespace {
// One tab-order walk for the lookups: forward or backward from the control, wrapping, the
// first eligible control; at the start position again, that entry when eligible, else the
// control given.
Value walkTabStops(const std::vector<ObjectPtr>& stops, const Value& control, bool forward) {
  // NIL or a value without an object gives NIL, while an empty list gives the control back.
  const ObjectPtr ctrl = objectOf(control);
  if (!ctrl) return Value();
  if (stops.empty()) return control;
  const std::size_t n = stops.size();
  auto at = std::find(stops.begin(), stops.end(), ctrl);
  const bool listed = at != stops.end();
  const std::size_t p = listed ? std::size_t(at - stops.begin()) + 1 : 0;
  // A control not in the list starts at the first stop going forward or at the last going back,
  // and that stop is itself a candidate. For stops A, B, C, going forward from B with C not usable
  // answers A.
  const std::size_t s = listed ? p : (forward ? 1 : n);
  auto step = [&](std::size_t i) { return forward ? (i % n) + 1 : (i == 1 ? n : i - 1); };
  std::size_t i = listed ? step(p) : s;
  for (bool moved = false;; moved = true, i = step(i)) {
    // The start position comes round again after one full turn, which ends the loop even when no
    // stop is usable.
    if (moved && i == s) return ISCTRLOK(stops[s - 1]) ? Value(stops[s - 1]) : control;
    if (ISCTRLOK(stops[i - 1])) return Value(stops[i - 1]);
  }
}
}  // namespace

Value kvAccelerator::GetNextTabstop(const Value& control) const { return walkTabStops(aTabStop, control, true); }

Value kvAccelerator::GetPreviousTabstop(const Value& control) const { return walkTabStops(aTabStop, control, false); }

ObjectPtr kvAccelerator::GetFirstTabstop() const {
  if (aTabStop.empty()) return nullptr;
  // The first stop is the answer when none is usable, so null means that the list is empty.
  // GetLastTabstop mirrors this from the end.
  for (const auto& c : aTabStop)
    if (ISCTRLOK(c)) return c;
  return aTabStop.front();
}

ObjectPtr kvAccelerator::GetLastTabstop() const {
  if (aTabStop.empty()) return nullptr;
  for (auto it = aTabStop.rbegin(); it != aTabStop.rend(); ++it)
    if (ISCTRLOK(*it)) return *it;
  return aTabStop.back();
}

// The operations by name.

namespace {
kvAccelerator& acc(platform::Object& o) { return dynamic_cast<kvAccelerator&>(o); }
// The object can be handed back when it is a window; otherwise the caller gets NIL.
Value self(platform::Object& o) {
  auto* w = dynamic_cast<gui::Window*>(&o);
  return w ? Value(ObjectPtr(w->shared_from_this())) : Value();
}
}  // namespace

const platform::ClassInfo& kvAccelerator::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info =
      platform::ClassDef("kvAccelerator")
          .method("Configure", MessageFn([](platform::Object& o, const Args&) { acc(o).Configure(); return self(o); }))
          .method("Reset", MessageFn([](platform::Object& o, const Args&) { acc(o).Reset(); return self(o); }))
          .method("AddEventKey", MessageFn([](platform::Object& o, const Args& a) {
                    // A key that is not a number is ignored, and the object is still answered.
                    if (a[0].isNumber()) acc(o).AddEventKey(int(a[0].num()), a[1]);
                    return self(o);
                  }))
          .method("AddShortCut", MessageFn([](platform::Object& o, const Args& a) {
                    acc(o).AddShortCut(a[0], objectOf(a[1]));
                    return self(o);
                  }))
          .method("AddAccelerator", MessageFn([](platform::Object& o, const Args& a) {
                    acc(o).AddAccelerator(a[0], objectOf(a[1]));
                    return self(o);
                  }))
          .method("ChangeShortCut", MessageFn([](platform::Object& o, const Args& a) {
                    acc(o).ChangeShortCut(objectOf(a[0]), a[1], a[2]);
                    return self(o);
                  }))
          .method("ShiftFocus", MessageFn([](platform::Object& o, const Args& a) {
                    return Value(acc(o).ShiftFocus(a[0], objectOf(a[1])));
                  }))
          .method("GetCurrentCtrl", MessageFn([](platform::Object& o, const Args&) {
                    return objectValue(acc(o).GetCurrentCtrl());
                  }))
          .method("GetFirstTabstop", MessageFn([](platform::Object& o, const Args&) {
                    return objectValue(acc(o).GetFirstTabstop());
                  }))
          .method("GetLastTabstop", MessageFn([](platform::Object& o, const Args&) {
                    return objectValue(acc(o).GetLastTabstop());
                  }))
          .method("GetNextTabstop",
                  MessageFn([](platform::Object& o, const Args& a) { return acc(o).GetNextTabstop(a[0]); }))
          .method("GetPreviousTabstop",
                  MessageFn([](platform::Object& o, const Args& a) { return acc(o).GetPreviousTabstop(a[0]); }))
          .method("AutoAccelerator", MessageFn([](platform::Object& o, const Args& a) {
                    return Value(acc(o).AutoAccelerator(optLogical(a[0])));
                  }))
          .method("EnableKelparKeys", MessageFn([](platform::Object& o, const Args& a) {
                    return Value(acc(o).EnableKelparKeys(optLogical(a[0])));
                  }))
          .method("EnableAccelerator", MessageFn([](platform::Object& o, const Args& a) {
                    return Value(acc(o).EnableAccelerator(optLogical(a[0])));
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVACCELERATOR() { return kvAccelerator::staticClassInfo(); }

}  // namespace vexa2
