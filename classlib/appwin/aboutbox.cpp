/*
 * Builds a small dialog from a program name, three body texts and an optional bitmap, and can run
 * it modally in its own event loop. The setters must run before Create, which measures the texts,
 * sizes the box and places the controls from them; Show does nothing until Create has succeeded.
 * The button, its keys and the close event merely set a shared exit flag, and the loop in Show
 * ends on it and destroys the box.
 */
#include "classlib/appwin/aboutbox.h"

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// The fonts of the box: the program name stands out above the body texts.
constexpr const char* kTitleFont = "12.Arial Bold";
constexpr const char* kBodyFont = "8.Arial";
constexpr double kTextWidth = 216;

// Line breaks of the texts (CR, CR LF, LF) as the statics show them.
std::string lines(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // "a\r\nb\rc" becomes "a\nb\nc": the LF of a pair is skipped so that it does not count as a
    // second break.
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The widest line of a text in the space's font, with the margin of 2.
double measure(const gui::PresSpacePtr& ps, const std::string& text) {
  double widest = 0;
  std::size_t start = 0;
  const std::string t = lines(text);
  while (start <= t.size()) {
    // Without a further break find returns npos, the largest value, so min picks the end of the
    // text; start then passes the size and the loop ends.
    const std::size_t end = std::min(t.find('\n', start), t.size());
    const auto box = ps->queryTextBox(t.substr(start, end - start));
    widest = std::max(widest, box[2].x - box[0].x);
    start = end + 1;
  }
  return widest + 2;
}

// Serves the accessors as setter and getter in one: a value of the wrong type, such as NIL, leaves
// the slot alone, and the current content is returned either way.
template <class T>
T assignIf(T& slot, bool ok, const T& value) {
  if (ok) slot = value;
  return slot;
}
}  // namespace

const platform::ClassInfo& kvAbout::staticClassInfo() {
  // The reference cast throws std::bad_cast when a message reaches an object of another class.
  auto self = [](Object& o) -> kvAbout& { return dynamic_cast<kvAbout&>(o); };
  auto me = [self](Object& o) { return Value(ObjectPtr(self(o).shared_from_this())); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvAbout", {&gui::VygDialog::staticClassInfo()})
          .method("Show", MessageFn([self, me](Object& o, const Args&) {
                    self(o).Show();
                    return me(o);
                  }))
          .method("Destroy", MessageFn([self, me](Object& o, const Args&) {
                    self(o).destroy();
                    return me(o);
                  }))
          .method("WantToClose", MessageFn([self](Object& o, const Args& a) { return Value(self(o).WantToClose(a[0])); }))
          .method("Program", MessageFn([self](Object& o, const Args& a) { return Value(self(o).Program(a[0])); }))
          .method("AsModal", MessageFn([self](Object& o, const Args& a) { return Value(self(o).AsModal(a[0])); }))
          .done();
  return info;
}

const platform::ClassInfo& KVABOUT() { return kvAbout::staticClassInfo(); }

kvAbout::kvAbout()
    : gui::VygDialog(gui::AppDesktop(), asWindow(GETAPP()), gui::Point{0, 0}, gui::Size{250, 280}, Value(), false) {
  taskList = false;
  minButton = maxButton = false;
  border = 4;
}

std::string kvAbout::Program(const Value& v) { return assignIf(cProgram, v.isText(), v.textOr()); }
std::string kvAbout::Version(const Value& v) { return assignIf(cVersion, v.isText(), v.textOr()); }
std::string kvAbout::Copyright(const Value& v) { return assignIf(cCopyright, v.isText(), v.textOr()); }
std::string kvAbout::Misc(const Value& v) { return assignIf(cMisc, v.isText(), v.textOr()); }
std::string kvAbout::ResourceDll(const Value& v) { return assignIf(cDll, v.isText(), v.textOr()); }
double kvAbout::Bitmap(const Value& v) { return assignIf(nBitmap, v.isNumber(), v.numOr(0)); }
// Only a logical value changes the mode; anything else just asks for it.
bool kvAbout::AsModal(const Value& v) { return assignIf(lModal, v.isLogical(), v.logicalOr(false)); }
bool kvAbout::WantToClose(const Value& v) { return assignIf(lExit, v.isLogical(), v.logicalOr(false)); }
bool kvAbout::AutoScale(const Value& v) { return assignIf(lAutoScale, v.isLogical(), v.logicalOr(false)); }

kvAbout& kvAbout::Create() {
  // A box that already exists is left as it is, so a repeated call does not add a second set of
  // controls.
  if (Status() == 1) return *this;
  gui::VygDialog::create();
  // When the base class could not make the window there is no area to fill, and the controls stay
  // unset.
  if (Status() != 1) return *this;
  const gui::WindowPtr area = drawingArea();
  double width = kTextWidth;
  if (auto ps = area->lockPS()) {
    // Each text is measured in the font it is later shown in; changing a font at only one of the
    // two places makes the width wrong.
    ps->setFont(kTitleFont);
    width = std::max(width, measure(ps, cProgram));
    ps->setFont(kBodyFont);
    for (const auto* t : {&cVersion, &cCopyright, &cMisc}) width = std::max(width, measure(ps, *t));
    area->unlockPS(ps);
  }
  // The box grows by what the text column grows: a widest text of 260 adds 44 to the width, which
  // keeps the margins.
  if (width > kTextWidth) setSize({currentSize().w + width - kTextWidth, currentSize().h});

  // Only prepares a static; the windows are made further down, once the box has its size and
  // place.
  auto text = [&](double y, double h, const std::string& caption, int options, int type = 1) {
    auto s = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{16, y}, gui::Size{width, h});
    s->type = type;
    s->options = options;
    s->setCaption(lines(caption));
    return s;
  };
  oProg = text(204, 24, cProgram, 5);
  oProg->setFontCompoundName(kTitleFont);
  oVersion = text(185, 12, cVersion, 5);
  oCRight = text(122, 54, cCopyright, 17);
  oLine = text(120, 2, "", 0, 16);
  oMisc = text(60, 48, cMisc, 17);
  for (const auto& s : {oVersion, oCRight, oMisc}) s->setFontCompoundName(kBodyFont);
  pbCancel = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{86, 12}, gui::Size{67, 24});
  pbCancel->setCaption("Ok");
  pbCancel->tabStop = true;
  // The button holds these handlers and the box holds the button, so a shared pointer here would
  // be a cycle that keeps the box alive for good.
  std::weak_ptr<gui::Window> weak = shared_from_this();
  // Setting the flag leaves the destruction to Show, so the button is not destroyed from within
  // its own handler.
  auto close = [weak] {
    if (auto box = std::dynamic_pointer_cast<kvAbout>(weak.lock())) box->lExit = true;
  };
  pbCancel->on.activate = [close](const Args&) {
    close();
    return Value();
  };
  pbCancel->on.keyboard = [close](const Args& a) {
    const int key = int(a[0].numOr(0));
    if (key == gui::key::Enter || key == gui::key::Esc) close();
    return Value();
  };

  // Needs the final text width, so it comes after setSize.
  Center();
  for (const auto& s : {oProg, oVersion, oCRight, oLine, oMisc}) s->create();
  pbCancel->create();
  // Comes after the controls are made, because it shifts them and reads the place of the program
  // name.
  if (nBitmap > 0) CalcBmpPos();
  // The bitmap part moves and widens the box, so its place is checked against the screen again.
  setPos(gui::keepOnScreen(currentPos(), currentSize()));
  return *this;
}

kvAbout& kvAbout::Center() {
  const gui::Size size = currentSize();
  gui::Point pos;
  // Centres over the application's drawing area when there is one other than this box, else on the
  // desktop. With the application at (100, 100), its area at (4, 4) sized 800 by 600 and a box of
  // 250 by 280, the result is (379, 264).
  if (auto app = std::dynamic_pointer_cast<gui::VygDialog>(GETAPP()); app && app.get() != this && app->drawingArea()) {
    const gui::Point a = app->currentPos(), d = app->drawingArea()->currentPos();
    const gui::Size ds = app->drawingArea()->currentSize();
    pos = {a.x + d.x + std::trunc((ds.w - size.w) / 2), a.y + d.y + std::trunc((ds.h - size.h) / 2)};
  } else {
    const gui::Size desk = gui::AppDesktop()->currentSize();
    pos = {std::trunc((desk.w - size.w) / 2), std::trunc((desk.h - size.h) / 2)};
  }
  setPos(gui::keepOnScreen(pos, size));
  return *this;
}

// Shifts the direct children of the drawing area; the canvas lies inside the frame and is not
// addressed itself.
void kvAbout::ChangePos(gui::Point delta) {
  for (const auto& c : drawingArea()->childList()) {
    const gui::Point p = c->currentPos();
    c->setPos({p.x + delta.x, p.y + delta.y});
  }
}

kvAbout& kvAbout::CalcBmpPos() {
  const gui::WindowPtr area = drawingArea();
  oFrame = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{0, 0}, gui::Size{204, 210});
  oFrame->type = 12;
  oFrame->create();
  oCanvas = std::make_shared<gui::VygStatic>(oFrame, nullptr, gui::Point{2, 2}, gui::Size{200, 206});
  oCanvas->type = 14;
  oCanvas->create();
  const gui::Size c = oCanvas->currentSize();
  // A canvas 200 wide makes k 212: the box moves left by 106 and grows by 216, so it stays roughly
  // centred while the texts make room on the left.
  const double k = c.w + 12;
  const gui::Point pos = currentPos();
  setPos({pos.x - k / 2, pos.y}, false);
  setSize({currentSize().w + k + 4, currentSize().h});
  ChangePos({k, 0});
  // Set after ChangePos so that the shift does not count for the frame. Its top edge lines up with
  // the top of the program name, as y grows upward.
  oFrame->setPosAndSize({12, oProg->currentPos().y + oProg->currentSize().h - (c.h + 4)}, {c.w + 4, c.h + 4});
  oBitmap = std::make_shared<gui::VygBitmap>();
  oBitmap->load(cDll, int(nBitmap));
  std::weak_ptr<gui::Window> weak = shared_from_this();
  // Painting is left to the canvas's paint event, so the picture comes back whenever the canvas is
  // redrawn; the weak pointer again avoids a cycle.
  oCanvas->on.paint = [weak](const Args&) {
    if (auto box = std::dynamic_pointer_cast<kvAbout>(weak.lock())) box->ShowBitmap();
    return Value();
  };
  return *this;
}

// Gives the target as two corners, not as corner and size: t[2] and t[3] first hold the extent and
// become the far corner through the centring shift.
std::array<double, 4> kvAbout::bitmapTarget(gui::Size bmp, gui::Size c, bool autoScale) {
  std::array<double, 4> t{1, 1, c.w - 2, c.h - 2};
  // An empty bitmap has no ratio; leaving here also avoids a division by zero.
  if (bmp.w <= 0 || bmp.h <= 0) return {0, 0, 0, 0};
  if (autoScale) {
    const double r = bmp.w / bmp.h;
    // A 400 by 200 bitmap on a 200 by 206 canvas has ratio 2: the width stays 198, the height
    // becomes 99, and centring gives {1, 53.5, 198, 151.5}.
    if (r > 1)
      t[3] = t[2] / r;
    else
      t[2] = t[3] * r;
  } else {
    t[2] = bmp.w;
    t[3] = bmp.h;
  }
  // Centring applies to each direction by itself; an unscaled bitmap larger than the canvas in one
  // direction starts at 1 there.
  if (t[2] < c.w - 2) {
    const double dx = (c.w - 2 - t[2]) / 2;
    t[0] += dx;
    t[2] += dx;
  }
  if (t[3] < c.h - 2) {
    const double dy = (c.h - 2 - t[3]) / 2;
    t[1] += dy;
    t[3] += dy;
  }
  return t;
}

kvAbout& kvAbout::ShowBitmap() {
  // A paint event can arrive before the bitmap is loaded, after a failed load or once destroy has
  // dropped it; nothing is drawn then.
  if (!oCanvas || oCanvas->Status() != 1 || !oBitmap || oBitmap->isEmpty()) return *this;
  auto ps = oCanvas->lockPS();
  if (!ps) return *this;
  const gui::Size c = oCanvas->currentSize();
  ps->setAttrArea(Value::array({-34}));
  ps->box({0, 0}, {c.w - 1, c.h - 1}, gui::gra::Outline);
  const gui::Size b{double(oBitmap->xSize()), double(oBitmap->ySize())};
  ps->bitmap(*oBitmap, bitmapTarget(b, c, lAutoScale), std::array<double, 4>{0, 0, b.w, b.h});
  oCanvas->unlockPS(ps);
  return *this;
}

void kvAbout::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Set before the base class handles the event, so that the loop in Show ends however the base
  // class reacts.
  if (code == gui::ev::Close) lExit = true;
  gui::VygDialog::handleEvent(code, mp1, mp2);
}

kvAbout& kvAbout::Show() {
  if (Status() != 1) return *this;
  // A modeless box returns at once and lives on through the caller's event loop.
  if (!lModal) {
    show();
    setInputFocus();
    if (pbCancel) pbCancel->setInputFocus();
    return *this;
  }
  setModalState(2);
  show();
  // The previous focus holder is kept for the end, when the box is gone.
  const gui::WindowPtr focusBefore = gui::SetAppFocus(pbCancel);
  // Cleared right before the loop, as a flag left set by WantToClose would end it at once.
  lExit = false;
  // Only this box takes input meanwhile; every window's events are still dispatched.
  while (!lExit && Status() == 1) {
    Value mp1, mp2;
    ObjectPtr target;
    const int code = gui::AppEvent(mp1, mp2, target);
    gui::dispatchEvent(code, mp1, mp2, target);
  }
  // The modal state is lifted while the window still exists, so the other windows take input again
  // before the box goes.
  setModalState(1);
  destroy();
  // Events still queued are dispatched before the caller goes on, so it does not resume with the
  // box's leftovers pending.
  while (gui::NextAppEvent() > 0) {
    Value mp1, mp2;
    ObjectPtr target;
    const int code = gui::AppEvent(mp1, mp2, target);
    gui::dispatchEvent(code, mp1, mp2, target);
  }
  // An event handled meanwhile may have destroyed the former holder, hence the status check.
  if (focusBefore && focusBefore->Status() == 1) gui::SetAppFocus(focusBefore);
  return *this;
}

void kvAbout::destroy() {
  oBitmap.reset();
  gui::VygDialog::destroy();
}

// Fills the fields from the arguments by position and then creates the box. In modal mode it
// returns only after the box was closed, so the returned object is then already destroyed.
std::shared_ptr<kvAbout> KVABOUTBOX(const Args& a) {
  auto box = std::make_shared<kvAbout>();
  box->setTitle(a[0].isText() ? a[0].text() : "");
  box->Program(a[1]);
  box->Version(a[2]);
  box->Copyright(a[3]);
  box->Misc(a[4]);
  box->Bitmap(a[5]);
  box->ResourceDll(a[6]);
  box->AsModal(a[7]);
  box->Create();
  if (box->AsModal()) box->Show();
  return box;
}

bool KVABOUTBOX(const std::string& title, const std::string& program, const std::string& version,
                const std::string& copyright, const std::string& further, long bitmap,
                const std::string& resourceLibrary, std::optional<bool> modal) {
  // Windows are made only on the GUI thread; elsewhere the call shows nothing and returns false.
  if (!gui::isGuiThread()) return false;
  // An absent modal argument is passed as NIL, which AsModal ignores, so the box's preset mode
  // decides.
  auto box = KVABOUTBOX(Args{Value(title), Value(program), Value(version), Value(copyright), Value(further),
                             Value(bitmap), Value(resourceLibrary), modal ? Value(*modal) : Value()});
  if (box->AsModal()) return true;
  // Nobody could show or close a box this form made modeless.
  box->destroy();
  return false;
}

}  // namespace vexa2
