/*
 * Draws a framed field with a picture and a caption, and can flash through a list of alternate
 * pictures. The setters store their value first and repaint where the face depends on it;
 * paintFace then rebuilds the face from the stored picture, caption and text colour, so nothing is
 * lost when the size changes. Before Create has made the window, painting returns early and the
 * values simply wait. Flashing belongs to a helper object that the item owns and that refers back
 * to it weakly; its timer calls SwitchBitmap without a number to step on, and stopping it passes 0
 * to bring back the standard picture.
 */
#include "classlib/status/kvitem.h"

#include <cmath>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"
#include "platform/gui/threads.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// Used both as the default presentation parameter and when the caption is drawn, so the two agree.
constexpr const char* kItemFont = "7.Helvetica";

// A picture as the button part takes it: a resource number or a picture file.
bool loadPicture(gui::VygBitmap& bmp, const Value& picture) {
  if (picture.isNumber()) return bmp.load("", static_cast<int>(picture.num()));
  if (picture.isText() && !picture.text().empty()) return bmp.loadFile(picture.text());
  return false;
}
}  // namespace

// --- kvFlashThread ---

kvFlashThread::kvFlashThread(const std::shared_ptr<kvItem>& item, const Value& pause) : oItem(item) {
  // A pause above 100 is kept without its fraction, anything else becomes 100: 250.7 gives 250,
  // while 50 or no number gives 100.
  wSleep = pause.isNumber() && pause.num() > 100 ? static_cast<int>(pause.num()) : 100;
  lTerminate = true;
}

// The timer's callback holds a bare pointer to this object, so the timer has to stop before the
// object goes.
kvFlashThread::~kvFlashThread() {
  if (timer_) timer_->stop();
}

kvFlashThread& kvFlashThread::Execute() {
  lTerminate = false;
  timer_ = std::make_unique<platform::Timer>();
  // The item owns this object, so a strong reference in the callback would keep the item alive
  // through its own timer.
  std::weak_ptr<kvItem> weak = oItem;
  timer_->start(wSleep, [this, weak] {
    auto item = weak.lock();
    if (lTerminate || !item) return;
    item->SwitchBitmap();
  });
  return *this;
}

// The timer is stopped before the standard bitmap is shown, so no later tick paints over it. While
// the item is being destroyed the weak reference no longer locks and nothing is painted.
kvFlashThread& kvFlashThread::Stop() {
  lTerminate = true;
  if (timer_) timer_->stop();
  if (auto item = oItem.lock()) item->SwitchBitmap(Value(0));
  return *this;
}

// --- kvItem ---

kvItem::kvItem(gui::WindowPtr parent, const Value& width)
    : kvStatic(parent, nullptr, {}, {}, Value::array({Value::array({gui::pp::Font, kItemFont})}), true) {
  kvTooltip::Init();
  nWidth = width.numOr(0);
  dwStyle = 3;
  options = 16;
  tabStop = false;
  // Held weakly, so an item does not keep its bar alive; a parent of another class leaves the
  // reference empty.
  if (auto bar = std::dynamic_pointer_cast<kvStatusBar>(parent)) oStatusbar = bar;
}

kvItem::~kvItem() = default;

kvItem& kvItem::Create(gui::WindowPtr parent, gui::WindowPtr, std::optional<gui::Point> pos,
                       std::optional<gui::Size> size, const Value& presParam) {
  if (Status() == 1) return *this;
  // The frame is derived from dwStyle here, before the window is made; Style() itself just stores
  // the number.
  switch (dwStyle) {
    case 1: type = 1; break;
    case 2: type = 12; break;
    case 0: type = 12; break;  // a push-button item looks raised
    default: type = 13; break;
  }
  Value pp = presParam;
  // A font given by the caller wins; the default is added only to an array that names none.
  if (pp.isArray() && gui::findPresParam(pp, gui::pp::Font).isNil()) gui::setPresParam(pp, gui::pp::Font, kItemFont);
  kvStatic::Create(std::move(parent), nullptr, pos, size, pp);
  if (Status() != 1) return *this;
  if (dwStyle == 0) setPointer("", 2500, 1);
  // A new window starts with the standard bitmap, whatever was shown before. The paint call is
  // virtual, so a progress item draws its own face here.
  shown_ = hStdBitmap;
  paintFace();
  return *this;
}

void kvItem::createItem(const gui::WindowPtr& bar, gui::Point pos, gui::Size size, const Value& presParam) {
  Create(bar, nullptr, pos, size, presParam);
}

// Stopping the flash repaints the item, so it comes before the base class takes the window away.
void kvItem::destroy() {
  if (oFlashThread) oFlashThread->Stop();
  oFlashThread.reset();
  kvStatic::destroy();
}

void kvItem::widgetResized(int oldW, int oldH, int newW, int newH) {
  kvStatic::widgetResized(oldW, oldH, newW, newH);
  if (oldW != newW || oldH != newH) paintFace();
}

void kvItem::paintFace() {
  if (Status() != 1) return;
  auto ps = lockPS();
  if (!ps) return;
  const gui::Size size = currentSize();
  // Inside the frame: the background, the picture centred, the caption centred over it.
  ps->setAttrArea(Value::array({-34}));
  // For a field of 100 x 20 this fills (2,2) to (97,17), leaving two pixels on each side for the
  // frame.
  ps->box({2, 2}, {size.w - 3, size.h - 3}, gui::gra::Fill);
  gui::VygBitmap bmp;
  if (loadPicture(bmp, shown_)) {
    // A 16 x 16 picture in a 100 x 20 field starts at (42,2) and ends at (57,17); the end corner
    // is inclusive, hence the minus one.
    const double x = std::floor((size.w - bmp.xSize()) / 2), y = std::floor((size.h - bmp.ySize()) / 2);
    bmp.draw(ps, {x, y, x + bmp.xSize() - 1, y + bmp.ySize() - 1});
  }
  if (!cCaption.empty()) {
    ps->setFont(kItemFont);
    const auto box = ps->queryTextBox(cCaption);
    const double w = box[2].x - box[0].x, h = box[0].y - box[1].y;
    ps->setAttrString(Value::array({nTextColor}));
    // Subtracting box[1].y puts the lower edge of the text box, not the text origin, at the
    // centred height. With a field 20 high and a box from -3 to 9, h is 12, the lower edge belongs
    // at 4 and the text starts at 7.
    ps->stringAt({std::floor((size.w - w) / 2), std::floor((size.h - h) / 2) - box[1].y}, cCaption);
  }
  unlockPS(ps);
}

void kvItem::showBitmap(const Value& bitmap) {
  shown_ = bitmap;
  paintFace();
}

// Steps through the alternates or picks one by number. With three bitmaps and index 3, a call
// without a number goes to 1; the number 7 is out of range and leaves the index alone. An empty
// list ends the call before the number is looked at.
kvItem& kvItem::SwitchBitmap(const Value& n) {
  const auto& list = aBmp.items();
  const int count = static_cast<int>(list.size());
  if (count == 0) return *this;
  if (n.isNumber()) {
    const int i = static_cast<int>(n.num());
    if (i == 0) {
      showBitmap(hStdBitmap);
      return *this;
    }
    if (i >= 1 && i <= count) nActBmp = i;
  } else {
    // Before any index was set there is no next bitmap.
    if (nActBmp == 0) return *this;
    // The comparison also catches an index left from a longer list: 5 with three bitmaps becomes
    // 1.
    nActBmp = nActBmp >= count ? 1 : nActBmp + 1;
  }
  if (nActBmp < 1 || nActBmp > count) return *this;
  const Value& next = list[nActBmp - 1];
  // Applies to stepping alone; a call with a number repaints even when the bitmap is the same.
  if (!n.isNumber() && hFlashBmp.identical(next)) return *this;
  hFlashBmp = next;
  showBitmap(hFlashBmp);
  return *this;
}

kvItem& kvItem::FlashOn() {
  if (aBmp.items().empty()) return *this;
  // Sets the index the timer steps from; with index 0 its calls would do nothing.
  SwitchBitmap(Value(1));
  // One flash at a time: an earlier one is stopped first.
  if (oFlashThread) oFlashThread->Stop();
  // Needs an item already held by a shared pointer, so this cannot be called from a constructor.
  auto self = std::static_pointer_cast<kvItem>(shared_from_this());
  oFlashThread = std::make_unique<kvFlashThread>(self, Value(100));
  oFlashThread->Execute();
  return *this;
}

// Dropping the helper is what makes Flashing() false; when nothing flashes the call has no effect.
kvItem& kvItem::FlashOff() {
  if (oFlashThread) oFlashThread->Stop();
  oFlashThread.reset();
  return *this;
}

int kvItem::Style(const Value& style) {
  const int before = dwStyle;
  if (style.isNumber()) dwStyle = static_cast<int>(style.num());
  return before;
}

Value kvItem::Color(const Value& colour) {
  Value before = nColor;
  if (colour.isNumber()) {
    nColor = colour;
    // A progress item paints its squares in nColor, so there the number must not reach the
    // caption's colour.
    if (!isDerivedFrom("kvProgressItem")) SetTextColor(static_cast<long>(colour.num()));
  }
  return before;
}

std::string kvItem::SymName(const Value& name) {
  std::string before = cSymName;
  // A name that itemSymName turns into an empty text is refused and the old one stays.
  if (name.isText() && !itemSymName(name.text()).empty()) cSymName = itemSymName(name.text());
  return before;
}

void kvItem::setStatusbar(const std::shared_ptr<kvStatusBar>& bar) {
  if (bar) oStatusbar = bar;
}

// The index and the shown picture stay as they are; a running flash takes the new list at its next
// tick.
Value kvItem::AlternateBitmap(const Value& bitmaps) {
  Value before = aBmp;
  if (bitmaps.isArray()) aBmp = bitmaps;
  return before;
}

std::string kvItem::ItemCaption(const Value& text) {
  std::string before = cCaption;
  if (text.isText()) {
    cCaption = text.text();
    paintFace();
  }
  return before;
}

// The picture is loaded when painted, so one that cannot be loaded is still stored and shows plain
// background.
Value kvItem::Bitmap(const Value& bitmap) {
  Value before = hStdBitmap;
  if (bitmap.isNumber() || bitmap.isText()) {
    hStdBitmap = bitmap;
    showBitmap(hStdBitmap);
  }
  return before;
}

long kvItem::SetTextColor(long colour) {
  const long before = nTextColor;
  nTextColor = colour;
  paintFace();
  return before;
}

namespace {
kvItem& item(Object& o) { return dynamic_cast<kvItem&>(o); }
Value selfValue(kvItem& i) { return Value(i.shared_from_this()); }
}  // namespace

const platform::ClassInfo& kvItem::staticClassInfo() {
  // Built once, on the first call. For most members the argument count, not the value, separates
  // reading from setting.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvItem", {&kvStatic::staticClassInfo(), &kvTooltip::staticClassInfo()})
          .method("FlashOn", MessageFn([](Object& o, const Args&) { return selfValue(item(o).FlashOn()); }))
          .method("FlashOff", MessageFn([](Object& o, const Args&) { return selfValue(item(o).FlashOff()); }))
          .method("SwitchBitmap", MessageFn([](Object& o, const Args& a) { return selfValue(item(o).SwitchBitmap(a[0])); }))
          .method("Width", MessageFn([](Object& o, const Args&) { return Value(item(o).Width()); }))
          .member("Style", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? item(o).Style(a[0]) : item(o).Style());
                  }))
          .member("Color", MessageFn([](Object& o, const Args& a) {
                    return a.count() ? item(o).Color(a[0]) : item(o).Color();
                  }))
          .member("SymName", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? item(o).SymName(a[0]) : item(o).SymName());
                  }))
          .member("Statusbar", MessageFn([](Object& o, const Args& a) {
                    auto bar = item(o).Statusbar();
                    Value before = bar ? Value(ObjectPtr(bar)) : Value();
                    // A value that is no status bar leaves the current one in place, so the same
                    // handler serves for reading.
                    if (auto b = std::dynamic_pointer_cast<kvStatusBar>(objectOf(a[0]))) item(o).setStatusbar(b);
                    return before;
                  }))
          .member("AlternateBitmap", MessageFn([](Object& o, const Args& a) {
                    return a.count() ? item(o).AlternateBitmap(a[0]) : item(o).AlternateBitmap();
                  }))
          .member("ItemCaption", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? item(o).ItemCaption(a[0]) : item(o).ItemCaption());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVITEM() { return kvItem::staticClassInfo(); }

}  // namespace vexa2
