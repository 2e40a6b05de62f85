#include "classlib/appwin/kvcontextmenu.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;

kvContextMenu::kvContextMenu(platform::ObjectPtr owner) : kvMenu(std::move(owner)) {}

kvContextMenu& kvContextMenu::Refresh() {
  if (!oMenuBar) return *this;
  oMenuBar->hide();
  for (int i = oMenuBar->numItems(); i >= 1; --i) oMenuBar->delItem(i);
  aMnuItem = Value::array();
  BuildMenu();
  SetMenuProcedure();
  return *this;
}

void CALLCONTEXT(const platform::ObjectPtr& menu, const Value& pos) {
  if (menu && menu->hasMethod("popup")) menu->send("popup", Args{Value(), pos});
}

const platform::ClassInfo& kvContextMenu::staticClassInfo() {
  auto self = [](Object& o) -> kvContextMenu& { return dynamic_cast<kvContextMenu&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvContextMenu", {&kvMenu::staticClassInfo()})
          .method("Title", MessageFn([](Object&, const Args&) { return Value(""); }))
          .method("Refresh", MessageFn([self](Object& o, const Args&) {
                    return Value(platform::ObjectPtr(self(o).Refresh().shared_from_this()));
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVCONTEXTMENU() { return kvContextMenu::staticClassInfo(); }

}  // namespace vexa2
