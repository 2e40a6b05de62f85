#pragma once
// Menu bars and pull-down / context menus; items are addressed by 1-based position.

#include <string>
#include <vector>

#include "platform/gui/window.h"

class QAction;

namespace platform::gui {

namespace menu {
inline constexpr int Separator = 4;      // item style
inline constexpr int Checked = 8192;     // item attributes
inline constexpr int Disabled = 16384;
}  // namespace menu

class VygMenu;

// What both menu kinds share: the items and their selection through the queue.
class MenuBase : public Window {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  ~MenuBase() override;

  // {caption, block, style, attributes} or {submenu, NIL}; {NIL, NIL, 4, 0} is a separator.
  int addItem(const Value& item);
  int addItem(const std::string& caption, Value block = {}, int style = 0, int attributes = 0);
  int addItem(const char* caption, Value block = {}, int style = 0, int attributes = 0) {
    return addItem(std::string(caption), std::move(block), style, attributes);
  }
  int addSubmenu(const std::shared_ptr<VygMenu>& submenu);
  bool insItem(int pos, const Value& item);
  bool setItem(int pos, const Value& item);
  bool delItem(int pos);
  // {caption, action, style, attributes, message, NIL, NIL, enabled}; NIL beyond the items.
  Value getItem(int pos) const;
  bool enableItem(int pos);
  bool disableItem(int pos);
  bool checkItem(int pos, bool on = true);
  bool isItemEnabled(int pos) const;
  bool isItemChecked(int pos) const;
  // Chooses the item as a user would.
  bool selectItem(int pos);
  int numItems() const { return int(items_.size()); }

  bool takesInput() const override { return false; }
  bool isTopLevelWindow() const override { return false; }
  void handleEvent(int code, const Value& mp1, const Value& mp2) override;
  void configure() override;

 protected:
  struct Item {
    std::string caption;
    Value action;  // a block, or a VygMenu object for a submenu
    int style = 0;
    int attributes = 0;
    std::string message;
    QAction* qt = nullptr;
  };
  static bool parseItem(const Value& v, Item& out);
  void buildAction(Item& item, int index);
  void rebuild();
  void applyGeometry() override {}
  virtual void insertQtAction(QAction* before, QAction* action) = 0;
  virtual QWidget* qtWidget() const { return widget_; }
  // Runs after items were added, inserted, changed or deleted.
  virtual void itemsChanged() {}
  std::vector<Item> items_;
};

class VygMenuBar : public MenuBase {
  PLATFORM_CLASS();

 public:
  using MenuBase::MenuBase;
  // Opens the pull-down whose hot letter is this character (CP852 code); false when none.
  bool openByHotLetter(int charCode);

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void insertQtAction(QAction* before, QAction* action) override;
  // The bar's height follows its items: the dialog's drawing area moves with it.
  void itemsChanged() override;
};

class VygMenu : public MenuBase {
  PLATFORM_CLASS();

 public:
  using MenuBase::MenuBase;
  std::string title;  // its caption in the menu it hangs from
  // Shows the menu as a context menu at a position of the owner window (the mouse position
  // without owner); the chosen item arrives through the queue.
  bool popUp(const WindowPtr& owner, Point pos, int defaultItem = 0);

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void insertQtAction(QAction* before, QAction* action) override;
};

}  // namespace platform::gui
