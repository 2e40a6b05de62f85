/*
 * Builds a small progress window of three text lines and puts texts into it, sometimes with a
 * delay. The constructors prepare the dialog and its lines as plain objects, and create() later
 * gives them their on-screen parts, so captions can be set before or without a visible window. The
 * derived class restyles the lines the base has made. A delayed verdict waits in verdictDue, which
 * the posted call and outside callers share: whoever empties it cancels the text.
 */
#include "proclib/table/strumod.h"

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <utility>

#include "platform/gui/events.h"
#include "platform/gui/presparam.h"

namespace kerno {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {

constexpr long kPaleGrey = 15;
constexpr int kTextCentred = 1 | 4;  // horizontally and vertically

// The two entries go after the caller's own. A value that is not an array is dropped and replaced
// by a new array.
Value withStrumodLook(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({gui::pp::Bg, kPaleGrey}));
  pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

std::shared_ptr<vexa2::kvStatic> textLine(gui::Point pos, int options) {
  auto line = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, gui::Size{356, 20});
  line->setCaption("");
  line->clipSiblings = true;
  line->type = 1;
  line->options = options;
  return line;
}

// Windows exist only in a GUI application, on its thread.
bool canShow() { return gui::isGuiThread(); }

}  // namespace

_strumod::_strumod(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), owner, pos.value_or(gui::Point{242, 292}),
               size.value_or(gui::Size{380, 117}), withStrumodLook(std::move(presParam)), visible) {
  taskList = true;
  setTitle("New form");
  static1 = textLine({8, 52}, 0);
  static2 = textLine({8, 28}, 0);
  static3 = textLine({8, 4}, 4);
}

gui::Window& _strumod::create() {
  // A second call on a window already created changes nothing, so its lines are not created twice.
  if (Status() == 1 || !canShow()) return *this;
  kvDialog::create();
  if (auto area = drawingArea()) {
    area->setColorBG(kPaleGrey);
    for (const auto& line : {static1, static2, static3}) {
      line->Create(area);
      // A box over the window (a wait's, over the start's table check) holds the program
      // and disables it: its lines still say what is going on, as readable as before.
      if (QWidget* w = line->widget()) {
        QPalette look = w->palette();
        look.setColor(QPalette::Disabled, QPalette::WindowText, look.color(QPalette::Active, QPalette::WindowText));
        w->setPalette(look);
      }
    }
  }
  return *this;
}

STRUMOD::STRUMOD(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _strumod(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  taskList = true;
  sysMenu = true;
  titleBar = true;
  minButton = false;
  maxButton = false;
  // Replaces the options the base constructor gave (0, 0 and 4) with 1 | 4 = 5 on all three lines.
  for (const auto& line : {static1, static2, static3}) {
    line->type = 1;
    line->options = kTextCentred;
  }
}

STRUMOD& STRUMOD::center() {
  const auto p = parent();
  const gui::Size area = p ? p->currentSize() : gui::AppDesktop()->currentSize();
  const gui::Size own = currentSize();
  // For example, a 380 x 117 window in a 1000 x 717 area goes to 310, 300. A window larger than
  // the area gets negative coordinates.
  setPos({(area.w - own.w) / 2, (area.h - own.h) / 2});
  return *this;
}

// The result is ignored; nothing waits for it.
void STRUMOD::EndDialog(const Value&) { destroy(); }

void STRUMOD::verdictLater(const std::string& text) {
  // A text still waiting means a call is already posted, and that call will pick up the newer
  // text.
  const bool posted = !verdictDue.empty();
  verdictDue = text;
  if (posted) return;
  // The posted call holds only a weak reference, so it neither keeps the window alive nor touches
  // one that is gone. With no shared owner, or off the GUI thread, the caption is set at once.
  const std::weak_ptr<gui::Window> self = weak_from_this();
  if (self.expired() || !gui::isGuiThread()) {
    static2->setCaption(std::exchange(verdictDue, std::string()));
    return;
  }
  gui::postToGui([self] {
    const auto window = std::dynamic_pointer_cast<STRUMOD>(self.lock());
    // If the text was cleared and a new one set before this ran, two calls are queued: the first
    // takes the text, the second finds it empty and does nothing.
    if (window && !window->verdictDue.empty()) window->static2->setCaption(std::exchange(window->verdictDue, std::string()));
  });
}

// The class tables: the lines answer by name (names compare without regard to case).

const platform::ClassInfo& _strumod::staticClassInfo() {
  auto line = [](std::shared_ptr<vexa2::kvStatic> _strumod::*member) {
    return MessageFn([member](Object& o, const Args&) { return Value((dynamic_cast<_strumod&>(o).*member)); });
  };
  static const platform::ClassInfo& info = platform::ClassDef("_strumod", {&kvDialog::staticClassInfo()})
                                               .member("Static1", line(&_strumod::static1))
                                               .member("Static2", line(&_strumod::static2))
                                               .member("static3", line(&_strumod::static3))
                                               .done();
  return info;
}

const platform::ClassInfo& STRUMOD::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("strumod", {&_strumod::staticClassInfo()})
          .method("center", MessageFn([](Object& o, const Args&) {
                    // Returns the window itself so that calls can be chained; the object must be
                    // owned by a shared_ptr.
                    return Value(dynamic_cast<STRUMOD&>(o).center().shared_from_this());
                  }))
          .method("EndDialog", MessageFn([](Object& o, const Args& a) {
                    dynamic_cast<STRUMOD&>(o).EndDialog(a[0]);
                    return Value();
                  }))
          .done();
  return info;
}

}  // namespace kerno
