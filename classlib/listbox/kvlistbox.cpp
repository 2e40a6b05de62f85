/*
 * Keeps display texts and data values in two parallel arrays beside the window's own items, so
 * items and marks can be handled before the window exists and read after it is gone. Positions
 * count from 1, array indexes from 0. Without a window, marks are collected in aDefSelect;
 * create() fills the window and applies them, and destroy() saves the current marks in aListData.
 * SetData() and GetValue() translate between marks and values by nTransType, with bDataLink as an
 * optional source and target. Keyboard() and handleEvent() do the box's own work and involve the
 * parent before the base class takes over.
 */
#include "classlib/listbox/kvlistbox.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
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

// A value that is not text shows as an empty line, while the arrays keep the value itself.
std::string shown(const Value& v) { return v.isText() ? v.text() : std::string(); }

// The keys a list box hands to its dialog as well: Ctrl+letter (Tab is Ctrl+I and stays),
// Ctrl+digit and Ctrl+F1 to Ctrl+F12.
bool dialogKey(int k) {
  if (k >= 1 && k <= 26 && k != key::Tab) return true;
  if (k >= key::ctrl(key::Virtual + '0') && k <= key::ctrl(key::Virtual + '9')) return true;
  return k >= key::ctrl(key::F(1)) && k <= key::ctrl(key::F(12));
}

Value positions(const std::vector<int>& v) {
  Value out = Value::array();
  for (int p : v) out.items().push_back(p);
  return out;
}

// Text compared as the list box compares display texts: without trailing blanks, upper case.
std::string compareKey(const std::string& s) { return platform::UPPER(platform::RTRIM(s)); }

}  // namespace

kvListBox::kvListBox(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                     bool visible)
    : VygListBox(parent, owner, pos, size, withEditFont(std::move(presParam)), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvTooltip::Init();
  kvEdit::Init();
  tabStop = true;
}

// Does nothing when the window is already there. If the base call yields no window, the items,
// marks and data link stay as they are for a later attempt.
gui::Window& kvListBox::create() {
  if (exists()) return *this;
  joinGroup(*this, GetParent());
  VygListBox::create();
  if (!exists()) return *this;  // its parent has no window yet
  kvParent::Create();
  if (auto menu = std::dynamic_pointer_cast<kvContextMenu>(oMenu); menu && menu->Status() == 0) menu->Create();
  followFocusFrame(*this, GetParent());
  // Items have to be added before the marks, because a mark is applied only if its position lies
  // within numItems().
  for (const Value& text : aDisplay) addItem(shown(text));
  for (int p : aDefSelect)
    if (p >= 1 && p <= numItems()) setData(std::vector<int>{p}, true);
  if (on.dataLink) {
    bDataLink = on.dataLink.block;
    // The slot is emptied once its block has been taken over, so creating the window again leaves
    // bDataLink as it stands by then.
    on.dataLink = Value();
  }
  // The marks just applied are the state that itemMarked() compares with later.
  aOrgSelect = __getData().value_or(std::vector<int>{});
  // An empty lEnable leaves the window's state alone; otherwise the state recorded earlier is
  // applied to the new window.
  if (lEnable) *lEnable ? Enable() : Disable();
  return *this;
}

void kvListBox::destroy() {
  if (!exists()) return;
  // The marks can be read from the window only while it exists; afterwards __getData() answers
  // from this copy.
  aListData = getData();
  VygListBox::destroy();
}

bool kvListBox::validPos(const Value& pos, int from) const {
  // Accepts whole numbers between the lower bound and count(). With three items and a lower bound
  // of 1, position 3 passes, while 0, 2.5 and 4 fail.
  return pos.isNumber() && pos.num() == double(int(pos.num())) && pos.num() >= from && pos.num() <= count();
}

// --- items ---

Value kvListBox::AddItem(const Value& item) {
  // Stays nil while there is no window; when several items are added it holds the result for the
  // last one.
  Value result;
  // Both arrays grow together, so a text and its data share one index. The other methods rely on
  // this.
  auto add = [&](const Value& text, const Value& data) {
    aDisplay.push_back(text);
    aData.push_back(data);
    if (exists()) result = addItem(shown(text));
  };
  if (item.isArray() && !item.items().empty()) {
    const auto& all = item.items();
    // The first element decides how the whole array is read. In {{"A", 1}, "B"} it is a pair, so
    // "A" is added with data 1, and "B", not being a pair, becomes an entry with nil text and nil
    // data. In {"A", "B"} each element serves as both text and data.
    const bool pairs = all[0].isArray() && all[0].items().size() >= 2;
    for (const Value& e : all) {
      if (pairs) add(e.isArray() && e.items().size() >= 2 ? e.items()[0] : Value(),
                     e.isArray() && e.items().size() >= 2 ? e.items()[1] : Value());
      else add(e, e);
    }
  } else if (item.isText()) {
    add(item, item);
  }
  return result;
}

Value kvListBox::InsItem(const Value& posArg, const Value& item) {
  // Unlike the other item methods, this one lets position 0 through; the arrays treat it as 1
  // further down.
  if (!validPos(posArg, 0)) return 0;
  int pos = int(posArg.num());
  Value text, data;
  if (item.isArray() && item.items().size() >= 2) {
    text = item.items()[0];
    data = item.items()[1];
  } else if (item.isText()) {
    text = data = item;
  } else {
    return pos;
  }
  // The position returned by the window is used for the arrays as well, so that both stay in the
  // same order.
  if (exists()) pos = insItem(pos, shown(text));
  // Position 1 is the front of the arrays, at begin() + 0; a 0 left as it is would point before
  // the first element.
  if (pos == 0) pos = 1;
  aDisplay.insert(aDisplay.begin() + (pos - 1), text);
  aData.insert(aData.begin() + (pos - 1), data);
  return pos;
}

Value kvListBox::SetItem(const Value& posArg, const Value& item) {
  if (!validPos(posArg)) return 0;
  const auto i = std::size_t(posArg.num() - 1);
  Value result = true;
  if (item.isArray()) {
    const auto& pair = item.items();
    if (pair.size() < 2) return result;
    // With a window, a pair can change one half: a first element that is not text, or a nil second
    // one, leaves the old value in place. Without a window both halves are overwritten as given.
    if (exists()) {
      if (pair[0].isText()) {
        result = setItem(int(i) + 1, pair[0].text());
        aDisplay[i] = pair[0];
      }
      if (!pair[1].isNil()) aData[i] = pair[1];
    } else {
      aDisplay[i] = pair[0];
      aData[i] = pair[1];
    }
    return result;
  }
  if (exists()) result = setItem(int(i) + 1, shown(item));
  aDisplay[i] = item;
  aData[i] = item;
  return result;
}

Value kvListBox::DelItem(const Value& posArg) {
  Value result = 0;
  // Read before anything is removed, since the check below needs the marks as they were.
  const std::vector<int> marks = GetSelected();
  if (validPos(posArg)) {
    const int pos = int(posArg.num());
    aDisplay.erase(aDisplay.begin() + (pos - 1));
    aData.erase(aData.begin() + (pos - 1));
    if (exists()) result = delItem(pos);
    if (marks.size() == 1 && marks[0] == pos) {
      // The only marked item went: its neighbour is marked instead.
      const int next = pos == 1 ? 1 : pos - 1;
      if (numItems() >= next) SelectItem(Value(next));
    }
  } else if (posArg.isNil()) {
    // A nil position empties the whole list; any other invalid position changes nothing. Both
    // return 0.
    clear();
    aDisplay.clear();
    aData.clear();
  }
  return result;
}

kvListBox& kvListBox::Clear() {
  clear();
  aDisplay.clear();
  aData.clear();
  return *this;
}

Value kvListBox::GetItem(const Value& pos) const { return validPos(pos) ? aDisplay[std::size_t(pos.num() - 1)] : Value(""); }

Value kvListBox::GetItemData(const Value& pos) const { return validPos(pos) ? aData[std::size_t(pos.num() - 1)] : Value(); }

// Adds no position twice. When markMode is 1 a new mark replaces whatever was collected before,
// otherwise it is appended. Removing a position that is not there has no effect.
void kvListBox::markDefault(int pos, bool select) {
  const auto at = std::find(aDefSelect.begin(), aDefSelect.end(), pos);
  if (select && at == aDefSelect.end()) {
    if (markMode == 1) aDefSelect = {pos};
    else aDefSelect.push_back(pos);
  } else if (!select && at != aDefSelect.end()) {
    aDefSelect.erase(at);
  }
}

// Marks go to the window if it exists and to aDefSelect if not, so marking in a live window leaves
// aDefSelect as the starting state that Changed() compares with. Marking is the default, and a nil
// selection stands for all items.
kvListBox& kvListBox::SelectItem(const Value& sel, const Value& selectArg) {
  const bool select = selectArg.logicalOr(true);
  if (sel.isNumber()) {
    if (!validPos(sel)) return *this;
    if (exists()) setData(std::vector<int>{int(sel.num())}, select);
    else markDefault(int(sel.num()), select);
  } else if (sel.isArray()) {
    if (exists()) {
      std::vector<int> all;
      for (const Value& v : sel.items()) all.push_back(int(v.numOr(0)));
      setData(all, select);
    } else {
      for (const Value& v : sel.items())
        if (validPos(v)) markDefault(int(v.num()), select);
    }
  } else if (sel.isNil()) {
    std::vector<int> all;
    for (int i = 1; i <= count(); ++i) all.push_back(i);
    // Without a window, marking everything while markMode is 1 keeps position 1 alone. Should the
    // list still be empty when the window is created, create() skips that position.
    if (exists()) setData(all, select);
    else if (!select) aDefSelect.clear();
    else aDefSelect = markMode == 1 ? std::vector<int>{1} : all;
  }
  return *this;
}

// The optional result tells "no marks saved yet" from "nothing marked", which is an empty vector.
// GetSelected() drops that difference and returns an empty vector for both.
std::optional<std::vector<int>> kvListBox::__getData() const {
  if (exists()) return getData();
  return aListData;
}

std::vector<int> kvListBox::GetSelected() const { return __getData().value_or(std::vector<int>{}); }

Value kvListBox::GetSelectedString() const {
  Value out = Value::array();
  // Positions saved by destroy() can lie beyond the present count, because items may be deleted
  // after the window is gone, so each one is checked before it is used as an index. The two
  // methods that follow do the same.
  for (int p : GetSelected())
    if (p >= 1 && p <= count()) out.items().push_back(aDisplay[std::size_t(p - 1)]);
  return out;
}

Value kvListBox::GetSelectedData() const {
  Value out = Value::array();
  for (int p : GetSelected())
    if (p >= 1 && p <= count()) out.items().push_back(aData[std::size_t(p - 1)]);
  return out;
}

Value kvListBox::GetSelectedEx() const {
  Value out = Value::array();
  for (int p : GetSelected())
    if (p >= 1 && p <= count())
      out.items().push_back(Value::array({aDisplay[std::size_t(p - 1)], aData[std::size_t(p - 1)]}));
  return out;
}

Value kvListBox::GetAllData(const Value& which) const {
  // Nil counts as 0 and gives pairs of text and data, 1 gives the texts and 2 the data. Another
  // number or another type gives an empty array.
  const int n = int(which.numOr(0));
  Value out = Value::array();
  if (!which.isNil() && !which.isNumber()) return out;
  for (std::size_t i = 0; i < aDisplay.size(); ++i) {
    if (n == 0) out.items().push_back(Value::array({aDisplay[i], aData[i]}));
    else if (n == 1) out.items().push_back(aDisplay[i]);
    else if (n == 2) out.items().push_back(aData[i]);
  }
  return out;
}

// --- the value ---

Value kvListBox::SetData(const Value& valueArg) {
  Value value = valueArg;
  // Without a value the data link is asked for one; its answer may also be an array, in which case
  // every element is looked up.
  if (value.isNil() && bDataLink.isBlock()) value = bDataLink.eval();
  std::vector<Value> values;
  if (value.isArray()) values = value.items();
  else values.push_back(value);
  // The result is the last value looked up, whether or not an item matched. With transfer type 1 a
  // text comes back in its compared form, so "Red  " returns as "RED".
  Value last = valueArg;
  for (const Value& v : values) {
    last = v;
    // Type 1 takes a number as a position and a text as a display text; type 2 searches the data
    // values. Where entries are duplicated, the first match is marked and the search stops.
    if (nTransType == 1) {
      if (v.isNumber()) {
        if (validPos(v)) SelectItem(v);
      } else if (v.isText()) {
        const std::string wanted = compareKey(v.text());
        last = Value(wanted);
        for (int i = 0; i < count(); ++i)
          if (aDisplay[std::size_t(i)].isText() && compareKey(aDisplay[std::size_t(i)].text()) == wanted) {
            SelectItem(Value(i + 1));
            break;
          }
      }
    } else {
      for (int i = 0; i < count(); ++i)
        if (aData[std::size_t(i)].identical(v)) {
          SelectItem(Value(i + 1));
          break;
        }
    }
  }
  // The marks set here become the new state to compare with, so an ItemMarked event that finds
  // them unchanged sends no notification.
  if (exists()) aOrgSelect = GetSelected();
  return last;
}

Value kvListBox::GetValue() const {
  // When markMode is 1 the caller gets the bare value, such as "Red", instead of {"Red"}. With
  // nothing marked the result is an empty array in either case.
  Value result = nTransType == 1 ? GetSelectedString() : GetSelectedData();
  // The first item is taken out before the array it lives in is replaced.
  if (markMode == 1 && !result.items().empty()) return Value(result.items()[0]);
  return result;
}

Value kvListBox::GetData() {
  const Value result = GetValue();
  // The block receives the value as its argument here, whereas SetData() evaluates it without one
  // to fetch a value. Its own result is not used.
  if (bDataLink.isBlock()) bDataLink.eval(Args{result});
  return result;
}

int kvListBox::TransferType(const Value& type) {
  const int before = nTransType;
  // Only 1 and 2 are accepted; with anything else the call just reports the current type.
  if (type.isNumber() && (type.num() == 1 || type.num() == 2)) nTransType = int(type.num());
  return before;
}

// --- state ---

kvListBox& kvListBox::Show() {
  showControl(*this, lHidden);
  return *this;
}

kvListBox& kvListBox::Hide(bool keep) {
  hideControl(*this, lHidden, keep);
  return *this;
}

bool kvListBox::Enable() { return setEnabled(*this, lEnable, true); }

bool kvListBox::Disable() { return setEnabled(*this, lEnable, false); }

kvListBox* kvListBox::SetFocus() {
  if (!exists()) return nullptr;
  gui::SetAppFocus(shared_from_this());
  return this;
}

bool kvListBox::Validate(const Value& allArg) {
  return validateControl(*this, GetParent(), allArg.logicalOr(false));
}

bool kvListBox::Changed() const {
  const std::vector<int> now = GetSelected();
  // With equal sizes and no duplicates, finding each default position among the present marks
  // proves both sets equal. The order does not matter: {1, 3} against {3, 1} is no change.
  if (now.size() != aDefSelect.size()) return true;
  return std::any_of(aDefSelect.begin(), aDefSelect.end(),
                     [&](int p) { return std::find(now.begin(), now.end(), p) == now.end(); });
}

kvListBox& kvListBox::Undo() {
  for (int i = 1; i <= count(); ++i) SelectItem(Value(i), false);
  const std::vector<int> start = aDefSelect;
  for (int p : start) SelectItem(Value(p), true);
  return *this;
}

void kvListBox::itemMarked() {
  const std::vector<int> now = GetSelected();
  bool changedNow = false;
  if (now.size() != aOrgSelect.size()) {
    aOrgSelect = now;
    changedNow = true;
  } else {
    changedNow = now != aOrgSelect;
  }
  if (changedNow && lNotify) notifyChange(*this, GetParent());
}

// --- keys, events, context menu ---

void kvListBox::Keyboard(int k) {
  Lastkey(k);
  const Value self(shared_from_this());
  const bool handedOn = k != ' ' && dialogKey(k);
  // A space is posted to the box itself as an LbDown event at {0, 0}, while dialog keys go to the
  // parent at once. In both cases the key then continues through the steps below.
  if (k == ' ') gui::PostAppEvent(ev::LbDown, Value::array({0, 0}), Value(), shared_from_this());
  else if (handedOn) parentKeyboard(GetParent(), k);
  // When the internal handler takes the key, neither the default processing nor bXKeyboard gets to
  // see it.
  if (offerInternalKeyboard(k, shared_from_this())) return;
  // A key the dialog has had already is not passed up to it a second time.
  if (handedOn) defaultKeyProcessing(k);
  else VygListBox::keyboard(k);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), self});
}

// The box does its own work first and the base class gets the event last. The exception is a right
// click taken by CallContextMenu(), which ends here. Without a window the event is dropped.
void kvListBox::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (!exists()) return;
  const Value self(shared_from_this());
  const ObjectPtr holder = GetParent();
  switch (code) {
    case ev::Keyboard:
      takeKeyboardBlock(*this, bXKeyboard);
      break;
    case ev::ItemSelected:
      if (lNotify) notifyChange(*this, holder);
      break;
    case ev::ItemMarked:
      itemMarked();
      break;
    case ev::RbDown:
      if (CallContextMenu(mp1)) return;
      break;
    case ev::SetInputFocus:
      Lastkey(0);
      tellFocus(*this, holder);
      if (bPreBlock.isBlock()) bPreBlock.eval(Args{self});
      paintFrame(*this, 1);
      break;
    case ev::KillInputFocus:
      // The status bar is optional and its class may lack SetMessage, so both are checked before
      // the message is sent.
      if (const ObjectPtr bar = APPSTATUSBAR(); bar && bar->hasMethod("SetMessage")) bar->send("SetMessage");
      // Validation runs before Lastkey() is reset, so code called by it can still ask which key
      // came last.
      Validate(false);
      paintFrame(*this, 3);
      Lastkey(0);
      break;
    case ev::Paint:
      // Uses the same two frame values as the focus events, 1 with the focus and 3 without, so a
      // repaint keeps the frame in its current state.
      paintFrame(*this, hasInputFocus() ? 1 : 3);
      break;
    default:
      break;
  }
  VygListBox::handleEvent(code, mp1, mp2);
}

ObjectPtr kvListBox::CreateContextMenu(const Value& title) {
  // Replaces any menu held so far. Setting lContext as well matters, because CallContextMenu()
  // uses oMenu only when that flag is on.
  auto menu = std::make_shared<kvContextMenu>(shared_from_this());
  menu->Title(Args{title.isText() ? title : Value("")});
  oMenu = menu;
  lContext = true;
  return oMenu;
}

bool kvListBox::CallContextMenu(const Value& posArg) {
  const ObjectPtr dlg = GETPARENTDIALOG(shared_from_this());
  // Outside a kvDialog the click is not taken, and handleEvent() passes it on to the base class.
  if (!dlg || !dlg->isDerivedFrom("kvDialog")) return false;
  // The box's own context menu comes first; without one the dialog's menu is looked up.
  const ObjectPtr menu = oMenu && lContext ? oMenu : dialogContextMenu(shared_from_this());
  Value pos = posArg;
  // A call without a usable {x, y} pair opens the menu at the box's current position.
  if (!pos.isArray() || pos.items().size() < 2) {
    const gui::Point p = currentPos();
    pos = Value::array({p.x, p.y});
  }
  if (menu) popupMenu(menu, shared_from_this(), pos);
  // True even if there was no menu to open, so a right click inside a kvDialog does not reach the
  // base class.
  return true;
}

// --- access/assign ---

const platform::ClassInfo& kvListBox::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvListBox& { return dynamic_cast<kvListBox&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvListBox&>(o).shared_from_this()); };
  // The lambda runs once, on the first call. It is needed because validationHookMethods() has to
  // add its methods to the named definition before done() completes it.
  static const platform::ClassInfo& info = [&]() -> const platform::ClassInfo& {
    platform::ClassDef def("kvListBox", {&VygListBox::staticClassInfo(), &kvParent::staticClassInfo(),
                                         &kvTooltip::staticClassInfo(), &kvEdit::staticClassInfo()});
    validationHookMethods<kvListBox>(def);
    return def
        .method("Create", MessageFn([=](Object& o, const Args&) {
                  self(o).Create();
                  return me(o);
                }))
        .method("HandleEvent", MessageFn([=](Object& o, const Args& a) {
                  // Called by name, the handler returns nil without a window and the box itself
                  // otherwise.
                  if (self(o).Status() != 1) return Value();
                  self(o).handleEvent(int(a[0].numOr(0)), a[1], a[2]);
                  return me(o);
                }))
        .method("Keyboard", MessageFn([=](Object& o, const Args& a) {
                  self(o).Keyboard(int(a[0].numOr(0)));
                  return me(o);
                }))
        .method("Destroy", MessageFn([=](Object& o, const Args&) {
                  self(o).Destroy();
                  return me(o);
                }))
        .method("AddItem", MessageFn([=](Object& o, const Args& a) { return self(o).AddItem(a[0]); }))
        .method("DelItem", MessageFn([=](Object& o, const Args& a) { return self(o).DelItem(a[0]); }))
        .method("InsItem", MessageFn([=](Object& o, const Args& a) { return self(o).InsItem(a[0], a[1]); }))
        .method("SetItem", MessageFn([=](Object& o, const Args& a) { return self(o).SetItem(a[0], a[1]); }))
        .method("Clear", MessageFn([=](Object& o, const Args&) {
                  self(o).Clear();
                  return me(o);
                }))
        .method("SetData", MessageFn([=](Object& o, const Args& a) { return self(o).SetData(a[0]); }))
        .method("GetData", MessageFn([=](Object& o, const Args&) { return self(o).GetData(); }))
        .method("Show", MessageFn([=](Object& o, const Args&) {
                  self(o).Show();
                  return me(o);
                }))
        .method("Hide", MessageFn([=](Object& o, const Args& a) {
                  self(o).Hide(a[0].logicalOr(false));
                  return me(o);
                }))
        .method("IsHidden", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsHidden()); }))
        .method("Enable", MessageFn([=](Object& o, const Args&) { return Value(self(o).Enable()); }))
        .method("Disable", MessageFn([=](Object& o, const Args&) { return Value(self(o).Disable()); }))
        .method("GetItem", MessageFn([=](Object& o, const Args& a) { return self(o).GetItem(a[0]); }))
        .method("GetItemData", MessageFn([=](Object& o, const Args& a) { return self(o).GetItemData(a[0]); }))
        .method("SelectItem", MessageFn([=](Object& o, const Args& a) {
                  self(o).SelectItem(a[0], a[1]);
                  return me(o);
                }))
        .method("CreateContextMenu",
                MessageFn([=](Object& o, const Args& a) { return objectValue(self(o).CreateContextMenu(a[0])); }))
        .method("CallContextMenu", MessageFn([=](Object& o, const Args& a) { return Value(self(o).CallContextMenu(a[0])); }))
        .method("GetSelected", MessageFn([=](Object& o, const Args&) { return positions(self(o).GetSelected()); }))
        .method("GetSelectedString", MessageFn([=](Object& o, const Args&) { return self(o).GetSelectedString(); }))
        .method("GetSelectedData", MessageFn([=](Object& o, const Args&) { return self(o).GetSelectedData(); }))
        .method("GetAllData", MessageFn([=](Object& o, const Args& a) { return self(o).GetAllData(a[0]); }))
        .method("GetSelectedEx", MessageFn([=](Object& o, const Args&) { return self(o).GetSelectedEx(); }))
        .method("Validate", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Validate(a[0])); }))
        .method("Changed", MessageFn([=](Object& o, const Args&) { return Value(self(o).Changed()); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args&) { return self(o).SetFocus() ? me(o) : Value(); }))
        .method("Undo", MessageFn([=](Object& o, const Args&) {
                  self(o).Undo();
                  return me(o);
                }))
        .method("__getData", MessageFn([=](Object& o, const Args&) {
                  const auto d = self(o).__getData();
                  // Nil here means that no marks have been saved yet; an empty array means that
                  // nothing was marked.
                  return d ? positions(*d) : Value();
                }))
        .member("TransferType", MessageFn([=](Object& o, const Args& a) { return Value(self(o).TransferType(a[0])); }))
        .member("Menu", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).Menu()); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVLISTBOX() { return kvListBox::staticClassInfo(); }

}  // namespace vexa2
