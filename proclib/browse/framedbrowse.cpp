/*
 * Runs a frame, a grid and an optional search row as one control, although they are separate
 * sibling windows. The constructor prepares frame and grid, create() brings them up and cuts room
 * for the search row out of the finished grid, and setsize and setpos then derive the parts'
 * rectangles from the frame. Since currentPos and currentSize normally answer for the frame, code
 * here that means the grid calls the Window versions by name. Events pass through handleEvent,
 * which informs the form and calls the derived browse's hooks before the grid sees them.
 */
#include "proclib/browse/framedbrowse.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/events.h"
#include "platform/gui/media.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace kerno {

namespace gui = platform::gui;
namespace ev = gui::ev;
using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;

namespace {
// Shared by all browses of the process and only counted up here, so a caller has to compare the
// values before and after.
std::atomic<long> missTones{0};

// The search row's measures: label and field 20 high, 6 above the frame's bottom edge.
constexpr double kRowHeight = 20;
// The row's 20 pixels plus the 6 below it.
constexpr double kGridRaise = 26;
// The search field shows the key padded to this many characters, so that its edit buffer,
// sized by the first value, holds any key typed.
constexpr long kKeyWidth = 64;
}  // namespace

// Rounds to whole pixels and adds a margin of 6: 10 characters give 76, 2.5 give 18 + 6 = 24, and
// 0 still gives 7.
int columnPixels(double chars) { return std::max(1, int(std::lround(chars * kAbrCharWidth))) + 6; }

// The reference text is replaced by a longer shape and kept otherwise, so repeated calls in any
// order end with the widest value seen.
void fitValue(gui::VygColumn& column, const Value& value) {
  const std::string shape = platform::widestShape(value);
  if (platform::LEN(shape) > platform::LEN(column.referenceString)) column.referenceString = shape;
}

void searchMissTone() {
  ++missTones;
  gui::TONE(200);
}

long searchMissTones() { return missTones; }

// For a frame of 600 × 400 at {10, 10} and gridLess 12, the grid is 588 × 388 at {16, 16}. Parent
// and owner are copied, not moved, because the mixins and the frame need them as well.
FramedBrowse::FramedBrowse(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                           Value presParam, bool visible, int gridLess)
    : VygBrowse(parent, owner, {pos.x + 6, pos.y + 6}, {size.w - gridLess, size.h - 12}, std::move(presParam),
                visible) {
  kvEdit::Init();
  kvParent::Init(vexa2::objectValue(parent), vexa2::objectValue(owner));
  alap = std::make_shared<vexa2::kvStatic>(parent, owner, pos, size);
  alap->options = 6;
  alap->type = 14;  // a frame drawn round grid and search row
  tabStop = true;
  cursorMode = 3;
}

// The order matters: the form is looked up once the parent is settled, the search row takes its
// space from an existing grid, and the first show comes last so that it covers every part. If the
// grid cannot be created, the method returns before any of this.
gui::Window& FramedBrowse::create() {
  if (Status() == 1) return *this;
  kvEdit::Create();
  // The frame goes where the grid goes (a layout may give the grid its parent only now).
  if (auto p = parent(); p && alap->parent() != p) alap->setParent(p);
  alap->create();
  VygBrowse::create();
  if (Status() != 1) return *this;
  kvParent::Create();
  parentje = findForm();
  afterGridCreated();
  if (searchWanted()) buildSearchRow();
  beforeFirstShow();
  Show();
  return *this;
}

// The grid loses 26 pixels of height and moves up by 26, so its top edge stays put: y 16 and
// height 388 become y 42 and height 362, both ending at 404.
void FramedBrowse::buildSearchRow() {
  const gui::Point g = Window::currentPos();
  const gui::Size gs = Window::currentSize();
  const gui::Point f = alap->currentPos();
  Window::setSize({gs.w, gs.h - kGridRaise});
  Window::setPos({g.x, g.y + kGridRaise});
  s_keres = std::make_shared<vexa2::kvStatic>(parent(), owner(), gui::Point{f.x + 1, f.y + 6}, gui::Size{80, kRowHeight});
  s_keres->options = 6;  // right-aligned, vertically centred
  s_keres->setCaption("Keresőkulcs:");
  s_keres->create();
  // The field ends level with the grid: for a grid 588 wide it starts at 84 and is 510 wide,
  // reaching 594, the same as 6 + 588.
  keres = std::make_shared<vexa2::kvSLE>(parent(), owner(), gui::Point{f.x + 84, f.y + 6},
                                         gui::Size{gs.w - 78, kRowHeight});
  keres->SetData(Value(platform::PADR("", kKeyWidth)));
  keres->Disable();  // the browse fills it; the user never types into it
  keres->create();
  // A key set before the field existed was just remembered; this puts it on show.
  setSearchText(searchText_);
}

// The other parts are siblings of the grid, not its children, so they have to be destroyed one by
// one. Parts that were not made or not created are passed over.
void FramedBrowse::destroy() {
  for (auto* part : std::initializer_list<gui::Window*>{alap.get(), s_keres.get(), keres.get()})
    if (part && part->Status() == 1) part->destroy();
  VygBrowse::destroy();
}

// The text is remembered even without a field, since the search works from searchText_ and the
// field merely echoes it.
void FramedBrowse::setSearchText(const std::string& text) {
  searchText_ = text;
  if (keres && keres->Status() == 1) keres->SetData(Value(platform::PADR(text, kKeyWidth)));
}

bool FramedBrowse::show() {
  alap->show();
  const bool shown = Window::show();
  if (keres) {
    // Label and field are made together, so testing the field covers both.
    keres->show();
    s_keres->show();
  }
  // Showing a browse that is not yet created leaves the flag set, and the first-show work waits
  // for a later call.
  if (elsoshow && Status() == 1) {
    // The queue must be emptied before the focus event is posted, or that event would be removed
    // with the rest.
    gui::REMOVEEVENT({});
    redraw();
    gui::PostAppEvent(ev::SetInputFocus, {}, {}, shared_from_this());
    elsoshow = false;
  }
  return shown;
}

bool FramedBrowse::hide() {
  alap->hide();
  const bool hidden = Window::hide();
  if (keres) {
    keres->hide();
    s_keres->hide();
  }
  return hidden;
}

// A frame of 600 × 400 gives a grid of 586 × 382, or 586 × 362 with a field 20 high, which is then
// 508 wide. The form is repainted because the parts may uncover some of its surface.
bool FramedBrowse::setsize(gui::Size size, bool paint) {
  if (Status() != 1) return false;
  alap->setSize(size, paint);
  const gui::Size f = alap->currentSize();
  const double fieldHeight = keres ? keres->currentSize().h : 0;
  const bool ok = Window::setSize({f.w - 14, f.h - 18 - fieldHeight}, paint);
  if (ok && keres) keres->setSize({Window::currentSize().w - 78, fieldHeight}, paint);
  if (auto form = std::dynamic_pointer_cast<gui::Window>(parentje.lock())) form->invalidateRect();
  redraw();
  focusFromForm();
  return ok;
}

bool FramedBrowse::setpos(gui::Point pos, bool paint) {
  if (Status() != 1) return false;
  alap->setPos(pos, false);
  const gui::Point f = alap->currentPos();
  const double fieldHeight = keres ? keres->currentSize().h : 0;
  // Matches the heights of setsize: in a frame 400 high the grid starts at 12, or at 32 above a
  // field 20 high, and its top edge is at 394 in both cases.
  const bool ok = Window::setPos({f.x + 6, f.y + 12 + fieldHeight}, paint);
  if (ok && keres) {
    keres->setPos({f.x + 84, f.y + 6}, paint);
    s_keres->setPos({f.x + 1, f.y + 6}, paint);
  }
  return ok;
}

gui::Point FramedBrowse::currentPos() const {
  if (paintingFrame_ && !hScroll) return Window::currentPos();
  return alap->currentPos();
}

gui::Size FramedBrowse::currentSize() const {
  if (paintingFrame_ && !hScroll) return Window::currentSize();
  return alap->currentSize();
}

// Climbs the parent chain and stops at the first dialog or tab page; if there is none, the topmost
// window is the answer.
ObjectPtr FramedBrowse::findForm() {
  gui::WindowPtr at = shared_from_this();
  for (;;) {
    gui::WindowPtr up = at->parent();
    if (!up) return at;
    at = up;
    if (at->isDerivedFrom("kvDialog") || at->isDerivedFrom("VygDialog") || at->isDerivedFrom("kvTabPage")) return at;
  }
}

// Going through the form lets it keep its own record of the focused control. If the form is gone,
// is the browse itself or has no such method, the browse takes the focus directly.
void FramedBrowse::focusFromForm() {
  auto form = parentje.lock();
  if (form && form.get() != this && form->hasMethod("SetFocus"))
    form->send("SetFocus", Args{Value(shared_from_this())});
  else
    setInputFocus();
}

vexa2::kvEdit& FramedBrowse::PaintFocusFrame(const Value& ignored, const Value& colour) {
  // The form measures the control through currentPos/currentSize: the grid, not the frame.
  paintingFrame_ = true;
  // Clears the flag on leaving the method, even by an exception; otherwise currentPos and
  // currentSize would go on reporting the grid.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{paintingFrame_};
  return kvEdit::PaintFocusFrame(ignored, colour);
}

vexa2::kvParent& FramedBrowse::kvDoResize() {
  // As the mixin does it, but through the browse's own operations, which keep frame, grid
  // and search row together.
  auto* pw = dynamic_cast<gui::Window*>(GetParent().get());
  if (!pw) return *this;
  if (auto* dlg = dynamic_cast<gui::VygDialog*>(pw); dlg && dlg->getFrameState() == 1) return *this;
  const gui::Size parentSize = pw->currentSize();
  // The distances to the parent's edges, in the order left, bottom, right, top, as the sums below
  // use them.
  const auto& d = aOrgDist;
  if (lCanResize) {
    // A resizable browse keeps all four distances: in a parent 800 wide with 10 on the left and 20
    // on the right it becomes 770 wide.
    setsize({parentSize.w - d[2] - d[0], parentSize.h - d[3] - d[1]});
    return *this;
  }
  gui::Point pos = currentPos();
  const gui::Size size = currentSize();
  // A browse of fixed size keeps its distance to the chosen edges: 600 wide, in a parent of 800
  // with 20 on the right, it goes to x 180. Left and bottom need no sum, since the origin is
  // there.
  if (nResPos == RightBottom || nResPos == RightTop) pos.x = parentSize.w - d[2] - size.w;
  if (nResPos == LeftTop || nResPos == RightTop) pos.y = parentSize.h - d[3] - size.h;
  setpos(pos);
  return *this;
}

// Apart from Resize, which stops here, each event still goes on to the grid after the work done
// for it.
void FramedBrowse::handleEvent(int code, const Value& mp1, const Value& mp2) {
  switch (code) {
    case ev::Resize: return;  // the form resizes the browse through setsize and setpos
    case ev::SetInputFocus:
      // The form learns of the focus first, so that focusGained, which may run a caller's block,
      // finds it already informed.
      vexa2::tellFocus(*this, parentje.lock());
      vexa2::paintFrame(*this, 1);
      focusGained();
      break;
    case ev::KillInputFocus: vexa2::paintFrame(*this, 3); break;
    case ev::LbDown:
      if (keres) clearSearch();
      break;
    case ev::BrowseHeaderRbDown: headerPressed(mp1, mp2); break;
    default: break;
  }
  VygBrowse::handleEvent(code, mp1, mp2);
}

int FramedBrowse::clickedColumn(const Value& info) const {
  Value first = info.isArray() && !info.items().empty() ? info.items()[0] : info;
  if (first.isNumber()) return int(first.num());
  // The column object is recognised by identity, not by its heading, and its 1-based number is
  // returned.
  if (first.isObject())
    for (int i = 1; i <= colCount(); ++i)
      if (GetColumn(i).get() == first.object().get()) return i;
  return 0;
}

// Makes the operations callable by name. Size and position come as an array of two numbers, such
// as {600, 400}; anything shorter or of another type answers false without touching the windows,
// and a missing paint argument counts as true.
const platform::ClassInfo& FramedBrowse::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("FramedBrowse", {&VygBrowse::staticClassInfo(), &kvEdit::staticClassInfo(),
                                          &kvParent::staticClassInfo()})
          .method("setsize", [](Object& o, const Args& a) {
            auto& b = dynamic_cast<FramedBrowse&>(o);
            if (!a[0].isArray() || a[0].items().size() < 2) return Value(false);
            return Value(b.setsize({a[0].items()[0].numOr(), a[0].items()[1].numOr()}, a[1].logicalOr(true)));
          })
          .method("setpos", [](Object& o, const Args& a) {
            auto& b = dynamic_cast<FramedBrowse&>(o);
            if (!a[0].isArray() || a[0].items().size() < 2) return Value(false);
            return Value(b.setpos({a[0].items()[0].numOr(), a[0].items()[1].numOr()}, a[1].logicalOr(true)));
          })
          .method("Show", [](Object& o, const Args&) {
            dynamic_cast<FramedBrowse&>(o).show();
            return Value();
          })
          .method("Hide", [](Object& o, const Args&) {
            dynamic_cast<FramedBrowse&>(o).hide();
            return Value();
          })
          .done();
  return info;
}

}  // namespace kerno
