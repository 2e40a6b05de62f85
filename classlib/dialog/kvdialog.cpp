#include "classlib/dialog/kvdialog.h"

#include <atomic>

#include "classlib/appwin/confirmbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/modal.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {
// Set while the quit question is on the screen, so that a second close request does not
// open a second question.
std::atomic<bool> g_asking{false};
}  // namespace

kvDialog::kvDialog(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible, int appMode)
    : VygDialog(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      appMode_(appMode >= 1 && appMode <= 3 ? appMode : 0) {}

void kvDialog::setBars(platform::ObjectPtr menu, platform::ObjectPtr toolbar, platform::ObjectPtr statusbar) {
  menu_ = std::move(menu);
  toolbar_ = std::move(toolbar);
  statusbar_ = std::move(statusbar);
}

bool kvDialog::WantToClose(std::optional<bool> set) {
  const bool before = wantToClose_;
  if (set) wantToClose_ = *set;
  return before;
}

Value kvDialog::SetQueryClose(Value callback) {
  Value before = queryClose_;
  if (callback.isBlock()) queryClose_ = std::move(callback);
  return before;
}

bool kvDialog::AppQueryClose() {
  if (appMode_ == 0 || g_asking) return false;
  if (wantToClose_) return true;
  g_asking = true;
  const int answer = KVCONFIRMBOX(shared_from_this(), sysMsgText(msg::AppClose), sysMsgText(msg::TitleClose),
                                  gui::mb::YesNo, gui::mb::IconQuestion);
  g_asking = false;
  if (answer != gui::mb::IdYes) return false;
  wantToClose_ = true;
  return true;
}

bool kvDialog::Keyboard(int key) {
  if (key == gui::key::CtrlF4 || (key == gui::key::Esc && escClose)) {
    if (appMode_ == 0 && closeEnabled) {
      gui::PostAppEvent(gui::ev::Close, {}, {}, shared_from_this());
      return true;
    }
  }
  return false;
}

void kvDialog::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == gui::ev::Close) {
    if (!wantToClose_ && queryClose_.isBlock()) {
      if (!queryClose_.eval(Args{Value(shared_from_this())}).logicalOr(false)) return;
    }
    wantToClose_ = true;
    // An application window stays: the event loop ends on the flag.
    if (appMode_ != 0) return;
  } else if (code == gui::ev::Keyboard && mp1.isNumber()) {
    if (Keyboard(int(mp1.num()))) return;
  }
  VygDialog::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvDialog::staticClassInfo() {
  using platform::MessageFn;
  auto bar = [](platform::ObjectPtr kvDialog::*slot) {
    return MessageFn([slot](platform::Object& o, const Args&) {
      auto& d = dynamic_cast<kvDialog&>(o);
      return d.*slot ? Value(d.*slot) : Value();
    });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDialog", {&VygDialog::staticClassInfo()})
          .method("AppMode", MessageFn([](platform::Object& o, const Args&) {
                    return Value(dynamic_cast<kvDialog&>(o).AppMode());
                  }))
          .method("Menu", bar(&kvDialog::menu_))
          .method("Toolbar", bar(&kvDialog::toolbar_))
          .method("Statusbar", bar(&kvDialog::statusbar_))
          .method("WantToClose", MessageFn([](platform::Object& o, const Args& a) {
                    auto& d = dynamic_cast<kvDialog&>(o);
                    return Value(a[0].isLogical() ? d.WantToClose(a[0].logical()) : d.WantToClose());
                  }))
          .method("SetQueryClose", MessageFn([](platform::Object& o, const Args& a) {
                    return dynamic_cast<kvDialog&>(o).SetQueryClose(a[0]);
                  }))
          .method("AppQueryClose", MessageFn([](platform::Object& o, const Args&) {
                    return Value(dynamic_cast<kvDialog&>(o).AppQueryClose());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVDIALOG() { return kvDialog::staticClassInfo(); }

}  // namespace vexa2
