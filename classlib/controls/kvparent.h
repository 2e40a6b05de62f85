#pragma once
// kvParent, the mixin every dialog and data control carries beside its window class: it
// remembers the logical parent and owner (resolved once, at creation, past the internal
// windows a control is really placed in) and moves or stretches the control when its
// dialog changes size.
//
// A carrying class derives from its window class first and from kvParent second, calls
// kvParent::Init from its constructor and kvParent::Create right after its window exists,
// and lists kvParent::staticClassInfo() among the parents of its class table, so that the
// mixin's operations answer by name too.

#include <array>
#include <memory>
#include <optional>

#include "platform/core/object.h"
#include "platform/gui/geometry.h"

namespace platform::gui {
class Window;
}

namespace vexa2 {

class kvParent {
 public:
  // Anchor codes: the two edges of the dialog whose distance stays constant.
  static constexpr double LeftBottom = 1, RightBottom = 2, LeftTop = 3, RightTop = 4;

  static const platform::ClassInfo& staticClassInfo();
  virtual ~kvParent() = default;

  // Stores each argument that is an object (others leave the field); resets the anchor,
  // the distances and the stretch switch.
  kvParent& Init(const platform::Value& parent = {}, const platform::Value& owner = {});
  // Stores object arguments again, then resolves parent and owner past internal windows.
  kvParent& Create(const platform::Value& parent = {}, const platform::Value& owner = {});
  // Forgets parent and owner.
  kvParent& Destroy();

  platform::ObjectPtr GetParent() const { return oParent.lock(); }
  platform::ObjectPtr GetOwner() const { return oOwner.lock(); }

  // The anchor code before the call; a number from 1 to 4 replaces it.
  double SetResizePos(const platform::Value& code = {});
  // The distances before the call; an array of four numbers replaces them.
  std::array<double, 4> OrgDistance() const { return aOrgDist; }
  std::array<double, 4> OrgDistance(const platform::Value& dist);
  // The stretch switch before the call; a logical replaces it.
  bool EnableResize(const platform::Value& on = {});

  // Follows the parent's current size (nothing while the parent is minimised).
  virtual kvParent& kvDoResize();

  // Where the parent's current size puts a control now at pos with size: stretched (the
  // new size) or, without stretching, moved with its anchored edges (the new position).
  // Nothing when the parent is no window or is minimised.
  struct ParentFollow {
    bool stretch = false;
    platform::gui::Size size;
    platform::gui::Point pos;
  };
  std::optional<ParentFollow> followParent(platform::gui::Point pos, platform::gui::Size size) const;

  // Resolves a window one step past the internal containers (the drawing area of a
  // dialog, a tab page's drawing area, the client area); anything else stays.
  static platform::ObjectPtr resolveParent(const platform::ObjectPtr& o);

 protected:
  // The window the mixin is carried by (nullptr when the carrier is no window).
  platform::gui::Window* carrierWindow();

  // Held weakly: windows keep their children alive, and a child that held its parent
  // would keep a closed dialog alive with it.
  std::weak_ptr<platform::Object> oParent;
  std::weak_ptr<platform::Object> oOwner;
  std::array<double, 4> aOrgDist{0, 0, 0, 0};
  double nResPos = 1;
  bool lCanResize = false;
};

// The class table of kvParent.
const platform::ClassInfo& KVPARENT();

}  // namespace vexa2
