#include "classlib/appwin/kvcontextmenu.h"

#include "classlib/appsvc/objhelpers.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr int kSeparatorId = -2;

std::string statusText(const std::string& message) {
  std::string out;
  for (char c : message) {
    if (c == '&' || c == '~') continue;
    if (c == '\t')
      out += "    ";
    else
      out += c;
  }
  return out;
}
}  // namespace

kvContextMenu::kvContextMenu(gui::WindowPtr owner) : VygMenu(owner, owner) {}

kvContextMenu& kvContextMenu::AddItem(int id, const std::string& caption, Value action, const std::string& message) {
  if (id == kSeparatorId)
    addItem(Value::array({Value(), Value(), Value(gui::menu::Separator), Value(0)}));
  else
    addItem(Value::array({Value(caption), std::move(action), Value(0), Value(0), Value(statusText(message))}));
  ids_.push_back(id);
  return *this;
}

int kvContextMenu::ItemId(int pos) const { return pos >= 1 && pos <= int(ids_.size()) ? ids_[pos - 1] : 0; }

kvContextMenu& kvContextMenu::Create() {
  if (Status() != 1) create();
  return *this;
}

bool kvContextMenu::popup(const gui::WindowPtr& window, gui::Point pos) {
  if (PreContext.isBlock()) PreContext.eval(Args{Value(shared_from_this())});
  return popUp(window, pos);
}

const platform::ClassInfo& kvContextMenu::staticClassInfo() {
  auto self = [](Object& o) -> kvContextMenu& { return dynamic_cast<kvContextMenu&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvContextMenu", {&VygMenu::staticClassInfo()})
          .method("Title", MessageFn([](Object&, const Args&) { return Value(""); }))
          .method("Status", MessageFn([](Object& o, const Args&) { return Value(o.Status()); }))
          .method("Create", MessageFn([self](Object& o, const Args&) {
                    return Value(self(o).Create().shared_from_this());
                  }))
          .method("AddItem", MessageFn([self](Object& o, const Args& a) {
                    auto& m = self(o);
                    m.AddItem(int(a[1].numOr(0)), a[2].textOr(), a[3], a[4].textOr());
                    return Value(m.shared_from_this());
                  }))
          .method("popup", MessageFn([self](Object& o, const Args& a) {
                    const auto window = asWindow(objectOf(a[0]));
                    gui::Point pos;
                    if (a[1].isArray() && a[1].items().size() >= 2)
                      pos = {a[1].items()[0].numOr(), a[1].items()[1].numOr()};
                    return Value(self(o).popup(window, pos));
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVCONTEXTMENU() { return kvContextMenu::staticClassInfo(); }

}  // namespace vexa2
