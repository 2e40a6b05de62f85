/*
 * Lays out a static with two children, a prompt and an entry field, and routes keys from the field
 * to the grid. StripEntry lets the strip claim a key through handsOver, edits with it otherwise,
 * and then passes it to Keyboard, which moves the focus to the grid and posts an event there. The
 * field holds the strip weakly and the strip holds the grid weakly, so each lock can fail and is
 * tested before use. Create must run before there is any text to read; a picture given earlier is
 * kept and applied by Create.
 */
#include "classlib/xbrowse/kvxsearchwin.h"

#include "classlib/appsvc/sysmsg.h"
#include "classlib/sle/kvsle.h"
#include "classlib/xbrowse/xbrowse.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

constexpr const char* kStripFont = "8.Arial";
constexpr int kShiftTab = 131081, kCtrlUp = 589862, kTab = 9;

Value stripLook() {
  return Value::array({Value::array({4, -34}), Value::array({15, kStripFont})});
}

// The strip's entry field: the keys that hand over to the grid go to the strip instead of
// the dialog; every other key is edited as in any field.
class StripEntry : public kvSLE {
 public:
  StripEntry(gui::WindowPtr parent, gui::Point pos, gui::Size size, std::weak_ptr<kvXSearchWin> strip)
      : kvSLE(std::move(parent), nullptr, pos, size, Value(), true), strip_(std::move(strip)) {}
  void keyboard(int key) override {
    // The locked pointer keeps the strip alive until the key is dealt with. Once the strip is
    // gone, the field edits with every key itself.
    auto strip = strip_.lock();
    if (!strip || !strip->handsOver(key)) kvSLE::keyboard(key);
    if (strip) strip->Keyboard(key);
  }

 private:
  std::weak_ptr<kvXSearchWin> strip_;
};

}  // namespace

kvXSearchWin::kvXSearchWin(const platform::ObjectPtr& browse, gui::WindowPtr parent, gui::Point pos, gui::Size size,
                           Value, bool visible)
    : VygStatic(std::move(parent), {}, pos, size, stripLook(), visible), oBrowse(browse) {
  type = 13;
}

kvXSearchWin& kvXSearchWin::Create() {
  // A second call on a created strip stops here, so the children are not made twice.
  if (Status() == 1) return *this;
  type = 13;
  VygStatic::create();
  setFontCompoundName(kStripFont);
  const std::string caption = GETSYSMSG(21).textOr();
  {
    gui::PresSpace ps(shared_from_this());
    ps.setFont(kStripFont);
    const auto box = ps.queryTextBox(caption);
    // The text box comes as corner points, so the width is the span of their x values plus 2. With
    // corners from 0 to 58, nWidth is 60: the entry starts at x 64 and is s.w - 66 wide, which
    // ends it 2 pixels short of the right edge.
    double x0 = box[0].x, x1 = box[0].x;
    for (std::size_t i = 1; i < 4; ++i) x0 = std::min(x0, box[i].x), x1 = std::max(x1, box[i].x);
    nWidth = int(x1 - x0) + 2;
  }
  const gui::Size s = VygStatic::currentSize();
  auto me = std::static_pointer_cast<gui::Window>(shared_from_this());
  oTxt = std::make_shared<gui::VygStatic>(me, nullptr, gui::Point{4, 2}, gui::Size{double(nWidth), s.h - 4},
                                          Value::array({Value::array({15, kStripFont})}), true);
  oTxt->type = 1;
  oTxt->options = 4;
  oTxt->setCaption(caption);
  oTxt->create();
  oTxtBuffer = std::make_shared<StripEntry>(me, gui::Point{4.0 + nWidth, 2}, gui::Size{s.w - 6 - nWidth, s.h - 4},
                                            std::static_pointer_cast<kvXSearchWin>(me));
  // The strip owns the entry and the entry owns this block; a strong pointer in it would close a
  // cycle and keep both alive.
  std::weak_ptr<gui::Window> weak = me;
  oTxtBuffer->on.setInputFocus = platform::BlockFn([weak](const Args&) {
    if (auto strip = weak.lock()) gui::PostAppEvent(gui::ev::SetInputFocus, Value(), Value(), strip);
    return Value();
  });
  if (!cPicture.empty()) oTxtBuffer->Picture(Value(cPicture));
  oTxtBuffer->Create();
  oTxtBuffer->SetData(Value(""));
  return *this;
}

std::string kvXSearchWin::Picture(const std::optional<std::string>& picture) {
  std::string before = cPicture;
  if (!picture) return before;
  cPicture = *picture;
  // Before creation the picture is just remembered. On a created field the text is emptied as
  // well, because it was entered under the previous picture.
  if (oTxtBuffer && oTxtBuffer->Status() == 1) {
    oTxtBuffer->Picture(Value(cPicture));
    oTxtBuffer->SetData(Value(""));
  }
  return before;
}

kvXSearchWin& kvXSearchWin::SetData(const std::string& text) {
  if (oTxtBuffer) oTxtBuffer->SetData(Value(text));
  return *this;
}

std::string kvXSearchWin::GetData() const {
  if (!oTxtBuffer || oTxtBuffer->Status() != 1) return {};
  return oTxtBuffer->GetValue().textOr();
}

bool kvXSearchWin::SetSize(gui::Size size, const Value& paint) {
  // Anything but a logical false asks for a redraw, so leaving the argument out redraws too.
  const bool redraw = !paint.isLogical() || paint.logical();
  const bool done = VygStatic::setSize(size, redraw);
  // Must stay the same formula as in Create, or the field would jump on the first resize.
  if (oTxtBuffer) oTxtBuffer->setSize({size.w - 6 - nWidth, size.h - 4}, redraw);
  return done;
}

bool kvXSearchWin::handsOver(int key) const {
  return key == xkey::Enter || key == xkey::Up || key == kCtrlUp || key == kTab || key == kShiftTab;
}

kvXSearchWin& kvXSearchWin::Keyboard(int key) {
  auto grid = std::dynamic_pointer_cast<gui::Window>(oBrowse.lock());
  if (!grid) return *this;
  if (key == xkey::Enter || key == kCtrlUp || key == xkey::Up) {
    // The focus moves first and the request is posted, so the grid searches from its own queue
    // after the field has finished with the key.
    gui::SetAppFocus(grid);
    gui::PostAppEvent(xev::SearchAgain, Value(0), Value(), grid);
  } else if (key == kTab || key == kShiftTab) {
    gui::SetAppFocus(grid);
    gui::PostAppEvent(gui::ev::Keyboard, Value(key), Value(), grid);
  }
  return *this;
}

void kvXSearchWin::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == gui::ev::SetInputFocus) {
    // The grid still looks focused while the user types in the strip.
    if (oTxtBuffer && !oTxtBuffer->hasInputFocus()) gui::SetAppFocus(oTxtBuffer);
    if (auto grid = oBrowse.lock()) gui::PostAppEvent(xev::FrameRepaint, Value(), Value(), grid);
  } else if (code == gui::ev::Keyboard && mp1.isNumber() && int(mp1.num()) == xkey::Right) {
    // Right goes no further than the strip: the base class never sees it.
    return;
  }
  VygStatic::handleEvent(code, mp1, mp2);
}

Value kvXSearchWin::InternalKeyboard(const Args& a) {
  Value before = bInternalKeyboard;
  if (a.count() > 0 && (a[0].isBlock() || platform::isEmptyValue(a[0])))
    bInternalKeyboard = a[0].isBlock() ? a[0] : Value();
  return before;
}

const platform::ClassInfo& kvXSearchWin::staticClassInfo() {
  using platform::MessageFn;
  using platform::Object;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto s = [](Object& o) -> kvXSearchWin& { return static_cast<kvXSearchWin&>(o); };
    platform::ClassDef def("kvXSearchWin", {&gui::VygStatic::staticClassInfo()});
    def.method("GetData", MessageFn([s](Object& o, const Args&) { return Value(s(o).GetData()); }))
        .method("SetData", MessageFn([s](Object& o, const Args& a) { return s(o).SetData(a[0].textOr()), Value(); }))
        .method("Picture", MessageFn([s](Object& o, const Args& a) {
                  // Called without arguments this is a query; an argument that is not text counts
                  // as an empty picture.
                  if (a.count() == 0) return Value(s(o).Picture());
                  return Value(s(o).Picture(a[0].isText() ? a[0].text() : std::string()));
                }))
        .method("InternalKeyboard", MessageFn([s](Object& o, const Args& a) { return s(o).InternalKeyboard(a); }));
    return def.done();
  }();
  return info;
}

}  // namespace vexa2::xgrid
