// kvXBrowse: its two scroll bars. The bars know nothing of the data: an arrow or a page
// click becomes the navigation key it stands for, posted to the grid like a key (and, like
// a key, dropped while an earlier move is pending); a released slider jumps at once through
// the positioning blocks.

#include "classlib/xbrowse/xbrowse.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// The bar's scroll commands the grid answers.
enum ScrollCommand { LineBack = 1, LineForward = 2, PageBack = 3, PageForward = 4, Released = 6 };

// A hit block takes an empty value as it is given; any other value but a block is ignored.
Value hitProp(Value& slot, const Args& a) {
  Value before = slot;
  if (a.count() > 0 && (a[0].isBlock() || platform::isEmptyValue(a[0]))) slot = a[0];
  return before;
}

}  // namespace

Value kvXBrowse::hitTopBlock(const Args& a) { return hitProp(bHitTop, a); }
Value kvXBrowse::hitBottomBlock(const Args& a) { return hitProp(bHitBottom, a); }

void kvXBrowse::wireScrollBars() {
  std::weak_ptr<gui::Window> weak = shared_from_this();
  auto handler = [weak](bool vertical) {
    return platform::BlockFn([weak, vertical](const Args& a) {
      auto g = std::dynamic_pointer_cast<kvXBrowse>(weak.lock());
      const Value& mp1 = a[0];
      if (!g || !mp1.isArray() || mp1.items().size() < 2) return Value();
      if (vertical) g->ScrollVertical(mp1.items()[0], mp1.items()[1]);
      else g->ScrollHorizontal(mp1.items()[0], mp1.items()[1]);
      return Value();
    });
  };
  if (oVScroll) oVScroll->on.scroll = handler(true);
  if (oHScroll) oHScroll->on.scroll = handler(false);
}

bool kvXBrowse::scrollTakes(int command) {
  if (!hasInputFocus()) gui::SetAppFocus(std::static_pointer_cast<gui::Window>(shared_from_this()));
  return lStable || command == Released;
}

void kvXBrowse::requestMove(int key) {
  lStable = false;
  gui::PostAppEvent(xev::Navigate, Value(key), Value(), shared_from_this());
}

kvXBrowse& kvXBrowse::ScrollVertical(const Value& pos, const Value& command) {
  const int cmd = int(command.numOr());
  if (!scrollTakes(cmd)) return *this;
  auto request = [this](int key) { requestMove(key); };
  switch (cmd) {
    case LineBack:
      if (lBackwards) request(xkey::Up);
      break;
    case LineForward: request(xkey::Down); break;
    case PageBack:
      if (lBackwards) request(xkey::PgUp);
      break;
    case PageForward: request(xkey::PgDn); break;
    case Released:
      lStable = true;
      if (bGoPosition.isBlock()) {
        bGoPosition.eval(Args{pos});
        RefreshAll();
      }
      postMarked();
      if (aStable[0].second.isBlock()) aStable[0].second.eval();
      break;
    default: break;
  }
  return *this;
}

kvXBrowse& kvXBrowse::ScrollHorizontal(const Value& pos, const Value& command) {
  const int cmd = int(command.numOr());
  if (!scrollTakes(cmd)) return *this;
  auto request = [this](int key) { requestMove(key); };
  const bool rowCursor = nCursMode == 3;
  switch (cmd) {
    case LineBack:
      if (nColPos != 1) request(rowCursor ? xkey::CtrlLeft : xkey::Left);
      break;
    case LineForward:
      if (nColPos != nColCount) request(rowCursor ? xkey::CtrlRight : xkey::Right);
      break;
    case PageBack:
      if (nColPos != 1) request(xkey::CtrlLeft);
      break;
    case PageForward:
      if (nColPos != nColCount) request(xkey::CtrlRight);
      break;
    case Released:
      lStable = true;
      if (bGoColPosition.isBlock()) _Left(bGoColPosition.eval(Args{pos}), Value(true));
      break;
    default: break;
  }
  return *this;
}

}  // namespace vexa2::xgrid
