#include "proclib/msgbox/myabout.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "proclib/msgbox/appwindow.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"

namespace kerno {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

constexpr double kMinColumn = 216;
constexpr gui::Size kBoxSize{250, 280};
constexpr gui::Size kCanvas{200, 206};
constexpr long kPaleGrey = 15;
constexpr int kCentred = 1 | 4;
constexpr int kCentredWrapped = 1 | 16;  // centred across, from the top, word-wrapped
constexpr int kRaisedBox = 12, kRaisedLine = 16;
// Events still queued when a modal box closes are handed on, at most this many: a handler
// that keeps posting cannot hold the program here.
constexpr int kDrainLimit = 1000;

std::string normalFont() { return gui::nationalText(118); }
std::string headingFont() { return gui::nationalText(119) + gui::nationalText(108); }

double textWidth(const std::array<gui::Point, 5>& box) { return box[2].x - box[0].x; }

// The steady clock does not jump when the system time is set, so that cannot shorten or prolong
// the wait in Show.
long long wholeSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// The blocks break their lines at carriage returns.
std::string shownLines(const std::string& text) {
  // CR LF counts as one break: the CR is dropped and its LF kept, while a lone CR, also at the
  // very end, becomes LF. Thus "a\rb\r\nc" gives a, b and c on three lines.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') out += text[i];
    else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
  }
  return out;
}

std::shared_ptr<gui::VygStatic> text(const gui::WindowPtr& area, gui::Point pos, gui::Size size,
                                     const std::string& caption, int options) {
  auto s = std::make_shared<gui::VygStatic>(area, nullptr, pos, size);
  s->type = 1;
  s->options = options;
  s->setCaption(shownLines(caption));
  return s;
}

}  // namespace

MYABOUT::MYABOUT() : VygDialog(gui::AppDesktop(), gui::SetAppWindow(), {0, 0}, kBoxSize, Value(), false) {
  taskList = false;
  minButton = false;
  maxButton = false;
  border = 4;
}

// The old value is returned in either case, and a value that is not text changes nothing. So a
// call with NIL only reads, and an omitted argument leaves the default standing.
Value MYABOUT::assign(std::string& slot, const Value& v) {
  Value before(slot);
  if (v.isText()) slot = v.text();
  return before;
}

Value MYABOUT::assign(bool& slot, const Value& v) {
  Value before(slot);
  if (v.isLogical()) slot = v.logical();
  return before;
}

Value MYABOUT::Bitmap(const Value& v) {
  Value before(nBitmap);
  if (v.isNumber()) nBitmap = v.num();
  return before;
}

MYABOUT& MYABOUT::Create() {
  // Status 1 means the window exists: a second call must not build the controls twice, and after a
  // create that failed there is nothing to put them on.
  if (Status() == 1) return *this;
  VygDialog::create();
  if (Status() != 1) return *this;
  double column = 0;
  // Text is measured on the client area, the window the controls stand on.
  const gui::WindowPtr area = drawingArea();
  if (auto ps = area ? area->lockPS() : nullptr) {
    ps->setFont(headingFont());
    column = textWidth(ps->queryTextBox(cProgram));
    ps->setFont(normalFont());
    column = std::max(column, textWidth(ps->queryTextBox(cVersion)));
    column = std::max(column, textWidth(MSQUERYTEXTBOX(ps, cCopyright)));
    column = std::max(column, textWidth(MSQUERYTEXTBOX(ps, cMisc)));
    // Whole pixels, and the two the statics need beside the text.
    column = std::ceil(column) + 2;
    area->unlockPS(ps);
  }
  setFontCompoundName(normalFont());
  // A widest text of 300 gives a column of 302 and a box 250 + 302 - 216 = 336 wide; the height
  // stays. Without a presentation space column is still 0 and the minimum applies.
  if (column > kMinColumn) setSize({kBoxSize.w + column - kMinColumn, kBoxSize.h});
  else column = kMinColumn;
  column_ = column;

  oProg = text(area, {16, 204}, {column, 24}, cProgram, kCentred);
  oProg->setFontCompoundName(headingFont());
  oVersion = text(area, {16, 185}, {column, 12}, cVersion, kCentred);
  oCRight = text(area, {16, 122}, {column, 54}, cCopyright, kCentredWrapped);
  oLine = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{16, 120}, gui::Size{column, 2});
  oLine->type = kRaisedLine;
  oMisc = text(area, {16, 60}, {column, 48}, cMisc, kCentredWrapped);
  pbCancel = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{86, 12}, gui::Size{67, 24});
  pbCancel->setCaption("Ok");
  pbCancel->on.activate = [this](const Args&) {
    WantToClose(Value(true));
    return Value();
  };
  pbCancel->on.keyboard = [this](const Args& a) {
    const double key = a[0].numOr(0);
    if (key == 13 || key == 27) WantToClose(Value(true));
    return Value();
  };
  Center();
  for (const gui::WindowPtr& c : {gui::WindowPtr(oProg), gui::WindowPtr(oVersion), gui::WindowPtr(oCRight),
                                  gui::WindowPtr(oLine), gui::WindowPtr(oMisc), gui::WindowPtr(pbCancel)})
    c->create();
  if (nBitmap > 0) CalcBmpPos();
  return *this;
}

// Centres on the client area when the application window is a dialog that has one, otherwise on
// the whole window. A client area of 800 by 600 and a box of 250 by 280 give offsets of 275 and
// 160. Create calls this after setSize, since it works from the current size.
MYABOUT& MYABOUT::Center() {
  const gui::WindowPtr app = liveAppWindow();
  gui::Point appPos = app->currentPos(), clientPos;
  gui::Size client = app->currentSize();
  if (auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(app); dlg && dlg->drawingArea()) {
    clientPos = dlg->drawingArea()->currentPos();
    client = dlg->drawingArea()->currentSize();
  }
  const gui::Size own = currentSize();
  const double dx = std::trunc((client.w - own.w) / 2), dy = std::trunc((client.h - own.h) / 2);
  setPos({appPos.x + clientPos.x + dx, appPos.y + clientPos.y + dy});
  return *this;
}

void MYABOUT::ChangePos(gui::Point by) {
  if (auto area = drawingArea())
    for (const auto& c : area->childList()) {
      const gui::Point p = c->currentPos();
      c->setPos({p.x + by.x, p.y + by.y});
    }
}

MYABOUT& MYABOUT::CalcBmpPos() {
  const gui::WindowPtr area = drawingArea();
  oFrame = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{}, gui::Size{});
  oFrame->type = kRaisedBox;
  oFrame->create();
  oCanvas = std::make_shared<gui::VygStatic>(oFrame, nullptr, gui::Point{2, 2}, kCanvas);
  oCanvas->setCaption("");
  oCanvas->create();
  // The shift is 200 + 12 = 212. The box moves left by half of it, 106, to stay about centred
  // after growing by 216, and the controls move right by 212, the texts from x 16 to 228.
  const double offset = kCanvas.w + 12;
  const gui::Point p = currentPos();
  const gui::Size s = currentSize();
  setPos({p.x - offset / 2, p.y}, false);
  setSize({s.w + offset + 4, s.h}, true);
  ChangePos({offset, 0});
  oFrame->setSize({kCanvas.w + 4, kCanvas.h + 4});
  // Must follow ChangePos, which moves the frame too, as a child of the same area. The frame's
  // upper edge lines up with that of the program name: y is 204 + 24 - 210 = 18.
  oFrame->setPos({12, oProg->currentPos().y + oProg->currentSize().h - (kCanvas.h + 4)});
  oPS = std::make_shared<gui::PresSpace>(oCanvas);
  oPS->setAttrArea(Value::array({kPaleGrey}));
  oBitmap = std::make_shared<gui::VygBitmap>();
  oBitmap->load(cDll, int(nBitmap));  // a picture that cannot be loaded leaves it empty
  oCanvas->on.paint = [this](const Args&) {
    ShowBitmap();
    return Value();
  };
  ShowBitmap();
  return *this;
}

// Returns x1, y1, x2, y2 of the picture in the canvas. On a 200 by 206 canvas a scaled 400 by 200
// picture has ratio 2: x2 stays 198, y2 becomes 99, and the 105 left over in height is halved,
// giving 1, 53.5, 198, 151.5. The caller must rule out a height of 0, by which the ratio divides.
std::array<double, 4> aboutPictureTarget(gui::Size canvas, gui::Size picture, bool autoScale) {
  double x1 = 1, y1 = 1, x2 = canvas.w - 2, y2 = canvas.h - 2;
  if (autoScale) {
    const double ratio = picture.w / picture.h;
    if (ratio > 1) y2 = x2 / ratio;
    else x2 = y2 * ratio;
  } else {
    // Unscaled, a 100 by 50 picture lands at 50, 78, 149, 127 on that canvas; one larger than the
    // canvas is not shifted and starts at 1, 1.
    x2 = picture.w;
    y2 = picture.h;
  }
  if (x2 < canvas.w - 2) {
    const double d = (canvas.w - 2 - x2) / 2;
    x1 += d;
    x2 += d;
  }
  if (y2 < canvas.h - 2) {
    const double d = (canvas.h - 2 - y2) / 2;
    y1 += d;
    y2 += d;
  }
  return {x1, y1, x2, y2};
}

MYABOUT& MYABOUT::ShowBitmap() {
  if (!oCanvas || oCanvas->Status() != 1 || !oBitmap || !oPS) return *this;
  const gui::Size canvas = oCanvas->currentSize();
  // The fill comes first so that the grey shows wherever the picture does not reach, and alone
  // when no picture was loaded.
  oPS->box({0, 0}, {canvas.w, canvas.h}, gui::gra::Fill);
  const gui::Size picture{double(oBitmap->xSize()), double(oBitmap->ySize())};
  if (oBitmap->isEmpty() || picture.h <= 0) return *this;
  oBitmap->draw(oPS, aboutPictureTarget(canvas, picture, lAutoScale), std::array<double, 4>{0, 0, picture.w, picture.h});
  return *this;
}

MYABOUT& MYABOUT::Show(double nSec) {
  const long long start = wholeSeconds();
  if (!lModal) {
    show();
    setInputFocus();
    if (pbCancel) pbCancel->setInputFocus();
    return *this;
  }
  setModalState(2);
  show();
  const gui::WindowPtr before = pbCancel ? gui::SetAppFocus(pbCancel) : gui::SetAppFocus();
  lExit = false;
  while (!lExit) {
    // Both times are cut to whole seconds and the test is strict, so nSec 5 asks for the close
    // somewhere between 5 and about 6 seconds after the start. nSec 0 sets no limit.
    if (nSec != 0 && double(wholeSeconds() - start) > nSec) WantToClose(Value(true));
    Value mp1, mp2;
    platform::ObjectPtr target;
    if (const int code = gui::AppEvent(mp1, mp2, target, 10); code != 0) gui::dispatchEvent(code, mp1, mp2, target);
  }
  setModalState(1);
  Destroy();
  for (int n = 0; n < kDrainLimit && gui::NextAppEvent() != 0; ++n) {
    Value mp1, mp2;
    platform::ObjectPtr target;
    if (const int code = gui::AppEvent(mp1, mp2, target, 1); code != 0) gui::dispatchEvent(code, mp1, mp2, target);
  }
  // The window that had the focus may itself have been closed while the box was up.
  if (before && before->Status() == 1) gui::SetAppFocus(before);
  return *this;
}

void MYABOUT::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == gui::ev::Close) lExit = true;
  VygDialog::handleEvent(code, mp1, mp2);
}

MYABOUT& MYABOUT::Destroy() {
  hide();
  if (oBitmap) oBitmap->destroy();
  oBitmap.reset();
  oPS.reset();
  destroy();
  return *this;
}

// Takes the largest value of each coordinate over the lines: for widths of 40 and 70 the box is 70
// wide, but only as high as the tallest line, since heights are not added up. A null presentation
// space gives five zero points.
std::array<gui::Point, 5> MSQUERYTEXTBOX(const gui::PresSpacePtr& ps, const std::string& text) {
  if (!ps) return {};
  if (text.find('\r') == std::string::npos) return ps->queryTextBox(text);
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::array<gui::Point, 5> box{};
  for (const auto& l : lines) {
    const auto b = ps->queryTextBox(l);
    for (std::size_t i = 0; i < box.size(); ++i) {
      box[i].x = std::max(box[i].x, b[i].x);
      box[i].y = std::max(box[i].y, b[i].y);
    }
  }
  return box;
}

std::shared_ptr<MYABOUT> MYABOUTBOX(const Value& cTitle, const Value& cProgram, const Value& cVersion,
                                    const Value& cCopyright, const Value& cMisc, const Value& nBitmap,
                                    const Value& cDll, const Value& lModal, const Value& nSec) {
  auto box = std::make_shared<MYABOUT>();
  box->setTitle(cTitle.isText() ? cTitle.text() : std::string());
  box->Program(cProgram);
  box->Version(cVersion);
  box->Copyright(cCopyright);
  box->Misc(cMisc);
  box->Bitmap(nBitmap);
  box->ResourceDll(cDll);
  box->AsModal(lModal);
  box->Create();
  // For a modal box this blocks, and the box returned is already destroyed; a non-modal one comes
  // back created but not yet shown, for the caller to call Show.
  if (box->AsModal().logicalOr(true)) box->Show(nSec.isNumber() ? nSec.num() : 0);
  return box;
}

const platform::ClassInfo& MYABOUT::staticClassInfo() {
  auto accessor = [](Value (MYABOUT::*m)(const Value&)) {
    return platform::MessageFn([m](platform::Object& o, const Args& a) { return (dynamic_cast<MYABOUT&>(o).*m)(a[0]); });
  };
  static const platform::ClassInfo& info = platform::ClassDef("MYABOUT", {&VygDialog::staticClassInfo()})
                                               .method("Program", accessor(&MYABOUT::Program))
                                               .method("Version", accessor(&MYABOUT::Version))
                                               .method("Copyright", accessor(&MYABOUT::Copyright))
                                               .method("Misc", accessor(&MYABOUT::Misc))
                                               .method("Bitmap", accessor(&MYABOUT::Bitmap))
                                               .method("ResourceDll", accessor(&MYABOUT::ResourceDll))
                                               .method("AsModal", accessor(&MYABOUT::AsModal))
                                               .method("WantToClose", accessor(&MYABOUT::WantToClose))
                                               .method("AutoScale", accessor(&MYABOUT::AutoScale))
                                               .done();
  return info;
}

}  // namespace kerno
