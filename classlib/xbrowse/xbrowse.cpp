// kvXBrowse: the grid object, its windows (creation, rebuild, destruction), showing and
// hiding, colours and font, the simple properties, the stable list, deferred calls, child
// objects and master-child relations.

#include "classlib/xbrowse/xbrowse.h"

#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/sysutil/convert.h"
#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowse_util.h"
#include "classlib/xbrowse/xbrowsem_motion.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// The first pair of the presentation parameters with that code: its index, or -1.
int findPair(const Value& pp, int code) {
  const auto& items = pp.items();
  // Entries that are not arrays, are empty or do not start with a number are passed over, so a
  // mixed list can be searched without checks by the caller.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].isArray() && !items[i].items().empty() && items[i].items()[0].isNumber() &&
        int(items[i].items()[0].num()) == code)
      return int(i);
  return -1;
}

std::string nationalFont() {
  std::string font = gui::nationalText(114);
  return font.empty() ? "8.Arial" : font;
}

}  // namespace

kvXBrowse::kvXBrowse(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                     Value visible)
    : VygStatic(parent, owner, pos, size, Value(), false) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvEdit::Init();
  // The dialog hears of changes only once it asks for them.
  lNotify = false;
  // Set before the parameters are read, because takeOrAdd uses the present value of a member as
  // its default.
  cFont = nationalFont();
  lStartVisible = visible.isLogical() && visible.logical();
  if (presParam.isArray()) {
    // The caller's array is read and completed in place.
    auto takeOrAdd = [&](int code, auto& member, auto asMember) {
      // Works both ways: a pair that is present sets the member, a missing one is appended with
      // the member's value. A pair without a usable second element leaves the member as it was,
      // since asMember falls back to it.
      const int i = findPair(presParam, code);
      if (i >= 0) member = asMember(presParam.items()[std::size_t(i)].items().size() > 1
                                        ? presParam.items()[std::size_t(i)].items()[1]
                                        : Value());
      else presParam.items().push_back(Value::array({code, Value(member)}));
    };
    auto colour = [this](long& member) {
      return [&member](const Value& v) { return v.isNumber() ? long(v.num()) : member; };
    };
    takeOrAdd(15, cFont, [this](const Value& v) { return v.isText() ? v.text() : cFont; });
    takeOrAdd(4, nColorBG, colour(nColorBG));
    takeOrAdd(2, nColorFG, colour(nColorFG));
    takeOrAdd(8, nColorHiBG, colour(nColorHiBG));
    takeOrAdd(6, nColorHiFG, colour(nColorHiFG));
    // These two colours are for the grid alone: their pairs are taken out of the array, so the
    // loop below does not hand them to the window as presentation parameters. The index is looked
    // up anew for each code because erase shifts the later pairs.
    for (auto [code, member] : {std::pair<int, long*>{150, &nColorLoBG}, {151, &nColorLoFG}}) {
      const int i = findPair(presParam, code);
      if (i < 0) continue;
      const auto& pair = presParam.items()[std::size_t(i)].items();
      if (pair.size() > 1 && pair[1].isNumber()) *member = long(pair[1].num());
      presParam.items().erase(presParam.items().begin() + i);
    }
    aPP = presParam;
  } else {
    aPP = Value::array({Value::array({15, cFont}), Value::array({4, nColorBG}), Value::array({2, nColorFG}),
                        Value::array({8, nColorHiBG}), Value::array({6, nColorHiFG})});
  }
  // The base window was constructed with no parameters, so the completed list is applied here pair
  // by pair.
  for (const Value& pair : aPP.items())
    if (pair.isArray() && pair.items().size() > 1 && pair.items()[0].isNumber())
      setPresParam(int(pair.items()[0].num()), pair.items()[1]);
  type = 15;
  // No shared pointer to the grid can be had inside its constructor, so the motion object starts
  // without one and Create links it.
  oMotion = std::make_shared<XBrowseMotion>(nullptr);
  // Captures the bare pointer: the grid holds the block, so a shared pointer would keep the grid
  // alive forever. The block must not be evaluated after the grid is gone.
  bSearchblock = Value::block([this](const Args& a) { return Value(DefaultSearch(a[1])); });
}

kvXBrowse::~kvXBrowse() = default;

Value kvXBrowse::self() { return Value(std::static_pointer_cast<platform::Object>(shared_from_this())); }

// Both areas get the same rectangle and each carries a canvas of its full size. Every window is
// created before it becomes a parent, and all start hidden; Show brings up the left pair just when
// columns are frozen.
void kvXBrowse::makeAreas(gui::Point pos, gui::Size size) {
  auto me = std::static_pointer_cast<gui::Window>(shared_from_this());
  oLArea = std::make_shared<gui::VygStatic>(me, gui::WindowPtr(), pos, size, aPP, false);
  oLArea->create();
  oRArea = std::make_shared<gui::VygStatic>(me, gui::WindowPtr(), pos, size, aPP, false);
  oRArea->create();
  oLXCanvas = std::make_shared<kvXCanvas>(oLArea, shared_from_this(), gui::Point{0, 0}, size, Value(), false);
  oLXCanvas->create();
  oRXCanvas = std::make_shared<kvXCanvas>(oRArea, shared_from_this(), gui::Point{0, 0}, size, Value(), false);
  oRXCanvas->create();
}

gui::Window& kvXBrowse::create() {
  Create();
  return *this;
}

kvXBrowse& kvXBrowse::Create(const Value& visible) {
  // A created grid is left alone; ReBuild is the way to lay it out anew.
  if (Status() == 1) return *this;
  // An explicit logical decides and replaces what the constructor stored. Without one, the grid
  // appears unless it has been hidden for good by Hide.
  lStartVisible = visible.isLogical() ? visible.logical() : !lHidden;
  // A row-set server (kind 5) is neither edited nor appended through the grid, and without
  // backward reading it is neither read backwards nor searched.
  if (oServer.isObject() && serverType(oServer, "Type") == 5) {
    // Must be settled before the layout below, which makes room for the search strip according to
    // lEnableSearch.
    if (serverSend("dbInfo", {Value(1005)}).numOr() == 0) lBackwards = lEnableSearch = false;
    lCellEdit = lEnableAppend = false;
  }
  // Groups count the grid among their items before its window exists.
  auto parentWin = parent();
  if (isA(parentWin, "kvGroup") && parentWin->hasMethod("AddItem")) parentWin->send("AddItem", {self()});
  type = 15;
  VygStatic::create();
  // Stays hidden while bars, areas and columns are put together; Show at the end reveals the
  // finished grid.
  hide();
  kvParent::Create(objectValue(parentWin), objectValue(owner()));
  const gui::Point origin = bodyPos();
  if (lEnableSearch) {
    // The strip takes its height from the grid's own rectangle. A body of 400 x 300 at (10, 10)
    // moves to (10, 37) with height 273, and the strip gets (10, 10) with height 26, one pixel
    // short of the grid. The origin is read beforehand because setPos changes it.
    nSeekHeight = 27;
    const gui::Size full = bodySize();
    VygStatic::setPos({origin.x, origin.y + nSeekHeight}, false);
    VygStatic::setSize({full.w, full.h - nSeekHeight});
    oSearchWin = std::make_shared<kvXSearchWin>(shared_from_this(), parentWin, origin,
                                                gui::Size{full.w, double(nSeekHeight - 1)}, Value(), false);
    // Given before Create, which applies the picture while it makes the entry field.
    oSearchWin->Picture(cSearchPicture);
    oSearchWin->Create();
  }
  const gui::Size whole = bodySize();
  // One pixel is left free on each side for the frame, and each bar then takes nSWidth. With a
  // body of 400 x 273, a bar width of 16 and both bars, the areas are 382 x 255 at (1, 17), and
  // the vertical bar starts at x 383, right where they end.
  gui::Size inner{whole.w - 2, whole.h - 2};
  auto me = std::static_pointer_cast<gui::Window>(shared_from_this());
  if (lVScroll) {
    inner.w -= nSWidth;
    oVScroll = std::make_shared<gui::VygScrollBar>(
        me, gui::WindowPtr(), gui::Point{whole.w - nSWidth - 1, double(lHScroll ? nSWidth : 0)},
        gui::Size{double(nSWidth), lHScroll ? whole.h - 2 - nSWidth : whole.h - 2}, Value(), true);
    oVScroll->type = 2;
    // A range takes effect only on a made scroll bar.
    oVScroll->create();
    // Without a data source there is nothing to ask for the bounds yet; Show sets the range once
    // there is.
    if (nMode != 0 && bFirstPosition.isBlock() && bLastPosition.isBlock())
      oVScroll->setRange(int(bFirstPosition.eval().numOr()), int(bLastPosition.eval().numOr()));
  }
  gui::Point areaPos{1, 1};
  if (lHScroll) {
    inner.h -= nSWidth;
    areaPos.y += nSWidth;
    oHScroll = std::make_shared<gui::VygScrollBar>(
        me, gui::WindowPtr(), gui::Point{1, 1},
        gui::Size{lVScroll ? whole.w - nSWidth - 1 : whole.w - 3, double(nSWidth)}, Value(), true);
    oHScroll->type = 1;
    // The horizontal bar runs from 0 to 1000 whatever the number of columns: column 3 of 8 stands
    // at 3 * 1000 / 8 = 375. A grid without columns gives 0 rather than dividing by zero.
    bColPosition = Value::block([this](const Args&) { return Value(nColCount ? nColPos * 1000 / nColCount : 0); });
    // The way back from bar to column: 375 with 8 columns gives 37.5 * 8 / 100 = 3. The result is
    // cut to a whole number.
    bGoColPosition = Value::block(
        [this](const Args& a) { return Value(long(((a[0].numOr() / 10) * nColCount) / 100)); });
    bColLastPos = Value::block([](const Args&) { return Value(1000); });
    bColFirstPos = Value::block([](const Args&) { return Value(0); });
    oHScroll->create();
    oHScroll->setRange(0, 1000);
  }
  // Comes after both bars, since each of them has reduced the inner size, and the horizontal one
  // has also raised the areas' position.
  makeAreas(areaPos, inner);
  wireScrollBars();
  // A data dialog that shares the grid's source is no longer told of its moves.
  if (auto p = GetParent(); isA(p, "kvDataDialog")) {
    // NIL or 0 means the grid has no source, and then the dialog's registration is left untouched.
    // Types are compared before identity, so a work area number is never matched against a server
    // object.
    const Value mine = Connect();
    const Value theirs = p->send("Connect");
    if (!mine.isNil() && !(mine.isNumber() && mine.num() == 0) && mine.type() == theirs.type() &&
        mine.identical(theirs)) {
      if (mine.isObject()) {
        if (mine.object()->hasMethod("DeRegisterClient")) mine.object()->send("DeRegisterClient", {Value(p)});
      } else if (auto* client = dynamic_cast<platform::db::NotifyClient*>(p.get())) {
        // DBDEREGISTERCLIENT is given no area, so the grid's work area is selected first, for the
        // length of this block.
        platform::db::AreaSelect area(int(mine.num()));
        platform::db::DBDEREGISTERCLIENT(client);
      }
    }
  } else if (isA(p, "kvTabPage") ||
             (isA(p, "kvGroup") && isA(kvParent::resolveParent(asWindow(p) ? asWindow(p)->parent() : nullptr), "kvTabPage"))) {
    // Set for a grid directly on a tab page and for one in a group that itself sits on a tab page.
    lTabPage = true;
  }
  // The first point where the motion object can be given a shared pointer to the grid, which is
  // why it was built with none.
  if (oMotion) oMotion->link(shared_from_this()).create();
  // The window's paint reaches the grid through its queue, outside the window system's
  // own painting: the first one builds and draws the grid, later ones matter only after a
  // resize (the drawing areas keep their pixels).
  on.paint = platform::BlockFn([this](const Args& a) {
    if (nShowState == 1 || lResize) gui::PostAppEvent(gui::ev::Paint, a[0], a[1], shared_from_this());
    return Value();
  });
  // A grid created without a source is built later, by the first Show that finds a mode set and
  // nBuild still 0.
  if (nMode != 0) BuildBrowse();
  if (lStartVisible) Show();
  return *this;
}

kvXBrowse& kvXBrowse::ReBuild() {
  // Keeps the grid window, its scroll bars and the column objects, and replaces the areas, the
  // canvases and the motion object. A grid not yet created has nothing to replace.
  if (Status() != 1) return *this;
  const gui::Size whole = bodySize();
  // The same layout as in Create, but worked out from the bars that exist instead of from the
  // switches.
  gui::Size inner{whole.w - 2 - (oVScroll ? nSWidth : 0), whole.h - 2 - (oHScroll ? nSWidth : 0)};
  gui::Point areaPos{1, double(1 + (oHScroll ? nSWidth : 0))};
  lSuspendRefresh = true;
  nBuild = 0;
  n2BuildCol = 0;
  // Lets on.paint forward paints again, so that the new areas get drawn.
  nShowState = 1;
  // The event loop turns inside: a paint arriving meanwhile is handed on once the grid is
  // whole again, so that it builds the new grid rather than the half-made one.
  lInRebuild = true;
  // The destructor does this on every way out, an exception included. It clears the flag before
  // posting, so the paint is not taken for one arriving during the rebuild, and however many were
  // missed, one is posted.
  struct EndRebuild {
    kvXBrowse& g;
    ~EndRebuild() {
      g.lInRebuild = false;
      if (!g.lPaintMissed) return;
      g.lPaintMissed = false;
      gui::PostAppEvent(gui::ev::Paint, Value::array({0, 0, 0, 0}), Value(), g.shared_from_this());
    }
  } endRebuild{*this};
  YIELDEVENTLOOP();
  SetPointer({}, 1, 2);
  // Columns go before the areas. The objects stay in aColumn for BuildBrowse; their cell sizes are
  // set to 0 so that measurements from the old layout are not carried into the new one.
  for (auto& col : aColumn) {
    if (col->Status() == 1) col->Destroy();
    col->CellWidth({Value(0)});
    col->CellHeight({Value(0)});
  }
  if (oMotion) oMotion->destroy();
  // Dropped as well as destroyed: a fresh object is made below, once the new areas exist.
  oMotion.reset();
  for (auto* w : {static_cast<gui::Window*>(oLArea.get()), static_cast<gui::Window*>(oRArea.get()),
                  static_cast<gui::Window*>(oLXCanvas.get()), static_cast<gui::Window*>(oRXCanvas.get())})
    if (w) w->destroy();
  makeAreas(areaPos, inner);
  oMotion = std::make_shared<XBrowseMotion>(shared_from_this());
  oMotion->create();
  // The cursor starts again at the first row and column, and the build counters at 0, before
  // BuildBrowse runs.
  nRowPos = nColPos = 1;
  nBuild = n2BuildCol = nMaxRow = 0;
  BuildBrowse();
  if (oVScroll && bPosition.isBlock()) oVScroll->setData(int(bPosition.eval().numOr()));
  if (oHScroll) {
    // The ends are set exactly instead of by proportion: with 8 columns the first gives 0, not
    // 125. The last column is tested first, so a grid with a single column puts the bar at 1000.
    const Value& block = nColPos == nColCount ? bColLastPos : nColPos == 1 ? bColFirstPos : bColPosition;
    if (block.isBlock()) oHScroll->setData(int(block.eval().numOr()));
  }
  // Needed even when the grid was visible before, because makeAreas creates its windows hidden.
  Show();
  lStable = true;
  return *this;
}

void kvXBrowse::destroy() {
  if (Status() != 1) return;
  // A child window takes itself off the list as it closes.
  for (auto& o : std::vector<platform::ObjectPtr>(aChildObj))
    if (auto w = asWindow(o)) {
      w->hide();
      w->destroy();
    }
  // Drops what remains, including children that are not windows and so were not destroyed above.
  aChildObj.clear();
  for (auto& col : aColumn) col->Destroy();
  // The paint block holds the bare grid pointer, so it is removed before the window goes and no
  // later paint can reach it.
  on.paint = Value();
  VygStatic::destroy();
}

kvXBrowse& kvXBrowse::Show() {
  // Raises the state to 1 but never lowers it, so a grid that has moved on to a higher state does
  // not fall back to the first paint.
  if (nShowState < 1) nShowState = 1;
  // Catches a grid that got its data source after Create.
  if (nMode != 0 && nBuild == 0) BuildBrowse();
  show();
  if (nFreeze > 0 && oLArea) {
    oLArea->show();
    oLXCanvas->Show();
  }
  if (oRArea) {
    oRArea->show();
    oRXCanvas->Show();
  }
  if (oSearchWin) oSearchWin->show();
  // Asked again at every Show, since the bounds may have changed or had no source to come from at
  // creation.
  if (nMode != 0 && oVScroll && bFirstPosition.isBlock() && bLastPosition.isBlock())
    oVScroll->setRange(int(bFirstPosition.eval().numOr()), int(bLastPosition.eval().numOr()));
  return *this;
}

kvXBrowse& kvXBrowse::Hide(const Value& temporary) {
  // A temporary hide leaves lHidden alone, so it does not count when Create decides whether the
  // grid starts visible.
  if (!(temporary.isLogical() && temporary.logical())) lHidden = true;
  hide();
  if (oSearchWin) oSearchWin->hide();
  return *this;
}

// ---- colours and font

Value kvXBrowse::SetColorBG(const Args& a) { return gridColour(nColorBG, a, true); }
Value kvXBrowse::SetColorFG(const Args& a) { return gridColour(nColorFG, a, false); }

// The grid's background (text) colour, passed on to every column or, with a false second
// argument, only to those still showing the grid's old colour; the window's own colour goes
// first for the background and last for the text.
Value kvXBrowse::gridColour(long& member, const Args& a, bool background) {
  const long old = member;
  if (a.count() == 0 || !a[0].isNumber()) return Value(old);
  // Every column is meant unless the second argument is a logical false.
  const bool all = !a[1].isLogical() || a[1].logical();
  member = long(a[0].num());
  // Before creation it is enough to store the colour; windows and columns are touched once the
  // grid exists.
  if (Status() != 1) return Value(old);
  if (background) setColorBG(member);
  const Args colour{Value(member)};
  for (auto& col : aColumn) {
    // Must be read before the column is recoloured. With a false second argument, a grid going
    // from -255 to -61 changes the columns still at -255, while one set to 5 keeps its 5.
    const Value own = background ? col->setColorBG() : col->setColorFG();
    if (!all && !own.identical(Value(old))) continue;
    if (background) col->setColorBG(colour);
    else col->setColorFG(colour);
  }
  if (!background) setColorFG(member);
  return Value(old);
}

// The form the grid's parts call through kvXGrid; the NIL it passes on means all columns.
std::string kvXBrowse::SetFontCompoundName(const std::string& name) { return SetFontCompoundName(name, Value()); }

std::string kvXBrowse::SetFontCompoundName(const std::string& name, const Value& allColumns) {
  std::string old = cFont;
  if (name.empty()) return old;
  const bool all = !allColumns.isLogical() || allColumns.logical();
  cFont = name;
  if (Status() == 1) {
    setFontCompoundName(name);
    // SetFont with one argument asks for the column's font, with two it sets it. When the second
    // argument is false, a column whose font differs from the grid's old one keeps it.
    for (auto& col : aColumn)
      if (all || col->SetFont(Value(2)) == old) col->SetFont(Value(2), Value(name));
  }
  return old;
}

// ---- properties

Value kvXBrowse::blockProp(Value& slot, const Args& a) {
  // Copied first, so the caller gets the block that was in force even when the call replaces or
  // removes it. A value that is neither a block nor empty, such as 5, changes nothing.
  Value before = slot;
  // An empty value (NIL, blank text, 0, false, an empty array) removes the block.
  if (a.count() > 0 && a[0].isBlock()) slot = a[0];
  else if (a.count() > 0 && platform::isEmptyValue(a[0])) slot = Value();
  return before;
}

namespace {
// Common read-and-assign for the simple switches and numbers: answers the old value and stores a
// new one of the accepted type. An argument of the wrong type, or one given while `allowed` is
// false, is ignored and the call is a plain read.
template <class T, class Test>
Value property(T& member, const Args& a, Test accepts, bool allowed = true) {
  Value before(member);
  if (allowed && a.count() > 0 && accepts(a[0])) {
    if constexpr (std::is_same_v<T, bool>) member = a[0].logical();
    else member = T(a[0].num());
  }
  return before;
}
bool isLogical(const Value& v) { return v.isLogical(); }
bool isNumber(const Value& v) { return v.isNumber(); }
}  // namespace

Value kvXBrowse::ShowMemo(const Args& a) { return property(lShowMemo, a, isLogical); }
Value kvXBrowse::CursorMode(const Args& a) { return property(nCursMode, a, isNumber); }
Value kvXBrowse::EnableAutoFit(const Args& a) { return property(lAutoFit, a, isLogical); }
// Like the bars and the search strip below, fixed once the window exists, because Create lays out
// the grid from these values.
Value kvXBrowse::Freeze(const Args& a) { return property(nFreeze, a, isNumber, Status() != 1); }
Value kvXBrowse::VScroll(const Args& a) { return property(lVScroll, a, isLogical, Status() != 1); }
Value kvXBrowse::HScroll(const Args& a) { return property(lHScroll, a, isLogical, Status() != 1); }
Value kvXBrowse::EnableSearch(const Args& a) { return property(lEnableSearch, a, isLogical, Status() != 1); }
Value kvXBrowse::EnableAppend(const Args& a) { return property(lEnableAppend, a, isLogical); }

Value kvXBrowse::rowPos(const Args& a) {
  Value before(nRowPos);
  if (a.count() == 0 || !a[0].isNumber() || a[0].num() <= 0) return before;
  const int row = int(a[0].num());
  // Until the grid is fully built (nBuild 3) the number is simply stored. After that it must lie
  // within the visible rows: with nMaxRow 10, asking for 12 changes nothing.
  if (nMaxRow > 0 && nBuild == 3) {
    if (row > nMaxRow) return before;
    // The highlight follows nRowPos, so it has to be taken off before the row changes and put on
    // after.
    DeHilite();
    nRowPos = row;
    HiLite();
  } else {
    nRowPos = row;
  }
  return before;
}

Value kvXBrowse::colPos(const Args& a) {
  Value before(nColPos);
  if (a.count() == 0 || !a[0].isNumber() || a[0].num() <= 0) return before;
  const int col = int(a[0].num());
  // In a built grid nColPos is not written here: _Right and _Left get the target column and make
  // the move. A number beyond the last column, or the present one, moves nothing.
  if (nColCount > 0 && nBuild == 3) {
    if (col > nColCount) return before;
    if (col > nColPos) _Right(Value(col));
    else if (col < nColPos) _Left(Value(col));
  } else {
    nColPos = col;
  }
  return before;
}

void kvXBrowse::SetPointer(const std::string& module, int id, int kind) { setPointer(module, id, kind); }

// ---- stable list, child objects, deferred calls

Value kvXBrowse::StableBlock(const Args& a) { return blockProp(aStable[0].second, a); }

kvXBrowse& kvXBrowse::AddStableBlock(const Value& name, const Value& block) {
  // Names are kept in upper case, which makes the lookups in the methods below ignore case. A name
  // may occur more than once; those lookups take the first.
  if (block.isBlock()) aStable.emplace_back(platform::UPPER(name.textOr()), block);
  return *this;
}

kvXBrowse& kvXBrowse::InsStableBlock(const Value& name, const Value& block, const Value& before) {
  if (!block.isBlock()) return *this;
  const std::string wanted = platform::UPPER(before.textOr());
  std::size_t at = aStable.size();
  for (std::size_t i = 0; i < aStable.size(); ++i)
    if (aStable[i].first == wanted) {
      // Entry 0 is the slot of StableBlock and must stay first, so naming it puts the new block at
      // the end, as an unknown name does. In a list of slot, A, B, inserting before B gives index
      // 2 and before an unknown name index 3.
      if (i >= 1) at = i;
      break;
    }
  aStable.insert(aStable.begin() + long(at), {platform::UPPER(name.textOr()), block});
  return *this;
}

bool kvXBrowse::DelStableBlock(const Value& name) {
  const std::string wanted = platform::UPPER(name.textOr());
  for (std::size_t i = 0; i < aStable.size(); ++i)
    if (aStable[i].first == wanted) {
      // The first entry cannot be deleted, because StableBlock reads and writes aStable[0] without
      // checking.
      if (i == 0) return false;
      aStable.erase(aStable.begin() + long(i));
      return true;
    }
  return false;
}

Value kvXBrowse::GetStable() const {
  // Builds a new array of new pairs; adding or removing entries in it does not change the grid's
  // own list.
  Value list = Value::array();
  for (const auto& [name, block] : aStable) list.items().push_back(Value::array({name, block}));
  return list;
}

kvXBrowse& kvXBrowse::StableIntern() {
  // Child objects are updated first, then the blocks run in list order. Both loops walk copies,
  // since a child or a block may add or remove entries; one removed during the pass still gets its
  // turn, and one added waits for the next.
  for (auto o : std::vector<platform::ObjectPtr>(aChildObj)) o->send("SetData");
  const Value me = self();
  for (auto entry : std::vector<std::pair<std::string, Value>>(aStable))
    if (entry.second.isBlock()) entry.second.eval(Args{me});
  return *this;
}

kvXBrowse& kvXBrowse::AddChildObject(const Value& o) {
  // The check is needed because StableIntern sends SetData to every entry without asking. The list
  // holds the object strongly until RemoveChildObject or destroy.
  if (o.isObject() && o.object()->hasMethod("SetData")) aChildObj.push_back(o.object());
  return *this;
}

kvXBrowse& kvXBrowse::RemoveChildObject(const Value& o) {
  if (!o.isObject()) return *this;
  // Takes out one entry: an object added twice stays in the list once.
  auto it = std::find(aChildObj.begin(), aChildObj.end(), o.object());
  if (it != aChildObj.end()) aChildObj.erase(it);
  return *this;
}

kvXBrowse& kvXBrowse::AddCallStack(const Value& block) {
  aCallstack.push_back(block);
  return *this;
}

kvXBrowse& kvXBrowse::RunCallStack() {
  YIELDEVENTLOOP();
  // The blocks are not run here but when the grid handles the posted event, after the caller has
  // returned to the event loop.
  gui::PostAppEvent(xev::RunCalls, Value(), Value(), shared_from_this());
  return *this;
}

kvXBrowse& kvXBrowse::__RunCallStack() {
  YIELDEVENTLOOP();
  const Value me = self();
  while (!aCallstack.empty()) {
    // First in, first out. Each block leaves the queue before it runs, so a nested call cannot run
    // it twice, and blocks queued meanwhile are reached by this same loop.
    Value block = aCallstack.front();
    aCallstack.erase(aCallstack.begin());
    if (block.isBlock()) block.eval(Args{me});
    YIELDEVENTLOOP();
  }
  aCallstack.clear();
  return *this;
}

// ---- master-child relations: each child is refreshed once the master has settled

kvXBrowse& kvXBrowse::SetBrowseRelation(const Value& child) {
  // The running number serves as the name of the stable block: the first child becomes 1, the
  // second 2. ClearBrowseRelation counts through the same numbers, so they should not be used as
  // names for other blocks. The block keeps the child alive until then.
  ++nChildBrowse;
  AddStableBlock(Value(ASSTRING(Value(nChildBrowse))), Value::block([child](const Args&) {
                   if (child.isObject()) child.object()->send("RefreshAll");
                   return Value();
                 }));
  return *this;
}

kvXBrowse& kvXBrowse::ClearBrowseRelation() {
  for (int i = 1; i <= nChildBrowse; ++i) DelStableBlock(Value(ASSTRING(Value(i))));
  nChildBrowse = 0;
  return *this;
}

// ---- class

const platform::ClassInfo& kvXBrowse::staticClassInfo() {
  using platform::MessageFn;
  using platform::Object;
  // Built at the first call and kept for the life of the program; later calls return the same
  // description.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto g = [](Object& o) -> kvXBrowse& { return static_cast<kvXBrowse&>(o); };
    // Operations that answer the grid itself.
    auto me = [g](Object& o) { return g(o).self(); };
    platform::ClassDef def("kvXBrowse", {&gui::VygStatic::staticClassInfo(), &kvParent::staticClassInfo(),
                                          &kvEdit::staticClassInfo()});
    def.method("RefreshAll", MessageFn([g, me](Object& o, const Args&) { return g(o).RefreshAll(), me(o); }))
        .method("Connect", MessageFn([g](Object& o, const Args& a) {
                  // A missing or NIL argument selects the reading overload, so NIL can be passed
                  // on without disconnecting the grid; Recno and Data follow the same pattern.
                  return a.count() > 0 && !a[0].isNil() ? g(o).Connect(a[0]) : g(o).Connect();
                }))
        .method("SetData", MessageFn([me](Object& o, const Args&) { return me(o); }))
        .method("GetData", MessageFn([me](Object& o, const Args&) { return me(o); }))
        .method("Recno", MessageFn([g](Object& o, const Args& a) {
                  return a.count() > 0 && !a[0].isNil() ? g(o).Recno(a[0]) : Value(g(o).Recno());
                }))
        .method("LastRec", MessageFn([g](Object& o, const Args& a) { return g(o).LastRec(a[0]); }))
        .method("Data", MessageFn([g](Object& o, const Args& a) {
                  return a.count() > 0 && !a[0].isNil() ? g(o).Data(a[0]) : g(o).Data();
                }))
        .method("DataML", MessageFn([g](Object& o, const Args& a) {
                  return g(o).DataML(int(a[0].numOr()), a[1], a[2], a[3]);
                }))
        .method("GetColumn", MessageFn([g](Object& o, const Args& a) { return g(o).GetColumn(a[0]); }))
        .method("AddColumn", MessageFn([g](Object& o, const Args& a) {
                  return g(o).AddColumn(a[0], a[1], a[2], a[3], a[4]);
                }))
        .method("AddColumnDB", MessageFn([g](Object& o, const Args& a) { return g(o).AddColumnDB(a); }))
        .method("AddColumnA", MessageFn([g](Object& o, const Args& a) { return g(o).AddColumnA(a[0], a[1]); }))
        .method("StableBlock", MessageFn([g](Object& o, const Args& a) { return g(o).StableBlock(a); }))
        .method("AddColumnA1", MessageFn([g](Object& o, const Args& a) { return g(o).AddColumnA1(a[0]); }))
        .method("InsColumn", MessageFn([g](Object& o, const Args& a) {
                  return g(o).InsColumn(a[0], a[1], a[2], a[3], a[4], a[5]);
                }))
        .method("DelColumn", MessageFn([g, me](Object& o, const Args& a) { return g(o).DelColumn(a[0]), me(o); }))
        .method("SetHeadCaption",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).SetHeadCaption(a[0], a[1]), me(o); }))
        .method("SetFootCaption",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).SetFootCaption(a[0], a[1]), me(o); }))
        .method("SetHeadColorFG",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).SetHeadColorFG(a[0], a[1]), me(o); }))
        .method("SetHeadColorBG",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).SetHeadColorBG(a[0], a[1]), me(o); }))
        .method("SetFootColorFG",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).SetFootColorFG(a[0], a[1]), me(o); }))
        .method("SetFootColorBG",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).SetFootColorBG(a[0], a[1]), me(o); }))
        .method("Show", MessageFn([g, me](Object& o, const Args&) { return g(o).Show(), me(o); }))
        .method("Hide", MessageFn([g, me](Object& o, const Args& a) { return g(o).Hide(a[0]), me(o); }))
        .method("IsHidden", MessageFn([g](Object& o, const Args&) { return Value(g(o).IsHidden()); }))
        .method("rowPos", MessageFn([g](Object& o, const Args& a) { return g(o).rowPos(a); }))
        .method("colPos", MessageFn([g](Object& o, const Args& a) { return g(o).colPos(a); }))
        .method("rowCount", MessageFn([g](Object& o, const Args&) { return Value(g(o).rowCount()); }))
        .method("colCount", MessageFn([g](Object& o, const Args&) { return Value(g(o).colCount()); }))
        .method("Mode", MessageFn([g](Object& o, const Args&) { return Value(g(o).Mode()); }))
        .method("GetRowData", MessageFn([g](Object& o, const Args& a) { return g(o).GetRowData(int(a[0].numOr())); }))
        .method("AddStableBlock",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).AddStableBlock(a[0], a[1]), me(o); }))
        .method("DelStableBlock", MessageFn([g](Object& o, const Args& a) { return Value(g(o).DelStableBlock(a[0])); }))
        .method("SetBrowseRelation",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).SetBrowseRelation(a[0]), me(o); }))
        .method("ClearBrowseRelation", MessageFn([g, me](Object& o, const Args&) { return g(o).ClearBrowseRelation(), me(o); }))
        .method("Up", MessageFn([g, me](Object& o, const Args&) { return g(o).Up(), me(o); }))
        .method("Down", MessageFn([g, me](Object& o, const Args& a) { return g(o).Down(a[0]), me(o); }))
        .method("Skip", MessageFn([g, me](Object& o, const Args& a) { return g(o).Skip(a[0]), me(o); }))
        .method("SetRowPos", MessageFn([g, me](Object& o, const Args& a) { return g(o).SetRowPos(a[0]), me(o); }))
        .method("GoTo", MessageFn([g, me](Object& o, const Args& a) { return g(o).GoTo(a[0]), me(o); }))
        .method("goTop", MessageFn([g, me](Object& o, const Args&) { return g(o).goTop(), me(o); }))
        .method("goBottom", MessageFn([g, me](Object& o, const Args& a) { return g(o).goBottom(a[0]), me(o); }))
        .method("PageDown", MessageFn([g, me](Object& o, const Args&) { return g(o).PageDown(), me(o); }))
        .method("Pageup", MessageFn([g, me](Object& o, const Args&) { return g(o).Pageup(), me(o); }))
        .method("Keyboard", MessageFn([g, me](Object& o, const Args& a) { return g(o).Keyboard(a[0]), me(o); }))
        .method("HandleEvent", MessageFn([g, me](Object& o, const Args& a) {
                  return g(o).HandleEvent(int(a[0].numOr()), a[1], a[2]), me(o);
                }))
        .method("XKeyboard", MessageFn([g](Object& o, const Args& a) { return g(o).XKeyboard(a); }))
        .method("SetChangeState",
                MessageFn([g, me](Object& o, const Args& a) { return g(o).SetChangeState(a[0]), me(o); }))
        .method("Changed", MessageFn([g](Object& o, const Args& a) { return Value(g(o).Changed(a[0])); }))
        .method("Right", MessageFn([g, me](Object& o, const Args&) { return g(o).Right(), me(o); }))
        .method("Left", MessageFn([g, me](Object& o, const Args&) { return g(o).Left(), me(o); }))
        .method("FirstCol", MessageFn([g, me](Object& o, const Args&) { return g(o).FirstCol(), me(o); }))
        .method("LastCol", MessageFn([g, me](Object& o, const Args&) { return g(o).LastCol(), me(o); }))
        .method("FirstColPos", MessageFn([g](Object& o, const Args&) { return Value(g(o).FirstColPos()); }))
        .method("SearchBlock", MessageFn([g](Object& o, const Args& a) { return g(o).SearchBlock(a); }))
        .method("PreSearch", MessageFn([g](Object& o, const Args& a) { return g(o).PreSearch(a); }))
        .method("SearchPicture", MessageFn([g](Object& o, const Args& a) { return g(o).SearchPicture(a); }))
        .method("SeekExp", MessageFn([g](Object& o, const Args&) { return Value(g(o).SeekExp()); }))
        .method("ResetSearch", MessageFn([g, me](Object& o, const Args&) { return g(o).ResetSearch(), me(o); }))
        .method("DefaultSearch", MessageFn([g](Object& o, const Args& a) { return Value(g(o).DefaultSearch(a[0])); }))
        .method("EOF", MessageFn([g](Object& o, const Args&) { return Value(g(o).EOF_()); }))
        .method("BOF", MessageFn([g](Object& o, const Args&) { return Value(g(o).BOF_()); }));
    // The right clicks and the context menu.
    def.method("CreateContextMenu",
               MessageFn([g](Object& o, const Args& a) { return Value(g(o).CreateContextMenu(a[0])); }))
        .method("Menu", MessageFn([g](Object& o, const Args&) { return objectValue(g(o).Menu()); }));
    // Both add their methods to the same definition, so they have to run before done() closes it.
    editMethods(def);
    registerNavigationMethods(def);
    return def.done();
  }();
  return info;
}

}  // namespace vexa2::xgrid
