// kvXBrowse towards its dialog: one outer rectangle made of the grid's own window (the body)
// and the search strip below it; following the parent's size; laying the inside out again
// (scroll bars, the two column areas, the view rows) for a new size; and the notification
// methods that run the form's slots.

#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xbrowse/xbrowse_util.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {
// The view rows the row table holds.
constexpr int kMaxRows = 100;
}  // namespace

gui::Point kvXBrowse::currentPos() const {
  const gui::Point body = bodyPos();
  return {body.x, body.y - nSeekHeight};
}

gui::Size kvXBrowse::currentSize() const {
  const gui::Size body = bodySize();
  return {body.w, body.h + nSeekHeight};
}

bool kvXBrowse::setSize(gui::Size size, bool paint) {
  if (Status() != 1) return false;
  const bool done = VygStatic::setSize({size.w, size.h - nSeekHeight}, paint);
  if (oSearchWin) oSearchWin->SetSize({size.w, double(nSeekHeight - 1)}, Value(paint));
  DoResize();
  // The drawing areas keep their pixels: the next paint draws the new view whole.
  lResize = true;
  return done;
}

bool kvXBrowse::setPos(gui::Point pos, bool paint) {
  if (Status() != 1) return false;
  const bool done = VygStatic::setPos({pos.x, pos.y + nSeekHeight}, paint);
  if (oSearchWin) oSearchWin->setPos(pos, paint);
  return done;
}

kvParent& kvXBrowse::kvDoResize() {
  if (nBuild < 3) return *this;
  lResize = true;
  // Through the grid's own size and position, which keep the strip below the body.
  const auto follow = followParent(currentPos(), currentSize());
  if (!follow) return *this;
  if (follow->stretch) setSize(follow->size);
  else setPos(follow->pos);
  return *this;
}

kvXBrowse& kvXBrowse::DoResize() {
  if (!oLArea || !oRArea || !oLXCanvas || !oRXCanvas) return *this;
  DeHilite();
  const gui::Size body = bodySize();
  gui::Size a{body.w - 2, body.h - 2};
  if (lVScroll && oVScroll)
    oVScroll->setPosAndSize({body.w - nSWidth - 1, double(lHScroll ? nSWidth : 0)},
                            {double(nSWidth), lHScroll ? a.h - nSWidth : a.h});
  if (lHScroll && oHScroll) oHScroll->setSize({lVScroll ? a.w - nSWidth - 1 : a.w - 1, double(nSWidth)});
  if (lVScroll) a.w -= nSWidth;
  if (lHScroll) a.h -= nSWidth;
  // The frozen side keeps its width while the room allows it.
  double leftOffset = 0;
  if (nFreeze > 0 || nColCount == 0) {
    gui::Size l = oLArea->currentSize(), lc = oLXCanvas->currentSize();
    l.h = lc.h = a.h;
    if (nColCount > 0) {
      if (lc.w > a.w) l.w = a.w;
      else if (l.w < lc.w && a.w >= lc.w) l.w = lc.w;
      a.w -= l.w;
      leftOffset = lc.w;
    }
    oLArea->setSize(l);
    oLXCanvas->SetSize(lc);
  }
  gui::Size r = oRArea->currentSize(), rc = oRXCanvas->currentSize();
  gui::Point rp = oRArea->currentPos();
  r.h = rc.h = a.h;
  r.w = a.w;
  rp.x = leftOffset + 1;
  oRArea->setPosAndSize(rp, r);
  oRXCanvas->SetSize(rc);
  for (auto& col : aColumn) col->DoResize({0, a.h});

  // The scrolling columns: the cursor column stays in view, and the area stays filled.
  auto width = [this](int i) { return aColumn[std::size_t(i - 1)]->currentSize().w; };
  auto left = [this](int i) { return aColumn[std::size_t(i - 1)]->currentPos().x; };
  const double v = oRArea->currentSize().w;
  if (nColCount == 0 || nColPos <= nFreeze + 1) {
    nLeftCol = 1;
    oRXCanvas->XPos(Value(0));
  } else {
    nLeftCol = std::clamp(nLeftCol, nFreeze + 1, nColCount);
    if (left(nColPos) + width(nColPos) - left(nLeftCol) > v) nLeftCol = nColPos;
    double sum = 0;
    for (int i = nLeftCol; i <= nColCount && sum < v; ++i) sum += width(i) + 1;
    if (sum < v) {
      double rest = v;
      bool cut = false;
      for (int i = nColCount; i >= nFreeze + 1; --i) {
        rest -= width(i) + 1;
        if (rest <= 0) {
          nLeftCol = i;
          oRXCanvas->XPos(Value(-(left(i) + std::abs(rest))));
          cut = true;
          break;
        }
      }
      if (!cut) {
        nLeftCol = 1;
        oRXCanvas->XPos(Value(0));
      }
    } else {
      oRXCanvas->XPos(Value(-left(nLeftCol)));
    }
  }
  const double canvasWidth = oRXCanvas->currentSize().w, shown = oRXCanvas->XPos();
  if (canvasWidth + shown < r.w) oRXCanvas->XSize(Value(canvasWidth + (r.w - (canvasWidth + shown))));
  if (nColCount == 0) return *this;

  // The rows: one is counted while the bottom of its text lies inside the data part, even
  // when the band below the text is cut; the table holds at most 100 of them.
  const double h = aColumn[0]->currentSize().h;
  aYPos.clear();
  if (nCellHeight > 0)
    for (double y = h - 1 - (nUCellHeight + nICellHeight); y > 0 && int(aYPos.size()) < kMaxRows; y -= nCellHeight)
      aYPos.push_back(int(y));
  nRowCount = int(aYPos.size());
  aRowData = makeCache(nRowCount);
  aRowData2 = makeCache(nRowCount);
  aCellColor = makeCache(nRowCount);
  const Value record = DataML(dml::Recno);
  if (oServer.isObject() && serverType(oServer, "Type") == 5) serverSend("setAbsolutePageSize", {Value(nRowCount)});
  ReadDataBuffer(aRowData, aRowData2, aCellColor);
  if (nRowCount == 0) return *this;
  Value ys = Value::array();
  for (int y : aYPos) ys.items().push_back(Value(y));
  for (auto& col : aColumn)
    if (col->DisplayType() != 0) col->SizeDisplayCtrl(ys, nLCellHeight, nCellHeight, nMaxRow);
  for (int i = 1; i <= nRowCount; ++i)
    if (aRowData.items()[std::size_t(i - 1)].items()[0].identical(record)) {
      nRowPos = i;
      break;
    }
  if (nColPos > nRightCol) nColPos = nFreeze + 1;
  if (nRowPos > nMaxRow) nRowPos = nMaxRow;
  if (nRowPos <= 0) nRowPos = 1;
  positionOnCursorRow();
  updateVScroll();
  return *this;
}

// ---- notifications

kvXBrowse& kvXBrowse::ItemSelected(const Value& mp1, const Value& mp2) {
  if (itemSelected.isBlock()) itemSelected.eval(Args{mp1, mp2, self()});
  if (lCellEdit) gui::PostAppEvent(xev::StartEdit, mp1, mp2, shared_from_this());
  return *this;
}

kvXBrowse& kvXBrowse::ItemMarked(const Value& mp1, const Value& mp2) {
  if (itemMarked.isBlock()) itemMarked.eval(Args{mp1, mp2, self()});
  return *this;
}

kvXBrowse& kvXBrowse::HeaderRbDown(const Value& mp1, const Value& mp2) {
  if (headerRbDown.isBlock()) {
    headerRbDown.eval(Args{mp1, mp2, self()});
  } else if (mp2.isNumber() && mp2.num() > 0) {
    // Without a form slot the column's own heading block answers the click.
    if (auto col = column(int(mp2.num()))) {
      const Value block = col->HeaderBlock();
      if (block.isBlock()) block.eval(Args{self(), Value(std::static_pointer_cast<platform::Object>(col))});
    }
  }
  return *this;
}

kvXBrowse& kvXBrowse::ItemRbDown(const Value& mp1, const Value& mp2) {
  if (itemRbDown.isBlock()) itemRbDown.eval(Args{mp1, mp2, self()});
  return *this;
}

kvXBrowse& kvXBrowse::FooterRbDown(const Value& mp1, const Value& mp2) {
  if (footerRbDown.isBlock()) footerRbDown.eval(Args{mp1, mp2, self()});
  return *this;
}

Value kvXBrowse::EnableFullView(const Args& a) {
  const Value before(lFullView);
  if (a.count() > 0 && a[0].isLogical()) lFullView = a[0].logical();
  return before;
}

Value kvXBrowse::MaxRow(const Args& a) {
  const Value before(nMaxRow);
  if (a.count() > 0 && a[0].isNumber()) nMaxRow = int(a[0].num());
  return before;
}

// ---- names

void kvXBrowse::registerNavigationMethods(platform::ClassDef& def) {
  using platform::MessageFn;
  using platform::Object;
  auto g = [](Object& o) -> kvXBrowse& { return static_cast<kvXBrowse&>(o); };
  auto me = [g](Object& o) { return g(o).self(); };
  auto point = [](const Value& v) { return gui::Point{v.isArray() && v.items().size() > 1 ? v.items()[0].numOr() : 0,
                                                      v.isArray() && v.items().size() > 1 ? v.items()[1].numOr() : 0}; };
  auto pair = [](double a, double b) { return Value::array({a, b}); };
  auto blockProperty = [&def](const char* name, Value (kvXBrowse::*prop)(const Args&)) {
    def.method(name, MessageFn([prop](Object& o, const Args& a) { return (static_cast<kvXBrowse&>(o).*prop)(a); }));
  };
  blockProperty("SkipBlock", &kvXBrowse::SkipBlock);
  blockProperty("SkipBlockEx", &kvXBrowse::SkipBlockEx);
  blockProperty("GoTopBlock", &kvXBrowse::GoTopBlock);
  blockProperty("GoBottomBlock", &kvXBrowse::GoBottomBlock);
  blockProperty("phyPosBlock", &kvXBrowse::phyPosBlock);
  blockProperty("posBlock", &kvXBrowse::posBlock);
  blockProperty("goPosBlock", &kvXBrowse::goPosBlock);
  blockProperty("lastPosBlock", &kvXBrowse::lastPosBlock);
  blockProperty("firstPosBlock", &kvXBrowse::firstPosBlock);
  blockProperty("hitTopBlock", &kvXBrowse::hitTopBlock);
  blockProperty("hitBottomBlock", &kvXBrowse::hitBottomBlock);
  blockProperty("Freeze", &kvXBrowse::Freeze);
  blockProperty("CursorInFreezedCol", &kvXBrowse::CursorInFreezedCol);
  blockProperty("VScroll", &kvXBrowse::VScroll);
  blockProperty("HScroll", &kvXBrowse::HScroll);
  blockProperty("EnableFullView", &kvXBrowse::EnableFullView);
  blockProperty("MaxRow", &kvXBrowse::MaxRow);
  def.method("PanRight", MessageFn([g, me](Object& o, const Args&) { return g(o).PanRight(), me(o); }))
      .method("PanLeft", MessageFn([g, me](Object& o, const Args&) { return g(o).PanLeft(), me(o); }))
      .method("PanMove", MessageFn([g, me](Object& o, const Args& a) { return g(o).PanMove(int(a[0].numOr())), me(o); }))
      .method("PanHome", MessageFn([g, me](Object& o, const Args&) { return g(o).PanHome(), me(o); }))
      .method("PanEnd", MessageFn([g, me](Object& o, const Args&) { return g(o).PanEnd(), me(o); }))
      .method("SetLeftFrozen", MessageFn([g](Object& o, const Args& a) { return g(o).SetLeftFrozen(a[0]); }))
      .method("ScrollVertical",
              MessageFn([g, me](Object& o, const Args& a) { return g(o).ScrollVertical(a[0], a[1]), me(o); }))
      .method("ScrollHorizontal",
              MessageFn([g, me](Object& o, const Args& a) { return g(o).ScrollHorizontal(a[0], a[1]), me(o); }))
      .method("currentPos", MessageFn([g, pair](Object& o, const Args&) {
                const gui::Point p = g(o).currentPos();
                return pair(p.x, p.y);
              }))
      .method("currentSize", MessageFn([g, pair](Object& o, const Args&) {
                const gui::Size s = g(o).currentSize();
                return pair(s.w, s.h);
              }))
      .method("setSize", MessageFn([g, point](Object& o, const Args& a) {
                if (!a[0].isArray()) return Value(false);
                const gui::Point s = point(a[0]);
                return Value(g(o).setSize({s.x, s.y}, !a[1].isLogical() || a[1].logical()));
              }))
      .method("setPos", MessageFn([g, point](Object& o, const Args& a) {
                if (!a[0].isArray()) return Value(false);
                return Value(g(o).setPos(point(a[0]), !a[1].isLogical() || a[1].logical()));
              }))
      .method("DoResize", MessageFn([g, me](Object& o, const Args&) { return g(o).DoResize(), me(o); }))
      .method("ItemSelected", MessageFn([g, me](Object& o, const Args& a) { return g(o).ItemSelected(a[0], a[1]), me(o); }))
      .method("ItemMarked", MessageFn([g, me](Object& o, const Args& a) { return g(o).ItemMarked(a[0], a[1]), me(o); }))
      .method("HeaderRbDown", MessageFn([g, me](Object& o, const Args& a) { return g(o).HeaderRbDown(a[0], a[1]), me(o); }))
      .method("ItemRbDown", MessageFn([g, me](Object& o, const Args& a) { return g(o).ItemRbDown(a[0], a[1]), me(o); }))
      .method("FooterRbDown", MessageFn([g, me](Object& o, const Args& a) { return g(o).FooterRbDown(a[0], a[1]), me(o); }))
      .method("SetPointer", MessageFn([g, me](Object& o, const Args& a) {
                g(o).SetPointer(a[0].textOr(), int(a[1].numOr(1)), int(a[2].numOr(2)));
                return me(o);
              }))
      .method("RightCol", MessageFn([g](Object& o, const Args&) { return Value(g(o).RightCol()); }))
      .method("GetXCanvas", MessageFn([g](Object& o, const Args& a) {
                return Value(std::static_pointer_cast<Object>(g(o).GetXCanvas(int(a[0].numOr()))));
              }))
      .method("GetArea", MessageFn([g](Object& o, const Args& a) {
                return Value(std::static_pointer_cast<Object>(g(o).GetArea(int(a[0].numOr()))));
              }))
      .method("ResetSizeMove", MessageFn([g, me](Object& o, const Args&) { return g(o).ResetSizeMove(), me(o); }))
      .method("DrawRowLine", MessageFn([g, me](Object& o, const Args& a) { return g(o).DrawRowLine(int(a[0].numOr())), me(o); }));
}

}  // namespace vexa2::xgrid
