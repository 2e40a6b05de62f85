/*
 * Shows a text in a multi-line edit with two buttons and hands the edited text back as the
 * dialog's result. The base class builds the window and its controls; the derived class centres it
 * and attaches the actions through the controlsMade() hook. Both buttons and the close request end
 * in bezar(), the one place that ends the dialog.
 */
#include "proclib/tableview/memobe.h"

#include "classlib/appsvc/app.h"
#include "classlib/buttons/kvpushbutton.h"
#include "proclib/tableview/layout.h"
#include "classlib/listbox/kvmle.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
using tableview::buttonColours;
using tableview::entryColours;
using tableview::withFont;

const platform::ClassInfo& _MEMOBE::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_MEMOBE", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& MEMOBE::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("MEMOBE", {&_MEMOBE::staticClassInfo()}).done();
  return info;
}

_MEMOBE::_MEMOBE(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, Value presParam,
                 bool visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{38, 182}),
               gui::Size{600, 400}, withFont(presParam), visible) {
  taskList = true;
  setTitle("memobe");
}

gui::Window& _MEMOBE::create() {
  kvDialog::create();
  auto area = drawingArea();
  wmemo = std::make_shared<vexa2::kvMLE>(area, nullptr, gui::Point{12, 48}, gui::Size{564, 304},
                                         Value::array({Value::array({4, -47})}));
  wmemo->tabStop = true;
  rendben = std::make_shared<vexa2::kvPushButton>(area, nullptr, gui::Point{184, 12}, gui::Size{100, 24}, buttonColours());
  rendben->setCaption("~Rendben");
  rendben->tabStop = true;
  megsem = std::make_shared<vexa2::kvPushButton>(area, nullptr, gui::Point{300, 12}, gui::Size{100, 24}, buttonColours());
  megsem->setCaption("~Mégsem");
  megsem->tabStop = true;
  // The hook has to run here: the pointers it uses are null before this point, and the settings it
  // makes, such as switching off horizontal scrolling, must be in place when the controls are
  // created below.
  controlsMade();
  wmemo->create();
  rendben->create();
  megsem->create();
  return *this;
}

MEMOBE::MEMOBE(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, Value presParam,
               bool visible)
    : _MEMOBE(std::move(parent), std::move(owner), pos, std::move(presParam), visible) {
  Center(vexa2::GETAPP());
  setTitle("Szöveg");
  on.close = [this](const Args&) {
    bezar(false);
    return Value();
  };
}

void MEMOBE::controlsMade() {
  wmemo->horizScroll = false;
  rendben->on.activate = [this](const Args&) {
    bezar(true);
    return Value();
  };
  megsem->on.activate = [this](const Args&) {
    bezar(false);
    return Value();
  };
}

void MEMOBE::bezar(bool ok) {
  // The buffer is passed on untrimmed, so blanks and line ends typed by the user survive; the
  // other branch gives no value at all.
  if (ok)
    EndDialog(Value(wmemo->editBuffer()));
  else
    EndDialog();
}

}  // namespace kerno
