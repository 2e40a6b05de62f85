#pragma once
// The application window's menu as the menu bar builder fills it. The class library's menu
// class and the application window's menu handling are not built yet; this keeps the menu
// definition in the same shape (the bar as {id, caption} pairs; each bar item's pull-down;
// submenu arrays of {id, caption, block, status}, {id, caption, array} or {id, -2} that are
// read when the menu is created, so elements appended later appear) and creates it on a
// platform menu bar. Item ids are the menu table's record numbers.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"

namespace kerno {

class KvMenu {
 public:
  explicit KvMenu(platform::Value bar);

  // A command of the bar item parentId's pull-down: choosing it evaluates the block.
  void AddItem(long parentId, long id, const std::string& caption, platform::Value block, const std::string& status);
  // An item that opens a submenu whose elements are read when the menu is created.
  void AddItem(long parentId, long id, const std::string& caption, platform::Value submenu);
  // A separator in the pull-down (AddItem(parent, -2)).
  void AddSeparator(long parentId);

  const platform::Value& bar() const { return bar_; }
  // The pull-down of a bar item, elements as in the submenu arrays.
  platform::Value pulldown(long barId) const;

  // Creates the pull-downs and submenus on the platform bar (once).
  void create(const std::shared_ptr<platform::gui::VygMenuBar>& bar);
  bool created() const { return created_; }

  // Enabling by id; the state holds before and after creation.
  void enableAll();
  void disable(long id);
  bool isEnabled(long id) const { return !disabled_.contains(id); }
  // Chooses the command with the id as a user would: false when it is disabled or unknown.
  bool choose(long id);

 private:
  struct Place {
    std::shared_ptr<platform::gui::MenuBase> menu;
    int pos;
  };
  void fill(const std::shared_ptr<platform::gui::VygMenu>& menu, const platform::Value& elements);
  void apply(long id);
  platform::Value find(long id, const platform::Value& elements) const;

  platform::Value bar_;
  std::map<long, platform::Value> pulldowns_;
  std::set<long> disabled_;
  std::map<long, Place> places_;
  std::vector<std::shared_ptr<platform::gui::VygMenu>> menus_;
  bool created_ = false;
};

// What the builder needs of the window: make the menu from the bar definition, and reach it.
class MenuWindow {
 public:
  virtual ~MenuWindow() = default;
  virtual KvMenu& CreateMenu(const platform::Value& bar) = 0;
  virtual KvMenu& Menu() = 0;
};

// A platform dialog with such a menu: Show creates the menu on the dialog's bar first.
class MenuDialog : public MenuWindow {
 public:
  explicit MenuDialog(std::shared_ptr<platform::gui::VygDialog> dialog) : dialog_(std::move(dialog)) {}
  KvMenu& CreateMenu(const platform::Value& bar) override;
  KvMenu& Menu() override;
  void Show();
  const std::shared_ptr<platform::gui::VygDialog>& dialog() const { return dialog_; }

 private:
  std::shared_ptr<platform::gui::VygDialog> dialog_;
  std::unique_ptr<KvMenu> menu_;
};

}  // namespace kerno
