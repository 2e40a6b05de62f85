#include "classlib/xbrowse/xbrowsem_motion.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QWidget>

#include <cmath>

#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
namespace gui = platform::gui;
using Val = platform::Value;

namespace {
constexpr const char* kTipFont = "8.Arial";
}

XBrowseMotion::XBrowseMotion(const platform::ObjectPtr& browse) : oBrowse(browse) {}

XBrowseMotion& XBrowseMotion::create() {
  if (oTxt) return *this;
  oTxt = std::make_shared<gui::VygStatic>(
      gui::WindowPtr(), gui::WindowPtr(), gui::Point{0, 0}, gui::Size{0, 0},
      Val::array({Val::array({15, kTipFont}), Val::array({4, -57}), Val::array({2, -56})}), false);
  oTxt->type = 8;
  oTxt->create();
  std::weak_ptr<XBrowseMotion> weak = weak_from_this();
  oTxt->on.lbUp = platform::BlockFn([weak](const Args&) {
    if (auto tip = weak.lock()) tip->M_Handler();
    return Val();
  });
  return *this;
}

XBrowseMotion& XBrowseMotion::destroy() {
  if (oTxt) oTxt->destroy();
  oTxt.reset();
  oBrowse.reset();
  lShow = false;
  return *this;
}

XBrowseMotion& XBrowseMotion::DrawColValue(double x, double y) {
  auto grid = std::dynamic_pointer_cast<kvXBrowse>(oBrowse.lock());
  if (!oTxt || !grid || nCol < 1 || nCol > grid->colCount()) return *this;
  const auto& canvas = grid->GetXCanvas(nCol);
  const auto& area = grid->GetArea(nCol);
  if (!canvas || !area) return *this;
  oTxt->setParent(canvas);
  // Measured in the font the tip window really shows, so that the whole text fits it.
  double width = 4, height = 0;
  if (const QWidget* w = oTxt->widget()) {
    const QFontMetricsF fm(w->font());
    // The label keeps a pixel of margin on each side.
    width = std::ceil(fm.horizontalAdvance(QString::fromStdString(cValue))) + 6;
    height = std::ceil(fm.height()) + 2;
  }
  const double xEnd = x + width;
  const double overflow = x + width + canvas->XPos() - area->currentSize().w;
  if (overflow > 0) x = std::max(0.0, x - overflow);
  // The columns the tip may cover: never fewer than it really does.
  const int n = grid->colCount();
  auto left = [&](int k) { return grid->column(k)->currentPos().x; };
  auto right = [&](int k) { return left(k) + grid->column(k)->currentSize().w; };
  int first = nCol;
  if (x < left(nCol)) {
    int k = nCol;
    while (k > 1 && x < left(k)) --k;
    first = std::max(k, 1);
  }
  int last = nCol;
  if (const int k0 = nCol < n ? nCol + 1 : nCol; xEnd > left(k0)) {
    int k = nCol;
    while (k < n && xEnd > right(k)) ++k;
    last = std::min(k, n);
  }
  aCol = {first, last};
  oTxt->setPos({x, y});
  oTxt->setSize({width, height});
  oTxt->setCaption(cValue);
  oTxt->show();
  oTxt->toFront();
  lShow = true;
  return *this;
}

void XBrowseMotion::hideAndRepaint() {
  if (oTxt) oTxt->hide();
  if (auto grid = std::dynamic_pointer_cast<kvXBrowse>(oBrowse.lock()); grid && aCol.first > 0)
    grid->Draw(Val::array({nRow, nRow}), Val::array({aCol.first, aCol.second}));
  lShow = false;
}

XBrowseMotion& XBrowseMotion::Hide() {
  hideAndRepaint();
  return *this;
}

XBrowseMotion& XBrowseMotion::M_Handler() {
  Hide();
  auto grid = std::dynamic_pointer_cast<kvXBrowse>(oBrowse.lock());
  if (!grid) return *this;
  if (grid->rowPos().numOr() == nRow && grid->colPos().numOr() == nCol) {
    gui::PostAppEvent(gui::ev::BrowseItemSelected, Val(), Val(true), grid);
  } else {
    const Val cell = Val::array({nRow, nCol});
    grid->SetRowPos(cell);
    gui::PostAppEvent(gui::ev::BrowseItemMarked, cell, Val(), grid);
  }
  return *this;
}

Val XBrowseMotion::Row(const Args& a) {
  const Val before(nRow);
  if (a.count() > 0 && a[0].isNumber()) {
    if (lShow && int(a[0].num()) != nRow) hideAndRepaint();
    nRow = int(a[0].num());
  }
  return before;
}

Val XBrowseMotion::Col(const Args& a) {
  const Val before(nCol);
  if (a.count() > 0 && a[0].isNumber()) {
    if (lShow && int(a[0].num()) != nCol) hideAndRepaint();
    nCol = int(a[0].num());
  }
  return before;
}

Val XBrowseMotion::Value(const Args& a) {
  const Val before(cValue);
  if (a.count() > 0 && a[0].isText()) {
    if (lShow && a[0].text() != cValue) hideAndRepaint();
    cValue = a[0].text();
  }
  return before;
}

const platform::ClassInfo& XBrowseMotion::staticClassInfo() {
  using platform::MessageFn;
  using platform::Object;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto t = [](Object& o) -> XBrowseMotion& { return static_cast<XBrowseMotion&>(o); };
    platform::ClassDef def("XBrowseM_Motion");
    def.method("IsVisible", MessageFn([t](Object& o, const Args&) { return Val(t(o).IsVisible()); }))
        .method("Hide", MessageFn([t](Object& o, const Args&) { return t(o).Hide(), Val(); }))
        .method("Row", MessageFn([t](Object& o, const Args& a) { return t(o).Row(a); }))
        .method("Col", MessageFn([t](Object& o, const Args& a) { return t(o).Col(a); }))
        .method("Value", MessageFn([t](Object& o, const Args& a) { return t(o).Value(a); }))
        .method("DrawColValue", MessageFn([t](Object& o, const Args& a) {
                  return t(o).DrawColValue(a[0].numOr(), a[1].numOr()), Val();
                }));
    return def.done();
  }();
  return info;
}

}  // namespace vexa2::xgrid
