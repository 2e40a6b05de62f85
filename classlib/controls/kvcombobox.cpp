/*
 * Drives a combo box from two parallel lists, copying texts into the platform widget as long as a
 * window exists. Before that, selection and free text wait in nDefSelect and cRetSleData, and
 * create() replays them after filling the widget. Values come in through SetData, which records a
 * reference position, a reference text and a value type; Changed, Undo and GetData work from
 * these. User input arrives through handleEvent and Keyboard, which report changes and move
 * nListPos but leave the reference alone. Methods that edit the lists must change both of them at
 * the same position, because a text's index is used to fetch its data.
 */
#include "classlib/controls/kvcombobox.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/operators.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

std::string displayText(const Value& v) { return v.isText() ? v.text() : ASSTRING(v); }

// A position argument: the number as an index when it lies from lo to hi, else nullopt.
std::optional<int> position(const Value& v, int lo, int hi) {
  // Fractions inside the range are cut off: with lo 1 and hi 3, 2.7 gives 2, while 0.5 and 3.5 are
  // refused. On an empty list hi is 0, so a range that starts at 1 accepts nothing.
  if (!v.isNumber() || v.num() < lo || v.num() > hi) return std::nullopt;
  return int(v.num());
}

// The runtime's "==" for values of one kind; values of different kinds never match.
bool sameExact(const Value& a, const Value& b) {
  // Arrays, blocks and objects match by identity, so a second array with equal contents is not
  // found in aData. The kind test comes first, so the text "1" never matches the number 1.
  if (a.kind() != b.kind()) return false;
  if (a.isArray() || a.isBlock() || a.isObject()) return a.identical(b);
  return platform::xbExactEqual(a, b);
}

std::string upperTrim(const std::string& s) { return platform::UPPER(platform::RTRIM(s)); }

// Keys a drop-down list hands to its dialog: Alt+letter/digit/F-key, control characters
// except Tab, Ctrl+digit/F-key, Esc.
bool passedToParent(int k) {
  if (k >= key::altChar('A') && k <= key::altChar('Z')) return true;
  if (k >= key::altChar('0') && k <= key::altChar('9')) return true;
  if (k >= key::alt(key::F(1)) && k <= key::alt(key::F(12))) return true;
  // This range takes in the ASCII control codes, carriage return (13) among them. Tab lies in it
  // too and is excepted so that the caller goes on handling it.
  if (k >= 1 && k <= 26 && k != key::Tab) return true;
  if (k >= key::ctrl(key::Virtual + '0') && k <= key::ctrl(key::Virtual + '9')) return true;
  if (k >= key::ctrl(key::F(1)) && k <= key::ctrl(key::F(12))) return true;
  return k == key::Esc;
}

}  // namespace

// The font entry must be in the parameters before the platform base is constructed, hence the call
// in the initializer list. The three mix-in bases are set up only afterwards, in the body.
kvComboBox::kvComboBox(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                       bool visible)
    : VygComboBox(parent, owner, pos, size, withEditFont(std::move(presParam)), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvTooltip::Init();
  kvEdit::Init();
  tabStop = true;
}

// Calling it again on an existing window does nothing, so the items are not added twice. If the
// platform creation yields no window, everything preset stays in the fields and a later call can
// apply it.
gui::Window& kvComboBox::create() {
  const int n = count();
  if (exists()) return *this;
  joinGroup(*this, GetParent());
  VygComboBox::create();
  if (!exists()) return *this;  // its parent has no window yet
  kvParent::Create();
  if (oMenu && oMenu->Status() == 0 && oMenu->hasMethod("Create")) oMenu->send("Create");
  followFocusFrame(*this, GetParent());
  // Goes to the platform's addItem directly: the texts are already in aDisplay, and AddItem would
  // append them there a second time.
  for (const auto& t : aDisplay) VygComboBox::addItem(t);
  // A free text set before the window existed stays the value; a drop-down list otherwise
  // starts on its first item.
  const bool freeText = !cRetSleData.empty() && (nDefSelect < 1 || nDefSelect > n);
  // A valid nDefSelect wins over a waiting text. With three items and nothing preset, a type 3 box
  // gets position 1 and shows the first text; with an empty list nDefSelect also becomes 1, but
  // the range test below keeps aDisplay from being read.
  if (type == 3 && !freeText && (nDefSelect < 1 || nDefSelect > n)) nDefSelect = 1;
  if (nDefSelect >= 1 && nDefSelect <= n) setEditText(aDisplay[std::size_t(nDefSelect - 1)]);
  else if (freeText) setEditText(cRetSleData);
  // The link has to be taken over before the enable state is applied last; no value is read
  // through it here, that is left to SetData.
  takeOverDataLink();
  if (lEnable) *lEnable ? Enable() : Disable();
  return *this;
}

void kvComboBox::destroy() {
  if (exists()) VygComboBox::destroy();
}

bool kvComboBox::Enable() { return setEnabled(*this, lEnable, true); }

bool kvComboBox::Disable() { return setEnabled(*this, lEnable, false); }

void kvComboBox::addToPlatform(const std::string& text) {
  if (exists()) VygComboBox::addItem(text);
}

// The first element decides how an array is read. {{"Red", 1}, {"Blue", 2}} adds the texts Red and
// Blue with the data 1 and 2, while {"Red", "Blue"} adds each text as its own data. A flat {"Red",
// 1} is therefore two items here, although InsItem and SetItem read it as one pair. Empty arrays
// and values that are neither array nor text are ignored.
kvComboBox& kvComboBox::AddItem(const Value& x) {
  if (x.isArray() && !x.items().empty()) {
    const auto items = x.items();  // a copy: the caller's array may be this list's source
    const bool pairs = items[0].isArray() && items[0].items().size() >= 2;
    for (const auto& e : items) {
      if (pairs && e.isArray() && e.items().size() >= 2) {
        aDisplay.push_back(displayText(e.items()[0]));
        aData.push_back(e.items()[1]);
      } else {
        // A stray element among pairs is taken as a plain value, as in a list of texts.
        aDisplay.push_back(displayText(e));
        aData.push_back(e);
      }
      addToPlatform(aDisplay.back());
    }
  } else if (x.isText()) {
    aDisplay.push_back(x.text());
    aData.push_back(x);
    addToPlatform(x.text());
  }
  return *this;
}

// The new item goes before the one at pos, so valid positions end at the current count: appending
// is AddItem's task, and an empty list refuses every position. An unsuitable x inserts nothing but
// still answers true, since the result speaks of the position only.
bool kvComboBox::InsItem(const Value& pos, const Value& x) {
  const auto p = position(pos, 1, count());
  if (!p) return false;
  std::string text;
  Value value;
  if (x.isArray() && x.items().size() >= 2) {
    text = displayText(x.items()[0]);
    value = x.items()[1];
  } else if (x.isText()) {
    text = x.text();
    value = x;
  } else {
    return true;
  }
  if (exists()) insItem(*p, text);
  aDisplay.insert(aDisplay.begin() + (*p - 1), text);
  aData.insert(aData.begin() + (*p - 1), value);
  return true;
}

// Unlike InsItem it accepts a plain value of any type, which becomes the data while its text form
// is shown. An array with fewer than two elements changes nothing.
bool kvComboBox::SetItem(const Value& pos, const Value& x) {
  const auto p = position(pos, 1, count());
  if (!p) return false;
  const auto i = std::size_t(*p - 1);
  if (x.isArray()) {
    if (x.items().size() < 2) return true;
    const std::string text = displayText(x.items()[0]);
    // The platform is asked first: if it refuses the new text, both lists keep the old item and
    // stay in step with the widget.
    if (exists() && !setItem(*p, text)) return true;
    aDisplay[i] = text;
    aData[i] = x.items()[1];
  } else {
    const std::string text = displayText(x);
    if (exists() && !setItem(*p, text)) return true;
    aDisplay[i] = text;
    aData[i] = x;
  }
  return true;
}

kvComboBox& kvComboBox::DelItem(const Value& pos) {
  // Must be read before the erase, because the selected position is worked out from the lists and
  // the widget as they stand now.
  const int sel = GetSelected();
  if (const auto p = position(pos, 1, count())) {
    aDisplay.erase(aDisplay.begin() + (*p - 1));
    aData.erase(aData.begin() + (*p - 1));
    if (exists()) delItem(*p);
    // Deleting the selected item or one before it moves the selection to the new first item. With
    // item 3 selected, deleting 2 selects 1, while deleting 4 leaves 3 selected. If the list has
    // become empty, SelectItem(1) finds no valid position and does nothing.
    if (sel >= *p) {
      SelectItem(1);
      if (!exists()) nDefSelect = 1;
    }
  } else if (pos.isNil()) {
    // Only a missing position empties the list; a number out of range or a value of another type
    // is ignored.
    if (exists()) clear();
    aDisplay.clear();
    aData.clear();
  }
  return *this;
}

kvComboBox& kvComboBox::Clear() {
  if (exists()) clear();
  aDisplay.clear();
  aData.clear();
  return *this;
}

std::string kvComboBox::GetItem(const Value& pos) const {
  const auto p = position(pos, 1, count());
  return p ? aDisplay[std::size_t(*p - 1)] : std::string();
}

Value kvComboBox::GetItemData(const Value& pos) const {
  const auto p = position(pos, 1, int(aData.size()));
  return p ? aData[std::size_t(*p - 1)] : Value();
}

// The pairs have the form AddItem reads, so the result can fill another combo box.
Value kvComboBox::GetAllData() const {
  Value all = Value::array();
  for (std::size_t i = 0; i < aDisplay.size(); ++i) all.items().push_back(Value::array({aDisplay[i], aData[i]}));
  return all;
}

// Position 0 means no item. Before the window exists it drops the preset selection and its text;
// with a window it is ignored, as is a position past the end at either time. With a window
// nDefSelect is left alone, so a caller that wants the new item as the reference for Changed and
// Undo must set it itself.
kvComboBox& kvComboBox::SelectItem(const Value& pos) {
  const auto p = position(pos, 0, count());
  if (!p) return *this;
  if (!exists()) {
    nDefSelect = *p;
    nListPos = *p;
    cRetSleData = *p ? aDisplay[std::size_t(*p - 1)] : std::string();
    return *this;
  }
  if (*p == 0) return *this;
  setEditText(aDisplay[std::size_t(*p - 1)]);
  // The widget's setData takes two forms here: a text goes to the edit part, as in setEditText,
  // and an array of positions marks the list part.
  VygComboBox::setData(Value::array({*p}));
  nListPos = *p;
  return *this;
}

int kvComboBox::matchTrimmed(const std::string& t) const {
  for (std::size_t i = 0; i < aDisplay.size(); ++i)
    if (platform::UPPER(aDisplay[i]) == t) return int(i) + 1;
  return 0;
}

// An editable box is judged by its typed text, ignoring case and outer blanks, so an unlisted text
// gives 0. Other boxes go by the list part, which has no marks before the window exists and then
// also gives 0.
int kvComboBox::GetSelected() const {
  if (editable()) return matchTrimmed(platform::UPPER(platform::ALLTRIM(SleData())));
  const Value l = ListData();
  return l.items().empty() ? 0 : int(l.items()[0].numOr(0));
}

std::string kvComboBox::GetSelectedString() const {
  if (editable()) return SleData();
  const Value l = ListData();
  if (l.items().empty()) return {};
  const auto p = position(l.items()[0], 1, count());
  return p ? aDisplay[std::size_t(*p - 1)] : std::string();
}

// A typed text that is not in the list is its own data. With "Red" stored as 1, typing " red "
// gives 1 and typing "Pink" gives the text "Pink".
Value kvComboBox::GetSelectedData() const {
  if (editable()) {
    const std::string t = platform::ALLTRIM(SleData());
    const int k = matchTrimmed(platform::UPPER(t));
    return k > 0 && k <= int(aData.size()) ? aData[std::size_t(k - 1)] : Value(t);
  }
  const Value l = ListData();
  if (l.items().empty()) return {};
  const auto p = position(l.items()[0], 1, int(aData.size()));
  return p ? aData[std::size_t(*p - 1)] : Value();
}

// Any argument other than a number from 1 to 2 leaves the type alone, so a call without one simply
// reads it.
int kvComboBox::TransferType(const Value& v) {
  const int before = nTransType;
  if (const auto p = position(v, 1, 2)) nTransType = *p;
  return before;
}

std::string kvComboBox::SleData() const { return exists() ? editBuffer() : cRetSleData; }

Value kvComboBox::ListData() const {
  if (!exists()) return Value::array();
  Value l = VygComboBox::getData();
  // With nothing marked, the position is derived from the edit text by an exact, case-sensitive
  // comparison; the first of several equal texts wins. With a window the result thus has at least
  // one element, whereas without one it is empty.
  if (l.items().empty()) {
    const std::string t = editBuffer();
    int found = 0;
    for (std::size_t i = 0; i < aDisplay.size() && !found; ++i)
      if (aDisplay[i] == t) found = int(i) + 1;
    l.items().push_back(found);
  }
  return l;
}

void kvComboBox::setEditText(const std::string& text) {
  // Before the window exists the text waits for Create, which shows it.
  if (!exists()) cRetSleData = text;
  else VygComboBox::setData(Value(text));
}

// Moves the block out of the inherited slot into bDataLink. It runs in create, SetData and
// GetData, so a link assigned at any time is picked up before its next use, and an empty slot
// leaves the earlier one in place.
void kvComboBox::takeOverDataLink() {
  if (on.dataLink) {
    bDataLink = on.dataLink.block;
    on.dataLink = Value();
  }
}

void kvComboBox::reportChange() {
  if (lNotify) notifyChange(*this, GetParent());
}

// Resolves the value to an item or a free text, makes that the new reference state, then reports a
// change if there was one. Without a value it loads through the data link; if there is no link
// either, it returns the current value and writes nothing.
Value kvComboBox::SetData(const Value& value, const Value& notifyArg, const Value& changedArg) {
  takeOverDataLink();
  Value uData = value;
  Value notifyV = notifyArg;
  if (uData.isNil()) {
    if (!bDataLink.isBlock()) return GetData(false);
    uData = bDataLink.eval();
    // A load through the link stays silent unless the caller passed a logical; an explicitly given
    // value is announced by default.
    if (!notifyV.isLogical()) notifyV = false;
  }
  bool changed = changedArg.logicalOr(false);
  const bool notify = notifyV.logicalOr(true);
  // Kept before SelectItem or freeText overwrites nListPos, since the comparison further down
  // needs the old position.
  const int oldListPos = nListPos;

  // With "Ber" in the edit part, "Berlin" is not counted as a change by this test; going from
  // "Berlin" to "Ber" is. Clearing nDefSelect makes Changed compare texts instead of positions.
  auto freeText = [&](const std::string& text) {
    // "=" of the runtime: an edit text the new one begins with counts as no change.
    if (!platform::xbEquals(text, editText())) changed = true;
    setEditText(text);
    nDefSelect = 0;
    nListPos = 0;
  };

  if (nTransType == 1) {
    // In transfer type 1 a number picks an item by position, not by its data. One outside the list
    // changes neither selection nor text.
    if (const auto p = uData.isNumber() ? position(uData, 1, count()) : std::nullopt) {
      SelectItem(*p);
      nDefSelect = *p;
    } else if (uData.isText()) {
      // Kept because uData is turned into the upper-cased, right-trimmed form for the search,
      // which is also what the call returns. If nothing matches, the text must be shown as it was
      // passed.
      const std::string passed = uData.text();
      uData = upperTrim(passed);
      int found = 0;
      for (std::size_t i = 0; i < aDisplay.size() && !found; ++i)
        if (upperTrim(aDisplay[i]) == uData.text()) found = int(i) + 1;
      if (found) {
        SelectItem(found);
        nDefSelect = found;
      } else {
        freeText(passed);
      }
    }
    cValtype.assign(1, 'C');
  } else {
    // Remembers the type letter of the value so that GetData can hand back the same type, even if
    // the user types a text that is in no item.
    cValtype = std::string(1, uData.type());
    int found = 0;
    for (std::size_t i = 0; i < aData.size() && !found; ++i)
      if (sameExact(aData[i], uData)) found = int(i) + 1;
    if (found) {
      SelectItem(found);
      nDefSelect = found;
    } else {
      freeText(ASSTRING(uData));
    }
  }
  // Leaving a known position counts as a change: 2 to 3 does, and so does 2 to 0 through a free
  // text. The first selection, from 0 to 3, does not, unless the caller asked for it.
  if (oldListPos != 0 && oldListPos != nListPos) changed = true;
  // Taken after the new text is shown, as the reference Changed compares a free text with.
  cSleData = editText();
  if (changed && notify) reportChange();
  return uData;
}

// Reads by transfer type, converts, then writes through the link, so the block receives the
// converted value. SetData calls it with false to keep a plain read from writing.
Value kvComboBox::GetData(const Value& writeArg) {
  takeOverDataLink();
  const bool write = writeArg.logicalOr(true);
  Value v;
  if (nTransType == 1) {
    v = GetSelectedString();
  } else {
    v = GetSelectedData();
    if (v.isNil() && editable()) v = SleData();
  }
  // If SetData last got a number and the user types the unlisted text "42", GetSelectedData
  // returns that text and it becomes the number 42 here. Before the first SetData cValtype is
  // empty and the value passes unconverted.
  if (cValtype == "C" && !v.isText()) v = ASSTRING(v);
  else if (cValtype == "N" && !v.isNumber()) v = v.isText() ? platform::VAL(v.text()) : Value(0);
  else if (cValtype == "D" && v.isText()) v = platform::CTOD(v.text());
  else if (cValtype == "L" && !v.isLogical()) v = CASTL(v);
  if (bDataLink.isBlock() && write) bDataLink.eval(Args{v});
  return v;
}

// Returns to the item of the last reference position. When that is 0, as after a free text, an
// existing window keeps what it shows.
kvComboBox& kvComboBox::Undo() {
  SelectItem(nDefSelect);
  return *this;
}

// With a reference item the positions are compared, so typing the same text in other case is no
// change. A box that is not editable and has no reference item counts as changed once something is
// selected.
bool kvComboBox::Changed() const {
  if (nDefSelect > 0) return GetSelected() != nDefSelect;
  // The whole text counts: an extended or newly typed text must be written.
  if (editable()) return platform::RTRIM(SleData()) != platform::RTRIM(cSleData);
  return GetSelected() > 0;
}

bool kvComboBox::Validate(const Value& allArg) {
  const Value block = on.validate.block;
  const bool all = allArg.logicalOr(false);
  if (!isEnabled() || !isVisible()) return true;
  const ObjectPtr parent = GetParent();
  if (validationOff(parent)) return true;
  return runValidation(*this, parent, [&] {
    // A missing block passes, while a block whose result is not a logical fails the validation.
    return block.isBlock() ? block.eval(Args{Value(shared_from_this()), all}).logicalOr(false) : true;
  });
}

bool kvComboBox::SetFocus() {
  if (!exists()) return false;
  setInputFocus();
  return true;
}

// Each stage may end the handling, so their order matters: the key that opens the list, keys for
// the dialog, the help link, the internal key handler, the widget, and last the control's own key
// block.
void kvComboBox::Keyboard(int k) {
  Lastkey(k);
  if (k == SELECTIONKEY()) {
    listBoxFocus(true);
    return;
  }
  const Value self(shared_from_this());
  if (editable()) {
    if (k == key::Enter) gui::PostAppEvent(ev::ItemSelected, {}, {}, shared_from_this());
    else if ((k >= 32 && k <= 255) || k == key::Backspace || k == key::Delete) reportChange();
  } else if (k != key::Tab && passedToParent(k)) {
    parentKeyboard(GetParent(), k);
    return;
  }
  // Reached only by an editable box: in the others passedToParent has already sent Ctrl+F1 to the
  // parent.
  if (k == key::ctrl(key::F1) && kvHelpLink.isObject()) {
    kvHelpLink.object()->send("ShowHelpLink");
    return;
  }
  if (offerInternalKeyboard(k, shared_from_this())) return;
  // Enter of an editable field selects through the event posted above; the widget's own
  // Enter would select a second time.
  if (!(editable() && k == key::Enter)) VygComboBox::keyboard(k);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), self});
  if (editable() && k == key::Enter) {
    // Posted after the ItemSelected event above, and only if the internal key handler did not take
    // the key.
    if (const ObjectPtr parent = GetParent()) gui::PostAppEvent(ev::Keyboard, key::Enter, {}, parent);
  }
}

void kvComboBox::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (!exists()) return;
  const Value self(shared_from_this());
  // Runs ahead of every event, so a choice marked in the list reaches the edit part before this
  // event's own handling, such as validation on loss of focus, reads the text. The range test
  // covers a list that has shrunk since the marking.
  if (nTmpSelect > 0 && !listBoxFocus()) {
    // The item last marked in the open list goes to the edit field once the list is closed.
    if (nTmpSelect <= count()) setEditText(aDisplay[std::size_t(nTmpSelect - 1)]);
    nTmpSelect = 0;
  }
  const ObjectPtr parent = GetParent();
  switch (code) {
    case ev::Keyboard:
      takeKeyboardBlock(*this, bXKeyboard);
      break;
    case ev::LbDown:
      if (!hasInputFocus()) setInputFocus();
      break;
    case ev::RbDown:
      // CallContextMenu answers true inside a kvDialog even when no menu opened, and the platform
      // then does not see the click.
      if (CallContextMenu(mp1)) return;
      break;
    case ev::KillInputFocus:
      // Leaving is handled only if the control no longer has the focus; otherwise neither
      // validation nor the frame change takes place.
      if (!hasInputFocus()) {
        if (const ObjectPtr bar = APPSTATUSBAR(); bar && bar->hasMethod("SetMessage")) bar->send("SetMessage");
        Validate(false);
        paintFrame(*this, 3);
        Lastkey(0);
      }
      break;
    case ev::SetInputFocus:
      Lastkey(0);
      tellFocus(*this, parent);
      if (bPreBlock.isBlock()) bPreBlock.eval(Args{self});
      paintFrame(*this, 1);
      break;
    case ev::Paint:
      paintFrame(*this, hasInputFocus() ? 1 : 3);
      break;
    case ev::ItemMarked:
      // The marked position is only noted while the list has the focus, so moving through the open
      // list does not rewrite the edit text at each step.
      if (listBoxFocus()) {
        const Value l = VygComboBox::getData();
        if (!l.items().empty()) nTmpSelect = int(l.items()[0].numOr(0));
      }
      break;
    case ev::ItemSelected: {
      reportChange();
      const std::string t = editText();
      // Finds the position again from the exact text, leaving 0 for a free text. nDefSelect is not
      // touched, which is how Changed can still tell the user's choice from the value that was
      // set.
      nListPos = 0;
      for (std::size_t i = 0; i < aDisplay.size() && !nListPos; ++i)
        if (aDisplay[i] == t) nListPos = int(i) + 1;
      break;
    }
    default:
      break;
  }
  VygComboBox::handleEvent(code, mp1, mp2);
}

kvComboBox& kvComboBox::Hide(bool temporary) {
  hideControl(*this, lHidden, temporary);
  paintFrame(*this, 3);
  return *this;
}

kvComboBox& kvComboBox::Show() {
  showControl(*this, lHidden);
  paintFrame(*this, 3);
  return *this;
}

ObjectPtr kvComboBox::CreateContextMenu(const Value& title) {
  // The caller adds the items; a context menu shows no title.
  auto menu = std::make_shared<kvContextMenu>(shared_from_this());
  menu->Title(Args{title.isText() ? title : Value("")});
  oMenu = menu;
  // CallContextMenu uses oMenu only while this is set and otherwise takes the dialog's menu.
  lContext = true;
  return oMenu;
}

// The result tells whether the control sits in a kvDialog, not whether a menu was shown.
bool kvComboBox::CallContextMenu(const Value& pos) {
  const ObjectPtr dlg = GETPARENTDIALOG(shared_from_this());
  if (!dlg || !dlg->isDerivedFrom("kvDialog")) return false;
  const ObjectPtr menu = oMenu && lContext ? oMenu : dialogContextMenu(shared_from_this());
  if (menu && pos.isArray() && pos.items().size() >= 2) {
    // The control's height less that of its list part: the menu opens below the click
    // by the height of the entry part.
    pos.items()[1] = pos.items()[1].numOr(0) - SleSize().h;
    popupMenu(menu, shared_from_this(), pos);
  }
  return true;
}

const platform::ClassInfo& kvComboBox::staticClassInfo() {
  using platform::MessageFn;
  // The handlers capture these two helpers by value because they outlive this call. An object of
  // another class makes the reference cast throw.
  auto self = [](Object& o) -> kvComboBox& { return dynamic_cast<kvComboBox&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvComboBox&>(o).shared_from_this()); };
  // The definition is built on the first call only; later calls return the same class information.
  static const platform::ClassInfo& info = [&]() -> const platform::ClassInfo& {
    platform::ClassDef def("kvComboBox", {&VygComboBox::staticClassInfo(), &kvParent::staticClassInfo(),
                                          &kvTooltip::staticClassInfo(), &kvEdit::staticClassInfo()});
    return dataControlMethods<kvComboBox>(def)
        .method("Destroy", MessageFn([=](Object& o, const Args&) {
                  self(o).destroy();
                  return me(o);
                }))
        .method("AddItem", MessageFn([=](Object& o, const Args& a) {
                  self(o).AddItem(a[0]);
                  return me(o);
                }))
        .method("InsItem",
                MessageFn([=](Object& o, const Args& a) { return self(o).InsItem(a[0], a[1]) ? me(o) : Value(0); }))
        .method("SetItem",
                MessageFn([=](Object& o, const Args& a) { return self(o).SetItem(a[0], a[1]) ? me(o) : Value(0); }))
        .method("DelItem", MessageFn([=](Object& o, const Args& a) {
                  self(o).DelItem(a[0]);
                  return me(o);
                }))
        .method("Clear", MessageFn([=](Object& o, const Args&) {
                  self(o).Clear();
                  return me(o);
                }))
        .method("GetAllData", MessageFn([=](Object& o, const Args&) { return self(o).GetAllData(); }))
        .method("CreateContextMenu",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).CreateContextMenu(a[0])); }))
        .method("CallContextMenu",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).CallContextMenu(a[0])); }))
        .method("GetItem", MessageFn([=](Object& o, const Args& a) { return Value(self(o).GetItem(a[0])); }))
        .method("GetItemData", MessageFn([=](Object& o, const Args& a) { return self(o).GetItemData(a[0]); }))
        .method("SelectItem", MessageFn([=](Object& o, const Args& a) {
                  self(o).SelectItem(a[0]);
                  return me(o);
                }))
        .method("GetSelected", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetSelected()); }))
        .method("GetSelectedString",
                MessageFn([=](Object& o, const Args&) { return Value(self(o).GetSelectedString()); }))
        .method("GetSelectedData", MessageFn([=](Object& o, const Args&) { return self(o).GetSelectedData(); }))
        .method("GetSelectedPos", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetSelectedPos()); }))
        .member("TransferType", MessageFn([=](Object& o, const Args& a) { return Value(self(o).TransferType(a[0])); }))
        .method("Changed", MessageFn([=](Object& o, const Args&) { return Value(self(o).Changed()); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args&) { return self(o).SetFocus() ? me(o) : Value(); }))
        .method("Undo", MessageFn([=](Object& o, const Args&) {
                  self(o).Undo();
                  return me(o);
                }))
        .method("__sleData", MessageFn([=](Object& o, const Args&) { return Value(self(o).SleData()); }))
        .method("__listData", MessageFn([=](Object& o, const Args&) { return self(o).ListData(); }))
        .member("Menu", MessageFn([=](Object& o, const Args&) {
                  auto m = self(o).Menu();
                  return objectValue(m);
                }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVCOMBOBOX() { return kvComboBox::staticClassInfo(); }

}  // namespace vexa2
