// kvXBrowse: the right clicks and the context menu. The grid puts no entries into a menu:
// its own menu (CreateContextMenu) is filled by the form through Menu; without one it shows
// the context menu of the dialog it sits in. The menu always opens at the current cell, not
// at the mouse, so the context-menu key and a right click look alike.

#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxarea.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

platform::ObjectPtr kvXBrowse::CreateContextMenu(const Value& title) {
  auto menu = std::make_shared<kvContextMenu>(std::static_pointer_cast<gui::Window>(shared_from_this()));
  menu->Title(Args{title.isText() ? title : Value("")});
  oMenu = menu;
  return menu;
}

bool kvXBrowse::CallContextMenu() {
  const platform::ObjectPtr menu = oMenu ? oMenu : dialogContextMenu(shared_from_this());
  if (!menu) return false;
  const bool frozen = nColPos <= nFreeze;
  const auto& viewport = frozen ? oLArea : oRArea;
  const auto& canvas = frozen ? oLXCanvas : oRXCanvas;
  // The left edge of the current cell at the lower part of its row, in the viewport that
  // shows the current column (the canvas is shifted left there while the view is panned).
  double x = 0, y = 0;
  if (canvas) {
    if (auto col = column(nColPos)) x = col->currentPos().x;
    x += canvas->XPos();
    y = canvas->currentPos().y;
    if (const auto& data = canvas->DataArea()) y += data->currentPos().y;
    if (nRowPos >= 1 && nRowPos <= int(aYPos.size())) y += aYPos[std::size_t(nRowPos - 1)] - nLCellHeight;
  }
  const Value over = viewport ? Value(platform::ObjectPtr(viewport)) : self();
  if (menu->hasMethod("popup")) menu->send("popup", {over, Value::array({x, y})});
  return true;
}

}  // namespace vexa2::xgrid
