#pragma once
// kvXArea: one drawing surface of a grid canvas (the head, data or foot area of one side of
// the drawn grid). It keeps one presentation space for its window, made on first request and
// kept until the area is destroyed, into which the column parts draw; it remembers its size;
// it holds two optional motion zones that bound a column resize or move the grid started
// (motion inside is forwarded and shows the grid's inside pointer, motion outside is held
// back and shows the outside pointer); and it gives the grid the focus on mouse use and
// forwards the mouse events it does not consume to its canvas, with the point in the grid's
// x coordinate and itself as the source.

#include <memory>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"

namespace vexa2::xgrid {

class kvXArea : public platform::gui::VygStatic {
  PLATFORM_CLASS();

 public:
  // new(oParent, oBrowse, aPos, aSize, aPresParam, lVisible): the second argument is the
  // grid, not an owner.
  kvXArea(platform::gui::WindowPtr parent = {}, platform::ObjectPtr browse = {}, platform::gui::Point pos = {},
          platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // Creates the window and reads its size.
  platform::gui::Window& create() override;
  // Releases the presentation space, then the window; nothing when not created.
  void destroy() override;
  // Resizes the window and records the size (paint: repaint at once).
  kvXArea& setSize(platform::gui::Size size, bool paint = true);
  // The area's presentation space, made on the first call and kept until destroy.
  platform::gui::PresSpacePtr LockPS();
  platform::gui::PresSpacePtr oPS() { return LockPS(); }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // A point of the area in the grid's x coordinate (y unchanged).
  platform::gui::Point AbsolutePos(platform::gui::Point p) const;
  // The zones {from, to}, both ends inside; anything but an array switches the zone off.
  kvXArea& SetXMotion(const platform::Value& zone = {});
  kvXArea& SetYMotion(const platform::Value& zone = {});
  // The size read at create or last given to setSize.
  int Height() const { return nHeight; }
  int Width() const { return nWidth; }

  platform::ObjectPtr browse() const { return oBrowse.lock(); }

 private:
  // A motion event against the zones: true when it is consumed (outside the zone).
  bool outsideZone(const platform::Value& mp1);

  platform::gui::PresSpacePtr _oPS;
  std::weak_ptr<platform::Object> oBrowse;
  int nHeight = 0;
  int nWidth = 0;
  std::vector<platform::Value> aXMotion;
  std::vector<platform::Value> aYMotion;
};

// The GUI library's mouse events: 1048583 (left button down) to 1048598 (motion).
inline bool isMouseEvent(int code) { return code >= 1048583 && code <= 1048598; }
// On a grid without the focus any mouse use but a left press or motion only focuses it:
// true when the event was taken that way and goes no further.
bool focusGridFirst(const platform::ObjectPtr& grid, int code);

}  // namespace vexa2::xgrid
