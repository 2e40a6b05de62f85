/*
 * Gives the shared list menu what is particular to the history: a list of its own, captions taken
 * from the entries and the action of a choice. A chosen position is turned into its entry, whose
 * Activate supplies a block that is then run with the entry. The kept menu sits in g_menu, which
 * both keepListMenu() and setHistoryMenu() change.
 */
#include "classlib/appwin/historymenu.h"

#include "classlib/appsvc/history.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// The GUI thread's alone, as every menu.
ObjectPtr g_menu;
}  // namespace

std::vector<ObjectPtr>& kvDynamicHistoryMenu::stack() const {
  static std::vector<ObjectPtr> entries;
  return entries;
}

// The number k is ignored, so a rename and a rebuild give the same caption.
std::string kvDynamicHistoryMenu::entryCaption(int, const ObjectPtr& o) const {
  if (auto e = std::dynamic_pointer_cast<kvHistoryEntry>(o)) return e->MenuCaption();
  return o && o->hasMethod("MenuCaption") ? o->send("MenuCaption").textOr() : std::string();
}

void kvDynamicHistoryMenu::forget() { CREATEDYNAMICHISTORYMENU(Value("")); }

kvDynamicHistoryMenu& kvDynamicHistoryMenu::ActivateEntry(int pos) {
  const ObjectPtr entry = GetItemEntry(pos);
  if (!entry) return *this;
  Value action;
  if (auto e = std::dynamic_pointer_cast<kvHistoryEntry>(entry))
    action = e->Activate();
  else if (entry->hasMethod("Activate"))
    action = entry->send("Activate");
  // Activate only delivers the action; it runs here, and an answer that is no block does nothing.
  if (action.isBlock()) action.eval(Args{Value(entry)});
  return *this;
}

ObjectPtr CREATEDYNAMICHISTORYMENU(const Value& menuBar, const Value& title) {
  return keepListMenu(g_menu, menuBar, title,
                      [](const gui::WindowPtr& bar) { return std::make_shared<kvDynamicHistoryMenu>(bar); });
}

ObjectPtr GETHISTORYMENU() { return CREATEDYNAMICHISTORYMENU(); }

ObjectPtr setHistoryMenu(ObjectPtr menu) {
  // After the swap the parameter holds the previous menu, which goes back to the caller.
  std::swap(g_menu, menu);
  return menu;
}

const platform::ClassInfo& kvDynamicHistoryMenu::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDynamicHistoryMenu", {&kvDynamicListMenu::staticClassInfo()})
          .method("ActivateEntry", MessageFn([](Object& o, const Args& a) {
                    auto& m = dynamic_cast<kvDynamicHistoryMenu&>(o);
                    m.ActivateEntry(int(a[0].numOr(0)));
                    return Value(ObjectPtr(m.shared_from_this()));
                  }))
          .method("GetItemEntry", MessageFn([](Object& o, const Args& a) {
                    const ObjectPtr e = dynamic_cast<kvDynamicHistoryMenu&>(o).GetItemEntry(int(a[0].numOr(0)));
                    return e ? Value(e) : Value();
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVDYNAMICHISTORYMENU() { return kvDynamicHistoryMenu::staticClassInfo(); }

}  // namespace vexa2
