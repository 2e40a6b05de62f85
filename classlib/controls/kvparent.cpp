/*
 * Gives a control a logical parent and owner, and works out its new place when the parent changes
 * size. Init stores the raw objects and resets the layout settings; Create, which must follow once
 * the window exists, resolves both references past internal windows. SetResizePos, OrgDistance and
 * EnableResize set the anchor, the edge distances and the stretch switch that followParent
 * combines with the parent's current size. kvDoResize then applies that result to the window
 * carrying the mixin.
 */
#include "classlib/controls/kvparent.h"

#include "classlib/appsvc/objhelpers.h"
#include "platform/gui/controls.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// Throws std::bad_cast for an object that does not carry the mixin.
kvParent& mixin(Object& o) { return dynamic_cast<kvParent&>(o); }

Value distArray(const std::array<double, 4>& d) { return Value::array({d[0], d[1], d[2], d[3]}); }
}  // namespace

kvParent& kvParent::Init(const Value& parent, const Value& owner) {
  if (parent.isObject()) oParent = parent.object();
  if (owner.isObject()) oOwner = owner.object();
  nResPos = LeftBottom;
  aOrgDist = {0, 0, 0, 0};
  lCanResize = false;
  return *this;
}

// The class name decides how far to go: one window up, the logical parent the tab area reports, or
// two windows up. The result may be null when a window on the way has no parent.
ObjectPtr kvParent::resolveParent(const ObjectPtr& o) {
  if (!o) return o;
  if (o->isDerivedFrom("vygIWindow")) {
    if (auto* w = dynamic_cast<gui::Window*>(o.get())) return w->parent();
    return o;
  }
  if (o->isDerivedFrom("kvTabDrawArea")) {
    // The direct call is preferred; a class that does not carry the mixin is asked by message, and
    // an answer that is no object gives null.
    if (auto* p = dynamic_cast<kvParent*>(o.get())) return p->GetParent();
    const Value p = o->hasMethod("GetParent") ? o->send("GetParent") : Value();
    return p.isObject() ? p.object() : nullptr;
  }
  if (o->isDerivedFrom("kvClientArea")) {
    auto* w = dynamic_cast<gui::Window*>(o.get());
    if (!w) return o;
    auto p = w->parent();
    return p ? p->parent() : nullptr;
  }
  return o;
}

kvParent& kvParent::Create(const Value& parent, const Value& owner) {
  if (parent.isObject()) oParent = parent.object();
  if (owner.isObject()) oOwner = owner.object();
  // The weak references are locked first, so one that has expired or was not set stays as it is. A
  // second Create would start from the parent already resolved, not from the one first given.
  if (auto p = oParent.lock()) oParent = resolveParent(p);
  if (auto o = oOwner.lock()) oOwner = resolveParent(o);
  return *this;
}

kvParent& kvParent::Destroy() {
  oParent.reset();
  oOwner.reset();
  return *this;
}

double kvParent::SetResizePos(const Value& code) {
  const double before = nResPos;
  // NIL or a number outside 1 to 4 leaves the anchor alone, so a call without an argument just
  // reads it.
  if (code.isNumber() && code.num() >= 1 && code.num() <= 4) nResPos = code.num();
  return before;
}

std::array<double, 4> kvParent::OrgDistance(const Value& dist) {
  const auto before = aOrgDist;
  if (dist.isArray()) {
    // Missing or non-numeric items become 0 and items past the fourth are ignored: {10, 5} is
    // stored as {10, 5, 0, 0}.
    std::array<double, 4> d{0, 0, 0, 0};
    const auto& items = dist.items();
    for (std::size_t i = 0; i < 4 && i < items.size(); ++i) d[i] = items[i].numOr(0);
    aOrgDist = d;
  }
  return before;
}

bool kvParent::EnableResize(const Value& on) {
  const bool before = lCanResize;
  if (on.isLogical()) lCanResize = on.logical();
  return before;
}

// A cast across to a sibling base: the window class and kvParent meet only in the carrying class,
// so a static cast could not do this.
gui::Window* kvParent::carrierWindow() { return dynamic_cast<gui::Window*>(this); }

// The distances are ordered left, bottom, right, top, with y counted from the bottom. With a
// parent of 800 x 600 and distances {10, 20, 30, 40}, stretching gives 760 x 540. Without
// stretching, a 100 x 25 control anchored RightTop moves to x = 800 - 30 - 100 = 670 and y = 600 -
// 40 - 25 = 535. LeftBottom changes nothing, since the origin lies in that corner.
std::optional<kvParent::ParentFollow> kvParent::followParent(gui::Point pos, gui::Size size) const {
  auto parent = GetParent();
  auto* pw = dynamic_cast<gui::Window*>(parent.get());
  if (!pw) return std::nullopt;
  if (auto* dlg = dynamic_cast<gui::VygDialog*>(pw); dlg && dlg->getFrameState() == 1) return std::nullopt;
  const gui::Size parentSize = pw->currentSize();
  const auto& d = aOrgDist;
  if (lCanResize) return ParentFollow{true, {parentSize.w - d[2] - d[0], parentSize.h - d[3] - d[1]}, pos};
  if (nResPos == RightBottom || nResPos == RightTop) pos.x = parentSize.w - d[2] - size.w;
  if (nResPos == LeftTop || nResPos == RightTop) pos.y = parentSize.h - d[3] - size.h;
  return ParentFollow{false, size, pos};
}

kvParent& kvParent::kvDoResize() {
  auto* self = carrierWindow();
  // The dialog resizes only its own children, whose parent Create has set; a control
  // without one has nothing to follow.
  if (!self) return *this;
  const auto follow = followParent(self->currentPos(), self->currentSize());
  if (!follow) return *this;
  // Stretching leaves the position alone because the left and bottom distances stay the same;
  // moving leaves the size alone.
  if (follow->stretch) self->setSize(follow->size);
  else self->setPos(follow->pos);
  return *this;
}

const platform::ClassInfo& kvParent::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info =
      platform::ClassDef("kvParent")
          .method("GetParent", MessageFn([](Object& o, const Args&) {
                    auto p = mixin(o).GetParent();
                    return objectValue(p);
                  }))
          .method("GetOwner", MessageFn([](Object& o, const Args&) {
                    auto p = mixin(o).GetOwner();
                    return objectValue(p);
                  }))
          .method("SetResizePos", MessageFn([](Object& o, const Args& a) {
                    return Value(mixin(o).SetResizePos(a[0]));
                  }))
          .method("kvDoResize", MessageFn([](Object& o, const Args&) {
                    mixin(o).kvDoResize();
                    auto* w = dynamic_cast<gui::Window*>(&o);
                    return w ? Value(w->shared_from_this()) : Value();
                  }))
          .member("OrgDistance", MessageFn([](Object& o, const Args& a) {
                    // The argument count picks the overload: without an argument the distances are
                    // read, with one they may be replaced. Either way the earlier values come
                    // back.
                    return distArray(a.count() ? mixin(o).OrgDistance(a[0]) : mixin(o).OrgDistance());
                  }))
          .member("EnableResize", MessageFn([](Object& o, const Args& a) {
                    return Value(mixin(o).EnableResize(a[0]));
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVPARENT() { return kvParent::staticClassInfo(); }

}  // namespace vexa2
