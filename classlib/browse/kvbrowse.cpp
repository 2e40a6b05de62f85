// kvBrowse: construction, display, geometry with the search window, resizing, font and
// colour, child objects, stable blocks, the frame.

#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/browse_util.h"

#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <cmath>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/browse/kvsearchwin.h"
#include "classlib/buttons/kvgroup.h"
#include "classlib/dbserver/baseserver.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvcellmemo.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {

// The caller's array gets the defaults it lacks.
Value completePresParam(Value pp) {
  if (!pp.isArray()) return Value::array({Value::array({115, 515}), Value::array({105, "8.Arial"})});
  if (gui::findPresParam(pp, 115).isNil()) pp.items().push_back(Value::array({115, 515}));
  if (gui::findPresParam(pp, 105).isNil()) pp.items().push_back(Value::array({105, "8.Arial"}));
  return pp;
}

}  // namespace

kvBrowse::kvBrowse(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible)
    : VygBrowse(parent, owner, pos, size, completePresParam(presParam), visible) {
  kvParent::Init(parent ? Value(parent) : Value(), owner ? Value(owner) : Value());
  kvEdit::Init();
  tabStop = true;
  clipParent = true;
  clipSiblings = true;
  lFocusFrame = true;
  if (const Value f = gui::findPresParam(Window::presParam(), 105); f.isText()) cFont = f.text();
  bSearchBlock = [](kvBrowse& b, std::string& text) { return b.DefaultSearch(text); };
  // Changes are reported to the dialog only through SetChangeState.
  SuspendChangeState();
}

kvBrowse::~kvBrowse() = default;

std::shared_ptr<kvBrowse> kvBrowse::self() { return std::static_pointer_cast<kvBrowse>(shared_from_this()); }

gui::Window& kvBrowse::create() {
  if (Status() == 1) return *this;
  if (isA(parent(), "kvGroup")) {
    std::static_pointer_cast<kvGroup>(parent())->AddItem(Value(shared_from_this()));
  } else if (auto p = GetParent(); isA(p, "kvGroup")) {
    std::static_pointer_cast<kvGroup>(p)->AddItem(Value(shared_from_this()));
  }
  group = 4;
  VygBrowse::create();
  kvParent::Create(parent() ? Value(parent()) : Value(), owner() ? Value(owner()) : Value());
  changed_ = false;
  if (!cFont.empty()) setFontCompoundName(cFont);
  if (oColProp && oColProp->isDerivedFrom("kvColProperty")) {
    std::static_pointer_cast<kvColProperty>(oColProp)->DestroyCalc();
    oColProp.reset();
  }
  // The scroll bars and the corner between them take the browse's background colour.
  SetColorBG(Value(gui::findPresParam(presParam(), gui::pp::Bg)));
  const auto trueParent = GetParent();
  if (lEnableSearch) {
    nSeekHeight = 23;
    const gui::Point p = VygBrowse::currentPos();
    const gui::Size s = VygBrowse::currentSize();
    Window::setPos({p.x, p.y + 23}, false);
    Window::setSize({s.w, s.h - 23}, true);
    oSearchWin = std::make_shared<kvSearchWin>(self(), nullptr, p, gui::Size{s.w, double(nSeekHeight - 1)});
    oSearchWin->create();
    if (lHidden) oSearchWin->hide();
  }
  if (isA(trueParent, "kvGroup")) std::static_pointer_cast<kvGroup>(trueParent)->AddItem(Value(shared_from_this()));
  if (trueParent && (trueParent->hasMethod("EnableFocusFrame") || trueParent->hasMember("EnableFocusFrame")))
    lFocusFrame = trueParent->send("EnableFocusFrame").logicalOr(false) && lFocusFrame;
  // A data dialog over the same work area is not told of the browse's moves.
  if (isA(trueParent, "kvDataDialog") && dbSelect() > 0 &&
      trueParent->send("dbSelect").numOr(0) == double(dbSelect())) {
    if (auto* client = dynamic_cast<db::NotifyClient*>(trueParent.get())) {
      db::AreaSelect area(dbSelect());
      db::DBDEREGISTERCLIENT(client);
    }
  }
  SetColumnProperty();
  if (stableBlock.isBlock()) {
    aStable.items().insert(aStable.items().begin(), Value::array({Value(""), stableBlock}));
  }
  std::weak_ptr<kvBrowse> weak = self();
  stableBlock = Value::block([weak](const Args&) {
    if (auto b = weak.lock()) b->StableIntern();
    return Value();
  });
  aStruct = Value();
  return *this;
}

void kvBrowse::destroy() {
  if (Status() != 1) return;
  const std::vector<Value> children = aChildObj.items();
  for (const Value& child : children) {
    if (!child.isObject()) continue;
    if (auto w = asWindow(child.object())) {
      w->hide();
      w->destroy();
    } else {
      child.object()->send("Hide");
      child.object()->send("Destroy");
    }
  }
  // The editor keeps the request it was opened with, which holds this browse's data area:
  // let go here, or the two would keep each other alive.
  oEdit.reset();
  VygBrowse::destroy();
}

kvBrowse& kvBrowse::Show() {
  if (!lBuild) {
    lBuild = true;
    // The room the columns have: the grid less its vertical scroll bar.
    double width = dataAreaWidth();
    if (width <= 0) width = currentSize().w;
    double sum = 0;
    std::vector<double> widths;
    for (int i = 1; i <= colCount(); ++i) {
      widths.push_back(columnWidth(i));
      sum += widths.back();
    }
    if (sum < width && lAutoFit && sum > 0) {
      double used = 0;
      for (int i = 1; i <= colCount(); ++i) {
        // Rounded widths may not add up past the room: the last column takes what is left.
        double w = std::round(widths[std::size_t(i - 1)] * width / sum);
        if (i == colCount() || used + w > width) w = std::min(w, width - used);
        GetColumn(i)->width = int(w);
        used += w;
      }
      VygBrowse::RefreshAll();
    }
  }
  show();
  if (oSearchWin) oSearchWin->show();
  // The grid paints itself; its frame lies on the parent, drawn when it shows.
  PaintBrowseFrame();
  return *this;
}

kvBrowse& kvBrowse::Hide(bool temporary) {
  if (!temporary) lHidden = true;
  hide();
  if (oSearchWin) oSearchWin->hide();
  return *this;
}

gui::Size kvBrowse::currentSize() const {
  gui::Size s = VygBrowse::currentSize();
  s.h += nSeekHeight;
  return s;
}

gui::Point kvBrowse::currentPos() const {
  gui::Point p = VygBrowse::currentPos();
  p.y -= nSeekHeight;
  return p;
}

bool kvBrowse::setSize(gui::Size size, bool paint) {
  const bool done = Window::setSize({size.w, size.h - nSeekHeight}, paint);
  if (oSearchWin) oSearchWin->SetSize({size.w, double(nSeekHeight - 1)}, Value(paint));
  return done;
}

bool kvBrowse::setPos(gui::Point pos, bool paint) {
  const bool done = Window::setPos({pos.x, pos.y + nSeekHeight});
  if (oSearchWin) oSearchWin->setPos(pos, paint);
  return done;
}

bool kvBrowse::setSize(const Value& size, const Value& paint) {
  if (!size.isArray()) return false;
  return setSize(gui::Size{arrayItem(size, 1).numOr(0), arrayItem(size, 2).numOr(0)}, paint.logicalOr(true));
}

bool kvBrowse::setPos(const Value& pos, const Value& paint) {
  if (!pos.isArray()) return false;
  return setPos(gui::Point{arrayItem(pos, 1).numOr(0), arrayItem(pos, 2).numOr(0)}, paint.logicalOr(true));
}

kvParent& kvBrowse::kvDoResize() {
  auto p = asWindow(GetParent());
  if (!p) return *this;
  if (auto* frame = dynamic_cast<gui::VygDialog*>(p.get()); frame && frame->getFrameState() == 1) return *this;
  const gui::Size ps = p->currentSize();
  if (lCanResize) {
    if (auto follow = followParent(currentPos(), currentSize()); follow && follow->stretch) setSize(follow->size);
    return *this;
  }
  gui::Point pos = currentPos();
  const gui::Size s = currentSize();
  const int anchor = int(nResPos);
  if (anchor == 2 || anchor == 4) pos.x = ps.w - aOrgDist[2] - s.w;
  if (anchor == 3 || anchor == 4) pos.y = ps.h - aOrgDist[3] - s.h;
  setPos(pos);
  return *this;
}

std::string kvBrowse::SetFontCompoundName(const std::string& font) {
  std::string before = cFont;
  if (!font.empty()) {
    cFont = font;
    if (Status() == 1) setFontCompoundName(font);
  }
  return before;
}

Value kvBrowse::SetColorBG(const Value& color) {
  const Value before = gui::findPresParam(presParam(), gui::pp::Bg);
  if (color.isNumber()) {
    setColorBG(long(color.num()));
    if (Status() == 1 && widget()) {
      // The scroll bars and the corner between them.
      const QColor c = widget()->palette().color(QPalette::Base);
      for (auto* bar : widget()->findChildren<QScrollBar*>()) {
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, c);
        bar->setPalette(pal);
      }
    }
  }
  return before;
}

bool kvBrowse::EnableAutoFit(const Value& on) {
  const bool before = lAutoFit;
  if (on.isLogical()) lAutoFit = on.logical();
  return before;
}

kvBrowse& kvBrowse::AddChildObject(const Value& object) {
  if (object.isObject() && object.object()->hasMethod("SetData")) aChildObj.items().push_back(object);
  return *this;
}

kvBrowse& kvBrowse::RemoveChildObject(const Value& object) {
  auto& items = aChildObj.items();
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->identical(object)) {
      items.erase(it);
      break;
    }
  return *this;
}

Value kvBrowse::GetStable() const {
  Value copy = Value::array();
  copy.items() = aStable.items();
  return copy;
}

kvBrowse& kvBrowse::AddStableBlock(const std::string& id, const Value& block) {
  if (block.isBlock()) aStable.items().push_back(Value::array({Value(platform::UPPER(id)), block}));
  return *this;
}

kvBrowse& kvBrowse::InsStableBlock(const std::string& id, const Value& block, const std::string& beforeId) {
  if (!block.isBlock()) return *this;
  auto& items = aStable.items();
  const std::string before = platform::UPPER(beforeId);
  auto at = std::find_if(items.begin(), items.end(), [&](const Value& e) { return arrayItem(e, 1).textOr() == before; });
  items.insert(at, Value::array({Value(platform::UPPER(id)), block}));
  return *this;
}

bool kvBrowse::DelStableBlock(const std::string& id) {
  auto& items = aStable.items();
  const std::string key = platform::UPPER(id);
  auto at = std::find_if(items.begin(), items.end(), [&](const Value& e) { return arrayItem(e, 1).textOr() == key; });
  if (at == items.end()) return false;
  items.erase(at);
  return true;
}

kvBrowse& kvBrowse::StableIntern() {
  auto keep = self();
  // A child may leave the list while it reads (a memo dialog that closes): walk a copy.
  const std::vector<Value> children = aChildObj.items();
  for (const Value& child : children) {
    if (!child.isObject()) continue;
    if (auto memo = std::dynamic_pointer_cast<kvCellMemo>(child.object())) memo->setData();
    else child.object()->send("SetData");
  }
  if (lStartAppend && lAppendMode && bPostAppend.isBlock()) {
    if (nMode == 1) {
      InArea in(dbSelect());
      bPostAppend.eval(Args{Value(keep), Value(nAppendMode)});
    } else {
      bPostAppend.eval(Args{Value(keep), Value(aData.items().empty() ? 0 : 1)});
    }
  }
  lStartAppend = false;
  if (lWantAppend && nMode == 1) gui::PostAppEvent(bev::Append, Value(), Value(), keep);
  const std::vector<Value> blocks = aStable.items();
  for (const Value& entry : blocks) {
    const Value b = arrayItem(entry, 2);
    if (b.isBlock()) b.eval(Args{Value(keep)});
  }
  return *this;
}

kvBrowse& kvBrowse::Repaint() {
  PaintBrowseFrame();
  if (oEdit && oEdit->hasMethod("Repaint")) oEdit->send("Repaint");
  return *this;
}

kvBrowse& kvBrowse::PaintBrowseFrame() {
  auto p = asWindow(parent());
  if (!p) return *this;
  auto ps = p->lockPS();
  if (!ps) return *this;
  const gui::Point at = currentPos();
  const gui::Size s = currentSize();
  const double X = at.x, Y = at.y, W = s.w, H = s.h;
  const auto line = [&](long colour, gui::Point a, gui::Point b) {
    ps->setAttrLine(Value::array({Value(colour)}));
    ps->line(a, b);
  };
  line(1, {X - 1, Y}, {X - 1, Y + H - 1});
  line(1, {X + 2, Y + H - 1}, {X + W - 2, Y + H - 1});
  line(0, {X + 2, Y + H - 2}, {X + W - 2, Y + H - 2});
  line(0, {X + W, Y + H - 1}, {X + W, Y});
  p->unlockPS(ps);
  return *this;
}

const platform::ClassInfo& kvBrowse::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto b = [](Object& o) -> kvBrowse& { return static_cast<kvBrowse&>(o); };
    auto me = [](Object& o) { return Value(static_cast<kvBrowse&>(o).shared_from_this()); };
    platform::ClassDef def("kvBrowse", {&gui::VygBrowse::staticClassInfo(), &kvParent::staticClassInfo(),
                                        &kvEdit::staticClassInfo()});
    def.method("Show", MessageFn([b, me](Object& o, const Args&) { return b(o).Show(), me(o); }))
        .method("Hide", MessageFn([b, me](Object& o, const Args& a) { return b(o).Hide(a[0].logicalOr(false)), me(o); }))
        .method("IsHidden", MessageFn([b](Object& o, const Args&) { return Value(b(o).IsHidden()); }))
        .method("Destroy", MessageFn([b, me](Object& o, const Args&) { return b(o).Destroy(), me(o); }))
        .method("GoTop", MessageFn([b, me](Object& o, const Args&) { return b(o).GoTop(), me(o); }))
        .method("GoBottom", MessageFn([b, me](Object& o, const Args&) { return b(o).GoBottom(), me(o); }))
        .method("Skip", MessageFn([b, me](Object& o, const Args& a) { return b(o).Skip(a[0]), me(o); }))
        .method("RefreshAll", MessageFn([b, me](Object& o, const Args&) { return b(o).RefreshAll(), me(o); }))
        .method("RefreshCurrent", MessageFn([b, me](Object& o, const Args&) { return b(o).RefreshCurrent(), me(o); }))
        .method("DestroyEdit", MessageFn([b, me](Object& o, const Args&) { return b(o).DestroyEdit(), me(o); }))
        .method("SetChangeState", MessageFn([b, me](Object& o, const Args& a) { return b(o).SetChangeState(a[0]), me(o); }))
        .method("Edit", MessageFn([b, me](Object& o, const Args& a) { return b(o).Edit(a[0]), me(o); }))
        .method("AddChildObject", MessageFn([b, me](Object& o, const Args& a) { return b(o).AddChildObject(a[0]), me(o); }))
        .method("RemoveChildObject",
                MessageFn([b, me](Object& o, const Args& a) { return b(o).RemoveChildObject(a[0]), me(o); }))
        .method("ConnectDb", MessageFn([b](Object& o, const Args& a) {
                  return a.count() == 0 ? b(o).ConnectDB() : b(o).ConnectDB(a[0]);
                }))
        .member("Mode", MessageFn([b](Object& o, const Args&) { return Value(b(o).Mode()); }))
        .member("dbSelect", MessageFn([b](Object& o, const Args&) { return Value(b(o).dbSelect()); }))
        .member("IsAppendMode", MessageFn([b](Object& o, const Args& a) { return Value(b(o).IsAppendMode(a[0])); }))
        .member("EnableEdit", MessageFn([b](Object& o, const Args& a) { return Value(b(o).EnableEdit(a[0])); }))
        .member("Recno", MessageFn([b](Object& o, const Args& a) { return Value(b(o).Recno(a[0])); }))
        .member("Data", MessageFn([b](Object& o, const Args& a) { return b(o).Data(a[0]); }))
        .member("lValidMode", MessageFn([b](Object& o, const Args& a) {
                  return platform::accessAssign(b(o).lValidMode, a);
                }));
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVBROWSE() { return kvBrowse::staticClassInfo(); }

}  // namespace vexa2
