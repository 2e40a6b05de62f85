/*
 * Lays out a data dialog that holds one browse grid. The constructor fills in default colours and
 * font and makes the grid without a parent; create() then brings up the dialog and places the grid
 * on its drawing area. The class description at the end exposes the grid and the edit control list
 * to code that works by member name.
 */
#include "classlib/dialog/_kvdlgallhelp.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {

// Background -12, foreground -11 and the designer font, each only where the list has no
// entry of that number (a list given keeps its own).
Value withListDefaults(Value pp) {
  // Anything but an array is replaced by a new list, so all three defaults go in.
  if (!pp.isArray()) pp = Value::array();
  for (const auto& [code, value] : {std::pair<int, Value>{gui::pp::Bg, Value(-12)},
                                    std::pair<int, Value>{gui::pp::Fg, Value(-11)},
                                    std::pair<int, Value>{gui::pp::Font, Value("8.Arial")}}) {
    if (gui::findPresParam(pp, code).isNil()) pp.items().push_back(Value::array({code, value}));
  }
  return pp;
}

}  // namespace

_kvDlgAllHelp::_kvDlgAllHelp(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                             std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDataDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{542, 317}),
                   size.value_or(gui::Size{306, 503}), withListDefaults(std::move(presParam)),
                   visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("New form");
  // Placed on the drawing area by create(), which makes the area.
  oBrowse = std::make_shared<xgrid::kvXBrowse>(nullptr, nullptr, gui::Point{8, 4}, gui::Size{232, 468});
  oBrowse->setCaption("");
  oBrowse->clipSiblings = true;
}

gui::Window& _kvDlgAllHelp::create() {
  // Status 1 means the dialog already exists; a second call must not create the grid's window
  // again.
  if (Status() == 1) return *this;
  kvDataDialog::create();
  // When the base class could not create the dialog there is no area to place the grid on, so the
  // grid is left without a window.
  if (Status() != 1) return *this;
  if (auto area = drawingArea()) area->setColorBG(-12);
  // This has to follow the base create(), which makes the drawing area the grid is placed on.
  createOnDrawingArea(*this, {oBrowse});
  return *this;
}

const platform::ClassInfo& _kvDlgAllHelp::staticClassInfo() {
  using platform::MessageFn;
  // The cast is to a reference, so an object of another class raises std::bad_cast instead of
  // giving a null pointer.
  auto self = [](Object& o) -> _kvDlgAllHelp& { return dynamic_cast<_kvDlgAllHelp&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("_kvDlgAllHelp", {&kvDataDialog::staticClassInfo()})
          .member("editControls",
                  MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).editControls, a); }))
          .member("oBrowse", MessageFn([=](Object& o, const Args&) { return objectValue(gui::WindowPtr(self(o).oBrowse)); }))
          .done();
  return info;
}

const platform::ClassInfo& _KVDLGALLHELP() { return _kvDlgAllHelp::staticClassInfo(); }

}  // namespace vexa2
