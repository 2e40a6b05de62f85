#pragma once
// kvXCanvas: one side of the drawn data grid (the frozen columns on the left, the others on
// the right): a static window carrying three drawing areas stacked from top to bottom, the
// head area for the column headings, the data area for the rows, the foot area for the
// footings. It lays them out from the heading and footing heights the grid computes, keeps
// the layout when resized, shows the heading and footing areas only when they have a
// height, and routes the mouse events its areas forward on to the grid, tagged with the
// area number: 1 head, 2 data, 3 foot.
//
// Layout of a canvas W x H with heading height h and footing height f (0: not shown):
// head area at (0, H - h) size (W, h); foot area at (0, 0) size (W, f); data area at (0, f)
// size (W, H - f - (h + 1)), or (W, H - f) without a heading. The pixel row between the
// data and the head area belongs to the canvas itself.

#include <array>
#include <memory>

#include "classlib/xcolumn/kvxarea.h"
#include "platform/gui/controls.h"

namespace vexa2::xgrid {

class kvXCanvas : public platform::gui::VygStatic {
  PLATFORM_CLASS();

 public:
  // new(oParent, oBrowse, aPos, aSize, aPresParam, lVisible): the second argument is the
  // grid, not an owner.
  kvXCanvas(platform::gui::WindowPtr parent = {}, platform::ObjectPtr browse = {}, platform::gui::Point pos = {},
            platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // Creates the window and its three areas, all at {0, 0}: the head and foot areas without
  // a size, the data area with the canvas's size. BuildDataArea places them.
  platform::gui::Window& create() override;
  // Destroys the head, data and foot areas, then the window; nothing when not created.
  void destroy() override;
  // Shows the canvas, the data area, and the head and foot areas that have a height.
  kvXCanvas& Show();
  // First layout of the areas from the heading and footing heights (0 or less: none).
  kvXCanvas& BuildDataArea(double headHeight, double footHeight);
  // Layout after a column was added: old and new {heading, footing} heights; an area is
  // moved only when its height changes, the data area always.
  kvXCanvas& RebuildDataArea(std::array<double, 2> old, std::array<double, 2> wanted);
  // With a number the canvas moves to that x (y unchanged); the x afterwards.
  double XPos(const platform::Value& x = {});
  // Without a number the width; with one the canvas takes that width (through SetSize) and
  // the result is the canvas.
  platform::Value XSize(const platform::Value& width = {});
  // Resizes the canvas and its areas; the heading and footing heights are kept.
  kvXCanvas& SetSize(platform::gui::Size size, const platform::Value& paint = {});
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  const std::shared_ptr<kvXArea>& HeadArea() const { return oHArea; }
  const std::shared_ptr<kvXArea>& DataArea() const { return oDArea; }
  const std::shared_ptr<kvXArea>& FootArea() const { return oFArea; }
  bool headVisible() const { return lHVisible; }
  bool footVisible() const { return lFVisible; }
  platform::ObjectPtr browse() const { return oBrowse.lock(); }

 private:
  std::shared_ptr<kvXArea> makeArea(platform::gui::Size size);

  std::shared_ptr<kvXArea> oHArea;
  std::shared_ptr<kvXArea> oDArea;
  std::shared_ptr<kvXArea> oFArea;
  std::weak_ptr<platform::Object> oBrowse;
  bool lHVisible = false;
  bool lFVisible = false;
};

}  // namespace vexa2::xgrid
