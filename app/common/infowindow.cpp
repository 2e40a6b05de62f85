#include "app/common/infowindow.h"

#include "app/common/formlayout.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "proclib/msgbox/progressplace.h"
#include "platform/gui/presparam.h"

namespace dorvanw {

namespace gui = platform::gui;
using platform::Value;

// The window opens centred over the main window's work area, as every progress window does
// (at the main window's top left corner it covered the menu bar).

namespace {

std::shared_ptr<vexa2::kvStatic> line(gui::Point pos, gui::Size size, const std::string& caption,
                                      Value presParam = {}) {
  auto s = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, size, std::move(presParam));
  s->setCaption(caption);
  s->clipSiblings = true;
  s->options = 4;
  return s;
}

}  // namespace

_LISTAK::_LISTAK(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{170, 54}),
                      size.value_or(gui::Size{484, 179}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("listak");
  s_fej = line({8, 120}, {460, 20}, "Text", Value::array({Value::array({gui::pp::Font, "10.System Bold"})}));
  s_szov1 = line({16, 88}, {440, 20}, "");
  s_szov2 = line({16, 64}, {440, 20}, "");
  s_szov3 = line({16, 40}, {440, 20}, "");
  s_szov4 = line({16, 16}, {440, 20}, "");
}

gui::Window& _LISTAK::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {s_fej, s_szov1, s_szov2, s_szov3, s_szov4});
  return *this;
}

const platform::ClassInfo& _LISTAK::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_LISTAK", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

LISTAK::LISTAK(const std::string& title, const std::string& heading, const std::string& line1,
               const std::string& line2, const std::string& line3, const std::string& line4,
               gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _LISTAK(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle(title);
  s_fej->setCaption(heading);
  s_szov1->setCaption(line1);
  s_szov2->setCaption(line2);
  s_szov3->setCaption(line3);
  s_szov4->setCaption(line4);
}

void LISTAK::vege() {
  if (Status() != 1) return;
  setModalState(1);
  destroy();
  EndDialog();
}

const platform::ClassInfo& LISTAK::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("LISTAK", {&_LISTAK::staticClassInfo()})
          .method("vege", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    dynamic_cast<LISTAK&>(o).vege();
                    return Value();
                  }))
          .done();
  return info;
}

std::shared_ptr<LISTAK> LISTA(const std::string& title, const std::string& heading, const std::string& line1,
                              const std::string& line2, const std::string& line3, const std::string& line4) {
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto w = std::make_shared<LISTAK>(title, heading, line1, line2, line3, line4, app, app);
  // Application-modal first: the library gives such a window its task-list entry and system
  // menu, which this one goes without.
  w->setModalState(2);
  w->lSysMenu = false;
  w->sysMenu = false;
  w->taskList = false;
  w->minButton = false;
  w->maxButton = false;
  w->titleBar = true;
  w->create();
  // Where every progress window opens: centred over the main window's work area. (At its top
  // left corner it opened over the menu bar, in the screen's corner.)
  kerno::placeProgressWindow(*w);
  w->show();
  return w;
}

}  // namespace dorvanw
