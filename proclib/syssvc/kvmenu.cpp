/*
 * Holds a menu as nested arrays keyed by bar item id and turns it into platform menus in one pass.
 * Items are added first; create() then walks the bar, and fill() goes down through the submenus,
 * noting in places_ which menu and position an id got. Enabling is kept in disabled_ alone, and
 * apply() carries it to the screen once a place is known. choose() works from the arrays, so it
 * needs no created menu.
 */
#include "proclib/syssvc/kvmenu.h"


namespace kerno {

using platform::Value;
namespace gui = platform::gui;

namespace {

long idOf(const Value& element) { return static_cast<long>(element.items()[0].numOr(0)); }

// The size is tested first, so e[1] exists; a pair with a text there, such as {7, "File"}, is no
// separator.
bool isSeparator(const Value& element) {
  const auto& e = element.items();
  return e.size() == 2 && e[1].isNumber() && e[1].num() == -2;
}

// "&" marks the hot letter on the platform's menus as "~" does.
std::string caption(const std::string& text) {
  std::string out = text;
  // Only the first "&" is changed: "&Cut & paste" becomes "~Cut & paste".
  if (const auto amp = out.find('&'); amp != std::string::npos) out[amp] = '~';
  return out;
}

// The status text: no hot-key markers, a tab as four blanks.
std::string statusText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '~') continue;
    if (c == '\t') out += "    ";
    else out += c;
  }
  return out;
}

}  // namespace

KvMenu::KvMenu(Value bar) : bar_(std::move(bar)) {
  if (!bar_.isArray()) bar_ = Value::array();
  for (const Value& item : bar_.items()) pulldowns_[idOf(item)] = Value::array();
}

void KvMenu::AddItem(long parentId, long id, const std::string& text, Value block, const std::string& status) {
  pulldowns_[parentId].items().push_back(Value::array({Value(id), Value(text), std::move(block), Value(status)}));
}

void KvMenu::AddItem(long parentId, long id, const std::string& text, Value submenu) {
  pulldowns_[parentId].items().push_back(Value::array({Value(id), Value(text), std::move(submenu)}));
}

void KvMenu::AddSeparator(long parentId) {
  pulldowns_[parentId].items().push_back(Value::array({Value(0), Value(-2)}));
}

Value KvMenu::pulldown(long barId) const {
  const auto it = pulldowns_.find(barId);
  return it == pulldowns_.end() ? Value::array() : it->second;
}

void KvMenu::fill(const std::shared_ptr<gui::VygMenu>& menu, const Value& elements) {
  for (const Value& element : elements.items()) {
    const auto& e = element.items();
    if (isSeparator(element)) {
      menu->addItem(Value::array({Value(), Value(), Value(gui::menu::Separator), Value(0)}));
    } else if (e.size() == 3 && e[2].isArray()) {
      auto sub = std::make_shared<gui::VygMenu>(menu);
      sub->title = caption(e[1].textOr());
      sub->create();
      menus_.push_back(sub);
      // The submenu is filled before it is attached; its position in the parent is known only from
      // addSubmenu().
      fill(sub, e[2]);
      places_[idOf(element)] = {menu, menu->addSubmenu(sub)};
    } else {
      const int pos = menu->addItem(
          Value::array({Value(caption(e[1].textOr())), e[2], Value(0), Value(0), Value(statusText(e[3].textOr()))}));
      places_[idOf(element)] = {menu, pos};
    }
    // A disable(5) made before creation found no place for 5; this call, after the place is noted,
    // carries it out.
    apply(idOf(element));
  }
}

void KvMenu::create(const std::shared_ptr<gui::VygMenuBar>& bar) {
  // A null bar leaves created_ false, so a later call can still build the menu.
  if (created_ || !bar) return;
  created_ = true;
  for (const Value& item : bar_.items()) {
    auto menu = std::make_shared<gui::VygMenu>(bar);
    menu->title = caption(item.items()[1].textOr());
    menu->create();
    menus_.push_back(menu);
    fill(menu, pulldowns_[idOf(item)]);
    places_[idOf(item)] = {bar, bar->addSubmenu(menu)};
    apply(idOf(item));
  }
}

void KvMenu::apply(long id) {
  const auto it = places_.find(id);
  if (it == places_.end()) return;
  if (isEnabled(id)) it->second.menu->enableItem(it->second.pos);
  else it->second.menu->disableItem(it->second.pos);
}

void KvMenu::enableAll() {
  const std::set<long> was = std::move(disabled_);
  // Emptied before the loop, since apply() reads disabled_ through isEnabled() and would otherwise
  // disable the items again.
  disabled_.clear();
  for (long id : was) apply(id);
}

void KvMenu::disable(long id) {
  disabled_.insert(id);
  apply(id);
}

Value KvMenu::find(long id, const Value& elements) const {
  for (const Value& element : elements.items()) {
    // Separators made by AddSeparator() carry id 0 and must not answer a search for 0.
    if (isSeparator(element)) continue;
    const auto& e = element.items();
    if (idOf(element) == id) return element;
    if (e.size() == 3 && e[2].isArray())
      if (Value found = find(id, e[2]); !found.isNil()) return found;
  }
  return {};
}

bool KvMenu::choose(long id) {
  if (!isEnabled(id)) return false;
  for (const auto& [barId, elements] : pulldowns_) {
    const Value element = find(id, elements);
    // Only a four-element command with a block can run; an id that opens a submenu is passed over.
    if (element.isNil() || element.items().size() != 4 || !element.items()[2].isBlock()) continue;
    if (!isEnabled(barId)) return false;
    element.items()[2].eval();
    return true;
  }
  return false;
}

KvMenu& MenuDialog::CreateMenu(const Value& bar) {
  // Replaces any earlier menu, so references to that one no longer hold.
  menu_ = std::make_unique<KvMenu>(bar);
  return *menu_;
}

KvMenu& MenuDialog::Menu() {
  if (!menu_) menu_ = std::make_unique<KvMenu>(Value::array());
  return *menu_;
}

void MenuDialog::Show() {
  if (menu_ && !menu_->created()) {
    if (dialog_->Status() != 1) dialog_->create();
    menu_->create(dialog_->MenuBar());
  }
  dialog_->show();
}

}  // namespace kerno
