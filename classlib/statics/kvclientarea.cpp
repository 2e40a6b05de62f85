/*
 * Forms the layer between a dialog and its controls and does the mouse work of dragging the
 * dialog. During a drag, motion shifts only the frame; the release moves the dialog once, and both
 * work out the place from the same start point. Creating and destroying run the window base first
 * and the parent mixin second.
 */
#include "classlib/statics/kvclientarea.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/winhelpers.h"
#include "platform/gui/events.h"

namespace vexa2 {

using platform::Value;
namespace gui = platform::gui;

namespace {
// The dialog's position moved by the mouse's way since the move began.
gui::Point movedPos(const gui::Window& dialog, const Value& mouse, const Value& start) {
  // The drag leaves the dialog in place until the release, so its position plus the whole way
  // since the start is right at every event. With the dialog at {100, 50}, the start at {10, 10}
  // and the mouse at {25, 4}, the result is {115, 44}. Without two usable pairs the dialog's own
  // position comes back.
  gui::Point p = dialog.currentPos();
  if (mouse.isArray() && start.isArray() && mouse.items().size() >= 2 && start.items().size() >= 2) {
    p.x += mouse.items()[0].numOr() - start.items()[0].numOr();
    p.y += mouse.items()[1].numOr() - start.items()[1].numOr();
  }
  return p;
}
}  // namespace

void kvDialogDrag::motion(const gui::Window& dialog, const Value& mouse) const {
  if (lMove && oMoveFrame) oMoveFrame->setPos(movedPos(dialog, mouse, aMPos), true);
}

void kvDialogDrag::release(gui::Window& dialog, gui::Window& captor, const Value& mouse) {
  if (!lMove) return;
  // Capture, frame and mode are cleared before the dialog moves, so events raised by that move
  // find no drag going on.
  captor.captureMouse(false);
  if (oMoveFrame) oMoveFrame->destroy();
  oMoveFrame.reset();
  lMove = false;
  dialog.setPos(movedPos(dialog, mouse, aMPos), true);
}

kvClientArea::kvClientArea(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                           Value presParam, bool visible)
    : VygStatic(parent, owner, pos, size, std::move(presParam), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  lMove = false;
  aMPos = Value::array();
}

kvClientArea& kvClientArea::Create() {
  if (Status() == 1) return *this;
  VygStatic::create();
  kvParent::Create();
  return *this;
}

void kvClientArea::destroy() {
  VygStatic::destroy();
  kvParent::Destroy();
}

void kvClientArea::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  auto dialog = GetParent();
  auto* dlg = dynamic_cast<gui::Window*>(dialog.get());
  if (code == gui::ev::LbClick) {
    KVSETFOCUS(dialog);
  } else if (code == gui::ev::Motion && dlg) {
    motion(*dlg, mp1);
  } else if (code == gui::ev::LbUp && dlg) {
    release(*dlg, *this, mp1);
  }
  VygStatic::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvClientArea::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvClientArea", {&VygStatic::staticClassInfo(), &kvParent::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KVCLIENTAREA() { return kvClientArea::staticClassInfo(); }

}  // namespace vexa2
