#include "proclib/browse/mybrowse.h"

#include "proclib/syssvc/explorer.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

myBrowse::myBrowse(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible)
    : kvXBrowse(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  enableColMove = false;
  EnableSearch = true;
  SearchBlock = Value::block([](const Args& a) {
    auto grid = a[0].isObject() ? std::dynamic_pointer_cast<vexa2::kvXBrowse>(a[0].object()) : nullptr;
    return Value(grid && kerno::DOSEARCH(*grid, a[1].textOr()));
  });
}

vexa2::XColumnPtr myBrowse::AddColumnA(const Value& description) {
  if (description.isArray() && description.items().size() == 5) {
    Value full = Value::array();
    full.items() = description.items();
    full.items().push_back(description.items()[3]);
    return kvXBrowse::AddColumnA(full);
  }
  return kvXBrowse::AddColumnA(description);
}

const platform::ClassInfo& myBrowse::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("myBrowse", {&vexa2::kvXBrowse::staticClassInfo()})
                                               .factory([] { return std::make_shared<myBrowse>(); })
                                               .done();
  return info;
}

const platform::ClassInfo& MYBROWSE() { return myBrowse::staticClassInfo(); }

}  // namespace kerno
