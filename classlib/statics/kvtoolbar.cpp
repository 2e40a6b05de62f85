/*
 * Keeps a list of rows and turns it into buttons laid out from left to right in a strip at the top
 * of a window. Rows added before the build are only recorded; BuildItems then makes their buttons,
 * and rows added later get theirs at once. From then on Resize does the placing: it moves existing
 * buttons, works out the range from wLeftVisible to wRightVisible, and uses Hide and Show to apply
 * it. lBuild separates the two phases, and lScroll tells whether the scroll buttons are in use.
 * Vertical positions grow upwards. The class table at the end makes the methods callable by name.
 */
#include "classlib/statics/kvtoolbar.h"

#include <algorithm>
#include <cmath>

#include <QtWidgets/QWidget>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/statics/kvtbbutton.h"
#include "platform/gui/events.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// Item IDs are numbers; two IDs are the same when they are equal numbers (or equal texts,
// which InsItem lets through).
bool sameId(const Value& a, const Value& b) {
  // A number and a text are never the same, and NIL matches nothing, not even NIL, so a lookup
  // without an ID finds no row.
  if (a.isNumber() && b.isNumber()) return a.num() == b.num();
  if (a.isText() && b.isText()) return a.text() == b.text();
  return false;
}

// The picture of a row: the value itself, or the first element of an array.
Value pictureOf(const Value& picture) {
  if (!picture.isArray()) return picture;
  const auto& a = picture.items();
  // An empty array gives NIL, which BuildItems passes over without making a button.
  return a.empty() ? Value() : a[0];
}

bool isSeparatorPicture(const Value& p) {
  // Both numbers count because a row can be recorded with -2 and BuildPbItem rewrites it to 2024;
  // later passes must still see a separator.
  return p.isNumber() && (p.num() == kvToolBar::SeparatorId || p.num() == kvToolBar::SeparatorBitmap);
}

bool isBlank(const Value& v) {
  if (v.isNil()) return true;
  if (!v.isText()) return false;
  // An empty text is blank too, since the search then finds nothing; a text holding a tab is not.
  return v.text().find_first_not_of(' ') == std::string::npos;
}

// One ID, or the elements of an array of IDs.
std::vector<Value> idList(const Value& ids) {
  if (ids.isArray()) return ids.items();
  return {ids};
}

}  // namespace

kvToolBar::kvToolBar(gui::WindowPtr owner, platform::ObjectPtr menu)
    : kvStatic(owner ? owner : asWindow(GETAPP()), {}, {}, {},
               // The bar's background is the button face; erased frames are painted in it.
               Value::array({Value::array({Value(4), Value(-53)})}), false),
      oMenu(std::move(menu)) {
  kvContainer::Init();
}

// Defined here because hover_ is a unique_ptr to a class the header only declares, and deleting it
// needs the full type.
kvToolBar::~kvToolBar() { stopHover(); }

// Any number is taken, zero and negative ones included. It counts from the next layout on; buttons
// already placed do not move by this call.
double kvToolBar::GapSize(const Value& v) {
  if (v.isNumber()) wGapSize = v.num();
  return wGapSize;
}

double kvToolBar::SeparatorSize(const Value& v) {
  if (v.isNumber()) wSeparatorSize = v.num();
  return wSeparatorSize;
}

// Both numbers are replaced together or not at all. Height() follows the second one: 22 gives 29,
// and 32.5 gives 39 because the fraction is cut off.
std::array<double, 2> kvToolBar::ButtonSize(const Value& v) {
  if (v.isArray() && v.items().size() >= 2 && v.items()[0].isNumber() && v.items()[1].isNumber())
    aButtonSize = {v.items()[0].num(), v.items()[1].num()};
  return aButtonSize;
}

// The result points into aTbButton, so it must not be kept across AddItem, InsItem, DelItem or
// destroy, which can move or remove the rows. Separators share the ID -2, so looking that up gives
// the first of them.
kvTbItem* kvToolBar::FindItem(const Value& id) {
  for (auto& row : aTbButton)
    if (sameId(row.id, id)) return &row;
  return nullptr;
}

const kvTbItem* kvToolBar::FindItem(const Value& id) const {
  // Casting const away is harmless here, as the other overload changes nothing; the result becomes
  // const again on return.
  return const_cast<kvToolBar*>(this)->FindItem(id);
}

// Enabling, SetProperty and the getters pass through this filter, so they leave separators alone.
// A non-null result also guarantees that FindItem finds the row, which the callers rely on when
// they use its result unchecked.
std::shared_ptr<kvTbButton> kvToolBar::usableButton(const Value& id) const {
  const kvTbItem* row = FindItem(id);
  if (!row || !row->button || row->button->IsSeparator()) return nullptr;
  return row->button;
}

int kvToolBar::ItemSwitchMode(const Value& id, const Value& mode) {
  const kvTbItem* row = FindItem(id);
  if (!row || !row->button) return 0;
  // Read before the change, because the caller gets the previous mode, unlike the size accessors
  // above, which return the new value.
  const int before = row->button->SwitchMode();
  row->button->SwitchMode(mode);
  return before;
}

// --- creation ---

kvToolBar& kvToolBar::CalcDlgSize(gui::Point& pos, gui::Size& size, double& height) {
  height = Height();
  // With y growing upwards, lowering the bottom by as much as the height grows leaves the top
  // where it was: y 100 and height 300 become 71 and 329 for a bar of 29, and the top stays at
  // 400.
  pos.y -= height;
  size.h += height;
  return *this;
}

gui::Window& kvToolBar::create() { return Create(); }

kvToolBar& kvToolBar::Create() {
  auto owner = std::dynamic_pointer_cast<gui::VygDialog>(GetParent());
  if (Status() == 1) return *this;
  auto self = std::static_pointer_cast<kvToolBar>(shared_from_this());
  // Sent before anything is built, so rows added in reply are only recorded and BuildItems makes
  // them in one pass. Height is read afterwards, so a button size set in reply still counts.
  if (oMenu && oMenu->hasMethod("_Toolbar_")) oMenu->send("_Toolbar_", Args{Value(shared_from_this())});
  const double b = Height();
  if (owner && (owner->isDerivedFrom("kvApp") || owner->isDerivedFrom("kvDialog"))) {
    // The bar lies at the top edge of the window's drawing area, as wide as the area.
    const gui::Size area = owner->drawingArea() ? owner->drawingArea()->currentSize() : owner->currentSize();
    // Must be set before BuildItems, which derives the vertical position of the buttons from it.
    lDlgWin = !owner->isDerivedFrom("kvApp");
    kvStatic::Create(owner, nullptr, gui::Point{0, area.h - b}, gui::Size{area.w, b});
    kvContainer::Create();
    // In a dialog the line lies inside the bar, 2 above its lower edge; in the application window
    // it lies along the upper edge, at y = b.
    if (lDlgWin) oLine = std::make_shared<kvStatic>(self, nullptr, gui::Point{0, 2}, gui::Size{area.w, 2});
    else oLine = std::make_shared<kvStatic>(self, nullptr, gui::Point{0, b}, gui::Size{area.w, 0});
    oLine->type = 17;
    oLine->Create();
  }
  BuildItems();
  // The branch above is skipped for other kinds of owner, so the status is asked again before the
  // hover timer is started.
  if (Status() == 1) {
    if (widget()) widget()->setMouseTracking(true);
    startHover();
  }
  return *this;
}

// The IDs given to these buttons are the same constants that Resize accepts as scroll steps, so
// the two must stay in agreement.
std::shared_ptr<kvTbButton> kvToolBar::makeScrollButton(int id, int bitmap, double x, const char* tooltip) {
  auto self = std::static_pointer_cast<kvToolBar>(shared_from_this());
  auto button = std::make_shared<kvTbButton>(self, Value(id), gui::Point{x, wYPos},
                                             gui::Size{aButtonSize[0], aButtonSize[1]}, Value(tooltip));
  button->SetCaption(Value(bitmap));
  button->Create();
  return button;
}

kvToolBar& kvToolBar::BuildItems() {
  // From here on AddItem and InsItem build their button at once, and Resize really lays out.
  lBuild = true;
  const gui::Size size = currentSize();
  const double w = size.w, bw = aButtonSize[0], bh = aButtonSize[1];
  const std::size_t n = aTbButton.size();
  // A bar 29 high with buttons 22 high gives trunc(2.5) = 2. In a dialog this becomes 6, or 4 when
  // the owner's border is 2, which lifts the buttons above the line.
  wYPos = std::trunc((size.h - 2 - bh) / 2);
  if (lDlgWin) {
    auto owner = std::dynamic_pointer_cast<gui::VygDialog>(GetParent());
    wYPos += owner && owner->border == 2 ? 2 : 4;
  }
  wLeftVisible = 1;
  double x = 2;
  for (std::size_t i = 1; i <= n; ++i) {
    // Stops following i once scrolling starts, so it keeps the number of the last row that is
    // shown.
    if (!lScroll) wRightVisible = i;
    const Value p = pictureOf(aTbButton[i - 1].picture);
    if (isSeparatorPicture(p)) {
      BuildPbItem(i, x);
      x += wSeparatorSize;
    } else if (p.isText() || p.isNumber()) {
      x += wGapSize;
      BuildPbItem(i, x);
      x += bw;
    } else {
      continue;
    }
    // Scrolling starts after the last row for which one more button, two gaps and the two
    // scroll buttons no longer fit; the last row never starts it.
    if (!lScroll && x + bw + 2 * wGapSize + 2 * bw >= w && i < n) lScroll = true;
  }
  wItemWidth = x;
  if (lScroll) {
    // The two scroll buttons take the right end: at width 200 with no gap they stand at 156 and
    // 178.
    x = w - wGapSize - 2 * bw;
    aTbScroll[0] = makeScrollButton(kvTbButton::ScrollLeft, ScrollLeftBitmap, x, "Scroll left");
    aTbScroll[1] = makeScrollButton(kvTbButton::ScrollRight, ScrollRightBitmap, x + bw, "Scroll right");
    wItemWidth = w;
  } else {
    // Built out of sight, disabled and hidden, for a later layout to use.
    aTbScroll[0] = makeScrollButton(kvTbButton::ScrollLeft, ScrollLeftBitmap, 2000, "Scroll left");
    // The enabled state marks a scroll button as in use: Show passes over disabled ones, and
    // Resize enables them when they are needed.
    aTbScroll[0]->disable();
    aTbScroll[0]->Hide();
    aTbScroll[1] = makeScrollButton(kvTbButton::ScrollRight, ScrollRightBitmap, 2000, "Scroll right");
    aTbScroll[1]->disable();
    aTbScroll[1]->Hide();
  }
  return *this;
}

kvToolBar& kvToolBar::BuildPbItem(std::size_t item, double x) {
  // Items are counted from 1, and a number outside the rows is ignored.
  if (item < 1 || item > aTbButton.size()) return *this;
  auto self = std::static_pointer_cast<kvToolBar>(shared_from_this());
  kvTbItem& row = aTbButton[item - 1];
  const double bw = aButtonSize[0], bh = aButtonSize[1];
  if (isSeparatorPicture(pictureOf(row.picture))) {
    // Brings both separator numbers to one form, so the row holds 2024 from now on.
    row.picture = Value(SeparatorBitmap);
    auto sep = std::make_shared<kvTbButton>(self, row.id, gui::Point{x, wYPos}, gui::Size{wSeparatorSize, bh},
                                            Value(""), Value(true));
    sep->SetCaption(Value(SeparatorBitmap));
    sep->Create();
    row.button = sep;
    return *this;
  }
  std::string tooltip;
  bool enabled = true;
  if (!isBlank(row.tooltip)) {
    tooltip = row.tooltip.textOr();
  } else if (oMenu && oMenu->hasMethod("GetItemEx")) {
    // Without a tooltip of its own the button shows the menu item's message and starts in
    // the menu item's enabled state.
    const Value ex = oMenu->send("GetItemEx", Args{row.id});
    // Elements are counted from 0: the fifth one is the message and the eighth the enabled state.
    // A reply of five elements gives a tooltip and leaves the button enabled; a reply that is no
    // array gives no tooltip and an enabled button.
    if (ex.isArray() && !ex.items().empty()) {
      const auto& e = ex.items();
      tooltip = e.size() > 4 ? e[4].textOr() : std::string();
      enabled = e.size() <= 7 || e[7].logicalOr(true);
    }
  }
  auto button = std::make_shared<kvTbButton>(self, row.id, gui::Point{x, wYPos}, gui::Size{bw, bh}, Value(tooltip));
  button->SetCaption(row.picture);
  button->SwitchMode(Value(row.switchMode));
  button->Create();
  if (!enabled) button->disable();
  // Once BuildItems has turned scrolling on, the rows that follow lie beyond the visible part.
  // Their buttons are made hidden, and a later Resize shows them when their turn comes.
  if (lScroll) button->Hide();
  row.button = button;
  return *this;
}

// --- items ---

kvToolBar& kvToolBar::AddItem(Value id, Value bitmap, Value activate, Value tooltip, Value switchMode) {
  // The ID -2 decides alone: whatever picture was given is replaced, so the row also passes the
  // check below.
  if (id.isNumber() && id.num() == SeparatorId) bitmap = Value(SeparatorId);
  // A picture is a number or an array; a file name comes inside an array.
  const bool empty = (bitmap.isNumber() && bitmap.num() == 0) || (bitmap.isArray() && bitmap.items().empty());
  if ((!bitmap.isNumber() && !bitmap.isArray()) || empty) return *this;
  // Any ID that is no number, a text included, is replaced by the next count, starting at 1.
  // InsItem does this for NIL alone.
  if (!id.isNumber()) id = Value(++wPCnt);
  aTbButton.push_back({id, nullptr, std::move(activate), std::move(bitmap), std::move(tooltip),
                       switchMode.isNumber() ? int(switchMode.num()) : 0});
  // A bar already built gets the button at once, at x = 10 until the next layout.
  if (lBuild) BuildPbItem(aTbButton.size(), 10);
  return *this;
}

kvToolBar& kvToolBar::InsItem(Value id, Value pos, Value bitmap, Value activate, Value tooltip, Value switchMode) {
  if (id.isNumber() && id.num() == SeparatorId) bitmap = Value(SeparatorId);
  if (id.isNil()) id = Value(++wPCnt);
  kvTbItem row{id, nullptr, std::move(activate), std::move(bitmap), std::move(tooltip),
               switchMode.isNumber() ? int(switchMode.num()) : 0};
  const std::size_t n = aTbButton.size();
  std::size_t at = n + 1;  // 1-based; n + 1 appends
  // With three rows, position 2 inserts before the second row, while 101 is looked up as an ID and
  // appends when no row has it. An ID not greater than the row count is therefore taken as a
  // position.
  if (pos.isNumber() && pos.num() > double(n)) {
    // A position beyond the rows is the ID of the row to insert before.
    for (std::size_t k = 0; k < n; ++k)
      if (sameId(aTbButton[k].id, pos)) {
        at = k + 1;
        break;
      }
  } else if (pos.isNumber()) {
    // Zero and negative positions become 1 and fractions are cut, so 2.7 means 2. As larger
    // numbers went the other way, the insertion point stays within the rows.
    at = std::size_t(std::max(1.0, std::floor(pos.num())));
  }
  aTbButton.insert(aTbButton.begin() + std::ptrdiff_t(at - 1), std::move(row));
  if (lBuild) BuildPbItem(at, 10);
  return *this;
}

kvToolBar& kvToolBar::Show() {
  kvStatic::Show();
  // The clamp keeps the loop inside the list when wRightVisible is larger than the number of rows.
  const std::size_t last = std::min(wRightVisible, aTbButton.size());
  for (std::size_t i = wLeftVisible; i >= 1 && i <= last; ++i)
    if (auto& b = aTbButton[i - 1].button) b->Show();
  for (auto& s : aTbScroll)
    if (s && s->isEnabled()) s->Show();
  if (oLine) oLine->Show();
  return *this;
}

kvToolBar& kvToolBar::Hide() {
  kvStatic::Hide();
  for (auto& row : aTbButton)
    if (row.button) row.button->Hide();
  for (auto& s : aTbScroll)
    if (s) {
      // Disabling makes Show leave the scroll buttons hidden until a layout enables them again.
      s->disable();
      s->Hide();
    }
  if (oLine) oLine->Hide();
  return *this;
}

kvToolBar& kvToolBar::Refresh() {
  // Without this check a call on an unbuilt bar would set lBuild in Resize, and rows added
  // afterwards would get their buttons too early.
  if (lBuild) Repaint();
  return *this;
}

void kvToolBar::destroy() {
  if (Status() != 1) return;
  stopHover();
  // The buttons, scroll buttons and line go before the bar's own window, which is their parent.
  // The timer is stopped first, so no hover step runs over buttons being destroyed.
  for (auto& row : aTbButton)
    if (row.button && row.button->Status() == 1) {
      row.button->Hide();
      row.button->Destroy();
    }
  for (auto& s : aTbScroll)
    if (s && s->Status() == 1) {
      s->Hide();
      s->Destroy();
    }
  if (oLine) oLine->Destroy();
  aTbButton.clear();
  aTbScroll = {};
  kvStatic::destroy();
}

// --- layout ---

kvToolBar& kvToolBar::Repaint(const Value& step) { return Resize(step); }

void kvToolBar::widgetResized(int oldW, int oldH, int newW, int newH) {
  kvStatic::widgetResized(oldW, oldH, newW, newH);
  // Qt gives -1 by -1 as the old size in a widget's first resize event. That event starts no
  // layout, nor does one that leaves the size as it was.
  if (oldW >= 0 && oldH >= 0 && (oldW != newW || oldH != newH)) Resize();
}

kvToolBar& kvToolBar::Resize(const Value& stepArg) {
  // A call before the build only sets the flag; there are no buttons to place yet.
  if (!lBuild) {
    lBuild = true;
    return *this;
  }
  const double step = stepArg.isNumber() ? stepArg.num() : 1;
  const double w = currentSize().w, bw = aButtonSize[0];
  const std::size_t n = aTbButton.size();
  std::size_t s = 1;
  if (step == 1) {
    Hide();
    wLeftVisible = 1;
  } else if (step == kvTbButton::ScrollLeft && wLeftVisible > 1) {
    // Everything is hidden before the range moves, because Show at the end shows the new range but
    // hides nothing that dropped out of it.
    Hide();
    s = --wLeftVisible;
  } else if (step == kvTbButton::ScrollRight && wRightVisible < n) {
    Hide();
    s = ++wLeftVisible;
  } else {
    return *this;
  }
  lScroll = false;
  double x = 0;
  for (std::size_t j = s; j <= n; ++j) {
    // Set before the row is examined, so rows that cannot be placed still count as part of the
    // visible range.
    wRightVisible = j;
    const kvTbItem& row = aTbButton[j - 1];
    // A row without a button cannot be placed.
    if (!row.button) continue;
    const bool separator = (row.id.isNumber() && row.id.num() == SeparatorId) || row.button->IsSeparator();
    if (separator) {
      row.button->setPos(gui::Point{x, wYPos});
      x += wSeparatorSize;
    } else if (!row.picture.isNil()) {
      x += wGapSize;
      row.button->setPos(gui::Point{x, wYPos});
      x += bw;
    } else {
      continue;
    }
    if (x + bw + 2 * wGapSize + 2 * bw >= w && j < n) {
      lScroll = true;
      break;
    }
  }
  wItemWidth = x;
  // Scrolled to the right, the remaining rows may all fit, yet the buttons are needed to get back.
  // With eight buttons of 22, no gap and width 200, rows 1 to 7 show first; one step right shows 2
  // to 8, lScroll stays false in the loop, and wLeftVisible = 2 keeps the scroll buttons.
  if ((lScroll || wLeftVisible > 1) && aTbScroll[0] && aTbScroll[1]) {
    lScroll = true;
    x = w - wGapSize - 2 * bw;
    aTbScroll[0]->setPos(gui::Point{x, wYPos});
    aTbScroll[0]->enable();
    aTbScroll[1]->setPos(gui::Point{x + bw, wYPos});
    aTbScroll[1]->enable();
    wItemWidth = w;
  }
  if (oLine) {
    const gui::Size size = currentSize();
    if (!lDlgWin) {
      oLine->Hide();
      oLine->Destroy();
      auto self = std::static_pointer_cast<kvToolBar>(shared_from_this());
      oLine = std::make_shared<kvStatic>(self, nullptr, gui::Point{2, size.h}, gui::Size{size.w - 4, 0});
      oLine->type = 17;
      oLine->Create();
      oLine->Show();
      // Show also shows the bar itself, so a layout that gets this far leaves the bar visible.
      Show();
    } else {
      Show();
      oLine->setPos(gui::Point{0, 2});
      oLine->setSize(gui::Size{size.w, 2});
      oLine->Show();
    }
  } else {
    Show();
  }
  return *this;
}

// --- item state ---

void kvToolBar::setItemsEnabled(const Value& ids, bool enable) {
  for (const Value& id : idList(ids))
    if (auto b = usableButton(id)) {
      if (enable) {
        b->enable();
        b->setPointer({}, HandPointer, 1);
      } else {
        b->disable();
        b->setPointer({}, 1, 2);
      }
    }
}

void kvToolBar::setAllEnabled(bool enable) {
  for (auto& row : aTbButton)
    if (row.button && !row.button->IsSeparator()) {
      if (enable) {
        row.button->enable();
        row.button->setPointer({}, HandPointer, 1);
      } else {
        row.button->disable();
        row.button->setPointer({}, 1, 2);
      }
    }
}

kvToolBar& kvToolBar::DisableItem(const Value& ids) {
  setItemsEnabled(ids, false);
  return *this;
}

kvToolBar& kvToolBar::EnableItem(const Value& ids) {
  setItemsEnabled(ids, true);
  return *this;
}

kvToolBar& kvToolBar::DisableAllItem() {
  setAllEnabled(false);
  return *this;
}

kvToolBar& kvToolBar::EnableAllItem() {
  setAllEnabled(true);
  return *this;
}

kvToolBar& kvToolBar::DelItem(const Value& ids) {
  for (const Value& id : idList(ids)) {
    auto it = std::find_if(aTbButton.begin(), aTbButton.end(), [&](const kvTbItem& r) { return sameId(r.id, id); });
    // A row whose button is not built yet stays in the list. When several rows share the ID, one
    // call removes the first of them for each time the ID is listed.
    if (it == aTbButton.end() || !it->button) continue;
    // Keeps the button alive after its row is erased, so it can still be hidden and destroyed.
    auto button = it->button;
    aTbButton.erase(it);
    button->Hide();
    button->Destroy();
  }
  // The remaining buttons are not moved here; the gap closes at the next layout.
  wLeftVisible = 1;
  wRightVisible = aTbButton.size();
  return *this;
}

kvToolBar& kvToolBar::SetProperty(const Value& id, const Value& bitmap, const Value& activate, const Value& tooltip,
                                  const Value& switchMode) {
  auto button = usableButton(id);
  if (!button) return *this;
  kvTbItem* row = FindItem(id);
  // A bitmap file name alone is not taken: it comes inside an array.
  if (bitmap.isNumber() || bitmap.isArray()) {
    // Row and button are changed together: the getters read the row, while the button shows its
    // own copy of the setting.
    row->picture = bitmap;
    button->SetCaption(bitmap);
  }
  if (activate.isBlock()) row->action = activate;
  if (tooltip.isText()) {
    row->tooltip = tooltip;
    button->SetTooltip(tooltip);
  }
  // Whole numbers from 0 to 2 pass; 1.5 and 3 leave the mode as it is.
  if (switchMode.isNumber() && switchMode.num() >= 0 && switchMode.num() <= 2 &&
      switchMode.num() == std::floor(switchMode.num())) {
    row->switchMode = int(switchMode.num());
    button->SwitchMode(switchMode);
  }
  return *this;
}

Value kvToolBar::GetBitmap(const Value& id) const {
  if (!usableButton(id)) return Value(0);
  return pictureOf(FindItem(id)->picture);
}

Value kvToolBar::GetToolTip(const Value& id) const {
  if (!usableButton(id)) return Value("");
  // This is the row's own text. It stays NIL or blank when BuildPbItem took the button's tooltip
  // from the menu.
  return FindItem(id)->tooltip;
}

Value kvToolBar::GetActivate(const Value& id) const {
  // An unknown ID gives a block that does nothing, so the caller can evaluate it; an item without
  // an action of its own gives the stored value instead.
  if (!usableButton(id)) return Value::block([](const Args&) { return Value(); });
  return FindItem(id)->action;
}

bool kvToolBar::SendCtrlGroup(const Value& groupId, const Value& message, const Value& x1, const Value& x2,
                              const Value& x3) {
  // The members are item IDs, and the method one of the bar's own: the bar receives it once
  // for every member, the member first.
  if (!groupId.isNumber() || !message.isText() || message.text().empty() || !hasMethod(message.text())) return false;
  const Value members = GetCtrlGroup(groupId);
  const std::size_t count = members.items().size();
  // The count is taken once, so members added by a message are not visited, and the second test
  // ends the loop early if the list shrinks. For members 101 and 102, the message DisableItem
  // disables one item after the other.
  for (std::size_t i = 0; i < count && i < members.items().size(); ++i) {
    const Value member = members.items()[i];
    send(message.text(), Args{member, x1, x2, x3});
  }
  return count > 0;
}

// --- the hover frames ---

void kvToolBar::startHover() {
  hover_ = std::make_unique<kvTbHover>();
  hoverTimer_ = std::make_unique<platform::Timer>();
  // The timer belongs to the bar, so a strong pointer in its callback would keep the bar alive for
  // ever. The lock also holds the bar during a step.
  std::weak_ptr<gui::Window> weak = weak_from_this();
  hoverTimer_->start(10, [weak] {
    auto bar = std::dynamic_pointer_cast<kvToolBar>(weak.lock());
    if (!bar || !bar->hover_) return;
    const gui::QueuedEvent last = gui::lastEvent();
    bar->hover_->Step(last.code, last.target);
  });
}

void kvToolBar::stopHover() {
  // Runs from both destroy and the destructor, so it must accept a timer that is already gone. The
  // timer stops before hover_, which its callback uses, is released.
  if (hoverTimer_) hoverTimer_->stop();
  hoverTimer_.reset();
  hover_.reset();
}

// --- the class table ---

const platform::ClassInfo& kvToolBar::staticClassInfo() {
  using platform::MessageFn;
  using platform::Object;
  // The cast throws std::bad_cast when the object is no tool bar.
  auto bar = [](Object& o) -> kvToolBar& { return dynamic_cast<kvToolBar&>(o); };
  auto self = [bar](Object& o) { return Value(bar(o).shared_from_this()); };
  auto point = [](const Value& v) {
    return v.isArray() && v.items().size() >= 2 ? gui::Point{v.items()[0].numOr(), v.items()[1].numOr()}
                                                : gui::Point{};
  };
  // Built once, on the first call. The handlers capture the helpers by value because they outlive
  // this function's local variables.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvToolBar", {&kvStatic::staticClassInfo(), &kvContainer::staticClassInfo()})
          .method("Menu", MessageFn([bar](Object& o, const Args&) { return bar(o).Menu() ? Value(bar(o).Menu()) : Value(); }))
          .method("Height", MessageFn([bar](Object& o, const Args&) { return Value(bar(o).Height()); }))
          .member("GapSize", MessageFn([bar](Object& o, const Args& a) { return Value(bar(o).GapSize(a[0])); }))
          .member("SeparatorSize", MessageFn([bar](Object& o, const Args& a) { return Value(bar(o).SeparatorSize(a[0])); }))
          .member("ButtonSize", MessageFn([bar](Object& o, const Args& a) {
                    const auto s = bar(o).ButtonSize(a[0]);
                    return Value::array({s[0], s[1]});
                  }))
          .method("ItemSwitchMode", MessageFn([bar](Object& o, const Args& a) { return Value(bar(o).ItemSwitchMode(a[0], a[1])); }))
          .method("Create", MessageFn([bar, self](Object& o, const Args&) { bar(o).Create(); return self(o); }))
          .method("Destroy", MessageFn([bar, self](Object& o, const Args&) { bar(o).Destroy(); return self(o); }))
          .method("Resize", MessageFn([bar, self](Object& o, const Args& a) { bar(o).Resize(a[0]); return self(o); }))
          .method("Repaint", MessageFn([bar, self](Object& o, const Args& a) { bar(o).Repaint(a[0]); return self(o); }))
          .method("Hide", MessageFn([bar, self](Object& o, const Args&) { bar(o).Hide(); return self(o); }))
          .method("Show", MessageFn([bar, self](Object& o, const Args&) { bar(o).Show(); return self(o); }))
          .method("Refresh", MessageFn([bar, self](Object& o, const Args&) { bar(o).Refresh(); return self(o); }))
          .method("AddItem", MessageFn([bar, self](Object& o, const Args& a) {
                    bar(o).AddItem(a[0], a[1], a[2], a[3], a[4]);
                    return self(o);
                  }))
          .method("InsItem", MessageFn([bar, self](Object& o, const Args& a) {
                    bar(o).InsItem(a[0], a[1], a[2], a[3], a[4], a[5]);
                    return self(o);
                  }))
          .method("BuildItems", MessageFn([bar, self](Object& o, const Args&) { bar(o).BuildItems(); return self(o); }))
          .method("BuildPbItem", MessageFn([bar, self](Object& o, const Args& a) {
                    // Negative numbers become 0 before the conversion, which would be undefined
                    // for them; BuildPbItem then ignores item 0.
                    bar(o).BuildPbItem(std::size_t(std::max(0.0, a[0].numOr())), a[1].numOr());
                    return self(o);
                  }))
          .method("EnableItem", MessageFn([bar, self](Object& o, const Args& a) { bar(o).EnableItem(a[0]); return self(o); }))
          .method("DisableItem", MessageFn([bar, self](Object& o, const Args& a) { bar(o).DisableItem(a[0]); return self(o); }))
          .method("DelItem", MessageFn([bar, self](Object& o, const Args& a) { bar(o).DelItem(a[0]); return self(o); }))
          .method("DisableAllItem", MessageFn([bar, self](Object& o, const Args&) { bar(o).DisableAllItem(); return self(o); }))
          .method("EnableAllItem", MessageFn([bar, self](Object& o, const Args&) { bar(o).EnableAllItem(); return self(o); }))
          .method("SendCtrlGroup", MessageFn([bar](Object& o, const Args& a) {
                    return Value(bar(o).SendCtrlGroup(a[0], a[1], a[2], a[3], a[4]));
                  }))
          .method("SetProperty", MessageFn([bar, self](Object& o, const Args& a) {
                    bar(o).SetProperty(a[0], a[1], a[2], a[3], a[4]);
                    return self(o);
                  }))
          .method("GetBitmap", MessageFn([bar](Object& o, const Args& a) { return bar(o).GetBitmap(a[0]); }))
          .method("GetToolTip", MessageFn([bar](Object& o, const Args& a) { return bar(o).GetToolTip(a[0]); }))
          .method("GetActivate", MessageFn([bar](Object& o, const Args& a) { return bar(o).GetActivate(a[0]); }))
          .method("CalcDlgSize", MessageFn([bar, self, point](Object& o, const Args& a) {
                    // The position and size arrays are changed in place.
                    gui::Point p = point(a[0]);
                    // The size array is read through the same helper, so x holds the width and y
                    // the height.
                    const gui::Point s0 = point(a[1]);
                    gui::Size s{s0.x, s0.y};
                    double height = 0;
                    bar(o).CalcDlgSize(p, s, height);
                    // Just the second elements change: position {50, 100} and size {300, 200}
                    // become {50, 71} and {300, 229} for a bar of 29.
                    if (a[0].isArray() && a[0].items().size() >= 2) a[0].items()[1] = Value(p.y);
                    if (a[1].isArray() && a[1].items().size() >= 2) a[1].items()[1] = Value(s.h);
                    return self(o);
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVTOOLBAR() { return kvToolBar::staticClassInfo(); }

}  // namespace vexa2
