/*
 * Ties a kvXSearchWin to the classic browse: it sits in the browse's parent, and its key handling
 * passes nothing but Enter and Ctrl+Up to the base class.
 */
#include "classlib/browse/kvsearchwin.h"

#include "platform/gui/keys.h"

namespace vexa2 {

using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr int kCtrlUp = 589862;

gui::WindowPtr parentOf(const platform::ObjectPtr& browse) {
  auto w = std::dynamic_pointer_cast<gui::Window>(browse);
  return w ? w->parent() : nullptr;
}
}  // namespace

// The owner argument is ignored; the parent comes from the browse and is null when the browse is
// no window.
kvSearchWin::kvSearchWin(const platform::ObjectPtr& browse, gui::WindowPtr, gui::Point pos, gui::Size size)
    : kvXSearchWin(browse, parentOf(browse), pos, size, Value(), false) {}

bool kvSearchWin::handsOver(int key) const { return key == gui::key::Enter || key == kCtrlUp; }

kvSearchWin& kvSearchWin::Keyboard(int key) {
  const Value block = InternalKeyboard();
  if (block.isBlock() && block.eval(platform::Args{Value(key), Value(shared_from_this())}).logicalOr(false))
    return *this;
  // Keys other than these two stop here and never reach the base method.
  if (handsOver(key)) kvXSearchWin::Keyboard(key);
  return *this;
}

const platform::ClassInfo& kvSearchWin::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvSearchWin", {&xgrid::kvXSearchWin::staticClassInfo()}).done();
  return info;
}

}  // namespace vexa2
