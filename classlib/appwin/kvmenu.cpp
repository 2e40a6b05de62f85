#include "classlib/appwin/kvmenu.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/dynwinmenu.h"
#include "classlib/appwin/historymenu.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/sysutil/arrayhelpers.h"
#include "platform/gui/controls.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {

constexpr double kSeparatorId = -2;

// Element i (1-based) of an array value; NIL beyond its end or for a non-array.
const Value& at(const Value& a, std::size_t i) {
  static const Value nil;
  if (!a.isArray() || i < 1 || i > a.items().size()) return nil;
  return a.items()[i - 1];
}

void padTo(const Value& a, std::size_t n) {
  if (a.isArray() && a.items().size() < n) a.items().resize(n);
}

bool isMinusTwo(const Value& v) { return v.isNumber() && v.num() == kSeparatorId; }

// Status texts lose their mnemonic marks; with tabs true a tab becomes four blanks.
std::string statusText(const Value& v, bool tabs) {
  std::string out;
  if (!v.isText()) return out;
  for (char c : v.text()) {
    if (c == '&' || c == '~') continue;
    if (tabs && c == '\t')
      out += "    ";
    else
      out += c;
  }
  return out;
}

Value separatorEntry(const Value& id) {
  return Value::array({id, Value(), Value(), Value(""), Value(gui::menu::Separator), Value(0), Value(), Value()});
}

Value asList(const Value& ids) { return ids.isArray() ? ids : Value::array({ids}); }

// The platform menu object of an aMnuItem row.
std::shared_ptr<gui::MenuBase> rowMenu(const Value& row) {
  return std::dynamic_pointer_cast<gui::MenuBase>(objectOf(at(row, 2)));
}
int rowPos(const Value& row) { return int(at(row, 3).numOr(0)); }

// Deletes every item of a platform menu, from the last one down.
void emptyMenu(gui::MenuBase& m) {
  for (int i = m.numItems(); i >= 1; --i) m.delItem(i);
}

std::shared_ptr<gui::VygMenu> SUBMENUNEW(const std::shared_ptr<gui::MenuBase>& parent, const Value& title) {
  auto sub = std::make_shared<gui::VygMenu>(parent);
  sub->title = title.textOr();
  sub->on.itemMarked = [](const Args& a) {
    SHOWSELECTEDITEM(a[0], a[1], objectOf(a[2]));
    return Value();
  };
  sub->cargo = Value::array();
  sub->create();
  return sub;
}

// Ordinary items of the window list go above its window entries.
void addTo(gui::MenuBase& popup, const Value& item) {
  if (auto* list = dynamic_cast<kvDynamicListMenu*>(&popup))
    list->AddItem(item);
  else
    popup.addItem(item);
}

// A kept window-list or history pull-down, where one that is a platform menu exists.
std::shared_ptr<gui::VygMenu> keptPopup(const ObjectPtr& kept) { return std::dynamic_pointer_cast<gui::VygMenu>(kept); }

}  // namespace

bool sameMenuId(const Value& a, const Value& b) { return a.kind() == b.kind() && a.identical(b); }

kvMenu::kvMenu(ObjectPtr parent, const Value& topLevel, const Value& winMenu) {
  const bool flag = winMenu.isLogical() && winMenu.logical();
  kvParent::Init(objectValue(parent));
  kvContainer::Init();
  if (topLevel.isArray()) {
    for (const auto& entry : topLevel.items()) {
      const Value enabled = entry.isArray() && entry.items().size() >= 3 ? entry.items()[2] : Value();
      aMenu.items().push_back(
          Value::array({Value::array({at(entry, 1), at(entry, 2), Value(), Value(""), Value(), Value(), Value(), enabled})}));
    }
    if (auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(parent)) oMenuBar = dlg->MenuBar();
    lContext = false;
    lWinMenu = flag;
  } else {
    lContext = true;
    aMenu.items().push_back(Value::array({Value::array({Value(1), Value(), Value()})}));
    oMenuBar = std::make_shared<gui::VygMenu>(asWindow(parent));
  }
}

kvMenu& kvMenu::_Toolbar_(const Value& toolbar) {
  if (toolbar.isObject()) oToolbar = toolbar.object();
  return *this;
}

void kvMenu::sendToolbar(const char* method, const Args& args) {
  if (auto bar = oToolbar.lock(); bar && bar->hasMethod(method)) bar->send(method, args);
}

// ---------------------------------------------------------------------------------------
// Life cycle

kvMenu& kvMenu::Create(const Value& parent) {
  auto& groups = aMenu.items();
  if (!lContext && !lWinMenu && !groups.empty()) {
    // A bar identifier names its group; any other number is a position, one beyond the bar
    // the first pull-down.
    auto resolve = [&](double wanted) {
      for (std::size_t i = 0; i < groups.size(); ++i)
        if (sameMenuId(at(at(groups[i], 1), 1), Value(wanted))) return double(i + 1);
      return wanted > double(groups.size()) ? 1.0 : wanted;
    };
    nAutoUpdate = resolve(nAutoUpdate);
    padTo(at(groups[std::size_t(nAutoUpdate) - 1], 1), 3);
    at(groups[std::size_t(nAutoUpdate) - 1], 1).items()[2] = Value(1);
    if (nAutoHistory > 0) {
      nAutoHistory = resolve(nAutoHistory);
      if (nAutoHistory == nAutoUpdate) {
        nAutoHistory = 0;
      } else {
        padTo(at(groups[std::size_t(nAutoHistory) - 1], 1), 3);
        at(groups[std::size_t(nAutoHistory) - 1], 1).items()[2] = Value(2);
      }
    }
  }
  kvParent::Create(parent);
  kvContainer::Create();
  if (lContext && oMenuBar && oMenuBar->Status() != 1) oMenuBar->create();
  iStatus = 1;
  BuildMenu();
  SetMenuProcedure();
  return *this;
}

kvMenu& kvMenu::BuildMenu(bool rebuild) {
  if (rebuild) {
    // The shared window-list and history pull-downs keep their own entries over a rebuild.
    for (const auto& kept : {CREATEDYNAMICWINMENU(), GETHISTORYMENU()})
      if (kept && kept->hasMethod("RemoveNormItem")) kept->send("RemoveNormItem");
  }
  if (!oMenuBar) return *this;
  const std::size_t groupCount = aMenu.items().size();
  for (std::size_t i = 1; i <= groupCount; ++i) {
    const Value group = aMenu.items()[i - 1];
    lWinMenu = false;
    const Value bar = at(group, 1);
    padTo(bar, 8);
    const std::size_t n = group.items().size();
    std::shared_ptr<gui::MenuBase> popup;
    if (lContext) {
      popup = oMenuBar;
      popup->cargo = Value::array();
    } else {
      std::shared_ptr<gui::VygMenu> kept;
      const double kind = at(bar, 3).isNumber() ? at(bar, 3).num() : 0;
      if (kind == 1)
        kept = keptPopup(CREATEDYNAMICWINMENU(Value(ObjectPtr(oMenuBar)), at(bar, 2)));
      else if (kind == 2)
        kept = keptPopup(CREATEDYNAMICHISTORYMENU(Value(ObjectPtr(oMenuBar)), at(bar, 2)));
      if (kept) {
        if (!kept->cargo.isArray()) kept->cargo = Value::array();
        popup = kept;
      } else {
        popup = SUBMENUNEW(oMenuBar, at(bar, 2));
      }
    }
    aMnuItem.items().push_back(Value::array({at(bar, 1), Value(ObjectPtr(oMenuBar)), Value(double(i)), Value(0), Value()}));
    for (std::size_t j = 2; j <= n; ++j) {
      const Value entry = group.items()[j - 1];
      const int p = int(j - 1);
      if (at(entry, 3).isArray()) {
        auto sub = SubSubNew(popup, at(entry, 2), at(entry, 3));
        addTo(*popup, Value::array({Value(ObjectPtr(sub)), Value()}));
        aMnuItem.items().push_back(Value::array({at(entry, 1), Value(ObjectPtr(popup)), Value(p), Value(1), Value()}));
        popup->cargo.items().push_back(Value(""));
      } else {
        addTo(*popup, Value::array({at(entry, 2), at(entry, 3), at(entry, 5), at(entry, 6)}));
        aMnuItem.items().push_back(
            Value::array({at(entry, 1), Value(ObjectPtr(popup)), Value(p), Value(1), at(entry, 3), at(entry, 4)}));
        popup->cargo.items().push_back(Value(at(entry, 4).textOr()));
      }
      const Value& checked = at(entry, 7);
      if ((checked.isLogical() && checked.logical()) ||
          (checked.isBlock() && checked.eval(Args{Value(p)}).logicalOr(false)))
        popup->checkItem(p, true);
      if (at(entry, 8).isLogical() && !at(entry, 8).logical()) {
        disableItem(at(entry, 1));
        const Value row = aMnuItem.items().back();
        padTo(row, 9);
        row.items()[8] = Value(false);
      }
    }
    if (!lContext) oMenuBar->addSubmenu(std::static_pointer_cast<gui::VygMenu>(popup));
    if (at(bar, 8).isLogical() && !at(bar, 8).logical()) disableItem(at(bar, 1));
  }
  return *this;
}

std::shared_ptr<gui::VygMenu> kvMenu::SubSubNew(const std::shared_ptr<gui::MenuBase>& parent, const Value& caption,
                                                const Value& rows) {
  auto sub = SUBMENUNEW(parent, caption);
  const std::size_t count = rows.items().size();
  for (std::size_t k = 1; k <= count; ++k) {
    const Value row = rows.items()[k - 1];
    if (!row.isArray()) continue;
    padTo(row, 8);
    const Value self{ObjectPtr(sub)};
    if (isMinusTwo(at(row, 1)) || isMinusTwo(at(row, 2))) {
      sub->addItem(Value::array({Value(), Value(), Value(gui::menu::Separator), Value(0)}));
      aMnuItem.items().push_back(
          Value::array({at(row, 1), self, Value(double(k)), Value(1), Value(), Value(""), Value(), Value()}));
      sub->cargo.items().push_back(Value(""));
    } else if (at(row, 3).isArray()) {
      auto deeper = SubSubNew(sub, at(row, 2), at(row, 3));
      sub->addSubmenu(deeper);
      aMnuItem.items().push_back(
          Value::array({at(row, 1), self, Value(double(k)), Value(1), Value(), Value(), Value(), Value()}));
      sub->cargo.items().push_back(Value(""));
    } else {
      sub->addItem(Value::array({at(row, 2), at(row, 3), at(row, 5), at(row, 6)}));
      aMnuItem.items().push_back(
          Value::array({at(row, 1), self, Value(double(k)), Value(1), at(row, 3), at(row, 4), at(row, 7), at(row, 8)}));
      sub->cargo.items().push_back(Value(at(row, 4).textOr()));
    }
    const Value& checked = at(row, 7);
    if ((checked.isLogical() && checked.logical()) ||
        (checked.isBlock() && checked.eval(Args{Value(double(k))}).logicalOr(false)))
      sub->checkItem(int(k), true);
    if (at(row, 8).isLogical() && !at(row, 8).logical()) disableItem(at(row, 1));
  }
  return sub;
}

kvMenu& kvMenu::Refresh() {
  if (!oMenuBar) return *this;
  oMenuBar->hide();
  emptyMenu(*oMenuBar);
  aMnuItem = Value::array();
  BuildMenu(true);
  if (!lContext) oMenuBar->show();
  SetMenuProcedure();
  return *this;
}

kvMenu& kvMenu::Destroy() {
  if (Status() != 1) return *this;
  std::shared_ptr<gui::MenuBase> appBar;
  if (auto app = std::dynamic_pointer_cast<gui::VygDialog>(GETAPP())) appBar = app->MenuBar();
  for (const auto& row : aMnuItem.items())
    if (auto m = rowMenu(row); m && m != appBar) emptyMenu(*m);
  if (oMenuBar) emptyMenu(*oMenuBar);
  for (const auto& kept : {CREATEDYNAMICWINMENU(), GETHISTORYMENU()})
    if (kept && kept->hasMethod("Destroy")) kept->send("Destroy");
  aMnuItem = Value::array();
  aMenu = Value::array();
  if (auto bar = oToolbar.lock(); bar && bar->hasMethod("Destroy")) bar->send("Destroy");
  oToolbar.reset();
  iStatus = 0;
  return *this;
}

kvMenu& kvMenu::Configure(const Value& a1, const Value& a2, const Value& a3) {
  if (Status() != 1) {
    Create();
    if (auto bar = APPTOOLBAR(); bar && bar->Status() != 1 && bar->hasMethod("Create")) bar->send("Create");
  } else if (oMenuBar) {
    // The platform menu takes no settings of its own: it rebuilds its items.
    (void)a1, (void)a2, (void)a3;
    oMenuBar->configure();
  }
  return *this;
}

bool kvMenu::popup(const ObjectPtr& owner, const Value& pos) {
  if (bPreContext.isBlock()) bPreContext.eval(Args{Value(ObjectPtr(shared_from_this()))});
  auto menu = std::dynamic_pointer_cast<gui::VygMenu>(oMenuBar);
  if (!menu) return false;
  // An owner that never created its menu would pop up an empty one.
  if (Status() != 1) Create();
  gui::Point at_;
  if (pos.isArray() && pos.items().size() >= 2) at_ = {pos.items()[0].numOr(), pos.items()[1].numOr()};
  return menu->popUp(asWindow(owner), at_, 1);
}

kvMenu& kvMenu::SetAutoUpdate(const Value& bar) {
  if (bar.isNumber() && bar.num() > 0) nAutoUpdate = bar.num();
  return *this;
}

kvMenu& kvMenu::SetAutoHistory(const Value& bar) {
  if (bar.isNumber() && bar.num() > 0) nAutoHistory = bar.num();
  return *this;
}

// ---------------------------------------------------------------------------------------
// Editing the definition

kvMenu& kvMenu::AddItem(const Value& barId, const Value& id, const Value& caption, const Value& action,
                        const Value& message, const Value& style, const Value& attribute, const Value& checked,
                        const Value& enabled) {
  const Value text(statusText(message, true));
  Value isChecked = checked, isEnabled = enabled;
  if (attribute.isNumber() && attribute.num() == gui::menu::Disabled && !enabled.isLogical())
    isEnabled = Value(false);
  else if (attribute.isNumber() && attribute.num() == gui::menu::Checked && checked.isNil())
    isChecked = Value(true);
  const Value item = Value::array({id, caption, action, text, style, attribute, isChecked, isEnabled});
  if (lContext) {
    const Value group = aMenu.items().front();
    if (isMinusTwo(id))
      group.items().push_back(separatorEntry(Value(0)));
    else if (isMinusTwo(barId) || isMinusTwo(caption))
      group.items().push_back(separatorEntry(id));
    else
      group.items().push_back(item);
    return *this;
  }
  for (const auto& group : aMenu.items()) {
    if (!sameMenuId(at(at(group, 1), 1), barId)) continue;
    if (isMinusTwo(id))
      group.items().push_back(separatorEntry(Value(0)));
    else if (isMinusTwo(caption))
      group.items().push_back(separatorEntry(id));
    else if (action.isArray())
      group.items().push_back(Value::array({id, caption, action, text, Value(), Value(), isChecked, isEnabled}));
    else
      group.items().push_back(item);
    break;
  }
  return *this;
}

kvMenu& kvMenu::InsItem(const Value& id, const Value& beforeId, const Value& caption, const Value& action,
                        const Value& message, const Value& style, const Value& attribute, const Value& checked,
                        const Value& enabled) {
  const Value text(statusText(message, false));
  for (const auto& group : aMenu.items()) {
    auto& entries = group.items();
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (!sameMenuId(at(entries[k], 1), beforeId)) continue;
      Value entry;
      if (isMinusTwo(id))
        entry = separatorEntry(Value(0));
      else if (isMinusTwo(caption))
        entry = separatorEntry(id);
      else if (action.isArray())
        entry = Value::array({id, caption, action, text, Value(), Value(), checked, enabled});
      else
        entry = Value::array({id, caption, action, text, style, attribute, checked, enabled});
      entries.insert(entries.begin() + long(k), entry);
      return *this;
    }
  }
  return *this;
}

kvMenu& kvMenu::AddBarItem(const Value& id, const Value& caption) {
  aMenu.items().push_back(Value::array({Value::array({id, caption, Value(), Value(""), Value(), Value()})}));
  return *this;
}

kvMenu& kvMenu::InsBarItem(const Value& id, const Value& caption, const Value& beforeId) {
  auto& groups = aMenu.items();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!sameMenuId(at(at(groups[i], 1), 1), beforeId)) continue;
    groups.insert(groups.begin() + long(i),
                  Value::array({Value::array({id, caption, Value(), Value(""), Value(), Value()})}));
    const double pos = double(i + 1);
    if (pos <= nAutoUpdate && nAutoUpdate > 1) ++nAutoUpdate;
    if (pos <= nAutoHistory && nAutoHistory > 1) ++nAutoHistory;
    break;
  }
  return *this;
}

kvMenu& kvMenu::DelBarItem(const Value& ids) {
  const Value list = asList(ids);  // a single id makes a new array: keep it alive for the loop
  for (const auto& id : list.items()) {
    auto& groups = aMenu.items();
    std::size_t found = 0;
    for (std::size_t i = 0; i < groups.size() && !found; ++i)
      if (sameMenuId(at(at(groups[i], 1), 1), id)) found = i + 1;
    if (!found) break;
    ADELEX(aMenu, long(found));
    if (double(found) <= nAutoUpdate && nAutoUpdate > 1) --nAutoUpdate;
    if (double(found) <= nAutoHistory && nAutoHistory > 1) --nAutoHistory;
  }
  return *this;
}

// ---------------------------------------------------------------------------------------
// Items by identifier

Value kvMenu::findRow(const Value& id) const {
  for (const auto& row : aMnuItem.items())
    if (sameMenuId(at(row, 1), id)) return row;
  return {};
}

std::shared_ptr<gui::MenuBase> kvMenu::Id2Pos(const Value& id, int* pos) const {
  const Value row = findRow(id);
  auto m = rowMenu(row);
  if (m && pos) *pos = rowPos(row);
  return m;
}

Value kvMenu::getItem(const Value& id) const {
  int pos = 0;
  auto m = Id2Pos(id, &pos);
  if (!m) return Value::array();
  const Value item = m->getItem(pos);
  if (!item.isArray()) return Value::array();
  // As it was added: caption, action, style, attribute.
  item.items().resize(4);
  return item;
}

Value kvMenu::GetItemEx(const Value& id) const {
  const Value row = findRow(id);
  auto m = rowMenu(row);
  if (!m) return Value::array();
  Value item = m->getItem(rowPos(row));
  if (!item.isArray()) item = Value::array();
  item.items().resize(8);
  const auto rowSize = row.items().size();
  item.items()[4] = rowSize >= 6 ? row.items()[5] : Value("");
  item.items()[5] = rowSize >= 7 ? row.items()[6] : Value();
  item.items()[6] = rowSize >= 8 ? row.items()[7] : Value();
  item.items()[7] = rowSize >= 9 ? row.items()[8] : Value();
  return item;
}

int kvMenu::numItems(const Value& id) const {
  auto m = Id2Pos(id);
  return m ? m->numItems() : 0;
}

bool kvMenu::isItemEnabled(const Value& id) const {
  int pos = 0;
  auto m = Id2Pos(id, &pos);
  return m && m->isItemEnabled(pos);
}

bool kvMenu::isItemChecked(const Value& id) const {
  int pos = 0;
  auto m = Id2Pos(id, &pos);
  return m && m->isItemChecked(pos);
}

bool kvMenu::checkItem(const Value& id, const Value& on) {
  int pos = 0;
  auto m = Id2Pos(id, &pos);
  return m && m->checkItem(pos, on.logicalOr(true));
}

bool kvMenu::selectItem(const Value& id) {
  int pos = 0;
  auto m = Id2Pos(id, &pos);
  return m && m->selectItem(pos);
}

kvMenu& kvMenu::disableItem(const Value& ids) {
  const Value list = asList(ids);
  for (const auto& id : list.items()) {
    int pos = 0;
    auto m = Id2Pos(id, &pos);
    if (!m) continue;
    m->disableItem(pos);
    bool counted = false;
    for (auto& row : aDisabled.items()) {
      if (!sameMenuId(at(row, 1), id)) continue;
      row.items()[1] = Value(at(row, 2).numOr(0) + 1);
      counted = true;
      break;
    }
    if (!counted) aDisabled.items().push_back(Value::array({id, Value(1)}));
  }
  sendToolbar("DisableItem", Args{list});
  return *this;
}

kvMenu& kvMenu::enableItem(const Value& ids) {
  const Value list = asList(ids);
  for (const auto& id : list.items()) {
    int pos = 0;
    auto m = Id2Pos(id, &pos);
    if (!m) continue;
    m->enableItem(pos);
    auto& rows = aDisabled.items();
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (!sameMenuId(at(rows[k], 1), id)) continue;
      rows.erase(rows.begin() + long(k));
      break;
    }
  }
  sendToolbar("EnableItem", Args{list});
  return *this;
}

kvMenu& kvMenu::disableAllItem() {
  const auto& rows = aMnuItem.items();
  // A context menu's bar row stands for its first item, which the walk reaches anyway.
  for (std::size_t k = lContext ? 1 : 0; k < rows.size(); ++k) {
    const Value& row = rows[k];
    auto m = rowMenu(row);
    if (!m) continue;
    const int pos = rowPos(row);
    const Value& id = at(row, 1);
    if (!m->isItemEnabled(pos) && !(id.isNumber() && id.num() == 0)) {
      bool counted = false;
      for (auto& d : aDisabled.items()) {
        if (!sameMenuId(at(d, 1), id)) continue;
        d.items()[1] = Value(at(d, 2).numOr(0) + 1);
        counted = true;
        break;
      }
      if (!counted) aDisabled.items().push_back(Value::array({id, Value(1)}));
    }
    m->disableItem(pos);
  }
  sendToolbar("DisableAllItem");
  return *this;
}

kvMenu& kvMenu::enableAllItem(const Value& keepRemembered) {
  const bool keep = keepRemembered.isLogical() && keepRemembered.logical();
  for (const auto& row : aMnuItem.items())
    if (auto m = rowMenu(row)) m->enableItem(rowPos(row));
  sendToolbar("EnableAllItem");
  if (keep) return *this;
  auto& rows = aDisabled.items();
  for (std::size_t k = rows.size(); k-- > 0;) {
    const Value row = rows[k];
    const double count = at(row, 2).numOr(0) - 1;
    row.items()[1] = Value(count);
    if (count > 0) {
      // Disabled again: disableItem counts the row back up to where it was.
      disableItem(at(row, 1));
    } else {
      rows.erase(rows.begin() + long(k));
    }
  }
  return *this;
}

kvMenu& kvMenu::Disable(const Value& ids) { return ids.isNil() ? disableAllItem() : disableItem(ids); }

kvMenu& kvMenu::Enable(const Value& ids) { return ids.isNil() ? enableAllItem() : enableItem(ids); }

bool kvMenu::delItem(const Value& ids) {
  const Value list = asList(ids);
  bool result = true;
  const auto& idList = list.items();
  for (std::size_t n = idList.size(); n-- > 0;) {
    const Value id = idList[n];
    auto& rows = aMnuItem.items();
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (!sameMenuId(at(rows[k], 1), id)) continue;
      auto m = rowMenu(rows[k]);
      const int pos = rowPos(rows[k]);
      if (m && m->numItems() >= pos && m->delItem(pos)) {
        rows.erase(rows.begin() + long(k));
        // The items after it moved up in their menu; their rows follow.
        for (const auto& other : rows)
          if (rowMenu(other) == m && rowPos(other) > pos) other.items()[2] = Value(double(rowPos(other) - 1));
        sendToolbar("DelItem", Args{id});
      } else {
        result = false;
      }
      break;
    }
    // The definition forgets the entry too (a bar item's own entry stays: DelBarItem takes it).
    for (const auto& group : aMenu.items()) {
      auto& entries = group.items();
      bool removed = false;
      for (std::size_t k = 1; k < entries.size(); ++k) {
        if (!sameMenuId(at(entries[k], 1), id)) continue;
        entries.erase(entries.begin() + long(k));
        removed = true;
        break;
      }
      if (removed) break;
    }
  }
  return result;
}

bool kvMenu::Activate(const Value& id) {
  const Value row = findRow(id);
  auto m = rowMenu(row);
  if (!m || !isItemEnabled(id)) return false;
  if (at(row, 5).isBlock()) {
    at(row, 5).eval(Args{id, Value(ObjectPtr(m)), Value(double(rowPos(row)))});
    return true;
  }
  if (bMenuProc.isBlock()) {
    KVMENUPROCEDURE(m, rowPos(row), *this);
    return true;
  }
  return false;
}

bool kvMenu::SendCtrlGroup(const Value& id, const Value& method, const Value& a1, const Value& a2, const Value& a3) {
  if (!id.isNumber() || !method.isText() || method.text().empty()) return false;
  const Value group = findGroup(id);
  if (group.isNil()) return false;
  if (!hasMethod(method.text())) return false;
  bool sent = false;
  for (const auto& member : at(group, 2).items()) {
    send(method.text(), Args{member, a1, a2, a3});
    sent = true;
  }
  return sent;
}

// ---------------------------------------------------------------------------------------
// Menu procedure

Value kvMenu::MenuProcedure(const Args& args) {
  const Value before = bMenuProc;
  if (args.count() >= 1 && args[0].isBlock() && Status() != 1) bMenuProc = args[0];
  return before;
}

Value kvMenu::PreContext(const Args& args) {
  const Value before = bPreContext;
  if (args.count() == 1 && args[0].isNil())
    bPreContext = Value();
  else if (args.count() >= 1 && args[0].isBlock())
    bPreContext = args[0];
  return before;
}

kvMenu& kvMenu::SetMenuProcedure() {
  if (!bMenuProc.isBlock() || Status() != 1) return *this;
  std::weak_ptr<kvMenu> weak = shared_from_this();
  std::vector<std::shared_ptr<gui::MenuBase>> bound;
  for (const auto& row : aMnuItem.items()) {
    if (at(row, 4).numOr(0) == 0) continue;
    auto m = rowMenu(row);
    if (!m || std::find(bound.begin(), bound.end(), m) != bound.end()) continue;
    bound.push_back(m);
    m->on.itemSelected = [weak](const Args& a) {
      if (auto self = weak.lock()) KVMENUPROCEDURE(objectOf(a[2]), int(a[0].numOr(0)), *self);
      return Value();
    };
  }
  return *this;
}

void KVMENUPROCEDURE(const ObjectPtr& platformMenu, int pos, kvMenu& menu) {
  const Value proc = menu.MenuProcedure();
  for (const auto& row : menu.GetMenuItems().items()) {
    if (at(row, 4).numOr(0) == 0 || objectOf(at(row, 2)) != platformMenu || rowPos(row) != pos) continue;
    if (proc.isBlock()) proc.eval(Args{at(row, 1), Value(ObjectPtr(menu.shared_from_this()))});
    return;
  }
}

// ---------------------------------------------------------------------------------------
// Status text of the highlighted item

void SHOWSELECTEDITEM(const Value& pos, const Value&, const ObjectPtr& menu) {
  auto app = std::dynamic_pointer_cast<kvDialog>(GETAPP());
  if (!app || app->AppMode() <= 0) return;
  auto bar = std::dynamic_pointer_cast<kvStatusBar>(app->Statusbar());
  if (!bar) return;
  const Value texts = menu ? menu->cargo : Value();
  const double n = pos.numOr(0);
  if (texts.isArray() && n >= 1 && n <= double(texts.items().size())) {
    std::string text = texts.items()[std::size_t(n) - 1].textOr();
    if (text.empty()) text = std::string(80, ' ');
    bar->SetMessage(Value(text), Value(100), Value(), Value(true));
  } else {
    bar->SetMessage(Value(), Value(100), Value(), Value(true));
  }
}

// ---------------------------------------------------------------------------------------

const platform::ClassInfo& kvMenu::staticClassInfo() {
  auto self = [](Object& o) -> kvMenu& { return dynamic_cast<kvMenu&>(o); };
  auto me = [self](Object& o) { return Value(ObjectPtr(self(o).shared_from_this())); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvMenu", {&kvParent::staticClassInfo(), &kvContainer::staticClassInfo()})
          .method("Status", MessageFn([self](Object& o, const Args&) { return Value(self(o).Status()); }))
          .method("GetMenuBar", MessageFn([self](Object& o, const Args&) { return objectValue(self(o).GetMenuBar()); }))
          .method("Toolbar", MessageFn([self](Object& o, const Args&) { return objectValue(self(o).Toolbar()); }))
          .method("_Toolbar_", MessageFn([self, me](Object& o, const Args& a) {
                    self(o)._Toolbar_(a[0]);
                    return me(o);
                  }))
          .method("MenuProcedure", MessageFn([self](Object& o, const Args& a) { return self(o).MenuProcedure(a); }))
          .method("PreContext", MessageFn([self](Object& o, const Args& a) { return self(o).PreContext(a); }))
          .method("Create", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).Create(a[0]);
                    return me(o);
                  }))
          .method("Destroy", MessageFn([self, me](Object& o, const Args&) {
                    self(o).Destroy();
                    return me(o);
                  }))
          .method("AddItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).AddItem(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
                    return me(o);
                  }))
          .method("InsItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).InsItem(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
                    return me(o);
                  }))
          .method("AddBarItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).AddBarItem(a[0], a[1]);
                    return me(o);
                  }))
          .method("InsBarItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).InsBarItem(a[0], a[1], a[2]);
                    return me(o);
                  }))
          .method("DelBarItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).DelBarItem(a[0]);
                    return me(o);
                  }))
          .method("SetAutoUpdate", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).SetAutoUpdate(a[0]);
                    return me(o);
                  }))
          .method("SetAutoHistory", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).SetAutoHistory(a[0]);
                    return me(o);
                  }))
          .method("Configure", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).Configure(a[0], a[1], a[2]);
                    return me(o);
                  }))
          .method("Refresh", MessageFn([self, me](Object& o, const Args&) {
                    self(o).Refresh();
                    return me(o);
                  }))
          .method("popup", MessageFn([self](Object& o, const Args& a) {
                    return Value(self(o).popup(objectOf(a[0]), a[1]));
                  }))
          .method("disableItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).disableItem(a[0]);
                    return me(o);
                  }))
          .method("enableItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).enableItem(a[0]);
                    return me(o);
                  }))
          .method("disableAllItem", MessageFn([self, me](Object& o, const Args&) {
                    self(o).disableAllItem();
                    return me(o);
                  }))
          .method("enableAllItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).enableAllItem(a[0]);
                    return me(o);
                  }))
          .method("Disable", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).Disable(a[0]);
                    return me(o);
                  }))
          .method("Enable", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).Enable(a[0]);
                    return me(o);
                  }))
          .method("GetMenuItems", MessageFn([self](Object& o, const Args&) { return self(o).GetMenuItems(); }))
          .method("getItem", MessageFn([self](Object& o, const Args& a) { return self(o).getItem(a[0]); }))
          .method("GetItemEx", MessageFn([self](Object& o, const Args& a) { return self(o).GetItemEx(a[0]); }))
          .method("numItems", MessageFn([self](Object& o, const Args& a) { return Value(self(o).numItems(a[0])); }))
          .method("isItemEnabled",
                  MessageFn([self](Object& o, const Args& a) { return Value(self(o).isItemEnabled(a[0])); }))
          .method("isItemChecked",
                  MessageFn([self](Object& o, const Args& a) { return Value(self(o).isItemChecked(a[0])); }))
          .method("checkItem", MessageFn([self](Object& o, const Args& a) {
                    return Value(self(o).checkItem(a[0], a.count() >= 2 ? a[1] : Value(true)));
                  }))
          .method("selectItem", MessageFn([self](Object& o, const Args& a) { return Value(self(o).selectItem(a[0])); }))
          .method("delItem", MessageFn([self](Object& o, const Args& a) { return Value(self(o).delItem(a[0])); }))
          .method("__Id2Pos", MessageFn([self](Object& o, const Args& a) {
                    int pos = 0;
                    auto m = self(o).Id2Pos(a[0], &pos);
                    return m ? Value(ObjectPtr(m)) : Value();
                  }))
          .method("Activate", MessageFn([self](Object& o, const Args& a) { return Value(self(o).Activate(a[0])); }))
          .method("ActivateItem",
                  MessageFn([self](Object& o, const Args& a) { return Value(self(o).ActivateItem(a[0])); }))
          .method("SendCtrlGroup", MessageFn([self](Object& o, const Args& a) {
                    return Value(self(o).SendCtrlGroup(a[0], a[1], a[2], a[3], a[4]));
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVMENU() { return kvMenu::staticClassInfo(); }

}  // namespace vexa2
