/*
 * Runs two lifetimes side by side, the platform dialog's and the parent mixin's: construction,
 * creation and destruction each do the platform step first and the mixin step second. Creation
 * ends by storing the position and size of the window and of its drawing area as two-element
 * arrays. Four accessors share one helper to replace or read these arrays, and the class table
 * offers them to callers that send messages by name.
 */
#include "classlib/controls/kvbasedialog.h"

#include "classlib/appsvc/objhelpers.h"
#include "platform/core/arrays.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {
kvBaseDialog& base(Object& o) { return dynamic_cast<kvBaseDialog&>(o); }

Value pair(double a, double b) { return Value::array({a, b}); }

// Arrays are cloned on the way in and on the way out, so a caller that edits its own array or the
// returned one leaves the slot untouched. A value that is no array only reads.
Value measure(Value& slot, const Value& v) {
  if (v.isArray()) slot = platform::ACLONE(v);
  return slot.isArray() ? platform::ACLONE(slot) : Value();
}
}  // namespace

kvBaseDialog::kvBaseDialog(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                           Value presParam, bool visible)
    : VygDialog(parent, owner, pos, size, std::move(presParam), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
}

kvBaseDialog& kvBaseDialog::Create(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                                   std::optional<gui::Size> size, Value presParam, std::optional<bool> visible) {
  // A call on a created dialog drops all its arguments, even a new position or size, and keeps the
  // measures.
  if (Status() == 1) return *this;
  // Overrides go in before the platform dialog is created; an omitted one leaves the constructor's
  // value in force.
  if (pos) setPos(*pos, false);
  if (size) setSize(*size, false);
  if (presParam.isArray()) pp_ = presParam;
  if (visible) visible_ = *visible;
  if (parent && parent != this->parent()) setParent(parent);
  if (owner) setOwner(owner);
  VygDialog::create();
  kvParent::Create(objectValue(parent), objectValue(owner));
  // Read only after creation. A window standing at 40, 60 gives aOrgWinPos {40, 60}.
  const gui::Point wp = currentPos();
  const gui::Size ws = currentSize();
  aOrgWinPos = pair(wp.x, wp.y);
  aOrgWinSize = pair(ws.w, ws.h);
  // Without a drawing area the two draw measures keep what they held, which is NIL on a first
  // creation.
  if (auto area = drawingArea()) {
    const gui::Point dp = area->currentPos();
    const gui::Size ds = area->currentSize();
    aOrgDrawPos = pair(dp.x, dp.y);
    aOrgDrawSize = pair(ds.w, ds.h);
  }
  return *this;
}

// Callers that know only gui::Window also get the mixin step and the measures this way.
gui::Window& kvBaseDialog::create() { return Create(); }

void kvBaseDialog::destroy() {
  VygDialog::destroy();
  kvParent::Destroy();
}

Value kvBaseDialog::OriginalDrawPos(const Value& v) { return measure(aOrgDrawPos, v); }
Value kvBaseDialog::OriginalDrawSize(const Value& v) { return measure(aOrgDrawSize, v); }
Value kvBaseDialog::OriginalWinPos(const Value& v) { return measure(aOrgWinPos, v); }
Value kvBaseDialog::OriginalWinSize(const Value& v) { return measure(aOrgWinSize, v); }

const platform::ClassInfo& kvBaseDialog::staticClassInfo() {
  using platform::MessageFn;
  // Wraps an accessor as a message; one adapter serves all four because they share a signature.
  auto op = [](Value (kvBaseDialog::*fn)(const Value&)) {
    return MessageFn([fn](Object& o, const Args& a) { return (base(o).*fn)(a[0]); });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvBaseDialog", {&VygDialog::staticClassInfo(), &kvParent::staticClassInfo()})
          .member("drawingArea", MessageFn([](Object& o, const Args&) {
                    auto area = base(o).drawingArea();
                    return objectValue(area);
                  }))
          .method("OriginalDrawPos", op(&kvBaseDialog::OriginalDrawPos))
          .method("OriginalDrawSize", op(&kvBaseDialog::OriginalDrawSize))
          .method("OriginalWinPos", op(&kvBaseDialog::OriginalWinPos))
          .method("OriginalWinSize", op(&kvBaseDialog::OriginalWinSize))
          .done();
  return info;
}

const platform::ClassInfo& KVBASEDIALOG() { return kvBaseDialog::staticClassInfo(); }

}  // namespace vexa2
