/*
 * Implements the text, clock and grip items of the status bar. A text item is an outer static with
 * a second one, oText, inside it for the caption. SetCaption stores the text under a mutex and has
 * applyCaption carry it to oText on the GUI thread, so a caption can be set from another thread or
 * before there is a window: Create copies the stored caption and colour into the new label. The
 * clock is a text item whose timer feeds SetCaption with the formatted time. The grip shares
 * nothing with these two and draws its lines straight into its own window.
 */
#include "classlib/status/kvtextitem.h"

#include "classlib/appsvc/guicall.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"
#include "platform/gui/threads.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

// The one form in which item names are stored and looked up: " Clock " becomes "CLOCK". SymName
// and kvStatusBar::GetItem both rely on it, so a change here affects both sides alike.
std::string itemSymName(const std::string& name) { return platform::UPPER(platform::ALLTRIM(name)); }

namespace {

// Background, font and text colour of a text item: what is missing is added.
Value textItemPresParam(Value pp) {
  if (!pp.isArray()) {
    return Value::array({Value::array({gui::pp::Bg, -34}), Value::array({gui::pp::Fg, -17}),
                         Value::array({gui::pp::Font, "8.Helv"})});
  }
  // Given entries win; defaults are only appended. Parameters with just a text colour gain a
  // background and a font.
  if (gui::findPresParam(pp, gui::pp::Bg).isNil()) pp.items().push_back(Value::array({gui::pp::Bg, -34}));
  if (gui::findPresParam(pp, gui::pp::Font).isNil()) pp.items().push_back(Value::array({gui::pp::Font, "8.Helv"}));
  if (gui::findPresParam(pp, gui::pp::Fg).isNil()) pp.items().push_back(Value::array({gui::pp::Fg, -17}));
  return pp;
}

// The static type of a framed item's style; 0 leaves the type as it is.
int frameType(int style) { return style == 3 ? 13 : style == 2 ? 12 : 0; }

}  // namespace

// --- kvTextItem ---

kvTextItem::kvTextItem(gui::WindowPtr parent, const Value& width, const Value& presParam)
    : kvStatic(parent, nullptr, {}, {}, textItemPresParam(presParam), true) {
  kvTooltip::Init();
  // A text colour given is the item's colour.
  if (Value fg = gui::findPresParam(presParam, gui::pp::Fg); fg.isNumber()) nColor = static_cast<long>(fg.num());
  // The declared width that the bar's layout asks for; 0 when none is given.
  nWidth = width.isNumber() ? width.num() : 0;
  // An item made with the bar as parent is linked at once; others get the link through
  // setStatusbar when they are added.
  if (auto bar = std::dynamic_pointer_cast<kvStatusBar>(parent)) oStatusbar = bar;
}

kvTextItem::~kvTextItem() = default;

kvTextItem& kvTextItem::Create(gui::WindowPtr parent, gui::WindowPtr, std::optional<gui::Point> pos,
                               std::optional<gui::Size> size) {
  if (Status() == 1) return *this;
  // The only place where the style takes effect, so changing it on a created item does not change
  // the frame.
  if (int t = frameType(dwStyle)) type = t;
  kvStatic::Create(std::move(parent), nullptr, pos, size);
  if (Status() != 1) return *this;
  // Taken from the created window because the size argument may be missing. The label is inset by
  // 2 at the sides and 1 above and below: an item of 100 by 18 holds a label of 96 by 16.
  const gui::Size own = currentSize();
  oText = std::make_shared<gui::VygStatic>(shared_from_this(), nullptr, gui::Point{2, 1},
                                           gui::Size{own.w - 4, own.h - 2}, presParam());
  oText->options = options == 0 ? 4 : options;
  {
    // Another thread may be in SetCaption now. A caption stored before this block is copied here;
    // a later one is brought to the label by its own applyCaption.
    std::lock_guard lock(m_);
    oText->setCaption(cCaption);
    oText->setColorFG(nColor);
  }
  oText->create();
  // From here on DisplayTime writes the time without being forced.
  lBuild = true;
  return *this;
}

void kvTextItem::createItem(const gui::WindowPtr& bar, gui::Point pos, gui::Size size, const Value&) {
  // The bar's presentation parameters are not taken: the item keeps its own.
  Create(bar, nullptr, pos, size);
}

void kvTextItem::widgetResized(int oldW, int oldH, int newW, int newH) {
  kvStatic::widgetResized(oldW, oldH, newW, newH);
  // Keeps the insets chosen in Create: a new width of 120 gives a label of 116. The test on oText
  // covers a resize that comes before the label exists.
  if (oldW != newW && oText && oText->Status() == 1) oText->setSize({double(newW - 4), double(newH - 2)});
}

// Shows the caption stored at the time it runs, not the one that caused the call, so after several
// quick SetCaption calls the newest text stands. Without a created label it does nothing, and
// Create picks the text up instead.
void kvTextItem::applyCaption(bool keepColor) {
  if (!oText || oText->Status() != 1) return;
  std::string text;
  long colour;
  {
    // Text and colour are copied out so that no window call runs while m_ is held.
    std::lock_guard lock(m_);
    text = cCaption;
    colour = nColor;
  }
  // With keepColor the label stays in the colour it was last given, whatever nColor holds.
  if (!keepColor) oText->setColorFG(colour);
  oText->setCaption(text);
}

std::string kvTextItem::SetCaption(const Value& text, const Value& keepColor) {
  std::string before;
  {
    std::lock_guard lock(m_);
    before = cCaption;
    // A value that is no text changes nothing, which makes the call a plain query.
    if (!text.isText()) return before;
    cCaption = text.text();
  }
  const bool keep = keepColor.logicalOr(false);
  // Called after the lock is released, since applyCaption takes m_ itself.
  onGuiThread<kvTextItem>(*this, [keep](kvTextItem& item) { item.applyCaption(keep); });
  return before;
}

std::string kvTextItem::ItemCaption() const {
  std::lock_guard lock(m_);
  return cCaption;
}

std::string kvTextItem::ItemCaption(const Value& text) { return SetCaption(text); }

int kvTextItem::Style() const { return dwStyle; }

int kvTextItem::Style(const Value& style) {
  const int before = dwStyle;
  // Zero, negative and non-numeric styles are ignored.
  if (style.isNumber() && style.num() > 0) dwStyle = static_cast<int>(style.num());
  return before;
}

long kvTextItem::Color() const {
  std::lock_guard lock(m_);
  return nColor;
}

long kvTextItem::Color(const Value& colour) { return colour.isNumber() ? SetTextColor(colour) : Color(); }

std::string kvTextItem::SymName() const { return cSymName; }

std::string kvTextItem::SymName(const Value& name) {
  std::string before = cSymName;
  // An empty name is ignored, so a name once set cannot be cleared this way.
  if (name.isText() && !name.text().empty()) cSymName = itemSymName(name.text());
  return before;
}

// Null once the bar is gone; the item holds only a weak reference, so bar and item do not keep
// each other alive.
std::shared_ptr<kvStatusBar> kvTextItem::Statusbar() const { return oStatusbar.lock(); }

void kvTextItem::setStatusbar(const std::shared_ptr<kvStatusBar>& bar) {
  if (bar) oStatusbar = bar;
}

// Stores the colour without repainting. It shows with the next caption set without keepColor;
// kvStatusBar::SetMessageEx depends on this to put the old colour back while its message stays
// coloured.
long kvTextItem::SetTextColor(const Value& colour) {
  std::lock_guard lock(m_);
  const long before = nColor;
  if (colour.isNumber()) nColor = static_cast<long>(colour.num());
  return before;
}

namespace {
kvTextItem& textItem(Object& o) { return dynamic_cast<kvTextItem&>(o); }
// Turns a missing bar into NIL instead of an object value around a null pointer.
Value statusbarValue(const std::shared_ptr<kvStatusBar>& bar) { return bar ? Value(ObjectPtr(bar)) : Value(); }
}  // namespace

const platform::ClassInfo& kvTextItem::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvTextItem", {&kvStatic::staticClassInfo(), &kvTooltip::staticClassInfo()})
          .method("SetCaption", MessageFn([](Object& o, const Args& a) { return Value(textItem(o).SetCaption(a[0], a[1])); }))
          .method("SetTextColor", MessageFn([](Object& o, const Args& a) { return Value(textItem(o).SetTextColor(a[0])); }))
          .method("Width", MessageFn([](Object& o, const Args&) { return Value(textItem(o).Width()); }))
          .member("ItemCaption", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? textItem(o).ItemCaption(a[0]) : textItem(o).ItemCaption());
                  }))
          .member("Style", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? textItem(o).Style(a[0]) : textItem(o).Style());
                  }))
          .member("Color", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? textItem(o).Color(a[0]) : textItem(o).Color());
                  }))
          .member("SymName", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? textItem(o).SymName(a[0]) : textItem(o).SymName());
                  }))
          .member("Statusbar", MessageFn([](Object& o, const Args& a) {
                    auto& t = textItem(o);
                    // Read before the assignment, as the member returns the old bar. An argument
                    // that is no status bar leaves the link as it is.
                    Value before = statusbarValue(t.Statusbar());
                    if (auto bar = std::dynamic_pointer_cast<kvStatusBar>(objectOf(a[0]))) t.setStatusbar(bar);
                    return before;
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVTEXTITEM() { return kvTextItem::staticClassInfo(); }

// --- kvTimeItem ---

kvTimeItem::kvTimeItem(gui::WindowPtr parent, const Value& width, const Value& presParam)
    : kvTextItem(std::move(parent), width, presParam) {
  // Being non-zero, this replaces the 4 that kvTextItem::Create would otherwise give the label.
  options = 5;
}

kvTimeItem::~kvTimeItem() {
  if (oThread) oThread->stop();
}

kvTimeItem& kvTimeItem::Create(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                               std::optional<gui::Size> size) {
  // Without this test a second call would replace the running timer.
  if (Status() == 1) return *this;
  kvTextItem::Create(std::move(parent), std::move(owner), pos, size);
  if (Status() != 1) return *this;
  // Shows the time at once instead of after the first tick, which comes 100 hundredths, one
  // second, later.
  DisplayTime(true);
  oThread = std::make_unique<platform::Timer>();
  // A strong pointer in the callback would form a cycle, since the item owns the timer that owns
  // the callback. The static_cast is valid because the pointer was taken from this very object.
  std::weak_ptr<gui::Window> weak = weak_from_this();
  oThread->start(100, [weak] {
    if (auto w = weak.lock()) static_cast<kvTimeItem&>(*w).DisplayTime();
  });
  return *this;
}

void kvTimeItem::createItem(const gui::WindowPtr& bar, gui::Point pos, gui::Size size, const Value&) {
  Create(bar, nullptr, pos, size);
}

void kvTimeItem::destroy() {
  // The timer stops first, so no tick writes to a label that is being destroyed.
  if (oThread) oThread->stop();
  kvTextItem::destroy();
}

// Expects the time as "hh:mm:ss" and cuts it at positions 0, 3 and 6; a text shorter than 6
// characters would make substr throw. With the format "hh.mm" the time "14:05:09" becomes "14.05".
// Without a format the time is returned as it is.
std::string kvTimeItem::formatTime(const std::string& t) const {
  if (cTFormat.empty()) return t;
  std::string s = platform::STRTRAN(cTFormat, "hh", t.substr(0, 2));
  s = platform::STRTRAN(s, "mm", t.substr(3, 2));
  return platform::STRTRAN(s, "ss", t.substr(6, 2));
}

kvTimeItem& kvTimeItem::DisplayTime(bool force) {
  if (force || lBuild) SetCaption(Value(formatTime(platform::TIME())));
  return *this;
}

std::string kvTimeItem::TimeFormat() const { return cTFormat; }

std::string kvTimeItem::TimeFormat(const Value& format) {
  std::string before = cTFormat;
  // Lowered because formatTime looks for small letters only: "HH:MM" is kept as "hh:mm". Other
  // letters in the format are lowered too.
  if (format.isText() && !format.text().empty()) cTFormat = platform::LOWER(format.text());
  return before;
}

const platform::ClassInfo& kvTimeItem::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvTimeItem", {&kvTextItem::staticClassInfo()})
          .method("DisplayTime", MessageFn([](Object& o, const Args& a) {
                    auto& t = dynamic_cast<kvTimeItem&>(o);
                    return Value(t.DisplayTime(a[0].logicalOr(false)).shared_from_this());
                  }))
          .member("TimeFormat", MessageFn([](Object& o, const Args& a) {
                    auto& t = dynamic_cast<kvTimeItem&>(o);
                    return Value(a.count() ? t.TimeFormat(a[0]) : t.TimeFormat());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVTIMEITEM() { return kvTimeItem::staticClassInfo(); }

// --- kvGrapItem ---

kvGrapItem::kvGrapItem(gui::WindowPtr parent) : kvStatic(std::move(parent), nullptr, {}, {}, {}, true) {
  kvTooltip::Init();
}

kvGrapItem::~kvGrapItem() = default;

kvGrapItem& kvGrapItem::Create(gui::WindowPtr parent) {
  if (Status() == 1) return *this;
  gui::WindowPtr bar = parent ? parent : this->parent();
  if (!bar) return *this;
  clipSiblings = false;
  nXSize = 17;
  nXDiff = 27;
  kvStatic::Create(bar, nullptr, gui::Point{bar->currentSize().w - nXDiff + 8, 1}, gui::Size{17, 17},
                   Value::array({Value::array({gui::pp::Bg, -34})}));
  // The start of the first line, {3, 14} for a size of 17. Paint reads it, so it must be set
  // before the call below.
  aXYPos = {3, double(nXSize - 3)};
  Paint();
  return *this;
}

kvGrapItem& kvGrapItem::setGrapPos() {
  if (auto bar = parent()) setPos({bar->currentSize().w - nXDiff, 1});
  return *this;
}

// Draws nine parallel diagonals in three groups of three. x and y always add up to 17, which keeps
// each line at 45 degrees: the first runs from {3, 0} to {17, 14}, the second group starts at x 7
// and the third at x 11.
kvGrapItem& kvGrapItem::Paint() {
  auto ps = lockPS();
  if (!ps) return *this;
  const double n = nXSize;
  // The area is filled with the bar's background colour first, so repeated painting starts from an
  // empty square.
  ps->setAttrArea(Value::array({-34, -34}));
  ps->box({0, 0}, {n, n}, gui::gra::Fill);
  double x = aXYPos.x, y = aXYPos.y;
  for (int group = 0; group < 3; ++group) {
    for (long colour : {-55L, -52L, -52L}) {
      ps->setAttrLine(Value::array({colour}));
      ps->line(gui::Point{x, 0}, gui::Point{n, y});
      x += 1;
      y -= 1;
    }
    // The next group starts one pixel further on than the lines within a group.
    x += 1;
    y -= 1;
  }
  unlockPS(ps);
  return *this;
}

const platform::ClassInfo& kvGrapItem::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvGrapItem", {&kvStatic::staticClassInfo(), &kvTooltip::staticClassInfo()})
          .method("setGrapPos", MessageFn([](Object& o, const Args&) {
                    return Value(dynamic_cast<kvGrapItem&>(o).setGrapPos().shared_from_this());
                  }))
          .method("Paint", MessageFn([](Object& o, const Args&) {
                    return Value(dynamic_cast<kvGrapItem&>(o).Paint().shared_from_this());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVGRAPITEM() { return kvGrapItem::staticClassInfo(); }

}  // namespace vexa2
