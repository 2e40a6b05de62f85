/*
 * Keeps one table of makers, looked up by class name without regard to case, and builds controls
 * from it. Registered makers and two built-in ones go before a second table of plain runtime
 * windows. A layout makes its controls first and then hands them to the last function here, which
 * moves them onto the dialog's drawing area and creates them.
 */
#include "classlib/controls/ctrlmaker.h"

#include <map>
#include <mutex>

#include "classlib/controls/kvcombobox.h"
#include "classlib/controls/kvparent.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/object.h"
#include "platform/gui/browse.h"
#include "platform/gui/controls.h"

namespace vexa2 {

namespace gui = platform::gui;
using platform::Value;

namespace {

template <class C>
ControlMaker makerOf() {
  return [](gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value pp, bool visible) {
    return gui::WindowPtr(std::make_shared<C>(std::move(parent), std::move(owner), pos, size, std::move(pp), visible));
  };
}

struct Makers {
  std::mutex m;
  std::map<std::string, ControlMaker, platform::CaseLess> byName{
      {"kvStatic", makerOf<kvStatic>()},
      {"kvComboBox", makerOf<kvComboBox>()},
  };
  // The runtime's window of the same kind, for a library class that has not registered.
  std::map<std::string, ControlMaker, platform::CaseLess> fallback{
      {"kvPushButton", makerOf<gui::VygPushButton>()},
      {"kvSLE", makerOf<gui::VygSLE>()},
      {"kvMLE", makerOf<gui::VygMLE>()},
      {"kvXBrowse", makerOf<gui::VygBrowse>()},
  };
};

// Built on the first call, so a registration made while other files' statics are still being set
// up finds the table ready.
Makers& makers() {
  static Makers m;
  return m;
}

}  // namespace

ControlMaker registerControlMaker(std::string className, ControlMaker maker) {
  auto& m = makers();
  std::lock_guard lock(m.m);
  // A name seen for the first time gets an empty slot, so the caller receives an empty maker.
  ControlMaker& slot = m.byName[className];
  ControlMaker old = std::move(slot);
  slot = std::move(maker);
  return old;
}

gui::WindowPtr makeControl(std::string_view className, gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos,
                           gui::Size size, Value presParam, bool visible) {
  // The maker is copied under the lock and run after it is released: a constructor that makes or
  // registers another control would otherwise block on this non-recursive mutex.
  ControlMaker maker;
  {
    auto& m = makers();
    std::lock_guard lock(m.m);
    // An entry whose maker is empty counts as not registered and falls through to the runtime's
    // window.
    if (auto it = m.byName.find(className); it != m.byName.end() && it->second) maker = it->second;
    else if (auto fb = m.fallback.find(className); fb != m.fallback.end()) maker = fb->second;
  }
  if (!maker) return nullptr;
  return maker(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible);
}

void createOnDrawingArea(gui::VygDialog& dialog, const std::vector<gui::WindowPtr>& controls) {
  const gui::WindowPtr area = dialog.drawingArea();
  if (!area) return;
  for (const auto& c : controls) {
    if (!c) continue;
    c->setParent(area);
    // The library's controls learn their logical parent (the dialog) from the area.
    if (auto* mixin = dynamic_cast<kvParent*>(c.get())) mixin->Create(Value(area));
    c->create();
  }
}

}  // namespace vexa2
