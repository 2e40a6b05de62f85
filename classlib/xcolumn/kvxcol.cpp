/*
 * Holds the state shared by the drawn column parts and gives them access to their area's
 * presentation space. The links to area, grid and parent are weak, so a part keeps none of them
 * alive and each use locks the link again. Painting goes through oPS, which reaches the area by
 * way of area() and yields null when there is no area, in which case the drawing calls do nothing.
 * BeginDraw and EndDraw have to be paired around the drawing, because the presentation space is
 * shared by the parts of one area. The class information at the end exposes the same methods to
 * callers that work by name.
 */
#include "classlib/xcolumn/kvxcol.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/xcolumn/kvxarea.h"
#include "platform/text/strings.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

// Only the first two items are looked at, so a longer array is accepted and the rest ignored. Both
// must be numbers; {10} and {10, "a"} give nullopt, and the callers then keep their old value.
std::optional<std::array<double, 2>> pairOf(const Value& v) {
  if (!v.isArray() || v.items().size() < 2 || !v.items()[0].isNumber() || !v.items()[1].isNumber())
    return std::nullopt;
  return std::array<double, 2>{v.items()[0].num(), v.items()[1].num()};
}

kvXCol::kvXCol(const Value& parent, const Value&, const Value& pos, const Value& size, const Value&, const Value&) {
  oParent = objectOf(parent);
  if (auto p = pairOf(pos)) aPos = {(*p)[0], (*p)[1]};
  if (auto s = pairOf(size)) aSize = {(*s)[0], (*s)[1]};
}

// Values left out keep what the constructor stored, so a part can be set up in either place.
// Status 1 matters to setFontCompoundName, which builds a font object at once only from then on.
kvXCol& kvXCol::Create(const Value& parent, const Value&, const Value& pos, const Value& size, const Value&,
                       const Value&) {
  nStatus = 1;
  if (parent.isObject()) oParent = parent.object();
  setPos(pos);
  setSize(size);
  return *this;
}

// Position, size, colours and font name survive, so a later Create can start from them.
kvXCol& kvXCol::Destroy() {
  nStatus = 0;
  oXArea.reset();
  oBrowse.reset();
  oFont.reset();
  return *this;
}

Value kvXCol::GetParent() const { return objectValue(oParent.lock()); }

kvXCol& kvXCol::setPos(const Value& pos) {
  if (auto p = pairOf(pos)) aPos = {(*p)[0], (*p)[1]};
  return *this;
}

kvXCol& kvXCol::setSize(const Value& size) {
  if (auto s = pairOf(size)) aSize = {(*s)[0], (*s)[1]};
  return *this;
}

namespace {
// The old value is copied before the assignment, so the caller gets what was held before and can
// use it to restore the slot.
Value numberSlot(Value& slot, const Args& a) {
  Value before = slot;
  if (a.count() > 0 && a[0].isNumber()) slot = a[0];
  return before;
}
// Only a weak reference is stored: someone else must own the object for as long as the link is to
// work.
Value objectSlot(std::weak_ptr<Object>& slot, const Args& a) {
  Value before = objectValue(slot.lock());
  if (a.count() > 0 && a[0].isObject()) slot = a[0].object();
  return before;
}
}  // namespace

Value kvXCol::setColorBG(const Args& a) { return numberSlot(nColorBG, a); }
Value kvXCol::setColorFG(const Args& a) { return numberSlot(nColorFG, a); }

std::string kvXCol::setFontCompoundName(const Value& font, const Value& create) {
  std::string before = cFont;
  // A name of blanks counts as empty. The return value is the name in force, so a call without
  // arguments serves as a read.
  if (!font.isText() || platform::ALLTRIM(font.text()).empty()) return before;
  const bool make = create.isLogical() ? create.logical() : true;
  cFont = font.text();
  // Slot 1 is the part's own font, and it is kept equal to cFont on every change.
  aFont[1] = cFont;
  if (nStatus == 1 && make) {
    oFont.reset();
    CreateFont();
  }
  return before;
}

kvXCol& kvXCol::CreateFont() {
  oFont = std::make_shared<gui::VygFont>(cFont);
  return *this;
}

// The box starts one pixel in from the left edge and ends nXShift pixels before the right one. A
// part at x 100 with width 80 clips from 101 to 180, or to 179 when the shift is 1.
kvXCol& kvXCol::BeginDraw() {
  if (auto ps = oPS()) {
    ps->beginPath();
    ps->box({aPos.x + 1, 0}, {aPos.x + aSize.w - nXShift, aSize.h});
    ps->endPath();
    ps->clipToPath();
  }
  return *this;
}

// Without this call, later drawing by other parts of the same area would stay confined to this
// part's box.
kvXCol& kvXCol::EndDraw() {
  if (auto ps = oPS()) ps->clipOff();
  return *this;
}

Value kvXCol::Browse(const Args& a) { return objectSlot(oBrowse, a); }
Value kvXCol::XArea(const Args& a) { return objectSlot(oXArea, a); }

// A value outside 0 to 2 leaves the setting alone but still returns the current one.
Value kvXCol::Alignment(const Args& a) {
  Value before = nTxtAlign.isNumber() ? nTxtAlign : Value(0);
  if (a.count() > 0 && a[0].isNumber() && a[0].num() >= 0 && a[0].num() <= 2) nTxtAlign = a[0];
  return before;
}

// Null when the link is empty, has expired, or leads to an object of another class.
std::shared_ptr<kvXArea> kvXCol::area() const { return std::dynamic_pointer_cast<kvXArea>(oXArea.lock()); }

gui::PresSpacePtr kvXCol::oPS() const {
  auto a = area();
  return a ? a->LockPS() : nullptr;
}

const platform::ClassInfo& kvXCol::staticClassInfo() {
  using platform::MessageFn;
  // A message sent to an object of another class makes this cast throw std::bad_cast.
  auto self = [](Object& o) -> kvXCol& { return dynamic_cast<kvXCol&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvXCol")
          .method("Destroy", MessageFn([=](Object& o, const Args&) {
                    self(o).Destroy();
                    return Value(self(o).shared_from_this());
                  }))
          .method("GetParent", MessageFn([=](Object& o, const Args&) { return self(o).GetParent(); }))
          .method("Status", MessageFn([=](Object& o, const Args&) { return Value(self(o).Status()); }))
          .method("setColorBG", MessageFn([=](Object& o, const Args& a) { return self(o).setColorBG(a); }))
          .method("setColorFG", MessageFn([=](Object& o, const Args& a) { return self(o).setColorFG(a); }))
          .method("setFontCompoundName", MessageFn([=](Object& o, const Args& a) {
                    return Value(self(o).setFontCompoundName(a[0], a[1]));
                  }))
          .method("BeginDraw", MessageFn([=](Object& o, const Args&) {
                    self(o).BeginDraw();
                    return Value(self(o).shared_from_this());
                  }))
          .method("EndDraw", MessageFn([=](Object& o, const Args&) {
                    self(o).EndDraw();
                    return Value(self(o).shared_from_this());
                  }))
          .member("Browse", MessageFn([=](Object& o, const Args& a) { return self(o).Browse(a); }))
          .member("XArea", MessageFn([=](Object& o, const Args& a) { return self(o).XArea(a); }))
          .member("Alignment", MessageFn([=](Object& o, const Args& a) { return self(o).Alignment(a); }))
          .member("Cargo", MessageFn([=](Object& o, const Args& a) {
                    return platform::accessAssign(self(o).Cargo, a);
                  }))
          .done();
  return info;
}

}  // namespace vexa2::xgrid
