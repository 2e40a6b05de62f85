#include "classlib/appwin/kvcrt.h"

#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

const platform::ClassInfo& kvCrt::staticClassInfo() {
  auto self = [](Object& o) -> kvCrt& { return dynamic_cast<kvCrt&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvCrt", {&gui::VygCrt::staticClassInfo()})
          .method("GetModalState", MessageFn([self](Object& o, const Args&) { return Value(self(o).GetModalState()); }))
          .method("SetModalState", MessageFn([self](Object& o, const Args& a) {
                    if (a[0].isNumber()) self(o).SetModalState(int(a[0].num()));
                    return Value(ObjectPtr(self(o).shared_from_this()));
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVCRT() { return kvCrt::staticClassInfo(); }

kvCrt::kvCrt(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, int rows, int cols, const std::string& title)
    : gui::VygCrt(std::move(parent), std::move(owner), pos, rows - 1, cols - 1) {
  SetTitle(title);
}

kvCrt::~kvCrt() = default;

kvCrt& kvCrt::SetModalState(int state) {
  if (state == 2 && nModalState != 2) {
    for (const auto& w : gui::AppDesktop()->childList()) {
      if (w.get() == this || !w->widget() || !w->isEnabled()) continue;
      w->disable();
      aDisabled.push_back(w);
    }
  } else if (state != 2 && nModalState == 2) {
    for (const auto& w : aDisabled)
      if (w->Status() == 1) w->enable();
    aDisabled.clear();
  }
  nModalState = state;
  return *this;
}

void kvCrt::destroy() {
  if (nModalState == 2) SetModalState(1);
  gui::VygCrt::destroy();
}

gui::Size crtExpectedSize(int rows, int cols) {
  if (cols == 80 && rows == 25) return {648, 377};
  if (cols == 80 && rows == 43) return {648, 629};
  return {8.1 * cols, 15.08 * rows};
}

gui::Point crtPlacement(int code, gui::Size w, gui::Size s, gui::Point o, double b) {
  const double centreX = std::trunc((s.w - w.w) / 2) + o.x, centreY = std::trunc((s.h - w.h) / 2) + o.y;
  const double top = std::trunc(s.h + o.y - w.h), right = std::trunc(s.w + o.x - w.w);
  switch (code) {
    case 0: case 5: return {centreX, centreY};
    case 1: return {o.x, top};
    case 6: return {o.x + b, top + b};
    case 2: return {o.x, o.y};
    case 7: return {o.x + b, o.y + b};
    case 3: case 8: return {right, top};
    case 4: return {right, o.y};
    case 9: return {right, o.y + b};
    default: return {0, 0};
  }
}

std::shared_ptr<kvCrt> OPENCRT(const Value& title, gui::WindowPtr* previous, const Value& codeArg, const Value& rowsArg,
                               const Value& colsArg, const Value& autoModalArg, const Value& modalArg) {
  const int code = codeArg.isNumber() ? int(codeArg.num()) : 0;
  const bool modal = modalArg.isLogical() ? modalArg.logical() : true;
  const bool autoModal = modal && autoModalArg.isLogical() && autoModalArg.logical();
  const int rows = rowsArg.isNil() ? 25 : int(rowsArg.numOr(25));
  const int cols = colsArg.isNil() ? 80 : int(colsArg.numOr(80));
  const std::string caption = title.isText() ? title.text() : "";

  gui::Size refSize = gui::AppDesktop()->currentSize();
  gui::Point refOrigin{0, 0};
  double border = 0;
  const ObjectPtr app = GETAPP();
  if (code > 4) {
    if (auto crt = std::dynamic_pointer_cast<gui::VygCrt>(app)) {
      refSize = crt->currentSize();
      refOrigin = crt->currentPos();
    } else if (auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(app); dlg && dlg->drawingArea()) {
      refSize = dlg->drawingArea()->currentSize();
      refOrigin = dlg->currentPos();
      border = (dlg->currentSize().w - refSize.w) / 2;
    }
    // Without an application window the desktop serves.
  }
  const gui::Size expected = crtExpectedSize(rows, cols);
  const gui::Point pos = gui::keepOnScreen(crtPlacement(code, expected, refSize, refOrigin, border), expected);

  auto crt = std::make_shared<kvCrt>(gui::AppDesktop(), asWindow(app), pos, rows, cols, caption);
  crt->closeAble = false;
  crt->minMax = false;
  crt->sysMenu = false;
  crt->lAutoModal = autoModal;
  crt->create();
  crt->SetTitle(caption);
  if (modal) crt->SetModalState(2);
  const gui::WindowPtr before = gui::SetAppWindow(crt);
  if (previous) *previous = before;
  return crt;
}

void CLOSECRT(const ObjectPtr& window, const ObjectPtr& previous) {
  auto crt = std::dynamic_pointer_cast<kvCrt>(window);
  if (!crt) return;
  if (crt->GetModalState() == 2) crt->SetModalState(1);
  crt->destroy();
  auto prev = asWindow(previous);
  if (!prev) return;
  gui::SetAppWindow(prev);
  prev->setInputFocus();
  if (crt->lAutoModal && prev->hasMethod("GetModalState") && prev->send("GetModalState").numOr(0) == 2)
    prev->send("SetModalState", {Value(1)});
}

int COL2X(const gui::VygCrt& crt, double col) {
  return int(std::trunc(col * (crt.currentSize().w / double(crt.maxCol() + 1))));
}

int ROW2X(const gui::VygCrt& crt, double row) {
  return int(std::trunc(row * (crt.currentSize().h / double(crt.maxRow() + 1))));
}

bool MOUSEINTB(const Value& view, const Value& pos) {
  Value area = view;
  if (view.isObject() && view.object()->hasMethod("viewArea")) area = view.object()->send("viewArea");
  if (!area.isArray() || area.items().size() < 4 || !pos.isArray() || pos.items().size() < 2) return false;
  const auto& v = area.items();
  const double row = pos.items()[0].numOr(0), col = pos.items()[1].numOr(0);
  return v[0].numOr(0) <= row && row <= v[2].numOr(0) && v[1].numOr(0) <= col && col <= v[3].numOr(0);
}

bool MOUSEINXBP(const gui::Window& control, const Value& pos) {
  if (!pos.isArray() || pos.items().size() < 2) return false;
  const gui::Point p = control.currentPos();
  const gui::Size s = control.currentSize();
  const double x = pos.items()[0].numOr(0), y = pos.items()[1].numOr(0);
  return p.x <= x && x <= p.x + s.w && p.y <= y && y <= p.y + s.h;
}

void GETREFRESH(const std::vector<gui::VygCrtGetPtr>& gets) {
  auto crt = std::dynamic_pointer_cast<gui::VygCrt>(gui::SetAppWindow());
  if (crt) crt->cursorShape = 0;
  for (const auto& g : gets)
    if (g) g->updateBuffer();
  if (crt) crt->cursorShape = 1;
}

namespace {
// Runs fn with the alias's work area selected and selects the area before again.
Value inArea(const std::string& alias, const std::function<Value()>& fn) {
  const int before = db::SELECT();
  db::DBSELECTAREA(alias);
  Value result = fn();
  db::DBSELECTAREA(before);
  return result;
}
}  // namespace

void BUILDBROWSE(gui::VygBrowse& browse, const std::string& alias) {
  auto block = [alias](std::function<Value(const Args&)> fn) {
    return Value::block([alias, fn](const Args& a) { return inArea(alias, [&] { return fn(a); }); });
  };
  browse.skipBlock = block([](const Args& a) { return Value(double(db::DBSKIPPER(long(a[0].numOr(1))))); });
  browse.goTopBlock = block([](const Args&) {
    db::DBGOTOP();
    return Value();
  });
  browse.goBottomBlock = block([](const Args&) {
    db::DBGOBOTTOM();
    return Value();
  });
  browse.phyPosBlock = block([](const Args&) { return Value(double(db::RECNO())); });
  browse.posBlock = block([](const Args&) { return Value(double(db::ORDKEYNO())); });
  browse.goPosBlock = block([](const Args& a) {
    // The logical position: from the first record as many steps on.
    db::DBGOTOP();
    db::DBSKIPPER(long(a[0].numOr(1)) - 1);
    return Value();
  });
  browse.lastPosBlock = block([](const Args&) { return Value(double(db::ORDKEYCOUNT())); });
  browse.firstPosBlock = Value::block([](const Args&) { return Value(1); });
}

}  // namespace vexa2
