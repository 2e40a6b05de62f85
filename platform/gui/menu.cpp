/*
 * Keeps a menu's items in a list and mirrors them as Qt actions on a menu bar or pull-down widget.
 * Items may be added before the widget exists; they have no action then, and rebuild() makes it
 * later. A click or hover does not run the item's block directly: the action posts an event with
 * the item's 1-based position, and handleEvent() runs the block when the event is delivered.
 * selectItem() takes the same path, so the program and the user choose items alike.
 */
#include "platform/gui/menu.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/text/cp852.h"

namespace platform::gui {

const ClassInfo& MenuBase::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygMenuBase", {&Window::staticClassInfo()}).done();
  return info;
}
const ClassInfo& VygMenuBar::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygMenuBar", {&MenuBase::staticClassInfo()}).done();
  return info;
}
const ClassInfo& VygMenu::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygMenu", {&MenuBase::staticClassInfo()}).done();
  return info;
}

MenuBase::~MenuBase() = default;

// Fills out from an item array, or answers false. A missing entry reads as NIL, so {"Save"} alone
// is an item with style 0 and no attributes. An object in first place must be a VygMenu;
// buildAction() relies on this when it uses its cast without a test. Without a caption only a
// separator passes.
bool MenuBase::parseItem(const Value& v, Item& out) {
  if (!v.isArray()) return false;
  const auto& a = v.items();
  auto at = [&](std::size_t i) -> const Value& {
    static const Value nil;
    return i < a.size() ? a[i] : nil;
  };
  out = {};
  if (at(0).isObject()) {
    if (!dynamic_cast<VygMenu*>(at(0).object().get())) return false;
    out.action = at(0);
    return true;
  }
  out.caption = at(0).textOr();
  out.action = at(1).isBlock() ? at(1) : Value();
  out.style = int(at(2).numOr(0));
  out.attributes = int(at(3).numOr(0));
  out.message = at(4).textOr();
  return at(0).isText() || out.style == menu::Separator;
}

// Makes the Qt action of one item. A submenu is created first if need be, because its action comes
// from its own QMenu; other actions become children of this menu's widget.
void MenuBase::buildAction(Item& item, int) {
  QWidget* w = qtWidget();
  if (item.action.isObject()) {
    auto* sub = dynamic_cast<VygMenu*>(item.action.object().get());
    if (sub->Status() != 1) sub->create();
    auto* m = static_cast<QMenu*>(sub->widget());
    item.qt = m ? m->menuAction() : new QAction(w);
    item.qt->setText(QString::fromStdString(qtMnemonicText(sub->title)));
    return;
  }
  auto* a = new QAction(w);
  if (item.style == menu::Separator) {
    a->setSeparator(true);
  } else {
    // A TAB separates the right-aligned shortcut text, which Qt shows the same way.
    a->setText(QString::fromStdString(qtMnemonicText(item.caption)));
    // Only an item that starts checked stays checkable, so a click on an ordinary item toggles
    // nothing. checkItem() makes an item checkable later.
    a->setCheckable(true);
    a->setChecked(item.attributes & menu::Checked);
    a->setEnabled(!(item.attributes & menu::Disabled));
    if (!(item.attributes & menu::Checked)) a->setCheckable(false);
  }
  // The position is looked up when the action fires, because inserting or deleting shifts the
  // items behind: once the first of three is deleted, the last one posts 2.
  QObject::connect(a, &QAction::triggered, a, [this, a] {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].qt == a) PostAppEvent(ev::MenuItemSelected, int(i + 1), {}, shared_from_this());
  });
  QObject::connect(a, &QAction::hovered, a, [this, a] {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].qt == a) PostAppEvent(ev::MenuItemMarked, int(i + 1), {}, shared_from_this());
  });
  item.qt = a;
}

void MenuBase::rebuild() {
  QWidget* w = qtWidget();
  if (!w) return;
  // actions() returns a copy of the list, so removing does not disturb the loop. Removed actions
  // are not deleted; the loop below appends them again in item order.
  for (QAction* a : w->actions()) w->removeAction(a);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].qt) buildAction(items_[i], int(i));
    insertQtAction(nullptr, items_[i].qt);
  }
}

void MenuBase::configure() { rebuild(); }

// Answers the new item's position, which equals the new count, or 0 when the value is refused.
int MenuBase::addItem(const Value& v) {
  Item item;
  if (!parseItem(v, item)) return 0;
  items_.push_back(std::move(item));
  if (qtWidget()) {
    buildAction(items_.back(), int(items_.size() - 1));
    insertQtAction(nullptr, items_.back().qt);
    itemsChanged();
  }
  return int(items_.size());
}

int MenuBase::addItem(const std::string& caption, Value block, int style, int attributes) {
  return addItem(Value::array({Value(caption), std::move(block), Value(style), Value(attributes)}));
}

int MenuBase::addSubmenu(const std::shared_ptr<VygMenu>& submenu) {
  return addItem(Value::array({Value(ObjectPtr(submenu)), Value()}));
}

// A position one past the end appends. With no "before" action insertQtAction() can only append,
// so the full rebuild is what brings the new action to its place.
bool MenuBase::insItem(int pos, const Value& v) {
  Item item;
  if (pos < 1 || pos > numItems() + 1 || !parseItem(v, item)) return false;
  items_.insert(items_.begin() + (pos - 1), std::move(item));
  if (qtWidget()) {
    buildAction(items_[pos - 1], pos - 1);
    rebuild();
    itemsChanged();
  }
  return true;
}

bool MenuBase::setItem(int pos, const Value& v) {
  Item item;
  if (pos < 1 || pos > numItems() || !parseItem(v, item)) return false;
  // The old action leaves the widget before the item is overwritten, since its pointer is lost
  // with it. The new item has no action yet, and rebuild() makes one.
  if (QWidget* w = qtWidget(); w && items_[pos - 1].qt) w->removeAction(items_[pos - 1].qt);
  items_[pos - 1] = std::move(item);
  rebuild();
  itemsChanged();
  return true;
}

bool MenuBase::delItem(int pos) {
  if (pos < 1 || pos > numItems()) return false;
  Item& item = items_[pos - 1];
  if (QWidget* w = qtWidget(); w && item.qt) {
    w->removeAction(item.qt);
    // A submenu's action belongs to its QMenu and must not be deleted here.
    if (!item.action.isObject()) delete item.qt;
  }
  items_.erase(items_.begin() + (pos - 1));
  itemsChanged();
  return true;
}

Value MenuBase::getItem(int pos) const {
  if (pos < 1 || pos > numItems()) return {};
  const Item& i = items_[pos - 1];
  return Value::array({i.action.isObject() ? Value() : Value(i.caption), i.action, Value(i.style),
                       Value(i.attributes), Value(i.message), Value(), Value(), Value(isItemEnabled(pos))});
}

bool MenuBase::enableItem(int pos) {
  if (pos < 1 || pos > numItems()) return false;
  // Clears this one bit: 24576 (checked and disabled) becomes 8192, still checked.
  items_[pos - 1].attributes &= ~menu::Disabled;
  if (auto* a = items_[pos - 1].qt) a->setEnabled(true);
  return true;
}

bool MenuBase::disableItem(int pos) {
  if (pos < 1 || pos > numItems()) return false;
  items_[pos - 1].attributes |= menu::Disabled;
  if (auto* a = items_[pos - 1].qt) a->setEnabled(false);
  return true;
}

bool MenuBase::checkItem(int pos, bool on_) {
  if (pos < 1 || pos > numItems()) return false;
  auto& it = items_[pos - 1];
  it.attributes = on_ ? (it.attributes | menu::Checked) : (it.attributes & ~menu::Checked);
  if (it.qt) {
    it.qt->setCheckable(true);
    it.qt->setChecked(on_);
  }
  return true;
}

bool MenuBase::isItemEnabled(int pos) const {
  return pos >= 1 && pos <= numItems() && !(items_[pos - 1].attributes & menu::Disabled);
}

bool MenuBase::isItemChecked(int pos) const {
  return pos >= 1 && pos <= numItems() && (items_[pos - 1].attributes & menu::Checked);
}

// isItemEnabled() must come first: it also checks the range, which makes the indexing after it
// valid. True means the event was posted, not that the block has run.
bool MenuBase::selectItem(int pos) {
  if (!isItemEnabled(pos) || items_[pos - 1].style == menu::Separator) return false;
  if (items_[pos - 1].action.isObject()) return false;
  PostAppEvent(ev::MenuItemSelected, pos, {}, shared_from_this());
  return true;
}

void MenuBase::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Keeps this menu alive while the block runs, which may drop the last other reference.
  auto self = shared_from_this();
  if (code == ev::MenuItemSelected) {
    const int pos = int(mp1.numOr(0));
    // The event has waited in the queue, so the item may have been deleted or disabled meanwhile.
    if (pos < 1 || pos > numItems() || !isItemEnabled(pos)) return;
    // A copy, since the block may delete or replace its own item.
    const Value action = items_[pos - 1].action;
    if (action.isBlock()) action.eval(Args{mp1, mp2, Value(self)});
    on.itemSelected(mp1, mp2, self);
    return;
  }
  if (code == ev::MenuItemMarked) {
    on.itemMarked(mp1, mp2, self);
    return;
  }
  Window::handleEvent(code, mp1, mp2);
}

// --- bar ---

QWidget* VygMenuBar::makeWidget(QWidget*) {
  // The bar belongs to the dialog's frame, above the drawing area.
  auto p = parent();
  auto* bar = new QMenuBar(p ? p->widget() : nullptr);
  return bar;
}

void VygMenuBar::itemsChanged() {
  if (auto* d = dynamic_cast<VygDialog*>(parent().get())) d->layoutFrame();
}

void VygMenuBar::insertQtAction(QAction* before, QAction* action) {
  if (widget_) widget_->insertAction(before, action);
}

namespace {
// The hot letter of a caption in Qt form ("&File" -> 'F'), 0 when none.
char32_t hotLetter(const QString& text) {
  // A doubled '&' is a literal one and is skipped as a pair: "A&&B&c" gives 'C'. The loop stops
  // one short of the end, so a trailing '&' gives no letter.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (text[i + 1] == QLatin1Char('&')) {
        ++i;
        continue;
      }
      return QChar::toUpper(text[i + 1].unicode());
    }
  }
  return 0;
}
}  // namespace

// Both letters are compared in upper case, so code 102 ('f') opens "&File". Only enabled items
// with a submenu count, and the first match in item order wins.
bool VygMenuBar::openByHotLetter(int charCode) {
  if (!widget_ || charCode <= 0 || charCode > 255) return false;
  const char32_t wanted = QChar::toUpper(cp852::toUnicode(static_cast<unsigned char>(charCode)));
  for (auto& item : items_) {
    if (!item.qt || !item.qt->isEnabled() || !item.action.isObject()) continue;
    if (hotLetter(item.qt->text()) == wanted) {
      static_cast<QMenuBar*>(widget_)->setActiveAction(item.qt);
      // A pull-down opened from the keyboard has its first choosable item highlighted, so that
      // Enter chooses it at once; Qt opens it with nothing highlighted, where Enter would only
      // highlight the first item.
      if (QMenu* m = item.qt->menu()) {
        for (QAction* a : m->actions()) {
          if (a->isSeparator() || !a->isEnabled() || !a->isVisible()) continue;
          // A submenu is not highlighted: Qt would open it at once, and the next letter the
          // user types for an item of this pull-down would choose in that submenu instead.
          if (!a->menu()) m->setActiveAction(a);
          break;
        }
      }
      return true;
    }
  }
  return false;
}

// --- pull-down / context menu ---

QWidget* VygMenu::makeWidget(QWidget*) {
  visible_ = false;  // a menu shows when it is pulled down or popped up
  auto p = parent();
  return new QMenu(p ? p->widget() : nullptr);
}

void VygMenu::insertQtAction(QAction* before, QAction* action) {
  if (widget_) widget_->insertAction(before, action);
}

// Returns once the menu is up, without waiting for a choice. A default item out of range is
// ignored.
bool VygMenu::popUp(const WindowPtr& owner, Point pos, int defaultItem) {
  if (Status() != 1) create();
  auto* m = static_cast<QMenu*>(widget_);
  if (!m) return false;
  if (defaultItem >= 1 && defaultItem <= numItems() && items_[defaultItem - 1].qt)
    m->setDefaultAction(items_[defaultItem - 1].qt);
  QPoint global = QCursor::pos();
  if (owner && owner->widget()) {
    const Point q = pointToQt(pos, owner->widget()->height());
    global = owner->widget()->mapToGlobal(QPoint(int(q.x), int(q.y)));
  }
  m->popup(global);
  return true;
}

}  // namespace platform::gui
