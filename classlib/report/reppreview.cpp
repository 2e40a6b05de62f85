/*
 * Shows the pages of a recorded report in a scrollable, zoomable view with a page label and two
 * scroll bars. Create ties the child windows, the presentation space and the engine together, and
 * a resize runs through layout into zoom. Zooming fits the page to the view, scales it, sets the
 * scroll bars and hands over to setOrigin, which moves the viewport and repaints. Scroll bars and
 * keys end in setOrigin or drawPage too, so the viewport, the bar positions and nPagePos are the
 * state that has to stay in step. Drawing goes through beginDraw and endDraw, which leave the view
 * alone while the space is in use elsewhere.
 */
#include "classlib/report/reppreview.h"

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/report/kvreport.h"
#include "classlib/report/repdesign.h"
#include "platform/gui/events.h"
#include "platform/gui/pagesurface.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace print = platform::print;

namespace keys {
inline constexpr int Plus = 43, Minus = 45, CtrlP = 16;
inline constexpr int CtrlPgUp = 589857, CtrlPgDn = 589858, Up = 65574, Down = 65576, PgDn = 65570, PgUp = 65569;
inline constexpr int CtrlDown = 589864, CtrlUp = 589862, Right = 65575, Left = 65573, Home = 65572, End = 65571;
}  // namespace keys

// ---- The page-position label -----------------------------------------------------------

XPagePos::XPagePos(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value pp)
    : VygStatic(std::move(parent), std::move(owner), pos, size, std::move(pp), true) {
  type = 12;
}

// Does nothing when the label already exists. The inner text window is made once the outer one
// stands, and it needs shared_from_this, which cannot be used in the constructor.
gui::Window& XPagePos::create() {
  if (Status() == 1) return *this;
  VygStatic::create();
  if (Status() != 1) return *this;
  const gui::Size s = currentSize();
  oTxt = std::make_shared<gui::VygStatic>(shared_from_this(), gui::WindowPtr{}, gui::Point{2, 1},
                                          gui::Size{s.w - 3, s.h - 2}, Value(), true);
  oTxt->setCaption(caption());
  oTxt->create();
  return *this;
}

// Until create has made oTxt the text is dropped, and text() answers an empty string.
XPagePos& XPagePos::SetCaption(const std::string& text) {
  if (oTxt) oTxt->setCaption(text);
  return *this;
}

std::string XPagePos::text() const { return oTxt ? oTxt->caption() : std::string(); }

XPagePos& XPagePos::SetSize(gui::Size size) {
  setSize(size);
  // The inner text keeps its inset: a label of 40 by 16 holds a text window of 37 by 14.
  if (oTxt) oTxt->setSize({size.w - 3, size.h - 2});
  return *this;
}

bool XPagePos::SetFontCompoundName(const std::string& font) {
  const bool ok = setFontCompoundName(font);
  if (oTxt) oTxt->setFontCompoundName(font);
  return ok;
}

// ---- The preview -----------------------------------------------------------------------

kvRepPreview::kvRepPreview(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value pp,
                           bool visible)
    : kvStatic(parent, std::move(owner), pos, size, std::move(pp), visible) {
  type = 14;
  if (parent) oPrnDlg = parent->parent();
}

int kvRepPreview::pageCount() const { return oPrnDesign ? oPrnDesign->PageCount() : 0; }

// Builds the child windows, then takes over space, engine and page size, and finally lays
// everything out. The latter must be set before SetSize, as the layout already fits and draws the
// page.
kvRepPreview& kvRepPreview::Create(std::shared_ptr<print::PresSpace> ps, std::shared_ptr<kvRepDesign> engine,
                                   platform::Size pageSize) {
  auto self = std::static_pointer_cast<kvRepPreview>(shared_from_this());
  // The handlers live in child windows this object owns; a strong pointer in them would form a
  // cycle and keep the preview alive for good.
  std::weak_ptr<kvRepPreview> weak = self;
  oView = std::make_shared<gui::Window>(self, gui::WindowPtr{}, gui::Point{0, 16}, gui::Size{10, 10});
  // With toSelf the event is posted to the preview itself, otherwise PassEvent gets no receiver
  // and uses oPrnDlg.
  auto pass = [weak](int event, bool toSelf) {
    return [weak, event, toSelf](const Args& a) {
      if (auto p = weak.lock()) p->PassEvent(event, a[0], {}, toSelf ? p : nullptr);
      return Value();
    };
  };
  oView->on.lbDown = pass(gui::ev::LbDown, false);
  oView->on.rbDown = pass(gui::ev::RbDown, true);
  oView->on.keyboard = [weak](const Args& a) {
    if (auto p = weak.lock()) p->Keyboard(int(a[0].numOr(0)));
    return Value();
  };
  vScroll = std::make_shared<gui::VygScrollBar>(self, gui::WindowPtr{}, gui::Point{}, gui::Size{16, 16});
  vScroll->type = 2;
  vScroll->autoTrack = false;
  oPagePos = std::make_shared<XPagePos>(self, gui::WindowPtr{}, gui::Point{0, 0}, gui::Size{40, 16});
  hScroll = std::make_shared<gui::VygScrollBar>(self, gui::WindowPtr{}, gui::Point{}, gui::Size{16, 16});
  hScroll->type = 1;
  hScroll->autoTrack = false;
  oSquare = std::make_shared<gui::VygStatic>(self, gui::WindowPtr{}, gui::Point{}, gui::Size{16, 16});
  oSquare->type = 13;
  nZoom = 1;
  nPagePos = 1;
  lMax = false;
  nXFrameState = 0;

  kvStatic::Create();
  oPresSpace = std::move(ps);
  oPrnDesign = std::move(engine);
  aPageSize = pageSize;
  oView->create();
  oPagePos->create();
  oPagePos->SetFontCompoundName("7.Arial");
  // The label fetches its text whenever it is painted, for example "3/12"; drawPage therefore just
  // invalidates it after a page change.
  oPagePos->on.paint = [weak](const Args&) {
    if (auto p = weak.lock(); p && p->oPagePos)
      p->oPagePos->SetCaption(std::to_string(p->currentPage()) + "/" + std::to_string(p->pageCount()));
    return Value();
  };
  oSquare->create();
  hScroll->create();
  vScroll->create();
  hScroll->on.scroll = [weak](const Args& a) {
    if (auto p = weak.lock()) p->hScrollHandler(a[0]);
    return Value();
  };
  vScroll->on.scroll = [weak](const Args& a) {
    if (auto p = weak.lock()) p->vScrollHandler(a[0]);
    return Value();
  };
  SetSize(currentSize());
  oView->on.paint = [weak](const Args&) {
    if (auto p = weak.lock()) p->drawPage();
    return Value();
  };
  CalcViewPort();
  oView->setInputFocus();
  return *this;
}

void kvRepPreview::destroy() {
  // Space and engine are released first; from then on beginDraw refuses and pageCount is 0, so a
  // late paint draws nothing.
  oPresSpace.reset();
  oPrnDesign.reset();
  kvStatic::destroy();
}

gui::Size kvRepPreview::viewSize() const { return oView ? oView->currentSize() : gui::Size{}; }

void kvRepPreview::layout() {
  const gui::Size s = currentSize();
  const double W = s.w, H = s.h;
  // Moving the children can trigger widgetResized; the flag keeps that from starting a layout
  // within the layout.
  laying_ = true;
  if (oPagePos) oPagePos->setPosAndSize({0, 0}, {40, 16});
  // The lower 16 units hold label, horizontal bar and corner square, the right 16 the vertical
  // bar. At 400 by 300 the horizontal bar is 344 wide and the view 384 by 284. The lower limits
  // keep sizes from turning negative in a tiny window.
  if (hScroll) hScroll->setPosAndSize({40, 0}, {std::max(0.0, W - 16 - 40), 16});
  if (vScroll) vScroll->setPosAndSize({W - 16, 16}, {16, std::max(0.0, H - 16)});
  if (oSquare) oSquare->setPosAndSize({W - 16, 0}, {16, 16});
  if (oView) oView->setPosAndSize({0, 16}, {std::max(1.0, W - 16), std::max(1.0, H - 16)});
  laying_ = false;
  std::optional<double> z;
  // State 0 keeps the present zoom, 1 returns to the base zoom and 2 to the fitted page; in any
  // other state no zoom is applied.
  if (nXFrameState == 0)
    z = nZoom;
  else if (nXFrameState == 1)
    z = nBaseZoom;
  else if (nXFrameState == 2)
    z = 1.0;
  nXFrameState = 0;
  // This must be cleared before zoom runs, because CalcViewPort returns early while lMax is set
  // and zoom would then enlarge an already enlarged viewport.
  lMax = false;
  if (z) zoom(*z);
}

kvRepPreview& kvRepPreview::SetSize(gui::Size size) {
  // The resize may report back through widgetResized; the flag leaves the one layout to the call
  // below.
  laying_ = true;
  setSize(size);
  laying_ = false;
  layout();
  return *this;
}

void kvRepPreview::widgetResized(int oldW, int oldH, int newW, int newH) {
  kvStatic::widgetResized(oldW, oldH, newW, newH);
  // Before the view exists as a window there is nothing to arrange; Create does the first layout
  // itself.
  if (!laying_ && oView && oView->Status() == 1) layout();
}

// Computes the page rectangle at zoom 1. An upright page fills the view's height, any other its
// width: a page of 200 by 300 in a view 600 high becomes 400 by 600.
kvRepPreview& kvRepPreview::CalcViewPort(bool keepDiff) {
  if (lMax || aPageSize.w <= 0 || aPageSize.h <= 0) return *this;
  const gui::Size v = viewSize();
  const double ratio = aPageSize.h / aPageSize.w;
  double fw, fh;
  if (aPageSize.w < aPageSize.h) {
    fh = v.h;
    fw = std::trunc(v.h / ratio);
  } else {
    fw = v.w;
    fh = std::trunc(v.w * ratio);
  }
  // Picks the zoom that keeps the page's overhang above the view height as zoom last stored it. An
  // overhang of 300, a view height of 600 and a fitted height of 600 give 900 / 600 = 1.5, rounded
  // to two decimals.
  if (nZDiff && keepDiff && fh > 0) {
    nZoom = std::round((*nZDiff + v.h) / fh * 100) / 100;
    fw *= nZoom;
    fh *= nZoom;
  }
  lMax = false;
  aViewPort = print::Rect{0, 0, fw, fh};
  return *this;
}

// The factor in use never falls below 0.5, while nBaseZoom keeps the value as given.
kvRepPreview& kvRepPreview::zoom(double factor, bool base) {
  if (base) nBaseZoom = factor;
  nZoom = std::max(0.5, factor);
  // The viewport must be back at the fitted size before it is multiplied, or successive zooms
  // would add up.
  CalcViewPort();
  aViewPort.x2 *= nZoom;
  aViewPort.y2 *= nZoom;
  nZDiff = aViewPort.y2 - viewSize().h;
  // The bars are computed while the viewport still starts at 0, where x2 and y2 are the page size;
  // setOrigin shifts it afterwards.
  calcScrollBox();
  setOrigin(hScroll ? hScroll->getData() : 0, vScroll ? vScroll->getData() : 0);
  return *this;
}

kvRepPreview& kvRepPreview::calcScrollBox() {
  const gui::Size v = viewSize();
  const double W = v.w, H = v.h, PW = aViewPort.x2, PH = aViewPort.y2;
  // For a page 800 wide in a view of 400 the box is 400 * 400 / 800 = 200 and the range 0 to 400.
  // hBox_ and vBox_ also serve as the arrow step in scrollStep.
  hBox_ = int(PW > W ? (PW - W) * (W / PW) : W);
  vBox_ = int(PH > H ? (PH - H) * (H / PH) : H);
  if (hScroll) {
    hScroll->setRange(0, int(PW - W));
    hScroll->setScrollBoxSize(hBox_);
  }
  if (vScroll) {
    vScroll->setRange(0, int(PH - H));
    vScroll->setScrollBoxSize(vBox_);
  }
  return *this;
}

kvRepPreview& kvRepPreview::setOrigin(double nX, double nY, bool paint) {
  const gui::Size v = viewSize();
  const double W = v.w, H = v.h;
  // The viewport may already be shifted: x1 -100 and x2 700 still stand for a page 800 wide, hence
  // the added absolute value.
  const double PW = aViewPort.x2 + std::fabs(aViewPort.x1), PH = aViewPort.y2 + std::fabs(aViewPort.y1);
  // Scrolling right moves the page to a negative x, held at W - PW: with W 400 and PW 800, a
  // position of 500 ends at -400.
  double x = -std::fabs(nX);
  if (PW <= W)
    x = 0;
  else if (W - x >= PW)
    x = W - PW;
  // Y grows upward but the bar counts from the top. With H 600 and PH 900, position 0 gives -300,
  // the top of the page at the top of the view, and position 300 gives 0, its bottom at the
  // bottom.
  double y = std::fabs(nY) - (PH - H);
  if (y > 0 || PH <= H)
    y = 0;
  else if (H - y >= PH)
    y = H - PH;
  // A page lower than the view is placed against the upper edge.
  if (y == 0 && PH <= H) y = H - PH;
  // The old page is wiped while the old viewport still applies, since ClearPage fills the page
  // area through it; after the shift its former place could stay visible.
  if (paint) ClearPage();
  setViewPort(print::Rect{x, y, x + PW, y + PH});
  if (paint) drawPage();
  return *this;
}

// Without a rectangle this just answers the present viewport. With one, aViewPort and the space
// are changed together.
print::Rect kvRepPreview::setViewPort(const std::optional<print::Rect>& vp) {
  const print::Rect prev = oPresSpace ? oPresSpace->viewport() : aViewPort;
  if (vp) {
    aViewPort = *vp;
    if (oPresSpace) oPresSpace->setViewport(aViewPort);
  }
  return prev;
}

namespace {

// One scroll bar's handler: arrow steps by the scroll box, page steps and a released box
// to the position reported.
bool scrollStep(gui::VygScrollBar& bar, int box, const Value& mp1) {
  // The message is an array of position and command; missing parts count as 0.
  const int pos = mp1.isArray() && !mp1.items().empty() ? int(mp1.items()[0].numOr(0)) : 0;
  const int cmd = mp1.isArray() && mp1.items().size() > 1 ? int(mp1.items()[1].numOr(0)) : 0;
  const int data = bar.getData(), max = bar.range().second;
  // At either end a message that reports the same end again changes nothing, and false spares the
  // caller a repaint.
  if ((pos == 0 && data == 0) || (pos == max && data == max)) return false;
  switch (cmd) {
    // Arrow steps stop at the ends: from 50 a step of 200 back gives 0, and from 300 with a
    // maximum of 400 a step forward gives 400.
    case gui::VygScrollBar::LineBack: bar.setData(std::max(data - box, 0)); return true;
    case gui::VygScrollBar::LineForward: bar.setData(std::min(data + box, max)); return true;
    case gui::VygScrollBar::PageBack:
    case gui::VygScrollBar::PageForward:
    case gui::VygScrollBar::EndTrack: bar.setData(pos); return true;
    default: return false;
  }
}

}  // namespace

kvRepPreview& kvRepPreview::hScrollHandler(const Value& mp1) {
  if (hScroll && scrollStep(*hScroll, hBox_, mp1)) moveOrigin();
  return *this;
}

kvRepPreview& kvRepPreview::vScrollHandler(const Value& mp1) {
  if (vScroll && scrollStep(*vScroll, vBox_, mp1)) moveOrigin();
  return *this;
}

// Uses both bars without a test, so both must exist; Create makes them together.
void kvRepPreview::moveOrigin() { setOrigin(hScroll->getData(), vScroll->getData()); }

// Stores the factor and returns the former one without redrawing; it shows at the next layout that
// keeps nZoom. The lower limit is applied in zoom.
double kvRepPreview::SetZoom(std::optional<double> z) {
  const double prev = nZoom;
  if (z) nZoom = *z;
  return prev;
}

// While lMax is set CalcViewPort leaves the viewport alone; the next layout clears it again.
bool kvRepPreview::Maximized(std::optional<bool> on) {
  const bool prev = lMax;
  if (on) lMax = *on;
  return prev;
}

// ---- Keys, events, drawing -----------------------------------------------------------

double kvRepPreview::bottomOffset() const {
  // How far the page reaches beyond the view, which is the bar position for the end of the page: H
  // 600 and a page height of 900 give 300.
  return std::fabs(viewSize().h - (aViewPort.y2 + std::fabs(aViewPort.y1)));
}
double kvRepPreview::rightOffset() const {
  return std::fabs(viewSize().w - (aViewPort.x2 + std::fabs(aViewPort.x1)));
}

// Zoom and print keys go to the report if oPrnDlg is one; scroll and page keys are handled here,
// and unhandled keys are posted on to oPrnDlg.
kvRepPreview& kvRepPreview::Keyboard(int key) {
  auto report = std::dynamic_pointer_cast<kvReport>(oPrnDlg.lock());
  const int v = vScroll ? vScroll->getData() : 0, h = hScroll ? hScroll->getData() : 0;
  const bool last = nPagePos == pageCount();
  auto toTop = [&] {
    if (v != 0) {
      vScroll->setData(0);
      moveOrigin();
    }
  };
  auto toBottom = [&] {
    if (v != int(bottomOffset())) {
      vScroll->setData(int(bottomOffset()));
      moveOrigin();
    }
  };
  switch (key) {
    case keys::Plus:
      if (report) report->Zoom(1);
      return *this;
    case keys::Minus:
      if (report) report->Zoom(0);
      return *this;
    case keys::CtrlP:
      if (report) report->Print();
      return *this;
    case keys::CtrlPgUp:
      if (nPagePos == 1) {
        toTop();
      } else {
        // The page number is set first and drawPage called without one, because drawPage returns
        // at once for a number equal to nPagePos. The scroll position stays as it was.
        nPagePos = 1;
        drawPage();
      }
      return *this;
    case keys::CtrlPgDn:
      if (last) {
        toBottom();
      } else {
        nPagePos = pageCount();
        drawPage();
      }
      return *this;
    case keys::Up:
      // The array has the form of a scroll bar message; arrow commands move by the box and ignore
      // the position in it.
      if (v != 0) vScrollHandler(Value::array({1, 1}));
      return *this;
    case keys::Down:
      if (v != int(bottomOffset())) vScrollHandler(Value::array({1, 2}));
      return *this;
    case keys::PgDn:
      // Turns the page at once, whatever the scroll position; on the last page it scrolls to the
      // bottom instead.
      if (last)
        toBottom();
      else
        drawNextPage();
      return *this;
    case keys::PgUp:
      if (nPagePos == 1)
        toTop();
      else
        drawPrevPage();
      return *this;
    case keys::CtrlDown: toBottom(); return *this;
    case keys::CtrlUp: toTop(); return *this;
    case keys::Right:
      if (h != int(rightOffset())) hScrollHandler(Value::array({1, 2}));
      return *this;
    case keys::Left:
      if (h != 0) hScrollHandler(Value::array({1, 1}));
      return *this;
    case keys::Home:
      if (h != 0) {
        hScroll->setData(0);
        moveOrigin();
      }
      return *this;
    case keys::End:
      if (h != int(rightOffset())) {
        hScroll->setData(int(rightOffset()));
        moveOrigin();
      }
      return *this;
    default: break;
  }
  if (key == CONTEXTMENUKEY() && report) {
    // A report without such a menu falls through, and the key is posted to oPrnDlg like any other.
    if (auto menu = std::dynamic_pointer_cast<kvMenu>(report->Menu())) {
      menu->popup(shared_from_this(), Value::array({0, currentSize().h}));
      return *this;
    }
  }
  if (auto target = oPrnDlg.lock()) gui::PostAppEvent(gui::ev::Keyboard, Value(key), Value(), target);
  return *this;
}

void kvRepPreview::handleEvent(int code, const Value& mp1, const Value& mp2) {
  kvStatic::handleEvent(code, mp1, mp2);
  // The keyboard handler sits on oView, so focus given to the preview is passed down to it.
  if (code == gui::ev::SetInputFocus && oView) oView->setInputFocus();
}

kvRepPreview& kvRepPreview::PassEvent(int event, const Value& mp1, const Value& mp2,
                                      const platform::ObjectPtr& receiver) {
  if (oView && !oView->hasInputFocus()) oView->setInputFocus();
  // Without a receiver the event goes to oPrnDlg, which is held weakly; if that window is gone the
  // event is dropped.
  platform::ObjectPtr target = receiver ? receiver : oPrnDlg.lock();
  if (target) gui::PostAppEvent(event, mp1, mp2, target);
  return *this;
}

// True means the space is ready and endDraw must follow; on false the caller must draw nothing and
// leave endDraw out.
bool kvRepPreview::beginDraw() {
  if (!oPresSpace || !oView || oView->Status() != 1) return false;
  // While a report is recorded, or the space prints, the view is not drawn.
  if (oPresSpace->openSegmentId() != 0) return false;
  if (!gui::drawsInto(*oPresSpace, *oView)) return false;
  oPresSpace->setDrawMode(print::DrawMode::Draw);
  return true;
}

void kvRepPreview::endDraw() { gui::showBound(*oPresSpace, *oView); }

// Without a number the current page is drawn again; its own number or one outside 1 to the page
// count changes nothing.
kvRepPreview& kvRepPreview::drawPage(std::optional<int> nPage) {
  if (nPage && *nPage == nPagePos) return *this;
  const int page = nPage.value_or(nPagePos);
  const int count = pageCount();
  if (count <= 0 || page > count || page <= 0) return *this;
  if (beginDraw()) {
    // The page area is filled first so that the page's own output lies on top of it.
    oPresSpace->box({0, 0}, {aPageSize.w, aPageSize.h}, 1);
    oPrnDesign->DrawPage(Value(page));
    endDraw();
  }
  // The number changes even if drawing was refused, so the next paint shows the requested page.
  nPagePos = page;
  if (oPagePos) oPagePos->invalidateRect();
  return *this;
}

kvRepPreview& kvRepPreview::drawNextPage(int skip) {
  const int count = pageCount();
  if (nPagePos == count) return *this;
  // The target stops at the last page: from 8 with a skip of 5 and 10 pages it is 10.
  nPagePos = nPagePos + skip > count ? count : nPagePos + skip;
  if (vScroll) vScroll->setData(0);
  // A new page starts at its top but keeps the horizontal position. Painting is off here because
  // drawPage follows and the page would otherwise be drawn twice.
  setOrigin(hScroll ? hScroll->getData() : 0, 0, false);
  return drawPage();
}

// On page 1 it scrolls to the top instead of turning.
kvRepPreview& kvRepPreview::drawPrevPage(int skip) {
  if (nPagePos == 1) {
    if (vScroll && vScroll->getData() != 0) {
      vScroll->setData(0);
      moveOrigin();
    }
    return *this;
  }
  // The skip is added as it stands, so going back takes a negative value: page 5 with -2 gives 3,
  // and with -10 it stops at 1.
  nPagePos = nPagePos + skip <= 1 ? 1 : nPagePos + skip;
  if (vScroll) vScroll->setData(0);
  setOrigin(hScroll ? hScroll->getData() : 0, 0, false);
  return drawPage();
}

kvRepPreview& kvRepPreview::ClearPage() {
  if (!beginDraw()) return *this;
  print::AreaAttrs bg;
  bg.color = -2;  // the view's background
  bg.pattern = 0;
  // The same space serves the page output, so its area attributes are put back after the fill.
  const print::AreaAttrs kept = oPresSpace->setAreaAttrs(bg);
  oPresSpace->box({0, 0}, {aPageSize.w, aPageSize.h}, 1);
  oPresSpace->setAreaAttrs(kept);
  endDraw();
  return *this;
}

// ---- Class tables ------------------------------------------------------------------------

const platform::ClassInfo& kvRepPreview::staticClassInfo() {
  // Built on the first call and kept for the program's life; the base class table is obtained
  // first, as it is an argument here.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvRepPreview", {&kvStatic::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& XPagePos::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("XPagePos", {&gui::VygStatic::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KVREPPREVIEW() { return kvRepPreview::staticClassInfo(); }
const platform::ClassInfo& XPAGEPOS() { return XPagePos::staticClassInfo(); }

}  // namespace vexa2
