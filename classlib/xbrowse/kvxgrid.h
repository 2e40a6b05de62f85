#pragma once
// kvXGrid: what the parts of the drawn data grid (its columns, their heading and footing
// cells, the canvases and drawing areas) ask of the grid they belong to. The drawn grid
// window implements it under these names; a part holds the grid as an object and reaches
// this side of it by a cross-cast, so the grid may be any window class that also derives
// from kvXGrid.

#include <memory>
#include <string>

#include "platform/core/object.h"

namespace vexa2::xgrid {

class kvXGrid {
 public:
  virtual ~kvXGrid() = default;

  // The grid's compound font name held before the call; an empty name changes nothing,
  // so called without one it is the query of the default font of the grid's parts.
  virtual std::string SetFontCompoundName(const std::string& name = {}) = 0;
  // The grid's cell-edit switch, and its switch that shows logical values as check boxes.
  virtual bool EnableEdit() const = 0;
  virtual bool LogicalAsCheckbox() const = 0;
  // The data source: the data server when there is one, else the work area number; in
  // array mode the data array; otherwise 0.
  virtual platform::Value Connect() const = 0;
  // Array mode: the rows (each an array of element values) and the current row number.
  virtual platform::Value Data() const = 0;
  virtual long Recno() const = 0;
  // The mouse pointer of the grid window (module name or none, pointer id, pointer type).
  virtual void SetPointer(const std::string& module, int id, int type) = 0;
  // The grid's pointer array itself, shared: empty when no pointer pair is in force, else
  // {pointer outside the motion zone, pointer inside it, state shown: 1 outside, 2 inside}.
  virtual platform::ArrayPtr GetPointer() = 0;
  // The grid's background colour property: without an argument it reads the colour.
  virtual platform::Value SetColorBG(const platform::Args& a = {}) = 0;
  // Repaints the cell of visible row `row` in column number `column`.
  virtual void DrawRow(int row, int column) = 0;
};

// The grid side of an object; nullptr when it is no grid.
inline kvXGrid* asGrid(const platform::ObjectPtr& o) { return dynamic_cast<kvXGrid*>(o.get()); }

}  // namespace vexa2::xgrid
