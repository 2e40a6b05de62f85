/*
 * Walks the window tree to add up positions or set mouse pointers, and offers small services for
 * focus, drawing, captions and system queries. Windows arrive as general objects and are narrowed
 * with asWindow, so an object that is no window is mostly passed over or gives a zero result.
 * Positions are relative to the parent window, which is why absolute ones are sums along the
 * parent chain.
 */
#include "classlib/appsvc/winhelpers.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/sysutil/convert.h"
#include "classlib/sysutil/winapi.h"
#include "platform/core/object.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"
#include "platform/sys/winapi.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
void add(gui::Point& p, gui::Point q) {
  p.x += q.x;
  p.y += q.y;
}

void setPointer(const ObjectPtr& o, const Value& module, int number, int type) {
  // An object with its own setPointer method decides for itself; the direct window call is the
  // fallback.
  if (o->hasMethod("setPointer")) {
    o->send("setPointer", platform::Args{module, Value(number), Value(type)});
    return;
  }
  if (auto w = asWindow(o)) w->setPointer(module.textOr(), number, type);
}

// Goes depth first and lists an object before its children. An object that is no window is listed
// too, but has no children to follow.
void walk(const ObjectPtr& o, const Value& module, int number, int type, std::vector<ObjectPtr>& list) {
  auto w = asWindow(o);
  std::vector<gui::WindowPtr> children;
  auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(o);
  if (dlg && dlg->drawingArea()) {
    setPointer(o, module, number, type);
    setPointer(dlg->drawingArea(), module, number, type);
    list.push_back(o);
    list.push_back(dlg->drawingArea());
    // The contents of a dialog hang below its drawing area, so the descent goes on from there.
    children = dlg->drawingArea()->childList();
  } else {
    setPointer(o, module, number, type);
    list.push_back(o);
    if (w) children = w->childList();
  }
  if (o->isDerivedFrom("kvDialog")) {
    // The bars are fetched by message, as the descent through the drawing area is not relied on to
    // reach them; a missing bar answers with no object.
    for (const char* bar : {"Toolbar", "Statusbar"}) {
      if (!o->hasMethod(bar)) continue;
      Value b = o->send(bar);
      if (b.isObject()) walk(b.object(), module, number, type, list);
    }
  }
  for (const auto& c : children)
    if (c) walk(c, module, number, type, list);
}

class NullItem : public platform::Object {
  PLATFORM_CLASS();
};
}  // namespace

const platform::ClassInfo& NullItem::staticClassInfo() {
  // The same class name as the runtime's shared empty object: callers ask for "Null".
  static const platform::ClassInfo& info = platform::NULLOBJECT()->classInfo();
  return info;
}

gui::Point CLIENTTOSCREEN(const ObjectPtr& window, gui::Point pos) {
  auto w = asWindow(window);
  if (!w) return {};
  const gui::WindowPtr desktop = gui::AppDesktop();
  if (w == desktop) return {};
  // A control at (10, 20) in an area at (4, 4) of an application window at (100, 50) turns pos (1,
  // 1) into (115, 75).
  gui::Point result = w->currentPos();
  add(result, pos);
  const ObjectPtr app = GETAPP();
  for (gui::WindowPtr p = w->parent(); p && p != desktop; p = p->parent()) {
    add(result, p->currentPos());
    if (p == app) break;
  }
  return result;
}

gui::Point GETABSOLUTEPOS(const ObjectPtr& window, gui::Point pos) {
  // The caller's pos already stands for the window's own position, so adding starts with the
  // parent; CLIENTTOSCREEN adds the window's position itself.
  gui::Point result = pos;
  const gui::WindowPtr desktop = gui::AppDesktop();
  for (gui::WindowPtr w = asWindow(window); w && w != desktop;) {
    w = w->parent();
    if (!w) break;
    add(result, w->currentPos());
  }
  return result;
}

std::vector<ObjectPtr> SETMOUSEPOINTER(ObjectPtr start, const Value& module, int number, int type,
                                       const std::optional<std::vector<ObjectPtr>>& list) {
  // Passing back the list from an earlier call resets the same windows without a new walk. Dead
  // entries are skipped but stay in the returned list.
  if (list) {
    for (const auto& o : *list)
      if (alive(o)) setPointer(o, module, number, type);
    return *list;
  }
  if (!start) start = GETAPP();
  std::vector<ObjectPtr> reached;
  if (start) walk(start, module, number, type, reached);
  return reached;
}

ObjectPtr KVSETFOCUS(const ObjectPtr& control) {
  // Read before the switch, since afterwards the former holder could no longer be asked for.
  ObjectPtr before = gui::SetAppFocus();
  if (alive(control)) {
    if (control->hasMethod("SetFocus"))
      control->send("SetFocus");
    else if (auto w = asWindow(control))
      gui::SetAppFocus(w);
  }
  return before;
}

void DRAWLINE(const gui::PresSpacePtr& ps, long colour, gui::Point from, gui::Point to) {
  if (!ps) return;
  ps->setAttrLine(Value::array({Value(colour), Value(), Value(), Value()}));
  ps->line(from, to);
}

std::array<double, 4> focusRingRect(const ObjectPtr& control) {
  auto w = asWindow(control);
  if (!w) return {0, 0, 0, 0};
  gui::Point p = w->currentPos();
  gui::Size s = w->currentSize();
  if (control->isDerivedFrom("kvComboBox")) {
    double entry = 0;
    if (auto* combo = dynamic_cast<gui::VygComboBox*>(w.get())) entry = combo->SleSize().h;
    if (entry <= 0) entry = s.h;  // not made yet: no entry part to tell apart
    // The ring surrounds only the entry at the top of the area the box takes with its list,
    // two pixels clear of it below and above, so that no line of it lies under the entry.
    p.y += s.h - entry - 2;
    s.h = entry + 4;
  } else if (control->isDerivedFrom("VygBrowse")) {
    p.x -= 1, p.y -= 1, s.w += 2, s.h += 2;
  }
  // A control at x 10 with width 50 covers columns 10 to 59, so the edges 9 and 60 lie just
  // outside it.
  const double x1 = p.x - 1, y1 = p.y - 1;
  return {x1, y1, x1 + s.w + 1, y1 + s.h + 1};
}

void drawFocusRing(const gui::PresSpacePtr& ps, long colour, const std::array<double, 4>& rect) {
  if (!ps) return;
  const auto [x1, y1, x2, y2] = rect;
  // The first pass draws on the rectangle itself, the second one pixel further out.
  for (double d : {0.0, 1.0}) {
    DRAWLINE(ps, colour, {x1 - d, y1 - d}, {x2 + d, y1 - d});
    DRAWLINE(ps, colour, {x2 + d, y1 - d}, {x2 + d, y2 + d});
    DRAWLINE(ps, colour, {x2 + d, y2 + d}, {x1 - d, y2 + d});
    DRAWLINE(ps, colour, {x1 - d, y2 + d}, {x1 - d, y1 - d});
  }
}

int GETALTHOTKEY(const Value& caption) {
  if (!caption.isText()) return 0;
  const std::string& c = caption.text();
  // An "&" wins even when a "~" stands before it.
  std::size_t at = c.find('&');
  if (at == std::string::npos) at = c.find('~');
  if (at == std::string::npos) return -1;
  // The length of the text up to the marker turns the byte offset of find into the position SUBSTR
  // expects.
  const std::string letter = platform::UPPER(platform::SUBSTR(c, long(platform::LEN(c.substr(0, at + 1))) + 1, 1));
  if (letter.empty()) return 327680;
  // "&File" gives 327745 + 70 - 65 = 327750; lower case gives the same code through UPPER.
  return 327745 + platform::ASC(letter) - 65;
}

std::string GETRESSTRING(long number, long length) {
  // The buffer needs its full size before the call; the returned count then cuts off the unused
  // blanks.
  std::string buffer(std::size_t(std::max(0L, length)), ' ');
  const long n = APILOADSTRING(0, number, buffer, length);
  return n > 0 ? buffer.substr(0, std::size_t(n)) : std::string();
}

int OSVERSION() {
  static const int family = [] {
    const std::string os = platform::UPPER(platform::sys::win::OS());
    // Only the start of the name is compared, so whatever follows it does not matter.
    if (os.rfind("WINDOWS NT", 0) == 0) return 2;
    if (os.rfind("OS/2", 0) == 0) return 0;
    return 1;
  }();
  return family;
}

ObjectPtr NULLOBJECT() { return std::make_shared<NullItem>(); }

}  // namespace vexa2
